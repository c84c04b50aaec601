#pragma once
// pindle::COverlayFade: the shade a pause menu lays over the screen it pauses (the level's
// menu and the editor's). Four whole-screen images ("data/gfx/title_fader_02.png" ... "_05.png",
// depth 26) shimmer between random alphas 0..96, and a darkening image
// ("data/gfx/title_fader_00.png", at the depth given) rises to alpha 175. All are drawn in
// screen space, over the logical screen.
//
// Update takes one step when more than 17 ms have passed on its step timer since the last (a
// step timer of the application timer's time): the menu window's slide step, then the fade's.
// Step takes the fade's animation step alone: each image moves (target - alpha) / (65 - counter) of the
// way, the new alpha truncated (so an image falling toward its target falls at least 1 every
// step, and every image reaches its target exactly at counter 64, after which new targets are
// drawn); the shade rises by 1 up to 175. The targets come from the source the owner gives
// (the game's menus: the process's generator, vosk::Random). Close sends every target to 0 for good (no new
// targets are drawn) and makes the shade fall by 2 a step down to 0; closing with the menu
// window also starts the window's slide out. Finish ends the slide at once, for a menu that
// takes no more steps for a while (a box over it). Main thread only.

#include <functional>
#include <vector>

#include "vosk/gfx/sprite.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

namespace pindle {

class CMainMenuWidget;

class COverlayFade
{
public:
    static const int kImageCount = 4;
    static const int kImageDepth = 26;
    static const int kMaxImageAlpha = 96;
    static const int kShadeAlpha = 175;
    static const int kStepsPerCycle = 65;
    static const unsigned int kStepInterval = 17;

    // An image's next target, of [low, high]; empty: the process's generator.
    typedef std::function<int(int low, int high)> TargetSource;

    explicit COverlayFade(int shadeDepth, TargetSource source = TargetSource());
    ~COverlayFade();
    COverlayFade(const COverlayFade&) = delete;
    COverlayFade& operator=(const COverlayFade&) = delete;

    void SetShadeDepth(int depth);
    // The menu window (null when gone) slides with the fade's steps.
    void Update(CMainMenuWidget* window);
    void Step();
    // One-way; later calls do nothing.
    void Close(CMainMenuWidget* window = nullptr);
    // The window (may be null) and the fade where their slide ends, at once: closing, the
    // window away and every image and the shade clear; open, the window in its place and the
    // shade at 175 (the images keep their shimmer where it stands).
    void Finish(CMainMenuWidget* window);
    // Milliseconds since the first Close (0 while open, and while the time stands before it).
    unsigned int GetTimeClosing() const;

    // An image that could not be loaded is null.
    const std::vector<vosk::CSmartPtr<vosk::CSprite>>& GetImages() const { return images; }
    const std::vector<int>& GetTargets() const { return targets; }
    vosk::CSprite* GetShade() const { return shade.Get(); }
    int GetStepCounter() const { return stepCounter; }
    bool IsClosing() const { return closing; }

private:
    void PickTargets();

    std::vector<vosk::CSmartPtr<vosk::CSprite>> images;
    std::vector<int> targets;
    TargetSource source;
    vosk::CSmartPtr<vosk::CSprite> shade;
    vosk::CTimer stepTimer;
    int stepCounter = 0;
    bool closing = false;
    vosk::CTimer closeTimer;
    unsigned int closeStart = 0;
};

}  // namespace pindle
