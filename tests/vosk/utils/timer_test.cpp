#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <memory>

#include "support/fake_clock.h"
#include "vosk/utils/timer/globaltime.h"
#include "vosk/utils/timer/timer.h"
#include "vosk/utils/xml/xml_filesys.h"
#include "vosk/utils/xml/xml_node.h"

using testsupport::CFakeClock;
using vosk::CTimer;

TEST(Timer, PauseAndResumeAgainstTheGlobalTime)
{
    CFakeClock clock(1000);
    CTimer t;
    clock.Set(1500);
    EXPECT_EQ(t.GetTime(), 500u);
    t.Pause();
    clock.Set(2500);
    EXPECT_EQ(t.GetTime(), 500u);
    EXPECT_TRUE(t.IsPaused());
    t.Resume();
    EXPECT_EQ(t.GetTime(), 500u);  // no jump
    clock.Set(3000);
    EXPECT_EQ(t.GetTime(), 1000u);
    EXPECT_FLOAT_EQ(t.GetSeconds(), 1.0f);
}

TEST(Timer, RepeatedPauseKeepsFirstTimeAndResumeOfRunningTimerDoesNothing)
{
    CFakeClock clock(0);
    CTimer t;
    clock.Set(100);
    t.Pause();
    clock.Set(300);
    t.Pause();
    EXPECT_EQ(t.GetTime(), 100u);

    CTimer running;
    clock.Set(400);
    running.Resume();
    EXPECT_EQ(running.GetTime(), 100u);
    EXPECT_FALSE(running.IsPaused());
}

TEST(Timer, SetTime)
{
    CFakeClock clock(1000);
    CTimer t;
    t.SetTime(200);
    EXPECT_EQ(t.GetTime(), 200u);
    clock.Advance(100);
    EXPECT_EQ(t.GetTime(), 300u);

    // A time beyond the parent's own time is shown, and counts on.
    CTimer ahead;
    ahead.SetTime(5000);
    EXPECT_EQ(ahead.GetTime(), 5000u);
    clock.Advance(100);
    EXPECT_EQ(ahead.GetTime(), 5100u);

    // A paused timer shows the set time and continues from it when resumed.
    CTimer paused;
    paused.Pause();
    paused.SetTime(7000);
    clock.Advance(50);
    EXPECT_EQ(paused.GetTime(), 7000u);
    paused.Resume();
    clock.Advance(50);
    EXPECT_EQ(paused.GetTime(), 7050u);
}

TEST(Timer, SubtractionStaysAtZeroUntilTheParentCatchesUp)
{
    CFakeClock clock(1000);
    CTimer running;
    clock.Advance(200);
    running -= 300;
    EXPECT_EQ(running.GetTime(), 0u);
    clock.Advance(100);
    EXPECT_EQ(running.GetTime(), 0u);
    clock.Advance(50);
    EXPECT_EQ(running.GetTime(), 50u);

    CTimer paused;
    clock.Advance(200);
    paused.Pause();
    paused.SubtractTime(300);
    EXPECT_EQ(paused.GetTime(), 0u);
    paused.Resume();
    clock.Advance(100);
    EXPECT_EQ(paused.GetTime(), 0u);
    clock.Advance(40);
    EXPECT_EQ(paused.GetTime(), 40u);

    // Subtracting another timer's time, and the forms that return a new timer.
    CTimer base;
    clock.Advance(500);
    CTimer small(base);
    small.SetTime(120);
    CTimer diff = base - small;
    EXPECT_EQ(diff.GetTime(), 380u);
    EXPECT_EQ(diff.GetParent(), base.GetParent());
    EXPECT_EQ((base - 20u).GetTime(), 480u);
    base -= small;
    EXPECT_EQ(base.GetTime(), 380u);
}

TEST(Timer, DeltaAndReset)
{
    CFakeClock clock(0);
    CTimer t;
    clock.Set(300);
    EXPECT_EQ(t.UpdateDelta(), 300u);
    clock.Set(450);
    EXPECT_EQ(t.GetDeltaTime(), 150u);
    EXPECT_FLOAT_EQ(t.GetDeltaSeconds(), 0.15f);

    t.Pause();
    EXPECT_EQ(t.Reset(), 450u);
    EXPECT_TRUE(t.IsPaused());
    EXPECT_EQ(t.GetTime(), 0u);
    EXPECT_EQ(t.GetDeltaTime(), 0u);
    clock.Set(500);
    EXPECT_EQ(t.GetTime(), 0u);  // paused until resumed
    t.Resume();
    clock.Set(520);
    EXPECT_EQ(t.GetTime(), 20u);

    t.Pause();
    t.Restart();  // back to 0 and running
    clock.Set(530);
    EXPECT_EQ(t.GetTime(), 10u);
}

TEST(Timer, AssignmentKeepsOwnParent)
{
    CFakeClock clock(0);
    CTimer parent;
    CTimer child(&parent);
    CTimer other;
    clock.Set(100);
    parent.Pause();
    child = other;
    EXPECT_EQ(child.GetParent(), &parent);
    // other's start was read against the global time (0); against the paused parent
    // (showing 100) the child now shows 100
    EXPECT_EQ(child.GetTime(), 100u);
}

TEST(Timer, PausingAParentStopsItsChildren)
{
    CFakeClock clock(0);
    CTimer parent;
    CTimer child(&parent);
    CTimer grandchild(&child);
    clock.Set(100);
    parent.Pause();
    clock.Set(500);
    EXPECT_EQ(child.GetTime(), 100u);
    EXPECT_EQ(grandchild.GetTime(), 100u);
    parent.Resume();
    clock.Set(600);
    EXPECT_EQ(grandchild.GetTime(), 200u);
}

TEST(Timer, ChildrenOfADeletedParentMoveUpAndKeepTheirTime)
{
    CFakeClock clock(0);
    CTimer root;
    auto parent = std::make_unique<CTimer>(&root);
    CTimer running(parent.get());
    CTimer paused(parent.get());
    CTimer copy(running);  // a copy is a child of the same parent
    clock.Set(100);
    paused.Pause();
    parent->Pause();
    clock.Set(300);
    parent.reset();

    EXPECT_EQ(running.GetParent(), &root);
    EXPECT_EQ(copy.GetParent(), &root);
    EXPECT_EQ(paused.GetParent(), &root);
    EXPECT_EQ(running.GetTime(), 100u);
    EXPECT_EQ(paused.GetTime(), 100u);
    clock.Set(400);
    EXPECT_EQ(running.GetTime(), 200u);
    EXPECT_EQ(copy.GetTime(), 200u);
    EXPECT_EQ(paused.GetTime(), 100u);

    // A parentless timer reads the global time directly.
    {
        CTimer top(nullptr);
        CTimer orphan(&top);
        clock.Set(450);
        EXPECT_EQ(orphan.GetTime(), 50u);
    }
}

TEST(Timer, WithoutTimeSourceEverythingStandsAtZero)
{
    CFakeClock clock(800);
    vosk::globalTimeSource = nullptr;
    EXPECT_EQ(vosk::GetGlobalTime(), 0u);
    CTimer t;
    EXPECT_EQ(t.GetTime(), 0u);
    EXPECT_EQ(vosk::GetDerivedGlobalTimer()->GetTime(), 0u);
}

// A timer that outlives a time source (the application timer, a level's clock) goes on from
// what it shows when another source takes over, even one that reads lower (a test's clock,
// the real clock back after a replay that ran ahead of it); a paused one stays paused.
TEST(Timer, TimersGoOnFromTheirTimeWhenAnotherSourceTakesOver)
{
    CFakeClock first(50000);
    CTimer longLived;
    CTimer child(&longLived);
    CTimer paused;
    first.Advance(300);
    paused.Pause();
    {
        CFakeClock lower(10);
        EXPECT_EQ(vosk::GetGlobalTime(), 10u);
        EXPECT_EQ(longLived.GetTime(), 300u);
        EXPECT_EQ(child.GetTime(), 300u);
        lower.Advance(40);
        EXPECT_EQ(longLived.GetTime(), 340u);
        EXPECT_EQ(child.GetTime(), 340u);
        EXPECT_EQ(paused.GetTime(), 300u);
    }
    // Back on the first clock, which did not move meanwhile.
    EXPECT_EQ(longLived.GetTime(), 340u);
    first.Advance(10);
    EXPECT_EQ(longLived.GetTime(), 350u);
    paused.Resume();
    EXPECT_EQ(paused.GetTime(), 300u);
}

TEST(Timer, DerivedGlobalTimerShowsTheGlobalTimeWhateverItsState)
{
    CFakeClock clock(1234);
    vosk::CDerivedGlobalTimer* root = vosk::GetDerivedGlobalTimer();
    EXPECT_EQ(root, vosk::GetDerivedGlobalTimer());
    EXPECT_EQ(root->GetTime(), 1234u);
    CTimer t;
    EXPECT_EQ(t.GetParent(), root);
}

TEST(Timer, DefaultSourceIsSdlsTickCounterStartedBeforeTheFirstReading)
{
    // Without SDL_Init the SDL 1.2 counter reads an arbitrary value; after it, it counts
    // from about 0. Each test runs in a fresh process under ctest, but not when the
    // executable is run whole, so only the start is checked loosely.
    std::uint32_t first = vosk::GetGlobalTime();
    EXPECT_LT(first, 10u * 60u * 1000u);
    SDL_Delay(20);
    std::uint32_t second = vosk::GetGlobalTime();
    EXPECT_GE(second - first, 15u);
}

TEST(Timer, XmlRecordRoundTrips)
{
    CFakeClock clock(1000);
    CTimer paused;
    clock.Advance(750);
    paused.Pause();
    clock.Advance(100);

    vosk::CXmlNode* node = vosk::XmlConvertFrom(paused, "Timer");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->GetChildCount(), 2);
    EXPECT_EQ(node->GetChild(0)->GetName(), "time");
    EXPECT_EQ(node->GetChild(0)->GetContent(), "750");
    EXPECT_EQ(node->GetChild(1)->GetName(), "pause");
    EXPECT_EQ(node->GetChild(1)->GetContent(), "1");

    CTimer fresh;
    vosk::XmlConvertTo(node, fresh);
    EXPECT_TRUE(fresh.IsPaused());
    clock.Advance(100);
    EXPECT_EQ(fresh.GetTime(), 750u);
    fresh.Resume();
    clock.Advance(50);
    EXPECT_EQ(fresh.GetTime(), 800u);
    vosk::CXmlNode::FreeNode(node);

    // a running timer writes no "pause"; a time above the parent's own is kept
    CTimer running;
    running.SetTime(5000);
    node = vosk::XmlConvertFrom(running, "Timer");
    ASSERT_EQ(node->GetChildCount(), 1);
    CTimer restored;
    restored.Pause();  // "pause" missing: stays paused, showing the loaded time
    vosk::XmlConvertTo(node, restored);
    EXPECT_TRUE(restored.IsPaused());
    EXPECT_EQ(restored.GetTime(), 5000u);
    CTimer restoredRunning;
    vosk::XmlConvertTo(node, restoredRunning);
    clock.Advance(10);
    EXPECT_EQ(restoredRunning.GetTime(), 5010u);
    vosk::CXmlNode::FreeNode(node);
}
