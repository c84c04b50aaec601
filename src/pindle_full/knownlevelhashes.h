#pragma once
// Written by the data generator (pindle_datagen --level-hashes): the content hashes of the
// shipped levels (vosk::GetFileChecksum, 32 characters, as the level loader stores them),
// one per file under game/data/levels/. Regenerate with the levels; a test ties them.

namespace pindle {
namespace integrity {

inline const char* const kKnownLevelHashes[] = {
    "v[|=/]8BMO<|_FwetG!2w#2!8q\\GoXK=",  // tutorial_draw_a_box.xml
    "c3!y2R.@32>E20%?,Pq!f`|H|5Qpr/iz",  // down_the_ramp.xml
    "l4MJe9vy:BR1V|'[e5Cs;p#FDkw9?wHn",  // mind_the_gap.xml
    "9}'!k9;+88(|^-.Oi*>=@y-4\"m]IDtKg",  // twin_pits.xml
    "bHl?B]Z#S<D8=xa{.gQ<oy=)}zPg( &g",  // the_long_plank.xml
    "?Ks2PZC+xsUW048v1-7b&[DkMt4{_(ua",  // soft_rope.xml
    ",#{/?aDg_TIt!c1J,l'<_sS!Rl%W^0Nq",  // little_rocket.xml
    "n{(}|)kw^CUo!xhFw#)3Bbwf.M'c%1/I",  // tipping_board.xml
    "}m\\D3wR!PMOCMQ7/]@Z!ikI9(C<Ciyj3",  // sunny_pit.xml
    "j7;VnF05y*/MDJ>wHGGaPcrw,gQ@L3qe",  // pebble_parade.xml
    "k/bsBC0;mn[c]TnMmdPS\\5O53@r+u:eX",  // two_pins.xml
    "M#U9xMa$c-PP:7@:wGe/6W3>KOm63[qM",  // rocket_stairs.xml
    "/Yn1\"6Q|!SfVLCqW;QMD+DEc(xgj9nc|",  // rocket_ball.xml
    "{o&#$*gHA]-92B^7M6jNU/c]MyrWCgXR",  // three_pits.xml
    "AkF#AJ9Mq%jg.V4X>'a+TK1A*N:',q)q",  // rocket_over.xml
    "o@Rb1:Sw*G.B3e.7*P[1J ekHwFsuKE4",  // narrow_ledges.xml
    ">D!eAI7[Vs!)bB'AFn[q/q?-%[[\"D`I_",  // pit_then_gap.xml
    "E'st\"PG3r7b=<.DXT$[d[&$po}!\",-Ug",  // rocket_pits.xml
    "VBhR6m?r\"Ek3E:zn*$E:fsHci>5=+2D\\",  // windy_steps.xml
    "`O<or{Mxt`!_)ds43b+^aW&QWpv&6)_J",  // reef_end.xml
    "(]$A$\\0[hL?LRvOk`^H)R(sA5K'|ipN_",  // rope_bridge.xml
    "1{Y1_GFS,|b9o?PCJlZ)UAv3Q|Ow)O?c",  // rope_then_gap.xml
    "!LAb}-9-j*s?4C!`}J9aX^Ap([?1\"R5$",  // rope_and_pit.xml
    "|uUW3=Y=Hcwez\"?j'-3?:`C{:-HtU)mA",  // deep_pit.xml
    "O_\\(<[0GkjK`C5j=`W8-n-sT}%Rqd38K",  // wide_rope.xml
    "Oam]c0y7%$JaT;jQKf53-,#SJ:w'AXe)",  // stairs_down.xml
    "G&}vdD9Oy<=0ovx1v4Qyj/6A.* NpxEH",  // over_and_up.xml
    "{M^WUJA4oXk@nwnn%$^!M2(biQ%}cKsn",  // gap_gap_pit.xml
    "wkOyC<ic|@BRus:k;Q[/_<>o$aj#+F?!",  // lantern_steps.xml
    "ywHR\"hd*c*%@b2ZD$O2X8q-Rs(<2aiS5",  // lantern_finale.xml
    "R8$i'-z}qLm'@PetqPYpe]W4NRR5KCv?",  // arm_and_pin.xml
    "WYIR3;->_\"##hvh-YydXGEu*=<y?`2S4",  // the_long_way_down.xml
    "e<iZ 28)#V9j%!fK*B Q4CV\\2Ad3z,ZI",  // cloud_stairs.xml
    "^l=@M`4K,}tx$5CDGMS%XsWw{gfUj8a[",  // four_pits.xml
    "jg$CEwaA@Cg_f/{{XKJ3J5//z;{I+_vy",  // rope_run.xml
    "D|FT)2: haG2-ikIVOXZ+x_7{+/7gcT'",  // rocket_gaps.xml
    "]DDe/8I`xK$5rv:p]s\"?Mc3L\".Z}wPqq",  // pit_gap_rope.xml
    "gYzfaV25=Le-; UD]tU'\"T'U+}B:U \\'",  // cloud_climb.xml
    "ZD^V;cPEx]1CpC1V{p&2\\:ikMDA5a4+D",  // rope_pit_gap.xml
    "YlB2PYx;V-Wg1kUN8%xkkp,7zJ9F Jw9",  // atoll_finale.xml
};

}  // namespace integrity
}  // namespace pindle
