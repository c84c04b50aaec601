// The editor menu over the editor task, with a scripted file dialog: Escape opening and
// closing it (and opening a new one while the old slides away), the question before a changed
// level is dropped, clicks spent on the menu or a box, LOAD and SAVE waiting for the dialog's
// answer (cancelled: the menu stays), the chosen action on the next update and the menu gone
// 1.5 s after the closing began, QUIT leaving to the main menu after 1.4 s with the task
// deleted in its own update, the overlay steps, buttons that count nothing while the menu
// closes, and a documents folder that cannot be made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "editor_test_support.h"
#include "overlay_fade_test_support.h"
#include "pindle_full/ceditormenu.h"
#include "pindle_full/cmousecontroller.h"
#include "pindle_full/cleveleditor.h"
#include "pindle_full/cleveleditortask.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlemanagertask.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/subtasktable.h"
#include "pindle_full/ui/cmainmenuwidget.h"
#include "vosk/gfx/sprite.h"
#include "vosk/input/mouse.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/files/userfolders.h"

namespace {

using pindle::CEditorMenu;
using pindle::CLevelEditorTask;

// Answers at once with the scripted path, or holds the answer until Answer or Cancel.
class CScriptedDialogs : public pindle::ILevelDialogProvider
{
public:
    bool ShowOpen(const std::string& where, const pindle::LevelDialogAnswer& answer) override
    {
        ++opens;
        return Show(where, answer);
    }
    bool ShowSave(const std::string& where, const pindle::LevelDialogAnswer& answer) override
    {
        ++saves;
        return Show(where, answer);
    }
    bool IsOpen() const override { return static_cast<bool>(held); }
    void Cancel() override { Answer(std::string()); }
    void Answer(const std::string& path)
    {
        pindle::LevelDialogAnswer answer;
        answer.swap(held);
        if (answer)
            answer(path);
    }

    std::string next;
    bool atOnce = true;
    int opens = 0;
    int saves = 0;
    std::string folder;

private:
    bool Show(const std::string& where, const pindle::LevelDialogAnswer& answer)
    {
        folder = where;
        if (atOnce)
            answer(next);
        else
            held = answer;
        return true;
    }
    pindle::LevelDialogAnswer held;
};

class LevelEditorMenuTest : public ::testing::Test
{
protected:
    LevelEditorMenuTest()
    {
        pindle::CGlobalOptions::Create();
        std::filesystem::create_directories("mine");
        editortest::WriteLevel("mine/ramp.xml");
        editortest::WriteLevel("mine/other.xml", b2Vec2(4, -5));
        pindle::SetLevelDialogProvider(&dialogs);
    }
    ~LevelEditorMenuTest() override
    {
        pindle::SetLevelDialogProvider(nullptr);
        delete pindle::CBlackFaderUpdator::GetExisting();
        vosk::ui::CDesktopWidget::Delete();
        vosk::CMouse::Delete();
    }

    static std::unique_ptr<CLevelEditorTask> Start(const std::string& file)
    {
        return editortest::StartEditorTask(file);
    }
    // Task updates every 18 ms for the time given.
    void Run(CLevelEditorTask& task, unsigned int ms)
    {
        for (unsigned int t = 0; t < ms; t += 18) {
            clock.Advance(18);
            task.Update();
        }
    }

    editortest::CEditorFolder folder;
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{100000};
    logtest::CRecordedLog log;
    CScriptedDialogs dialogs;
};

TEST_F(LevelEditorMenuTest, EscapeStopsTheTestThenOpensThenClosesTheMenu)
{
    std::unique_ptr<CLevelEditorTask> task = Start("mine/ramp.xml");
    task->ExecuteCommand("ToggleSimulation()");
    task->ExecuteCommand("EscPressed()");
    EXPECT_TRUE(task->GetEditor()->IsEditing());
    EXPECT_EQ(task->GetMenu(), nullptr);

    task->ExecuteCommand("EscPressed()");
    CEditorMenu* menu = task->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->GetWidget(), nullptr);
    EXPECT_EQ(menu->GetWidget()->GetName(), "mainmenu Window");
    EXPECT_NE(menu->GetWidget()->GetSaveButton(), nullptr);
    EXPECT_EQ(menu->GetOverlays().size(), 4u);
    for (const auto& overlay : menu->GetOverlays()) {
        ASSERT_FALSE(overlay.IsNull());
        EXPECT_EQ(overlay->GetAlpha(), 0);
        EXPECT_EQ(overlay->GetZ(), 26);
        EXPECT_FALSE(overlay->GetUseCamera());
    }
    for (int target : menu->GetTargets()) {
        EXPECT_GE(target, 0);
        EXPECT_LE(target, 96);
    }
    ASSERT_NE(menu->GetFader(), nullptr);
    EXPECT_EQ(menu->GetFader()->GetZ(), menu->GetWidget()->GetTopButtonDepth());

    // While the menu is open the editor hears no mouse and gets no update.
    const auto before = task->GetEditor()->GetMouseController()->GetMousePositionFloat();
    vosk::CMouse::GetSingleton()->OnMouseMove(333, 222);
    EXPECT_EQ(task->GetEditor()->GetMouseController()->GetMousePositionFloat().x, before.x);

    task->ExecuteCommand("EscPressed()");
    EXPECT_TRUE(menu->IsClosing());
    for (int target : menu->GetTargets())
        EXPECT_EQ(target, 0);
    Run(*task, 1490);
    EXPECT_EQ(task->GetMenu(), menu) << "still there up to 1500 ms";
    Run(*task, 40);
    EXPECT_EQ(task->GetMenu(), nullptr);
    EXPECT_EQ(vosk::ui::CDesktopWidget::GetSingleton()->FindChildByName("mainmenu Window"), nullptr);
    task->ExecuteCommand("EscPressed()");
    EXPECT_NE(task->GetMenu(), nullptr) << "a new menu";
}

TEST_F(LevelEditorMenuTest, TheOverlaysReachTheirTargetsInOneCycleAndTheFaderSettlesAt175)
{
    std::unique_ptr<CLevelEditorTask> task = Start("mine/ramp.xml");
    task->ExecuteCommand("EscPressed()");
    CEditorMenu* menu = task->GetMenu();
    ASSERT_NE(menu, nullptr);

    const std::vector<int> targets = menu->GetTargets();
    clock.Advance(17);
    task->Update();
    EXPECT_EQ(menu->GetStepCounter(), 0) << "17 ms are not enough";
    clock.Advance(1);
    task->Update();
    ASSERT_EQ(menu->GetStepCounter(), 1);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(menu->GetOverlays()[i]->GetAlpha(), targets[i] / 65) << i;
    EXPECT_EQ(menu->GetFader()->GetAlpha(), 1);
    for (int step = 1; step < 65; ++step) {
        clock.Advance(18);
        task->Update();
        if (step == 64)
            break;
        task->Update();  // a second update within the same 18 ms takes no step
    }
    EXPECT_EQ(menu->GetStepCounter(), 0);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(menu->GetOverlays()[i]->GetAlpha(), targets[i]) << i;
    Run(*task, 18 * 200);
    EXPECT_EQ(menu->GetFader()->GetAlpha(), 175);

    // Closing sends every overlay to 0: each one above 0 falls in every step.
    overlayfadetest::ExpectEveryImageFallsWhileClosing(
        menu->GetOverlayFade(), [&] { menu->StartClosing(); },
        [&] {
            clock.Advance(18);
            task->Update();
            ASSERT_EQ(task->GetMenu(), menu);
        });
}

TEST_F(LevelEditorMenuTest, LoadWaitsForTheDialogAndACancelLeavesTheMenuOpen)
{
    std::unique_ptr<CLevelEditorTask> task = Start("mine/ramp.xml");
    task->ExecuteCommand("EscPressed()");
    CEditorMenu* menu = task->GetMenu();
    ASSERT_NE(menu, nullptr);

    dialogs.atOnce = false;
    menu->OnLoadClicked();
    EXPECT_EQ(dialogs.opens, 1);
    EXPECT_TRUE(menu->IsDialogOpen());
    const std::string suffix = "My Levels/";
    ASSERT_GE(dialogs.folder.size(), suffix.size());
    EXPECT_EQ(dialogs.folder.substr(dialogs.folder.size() - suffix.size()), suffix);
    EXPECT_EQ(editortest::CountLines(log, "my documents: "), 1);
    menu->OnSaveClicked();
    menu->OnClearClicked();
    EXPECT_EQ(dialogs.saves, 0) << "no other button while the dialog is open";
    EXPECT_FALSE(menu->IsClosing());

    // Escape cancels the dialog, not the menu.
    task->ExecuteCommand("EscPressed()");
    EXPECT_FALSE(menu->IsDialogOpen());
    EXPECT_FALSE(menu->IsClosing());
    Run(*task, 2000);
    EXPECT_EQ(task->GetMenu(), menu);
    EXPECT_EQ(task->GetEditor()->GetLevelFileName(), "mine/ramp.xml");

    // A chosen file: loaded on the next update, the menu gone 1.5 s later.
    menu->OnLoadClicked();
    dialogs.Answer("mine/other.xml");
    EXPECT_TRUE(menu->IsClosing());
    EXPECT_EQ(task->GetEditor()->GetLevelFileName(), "mine/ramp.xml");
    task->Update();
    EXPECT_EQ(task->GetEditor()->GetLevelFileName(), "mine/other.xml");
    EXPECT_TRUE(task->GetEditor()->IsLevelFileLoaded());
    // Clicks while it slides out count nothing.
    menu->OnLoadClicked();
    menu->OnSaveClicked();
    menu->OnQuitClicked();
    EXPECT_EQ(dialogs.opens, 2);
    EXPECT_EQ(dialogs.saves, 0);
    Run(*task, 1530);
    EXPECT_EQ(task->GetMenu(), nullptr);
    EXPECT_EQ(task->GetEditor()->GetLevelFileName(), "mine/other.xml");
}

TEST_F(LevelEditorMenuTest, SaveWritesTheChosenFileOnTheNextUpdate)
{
    std::unique_ptr<CLevelEditorTask> task = Start("mine/ramp.xml");
    task->ExecuteCommand("EscPressed()");
    dialogs.next = "mine/kept.png";
    task->GetMenu()->OnSaveClicked();
    EXPECT_EQ(dialogs.saves, 1);
    EXPECT_FALSE(std::filesystem::exists("mine/kept.png"));
    task->Update();
    EXPECT_TRUE(std::filesystem::exists("mine/kept.png"));
    EXPECT_EQ(task->GetEditor()->GetLevelFileName(), "mine/kept.png");

    // A dialog answering "" (cancelled) writes nothing and leaves the next menu open.
    Run(*task, 1600);
    task->ExecuteCommand("EscPressed()");
    dialogs.next.clear();
    task->GetMenu()->OnSaveClicked();
    EXPECT_FALSE(task->GetMenu()->IsClosing());
}

TEST_F(LevelEditorMenuTest, ClearLoadsTheEmptyLevel)
{
    std::unique_ptr<CLevelEditorTask> task = Start("mine/ramp.xml");
    task->ExecuteCommand("EscPressed()");
    task->GetMenu()->OnClearClicked();
    task->Update();
    EXPECT_EQ(task->GetEditor()->GetLevelFileName(), "data/editor/empty_level.xml");
}

TEST_F(LevelEditorMenuTest, QuitLeavesToTheMainMenuAfter1400MsFromTheTasksOwnUpdate)
{
    struct CStub : vosk::CTask
    {
        bool Start(vosk::CConsoleParams*) override
        {
            ++Started();
            return true;
        }
        void Update() override {}
        static int& Started()
        {
            static int started = 0;
            return started;
        }
        static vosk::CTask* Make() { return new CStub; }
    };
    CStub::Started() = 0;
    const pindle::SubTaskCreator mainMenu = pindle::SetSubTaskCreator("Menu", &CStub::Make);
    pindle::CPindleManagerTask* manager = editortest::StartInEditor("mine/ramp.xml");
    ASSERT_NE(manager, nullptr);
    auto* editor = dynamic_cast<CLevelEditorTask*>(manager->GetSubTask());
    ASSERT_NE(editor, nullptr);

    manager->ExecuteCommand("EscPressed()");
    ASSERT_NE(editor->GetMenu(), nullptr);
    editor->GetMenu()->OnQuitClicked();
    EXPECT_NE(pindle::CBlackFaderUpdator::GetExisting(), nullptr) << "the fade to black runs";
    for (unsigned int t = 0; t < 1386; t += 18) {
        clock.Advance(18);
        manager->Update();
    }
    EXPECT_EQ(manager->GetSubTask(), editor);
    EXPECT_EQ(CStub::Started(), 0);
    clock.Advance(18);
    manager->Update();
    EXPECT_EQ(CStub::Started(), 1);
    EXPECT_NE(dynamic_cast<CStub*>(manager->GetSubTask()), nullptr);
    manager->Stop();
    delete manager;
    pindle::SetSubTaskCreator("Menu", mainMenu);
}

// A changed level is not dropped at one click: CLEAR, LOAD and QUIT TO MENU put the question
// and do nothing more; KEEP sends nothing, so the menu stays as it was and the next click
// asks again; the question's other answer ("DiscardChanges()") goes on with the action asked
// about. A stray answer, with nothing asked, does nothing.
TEST_F(LevelEditorMenuTest, AChangedLevelIsAskedAboutBeforeClearLoadAndQuit)
{
    struct SCase
    {
        const char* name;
        void (CEditorMenu::*click)();
        const char* choice;
    };
    const SCase cases[] = {{"clear", &CEditorMenu::OnClearClicked, "CLEAR"},
                           {"load", &CEditorMenu::OnLoadClicked, "LOAD"},
                           {"quit", &CEditorMenu::OnQuitClicked, "LEAVE"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CLevelEditorTask> task = Start("mine/ramp.xml");
        task->GetEditor()->AddCollectable();
        task->ExecuteCommand("EscPressed()");
        CEditorMenu* menu = task->GetMenu();
        ASSERT_NE(menu, nullptr);
        task->ExecuteCommand("DiscardChanges()");
        EXPECT_FALSE(menu->IsClosing()) << "nothing was asked";

        editortest::CGameSpy::Lines().clear();
        dialogs.atOnce = false;
        (menu->*c.click)();
        const std::string question = CEditorMenu::QuestionLine(c.choice).substr(std::string("Game::").size());
        EXPECT_EQ(folder.GameLines(), std::vector<std::string>{question});
        EXPECT_NE(question.find("\"Game::DiscardChanges()\""), std::string::npos);
        EXPECT_NE(question.find("\"KEEP\")"), std::string::npos) << "the kept level is the box's safe answer";
        EXPECT_TRUE(menu->IsAsking());
        EXPECT_FALSE(menu->IsClosing());
        EXPECT_EQ(dialogs.opens, 0);
        EXPECT_EQ(pindle::CBlackFaderUpdator::GetExisting(), nullptr) << "no fade to black";
        Run(*task, 100);
        EXPECT_EQ(task->GetEditor()->GetLevelFileName(), "mine/ramp.xml");
        EXPECT_EQ(task->GetEditor()->GetPhysicsTask()->GetCollectables().size(), 2u) << "the change is kept";

        // KEEP: nothing comes back; the next click asks again.
        editortest::CGameSpy::Lines().clear();
        (menu->*c.click)();
        EXPECT_EQ(folder.GameLines().size(), 1u);

        task->ExecuteCommand("DiscardChanges()");
        EXPECT_FALSE(menu->IsAsking());
        if (c.click == &CEditorMenu::OnLoadClicked) {
            EXPECT_EQ(dialogs.opens, 1) << "the file dialog opens now";
            EXPECT_FALSE(menu->IsClosing());
            dialogs.Answer("mine/other.xml");
        }
        EXPECT_TRUE(menu->IsClosing());
        EXPECT_EQ(menu->IsQuitting(), c.click == &CEditorMenu::OnQuitClicked);
        task->Update();
        if (c.click == &CEditorMenu::OnClearClicked) {
            EXPECT_EQ(task->GetEditor()->GetLevelFileName(), "data/editor/empty_level.xml");
        } else if (c.click == &CEditorMenu::OnLoadClicked) {
            EXPECT_EQ(task->GetEditor()->GetLevelFileName(), "mine/other.xml");
        }
        delete pindle::CBlackFaderUpdator::GetExisting();
        dialogs.opens = 0;
    }
}

// A level saved, unchanged or changed and undone goes at once: no question.
TEST_F(LevelEditorMenuTest, ASavedOrUnchangedLevelGoesWithoutAQuestion)
{
    std::unique_ptr<CLevelEditorTask> task = Start("mine/ramp.xml");
    task->GetEditor()->AddCollectable();
    task->GetEditor()->Undo();
    task->ExecuteCommand("EscPressed()");
    editortest::CGameSpy::Lines().clear();
    task->GetMenu()->OnClearClicked();
    EXPECT_TRUE(task->GetMenu()->IsClosing()) << "changed and undone";
    Run(*task, 1600);

    task->GetEditor()->AddCollectable();
    task->ExecuteCommand("EscPressed()");
    dialogs.next = "mine/kept.xml";
    task->GetMenu()->OnSaveClicked();
    task->Update();
    ASSERT_TRUE(std::filesystem::exists("mine/kept.xml"));
    Run(*task, 1600);
    task->ExecuteCommand("EscPressed()");
    task->GetMenu()->OnQuitClicked();
    EXPECT_TRUE(task->GetMenu()->IsQuitting()) << "saved";
    EXPECT_TRUE(folder.GameLines().empty());
}

// Once the menu begins to close the editor hears the mouse again and Escape opens a new menu
// at once (the old one's chosen action runs first); a menu leaving for the main menu keeps
// Escape.
TEST_F(LevelEditorMenuTest, TheEditorTakesEscapeAndTheMouseAsSoonAsItsMenuCloses)
{
    std::unique_ptr<CLevelEditorTask> task = Start("mine/ramp.xml");
    task->ExecuteCommand("EscPressed()");
    CEditorMenu* menu = task->GetMenu();
    ASSERT_NE(menu, nullptr);
    menu->OnCloseClicked();
    Run(*task, 100);
    ASSERT_EQ(task->GetMenu(), menu) << "still sliding away";
    vosk::CMouse::GetSingleton()->OnMouseMove(333, 222);
    const auto seen = task->GetEditor()->GetMouseController()->GetMousePositionFloat();
    vosk::CMouse::GetSingleton()->OnMouseMove(444, 111);
    EXPECT_NE(task->GetEditor()->GetMouseController()->GetMousePositionFloat().x, seen.x) << "moves reach the editor";

    task->ExecuteCommand("EscPressed()");
    CEditorMenu* second = task->GetMenu();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->IsClosing()) << "a new menu, open";
    ASSERT_NE(second->GetWidget(), nullptr);
    EXPECT_EQ(vosk::ui::CDesktopWidget::GetSingleton()->FindChildByName("mainmenu Window"), second->GetWidget())
        << "the old window went with its menu";

    // CLEAR chosen and Escape before the next update: the level is cleared all the same.
    second->OnClearClicked();
    task->ExecuteCommand("EscPressed()");
    EXPECT_EQ(task->GetEditor()->GetLevelFileName(), "data/editor/empty_level.xml");
    ASSERT_NE(task->GetMenu(), nullptr);
    EXPECT_FALSE(task->GetMenu()->IsClosing());

    task->GetMenu()->OnQuitClicked();
    CEditorMenu* leaving = task->GetMenu();
    task->ExecuteCommand("EscPressed()");
    EXPECT_EQ(task->GetMenu(), leaving) << "leaving for the main menu";
    EXPECT_TRUE(leaving->IsQuitting());
}

// A box over the editor (the task paused) takes the press; a release reaches the editor only
// after a press it got, so the click that closed a box or the menu draws nothing.
TEST_F(LevelEditorMenuTest, AClickSpentOnABoxOrTheMenuNeverReachesTheEditor)
{
    std::unique_ptr<CLevelEditorTask> task = Start("mine/ramp.xml");
    vosk::CMouse* mouse = vosk::CMouse::GetSingleton();
    const pindle::CMouseController* controller = task->GetEditor()->GetMouseController();
    mouse->OnMouseMove(500, 300);
    task->Pause();
    mouse->OnMouseButtonDown(1);
    EXPECT_FALSE(controller->IsButtonDown(1)) << "the box's press";
    task->Resume();
    mouse->OnMouseButtonUp(1);
    EXPECT_FALSE(controller->IsButtonDown(1));

    // A press before the pause still ends with its release.
    mouse->OnMouseButtonDown(1);
    EXPECT_TRUE(controller->IsButtonDown(1));
    task->Pause();
    mouse->OnMouseButtonUp(1);
    EXPECT_FALSE(controller->IsButtonDown(1));
    task->Resume();

    // The menu's CLOSE: pressed while it stands, released as it begins to close.
    const std::size_t states = task->GetEditor()->GetUndoQueue()->GetUndoList().size();
    task->ExecuteCommand("EscPressed()");
    mouse->OnMouseButtonDown(1);
    task->GetMenu()->OnCloseClicked();
    mouse->OnMouseButtonUp(1);
    EXPECT_FALSE(controller->IsButtonDown(1));
    EXPECT_EQ(task->GetEditor()->GetUndoQueue()->GetUndoList().size(), states) << "nothing drawn";
}

TEST_F(LevelEditorMenuTest, AnUnmakeableLevelFolderShowsNoDialog)
{
    // The documents' "Pindle" folder is a file: "My Levels" cannot be made in it.
    const std::string levels = vosk::GetMyDocumentsWritePath("My Levels/");
    const std::filesystem::path pindleFolder = std::filesystem::path(levels).parent_path().parent_path();
    ASSERT_EQ(levels.rfind("/tmp/pindle_home_", 0), 0u) << "only a test's own home is touched";
    std::filesystem::remove_all(pindleFolder);
    std::filesystem::create_directories(pindleFolder.parent_path());
    { std::ofstream(pindleFolder.string()) << "x"; }

    std::unique_ptr<CLevelEditorTask> task = Start("mine/ramp.xml");
    task->ExecuteCommand("EscPressed()");
    log.listener.lines.clear();
    task->GetMenu()->OnLoadClicked();
    task->GetMenu()->OnSaveClicked();
    EXPECT_EQ(dialogs.opens + dialogs.saves, 0);
    EXPECT_FALSE(task->GetMenu()->IsClosing());
    EXPECT_FALSE(task->GetMenu()->IsDialogOpen());
    EXPECT_EQ(editortest::Complaints(log).size(), 2u);
    std::filesystem::remove(pindleFolder);
}

}  // namespace
