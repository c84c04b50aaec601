// The wall-pin joint record: it empties the attachment list of the pin it was last attached
// to when it goes, and touches no pin before it was attached.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "pindle_full/cjointwallpin.h"
#include "pindle_full/cwallpin.h"

namespace {

using pindle::CJointWallPin;
using pindle::CWallPin;

b2Joint* FakeJoint(int n) { return reinterpret_cast<b2Joint*>(static_cast<std::uintptr_t>(0x1000 * n)); }

TEST(JointWallPinTest, EmptiesOnlyThePinItWasLastAttachedTo)
{
    CWallPin first, second;
    first.GetJoints() = {FakeJoint(1), FakeJoint(2)};
    second.GetJoints() = {FakeJoint(3)};
    const std::size_t capacity = second.GetJoints().capacity();

    // Never attached: no pin is touched.
    {
        CJointWallPin record;
        EXPECT_EQ(record.GetTypeName(), "CJointWallPin");
        EXPECT_FALSE(record.IsAttached());
    }
    EXPECT_EQ(first.GetJoints().size(), 2u);
    EXPECT_EQ(second.GetJoints().size(), 1u);

    {
        std::unique_ptr<CJointWallPin> record(new CJointWallPin);
        EXPECT_EQ(record->Attach(nullptr, nullptr, nullptr, &first), &first) << "Attach hands the pin back";
        EXPECT_EQ(record->Attach(nullptr, nullptr, nullptr, &second), &second);
        EXPECT_TRUE(record->IsAttached());
        EXPECT_FALSE(record->GetFirstFlag()) << "no operation changes the other fields";
        EXPECT_EQ(record->GetValue(), 0);
    }
    EXPECT_EQ(first.GetJoints().size(), 2u) << "the replaced pin keeps its list";
    EXPECT_TRUE(second.GetJoints().empty());
    EXPECT_EQ(second.GetJoints().capacity(), capacity) << "the list keeps its storage";
    // The lists held no real joints: nothing may be destroyed through them.
    first.GetJoints().clear();
}

}  // namespace
