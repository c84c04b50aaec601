#pragma once
// Written by the data generator (pindle_datagen --level-hashes): the content hashes of the
// shipped levels (vosk::GetFileChecksum, 32 characters, as the level loader stores them),
// one per file under game/data/levels/. Regenerate with the levels; a test ties them.

namespace pindle {
namespace integrity {

inline const char* const kKnownLevelHashes[] = {
    "Y!^DMjs0-AMGPt!Z'o*.&vuW8!\".vp0h",  // tutorial_draw_a_box.xml
    "27Bf11x*<>Z'XA UwjwQua]b?Ki4KB[n",  // down_the_ramp.xml
    "s|&rJB&@!6nzfM'd]H4s:<('a,x?1}>U",  // mind_the_gap.xml
    "O%7Ad*vP#!$[INquI2`Xt3S1z4GaH)Io",  // a_push_across.xml
    "4<Ta&xm]Cqt.1\"oQte_nznCrOW.$\"w0z",  // twin_pits.xml
    "bG\\cYGOXf3m1Y^\\tmcd1=sbDI`^iNeB*",  // hold_it_down.xml
    "\\&pri;!N Z0*JHT4TdFYz6v\"Pa$?tkSZ",  // soft_rope.xml
    "bHch2?mCd>-)[yMPiwQ'(^N@HZ6`#@X7",  // little_rocket.xml
    "&<_4N+PxpH*ieQ(;)XtZqK0U:c0t13]C",  // tipping_board.xml
    "(Jl1d(uG-IKg3%a( 0U!,bgkrU#TVR^{",  // turn_back.xml
    "G)&=EZr]>@;[!VV\\JBws5W<s*(V`!wvH",  // pebble_parade.xml
    "S-8TTJH|caT>{L8x%;i_y0xp4RX1wQCu",  // reef_hang_a_ramp.xml
    "V'/2?7-=gMX]\\#QE};P}@B_<I%PIXd`(",  // reef_the_catch.xml
    "5w1R=[oOGB-@#;V1qR+5y4$?u;ARZ`W'",  // reef_pin_to_the_rock.xml
    "qm@2kULU#OcJ8V$:ky|62@#T%DGzB5qR",  // reef_blast_from_below.xml
    "h?\" ;C P}[9}3_toSuQnjz^o)tcnw}zM",  // reef_hammer.xml
    "Gg;F%K>r<fh6)P*1XaS5!lpQZH*$9eZ<",  // reef_wind_bridge.xml
    "b_FJcV7y28e`R!sS;)F:AChiB_y&z\\,U",  // reef_last_crossing.xml
    "5Dsw '_M$^s5x@5Q7}-G8{o+65Q76b:F",  // lantern_first_rope.xml
    "]yW\\*CJ{!*$t8T'ofhcckR$EW),hy# |",  // lantern_tie_the_seesaw.xml
    "`r0@!qP7\\C4x[oD**lu\"Y=Xq$w4vwN@R",  // lantern_swing_stone.xml
    "Xm\"0j\\g:k>5co?%*]NfA6$x$Nf=R5(s]",  // lantern_lift_the_gate.xml
    "tCq`Wex|!pO\\ yIcU :DjE|qmK,qdRoM",  // lantern_under_the_stone.xml
    "/zR-kd.rUswX]x`]Az*|#D_Ed6^Q*v2'",  // lantern_counterweight.xml
    "1b;UM8CLI7C(!{k+o@4GbjE6*(I7.{RX",  // lantern_lights.xml
    "}pQQYl6A]E=h)w-|T@k&D2`JBmJDA]o#",  // light_the_rocket.xml
    "<[\\2MPGaj 5\"rgfQ'%[^nu^dFz{W3# c",  // drawbridge.xml
    "N>s >yg@=I2&ZtgCpWQ!1A$QQ_u-yh!\"",  // ghost_gate.xml
    "!ur,OD1)J_Lc0qVh'?t-:[8B%-\"nV'XV",  // trapdoor.xml
    "2n*'@IXadJME>NpPA}>1&,?F!gu\\#(DD",  // backfire.xml
    ":G6\"PGY<> &sDIkkP[dD!QXSK=,(hw/h",  // ramp_key.xml
    "b;EXi{gm,>GqzVF8=P{n)%;}\"dg@4<Y|",  // last_atoll.xml
};

}  // namespace integrity
}  // namespace pindle
