#pragma once
// Fixture of the rope tests: a private home holding the rope piece and pin pictures, the graphics
// device set up as the graphics task sets it up, created options and a physics task.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "support/temp_home.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/tasks/log_test_support.h"

namespace ropetest {

typedef vosk::math::CVector2<float> Vec2f;

// The game's working folder in the source tree (an absolute path: __FILE__ may be relative to the
// build folder, and the fixture changes the working folder before it copies).
inline std::filesystem::path GameFolder() { return std::filesystem::path(PINDLE_TEST_DATA_DIR) / "../../game"; }

// Copies game files (relative to game/) into the working folder.
inline void CopyGameFiles(const std::vector<std::string>& files)
{
    for (const std::string& file : files) {
        const std::filesystem::path to(file);
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(GameFolder() / file, to, std::filesystem::copy_options::overwrite_existing);
    }
}

class RopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(home.Root().empty());
        std::vector<std::string> files = {"data/gfx/game_pin_01.xml", "data/gfx/game_pin_01.png"};
        for (int i = 1; i <= 5; ++i)
            files.push_back("data/gfx/rope_piece_0" + std::to_string(i) + ".png");
        CopyGameFiles(files);
        pindle::CGlobalOptions::Create();
        task.reset(new pindle::CPhysicsTask);
    }
    void TearDown() override
    {
        task.reset();
        pindle::CGlobalOptions::Destroy();
    }

    pindle::COptionsGameplay& Options() { return *pindle::CGlobalOptions::GetSingleton()->gameplay; }
    b2World* World() { return task->GetWorld(); }

    std::vector<b2Body*> AddRope(const std::vector<Vec2f>& points, bool removable = true,
                                 const Vec2f& offset = Vec2f(0, 0))
    {
        std::vector<b2Body*> bodies;
        task->AddRope(offset, 0.0f, points, &bodies, false, removable, nullptr);
        return bodies;
    }

    int CountLines(const std::string& part) const
    {
        int count = 0;
        for (const auto& line : log.listener.lines)
            count += line.first.find(part) != std::string::npos;
        return count;
    }

    testsupport::CTempHome home;  // first: the working folder
    gfxengine::CGfxRig rig;
    logtest::CRecordedLog log;
    std::unique_ptr<pindle::CPhysicsTask> task;
};

}  // namespace ropetest
