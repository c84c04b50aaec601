#include "vosk/tasks/taskdebug.h"

#include <cmath>

#include "vosk/gfx/font.h"
#include "vosk/gfx/guielement.h"
#include "vosk/gfx/pixel.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/input/inputrecording.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/assert/assert.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/ui/consolewindow.h"
#include "vosk/ui/windowwidget.h"

namespace vosk {

namespace {

CTaskMakerRegistration<CTaskDebug> registerDebugTask("debug");

// Red in the low byte: opaque magenta.
const uint32_t kFrameRateBackdrop = 0xffff00ffu;

}  // namespace

// Commands

std::string CConsoleCmdToggleConsole::Execute(CConsoleParams*)
{
    return Execute();
}

std::string CConsoleCmdToggleConsole::Execute()
{
    if (task)
        task->ToggleConsoleWindow();
    return "";
}

const char* const CConsoleCmdBanAsserts::kHelp =
    "BanAsserts - command, need atleast on parameter. 1 = ban assert dialog box, 0 = allow assert dialog box.";

std::string CConsoleCmdBanAsserts::Execute(CConsoleParams* params)
{
    if (!params)
        return Execute();
    if (params->GetCount() == 0)
        return "";
    if (params->IsType(0, CVariable::TYPE_NUMBER)) {
        SetAssertBan(std::trunc(params->GetNumber(0)) != 0.0);
    } else {
        CLog::GetSingleton()->Error() << kHelp << std::endl;
        SetAssertBan(true);
    }
    return "";
}

std::string CConsoleCmdBanAsserts::Execute()
{
    CLog::GetSingleton()->Error() << kHelp << std::endl;
    return "";
}

const char* const CConsoleCmdRecordInput::kHelp =
    "RecordInput -command, requires atleast one parameter, the file recording is saved to.";

std::string CConsoleCmdRecordInput::Execute(CConsoleParams* params)
{
    if (params && params->GetCount() > 0 && params->IsType(0, CVariable::TYPE_STRING) && task) {
        task->StartRecording(params->GetString(0));
        return "";
    }
    return Execute();
}

std::string CConsoleCmdRecordInput::Execute()
{
    CLog::GetSingleton()->Error() << kHelp << std::endl;
    return "";
}

const char* const CConsoleCmdPlaybackInput::kHelp =
    "PlaybackInput -command, requires atleast one parameter, the file recording is saved to.";

std::string CConsoleCmdPlaybackInput::Execute(CConsoleParams* params)
{
    if (params && params->GetCount() > 0 && params->IsType(0, CVariable::TYPE_STRING) && task) {
        task->StartPlayback(params->GetString(0));
        return "";
    }
    return Execute();
}

std::string CConsoleCmdPlaybackInput::Execute()
{
    CLog::GetSingleton()->Error() << kHelp << std::endl;
    return "";
}

// The task

CTaskDebug::CTaskDebug()
    : frameRateText(nullptr),
      frameRateElement(nullptr),
      lastReportTime(0),
      framesAtLastReport(CTaskGfx::GetFramesDrawn()),
      commandToggleConsole(this),
      commandRecordInput(this),
      commandPlaybackInput(this)
{
}

CTaskDebug::~CTaskDebug()
{
    Release();
}

void CTaskDebug::RegisterCommands()
{
    console->AddCommand("ToggleConsole", &commandToggleConsole);
    console->AddCommand("BanAsserts", &commandBanAsserts);
    console->AddCommand("RecordInput", &commandRecordInput);
    console->AddCommand("PlaybackInput", &commandPlaybackInput);
}

bool CTaskDebug::Init()
{
    Release();  // a second start begins afresh
    console.reset(CApplicationFactory::GetSingleton()->CreateConsole());
    RegisterCommands();

    CFont* font = new CFont;
    CSystemFontLoader loader(font, "");
    CSprite* backdrop = new CSprite(Gfx::NewBufferWithColor(125, 25, kFrameRateBackdrop));
    backdrop->SetAlpha(128);
    backdrop->SetZ(-5);
    // The text sprite owns font and backdrop, and keeps the backdrop one step behind it.
    frameRateText = new CTextSprite(font, 75, 20, backdrop);
    frameRateText->SetZ(-6);
    // The box stands in the screen's corner whatever the game's camera shows (through the
    // camera a zoomed or moved view pushed it half off the top edge).
    frameRateText->SetUseCamera(false);
    frameRateText->SetParent(CScreenLayer::GetSingleton());
    // The backdrop is a sprite of its own: only a layer that lists it draws it.
    backdrop->SetParent(CScreenLayer::GetSingleton());
    frameRateElement = new vxgui::CGuiElement(frameRateText);
    return true;
}

void CTaskDebug::Update()
{
    if (consoleWindow) {
        ui::CWindowWidget* window = consoleWindow->GetWindow();
        if (window && window->IsClosed())
            consoleWindow->Toggle();
    }
    if (frameTimer.GetTime() - lastReportTime >= kReportInterval) {
        // The frames the graphics tasks drew, not the kernel's passes (the loop rests
        // between frames, and while it does not, passes are no frames either).
        const unsigned int frames = CTaskGfx::GetFramesDrawn();
        if (frameRateText)
            frameRateText->SetText("Fps: " + std::to_string(frames - framesAtLastReport));
        framesAtLastReport = frames;
        lastReportTime = frameTimer.GetTime();
    }
    if (inputDevice)
        inputDevice->Update();
}

void CTaskDebug::Stop()
{
    Release();
    CTask::Stop();
}

void CTaskDebug::Release()
{
    consoleWindow.reset();
    delete frameRateElement;  // with the text, its font and its backdrop
    frameRateElement = nullptr;
    frameRateText = nullptr;
    console.reset();
    inputDevice.reset();
}

bool CTaskDebug::ExecuteCommand(const std::string& line)
{
    if (console)
        console->Execute(line, false);
    return true;
}

void CTaskDebug::StartRecording(const std::string& fileName)
{
    inputDevice.reset();  // the old device goes before the new one starts
    inputDevice.reset(new CRecordMouse(fileName));
}

void CTaskDebug::StartPlayback(const std::string& fileName)
{
    inputDevice.reset();
    inputDevice.reset(new CPlaybackMouse(fileName));
}

void CTaskDebug::ToggleConsoleWindow()
{
    if (!consoleWindow)
        consoleWindow.reset(new CConsoleWindow);
    consoleWindow->Toggle();
}

}  // namespace vosk
