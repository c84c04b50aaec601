#pragma once
// The fixture of the level map and map task tests: a private home whose working folder holds
// the given map data as "data/map/map_data.xml", the game's pictures (linked) and a "temp"
// folder; a hand-driven clock, a fresh application timer, the camera, the software graphics
// rig with a recorded log, and the paint seed. Everything the map leaves behind (the fade of
// a chosen level, the cursor, slow drawers, the desktop, the level list, the options) goes
// when the test ends.

#include <gtest/gtest.h>

#include <filesystem>

#include "paint_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/options/cglobaloptions.h"
#include "support/fake_clock.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/eventbase.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace maptest {

class MapFixture : public ::testing::Test
{
protected:
    MapFixture(const char* mapData, int seed) : mapData(mapData), seed(seed) {}

    void SetUp() override
    {
        namespace fs = std::filesystem;
        ASSERT_FALSE(home.Root().empty());
        fs::create_directories("data/map");
        fs::create_directory_symlink(fs::path(PINDLE_TEST_DATA_DIR) / "../../game/data/gfx", "data/gfx");
        testsupport::CTempHome::WriteFile("data/map/map_data.xml", mapData);
        fs::create_directories("temp");
        vosk::CGlobalAppTimer::Delete();
        vosk::CGlobalAppTimer::GetSingleton();
        pindle::CCamera::GetSingleton();
        painttest::Seed(seed);
    }
    void TearDown() override
    {
        // The fade of a chosen level must not outlive this test's device.
        delete pindle::CBlackFaderUpdator::GetExisting();
        pindle::CMouseCursor::Delete();
        pindle::StopAllSlowDrawers();
        vosk::UpdateFakeThreads(0);
        pindle::SetSlowDrawing(false);
        vosk::ui::SetScreenSpace(true);
        vosk::ui::CDesktopWidget::Delete();
        pindle::CPindleLevelList::Delete();
        pindle::CCamera::Delete();
        pindle::CGlobalOptions::Destroy();
        vosk::CGlobalAppTimer::Delete();
    }

    const char* const mapData;
    const int seed;
    testsupport::CTempHome home;
    testsupport::CFakeClock clock{50000};
    gfxengine::CGfxRig rig;
    logtest::CRecordedLog log;
};

}  // namespace maptest
