#pragma once
// Helpers of the pop-up tests: a probe pop-up that records what the handler does to it, a
// fake clock with the application timer made afresh on it, and rows of the pop-up table that
// a test adds and takes out again.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pindle_full/ui/cpopuphandler.h"
#include "pindle_full/ui/ipopupwindow.h"
#include "support/fake_clock.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace popuptest {

using pindle::IPopUpWindow;
typedef IPopUpWindow::Position Pos;

inline std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

class CProbe : public IPopUpWindow
{
public:
    CProbe(const std::string& name, const Pos& shown = Pos(100, 250), const Pos& hidden = Pos(100, -300))
        : IPopUpWindow(shown, hidden), name(name)
    {
    }
    ~CProbe() override
    {
        Journal().push_back(name + " deleted");
        if (onDelete)
            onDelete();
    }

    void SetWidgetPosition(const Position& p) override { widgetMoves.push_back(p); }
    void OnClose() override { Journal().push_back(name + " OnClose"); }
    void OnEnter() override { Journal().push_back(name + " OnEnter"); }

    std::string name;
    std::vector<Position> widgetMoves;
    std::function<void()> onDelete;
};

// A fake clock with the application timer made on it; the desktop is taken down at the end.
class CPopUpClock
{
public:
    CPopUpClock() : clock(100000)
    {
        vosk::CGlobalAppTimer::Delete();
        Journal().clear();
    }
    ~CPopUpClock()
    {
        vosk::ui::CDesktopWidget::Delete();
        vosk::CGlobalAppTimer::Delete();
    }

    // Advances the clock by ms and updates the handler.
    void Step(pindle::CPopUpHandler& handler, unsigned int ms = 17)
    {
        clock.Advance(ms);
        handler.Update();
    }

    testsupport::CFakeClock clock;
};

// A row of the pop-up table for the test's lifetime; the old row comes back afterwards.
class CPopUpRow
{
public:
    CPopUpRow(int id, pindle::PopUpCreator creator) : id(id), previous(pindle::SetPopUpCreator(id, creator)) {}
    ~CPopUpRow() { pindle::SetPopUpCreator(id, previous); }

private:
    int id;
    pindle::PopUpCreator previous;
};

}  // namespace popuptest
