// The world map's camera on a fake clock: edge-band scrolling, the 16 ms gate, animations,
// camera files (good and refused values) and the camera manager's island and level following.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/cballroller.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cmousemovecamera.h"
#include "pindle_full/maprecords.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"
#include "vosk/input/mouse.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/task_fixtures.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

using pindle::CCamera;
using pindle::CCameraManager;
using pindle::CMouseMoveCamera;
typedef vosk::math::CVector2<float> Vec2f;

// The offset lives in the CCamera singleton, while velocity, mode and pointer position live in the
// CMouseMoveCamera under test. Replacing the latter alone therefore doesn't move the view back.
class MouseMoveCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake clock is a member and so is already built here. Timer and camera left from an
        // earlier test are dropped so that neither an old time nor an old offset carries over.
        vosk::CGlobalAppTimer::Delete();
        CCamera::Delete();
        camera.reset(new CMouseMoveCamera);
    }
    void TearDown() override
    {
        // The camera under test goes first, because it works on the singletons deleted after it.
        camera.reset();
        pindle::CCameraAnimator::DeleteSingleton();
        CCamera::Delete();
        vosk::CGlobalAppTimer::Delete();
    }

    // The pointer moves through the mouse hub, as the event task delivers it.
    void Point(int x, int y) { vosk::CMouse::GetSingleton()->OnMouseMove(x, y); }
    // The default of 16 ms is the shortest advance that passes the gate, so a plain Step() is one
    // scrolling step. Anything less leaves the view where it is.
    void Step(unsigned int ms = 16)
    {
        clock.Advance(ms);
        camera->Update();
    }
    Vec2f Offset() { return CCamera::GetSingleton()->GetOffset(); }

    testsupport::CFakeClock clock{50000};
    std::unique_ptr<CMouseMoveCamera> camera;
};

TEST_F(MouseMoveCameraTest, LeftEdgeBuildsUpToFullSpeedAndStopsAtTheHighBound)
{
    // x 0 is the deepest point of the left band and y 384 is half the window's height, outside the
    // upper and lower bands, so only x may change.
    Point(0, 384);
    ASSERT_EQ(camera->GetMousePosition().x, 0.0f) << "the camera hears moves through the capture list";
    float expectedOffset = 512.0f;
    for (int step = 1; step <= 12; ++step) {
        Step();
        // Speed grows by the acceleration of 0.3 a step and reaches the maximum of 3.0 at step 10.
        // Steps 11 and 12 check that it stays there. The offset moves against the velocity: 512.3
        // after the first step, 512.9 after the second.
        const float speed = std::min(3.0f, 0.3f * float(step));
        EXPECT_NEAR(camera->GetVelocity().x, -speed, 1e-4f) << "step " << step;
        EXPECT_EQ(camera->GetVelocity().y, 0.0f);
        expectedOffset += speed;
        EXPECT_NEAR(Offset().x, expectedOffset, 1e-3f) << "step " << step;
    }
    EXPECT_NEAR(camera->GetSpeedLimit().x, 3.0f, 1e-6f);
    // The twelve steps ended at 534.5, so 489.5 are left to the bound. 200 steps of 3 would cover
    // 600, which is enough to run into it.
    for (int step = 0; step < 200; ++step)
        Step();
    EXPECT_EQ(Offset().x, 1024.0f) << "clamped at CameraRectHigh";
    EXPECT_EQ(Offset().y, 384.0f);
}

TEST_F(MouseMoveCameraTest, HalfDepthSettlesAboveTheLimitAndTheMiddleGlidesToRest)
{
    Point(40, 384);
    for (int step = 0; step < 60; ++step)
        Step();
    // The band is 80 wide, so x 40 is half way in. The limit is then a quarter of the full 3.0 and
    // not half of it, so speed rises gently near the inner border of the band.
    EXPECT_NEAR(camera->GetSpeedLimit().x, 0.75f, 1e-6f);
    EXPECT_NEAR(camera->GetVelocity().x, -0.85f, 1e-4f) << "the limit plus a third of the acceleration";

    // Outside the bands each step keeps a quarter of the velocity, so the view glides out instead
    // of stopping dead: -0.85, then -0.2125, then -0.053.
    Point(512, 384);
    float previous = camera->GetVelocity().x;
    for (int step = 0; step < 4; ++step) {
        Step();
        EXPECT_NEAR(camera->GetVelocity().x, previous * 0.25f, 1e-6f);
        previous = camera->GetVelocity().x;
    }
}

TEST_F(MouseMoveCameraTest, BandsOnEverySide)
{
    struct SCase
    {
        int x, y;
        float sx, sy;  // sign of the velocity after a step
    };
    // 1023 and 767 are the last pixels of a window of 1024 by 768. The two corners check that the
    // axes work independently of each other.
    const SCase cases[] = {{1023, 384, 1, 0}, {512, 0, 0, -1}, {512, 767, 0, 1}, {0, 0, -1, -1}, {1023, 767, 1, 1}};
    for (const SCase& c : cases) {
        camera.reset(new CMouseMoveCamera);
        // The new camera starts at rest, but the view still stands where the previous case left
        // it, so it is put back for the sum below.
        CCamera::GetSingleton()->SetOffset(Vec2f(512.0f, 384.0f));
        Point(c.x, c.y);
        Step();
        Step();
        const Vec2f v = camera->GetVelocity();
        EXPECT_EQ(v.x > 0 ? 1.0f : v.x < 0 ? -1.0f : 0.0f, c.sx) << c.x << "," << c.y;
        EXPECT_EQ(v.y > 0 ? 1.0f : v.y < 0 ? -1.0f : 0.0f, c.sy) << c.x << "," << c.y;
        // The first step reached half the velocity of the second, so together they move the offset
        // by v / 2 + v. With v = 0.6 that is 0.3 + 0.6, from 512 to 511.1.
        EXPECT_NEAR(Offset().x, 512.0f - v.x - v.x / 2.0f, 1e-3f) << "the offset moves against the velocity";
    }
}

TEST_F(MouseMoveCameraTest, StepsAreGatedTo16MsAndRepeatedPositionsCountOnce)
{
    Point(0, 384);
    EXPECT_TRUE(camera->HasMouseMoved());
    Step(16);
    EXPECT_FALSE(camera->HasMouseMoved()) << "a step clears the flag";
    Point(0, 384);
    EXPECT_FALSE(camera->HasMouseMoved()) << "the same position is no move";
    const float once = Offset().x;
    // A refused update must not restart the interval. The 15 ms and the following 1 ms add up to
    // 16 since the last step that counted, so the second call scrolls.
    Step(15);
    EXPECT_EQ(Offset().x, once) << "15 ms is inside the gate";
    Step(1);
    EXPECT_GT(Offset().x, once);
}

TEST_F(MouseMoveCameraTest, AnAnimationHoldsTheMouseUntilItEnds)
{
    pindle::CCameraTarget target;
    target.Offset = Vec2f(600.0f, 400.0f);
    // The view starts at (512, 384), so the animation has a real way to go in its 100 ms.
    camera->AnimateTo(target, 100, false);
    EXPECT_EQ(camera->GetMode(), CMouseMoveCamera::kModeAnimation);
    Point(0, 384);
    EXPECT_EQ(camera->GetMousePosition().x, 0.0f) << "recorded while animating";
    Step(20);
    EXPECT_EQ(camera->GetVelocity().x, 0.0f);
    // One step of 20 ms is done. Ten more allow twice the animation's length, and the bound on i
    // keeps the test from hanging if the mode never changes back.
    for (int i = 0; i < 10 && camera->GetMode() == CMouseMoveCamera::kModeAnimation; ++i)
        Step(20);
    EXPECT_EQ(camera->GetMode(), CMouseMoveCamera::kModeMouse);
    EXPECT_NEAR(Offset().x, 600.0f, 1.0f);
    // No new move is sent: the position recorded during the animation still lies in the left band
    // and is enough to scroll.
    Step(20);
    EXPECT_LT(camera->GetVelocity().x, 0.0f) << "the step after the animation scrolls again";

    // The pointer is still at the edge, so only the mode can hold the view still.
    camera->SetMode(CMouseMoveCamera::kModeOff);
    const float still = Offset().x;
    Step(20);
    EXPECT_EQ(Offset().x, still);
}

TEST_F(MouseMoveCameraTest, PointToOffsetTargetAndClamping)
{
    // The rectangle is no longer the default one, and scale 2 doubles the distance from its
    // centre, so the clamped and the unclamped case can be told apart.
    camera->CameraRectLow = Vec2f(100.0f, 100.0f);
    camera->CameraRectHigh = Vec2f(900.0f, 700.0f);
    camera->CameraScale = 2.0f;
    // centre (500, 400); q = (1024, 768) - (824, 568) = (200, 200); o = c + (q - c) * 2.
    const Vec2f o = camera->PointToOffset(Vec2f(824.0f, 568.0f));
    // From the formula above: 500 + (200 - 500) * 2 = -100 and 400 + (200 - 400) * 2 = 0. Both lie
    // below the low corner (100, 100).
    EXPECT_FLOAT_EQ(o.x, 100.0f);  // -100 clamped
    EXPECT_FLOAT_EQ(o.y, 100.0f);  // 0 clamped
    const Vec2f p = camera->PointToOffset(Vec2f(474.0f, 318.0f));  // q = (550, 450)
    // Inside the rectangle nothing is clamped: 500 + (550 - 500) * 2 = 600 and 400 + (450 - 400) *
    // 2 = 500.
    EXPECT_FLOAT_EQ(p.x, 600.0f);
    EXPECT_FLOAT_EQ(p.y, 500.0f);
    // The camera's own target is the centre of its rectangle, (100 + 900) / 2 and (100 + 700) / 2,
    // with its scale.
    const pindle::CCameraTarget t = camera->GetTarget();
    EXPECT_FLOAT_EQ(t.Offset.x, 500.0f);
    EXPECT_FLOAT_EQ(t.Offset.y, 400.0f);
    EXPECT_FLOAT_EQ(t.Scale, 2.0f);
    // Each axis is clamped on its own, one to the low and one to the high bound.
    camera->SetPosition(Vec2f(-5.0f, 5000.0f));
    EXPECT_EQ(Offset().x, 100.0f);
    EXPECT_EQ(Offset().y, 700.0f);
}

class CameraFileTest : public MouseMoveCameraTest
{
protected:
    // Counts every captured line of warning level or above. The comparison gives 0 or 1, which is
    // added to the count.
    static int Warnings(const vosk::test::CLogCapture& log)
    {
        int n = 0;
        for (const auto& line : log.lines)
            n += line.level >= vosk::LOG_WARNING;
        return n;
    }
    testsupport::CTempHome home;
};

TEST_F(CameraFileTest, ReadsEveryKeyAndKeepsMissingOnes)
{
    testsupport::CTempHome::MakeFolder("data");
    testsupport::CTempHome::WriteFile("data/cam.xml",
                                      "<MouseMoveCamera><WindowSize x=\"800\" y=\"600\"/><MoveBuffer x=\"40\" y=\"30\"/>"
                                      "<MaxSpeed x=\"5\" y=\"4\"/><CameraRectLow x=\"10\" y=\"20\"/>"
                                      "<CameraRectHigh x=\"300\" y=\"400\"/><CameraScale>0.5</CameraScale>"
                                      "</MouseMoveCamera>");
    vosk::test::CLogCapture log;
    camera->LoadSettings("data/cam.xml");
    EXPECT_EQ(camera->WindowSize.x, 800.0f);
    EXPECT_EQ(camera->MoveBuffer.y, 30.0f);
    EXPECT_EQ(camera->MaxSpeed.x, 5.0f);
    EXPECT_EQ(camera->Acceleration.x, 0.3f) << "missing key keeps its value";
    EXPECT_EQ(camera->CameraRectLow.y, 20.0f);
    EXPECT_EQ(camera->CameraRectHigh.x, 300.0f);
    EXPECT_EQ(camera->CameraScale, 0.5f);
    EXPECT_EQ(Warnings(log), 0);

    // An empty name and a missing file both leave the settings alone. The warnings were counted
    // before these two calls, so the test says nothing about what they log.
    camera->LoadSettings("");
    camera->LoadSettings("data/missing.xml");
    EXPECT_EQ(camera->CameraScale, 0.5f);
}

TEST_F(CameraFileTest, ValuesThatBreakTheArithmeticAreRefusedWithOneWarning)
{
    testsupport::CTempHome::MakeFolder("data");
    // A zero or negative band width, a zero or negative scale, a scale too large for a float (1e39
    // against about 3.4e38) and a low corner beyond the high one. Two rows break two values at
    // once and still may log one warning. A pair is refused as a whole: x 0 with a good y 65
    // leaves (80, 65).
    const char* const files[] = {
        "<MouseMoveCamera><MoveBuffer x=\"0\" y=\"65\"/></MouseMoveCamera>",
        "<MouseMoveCamera><MoveBuffer x=\"80\" y=\"-1\"/></MouseMoveCamera>",
        "<MouseMoveCamera><CameraScale>0</CameraScale></MouseMoveCamera>",
        "<MouseMoveCamera><CameraScale>-2</CameraScale></MouseMoveCamera>",
        "<MouseMoveCamera><CameraScale>1e39</CameraScale><MoveBuffer x=\"-1\" y=\"65\"/></MouseMoveCamera>",
        "<MouseMoveCamera><CameraRectLow x=\"500\" y=\"0\"/><CameraRectHigh x=\"100\" y=\"768\"/></MouseMoveCamera>",
        "<MouseMoveCamera><MoveBuffer x=\"0\" y=\"0\"/><CameraScale>0</CameraScale></MouseMoveCamera>",
    };
    for (const char* text : files) {
        // A new camera for each text, so the values checked below are the defaults and not
        // something kept from the previous file.
        camera.reset(new CMouseMoveCamera);
        testsupport::CTempHome::WriteFile("data/bad.xml", text);
        vosk::test::CLogCapture log;
        camera->LoadSettings("data/bad.xml");
        EXPECT_EQ(Warnings(log), 1) << text;
        EXPECT_EQ(camera->MoveBuffer.x, 80.0f) << text;
        EXPECT_EQ(camera->MoveBuffer.y, 65.0f) << text;
        EXPECT_EQ(camera->CameraScale, 1.0f) << text;
        EXPECT_EQ(camera->CameraRectLow.x, 0.0f) << text;
        EXPECT_EQ(camera->CameraRectHigh.x, 1024.0f) << text;
        // The corner lies in the left and the upper band, so the step computes with both band
        // widths.
        Point(0, 0);
        Step();
        EXPECT_TRUE(std::isfinite(Offset().x) && std::isfinite(Offset().y)) << text;
    }
}

// The shipped map: every level and landing point of an island is centred by that island's
// camera (its offset lies inside the camera's rectangle), so the island view shows the box
// the ball stands on in the middle of the window, and the rectangle's centre, where the view
// goes on entering the island from the sea, shows the island's boxes too.
TEST_F(CameraFileTest, TheShippedIslandCamerasCentreEveryLevelOfTheirIsland)
{
    // The game's data folder in the working folder: camera files are read by data paths.
    std::filesystem::create_directory_symlink(std::string(PINDLE_TEST_DATA_DIR) + "/../../game/data", "data");
    // LoadXmlFile wants an object with a Serialize method, while the level graph is read by a free
    // function into two lists. This type joins the two.
    struct SGraph
    {
        void Serialize(vosk::CXmlFileSys& fs) { pindle::SerializeLevelGraph(fs, entries, connections, true); }
        std::vector<pindle::CLevelEntry> entries;
        std::vector<pindle::CLevelConnection> connections;
    } graph;
    ASSERT_TRUE(vosk::LoadXmlFile(graph, "data/map/map_data.xml", "MapData"));
    std::vector<pindle::CLevelEntry> none;
    CCameraManager manager(&none);
    ASSERT_TRUE(vosk::LoadXmlFile(manager, "data/map/islands_and_cameras.xml", "IslandsAndCameras"));
    int checked = 0;
    for (const pindle::CLevelEntry& entry : graph.entries) {
        // An entry without a positive island number has no island camera to check.
        if (entry.island_id <= 0)
            continue;
        SCOPED_TRACE(entry.LevelFilename + " on island " + std::to_string(entry.island_id));
        const std::string file = manager.GetCameraFile(entry.island_id, 0);
        ASSERT_FALSE(file.empty());
        // Made anew for each entry, so a key missing in one island's file falls back to the
        // default and not to the previous island's value.
        CMouseMoveCamera island;
        island.LoadSettings(file);
        // The expected values below hold only at scale 1, where the centre cancels out of the
        // offset formula and the window size minus the point remains. Any difference then comes
        // from clamping.
        ASSERT_EQ(island.CameraScale, 1.0f);
        const Vec2f p(float(entry.GfxPosition.x), float(entry.GfxPosition.y));
        const Vec2f centred = island.PointToOffset(p);
        EXPECT_FLOAT_EQ(centred.x, island.WindowSize.x - p.x) << "clamped by the camera's rectangle";
        EXPECT_FLOAT_EQ(centred.y, island.WindowSize.y - p.y) << "clamped by the camera's rectangle";
        // Seen from the rectangle's centre the entry is inside the window.
        const Vec2f middle = island.GetTarget().Offset;
        // A point appears at its position minus half the window plus the offset. With the centring
        // offset 1024 - p.x this gives 512, the middle of the window.
        const Vec2f screen(p.x - 512.0f + middle.x, p.y - 384.0f + middle.y);
        EXPECT_TRUE(screen.x > 0 && screen.x < 1024 && screen.y > 0 && screen.y < 768) << screen.x << ", " << screen.y;
        ++checked;
    }
    // Without this floor the test would pass on a map whose entries were all skipped.
    EXPECT_GE(checked, 8);
}

// The manager, with a small level graph on two islands.
class CameraManagerTest : public CameraFileTest
{
protected:
    void SetUp() override
    {
        CameraFileTest::SetUp();
        testsupport::CTempHome::MakeFolder("data");
        testsupport::CTempHome::WriteFile("data/cam1.xml",
                                          "<MouseMoveCamera><CameraRectLow x=\"0\" y=\"0\"/>"
                                          "<CameraRectHigh x=\"1000\" y=\"800\"/></MouseMoveCamera>");
        testsupport::CTempHome::WriteFile("data/cam2.xml",
                                          "<MouseMoveCamera><CameraRectLow x=\"2000\" y=\"0\"/>"
                                          "<CameraRectHigh x=\"3000\" y=\"800\"/><CameraScale>0.5</CameraScale>"
                                          "</MouseMoveCamera>");
        levels.resize(3);
        levels[0].GfxPosition = vosk::math::CVector2<int>(300, 300);
        levels[0].island_id = 1;
        levels[1].GfxPosition = vosk::math::CVector2<int>(400, 300);
        levels[1].island_id = 1;
        // Window width minus this x gives 1024 + 1500 = 2524, which lies inside the second
        // island's rectangle of 2000 to 3000.
        levels[2].GfxPosition = vosk::math::CVector2<int>(-1500, 300);
        levels[2].island_id = 2;
        manager.reset(new CCameraManager(&levels));
        // The entries are set directly, without an island file. The wide star range keeps the star
        // count from affecting which camera is chosen.
        manager->GetCameraData() = {Entry(1, "data/cam1.xml", 0, 100000), Entry(2, "data/cam2.xml", 0, 100000)};
    }
    void TearDown() override
    {
        // The manager holds a camera of its own, so it goes before the base class deletes the
        // singletons.
        manager.reset();
        CameraFileTest::TearDown();
    }
    static pindle::CIslandCameraData Entry(int island, const char* file, int low, int high)
    {
        pindle::CIslandCameraData d;
        d.island_id = island;
        d.camera_filename = file;
        d.stars_low = low;
        d.stars_high = high;
        return d;
    }

    std::vector<pindle::CLevelEntry> levels;
    std::unique_ptr<CCameraManager> manager;
};

TEST_F(CameraManagerTest, CameraFileByIslandAndStarRange)
{
    // A range includes its low end and not its high end: 10 stars fall to the second entry, 20 to
    // none. No matching entry gives an empty name.
    manager->GetCameraData() = {Entry(1, "a.xml", 0, 10), Entry(1, "b.xml", 10, 20), Entry(2, "c.xml", 0, 5)};
    EXPECT_EQ(manager->GetCameraFile(1, 0), "a.xml");
    EXPECT_EQ(manager->GetCameraFile(1, 10), "b.xml") << "stars_high does not select";
    EXPECT_EQ(manager->GetCameraFile(1, 20), "");
    EXPECT_EQ(manager->GetCameraFile(3, 0), "");
}

TEST_F(CameraManagerTest, StartsOffThenInitPlacesTheViewOnTheBallsLevel)
{
    EXPECT_EQ(manager->GetCamera().GetMode(), CMouseMoveCamera::kModeOff);
    vosk::CSmartPtr<pindle::CBallRoller> ball(new pindle::CBallRoller);
    // The last argument is the level the ball stands on. Init(-1) names no level itself and takes
    // this one.
    ball->SetMapData(levels, {}, 1);
    manager->SetBallRoller(ball);
    manager->Init(-1);
    EXPECT_EQ(manager->GetCurrentIsland(), 1);
    EXPECT_EQ(manager->GetCurrentLevel(), 1);
    EXPECT_EQ(manager->GetCamera().GetMode(), CMouseMoveCamera::kModeMouse);
    // The default is 1024, so 1000 shows that the first island's file was loaded.
    EXPECT_EQ(manager->GetCamera().CameraRectHigh.x, 1000.0f);
    // centre (500, 400); q = (1024 - 400, 768 - 300) = (624, 468).
    EXPECT_FLOAT_EQ(Offset().x, 624.0f);
    EXPECT_FLOAT_EQ(Offset().y, 468.0f);
}

TEST_F(CameraManagerTest, FollowingTheBallGlidesOnceAndAcrossIslands)
{
    vosk::CSmartPtr<pindle::CBallRoller> ball(new pindle::CBallRoller);
    ball->SetMapData(levels, {}, 0);
    manager->SetBallRoller(ball);
    manager->Init(-1);
    manager->Update();
    EXPECT_EQ(manager->GetCamera().GetMode(), CMouseMoveCamera::kModeMouse) << "a roller standing still starts nothing";

    // Level 2 is on the other island, so this one call has to load the new camera file and start
    // the animation.
    manager->FollowLevel(2);
    EXPECT_EQ(manager->GetCurrentIsland(), 2);
    EXPECT_EQ(manager->GetCamera().CameraScale, 0.5f) << "the new island's file";
    EXPECT_EQ(manager->GetCamera().GetMode(), CMouseMoveCamera::kModeAnimation);
    // Each round of 17 ms passes the 16 ms gate, and 120 of them make 2040 ms for the glide. Only
    // the camera is updated, not the manager.
    for (int i = 0; i < 120; ++i) {
        clock.Advance(17);
        manager->GetCamera().Update();
    }
    // centre (2500, 400); q = (1024 + 1500, 468); o = c + (q - c) * 0.5 = (2512, 434).
    EXPECT_NEAR(Offset().x, 2512.0f, 0.5f);
    EXPECT_NEAR(Offset().y, 434.0f, 0.5f);
    EXPECT_NEAR(CCamera::GetSingleton()->GetZoom(), 0.5f, 1e-3f);

    manager->FollowLevel(7);
    EXPECT_EQ(manager->GetCurrentLevel(), 7) << "an index past the list is recorded only";

    // Level 0 is valid and would be followed, so a level still at 7 shows that a disabled manager
    // ignores the call.
    manager->SetEnabled(false);
    manager->FollowLevel(0);
    EXPECT_EQ(manager->GetCurrentLevel(), 7);
}

}  // namespace
