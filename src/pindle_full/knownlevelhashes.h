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
    "S-8TTJH|caT>{L8x%;i_y0xp4RX1wQCu",  // reef_hang_a_ramp.xml
    "iR+!;@[(|0_/g{c<d$\\/3HK'=rkD+W3I",  // reef_the_catch.xml
    "GF\\*_p_B#tE\\1|CHby(QxO'F1f|;.to&",  // reef_pin_to_the_rock.xml
    "7mFusBtXw[ uIWlo8W\\12SX=0NG0*@$y",  // reef_lift_the_gate.xml
    "cu_J/tr#R;4NRVQI)(pl ?j)9dG`MFf/",  // reef_hammer.xml
    "o`Sql32i?/47Rq%F(2MM7.Lq@}LUuBzE",  // reef_wind_bridge.xml
    "7qFBbb7M?LO^(.nK5Zn!^|wH@^!HA(l@",  // reef_last_crossing.xml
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
