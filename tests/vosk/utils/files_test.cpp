/*
 * Covers path splitting, wildcard matching, the user's folders, file queries and directory
 * listings against real files in a temporary home. The fixtures build on one another: UserFolders
 * owns the temporary home, Files reuses it under its own suite name and Listing adds a folder of
 * sample entries. Each test gets a new fixture object, so files and folders are set up again from
 * the start. Expected paths are built from the temporary root, and tests that change environment
 * variables read the paths again to see the effect.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "support/temp_home.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/files/directorylisting.h"
#include "vosk/utils/files/filepaths.h"
#include "vosk/utils/files/fileutils.h"
#include "vosk/utils/files/userfolders.h"

using testsupport::CTempHome;
using Names = std::vector<std::string>;

namespace {

// Drains the listing from its current position; afterwards it stays at its end until another Read
// call. The end has to be tested first because GetNext returns an empty string there instead of
// failing.
Names ReadAll(vosk::CDirectoryListing& listing)
{
    Names names;
    while (!listing.IsEnd())
        names.push_back(listing.GetNext());
    return names;
}

// Asks the system directly, so folder creation is not judged by the library's own existence check.
// A path that can't be examined counts as no folder.
bool IsFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

TEST(FilePaths, Table)
{
    struct Case
    {
        std::string got, want;
    } cases[] = {
        {vosk::GetFolderPath("data/levels/a.xml"), "data/levels"},
        {vosk::GetFolderPath("a.xml"), ""},
        {vosk::GetFolderPath("/a.xml"), ""},
        {vosk::GetFileName("data/levels/a.xml"), "a.xml"},
        {vosk::GetFileName("a.xml"), ""},
        {vosk::GetFileName("data/"), ""},
        {vosk::GetFileNameWithoutExtension("data/levels/tutorial_draw_a_box.xml"), "tutorial_draw_a_box"},
        {vosk::GetFileNameWithoutExtension("data/archive.tar.gz"), "archive.tar"},
        {vosk::GetFileNameWithoutExtension("data/README"), "README"},
        {vosk::GetFileExtension("data/Shot.PNG"), "png"},
        {vosk::GetFileExtension("my.folder/file"), "folder/file"},
        {vosk::GetFileExtension("noextension"), ""},
        {vosk::ToForwardSlashes("C:\\Users\\x/y"), "C:/Users/x/y"},
    };
    // The rows pin some surprising results: a path without a slash has an empty file name, and the
    // extension is whatever follows the dot, even across a slash, as in "my.folder/file".
    // Extensions come back in lower case.
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(MatchWildcard, Table)
{
    struct Case
    {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"level.xml", "*.xml", true},
        {"level.XML", "*.xml", false},
        {"level.xml.bak", "*.xml", false},
        {"a.xml.xml", "*.xml", false},  // first occurrence only
        {"level.xml", "level.xml", true},
        {"level.xml2", "level.xml", false},
        {"xlevel.xml", "level.xml", false},
        {"anything", "*", true},
        {"anything", "", true},
        {"anything", "**", true},
        {"README", "*.*", false},
        {"sub.", "*.*", true},
        {"abcde", "a*c*e", true},
        {"abcde", "a*d", false},
        {"abcde", "b*", false},
        {"abcde", "*b*", true},
    };
    // Text between stars is taken at its first occurrence with no second try: in "a.xml.xml" the
    // pattern "*.xml" stops after the first ".xml", and the leftover ".xml" makes the match fail.
    // Without a star at the end, the name must end where the pattern does.
    for (const Case& c : cases)
        EXPECT_EQ(vosk::MatchWildcard(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(CBuffer, ResizeZeroFillsAndCopiesAreDeep)
{
    vosk::CBuffer a;
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.size, 0);
    a.Resize(4);
    ASSERT_EQ(a.size, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.data[i], 0);
    a.data[0] = 'x';
    vosk::CBuffer b = a;
    b.data[0] = 'y';
    EXPECT_EQ(a.data[0], 'x');
    vosk::CBuffer c = std::move(b);
    EXPECT_EQ(c.data[0], 'y');
    // The moved-from buffer has to report itself empty, since its memory now belongs to the other
    // buffer.
    EXPECT_EQ(b.size, 0);
    // A negative size acts like zero: the memory is dropped and the pointer is null again.
    a.Resize(-3);
    EXPECT_EQ(a.size, 0);
    EXPECT_EQ(a.data, nullptr);
}

class UserFolders : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test works on paths built from
    // an empty root.
    void SetUp() override { ASSERT_FALSE(home.Root().empty()); }
    CTempHome home;
};

TEST_F(UserFolders, SpecialFoldersComeFromTheEnvironment)
{
    EXPECT_EQ(vosk::GetSpecialFolderPath(vosk::SPECIAL_FOLDER_APPDATA), home.Root() + "/data");
    EXPECT_EQ(vosk::GetSpecialFolderPath(vosk::SPECIAL_FOLDER_MY_DOCUMENTS), home.Root() + "/docs");
    // An unknown folder number gives an empty string.
    EXPECT_EQ(vosk::GetSpecialFolderPath(12345), "");

    // Unset or relative variables fall back to the home folder.
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("XDG_DOCUMENTS_DIR", "relative/docs", 1);
    EXPECT_EQ(vosk::GetSpecialFolderPath(vosk::SPECIAL_FOLDER_APPDATA), home.Root() + "/home/.local/share");
    EXPECT_EQ(vosk::GetSpecialFolderPath(vosk::SPECIAL_FOLDER_MY_DOCUMENTS), home.Root() + "/home/Documents");

    ::setenv("XDG_DATA_HOME", (home.Root() + "/data///").c_str(), 1);
    // Trailing slashes are trimmed, so appending "/Pindle/..." to the result gives no doubled
    // slash.
    EXPECT_EQ(vosk::GetSpecialFolderPath(vosk::SPECIAL_FOLDER_APPDATA), home.Root() + "/data");
}

TEST_F(UserFolders, ReadPathPrefersTheUserCopy)
{
    const std::string relative = "data/dev/gameoptions.xml";
    // With no user copy present, the relative path comes back unchanged.
    EXPECT_EQ(vosk::GetUserDataReadPath(relative), relative);
    EXPECT_EQ(vosk::GetMyDocumentsReadPath(relative), relative);

    const std::string userCopy = home.Root() + "/data/Pindle/" + relative;
    // Takes the folder part only; passing the whole path would create a folder where the file has
    // to go.
    vosk::CreateFolders(vosk::GetFolderPath(userCopy));
    CTempHome::WriteFile(userCopy, "<x/>");
    EXPECT_EQ(vosk::GetUserDataReadPath(relative), userCopy);
    // The documents folder is searched separately, so a copy in the data folder has no effect
    // here.
    EXPECT_EQ(vosk::GetMyDocumentsReadPath(relative), relative);
}

TEST_F(UserFolders, WritePathCreatesFoldersButNotTheFile)
{
    const std::string path = vosk::GetUserDataWritePath("saves/slot1/game.xml");
    EXPECT_EQ(path, home.Root() + "/data/Pindle/saves/slot1/game.xml");
    EXPECT_TRUE(IsFolder(home.Root() + "/data/Pindle/saves/slot1"));
    // The caller creates the file; asking for a path makes just the folders above it.
    EXPECT_FALSE(vosk::PathExists(path));

    const std::string docs = vosk::GetMyDocumentsWritePath("My Solutions/a.xml");
    EXPECT_EQ(docs, home.Root() + "/docs/Pindle/My Solutions/a.xml");
    EXPECT_TRUE(IsFolder(home.Root() + "/docs/Pindle/My Solutions"));
}

TEST_F(UserFolders, TempFilePathEndsTheFolderWithOneSlash)
{
    EXPECT_EQ(vosk::GetTempFilePath("x.tmp"), home.Root() + "/tmp/x.tmp");
    ::setenv("TMPDIR", (home.Root() + "/tmp/").c_str(), 1);
    EXPECT_EQ(vosk::GetTempFilePath("x.tmp"), home.Root() + "/tmp/x.tmp");
    ::unsetenv("TMPDIR");
    // Without TMPDIR the folder falls back to /tmp.
    EXPECT_EQ(vosk::GetTempFilePath("x.tmp"), "/tmp/x.tmp");
    EXPECT_FALSE(vosk::PathExists(home.Root() + "/tmp/x.tmp"));
}

// Adds nothing to its base; it exists to give the file tests a suite name of their own.
class Files : public UserFolders
{
};

TEST_F(Files, ExistenceAndFolders)
{
    vosk::CreateFolders("a/b/c");
    EXPECT_TRUE(IsFolder("a/b/c"));
    vosk::CreateFolders("a/b/c");  // existing: nothing happens
    vosk::CreateFolders("");
    CTempHome::WriteFile("a/file.txt", "x");

    EXPECT_TRUE(vosk::FileExists("a/file.txt"));
    // Despite the name, a folder counts too, and the last part may hold wildcards.
    EXPECT_TRUE(vosk::FileExists("a/b"));
    EXPECT_TRUE(vosk::FileExists("a/*.txt"));
    EXPECT_FALSE(vosk::FileExists("a/*.xml"));
    EXPECT_FALSE(vosk::FileExists("a/missing.txt"));
    EXPECT_FALSE(vosk::FileExists(""));
    EXPECT_TRUE(vosk::PathExists("a/b"));
    EXPECT_FALSE(vosk::PathExists("a/missing"));
}

TEST_F(Files, UniqueFileNameSkipsTakenNumbers)
{
    EXPECT_EQ(vosk::GetUniqueFileName("shot", "png"), "shot");
    CTempHome::WriteFile("shot.png", "");
    CTempHome::WriteFile("shot1.png", "");
    // The result leaves out the extension but is chosen with it: "shot.png" and "shot1.png" are
    // taken, so 2 is the first free number. The bare name is tried before any number.
    EXPECT_EQ(vosk::GetUniqueFileName("shot", "png"), "shot2");
    CTempHome::MakeFolder("dir");
    CTempHome::WriteFile("dir/shot.png", "");
    EXPECT_EQ(vosk::GetUniqueFileName("dir/shot", "png"), "dir/shot1");
}

TEST_F(Files, FileTimeStringIsLocalWriteTime)
{
    CTempHome::WriteFile("level.xml", "x");
    std::tm when{};
    when.tm_year = 109;  // 2009
    when.tm_mon = 3;     // April
    when.tm_mday = 9;
    when.tm_hour = 14;
    when.tm_min = 5;
    // Lets mktime work out whether daylight saving applies. As the time is given and read back as
    // local time, the test holds in any time zone.
    when.tm_isdst = -1;
    utimbuf times{};
    times.actime = times.modtime = std::mktime(&when);
    ASSERT_EQ(::utime("level.xml", &times), 0);

    // Two digits each for year, month, day, hour and minute: 09 04 09 14 05.
    EXPECT_EQ(vosk::GetFileTimeString("level.xml"), "0904091405");
    EXPECT_EQ(vosk::GetFileTimeString("*.xml"), "0904091405");
    EXPECT_EQ(vosk::GetFileTimeString("missing.xml"), "");
}

TEST_F(Files, WholeFileReadsAndSizes)
{
    // Nine bytes including a zero, a byte above 127 and a CR LF pair, to catch reads that stop
    // early or convert line ends.
    const std::string content("a\0b\xff\r\nend", 9);
    CTempHome::WriteFile("bytes.bin", content);
    CTempHome::WriteFile("empty.bin", "");
    CTempHome::MakeFolder("folder");

    vosk::CBuffer buffer;
    EXPECT_TRUE(vosk::ReadWholeFile("bytes.bin", buffer));
    ASSERT_EQ(buffer.size, 9);
    EXPECT_EQ(std::string(buffer.data, 9), content);
    EXPECT_EQ(vosk::GetFileSize("bytes.bin"), 9);

    // Failed reads leave the buffer as it was and log one line each.
    logtest::CRecordedLog recorded;
    EXPECT_FALSE(vosk::ReadWholeFile("missing.bin", buffer));
    ASSERT_EQ(recorded.listener.lines.size(), 1u);
    EXPECT_EQ(recorded.listener.lines[0].first, "Error! Could not open missing.bin for reading\n");
    EXPECT_FALSE(vosk::ReadWholeFile("folder", buffer));
    ASSERT_EQ(buffer.size, 9);
    EXPECT_EQ(std::string(buffer.data, 9), content);
    EXPECT_EQ(vosk::GetFileSize("missing.bin"), 0);
    EXPECT_EQ(vosk::GetFileSize("folder"), 0);
    // Two failed reads and two failed size queries, one line each. A size of 0 alone doesn't tell
    // a missing file from an empty one.
    EXPECT_EQ(recorded.listener.lines.size(), 4u);

    // An empty file is a success: the nine bytes kept through the failures are now replaced by
    // nothing.
    EXPECT_TRUE(vosk::ReadWholeFile("empty.bin", buffer));
    EXPECT_EQ(buffer.size, 0);
}

TEST(StreamSize, KeepsTheReadPosition)
{
    std::istringstream stream("0123456789");
    char c = 0;
    stream.get(c).get(c).get(c);
    // Three characters have been read, so the position is 3; measuring has to return there, or the
    // next character would not be '3'.
    EXPECT_EQ(vosk::GetStreamSize(stream), 10);
    stream.get(c);
    EXPECT_EQ(c, '3');
}

class Listing : public UserFolders
{
protected:
    void SetUp() override
    {
        // The base step has to pass before anything is created, as it confirms that the temporary
        // root exists.
        UserFolders::SetUp();
        // Made out of name order: the listing sorts each group.
        CTempHome::MakeFolder("My Solutions");
        for (const char* file : {"zeta.xml", "alpha.xml", "Upper.XML", "notes.txt", "README", "a.xml.bak"})
            CTempHome::WriteFile(std::string("My Solutions/") + file, "x");
        for (const char* folder : {"sub", "pack.xml", "older"})
            CTempHome::MakeFolder(std::string("My Solutions/") + folder);
    }
};

TEST_F(Listing, FoldersThenFilesByPattern)
{
    vosk::CDirectoryListing listing;
    // A folder is matched as its name plus ".", so "pack.xml" (a folder) does not end in ".xml".
    listing.ReadFoldersAndFiles("My Solutions/*.xml");
    EXPECT_EQ(ReadAll(listing), (Names{"alpha.xml", "zeta.xml"}));
    listing.ReadFoldersAndFiles("My Solutions/*.xml*");
    // "pack.xml." matches now because the last star takes up the added dot. Folders come first
    // even though "a.xml.bak" sorts before "pack.xml"; "Upper.XML" stays out because case matters.
    EXPECT_EQ(ReadAll(listing), (Names{"pack.xml", "a.xml.bak", "alpha.xml", "zeta.xml"}));

    listing.ReadFiles("My Solutions/*");  // no "." in the mask: "*.*"
    // "README" has no dot and drops out. Sorting goes by character code, which puts "Upper.XML"
    // ahead of the lower-case names.
    EXPECT_EQ(ReadAll(listing), (Names{"Upper.XML", "a.xml.bak", "alpha.xml", "notes.txt", "zeta.xml"}));

    // Surrounding blanks are trimmed and the backslash is taken as a slash. A lone star becomes
    // "*.*" here as well, which folders still match through their added dot.
    listing.ReadFolders("  My Solutions\\*  ");
    EXPECT_EQ(ReadAll(listing), (Names{"older", "pack.xml", "sub"}));

    vosk::CDirectoryListing constructed("My Solutions/*.*");
    // The constructor lists folders only, although the pattern would fit files such as "notes.txt"
    // too.
    EXPECT_EQ(ReadAll(constructed), (Names{"older", "pack.xml", "sub"}));
}

TEST_F(Listing, WorkingFolderAndEdges)
{
    CTempHome::WriteFile("top.txt", "x");
    CTempHome::WriteFile("Makefile", "x");
    vosk::CDirectoryListing listing;
    listing.ReadFoldersAndFiles(".");
    // A single dot lists the working folder as "*.*" would: "Makefile" has no dot and is left out,
    // while the folder matches by its added one.
    EXPECT_EQ(ReadAll(listing), (Names{"My Solutions", "top.txt"}));

    listing.ReadFiles("*.txt");
    EXPECT_EQ(ReadAll(listing), (Names{"top.txt"}));

    listing.ReadFiles("missing/*.xml");
    // A missing folder gives an empty listing, and reading past the end returns an empty string
    // without moving on.
    EXPECT_TRUE(listing.IsEnd());
    EXPECT_EQ(listing.GetNext(), "");
    EXPECT_TRUE(listing.IsEnd());

    // A plain name without wildcards lists just that file.
    listing.ReadFiles("top.txt");
    ASSERT_FALSE(listing.IsEnd());
    EXPECT_EQ(listing.GetNext(), "top.txt");
    EXPECT_TRUE(listing.IsEnd());
    EXPECT_EQ(listing.GetNext(), "");
    EXPECT_TRUE(listing.IsEnd());
}
