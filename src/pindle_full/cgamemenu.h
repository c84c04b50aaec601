#pragma once
// pindle::CGameMenu: the pause overlay that level play opens over a level or a replay: the
// pause menus' overlay fade (coverlayfade.h, its darkening image at depth 27) and a menu window
// ("mainmenu Window", screen space) sliding in on top: kind 1 the level menu, 2 the playback
// menu, any other kind the short pause menu.
//
// The menu does not act on the game: its buttons record what the player asked for and start
// the closing, which is one-way. CLOSE closes; RESTART LEVEL and QUIT TO MENU count only
// while not closing (QUIT also runs "Audio::StopMusicFadeOut( 1000 );" and fades to black
// over 700 ms); END LEVEL / END PLAYBACK is taken once, also while closing, and fades to
// black over 700 ms. Level play reads the requests each frame, clears the one it acted on,
// and deletes the menu once it has been closing long enough.
//
// Update takes one animation step when more than 17 ms have passed on the step timer: the
// window's slide step and the overlay fade's step (closing closes the fade too).
// The constructor pushes mouse cursor kind 0 and the destructor pops it. Main thread only.

#include <memory>
#include <vector>

#include "pindle_full/coverlayfade.h"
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

    static const int kTitleDepth = 27;
    static const unsigned int kEndFadeMs = 700;

    // The fade's targets come from the source (empty: the process's generator).
    explicit CGameMenu(int kind, COverlayFade::TargetSource source = COverlayFade::TargetSource());
    ~CGameMenu() override;
    CGameMenu(const CGameMenu&) = delete;
    CGameMenu& operator=(const CGameMenu&) = delete;

    void Update();
    void Close();
    // The window and the fade at the end of their slide, at once (a box over the paused level).
    void FinishSlide();

    void OnCloseClicked();
    void OnRestartClicked();
    void OnEndClicked();
    void OnQuitClicked();

    // Null once the widget tree took the window down.
    CMainMenuWidget* GetWidget() const;
    const COverlayFade& GetOverlayFade() const { return fade; }
    const std::vector<vosk::CSmartPtr<vosk::CSprite>>& GetFadeImages() const { return fade.GetImages(); }
    const std::vector<int>& GetTargets() const { return fade.GetTargets(); }
    vosk::CSprite* GetTitleImage() const { return fade.GetShade(); }
    int GetStepCounter() const { return fade.GetStepCounter(); }
    bool IsClosing() const { return fade.IsClosing(); }
    // Milliseconds since the closing began (0 while open).
    unsigned int GetTimeClosing() const;

    bool restartRequested = false;
    bool endRequested = false;
    bool quitRequested = false;

private:
    COverlayFade fade;
    CMainMenuWidget* widget = nullptr;  // owned while the watch sees it alive
    std::unique_ptr<vosk::ui::CWidgetWatch> watch;
};

}  // namespace pindle
