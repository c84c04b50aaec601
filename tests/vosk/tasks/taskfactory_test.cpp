/*
 * Checks how the task factory starts tasks by maker name, finds them by the name they run under,
 * and pauses, stops, deletes and passes lines to them. Two small task types are registered as
 * makers at namespace scope; a test starts them through the factory, moves the kernel on with
 * Step, then reads the update counts or the captured log. The counts outlive a single test and are
 * not cleared, so a test that checks them needs a task name of its own. Stopping a task logs a
 * notice without a line end, which joins whatever is logged next.
 */
#include <gtest/gtest.h>

#include "task_fixtures.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/tasks/taskload.h"

namespace vosk {
namespace test {
namespace {

// Counts its updates in a table shared by every instance, keyed by task name.
std::map<std::string, int>& Updates()
{
    // Built at the first call and kept until the process ends. A name not seen before starts at 0
    // through operator[].
    static std::map<std::string, int> updates;
    return updates;
}

class CCountingTask : public CTask
{
public:
    // Tasks that share a name share a count: two of them called "Twice" add 2 in one step.
    void Update() override { ++Updates()[GetName()]; }
};

// Takes every namespaced line and remembers the last one.
class CListeningTask : public CCountingTask
{
public:
    // The result tells the factory whether the line was taken, and ExecuteInTask hands it back to
    // the caller. The text arrives without its namespace.
    bool ExecuteCommand(const std::string& line) override
    {
        lastLine = line;
        return true;
    }
    std::string lastLine;
};

// These objects register their makers while they are constructed during static initialisation, so
// the names are known before a test body runs.
CTaskMakerRegistration<CCountingTask> registerCounting("factorytest_counting");
CTaskMakerRegistration<CListeningTask> registerListening("factorytest_listening");

class TaskFactoryTest : public KernelTest
{
protected:
    CTaskFactory* Factory() { return CTaskFactory::GetSingleton(); }
    // gtest builds a new fixture for each test, so the captured lines of one test do not show up
    // in the next.
    CLogCapture log;
};

TEST_F(TaskFactoryTest, StartTaskNamesPrioritisesAndRunsTheMadeTask)
{
    // The first name picks the maker, the second is the one the task runs under and is looked up
    // by.
    ASSERT_TRUE(Factory()->StartTask("factorytest_counting", "Counter", 7, nullptr));
    CTask* task = Factory()->FindStartedTask("Counter");
    ASSERT_NE(nullptr, task);
    EXPECT_EQ("Counter", task->GetName());
    EXPECT_EQ(7, task->GetPriority());
    EXPECT_TRUE(Kernel()->IsRunning(task));
    Kernel()->Step();
    EXPECT_EQ(1, Updates()["Counter"]);
    EXPECT_EQ(nullptr, Factory()->FindStartedTask("counter"));  // exact names
}

TEST_F(TaskFactoryTest, UnknownNamesAreLoggedErrors)
{
    EXPECT_FALSE(Factory()->StartTask("nosuch", "nosuch", 100, nullptr));
    Factory()->PauseTask("ghost");
    Factory()->ResumeTask("ghost");
    EXPECT_FALSE(Factory()->ExecuteInTask("Nobody", "Foo()"));
    // The whole log is compared, so the order counts and an extra line fails the test. Pausing and
    // resuming give no result here, which leaves the log as the sign that the name was unknown.
    EXPECT_EQ((Journal{"[ERROR] Trying to start a task nosuch that doesn't exist.\n",
                       "[ERROR] Trying to pause a task ghost that doesn't exist.\n",
                       "[ERROR] Trying to resume a task ghost that doesn't exist.\n",
                       "[ERROR] Sorry the namespace or task Nobody doesn't exist.\n"}),
              log.Texts());
}

TEST_F(TaskFactoryTest, LongNamesAreLoggedWhole)
{
    // Long enough that a message cut to a fixed-size buffer would differ from the expected text.
    const std::string name(5000, 'x');
    EXPECT_FALSE(Factory()->StartTask(name, name, 100, nullptr));
    Factory()->StopTask(name);
    ASSERT_EQ(2u, log.lines.size());
    EXPECT_EQ("[ERROR] Trying to start a task " + name + " that doesn't exist.\n", log.lines[0].text);
    // Two captured lines for three messages: the stop notice and the error after it share the
    // second one.
    EXPECT_EQ("CTaskFactory::StopTask() called[ERROR] Trying to stop a task " + name +
                  " that doesn't exist.\n",
              log.lines[1].text);
}

// A namespace is whatever a line held before "::": a script that is really some other file
// (prose, code) must not end up whole in the log, one line per line of it.
TEST_F(TaskFactoryTest, AnUnknownNamespaceIsShownShortened)
{
    const struct
    {
        std::string space;
        std::string shown;
    } cases[] = {
        {"Nobody", "Nobody"},
        {std::string(32, 'n'), std::string(32, 'n')},
        {"Vintle quorp blanded the sorrel frumps of Oskaly, and then " + std::string(5000, 'z'),
         "Vintle quorp blanded the sorrel ..."},
        {"line one\nline two\r\t and more than thirty-two bytes", "line one?line two?? and more tha..."},
        // 31 ASCII bytes, then a two-byte character that would be cut in half.
        {std::string(31, 'a') + "\xc3\xa9tail", std::string(31, 'a') + "..."},
    };
    for (const auto& c : cases) {
        // The comparison below takes in the whole log, so the previous row's error has to go
        // first.
        log.lines.clear();
        EXPECT_FALSE(Factory()->ExecuteInTask(c.space, "Foo()"));
        EXPECT_EQ(Journal{"[ERROR] Sorry the namespace or task " + c.shown + " doesn't exist.\n"}, log.Texts())
            << c.shown;
    }
}

TEST_F(TaskFactoryTest, TakenNameStaysWithTheFirstTaskWhileBothRun)
{
    Factory()->StartTask("factorytest_counting", "Twice", 100, nullptr);
    CTask* first = Factory()->FindStartedTask("Twice");
    Factory()->StartTask("factorytest_counting", "Twice", 100, nullptr);
    EXPECT_EQ(first, Factory()->FindStartedTask("Twice"));
    Kernel()->Step();
    // Both tasks run, though only the first can be found by name, and both add to the same count.
    EXPECT_EQ(2, Updates()["Twice"]);
    // Pausing by name reaches the first task alone, so the next step adds 1 to the 2 already
    // counted.
    Factory()->PauseTask("Twice");
    EXPECT_TRUE(Kernel()->IsPaused(first));
    Kernel()->Step();
    EXPECT_EQ(3, Updates()["Twice"]);  // only the second one ran
    Factory()->ResumeTask("Twice");
    EXPECT_TRUE(Kernel()->IsRunning(first));
}

TEST_F(TaskFactoryTest, StoppedTaskStaysReachableByName)
{
    Factory()->StartTask("factorytest_listening", "Listener", 100, nullptr);
    // The cast is unchecked and relies on the maker name above producing a CListeningTask.
    auto* task = static_cast<CListeningTask*>(Factory()->FindStartedTask("Listener"));
    Factory()->StopTask("Listener");
    // Ends the line the stop notice left open, so that the capture holds it as one complete entry.
    CLog::GetSingleton()->Write("next line\n");
    EXPECT_TRUE(task->IsStopped());
    EXPECT_EQ("CTaskFactory::StopTask() callednext line\n", log.lines.back().text);
    Kernel()->Step();
    EXPECT_FALSE(Kernel()->IsRunning(task));
    // Stopping takes the task out of the kernel but not out of the name table, so lines still
    // arrive.
    EXPECT_TRUE(Factory()->ExecuteInTask("Listener", "Say(hi)"));
    EXPECT_EQ("Say(hi)", task->lastLine);
}

// "stoptask(ui)" and then "starttask(ui, ui)" in the developer console: the new task takes
// the name, so the next stop and every "ui::" line reach it, not the stopped one.
TEST_F(TaskFactoryTest, ATaskStartedAgainUnderAStoppedTasksNameTakesTheName)
{
    Factory()->StartTask("factorytest_listening", "Again", 100, nullptr);
    auto* stopped = static_cast<CListeningTask*>(Factory()->FindStartedTask("Again"));
    Factory()->StopTask("Again");
    // Lets the kernel deal with the stopped task before its name is used again.
    Kernel()->Step();
    Factory()->StartTask("factorytest_listening", "Again", 100, nullptr);
    auto* fresh = static_cast<CListeningTask*>(Factory()->FindStartedTask("Again"));
    // The stopped task has not been deleted, so both pointers refer to live objects and its
    // lastLine can still be read below.
    ASSERT_NE(stopped, fresh);
    EXPECT_TRUE(Kernel()->IsRunning(fresh));
    EXPECT_TRUE(Factory()->ExecuteInTask("Again", "Say(hi)"));
    EXPECT_EQ("Say(hi)", fresh->lastLine);
    EXPECT_EQ("", stopped->lastLine);
    Factory()->StopTask("Again");
    CLog::GetSingleton()->Write("\n");  // the stop notice has no line end of its own
    EXPECT_TRUE(fresh->IsStopped());
    Kernel()->Step();
    EXPECT_FALSE(Kernel()->IsRunning(fresh));
}

TEST_F(TaskFactoryTest, TaskWithoutConsoleRefusesLinesSilently)
{
    // CCountingTask does not override ExecuteCommand, so the refusal comes from the base class.
    // The name itself is known, hence no namespace error.
    Factory()->StartTask("factorytest_counting", "Mute", 100, nullptr);
    EXPECT_FALSE(Factory()->ExecuteInTask("Mute", "Foo()"));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(TaskFactoryTest, DeletedTasksLeaveTheTableAndTheKernel)
{
    Factory()->StartTask("factorytest_counting", "Doomed", 100, nullptr);
    Factory()->StartTask("factorytest_counting", "Kept", 100, nullptr);
    CTask* doomed = Factory()->FindStartedTask("Doomed");
    Factory()->StopTask("Doomed");
    // Deletes the stopped task without a kernel step in between, so the kernel has to let go of it
    // here. "Kept" was not stopped and survives.
    Factory()->DeleteStoppedTasks();
    EXPECT_EQ(nullptr, Factory()->FindStartedTask("Doomed"));
    EXPECT_FALSE(Kernel()->IsRunning(doomed));  // (pointer compared only)
    EXPECT_NE(nullptr, Factory()->FindStartedTask("Kept"));

    CTask* kept = Factory()->FindStartedTask("Kept");
    // Forgetting removes the table entry without deleting the task.
    Factory()->ForgetTask(kept);
    EXPECT_EQ(nullptr, Factory()->FindStartedTask("Kept"));
    delete kept;  // the caller owns a forgotten task
    Factory()->ForgetTask(kept);
    // The stop notice above had no line end of its own.
    EXPECT_EQ("CTaskFactory::StopTask() called[ERROR] You tried to remove a task that doesn't exist.\n",
              log.lines.back().text);
    // A task left behind in the kernel would be updated through a dead pointer here.
    Kernel()->Step();
}

// Runs when TaskLoad is given the library's name, not at start-up, which is why the maker is still
// unknown at the start of the test below.
void RegisterTestLibrary()
{
    CTaskFactory::GetSingleton()->GetMakers().Register<CCountingTask>("factorytest_fromlibrary");
}
CTaskLibraryRegistration registerTestLibrary("factorytest_library", &RegisterTestLibrary);

TEST_F(TaskFactoryTest, TaskLoadRegistersTheMakersOfAKnownLibrary)
{
    EXPECT_FALSE(Factory()->GetMakers().IsRegistered("factorytest_fromlibrary"));
    EXPECT_TRUE(TaskLoad("factorytest_library"));
    EXPECT_TRUE(TaskLoad("factorytest_library"));  // again: nothing new, nothing logged
    EXPECT_TRUE(Factory()->StartTask("factorytest_fromlibrary", "FromLibrary", 100, nullptr));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(TaskFactoryTest, TaskLoadOfAnUnknownLibraryLogsAnError)
{
    // The first name differs from the registered one only in case, so library names have to match
    // exactly.
    for (const char* name : {"FACTORYTEST_LIBRARY", "nosuchlibrary"})
    {
        EXPECT_FALSE(TaskLoad(name));
        ASSERT_FALSE(log.lines.empty());
        // This text has no "[ERROR]" in front, unlike the factory's messages, so the level is
        // checked separately.
        EXPECT_EQ(std::string("TaskLoad failed - Couldn't load task: ") + name + "\n", log.lines.back().text);
        EXPECT_EQ(LOG_ERROR, log.lines.back().level);
    }
}

}  // namespace
}  // namespace test
}  // namespace vosk
