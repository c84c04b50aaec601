#pragma once
// pindle::CStarCounter: the star count in the top-left corner of the screen, a star picture
// ("data/gfx/ui/small_display_star.xml") and the text "x <count>"
// ("data/gfx/ui/small_display_text.xml"), both drawn without the camera and loaded on the
// first refresh at alpha 0.
//
// Visibility: Show fades both sprites in over 1000 ms (or reverses a fade still running) and
// hides them 5000 ms later; showing a shown counter only moves its hiding on and turns a
// hover showing into a plain one. ShowOnHover shows a hidden counter as a hover showing,
// which HideOnHover alone hides again. ShowPermanently never hides and draws at depth 1.
//
// Stars: FlyInNewStar flies a big star ("data/gfx/big_star.xml") from the point into the
// corner, where it bursts (busy for 1650 ms, star-pick sound 1); AddStar raises the count,
// shown 1500 ms later. FlyInOldStar lets a star that was already won rise, grow and fade
// (1500 ms, sound 2). UpdateStarCount counts anew and, asked for a burst, bursts on the small
// star. IsAnimating holds until the flight's end time, IsBusy while a big star's animation
// runs or a new count waits for its text. The animations step at most once per 17 ms and
// always by 16 ms. Times come from the counter's own timer on the application timer. A
// sprite file that does not load leaves that sprite out (the loader logs it). Main thread
// only.

#include <cstdint>
#include <memory>

#include "pindle_full/cnumericfilter.h"
#include "pindle_full/csimpleupdatable.h"
#include "vosk/utils/timer/timer.h"

namespace pindle {

class CStarCounter : public vosk::CTimer
{
public:
    typedef CSimpleUpdatable::SpriteHandle SpriteHandle;

    // Hidden, the count from the star manager; no sprite loaded yet.
    CStarCounter();
    ~CStarCounter() override;
    CStarCounter(const CStarCounter&) = delete;
    CStarCounter& operator=(const CStarCounter&) = delete;

    void Update();
    void Show();
    void Hide();
    void ShowOnHover();
    void HideOnHover();
    void ShowPermanently();

    void FlyInNewStar(float x, float y);
    void FlyInOldStar(float x, float y);
    void AddStar();
    void UpdateStarCount(bool burst);

    // A big star still flies, rises or bursts (the fades of the corner's own two sprites do
    // not count), or a raised count is still waiting to be shown.
    bool IsBusy() const;
    bool IsAnimating();
    int GetStarCount() const { return shownCount; }
    void RefreshStarCount();

    // Loads the missing sprites and rewrites the text once its time has come; the time now.
    std::uint32_t RefreshDisplay();
    void PlayBurst(int leadMs, int burstMs);

    // For the map and its tests.
    int GetState() const { return state; }
    std::uint32_t GetHideAt() const { return hideAt; }
    std::uint32_t GetRefreshAt() const { return refreshAt; }
    std::uint32_t GetBusyUntil() const { return busyUntil; }
    const SpriteHandle& GetTextSprite() const { return textSprite; }
    const SpriteHandle& GetStarSprite() const { return starSprite; }
    CSimpleUpdatableList& GetAnimations() { return *animations; }
    const CFilterWaitTill& GetBurstFilter() const { return filterB; }

private:
    void FadeSprite(const SpriteHandle& sprite, int from, int to);

    std::uint32_t lastUpdate;
    std::uint32_t busyUntil;
    std::uint32_t refreshAt;
    std::uint32_t hideAt;
    int shownCount;
    int state;  // 0 hidden, 1 shown, 2 shown while hovered
    std::unique_ptr<CSimpleUpdatableList> animations;
    CFilterWaitTill filterA;
    CFilterWaitTill filterB;
    SpriteHandle textSprite;
    SpriteHandle starSprite;
};

}  // namespace pindle
