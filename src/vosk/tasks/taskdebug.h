#pragma once
// vosk::CTaskDebug (task maker "debug"): a developer task. While it runs it shows the frame
// rate in a small box at the top-left corner of the screen ("Fps: N", N the updates of the
// last period of at least a second), and its console offers its commands:
//   ToggleConsole()   opens or closes the developer console window
//   BanAsserts(n)     n truncated is not 0: no assertion dialog; 0: dialogs again. Anything
//                     but a number logs the help line and bans; "BanAsserts()" does nothing.
// Each task owns its command objects, which serve only that task. A console window closed
// with its close button is closed by the next update. ExecuteCommand always answers true,
// also after Stop, so lines for the task never count as a missing namespace.
// Main thread only.

#include <memory>
#include <string>

#include "vosk/tasks/consolecommand.h"
#include "vosk/tasks/task.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {

class CConsole;
class CConsoleWindow;
class CTaskDebug;
class CTextSprite;

namespace vxgui {
class CGuiElement;
}

class CConsoleCmdToggleConsole : public CConsoleCommand
{
public:
    explicit CConsoleCmdToggleConsole(CTaskDebug* task) : task(task) {}
    std::string Execute(CConsoleParams* params) override;
    std::string Execute() override;

private:
    CTaskDebug* task;
};

class CConsoleCmdBanAsserts : public CConsoleCommand
{
public:
    static const char* const kHelp;
    std::string Execute(CConsoleParams* params) override;
    std::string Execute() override;
};

class CTaskDebug : public CTask
{
public:
    static constexpr unsigned int kReportInterval = 1000;

    CTaskDebug();
    ~CTaskDebug() override;

    // Makes the task's console with its commands and the frame-rate box; true.
    bool Init() override;
    void Update() override;
    // Deletes the console window, the frame-rate box and the console.
    void Stop() override;
    // Runs the line in the task's console, the result dropped; always true.
    bool ExecuteCommand(const std::string& line) override;

    // Makes the console window on first use and toggles it.
    void ToggleConsoleWindow();

    CConsole* GetConsole() const { return console.get(); }
    CConsoleWindow* GetConsoleWindow() const { return consoleWindow.get(); }
    CTextSprite* GetFrameRateText() const { return frameRateText; }
    vxgui::CGuiElement* GetFrameRateElement() const { return frameRateElement; }

private:
    void RegisterCommands();
    void Release();

    std::unique_ptr<CConsole> console;
    std::unique_ptr<CConsoleWindow> consoleWindow;
    CTextSprite* frameRateText;  // owned by the element
    vxgui::CGuiElement* frameRateElement;
    unsigned int lastReportTime;
    unsigned int frameCount;
    CTimer frameTimer;

    CConsoleCmdToggleConsole commandToggleConsole;
    CConsoleCmdBanAsserts commandBanAsserts;
};

}  // namespace vosk
