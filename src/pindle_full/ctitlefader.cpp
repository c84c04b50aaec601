/*
 * Runs full-screen fades through one job and preloads their pictures in steps. A fade request
 * reuses the current job while it is unfinished, moving its end, or else creates a new one; the
 * job then updates the fade at its interval until the end time. The fade works out its visible
 * amount from a stopwatch and derives the cursor state, picture and alpha from that. Destroying
 * the job destroys the fade. The preload counters record how far the steps have come, so that
 * unloading gives back just what was taken.
 */
#include "pindle_full/ctitlefader.h"

#include "pindle_full/cmousecursor.h"
#include "vosk/gfx/pixel.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"

namespace pindle {

namespace {

// The job runs this long after its last fade has ended.
const unsigned int kLinger = 250;
const unsigned int kJobInterval = 8;
// Below this visible amount the cursor is hidden (to black) or above it shown (from black).
const float kCursorThreshold = 0.35f;
const float kAlphaScale = 280.0f;

// Does not own the job: the constructor sets it and the destructor clears it.
CBlackFaderUpdator* runningJob = nullptr;

std::string FaderImage(int i) { return "data/gfx/title_fader_0" + std::to_string(i) + ".png"; }

void Fade(int mode, unsigned int ms)
{
    CBlackFaderUpdator* job = CBlackFaderUpdator::GetExisting();
    // A job that has finished but is not yet destroyed still shows up here, and a fade started on
    // it would get no more regular updates, so a new job is made instead.
    if (job && !job->IsFinished()) {
        // The end is counted on the job's own time: at 1000 ms, a 500 ms fade moves it to 1750.
        job->SetEndTime(job->GetTime() + ms + kLinger);
    } else {
        job = new CBlackFaderUpdator(ms + kLinger);  // the job list owns it
    }
    job->GetFader()->Start(mode, ms);
}

}  // namespace

// Fade -------------------------------------------------------------------------------------

void CTitleFader::Start(int newMode, unsigned int ms)
{
    duration = ms;
    mode = newMode;
    stopwatch.Restart();
    // No picture has index -1, so the update below loads the cover afresh even if one is left from
    // an earlier fade.
    currentImage = -1;
    if (images.empty()) {
        for (int i = 0; i < 2; ++i)
            images.push_back(FaderImage(i));
    }
    Update();
}

float CTitleFader::GetVisibleAmount() const
{
    const unsigned int elapsed = stopwatch.GetTime();
    // A fade at or past its length counts as complete, which also keeps a zero length out of the
    // division. At 100 of 400 ms r is 0.25, so a fade to black is still 0.75 visible.
    const float r = (elapsed < duration && duration != 0)
                        ? static_cast<float>(elapsed) / static_cast<float>(duration)
                        : 1.0f;
    switch (mode) {
    case kFromBlack:
        return r;
    case kToBlack:
        return 1.0f - r;
    default:
        return 1.0f;
    }
}

void CTitleFader::Update()
{
    if (mode == kIdle)
        return;
    const float v = GetVisibleAmount();

    // Tested before the end check below, so the cursor still switches when a long frame jumps
    // straight past the threshold to the end of the fade.
    if (mode == kToBlack && v < kCursorThreshold) {
        CMouseCursor* cursor = CMouseCursor::GetSingleton();
        if (!cursor->IsHidden())
            cursor->Hide();
    } else if (mode == kFromBlack && v > kCursorThreshold) {
        CMouseCursor* cursor = CMouseCursor::GetSingleton();
        if (cursor->IsHidden())
            cursor->Show();
    }

    const bool goesOn = (mode == kFromBlack && v < 1.0f) || (mode == kToBlack && v > 0.0f);
    if (!goesOn) {
        if (mode == kFromBlack)
            cover.Release();
        mode = kIdle;
        return;
    }

    float alpha = (1.0f - v) * kAlphaScale;
    const int count = static_cast<int>(images.size());
    // With two pictures, v = 0.5 gives index 1 and 0.49 gives 0; v = 1 gives 2, which is why the
    // index is clamped below.
    int i = static_cast<int>(v * static_cast<float>(count));
    // The picture is loaded only when it changes; a load that failed leaves the cover null and is
    // tried again at the next update.
    if (cover.IsNull() || i != currentImage) {
        if (i > count - 1)
            i = count - 1;
        if (i < 0)
            i = 0;
        currentImage = i;
        cover = vosk::CSpriteFactory::GetSingleton()->LoadSprite(images[static_cast<std::size_t>(i)]);
        if (!cover.IsNull()) {
            // Together with the position this reaches one unit beyond a 1024 x 768 area on every
            // side.
            cover->SetSize(1026, 770);
            cover->SetPosition(-1, -1);
            cover->SetZ(-55);
            cover->SetUseCamera(false);
        }
    }
    if (alpha < 0.0f)
        alpha = 0.0f;
    if (alpha > 255.0f)
        alpha = 255.0f;
    if (!cover.IsNull())
        cover->SetAlpha(static_cast<unsigned char>(static_cast<int>(alpha)));
}

// Job --------------------------------------------------------------------------------------

CBlackFaderUpdator::CBlackFaderUpdator(unsigned int end) : endTime(end), fader(new CTitleFader)
{
    SetInterval(kJobInterval);
    Start();
    runningJob = this;
}

CBlackFaderUpdator::~CBlackFaderUpdator()
{
    // A last update lets a fade whose time has run out take its end step, cursor included, before
    // it is deleted.
    fader->Update();
    // A newer job may have registered itself while this finished one was waiting to be destroyed;
    // its entry must stay.
    if (runningJob == this)
        runningJob = nullptr;
    delete fader;
}

CBlackFaderUpdator* CBlackFaderUpdator::GetExisting() { return runningJob; }

void CBlackFaderUpdator::Update()
{
    fader->Update();
    if (GetTime() >= endTime)
        Stop();
}

void FadeToBlack(unsigned int ms) { Fade(CTitleFader::kToBlack, ms); }

void FadeFromBlack(unsigned int ms) { Fade(CTitleFader::kFromBlack, ms); }

namespace {

const int kFaderImages = 8;
// The first picture of a fade from black (CTitleFader::Start), the one a start's first frame
// shows; the others follow it one a step.
const int kPreloadedAtStart = 1;
// The fader pictures preloaded so far (the first ones), and whether the brushes are.
int preloadedFaders = 0;
bool preloadedBrushes = false;

std::string BrushImage(int j) { return "data/gfx/pindle_brush_0" + std::to_string(j) + ".png"; }

}  // namespace

void PreloadFadeImages()
{
    // The counter moves on with each picture, so calling this again loads nothing twice.
    while (preloadedFaders < kPreloadedAtStart)
        Gfx::PreloadImage(FaderImage(preloadedFaders++));
}

// With "_00" already held, eight more calls complete the set: "_01", the six brushes together,
// then "_02" to "_07". The eighth returns false.
bool PreloadNextFadeImage()
{
    if (preloadedFaders < kPreloadedAtStart) {
        PreloadFadeImages();
    } else if (preloadedFaders == kPreloadedAtStart + 1 && !preloadedBrushes) {
        // After the other picture a fade shows, before the pictures of later screens.
        for (int j = 1; j <= 6; ++j)
            Gfx::PreloadImage(BrushImage(j));
        preloadedBrushes = true;
    } else if (preloadedFaders < kFaderImages) {
        Gfx::PreloadImage(FaderImage(preloadedFaders++));
    }
    return preloadedFaders < kFaderImages || !preloadedBrushes;
}

// Resetting the counters lets the preloads start over, and makes a second unload do nothing.
void UnloadFadeImages()
{
    for (int i = 0; i < preloadedFaders; ++i)
        Gfx::UnloadImage(FaderImage(i));
    if (preloadedBrushes) {
        for (int j = 1; j <= 6; ++j)
            Gfx::UnloadImage(BrushImage(j));
    }
    preloadedFaders = 0;
    preloadedBrushes = false;
}

}  // namespace pindle
