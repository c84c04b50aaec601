#include "pindle_full/cpindletaskimpl.h"
#include "pindle_full/logicalscreen.h"

#include <cstddef>
#include <memory>
#include <new>

#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cmousecontroller.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cplaybackplayer.h"
#include "pindle_full/cplaybackrecorder.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cpindlelevelmap.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/ctutorials.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/iplayback.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/input/mouse.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml_node.h"

namespace pindle {

namespace {

const unsigned int kEndFadeMs = 1000;
const unsigned int kNextLevelFadeMs = 3000;
const unsigned int kSlowDrawingOffValue = 2000;
const int kScreenWidth = kLogicalScreenWidth;
const int kScreenHeight = kLogicalScreenHeight;
const unsigned int kBarMoveMs = 2000;
const unsigned int kBarKillMs = 2500;
const char* const kBarCurve = "sin(t*1.57)";
// The menu's outcome: end and quit wait for the menu's fade, the menu goes after its slide.
const unsigned int kMenuActAfterMs = 700;
const unsigned int kMenuGoneAfterMs = 800;
const unsigned int kMenuEndFadeInMs = 1000;
const unsigned int kMapLeaveFadeInMs = 3000;

unsigned int AppTimeNow() { return vosk::CGlobalAppTimer::GetSingleton()->GetTime(); }

// Lines the start-up script binds to keys for the pop-ups (Return answers the open box, which
// takes it before level play does) and for the level editor: a player may press them in a
// level or on the map, where they have nothing to do.
bool IsKeyLineOfAnotherScreen(const std::string& line)
{
    static const char* const kLines[] = {"EnterPressed()", "Undo()", "Redo()", "ToggleDrawingStatic()",
                                         "ToggleDrawingToBackground()"};
    for (const char* const known : kLines)
        if (line == known)
            return true;
    return false;
}

void MoveBar(const CSpriteHandle& bar, int x, int y)
{
    if (bar.IsNull())
        return;
    // The animator list owns the animator.
    new vosk::CExternalAnimator(new vosk::CSpriteMoveToUpdator(bar.Get(), vosk::math::CVector2<int>(x, y)),
                                kBarMoveMs, kBarCurve, false);
}

}  // namespace

const char* const CPindleTask::CPindleTaskImpl::kOverlayFile = "data/gfx/black_hole.xml";
const char* const CPindleTask::CPindleTaskImpl::kMovieBarFile = "data/gfx/movie_bar.xml";
const char* const CPindleTask::CPindleTaskImpl::kTempLevelFile = "temp/temp_crap.xml";

CPindleTask::CPindleTaskImpl::CPindleTaskImpl(const std::string& argument)
    : movieBars(2), levelEndTimer(vosk::CGlobalAppTimer::GetSingleton())
{
    levelEndTimer.Pause();
    vosk::SeedRandomFromClock();
    vosk::CMouse::GetSingleton()->AddMouseListener(this);
    gameplay.RebindCommands(this);
    if (CurrentGameplayOptions().mouseOnlyMenu != 0)
        openMenuButton.reset(new (std::nothrow) COpenMenuButton);
    // The map is the listener of collected stars from now on.
    map.reset(new (std::nothrow) CPindleLevelMap());
    if (map)
        map->SetLevelCallback(this);

    if (argument == "?open_map?") {
        OpenMap("", false);
    } else if (argument == "?playback?") {
        playback = true;
    } else if (!argument.empty()) {
        LoadLevel(argument);
    } else {
        AdvanceToNextLevel();
    }
    if (overlay.IsNull())
        MakeOverlay();
}

CPindleTask::CPindleTaskImpl::~CPindleTaskImpl()
{
    vosk::CMouse::GetSingleton()->ForgetMouseable(this);
    menu.reset();
    SetTutorialRunner(nullptr);
    stopButton.reset();
    openMenuButton.reset();
    ReleaseMovieBars();
    overlay.Release();
    // Last: the map writes the player's doodles and colours as it ends.
    map.reset();
}

void CPindleTask::CPindleTaskImpl::MakeOverlay()
{
    overlay = vosk::CSpriteFactory::GetSingleton()->LoadSprite(kOverlayFile);
    if (overlay.IsNull())
        return;
    overlay->SetSize(kScreenWidth, kScreenHeight);
    overlay->SetUseCamera(false);
}

void CPindleTask::CPindleTaskImpl::ReleaseMovieBars()
{
    for (CSpriteHandle& bar : movieBars)
        bar.Release();
}

void CPindleTask::CPindleTaskImpl::SlowDrawingOn()
{
    const unsigned int duration = CurrentGameplayOptions().drawingAnimationDuration;
    SetSlowDrawing(duration != 0, duration);
    SetSlowDrawersRunning(false);
}

void CPindleTask::CPindleTaskImpl::SlowDrawingOff()
{
    SetSlowDrawing(false, kSlowDrawingOffValue);
    SetSlowDrawersRunning(true);
}

void CPindleTask::CPindleTaskImpl::LowerPause()
{
    if (pauseCount > 0)
        --pauseCount;
}

bool CPindleTask::CPindleTaskImpl::RunLineCommand(const std::string& line)
{
    if (line == "Reset()") {
        RestartLevel();
        if (!tutorial.IsNull())
            tutorial->OnResetLevel();
    } else if (line == "LoadNextLevel()") {
        EndLevel();
    } else if (line == "SaveLevel()") {
        if (CPhysicsTask* task = GetPhysicsTask())
            task->SaveLevel(kTempLevelFile);
    } else if (line == "LoadLevel()") {
        gameplay.LoadFileIntoPhysicsTask(kTempLevelFile);
    } else if (line == "EscPressed()") {
        ToggleMenu();
        if (!tutorial.IsNull())
            tutorial->OnAccessMenu();
    } else if (line == "CheatAllStars()") {
        CPindleLevelList::GetSingleton()->CheatAllStars();
    } else if (line == "TogglePhysicsCollisions()") {
        if (CGlobalOptions* options = CGlobalOptions::GetSingleton())
            options->debug->physicsShowWireframeCollisions = !options->debug->physicsShowWireframeCollisions;
    } else if (line == "AddAGamePin()") {
        if (CPhysicsTask* task = GetPhysicsTask()) {
            const vosk::math::CVector2<int> mouse = GetMouseController()->GetMousePosition();
            const auto point = CCamera::GetSingleton()->PixelsToPhysics(mouse);
            CSpriteHandle pin = vosk::CSpriteFactory::GetSingleton()->LoadSprite("data/gfx/game_pin_01.xml");
            task->PlaceUserPin(b2Vec2(point.x, point.y), pin, false);
        }
    } else if (line == "DebugExplosion()") {
        // taken, nothing to do
    } else if (line == "SwapToBetweenEditorAndGame()") {
        goToEditor = true;
    } else if (IsKeyLineOfAnotherScreen(line)) {
        // taken, nothing to do here
    } else {
        return false;
    }
    return true;
}

bool CPindleTask::CPindleTaskImpl::IsMapShown() const { return map && map->IsShown(); }

void CPindleTask::CPindleTaskImpl::RestartLevel()
{
    // The shown map stands in front of the level.
    if (IsMapShown())
        return;
    if (CGlobalOptions* options = CGlobalOptions::GetSingleton())
        options->RestoreGameplayOptions();
    if (map) {
        CPindleLevelList::GetSingleton()->SetLastPlayedLevel(levelFile);
        map->SetCurrentLevel(levelFile);
        map->SetPlayedLevel(levelFile);
        map->ShowStarCounter();
    }
    if (overlay.IsNull())
        MakeOverlay();
    ReleaseMovieBars();

    if (IPlayback* player = gameplay.GetPlayback())
        player->OnReset();
    levelRefused = !gameplay.LoadLevel(levelFile);
    // Only a level that was loaded is told as loaded; a refused one has its own line.
    if (!levelRefused)
        vosk::CLog::GetSingleton()->Debug() << "Loaded level: " << levelFile << std::endl;
    Enter(State::kAppearing);
    playback = false;
    stopButton.reset();
    CCameraAnimator::GetSingleton()->Clear();
}

void CPindleTask::CPindleTaskImpl::LoadLevel(const std::string& file)
{
    CPindleLevelList* list = CPindleLevelList::GetSingleton();
    const std::string previousFile = levelFile;
    const std::string previousCurrent = list->GetLevelFilename(list->GetCurrentLevel());
    const std::string previousLast = list->GetLastPlayedLevel();
    const std::string previousMapLevel = map ? map->GetCurrentLevel() : std::string();
    const std::string previousPlayed = map ? map->GetPlayedLevel() : std::string();
    levelFile = file;
    list->SetCurrentLevel(file);
    list->SetLastPlayedLevel(file);
    if (map)
        map->SetCurrentLevel(file);
    // A tutorial belongs to its level: another level starts without it (its own scripts
    // start its own). A restart of the same level keeps it, as its pages expect.
    if (file != previousFile)
        SetTutorialRunner(nullptr);
    SlowDrawingOn();
    levelRefused = false;
    RestartLevel();
    SlowDrawingOff();
    // The file held no level (the physics task logged why, naming it): the player is told in
    // the message box, and stays in the level played before, or on the map when there was
    // none (a task started on the file).
    if (!levelRefused)
        return;
    if (CPhysicsTask* physics = GetPhysicsTask())
        ShowLevelRefusedMessage(file, physics->GetLoadRefusal());
    levelFile = previousFile;
    list->SetCurrentLevel(previousCurrent);
    list->SetLastPlayedLevel(previousLast);
    if (map) {
        map->SetCurrentLevel(previousMapLevel);
        map->SetPlayedLevel(previousPlayed);
    }
    if (previousFile.empty() && map)
        OpenMap(previousLast, false);
}

void CPindleTask::CPindleTaskImpl::EndLevel()
{
    // The shown map has no level to end.
    if (state == State::kEnding || state == State::kMap)
        return;
    Enter(State::kEnding);
    FadeToBlack(kEndFadeMs);
}

void CPindleTask::CPindleTaskImpl::AdvanceToNextLevel()
{
    if (playback) {
        if (playbackLevel.empty()) {
            goToMenu = true;
            return;
        }
        // OpenMap clears the replayed level's world.
        SetSlowDrawing(false, kSlowDrawingOffValue);
        OpenMap(playbackLevel, true);
        return;
    }

    gameplay.SavePlayback();
    SlowDrawingOn();
    // Only the list's current level is completed, and only when it is the level that ended
    // (no level yet: the current one, entry 0 standing for "before the first level"); a level
    // from elsewhere goes on as after the last level.
    CPindleLevelList* list = CPindleLevelList::GetSingleton();
    const std::string previous = levelFile;
    std::string next;
    const int current = list->GetCurrentLevel();
    const bool listed = current >= 0 && current < list->GetLevelCount();
    if (listed && (levelFile.empty() || list->GetLevelFilename(current) == levelFile))
        next = list->CompleteCurrentLevel();
    // After the last level the map opens at it; without a map play ends.
    const bool toMap = map && (CurrentGameplayOptions().showMapAfterLevelFinish || next.empty());
    if (!toMap && next.empty()) {
        SlowDrawingOff();
        goToMenu = true;
        return;
    }
    if (!next.empty())
        levelFile = next;
    // Towards the map, OpenMap clears the finished level's world.
    if (!toMap) {
        list->SetLastPlayedLevel(levelFile);
        RestartLevel();
    }
    SlowDrawingOff();
    if (toMap)
        OpenMap(previous, true);
}

void CPindleTask::CPindleTaskImpl::OpenMap(const std::string& file, bool afterLevel)
{
    if (playback) {
        stopButton.reset();
        playbackLevel.clear();
        // Leaving a solution's playback: the player's own strokes are recorded again.
        if (CurrentDebugOptions().automaticRecording)
            gameplay.SetPlayback(new CPlaybackRecorder);
    }
    std::string level = file.empty() ? CPindleLevelList::GetSingleton()->GetLastPlayedLevel() : file;
    if (map) {
        if (CPhysicsTask* task = GetPhysicsTask())
            task->ClearLevel();
        // The level's pages go with its world: none stays over the map or the next level.
        SetTutorialRunner(nullptr);
        map->SetCurrentLevel(level);
        // The open-menu button stays on the desktop beside the island view.
        const bool button = openMenuButton && openMenuButton->GetWidget();
        map->SetInputLevel(button ? 2u : 1u);
        const bool wasShown = map->IsShown();
        map->Load(afterLevel);
        if (!wasShown)
            RaisePause();
        if (map->IsShown())
            Enter(State::kMap);
        return;
    }
    // Without a map the level is played instead (the list's first level when none was played
    // yet).
    if (level.empty())
        level = CPindleLevelList::GetSingleton()->GetLevelFilename(1);
    if (!level.empty())
        LoadLevel(level);
}

bool CPindleTask::CPindleTaskImpl::PlaySolution(const std::string& solutionFile, const std::string& file)
{
    levelFile = file;
    // A dropped solution file names no level of the list: the player's place stays.
    if (!file.empty()) {
        CPindleLevelList* list = CPindleLevelList::GetSingleton();
        list->SetCurrentLevel(file);
        list->SetLastPlayedLevel(file);
    }
    if (map) {
        if (!file.empty())
            map->SetCurrentLevel(file);
        map->SetPlayedLevel(CPindleLevelMap::kPlaybackLevel);
    }
    playback = true;
    std::unique_ptr<CPlaybackPlayer> player(new (std::nothrow) CPlaybackPlayer);
    bool playable = false;
    if (player) {
        player->Open(solutionFile);
        vosk::CXmlNode* level = player->GetLevelXml();
        playable = level != nullptr;
        vosk::CXmlNode::FreeNode(level);
    }
    playbackLevel = file;
    Enter(State::kReplay);
    if (!playable) {
        // Nothing to watch: the replay ends as any replay does, at its level's map or towards
        // the main menu.
        vosk::CLog::GetSingleton()->Error() << "Solution dropped, no level to replay: " << LoggableName(solutionFile)
                                            << std::endl;
        gameplay.SetPlayback(nullptr);
        stopButton.reset();
        EndLevel();
        return false;
    }
    gameplay.SetPlayback(player.release());
    MakeStopButton();
    return true;
}

void CPindleTask::CPindleTaskImpl::OpenMenu()
{
    // A second menu would raise the pause count again, and only one removal lowers it.
    if (menu)
        return;
    RaisePause();
    menuPauseReleased = false;
    int kind = CGameMenu::kLevelMenu;
    const bool overMap = IsMapShown();
    if (overMap) {
        // The short pause menu; the map draws nothing meanwhile.
        map->SetInputEnabled(false);
        kind = CGameMenu::kShortMenu;
    }
    if (playback)
        kind = CGameMenu::kPlaybackMenu;
    menu.reset(new (std::nothrow) CGameMenu(kind));
    if (!menu) {
        if (overMap)
            map->SetInputEnabled(true);
        LowerPause();
        return;
    }
    if (openMenuButton)
        openMenuButton->Hide();
    if (stopButton)
        stopButton->Hide();
}

void CPindleTask::CPindleTaskImpl::ToggleMenu()
{
    if (menu) {
        menu->Close();
        if (IsMapShown())
            map->SetInputEnabled(true);
    } else {
        OpenMenu();
    }
}

void CPindleTask::CPindleTaskImpl::MakeStopButton() { stopButton.reset(new (std::nothrow) CStopMenuButton); }

void CPindleTask::CPindleTaskImpl::SetTutorialRunner(ITutorialRunner* runner)
{
    tutorial = runner;
    if (CScriptedEvents* events = GetScriptedEvents())
        events->SetTutorial(tutorial);
}

void CPindleTask::CPindleTaskImpl::StartDefaultTutorial()
{
    if (!tutorial.IsNull() || playback)
        return;
    SetTutorialRunner(CreateTutorialRunner(0));
}

void CPindleTask::CPindleTaskImpl::StartTutorial(const std::string& fileName)
{
    if (playback)
        return;
    ITutorialRunner* runner = CreateTutorialRunner(1);
    if (runner)
        runner->Load(fileName);
    SetTutorialRunner(runner);
}

void CPindleTask::CPindleTaskImpl::RunMenuOutcome()
{
    if (menu->restartRequested) {
        menu->restartRequested = false;
        RestartLevel();
        // The restarted level plays at once: a stroke begun while the menu slides away is
        // the player's first move in it.
        if (!menuPauseReleased) {
            menuPauseReleased = true;
            LowerPause();
        }
    } else if (menu->endRequested) {
        if (menu->GetTimeClosing() > kMenuActAfterMs) {
            menu->endRequested = false;
            OpenMap(levelFile, false);
            FadeFromBlack(kMenuEndFadeInMs);
        }
    } else if (menu->quitRequested) {
        if (menu->GetTimeClosing() > kMenuActAfterMs) {
            menu->quitRequested = false;
            goToMenu = true;
        }
    }
}

void CPindleTask::CPindleTaskImpl::UpdateMenu()
{
    menu->Update();
    if (!menu->IsClosing())
        return;
    RunMenuOutcome();
    if (!menu || menu->GetTimeClosing() <= kMenuGoneAfterMs)
        return;
    if (openMenuButton)
        openMenuButton->Show();
    if (stopButton)
        stopButton->Show();
    if (IsMapShown())
        map->SetInputEnabled(true);
    menu.reset();
    if (!menuPauseReleased)
        LowerPause();
    menuPauseReleased = false;
}

void CPindleTask::CPindleTaskImpl::UpdateTutorial()
{
    if (tutorial.IsNull())
        return;
    tutorial->Update();
    if (!tutorial.IsNull() && tutorial->IsFinished())
        SetTutorialRunner(nullptr);
}

void CPindleTask::CPindleTaskImpl::UpdateEdgeButtons()
{
    bool menuClicked = false;
    if (openMenuButton) {
        openMenuButton->Update();
        menuClicked = openMenuButton->WasClicked();
    }
    if (stopButton) {
        stopButton->Update();
        if (stopButton->WasClicked())
            EndLevel();
    }
    // The option's line runs last: nothing of the frame is left to do after it.
    if (menuClicked)
        ExecuteConsoleLine(CurrentGameplayOptions().mouseOnlyMenuExecute);
}

void CPindleTask::CPindleTaskImpl::Update()
{
    // The menu stands in front; without one the map has its frame (its star counter and
    // pop-ups run under a played level too), and the shown map is the whole frame.
    const bool menuFrame = menu != nullptr;
    if (menu)
        UpdateMenu();
    else if (map)
        map->Update();  // may call back and load a level or a replay
    if (!menuFrame && state == State::kMap) {
        UpdateEdgeButtons();  // the open-menu button beside the map
        return;
    }

    // Camera animations and the tutorial run in every state.
    CCameraAnimator::GetSingleton()->Update();
    UpdateTutorial();

    // The state's own frame.
    switch (GetState()) {
    case State::kAppearing:
        UpdateAppearing();
        break;
    case State::kPlaying:
        UpdatePlaying();
        break;
    case State::kReplay:
        UpdateReplay();
        break;
    case State::kEnding:
        UpdateEnding();
        break;
    case State::kLoading:
    case State::kPaused:
    case State::kMap:
        break;
    }

    UpdateEdgeButtons();
}

CPindleTask::CPindleTaskImpl::State CPindleTask::CPindleTaskImpl::GetState() const
{
    if (pauseCount != 0 && state != State::kMap)
        return State::kPaused;
    return state;
}

const char* CPindleTask::CPindleTaskImpl::GetStateName(State which)
{
    // In the order of State.
    static const char* const kNames[] = {"loading", "appearing", "playing", "paused", "ending", "replay", "map"};
    const auto index = static_cast<std::size_t>(which);
    return index < sizeof kNames / sizeof kNames[0] ? kNames[index] : "";
}

void CPindleTask::CPindleTaskImpl::Enter(State next)
{
    if (next != state)
        vosk::CLog::GetSingleton()->Debug() << "Level play: " << GetStateName(state) << " -> " << GetStateName(next)
                                            << std::endl;
    state = next;
    heldPress = 0;
    switch (next) {
    case State::kAppearing:
        showWaitEnd = AppTimeNow() + kMostShowWaitMs;
        [[fallthrough]];
    case State::kReplay:
        // A level or a replay was loaded: nothing of an end yet.
        nextLevelTime = 0;
        levelEndTimer.Reset();
        levelEndTimer.Pause();
        break;
    case State::kEnding:
        levelEndTimer.Reset();
        levelEndTimer.Resume();
        break;
    case State::kLoading:
    case State::kPlaying:
    case State::kPaused:
    case State::kMap:
        break;
    }
}

void CPindleTask::CPindleTaskImpl::UpdateAppearing()
{
    if (!IsShowDue())
        return;
    Enter(State::kPlaying);
    UpdatePlaying();
}

void CPindleTask::CPindleTaskImpl::UpdatePlaying()
{
    gameplay.Update();
    PassHeldPress();
    // A line run by the step may have ended or restarted the level.
    if (state == State::kPlaying)
        EndWhenFinished();
}

void CPindleTask::CPindleTaskImpl::UpdateReplay()
{
    gameplay.Update();
    if (state == State::kReplay)
        EndWhenFinished();
}

void CPindleTask::CPindleTaskImpl::UpdateEnding()
{
    gameplay.Update();
    if (state != State::kEnding)
        return;
    const CPhysicsTask* task = gameplay.GetPhysicsTask();
    const bool finished = task && task->IsLevelFinished();
    // An unfinished level (ended by a line) goes on once it finishes; a replay need not.
    if ((finished || playback) && levelEndTimer.GetTime() > kEndFadeMs) {
        AdvanceToNextLevel();
        FadeFromBlack(kNextLevelFadeMs);
    }
}

bool CPindleTask::CPindleTaskImpl::IsShowDue() const
{
    const CBlackFaderUpdator* job = CBlackFaderUpdator::GetExisting();
    const bool fadingIn = job && job->GetFader()->GetMode() == CTitleFader::kFromBlack &&
                          job->GetFader()->GetVisibleAmount() < 1.0f;
    return (!fadingIn && !IsSlowDrawingActive()) || AppTimeNow() >= showWaitEnd;
}

void CPindleTask::CPindleTaskImpl::PassHeldPress()
{
    const int button = heldPress;
    heldPress = 0;
    if (button != 0) {
        gameplay.OnMouseButtonDown(button);
        mouseButtonHeld = true;
    }
}

void CPindleTask::CPindleTaskImpl::EndWhenFinished()
{
    const CPhysicsTask* task = gameplay.GetPhysicsTask();
    if (!task || !task->IsLevelFinished())
        return;
    const unsigned int now = AppTimeNow();
    if (nextLevelTime == 0)
        nextLevelTime = now + CurrentGameplayOptions().waitBeforeLoadingNextLevel;
    // The map's star counter must be idle as well.
    if (now >= nextLevelTime && !(map && map->IsStarCounterBusy()))
        EndLevel();
}

void CPindleTask::CPindleTaskImpl::OpenMovieBars()
{
    const int startY[2] = {-81, kScreenHeight};
    const int endY[2] = {-3, 693};
    for (int i = 0; i < 2; ++i) {
        CSpriteHandle& bar = movieBars[static_cast<std::size_t>(i)];
        bar = vosk::CSpriteFactory::GetSingleton()->LoadSprite(kMovieBarFile);
        if (bar.IsNull())
            continue;
        bar->SetSize(1030, 81);
        bar->SetUseCamera(false);
        bar->SetPosition(-3, startY[i]);
        MoveBar(bar, -3, endY[i]);
    }
}

void CPindleTask::CPindleTaskImpl::CloseMovieBars()
{
    // Without bars there is nothing to move.
    const int endY[2] = {-86, 779};
    for (int i = 0; i < 2; ++i) {
        CSpriteHandle& bar = movieBars[static_cast<std::size_t>(i)];
        if (bar.IsNull())
            continue;
        MoveBar(bar, -3, endY[i]);
        vosk::KillSpriteAfter(bar, kBarKillMs);
        bar.Release();
    }
}

void CPindleTask::CPindleTaskImpl::OnLevelSelected(std::string file)
{
    if (map) {
        LowerPause();
        map->Unload();
    }
    LoadLevel(file);
    if (map)
        FadeFromBlack(kMapLeaveFadeInMs);
}

void CPindleTask::CPindleTaskImpl::OnSolutionSelected(std::string solutionFile, std::string file)
{
    // Solutions are offered only by the shown map, which holds one pause; a choice that comes
    // once the map has gone (a second one, or one during a replay's fades) is stale.
    if (!IsMapShown())
        return;
    LowerPause();
    map->Unload();
    // A dropped recording leaves the screen black until the map comes back at the level.
    if (PlaySolution(solutionFile, file))
        FadeFromBlack(kMapLeaveFadeInMs);
}

void CPindleTask::CPindleTaskImpl::OnMouseMove(int x, int y)
{
    if (pauseCount != 0)
        return;
    if (!playback) {
        gameplay.OnMouseMoveScreen(x, y);
        // The star counter's corner.
        if (map && !mouseButtonHeld)
            map->OnMouseMove(x, y);
    }
    if (GetMouseController()->IsButtonDown())
        return;
    if (openMenuButton)
        openMenuButton->OnMouseMove(x, y);
    if (stopButton)
        stopButton->OnMouseMove(x, y);
}

void CPindleTask::CPindleTaskImpl::OnMouseButtonDown(int button)
{
    if (pauseCount != 0 || playback)
        return;
    if (state == State::kAppearing) {
        // A player who starts to draw has seen enough: the level plays from now on, and the
        // stroke starts after its first step (held until then), as a recording replays it.
        const bool due = IsShowDue();
        Enter(State::kPlaying);
        if (!due) {
            heldPress = button;
            return;
        }
    }
    gameplay.OnMouseButtonDown(button);
    mouseButtonHeld = true;
}

void CPindleTask::CPindleTaskImpl::OnMouseButtonUp(int button)
{
    // A release ends the stroke it belongs to, also when level play was paused meanwhile (the
    // menu opened mid-stroke, the window lost the focus).
    if ((pauseCount != 0 || playback) && !GetMouseController()->IsButtonDown(button))
        return;
    mouseButtonHeld = false;
    // A press still held for the level's first step is let go: no stroke comes of it.
    if (heldPress == button) {
        heldPress = 0;
        return;
    }
    gameplay.OnMouseButtonUp(button);
}

}  // namespace pindle
