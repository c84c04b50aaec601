/*
 * Builds the pause window for one kind of menu, wires its buttons to the click handlers and passes
 * the window to the overlay fade at each step. Update, Close and FinishSlide fetch it through
 * GetWidget, so a window that the widget tree has already deleted reaches the fade as null. The
 * click handlers raise request flags and start the closing; the owner reads the flags while it
 * keeps calling Update.
 */
#include "pindle_full/cgamemenu.h"

#include <new>
#include <utility>

#include "pindle_full/cmousecursor.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/ui/cmainmenuwidget.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"

namespace pindle {

namespace {

void Connect(vosk::ui::CButtonWidget* button, CGameMenu* menu, void (CGameMenu::*slot)())
{
    if (button)
        button->clicked.Connect(new (std::nothrow) vosk::CSlot(menu, slot));
}

}  // namespace

CGameMenu::CGameMenu(int kind, COverlayFade::TargetSource source) : fade(kTitleDepth, std::move(source))
{
    vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetSingleton();
    widget = new (std::nothrow) CMainMenuWidget(desktop, desktop->GetRect(), "mainmenu Window", true);
    if (widget)
        watch.reset(new (std::nothrow) vosk::ui::CWidgetWatch(widget));
    // Without the watch, GetWidget would return null and the destructor would leave the window
    // behind, so the window is deleted at once and the menu runs without one.
    if (widget && !watch) {
        delete widget;
        widget = nullptr;
    }
    if (widget) {
        switch (kind) {
        case kLevelMenu:
            widget->BuildLevelMenu();
            Connect(widget->GetContinueButton(), this, &CGameMenu::OnCloseClicked);
            Connect(widget->GetRestartButton(), this, &CGameMenu::OnRestartClicked);
            Connect(widget->GetLoadLevelButton(), this, &CGameMenu::OnEndClicked);
            Connect(widget->GetQuitButton(), this, &CGameMenu::OnQuitClicked);
            break;
        case kPlaybackMenu:
            widget->BuildPlaybackMenu();
            Connect(widget->GetContinueButton(), this, &CGameMenu::OnCloseClicked);
            Connect(widget->GetLoadLevelButton(), this, &CGameMenu::OnEndClicked);
            Connect(widget->GetQuitButton(), this, &CGameMenu::OnQuitClicked);
            break;
        default:
            // The short menu's CLOSE stands in the load-level place.
            widget->BuildShortPauseMenu();
            Connect(widget->GetLoadLevelButton(), this, &CGameMenu::OnCloseClicked);
            Connect(widget->GetQuitButton(), this, &CGameMenu::OnQuitClicked);
            break;
        }
    }
    CMouseCursor::GetSingleton()->PushCursor(0);
}

CGameMenu::~CGameMenu()
{
    // The widget tree may have deleted the window first; asking the watch avoids a second delete.
    // The cursor is popped either way, to match the push in the constructor.
    if (CMainMenuWidget* alive = GetWidget())
        delete alive;
    CMouseCursor::GetSingleton()->PopCursor(0);
}

CMainMenuWidget* CGameMenu::GetWidget() const { return watch && watch->IsAlive() ? widget : nullptr; }

unsigned int CGameMenu::GetTimeClosing() const { return fade.GetTimeClosing(); }

void CGameMenu::Update()
{
    fade.Update(GetWidget());
}

void CGameMenu::Close() { fade.Close(GetWidget()); }

void CGameMenu::FinishSlide() { fade.Finish(GetWidget()); }

void CGameMenu::OnCloseClicked() { Close(); }

void CGameMenu::OnRestartClicked()
{
    // This test has to come before Close, which starts the closing and would make it fail.
    if (!IsClosing())
        restartRequested = true;
    Close();
}

void CGameMenu::OnEndClicked()
{
    // Guarded by its own flag and not by IsClosing, so a click still counts during a closing
    // started by another button, while a second click does not start the fade to black again.
    if (endRequested)
        return;
    endRequested = true;
    FadeToBlack(kEndFadeMs);
    Close();
}

void CGameMenu::OnQuitClicked()
{
    if (IsClosing())
        return;
    ExecuteConsoleLine("Audio::StopMusicFadeOut( 1000 );");
    quitRequested = true;
    FadeToBlack(kEndFadeMs);
    Close();
}

}  // namespace pindle
