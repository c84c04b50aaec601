#pragma once
// Written by the data generator (pindle_datagen --level-hashes): the content hashes of the
// shipped levels (vosk::GetFileChecksum, 32 characters, as the level loader stores them),
// one per file under game/data/levels/. Regenerate with the levels; a test ties them.

namespace pindle {
namespace integrity {

inline const char* const kKnownLevelHashes[] = {
    "hxtbn=TlhjIIRg_&tv)f&[V8S61[jY7l",  // tutorial_draw_a_box.xml
    "Kn-|x'{0CEPe!ZQ2X`^HD\"7/=wrX\"ClC",  // down_the_ramp.xml
    "o5[Q*#gr/$^v6PC`ToAJUA3U{62Nh!YL",  // mind_the_gap.xml
    ")5$97,ibL|`Mn*?VE\"&:83kS-%T#HCrb",  // twin_pits.xml
    "79M^xVOF_>VEugtF1LCFpp4X+aveaqIE",  // the_long_plank.xml
    "-B1Ra]Od.)q]Y6Gv'LL:j-9/zI9GJaSd",  // soft_rope.xml
    "!Z)1n5Ikqegq_!ZJ-cEC&[l.@EU$d*Vu",  // little_rocket.xml
    "?SCnQ$.dX<c16t0Ho%-e*`%uh{OKkQ6o",  // tipping_board.xml
    "._c|Y-S*i(tl1Y?WUYKi=wIJvqC>\"-Kb",  // sunny_pit.xml
    "0o.fn0{i4Rhu11U{MlHz/v1XpT&w?>do",  // pebble_parade.xml
    "k/bsBC0;mn[c]TnMmdPS\\5O53@r+u:eX",  // two_pins.xml
    "M#U9xMa$c-PP:7@:wGe/6W3>KOm63[qM",  // rocket_stairs.xml
    "/Yn1\"6Q|!SfVLCqW;QMD+DEc(xgj9nc|",  // rocket_ball.xml
    "{o&#$*gHA]-92B^7M6jNU/c]MyrWCgXR",  // three_pits.xml
    "_{JD`r1w3bKnF3kCrT_E+>bU/YTL/^u'",  // rocket_over.xml
    "7Vn%jE 0qrX)8@?-P>sM_B{p/IiNW)7&",  // narrow_ledges.xml
    "rE45/$@mTaa'ir1\"vY_VGmjb4;@:!ky<",  // pit_then_gap.xml
    "E'st\"PG3r7b=<.DXT$[d[&$po}!\",-Ug",  // rocket_pits.xml
    "VBhR6m?r\"Ek3E:zn*$E:fsHci>5=+2D\\",  // windy_steps.xml
    "7G'1MouN;V/Ml$(GI9P%)]jdp<GcJ\" r",  // reef_end.xml
    "+rJNFR#s$Jq;UyV&IYqB;aCd<d|I`L^,",  // lantern_first_rope.xml
    "|py[(;_^4fJ,iUrlCYKTWTWA{,JfszI(",  // lantern_tie_the_seesaw.xml
    "7`w<)@0.YmYbD9-!}.NWK$z7xaR:3MDf",  // lantern_swing_stone.xml
    "[opecV2BuB{U267)v<&?+yyyz9mDGy/%",  // lantern_lift_the_gate.xml
    ":9X+d_*!X3<r?lPy0a*&BR/3bU_:HlhD",  // lantern_under_the_stone.xml
    ")k6 f#\"PMz'ffye:KzYw8UuGyp0Y*?Kq",  // lantern_pin_and_tie.xml
    "?2^Yx3{\"GxuLq1Gn!3xe9aBoSeqhPG97",  // lantern_lights.xml
    "R8$i'-z}qLm'@PetqPYpe]W4NRR5KCv?",  // arm_and_pin.xml
    "WYIR3;->_\"##hvh-YydXGEu*=<y?`2S4",  // the_long_way_down.xml
    "e<iZ 28)#V9j%!fK*B Q4CV\\2Ad3z,ZI",  // cloud_stairs.xml
    "^l=@M`4K,}tx$5CDGMS%XsWw{gfUj8a[",  // four_pits.xml
    "k $c6\"_.?lQ%4Mc(;-[ty>uXi^oN+)We",  // rope_run.xml
    "fSHaV.kz@xHeKoeA>V[b9D%=8Lg*lD|'",  // rocket_gaps.xml
    "8U1;1F>K'u+%3rRF!DJok1]4Up?{0 W*",  // pit_gap_rope.xml
    "gYzfaV25=Le-; UD]tU'\"T'U+}B:U \\'",  // cloud_climb.xml
    "y9^J6jl=Qqh@pX;zl:(klyX{jEsSHJ}P",  // rope_pit_gap.xml
    "{?%c^lx%qhVZKD7lKe1f]EPW;i<6rGaw",  // atoll_finale.xml
};

}  // namespace integrity
}  // namespace pindle
