#pragma once
// pindle::CPindleTask::CPindleTaskImpl: one play period of the level-play task. It embeds the
// gameplay of the current level, is the game's IPindleGameplayInterface (the gameplay's script
// commands are bound to it), the level callback of its world map (made once; it records the
// stars collected under its played level: the level file, or "?playback?" for a replay, which
// never counts) and a mouse listener on the hub's capture list.
//
// Play goes through named states; Enter is the one place where the state changes:
//   loading    no level yet (the start): nothing steps.
//   appearing  a level was loaded (LoadLevel, RestartLevel): it stands until the screen's fade
//              from black and the drawing-in of its pictures have ended, at the latest
//              kMostShowWaitMs after the load (a restart, which neither fades nor draws in,
//              plays at once). A press meanwhile plays it at once; the press is held and
//              passed on after the level's first step, when the button is still down.
//   playing    the gameplay steps; a finished level ends after waitBeforeLoadingNextLevel
//              once the map's star counter is idle.
//   replay     a stored solution plays (PlaySolution): as playing, without the player's input,
//              with the stop button; its end, and the map after it, still count as playback.
//   ending     EndLevel: the screen fades to black over 1000 ms, the gameplay goes on; more
//              than 1000 ms after, once the level has finished (a replay need not), the next
//              step (AdvanceToNextLevel: the next level or the map; after a replay, the map at
//              its level or the main menu) fades in over 3000 ms.
//   map        the world map shows (OpenMap) and holds one pause; only the map and the
//              open-menu button run. A level or solution picked there leaves it.
//   paused     the pause count (task Pause, the menu, the map's) is above 0 over a level
//              state: the level stands and mouse input is not passed on.
// The in-game menu (ToggleMenu, OpenMenu) stands in front of every state and runs its outcome
// while it closes (a restart at once; the map or the way to the main menu after 700 ms); it
// goes after 800 ms, except that a restart gives its pause up at once.
// A level file the physics task refuses is told in the message box, and "Loaded level: " is
// logged only for a level that loaded: the level played before stays, with its file and the
// player's place, or, when there was none, the map opens.
// Construction: "?open_map?" opens the map, "?playback?" waits for PlaySolution, another text
// loads that level, "" completes the level list's current level and goes on. Loads that a line
// asks for during the physics update wait until that update has returned. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "pindle_full/cgamemenu.h"
#include "pindle_full/cpindlegameplay.h"
#include "pindle_full/cpindletask.h"
#include "pindle_full/cstrokecanvas.h"
#include "pindle_full/ipindlelevelcallback.h"
#include "pindle_full/itutorialrunner.h"
#include "pindle_full/ui/cingamemenubuttons.h"
#include "vosk/gfx/mouseable.h"
#include "vosk/utils/timer/timer.h"

namespace pindle {

class CPindleLevelMap;

class CPindleTask::CPindleTaskImpl : public vosk::CMouseableImpl,
                                     public IPindleGameplayInterface,
                                     public IPindleLevelCallback
{
public:
    static const char* const kOverlayFile;    // "data/gfx/black_hole.xml"
    static const char* const kMovieBarFile;   // "data/gfx/movie_bar.xml"
    static const char* const kTempLevelFile;  // "temp/temp_crap.xml"
    static const unsigned int kMostShowWaitMs = 8000;

    enum class State { kLoading, kAppearing, kPlaying, kPaused, kEnding, kReplay, kMap };
    // "loading", "appearing", "playing", "paused", "ending", "replay", "map".
    static const char* GetStateName(State state);

    explicit CPindleTaskImpl(const std::string& argument);
    ~CPindleTaskImpl() override;
    CPindleTaskImpl(const CPindleTaskImpl&) = delete;
    CPindleTaskImpl& operator=(const CPindleTaskImpl&) = delete;

    // The line commands; false when the line is not one of them.
    bool RunLineCommand(const std::string& line);

    // Ignored while the map shows. A refused load leaves the player in the level played
    // before, with a message box.
    void RestartLevel();
    void LoadLevel(const std::string& levelFile);
    // Only the list's current level is completed, and only when it is the level that ended;
    // after the last level (or another one) the map opens, or play ends towards the main menu
    // without a map.
    void AdvanceToNextLevel();
    // Without a map the level is played instead. Leaving a replay, the gameplay gets a new
    // solution recorder when automaticRecording is set.
    void OpenMap(const std::string& levelFile, bool afterLevel);
    // Replays the solution file: the level it carries is loaded, playback runs until the
    // level ends, then the map opens at the level file (or, for "", play ends towards the
    // main menu). A recording that carries no level (missing, unreadable, not a solution) is
    // dropped with one line and false: the replay ends at once, the same way.
    bool PlaySolution(const std::string& solutionFile, const std::string& levelFile);
    void ToggleMenu();
    // One frame: the menu, or else the map; the camera animations and the tutorial; the
    // current state's frame; the edge buttons.
    void Update();
    // Makes the stop button of a replay, replacing one that exists; a click on it ends the
    // level (it goes with RestartLevel and OpenMap). The open-menu button, made when
    // mouseOnlyMenu is not 0, runs mouseOnlyMenuExecute when clicked.
    void MakeStopButton();

    // The pause count rises and falls in pairs; while it is not 0 the level stands and mouse
    // input is not passed on (a release still ends its stroke). Mouse moves reach the map's
    // star counter corner while a level is played.
    void RaisePause() { ++pauseCount; }
    // Lowers the pause count, never below 0.
    void LowerPause();

    // IPindleGameplayInterface
    // Nothing while the level already ends or the map shows.
    void EndLevel() override;
    // Tutorials never run during playback. The default one starts only when none runs, a named
    // one replaces a running one; "Reset()" and "EscPressed()" tell the runner.
    void StartDefaultTutorial() override;
    void StartTutorial(const std::string& fileName) override;
    CBackgroundHandler* GetBackground() override { return gameplay.GetBackground(); }
    CPhysicsTask* GetPhysicsTask() override { return gameplay.GetPhysicsTask(); }
    CScriptedEvents* GetScriptedEvents() override { return gameplay.GetScriptedEvents(); }
    CMouseController* GetMouseController() override { return gameplay.GetMouseController(); }
    // Refused while a menu exists. The kind: the playback menu during playback, else the short
    // pause menu over the shown map (which takes no input meanwhile), else the level menu.
    void OpenMenu() override;
    void OpenMovieBars() override;
    void CloseMovieBars() override;
    void SetPlayback(IPlayback* playbackObject) override { gameplay.SetPlayback(playbackObject); }
    int GetPushedCursors() const override { return gameplay.GetPushedCursors(); }
    void CountPushedCursors(int change) override { gameplay.CountPushedCursors(change); }

    // IPindleLevelCallback: a choice that arrives once the map has gone changes nothing.
    void OnLevelSelected(std::string levelFile) override;
    void OnSolutionSelected(std::string solutionFile, std::string levelFile) override;

    // vosk::IMouseable
    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int button) override;
    void OnMouseButtonUp(int button) override;

    CPindleGameplay& GetGameplay() { return gameplay; }
    // The state (paused when the pause count is above 0 over a level state).
    State GetState() const;
    int GetPauseCount() const { return pauseCount; }
    const std::string& GetLevelFile() const { return levelFile; }
    bool IsMouseButtonHeld() const { return mouseButtonHeld; }
    bool GoToMenu() const { return goToMenu; }
    bool GoToEditor() const { return goToEditor; }
    bool IsPlayback() const { return playback; }
    const std::string& GetPlaybackLevel() const { return playbackLevel; }
    const CSpriteHandle& GetOverlay() const { return overlay; }
    const std::vector<CSpriteHandle>& GetMovieBars() const { return movieBars; }
    CGameMenu* GetMenu() const { return menu.get(); }
    const CTutorialRunnerPtr& GetTutorial() const { return tutorial; }
    COpenMenuButton* GetOpenMenuButton() const { return openMenuButton.get(); }
    CPindleLevelMap* GetMap() const { return map.get(); }
    CStopMenuButton* GetStopButton() const { return stopButton.get(); }

private:
    // The one place where the state changes; sets up what the entered state keeps.
    void Enter(State next);
    // The states' frames (loading, paused and the map under the menu have none: nothing steps).
    void UpdateAppearing();
    void UpdatePlaying();
    void UpdateReplay();
    void UpdateEnding();
    // Appearing: the level's fade-in and drawing-in have ended, or the longest wait is over.
    bool IsShowDue() const;
    // Playing and replay: ends a finished level after the wait, once the star counter is idle.
    void EndWhenFinished();
    // Passes on a press that came before the level was shown and is still held.
    void PassHeldPress();

    void MakeOverlay();
    void ReleaseMovieBars();
    // The level's shapes are drawn in over drawingAnimationDuration (off when it is 0), the
    // drawers waiting until SlowDrawingOff.
    static void SlowDrawingOn();
    static void SlowDrawingOff();
    // The menu's frame: its animation and, while it closes, its outcome and its removal.
    void UpdateMenu();
    void RunMenuOutcome();
    void UpdateTutorial();
    void UpdateEdgeButtons();
    bool IsMapShown() const;
    // Both scripted events and level play hold the runner (null: none).
    void SetTutorialRunner(ITutorialRunner* runner);

    CPindleGameplay gameplay;
    State state = State::kLoading;  // never kPaused: that is the pause count's
    int pauseCount = 0;
    CTutorialRunnerPtr tutorial;
    std::unique_ptr<COpenMenuButton> openMenuButton;
    std::unique_ptr<CStopMenuButton> stopButton;
    std::unique_ptr<CPindleLevelMap> map;
    CSpriteHandle overlay;
    std::vector<CSpriteHandle> movieBars;
    bool levelRefused = false;  // the last level load was refused
    unsigned int showWaitEnd = 0;  // appearing: application time by which the level plays
    int heldPress = 0;  // playing: a button pressed while appearing, passed on after the step
    unsigned int nextLevelTime = 0;  // playing, replay: the end of a finished level's wait
    vosk::CTimer levelEndTimer;  // ending: since EndLevel
    std::string levelFile;
    bool mouseButtonHeld = false;
    std::unique_ptr<CGameMenu> menu;
    bool menuPauseReleased = false;  // the menu's pause was given up by a restart
    bool goToMenu = false;
    bool goToEditor = false;
    bool playback = false;  // a stored solution plays, from PlaySolution to the next load
    std::string playbackLevel;
};

}  // namespace pindle
