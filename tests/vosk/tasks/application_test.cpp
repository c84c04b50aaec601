/*
 * Runs the application on small script files and compares the log it leaves with the expected
 * lines. The scripts start a task registered here as apptest_logger, which logs each stage of its
 * life and runs quit after a set number of updates, so the log shows how many passes the loop
 * made. The fixture gives each test its own working folder and drops the kernel and the
 * application factory before and after it. The tests go either through ApplicationMain or through
 * Init, Run or Step, and Shutdown called one by one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "task_fixtures.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/commandfactory.h"
#include "vosk/tasks/consolebridge.h"
#include "vosk/tasks/taskfactory.h"

namespace vosk {
namespace test {
namespace {

// Logs its life; after as many updates as its first start parameter says (1 without one)
// it runs "quit" through the global console.
class CScriptedLoggerTask : public CTask
{
public:
    bool Start(CConsoleParams* params) override
    {
        // Without a number in first place the limit stays 1. In starttask(apptest_logger, Logger,
        // 5, 3) that first parameter is the 3, as the logged "quits after 3" shows.
        if (params->GetCount() > 0 && params->IsType(0, CVariable::TYPE_NUMBER))
            limit = static_cast<int>(params->GetNumber(0));
        // Init logs the limit, so the parameter has to be read before this call.
        return Init();
    }
    bool Init() override
    {
        CLog::GetSingleton()->Write(GetName() + " init, quits after " + std::to_string(limit) + "\n");
        return true;
    }
    void Update() override
    {
        CLog::GetSingleton()->Write(GetName() + " update " + std::to_string(++updates) + "\n");
        // Equality makes the task ask for quit once. A limit of 0 would not be met, because the
        // first update already counts to 1.
        if (updates == limit)
            CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit", false);
    }
    void Stop() override { CLog::GetSingleton()->Write(GetName() + " stop\n"); }

private:
    int limit = 1;
    int updates = 0;
};

CTaskMakerRegistration<CScriptedLoggerTask> registerLogger("apptest_logger");

// Runs each test in a fresh folder of its own, so "log.txt" and the scripts are private.
class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/pindle_apptest_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        // With a null buffer getcwd allocates the result itself, hence the copy into previous and
        // the free.
        char* old = getcwd(nullptr, 0);
        previous = old;
        std::free(old);
        ASSERT_EQ(0, chdir(folder.c_str()));
        CKernel::Delete();
        CApplicationFactory::Delete();
    }

    void TearDown() override
    {
        CKernel::Delete();
        CApplicationFactory::Delete();
        // The process leaves the folder before it is removed; otherwise the next SetUp would ask
        // for a working directory that no longer exists.
        ASSERT_EQ(0, chdir(previous.c_str()));
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    static void WriteFile(const std::string& name, const std::string& text)
    {
        // Binary mode keeps \n and \r\n as given. The temporary stream closes at the end of the
        // statement, so the text is on disk before the application opens the file.
        std::ofstream(name, std::ios::binary) << text;
    }

    // "log.txt" without its header (a log made earlier in this process wrote none here).
    static std::vector<std::string> LogLines()
    {
        // If there is no log file, the first getline fails and the result is an empty list.
        std::ifstream in("log.txt");
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        const bool hasHeader = lines.size() >= 5 && lines[0].find("( ) -----") == 0;
        if (hasHeader)
            lines.erase(lines.begin(), lines.begin() + 5);
        return lines;
    }

    std::string folder;
    std::string previous;
};

TEST_F(ApplicationTest, ScriptStartsATaskThatRunsUntilQuit)
{
    WriteFile("start.txt",
              "// a start-up script\n"
              "starttask(apptest_logger, Logger, 5, 3)\n");
    EXPECT_EQ(0, ApplicationMain({"start.txt"}));
    EXPECT_EQ((Journal{"( ) Logger init, quits after 3", "( ) Logger update 1", "( ) Logger update 2",
                       "( ) Logger update 3", "( ) Logger stop"}),
              LogLines());
    EXPECT_EQ(nullptr, CKernel::GetExisting());
    EXPECT_EQ(nullptr, CApplicationFactory::GetExisting());
    EXPECT_EQ(nullptr, CLog::GetExisting());
}

TEST_F(ApplicationTest, QuitInTheScriptEndsTheLoopAfterOnePass)
{
    // The script's quit comes before the loop, yet one pass still runs: update 1 is logged
    // although the limit is 10. The \r\n line ends must not become part of a command.
    WriteFile("start.txt", "starttask(apptest_logger, Quick, 5, 10)\r\nquit\r\n");
    EXPECT_EQ(0, ApplicationMain({"start.txt"}));
    EXPECT_EQ((Journal{"( ) Quick init, quits after 10", "( ) Quick update 1", "( ) Quick stop"}),
              LogLines());
}

TEST_F(ApplicationTest, OnlyTheFirstArgumentNamesTheScript)
{
    WriteFile("autoexec.txt", "starttask(apptest_logger, FromAutoexec)\n");
    WriteFile("a.txt", "starttask(apptest_logger, FromA)\n");
    WriteFile("b.txt", "starttask(apptest_logger, FromB)\n");
    // The whole log is compared, so a FromB line would fail the test if the second argument were
    // run as well.
    EXPECT_EQ(0, ApplicationMain({"a.txt", "b.txt"}));
    EXPECT_EQ((Journal{"( ) FromA init, quits after 1", "( ) FromA update 1", "( ) FromA stop"}), LogLines());

    // Removed so that the second run is compared on its own lines; with no arguments the script is
    // autoexec.txt.
    std::remove("log.txt");
    EXPECT_EQ(0, ApplicationMain({}));
    EXPECT_EQ((Journal{"( ) FromAutoexec init, quits after 1", "( ) FromAutoexec update 1",
                       "( ) FromAutoexec stop"}),
              LogLines());
}

TEST_F(ApplicationTest, MissingScriptEndsAtOnceAndShutsDown)
{
    CApplication application;
    application.Init({"missing.txt"});
    EXPECT_EQ("missing.txt", application.GetScriptName());
    EXPECT_NE(nullptr, CKernel::GetExisting());
    // Init takes a missing script without failing, and Run returns 0 as there is nothing to run.
    // The exit status 1 in the next test comes from ApplicationMain.
    EXPECT_EQ(0, application.Run());
    application.Shutdown();
    EXPECT_EQ(nullptr, CKernel::GetExisting());
    EXPECT_EQ(nullptr, CApplicationFactory::GetExisting());
    EXPECT_EQ(nullptr, CLog::GetExisting());
    EXPECT_TRUE(LogLines().empty());
}

// The program's main on a start-up script that is not there (or is a folder): one line on
// standard error and in the log, exit status 1, nothing started.
TEST_F(ApplicationTest, TheMainOnAMissingStartUpScriptSaysSoAndFails)
{
    // On Linux a folder can be opened for reading and only the read fails, so a check that merely
    // opens the script would miss this case.
    ASSERT_EQ(0, ::mkdir("folder.txt", 0700));
    bool started = false;
    SApplicationHooks hooks;
    hooks.start = [&started] { started = true; };
    for (const char* script : {"missing.txt", "folder.txt"}) {
        SCOPED_TRACE(script);
        std::remove("log.txt");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(1, ApplicationMain({script}, hooks));
        const std::string said = ::testing::internal::GetCapturedStderr();
        const std::string line = std::string("[ERROR] Cannot open the start-up script \"") + script + "\"";
        EXPECT_EQ(line + "\n", said);
        const Journal lines = LogLines();
        ASSERT_EQ(1u, lines.size());
        // Searched for and not compared whole, because the log puts a prefix before the text.
        EXPECT_NE(std::string::npos, lines[0].find(line)) << lines[0];
        EXPECT_EQ(nullptr, CLog::GetExisting());
        EXPECT_EQ(nullptr, CKernel::GetExisting());
    }
    EXPECT_FALSE(started);
}

TEST_F(ApplicationTest, HooksRunAroundTheScriptAndTheLoopWhileTheEngineIsUp)
{
    WriteFile("start.txt", "starttask(apptest_logger, Hooked, 5, 1)\n");
    bool engineUpAtStart = false;
    bool engineUpAtEnd = false;
    SApplicationHooks hooks;
    hooks.start = [&engineUpAtStart] {
        engineUpAtStart = CKernel::GetExisting() && CApplicationFactory::GetExisting();
        CLog::GetSingleton()->Write("start hook\n");
    };
    hooks.end = [&engineUpAtEnd] {
        engineUpAtEnd = CKernel::GetExisting() && CLog::GetExisting();
        CLog::GetSingleton()->Write("end hook\n");
    };
    EXPECT_EQ(0, ApplicationMain({"start.txt"}, hooks));
    EXPECT_TRUE(engineUpAtStart);
    EXPECT_TRUE(engineUpAtEnd);
    const Journal lines = LogLines();
    ASSERT_FALSE(lines.empty());
    // The hook's line comes before the task's init, so the start hook runs ahead of the script.
    // The end hook's line is only counted, which leaves its place relative to the task's stop
    // open.
    EXPECT_EQ("( ) start hook", lines.front());
    EXPECT_EQ("( ) Hooked init, quits after 1", lines[1]);
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "( ) end hook"));
}

TEST_F(ApplicationTest, EndHookRunsOnlyAfterTheStartHook)
{
    int ends = 0;
    SApplicationHooks hooks;
    hooks.end = [&ends] { ++ends; };
    CApplication application;
    application.SetHooks(hooks);
    application.Shutdown();  // never started
    EXPECT_EQ(0, ends);
    // Init alone counts as a start, even without Run and with no start hook set. The second
    // Shutdown must not call the end hook again, so the count stays 1.
    application.Init({"missing.txt"});
    application.Shutdown();
    application.Shutdown();
    EXPECT_EQ(1, ends);
}

TEST_F(ApplicationTest, StepRunsOnePassForAHostLoop)
{
    WriteFile("start.txt", "starttask(apptest_logger, Stepped, 5, 2)\n");
    CApplication application;
    application.Init({"start.txt"});
    EXPECT_TRUE(application.Step());
    EXPECT_FALSE(application.Step());  // the second update quits
    // A host that drives Step itself also has to call Shutdown; the log is read after it, when the
    // stop line is sure to be there.
    application.Shutdown();
    EXPECT_EQ((Journal{"( ) Stepped init, quits after 2", "( ) Stepped update 1", "( ) Stepped update 2",
                       "( ) Stepped stop"}),
              LogLines());
}

TEST_F(ApplicationTest, GlobalConsoleIsMadeOnceWithTheBasicLibrary)
{
    CApplicationFactory* factory = CApplicationFactory::GetSingleton();
    CConsole* console = factory->GetConsole();
    EXPECT_EQ(console, factory->GetConsole());
    EXPECT_NE(nullptr, dynamic_cast<CConsoleBridge*>(console));
    EXPECT_NE(nullptr, console->FindCommand("starttask"));
    // Pins the size of the basic library: adding or removing a command there means changing this
    // number.
    EXPECT_EQ(9u, console->GetCommands().size());
    EXPECT_TRUE(CCommandFactory::GetSingleton()->FindLibrary("basic")->IsAttached(console));

    // Unlike GetConsole, CreateConsole makes a new console on each call, which the caller owns and
    // which starts without commands.
    std::unique_ptr<CConsole> own(factory->CreateConsole());
    std::unique_ptr<CConsole> other(factory->CreateConsole());
    EXPECT_NE(own.get(), other.get());
    EXPECT_NE(console, own.get());
    EXPECT_NE(nullptr, dynamic_cast<CConsoleBridge*>(own.get()));
    EXPECT_TRUE(own->GetCommands().empty());
}

}  // namespace
}  // namespace test
}  // namespace vosk
