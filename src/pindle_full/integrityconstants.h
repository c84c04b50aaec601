#pragma once
// The integrity constants of the game in one place. They seal and recognise files made by
// this program; they obfuscate, they protect no secret. None of them is ever written to the
// log or shown. Changing one makes existing files fail their checks: the installation
// identity is made anew, stored level checksums stop matching.

#include <string>

#include "vosk/utils/crypt/cipherkeys.h"

namespace pindle {
namespace integrity {

// The program's build constant (two digits, a point, two digits, a point, two digits): sealed
// into the installation identity and written as the program version of level pictures and
// solutions.
inline const char* const kBuildVersion = "01.00.00";

// A ten-digit time stamp (YYMMDDhhmm): an installation identity whose own stamp lies within
// four minutes of it is accepted whatever the file's time.
inline const char* const kReferenceStamp = "1003150930";

// The cipher key of "userid.txt" (41 characters): the engine's installation cipher-key
// setting, whose default is the built-in key.
inline const std::string& InstallationKey() { return vosk::GetCipherKey(vosk::ECipherKey::Installation); }

// Level file checksums (32 characters, as the level loader stores them) of known levels.
inline const char* const kKnownLevelHashes[20] = {
    "$DC8CsgXpF;ll,XI9dpjE&p$O4d#z4!'",
    "UF+AV9)rrW),12:XcP!A/1e7'l`!)Nj(",
    "_Ii$jA$P/l`UHa5\"mWqJhazy&a(=\\Z$h",
    "Q1X\\pe5A|S65(\\3 ,X5|[[iJ?jbUm/uo",
    "Z#>H$RmKMp_G)&uis%Z_Oe@YCiCDJAAk",
    "4n.;[@ed1qC(\\<zB!/wO]BE4gE?J}rH6",
    "t2N w?20eZl#EndM-b\"qec@H4*Q\"#$i?",
    "ucTPcK&JfN6vjh)2Co+xRtRVsDfRW*@0",
    "yCCAYd'^M=D;FueQX}bhQJzL|e}8g8)_",
    "JYx\\8g0HkfkaSFHXx\"(UV[]<7P\\VWVMc",
    "gS@y,am-5XWp9kjdj]YvML|@@ENl&`>L",
    ")o[r99*b`9Qg8|61zQfxXYMWc_U*0,kg",
    "V=lbi'}u<FS7iO8f40M=X!c}33}!45E{",
    "tQkp|')&9w ba3S7WRb<Sbb&&g6CHT[8",
    "yn Lz-2GPDHx.*W31s!m_X? 4Q/2fNb\\",
    "0C6kJvTc}SthqfIMMzgR{vOvtBK<xiO4",
    "r70}Fh]>:2/8}Zpps|Y.>>m?4Nzr!de8",
    "m=x@uUM#OvtR* @!PQy2f#]=^qZR]]W<",
    "d,Z&)cFTL<$U\\Y[19HUkOXen9m]rv!u|",
    "$+{jQ]DQ22#]J&@hCjkO7m7lT&KFbw%>",
};

}  // namespace integrity
}  // namespace pindle
