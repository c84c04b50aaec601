#pragma once
// Written by the data generator (pindle_datagen --level-hashes): the content hashes of the
// shipped levels (vosk::GetFileChecksum, 32 characters, as the level loader stores them),
// one per file under game/data/levels/. Regenerate with the levels; a test ties them.

namespace pindle {
namespace integrity {

inline const char* const kKnownLevelHashes[] = {
    " 5RsB6Cwyr0iV1Ub:sy&V#Y85Y}aP?_0",  // tutorial_draw_a_box.xml
    "]zT'9*Ou.xSCzyP)nI7zc$+O]C:]#%$C",  // down_the_ramp.xml
    "\\MrH%[3EunZR-pqeXT7jWf{dy8R-nM)v",  // mind_the_gap.xml
    "k30psf'Z Gk&hb`<c@5!V[&>*t^mAD,O",  // rocket_ball.xml
    "34(V*20=D%NbP>XgzU.cW\"eX3YGo#>_S",  // rope_bridge.xml
    "HP_>y]2_kh&'e\"Y>PA8$m{x@1E+H>2hd",  // the_long_way_down.xml
};

}  // namespace integrity
}  // namespace pindle
