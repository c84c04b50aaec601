#pragma once
// Written by the data generator (pindle_datagen --level-hashes): the content hashes of the
// shipped levels (vosk::GetFileChecksum, 32 characters, as the level loader stores them),
// one per file under game/data/levels/. Regenerate with the levels; a test ties them.

namespace pindle {
namespace integrity {

inline const char* const kKnownLevelHashes[] = {
    "Pv-K`Vr(ZD/[mqPDH8d+mE cvtb+wwp;",  // tutorial_draw_a_box.xml
    "Kn-|x'{0CEPe!ZQ2X`^HD\"7/=wrX\"ClC",  // down_the_ramp.xml
    "o5[Q*#gr/$^v6PC`ToAJUA3U{62Nh!YL",  // mind_the_gap.xml
    "/Yn1\"6Q|!SfVLCqW;QMD+DEc(xgj9nc|",  // rocket_ball.xml
    "8KkhOjQ:Ys>\\]m/,NfqhRDq;.npmx>Dw",  // rope_bridge.xml
    "WYIR3;->_\"##hvh-YydXGEu*=<y?`2S4",  // the_long_way_down.xml
};

}  // namespace integrity
}  // namespace pindle
