/*
 * Checks how the kernel schedules tasks that have an interval, through the task that keeps their
 * due times. A test sets a fake clock by hand, steps the kernel and compares the update count or
 * the journal of calls with what the clock should have caused. A due time has to lie before the
 * clock's time for the task to run, and a late step makes up for the missed intervals.
 */
#include <gtest/gtest.h>

#include <memory>

#include "task_fixtures.h"
#include "vosk/tasks/timedtasks.h"

namespace vosk {
namespace test {
namespace {

class TimedTasksTest : public KernelTest
{
protected:
    // A task with an interval, taken in while the clock shows `at`.
    void AddTimed(CRecordingTask& task, unsigned int interval, std::uint32_t at)
    {
        // The clock is set first because the due time counts from the moment the task is added: at
        // 900 with interval 100 it is 1000. The interval also has to be in place by then.
        clock.Set(at);
        task.SetInterval(interval);
        Kernel()->AddTask(&task);
    }

    unsigned int Due(const CTask& task)
    {
        unsigned int due = 0;
        // A task that is not scheduled fails the calling test here, and 0 is returned.
        EXPECT_TRUE(Timed().GetDueTime(&task, due));
        return due;
    }

    CTaskTimedTasks& Timed() { return Kernel()->GetTimedTasks(); }

    CFakeClock clock;
};

TEST_F(TimedTasksTest, FirstEntryWakesTheTimedTasksTaskAndInitStartsIt)
{
    CRecordingTask task(&journal, "t");
    // The timed-tasks task stays paused as long as it has nothing to schedule.
    EXPECT_TRUE(Kernel()->IsPaused(&Timed()));
    AddTimed(task, 100, 900);
    EXPECT_TRUE(Kernel()->IsRunning(&Timed()));
    EXPECT_EQ((Journal{"t:Init"}), journal);  // never Start, even with parameters
    EXPECT_EQ(1000u, Due(task));
}

TEST_F(TimedTasksTest, LateUpdateCatchesUpOnceForEveryMissedInterval)
{
    CRecordingTask task(&journal, "t");
    AddTimed(task, 100, 900);
    clock.Set(1000);
    Kernel()->Step();
    EXPECT_EQ(0, task.updates);  // due exactly now: not yet
    clock.Set(1350);
    Kernel()->Step();
    EXPECT_EQ(4, task.updates);  // for 1000, 1100, 1200 and 1300
    // Each run moves the due time on by one interval from the old due time, not from the clock:
    // 1300 becomes 1400, not 1450.
    EXPECT_EQ(1400u, Due(task));
}

TEST_F(TimedTasksTest, EqualDueTimesKeepTheirOrderAndShorterIntervalsInterleave)
{
    CRecordingTask slow(&journal, "slow"), fast(&journal, "fast");
    AddTimed(slow, 200, 0);
    AddTimed(fast, 100, 100);  // both due at 200
    // Drops the two Init entries, leaving only updates to compare.
    journal.clear();
    // One past 400, because a task due exactly at the clock's time has to wait.
    clock.Set(401);
    Kernel()->Step();
    // 200: slow, fast; 300: fast; 400: fast (it went to 400 first), slow.
    EXPECT_EQ((Journal{"slow:Update", "fast:Update", "fast:Update", "fast:Update", "slow:Update"}),
              journal);
}

TEST_F(TimedTasksTest, PauseAndResumeLeaveOneEntryDueAnIntervalAfterResuming)
{
    CRecordingTask task(&journal, "t");
    AddTimed(task, 100, 900);
    clock.Set(950);
    Kernel()->PauseTask(&task);
    EXPECT_FALSE(Timed().IsScheduled(&task));
    EXPECT_TRUE(Timed().IsPaused(&task));
    clock.Set(2000);
    Kernel()->Step();
    EXPECT_EQ(0, task.updates);
    Kernel()->ResumeTask(&task);
    Kernel()->ResumeTask(&task);  // no longer paused: ignored
    // Counted afresh from the resume at 2000; the 50 still to go when it was paused at 950 are
    // dropped.
    EXPECT_EQ(2100u, Due(task));
    EXPECT_EQ((Journal{"t:Init", "t:Pause", "t:Resume"}), journal);
    clock.Set(2350);
    Kernel()->Step();
    EXPECT_EQ(3, task.updates);  // 2100, 2200, 2300
}

TEST_F(TimedTasksTest, FailedInitKeepsTheTaskPausedUntilResumed)
{
    CRecordingTask task(&journal, "t");
    task.initResult = false;
    AddTimed(task, 100, 0);
    // A task whose Init fails is kept as paused instead of being dropped, and with nothing
    // scheduled the timed-tasks task is not woken.
    EXPECT_TRUE(Timed().IsPaused(&task));
    EXPECT_TRUE(Kernel()->IsPaused(&Timed()));
    Kernel()->ResumeTask(&task);
    // The clock still shows 0, so resuming makes the task due at 0 + 100.
    EXPECT_EQ(100u, Due(task));
    EXPECT_TRUE(Kernel()->IsRunning(&Timed()));
}

TEST_F(TimedTasksTest, RemovedTaskStopsOnceAndLeavesTheSchedule)
{
    CRecordingTask task(&journal, "t");
    AddTimed(task, 100, 0);
    Kernel()->RemoveTask(&task);
    Kernel()->RemoveTask(&task);
    // Well past the due time of 100: a leftover entry would have run nine times, for 100 up to
    // 900.
    clock.Set(1000);
    Kernel()->Step();
    EXPECT_EQ(0, task.updates);
    EXPECT_FALSE(Timed().IsScheduled(&task));
    EXPECT_EQ((Journal{"t:Init", "t:Stop"}), journal);
}

TEST_F(TimedTasksTest, QuitStopsTheScheduledTasks)
{
    CRecordingTask task(&journal, "t");
    AddTimed(task, 100, 0);
    // Asked for before Run, so the loop ends without an update and the journal goes straight from
    // Init to Stop.
    Kernel()->RequestQuit();
    EXPECT_EQ(0, Kernel()->Run());
    EXPECT_TRUE(task.IsStopped());
    EXPECT_EQ((Journal{"t:Init", "t:Stop"}), journal);
}

// A task that changes its own schedule while it runs must not trap or derail the catch-up
// loop, even with the clock standing still.
TEST_F(TimedTasksTest, TaskChangingItsOwnScheduleDuringUpdateEndsTheLoop)
{
    struct Case
    {
        const char* what;
        // Takes the owning pointer rather than the task, so that a row can also delete the task.
        void (*act)(std::unique_ptr<CRecordingTask>& self);
        int expectedUpdates;
    };
    const Case cases[] = {
        {"interval set to 0", [](std::unique_ptr<CRecordingTask>& self) { self->SetInterval(0); }, 1},
        {"pauses itself",
         [](std::unique_ptr<CRecordingTask>& self) { CKernel::GetSingleton()->PauseTask(self.get()); }, 1},
        {"removes itself",
         [](std::unique_ptr<CRecordingTask>& self) { CKernel::GetSingleton()->RemoveTask(self.get()); }, 1},
        {"deletes itself", [](std::unique_ptr<CRecordingTask>& self) { self.reset(); }, 1},
    };
    for (const Case& c : cases)
    {
        // Each row gets a new kernel, with no schedule left over from the row before.
        CKernel::Delete();
        auto task = std::make_unique<CRecordingTask>(&journal, "t");
        int updates = 0;
        task->onUpdate = [&task, &updates, &c](CRecordingTask& self) {
            // Copied out before act, which may destroy the task along with this callback; nothing
            // of either is used afterwards.
            updates = self.updates;
            c.act(task);
        };
        AddTimed(*task, 100, 0);
        // Undisturbed, the task would catch up 13 times, for 100 up to 1300. A count of 1 shows
        // that the loop noticed the change.
        clock.Set(1350);
        Kernel()->Step();
        EXPECT_EQ(c.expectedUpdates, updates) << c.what;
        Kernel()->Step();
        // Null once the task has deleted itself; the step above then only has to get by without
        // it.
        if (task)
        {
            EXPECT_EQ(c.expectedUpdates, task->updates) << c.what;  // and no later run at 1350
        }
    }
}

TEST_F(TimedTasksTest, TimedTaskIsOrderedByIntervalInTheRunningList)
{
    CTask* shortTask = new CRecordingTask(&journal, "short");
    CRecordingTask longTask(&journal, "long");
    shortTask->SetInterval(10);
    longTask.SetInterval(20);
    // Neither task is added to the kernel: the order comes from the intervals alone, 10 before 20.
    EXPECT_TRUE(shortTask->IsBefore(&longTask));
    EXPECT_FALSE(longTask.IsBefore(shortTask));
    delete shortTask;
}

}  // namespace
}  // namespace test
}  // namespace vosk
