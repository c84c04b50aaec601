#pragma once
// pindle::CLoadLevelWidget: the load-level page, a screen-sized window
// ("data/gfx/ui/loadmenu_background.xml") with one numbered button per level in a row that
// scrolls sideways, a previous and a next button, and an exit button.
//
// Entry i of the level list (pindle::CPindleLevelList) gets a button for i = 1 to n - 2 (n the
// level count): a vosk::ui::CModifiedButtonWidget named "load_button" at
// (92 + 122 (i - 1), 603, 112, 125) with the picture "data/gfx/ui/loadmenu_levelnum.xml",
// the text "i\n" and the selection value i. So the empty entry 0 and the last entry get no
// button, and a list of two levels or fewer gives none. A click on a level button raises
// levelChosen(i); the page stays open, the owner starts the level.
//
// Scrolling moves every level button by 122 pixels (a button and its gap). The next button
// ("next_button", (944, 496, 60, 86)) calls ScrollLeft, which moves the row left while the
// last button stands right of x 902; the previous button ("prev_button", (20, 496, 60, 86))
// calls ScrollRight, which moves it right while the first button stands left of x 92. The
// buttons' places are read from their sprites, or from their rectangles when a picture did
// not load; without level buttons neither scroll does anything.
//
// The exit button ("exit_button", (20, 85, 143, 132)) calls Close: the first call notes the
// page clock's time, sets closing and starts a fade to black of 1400 ms; later calls do
// nothing. The owner watches IsClosing and GetCloseTime against GetClockTime and deletes the
// page when its own wait is over. Missing pictures leave the buttons blank; they still work
// by their rectangles. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "vosk/ui/widget.h"
#include "vosk/utils/signalslot/signal.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
namespace ui {
class CButtonWidget;
class CModifiedButtonWidget;
}  // namespace ui
}  // namespace vosk

namespace pindle {

class CLoadLevelWidget : public vosk::ui::CWidget
{
public:
    // The row's pitch, its first place and the scroll limits.
    static const int kScrollStep = 122;
    static const int kFirstX = 92;
    static const int kLastLimitX = 1024 - kScrollStep;
    static const unsigned int kCloseFadeMs = 1400;

    // The main menu passes the desktop, (0, 0, 1024, 768) and "loadgame Window".
    CLoadLevelWidget(vosk::ui::CWidget* parent, const vosk::CRect<int>& rect, const std::string& name);
    ~CLoadLevelWidget() override;

    void Close();
    void ScrollLeft();
    void ScrollRight();

    bool IsClosing() const { return closing; }
    // The page clock's time at Close (0 before).
    int GetCloseTime() const { return closeTime; }
    // The page clock: ms since the page was made.
    std::uint32_t GetClockTime() const { return clock.GetTime(); }

    vosk::ui::CButtonWidget* GetPreviousButton() const { return previousButton; }
    vosk::ui::CButtonWidget* GetNextButton() const { return nextButton; }
    vosk::ui::CButtonWidget* GetExitButton() const { return exitButton; }
    const std::vector<vosk::ui::CModifiedButtonWidget*>& GetLevelButtons() const { return levelButtons; }

    // Raised with the level-list index of a clicked level button.
    vosk::CSignal levelChosen;

private:
    void Build();
    void OnLevelButton(int index);
    void MoveRow(int dx);

    bool closing = false;
    int closeTime = 0;
    vosk::CTimer clock;
    vosk::ui::CButtonWidget* previousButton = nullptr;
    vosk::ui::CButtonWidget* nextButton = nullptr;
    vosk::ui::CButtonWidget* exitButton = nullptr;
    std::vector<vosk::ui::CModifiedButtonWidget*> levelButtons;
};

}  // namespace pindle
