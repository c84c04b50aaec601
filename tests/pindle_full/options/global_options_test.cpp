// The global options with their files, in a temporary home whose working folder stands in
// for the program folder.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/options/coptionsgame.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "support/read_file.h"
#include "support/temp_home.h"
#include "vosk/utils/files/fileutils.h"

namespace {

using pindle::CGlobalOptions;
using testsupport::CTempHome;

// Two sets of files matter here: relative paths under data/dev are the program's, UserFile gives
// the player's. CGlobalOptions is a singleton that reads them in Create and writes the player's
// copies in Destroy, so a test lays out its files before calling Create.
class GlobalOptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(home.Root().empty());
        CTempHome::MakeFolder("data");
        CTempHome::MakeFolder("data/dev");
    }
    // Runs while the temporary home still exists, since members are destroyed after TearDown, so
    // the files that Destroy writes land there. It also keeps the singleton from reaching the next
    // test with old values.
    void TearDown() override { CGlobalOptions::Destroy(); }

    // The player's tree repeats the program's relative path below data/Pindle: gameoptions.xml
    // becomes data/Pindle/data/dev/gameoptions.xml under the home's root.
    std::string UserFile(const std::string& name) const { return home.Root() + "/data/Pindle/data/dev/" + name; }
    // Makes the folders from the outside in, one level per call, because a test may need the file
    // before any Destroy has made them. The data folder under the root must already be there. An
    // existing file is replaced as a whole.
    void WriteUserFile(const std::string& name, const std::string& content) const
    {
        CTempHome::MakeFolder(home.Root() + "/data/Pindle");
        CTempHome::MakeFolder(home.Root() + "/data/Pindle/data");
        CTempHome::MakeFolder(home.Root() + "/data/Pindle/data/dev");
        CTempHome::WriteFile(UserFile(name), content);
    }

    CTempHome home;
};

TEST_F(GlobalOptions, FirstStartWritesDefaultFilesAndExitWritesTheUserCopies)
{
    EXPECT_EQ(CGlobalOptions::GetSingleton(), nullptr);
    CGlobalOptions* options = CGlobalOptions::Create();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(CGlobalOptions::GetSingleton(), options);
    // A second Create hands back the living object, so new files on disk count only after Destroy
    // or through Reload.
    EXPECT_EQ(CGlobalOptions::Create(), options);

    for (const char* name : {"default_debugoptions.xml", "default_gameplayoptions.xml", "default_gameoptions.xml"})
        EXPECT_TRUE(vosk::FileExists(std::string("data/dev/") + name)) << name;
    EXPECT_NE(testsupport::ReadFile("data/dev/default_gameplayoptions.xml").find("<physicsLineBoxThickness>"), std::string::npos);
    EXPECT_EQ(options->gameplay->physicsDefaultRestitution, 0.15f);
    // Create writes only the default files; the player's copy appears with Destroy below.
    EXPECT_FALSE(vosk::FileExists(UserFile("gameplayoptions.xml")));

    // The built-in value is 0.9, so a 0.25 after the next start can only have come from the file.
    // It is exact in binary, which lets text and float both be compared for equality.
    options->gameplay->ropeFriction = 0.25f;
    CGlobalOptions::Destroy();
    EXPECT_EQ(CGlobalOptions::GetSingleton(), nullptr);
    for (const char* name : {"debugoptions.xml", "gameplayoptions.xml", "gameoptions.xml"})
        EXPECT_TRUE(vosk::FileExists(UserFile(name))) << name;
    EXPECT_NE(testsupport::ReadFile(UserFile("gameplayoptions.xml")).find("0.25"), std::string::npos);
    // Nothing is written beside the default files.
    EXPECT_FALSE(vosk::FileExists("data/dev/gameplayoptions.xml"));

    // The next start reads the player's copy.
    EXPECT_EQ(CGlobalOptions::Create()->gameplay->ropeFriction, 0.25f);
}

// Each value shows one layer: ropeDensity and ropeFriction come from the default file,
// pindleBallRadius from the option file, and ropeOverlap, named in neither, keeps its built-in
// 0.2.
TEST_F(GlobalOptions, ValuesStackDefaultsThenDefaultFileThenOptionFile)
{
    CTempHome::WriteFile("data/dev/default_gameplayoptions.xml",
                         "<GameplayOptions><ropeDensity>0.75</ropeDensity><ropeFriction>0.1</ropeFriction>"
                         "</GameplayOptions>");
    // The program folder's option file counts while the player has no copy of it.
    CTempHome::WriteFile("data/dev/gameplayoptions.xml",
                         "<GameplayOptions><pindleBallRadius>0.5</pindleBallRadius></GameplayOptions>");
    {
        CGlobalOptions* options = CGlobalOptions::Create();
        EXPECT_EQ(options->gameplay->ropeDensity, 0.75f);
        EXPECT_EQ(options->gameplay->ropeFriction, 0.1f);
        EXPECT_EQ(options->gameplay->pindleBallRadius, 0.5f);
        EXPECT_EQ(options->gameplay->ropeOverlap, 0.2f);
        // Needed for the second half, as Create would otherwise return this object without
        // reading. It also writes a full player's copy, which the short file written next has to
        // replace.
        CGlobalOptions::Destroy();
    }
    // The player's copy holding only ropeFriction wins over the program folder's file; the
    // default file's values stay where it is silent.
    WriteUserFile("gameplayoptions.xml", "<GameplayOptions><ropeFriction>0.5</ropeFriction></GameplayOptions>");
    CGlobalOptions* options = CGlobalOptions::Create();
    EXPECT_EQ(options->gameplay->ropeFriction, 0.5f);
    EXPECT_EQ(options->gameplay->ropeDensity, 0.75f);
    // Back to the built-in 0.75: once the player has a copy, the program folder's option file with
    // its 0.5 is not read at all, so the two are not merged.
    EXPECT_EQ(options->gameplay->pindleBallRadius, 0.75f);
}

// Four kinds of damage in one start: a foreign root, text that is no XML, an empty file and one
// cut off inside an element. Create must get through all of them.
TEST_F(GlobalOptions, BrokenFilesLeaveTheRecordsAsTheyWere)
{
    CTempHome::WriteFile("data/dev/default_gameoptions.xml", "<Wrong><resolution>800</resolution></Wrong>");
    WriteUserFile("gameoptions.xml", "not xml at all \x01\x02");
    WriteUserFile("debugoptions.xml", "");
    WriteUserFile("gameplayoptions.xml", "<GameplayOptions><ropeFriction>0.5");
    CGlobalOptions* options = CGlobalOptions::Create();
    // The 800 comes from the default file, and the unreadable player's file after it must not put
    // the value back to 1024.
    EXPECT_EQ(options->game->resolution, 800);  // a foreign root is read all the same
    EXPECT_FALSE(options->debug->runningDebug);
    // The cut-off file does not name ropeDensity, so it keeps its built-in value. What becomes of
    // the half-read ropeFriction is not checked.
    EXPECT_EQ(options->gameplay->ropeDensity, 0.5f);
}

// Restore copies back a snapshot taken when the files were read. With no files laid out that
// snapshot holds the built-in values, so 0.4 goes back to 0.9.
TEST_F(GlobalOptions, RestoreUndoesInMemoryChangesUntilTheNextReload)
{
    CGlobalOptions* options = CGlobalOptions::Create();
    options->gameplay->ropeFriction = 0.4f;
    options->gameplay->ropeExtents.x = 3.0f;
    options->gameplay->mouseOnlyMenuExecute = "Game::Nothing()";
    options->RestoreGameplayOptions();
    EXPECT_EQ(options->gameplay->ropeFriction, 0.9f);
    EXPECT_EQ(options->gameplay->ropeExtents.x, 1.0f);
    EXPECT_EQ(options->gameplay->mouseOnlyMenuExecute, "Game::EscPressed()");
    // A second round shows that restoring does not use up the snapshot.
    options->gameplay->ropeFriction = 0.4f;
    options->RestoreGameplayOptions();
    EXPECT_EQ(options->gameplay->ropeFriction, 0.9f);

    // Reload takes the files' values as the new snapshot.
    WriteUserFile("gameplayoptions.xml", "<GameplayOptions><ropeFriction>0.6</ropeFriction></GameplayOptions>");
    // The object stays the same, but both the live values and the snapshot move to the file's 0.6.
    // The restore below therefore ends at 0.6 and no longer at 0.9.
    options->Reload();
    EXPECT_EQ(options->gameplay->ropeFriction, 0.6f);
    options->gameplay->ropeFriction = 0.1f;
    options->RestoreGameplayOptions();
    EXPECT_EQ(options->gameplay->ropeFriction, 0.6f);
}

// The copies are taken after the files are read, hence the true from the default file. One switch
// is then turned off and the other on, so a getter that looked at the live record would fail in
// either direction.
TEST_F(GlobalOptions, StartTimeCopiesOfTheDebugSwitchesStay)
{
    CTempHome::WriteFile("data/dev/default_debugoptions.xml",
                         "<DebugOptions><runningDebug>1</runningDebug></DebugOptions>");
    CGlobalOptions* options = CGlobalOptions::Create();
    EXPECT_TRUE(options->RunningDebugAtStart());
    EXPECT_FALSE(options->SaveDrawnDrawingsAtStart());
    options->debug->runningDebug = false;
    options->debug->saveDrawnDrawings = true;
    EXPECT_TRUE(options->RunningDebugAtStart());
    EXPECT_FALSE(options->SaveDrawnDrawingsAtStart());
}

TEST_F(GlobalOptions, MissingDevFolderIsMadeForTheDefaultFiles)
{
    ::rmdir("data/dev");
    // SetUp made data/dev and the test has just removed it while it was still empty. Only that
    // last level is missing, as data itself remains.
    CGlobalOptions::Create();
    EXPECT_TRUE(vosk::FileExists("data/dev/default_gameoptions.xml"));
}

}  // namespace
