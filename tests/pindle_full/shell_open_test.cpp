// Opening web pages and files: a stand-in "xdg-open" first in PATH records what it was given.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pindle_full/shellopen.h"
#include "support/read_file.h"
#include "support/stand_in_opener.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "vosk/tasks/log_test_support.h"

namespace {

using testsupport::CTempHome;

// Processes whose parent is this process, zombies included.
int CountChildren()
{
    int count = 0;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return 0;
    while (const dirent* entry = ::readdir(proc)) {
        // Process folders in /proc are named by their number, so a name that does not begin with a
        // digit is no process.
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string stat = testsupport::ReadFile(std::string("/proc/") + entry->d_name + "/stat");
        // The command name stands in parentheses and may itself hold spaces or a ')', so the
        // fields are read after the last one: "12 (a) b) S 7" leaves " S 7", state S and parent 7.
        const std::string::size_type end = stat.rfind(')');
        if (end == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(end + 1));
        std::string state;
        long parent = 0;
        fields >> state >> parent;
        // A child that has ended keeps its entry, and its parent number, until it is waited for,
        // so an unreaped one still counts.
        if (parent == ::getpid())
            ++count;
    }
    ::closedir(proc);
    return count;
}

class OpenWithShell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(home.Root().empty());
        ASSERT_TRUE(opener.Ready());
    }

    // Declared before the opener, whose initializer reads its root.
    CTempHome home;
    // Writes its argument count, then each argument between brackets, one a line.
    testsupport::CStandInOpener opener{home.Root(),
                                       "{ echo \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; }"};
};

TEST_F(OpenWithShell, WebAddressIsOneArgumentAndTheChildIsReaped)
{
    const int childrenBefore = CountChildren();
    // Holds a space, quotes and characters a shell would act on; had one expanded "$(touch x)",
    // the file x looked for at the end would exist.
    const std::string address = "https://example.invalid/a b;c$(touch x)`id`'\"&d=|e";
    ASSERT_TRUE(pindle::OpenWithShell(address));
    EXPECT_EQ(opener.Opened(), "1\n[" + address + "]\n");
    // Polled, since the child may be reaped only after the call has returned.
    EXPECT_TRUE(testsupport::WaitUntil([childrenBefore] { return CountChildren() == childrenBefore; }, 5))
        << "the opener was left as a zombie";
    EXPECT_NE(::access("x", F_OK), 0);
}

TEST_F(OpenWithShell, LocalFileIsHandedOverAsItsFullPath)
{
    CTempHome::MakeFolder("docs");
    // The leading '-' could pass for an option; the full path begins with '/' instead.
    CTempHome::WriteFile("docs/-read me; now.txt", "text");
    ASSERT_TRUE(pindle::OpenWithShell("docs/-read me; now.txt"));
    EXPECT_EQ(opener.Opened(), "1\n[" + home.Root() + "/work/docs/-read me; now.txt]\n");
}

TEST_F(OpenWithShell, EverythingElseIsRefusedWithOneLine)
{
    // Exists and is made executable, so its refusal cannot come from a missing file.
    CTempHome::WriteFile("tool.sh", "#!/bin/sh\n");
    ::chmod("tool.sh", 0700);
    CTempHome::WriteFile("launcher.desktop", "[Desktop Entry]\n");
    const std::vector<std::string> refused = {
        "file:///etc/passwd",    "; rm -rf ~",  "",        "javascript:alert(1)", "ftp://example.invalid/",
        "http:/example.invalid", "--help",      "http",    "https://a\nb",        "http://a\x7f",
        "tool.sh",               "launcher.desktop", "no/such/file.txt",
    };
    for (const std::string& target : refused) {
        // A new log for each target, so the one line counted belongs to that target.
        logtest::CRecordedLog log;
        EXPECT_FALSE(pindle::OpenWithShell(target)) << target;
        EXPECT_EQ(log.listener.lines.size(), 1u) << target;
    }
    EXPECT_FALSE(opener.Ran()) << "the opener ran";
}

TEST_F(OpenWithShell, MissingOpenerIsAFailure)
{
    ::setenv("PATH", (home.Root() + "/nothing").c_str(), 1);
    logtest::CRecordedLog log;
    EXPECT_FALSE(pindle::OpenWithShell("https://example.invalid/"));
    EXPECT_EQ(log.listener.lines.size(), 1u);
}

}  // namespace
