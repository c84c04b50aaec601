#pragma once
// pindle::CGameMenu: the pause overlay that level play opens over a level or a replay. Four
// whole-screen fade images ("data/gfx/title_fader_02.png" ... "_05.png", depth 26) shimmer
// between random alphas 0..96, a title image ("data/gfx/title_fader_00.png", depth 27)
// darkens up to alpha 175, and a menu window ("mainmenu Window", screen space) slides in on
// top: kind 1 the level menu, 2 the playback menu, any other kind the short pause menu.
//
// The menu does not act on the game: its buttons record what the player asked for and start
// the closing, which is one-way. CLOSE closes; RESTART LEVEL and QUIT TO MENU count only
// while not closing (QUIT also runs "Audio::StopMusicFadeOut( 1000 );" and fades to black
// over 700 ms); END LEVEL / END PLAYBACK is taken once, also while closing, and fades to
// black over 700 ms. Level play reads the requests each frame, clears the one it acted on,
// and deletes the menu once it has been closing long enough.
//
// Update takes one animation step when more than 17 ms have passed on the step timer: the
// window's slide step; each fade image moves (target - alpha) / (65 - counter) of the way,
// truncated toward zero, so it reaches its target exactly at counter 64, after which new
// targets are drawn (not while closing, when every target is 0); the title rises by 1 up to
// 175, or falls by 2 down to 0 while closing.
// The constructor pushes mouse cursor kind 0 and the destructor pops it. Main thread only.

#include <memory>
#include <vector>

#include "vosk/gfx/sprite.h"
#include "vosk/utils/signalslot/signal.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
namespace ui {
class CWidgetWatch;
}
}  // namespace vosk

namespace pindle {

class CMainMenuWidget;

class CGameMenu : public vosk::CSignalReceiver
{
public:
    enum EKind
    {
        kShortMenu = 0,
        kLevelMenu = 1,
        kPlaybackMenu = 2
    };

    static const int kFadeImageCount = 4;
    static const int kFadeDepth = 26;
    static const int kTitleDepth = 27;
    static const int kMaxFadeAlpha = 96;
    static const int kTitleAlpha = 175;
    static const int kStepInterval = 17;
    static const int kStepsPerCycle = 65;
    static const unsigned int kEndFadeMs = 700;

    explicit CGameMenu(int kind);
    ~CGameMenu() override;
    CGameMenu(const CGameMenu&) = delete;
    CGameMenu& operator=(const CGameMenu&) = delete;

    void Update();
    void Close();

    void OnCloseClicked();
    void OnRestartClicked();
    void OnEndClicked();
    void OnQuitClicked();

    // Null once the widget tree took the window down.
    CMainMenuWidget* GetWidget() const;
    const std::vector<vosk::CSmartPtr<vosk::CSprite>>& GetFadeImages() const { return fadeImages; }
    const std::vector<int>& GetTargets() const { return targets; }
    vosk::CSprite* GetTitleImage() const { return titleImage.Get(); }
    int GetStepCounter() const { return stepCounter; }
    bool IsClosing() const { return closing; }
    // Milliseconds since the closing began (0 while open).
    unsigned int GetTimeClosing() const;

    bool restartRequested = false;
    bool endRequested = false;
    bool quitRequested = false;

private:
    void DrawTargets();

    std::vector<vosk::CSmartPtr<vosk::CSprite>> fadeImages;
    std::vector<int> targets;
    vosk::CSmartPtr<vosk::CSprite> titleImage;
    vosk::CTimer stepTimer;
    int stepCounter = 0;
    CMainMenuWidget* widget = nullptr;  // owned while the watch sees it alive
    std::unique_ptr<vosk::ui::CWidgetWatch> watch;
    vosk::CTimer closeTimer;
    bool closing = false;
    unsigned int closeStart = 0;
};

}  // namespace pindle
