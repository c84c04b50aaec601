#pragma once
// vosk::CConsoleWindow: the developer console. Toggle opens the "Dev-tool" window (a window
// widget on the desktop with the log view and an input line) or closes it; between
// openings only the history of entered lines is kept.
//
// Return in the input line runs its text in the global console with echo on (the line and
// a non-empty result go to the log, and so into the view) and appends it to the history.
// Up and Down browse the history: Up from a typed line keeps that line as the newest entry
// first; Down while not browsing, and Up with nothing to show, leave the line as it is.
//
// The window's widgets belong to the desktop: when the desktop goes first (the UI task
// stopped), the console counts as closed. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "vosk/utils/signalslot/signal.h"

namespace vosk {

namespace ui {
class CTextInputWidget;
class CWidgetWatch;
class CWindowWidget;
}  // namespace ui

class CConsoleWindow
{
public:
    // Closed.
    CConsoleWindow();
    // Closes the window when it is open.
    virtual ~CConsoleWindow();
    CConsoleWindow(const CConsoleWindow&) = delete;
    CConsoleWindow& operator=(const CConsoleWindow&) = delete;

    void Toggle();
    bool IsOpen();
    // Null while closed.
    ui::CWindowWidget* GetWindow();
    ui::CTextInputWidget* GetInput();

    const std::vector<std::string>& GetHistory() const { return history; }
    // 0 while not browsing; k shows the entry k places before the newest.
    int GetHistoryPosition() const { return historyPosition; }

    // The input line's Return, Up and Down.
    void onReturn();
    void onUp();
    void onDown();

    CSignalReceiver* GetSignalReceiver() { return &receiver; }

private:
    void Build();
    void Forget();
    void ShowEntry();

    CSignalReceiver receiver;
    ui::CWindowWidget* window;
    ui::CTextInputWidget* input;
    std::vector<std::string> history;
    int historyPosition;
    std::unique_ptr<ui::CWidgetWatch> windowWatch;
};

}  // namespace vosk
