// The level update task: ResaveLevels on a temporary "data/levels" (old levels written again
// by the current writer, broken and foreign files left alone, an empty folder untouched) and
// the task made by its maker.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "editor_test_support.h"
#include "vosk/gfx/sprite.h"
#include "pindle_full/cupdatelevelstask.h"
#include "pindle_full/levelversion.h"
#include "support/temp_home.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/xml/xml.h"

namespace {

namespace fs = std::filesystem;
using editortest::Complaints;
using editortest::ReadFile;

// A level of the old layout: a ball and a static plank.
const char* const kOldLevel =
    "<Level version=\"1.2.0\"><World iterations=\"10\">"
    "<Body id=\"1\" shape=\"1\" is_static=\"0\"><Position x=\"0\" y=\"-5\"/><Radius x=\"1\" y=\"1\"/>"
    "<GameSpecificData>da_ball</GameSpecificData></Body>"
    "<Body shape=\"2\" is_static=\"1\"><PolygonVertices><Vertex x=\"-10\" y=\"8\"/><Vertex x=\"10\" y=\"8\"/>"
    "<Vertex x=\"10\" y=\"9\"/><Vertex x=\"-10\" y=\"9\"/></PolygonVertices></Body>"
    "</World></Level>\n";

// Gives each test an empty "data/levels", the rig that loading and saving levels run with, and a
// recorded log.
class UpdateLevels : public ::testing::Test
{
protected:
    // The members are constructed before this body runs, so the folder, the rig and the log are in
    // place when the level folder is made.
    UpdateLevels()
    {
        pindle::CGlobalOptions::Create();
        fs::create_directories("data/levels");
    }
    // Gives "(none)" when the file cannot be read as XML. The version is copied into a string
    // before the node tree, which this function must free, goes away.
    static std::string LevelVersionOf(const std::string& file)
    {
        vosk::CXmlNode* root = vosk::XmlReadFile(file);
        const std::string version = root ? pindle::GetLevelVersion(root) : std::string("(none)");
        if (root)
            vosk::CXmlNode::FreeNode(root);
        return version;
    }

    editortest::CEditorFolder folder;
    gfxengine::CGfxRig rig;
    logtest::CRecordedLog log;
};

TEST_F(UpdateLevels, OldLevelsComeBackInTheCurrentFormatAndBrokenOnesStay)
{
    testsupport::CTempHome::WriteFile("data/levels/b_old.xml", kOldLevel);
    editortest::WriteLevel("data/levels/a_current.xml");
    const std::string broken = "<Level version=\"1.8.0\"><World><Body";
    // The length is given because the text contains zero bytes: without it the string would end at
    // the first one, after 8 of its 14 bytes.
    const std::string notXml = std::string("\x89PNG\r\n\x1a\n\0\0junk", 14);
    // In name order the unreadable files come after two good ones, so a level still held from the
    // load before would be noticed if it were saved here.
    testsupport::CTempHome::WriteFile("data/levels/c_broken.xml", broken);
    testsupport::CTempHome::WriteFile("data/levels/d_binary.xml", notXml);
    testsupport::CTempHome::WriteFile("data/levels/notes.txt", kOldLevel);
    testsupport::CTempHome::WriteFile("data/levels/e_upper.XML", kOldLevel);
    // Drops what the preparation logged, so that only lines from ResaveLevels are counted.
    log.listener.lines.clear();

    // Of six files, a_current and b_old are saved. A level already in the current format counts
    // too.
    EXPECT_EQ(pindle::ResaveLevels("data/levels"), 2);

    const std::string old = ReadFile("data/levels/b_old.xml");
    EXPECT_EQ(LevelVersionOf("data/levels/b_old.xml"), "1.8.0");
    EXPECT_NE(old.find("da_ball"), std::string::npos) << "the ball came along";
    EXPECT_NE(old.find("GameVersion"), std::string::npos) << "saving set the metadata";
    EXPECT_NE(old.find("DateCreated"), std::string::npos);
    EXPECT_NE(ReadFile("data/levels/a_current.xml").find("GameVersion"), std::string::npos);
    EXPECT_EQ(LevelVersionOf("data/levels/a_current.xml"), "1.8.0");

    EXPECT_EQ(ReadFile("data/levels/c_broken.xml"), broken) << "not written over by the previous level";
    EXPECT_EQ(ReadFile("data/levels/d_binary.xml"), notXml);
    EXPECT_EQ(ReadFile("data/levels/notes.txt"), kOldLevel) << "only *.xml is listed";
    EXPECT_EQ(ReadFile("data/levels/e_upper.XML"), kOldLevel) << "the pattern is case-sensitive";
    // The lines are for c_broken and d_binary. The two files that the pattern does not match are
    // passed over without a line.
    EXPECT_EQ(editortest::CountLines(log, "ResaveLevels: "), 2) << "one line for each skipped file";
}

TEST_F(UpdateLevels, AnEmptyFolderWritesNothing)
{
    log.listener.lines.clear();
    EXPECT_EQ(pindle::ResaveLevels("data/levels"), 0);
    EXPECT_TRUE(fs::is_empty("data/levels"));
    // A missing folder is treated like an empty one: zero levels, no complaint, and the folder is
    // not created.
    EXPECT_EQ(pindle::ResaveLevels("data/no_such_folder"), 0);
    EXPECT_FALSE(fs::exists("data/no_such_folder"));
    // The message part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Complaints(log).empty()) << Complaints(log).front();
}

TEST_F(UpdateLevels, TheTaskResavesTheShippedFolderAndWaitsPaused)
{
    editortest::WriteLevel("data/levels/one.xml");
    const std::string withVersion = ReadFile("data/levels/one.xml");
    const std::size_t at = withVersion.find("version=\"1.8.0\"");
    // Needed before the replacement: with npos, replace would throw instead of giving a clear
    // failure.
    ASSERT_NE(at, std::string::npos);
    std::string older = withVersion;
    // The searched text is 15 characters long, and so is its replacement. Only the version becomes
    // old; the rest of the level stays as the current writer made it.
    older.replace(at, 15, "version=\"1.5.0\"");
    testsupport::CTempHome::WriteFile("data/levels/one.xml", older);

    std::unique_ptr<vosk::CTask> task(vosk::CTaskFactory::GetSingleton()->GetMakers().Create("utils_updatelevels"));
    ASSERT_TRUE(task);
    EXPECT_EQ(task->GetName(), "AnonymousTask");
    EXPECT_FALSE(task->ExecuteCommand("anything"));
    EXPECT_FALSE(task->Start(nullptr)) << "it waits in the paused list";
    // The file is already converted when Start has returned, with no further call to the task.
    EXPECT_EQ(LevelVersionOf("data/levels/one.xml"), "1.8.0");
}

}  // namespace
