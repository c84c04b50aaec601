// The kernel's rest between passes: until the earliest work the tasks, the timed tasks and
// the jobs announce, at most one frame period, never while something has work now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "task_fixtures.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/timedtasks.h"

namespace vosk {
namespace test {
namespace {

class KernelRestTest : public KernelTest
{
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        clock.Set(now = 1000);
        rests.clear();
        current = this;
    }
    void TearDown() override
    {
        current = nullptr;
        KernelTest::TearDown();
    }

    // The idle wait of these tests: notes each rest and moves the clock on by it.
    static void Rest(unsigned int ms)
    {
        current->rests.push_back(ms);
        current->clock.Set(current->now += ms);
    }
    // The kernel's work clock in these tests: the fake clock's time, so that a task's update takes
    // exactly the time the test moves the clock on by while it runs.
    static std::int64_t WorkClock() { return std::int64_t(current->now) * 1000; }
    // The kernel (made anew after a CKernel::Delete) resting and timing on the fake clock.
    static CKernel* FakeTimedKernel()
    {
        CKernel* kernel = CKernel::GetSingleton();
        kernel->SetIdleWait(&Rest);
        kernel->SetWorkClock(&WorkClock);
        return kernel;
    }

    CFakeClock clock;
    std::uint32_t now = 0;
    std::vector<unsigned int> rests;
    static KernelRestTest* current;
};

KernelRestTest* KernelRestTest::current = nullptr;

class CJob : public CFakeThread
{
public:
    explicit CJob(unsigned int interval)
    {
        SetInterval(interval);
        Start();
    }
    void Update() override {}
};

TEST_F(KernelRestTest, RestsUntilTheEarliestWorkSaidInThePassAtMostOneFrame)
{
    using Say = std::function<void(CKernel&, std::uint32_t now)>;
    const struct
    {
        const char* what;
        Say first, second;
        unsigned int rest;
    } cases[] = {
        {"nothing said", nullptr, nullptr, CKernel::kMaxIdleWait},
        {"due in 5", [](CKernel& k, std::uint32_t) { k.DueIn(5); }, nullptr, 5},
        {"due at now + 7", [](CKernel& k, std::uint32_t t) { k.DueAt(t + 7); }, nullptr, 7},
        {"the earlier of two", [](CKernel& k, std::uint32_t) { k.DueIn(9); },
         [](CKernel& k, std::uint32_t) { k.DueIn(3); }, 3},
        {"later than a frame", [](CKernel& k, std::uint32_t) { k.DueIn(40); }, nullptr, CKernel::kMaxIdleWait},
        {"due now", [](CKernel& k, std::uint32_t) { k.DueIn(0); }, nullptr, 0},
        {"already past", [](CKernel& k, std::uint32_t t) { k.DueAt(t - 1); }, nullptr, 0},
        {"work now", [](CKernel& k, std::uint32_t) { k.WorkNow(); }, nullptr, 0},
        {"work now beside a due time", [](CKernel& k, std::uint32_t) { k.DueIn(5); },
         [](CKernel& k, std::uint32_t) { k.WorkNow(); }, 0},
    };
    for (const auto& c : cases) {
        CKernel::Delete();
        CRecordingTask first(&journal, "first", 1), second(&journal, "second", 2);
        const std::uint32_t at = now;
        first.onUpdate = [&](CRecordingTask&) {
            if (c.first)
                c.first(*CKernel::GetSingleton(), at);
        };
        second.onUpdate = [&](CRecordingTask&) {
            if (c.second)
                c.second(*CKernel::GetSingleton(), at);
        };
        Kernel()->AddTask(&first);
        Kernel()->AddTask(&second);
        Kernel()->Step();
        EXPECT_EQ(Kernel()->GetIdleTime(), c.rest) << c.what;
        // What a pass said holds for that pass only.
        first.onUpdate = second.onUpdate = nullptr;
        Kernel()->Step();
        EXPECT_EQ(Kernel()->GetIdleTime(), CKernel::kMaxIdleWait) << c.what;
    }
}

TEST_F(KernelRestTest, ATaskJoiningOrReturningOrAFocusChangeMeansWorkNow)
{
    CRecordingTask host(&journal, "host"), guest(&journal, "guest"), sleeper(&journal, "sleeper");
    Kernel()->AddTask(&host);
    Kernel()->AddTask(&sleeper);
    Kernel()->Step();
    ASSERT_EQ(Kernel()->GetIdleTime(), CKernel::kMaxIdleWait);

    host.onUpdate = [&](CRecordingTask&) { Kernel()->AddTask(&guest); };
    Kernel()->Step();
    EXPECT_EQ(Kernel()->GetIdleTime(), 0u) << "a task joined";
    host.onUpdate = [&](CRecordingTask&) { Kernel()->PauseTask(&sleeper); };
    Kernel()->Step();
    EXPECT_EQ(Kernel()->GetIdleTime(), CKernel::kMaxIdleWait) << "a task left";
    host.onUpdate = [&](CRecordingTask&) { Kernel()->ResumeTask(&sleeper); };
    Kernel()->Step();
    EXPECT_EQ(Kernel()->GetIdleTime(), 0u) << "a task came back";
    host.onUpdate = [&](CRecordingTask&) { CEventBridge::GetSingleton()->FocusChanged(false); };
    Kernel()->Step();
    EXPECT_EQ(Kernel()->GetIdleTime(), 0u) << "the focus went";
    host.onUpdate = nullptr;
    CEventBridge::GetSingleton()->FocusChanged(true);
}

TEST_F(KernelRestTest, TheFirstJobAndTheFirstTimedTaskAreWaitedFor)
{
    CRecordingTask task(&journal, "task"), timed(&journal, "timed");
    Kernel()->AddTask(&task);
    timed.SetInterval(30);
    Kernel()->AddTask(&timed);  // due at 1030: runs once the clock has passed it
    Kernel()->Step();
    EXPECT_EQ(Kernel()->GetIdleTime(), CKernel::kMaxIdleWait);
    clock.Set(now = 1020);
    Kernel()->Step();
    EXPECT_EQ(Kernel()->GetIdleTime(), 11u);

    CFakeThread* job = new CJob(4);  // due at once, then 4 ms after each run
    EXPECT_EQ(Kernel()->GetIdleTime(), 0u);
    Kernel()->Step();
    EXPECT_EQ(Kernel()->GetIdleTime(), 4u);
    // Jobs do not run without the focus, so they are not waited for then.
    CEventBridge::GetSingleton()->FocusChanged(false);
    Kernel()->Step();
    EXPECT_EQ(Kernel()->GetIdleTime(), 11u);
    CEventBridge::GetSingleton()->FocusChanged(true);
    Kernel()->Step();
    EXPECT_EQ(Kernel()->GetIdleTime(), 4u);
    // A stopped job stands: the jobs have no work until something starts it again.
    job->Pause();
    EXPECT_EQ(Kernel()->GetIdleTime(), 11u);
    job->Stop();
    EXPECT_EQ(Kernel()->GetIdleTime(), 0u);  // finished: the next pass deletes it
    UpdateFakeThreads(0);
    unsigned int ms = 0;
    EXPECT_FALSE(GetFakeThreadsWait(ms));
}

// A fixed step every 17 ms early in each pass (the gameplay's rule: a step when more than 17 ms
// have passed since the last one's time, which moves on by 17 a step) that works for `work` ms
// of the clock and gives way before it, and frames every 16 ms later in the pass (the graphics
// task's rule: a frame once 16 ms have passed since the last one, its time read as it starts).
// Returns the frame times and the step times of a run of 40 frames.
struct SPace
{
    std::vector<std::uint32_t> frames, steps;
};

SPace RunStepsAndFrames(std::uint32_t& now, CFakeClock& clock, Journal& journal, int work)
{
    CRecordingTask step(&journal, "step", 1), frames(&journal, "frames", 2);
    SPace pace;
    std::uint32_t lastFrame = now - 16, lastStep = now - 17;
    step.onUpdate = [&](CRecordingTask&) {
        if (now - lastStep > 17 && !CKernel::GetSingleton()->GiveWay()) {
            lastStep += 17;
            pace.steps.push_back(now);
            clock.Set(now += std::uint32_t(work));
        }
        if (now - lastStep <= 17)
            CKernel::GetSingleton()->DueAt(lastStep + 18);
    };
    frames.onUpdate = [&](CRecordingTask&) {
        if (now - lastFrame >= 16) {
            lastFrame = now;
            pace.frames.push_back(now);
            if (pace.frames.size() == 40)
                CKernel::GetSingleton()->RequestQuit();
        }
        CKernel::GetSingleton()->DueAt(lastFrame + 16);
    };
    CKernel::GetSingleton()->AddTask(&step);
    CKernel::GetSingleton()->AddTask(&frames);
    EXPECT_EQ(CKernel::GetSingleton()->Run(), 0);
    return pace;
}

// A step due just before a frame gives way to it and runs right after it, so the frames keep
// their pace and the steps their count; without that, each step would hold the frame after it
// back and the frames would fall in with the steps (every 17 ms). A step longer than a frame
// still runs once a frame: giving way never starves it.
TEST_F(KernelRestTest, AStepDueJustBeforeAFrameGivesWayAndRunsRightAfterIt)
{
    // The steps' work is timed on the fake clock: 3 ms exactly, however busy the machine.
    FakeTimedKernel();
    const SPace pace = RunStepsAndFrames(now, clock, journal, 3);
    ASSERT_EQ(pace.frames.size(), 40u);
    for (std::size_t i = 1; i < pace.frames.size(); ++i)
        EXPECT_EQ(pace.frames[i] - pace.frames[i - 1], 16u) << "frame " << i;
    // Every step came, a few milliseconds late at most (the wait for a frame is shorter than
    // the step's work), never a whole step.
    const std::uint32_t span = pace.frames.back() - pace.frames.front();
    EXPECT_GE(pace.steps.size(), std::size_t(span / 17));
    for (std::size_t i = 1; i < pace.steps.size(); ++i)
        EXPECT_LT(pace.steps[i] - (pace.steps[0] + 17 * i), 17u) << "step " << i;

    CKernel::Delete();
    FakeTimedKernel();
    const SPace slow = RunStepsAndFrames(now, clock, journal, 20);
    ASSERT_EQ(slow.frames.size(), 40u);
    EXPECT_GE(slow.steps.size(), slow.frames.size() - 1);

    // Outside a pass there is nothing to give way to.
    EXPECT_FALSE(Kernel()->GiveWay());
}

// Run rests through the installed idle wait between passes, as long as the pass said, and
// the work comes at its time: a task due every 5 ms runs every 5 ms of the clock.
TEST_F(KernelRestTest, RunRestsThroughTheIdleWaitBetweenPasses)
{
    CRecordingTask ticker(&journal, "ticker");
    std::vector<std::uint32_t> ran;
    ticker.onUpdate = [&](CRecordingTask& self) {
        ran.push_back(now);
        if (self.updates == 4)
            Kernel()->RequestQuit();
        else
            Kernel()->DueIn(5);
    };
    Kernel()->AddTask(&ticker);
    Kernel()->SetIdleWait(&Rest);
    EXPECT_EQ(Kernel()->Run(), 0);
    EXPECT_EQ(ran, (std::vector<std::uint32_t>{1000, 1005, 1010, 1015}));
    EXPECT_EQ(rests, (std::vector<unsigned int>{5, 5, 5}));  // none after the quitting pass

    // Step never rests.
    CKernel::Delete();
    rests.clear();
    CRecordingTask other(&journal, "other");
    Kernel()->AddTask(&other);
    Kernel()->SetIdleWait(&Rest);
    Kernel()->Step();
    Kernel()->Step();
    EXPECT_TRUE(rests.empty());
}

}  // namespace
}  // namespace test
}  // namespace vosk
