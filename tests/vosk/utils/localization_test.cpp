// The localization table: collecting texts, the file written at exit, and loading a file.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/localization/localization.h"

namespace {

// Runs a test inside a scratch folder, where the table writes its "temp/" folder.
class LocalizationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The working folder belongs to the whole process, so it is kept here for TearDown to put
        // back.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path);
    }
    // Runs after the test body, so local tables still write into the scratch folder, and before
    // folder is destroyed, so the process has left it by then.
    void TearDown() override { std::filesystem::current_path(previous); }

    logtest::CScratchFolder folder;
    std::filesystem::path previous;
};

TEST_F(LocalizationTest, CollectsTextsAndWritesThemWhenDestroyed)
{
    ASSERT_FALSE(std::filesystem::exists("temp"));
    {
        // The inner scope ends the table's life; its destructor writes the file that is read
        // below.
        vosk::CLocalization table;
        EXPECT_EQ(table.Translate("Play"), "Play");
        EXPECT_EQ(table.Translate("Plome & \"Grisk\" <3"), "Plome & \"Grisk\" <3");
        EXPECT_EQ(table.Translate("Play"), "Play");
        // Three calls but two entries: the repeated "Play" adds nothing.
        EXPECT_EQ(table.GetTable().size(), 2u);
    }
    EXPECT_EQ(logtest::ReadFile("temp/localization.xml"),
              "<Locales>\n"
              "  <Entry id=\"Play\" >\n"
              "    <Value>\n"
              "      Play\n"
              "    </Value>\n"
              "  </Entry>\n"
              "  <Entry id=\"Plome &amp; &quot;Grisk&quot; &lt;3\" >\n"
              "    <Value>\n"
              "      Plome &amp; &quot;Grisk&quot; &lt;3\n"
              "    </Value>\n"
              "  </Entry>\n"
              "</Locales>\n");

    // what was written loads back into a table
    vosk::CLocalization loaded;
    // Loading undoes the escapes and drops the line breaks and indentation around a value, so keys
    // and texts equal the originals exactly.
    ASSERT_TRUE(loaded.LoadFile("temp/localization.xml"));
    EXPECT_EQ(loaded.GetTable(), (std::map<std::string, std::string>{{"Play", "Play"},
                                                                     {"Plome & \"Grisk\" <3", "Plome & \"Grisk\" <3"}}));
}

TEST_F(LocalizationTest, SingletonWritesAtProgramExit)
{
    // The singleton lives until its process ends, so a child process uses it and exits, and the
    // parent reads the file left in the working folder both share.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        vosk::CLocalization::GetSingleton()->Translate("Shown once");
        // std::exit runs the atexit handlers and the destructors of static objects; _exit would
        // skip both.
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit, not after death by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(logtest::ReadFile("temp/localization.xml"),
              "<Locales>\n  <Entry id=\"Shown once\" >\n    <Value>\n      Shown once\n    </Value>\n  </Entry>\n"
              "</Locales>\n");
}

TEST_F(LocalizationTest, EmptyRunWritesEmptyRoot)
{
    { vosk::CLocalization table; }
    EXPECT_EQ(logtest::ReadFile("temp/localization.xml"), "<Locales>\n</Locales>\n");
}

TEST_F(LocalizationTest, LoadingAFile)
{
    std::ofstream("texts.xml") << "<Anything>\n"
                                  "  <Entry id=\"Play\"><Value>Spielen</Value></Entry>\n"
                                  "  <Other id=\"x\"><Value>skipped</Value></Other>\n"
                                  "  <Entry><Value>no id</Value></Entry>\n"
                                  "  <Entry id=\"Play\"><Value>second</Value></Entry>\n"
                                  "  <Entry id=\"Quit\"/>\n"
                                  "</Anything>\n";
    vosk::CLocalization table;
    table.Translate("Forgotten");
    ASSERT_TRUE(table.LoadFile("texts.xml"));
    // Loading replaces the collected "Forgotten". Of two entries with one id the first stays, a
    // missing id becomes the empty key, a missing Value an empty text, and the Other element is
    // passed over. The root's name does not matter.
    EXPECT_EQ(table.GetTable(),
              (std::map<std::string, std::string>{{"", "no id"}, {"Play", "Spielen"}, {"Quit", ""}}));
    EXPECT_EQ(table.Translate("Play"), "Spielen");
    EXPECT_FALSE(table.LoadFile("missing.xml"));
}

}  // namespace
