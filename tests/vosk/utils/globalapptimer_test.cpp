/*
 * Drives the application timer with a hand-moved clock and focus messages sent through the event
 * bridge, and compares it with a timer that has it as parent and one that has none. Loss of focus
 * pauses the application timer and so its child, while the parentless timer runs on. Deleting it
 * takes its entry off the bridge and hands the child to the derived global timer. The application
 * timer is a singleton, so the fixture deletes it before and after a test.
 */
#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/timer/timer.h"

using testsupport::CFakeClock;
using vosk::CEventBridge;
using vosk::CGlobalAppTimer;
using vosk::CTimer;

namespace {

struct GlobalAppTimer : ::testing::Test
{
    CFakeClock clock{10000};
    void SetUp() override { CGlobalAppTimer::Delete(); }
    void TearDown() override { CGlobalAppTimer::Delete(); }
};

}  // namespace

TEST_F(GlobalAppTimer, StandsStillWhileTheWindowHasNoFocus)
{
    CGlobalAppTimer* app = CGlobalAppTimer::GetSingleton();
    CTimer gameClock(app);
    CTimer wallClock;
    EXPECT_TRUE(app->HasFocus());

    clock.Advance(1000);
    CEventBridge::GetSingleton()->FocusChanged(false);
    EXPECT_FALSE(app->HasFocus());
    EXPECT_TRUE(app->IsPaused());
    clock.Advance(5000);
    EXPECT_EQ(app->GetTime(), 1000u);
    EXPECT_EQ(gameClock.GetTime(), 1000u);
    EXPECT_EQ(wallClock.GetTime(), 6000u);

    // a second loss changes nothing
    CEventBridge::GetSingleton()->FocusChanged(false);
    clock.Advance(500);
    CEventBridge::GetSingleton()->FocusChanged(true);
    EXPECT_EQ(gameClock.GetTime(), 1000u);
    clock.Advance(250);
    // The 500 without focus are left out: 1000 + 250 = 1250, while wallClock has 1000 + 5000 + 500
    // + 250 = 6750.
    EXPECT_EQ(app->GetTime(), 1250u);
    EXPECT_EQ(gameClock.GetTime(), 1250u);
    EXPECT_EQ(wallClock.GetTime(), 6750u);
}

TEST_F(GlobalAppTimer, DeletingItLeavesTheBridgeAndReleasesItsChildren)
{
    CEventBridge* bridge = CEventBridge::GetSingleton();
    int before = bridge->GetPendingCount();
    CTimer gameClock(CGlobalAppTimer::GetSingleton());
    EXPECT_EQ(bridge->GetPendingCount(), before + 1);  // its focus handler's resize entry

    clock.Advance(300);
    bridge->FocusChanged(false);
    CGlobalAppTimer::Delete();
    EXPECT_EQ(bridge->GetPendingCount(), before);
    bridge->FocusChanged(true);  // reaches nothing dead

    // the child stood still at the loss of focus and now measures the global time
    EXPECT_EQ(gameClock.GetParent(), vosk::GetDerivedGlobalTimer());
    // Still 300: changing the parent causes no jump in the child's time.
    EXPECT_EQ(gameClock.GetTime(), 300u);
    clock.Advance(100);
    EXPECT_EQ(gameClock.GetTime(), 400u);

    // a new application timer starts at 0 with the focus
    CGlobalAppTimer* fresh = CGlobalAppTimer::GetSingleton();
    EXPECT_TRUE(fresh->HasFocus());
    EXPECT_EQ(fresh->GetTime(), 0u);
}
