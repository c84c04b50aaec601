/*
 * Shows the star count on screen and animates stars rising or flying into it. Pending work is held
 * as absolute times on the counter's own clock (refreshAt, hideAt), and Update polls them, so
 * regular Update calls are needed for fades to move, text to change and the counter to hide.
 * RefreshDisplay loads the two corner sprites on demand, and Show goes through it before fading
 * them. The fades, flights and bursts share one animation list. filterA and filterB are members
 * because animations are handed their addresses.
 */
#include "pindle_full/cstarcounter.h"

#include <string>

#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/csimpleanimations.h"
#include "pindle_full/gamesounds.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace pindle {

namespace {

const char* const kTextSpriteFile = "data/gfx/ui/small_display_text.xml";
const char* const kStarSpriteFile = "data/gfx/ui/small_display_star.xml";
const char* const kBigStarFile = "data/gfx/big_star.xml";

const std::uint32_t kStarCounterStepMs = 16;
const std::uint32_t kShowMs = 5000;
const std::uint32_t kFadeMs = 1000;
const std::uint32_t kCountDelayMs = 1500;
// filterA keeps this threshold; PlayBurst replaces filterB's before each use.
const float kFilterAThreshold = 0.9f;

// The big star's picture: its centre point and size.
const float kBigStarCentreX = 33.0f, kBigStarCentreY = 56.0f;
const int kBigStarWidth = 66, kBigStarHeight = 63;

typedef animations::Vec2f Vec2f;

// Gives an empty handle when there is no factory, so callers test Get() first.
CStarCounter::SpriteHandle LoadSpriteFile(const char* file)
{
    vosk::CSpriteFactory* factory = vosk::CSpriteFactory::GetSingleton();
    return CStarCounter::SpriteHandle(factory ? factory->LoadSprite(file) : nullptr);
}

int CurrentStarCount()
{
    CPindleLevelList* list = CPindleLevelList::GetSingleton();
    return list ? list->GetStarManager().GetStarCount(true) : 0;
}

// A big star centred on (x, y), at its own size; the corner it starts from.
CStarCounter::SpriteHandle PlaceBigStar(float x, float y, Vec2f& corner)
{
    CStarCounter::SpriteHandle star = LoadSpriteFile(kBigStarFile);
    // The x terms cancel and y gains 24.5: for (100, 200) the result is (100, 224.5), and the
    // integer move below uses (100, 224).
    corner = Vec2f(x + kBigStarCentreX - 33.0f, y + kBigStarCentreY - 31.5f);
    if (star.Get()) {
        star->SetCenterPoint(kBigStarCentreX, kBigStarCentreY);
        star->Resize(kBigStarWidth, kBigStarHeight);
        star->MoveCenterTo(int(corner.x), int(corner.y));
    }
    return star;
}

}  // namespace

// Zero in refreshAt or hideAt means nothing is scheduled, which is why Update tests for it before
// comparing times.
CStarCounter::CStarCounter()
    : vosk::CTimer(vosk::CGlobalAppTimer::GetSingleton()), lastUpdate(0), busyUntil(0), refreshAt(0), hideAt(0),
      shownCount(0), state(0), animations(new CSimpleUpdatableList), filterA(kFilterAThreshold),
      filterB(kFilterAThreshold)
{
    shownCount = CurrentStarCount();
}

CStarCounter::~CStarCounter()
{
    // The animations hold sprites of their own; they go first.
    animations.reset();
    textSprite = SpriteHandle();
    starSprite = SpriteHandle();
}

// Goes by the clock alone: busyUntil is set even when the big star does not load.
bool CStarCounter::IsAnimating() { return GetTime() < busyUntil; }

bool CStarCounter::IsBusy() const
{
    if (refreshAt != 0)
        return true;
    for (const CSimpleUpdatable* entry : animations->GetEntries()) {
        const vosk::CSprite* sprite = entry->GetSprite().Get();
        if (sprite == textSprite.Get() || sprite == starSprite.Get())
            continue;
        if (entry->GetAnimation() && !entry->IsFinished())
            return true;
    }
    return false;
}

// Changes only the number; the text follows at the next RefreshDisplay that may write it.
void CStarCounter::RefreshStarCount() { shownCount = CurrentStarCount(); }

std::uint32_t CStarCounter::RefreshDisplay()
{
    const std::uint32_t now = GetTime();
    for (SpriteHandle* sprite : {&textSprite, &starSprite}) {
        // Only a missing sprite is loaded, so a failed load is tried again at each refresh.
        if (sprite->Get())
            continue;
        *sprite = LoadSpriteFile(sprite == &textSprite ? kTextSpriteFile : kStarSpriteFile);
        if ((*sprite).Get()) {
            (*sprite)->SetAlpha(0);
            (*sprite)->SetUseCamera(false);
        }
    }
    // Holds the old text while a new count waits. After AddStar at 10000, refreshAt is 11500, so
    // the new number appears from 11501 on.
    if (now > refreshAt && textSprite.Get())
        textSprite->SetText("x " + std::to_string(shownCount));
    return now;
}

void CStarCounter::Update()
{
    const std::uint32_t now = GetTime();
    if (now - lastUpdate <= kStarCounterStepMs)
        return;
    lastUpdate = now;
    // The step is fixed and extra time is dropped: with a call every 20 ms, a 1000 ms fade takes
    // about 1250 ms.
    animations->Update(int(kStarCounterStepMs));
    if (refreshAt != 0 && now > refreshAt) {
        RefreshDisplay();
        refreshAt = 0;
    }
    if (hideAt != 0 && now > hideAt) {
        hideAt = 0;
        Hide();
    }
}

void CStarCounter::FadeSprite(const SpriteHandle& sprite, int from, int to)
{
    if (!sprite.Get())
        return;
    CSimpleUpdatable* fade = animations->GetUpdatable(sprite);
    if (!fade)
        return;
    // A running fade is turned round and from and to are ignored, so the alpha does not jump. Show
    // and Hide call this only when the state changes between hidden and shown, which keeps each
    // turn in the wanted direction.
    if (!fade->GetAnimation() || fade->IsFinished())
        fade->Start(new animations::CAlphaSetter(from, to, GetNumericFilter(1)), kFadeMs);
    else
        fade->SetReverse(!fade->IsReverse());
}

void CStarCounter::Show()
{
    const std::uint32_t now = RefreshDisplay();
    hideAt = now + kShowMs;
    const bool wasHidden = state == 0;
    state = 1;
    // Fading again here would reverse a fade-in that is still running.
    if (!wasHidden)
        return;
    FadeSprite(starSprite, 0, 255);
    FadeSprite(textSprite, 0, 255);
}

void CStarCounter::Hide()
{
    if (state == 0)
        return;
    hideAt = 0;
    state = 0;
    FadeSprite(starSprite, 255, 0);
    FadeSprite(textSprite, 255, 0);
}

void CStarCounter::ShowOnHover()
{
    if (state != 0)
        return;
    Show();
    // Set after Show, which leaves 1. The hiding time from Show stays, so a hover showing also
    // ends after 5000 ms.
    state = 2;
}

void CStarCounter::HideOnHover()
{
    if (state == 2)
        Hide();
}

void CStarCounter::ShowPermanently()
{
    Show();
    // Must follow Show, which schedules the hiding; a later Show schedules it again.
    hideAt = 0;
    for (const SpriteHandle& sprite : {starSprite, textSprite})
        if (sprite.Get())
            sprite->SetDepth(1);
}

void CStarCounter::PlayBurst(int leadMs, int burstMs)
{
    // FlyInNewStar's 1000 and 500 give d = 925, total = 1425 and a threshold of about 0.65.
    const int d = leadMs - 75;
    const int total = d + burstMs;
    if (!starSprite.Get())
        RefreshDisplay();
    SpriteHandle big = LoadSpriteFile(kBigStarFile);
    // A total of 0 or less must stop here, as it divides d below.
    if (!big.Get() || !starSprite.Get() || total <= 0)
        return;
    const vosk::CRect<int> rect = starSprite->GetRect();
    // The burst starts at the small star's scaled size, cut to whole pixels, and grows to five
    // times that.
    const Vec2f size(float(int(float(rect.w) * starSprite->GetScaleX())), float(int(float(rect.h) * starSprite->GetScaleY())));
    big->Resize(int(size.x), int(size.y));
    big->MoveTo(starSprite->GetX(), starSprite->GetY());
    big->SetAlpha(0);
    filterB.SetThreshold(float(d) / float(total));
    AddSimpleUpdatable(*animations, big)->Start(new animations::CResizerWithScale(size, size * 5.0f, &filterB),
                                                std::uint32_t(total));
    // Clipped at 0 because a negative length would wrap to a huge unsigned one.
    AddSimpleUpdatable(*animations, big)->Start(new animations::CAlphaSetter(255, 0, &filterB),
                                                std::uint32_t(total > 100 ? total - 100 : 0));
    AddSimpleUpdatable(*animations, big)->Start(new animations::CAlphaSetter(0, 255, &filterA),
                                                std::uint32_t(d > 0 ? d : 0));
}

void CStarCounter::FlyInNewStar(float x, float y)
{
    if (!starSprite.Get())
        RefreshDisplay();
    Vec2f corner;
    SpriteHandle big = PlaceBigStar(x, y, corner);
    if (big.Get()) {
        const Vec2f size{float(kBigStarWidth), float(kBigStarHeight)};
        AddSimpleUpdatable(*animations, big)
            ->Start(new animations::CMover(corner, Vec2f(30.0f, 30.0f), GetNumericFilter(1), false), 1000);
        AddSimpleUpdatable(*animations, big)->Start(new animations::CResizer(size, size * 5.0f, GetNumericFilter(2)), 1000);
        AddSimpleUpdatable(*animations, big)->Start(new animations::CAlphaSetter(255, 0, &filterA), 1000);
    }
    // The 1000 ms lead matches the flight started above, and the busy time of 1650 outlasts the
    // burst's 1425. The count is left alone; AddStar raises it.
    PlayBurst(1000, 500);
    busyUntil = GetTime() + 1650;
    PlayUiSound(1);
}

void CStarCounter::FlyInOldStar(float x, float y)
{
    Vec2f corner;
    SpriteHandle big = PlaceBigStar(x, y, corner);
    if (big.Get()) {
        INumericFilter* smooth = GetNumericFilter(1);
        AddSimpleUpdatable(*animations, big)->Start(new animations::CAlphaSetter(255, 0, smooth), 1500);
        AddSimpleUpdatable(*animations, big)
            ->Start(new animations::CResizer(Vec2f(80.0f, 75.0f), Vec2f(320.0f, 305.0f), smooth), 1500);
        // Up the screen by 250: from (100, 224.5) to (100, -25.5).
        AddSimpleUpdatable(*animations, big)
            ->Start(new animations::CMover(corner, corner - Vec2f(0.0f, 250.0f), smooth, true), 1500);
    }
    busyUntil = GetTime() + 1500;
    PlayUiSound(2);
}

void CStarCounter::AddStar()
{
    ++shownCount;
    // Set before the refresh, so that call loads missing sprites but leaves the old number
    // standing.
    refreshAt = GetTime() + kCountDelayMs;
    RefreshDisplay();
}

void CStarCounter::UpdateStarCount(bool burst)
{
    RefreshStarCount();
    if (burst)
        PlayBurst(100, 500);
    // The 100 ms wait equals the lead given to the burst.
    refreshAt = GetTime() + 100;
    RefreshDisplay();
}

}  // namespace pindle
