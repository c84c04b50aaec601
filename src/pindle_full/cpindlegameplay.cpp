#include "pindle_full/cpindlegameplay.h"

#include <algorithm>

#include "pindle_full/ccamera.h"
#include "pindle_full/cgameplaycommands.h"
#include "pindle_full/cgameplayconsole.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cplaybackrecorder.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/iplayback.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml_node.h"

namespace pindle {

namespace {

const int kMaxStepsPerFrame = 4;
const float kPhysicsStep = 0.016f;  // any non-zero value: the task steps by its own fixed time

}  // namespace

const char* const CPindleGameplay::kColorSchemeFile = "data/gfx/game_colors.xml";

CPindleGameplay::CPindleGameplay()
    : ownsPhysicsTask(true),
      physicsTask(new CPhysicsTask),
      gameplayConsole(new CGameplayConsole(this)),
      stepTimer(vosk::CGlobalAppTimer::GetSingleton()),
      stepLength(17),
      levelStartPending(false),
      levelNode(nullptr),
      playback(nullptr)
{
    mouseController.SetPhysicsTask(physicsTask);
    mouseController.SetClock(&stepClock);
    if (CurrentDebugOptions().automaticRecording)
        SetPlayback(new CPlaybackRecorder);
}

CPindleGameplay::~CPindleGameplay()
{
    delete playback;
    playback = nullptr;
    delete retiredPlayback;
    retiredPlayback = nullptr;
    mouseController.SetPhysicsTask(nullptr);
    if (ownsPhysicsTask)
        delete physicsTask;
    physicsTask = nullptr;
    delete retiredTask;
    retiredTask = nullptr;
    ReplaceLevelNode(nullptr);
    PopPushedCursors();
    // The file name, the timer and the controller go with the members, the console last.
}

void CPindleGameplay::PopPushedCursors()
{
    CMouseCursor* cursor = CMouseCursor::GetExisting();
    for (; pushedCursors > 0; --pushedCursors)
        if (cursor)
            cursor->PopCursor(CMouseCursor::kAnything);
}

CBackgroundHandler* CPindleGameplay::GetBackground() { return physicsTask ? physicsTask->GetBackground() : nullptr; }

CScriptedEvents* CPindleGameplay::GetScriptedEvents()
{
    return physicsTask ? physicsTask->GetScriptedEvents() : nullptr;
}

void CPindleGameplay::ReplaceLevelNode(vosk::CXmlNode* node)
{
    if (levelNode && levelNode != node)
        vosk::CXmlNode::FreeNode(levelNode);
    levelNode = node;
}

void CPindleGameplay::SetPhysicsTask(CPhysicsTask* task)
{
    if (!task) {
        vosk::CLog::GetSingleton()->Warning() << "CPindleGameplay::SetPhysicsTask() - no physics task given"
                                              << std::endl;
        return;
    }
    if (task != physicsTask) {
        if (ownsPhysicsTask) {
            // The task may be the one updating now: it goes once its update has returned.
            if (physicsUpdating) {
                delete retiredTask;
                retiredTask = physicsTask;
            } else {
                delete physicsTask;
            }
        }
        ownsPhysicsTask = false;
    }
    physicsTask = task;
    mouseController.SetPhysicsTask(task);
    Reset();
}

bool CPindleGameplay::LoadLevel(const std::string& fileName)
{
    const std::string previous = levelFileName;
    const bool startWasPending = levelStartPending;
    vosk::CXmlNode* previousNode = levelNode;
    levelNode = nullptr;
    levelFileName = fileName;
    if (ReloadLevel()) {
        levelNode = previousNode;
        ReplaceLevelNode(nullptr);
        return true;
    }
    // Refused: the level played before stays, and its start is not run again.
    levelFileName = previous;
    levelNode = previousNode;
    levelStartPending = startWasPending;
    return false;
}

void CPindleGameplay::LoadLevelFromXml(vosk::CXmlNode* node)
{
    ReplaceLevelNode(node);
    levelFileName.clear();
    ReloadLevel();
}

bool CPindleGameplay::ReloadLevel()
{
    if (physicsUpdating) {
        reloadPending = true;
        return true;
    }
    if (playback) {
        playback->OnNextLevel();
        playback->Start(levelFileName);
    }
    Reset();
    if (!levelNode)
        return physicsTask->LoadLevel(levelFileName);
    physicsTask->LoadLevelFromXml(levelNode);
    return true;
}

void CPindleGameplay::LoadFileIntoPhysicsTask(const std::string& fileName)
{
    if (physicsUpdating) {
        pendingTaskFile = fileName;
        taskFilePending = true;
        return;
    }
    physicsTask->LoadLevel(fileName);
}

void CPindleGameplay::Reset()
{
    PopPushedCursors();
    const bool colorsWereSet = mouseController.colorInitialised;
    mouseController.colorInitialised = true;
    CColorCollection& colors = mouseController.GetColors();
    const int index = colors.GetCurrentIndex();
    mouseController.LoadColorScheme(kColorSchemeFile);
    // The first reset picks a colour; later ones keep the strokes' colour, and the wheel goes
    // on from it rather than from the file's index (it would step onto the same colour once
    // in a while, or jump): from where the colour stands in the scheme, or else from the
    // index it stood at.
    if (!colorsWereSet) {
        mouseController.SetRandomColor();
    } else if (!colors.SelectColor(mouseController.GetDrawingColor())) {
        const int count = static_cast<int>(colors.GetColors().size());
        colors.SetCurrentIndex(count == 0 ? 0 : std::min(std::max(index, 0), count - 1));
    }
    levelStartPending = true;
    mouseController.SetCursorFeedback(true);
}

void CPindleGameplay::Update()
{
    if (levelStartPending) {
        levelStartPending = false;
        physicsTask->GetScriptedEvents()->OnLevelStart();
    }
    const std::uint32_t length = static_cast<std::uint32_t>(stepLength);
    if (stepTimer.GetTime() <= length) {
        AnnounceNextStep();
        return;
    }
    // A frame due before the steps would end goes first; the kernel brings the steps back
    // right after it, so they do not push the frame back by their length.
    if (vosk::CKernel* kernel = vosk::CKernel::GetExisting(); kernel && kernel->GiveWay())
        return;

    int steps = 0;
    while (steps < kMaxStepsPerFrame) {
        stepTimer -= length;
        ++steps;
        stepClock.Advance(length);

        physicsUpdating = true;
        physicsTask->Update(kPhysicsStep);
        physicsUpdating = false;
        delete retiredTask;
        retiredTask = nullptr;
        if (reloadPending || taskFilePending) {
            // Asked for by the step itself: the new level starts with the next frame.
            if (reloadPending) {
                reloadPending = false;
                ReloadLevel();
            }
            if (taskFilePending) {
                taskFilePending = false;
                physicsTask->LoadLevel(pendingTaskFile);
            }
            break;
        }

        mouseController.Update();
        if (playback) {
            updatingPlayback = playback;
            playback->Update();
            updatingPlayback = nullptr;
            delete retiredPlayback;
            retiredPlayback = nullptr;
        }
        if (stepTimer.GetTime() <= length)
            break;
    }

    if (steps > 1 && CurrentDebugOptions().logSkippingFrames)
        vosk::CLog::GetSingleton()->Warning() << "Skipping frames: " << steps << std::endl;
    if (steps == kMaxStepsPerFrame)
        stepTimer.Reset();
    AnnounceNextStep();
}

void CPindleGameplay::AnnounceNextStep() const
{
    // The kernel wakes for the step on its own rather than with the next frame.
    vosk::CKernel* kernel = vosk::CKernel::GetExisting();
    if (!kernel || stepTimer.IsPaused())
        return;
    const std::uint32_t length = static_cast<std::uint32_t>(stepLength), now = stepTimer.GetTime();
    kernel->DueIn(now <= length ? length + 1 - now : 0);
}

void CPindleGameplay::SetPlayback(IPlayback* newPlayback)
{
    IPlayback* old = playback;
    playback = newPlayback;
    if (old && old != newPlayback) {
        if (old == updatingPlayback) {
            delete retiredPlayback;
            retiredPlayback = old;
        } else {
            delete old;
        }
    }
    if (!newPlayback)
        return;
    newPlayback->SetMouseController(&mouseController);
    newPlayback->Start(levelFileName);
    if (newPlayback->IsRecorder())
        return;
    vosk::CXmlNode* node = newPlayback->GetLevelXml();
    if (!node) {
        vosk::CLog::GetSingleton()->Warning() << "CPindleGameplay::SetPlayback() - the playback carries no level"
                                              << std::endl;
        return;
    }
    LoadLevelFromXml(node);
}

void CPindleGameplay::ExecuteScript(const std::string& line) { gameplayConsole->Execute(line); }

void CPindleGameplay::SavePlayback()
{
    if (playback)
        playback->Save(physicsTask);
}

void CPindleGameplay::OnMouseButtonDown(int button) { mouseController.OnMouseButtonDown(button); }

void CPindleGameplay::OnMouseButtonUp(int button) { mouseController.OnMouseButtonUp(button); }

void CPindleGameplay::OnMouseMove(const vosk::math::CVector2<float>& point) { mouseController.MoveMouseTo(point); }

void CPindleGameplay::OnMouseMoveScreen(int x, int y)
{
    OnMouseMove(CCamera::GetSingleton()->ScreenToWorld(vosk::math::CVector2<int>(x, y)));
}

void CPindleGameplay::RebindCommands(IPindleGameplayInterface* target)
{
    std::unique_ptr<CGameplayConsole> replacement(new CGameplayConsole(target));
    gameplayConsole.swap(replacement);
    // replacement now holds the old console, which goes here.
}

}  // namespace pindle
