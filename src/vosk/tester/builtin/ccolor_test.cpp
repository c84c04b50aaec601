// Built-in test of the colour type: channels pack with red in the lowest byte, and copies
// compare equal channel by channel.
#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"
#include "vosk/utils/color/color.h"

namespace vosk {
namespace test {

int CColorTest()
{
    const CColor<unsigned char> colour(0x11, 0x22, 0x33, 0x44);
    VOSK_TEST_CHECK(colour.Get32() == 0x44332211u);
    VOSK_TEST_CHECK(CColor<unsigned char>(0x44332211u) == colour);

    CColor<unsigned char> copy(colour);
    VOSK_TEST_CHECK(copy == colour);
    CColor<unsigned char> assigned;
    assigned = colour;
    VOSK_TEST_CHECK(assigned == colour);
    assigned.SetG(0);
    VOSK_TEST_CHECK(assigned != colour);
    return 0;
}

}  // namespace test
}  // namespace vosk
