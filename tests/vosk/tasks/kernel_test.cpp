/*
 * Checks the order in which the kernel calls its tasks and how it moves them between its running,
 * paused and timed lists. The tests add recording tasks, drive the kernel with Step for one pass
 * or Run until a quit, and compare the shared journal, to which the tasks append a "name:call"
 * entry. The journal keeps growing, so a test clears it where only later calls matter. Kernel,
 * event bridge and job list outlive a single call chain, so tests that make jobs also delete them,
 * and some delete the kernel halfway to go on with a new one. The last test covers the dump file
 * alone.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include "log_test_support.h"
#include "platform/process.h"
#include "task_fixtures.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/timedtasks.h"

namespace vosk {
namespace test {
namespace {

// With nothing in the running list Run ends with status 0 instead of looping, and Step answers
// false. The kernel's own timed-tasks task must not count as running, or Run would never come back
// here.
TEST_F(KernelTest, RunWithoutTasksReturnsAtOnce)
{
    EXPECT_EQ(0, Kernel()->Run());
    EXPECT_FALSE(Kernel()->Step());
    // The timed-tasks task waits in the paused list while nothing is scheduled.
    EXPECT_TRUE(Kernel()->IsPaused(&Kernel()->GetTimedTasks()));
}

// A lower number runs earlier, and an equal one goes in front of those already there. With 10, 5,
// 10 added in that order, the 5 runs first, then the second 10, then the first.
TEST_F(KernelTest, NewTaskRunsBeforeOlderTasksOfEqualPriority)
{
    CRecordingTask first(&journal, "first", 10), low(&journal, "low", 5), second(&journal, "second", 10);
    Kernel()->AddTask(&first);
    Kernel()->AddTask(&low);
    Kernel()->AddTask(&second);
    journal.clear();
    EXPECT_TRUE(Kernel()->Step());
    EXPECT_EQ((Journal{"low:Update", "second:Update", "first:Update"}), journal);
}

// AddTask makes exactly one of the two calls: Start when it gets a parameter pointer, Init when it
// gets none. The journal's address serves merely as a pointer that is not null.
TEST_F(KernelTest, StartParametersChooseStartOverInit)
{
    CRecordingTask withParams(&journal, "a"), without(&journal, "b");
    Kernel()->AddTask(&withParams, reinterpret_cast<CConsoleParams*>(&journal));  // only passed on
    Kernel()->AddTask(&without);
    EXPECT_EQ((Journal{"a:Start", "b:Init"}), journal);
}

// A false result from Init sends the task to the paused list rather than dropping it. Resuming
// calls Resume and not Init again, so a task has to cope with running after a failed Init.
TEST_F(KernelTest, FailedStartWaitsPausedUntilResumedWithoutAnotherStart)
{
    CRecordingTask task(&journal, "t");
    task.initResult = false;
    Kernel()->AddTask(&task);
    EXPECT_TRUE(Kernel()->IsPaused(&task));
    EXPECT_FALSE(Kernel()->IsRunning(&task));

    Kernel()->ResumeTask(&task);
    Kernel()->Step();
    EXPECT_EQ((Journal{"t:Init", "t:Resume", "t:Update"}), journal);
}

// Removal has two stages: Stop is called at once, while the list node goes in the clean-up of the
// next pass. The second RemoveTask finds the task already stopped and adds no second Stop. The
// task gets no Update in between, and Step returns false because nothing is left to run.
TEST_F(KernelTest, RemoveTaskStopsOnceAndUnlinksAtTheNextPass)
{
    CRecordingTask task(&journal, "t");
    Kernel()->AddTask(&task);
    Kernel()->RemoveTask(&task);
    Kernel()->RemoveTask(&task);
    EXPECT_TRUE(Kernel()->IsRunning(&task));  // the node stays until the clean-up
    EXPECT_FALSE(Kernel()->Step());
    EXPECT_FALSE(Kernel()->IsRunning(&task));
    EXPECT_EQ((Journal{"t:Init", "t:Stop"}), journal);
}

// Setting the flag directly, without RemoveTask, asks for no clean-up. The task is passed over
// from the next pass on, hence 1 update against 2, but its node stays.
TEST_F(KernelTest, SelfStoppedFlagSkipsTheTaskButKeepsItLinkedUntilACleanUp)
{
    CRecordingTask quitter(&journal, "quitter", 1), other(&journal, "other", 2);
    quitter.onUpdate = [](CRecordingTask& self) { self.SetStopped(true); };
    Kernel()->AddTask(&quitter);
    Kernel()->AddTask(&other);
    Kernel()->Step();
    Kernel()->Step();
    EXPECT_EQ(1, quitter.updates);
    EXPECT_EQ(2, other.updates);
    EXPECT_TRUE(Kernel()->IsRunning(&quitter));

    CRecordingTask third(&journal, "third");
    Kernel()->AddTask(&third);
    // The clean-up is not limited to the task that asked for it: it unlinks whatever carries the
    // stopped flag, so quitter goes along with third.
    Kernel()->RemoveTask(&third);  // sets the clean-up flag
    Kernel()->Step();
    EXPECT_FALSE(Kernel()->IsRunning(&quitter));
    EXPECT_TRUE(Kernel()->IsRunning(&other));
}

// A quit request does not cut the pass short: b still gets its Update after a asked. The Stop
// calls follow once the pass is over, in running order, and the paused task gets none.
TEST_F(KernelTest, QuitStopsEveryRunningTaskOnceAndLeavesPausedTasksAlone)
{
    CRecordingTask a(&journal, "a", 1), b(&journal, "b", 2), paused(&journal, "p", 3);
    paused.initResult = false;
    a.onUpdate = [this](CRecordingTask&) { Kernel()->RequestQuit(); };
    Kernel()->AddTask(&a);
    Kernel()->AddTask(&b);
    Kernel()->AddTask(&paused);
    journal.clear();
    EXPECT_EQ(0, Kernel()->Run());
    EXPECT_EQ((Journal{"a:Update", "b:Update", "a:Stop", "b:Stop"}), journal);
    EXPECT_TRUE(Kernel()->IsPaused(&paused));
}

// A task that cannot go on (the window without a display) asks for a failing status; the
// first non-zero status holds, also for a quit asked for before Run (after one pass).
TEST_F(KernelTest, AFailingQuitGivesItsStatusToRun)
{
    CRecordingTask a(&journal, "a", 1), b(&journal, "b", 2);
    a.onUpdate = [this](CRecordingTask&) {
        // Three requests arrive in one pass: 1, then 3, then b's without a status. Run returns 1,
        // so neither a later failure nor a later plain quit replaces the first failing status.
        Kernel()->RequestQuit(1);
        Kernel()->RequestQuit(3);
    };
    b.onUpdate = [this](CRecordingTask&) { Kernel()->RequestQuit(); };
    Kernel()->AddTask(&a);
    Kernel()->AddTask(&b);
    journal.clear();
    EXPECT_EQ(1, Kernel()->Run());
    EXPECT_EQ((Journal{"a:Update", "b:Update", "a:Stop", "b:Stop"}), journal);

    // A new kernel starts without the quit and the status 1 of the part above, so the 1 returned
    // below can only come from the request made before Run.
    CKernel::Delete();
    CRecordingTask c(&journal, "c", 1);
    Kernel()->AddTask(&c);
    Kernel()->RequestQuit(1);
    journal.clear();
    EXPECT_EQ(1, Kernel()->Run());
    EXPECT_EQ((Journal{"c:Update", "c:Stop"}), journal);
}

// SIGTERM and SIGINT, once caught, are quit requests: the running tasks are stopped (their
// saves with them) whichever tasks are left, even with none that reads window events.
TEST_F(KernelTest, ACaughtTerminationSignalEndsTheLoopThroughTheTasksStop)
{
    // Needed before any raise: by default either signal would end the test process itself.
    platform::CatchTerminationSignals();
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        CKernel::Delete();
        CRecordingTask a(&journal, "a", 1);
        int updates = 0;
        // The signal is raised inside the second update, yet three updates are expected. The
        // kernel notices the request between passes, then makes one more full pass before it stops
        // the task.
        a.onUpdate = [&updates, signal](CRecordingTask&) {
            if (++updates == 2)
                std::raise(signal);
        };
        Kernel()->AddTask(&a);
        journal.clear();
        EXPECT_EQ(0, Kernel()->Run());
        // Taken before the next pass, which ends the loop.
        EXPECT_EQ((Journal{"a:Update", "a:Update", "a:Update", "a:Stop"}), journal);
        // Taking a request also clears it. One left over here would end the next turn's loop too
        // early.
        EXPECT_FALSE(platform::TakeTerminationRequest()) << "the kernel took it";
    }
}

// Repeated calls must leave no trace in the journal: one Pause and one Resume are expected from
// two calls each. After the resume, a is back in front of b because its priority, 1, decides its
// place again.
TEST_F(KernelTest, PauseAndResumeMoveTasksBetweenTheLists)
{
    CRecordingTask a(&journal, "a", 1), b(&journal, "b", 2);
    Kernel()->AddTask(&a);
    Kernel()->AddTask(&b);
    Kernel()->PauseTask(&a);
    Kernel()->PauseTask(&a);  // not running any more: ignored
    Kernel()->Step();
    Kernel()->ResumeTask(&a);
    Kernel()->ResumeTask(&a);  // not paused any more: ignored
    Kernel()->Step();
    EXPECT_EQ((Journal{"a:Init", "b:Init", "a:Pause", "b:Update", "a:Resume", "a:Update", "b:Update"}),
              journal);
}

// Two tasks share a name, and the paused one was added first, so finding the other shows that the
// running list is searched before the paused one. The comparison respects case: "name" finds
// nothing.
TEST_F(KernelTest, FindTaskLooksInRunningThenPausedByExactName)
{
    CRecordingTask running(&journal, "Name"), paused(&journal, "Name"), other(&journal, "Other");
    other.initResult = false;
    Kernel()->AddTask(&paused);
    Kernel()->PauseTask(&paused);
    Kernel()->AddTask(&running);
    Kernel()->AddTask(&other);
    EXPECT_EQ(&running, Kernel()->FindTask("Name"));
    EXPECT_EQ(&other, Kernel()->FindTask("Other"));
    EXPECT_EQ(nullptr, Kernel()->FindTask("name"));
}

// What a task does to itself or its neighbours during its own Update, and which tasks the
// same pass then updates. The pass must stay valid (the sanitizers watch for stale nodes).
using TaskPtr = std::unique_ptr<CRecordingTask>;

// One row of the table: a change made from inside a task's Update, and the journal the pass must
// leave.
struct SelfChangeCase
{
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture. They get the owning
    // pointers by reference because some rows free a task by resetting its owner.
    void (*act)(CKernel* kernel, TaskPtr& self, TaskPtr& next);
    // Covers the first pass only, including the calls the change itself causes, such as Pause or
    // Stop.
    Journal expected;
};

class KernelSelfChangeTest : public KernelTest, public ::testing::WithParamInterface<SelfChangeCase>
{
};

// Priorities 1 to 4 fix the order and give the acting task a neighbour on both sides. Whatever it
// does to itself or to next, the pass must still reach last.
TEST_P(KernelSelfChangeTest, PassGoesOnWithTheFollower)
{
    TaskPtr first = std::make_unique<CRecordingTask>(&journal, "first", 1);
    TaskPtr self = std::make_unique<CRecordingTask>(&journal, "self", 2);
    TaskPtr next = std::make_unique<CRecordingTask>(&journal, "next", 3);
    TaskPtr last = std::make_unique<CRecordingTask>(&journal, "last", 4);
    self->onUpdate = [this, &self, &next](CRecordingTask& task) {
        // Cleared before the change for two reasons: the change may free this task, and in the row
        // where it runs twice in a pass the second Update must not make the change again.
        task.onUpdate = nullptr;
        GetParam().act(Kernel(), self, next);
    };
    for (CRecordingTask* t : {first.get(), self.get(), next.get(), last.get()})
        Kernel()->AddTask(t);
    // Drops the entries made while adding, so the expected journals begin with the first Update.
    journal.clear();
    Kernel()->Step();
    EXPECT_EQ(GetParam().expected, journal) << GetParam().what;
    Kernel()->Step();  // the following pass is clean too
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KernelSelfChangeTest,
    ::testing::Values(
        SelfChangeCase{"pauses itself",
                       [](CKernel* k, TaskPtr& self, TaskPtr&) { k->PauseTask(self.get()); },
                       {"first:Update", "self:Update", "self:Pause", "next:Update", "last:Update"}},
        SelfChangeCase{"removes itself",
                       [](CKernel* k, TaskPtr& self, TaskPtr&) { k->RemoveTask(self.get()); },
                       {"first:Update", "self:Update", "self:Stop", "next:Update", "last:Update"}},
        SelfChangeCase{"deletes itself", [](CKernel*, TaskPtr& self, TaskPtr&) { self.reset(); },
                       {"first:Update", "self:Update", "next:Update", "last:Update"}},
        SelfChangeCase{"pauses the next task",
                       [](CKernel* k, TaskPtr&, TaskPtr& next) { k->PauseTask(next.get()); },
                       {"first:Update", "self:Update", "next:Pause", "last:Update"}},
        SelfChangeCase{"stops the next task",
                       [](CKernel* k, TaskPtr&, TaskPtr& next) { k->RemoveTask(next.get()); },
                       {"first:Update", "self:Update", "next:Stop", "last:Update"}},
        SelfChangeCase{"deletes the next task", [](CKernel*, TaskPtr&, TaskPtr& next) { next.reset(); },
                       {"first:Update", "self:Update", "last:Update"}},
        SelfChangeCase{"pauses itself and comes back behind the cursor",
                       [](CKernel* k, TaskPtr& self, TaskPtr&) {
                           k->PauseTask(self.get());
                           // The new priority takes effect when the task is linked in again. With
                           // 5 it lands behind last, which has 4, so the same pass meets it a
                           // second time and updates it twice.
                           self->SetPriority(5);
                           k->ResumeTask(self.get());
                       },
                       {"first:Update", "self:Update", "self:Pause", "self:Resume", "next:Update",
                        "last:Update", "self:Update"}}),
    [](const ::testing::TestParamInfo<SelfChangeCase>& info) {
        // Test names may hold letters and digits but no spaces, so "pauses itself" becomes
        // "pausesitself". Rows must still differ after this, since gtest wants unique names.
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

// Four tasks are each brought into a different state before being freed: running, paused by hand,
// paused by the focus loss, and scheduled with an interval of 50. The destructor has to take a
// task out wherever it is held.
TEST_F(KernelTest, DeletedTaskLeavesEveryList)
{
    auto running = std::make_unique<CRecordingTask>(&journal, "running");
    auto paused = std::make_unique<CRecordingTask>(&journal, "paused");
    auto focusPaused = std::make_unique<CRecordingTask>(&journal, "focus");
    auto timed = std::make_unique<CRecordingTask>(&journal, "timed");
    focusPaused->pauseOnFocusLose = true;
    timed->SetInterval(50);
    for (CRecordingTask* t : {running.get(), paused.get(), focusPaused.get(), timed.get()})
        Kernel()->AddTask(t);
    Kernel()->PauseTask(paused.get());
    Kernel()->OnFocus(false);
    // The addresses are noted while the owners still hold the tasks, so that the lists can be
    // asked about them after the resets.
    const CTask* gone[] = {running.get(), paused.get(), focusPaused.get(), timed.get()};
    running.reset();
    paused.reset();
    focusPaused.reset();
    timed.reset();
    for (const CTask* t : gone)
    {
        EXPECT_FALSE(Kernel()->IsRunning(t));
        EXPECT_FALSE(Kernel()->IsPaused(t));
        EXPECT_FALSE(Kernel()->GetTimedTasks().IsScheduled(t));
    }
    Kernel()->OnFocus(true);  // would resume the freed task
    Kernel()->Step();
}

// The kernel goes first while the task is still registered. The task's destructor must then cope
// with there being no kernel, and must not bring a new one into being just to unregister.
TEST_F(KernelTest, TaskDeletedAfterShutdownDoesNotCreateAKernel)
{
    auto task = std::make_unique<CRecordingTask>(&journal, "late");
    Kernel()->AddTask(task.get());
    CKernel::Delete();
    task.reset();
    EXPECT_EQ(nullptr, CKernel::GetExisting());
}

// A job that counts its runs in an int of the test. The job list keeps the raw pointer, so a test
// ends by calling Stop and then UpdateFakeThreads, which deletes the job.
class CCountingJob : public CFakeThread
{
public:
    explicit CCountingJob(int* runs) : runs(runs)
    {
        // An interval of 0 makes the job due in every job pass, so the count equals the number of
        // job passes.
        SetInterval(0);
        Start();
    }
    void Update() override { ++*runs; }

private:
    // Not owned. It must outlive the job, since each run writes through it.
    int* runs;
};

// A task that asks the kernel to quit on its n-th update.
void QuitOnUpdate(CRecordingTask& task, int n)
{
    task.onUpdate = [n](CRecordingTask& self) {
        // The count runs from the task's creation, not from this call, and must match exactly: an
        // n already passed never quits.
        if (self.updates == n)
            CKernel::GetSingleton()->RequestQuit();
    };
}

// Losing the focus pauses the tasks that ask for it, and regaining it resumes the same ones in
// their places. Jobs have no such choice: without the focus none of them runs.
TEST_F(KernelTest, FocusLossPausesTheChosenTasksAndStopsTheJobs)
{
    CRecordingTask audio(&journal, "audio", 1), game(&journal, "game", 2), music(&journal, "music", 3);
    audio.pauseOnFocusLose = music.pauseOnFocusLose = true;
    int jobRuns = 0;
    CFakeThread* job = new CCountingJob(&jobRuns);
    Kernel()->AddTask(&audio);
    Kernel()->AddTask(&game);
    Kernel()->AddTask(&music);
    journal.clear();

    CEventBridge::GetSingleton()->FocusChanged(false);
    EXPECT_FALSE(Kernel()->HasFocus());
    EXPECT_EQ((Journal{"audio:Pause", "music:Pause"}), journal);
    EXPECT_TRUE(Kernel()->IsPaused(&audio));
    EXPECT_TRUE(Kernel()->IsRunning(&game));

    CEventBridge::GetSingleton()->FocusChanged(true);
    EXPECT_EQ((Journal{"audio:Pause", "music:Pause", "audio:Resume", "music:Resume"}), journal);
    journal.clear();
    Kernel()->Step();
    EXPECT_EQ((Journal{"audio:Update", "game:Update", "music:Update"}), journal);

    // Three passes without the focus: no job runs; with it, one job pass per kernel pass.
    CEventBridge::GetSingleton()->FocusChanged(false);
    // game has had one update by now, so the target is 4 and Run ends after three passes. game
    // does not pause on focus loss, which keeps the loop alive.
    QuitOnUpdate(game, game.updates + 3);
    // The pass made with the focus may already have run the job.
    jobRuns = 0;
    Kernel()->Run();
    EXPECT_EQ(0, jobRuns);
    job->Stop();
    UpdateFakeThreads(0);  // deletes the finished job
}

TEST_F(KernelTest, WithFocusLossPausingOffTasksKeepRunningButJobsStillWait)
{
    CRecordingTask audio(&journal, "audio", 1);
    audio.pauseOnFocusLose = true;
    int jobRuns = 0;
    CFakeThread* job = new CCountingJob(&jobRuns);
    Kernel()->AddTask(&audio);
    // This switch spares the tasks only. Jobs depend on the focus itself, so the count below stays
    // 0 over three passes.
    Kernel()->SetPauseOnFocusLose(false);
    CEventBridge::GetSingleton()->FocusChanged(false);
    EXPECT_TRUE(Kernel()->IsRunning(&audio));

    QuitOnUpdate(audio, 3);
    Kernel()->Run();
    EXPECT_EQ(3, audio.updates);
    EXPECT_EQ(0, jobRuns);
    job->Stop();
    UpdateFakeThreads(0);
}

// Jobs run after the tasks of a pass. Updates 1 and 2 are each followed by one job run, and update
// 3 quits: three passes, two runs.
TEST_F(KernelTest, JobsRunOncePerPassWhileTheWindowHasTheFocus)
{
    CRecordingTask task(&journal, "t");
    int jobRuns = 0;
    CFakeThread* job = new CCountingJob(&jobRuns);
    Kernel()->AddTask(&task);
    QuitOnUpdate(task, 3);
    Kernel()->Run();
    EXPECT_EQ(2, jobRuns);  // the quitting pass leaves no running task, so no jobs
    job->Stop();
    UpdateFakeThreads(0);
}

// The dump's first line of a run replaces the file through the safe save (permissions
// kept, nothing left beside it); later lines append.
TEST(KernelDump, FirstLineReplacesTheFileLaterLinesAppend)
{
    logtest::CScratchFolder folder;
    const std::filesystem::path previous = std::filesystem::current_path();
    // The dump is written to the current folder, so the test moves into an empty one to keep other
    // files out of the count below.
    std::filesystem::current_path(folder.path);
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // the first dump line. If that line were appended, the old text would still head the file.
    std::ofstream("debug_kerneldump.log") << "an older run\n";
    std::filesystem::permissions("debug_kerneldump.log", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write);
    WriteKernelDump("first");
    WriteKernelDump("second");
    const std::string text = logtest::ReadFile("debug_kerneldump.log");
    const auto perms = std::filesystem::status("debug_kerneldump.log").permissions();
    std::size_t entries = 0;
    // Adds 1 for each entry in the folder. A helper file left behind by the save would make it 2.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        entries += !entry.path().empty();
    // The folder is restored before the checks, which work on values already read and need no
    // relative path.
    std::filesystem::current_path(previous);
    EXPECT_EQ(text, "first\nsecond\n");
    EXPECT_EQ(perms, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace test
}  // namespace vosk
