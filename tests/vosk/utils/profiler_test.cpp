/*
 * Checks how profile scopes are gathered into call records, kept both as a tree split by caller
 * and as a flat list merged across callers. Scopes report to the installed handler, and their
 * durations come from a fake clock that the tests move by hand, so expected times are exact sums.
 * Two tests bypass the scopes and call BeginScope and EndScope on a handler directly, which lets
 * them choose the line and the elapsed time themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_clock.h"
#include "vosk/utils/profiler/profilehandler.h"
#include "vosk/utils/profiler/profiler.h"

using vosk::CProfileHandler;
using vosk::CProfileRecord;
using vosk::CProfileScope;

namespace {

// Installs a fresh handler on a fake clock for the test and removes it afterwards.
class Profiler : public ::testing::Test
{
protected:
    void SetUp() override { vosk::SetProfileHandler(&handler); }
    // The handler is a member of the fixture, so it has to be detached before the fixture is
    // destroyed.
    void TearDown() override { vosk::SetProfileHandler(nullptr); }

    // Searches by name and returns the first match, or null if the function was not recorded.
    CProfileRecord* FlatRecord(const std::string& function)
    {
        for (CProfileRecord* record : handler.GetFlatRecords())
            if (record->function == function)
                return record;
        return nullptr;
    }

    testsupport::CFakeClock clock{100};
    CProfileHandler handler;
};

}  // namespace

TEST_F(Profiler, OneFunctionUnderTwoParentsMakesTwoTreeRecordsAndOneFlatRecord)
{
    {
        CProfileScope a("A");
        CProfileScope leaf("Leaf");
    }
    {
        CProfileScope b("B");
        CProfileScope leaf("Leaf");
    }
    ASSERT_EQ(handler.GetTreeRoots().size(), 2u);
    for (CProfileRecord* root : handler.GetTreeRoots()) {
        ASSERT_EQ(root->children.size(), 1u);
        EXPECT_EQ(root->children.front()->function, "Leaf");
        EXPECT_EQ(root->children.front()->calls, 1u);
    }
    EXPECT_NE(handler.GetTreeRoots().front()->children.front(), handler.GetTreeRoots().back()->children.front());
    // A, B and Leaf make three: the flat view merges what the tree keeps apart, so Leaf's one
    // record counts both calls.
    ASSERT_EQ(handler.GetFlatRecords().size(), 3u);
    EXPECT_EQ(FlatRecord("Leaf")->calls, 2u);
    EXPECT_EQ(handler.GetTreeCurrent(), nullptr);
    EXPECT_EQ(handler.GetFlatCurrent(), nullptr);
}

TEST_F(Profiler, NestedTimeIsChildTimeOfTheOuterScopeAndStopsItsOwnTimer)
{
    {
        CProfileScope outer("Outer");
        clock.Advance(10);
        {
            CProfileScope inner("Inner");
            clock.Advance(20);
        }
        clock.Advance(5);
    }
    CProfileRecord* outer = FlatRecord("Outer");
    CProfileRecord* inner = FlatRecord("Inner");
    ASSERT_TRUE(outer && inner);
    // Outer spans 10 + 20 + 5 = 35 ticks. Inner accounts for 20 of them, which leaves 15 on
    // Outer's own timer.
    EXPECT_EQ(outer->time, 35u);
    EXPECT_EQ(outer->childTime, 20u);
    EXPECT_EQ(outer->timer.GetTime(), 15u);  // own time only
    EXPECT_EQ(inner->time, 20u);
    EXPECT_EQ(inner->childTime, 0u);
    EXPECT_EQ(inner->parent, outer);
    EXPECT_EQ(handler.GetTreeRoots().front()->childTime, 20u);
}

TEST_F(Profiler, ANewFrameFoldsTheLastOneIntoTheStatistics)
{
    for (int i = 0; i < 2; ++i) {
        CProfileScope scope("Step");
        clock.Advance(4);
    }
    handler.SetFrameNumber(1);
    {
        CProfileScope scope("Step");
        clock.Advance(7);
    }
    const CProfileRecord* step = FlatRecord("Step");
    ASSERT_TRUE(step);
    // The totals cover the finished frame only: 2 calls and 4 + 4 = 8 ticks. Minimum and maximum
    // are taken per frame, not per call, so both times are 8 rather than 4.
    EXPECT_EQ(step->totalCalls, 2u);
    EXPECT_EQ(step->totalTime, 8u);
    EXPECT_EQ(step->minCalls, 2u);
    EXPECT_EQ(step->maxTime, 8u);
    EXPECT_EQ(step->minTime, 8u);
    // The running frame is counted apart from the totals until it is folded in as well.
    EXPECT_EQ(step->calls, 1u);
    EXPECT_EQ(step->time, 7u);
    EXPECT_EQ(step->lastFrame, 1);
}

TEST_F(Profiler, WithoutASinkScopesOnlyRunTheirTimers)
{
    vosk::SetProfileHandler(nullptr);
    CProfileScope scope("Alone", "extra");
    clock.Advance(6);
    EXPECT_EQ(scope.GetScopeId(), 0);
    EXPECT_EQ(scope.GetTimer().GetTime(), 6u);
    EXPECT_TRUE(handler.GetFlatRecords().empty());
    // The current location is tracked even when no handler is installed.
    EXPECT_EQ(vosk::GetProfileFunction(), "Alone");
}

TEST_F(Profiler, ScopesReportTheCurrentLocationAndTheTreeRecordAsId)
{
    CProfileScope named("Named");
    CProfileScope unnamed;  // keeps the current function
    ASSERT_EQ(handler.GetTreeRoots().size(), 1u);
    CProfileRecord* root = handler.GetTreeRoots().front();
    EXPECT_EQ(named.GetScopeId(), root->id);
    // Both scopes are still open here. The unnamed one started inside the first and took over its
    // name, so the root has a child that is also called "Named".
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children.front()->function, "Named");
    EXPECT_EQ(root->children.front()->file, vosk::GetProfileFile());
    EXPECT_EQ(root->children.front()->line, vosk::GetProfileLine());
    EXPECT_EQ(unnamed.GetScopeId(), root->children.front()->id);
}

TEST_F(Profiler, ChildTimeNeverWrapsBelowZero)
{
    // the own timer may read later than the scope's elapsed time it is given
    handler.BeginScope("", 0, "Late", "");
    clock.Advance(10);
    // The own timer has run 10 ticks but only 5 are reported as elapsed. An unsigned 5 - 10 would
    // wrap to a huge child time, so 0 is expected.
    handler.EndScope(0, 5);
    const CProfileRecord* late = FlatRecord("Late");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->time, 5u);
    EXPECT_EQ(late->childTime, 0u);
    EXPECT_EQ(handler.GetTreeRoots().front()->childTime, 0u);
}

TEST_F(Profiler, AScopeInsideItselfLeavesTheFlatViewWhereItWas)
{
    {
        CProfileScope outer("Recursive");
        CProfileScope inner("Recursive");
    }
    EXPECT_EQ(handler.GetFlatCurrent(), nullptr);
    {
        CProfileScope after("After");
    }
    ASSERT_TRUE(FlatRecord("After"));
    // Had the flat position stayed on "Recursive", this later scope would have got it as its
    // parent.
    EXPECT_EQ(FlatRecord("After")->parent, nullptr);
    EXPECT_EQ(FlatRecord("Recursive")->calls, 2u);
    // the tree gives the inner call a record of its own
    ASSERT_EQ(handler.GetTreeRoots().front()->children.size(), 1u);
}

TEST_F(Profiler, EverySinkGetsRecordsOfItsOwnAndTheyStayWhileTheTableGrows)
{
    CProfileHandler other;
    handler.BeginScope("", 0, "Shared", "");
    handler.EndScope(0, 1);
    other.BeginScope("", 0, "Shared", "");
    other.EndScope(0, 2);
    CProfileRecord* mine = FlatRecord("Shared");
    ASSERT_TRUE(mine);
    EXPECT_NE(mine, other.GetFlatRecords().front());
    EXPECT_EQ(mine->time, 1u);

    // Each pass uses another line number, which is enough to make a new record although the name
    // stays the same.
    for (int i = 0; i < 450; ++i) {
        other.BeginScope("", i, "Many", "");
        other.EndScope(0, 0);
    }
    // Every distinct scope costs one tree and one flat record: 2 for "Shared" and 900 for the
    // loop.
    EXPECT_EQ(other.GetRecordCount(), 2 + 2 * 450);
    EXPECT_EQ(mine->function, "Shared");
    EXPECT_EQ(mine->time, 1u);
}
