// The level editor: saving by extension, loads that give no level, test play from a snapshot
// that Stop restores, "Reset()" in both states, undo and redo, the colours without a colour
// file, the add-on-drag operations while the mouse is busy, the metadata and the upload.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "editor_test_support.h"
#include "pindle_full/ceditormousecontroller.h"
#include "pindle_full/cleveleditor.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/collectable.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cpindlegameplay.h"
#include "pindle_full/cundoqueue.h"
#include "pindle_full/installationid.h"
#include "pindle_full/integrityconstants.h"
#include "pindle_full/levelpng.h"
#include "pindle_full/utils/clevelmetadata.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/utils/files/userfolders.h"

namespace level_editor_test {

namespace {

using editortest::Complaints;
using editortest::CountLines;
using editortest::ReadFile;
using pindle::CLevelEditor;
typedef vosk::math::CVector2<float> Vec2f;

const int kLeft = 1;

class LevelEditorTest : public ::testing::Test
{
protected:
    LevelEditorTest()
    {
        pindle::CGlobalOptions::Create();
        editortest::WriteLevel("mine.xml");
        log.listener.lines.clear();
    }

    std::unique_ptr<CLevelEditor> Open(const std::string& file)
    {
        return std::unique_ptr<CLevelEditor>(new CLevelEditor(file));
    }

    // The level's bodies (the world's ground body has no bridge).
    static std::size_t Bodies(CLevelEditor& editor)
    {
        std::size_t count = 0;
        for (b2Body* body : editor.GetPhysicsTask()->GetAllBodies())
            count += body->GetUserData() ? 1 : 0;
        return count;
    }
    static b2Vec2 Ball(CLevelEditor& editor)
    {
        b2Body* ball = editor.GetPhysicsTask()->FindBall();
        return ball ? ball->GetCenterPosition() : b2Vec2(1e9f, 1e9f);
    }
    static std::size_t States(CLevelEditor& editor)
    {
        const pindle::CUndoQueue* queue = editor.GetUndoQueue();
        return queue->GetUndoList().size() + (queue->GetCurrentState().IsNull() ? 0 : 1);
    }
    // A stroke of the left button through the points (level pixels).
    static void Stroke(CLevelEditor& editor, const std::vector<Vec2f>& points)
    {
        editor.OnMouseMove(points.front());
        editor.OnMouseButtonDown(kLeft);
        for (const Vec2f& p : points)
            editor.OnMouseMove(p);
        editor.OnMouseButtonUp(kLeft);
    }
    static std::vector<Vec2f> Square(float x, float y, float size)
    {
        std::vector<Vec2f> points;
        for (int i = 0; i <= 40; ++i) {
            const float t = float(i % 40) / 10.0f;
            const int side = int(t);
            const float f = t - float(side);
            const float px[4] = {x + f * size, x + size, x + size - f * size, x};
            const float py[4] = {y, y + f * size, y + size, y + size - f * size};
            points.push_back(Vec2f(px[side], py[side]));
        }
        return points;
    }
    // Frames of the test run, 17 ms apart.
    void Run(CLevelEditor& editor, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            clock.Advance(17);
            editor.Update();
        }
    }

    editortest::CEditorFolder folder;
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{100000};
    logtest::CRecordedLog log;
};

TEST_F(LevelEditorTest, SavesLevelXmlOrALevelPngByTheExtensionAndFollowsTheName)
{
    std::unique_ptr<CLevelEditor> editor = Open("mine.xml");
    ASSERT_TRUE(editor->IsLevelFileLoaded());
    EXPECT_EQ(Bodies(*editor), 2u);
    EXPECT_TRUE(Complaints(log).empty()) << Complaints(log).front();

    struct SCase
    {
        const char* file;
        bool xml;
    };
    for (const SCase& c : {SCase{"a.XML", true}, SCase{"a", false}, SCase{"a.png", false}}) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(editor->SaveLevel(c.file));
        EXPECT_EQ(editor->GetLevelFileName(), c.file);
        const std::string text = ReadFile(c.file);
        EXPECT_EQ(text.rfind("<Level", 0) == 0, c.xml);
        EXPECT_EQ(pindle::ReadLevelPngXml(c.file).empty(), c.xml) << "a level PNG file the reader takes";
    }

    // The PNG gives the same level back.
    log.listener.lines.clear();
    std::unique_ptr<CLevelEditor> again = Open("a.png");
    EXPECT_TRUE(again->IsLevelFileLoaded());
    EXPECT_EQ(Bodies(*again), 2u);
    EXPECT_EQ(again->GetPhysicsTask()->GetCollectables().size(), 1u);
    EXPECT_TRUE(Complaints(log).empty()) << Complaints(log).front();
}

// A file that gives no level, loaded over an open level (the editor's LOAD): the level stays
// as it was, its name, its world (a star added since it was opened) and its undo history;
// the reason is kept for the player, and one log line names the file.
TEST_F(LevelEditorTest, ALoadThatGivesNoLevelLeavesTheOpenLevelAsItWas)
{
    ASSERT_TRUE(Open("mine.xml")->SaveLevel("mine.png"));
    std::unique_ptr<CLevelEditor> editor = Open("mine.xml");
    std::ofstream("broken.png") << "not a picture";
    std::ofstream("empty.xml");
    std::ofstream("cut.xml") << "<Level version=\"1.3.0\"><World><Body>";
    // A level PNG file whose level the world cannot hold: more shapes than it has room for.
    std::string huge = "<Level version=\"1.3.0\"><World>";
    for (int i = 0; i < b2_maxProxies + 1; ++i)
        huge += "<Body><Shape/></Body>";
    huge += "</World></Level>";
    ASSERT_TRUE(pindle::WriteLevelPng("huge.png", huge,
                                      std::vector<uint8_t>(pindle::kLevelPngWidth * pindle::kLevelPngHeight * 4, 255)));
    const b2Vec2 ball = Ball(*editor);
    editor->GetPhysicsTask()->AddCollectable(b2Vec2(1, 1));
    ASSERT_EQ(States(*editor), 2u);
    // The editor's line names the file; a picture that cannot be decoded has the picture
    // reader's line too, with the decoder's reason.
    struct SCase
    {
        const char* file;
        const char* why;
        int lines;
    };
    const SCase cases[] = {
        {"missing.xml", "there is no such file", 1},
        {"empty.xml", "it holds no level", 1},
        {"cut.xml", "it is cut short or is no level", 1},
        {"broken.png", "it is no picture this game can read", 2},
        {"missing.png", "it is no picture this game can read", 2},
        {"huge.png", "its level has more than", 1},
        {"x.txt", "it is no level file", 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.file);
        log.listener.lines.clear();
        EXPECT_FALSE(editor->LoadLevel(c.file));
        EXPECT_EQ(editor->GetLoadRefusal().rfind(c.why, 0), 0u) << editor->GetLoadRefusal();
        EXPECT_EQ(editor->GetLevelFileName(), "mine.xml");
        EXPECT_TRUE(editor->IsLevelFileLoaded());
        EXPECT_EQ(Bodies(*editor), 2u);
        EXPECT_EQ(editor->GetPhysicsTask()->GetCollectables().size(), 2u) << "the added star stays";
        EXPECT_EQ(Ball(*editor).x, ball.x);
        EXPECT_EQ(States(*editor), 2u) << "the undo history stays";
        EXPECT_EQ(CountLines(log, c.file), c.lines) << ::testing::PrintToString(Complaints(log));
    }
    // A level file loads as before: its own level and a new history.
    EXPECT_TRUE(editor->LoadLevel("mine.png"));
    EXPECT_EQ(editor->GetLoadRefusal(), "");
    EXPECT_EQ(editor->GetLevelFileName(), "mine.png");
    EXPECT_EQ(editor->GetPhysicsTask()->GetCollectables().size(), 1u);
    EXPECT_EQ(States(*editor), 1u);
}

// The editor's first load (no level open yet) still opens on a file that gives none.
TEST_F(LevelEditorTest, AFirstLoadThatGivesNoLevelOpensAnEmptyEditor)
{
    for (const char* file : {"missing.xml", "x.txt", "missing.png"}) {
        SCOPED_TRACE(file);
        std::unique_ptr<CLevelEditor> editor = Open(file);
        EXPECT_FALSE(editor->IsLevelFileLoaded());
        EXPECT_EQ(editor->GetLevelFileName(), file);
        EXPECT_EQ(States(*editor), 1u);
    }
}

TEST_F(LevelEditorTest, TestPlayRunsFromASnapshotThatStopRestores)
{
    std::unique_ptr<CLevelEditor> editor = Open("mine.xml");
    EXPECT_TRUE(pindle::IsGlobalEditorMode());
    const b2Vec2 ball = Ball(*editor);
    const std::size_t bodies = Bodies(*editor);

    editor->GetCommandSet()->Play();
    EXPECT_FALSE(editor->IsEditing());
    EXPECT_FALSE(pindle::IsGlobalEditorMode());
    pindle::CPindleGameplay* gameplay = editor->GetGameplay();
    ASSERT_NE(gameplay, nullptr);
    EXPECT_EQ(gameplay->GetPhysicsTask(), editor->GetPhysicsTask());
    EXPECT_EQ(CountLines(log, "RecheckBallPosition"), 0) << "the level has its one ball";

    editor->GetCommandSet()->Play();
    EXPECT_EQ(editor->GetGameplay(), gameplay) << "a second Play changes nothing";

    Run(*editor, 30);
    EXPECT_GT(Ball(*editor).y, ball.y + 0.1f) << "the ball falls";
    Stroke(*editor, Square(100, 100, 120));
    EXPECT_GT(Bodies(*editor), bodies) << "the stroke became a body";

    editor->GetCommandSet()->Stop();
    EXPECT_TRUE(editor->IsEditing());
    EXPECT_EQ(editor->GetGameplay(), nullptr);
    EXPECT_EQ(Bodies(*editor), bodies);
    EXPECT_NEAR(Ball(*editor).x, ball.x, 1e-4f);
    EXPECT_NEAR(Ball(*editor).y, ball.y, 1e-4f);
    EXPECT_TRUE(pindle::IsGlobalEditorMode());
}

TEST_F(LevelEditorTest, TestPlayDrawsInTheEditorsColourAndStopKeepsIt)
{
    std::unique_ptr<CLevelEditor> editor = Open("mine.xml");
    pindle::CMouseCursor* cursor = pindle::CMouseCursor::GetSingleton();
    // Three colours in a row, so a test play's own random pick cannot match them all by chance.
    for (int turn = 0; turn < 3; ++turn) {
        editor->OnMouseButtonDown(8);  // the wheel: the editor's next colour
        const pindle::CMouseController::Color chosen = editor->GetMouseController()->GetDrawingColor();
        ASSERT_EQ(chosen, cursor->GetColor()) << turn;

        editor->GetCommandSet()->Play();
        ASSERT_NE(editor->GetGameplay(), nullptr);
        Run(*editor, 3);
        EXPECT_EQ(chosen, editor->GetGameplay()->GetMouseController()->GetDrawingColor()) << turn;
        EXPECT_EQ(chosen, cursor->GetColor()) << turn << ": the pencil changed colour at Play";
        editor->ProcessCommand("Reset()");
        Run(*editor, 3);
        EXPECT_EQ(chosen, editor->GetGameplay()->GetMouseController()->GetDrawingColor()) << turn;

        editor->GetCommandSet()->Stop();
        EXPECT_EQ(chosen, editor->GetMouseController()->GetDrawingColor()) << turn;
        EXPECT_EQ(chosen, cursor->GetColor()) << turn << ": the pencil changed colour at Stop";
    }
}

TEST_F(LevelEditorTest, PlayWithoutABallSaysSoOnceAndEditingCountsNone)
{
    std::unique_ptr<CLevelEditor> editor = Open("data/editor/empty_level.xml");
    EXPECT_TRUE(editor->IsLevelFileLoaded());
    EXPECT_EQ(Bodies(*editor), 0u);
    EXPECT_TRUE(Complaints(log).empty()) << "a level being built may have no ball";
    editor->ToggleSimulation();
    EXPECT_EQ(Complaints(log).size(), 1u);
    EXPECT_EQ(CountLines(log, "couldn't find any reference to the ball"), 1);
    Run(*editor, 5);
    editor->ToggleSimulation();
    EXPECT_EQ(Complaints(log).size(), 1u);
}

TEST_F(LevelEditorTest, ResetRestartsTheSimulationAndDoesNothingWhileEditing)
{
    std::unique_ptr<CLevelEditor> editor = Open("mine.xml");
    const b2Vec2 ball = Ball(*editor);
    editor->ProcessCommand("Reset()");
    EXPECT_TRUE(editor->IsEditing());
    EXPECT_EQ(States(*editor), 1u);
    EXPECT_EQ(Ball(*editor).y, ball.y);

    editor->ToggleSimulation();
    Run(*editor, 30);
    ASSERT_GT(Ball(*editor).y, ball.y + 0.1f);
    editor->ProcessCommand("Reset()");
    EXPECT_FALSE(editor->IsEditing()) << "the simulation goes on";
    EXPECT_NEAR(Ball(*editor).y, ball.y, 1e-4f);
    Run(*editor, 30);
    EXPECT_GT(Ball(*editor).y, ball.y + 0.1f) << "and runs again from the start";
}

TEST_F(LevelEditorTest, UndoAndRedoReloadTheHistoryAndDoNothingWhileSimulating)
{
    std::unique_ptr<CLevelEditor> editor = Open("mine.xml");
    editor->AddCollectable();
    editor->AddCollectable();
    ASSERT_EQ(editor->GetPhysicsTask()->GetCollectables().size(), 3u);
    editor->Undo();
    EXPECT_EQ(editor->GetPhysicsTask()->GetCollectables().size(), 2u);
    editor->Undo();
    EXPECT_EQ(editor->GetPhysicsTask()->GetCollectables().size(), 1u);
    editor->Redo();
    EXPECT_EQ(editor->GetPhysicsTask()->GetCollectables().size(), 2u);

    editor->ToggleSimulation();
    const std::size_t undo = editor->GetUndoQueue()->GetUndoList().size();
    const std::size_t redo = editor->GetUndoQueue()->GetRedoList().size();
    editor->Undo();
    editor->Redo();
    EXPECT_EQ(editor->GetUndoQueue()->GetUndoList().size(), undo);
    EXPECT_EQ(editor->GetUndoQueue()->GetRedoList().size(), redo);
    EXPECT_EQ(editor->GetPhysicsTask()->GetCollectables().size(), 2u);
    editor->ToggleSimulation();
    editor->Undo();
    EXPECT_EQ(editor->GetPhysicsTask()->GetCollectables().size(), 1u) << "undo is back after the test run";
}

// Unsaved changes: against the last load or save, the whole document. A change undone is
// none; a stroke, a redo and a test run of a changed level are; a save or a load clears them,
// a refused load does not.
TEST_F(LevelEditorTest, UnsavedChangesCountAgainstTheLastLoadOrSave)
{
    editortest::WriteLevel("other.xml", b2Vec2(3, -4));
    std::unique_ptr<CLevelEditor> editor = Open("mine.xml");
    Run(*editor, 5);
    EXPECT_FALSE(editor->HasUnsavedChanges()) << "just loaded, updated while editing";
    editor->AddCollectable();
    EXPECT_TRUE(editor->HasUnsavedChanges());
    editor->Undo();
    EXPECT_FALSE(editor->HasUnsavedChanges()) << "undone back to the loaded level";
    editor->Redo();
    EXPECT_TRUE(editor->HasUnsavedChanges());
    editor->ToggleSimulation();
    Run(*editor, 30);
    EXPECT_TRUE(editor->HasUnsavedChanges()) << "a test run of the changed level";
    editor->ToggleSimulation();
    EXPECT_FALSE(editor->LoadLevel("missing.xml"));
    EXPECT_TRUE(editor->HasUnsavedChanges()) << "a refused load keeps the changed level";

    ASSERT_TRUE(editor->SaveLevel("saved.xml"));
    EXPECT_FALSE(editor->HasUnsavedChanges()) << "saved, metadata and all";
    editor->ToggleSimulation();
    Run(*editor, 30);
    EXPECT_FALSE(editor->HasUnsavedChanges()) << "a test run changes nothing";
    editor->ToggleSimulation();
    Run(*editor, 5);
    EXPECT_FALSE(editor->HasUnsavedChanges()) << "nor does its end";
    editor->Undo();
    EXPECT_TRUE(editor->HasUnsavedChanges()) << "undone past the save";
    editor->Redo();
    EXPECT_FALSE(editor->HasUnsavedChanges());

    Stroke(*editor, Square(300, 200, 60));
    EXPECT_TRUE(editor->HasUnsavedChanges()) << "a drawn shape";
    ASSERT_TRUE(editor->LoadLevel("other.xml"));
    EXPECT_FALSE(editor->HasUnsavedChanges()) << "another level loaded";
}

TEST_F(LevelEditorTest, WithoutAColourFileEveryColourIsOpaqueBlack)
{
    std::filesystem::remove("data/editor/editor_colors.xml");
    std::unique_ptr<CLevelEditor> editor = Open("mine.xml");
    const pindle::CMouseController::Color black(0, 0, 0, 255);
    EXPECT_EQ(editor->GetMouseController()->GetDrawingColor(), black);
    for (int button : {8, 16}) {
        editor->GetMouseController()->SetDrawingColor(pindle::CMouseController::Color(9, 9, 9, 9));
        editor->OnMouseButtonDown(button);
        EXPECT_EQ(editor->GetMouseController()->GetDrawingColor(), black) << button;
    }
    editor->ProcessCommand("NextDrawingColor()");
    EXPECT_EQ(editor->GetMouseController()->GetDrawingColor(), black);
}

TEST_F(LevelEditorTest, AddOnDragAddsNothingWhileTheMouseIsBusy)
{
    std::unique_ptr<CLevelEditor> editor = Open("data/editor/empty_level.xml");
    pindle::ILevelEditorCommandSet* commands = editor->GetCommandSet();
    editor->OnMouseMove(Vec2f(300, 300));
    editor->OnMouseButtonDown(kLeft);
    editor->OnMouseMove(Vec2f(320, 310));
    ASSERT_TRUE(editor->GetMouseController()->IsBusy());
    commands->AddBallOnDrag(10, 10);
    commands->AddCollectableOnDrag(10, 10);
    commands->AddWallPinOnDrag(10, 10, 1);
    EXPECT_EQ(editor->GetPhysicsTask()->FindBall(), nullptr);
    EXPECT_TRUE(editor->GetPhysicsTask()->GetCollectables().empty());
    EXPECT_TRUE(editor->GetPhysicsTask()->GetWallPins().empty());
    EXPECT_EQ(CountLines(log, "AddBallOnDrag(10, 10) - called!"), 1);
    editor->OnMouseButtonUp(kLeft);

    editor->OnMouseMove(Vec2f(512, 200));
    commands->AddBallOnDrag(10, 10);
    ASSERT_NE(editor->GetPhysicsTask()->FindBall(), nullptr) << "at the mouse point, not at (10, 10)";
    EXPECT_NEAR(pindle::CCamera::GetSingleton()->PhysicsToPixels(Ball(*editor)).y, 200, 2);
    EXPECT_TRUE(editor->GetEditorMouseController()->IsDraggingOne()) << "the new ball hangs on the mouse";
    editor->OnMouseButtonUp(kLeft);
}

// A ground stroke, then the ball and a star each dragged from the toolbar (a long drag and a
// quick one): three steps of the history, and each undo or redo takes back or brings back
// exactly one of them (the objects' additions used to push a state of their own, left where
// the drag began, under the toolbar: an undo that changed nothing to be seen).
TEST_F(LevelEditorTest, EachPlacementIsOneStepOfTheUndoHistory)
{
    std::unique_ptr<CLevelEditor> editor = Open("data/editor/empty_level.xml");
    pindle::ILevelEditorCommandSet* commands = editor->GetCommandSet();
    pindle::CPhysicsTask* task = editor->GetPhysicsTask();
    ASSERT_EQ(States(*editor), 1u);
    Stroke(*editor, {Vec2f(200, 500), Vec2f(400, 505), Vec2f(600, 510), Vec2f(800, 515)});
    const std::size_t ground = Bodies(*editor);
    ASSERT_GE(ground, 1u);
    ASSERT_EQ(States(*editor), 2u);

    // The ball: a long drag from where it was added.
    editor->OnMouseMove(Vec2f(300, 700));
    commands->AddBallOnDrag(300, 700);
    for (int i = 1; i <= 10; ++i)
        editor->OnMouseMove(Vec2f(300, 700 - 40.0f * float(i)));
    editor->OnMouseButtonUp(kLeft);
    ASSERT_NE(task->FindBall(), nullptr);
    EXPECT_EQ(States(*editor), 3u);
    // The star: a quick drag, added where the pointer already is, released at once.
    editor->OnMouseMove(Vec2f(600, 300));
    commands->AddCollectableOnDrag(600, 300);
    editor->OnMouseButtonUp(kLeft);
    ASSERT_EQ(task->GetCollectables().size(), 1u);
    EXPECT_EQ(States(*editor), 4u);

    editor->Undo();
    EXPECT_TRUE(task->GetCollectables().empty()) << "the first undo takes the star";
    EXPECT_NE(task->FindBall(), nullptr);
    editor->Undo();
    EXPECT_EQ(task->FindBall(), nullptr) << "the second the ball";
    EXPECT_EQ(Bodies(*editor), ground);
    editor->Redo();
    EXPECT_NE(task->FindBall(), nullptr) << "the first redo brings the ball back";
    EXPECT_NEAR(pindle::CCamera::GetSingleton()->PhysicsToPixels(Ball(*editor)).y, 300, 2) << "where it was dropped";
    EXPECT_TRUE(task->GetCollectables().empty());
    editor->Redo();
    EXPECT_EQ(task->GetCollectables().size(), 1u);
}

TEST_F(LevelEditorTest, SavingFillsTheMetadata)
{
    std::unique_ptr<CLevelEditor> editor = Open("mine.xml");
    ASSERT_TRUE(editor->SaveLevel("meta.xml"));
    const pindle::CLevelMetaData& meta = editor->GetPhysicsTask()->GetLevelMetaData();
    EXPECT_EQ(meta.uid, pindle::GetInstallationId());
    EXPECT_FALSE(meta.uid.empty());
    EXPECT_EQ(meta.author, "") << "nobody logged in";
    EXPECT_EQ(meta.gameVersion, pindle::integrity::kBuildVersion);
    EXPECT_TRUE(std::regex_match(meta.dateCreated, std::regex("[A-Z][a-z]{2},[A-Z][a-z]{2} [0-9]{2},[0-9]{2}:[0-9]{2} (AM|PM)")))
        << meta.dateCreated;
    const std::string text = ReadFile("meta.xml");
    EXPECT_TRUE(std::regex_search(text, std::regex("<GameVersion>\\s*" + std::string(pindle::integrity::kBuildVersion) +
                                                   "\\s*</GameVersion>")));
    EXPECT_TRUE(std::regex_search(text, std::regex("<UID>\\s*" + meta.uid + "\\s*</UID>")));

    // The C locale's names whatever the player's language.
    std::tm day = {};
    day.tm_year = 126;
    day.tm_mon = 0;
    day.tm_mday = 5;
    day.tm_hour = 13;
    day.tm_min = 7;
    day.tm_isdst = -1;
    EXPECT_EQ(pindle::FormatLevelDate(std::mktime(&day)), "Mon,Jan 05,01:07 PM");
}

TEST_F(LevelEditorTest, UploadWritesATemporaryLevelFileAndAsksForTheLoginFirst)
{
    std::unique_ptr<CLevelEditor> editor = Open("mine.xml");
    const std::string path = editor->UploadLevel();
    ASSERT_FALSE(path.empty());
    const std::filesystem::path file(path);
    EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex("pindle-" + std::to_string(::getpid()) + "-[A-Za-z0-9]{8}qzl\\.png"))) << path;
    EXPECT_EQ(file.parent_path(), std::filesystem::path(vosk::GetTempFilePath("x")).parent_path());
    EXPECT_FALSE(pindle::ReadLevelPngXml(path).empty());
    EXPECT_EQ(editor->GetLevelFileName(), "mine.xml") << "the name stays";
    EXPECT_EQ(folder.GameLines(), std::vector<std::string>{"OpenPopUp(\"popup_login\")"});
    std::filesystem::remove(file);
}

}  // namespace

namespace {

// The editor zoomed out through its camera: screen points go to level pixels and back,
// and a box drawn through the screen lands, body and picture, where the pointer drew it.
TEST_F(LevelEditorTest, StrokesDrawnThroughTheZoomedEditorCameraLandUnderThePointer)
{
    std::unique_ptr<CLevelEditor> editor = Open("data/editor/empty_level.xml");
    Run(*editor, 60);
    pindle::CCamera* camera = pindle::CCamera::GetSingleton();
    ASSERT_NEAR(camera->GetZoom(), 0.86f, 1e-4f);
    ASSERT_NEAR(camera->GetOffset().y, 326.0f, 1e-3f);

    // Screen of a level pixel through the transformer (a rectangle's centre).
    auto toScreen = [camera](const Vec2f& p) {
        const vosk::CTransformedRect r =
            camera->GetTransformer()->TransformRect(vosk::CRect<float>(p.x - 5, p.y - 5, 10, 10), 0);
        return Vec2f(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    };
    for (const Vec2f& s : {Vec2f(0, 0), Vec2f(588, 357), Vec2f(1023, 767), Vec2f(120, 650)}) {
        const Vec2f back = toScreen(camera->ScreenToWorld(pindle::CCamera::Vec2i(int(s.x), int(s.y))));
        EXPECT_NEAR(back.x, s.x, 0.01f);
        EXPECT_NEAR(back.y, s.y, 0.01f);
    }

    // A square drawn on the screen from (588, 357) to (657, 426), as the editor task hands
    // the pointer on.
    std::vector<Vec2f> level;
    for (const Vec2f& s : Square(588, 357, 69))
        level.push_back(camera->ScreenToWorld(pindle::CCamera::Vec2i(int(s.x), int(s.y))));
    Stroke(*editor, level);
    Run(*editor, 5);
    b2Body* box = nullptr;
    for (b2Body* body : editor->GetPhysicsTask()->GetAllBodies())
        if (body->GetUserData())
            box = body;
    ASSERT_NE(box, nullptr);
    const Vec2f middle = toScreen(camera->PhysicsToPixelsFloat(box->GetCenterPosition()));
    EXPECT_NEAR(middle.x, 588 + 34.5f, 3);
    EXPECT_NEAR(middle.y, 357 + 34.5f, 3);
    const pindle::CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(box);
    ASSERT_NE(bridge, nullptr);
    ASSERT_FALSE(bridge->GetSprites().empty());
    const pindle::CSpriteHandle& picture = bridge->GetSprites().front();
    const vosk::CRect<int> rect = picture->GetRect();
    const vosk::CTransformedRect shown = camera->GetTransformer()->TransformRect(
        vosk::CRect<float>(float(rect.x), float(rect.y), float(rect.w), float(rect.h)), 0);
    EXPECT_NEAR(shown.x + shown.w * 0.5f, 588 + 34.5f, 4);
    EXPECT_NEAR(shown.y + shown.h * 0.5f, 357 + 34.5f, 4);
}

}  // namespace

}  // namespace level_editor_test
