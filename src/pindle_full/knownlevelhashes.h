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
    "X! vy}4\\+9nco0@cNH'%&+*[_j-,P+?M",  // rope_bridge.xml
    "]gk\":3hLezyk0}$24=UU:!UA:K3AS6y-",  // rope_then_gap.xml
    "=rx;N6uE-(_$8v)n,;sd=W_K, J=+mPg",  // rope_and_pit.xml
    "|uUW3=Y=Hcwez\"?j'-3?:`C{:-HtU)mA",  // deep_pit.xml
    "wVO-Du1Tx#9tDt*`furG.bht#$zeUg[5",  // wide_rope.xml
    "Oam]c0y7%$JaT;jQKf53-,#SJ:w'AXe)",  // stairs_down.xml
    "gKIRRyYXD2A%vV*BtYH,xX%E-R[wgI`1",  // over_and_up.xml
    ":;X-A(?W>^[OJK?gnU(]A*?<lAIba(Tl",  // gap_gap_pit.xml
    "wkOyC<ic|@BRus:k;Q[/_<>o$aj#+F?!",  // lantern_steps.xml
    "m@w>oUBAkUf${K6%Tr3?yV9E@w*4.'n3",  // lantern_finale.xml
    ">Q[S1S%9ntc{{5U.u\"J2ZcJ ?dopPJK9",  // light_the_rocket.xml
    "Av4s+FqFJk<0\"fLD):ECFdT&`pl(fuYz",  // drawbridge.xml
    "+7u9S.R7>Y1)u=4!<MK;U#xgp>?\\8C;(",  // ghost_gate.xml
    "lz=0f$%Y`sEis'e(K'l=2u{Y@0#cMZm(",  // trapdoor.xml
    "c9(/>np4>Ra2<!g<oPCSCqL{Nt+LpZ7r",  // backfire.xml
    "-.XB#;}Em`-PxBQ]jF7y<H[dm9O.sY`A",  // ramp_key.xml
    "sJg.Cyn%bbUw{8bu|^^*h#Yx@'n-aZOj",  // last_atoll.xml
};

}  // namespace integrity
}  // namespace pindle
