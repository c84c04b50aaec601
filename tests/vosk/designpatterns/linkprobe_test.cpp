#include <gtest/gtest.h>

#include "vosk/designpatterns/linkprobe.h"

// The probe unit is referenced by nothing; it is here only if objects are linked whole.
TEST(Linking, StaticallyRegisteredUnitIsPresent)
{
    EXPECT_TRUE(vosk::impl::IsLinkProbeRegistered("static-registration"));
}
