// The editor menu over the editor task, with a scripted file dialog: Escape opening and
// closing it, LOAD and SAVE waiting for the dialog's answer (cancelled: the menu stays), the
// chosen action on the next update and the menu gone 1.5 s after the closing began, QUIT
// leaving to the main menu after 1.4 s with the task deleted in its own update, the overlay
// steps, buttons that count nothing while the menu closes, and a documents folder that
// cannot be made.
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
