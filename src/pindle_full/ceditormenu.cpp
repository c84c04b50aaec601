/*
 * Runs the editor's menu, where a click is noted first and carried out later. The button handlers
 * set a pending flag and start the closing fade; RunPendingActions, which is handed the editor,
 * then does the clearing, loading, saving or uploading and reports when to quit. Load and save
 * first pass through a level dialog, whose answer sets the flag. Choices that would lose unsaved
 * changes first put a question through the console, and DiscardChanges resumes the noted choice.
 * Both Update and RunPendingActions have to be called repeatedly for this to advance.
 */
#include "pindle_full/ceditormenu.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "pindle_full/cleveleditor.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/savenotices.h"
#include "pindle_full/ui/clevelfilebox.h"
#include "pindle_full/ui/cmainmenuwidget.h"
#include "platform/atomic_file.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/log.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/random/random.h"

namespace pindle {

namespace {

const char* const kEmptyLevel = "data/editor/empty_level.xml";

// A button the widget does not have is passed over, so the menu works with a partial set.
void Connect(vosk::ui::CButtonWidget* button, CEditorMenu* menu, void (CEditorMenu::*slot)())
{
    if (button)
        button->clicked.Connect(new (std::nothrow) vosk::CSlot(menu, slot));
}

// The in-game file box: one box at a time on the desktop, its answer handed on from Update
// (never from inside the box's own handlers).
class CFileBoxProvider : public ILevelDialogProvider
{
public:
    ~CFileBoxProvider() override { Close(); }

    bool ShowOpen(const std::string& folder, const LevelDialogAnswer& answer) override
    {
        return Show(CLevelFileBox::kOpen, folder, answer);
    }
    bool ShowSave(const std::string& folder, const LevelDialogAnswer& answer) override
    {
        return Show(CLevelFileBox::kSave, folder, answer);
    }
    bool IsOpen() const override { return box != nullptr; }
    // An empty path stands for no choice throughout the dialogs.
    void Cancel() override { Finish(std::string()); }

    // Hands on the box's answer once it has one.
    void Poll()
    {
        if (!box)
            return;
        // The box is a child of the desktop and can be destroyed from outside. Its pointer is then
        // dropped without a delete, and the caller still gets an answer, an empty one.
        if (!watch || !watch->IsAlive()) {
            box = nullptr;
            Finish(std::string());
            return;
        }
        if (box->IsAnswered()) {
            const std::string answer = box->GetAnswer();  // the box goes before the answer is handed on
            Finish(answer);
        }
    }

private:
    // A box still open is closed first and its waiting answer is replaced without being called.
    // False means no box was made and the answer will not come.
    bool Show(int mode, const std::string& folder, const LevelDialogAnswer& answer)
    {
        Close();
        box = new (std::nothrow) CLevelFileBox(vosk::ui::CDesktopWidget::GetSingleton(), mode, folder);
        if (!box)
            return false;
        watch.reset(new (std::nothrow) vosk::ui::CWidgetWatch(box));
        pending = answer;
        return true;
    }
    void Close()
    {
        // The watch is asked before the delete, because the box may already have been destroyed by
        // its parent.
        if (box && watch && watch->IsAlive())
            delete box;
        box = nullptr;
        watch.reset();
    }
    // Takes the path by value, since Close destroys the box it may have come from. The pending
    // answer is swapped out before it is called, so it runs once and may itself open a new box
    // without that one's answer being lost.
    void Finish(const std::string path)
    {
        Close();
        LevelDialogAnswer answer;
        answer.swap(pending);
        if (answer)
            answer(path);
    }

    CLevelFileBox* box = nullptr;
    std::unique_ptr<vosk::ui::CWidgetWatch> watch;
    LevelDialogAnswer pending;
};

CFileBoxProvider& FileBoxProvider()
{
    static CFileBoxProvider provider;
    return provider;
}

ILevelDialogProvider* chosenProvider = nullptr;

}  // namespace

// The provider is not owned and must outlive its use here; null brings back the in-game box.
void SetLevelDialogProvider(ILevelDialogProvider* provider) { chosenProvider = provider; }

ILevelDialogProvider* GetLevelDialogProvider() { return chosenProvider ? chosenProvider : &FileBoxProvider(); }

std::string GetMyLevelsFolder()
{
    const std::string folder = vosk::GetMyDocumentsWritePath("My Levels/");
    std::error_code failed;
    // The error_code form reports a failure through the result instead of throwing. The empty
    // string returned then makes both dialogs below give up.
    if (!std::filesystem::is_directory(folder, failed)) {
        vosk::CLog::GetSingleton()->Warning() << "The folder \"" << LoggableName(folder)
                                              << "\" for the player's levels could not be made" << std::endl;
        return std::string();
    }
    return folder;
}

// On false no dialog was shown, and the caller has to undo its own note that one is open.
bool ShowOpenLevelDialog(const LevelDialogAnswer& answer)
{
    const std::string folder = GetMyLevelsFolder();
    *vosk::CLog::GetSingleton() << "my documents: " << LoggableName(folder) << std::endl;
    if (folder.empty())
        return false;
    return GetLevelDialogProvider()->ShowOpen(folder, answer);
}

bool ShowSaveLevelDialog(const LevelDialogAnswer& answer)
{
    const std::string folder = GetMyLevelsFolder();
    if (folder.empty())
        return false;
    return GetLevelDialogProvider()->ShowSave(folder, answer);
}

bool SaveLevelOrTell(CLevelEditor& editor, const std::string& fileName)
{
    // Created before the save so that it is in place while the save runs; the message is then
    // built with its help.
    platform::CSaveFailureWatch watch;
    if (editor.SaveLevel(fileName))
        return true;
    TellSaveFailed("Level not saved", MessageFileName(fileName), watch);
    return false;
}

// The menu ------------------------------------------------------------------------------------

CEditorMenu::CEditorMenu(const CLevelEditor* guarded) : fade(27), guarded(guarded), alive(std::make_shared<bool>(true))
{
    vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetSingleton();
    widget = new (std::nothrow) CMainMenuWidget(desktop, vosk::CRect<int>(274, 119, 475, 529), "mainmenu Window", true);
    if (widget)
        watch.reset(new (std::nothrow) vosk::ui::CWidgetWatch(widget));
    // Without a watch there would be no telling whether the widget still exists, so it is given up
    // and the menu goes on with none.
    if (widget && !watch) {
        delete widget;
        widget = nullptr;
    }
    if (widget) {
        widget->BuildEditorMenu();
        widget->BringToFront();
    }

    fade.SetShadeDepth(widget ? widget->GetTopButtonDepth() : CMainMenuWidget::kLowestDepth);

    if (widget) {
        Connect(widget->GetContinueButton(), this, &CEditorMenu::OnCloseClicked);
        Connect(widget->GetRestartButton(), this, &CEditorMenu::OnClearClicked);
        Connect(widget->GetLoadLevelButton(), this, &CEditorMenu::OnLoadClicked);
        Connect(widget->GetSaveButton(), this, &CEditorMenu::OnSaveClicked);
        Connect(widget->GetUploadButton(), this, &CEditorMenu::OnUploadClicked);
        Connect(widget->GetQuitButton(), this, &CEditorMenu::OnQuitClicked);
    }
}

CEditorMenu::~CEditorMenu()
{
    *alive = false;
    // The shared flag is already false here, so the answer that Cancel brings finds the menu gone
    // and does not call back into it.
    if (dialogOpen) {
        dialogOpen = false;
        GetLevelDialogProvider()->Cancel();
    }
    if (CMainMenuWidget* shown = GetWidget())
        delete shown;
    widget = nullptr;
}

// Null once the widget has been destroyed elsewhere, so code that runs after construction asks
// here instead of using the raw pointer.
CMainMenuWidget* CEditorMenu::GetWidget() const { return watch && watch->IsAlive() ? widget : nullptr; }

unsigned int CEditorMenu::GetTimeClosing() const { return fade.GetTimeClosing(); }

void CEditorMenu::Update()
{
    // Polling is for the in-game box; another provider delivers its answer by its own means. An
    // answer can start the closing, which the fade update below then already sees.
    if (dialogOpen && GetLevelDialogProvider() == &FileBoxProvider())
        FileBoxProvider().Poll();

    fade.Update(GetWidget());
}

void CEditorMenu::StartClosing()
{
    // Forgets an unanswered question, so that a late DiscardChanges finds nothing to do.
    asked = Asked::kNothing;
    fade.Close(GetWidget());
}

void CEditorMenu::FinishSlide() { fade.Finish(GetWidget()); }

// Carries out what the buttons asked for and returns true when the editor should be left. Each
// flag is cleared before its action, so the action runs once even if this is called every frame.
bool CEditorMenu::RunPendingActions(CLevelEditor& editor)
{
    if (clearPending) {
        clearPending = false;
        editor.LoadLevel(kEmptyLevel);
    }
    if (loadPending) {
        loadPending = false;
        if (!editor.LoadLevel(loadFile))
            ShowLevelRefusedMessage(loadFile, editor.GetLoadRefusal());
    }
    if (savePending) {
        savePending = false;
        SaveLevelOrTell(editor, saveFile);
    }
    if (uploadPending) {
        uploadPending = false;
        editor.UploadLevel();
    }
    // The flag stays set until the menu has been closing for longer than kQuitAfter, which leaves
    // time for the fade to black; until then the caller has to keep calling.
    if (quitPending && GetTimeClosing() > kQuitAfter) {
        quitPending = false;
        return true;
    }
    return false;
}

void CEditorMenu::EscPressed()
{
    // With a dialog open, Escape cancels just the dialog and the menu stays.
    if (dialogOpen) {
        GetLevelDialogProvider()->Cancel();
        return;
    }
    // The file box hears Escape in its field before the key binding does, and may be gone
    // by the time the binding runs: that press is not taken twice.
    if (dialogClosed && dialogClock.GetTime() - dialogClosedAt <= kSameKeyWindow)
        return;
    StartClosing();
}

void CEditorMenu::OnCloseClicked()
{
    if (!dialogOpen)
        StartClosing();
}

const char* const CEditorMenu::kUnsavedText =
    "Leave this level without saving? The changes made since it was last saved are lost.";
const char* const CEditorMenu::kUnsavedTitle = "Not saved";

// Builds the console line for the message box. The texts are quoted as arguments, and the choice,
// such as "LOAD", becomes the label beside "KEEP".
std::string CEditorMenu::QuestionLine(const std::string& choice)
{
    return "Game::OpenPopUp(\"popup_messagebox\", " + vosk::QuoteConsoleArgument(kUnsavedText) +
           ", \"Game::DiscardChanges()\", " + vosk::QuoteConsoleArgument(kUnsavedTitle) + ", \"\", " +
           vosk::QuoteConsoleArgument(choice) + ", \"KEEP\")";
}

// Returns true when the question was put, and the caller must then stop, because the action is
// resumed by DiscardChanges. Without a guarded editor or unsaved changes it returns false and
// nothing is noted.
bool CEditorMenu::AskFirst(Asked action)
{
    if (!guarded || !guarded->HasUnsavedChanges())
        return false;
    asked = action;
    const char* const choice = action == Asked::kClear ? "CLEAR" : action == Asked::kLoad ? "LOAD" : "LEAVE";
    vosk::CLog::GetSingleton()->Debug() << "The level has unsaved changes: asked before " << choice << std::endl;
    ExecuteConsoleLine(QuestionLine(choice));
    return true;
}

void CEditorMenu::DiscardChanges()
{
    // Taken and reset first, so a second call does nothing. The state is checked again because the
    // menu may have started closing or opened a dialog since the question was put.
    const Asked action = asked;
    asked = Asked::kNothing;
    if (!IsClosing() && !dialogOpen)
        Go(action);
}

void CEditorMenu::Choose(Asked action)
{
    // AskFirst stands last, so no question appears while the menu is closing or a dialog is open.
    if (IsClosing() || dialogOpen || AskFirst(action))
        return;
    Go(action);
}

void CEditorMenu::Go(Asked action)
{
    if (action == Asked::kClear)
        Clear();
    else if (action == Asked::kLoad)
        Load();
    else if (action == Asked::kQuit)
        Quit();
}

void CEditorMenu::OnClearClicked() { Choose(Asked::kClear); }

void CEditorMenu::Clear()
{
    clearPending = true;
    StartClosing();
}

void CEditorMenu::OnDialogAnswer(bool load, const std::string& path)
{
    // Noted before the path is looked at, so that a cancelled dialog also counts as closed and
    // EscPressed can recognise the same key press. An empty path leaves the menu open for another
    // choice.
    dialogOpen = false;
    dialogClosed = true;
    dialogClosedAt = dialogClock.GetTime();
    if (path.empty() || IsClosing())
        return;
    if (load) {
        loadFile = path;
        loadPending = true;
    } else {
        saveFile = path;
        savePending = true;
    }
    StartClosing();
}

void CEditorMenu::OnLoadClicked() { Choose(Asked::kLoad); }

void CEditorMenu::Load()
{
    const std::weak_ptr<bool> life = alive;
    // Set before the call, so an answer that arrives during it can clear the flag for good. The
    // lambda holds a weak pointer to the life flag, because a provider may answer after the menu
    // has been destroyed.
    dialogOpen = true;
    const bool shown = ShowOpenLevelDialog([this, life](const std::string& path) {
        const std::shared_ptr<bool> still = life.lock();
        if (still && *still)
            OnDialogAnswer(true, path);
    });
    if (!shown)
        dialogOpen = false;
}

void CEditorMenu::OnSaveClicked()
{
    // Goes without the unsaved-changes question, since saving discards nothing.
    if (IsClosing() || dialogOpen)
        return;
    const std::weak_ptr<bool> life = alive;
    dialogOpen = true;
    const bool shown = ShowSaveLevelDialog([this, life](const std::string& path) {
        const std::shared_ptr<bool> still = life.lock();
        if (still && *still)
            OnDialogAnswer(false, path);
    });
    if (!shown)
        dialogOpen = false;
}

void CEditorMenu::OnUploadClicked()
{
    if (IsClosing() || dialogOpen)
        return;
    uploadPending = true;
    StartClosing();
}

void CEditorMenu::OnQuitClicked() { Choose(Asked::kQuit); }

void CEditorMenu::Quit()
{
    // The fade to black and the closing start together; RunPendingActions reports the quit once
    // enough closing time has passed.
    quitPending = true;
    FadeToBlack(kQuitFadeMs);
    StartClosing();
}

}  // namespace pindle
