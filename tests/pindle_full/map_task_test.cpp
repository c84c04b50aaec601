// The map task on a hand-driven clock with the game's pictures on the software device: the
// camera key commands and their error texts, the key step (factors, cancelling keys, one step
// per 16 ms, the zoom floor), the camera dump, the task's map; and map editing: every
// island's boxes, a right drag that moves a button and its entry, a left drag that connects
// two levels once, removing the connection under the pointer, and the "_out" copy.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "map_test_support.h"
#include "pindle_full/cballroller.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cmaptask.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cxmlresourcemanager.h"
#include "pindle_full/cpindlelevelmap.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/maprecords.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "pindle_full/ui/clevelmapwidget.h"
#include "support/fake_clock.h"
#include "support/read_file.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/event.h"
#include "vosk/ui/eventbase.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

namespace fs = std::filesystem;
using pindle::CCameraKeys;

using pindle::CMapTask;
using pindle::CPindleLevelMap;

// Two islands: a landing point and two levels on island 1, a landing point and a level on
// island 2, and two levels not yet on any island (0) joined to island 2's level.
const char* const kMapData =
    "<MapData>"
    "<LevelEntry id=\"0\" type=\"1\" island_id=\"1\"><LevelFilename>land1</LevelFilename>"
    "<GfxPosition x=\"100\" y=\"100\" /></LevelEntry>"
    "<LevelEntry id=\"1\" type=\"0\" island_id=\"1\"><LevelFilename>data/levels/tutorial_draw_a_box.xml</LevelFilename>"
    "<GfxPosition x=\"300\" y=\"100\" /></LevelEntry>"
    "<LevelEntry id=\"2\" type=\"0\" island_id=\"1\"><LevelFilename>data/levels/b.xml</LevelFilename>"
    "<GfxPosition x=\"500\" y=\"100\" /></LevelEntry>"
    "<LevelEntry id=\"3\" type=\"1\" island_id=\"2\"><LevelFilename>land2</LevelFilename>"
    "<GfxPosition x=\"100\" y=\"400\" /></LevelEntry>"
    "<LevelEntry id=\"4\" type=\"0\" island_id=\"2\"><LevelFilename>data/levels/c.xml</LevelFilename>"
    "<GfxPosition x=\"300\" y=\"400\" /></LevelEntry>"
    "<LevelEntry id=\"5\" type=\"0\" island_id=\"0\"><LevelFilename>data/levels/d.xml</LevelFilename>"
    "<GfxPosition x=\"500\" y=\"400\" /></LevelEntry>"
    "<LevelEntry id=\"6\" type=\"0\" island_id=\"0\"><LevelFilename>data/levels/e.xml</LevelFilename>"
    "<GfxPosition x=\"700\" y=\"400\" /></LevelEntry>"
    "<Connection id_first=\"0\" id_second=\"1\" /><Connection id_first=\"1\" id_second=\"2\" />"
    "<Connection id_first=\"3\" id_second=\"4\" /><Connection id_first=\"5\" id_second=\"6\" />"
    "<Connection id_first=\"4\" id_second=\"5\" />"
    "</MapData>";

// Several tests share state that outlives a single case: the camera is a singleton, so whatever
// one case does to it is still there for the next until NeutralCamera puts it back.
class MapTaskTest : public maptest::MapFixture
{
protected:
    MapTaskTest() : MapFixture(kMapData, 5) {}

    // With the offset at the middle of a 1024 by 768 window, zoom 1 and angle 0, screen and world
    // points coincide: (0, 0) on screen is (0, 0) in the world. Tests rely on this to use entry
    // positions directly as pointer positions.
    static void NeutralCamera()
    {
        pindle::CCamera* camera = pindle::CCamera::GetSingleton();
        camera->SetOffset(pindle::CCamera::Vec2f(512, 384));
        camera->SetZoom(1.0f);
        camera->SetAngle(0.0f);
    }
};

TEST_F(MapTaskTest, CameraButtonCommandsAnswerAsTheTableSays)
{
    const std::string downError = "Error, CameraButtonDown Couldn't figure out the given parameter.";
    const std::string upError = "Error, CameraButtonUp Couldn't figure out the given parameter.";
    struct Case
    {
        const char* line;
        std::string answer;
        int pressed;  // the one key pressed afterwards, -1 for none
    };
    // The rows fix the parsing rules. The command name ignores case, but the key name does not.
    // Blanks and tabs around a quoted name are trimmed, and a second parameter is ignored. A
    // number or an empty string is refused. Empty brackets give the "Couldn't figure out" text,
    // while no brackets at all give the "needs a parameter" text. "camera_count" is accepted as a
    // name, yet no key may end up pressed.
    const Case cases[] = {
        {"CameraButtonDown(camera_left)", "", CCameraKeys::kLeft},
        {"CameraButtonDown(\" camera_up \t\")", "", CCameraKeys::kUp},
        {"camerabuttondown(camera_down)", "", CCameraKeys::kDown},
        {"CameraButtonDown(camera_zoomin, 3)", "", CCameraKeys::kZoomIn},
        {"CameraButtonDown(camera_count)", "", -1},
        {"CameraButtonDown(3)", downError, -1},
        {"CameraButtonDown()", downError, -1},
        {"CameraButtonDown(camera_sideways)", downError, -1},
        {"CameraButtonDown(Camera_Left)", downError, -1},
        {"CameraButtonDown(\"\")", downError, -1},
        {"CameraButtonDown", "Error, CameraButtonDown needs a parameter", -1},
        {"CameraButtonUp", "Error, CameraButtonUp needs a parameter", -1},
        {"CameraButtonUp()", upError, -1},
        {"CameraButtonUp(7)", upError, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Fresh keys for each row, so that a press from an earlier row cannot satisfy a later one.
        // The console works through the pointer it is given, so the keys are declared first and
        // outlive it.
        CCameraKeys keys;
        pindle::CMapConsole console(&keys);
        EXPECT_EQ(console.Execute(c.line), c.answer);
        // Every key is checked, not just the expected one, so a command that also pressed a
        // neighbour would fail. For -1 no key matches, and all of them must be up.
        for (int key = 0; key < CCameraKeys::kCount; ++key)
            EXPECT_EQ(keys.IsPressed(key), key == c.pressed) << "key " << key;
    }

    CCameraKeys keys;
    pindle::CMapConsole console(&keys);
    // Two keys are held and one is released, which shows that a release touches just the key it
    // names.
    console.Execute("CameraButtonDown(camera_slow_things)");
    console.Execute("CameraButtonDown(camera_rotateclock)");
    EXPECT_EQ(console.Execute("CameraButtonUp( camera_slow_things )"), "");
    EXPECT_FALSE(keys.IsPressed(CCameraKeys::kSlowThings));
    EXPECT_TRUE(keys.IsPressed(CCameraKeys::kRotateClock));
    // The string commands are matched whole: with a blank they reach the console, which has
    // no such command, and nothing happens.
    console.Execute("DumpCameraData( )");
    console.Execute("RemovePathAtMousePos()");  // no map: nothing
    // A dump would have left a log line starting with "Camera dump", so finding none proves that
    // the command with the blank did not run.
    for (const auto& line : log.listener.lines)
        EXPECT_EQ(line.first.find("Camera dump"), std::string::npos) << line.first;
}

TEST_F(MapTaskTest, KeyStepsMoveTheCameraOncePer16Ms)
{
    struct Case
    {
        const char* name;
        std::vector<int> keys;
        // dx and dy are changes from the neutral offset, but zoom and angle are the final values.
        // All four are what is expected after three steps.
        float dx, dy, zoom, angle;
    };
    // Each number is three times one step. A plain step moves the offset by 1, the zoom by 0.01
    // and the angle by 0.025. Speed multiplies by 5, so left fast gives 3 * 5 = 15. Slow
    // multiplies by 0.25 and beats speed when both are held, so it gives 3 * 0.25 = 0.75. Left
    // raises x and up raises y, because the offset is moved and not the picture.
    const Case cases[] = {
        {"left", {CCameraKeys::kLeft}, 3.0f, 0.0f, 1.0f, 0.0f},
        {"left fast", {CCameraKeys::kLeft, CCameraKeys::kSpeedThings}, 15.0f, 0.0f, 1.0f, 0.0f},
        {"left slow wins", {CCameraKeys::kLeft, CCameraKeys::kSpeedThings, CCameraKeys::kSlowThings}, 0.75f, 0.0f,
         1.0f, 0.0f},
        {"up and right", {CCameraKeys::kUp, CCameraKeys::kRight}, -3.0f, 3.0f, 1.0f, 0.0f},
        {"up and down cancel", {CCameraKeys::kUp, CCameraKeys::kDown}, 0.0f, 0.0f, 1.0f, 0.0f},
        {"zoom in and out cancel", {CCameraKeys::kZoomIn, CCameraKeys::kZoomOut}, 0.0f, 0.0f, 1.0f, 0.0f},
        {"zoom in", {CCameraKeys::kZoomIn}, 0.0f, 0.0f, 1.03f, 0.0f},
        {"rotate clockwise", {CCameraKeys::kRotateClock}, 0.0f, 0.0f, 1.0f, -0.075f},
        {"rotations cancel", {CCameraKeys::kRotateClock, CCameraKeys::kRotateCounter}, 0.0f, 0.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NeutralCamera();
        CCameraKeys keys;
        for (int key : c.keys)
            keys.Press(key);
        // Each advance is exactly the 16 ms a step needs, so the three calls make three steps. A
        // shorter advance would drop some of them and the table's numbers would no longer fit.
        for (int i = 0; i < 3; ++i) {
            clock.Advance(16);
            keys.Step();
        }
        const pindle::CCamera* camera = pindle::CCamera::GetSingleton();
        EXPECT_FLOAT_EQ(camera->GetOffset().x, 512.0f + c.dx);
        EXPECT_FLOAT_EQ(camera->GetOffset().y, 384.0f + c.dy);
        // Zoom and angle are sums of fractions such as 0.01 that a float cannot hold exactly, so a
        // small tolerance is used for them.
        EXPECT_NEAR(camera->GetZoom(), c.zoom, 1e-5f);
        EXPECT_NEAR(camera->GetAngle(), c.angle, 1e-5f);
    }

    // Timing: nothing before 16 ms, one step for a late frame, none for a frame 10 ms later.
    NeutralCamera();
    CCameraKeys keys;
    keys.Press(CCameraKeys::kLeft);
    // One millisecond short of the interval, counted from the construction of the keys, so the
    // offset must not move yet.
    clock.Advance(15);
    keys.Step();
    EXPECT_FLOAT_EQ(pindle::CCamera::GetSingleton()->GetOffset().x, 512.0f);
    // Two whole intervals fit into 40 ms, yet only one step is made: a late frame is not caught
    // up.
    clock.Advance(25);  // 40 ms since construction
    keys.Step();
    EXPECT_FLOAT_EQ(pindle::CCamera::GetSingleton()->GetOffset().x, 513.0f);
    // The wait starts again at the moment of the step and the leftover time is dropped. On a fixed
    // 16 ms grid a step would have been due at 48 ms, before this call at 50 ms. Counted from the
    // step at 40 ms only 10 ms have passed, so nothing moves.
    clock.Advance(10);
    keys.Step();
    EXPECT_FLOAT_EQ(pindle::CCamera::GetSingleton()->GetOffset().x, 513.0f);
    // Now 10 + 6 = 16 ms have passed since the last step, which is just enough for the next one.
    clock.Advance(6);
    keys.Step();
    EXPECT_FLOAT_EQ(pindle::CCamera::GetSingleton()->GetOffset().x, 514.0f);
    // A key whose release never arrives stays pressed.
    clock.Advance(500);
    // Half a second of waiting also gives a single step, from 514 to 515.
    keys.Step();
    EXPECT_FLOAT_EQ(pindle::CCamera::GetSingleton()->GetOffset().x, 515.0f);
}

TEST_F(MapTaskTest, ZoomingOutStopsAtTheFloor)
{
    NeutralCamera();
    CCameraKeys keys;
    keys.Press(CCameraKeys::kZoomOut);
    keys.Press(CCameraKeys::kSpeedThings);
    // A fast step takes 0.05 off the zoom, so without a floor 20 steps would bring it from 1 to 0
    // and 40 steps to -1. The check inside the loop catches a dip below the floor that a later
    // step might hide.
    for (int i = 0; i < 40; ++i) {
        clock.Advance(16);
        keys.Step();
        ASSERT_GE(pindle::CCamera::GetSingleton()->GetZoom(), CCameraKeys::kMinZoom) << "step " << i;
    }
    EXPECT_FLOAT_EQ(pindle::CCamera::GetSingleton()->GetZoom(), CCameraKeys::kMinZoom);
    // At the floor the conversion from screen to world must still give finite numbers, which a
    // zoom of 0 would put at risk.
    const pindle::CCamera::Vec2f corner = pindle::CCamera::GetSingleton()->ScreenToWorld(pindle::CCamera::Vec2i(0, 0));
    EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y));

    // A zoom set below the floor elsewhere is neither raised nor lowered by the keys.
    pindle::CCamera::GetSingleton()->SetZoom(0.02f);
    clock.Advance(16);
    // Zoom out is still held here. Simply clamping the result to the floor would lift 0.02 up to
    // it, and the camera would jump in although the player is zooming out.
    keys.Step();
    EXPECT_FLOAT_EQ(pindle::CCamera::GetSingleton()->GetZoom(), 0.02f);
    keys.Release(CCameraKeys::kZoomOut);
    keys.Press(CCameraKeys::kZoomIn);
    clock.Advance(16);
    keys.Step();
    // The speed key was never released, so one step in adds 0.01 * 5 = 0.05 to 0.02. Zooming in
    // therefore works from below the floor, without first snapping to it.
    EXPECT_FLOAT_EQ(pindle::CCamera::GetSingleton()->GetZoom(), 0.07f);
}

TEST_F(MapTaskTest, DumpCameraDataLogsTheCameraAndTheWindowCorners)
{
    NeutralCamera();
    CCameraKeys keys;
    pindle::CMapConsole console(&keys);
    // Whatever was logged while the fixture was set up is dropped, so that the count of two lines
    // below covers the dump alone.
    log.listener.lines.clear();
    EXPECT_EQ(console.Execute("DumpCameraData()"), "");
    std::vector<std::string> lines;
    for (const auto& line : log.listener.lines)
        lines.push_back(line.first);
    ASSERT_EQ(lines.size(), 2u);
    // The first line holds the offset, the zoom and the angle with tabs between them. The second
    // holds the world points of the top left and bottom right window corners, which equal the
    // screen points under the neutral camera.
    EXPECT_EQ(lines[0], "Camera dump: 512, 384\t1\t0\n");
    EXPECT_EQ(lines[1], "Position dump: 0, 0 \t1024, 768\n");
}

TEST_F(MapTaskTest, TheTaskShowsTheMapWithoutCallbackAndSteersTheCamera)
{
    ASSERT_TRUE(vosk::CTaskFactory::GetSingleton()->GetMakers().IsRegistered("map"));
    // The caller owns the task the factory makes, hence the unique_ptr. The cast shows that the
    // name "map" leads to the right class.
    std::unique_ptr<vosk::CTask> made(vosk::CTaskFactory::GetSingleton()->GetMakers().Create("map"));
    ASSERT_NE(dynamic_cast<CMapTask*>(made.get()), nullptr);
    EXPECT_EQ(made->GetPriority(), 10);

    CMapTask task;
    EXPECT_TRUE(task.ExecuteCommand("RemovePathAtMousePos()")) << "before Start: nothing, no crash";
    ASSERT_TRUE(task.Start(nullptr));
    ASSERT_NE(task.GetMap(), nullptr);
    ASSERT_TRUE(task.GetMap()->IsShown());
    EXPECT_EQ(task.GetMap()->GetImplementation()->GetLevelCallback(), nullptr);
    EXPECT_EQ(task.GetMap()->GetImplementation()->GetCurrentLevel(), CPindleLevelMap::kDefaultLevel);
    EXPECT_TRUE(task.ShouldPauseOnFocusLose());

    EXPECT_TRUE(task.ExecuteCommand("CameraButtonDown(camera_zoomin)"));
    EXPECT_TRUE(task.GetCameraKeys().IsPressed(CCameraKeys::kZoomIn));
    for (int i = 0; i < 20; ++i) {
        // 17 ms a frame is more than the 16 ms a key step waits for, so no frame comes too early
        // for one.
        clock.Advance(17);
        task.Update();
    }
    task.ExecuteCommand("CameraButtonUp(camera_zoomin)");
    EXPECT_FALSE(task.GetCameraKeys().IsPressed(CCameraKeys::kZoomIn));

    // Stop deletes the map and the console; the keys stay.
    task.ExecuteCommand("CameraButtonDown(camera_left)");
    task.Stop();
    EXPECT_EQ(task.GetMap(), nullptr);
    EXPECT_EQ(task.GetMapConsole(), nullptr);
    EXPECT_TRUE(task.GetCameraKeys().IsPressed(CCameraKeys::kLeft));
    // The command is still answered with true after Stop, although the map and the console it
    // would need are gone.
    EXPECT_TRUE(task.ExecuteCommand("RemovePathAtMousePos()"));
    EXPECT_FALSE(fs::exists("data/map/map_data.xml_out")) << "no copy outside map editing";
}

TEST_F(MapTaskTest, MapEditingWithMapCreateIslandPngWritesTheIslandPictures)
{
    // The interface pictures in a folder of the test's own, so that nothing shipped is written.
    const fs::path shipped = fs::path(PINDLE_TEST_DATA_DIR) / "../../game/data/gfx";
    // Removing a symbolic link takes away the link and leaves its target alone. On a folder that
    // still holds files this call would throw instead.
    fs::remove("data/gfx");
    fs::create_directories("data/gfx/ui");
    for (const fs::directory_entry& e : fs::directory_iterator(shipped))
        if (e.path().filename() != "ui")
            fs::create_symlink(e.path(), fs::path("data/gfx") / e.path().filename());
    // rfind with position 0 only matches at the start, so this links everything except names
    // beginning with "map_island_button_". Those must not be links: writing a button picture
    // through one would overwrite the shipped file.
    for (const fs::directory_entry& e : fs::directory_iterator(shipped / "ui"))
        if (e.path().filename().string().rfind("map_island_button_", 0) != 0)
            fs::create_symlink(e.path(), fs::path("data/gfx/ui") / e.path().filename());
    testsupport::CTempHome::WriteFile("data/map/island_data.xml",
                                      "<IslandData><IslandEntry island_id=\"1\" star_amount=\"0\">"
                                      "<ImageFile>data/gfx/ui/island_one.xml</ImageFile>"
                                      "<GfxPosition x=\"260\" y=\"190\" /></IslandEntry></IslandData>");
    // The options are set before the map is constructed, because the same Load call writes the
    // pictures or leaves them out depending on these two flags.
    pindle::CGlobalOptions* options = pindle::CGlobalOptions::Create();
    options->debug->mapEditing = true;
    options->debug->mapCreateIslandPng = true;
    {
        CPindleLevelMap map;
        // The island's drawing is filled in by hand before Load, since Load is what turns it into
        // the button picture.
        pindle::CPindleDrawingResourceManager::CDrawingResource* document =
            map.GetDrawingResources()->GetDrawing(pindle::GetIslandDrawingFileName(1), true);
        ASSERT_NE(document, nullptr);
        document->drawing =
            vosk::CSmartPtr<pindle::CPindleDrawingDataCollection>(new pindle::CPindleDrawingDataCollection);
        // A closed rectangle of 600 by 400: the first point is repeated at the end so that the
        // outline has its fourth side.
        const std::vector<pindle::CPindleDrawingData::Vec2f> outline = {
            {100, 100}, {700, 100}, {700, 500}, {100, 500}, {100, 100}};
        auto* stroke = new pindle::CPindleDrawingData(outline, 20, 120, 40, 255, pindle::CPindleDrawingData::Vec2i(0, 0));
        stroke->brushFile = "data/gfx/pindle_brush.xml";
        stroke->erasable = false;  // the island's own outline, not a player's doodle
        document->drawing->AddDrawing(stroke);
        map.Load(false);
        ASSERT_TRUE(fs::exists("data/gfx/ui/map_island_button_1.png"));
        // A regular file here means the picture was written into the test's own folder and not
        // through a link.
        EXPECT_FALSE(fs::is_symlink("data/gfx/ui/map_island_button_1.png"));
        EXPECT_GT(fs::file_size("data/gfx/ui/map_island_button_1.png"), 100u);
        const std::string description = testsupport::ReadFile("data/gfx/ui/island_one.xml_out");
        EXPECT_NE(description.find("<Sprite"), std::string::npos) << description;
        const std::size_t image = description.find("<ImageFilename>");
        ASSERT_NE(image, std::string::npos) << description;
        // 15 is the length of "<ImageFilename>", so the search starts right behind the tag.
        // Skipping blanks and line ends lets the XML writer lay out the text as it likes, while
        // the path must still be the first thing in the element.
        EXPECT_EQ(description.find("data/gfx/ui/map_island_button_1.png"), description.find_first_not_of(" \t\r\n", image + 15))
            << description;
    }
    // Without map editing nothing is written, whatever mapCreateIslandPng says.
    fs::remove("data/gfx/ui/map_island_button_1.png");
    // Both results of the first map are deleted, otherwise the checks at the end would find them
    // and say nothing about the second map.
    fs::remove("data/gfx/ui/island_one.xml_out");
    options->debug->mapEditing = false;
    {
        CPindleLevelMap map;
        map.Load(false);
    }
    EXPECT_FALSE(fs::exists("data/gfx/ui/map_island_button_1.png"));
    EXPECT_FALSE(fs::exists("data/gfx/ui/island_one.xml_out"));
}

// Map editing --------------------------------------------------------------------------------

class MapEditingTest : public MapTaskTest
{
protected:
    // Editing is switched on before the map is built, so the constructor and Load both see it. The
    // camera is made neutral last, after Load, so that nothing done while loading can shift it
    // again.
    void SetUp() override
    {
        MapTaskTest::SetUp();
        pindle::CGlobalOptions::Create()->debug->mapEditing = true;
        map.reset(new CPindleLevelMap());
        map->Load(false);
        ASSERT_TRUE(map->IsShown());
        view = map->GetImplementation()->GetIslandView();
        ASSERT_NE(view, nullptr);
        // Screen and map points are the same from here on.
        NeutralCamera();
    }
    // The map is destroyed before the base fixture is taken down, while the things it was built on
    // are still there.
    void TearDown() override
    {
        map.reset();
        MapTaskTest::TearDown();
    }

    // The event enters at the desktop, so it takes the same route through the widgets to a button
    // as real input would.
    static void Send(int type, int x, int y, int buttons)
    {
        vosk::ui::CDesktopWidget::GetSingleton()->HandleEvent(vosk::ui::CMouseEvent(type, x, y, buttons, nullptr));
    }
    // The first move carries no button and brings the pointer over the start before the press. The
    // halfway point makes the drag more than one jump: from (500, 100) to (560, 140) it passes
    // (530, 120). Button 1 is the left one and 4 the right one.
    static void Drag(int button, int fromX, int fromY, int toX, int toY)
    {
        Send(vosk::ui::IEvent::event_mouse_move, fromX, fromY, 0);
        Send(vosk::ui::IEvent::event_mouse_button_down, fromX, fromY, button);
        Send(vosk::ui::IEvent::event_mouse_move, (fromX + toX) / 2, (fromY + toY) / 2, button);
        Send(vosk::ui::IEvent::event_mouse_move, toX, toY, button);
        Send(vosk::ui::IEvent::event_mouse_button_up, toX, toY, button);
    }
    // The pointer as the island view's box input sees it.
    void PointAt(int x, int y)
    {
        // RemovePathAtMousePos goes by the position this controller last saw, so the point is
        // handed to it directly and no desktop event is needed.
        pindle::CCheapMouseController* input = view->GetMouseController();
        ASSERT_NE(input, nullptr);
        input->OnMouseMove(x, y);
    }
    // Returned by value, so a list kept from before an edit does not change with the view.
    std::vector<std::pair<int, int>> Links() const { return view->GetConnectionPairs(); }

    std::unique_ptr<CPindleLevelMap> map;
    // Borrowed from the map: it dangles as soon as the map is reset and must be fetched again from
    // a new one.
    pindle::CLevelMapWidget* view = nullptr;
};

TEST_F(MapEditingTest, EveryIslandsLevelsGetABoxAndAnEditingButton)
{
    EXPECT_EQ(view->GetIslandFilter(), -1);
    // Seven is the number of entries in kMapData, including the two with island id 0 that belong
    // to no island.
    EXPECT_EQ(view->GetBoxManager().GetWidgets().size(), 7u);
    ASSERT_EQ(view->GetEditingButtons().size(), 7u);
    for (const vosk::ui::CModifiedButtonWidget* button : view->GetEditingButtons()) {
        EXPECT_EQ(button->GetName(), "load_button");
        EXPECT_TRUE(button->IsDraggable());
        // Only the right button drags the widget itself, which leaves the left one free for
        // drawing connections.
        EXPECT_EQ(button->GetDragButtons(), 4);
        // The selection value is an index into the view's levels; this is how a button finds the
        // entry it edits. The button is centred on that entry's position.
        const pindle::CLevelEntry& entry = view->GetLevels()[std::size_t(button->GetSelectionValue())];
        const vosk::CRect<int> r = button->GetRect();
        EXPECT_EQ(r.x + r.w / 2, entry.GfxPosition.x);
        EXPECT_EQ(r.y + r.h / 2, entry.GfxPosition.y);
    }
    EXPECT_EQ(vosk::ui::CDesktopWidget::GetSingleton()->GetRect().x, -10240) << "desktop out of screen space";
    // Every entry is open while editing; the open levels have their thumbnails.
    for (const pindle::CLevelEntry& entry : view->GetLevels())
        EXPECT_TRUE(entry.open) << entry.LevelFilename;

    // Entering another island still shows them all.
    view->EnterIsland(2, false);
    EXPECT_EQ(view->GetIslandFilter(), -1);
    EXPECT_EQ(view->GetBoxManager().GetWidgets().size(), 7u);
    EXPECT_EQ(view->GetEditingButtons().size(), 7u);
}

TEST_F(MapEditingTest, ARightDragMovesTheButtonAndItsEntry)
{
    // The drag starts at the centre of level 2, so the entry should end exactly where the pointer
    // is released.
    Drag(4, 500, 100, 560, 140);
    const pindle::CLevelEntry& moved = view->GetLevels()[2];
    EXPECT_EQ(moved.GfxPosition.x, 560);
    EXPECT_EQ(moved.GfxPosition.y, 140);
    for (const vosk::ui::CModifiedButtonWidget* button : view->GetEditingButtons()) {
        if (button->GetSelectionValue() != 2)
            continue;
        // The rectangle starts at the top left corner, half a button (29) before the centre on
        // both axes.
        EXPECT_EQ(button->GetRect().x, 560 - 29);
        EXPECT_EQ(button->GetRect().y, 140 - 29);
    }
    for (const pindle::CCheapWidget* box : view->GetBoxManager().GetWidgets()) {
        if (box->GetId() != 2)
            continue;
        const vosk::CRect<int> r = box->GetSprite()->GetRect();
        // The box is a separate widget from the editing button and must follow the move as well.
        // One unit of tolerance leaves room for rounding when its size is halved.
        EXPECT_NEAR(r.x + r.w / 2, 560, 1);
        EXPECT_NEAR(r.y + r.h / 2, 140, 1);
    }
    EXPECT_EQ(view->GetLevels()[1].GfxPosition.x, 300) << "the others stay";
    EXPECT_EQ(Links().size(), 5u) << "a right drag connects nothing";
}

TEST_F(MapEditingTest, ALeftDragBetweenTwoButtonsConnectsThemOnce)
{
    const std::size_t before = Links().size();
    Drag(1, 100, 100, 500, 100);  // landing point 0 to level 2
    ASSERT_EQ(Links().size(), before + 1);
    // A new connection goes to the end of the list, with the button pressed first and the one
    // released over second.
    EXPECT_EQ(Links().back(), std::make_pair(0, 2));
    Drag(1, 500, 100, 100, 100);  // the same pair the other way round
    Drag(1, 100, 100, 500, 100);
    // A connection has no direction: (2, 0) counts as the (0, 2) already there, and so does
    // drawing the same pair again.
    EXPECT_EQ(Links().size(), before + 1);
    // Released over the same button, or over no button: nothing.
    Drag(1, 100, 400, 104, 402);
    // The release point is 200 by 300 away from level 6 at (700, 400), far outside a button that
    // reaches 29 from its centre.
    Drag(1, 300, 400, 900, 700);
    EXPECT_EQ(Links().size(), before + 1);
}

TEST_F(MapEditingTest, RemovePathAtMousePosTakesTheNearestWithin500)
{
    const std::vector<std::pair<int, int>> before = Links();
    PointAt(1600, 100);  // 1100 from level 2, the nearest end
    // Even level 6 at (700, 400) is about 949 away from the pointer, so no connection comes within
    // 500 and the list stays as it is.
    map->RemovePathAtMousePos();
    EXPECT_EQ(Links(), before);

    PointAt(400, 110);  // on the connection 1 - 2, the second of five
    map->RemovePathAtMousePos();
    // Removal does not keep the order: the last connection, 4 - 5, is moved into slot 1 and the
    // list is cut by one. An index into the list kept across a removal may therefore mean another
    // connection.
    const std::vector<std::pair<int, int>> expected = {
        {0, 1}, {4, 5}, {3, 4}, {5, 6}};  // the last took the gap
    EXPECT_EQ(Links(), expected);

    PointAt(600, 400);  // on 5 - 6, the last now
    map->RemovePathAtMousePos();
    // Removing the last element has no gap to fill, so the others keep their places.
    const std::vector<std::pair<int, int>> shrunk = {{0, 1}, {4, 5}, {3, 4}};
    EXPECT_EQ(Links(), shrunk);
}

TEST_F(MapEditingTest, TheOutCopyHoldsTheMoveAndFilledIslandIds)
{
    Drag(4, 500, 100, 520, 90);
    // The copy is read only after the map is gone, so the map has to have written it by the end of
    // its destruction.
    map.reset();
    ASSERT_TRUE(fs::exists("data/map/map_data.xml_out"));
    pindle::CLevelMapData data;
    ASSERT_TRUE(vosk::LoadXmlFile(data, "data/map/map_data.xml_out", "MapData"));
    ASSERT_EQ(data.entries.size(), 7u);
    EXPECT_EQ(data.entries[2].GfxPosition.x, 520);
    EXPECT_EQ(data.entries[2].GfxPosition.y, 90);
    EXPECT_EQ(data.entries[5].island_id, 2) << "joined to island 2's level";
    // In list order 5 - 6 comes before 4 - 5. A first pass finds both 5 and 6 without an island,
    // and then gives 5 the island 2 of level 4. Only another pass over 5 - 6 can hand it on to 6,
    // so one pass is not enough.
    EXPECT_EQ(data.entries[6].island_id, 2) << "joined through level 5, a later pass";
    EXPECT_EQ(data.entries[0].island_id, 1);
    EXPECT_EQ(data.connections.size(), 5u);
    // The map data itself is left as it was.
    pindle::CLevelMapData original;
    ASSERT_TRUE(vosk::LoadXmlFile(original, "data/map/map_data.xml", "MapData"));
    EXPECT_EQ(original.entries[2].GfxPosition.x, 500);
}

TEST_F(MapEditingTest, MissingMapDataGivesAnEmptyEditableMap)
{
    // The first map goes before its data file is deleted, and view is stale from here until it is
    // fetched from the new map.
    map.reset();
    fs::remove("data/map/map_data.xml");
    map.reset(new CPindleLevelMap());
    map->Load(false);
    view = map->GetImplementation()->GetIslandView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->GetEditingButtons().empty());
    PointAt(100, 100);
    // With no connections there is no nearest one to take, and the call must simply return.
    map->RemovePathAtMousePos();
    Drag(1, 100, 100, 500, 100);
    EXPECT_TRUE(Links().empty());
    // The first map already left a copy with seven entries when it was reset above. The empty list
    // expected below shows that the second map writes its own copy over it, even with nothing to
    // save.
    map.reset();
    pindle::CLevelMapData data;
    ASSERT_TRUE(vosk::LoadXmlFile(data, "data/map/map_data.xml_out", "MapData"));
    EXPECT_TRUE(data.entries.empty());
}

}  // namespace
