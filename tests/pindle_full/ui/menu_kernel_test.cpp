// The menu window and the open-menu button in the program's own loop: the kernel runs the real
// window (1024 x 768), event, graphics, keyboard, mouse and UI tasks on SDL's dummy driver and
// the manager task (no sub-task: its one error line), on a fake clock, with pushed SDL events.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "menu_test_support.h"
#include "pindle_full/cpindlemanagertask.h"
#include "pindle_full/kernel_test_support.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/ui/cingamemenubuttons.h"
#include "pindle_full/ui/cmainmenuwidget.h"
#include "popup_test_support.h"
#include "support/sdl_events.h"
#include "vosk/gfx/mouseable.h"
#include "vosk/input/mouse.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"

namespace {

using vosk::CRect;

const char* const kStartLines =
    "starttask(keyboard, Keyboard)\n"
    "starttask(mouse, Mouse)\n"
    "starttask(ui, ui)\n"
    "starttask(pindle, Game)\n";

struct CScreen
{
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    std::uint32_t clear = 0;

    explicit CScreen(kerneltest::CKernelRun& run)
    {
        pixels = run.ReadBackBuffer(width, height);
        if (!pixels.empty())
            clear = pixels[size_t(height - 3) * size_t(width) + 3];  // bottom left: nothing there
    }
    // The share of pixels in the rectangle that differ from the cleared screen.
    double Drawn(const CRect<int>& r) const
    {
        int drawn = 0, all = 0;
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, height); ++y)
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, width); ++x) {
                ++all;
                drawn += pixels[size_t(y) * size_t(width) + size_t(x)] != clear;
            }
        return all ? double(drawn) / all : 0.0;
    }
};

// No error line about the menus' pictures and font (the manager's own pictures are not copied).
void ExpectNoOtherErrors(const std::vector<std::string>& log)
{
    for (const std::string& line : log)
        if (line.find("<!> ") != std::string::npos) {
            for (const char* ours : {"gfx/ui/", "gfx/editor/", "font_", "CMainMenuWidget"})
                EXPECT_EQ(line.find(ours), std::string::npos) << line;
        }
}

pindle::IPopUpWindow* MakeOptionsProbe(const std::vector<std::string>&) { return new popuptest::CProbe("options"); }

// Every button's picture lies inside its rectangle; a click at OPTIONS opens the pop-up layer.
TEST(MenuKernel, MainMenuPicturesAndOptionsClick)
{
    kerneltest::CKernelRun run({}, kStartLines);
    menutest::CopyMenuFiles();
    popuptest::CPopUpRow options(6, &MakeOptionsProbe);
    auto* manager = dynamic_cast<pindle::CPindleManagerTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game"));
    ASSERT_NE(manager, nullptr);
    vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetSingleton();
    auto* window = new pindle::CMainMenuWidget(desktop, CRect<int>(0, 0, 1024, 768), "mainmenu Window", true);
    window->BuildMainMenu(true);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(run.Pass());

    const CScreen screen(run);
    ASSERT_EQ(screen.width, 1024);
    for (vosk::ui::CButtonWidget* button : {window->GetContinueButton(), window->GetNewGameButton(),
                                            window->GetLevelEditorButton(), window->GetOptionsButton(),
                                            window->GetQuitButton()}) {
        const CRect<int> r = button->GetRect();
        SCOPED_TRACE(r.y);
        EXPECT_GT(screen.Drawn(r), 0.15) << "its picture (partly transparent)";
        EXPECT_EQ(screen.Drawn(CRect<int>(r.x - 12, r.y, 10, r.h)), 0.0) << "nothing left of it";
        EXPECT_EQ(screen.Drawn(CRect<int>(r.x + r.w + 2, r.y, 10, r.h)), 0.0) << "nothing right of it";
    }
    EXPECT_EQ(screen.Drawn(CRect<int>(261, 600, 522, 50)), 0.0) << "between OPTIONS and QUIT";

    EXPECT_EQ(manager->GetPopUpHandler(), nullptr);
    run.ClickAt(522, 567);
    EXPECT_NE(manager->GetPopUpHandler(), nullptr);
    EXPECT_NE(desktop->FindChildByName("stop_events"), nullptr);
    ExpectNoOtherErrors(run.Quit());
}

// A level menu with no stars slides in and stands at its place, without END LEVEL.
TEST(MenuKernel, LevelMenuStandsAtItsPlaceAfterItsSlide)
{
    kerneltest::CKernelRun run({}, kStartLines);
    menutest::CopyMenuFiles();
    menutest::SetStarCount(0);
    auto* window = new pindle::CMainMenuWidget(vosk::ui::CDesktopWidget::GetSingleton(),
                                               CRect<int>(0, 0, 1024, 768), "mainmenu Window", true);
    window->BuildLevelMenu();
    EXPECT_EQ(window->GetLoadLevelButton(), nullptr);
    ASSERT_TRUE(run.Pass());
    EXPECT_EQ(CScreen(run).Drawn(CRect<int>(274, 119, 475, 529)), 0.0) << "up out of sight";
    for (int i = 0; i < 40 && window->IsSliding(); ++i) {
        window->UpdateSlide();
        ASSERT_TRUE(run.Pass());
    }
    EXPECT_FALSE(window->IsSliding());
    ASSERT_TRUE(run.Pass());
    EXPECT_EQ(window->GetRect(), CRect<int>(0, 0, 1024, 768));
    EXPECT_EQ(window->GetQuitButton()->GetRect(), CRect<int>(274, 469, 475, 50));
    const CScreen screen(run);
    EXPECT_GT(screen.Drawn(CRect<int>(274, 469, 475, 50)), 0.9);
    EXPECT_GT(screen.Drawn(CRect<int>(280, 125, 460, 500)), 0.9) << "the background";
    EXPECT_EQ(screen.Drawn(CRect<int>(0, 119, 260, 529)), 0.0);
    ExpectNoOtherErrors(run.Quit());
    pindle::CPindleLevelList::Delete();
}

// Hands the mouse hub's moves to the button, as level play does.
class CForwarder : public vosk::CMouseableImpl
{
public:
    explicit CForwarder(pindle::COpenMenuButton& button) : button(button)
    {
        vosk::CMouse::GetSingleton()->AddMouseListener(this);
    }
    ~CForwarder() override { vosk::CMouse::GetSingleton()->RemoveMouseListener(this); }
    void OnMouseMove(int x, int y) override { button.OnMouseMove(x, y); }

private:
    pindle::COpenMenuButton& button;
};

// With mouseOnlyMenu 1 the button hangs at -28; the pointer at (940, 20) brings its picture
// down to y 84 within 200 ms; a click on it is handed out once.
TEST(MenuKernel, OpenMenuButtonFollowsThePointerAndTakesAClick)
{
    pindle::CGlobalOptions::Create()->gameplay->mouseOnlyMenu = 1;
    {
        kerneltest::CKernelRun run({}, kStartLines);
        menutest::CopyMenuFiles();
        bool clicked = false, clickedAgain = true;
        {
            pindle::COpenMenuButton button;
            CForwarder forwarder(button);
            ASSERT_NE(button.GetWidget(), nullptr);
            for (int i = 0; i < 20; ++i) {
                button.Update();
                ASSERT_TRUE(run.Pass());
            }
            EXPECT_EQ(button.GetWidget()->GetRect(), CRect<int>(886, -28, 116, 84));
            EXPECT_GT(CScreen(run).Drawn(CRect<int>(890, 0, 110, 54)), 0.15);
            EXPECT_EQ(CScreen(run).Drawn(CRect<int>(890, 60, 110, 24)), 0.0);

            testsupport::PushMotion(940, 20, 0, 0);
            for (int elapsed = 0; elapsed < 200; elapsed += 17) {
                ASSERT_TRUE(run.Pass());
                button.Update();
            }
            ASSERT_TRUE(run.Pass());
            EXPECT_TRUE(button.IsHovered());
            EXPECT_EQ(button.GetWidget()->GetRect(), CRect<int>(886, 0, 116, 84));
            const CScreen screen(run);
            EXPECT_GT(screen.Drawn(CRect<int>(890, 78, 110, 6)), 0.15) << "the picture reaches down to 84";
            EXPECT_EQ(screen.Drawn(CRect<int>(890, 86, 110, 20)), 0.0);

            run.ClickAt(940, 40);
            clicked = button.WasClicked();
            clickedAgain = button.WasClicked();
        }
        EXPECT_TRUE(clicked);
        EXPECT_FALSE(clickedAgain);
        ExpectNoOtherErrors(run.Quit());
    }
    pindle::CGlobalOptions::Destroy();
}

}  // namespace
