/*
 * Runs the top level of the game: one sub-task on screen, an optional pop-up layer above it, and
 * the console that receives lines first. Every change of sub-task passes through
 * CPindleTaskManager, which postpones it while the current sub-task is inside its own Update. A
 * modal layer pauses the sub-task and keeps it from updating until FinishPopUps; a soft one lets
 * it run. Owned pointers are cleared before the objects are deleted, because their Stop or
 * destructor may call back into the manager. Once Stop has set stopping, no new sub-task or pop-up
 * can start.
 */
#include "pindle_full/cpindlemanagertask.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cpindlemanagerconsole.h"
#include "pindle_full/cupdatedownloadertask.h"
#include "pindle_full/cwebapidata.h"
#include "pindle_full/cwebfilecache.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/droppedfilekind.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/httptransfer.h"
#include "pindle_full/installationid.h"
#include "pindle_full/levellimits.h"
#include "pindle_full/levelpng.h"
#include "pindle_full/savenotices.h"
#include "pindle_full/solutionscan.h"
#include "pindle_full/subtasktable.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/files/userfolders.h"

namespace pindle {

namespace {

vosk::CTaskMakerRegistration<CPindleManagerTask> registerManagerTask("pindle");

const char* const kSolutionFile = kSolutionManagerFile;
const char* const kSolutionRoot = kSolutionManagerRoot;
const char* const kSolutionFolder = "My Solutions";

const char* const kUnknownFileLine =
    "Game::OpenPopUp(\"popup_messagebox\", \"Unknown file format!\nSorry, the dropped file cannot be opened: its format "
    "is unknown, or the file is damaged.\", \"Game::ClosePopUp();\", \"Error\", \"\")";

// A start of level play with a level file: read here, so that the sub-task on screen stays
// when the level loader would refuse the file (logged, and the player told why), and held for
// the level loader when it would not, so that the level is built from the bytes checked here
// whatever the file holds by then. False when the file was refused.
bool CheckLevelStart(vosk::CConsoleParams* params, std::unique_ptr<CCheckedLevelFile>& checked)
{
    // These starts name no level file to read, so they pass with checked left null: no text
    // parameter here, and below an empty name, the two markers in question marks, or a recording
    // marked by a second parameter "playback".
    if (!params || params->GetCount() == 0 || !params->IsType(0, vosk::CVariable::TYPE_STRING))
        return true;
    const std::string file = params->GetString(0);
    const bool playback = params->GetCount() > 1 && params->IsType(1, vosk::CVariable::TYPE_STRING) &&
                          params->GetString(1) == "playback";
    if (file.empty() || file == "?open_map?" || file == "?playback?" || playback)
        return true;
    SLevelFile level = ReadLevelFile(file, "CPindleTaskManager");
    if (level.root) {
        // The holder takes over the parsed tree. If it cannot be allocated, the tree is freed here
        // and the start still goes ahead, just without a held file.
        checked.reset(new (std::nothrow) CCheckedLevelFile(file, level));
        if (!checked)
            vosk::CXmlNode::FreeNode(level.root);
        return true;
    }
    ShowLevelRefusedMessage(file, level.refusal);
    return false;
}

}  // namespace

CPindleManagerTask::CPindleManagerTask()
    : subTask(nullptr), popUps(nullptr), modal(true), console(nullptr), pausedForLayer(false), pausedForFocus(false),
      stopping(false), linesRunning(0)
{
    CCamera::GetSingleton();
}

// Only deletes what is left and does not call the sub-task's Stop. After a Stop from within a
// console line, the console is still here and is deleted now. GetExisting is used so that teardown
// does not create an event bridge.
CPindleManagerTask::~CPindleManagerTask()
{
    CConsoleImpl* oldConsole = console;
    console = nullptr;
    delete oldConsole;
    CPopUpHandler* oldPopUps = popUps;
    popUps = nullptr;
    delete oldPopUps;
    vosk::CTask* oldSubTask = subTask;
    subTask = nullptr;
    delete oldSubTask;
    if (vosk::CEventBridge* bridge = vosk::CEventBridge::GetExisting())
        bridge->RemoveWindowListener(this);
}

bool CPindleManagerTask::Start(vosk::CConsoleParams* params)
{
    stopping = false;
    CSolutionManager::GetSingleton()->Load(vosk::GetUserDataReadPath(kSolutionFile), kSolutionRoot);
    // The scan works on the same solution manager, so it comes after the stored list has been
    // loaded.
    ScanSolutionFolder(vosk::GetMyDocumentsReadPath(kSolutionFolder), *CSolutionManager::GetSingleton());
    vosk::CEventBridge::GetSingleton()->AddWindowListener(this);
    PreloadFadeImages();
    fadePreloadPending = true;
    // Remembering the frame count lets Update hold back the remaining fade images until at least
    // one frame has been drawn.
    framesAtStart = vosk::CTaskGfx::GetFramesDrawn();
    GetInstallationId();

    CConsoleImpl* oldConsole = console;
    // The console has to be in place before the switch below, as the first sub-task may run lines
    // from its Start. If the allocation fails, console is null and ExecuteCommand passes lines
    // straight to the sub-task.
    console = new (std::nothrow) CConsoleImpl(this);
    delete oldConsole;

    SwitchByStartParams(params);
    return true;
}

// Splits the parameters into the sub-task name and the rest, removing the name from the caller's
// set. ("Game", "a.xml", "playback") becomes the name "Game" with ("a.xml", "playback"); a name
// alone becomes a null rest. If the first parameter is not a text, the name stays empty and the
// set is left whole.
void CPindleManagerTask::SwitchByStartParams(vosk::CConsoleParams* params)
{
    std::string name;
    vosk::CConsoleParams* rest = params;
    if (params && params->IsType(0, vosk::CVariable::TYPE_STRING)) {
        name = params->GetString(0);
        params->RemoveFirst();
        if (params->GetCount() == 0)
            rest = nullptr;
    }
    CPindleTaskManager(name, rest);
}

bool CPindleManagerTask::Init() { return Start(nullptr); }

void CPindleManagerTask::Update()
{
    // One image is loaded per update, which spreads the work over frames, until
    // PreloadNextFadeImage returns false.
    if (fadePreloadPending && vosk::CTaskGfx::GetFramesDrawn() != framesAtStart)
        fadePreloadPending = PreloadNextFadeImage();
    if (popUps) {
        if (popUps->IsDone())
            FinishPopUps();
        else
            popUps->Update();
    }
    // modal describes the open layer and means nothing without one, hence the second test. When
    // the layer was finished just above, the sub-task already updates in this same frame.
    if (subTask && (!modal || !popUps)) {
        subTaskUpdating = true;
        subTask->Update();
        subTaskUpdating = false;
        RunPendingSwitch();
    }
    ShowSaveNotice();
}

void CPindleManagerTask::ShowSaveNotice()
{
    std::string title, text;
    // TakeSaveNotice comes last, so a notice is not taken while a pop-up is open or the manager is
    // stopping; it waits for a later update.
    if (popUps || stopping || !TakeSaveNotice(title, text))
        return;
    OpenPopUp(GetPopUpId("popup_messagebox"), {text, "Game::ClosePopUp()", title}, true);
}

// Carries out a switch asked for during the sub-task's update. The request is moved into locals
// first, so its parameters live until the new sub-task has started, and nothing is marked as
// pending meanwhile.
void CPindleManagerTask::RunPendingSwitch()
{
    while (switchPending) {
        switchPending = false;
        const std::string name = pendingName;
        const std::unique_ptr<vosk::CConsoleParams> params = std::move(pendingParams);
        CPindleTaskManager(name, params.get());
    }
}

void CPindleManagerTask::Stop()
{
    // Set first, so that nothing called further down can open a pop-up or start another sub-task.
    stopping = true;
    // Running transfers end and the web workers are waited for: none outlives the game.
    StopHttpTransfers();
    if (CWebApiData* api = CWebApiData::GetExisting())
        api->StopRequests();
    JoinUpdateWorker();
    // Downloaded levels stay known to the next run.
    CWebFileCache::GetSingleton()->Save();
    if (vosk::CEventBridge* bridge = vosk::CEventBridge::GetExisting())
        bridge->RemoveWindowListener(this);
    // Comes before the sub-task's Stop, so a sub-task paused for a modal layer gets its Resume
    // first.
    FinishPopUps();

    if (vosk::CTask* old = subTask) {
        subTask = nullptr;
        pausedForLayer = false;
        pausedForFocus = false;
        old->Stop();
        delete old;
    }

    // Saved after the sub-task has stopped, so that solutions it adds while stopping are included.
    SavePlayerSolutions();

    // The console set is running a line (the line stopped the manager): the destructor
    // deletes it instead.
    if (linesRunning == 0) {
        CConsoleImpl* oldConsole = console;
        console = nullptr;
        delete oldConsole;
    }
    CMouseCursor::Delete();
    vosk::CLog::GetSingleton()->Debug() << "Unloading fade images" << std::endl;
    UnloadFadeImages();
}

void CPindleManagerTask::Pause()
{
    // The pause for lost focus has its own flag beside pausedForLayer. A sub-task can therefore
    // get one Pause from each cause, and repeated calls for the same cause do nothing.
    if (subTask && !pausedForFocus) {
        pausedForFocus = true;
        subTask->Pause();
    }
}

void CPindleManagerTask::Resume()
{
    if (subTask && pausedForFocus) {
        pausedForFocus = false;
        subTask->Resume();
    }
}

bool CPindleManagerTask::ExecuteCommand(const std::string& line)
{
    if (console) {
        // A counter rather than a flag, because a command may run further lines. While it is above
        // zero, Stop leaves the console alive for the HandleLine still on the stack.
        ++linesRunning;
        const bool taken = console->HandleLine(line);
        --linesRunning;
        if (taken)
            return true;
    }
    // Read only after the console has run, so a line not taken there reaches the sub-task that is
    // current by then.
    if (subTask)
        return subTask->ExecuteCommand(line);
    return true;
}

bool CPindleManagerTask::ShouldPauseOnFocusLose() const { return true; }

void CPindleManagerTask::OnResize(int, int) {}

void CPindleManagerTask::OnFocus(bool) {}

void CPindleManagerTask::OnFileDropped(const std::string& path)
{
    int kind = DetectFileKind(path);
    std::string webId;
    if (kind == 3) {
        webId = ReadLevelPngWebId(path);
        // The id comes out of the dropped file and is built into a console line below; a bad one
        // turns the file into the unknown kind, which shows the message box.
        if (!IsValidLevelWebId(webId)) {
            vosk::CLog::GetSingleton()->Warning()
                << "Dropped file " << LoggableName(path) << ": its web id is not made of letters and digits"
                << std::endl;
            kind = 0;
        }
    }
    vosk::CLog::GetSingleton()->Debug() << "Drag-n-dropped: " << LoggableName(path) << ", " << kind << std::endl;

    if (kind == 1 || kind == 2) {
        // A local set is enough: Start gets it within this call, and a postponed switch builds a
        // set of its own.
        vosk::CConsoleParams params;
        params.AddString(path);
        if (kind == 2)
            params.AddString("playback");
        CPindleTaskManager(kind == 1 ? "Editor" : "Game", &params);
    } else if (kind == 3) {
        ExecuteCommand("DownloadAndPlayLevel(" + vosk::QuoteConsoleArgument(webId) + ")");
    } else {
        ExecuteCommand(kUnknownFileLine);
    }
}

// Replaces the sub-task. The checks that can refuse the request come before DropSubTask, so an
// unknown name or a refused level leaves the current sub-task running. If the creator returns null
// after that, no sub-task remains.
void CPindleManagerTask::CPindleTaskManager(const std::string& name, vosk::CConsoleParams* params)
{
    if (stopping)
        return;
    const SubTaskCreator creator = FindSubTaskCreator(name);
    if (!creator) {
        vosk::CLog::GetSingleton()->Error() << "CPindleTaskManager - couldnt create new task called: " << name
                                            << std::endl;
        return;
    }
    if (subTaskUpdating) {
        // Deleted now, the sub-task would go on in its own update: the switch waits for it.
        pendingName = name;
        pendingParams.reset(new (std::nothrow) vosk::CConsoleParams);
        if (pendingParams && params)
            for (std::size_t i = 0; i < params->GetCount(); ++i)
                pendingParams->AddVariable(params->GetVariable(i));
        switchPending = true;
        return;
    }
    // With nothing on screen yet, level play starts and shows its map over a refused file.
    // The checked file is held until the new sub-task has started.
    std::unique_ptr<CCheckedLevelFile> checked;
    if (name == "Game" && subTask && !CheckLevelStart(params, checked))
        return;
    DropSubTask();
    vosk::CTask* made = creator();
    if (!made) {
        vosk::CLog::GetSingleton()->Error() << "CPindleTaskManager - couldnt create new task called: " << name
                                            << std::endl;
        return;
    }
    // Assigned before Start, so that lines run from there reach the new task and a nested switch
    // finds and drops it.
    subTask = made;
    // Start may switch again (the new task then is gone): it is not touched afterwards.
    made->Start(params && params->GetCount() > 0 ? params : nullptr);
}

// The loop body runs at least once, so the camera animation and the cursor are reset even with no
// sub-task. It repeats when the old one's Stop has put another sub-task in place.
void CPindleManagerTask::DropSubTask()
{
    bool first = true;
    while (first || subTask) {
        first = false;
        vosk::CTask* old = subTask;
        subTask = nullptr;
        pausedForLayer = false;
        pausedForFocus = false;
        if (old)
            old->Stop();
        CCameraAnimator::GetSingleton()->Clear();
        CMouseCursor::GetSingleton()->Reset();
        delete old;
    }
}

void CPindleManagerTask::OpenPopUp(int id, const std::vector<std::string>& args, bool modalRequest)
{
    if (stopping)
        return;
    // A layer that has finished but not yet been collected by Update is removed first, so the
    // request gets a fresh layer.
    if (popUps && popUps->IsDone())
        FinishPopUps();
    if (!popUps) {
        if (subTask && modalRequest && !pausedForLayer) {
            pausedForLayer = true;
            subTask->Pause();
        }
        // Set only when the layer is created; a later request into an open layer keeps its mode,
        // whatever modalRequest says.
        modal = modalRequest;
        popUps = new (std::nothrow) CPopUpHandler;
        if (!popUps) {
            // Without a layer nothing would ever end the pause made above, so it is undone here.
            FinishPopUps();
            return;
        }
    }
    popUps->OpenPopUp(id, args);
}

void CPindleManagerTask::ClosePopUp()
{
    if (popUps)
        popUps->Close();
}

void CPindleManagerTask::EnterPopUp()
{
    if (popUps)
        popUps->OnEnter();
}

void CPindleManagerTask::FinishPopUps()
{
    CPopUpHandler* old = popUps;
    popUps = nullptr;
    delete old;
    // Deleting the old layer may have opened a new one. If that is modal, the pause carries over
    // to it, as OpenPopUp saw pausedForLayer set and did not pause again; otherwise the sub-task
    // resumes.
    if (pausedForLayer && !(popUps && modal)) {
        pausedForLayer = false;
        if (subTask)
            subTask->Resume();
    }
}

}  // namespace pindle
