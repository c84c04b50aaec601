#pragma once
// pindle::CPopUpHandler: the pop-up layer. It owns the open pop-up and the one sliding away,
// steps both at its own rhythm (steps more than 16 ms apart on the application timer, so a
// slide takes the same number of steps at any frame rate), forwards Escape (Close) and Enter
// (OnEnter) to the open pop-up, makes pop-ups by number, and reports done once it has closed
// its last pop-up and nothing is left on screen; its owner then deletes it. A pop-up that
// starts to leave lets the keyboard go: the focused widget and the keyboard receiver, when
// either lies inside its box, are cleared, so keys pressed while it slides away reach the
// game's bindings.
//
// On construction it puts a pindle::CGuiStopEvents widget over the whole 1024 x 768 screen
// ("stop_events") as a child of the desktop, so that the mouse reaches no widget made before
// it, and lets the desktop's children stand outside it (boxes start off screen). The widget's
// picture is a shade, in front of the menus and behind the boxes, shown only while the open
// or the leaving pop-up asks for it (ShadesTheScreen): it ends with its box, not with the layer.
//
// Pop-ups are made from a table of creators by number (SetPopUpCreator, or a static
// CPopUpRegistration in the box's own source); a number without a row opens nothing (one
// log line). A handler left without an open pop-up after OpenPopUp counts as closing, so it
// still reports done once the leaving pop-up has gone: a request that opens nothing never
// leaves an empty layer holding the game.
//
// Pop-ups are held through vosk::CSmartPtr (deleted when the last holder lets go). Code that
// pop-ups run (command lines in their handlers and destructors) may open, replace and close
// pop-ups of this handler at any time: the handler's fields are settled before any pop-up is
// let go. The boxes are children of the desktop too: when the desktop goes first (the
// interface task stopped), the layer lets go of them without deleting them again and closes.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "pindle_full/ui/ipopupwindow.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
namespace ui {
class CWidget;
class CWidgetWatch;
}  // namespace ui
}  // namespace vosk

namespace pindle {

class CGuiStopEvents;

// Makes the pop-up of a number from the request's argument texts; null opens nothing.
typedef IPopUpWindow* (*PopUpCreator)(const std::vector<std::string>& args);

// Sets the creator of a number (null removes the row); returns the one it replaces.
PopUpCreator SetPopUpCreator(int id, PopUpCreator creator);
PopUpCreator FindPopUpCreator(int id);

// A static object of this type adds a row before main:
//   static pindle::CPopUpRegistration registerMessageBox(2, &MakeMessageBox);
class CPopUpRegistration
{
public:
    CPopUpRegistration(int id, PopUpCreator creator) { SetPopUpCreator(id, creator); }
};

class CPopUpHandler
{
public:
    // The longest time, in whole milliseconds, that does not yet make a step.
    static const unsigned int kStepWait = 16;

    CPopUpHandler();
    // Deletes the stop-events widget, then lets go of both pop-ups.
    virtual ~CPopUpHandler();
    CPopUpHandler(const CPopUpHandler&) = delete;
    CPopUpHandler& operator=(const CPopUpHandler&) = delete;

    virtual void Update();
    virtual bool IsDone() const;
    // Escape: the open pop-up's OnClose; then, unless it is still sliding in, it leaves.
    virtual void Close();
    // A close asked for by a line (the outcome of a request may come before its box stands):
    // Close now, or as soon as the open pop-up stands when it is still sliding in; a pop-up
    // that replaces it meanwhile stays.
    void CloseWhenStill();
    // Enter: the open pop-up's OnEnter, unless it is still sliding in.
    virtual void OnEnter();

    // Makes the pop-up (may be null) the open one; the open one starts leaving, and a pop-up
    // that was still leaving is let go at once.
    void SetPopUp(IPopUpWindow* popUp);
    void OpenPopUp(int id, const std::vector<std::string>& args);

    // Null also once the pop-up was destroyed elsewhere.
    IPopUpWindow* GetPopUp() const { return Alive(currentAlive) ? current.Get() : nullptr; }
    IPopUpWindow* GetLeavingPopUp() const { return Alive(leavingAlive) ? leaving.Get() : nullptr; }
    bool IsClosing() const { return closing; }
    // Null once the widget is gone.
    vosk::ui::CWidget* GetStopEventsWidget() const;
    // Whether the shade behind the boxes shows: while the open or the leaving pop-up asks for it.
    bool IsShading() const { return shading; }

private:
    static bool Alive(const std::shared_ptr<const bool>& life) { return life && *life; }
    // Lets go, without deleting them again, of the held pop-ups that were destroyed elsewhere;
    // a layer whose open pop-up went that way is closing.
    void ForgetDestroyed();
    // Shows the shade (the stop-events widget's picture) exactly while a held pop-up asks for it.
    void ShowShade();

    CGuiStopEvents* stopEvents;
    std::unique_ptr<vosk::ui::CWidgetWatch> stopEventsWatch;
    vosk::CTimer updateTimer;
    std::uint32_t lastStep;
    vosk::CSmartPtr<IPopUpWindow> current;
    vosk::CSmartPtr<IPopUpWindow> leaving;
    std::shared_ptr<const bool> currentAlive;
    std::shared_ptr<const bool> leavingAlive;
    bool done;
    bool closing;
    bool closeWhenStill = false;
    bool shading = false;
};

}  // namespace pindle
