#pragma once
// vosk::CTaskDebug (task maker "debug"): a developer task. While it runs it shows the frame
// rate in a small box at the top-left corner of the screen ("Fps: N", N the frames the
// graphics tasks drew in the last period of at least a second, not scaled to the second),
// and its console offers its commands:
//   ToggleConsole()   opens or closes the developer console window
//   BanAsserts(n)     n truncated is not 0: no assertion dialog; 0: dialogs again. Anything
//                     but a number logs the help line and bans; "BanAsserts()" does nothing.
//   RecordInput(file)   records the mouse input into the file (vosk::CRecordMouse)
//   PlaybackInput(file) plays such a recording back (vosk::CPlaybackMouse)
// The task owns at most one recorder or player: the old one is deleted before the new one
// is made, and the one it has is updated in every update of the task.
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
class ITaskRecordingDeviceImpl;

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

// RecordInput(file) and PlaybackInput(file): a string parameter starts the task's
// recording or playback; anything else logs the command's help line.
class CConsoleCmdRecordInput : public CConsoleCommand
{
public:
    static const char* const kHelp;
    explicit CConsoleCmdRecordInput(CTaskDebug* task) : task(task) {}
    std::string Execute(CConsoleParams* params) override;
    std::string Execute() override;

private:
    CTaskDebug* task;
};

class CConsoleCmdPlaybackInput : public CConsoleCommand
{
public:
    static const char* const kHelp;
    explicit CConsoleCmdPlaybackInput(CTaskDebug* task) : task(task) {}
    std::string Execute(CConsoleParams* params) override;
    std::string Execute() override;

private:
    CTaskDebug* task;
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
    // Deletes the console window, the frame-rate box, the console and the input device.
    void Stop() override;
    // Runs the line in the task's console, the result dropped; always true.
    bool ExecuteCommand(const std::string& line) override;

    // Makes the console window on first use and toggles it.
    void ToggleConsoleWindow();
    // Delete the current recorder or player, then make a recorder or player of the file.
    void StartRecording(const std::string& fileName);
    void StartPlayback(const std::string& fileName);

    ITaskRecordingDeviceImpl* GetInputDevice() const { return inputDevice.get(); }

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
    unsigned int framesAtLastReport;  // CTaskGfx::GetFramesDrawn at the last report
    std::unique_ptr<ITaskRecordingDeviceImpl> inputDevice;
    CTimer frameTimer;

    CConsoleCmdToggleConsole commandToggleConsole;
    CConsoleCmdBanAsserts commandBanAsserts;
    CConsoleCmdRecordInput commandRecordInput;
    CConsoleCmdPlaybackInput commandPlaybackInput;
};

}  // namespace vosk
