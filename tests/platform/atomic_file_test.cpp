// The safe save: permissions kept, stale temporary files of a file removed by its next save,
// temporaries still being written (locked) left alone, failures leave nothing behind.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "support/failing_folder.h"
#include "support/read_file.h"

namespace {

struct CScratch
{
    std::string path;
    CScratch()
    {
        std::string pattern = ::testing::TempDir() + "pindle_save_XXXXXX";
        path = ::mkdtemp(&pattern[0]) ? pattern : std::string();
    }
    ~CScratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

unsigned Mode(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
}

}  // namespace

TEST(SafeSave, KeepsTheReplacedFilesPermissions)
{
    CScratch folder;
    ASSERT_FALSE(folder.path.empty());
    std::string error;
    for (unsigned mode : {0600u, 0640u, 0444u, 0755u}) {
        const std::string file = folder.File("kept");
        Write(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(platform::ReplaceFileContents(file, "new", error)) << error;
        EXPECT_EQ(testsupport::ReadFile(file), "new");
        EXPECT_EQ(Mode(file), mode) << std::oct << mode;
    }
    // a new file gets 0666 less the umask
    const mode_t mask = ::umask(027);
    ASSERT_TRUE(platform::ReplaceFileContents(folder.File("fresh"), "x", error)) << error;
    ::umask(mask);
    EXPECT_EQ(Mode(folder.File("fresh")), 0640u);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"fresh", "kept"}));
}

TEST(SafeSave, NextSaveRemovesStaleTemporariesOfThatFileOnly)
{
    CScratch folder;
    ASSERT_FALSE(folder.path.empty());
    const std::vector<std::string> stale = {"level.xml.tmp-0123456789ab", "level.xml.tmp-ffffffffffff"};
    // not temporaries of "level.xml" as the save names them, or another file's
    const std::vector<std::string> others = {
        "level.xml.tmp-0123456789AB", "level.xml.tmp-0123456789a", "level.xml.tmp-0123456789abc",
        "level.xml.tmp",              "level.xml.tmp-01234567 9ab", "xlevel.xml.tmp-0123456789ab",
        "other.xml.tmp-0123456789ab", "level.xml.bak",
    };
    for (const std::string& name : stale)
        Write(folder.File(name), "half a save");
    for (const std::string& name : others)
        Write(folder.File(name), "keep me");
    // a save still in progress holds its temporary file's lock
    const std::string busy = "level.xml.tmp-aaaaaaaaaaaa";
    const int fd = ::open(folder.File(busy).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // a folder of that name is not a file to remove
    std::filesystem::create_directory(folder.File("level.xml.tmp-bbbbbbbbbbbb"));

    std::string error;
    ASSERT_TRUE(platform::ReplaceFileContents(folder.File("level.xml"), "<Level/>", error)) << error;
    std::vector<std::string> expected = others;
    expected.push_back("level.xml");
    expected.push_back(busy);
    expected.push_back("level.xml.tmp-bbbbbbbbbbbb");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Entries(), expected);

    // once its writer is gone, the next save takes it away
    ::close(fd);
    ASSERT_TRUE(platform::ReplaceFileContents(folder.File("level.xml"), "<Level/>", error)) << error;
    expected.erase(std::find(expected.begin(), expected.end(), busy));
    EXPECT_EQ(folder.Entries(), expected);
    EXPECT_EQ(testsupport::ReadFile(folder.File("level.xml")), "<Level/>");
}

TEST(SafeSave, FailuresLeaveNothingBehind)
{
    CScratch folder;
    ASSERT_FALSE(folder.path.empty());
    std::string error;
    EXPECT_FALSE(platform::ReplaceFileContents("", "x", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(platform::ReplaceFileContents(folder.path + "/", "x", error));
    EXPECT_FALSE(platform::ReplaceFileContents(folder.File("missing/file"), "x", error));
    EXPECT_NE(error.find("missing/file"), std::string::npos) << error;
    std::filesystem::create_directories(folder.File("taken/inside"));
    EXPECT_FALSE(platform::ReplaceFileContents(folder.File("taken"), "x", error));
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"taken"}));

    // a folder that cannot take new files: the old file stays as it was
    Write(folder.File("taken/inside/file"), "old");
    ASSERT_EQ(::chmod(folder.File("taken/inside").c_str(), 0555), 0);
    if (::access(folder.File("taken/inside").c_str(), W_OK) != 0) {  // root may write anyway
        EXPECT_FALSE(platform::ReplaceFileContents(folder.File("taken/inside/file"), "new", error));
        EXPECT_EQ(testsupport::ReadFile(folder.File("taken/inside/file")), "old");
    }
    ::chmod(folder.File("taken/inside").c_str(), 0755);
}

TEST(SafeSave, StreamedWriterReplacesOnlyAtCommit)
{
    CScratch scratch;
    const std::string target = scratch.File("download.png");
    Write(target, "old");
    std::string error;
    {
        platform::CAtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(target, error)) << error;
        ASSERT_TRUE(writer.Write("new ", 4, error));
        ASSERT_TRUE(writer.Write("bytes", 5, error));
        EXPECT_EQ(testsupport::ReadFile(target), "old");
        EXPECT_EQ(scratch.Entries().size(), 2u);
        // Dropped before Commit: the target is untouched and no temporary file is left.
    }
    EXPECT_EQ(testsupport::ReadFile(target), "old");
    EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"download.png"});

    platform::CAtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(target, error));
    ASSERT_TRUE(writer.Write("new bytes", 9, error));
    ASSERT_TRUE(writer.Commit(error)) << error;
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(testsupport::ReadFile(target), "new bytes");
    EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"download.png"});

    EXPECT_FALSE(writer.Open(scratch.File("missing/x.png"), error));
    EXPECT_FALSE(writer.Write("x", 1, error));
    EXPECT_FALSE(writer.Commit(error));
}

// A name planted in a shared folder before the program makes its file there: never written
// through, never replaced, the creation fails.
TEST(NewFile, APlantedNameIsNeverWrittenThrough)
{
    CScratch scratch;
    const std::string victim = scratch.File("victim.txt");
    Write(victim, "precious");
    struct SCase
    {
        const char* name;
        void (*plant)(const std::string& at, const std::string& victim);
    };
    const SCase cases[] = {
        {"link to a file", [](const std::string& at, const std::string& to) { ASSERT_EQ(::symlink(to.c_str(), at.c_str()), 0); }},
        {"dangling link", [](const std::string& at, const std::string&) { ASSERT_EQ(::symlink("nothing/here", at.c_str()), 0); }},
        {"regular file", [](const std::string& at, const std::string&) { Write(at, "planted"); }},
        {"folder", [](const std::string& at, const std::string&) { ASSERT_EQ(::mkdir(at.c_str(), 0700), 0); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string at = scratch.File(std::string("planted_") + std::to_string(&c - cases) + ".png");
        c.plant(at, victim);
        std::string error;
        EXPECT_EQ(platform::CreateNewFile(at, error), -1);
        EXPECT_NE(error.find("cannot create the new file"), std::string::npos) << error;
        EXPECT_EQ(testsupport::ReadFile(victim), "precious");
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.File("nothing/here")));
}

TEST(NewFile, NamesComeFromTheRandomSourceAndFilesAreTheOwnersOnly)
{
    CScratch scratch;
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i) {
        std::string path, error;
        const int fd = platform::CreateNewFileIn(scratch.path, "qx_lv.png", path, error);
        ASSERT_GE(fd, 0) << error;
        ASSERT_TRUE(platform::WriteNewFile(fd, "abc", 3, error)) << error;
        EXPECT_EQ(testsupport::ReadFile(path), "abc");
        EXPECT_EQ(Mode(path), 0600u);
        ASSERT_EQ(path.rfind(scratch.path + "/", 0), 0u);
        const std::string name = path.substr(scratch.path.size() + 1);
        ASSERT_EQ(name.size(), platform::kNewFileNameCharacters + 9) << name;
        EXPECT_EQ(name.substr(platform::kNewFileNameCharacters), "qx_lv.png");
        for (std::size_t k = 0; k < platform::kNewFileNameCharacters; ++k)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(name[k]))) << name;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "every name new";

    // A folder that cannot be written: no file and no name.
    std::string path = "x", error;
    EXPECT_EQ(platform::CreateNewFileIn(scratch.File("missing"), ".tmp", path, error), -1);
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(error.empty());
}

TEST(SafeSave, RefusedSavesTouchNothingUntilAllowedAgain)
{
    CScratch scratch;
    const std::string target = scratch.File("options.xml");
    Write(target, "first");
    platform::RefuseSaves("the folder is someone else's");
    std::string error;
    EXPECT_FALSE(platform::ReplaceFileContents(target, "second", error));
    EXPECT_EQ(error, "the folder is someone else's");
    platform::CAtomicFileWriter writer;
    EXPECT_FALSE(writer.Open(scratch.File("new.bin"), error));
    EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"options.xml"});
    EXPECT_EQ(testsupport::ReadFile(target), "first");
    platform::RefuseSaves("");
    EXPECT_TRUE(platform::ReplaceFileContents(target, "second", error)) << error;
    EXPECT_EQ(testsupport::ReadFile(target), "second");
}

// Why a save failed reaches a watch of the thread that saved: the first failure of the save,
// with the errno of the failed step, the innermost watch only, no other thread's failure.
TEST(SafeSave, AWatchHearsWhyTheFirstFailedSaveOfItsThreadFailed)
{
    CScratch scratch;
    std::string error;
    platform::CSaveFailureWatch outer;
    {
        platform::CSaveFailureWatch watch;
        ASSERT_TRUE(platform::ReplaceFileContents(scratch.File("fine"), "x", error)) << error;
        EXPECT_FALSE(watch.Failed());
        std::thread other([&scratch] {
            std::string ignored;
            platform::ReplaceFileContents(scratch.File("missing/other"), "x", ignored);
        });
        other.join();
        EXPECT_FALSE(watch.Failed());

        EXPECT_FALSE(platform::ReplaceFileContents(scratch.File("missing/first"), "x", error));
        EXPECT_TRUE(watch.Failed());
        EXPECT_EQ(watch.GetErrorNumber(), ENOENT);
        EXPECT_EQ(watch.GetError(), error);
        EXPECT_NE(watch.GetError().find("missing/first"), std::string::npos) << watch.GetError();
        platform::RefuseSaves("the folder is someone else's");
        EXPECT_FALSE(platform::ReplaceFileContents(scratch.File("second"), "x", error));
        platform::RefuseSaves("");
        EXPECT_NE(watch.GetError().find("missing/first"), std::string::npos) << "the first failure stays";
    }
    EXPECT_FALSE(outer.Failed()) << "an inner watch hides the outer one";
    platform::RefuseSaves("the folder is someone else's");
    EXPECT_FALSE(platform::ReplaceFileContents(scratch.File("third"), "x", error));
    platform::RefuseSaves("");
    EXPECT_TRUE(outer.Failed());
    EXPECT_EQ(outer.GetErrorNumber(), 0) << "a refusal has no errno";
    EXPECT_EQ(outer.GetError(), "the folder is someone else's");
}

// The errno of a full or read-only file system reaches the watch, from the streamed writer
// too, and the old file stays whole. A folder on the way that cannot be made there is named,
// with the errno of the folder that would have to take it. Where a kind of failing folder
// cannot be had (tests/support/failing_folder.h), the test says it is skipped.
class FailingFolderSave : public ::testing::TestWithParam<testsupport::CFailingFolder::EKind>
{
};

TEST_P(FailingFolderSave, AFullOrReadOnlyFolderSaysSoAndKeepsTheOldFile)
{
    CScratch scratch;
    testsupport::CFailingFolder folder(scratch.File("broken"), GetParam());
    if (!folder.Made())
        GTEST_SKIP() << "no such folder here: " << folder.Why();
    const std::string target = folder.Path() + "/kept.xml";
    Write(target, "old");
    ASSERT_TRUE(folder.Break()) << folder.Why();
    std::string error;
    {
        platform::CSaveFailureWatch watch;
        EXPECT_FALSE(platform::ReplaceFileContents(target, std::string(64 * 1024, 'n'), error));
        EXPECT_EQ(watch.GetErrorNumber(), folder.ExpectedErrno()) << watch.GetError();
    }
    {
        platform::CSaveFailureWatch watch;
        platform::CAtomicFileWriter writer;
        const std::string piece(8 * 1024, 'n');
        bool written = writer.Open(target, error);
        for (int i = 0; written && i < 8; ++i)
            written = writer.Write(piece.data(), piece.size(), error);
        EXPECT_FALSE(written && writer.Commit(error));
        EXPECT_EQ(watch.GetErrorNumber(), folder.ExpectedErrno()) << watch.GetError();
    }
    EXPECT_EQ(testsupport::ReadFile(target), "old");

    // Two folders missing on the way: the first is named, with the broken folder's errno.
    platform::CSaveFailureWatch watch;
    EXPECT_FALSE(platform::ReplaceFileContents(folder.Path() + "/updates/sub/user.xml", "n", error));
    EXPECT_EQ(watch.GetErrorNumber(), folder.ExpectedErrno()) << error;
    EXPECT_NE(error.find("the folder \"" + folder.Path() + "/updates\" cannot be made: "), std::string::npos)
        << error;
    std::string why = "unchanged";
    EXPECT_EQ(platform::WhyCannotCreate(target, ENOSPC, why), ENOSPC) << "only a missing folder is looked into";
    EXPECT_EQ(platform::WhyCannotCreate(target, ENOENT, why), ENOENT) << "its folder is there";
    EXPECT_EQ(why, "unchanged");
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailingFolderSave,
                         ::testing::Values(testsupport::CFailingFolder::kReadOnly,
                                           testsupport::CFailingFolder::kFull),
                         [](const ::testing::TestParamInfo<testsupport::CFailingFolder::EKind>& info) {
                             return std::string(info.param == testsupport::CFailingFolder::kFull ? "Full"
                                                                                                 : "ReadOnly");
                         });

// The capped read: a file up to the cap is read whole; a longer one not at all.
TEST(CappedRead, AFileLongerThanTheCapIsNotRead)
{
    CScratch scratch;
    const struct
    {
        std::size_t size;
        bool read;
    } cases[] = {{0, true}, {99, true}, {100, true}, {101, false}, {200000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string file = scratch.File("level.xml");
        Write(file, std::string(c.size, 'x'));
        std::string contents = "before";
        bool tooLarge = true;
        EXPECT_EQ(platform::ReadRegularFileUpTo(file, 100, contents, tooLarge), c.read);
        EXPECT_EQ(tooLarge, !c.read);
        EXPECT_EQ(contents, c.read ? std::string(c.size, 'x') : "before");
    }
    // What is not a regular file, or not there, is not read and is not "too large".
    for (const std::string& path : {scratch.path, scratch.File("missing.xml"), std::string("/dev/zero")}) {
        std::string contents;
        bool tooLarge = true;
        EXPECT_FALSE(platform::ReadRegularFileUpTo(path, 100, contents, tooLarge)) << path;
        EXPECT_FALSE(tooLarge) << path;
    }
}

// A file is read into the result at the size it has; one that says it has none (as the
// kernel's own files do) is read on until its end.
TEST(WholeRead, FilesOfEverySizeAndFilesWithoutASizeAreReadWhole)
{
    CScratch scratch;
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                             std::size_t{300001}}) {
        SCOPED_TRACE(size);
        std::string text(size, 'x');
        for (std::size_t i = 0; i < size; i += 997)
            text[i] = static_cast<char>('a' + i % 26);
        const std::string file = scratch.File("level.xml");
        Write(file, text);
        std::string contents = "before";
        EXPECT_TRUE(platform::ReadRegularFile(file, contents));
        EXPECT_EQ(contents, text);
        platform::CFileBytes bytes;
        EXPECT_TRUE(platform::ReadRegularFile(file, bytes));
        EXPECT_EQ(bytes.View(), text);
        // The XML reader's scans stop on the NUL that follows the bytes.
        EXPECT_EQ(bytes.data()[bytes.size()], '\0');
    }
    struct stat info;
    ASSERT_EQ(::stat("/proc/self/status", &info), 0);
    ASSERT_EQ(info.st_size, 0);
    std::string status;
    EXPECT_TRUE(platform::ReadRegularFile("/proc/self/status", status));
    EXPECT_NE(status.find("\nPid:"), std::string::npos) << status;
    platform::CFileBytes statusBytes;
    EXPECT_TRUE(platform::ReadRegularFile("/proc/self/status", statusBytes));
    EXPECT_NE(statusBytes.View().find("\nPid:"), std::string_view::npos);
    EXPECT_EQ(statusBytes.data()[statusBytes.size()], '\0');
    // What cannot be read leaves the bytes as they were.
    platform::EOpenResult why = platform::EOpenResult::kOpened;
    EXPECT_FALSE(platform::ReadRegularFile(scratch.path, statusBytes, &why));
    EXPECT_EQ(why, platform::EOpenResult::kNotRegular);
    EXPECT_NE(statusBytes.View().find("\nPid:"), std::string_view::npos);
}

TEST(AppendToFile, CreatesThenAppendsWholeTextsAndRefusesWhatCannotBeOpened)
{
    CScratch scratch;
    const std::string file = scratch.File("log.txt");
    const std::string large(300000, 'y');  // more than a single write may take
    EXPECT_TRUE(platform::AppendToFile(file, "first\n"));
    EXPECT_TRUE(platform::AppendToFile(file, ""));
    EXPECT_TRUE(platform::AppendToFile(file, large));
    EXPECT_TRUE(platform::AppendToFile(file, "last\n"));
    EXPECT_EQ(testsupport::ReadFile(file), "first\n" + large + "last\n");
    EXPECT_FALSE(platform::AppendToFile(scratch.path, "x")) << "a folder";
    EXPECT_FALSE(platform::AppendToFile(scratch.File("missing/log.txt"), "x"));
    EXPECT_FALSE(platform::AppendToFile("", "x"));
}
