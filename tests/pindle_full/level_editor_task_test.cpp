// The level editor task: its console commands and their error texts, the string commands
// matched exactly, the variables applied after every line, the save without a dialog that
// never overwrites a shipped file or one that gave no level, the swap to level play with the
// file quoted, a second Start, and the manager deleting the task inside its own update.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor_test_support.h"
#include "pindle_full/ceditormousecontroller.h"
#include "pindle_full/cleveleditor.h"
#include "pindle_full/cleveleditortask.h"
#include "pindle_full/collectable.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlemanagertask.h"
#include "pindle_full/cundoqueue.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/subtasktable.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consoleparams.h"

namespace level_editor_task_test {

namespace {

using editortest::Complaints;
using editortest::ReadFile;
using pindle::CLevelEditor;
using pindle::CLevelEditorTask;
typedef vosk::CColor<unsigned char> Color;

// Every test gets a fresh fixture with one writable level, "mine/ramp.xml", which holds a single
// star. The tests send command lines to a task made by Start and then read the result back through
// the static helpers, from the editor, its mouse controller or the recorded log.
class LevelEditorTaskTest : public ::testing::Test
{
protected:
    LevelEditorTaskTest()
    {
        // The options come first, since the test of the string commands reads the debug options
        // through the singleton.
        pindle::CGlobalOptions::Create();
        std::filesystem::create_directories("mine");
        editortest::WriteLevel("mine/ramp.xml");
        // Whatever the setup itself logged is dropped, so a test's complaint count covers only its
        // own commands.
        log.listener.lines.clear();
    }

    // The caller owns the task. Letting the pointer go or assigning another one ends it.
    static std::unique_ptr<CLevelEditorTask> Start(const std::string& file)
    {
        return editortest::StartEditorTask(file);
    }
    // Only for a task that has an editor: GetEditor() is null after Stop(), and this helper
    // dereferences it unchecked, as do Colour and Stars, which go through it.
    static CLevelEditor& Editor(CLevelEditorTask& task) { return *task.GetEditor(); }
    static vosk::CConsole& Console(CLevelEditorTask& task) { return *task.GetConsole(); }
    static Color Colour(CLevelEditorTask& task) { return Editor(task).GetMouseController()->GetDrawingColor(); }
    static std::size_t Stars(CLevelEditorTask& task) { return Editor(task).GetPhysicsTask()->GetCollectables().size(); }

    // Members are built in this order before the constructor body runs, and destroyed in reverse.
    // The relative paths used in the body therefore come after the folder object exists, and the
    // log goes away first.
    editortest::CEditorFolder folder;
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{100000};
    logtest::CRecordedLog log;
};

// The first argument is blue and the third red, while the table lists r, g, b. Numbers lose their
// fraction and keep the low byte: 300 is 256 + 44 and gives blue 44, -1 gives green 255, 2.9 gives
// red 2. A string or an absent argument counts as 0.
TEST_F(LevelEditorTaskTest, SetDrawingColorTakesBlueGreenRedLowBytes)
{
    std::unique_ptr<CLevelEditorTask> task = Start("mine/ramp.xml");
    struct SCase
    {
        const char* line;
        int r, g, b;
    };
    const SCase cases[] = {
        {"SetDrawingColor(255, 0, 0)", 0, 0, 255},
        {"SetDrawingColor(300, -1, 2.9)", 2, 255, 44},
        {"SetDrawingColor(1, \"x\")", 0, 0, 1},
        {"SetDrawingColor()", 0, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.line);
        // A starting colour that no case expects, so a channel the command failed to write would
        // show up as 7.
        Editor(*task).GetMouseController()->SetDrawingColor(Color(7, 7, 7, 7));
        task->ExecuteCommand(c.line);
        const Color colour = Colour(*task);
        EXPECT_EQ(colour.GetR(), c.r);
        EXPECT_EQ(colour.GetG(), c.g);
        EXPECT_EQ(colour.GetB(), c.b);
        // An empty answer means the console accepted the line. It has to hold for the short
        // argument lists too.
        EXPECT_EQ(Console(*task).Execute(c.line), "");
    }
    Editor(*task).GetMouseController()->SetDrawingColor(Color(7, 7, 7, 7));
    // Without brackets the name is answered with an error, whereas empty brackets, as in the last
    // case above, are a valid call that sets black.
    EXPECT_EQ(Console(*task).Execute("SetDrawingColor"), "Error: parameters required (r, g, b)");
    task->ExecuteCommand("SetDrawingColor");
    EXPECT_EQ(Colour(*task), Color(7, 7, 7, 7)) << "the bare name changes nothing";
}

TEST_F(LevelEditorTaskTest, ConsoleCommandsAnswerTheirErrorTexts)
{
    std::unique_ptr<CLevelEditorTask> task = Start("mine/ramp.xml");
    vosk::CConsole& console = Console(*task);
    // A number in place of the file name gets the same answer as no parameter at all.
    EXPECT_EQ(console.Execute("LoadBrushFromFile(3)"), "Error: LoadBrushFromFile( file ) - at least one parameter required.");
    EXPECT_EQ(console.Execute("LoadBrushFromFile"), "Error: LoadBrushFromFile( file ) - at least one parameter required.");
    EXPECT_EQ(console.Execute("ImportObject"), "Error: ImportObject() - parameters required ( file )");
    EXPECT_EQ(console.Execute("ExportObject"), "Error: ExportObject() - parameters required ( file )");
    EXPECT_EQ(console.Execute("SetMovingTool"), "Error: SetMovingTool() - parameters required ( bool )");

    // Missing objects or brushes: one line at most, nothing made.
    const std::size_t bodies = Editor(*task).GetPhysicsTask()->GetAllBodies().size();
    // Bodies and undo states are counted beforehand, so an import that finds nothing can be shown
    // to leave both the level and the history alone.
    const std::size_t states = Editor(*task).GetUndoQueue()->GetUndoList().size();
    log.listener.lines.clear();
    task->ExecuteCommand("ImportObject()");
    EXPECT_LE(Complaints(log).size(), 1u);
    EXPECT_EQ(Editor(*task).GetPhysicsTask()->GetAllBodies().size(), bodies);
    EXPECT_EQ(Editor(*task).GetUndoQueue()->GetUndoList().size(), states)
        << "the import's snapshot, of the same level, is no step of the history";
    log.listener.lines.clear();
    task->ExecuteCommand("LoadBrushFromFile(\"data/nothing.xml\")");
    EXPECT_LE(Complaints(log).size(), 1u);

    struct SCase
    {
        const char* line;
        bool on;
    };
    // The expected states alternate, so from the second case on a command that did nothing would
    // fail. Any of the non-zero numbers here switches the tool on; 0 and a string switch it off.
    for (const SCase& c : {SCase{"SetMovingTool(2)", true}, SCase{"SetMovingTool(\"x\")", false},
                           SCase{"SetMovingTool(1)", true}, SCase{"SetMovingTool(0)", false}}) {
        SCOPED_TRACE(c.line);
        // Sent straight to the console and not through the task, because a task line applies the
        // variables afterwards and would overwrite the tool just set.
        console.Execute(c.line);
        EXPECT_EQ(Editor(*task).IsMovingToolSelected(), c.on);
        EXPECT_EQ(Editor(*task).GetEditorMouseController()->IsMovingMode(), c.on);
    }
    // As a task line the variables follow, and the drawing toolbar hands its own tool (draw)
    // to the editor again.
    task->ExecuteCommand("SetMovingTool(1)");
    EXPECT_FALSE(Editor(*task).IsMovingToolSelected());

    task->ExecuteCommand("SaveSnapshotToPng()");
    EXPECT_TRUE(std::filesystem::exists("temp/temp_shot.png"));
}

TEST_F(LevelEditorTaskTest, StringCommandsMatchExactlyAndTheVariablesApplyAfterEveryLine)
{
    std::unique_ptr<CLevelEditorTask> task = Start("mine/ramp.xml");
    task->ExecuteCommand("AddCollectable()");
    // One star from the file and one added. The undo and redo counts below all start from this 2,
    // hence the assertion that ends the test.
    ASSERT_EQ(Stars(*task), 2u);
    task->ExecuteCommand("Undo( )");
    EXPECT_EQ(Stars(*task), 2u) << "a blank makes it no string command";
    task->ExecuteCommand("undo()");
    EXPECT_EQ(Stars(*task), 2u);
    task->ExecuteCommand("Undo()");
    EXPECT_EQ(Stars(*task), 1u);
    task->ExecuteCommand("Redo()");
    EXPECT_EQ(Stars(*task), 2u);

    // The palette: eleven colours, alpha 0.
    std::set<unsigned int> seen;
    // Eleven entries with two of them doubled leave 9 distinct colours. If each entry is equally
    // likely, one that occurs once is missed by all 200 draws with a chance of (10/11)^200, about
    // 5 in a billion.
    for (int i = 0; i < 200; ++i) {
        task->ExecuteCommand("RandomDrawingColor()");
        const Color c = Colour(*task);
        EXPECT_EQ(c.GetA(), 0);
        // Packs the channels as 0xRRGGBB, so one number stands for one colour; 55, 68, 223 becomes
        // 0x3744DF. Alpha is checked separately and left out.
        seen.insert(c.GetR() << 16 | c.GetG() << 8 | c.GetB());
    }
    EXPECT_EQ(seen.size(), 9u) << "two entries come twice";
    EXPECT_EQ(seen.count(55u << 16 | 68u << 8 | 223u), 1u);

    // The earlier value is remembered and the check is for a change, so the test does not depend
    // on the option's default.
    const bool wire = pindle::CGlobalOptions::GetSingleton()->debug->physicsShowWireframeCollisions;
    task->ExecuteCommand("TogglePhysicsCollisions()");
    EXPECT_NE(pindle::CGlobalOptions::GetSingleton()->debug->physicsShowWireframeCollisions, wire);

    pindle::CMouseController* controller = Editor(*task).GetMouseController();
    task->ExecuteCommand("ToggleDrawingStatic()");
    EXPECT_TRUE(controller->IsDrawingStatic());
    task->ExecuteCommand("ToggleDrawingToBackground()");
    EXPECT_TRUE(Editor(*task).GetEditorMouseController()->IsDrawToBackground());
    task->ExecuteCommand("drawingRope = 1");
    EXPECT_TRUE(controller->IsRopeMode());
    // Turns the rope off behind the console's back while the variable drawingRope still holds 1.
    // The next line has nothing to do with ropes, yet it must bring the mode back.
    controller->SetRopeMode(false);
    task->ExecuteCommand("NextDrawingColor()");
    EXPECT_TRUE(controller->IsRopeMode()) << "the variables are applied after every line";
    task->ExecuteCommand("movingObjects = 1");
    EXPECT_TRUE(Editor(*task).GetEditorMouseController()->IsMovingMode());
    task->ExecuteCommand("movingObjects = 0");
    EXPECT_FALSE(Editor(*task).GetEditorMouseController()->IsMovingMode());

    // Escape during the test run only stops it.
    task->ExecuteCommand("ToggleSimulation()");
    EXPECT_FALSE(Editor(*task).IsEditing());
    task->ExecuteCommand("EscPressed()");
    EXPECT_TRUE(Editor(*task).IsEditing());
}

TEST_F(LevelEditorTaskTest, SaveWithoutDialogWritesOnlyTheLevelFileThatLoaded)
{
    std::unique_ptr<CLevelEditorTask> task = Start("mine/ramp.xml");
    task->ExecuteCommand("AddCollectable()");
    log.listener.lines.clear();
    task->ExecuteCommand("SaveToFileWithoutDialog()");
    EXPECT_TRUE(Complaints(log).empty());
    EXPECT_NE(ReadFile("mine/ramp.xml").find("<UID>"), std::string::npos);
    {
        // A second task reads the file from disk, so the 2 stars prove what was written and not
        // merely what the first editor holds in memory.
        std::unique_ptr<CLevelEditorTask> again = Start("mine/ramp.xml");
        EXPECT_EQ(Stars(*again), 2u);
    }

    std::ofstream("mine/refused.png") << "not a level";
    struct SCase
    {
        const char* file;
        bool exists;
    };
    // The shipped level appears under two spellings, so a "./" in front must not get past the
    // refusal. The flag says whether the file is there after the save: a refused save neither
    // creates a file nor removes one.
    for (const SCase& c : {SCase{"data/editor/empty_level.xml", true}, SCase{"./data/editor/empty_level.xml", true},
                           SCase{"mine/refused.png", true}, SCase{"mine/other.txt", false},
                           SCase{"mine/missing.xml", false}, SCase{"", false}}) {
        SCOPED_TRACE(c.file);
        const std::string before = ReadFile(c.file);
        std::unique_ptr<CLevelEditorTask> other = Start(c.file);
        // Gives the editor a change to save, so a save that went through would alter the file's
        // text.
        other->ExecuteCommand("AddCollectable()");
        log.listener.lines.clear();
        other->ExecuteCommand("SaveToFileWithoutDialog()");
        // An assertion, because front() on the next line must not be called on an empty list.
        ASSERT_EQ(Complaints(log).size(), 1u);
        EXPECT_NE(Complaints(log).front().find(std::string("\"") + c.file + "\""), std::string::npos);
        EXPECT_EQ(std::filesystem::exists(c.file), c.exists);
        EXPECT_EQ(ReadFile(c.file), before) << "nothing written";
    }
}

TEST_F(LevelEditorTaskTest, SwapRunsTheQuotedLevelLineAfterTheEditorWentAndASecondStartReplaces)
{
    struct SCase
    {
        const char* file;
        const char* line;
    };
    const SCase cases[] = {
        {"mine/ramp.xml", "StartSubTask( Game, \"mine/ramp.xml\", 1 )"},
        {"", "StartSubTask( Game, \"\", 1 )"},
        {"mine/a;b).xml", "StartSubTask( Game, \"mine/a;b).xml\", 1 )"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.file);
        // The spy's lines are shared by all cases, so each one starts by emptying them.
        editortest::CGameSpy::Lines().clear();
        std::unique_ptr<CLevelEditorTask> task = Start(c.file);
        // The command only notes the request; the next Update() drops the editor and then runs the
        // line. A further Update() on the emptied task must not run it again.
        task->ExecuteCommand("SwapToBetweenEditorAndGame()");
        EXPECT_TRUE(editortest::CGameSpy::Lines().empty()) << "not before the update";
        task->Update();
        EXPECT_EQ(task->GetImpl(), nullptr);
        EXPECT_EQ(editortest::CGameSpy::Lines(), std::vector<std::string>{c.line});
        task->Update();
        EXPECT_EQ(editortest::CGameSpy::Lines().size(), 1u);
    }

    // A name no line can carry switches nothing.
    editortest::CGameSpy::Lines().clear();
    // The quotes inside this name would end the quoted argument early, so no start line can be
    // formed and the editor has to stay.
    std::unique_ptr<CLevelEditorTask> task = Start("mine/\"odd\".xml");
    task->ExecuteCommand("SwapToBetweenEditorAndGame()");
    log.listener.lines.clear();
    task->Update();
    EXPECT_NE(task->GetImpl(), nullptr);
    EXPECT_TRUE(editortest::CGameSpy::Lines().empty());
    EXPECT_LE(Complaints(log).size(), 2u);
    task->Update();
    EXPECT_TRUE(editortest::CGameSpy::Lines().empty()) << "the request is dropped";

    // A second Start replaces the editor.
    task = Start("mine/ramp.xml");
    task->ExecuteCommand("AddCollectable()");
    vosk::CConsoleParams params;
    params.AddString("data/editor/empty_level.xml");
    task->Start(&params);
    EXPECT_EQ(Editor(*task).GetLevelFileName(), "data/editor/empty_level.xml");
    // The empty level has no star, so 0 shows that neither the ramp's star nor the added one
    // survived the second Start.
    EXPECT_EQ(Stars(*task), 0u);
    task->Stop();
    EXPECT_EQ(task->GetEditor(), nullptr);
}

// The manager makes the editor for "Editor"; the swap line it runs deletes the editor task
// inside the task's own update.
TEST_F(LevelEditorTaskTest, TheManagerDeletesTheEditorTaskInItsOwnUpdate)
{
    // Takes the place of the level play task and records the file it was started with. The text
    // sits in a function's static because a local class cannot have static data members. It
    // remains empty if Start never ran and becomes "-" if Start came without parameters.
    struct CStub : vosk::CTask
    {
        bool Start(vosk::CConsoleParams* params) override
        {
            Started() = params && params->GetCount() ? params->GetString(0) : "-";
            return true;
        }
        void Update() override {}
        static std::string& Started()
        {
            static std::string started;
            return started;
        }
        static vosk::CTask* Make() { return new CStub; }
    };
    // The call hands back the creator that was registered before. It is kept and registered again
    // at the end, since the table outlives this test.
    const pindle::SubTaskCreator game = pindle::SetSubTaskCreator("Game", &CStub::Make);
    pindle::CPindleManagerTask* manager = editortest::StartInEditor("mine/ramp.xml");
    ASSERT_NE(manager, nullptr);
    auto* editor = dynamic_cast<CLevelEditorTask*>(manager->GetSubTask());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetEditor()->GetLevelFileName(), "mine/ramp.xml");

    manager->ExecuteCommand("SwapToBetweenEditorAndGame()");
    // This deletes the task that editor points to, so that pointer must not be used from here on;
    // the checks below ask the manager for its current subtask instead.
    manager->Update();
    EXPECT_EQ(CStub::Started(), "mine/ramp.xml");
    EXPECT_NE(dynamic_cast<CStub*>(manager->GetSubTask()), nullptr);
    manager->Stop();
    delete manager;
    pindle::SetSubTaskCreator("Game", game);
}

}  // namespace

}  // namespace level_editor_task_test
