/*
 * Opens and closes a console window on the desktop and keeps the entered lines across openings.
 * The widget pointers are raw and the desktop can delete the widgets, so the accessors and
 * handlers go through IsOpen, which asks a watch on the window and drops stale pointers. Build
 * connects the input line's signals to the handlers, which change the history and show its
 * entries.
 */
#include "vosk/ui/consolewindow.h"

#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/ui/consolewidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/textinputwidget.h"
#include "vosk/ui/windowwidget.h"

namespace vosk {

CConsoleWindow::CConsoleWindow() : window(nullptr), input(nullptr), historyPosition(0) {}

CConsoleWindow::~CConsoleWindow()
{
    if (IsOpen())
        delete window;
    Forget();
}

bool CConsoleWindow::IsOpen()
{
    if (window && !(windowWatch && windowWatch->IsAlive()))
        Forget();
    return window != nullptr;
}

ui::CWindowWidget* CConsoleWindow::GetWindow()
{
    return IsOpen() ? window : nullptr;
}

ui::CTextInputWidget* CConsoleWindow::GetInput()
{
    return IsOpen() ? input : nullptr;
}

void CConsoleWindow::Forget()
{
    windowWatch.reset();
    window = nullptr;
    input = nullptr;
}

void CConsoleWindow::Toggle()
{
    if (IsOpen()) {
        // The pointers are cleared before the delete, so code that runs during it already finds
        // the console closed.
        ui::CWindowWidget* closing = window;
        Forget();
        delete closing;  // with the log view and the input line
        return;
    }
    Build();
}

void CConsoleWindow::Build()
{
    window = new ui::CWindowWidget(ui::CDesktopWidget::GetSingleton(), CRect<int>(10, 10, 400, 200), false,
                                   "Dev-tool", "data/gui/background.png");
    windowWatch.reset(new ui::CWidgetWatch(window));
    ui::CWidget* client = window->GetClientArea();
    new ui::CConsoleWidget(client, "Dev-tool: console");
    input = new ui::CTextInputWidget(client, CRect<int>(10, 190, 400, 20), false, "Dev-tool: input",
                                     "data/gui/text_input.xml", "data/gui/text_cursor.png", false);
    input->SetLayout("parent.x", "parent.y + parent.h - 20", "parent.w", "20");
    input->onReturn.Connect(new CSlot(this, &CConsoleWindow::onReturn));
    input->onUp.Connect(new CSlot(this, &CConsoleWindow::onUp));
    input->onDown.Connect(new CSlot(this, &CConsoleWindow::onDown));
    historyPosition = 0;
}

void CConsoleWindow::onReturn()
{
    if (!GetInput())
        return;
    const std::string text = input->GetText();
    input->SetText("");
    history.push_back(text);
    historyPosition = 0;
    // Last: the line may close this window or end the task that owns it.
    CApplicationFactory::GetSingleton()->GetConsole()->Execute(text, true);
}

void CConsoleWindow::onUp()
{
    if (!GetInput())
        return;
    const std::string text = input->GetText();
    // With history a, b and a typed c, c is appended and the position becomes 1, which shows b;
    // Down then brings c back.
    if (historyPosition == 0 && !text.empty())
        history.push_back(text);
    if (history.empty())
        return;
    ++historyPosition;
    // Up stops at the oldest entry: with three entries the position stays at 2, which is index 0.
    if (historyPosition >= int(history.size()))
        historyPosition = int(history.size()) - 1;
    ShowEntry();
}

void CConsoleWindow::onDown()
{
    if (!GetInput() || historyPosition <= 0)
        return;
    --historyPosition;
    ShowEntry();
}

void CConsoleWindow::ShowEntry()
{
    // Callers ensure a live input line and a position below the history's size; the history never
    // shrinks.
    input->SetText(history[history.size() - 1 - std::size_t(historyPosition)]);
    input->MoveCursorEnd();
}

}  // namespace vosk
