// Levels in the program's own loop: the kernel runs the real window, event and graphics tasks
// on SDL's dummy driver while a level (the level of every element, and the busiest shipped
// level) is loaded into a physics task (every bridge paints its pictures), saved, loaded
// again and saved again: the two files are the same and the log holds no error line. The
// busiest shipped level saved as a level PNG file and as XML plays the same from either. Then
// the saved level, loaded and updated once per frame for 600 frames in two processes, lists
// the same bodies in the same order.
#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kernel_test_support.h"
#include "level_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/levelpng.h"
#include "platform/png/png_codec.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/tasks/log_test_support.h"

namespace {

using pindle::CPhysicsTask;

// The level of every element and the busiest shipped level.
const char* const kLevels[] = {"every_element.xml", "data/levels/last_atoll.xml"};

void CopyGameData()
{
    std::filesystem::create_directories("data");
    std::filesystem::copy(scenetest::GameFolder() / "data/gfx", "data/gfx", std::filesystem::copy_options::recursive);
    std::filesystem::copy(scenetest::GameFolder() / "data/levels", "data/levels",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(std::filesystem::path(PINDLE_TEST_DATA_DIR) / "levels/every_element.xml",
                               "every_element.xml");
}

// The level loaded into a new task and updated once per frame.
std::string PlayAndList(const std::string& file, int frames)
{
    CPhysicsTask task;
    task.LoadLevel(file);
    for (int i = 0; i < frames; ++i)
        task.Update(0.016f);
    return leveltest::ListBodies(task);
}

TEST(LevelDocumentKernelTest, ALevelSavedLoadedAndSavedAgainInTheRunningProgramGivesTheSameFile)
{
    kerneltest::CKernelRun run({});
    CopyGameData();
    ASSERT_TRUE(run.Pass());  // the tasks start
    std::filesystem::create_directories("temp");

    for (const char* level : kLevels) {
        SCOPED_TRACE(level);
        {
            CPhysicsTask task;
            ASSERT_TRUE(task.LoadLevel(level));
            for (int i = 0; i < 5; ++i) {
                task.Update(0.0f);
                ASSERT_TRUE(run.Pass());
            }
            ASSERT_TRUE(task.SaveLevel("temp/r1.xml"));
        }
        {
            CPhysicsTask task;
            ASSERT_TRUE(task.LoadLevel("temp/r1.xml"));
            for (int i = 0; i < 5; ++i) {
                task.Update(0.0f);
                ASSERT_TRUE(run.Pass());
            }
            ASSERT_TRUE(task.SaveLevel("temp/r2.xml"));
        }
        pindle::StopAllSlowDrawers();
        const std::string r1 = logtest::ReadFile("temp/r1.xml");
        EXPECT_FALSE(r1.empty());
        EXPECT_EQ(logtest::ReadFile("temp/r2.xml"), r1);
    }

    const std::vector<std::string> log = run.Quit();
    for (const std::string& line : log)
        EXPECT_NE(line.rfind("<!> ", 0), 0u) << line;
}

TEST(LevelDocumentKernelTest, ALevelSavedAsAPictureInTheRunningProgramPlaysAsItsXml)
{
    kerneltest::CKernelRun run({});
    CopyGameData();
    ASSERT_TRUE(run.Pass());
    std::filesystem::create_directories("temp");

    {
        CPhysicsTask task;
        ASSERT_TRUE(task.LoadLevel(kLevels[1]));
        for (int i = 0; i < 5; ++i) {
            task.Update(0.0f);
            ASSERT_TRUE(run.Pass());
        }
        ASSERT_TRUE(task.SaveLevel("temp/x1.xml"));
        ASSERT_TRUE(pindle::SaveLevelPng(task, "temp/l1.png"));
    }
    platform::png::SImage picture;
    ASSERT_EQ(platform::png::DecodeFile("temp/l1.png", picture), platform::png::kOk);
    EXPECT_EQ(picture.width, 256);
    EXPECT_EQ(picture.height, 192);
    int shown = 0;
    for (size_t i = 3; i < picture.rgba.size(); i += 4)
        shown += picture.rgba[i] != 0;
    EXPECT_GT(shown, 500) << "the level's bodies are in the picture";

    std::string fromPng, fromXml;
    {
        CPhysicsTask png, xml;
        vosk::CXmlNode* root = pindle::LoadLevelFromPng(png, "temp/l1.png", nullptr);
        ASSERT_NE(root, nullptr);
        png.LoadLevelFromXml(root);
        vosk::CXmlNode::FreeNode(root);
        ASSERT_TRUE(xml.LoadLevel("temp/x1.xml"));
        const std::string start = leveltest::ListBodies(xml);
        for (int i = 0; i < 300; ++i) {
            png.Update(0.016f);
            xml.Update(0.016f);
            ASSERT_TRUE(run.Pass());
        }
        fromPng = leveltest::ListBodies(png);
        fromXml = leveltest::ListBodies(xml);
        EXPECT_NE(fromXml, start) << "the level moved";
    }
    pindle::StopAllSlowDrawers();
    EXPECT_FALSE(fromXml.empty());
    EXPECT_EQ(fromPng, fromXml);

    const std::vector<std::string> log = run.Quit();
    for (const std::string& line : log)
        EXPECT_NE(line.rfind("<!> ", 0), 0u) << line;
}

TEST(LevelDocumentKernelTest, ASavedLevelPlaysTheSameInTwoProcesses)
{
    scenetest::CGameFiles files;
    CopyGameData();
    gfxengine::CGfxRig rig;
    for (const char* level : kLevels) {
        SCOPED_TRACE(level);
        {
            CPhysicsTask task;
            ASSERT_TRUE(task.LoadLevel(level));
            ASSERT_TRUE(task.SaveLevel("r1.xml"));
        }

        const std::string here = PlayAndList("r1.xml", 600);
        const std::string there = leveltest::RunInChild([] { return PlayAndList("r1.xml", 600); });
        ASSERT_FALSE(there.empty());
        EXPECT_EQ(there, here);
        // The level moved: the ball has left where the file put it.
        const std::string start = PlayAndList("r1.xml", 0);
        const size_t ball = start.find("da_ball ");
        ASSERT_NE(ball, std::string::npos);
        EXPECT_EQ(here.find(start.substr(ball, start.find('\n', ball) - ball)), std::string::npos) << here;
    }
    pindle::StopAllSlowDrawers();
    pindle::CCamera::Delete();
}

}  // namespace
