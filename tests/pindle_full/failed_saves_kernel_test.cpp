// Saves that do not land, in the game as the player meets them: the manager in the level
// editor, the player's folder read-only or full (tests/support/failing_folder.h). Every save
// the player asks for (SAVE LEVEL, the options box, "Remember me") opens the message box with
// the reason and changes nothing (the old file, the open level, its name); automatic saves of
// progress say so once a run. The editor menu behind a box stands where its slide ends, open
// or closed.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor_test_support.h"
#include "pindle_full/ceditormenu.h"
#include "pindle_full/cleveleditor.h"
#include "pindle_full/cleveleditortask.h"
#include "pindle_full/coverlayfade.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cpindlemanagerconsole.h"
#include "pindle_full/cpindlemanagertask.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgame.h"
#include "pindle_full/savenotices.h"
#include "pindle_full/ui/cloginbox.h"
#include "pindle_full/ui/cmainmenuwidget.h"
#include "pindle_full/ui/cmessagebox.h"
#include "pindle_full/ui/coptionsbox.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "pindle_full/ui/popupbox.h"
#include "pindle_full/utils/clevelmetadata.h"
#include "platform/atomic_file.h"
#include "support/failing_folder.h"
#include "vosk/input/mouse.h"
#include "vosk/ui/checkboxwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/sliderwidget.h"
#include "vosk/ui/textinputwidget.h"
#include "vosk/utils/files/userfolders.h"

namespace {

using testsupport::CFailingFolder;

// The dialog answers at once with the path it is given.
class CAnsweringDialogs : public pindle::ILevelDialogProvider
{
public:
    bool ShowOpen(const std::string&, const pindle::LevelDialogAnswer& answer) override { return Answer(answer); }
    bool ShowSave(const std::string&, const pindle::LevelDialogAnswer& answer) override { return Answer(answer); }
    bool IsOpen() const override { return false; }
    void Cancel() override {}

    std::string next;

private:
    bool Answer(const pindle::LevelDialogAnswer& answer)
    {
        answer(next);
        return true;
    }
};

struct SKind
{
    CFailingFolder::EKind kind;
    const char* reason;
};
const SKind kKinds[] = {{CFailingFolder::kReadOnly, "the folder is read-only"},
                        {CFailingFolder::kFull, "the disk is full"}};

// Each test runs once a kind of broken folder; one that cannot be had here (no root, no mount
// name space of its own) skips the test, saying why.
class FailedSavesTest : public ::testing::TestWithParam<SKind>
{
protected:
    FailedSavesTest()
    {
        pindle::CGlobalOptions::Create();
        pindle::ResetSaveNotices();
        std::filesystem::create_directories("mine");
        editortest::WriteLevel("mine/ramp.xml");
        pindle::SetLevelDialogProvider(&dialogs);
    }
    ~FailedSavesTest() override
    {
        StopManager();
        pindle::CPindleLevelList::Delete();
        pindle::SetLevelDialogProvider(nullptr);
        delete pindle::CBlackFaderUpdator::GetExisting();
        vosk::ui::CDesktopWidget::Delete();
        vosk::CMouse::Delete();
    }

    // The player's folder with its old files (those under the folders given), then broken; null
    // when this kind cannot be had here, `why` saying so.
    std::unique_ptr<CFailingFolder> BreakPlayerFolder(CFailingFolder::EKind kind, std::string& why,
                                                      const std::vector<std::string>& subs)
    {
        std::unique_ptr<CFailingFolder> folder(new CFailingFolder(PlayerFolder(), kind));
        if (!folder->Made()) {
            why = folder->Why();
            return nullptr;
        }
        for (const std::string& sub : subs)
            std::filesystem::create_directories(PlayerFolder() + sub);
        for (const char* file : kOldFiles)
            if (std::filesystem::is_directory(std::filesystem::path(PlayerFolder() + file).parent_path()))
                std::ofstream(PlayerFolder() + file) << "old " << file;
        EXPECT_TRUE(folder->Break()) << folder->Why();
        return folder;
    }
    static std::string PlayerFolder() { return vosk::GetUserDataWritePath(""); }
    // The manager in the editor on "mine/ramp.xml", the player's folder (with the folders
    // given) broken the test's way; where that cannot be had, nothing started and the test
    // skipped: the caller returns when IsSkipped().
    void StartBroken(const std::vector<std::string>& subs = {"data/dev", "updates", "levels"})
    {
        manager = editortest::StartInEditor("mine/ramp.xml");
        ASSERT_NE(manager, nullptr);
        std::string why;
        broken = BreakPlayerFolder(GetParam().kind, why, subs);
        if (!broken) {
            StopManager();
            GTEST_SKIP() << "no such folder here: " << why;
        }
    }
    // The manager's stop saves the solutions: a notice of that is dropped with the run.
    void StopManager()
    {
        if (manager) {
            manager->Stop();
            delete manager;
            manager = nullptr;
        }
        broken.reset();
        pindle::ResetSaveNotices();
    }
    void ExpectOldFilesKept()
    {
        for (const char* file : kOldFiles) {
            if (std::filesystem::is_directory(std::filesystem::path(PlayerFolder() + file).parent_path())) {
                EXPECT_EQ(testsupport::ReadFile(PlayerFolder() + file), std::string("old ") + file);
            }
        }
    }

    // Manager updates every 18 ms for the time given.
    void Run(unsigned int ms)
    {
        for (unsigned int t = 0; t < ms; t += 18) {
            clock.Advance(18);
            manager->Update();
        }
    }
    pindle::CLevelEditorTask* Editor() const { return dynamic_cast<pindle::CLevelEditorTask*>(manager->GetSubTask()); }
    template <class T>
    T* OpenPopUp(const char* name)
    {
        manager->OpenPopUp(pindle::GetPopUpId(name), {}, true);
        Run(600);  // slid in
        return manager->GetPopUpHandler() ? dynamic_cast<T*>(manager->GetPopUpHandler()->GetPopUp()) : nullptr;
    }
    // The title and text of the message box that stands open ({} when none does).
    std::vector<std::string> Message() const
    {
        pindle::CPopUpHandler* layer = manager->GetPopUpHandler();
        auto* box = layer ? dynamic_cast<pindle::CMessageBox*>(layer->GetPopUp()) : nullptr;
        if (!box || box->GetDecorations().size() != 2)
            return {};
        return {pindle::GetWidgetText(box->GetDecorations()[0]), pindle::GetWidgetText(box->GetDecorations()[1])};
    }
    // Closes the open pop-up and runs until the layer has gone.
    void CloseMessage()
    {
        Run(600);
        manager->ClosePopUp();
        Run(800);
        EXPECT_EQ(manager->GetPopUpHandler(), nullptr);
    }
    int LogLinesNaming(const std::string& part) const
    {
        int count = 0;
        for (const auto& line : log.listener.lines)
            count += line.first.find(part) != std::string::npos;
        return count;
    }

    static constexpr const char* kOldFiles[] = {"data/dev/gameoptions.xml", "updates/userinfo.xml",
                                                 "data/player_level_list.xml", "levels/kept.png"};

    editortest::CEditorFolder folder;
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{100000};
    logtest::CRecordedLog log;
    CAnsweringDialogs dialogs;
    pindle::CPindleManagerTask* manager = nullptr;
    std::unique_ptr<CFailingFolder> broken;
};

TEST_P(FailedSavesTest, SaveLevelIntoABrokenFolderSaysWhyAndKeepsTheLevelAndTheMenuFinishesItsSlide)
{
    const SKind& kind = GetParam();
    StartBroken();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NE(Editor(), nullptr);
    pindle::CLevelEditor& editor = *Editor()->GetEditor();
    const pindle::CLevelMetaData before = editor.GetPhysicsTask()->GetLevelMetaData();
    ASSERT_TRUE(before.dateCreated.empty()) << "a save would give the level a date";

    // SAVE LEVEL, the file box answering with a file of the broken folder.
    manager->ExecuteCommand("EscPressed()");
    Run(100);
    ASSERT_NE(Editor()->GetMenu(), nullptr);
    dialogs.next = PlayerFolder() + "levels/kept.png";
    Editor()->GetMenu()->OnSaveClicked();
    const int named = LogLinesNaming("kept.png");
    clock.Advance(18);
    manager->Update();

    EXPECT_EQ(Message(), (std::vector<std::string>{"Level not saved", "Cannot save kept.png: " + std::string(kind.reason) + "."}));
    EXPECT_EQ(LogLinesNaming("kept.png"), named + 1) << "the writer's one line";
    EXPECT_EQ(editor.GetLevelFileName(), "mine/ramp.xml");
    EXPECT_TRUE(editor.IsLevelFileLoaded());
    EXPECT_EQ(editor.GetPhysicsTask()->GetLevelMetaData().dateCreated, before.dateCreated);
    EXPECT_EQ(editor.GetPhysicsTask()->GetLevelMetaData().uid, before.uid);
    ExpectOldFilesKept();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(PlayerFolder() + "levels"),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file left beside it";

    // The menu behind the box stands where its closing ends: away, every shade clear.
    pindle::CEditorMenu* menu = Editor()->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->GetWidget(), nullptr);
    EXPECT_FALSE(menu->GetWidget()->IsSliding());
    EXPECT_EQ(menu->GetWidget()->GetRect().y, int(menu->GetWidget()->GetSlideTarget().y));
    EXPECT_LE(menu->GetWidget()->GetRect().y + menu->GetWidget()->GetRect().h, 0);
    ASSERT_NE(menu->GetFader(), nullptr);
    EXPECT_EQ(menu->GetFader()->GetAlpha(), 0);
    for (const auto& overlay : menu->GetOverlays())
        EXPECT_TRUE(overlay.IsNull() || overlay->GetAlpha() == 0);

    // CLOSE: the editor goes on with its level, the menu gone; a second save may go elsewhere.
    CloseMessage();
    Run(200);
    EXPECT_EQ(Editor()->GetMenu(), nullptr);
    EXPECT_TRUE(pindle::SaveLevelOrTell(editor, "mine/elsewhere.png"));
    EXPECT_EQ(editor.GetLevelFileName(), "mine/elsewhere.png");
    Run(100);
    EXPECT_EQ(manager->GetPopUpHandler(), nullptr) << "a save that lands says nothing";

    StopManager();
}

TEST_P(FailedSavesTest, OptionsAndRememberMeThatCannotBeSavedAreToldOnceTheirBoxHasGone)
{
    const SKind& kind = GetParam();
    StartBroken();
    if (IsSkipped() || HasFatalFailure())
        return;

    // OPTIONS while the editor menu slides in: the menu stands open behind the box.
    manager->ExecuteCommand("EscPressed()");
    Run(18);
    pindle::CEditorMenu* menu = Editor()->GetMenu();
    ASSERT_TRUE(menu && menu->GetWidget() && menu->GetWidget()->IsSliding());
    auto* options = OpenPopUp<pindle::COptionsBox>("popup_options");
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(menu->GetWidget()->IsSliding());
    EXPECT_EQ(menu->GetWidget()->GetRect().y, 119);
    ASSERT_NE(menu->GetFader(), nullptr);
    EXPECT_EQ(menu->GetFader()->GetAlpha(), int(pindle::COverlayFade::kShadeAlpha));

    // The options box: a volume moved, CLOSE; the value holds for this run.
    options->GetMusicSlider()->SetValue(0.25f);
    manager->ClosePopUp();
    Run(18);
    EXPECT_EQ(Message(), std::vector<std::string>{}) << "the box leaves first";
    Run(800);
    EXPECT_EQ(Message(),
              (std::vector<std::string>{"Options not saved", "Cannot save the options: " + std::string(kind.reason) + "."}));
    EXPECT_FLOAT_EQ(pindle::CGlobalOptions::GetSingleton()->game->musicVolume, 0.25f);
    CloseMessage();

    // "Remember me" ticked, the box closed with Escape.
    auto* login = OpenPopUp<pindle::CLoginBox>("popup_login");
    ASSERT_NE(login, nullptr);
    login->GetEmailInput()->SetText("player@example.com");
    login->GetRememberMeBox()->SetChecked(true);
    manager->ClosePopUp();
    Run(800);
    EXPECT_EQ(Message(),
              (std::vector<std::string>{"Login not remembered", "Cannot save your login: " + std::string(kind.reason) + "."}));
    CloseMessage();
    ExpectOldFilesKept();

    StopManager();
}

// "Remember me" where its folder (updates/) was never made: the reason is the broken folder's,
// as for every other save; on a read-only disk the log line names the folder that cannot be
// made.
TEST_P(FailedSavesTest, RememberMeWhoseFolderCannotBeMadeIsToldWhy)
{
    const SKind& kind = GetParam();
    StartBroken({"data/dev", "levels"});
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_FALSE(std::filesystem::exists(PlayerFolder() + "updates"));
    auto* login = OpenPopUp<pindle::CLoginBox>("popup_login");
    ASSERT_NE(login, nullptr);
    login->GetEmailInput()->SetText("player@example.com");
    login->GetRememberMeBox()->SetChecked(true);
    const int named = LogLinesNaming("updates\" cannot be made: ");
    manager->ClosePopUp();
    Run(800);
    EXPECT_EQ(Message(),
              (std::vector<std::string>{"Login not remembered", "Cannot save your login: " + std::string(kind.reason) + "."}));
    if (kind.kind == CFailingFolder::kReadOnly) {
        EXPECT_EQ(LogLinesNaming("updates\" cannot be made: "), named + 1);
        EXPECT_FALSE(std::filesystem::exists(PlayerFolder() + "updates"));
    }
    // A full disk may still take the folder (it needs no block of its own everywhere): the
    // save then fails on its file, and no empty file is left.
    EXPECT_FALSE(std::filesystem::exists(PlayerFolder() + "updates/userinfo.xml"));
    CloseMessage();

    StopManager();
}

TEST_P(FailedSavesTest, ProgressThatCannotBeSavedIsToldOnceARun)
{
    const SKind& kind = GetParam();
    StartBroken();
    if (IsSkipped() || HasFatalFailure())
        return;
    pindle::CPindleLevelList* levels = pindle::CPindleLevelList::GetSingleton();
    levels->AddLevel("data/levels/one.xml");
    const int errors = LogLinesNaming("player_level_list.xml");
    EXPECT_FALSE(levels->SavePlayerList());
    EXPECT_FALSE(levels->SavePlayerList());
    EXPECT_EQ(LogLinesNaming("player_level_list.xml"), errors + 2) << "each failed save logs its line";
    Run(100);
    EXPECT_EQ(Message(), (std::vector<std::string>{"Progress not saved", "Your progress cannot be saved: " +
                                                                             std::string(kind.reason) + "."}));
    CloseMessage();
    levels->CompleteCurrentLevel();
    Run(100);
    EXPECT_EQ(manager->GetPopUpHandler(), nullptr) << "told once a run";
    ExpectOldFilesKept();

    StopManager();
    pindle::CPindleLevelList::Delete();
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailedSavesTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<SKind>& info) {
                             return std::string(info.param.kind == CFailingFolder::kFull ? "Full" : "ReadOnly");
                         });

// The player's words for each errno; the same notice twice is queued once, in order.
TEST(SaveNotices, ReasonsByErrnoAndOneNoticeForTheSameFailure)
{
    const std::pair<int, const char*> reasons[] = {
        {ENOSPC, "the disk is full"},        {EDQUOT, "the disk is full"},
        {EROFS, "the folder is read-only"},  {EACCES, "the folder is read-only"},
        {EPERM, "the folder is read-only"},  {EIO, "the file cannot be written"},
        {0, "the file cannot be written"}};
    for (const auto& reason : reasons)
        EXPECT_EQ(pindle::SaveFailureReason(reason.first), reason.second) << reason.first;

    pindle::ResetSaveNotices();
    platform::CSaveFailureWatch watch;
    pindle::TellSaveFailed("Level not saved", "a.png", watch);
    pindle::TellSaveFailed("Level not saved", "a.png", watch);
    pindle::TellSaveFailed("Options not saved", "the options", watch);
    std::string title, text;
    ASSERT_TRUE(pindle::TakeSaveNotice(title, text));
    EXPECT_EQ(text, "Cannot save a.png: the file cannot be written.");
    ASSERT_TRUE(pindle::TakeSaveNotice(title, text));
    EXPECT_EQ(title, "Options not saved");
    EXPECT_FALSE(pindle::TakeSaveNotice(title, text));
}

}  // namespace
