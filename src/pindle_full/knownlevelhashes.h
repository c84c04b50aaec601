#pragma once
// Written by the data generator (pindle_datagen --level-hashes): the content hashes of the
// shipped levels (vosk::GetFileChecksum, 32 characters, as the level loader stores them),
// one per file under game/data/levels/. Regenerate with the levels; a test ties them.

namespace pindle {
namespace integrity {

inline const char* const kKnownLevelHashes[] = {
    "v[|=/]8BMO<|_FwetG!2w#2!8q\\GoXK=",  // tutorial_draw_a_box.xml
    "c3!y2R.@32>E20%?,Pq!f`|H|5Qpr/iz",  // down_the_ramp.xml
    "s|&rJB&@!6nzfM'd]H4s:<('a,x?1}>U",  // mind_the_gap.xml
    "JTnaFpG3'f`Sux|s;Zji1)-U!+fL :RW",  // twin_pits.xml
    "nN?m:/jR|WKoc4_5Ordf%oa7|jqE\\ayA",  // the_long_plank.xml
    "r'r\"`qU\",r+,QH NcUJP!YtVFpJ\"Xe%H",  // soft_rope.xml
    "@q8U^OTnE(XU6FbU9 bsPVwl}H7=Ghkc",  // little_rocket.xml
    "n{(}|)kw^CUo!xhFw#)3Bbwf.M'c%1/I",  // tipping_board.xml
    "3s{x5'xZ=r_NY80*o@Us,^Iom@Bc4^O,",  // sunny_pit.xml
    "`B:F&2.:r8>.^(3^!J]t}}}kX-G9GQ]r",  // pebble_parade.xml
    "K@_\"WAA3|A>KY<I25Oe,0w|zON/(`cM/",  // reef_hang_a_ramp.xml
    "CMF[74BC%cU`vOFw]q5girp!{})0d.Hl",  // reef_the_catch.xml
    "tXww{Gv./+b&;9p*h7qs(-\"3NFhPFrNq",  // reef_pin_to_the_rock.xml
    "/HTno{|N7)/),Z>05\"!&h8qt=#1/CP_V",  // reef_lift_the_gate.xml
    "6.?OL7^y[iXR*]#d0SqhdRKh4M.#fvt6",  // reef_hammer.xml
    "s4Wyd@N>v\"MH,Z)GME6yPqY!^&bY2H3f",  // reef_wind_bridge.xml
    "Zvk\\7e(mOzB`7N*]I$r.M'/s}!iS5miq",  // reef_last_crossing.xml
    "(-V]\\LkN0,WrZ/wT=z#'[{JM5@)D_(GF",  // lantern_first_rope.xml
    "wkLd}vuo-= {jY.1c|o{)>/+0M*p@>Xq",  // lantern_tie_the_seesaw.xml
    "@.mNVxTZcgXJ.($F]@G@wnZlOe<c.F|b",  // lantern_swing_stone.xml
    "Xm\"0j\\g:k>5co?%*]NfA6$x$Nf=R5(s]",  // lantern_lift_the_gate.xml
    "tCq`Wex|!pO\\ yIcU :DjE|qmK,qdRoM",  // lantern_under_the_stone.xml
    "]w+!NnIq>m<e?a\"!ByI^Q}oV!>dO#oMs",  // lantern_pin_and_tie.xml
    "+TWqX!I=(;!WZ]C)zP+^_OEsTJ*zn-Pf",  // lantern_lights.xml
    ">Q[S1S%9ntc{{5U.u\"J2ZcJ ?dopPJK9",  // light_the_rocket.xml
    "y\"]NNc0lh;hjs95PE@:lIHOVV w/U\\`W",  // drawbridge.xml
    "Y7y39Su?ll>MjCcM=&>y]19[6$b?OK#Q",  // ghost_gate.xml
    "\"EejNU:GqG.uoTb-Kzrd\\i-W^$W Xx,.",  // trapdoor.xml
    "c9(/>np4>Ra2<!g<oPCSCqL{Nt+LpZ7r",  // backfire.xml
    "-.XB#;}Em`-PxBQ]jF7y<H[dm9O.sY`A",  // ramp_key.xml
    "sJg.Cyn%bbUw{8bu|^^*h#Yx@'n-aZOj",  // last_atoll.xml
};

}  // namespace integrity
}  // namespace pindle
