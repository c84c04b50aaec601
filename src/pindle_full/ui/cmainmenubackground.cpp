/*
 * Runs a scene of sprites with two kinds of motion: swaying, handled by the animation list, and
 * clouds, moved by hand. The constructor loads the pictures, draws the clouds' random values and
 * starts the sways. Update is gated by the clock; it advances the list by a fixed step and passes
 * clouds that have a sprite to MoveCloud, which calls PlaceAgain once a cloud is past the edge.
 * The order of the random draws is part of the behaviour: adding or moving one changes the picture
 * that a given seed produces.
 */
#include "pindle_full/ui/cmainmenubackground.h"

#include <new>
#include <string>

#include "pindle_full/cnumericfilter.h"
#include "pindle_full/csimpleanimations.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/gfx/pixel.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace pindle {

namespace {

const char* const kMainMenuBackgroundFile = "data/gfx/ui/main_menu_background.xml";
const char* const kLeftEdgeFile = "data/gfx/ui/main_menu_ripped_left.xml";
const char* const kRightEdgeFile = "data/gfx/ui/main_menu_ripped_right.xml";
const char* const kAppleFile = "data/gfx/ui/main_menu_apple.xml";
const char* const kBlackHoleFile = "data/gfx/ui/main_menu_blackhole.xml";

const int kBranchCount = 4;
const int kCloudCount = 4;
// A third of the screen's width, where the clouds start spread out.
const float kThird = 341.33334f;
const float kScreenWidth = 1024.0f;
// Seconds of cloud motion per step.
const float kCloudStep = 0.015f;
// How far past the edge (in widths) a cloud has gone.
const float kGoneShare = 0.65f;

// The one step counter of every scene.
int stopMotionCounter = 0;

// The literal zero suits one-digit numbers only: 4 gives "_04", but 10 would give "_010".
std::string BranchFile(int n) { return "data/gfx/ui/main_menu_branch_0" + std::to_string(n) + ".xml"; }
std::string CloudFile(int n) { return "data/gfx/ui/main_menu_cloud_0" + std::to_string(n) + ".xml"; }

CMainMenuBackground::SpriteHandle Load(const std::string& file)
{
    return CMainMenuBackground::SpriteHandle(vosk::CSpriteFactory::GetSingleton()->LoadSprite(file));
}

// False for a sprite file that did not read (a blank sprite without size) and for one whose
// image did not load (the shared null image).
bool HasPicture(const CMainMenuBackground::SpriteHandle& sprite)
{
    // The null test has to come first, since the others dereference the handle.
    return !sprite.IsNull() && !sprite->IsEmpty() && sprite->GetRect().w > 0 &&
           sprite->GetCurrentImage() != vosk::CPixelNull::GetInstance();
}

void PutCentre(vosk::CSprite* sprite, float x, float y)
{
    // The casts cut the fraction off, so 100.9 is drawn at 100. A cloud at 10.24 pixels per second
    // moves only 0.15 pixels a step, which is why its path is kept as floats in CCloud and not
    // read back from the sprite.
    sprite->SetCenterPosition(static_cast<int>(x), static_cast<int>(y));
}

// A ping-pong rotation of the sprite, sine-smoothed.
void Sway(CSimpleUpdatableList& list, const CMainMenuBackground::SpriteHandle& sprite, float from, float to,
          unsigned int ms)
{
    if (CSimpleUpdatable* entry = AddSimpleUpdatable(list, sprite)) {
        entry->Start(new (std::nothrow) animations::CRotator(from, to, GetNumericFilter(1)), ms);
        entry->SetPingPong(true);
    }
}

}  // namespace

CMainMenuBackground::CMainMenuBackground() : clock(vosk::CGlobalAppTimer::GetSingleton())
{
    background = Load(kMainMenuBackgroundFile);

    branches.resize(kBranchCount);
    for (int n = 1; n <= kBranchCount; ++n)
        branches[std::size_t(n - 1)] = Load(BranchFile(n));

    clouds.resize(kCloudCount);
    for (int i = 0; i < kCloudCount; ++i) {
        CCloud& cloud = clouds[std::size_t(i)];
        const int k = vosk::Random(0, 50);
        SpriteHandle sprite = Load(CloudFile(i + 1));
        // Each draw has its own statement because C++ does not fix the order in which function
        // arguments are evaluated. Folded into one Vec2f call, y and x could swap their random
        // values between compilers.
        const float y = vosk::RandomFloatInRange(10.0f, 135.0f);
        const float x = vosk::RandomFloatInRange(float(i) * kThird, float(i + 1) * kThird);
        const float f = float(k + 50);
        // The divisor f is the seconds a cloud needs for 1024 pixels: f = 50 gives -20.48 pixels
        // per second and f = 100 gives -10.24. The vertical speed shares it, so at f = 50 it stays
        // within 0.4 either way.
        cloud.velocity = Vec2f(-kScreenWidth / f, vosk::RandomFloatInRange(-20.0f, 20.0f) / f);
        cloud.position = Vec2f(x, y);
        cloud.gone = false;
        // Without its picture the cloud has no width to tell when it has gone.
        if (!HasPicture(sprite)) {
            vosk::CLog::GetSingleton()->Warning()
                << "CMainMenuBackground - cloud picture not loaded, the cloud stays out: " << CloudFile(i + 1)
                << std::endl;
            // Leaves cloud.sprite null, which is the mark Update tests before moving a cloud.
            continue;
        }
        cloud.sprite = sprite;
        PutCentre(sprite.Get(), x, y);
    }

    paperEdges.resize(2);
    paperEdges[0] = Load(kLeftEdgeFile);
    paperEdges[1] = Load(kRightEdgeFile);
    apple = Load(kAppleFile);
    blackHole = Load(kBlackHoleFile);

    Sway(animations, apple, -0.25f, 0.25f, 1000);
    for (std::size_t b = 1; b < branches.size(); ++b) {
        // Drawn even for a branch whose picture is missing, so the later branches keep their
        // durations.
        const unsigned int ms = unsigned(vosk::Random(0, 3000) + 2000);
        Sway(animations, branches[b], 0.0f, b == 1 ? 0.1f : -0.1f, ms);
    }
}

// Defined here, where vosk::CSprite is a complete type; the header only declares it.
CMainMenuBackground::~CMainMenuBackground() = default;

int CMainMenuBackground::GetStopMotionCounter() { return stopMotionCounter; }

void CMainMenuBackground::Update()
{
    const bool stopMotion = CurrentGameplayOptions().mainMenuStopMotion;
    // Exactly 15 ms still waits. At 60 frames a second a frame lasts 16 or 17 ms, so each one
    // makes a step of 15 ms and the scene runs at about 0.9 of real time.
    if (clock.GetDeltaTime() <= kStepWait)
        return;
    clock.UpdateDelta();
    animations.Update(kStepMs);

    ++stopMotionCounter;
    // With stop motion off the counter falls back to 0 on every step, so switching the option on
    // starts a full count of 20. If two scenes run with it on, only the one that makes the 20th
    // step moves its clouds.
    if (stopMotion && stopMotionCounter < kStopMotionSteps)
        return;
    stopMotionCounter = 0;
    for (CCloud& cloud : clouds)
        if (!cloud.sprite.IsNull())
            MoveCloud(cloud, stopMotion);
}

void CMainMenuBackground::MoveCloud(CCloud& cloud, bool stopMotion)
{
    vosk::CSprite* sprite = cloud.sprite.Get();
    if (!stopMotion) {
        cloud.position = Vec2f(cloud.position.x + cloud.velocity.x * kCloudStep,
                               cloud.position.y + cloud.velocity.y * kCloudStep);
        PutCentre(sprite, cloud.position.x, cloud.position.y);
    } else {
        // One jump covers 80 * 0.015 = 1.2 seconds of motion but comes after 20 steps, or 0.3
        // seconds of scene time. Clouds thus drift four times as fast as in smooth motion: at
        // -10.24 pixels per second a jump is about 12.3 pixels.
        cloud.position = Vec2f(cloud.position.x + cloud.velocity.x * kCloudStep * kStopMotionStretch,
                               cloud.position.y + cloud.velocity.y * kCloudStep * kStopMotionStretch);
        // The jitter and the tilt are drawn only: the path stays smooth.
        const float r1 = vosk::RandomFloatInRange(-20.0f, 20.0f);
        const float r2 = vosk::RandomFloatInRange(-20.0f, 20.0f);
        PutCentre(sprite, cloud.position.x + 0.1f * r2, cloud.position.y + 0.1f * r1);
        sprite->SetCenterRotation(vosk::RandomFloatInRange(-0.2f, 0.2f) * 0.1f);
    }

    const float w = float(sprite->GetRect().w);
    // The position is the centre, so a cloud 200 pixels wide is gone at x < -130, when its right
    // side is 30 pixels beyond the left edge.
    if ((cloud.velocity.x < 0.0f && cloud.position.x < -kGoneShare * w) ||
        (cloud.velocity.x > 0.0f && cloud.position.x > kScreenWidth + kGoneShare * w))
        cloud.gone = true;
    if (cloud.gone)
        PlaceAgain(cloud);
}

void CMainMenuBackground::PlaceAgain(CCloud& cloud)
{
    const float k = float(vosk::Random(0, 50) + 50);
    cloud.gone = false;
    const float y = vosk::RandomFloatInRange(0.0f, 135.0f);
    // The centre lands between 1127 and 2151. Even at 1127 a cloud up to 206 pixels wide starts
    // wholly off the screen, and the spread keeps clouds from coming back in a row.
    const float x = float(vosk::Random(0, 1024) + 1127);
    PutCentre(cloud.sprite.Get(), x, y);
    cloud.velocity = Vec2f(-kScreenWidth / k, vosk::RandomFloatInRange(-20.0f, 20.0f) / k);
    cloud.position = Vec2f(x, y);
}

}  // namespace pindle
