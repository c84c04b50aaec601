// The in-game file box of the editor menu in the program's own loop (SDL's dummy driver, a
// fake clock, pushed SDL keys): the rules for names (refused names, the default extension, an
// existing name asked once more with REPLACE, an open box that wants an existing file), the
// folder listed level PNGs first, and the editor's SAVE LEVEL and LOAD LEVEL through the box
// with Escape cancelling the box but not the menu.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pindle_full/ceditormenu.h"
#include "pindle_full/cleveleditor.h"
#include "pindle_full/cleveleditortask.h"
#include "pindle_full/cpindlemanagertask.h"
#include "pindle_full/kernel_test_support.h"
#include "pindle_full/ui/clevelfilebox.h"
#include "support/sdl_events.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/textinputwidget.h"
#include "vosk/utils/files/userfolders.h"

namespace {

using pindle::CLevelFileBox;

// Console lines for the start of a run, one task for each line. The second test appends a key
// binding, so the last line needs its newline too.
const char* const kInputLines =
    "starttask(keyboard, keyboard)\n"
    "starttask(mouse, Mouse)\n"
    "starttask(ui, ui)\n";

// Works in the current folder, so it runs after the CKernelRun is made. It can run once per
// folder: create_directory_symlink throws when data/gfx already exists.
void LinkPictures()
{
    std::filesystem::create_directories("data");
    std::filesystem::create_directory_symlink(scenetest::GameFolder() / "data/gfx", "data/gfx");
}

void Touch(const std::string& file) { std::ofstream(file) << "x"; }

// Press and release each get a pass of their own. An ASSERT that fails in here leaves only this
// helper; the calling test goes on.
void Key(kerneltest::CKernelRun& run, int sym, int unicode = 0)
{
    testsupport::PushKey(SDL_KEYDOWN, sym, Uint16(unicode));
    ASSERT_TRUE(run.Pass());
    testsupport::PushKey(SDL_KEYUP, sym, 0);
    ASSERT_TRUE(run.Pass());
}

void Type(kerneltest::CKernelRun& run, const std::string& text)
{
    for (char c : text) {
        // SDL names a letter key by its lower-case code and carries the typed character
        // separately: 'K' goes out as key 107 ('k') with character 75. Digits, '_', '.' and '/'
        // use their own code for both.
        const int lower = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
        Key(run, lower, static_cast<unsigned char>(c));
    }
}

// The loop ends only when the field is empty, so the box must have the keyboard focus; if
// Backspace did not reach the field, this would never return.
void ClearField(kerneltest::CKernelRun& run, CLevelFileBox& box)
{
    while (!box.GetNameInput()->GetText().empty())
        Key(run, SDLK_BACKSPACE, 8);
}

TEST(LevelFileBoxKernel, NamesAreCheckedInTheBox)
{
    kerneltest::CKernelRun run({}, kInputLines);
    LinkPictures();
    // The name ends in .png but is a folder: it must stay out of the list below, and typing "sub"
    // must be refused once the default extension makes it "sub.png".
    std::filesystem::create_directories("levels/sub.png");  // a folder
    for (const char* file : {"levels/b.png", "levels/A.PNG", "levels/notes.txt", "levels/.hidden.png"})
        Touch(file);

    auto* save = new CLevelFileBox(vosk::ui::CDesktopWidget::GetSingleton(), CLevelFileBox::kSave, "levels/");
    EXPECT_EQ(save->GetFiles(), (std::vector<std::string>{"A.PNG", "b.png"}));
    EXPECT_EQ(save->GetAcceptText(), "SAVE");
    ASSERT_TRUE(run.Pass());

    // A refused name leaves the box open with a reason in its status, so one box serves all four
    // rounds. The refused text stays in the field, hence the clearing before each name.
    for (const std::string& typed : std::vector<std::string>{"../up", ".secret", "sub", std::string(130, 'w')}) {
        SCOPED_TRACE(typed.substr(0, 20));
        ClearField(run, *save);
        Type(run, typed);
        EXPECT_EQ(save->GetNameInput()->GetText(), typed) << "typed into the focused field";
        Key(run, SDLK_RETURN, 13);
        EXPECT_FALSE(save->IsAnswered());
        EXPECT_FALSE(save->GetStatus().empty());
    }
    // CheckName returns the reason for refusing, empty when the name is fine. The literal is split
    // because a hex escape takes every hex digit that follows: "\x01b" would be the single
    // character 0x1b.
    EXPECT_FALSE(CLevelFileBox::CheckName(std::string("a\x01") + "b").empty());
    EXPECT_TRUE(CLevelFileBox::CheckName("kettle hill (2).png").empty());

    // An existing name is asked about once more.
    ClearField(run, *save);
    // "b" becomes "b.png", which exists. The first Return only turns the button to REPLACE; the
    // second one, with the name unchanged, answers.
    Type(run, "b");
    Key(run, SDLK_RETURN, 13);
    EXPECT_FALSE(save->IsAnswered());
    EXPECT_EQ(save->GetAcceptText(), "REPLACE");
    Key(run, SDLK_RETURN, 13);
    ASSERT_TRUE(save->IsAnswered());
    EXPECT_EQ(save->GetAnswer(), "levels/b.png");
    // An answered box does not free itself here; the test made it and deletes it after reading the
    // answer.
    delete save;

    // A new name takes ".png"; a name with its own extension keeps it.
    auto* fresh = new CLevelFileBox(vosk::ui::CDesktopWidget::GetSingleton(), CLevelFileBox::kSave, "levels/");
    ASSERT_TRUE(run.Pass());
    Type(run, "Kettle_Hill");
    Key(run, SDLK_RETURN, 13);
    ASSERT_TRUE(fresh->IsAnswered());
    EXPECT_EQ(fresh->GetAnswer(), "levels/Kettle_Hill.png");
    delete fresh;
    EXPECT_EQ(CLevelFileBox::WithDefaultExtension("hill.xml"), "hill.xml");

    // The open box lists the other files after the PNGs and wants an existing file.
    auto* open = new CLevelFileBox(vosk::ui::CDesktopWidget::GetSingleton(), CLevelFileBox::kOpen, "levels/");
    EXPECT_EQ(open->GetFiles(), (std::vector<std::string>{"A.PNG", "b.png", "notes.txt"}));
    EXPECT_EQ(open->GetAcceptText(), "OPEN");
    ASSERT_TRUE(run.Pass());
    Type(run, "missing");
    Key(run, SDLK_RETURN, 13);
    EXPECT_FALSE(open->IsAnswered());
    // Rows count from 0, so row 1 is "b.png" after "A.PNG". The click replaces the refused
    // "missing" in the field.
    open->OnRowClicked(1);
    EXPECT_EQ(open->GetNameInput()->GetText(), "b.png");
    Key(run, SDLK_RETURN, 13);
    ASSERT_TRUE(open->IsAnswered());
    EXPECT_EQ(open->GetAnswer(), "levels/b.png");
    delete open;

    // A folder that does not exist gives an empty list. Cancelling counts as answered, so only the
    // empty answer tells it from a chosen file.
    auto* cancelled = new CLevelFileBox(vosk::ui::CDesktopWidget::GetSingleton(), CLevelFileBox::kOpen, "nowhere/");
    EXPECT_TRUE(cancelled->GetFiles().empty());
    cancelled->OnCancel();
    EXPECT_TRUE(cancelled->IsAnswered());
    EXPECT_EQ(cancelled->GetAnswer(), "");
    delete cancelled;
    run.Quit();
}

TEST(LevelFileBoxKernel, TheEditorSavesAndLoadsThroughTheBoxAndEscapeCancelsOnlyTheBox)
{
    // The binding calls Game::EscPressed(), so "Game" must match the name given to the pindle task
    // started below. It comes after the keyboard task's own start line.
    kerneltest::CKernelRun run({"data/editor/editor_colors.xml", "data/editor/camera_editor.xml",
                                "data/editor/camera_playable.xml", "data/editor/empty_level.xml"},
                               std::string(kInputLines) + "keyboard::Bind(escape, \"Game::EscPressed()\")\n");
    LinkPictures();
    vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute(
        "starttask(pindle, Game, \"Editor\", \"data/editor/empty_level.xml\")");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(run.Pass());
    // dynamic_cast passes a null pointer through, so the one check covers both a task that was not
    // found and one of another type.
    auto* manager = dynamic_cast<pindle::CPindleManagerTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game"));
    ASSERT_NE(manager, nullptr);
    auto* editor = dynamic_cast<pindle::CLevelEditorTask*>(manager->GetSubTask());
    ASSERT_NE(editor, nullptr);
    vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetSingleton();

    Key(run, SDLK_ESCAPE, 27);
    ASSERT_NE(editor->GetMenu(), nullptr);
    editor->GetMenu()->OnSaveClicked();
    ASSERT_TRUE(run.Pass());
    auto* box = dynamic_cast<CLevelFileBox*>(desktop->FindChildByName("levelfile_box"));
    ASSERT_NE(box, nullptr);
    Type(run, "kettle_hill");
    Key(run, SDLK_RETURN, 13);
    // From here the box is gone from the desktop and the old pointer must not be used; it is
    // looked up again for the next box.
    ASSERT_TRUE(run.Pass());
    EXPECT_EQ(desktop->FindChildByName("levelfile_box"), nullptr);
    const std::string saved = vosk::GetMyDocumentsWritePath("My Levels/kettle_hill.png");
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(editor->GetEditor()->GetLevelFileName(), saved);
    // The menu takes several passes to close. The limit of 20 lets a menu that stays open fail the
    // check below instead of hanging the test.
    for (int i = 0; i < 20 && editor->GetMenu(); ++i)
        ASSERT_TRUE(run.Pass(200));
    EXPECT_EQ(editor->GetMenu(), nullptr);

    // Escape in the open box: the box goes, the menu stays.
    Key(run, SDLK_ESCAPE, 27);
    ASSERT_NE(editor->GetMenu(), nullptr);
    editor->GetMenu()->OnLoadClicked();
    ASSERT_TRUE(run.Pass());
    box = dynamic_cast<CLevelFileBox*>(desktop->FindChildByName("levelfile_box"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetFiles(), std::vector<std::string>{"kettle_hill.png"});
    Key(run, SDLK_ESCAPE, 27);
    EXPECT_EQ(desktop->FindChildByName("levelfile_box"), nullptr);
    ASSERT_NE(editor->GetMenu(), nullptr);
    // A closing menu still exists for a while, so a non-null pointer alone would not show that
    // Escape left it open.
    EXPECT_FALSE(editor->GetMenu()->IsClosing());

    // Opening it loads the saved level.
    editor->GetMenu()->OnLoadClicked();
    ASSERT_TRUE(run.Pass());
    Type(run, "kettle_hill.png");
    Key(run, SDLK_RETURN, 13);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(run.Pass());
    // After three passes the menu may be gone or still on its way out; both are right.
    EXPECT_TRUE(editor->GetMenu() == nullptr || editor->GetMenu()->IsClosing());
    EXPECT_EQ(editor->GetEditor()->GetLevelFileName(), saved);
    EXPECT_TRUE(editor->GetEditor()->IsLevelFileLoaded());
    // Quit ends the run and hands back its log lines, so it comes last; a line with the "<!> "
    // mark fails the test.
    for (const std::string& line : run.Quit())
        EXPECT_EQ(line.find("<!> "), std::string::npos) << line;
}

}  // namespace
