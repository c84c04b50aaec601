#pragma once
// Written by the data generator (pindle_datagen --level-hashes): the content hashes of the
// shipped levels (vosk::GetFileChecksum, 32 characters, as the level loader stores them),
// one per file under game/data/levels/. Regenerate with the levels; a test ties them.

namespace pindle {
namespace integrity {

inline const char* const kKnownLevelHashes[] = {
    "Y!^DMjs0-AMGPt!Z'o*.&vuW8!\".vp0h",  // tutorial_draw_a_box.xml
    "=!5/+Wiv`GM!aZZ=bs[7fWMDl.QaV''o",  // down_the_ramp.xml
    "s|&rJB&@!6nzfM'd]H4s:<('a,x?1}>U",  // mind_the_gap.xml
    "+|nH[?Hx/EuxvY.96QR9*o9De55$<kWf",  // a_push_across.xml
    "4<Ta&xm]Cqt.1\"oQte_nznCrOW.$\"w0z",  // twin_pits.xml
    "bG\\cYGOXf3m1Y^\\tmcd1=sbDI`^iNeB*",  // hold_it_down.xml
    "droJ4h{]5>rxA5Hw/dY'C.{a;r[Ma=Dm",  // seesaw_toss.xml
    "bHch2?mCd>-)[yMPiwQ'(^N@HZ6`#@X7",  // little_rocket.xml
    "&<_4N+PxpH*ieQ(;)XtZqK0U:c0t13]C",  // tipping_board.xml
    "(Jl1d(uG-IKg3%a( 0U!,bgkrU#TVR^{",  // turn_back.xml
    "G)&=EZr]>@;[!VV\\JBws5W<s*(V`!wvH",  // pebble_parade.xml
    "S-8TTJH|caT>{L8x%;i_y0xp4RX1wQCu",  // reef_hang_a_ramp.xml
    "j\\(\\JGVKX2F!#OycbdKWL|vTjg!sJmUO",  // reef_the_catch.xml
    "9g112$U(bYI<aP2ceR)8 J1W;)-sclCJ",  // reef_pin_to_the_rock.xml
    "lT'pu!@}O+A-me/d2(Vkhu 7l1IXhME\"",  // reef_blast_from_below.xml
    "h?\" ;C P}[9}3_toSuQnjz^o)tcnw}zM",  // reef_hammer.xml
    "qeB(EL_VK{DZ0VHS)<@b(t!][okLG.Nq",  // reef_wind_bridge.xml
    "u^^cpe):|N_0'; I\".{-g5P{Ae^*Oni|",  // reef_last_crossing.xml
    "5Dsw '_M$^s5x@5Q7}-G8{o+65Q76b:F",  // lantern_first_rope.xml
    "]yW\\*CJ{!*$t8T'ofhcckR$EW),hy# |",  // lantern_tie_the_seesaw.xml
    "P[`W>;qFOA[k.'A%El}$Gt+\\Xc.rSEaY",  // lantern_swing_stone.xml
    "AH061't((/(Y29X>f|lX2:QP,c;P||Cx",  // lantern_lift_the_gate.xml
    "tCq`Wex|!pO\\ yIcU :DjE|qmK,qdRoM",  // lantern_under_the_stone.xml
    "/zR-kd.rUswX]x`]Az*|#D_Ed6^Q*v2'",  // lantern_counterweight.xml
    "e61'M11STeI-&TgY=A7scg^G)$JVA7Dc",  // lantern_lights.xml
    "}pQQYl6A]E=h)w-|T@k&D2`JBmJDA]o#",  // light_the_rocket.xml
    "<[\\2MPGaj 5\"rgfQ'%[^nu^dFz{W3# c",  // drawbridge.xml
    "A83_UC?s87 a \"`LT'C&F:p{B+g`hJQ[",  // ghost_gate.xml
    "Vy-yl(uejeLbN-EA)9VD-_$;j7\\V&Cqw",  // trapdoor.xml
    "^ [1*6EnV+W_^5=\\s8?E`Y@k<,912Hp8",  // backfire.xml
    "H8wIC*<2PFOO&^u}Bc^&0$v<PTg]f@A!",  // ramp_key.xml
    "b;EXi{gm,>GqzVF8=P{n)%;}\"dg@4<Y|",  // last_atoll.xml
};

}  // namespace integrity
}  // namespace pindle
