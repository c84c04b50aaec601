#pragma once
// Helpers of the level editor's tests: a working folder with the editor's and the game's
// pictures, a "Game" task that keeps the lines the console hands it, levels written by a
// physics task, the editor task and the game task started on a level, and the engine's singletons deleted
// after every test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cgameplaycommands.h"
#include "pindle_full/cleveleditortask.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlemanagertask.h"
#include "pindle_full/cwebapidata.h"
#include "pindle_full/cwebinterface.h"
#include "pindle_full/options/cglobaloptions.h"
#include "engine_scope.h"
#include "scene_test_support.h"
#include "support/fake_clock.h"
#include "support/read_file.h"
#include "task_spy.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml.h"

namespace editortest {

class CGameSpy : public tasktest::CLineSpy<CGameSpy>
{
public:
    CGameSpy() : CLineSpy("Game") {}
};

// The working folder: the game's pictures linked, the editor's files copied (so a test may
// remove them), a "Game" spy task; the engine's singletons deleted at the end.
class CEditorFolder
{
public:
    CEditorFolder()
    {
        std::filesystem::create_directories("data");
        std::filesystem::create_directory_symlink(scenetest::GameFolder() / "data/gfx", "data/gfx");
        std::filesystem::create_directories("data/editor");
        for (const char* file : {"editor_colors.xml", "camera_editor.xml", "camera_playable.xml", "empty_level.xml"})
            scenetest::CGameFiles::Copy(std::string("data/editor/") + file);
        std::filesystem::create_directories("temp");
        vosk::CKernel::Delete();
        vosk::CTaskFactory::GetSingleton()->GetMakers().Register<CGameSpy>("editor_game_spy");
        EXPECT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("editor_game_spy", "Game", 10, nullptr));
        CGameSpy::Lines().clear();
        // The web service's settings are read once, with a note that there is no server.
        pindle::CWebApiData::GetSingleton();
    }
    ~CEditorFolder()
    {
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game");
        pindle::CWebInterface::Delete();
        pindle::CWebApiData::Delete();
    }
    CEditorFolder(const CEditorFolder&) = delete;
    CEditorFolder& operator=(const CEditorFolder&) = delete;

    const std::vector<std::string>& GameLines() const { return CGameSpy::Lines(); }

private:
    scenetest::CGameFiles files;  // the temporary working folder
    playtest::CEngineScope engine;  // then the engine's singletons, before the folder goes
};

// A level with the ball at the point, a star and a static floor.
inline void WriteLevel(const std::string& file, const b2Vec2& ball = b2Vec2(0, -5))
{
    pindle::CPhysicsTask task;
    task.AddBall(ball);
    task.AddCollectable(b2Vec2(6, -6));
    task.AddBoxObject(vosk::math::CVector2<float>(0, 8), 0, vosk::math::CVector2<float>(20, 1), 0,
                      vosk::CSmartPtr<vosk::CSprite>(), true, false, {});
    ASSERT_TRUE(task.SaveLevel(file));
}

using testsupport::ReadFile;

inline int CountLines(const logtest::CRecordedLog& log, const std::string& text)
{
    int count = 0;
    for (const auto& line : log.listener.lines)
        if (line.first.find(text) != std::string::npos)
            ++count;
    return count;
}

// Lines logged at warning level or above.
inline std::vector<std::string> Complaints(const logtest::CRecordedLog& log)
{
    std::vector<std::string> lines;
    for (const auto& line : log.listener.lines)
        if (line.second >= vosk::LOG_WARNING)
            lines.push_back(line.first);
    return lines;
}

// An editor task started on the level file (the start expected to succeed).
inline std::unique_ptr<pindle::CLevelEditorTask> StartEditorTask(const std::string& file)
{
    std::unique_ptr<pindle::CLevelEditorTask> task(new pindle::CLevelEditorTask);
    vosk::CConsoleParams params;
    params.AddString(file);
    EXPECT_TRUE(task->Start(&params));
    return task;
}

// The game task started anew (the old "Game" task deleted) with the level editor on the level
// file: the manager, or null when it did not start.
inline pindle::CPindleManagerTask* StartInEditor(const std::string& level)
{
    delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game");
    vosk::CConsoleParams params;
    params.AddString("Editor");
    params.AddString(level);
    if (!vosk::CTaskFactory::GetSingleton()->StartTask("pindle", "Game", 10, &params))
        return nullptr;
    return dynamic_cast<pindle::CPindleManagerTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game"));
}

}  // namespace editortest
