/*
 * Fades a set of full-screen images towards random alpha targets, in cycles of kStepsPerCycle
 * steps, above or below a shade that rises to its own limit. Update sets the pace and Step does
 * the work, drawing new targets whenever a cycle ends. Close sends all targets to 0 and turns the
 * shade downwards, after which no targets are drawn again. Finish jumps straight to the end state
 * of whichever direction is running.
 */
#include "pindle_full/coverlayfade.h"

#include <utility>

#include "pindle_full/logicalscreen.h"
#include "pindle_full/ui/cmainmenuwidget.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/utils/random/random.h"

namespace pindle {

namespace {

const char* const kImageFiles[COverlayFade::kImageCount] = {
    "data/gfx/title_fader_02.png", "data/gfx/title_fader_03.png", "data/gfx/title_fader_04.png",
    "data/gfx/title_fader_05.png"};
const char* const kShadeFile = "data/gfx/title_fader_00.png";

vosk::CSmartPtr<vosk::CSprite> LoadScreenImage(const char* file, int depth)
{
    vosk::CSmartPtr<vosk::CSprite> sprite = vosk::CSpriteFactory::GetSingleton()->LoadSprite(file);
    if (sprite.IsNull())
        return sprite;
    sprite->Resize(kLogicalScreenWidth, kLogicalScreenHeight);
    sprite->SetZ(depth);
    sprite->SetAlpha(0);
    sprite->SetUseCamera(false);
    return sprite;
}

}  // namespace

COverlayFade::COverlayFade(int shadeDepth, TargetSource givenSource)
    : targets(kImageCount, 0), source(givenSource ? std::move(givenSource) : TargetSource(&vosk::Random))
{
    // A failed load is still pushed as a null handle, so images[i] keeps matching targets[i].
    for (const char* file : kImageFiles)
        images.push_back(LoadScreenImage(file, kImageDepth));
    shade = LoadScreenImage(kShadeFile, shadeDepth);
    PickTargets();
}

COverlayFade::~COverlayFade()
{
    for (vosk::CSmartPtr<vosk::CSprite>& image : images)
        image.Release();
    shade.Release();
}

void COverlayFade::SetShadeDepth(int depth)
{
    if (vosk::CSprite* sprite = shade.Get())
        sprite->SetZ(depth);
}

void COverlayFade::PickTargets()
{
    if (closing)
        return;
    for (int& target : targets)
        target = source(0, kMaxImageAlpha);
}

void COverlayFade::Update(CMainMenuWidget* window)
{
    // At most one step per call: after a long frame the timer restarts and the lost steps are not
    // made up.
    if (stepTimer.GetTime() <= kStepInterval)
        return;
    if (window)
        window->UpdateSlide();
    stepTimer.Reset();
    Step();
}

void COverlayFade::Step()
{
    for (std::size_t i = 0; i < images.size(); ++i) {
        vosk::CSprite* image = images[i].Get();
        if (!image)
            continue;
        const int alpha = image->GetAlpha();
        // The gap is spread over the steps left. From 100 to 110 with 50 left, 100.2 truncates to
        // 100, and the image waits until 10 are left; from 100 to 90, 99.8 gives 99 at once. On
        // the last step the divisor is 1, so the target is met exactly.
        const double step = double(targets[i] - alpha) / double(kStepsPerCycle - stepCounter);
        // The sum is truncated (not the step): a falling image falls at least 1 every step.
        image->SetAlpha(static_cast<unsigned char>(static_cast<int>(double(alpha) + step)));
    }

    if (vosk::CSprite* sprite = shade.Get()) {
        const int alpha = sprite->GetAlpha();
        if (closing)
            sprite->SetAlpha(static_cast<unsigned char>(alpha > 2 ? alpha - 2 : 0));
        else if (alpha < kShadeAlpha)
            sprite->SetAlpha(static_cast<unsigned char>(alpha + 1));
    }

    ++stepCounter;
    // Wrapping here keeps the divisor above at 1 or more.
    if (stepCounter > kStepsPerCycle - 1) {
        stepCounter = 0;
        PickTargets();
    }
}

void COverlayFade::Close(CMainMenuWidget* window)
{
    if (closing)
        return;
    // The step counter is left alone, so the images reach 0 by the end of the cycle already under
    // way.
    closing = true;
    closeStart = closeTimer.GetTime();
    for (int& target : targets)
        target = 0;
    if (window)
        window->StartSlideOut();
}

void COverlayFade::Finish(CMainMenuWidget* window)
{
    if (window)
        window->FinishSlide();
    if (closing)
        for (vosk::CSmartPtr<vosk::CSprite>& image : images)
            if (vosk::CSprite* sprite = image.Get())
                sprite->SetAlpha(0);
    if (vosk::CSprite* sprite = shade.Get())
        sprite->SetAlpha(static_cast<unsigned char>(closing ? 0 : kShadeAlpha));
}

unsigned int COverlayFade::GetTimeClosing() const
{
    if (!closing)
        return 0;
    const unsigned int now = closeTimer.GetTime();
    // Guards the unsigned subtraction against wrapping.
    return now > closeStart ? now - closeStart : 0;
}

}  // namespace pindle
