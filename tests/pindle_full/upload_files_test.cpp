// The upload files in the temporary folder: their names, and the sweep at the start of a run
// that removes what killed runs left, and nothing else.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pindle_full/uploadfiles.h"
#include "support/temp_home.h"

namespace upload_files_test {

namespace {

namespace fs = std::filesystem;
using testsupport::CTempHome;

// An id that no process can have: above the system's largest.
long DeadProcessId()
{
    long largest = 4194304;
    std::ifstream("/proc/sys/kernel/pid_max") >> largest;
    return largest + 1;
}

std::string Own() { return std::to_string(::getpid()); }

TEST(UploadFiles, MadeUnderTheRunsOwnPatternInTheTemporaryFolder)
{
    CTempHome home;
    std::string error;
    const std::string path = pindle::MakeUploadFile(pindle::kUploadLevelSuffix, "bytes", error);
    ASSERT_FALSE(path.empty()) << error;
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(home.Root() + "/tmp"));
    long id = 0;
    ASSERT_TRUE(pindle::IsUploadFileName(fs::path(path).filename().string(), id)) << path;
    EXPECT_EQ(id, ::getpid());
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "bytes");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(UploadFiles, TheSweepRemovesOnlyWhatRunsNoLongerRunningLeft)
{
    CTempHome home;
    const std::string tmp = home.Root() + "/tmp/";
    const std::string dead = std::to_string(DeadProcessId());
    struct SCase
    {
        std::string name;
        bool removed;
    };
    const std::vector<SCase> cases = {
        {"pindle-" + dead + "-Ab3dE6g8qzl.png", true},
        {"pindle-" + dead + "-Ab3dE6g8qx_lv.png", true},
        {"pindle-" + dead + "-Ab3dE6g8qx_th.png", true},
        // A save into an upload file that the killed run did not finish.
        {"pindle-" + dead + "-Ab3dE6g8qzl.png.tmp-0123456789ab", true},
        // Process 1 runs, but not this program.
        {"pindle-1-Zz3dE6g8qzl.png", true},
        // This run's own, and so another copy's that still runs.
        {"pindle-" + Own() + "-Ab3dE6g8qzl.png", false},
        // Not the pattern whole: other programs' files, and older names.
        {"pindle-" + dead + "-Ab3dE6gqzl.png", false},
        {"pindle-" + dead + "-Ab3dE6g8Xqzl.png", false},
        {"pindle-" + dead + "-Ab3d.6g8qzl.png", false},
        {"pindle-" + dead + "-Ab3dE6g8qzl.png.tmp-0123", false},
        {"pindle--Ab3dE6g8qzl.png", false},
        {"pindle-12x-Ab3dE6g8qzl.png", false},
        {"Ab3dE6g8qzl.png", false},
        {"other-" + dead + "-Ab3dE6g8qzl.png", false},
        {"pindle-" + dead + "-Ab3dE6g8qzl.jpg", false},
    };
    for (const SCase& c : cases)
        std::ofstream(tmp + c.name) << "x";
    // A link under the pattern is not followed, nor removed; a folder is left alone.
    const std::string target = home.Root() + "/keep.txt";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, tmp + "pindle-" + dead + "-Lnk3E6g8qzl.png");
    fs::create_directory(tmp + "pindle-" + dead + "-Dir3E6g8qzl.png");

    int expected = 0;
    for (const SCase& c : cases)
        expected += c.removed ? 1 : 0;
    EXPECT_EQ(pindle::SweepUploadLeftovers(), expected);
    for (const SCase& c : cases)
        EXPECT_EQ(fs::exists(tmp + c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_symlink(tmp + "pindle-" + dead + "-Lnk3E6g8qzl.png"));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::is_directory(tmp + "pindle-" + dead + "-Dir3E6g8qzl.png"));
    // Nothing left to sweep a second time.
    EXPECT_EQ(pindle::SweepUploadLeftovers(), 0);
}

}  // namespace

}  // namespace upload_files_test
