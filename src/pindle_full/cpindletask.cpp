#include "pindle_full/cpindletask.h"

#include "pindle_full/cgamemenu.h"
#include "pindle_full/cpindletaskimpl.h"
#include "pindle_full/subtasktable.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/taskfactory.h"

namespace pindle {

namespace {

vosk::CTaskMakerRegistration<CPindleTask> registerGameTask("game");
CSubTaskRegistration<CPindleTask> registerGameSubTask("Game");

std::string TextParameter(vosk::CConsoleParams* params, std::size_t i)
{
    if (params && i < params->GetCount() && params->IsType(i, vosk::CVariable::TYPE_STRING))
        return params->GetString(i);
    return std::string();
}

void RunGlobalLine(const std::string& line)
{
    if (vosk::CConsole* console = vosk::CApplicationFactory::GetSingleton()->GetConsole())
        console->Execute(line, false);
}

}  // namespace

CPindleTask::CPindleTask() : vosk::CTask(10, "AnonymousTask") {}

CPindleTask::~CPindleTask() = default;

bool CPindleTask::Start(vosk::CConsoleParams* params)
{
    const std::string argument = TextParameter(params, 0);
    const std::string mode = TextParameter(params, 1);
    impl.reset();  // the old period ends before the new one begins
    if (mode == "playback") {
        impl.reset(new CPindleTaskImpl("?playback?"));
        impl->PlaySolution(argument, std::string());
    } else {
        impl.reset(new CPindleTaskImpl(argument));
    }
    return true;
}

bool CPindleTask::Init() { return Start(nullptr); }

void CPindleTask::Update()
{
    if (!impl)
        return;
    impl->Update();
    if (impl->GoToMenu()) {
        impl.reset();
        RunGlobalLine("Game::StartSubTask( Menu )");
    } else if (impl->GoToEditor()) {
        // The file enters the line quoted; one that no line can carry opens the editor empty.
        const std::string& file = impl->GetLevelFile();
        const std::string quoted = vosk::CanQuoteConsoleArgument(file) ? vosk::QuoteConsoleArgument(file) : "\"\"";
        const std::string line = "Game::StartSubTask( Editor, " + quoted + ", 1 )";
        impl.reset();
        RunGlobalLine(line);
    }
    // The line may have deleted this task: nothing of it is touched here.
}

void CPindleTask::Stop() { impl.reset(); }

void CPindleTask::Pause()
{
    if (!impl)
        return;
    impl->RaisePause();
    // A box over the level: the menu takes no steps meanwhile and stands where its slide ends.
    if (CGameMenu* menu = impl->GetMenu())
        menu->FinishSlide();
}

void CPindleTask::Resume()
{
    if (impl)
        impl->LowerPause();
}

bool CPindleTask::ExecuteCommand(const std::string& line)
{
    if (!impl)
        return true;
    if (line == "Reset()" && impl->IsPlayback())
        return true;
    if (!impl->RunLineCommand(line))
        impl->GetGameplay().ExecuteScript(line);
    return true;
}

}  // namespace pindle
