#pragma once
// pindle::CMainMenuBackground: the living picture behind the title screen. The main menu
// builds one with its menu and calls Update once per frame.
//
// The scene is ordinary sprites drawn through the game camera, placed, sized and layered by
// their files in "data/gfx/ui/": "main_menu_background.xml", the branches
// "main_menu_branch_01.xml" to "_04.xml", the clouds "main_menu_cloud_01.xml" to "_04.xml",
// the torn edges "main_menu_ripped_left.xml" and "main_menu_ripped_right.xml", the apple
// "main_menu_apple.xml" and the black hole "main_menu_blackhole.xml". The apple swings from
// -0.25 to 0.25 radians and back every 1000 ms; branches 2, 3 and 4 sway to 0.1, -0.1 and
// -0.1 radians and back over 2000 to 5000 ms each (drawn at build); branch 1 stands still.
//
// Clouds drift from right to left. Cloud i starts with its centre at a random x within
// [i, i + 1] thirds of 1024 pixels and a random y in [10, 135], with a speed of
// -1024 / (50 + Random(0, 50)) pixels per second and a vertical speed of up to 20 of those
// units either way. A cloud whose left half-width and a bit more has passed the left edge
// (x < -0.65 width) is placed again in the same update: a new speed, y in [0, 135] and
// x = Random(0, 1024) + 1127, beyond the right edge. Random draws come in a fixed order (per
// cloud at build: speed, y, x, vertical speed; the branch durations after the clouds; on
// re-entry the same four), so a run after vosk::SeedRandomForReplay repeats exactly.
//
// Update steps only when more than 15 ms have passed on the scene's clock (which stands still
// with the application timer) since the last step, and each step advances the swaying by a
// fixed 15 ms and the clouds by 0.015 seconds of motion, however long the gap was. With the
// gameplay option mainMenuStopMotion on (read on every update) the clouds move only on every
// 20th step, by 80 steps' worth at once, drawn up to 2 pixels off their path and turned by up
// to 0.02 radians at random; the stored position keeps no jitter. The step counter behind
// that is one process-wide value shared by every scene.
//
// A cloud whose picture did not load (missing file or image) has no width to tell when it has
// gone: it keeps no sprite, stays out of the motion and the scene logs one warning for it at
// build; its random draws are still taken, so the other clouds stand where they would.
// Other missing pictures leave blank sprites that draw nothing. Main thread only.

#include <vector>

#include "pindle_full/csimpleupdatable.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
class CSprite;
}

namespace pindle {

class CMainMenuBackground
{
public:
    typedef vosk::CSmartPtr<vosk::CSprite> SpriteHandle;
    typedef vosk::math::CVector2<float> Vec2f;

    // A step needs more than kStepWait ms on the clock and advances the scene by kStepMs.
    static const unsigned int kStepWait = 15;
    static const int kStepMs = 15;
    // With stop motion, the clouds move on every kStopMotionSteps-th step by that many
    // smooth steps' worth times kStopMotionStretch / kStopMotionSteps.
    static const int kStopMotionSteps = 20;
    static constexpr float kStopMotionStretch = 80.0f;

    struct CCloud
    {
        SpriteHandle sprite;  // null: the picture did not load, the cloud does not move
        Vec2f velocity;       // pixels per second
        Vec2f position;       // the centre, pixels
        bool gone = false;
    };

    // Loads the scene's pictures, places the clouds and starts the swaying.
    CMainMenuBackground();
    // Lets the sprites go (black hole first, background last), then the clock and the
    // swaying.
    ~CMainMenuBackground();
    CMainMenuBackground(const CMainMenuBackground&) = delete;
    CMainMenuBackground& operator=(const CMainMenuBackground&) = delete;

    void Update();

    const std::vector<CCloud>& GetClouds() const { return clouds; }
    const CSimpleUpdatableList& GetAnimations() const { return animations; }
    const SpriteHandle& GetBackground() const { return background; }
    const std::vector<SpriteHandle>& GetBranches() const { return branches; }
    const std::vector<SpriteHandle>& GetPaperEdges() const { return paperEdges; }
    const SpriteHandle& GetApple() const { return apple; }
    const SpriteHandle& GetBlackHole() const { return blackHole; }

    // The shared stop-motion step counter.
    static int GetStopMotionCounter();

private:
    void MoveCloud(CCloud& cloud, bool stopMotion);
    void PlaceAgain(CCloud& cloud);

    CSimpleUpdatableList animations;
    vosk::CTimer clock;
    SpriteHandle background;
    std::vector<SpriteHandle> branches;
    std::vector<CCloud> clouds;
    std::vector<SpriteHandle> paperEdges;
    SpriteHandle apple;
    SpriteHandle blackHole;
};

}  // namespace pindle
