#pragma once
// pindle::CPindleTask::CPindleTaskImpl: one play period of the level-play task. It embeds the
// gameplay object of the current level, is the game's IPindleGameplayInterface (the gameplay's
// script commands are bound to it), the level callback of its world map and a mouse listener
// on the hub's capture list. The world map (made once, living as long as the implementation)
// is the listener of collected stars: it records them under its played level, the level file
// from each RestartLevel or "?playback?" from PlaySolution (a replay never counts).
//
// Construction: the float random generator seeded from the clock; the capture list joined;
// the commands rebound here; the open-menu button when mouseOnlyMenu is not 0; the map; then
// by the argument: "?open_map?" opens the map, "?playback?" turns playback on without a
// level, any other text loads that level, "" completes the level list's current level and
// goes on (to the map, or to the next level); last the whole-screen overlay
// "data/gfx/black_hole.xml" (1024 x 768, without the camera).
//
// The map (OpenMap): shown at the given level (the last played level for ""), the level's
// world cleared, the pause count raised once; it shows after a finished level when
// showMapAfterLevelFinish is on (at the finished level, with the progress it brought), for
// "?open_map?" and for END LEVEL. While it shows, the frame runs the map and, of the rest,
// only the open-menu button; the level stands. A level picked on the map (OnLevelSelected)
// lowers the pause count, unloads the map, loads the level and fades in over 3000 ms; a
// solution picked there (OnSolutionSelected) does the same with a replay of it, after which
// the map opens again at the level (after-level). A choice that arrives once the map has
// gone is stale and changes nothing. With the open-menu button on the desktop the map's
// boxes take clicks with one more desktop child. Without a map (it could not be made)
// OpenMap plays the level instead.
//
// Frame (Update): the menu, or else the map; camera animations; at pause count 0, once the
// level is shown, the gameplay's fixed step, then the end of a finished level: the wait
// waitBeforeLoadingNextLevel from the first finished frame and an idle star counter of the
// map, EndLevel (fade to black over 1000 ms), and once the level-end timer shows more than
// 1000 ms the next step (AdvanceToNextLevel) fading in over 3000 ms. "LoadNextLevel()" ends
// an unfinished level at once; the next step then waits for the level to finish. Only the
// list's current level is completed, and only when it is the finished level; after the last
// level (or another one) the map opens, or play ends towards the main menu without a map.
//
// In-game menu (OpenMenu, ToggleMenu on "EscPressed()"): opening raises the pause count and
// hides the edge buttons; a second open while a menu exists is refused. While the menu closes
// its outcome is run each frame: a restart at once, the end of the level (the map, faded in
// over 1000 ms) or the way to the main menu more than 700 ms after the closing began; more
// than 800 ms after it the menu goes, the edge buttons show and the pause count falls. A
// restart gives up the menu's pause with the restart itself, so that the restarted level
// plays, and takes strokes, while the menu slides away; the removal then lowers nothing.
// The kind: the playback menu during playback, else the short pause menu over the shown map
// (which has no drawing meanwhile), else the level menu.
// Edge buttons: the open-menu button (made when mouseOnlyMenu is not 0) runs the option
// mouseOnlyMenuExecute when clicked; the stop button (MakeStopButton, during playback; gone
// with RestartLevel and OpenMap) ends the level when clicked.
// Tutorials (never during playback): StartDefaultTutorial only when none runs, StartTutorial
// replaces a running one; the runner is shared with the scripted events, updated each frame
// before the gameplay step (also while paused) and dropped from both once finished. "Reset()"
// and "EscPressed()" tell it of the reset and of the menu.
//
// The pause count rises and falls in pairs and never goes below 0; while it is not 0 the
// gameplay stands and mouse input is not passed on. Mouse moves reach the map's star counter
// corner while a level is played.
//
// Playback (PlaySolution, or the "?playback?" start that the task follows with it): the
// gameplay takes a solution player, the stop button shows, mouse input does not reach the
// gameplay, "Reset()" is ignored (by the task), and the end of the replayed level leads to
// the map at the playback level, or towards the main menu when there is none. Opening the
// map while playback is on gives the gameplay a new solution recorder when
// automaticRecording is set.
//
// A level is shown once the screen's fade from black has ended and its pictures have drawn
// themselves in (no progressive drawing is active), or at the latest kMostShowWaitMs after it
// was loaded; until then its gameplay stands (no step, no level start: its start-up script,
// its timed lines and its ball wait), so that nothing moves before the player can see the
// level. A button pressed meanwhile shows the level at once (the player has seen enough to
// draw); the press is held and passed on after the level's first step, if the button is
// still down, so that a recorded solution starts with the level's first step.
// A restart, which neither fades nor draws in, is shown at once. Once shown, a level stays
// shown until the next load.
//
// A level file the physics task refuses is told in the message box, and "Loaded level: " is
// logged only for a level that loaded: the level played before stays, with its file and the
// player's place, or, when there was none, the map opens.
//
// Loads that a line asks for during the physics update ("Reset()", "LoadLevel()") wait
// until that update has returned.
// Main thread only.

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

    explicit CPindleTaskImpl(const std::string& argument);
    ~CPindleTaskImpl() override;
    CPindleTaskImpl(const CPindleTaskImpl&) = delete;
    CPindleTaskImpl& operator=(const CPindleTaskImpl&) = delete;

    // The line commands; false when the line is not one of them.
    bool RunLineCommand(const std::string& line);

    void RestartLevel();
    void LoadLevel(const std::string& levelFile);
    void AdvanceToNextLevel();
    void OpenMap(const std::string& levelFile, bool afterLevel);
    // Replays the solution file: the level it carries is loaded, playback runs until the
    // level ends, then the map opens at the level file (or, for "", play ends towards the
    // main menu). A recording that carries no level (missing, unreadable, not a solution) is
    // dropped with one line and false: the replay ends at once, the same way.
    bool PlaySolution(const std::string& solutionFile, const std::string& levelFile);
    void ToggleMenu();
    void Update();
    // Makes the stop button of a replay, replacing one that exists.
    void MakeStopButton();

    void RaisePause() { ++pauseCount; }
    // Lowers the pause count, never below 0.
    void LowerPause();

    // IPindleGameplayInterface
    void EndLevel() override;
    void StartDefaultTutorial() override;
    void StartTutorial(const std::string& fileName) override;
    CBackgroundHandler* GetBackground() override { return gameplay.GetBackground(); }
    CPhysicsTask* GetPhysicsTask() override { return gameplay.GetPhysicsTask(); }
    CScriptedEvents* GetScriptedEvents() override { return gameplay.GetScriptedEvents(); }
    CMouseController* GetMouseController() override { return gameplay.GetMouseController(); }
    void OpenMenu() override;
    void OpenMovieBars() override;
    void CloseMovieBars() override;
    void SetPlayback(IPlayback* playbackObject) override { gameplay.SetPlayback(playbackObject); }
    int GetPushedCursors() const override { return gameplay.GetPushedCursors(); }
    void CountPushedCursors(int change) override { gameplay.CountPushedCursors(change); }

    // IPindleLevelCallback
    void OnLevelSelected(std::string levelFile) override;
    void OnSolutionSelected(std::string solutionFile, std::string levelFile) override;

    // vosk::IMouseable
    void OnMouseMove(int x, int y) override;
    void OnMouseButtonDown(int button) override;
    void OnMouseButtonUp(int button) override;

    CPindleGameplay& GetGameplay() { return gameplay; }
    int GetPauseCount() const { return pauseCount; }
    bool IsLevelEnded() const { return levelEnded; }
    // The level is shown (see above); notes it once it is.
    bool IsLevelShown();
    // Passes on a press that came before the level was shown and is still held.
    void PassHeldPress();
    unsigned int GetNextLevelTime() const { return nextLevelTime; }
    const vosk::CTimer& GetLevelEndTimer() const { return levelEndTimer; }
    const std::string& GetLevelFile() const { return levelFile; }
    bool IsMouseButtonHeld() const { return mouseButtonHeld; }
    bool GoToMenu() const { return goToMenu; }
    bool GoToEditor() const { return goToEditor; }
    bool IsPlayback() const { return playback; }
    bool IsPlaybackEnded() const { return playbackEnded; }
    const std::string& GetPlaybackLevel() const { return playbackLevel; }
    const CSpriteHandle& GetOverlay() const { return overlay; }
    const std::vector<CSpriteHandle>& GetMovieBars() const { return movieBars; }
    CGameMenu* GetMenu() const { return menu.get(); }
    const CTutorialRunnerPtr& GetTutorial() const { return tutorial; }
    COpenMenuButton* GetOpenMenuButton() const { return openMenuButton.get(); }
    CPindleLevelMap* GetMap() const { return map.get(); }
    CStopMenuButton* GetStopButton() const { return stopButton.get(); }

private:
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
    // The end of a finished level, once the gameplay has stepped.
    void UpdateLevelEnd();
    void UpdateEdgeButtons();
    bool IsMapShown() const;
    // Both scripted events and level play hold the runner (null: none).
    void SetTutorialRunner(ITutorialRunner* runner);

    CPindleGameplay gameplay;
    int pauseCount = 0;
    CTutorialRunnerPtr tutorial;
    std::unique_ptr<COpenMenuButton> openMenuButton;
    std::unique_ptr<CStopMenuButton> stopButton;
    std::unique_ptr<CPindleLevelMap> map;
    CSpriteHandle overlay;
    std::vector<CSpriteHandle> movieBars;
    bool levelEnded = false;
    bool levelRefused = false;  // the last level load was refused
    unsigned int nextLevelTime = 0;
    vosk::CTimer levelEndTimer;
    bool levelShown = true;
    int heldPress = 0;  // a button pressed before the level was shown, passed on after its step
    unsigned int showWaitEnd = 0;  // application time by which the level counts as shown
    std::string levelFile;
    bool mouseButtonHeld = false;
    std::unique_ptr<CGameMenu> menu;
    bool menuPauseReleased = false;  // the menu's pause was given up by a restart
    bool goToMenu = false;
    bool goToEditor = false;
    bool playback = false;
    std::string playbackLevel;
    bool playbackEnded = false;
};

}  // namespace pindle
