/*
 * Runs the main menu as a task: the showing itself lives in impl, which Update drives until it is
 * leaving and its fade has lasted long enough. The menu's chosen console line is then executed in
 * place of the showing. If the task is still updated afterwards, expectingSwitch brings the menu
 * back without the intro.
 */
#include "pindle_full/ui/cpindlemainmenutask.h"

#include <cmath>
#include <new>

#include "pindle_full/ctitlefader.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/subtasktable.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "pindle_full/ui/cloadlevelwidget.h"
#include "pindle_full/ui/cmainmenubackground.h"
#include "pindle_full/ui/cmainmenutaskimpl.h"
#include "pindle_full/ui/cmainmenuwidget.h"
#include "pindle_full/ui/cmenuintroscreens.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/taskfactory.h"

namespace pindle {

namespace {

vosk::CTaskMakerRegistration<CPindleMainMenuTask> registerMenuTask("menu");
CSubTaskRegistration<CPindleMainMenuTask> registerMenuSubTask("Menu");

}  // namespace

const char* const CPindleMainMenuTask::kHandOverMusicLine =
    "Audio::PlayMusicFadeIn( \"data/sfx/pindle07.ogg\", 3000 );";

CPindleMainMenuTask::CPindleMainMenuTask() : vosk::CTask(10, "AnonymousTask") {}

CPindleMainMenuTask::~CPindleMainMenuTask() = default;

bool CPindleMainMenuTask::WantsIntro(vosk::CConsoleParams* params)
{
    // The count is tested before parameter 0 is looked at.
    if (!params || params->GetCount() == 0 || !params->IsType(0, vosk::CVariable::TYPE_NUMBER))
        return false;
    const double value = params->GetNumber(0);
    // The fraction is dropped first: 0.5 means no intro, 1 and -1 mean intro. Infinities and NaN
    // are refused, as they would compare unequal to 0.
    return std::isfinite(value) && std::trunc(value) != 0.0;
}

bool CPindleMainMenuTask::Start(vosk::CConsoleParams* params)
{
    const bool intro = WantsIntro(params);
    impl.reset();  // the old showing ends before the new one begins
    impl.reset(new (std::nothrow) CPindleMainMenuTaskImpl(intro));
    expectingSwitch = false;
    return true;
}

bool CPindleMainMenuTask::Init() { return Start(nullptr); }

void CPindleMainMenuTask::Update()
{
    if (!impl) {
        if (!expectingSwitch)
            return;
        // The line handed over did not replace the menu: show the menu again.
        expectingSwitch = false;
        vosk::CLog::GetSingleton()->Warning()
            << "CPindleMainMenuTask - the menu is still running after its choice; back to the menu" << std::endl;
        impl.reset(new (std::nothrow) CPindleMainMenuTaskImpl(false));
        return;
    }
    impl->Update();
    if (!impl->IsLeaving() || impl->GetTimeSinceFadeStart() <= kHandOverWait)
        return;
    // Copied because the next statement destroys its owner.
    const std::string line = impl->GetPendingLine();
    impl.reset();
    // Set before the line runs, as the task may not outlive it. An empty line or the quit line
    // expects no switch, so the menu does not return after them.
    expectingSwitch = !line.empty() && line != CPindleMainMenuTaskImpl::kQuitLine;
    if (!line.empty())
        ExecuteConsoleLine(line);
    // The line may have deleted this task: nothing of it is touched from here on.
    FadeFromBlack(kHandOverFadeMs);
    ExecuteConsoleLine(kHandOverMusicLine);
}

void CPindleMainMenuTask::Stop() { impl.reset(); }

bool CPindleMainMenuTask::ExecuteCommand(const std::string& line)
{
    if (impl)
        impl->ExecuteCommand(line);
    // Reports true even when no showing is there to take the line.
    return true;
}

}  // namespace pindle
