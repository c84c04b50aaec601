/*
 * Steps animators and animated sprites from one Update call per frame. Update stores the time,
 * runs the animators, visits the sprites that are due and sorts the sprites by their next due
 * time, which lets the next pass stop at the first one not yet due. Updates may remove or delete
 * list members, so currentAnimator and currentSprite mark the one being run; a removal clears the
 * mark and the loop then stops touching that pointer. Animators join the manager in their
 * constructor and are deleted by it when finished. Timed ones turn the manager's time into a
 * progress from 0 to 1 and hand it to a move or a masker.
 */
#include "vosk/gfx/animationupdator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "vosk/gfx/animatedsprite.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/string/vosk_string.h"

namespace vosk {

namespace {

// The time stored by the last CAnimationUpdator::Update, not a fresh reading, so animators created
// within one frame share a start time.
uint32_t ManagerTime()
{
    const CAnimationUpdator* manager = CAnimationUpdator::GetSingleton();
    return manager ? manager->GetTime() : 0;
}

// trunc(value * span) toward zero, in float as the value comes; false when it is not a
// number or leaves int.
bool PartOf(float value, int64_t span, int& out)
{
    // 0.5 of a span of -75 gives -37. float(INT_MAX) rounds up to 2147483648, which no longer fits
    // an int, hence the test with >=.
    const float product = value * float(span);
    if (!std::isfinite(product) || product <= float(INT_MIN) || product >= float(INT_MAX))
        return false;
    out = int(product);
    return true;
}

int AddClamped(int a, int b) { return int(std::clamp<int64_t>(int64_t(a) + int64_t(b), INT_MIN, INT_MAX)); }

// From a start point towards a target by the value; false when the value moves nowhere.
bool Between(const math::CVector2<int>& start, const math::CVector2<int>& target, float value, int& x, int& y)
{
    // The spans are taken in 64 bits, since two int coordinates can lie further apart than an int
    // holds. From 10 to 110, value 0.25 gives 35 and 1.5 overshoots to 160. On false, x and y are
    // left untouched.
    int dx = 0, dy = 0;
    if (!PartOf(value, int64_t(target.x) - start.x, dx) || !PartOf(value, int64_t(target.y) - start.y, dy))
        return false;
    x = AddClamped(start.x, dx);
    y = AddClamped(start.y, dy);
    return true;
}

// A duration truncated toward zero, within the unsigned range.
uint32_t ToDuration(double value)
{
    if (!(value > 0))
        return 0;
    if (value >= 4294967295.0)
        return UINT32_MAX;
    return uint32_t(value);
}

// A time truncated toward zero and taken modulo 2^32, as unsigned arithmetic would give it.
uint32_t ToTime(double value)
{
    if (!std::isfinite(value))
        return 0;
    // fmod keeps the sign, so a time before zero is lifted by 2^32: -220 becomes 4294967076.
    double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    return uint32_t(wrapped);
}

template <class T>
bool TakeOut(std::vector<T*>& list, const T* item)
{
    // Compares addresses only and deletes nothing, so it also serves an item that is being
    // destroyed.
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// Where the item stands now, or the size when it is gone.
template <class T>
size_t PositionOf(const std::vector<T*>& list, const T* item, size_t guess)
{
    // The old position is tried first, which saves the search when the list has not changed.
    if (guess < list.size() && list[guess] == item)
        return guess;
    return size_t(std::find(list.begin(), list.end(), item) - list.begin());
}

}  // namespace

// The manager

CAnimationUpdator::~CAnimationUpdator()
{
    // The list is emptied before the deletes, so an animator that removes itself while dying does
    // not disturb the loop over `left`.
    std::vector<IExternalAnimator*> left;
    left.swap(animators);
    currentAnimator = nullptr;
    for (IExternalAnimator* animator : left)
        delete animator;
    // Sprites are only listed here, not owned, so they are not deleted.
    sprites.clear();
    currentSprite = nullptr;
}

void CAnimationUpdator::Update(uint32_t now)
{
    // Set first: both passes compare against it, and animators created during them start from it.
    time = now;
    UpdateAnimators();
    UpdateSprites();
    SortSprites();
}

void CAnimationUpdator::UpdateAnimators()
{
    size_t i = 0;
    // The size is read anew on each round, so an animator added during the pass is appended and
    // still gets its turn in it.
    while (i < animators.size()) {
        IExternalAnimator* animator = animators[i];
        currentAnimator = animator;
        animator->Update(time);
        // It left or died during its update: the rest run in the next frame.
        if (currentAnimator != animator)
            return;
        // Others may have left before it.
        i = PositionOf(animators, animator, i);
        if (i >= animators.size())
            break;
        if (!animator->IsFinished()) {
            ++i;
            continue;
        }
        // Taken out before the delete, so the destructor's own RemoveAnimator finds nothing and
        // shifts nothing. Position i now holds the follower.
        animators.erase(animators.begin() + std::ptrdiff_t(i));
        currentAnimator = nullptr;
        IExternalAnimator* follower = i < animators.size() ? animators[i] : nullptr;
        delete animator;
        // Its destructor may have taken others with it.
        if (follower) {
            // The follower may be dead by now; only its address is compared. If it is gone, the
            // pass ends and the rest wait for the next frame.
            i = PositionOf(animators, follower, i);
            if (i >= animators.size())
                break;
        }
    }
    currentAnimator = nullptr;
}

void CAnimationUpdator::UpdateSprites()
{
    // Each sprite listed at the start is visited at most once, whatever the updates do to
    // the list.
    size_t visits = sprites.size();
    size_t i = 0;
    while (i < sprites.size() && visits > 0) {
        CAnimatedSprite* sprite = sprites[i];
        // Relies on the order left by SortSprites and AddAnimatedSprite: those behind this one are
        // due no earlier.
        if (sprite->GetNextUpdateTime() > time)
            break;
        --visits;
        currentSprite = sprite;
        sprite->UpdateClock(time);
        sprite->Update();
        // It stopped or was removed: the rest run in the next frame.
        if (currentSprite != sprite)
            return;
        i = PositionOf(sprites, sprite, i);
        if (i >= sprites.size())
            break;
        ++i;
    }
    currentSprite = nullptr;
}

void CAnimationUpdator::SortSprites()
{
    // A visit changes a sprite's due time without moving it in the list, so the order is rebuilt
    // after the pass. Each due time is worked out once, and sprites due at the same time keep
    // their order.
    std::vector<std::pair<uint32_t, CAnimatedSprite*>> keyed;
    keyed.reserve(sprites.size());
    for (CAnimatedSprite* sprite : sprites)
        keyed.emplace_back(sprite->GetNextUpdateTime(), sprite);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        sprites[i] = keyed[i].second;
}

void CAnimationUpdator::AddAnimatedSprite(CAnimatedSprite* sprite)
{
    if (!sprite)
        return;
    // Taking the sprite out first keeps it listed once and moves it to its new place, behind
    // others due at the same time. currentSprite is left alone, so a sprite that restarts itself
    // during its visit does not end the pass.
    TakeOut(sprites, sprite);
    const uint32_t due = sprite->GetNextUpdateTime();
    auto it = std::find_if(sprites.begin(), sprites.end(),
                           [due](const CAnimatedSprite* s) { return s->GetNextUpdateTime() > due; });
    sprites.insert(it, sprite);
}

void CAnimationUpdator::RemoveAnimatedSprite(CAnimatedSprite* sprite)
{
    TakeOut(sprites, sprite);
    // Tells UpdateSprites that the sprite it is visiting has left and may be deleted, so it must
    // not be used again.
    if (sprite == currentSprite)
        currentSprite = nullptr;
}

void CAnimationUpdator::AddAnimator(IExternalAnimator* animator)
{
    if (animator)
        animators.push_back(animator);
}

void CAnimationUpdator::RemoveAnimator(IExternalAnimator* animator)
{
    TakeOut(animators, animator);
    if (animator == currentAnimator)
        currentAnimator = nullptr;
}

// Passing the previous result as `after` walks through a sprite's animators one by one; an `after`
// that is no longer listed gives null.
IExternalAnimator* CAnimationUpdator::FindAnimator(const CSprite* sprite, const IExternalAnimator* after) const
{
    auto it = animators.begin();
    if (after) {
        it = std::find(animators.begin(), animators.end(), after);
        if (it == animators.end())
            return nullptr;
        ++it;
    }
    it = std::find_if(it, animators.end(), [sprite](const IExternalAnimator* a) { return a->IsAnimating(sprite); });
    return it == animators.end() ? nullptr : *it;
}

void CAnimationUpdator::RemoveAnimatorsOfSprite(const CSprite* sprite)
{
    // Animators can be built without a sprite, and a null argument would match them by pointer.
    if (!sprite)
        return;
    // One at a time: a dying animator may take others with it.
    for (;;) {
        auto it = std::find_if(animators.begin(), animators.end(),
                               [sprite](const IExternalAnimator* a) { return a->IsAnimating(sprite); });
        if (it == animators.end())
            return;
        IExternalAnimator* animator = *it;
        // Erased before the delete, as in UpdateAnimators. The search then starts afresh, because
        // the destructor may have changed the list.
        animators.erase(it);
        if (animator == currentAnimator)
            currentAnimator = nullptr;
        delete animator;
    }
}

// Animators

IExternalAnimator::IExternalAnimator(CSprite* sprite) : sprite(sprite)
{
    // The object is not fully built yet, so AddAnimator may only store the pointer and must not
    // call its virtual methods. The manager later deletes it, so animators have to be created with
    // new.
    if (CAnimationUpdator* manager = CAnimationUpdator::GetSingleton())
        manager->AddAnimator(this);
}

IExternalAnimator::~IExternalAnimator()
{
    // Covers an animator deleted by someone other than the manager, which would otherwise keep a
    // dangling pointer.
    if (CAnimationUpdator* manager = CAnimationUpdator::GetExisting())
        manager->RemoveAnimator(this);
}

bool IExternalAnimator::IsAnimating(const CSprite* s) const { return s == sprite; }

bool IExternalAnimator::IsFinished() const { return finished; }

void IExternalAnimator::SetFinished(bool done) { finished = done; }

void IExternalAnimator::Pause() {}

void IExternalAnimator::Resume() {}

void IExternalAnimator::SetSpeed(float) {}

CAnimatorTiming::CAnimatorTiming(uint32_t duration) : startTime(ManagerTime()), duration(duration), lastTime(startTime)
{
}

bool CAnimatorTiming::Advance(uint32_t now, float& progress, bool& ended)
{
    ended = false;
    if (paused || duration == 0) {
        // The start moves along with the time that passes, so progress stands still: paused at
        // 1300 after a start at 1000 and resumed at 1800, the start is 1500 and 300 ms still count
        // as run.
        startTime += now - lastTime;
        lastTime = now;
        return false;
    }
    lastTime = now;
    progress = float(uint32_t(now - startTime)) / float(duration);
    // Reaching the duration exactly gives 1 without ending; the end comes with the first visit
    // past it. With a duration of 200, 200 ms give 1 and 216 ms give 1.08, cut to 1 and ended.
    if (progress > 1.0f) {
        ended = true;
        progress = 1.0f;
    }
    return true;
}

void CAnimatorTiming::SetSpeed(float speed)
{
    if (!std::isfinite(speed) || speed <= 0) {
        CLog::GetSingleton()->Warning() << "[WARNING] Animation speed " << speed << " ignored: it must be above 0"
                                        << std::endl;
        return;
    }
    // Noted before the scaling, so a duration that was 0 from the beginning stays 0.
    const bool timed = duration != 0;
    // Undo the factor in force.
    if (speedFactor != 1.0f) {
        // Speeds replace one another instead of multiplying, so the old scaling is reversed first.
        // Adding 0.5 before the truncation rounds to the nearest millisecond.
        const float g = 1.0f / speedFactor;
        duration = ToDuration(double(duration) * double(g) + 0.5);
        startTime = ToTime(double(lastTime) - double(g) * double(uint32_t(lastTime - startTime)) + 0.5);
    }
    if (speed == 1.0f) {
        speedFactor = 1.0f;
    } else {
        speedFactor = 1.0f / speed;
        duration = ToDuration(double(duration) * double(speedFactor) + 0.5);
        // The start is shifted so that progress does not jump. At speed 2, a duration of 1000 with
        // 400 run at time 400 becomes 500 with start 200: 200/500 is the same 0.4. A start before
        // zero wraps, and the unsigned subtraction in Advance undoes that.
        startTime = ToTime(double(lastTime) - double(speedFactor) * double(uint32_t(lastTime - startTime)));
    }
    // Sped up below a millisecond it still ends: a duration of 0 would never finish.
    if (timed && duration == 0)
        duration = 1;
}

float CProgressFormula::Evaluate(float progress)
{
    // Progress is put in as text in the place of "t", and the calculator then works on the
    // resulting text at every step.
    return calculator.Calculate(StringReplace("t", CastToString(progress), formula));
}

void CTimedAnimator::Update(uint32_t now)
{
    float progress = 0;
    bool ended = false;
    if (!timing.Advance(now, progress, ended))
        return;
    // Only sets the flag; the manager deletes the animator after this call returns. The last step
    // still applies progress 1.
    if (ended)
        SetFinished(true);
    Apply(progress);  // last: it may delete this animator
}

CMoveBasic::CMoveBasic(CSprite* sprite, const math::CVector2<int>& target, uint32_t duration)
    : CTimedAnimator(sprite, duration), move(sprite, target)
{
}

void CMoveBasic::Apply(float progress) { move.Update(progress); }

CMoveFunction::CMoveFunction(CSprite* sprite, const math::CVector2<int>& target, uint32_t duration,
                             const std::string& text)
    : CMoveBasic(sprite, target, duration), formula(text)
{
}

// The formula's result is passed on without a clamp, so it may leave the range 0 to 1.
void CMoveFunction::Apply(float progress) { CMoveBasic::Apply(formula.Evaluate(progress)); }

// Takes the masker over. Its sprite goes to the base class so that the manager can find this
// animator by sprite.
CExternalAnimator::CExternalAnimator(ISpriteMasker* masker, uint32_t duration, const std::string& text, bool clamp)
    : CTimedAnimator(masker ? masker->GetSprite() : nullptr, duration), masker(masker), clamp(clamp), formula(text)
{
}

CExternalAnimator::~CExternalAnimator() { delete masker; }

void CExternalAnimator::Apply(float progress)
{
    float value = formula.IsEmpty() ? progress : formula.Evaluate(progress);
    if (clamp)
        value = std::clamp(value, 0.0f, 1.0f);
    if (masker)
        masker->Update(value);
}

// Maskers

CSpriteSetAlphaUpdator::CSpriteSetAlphaUpdator(CSprite* sprite, unsigned char targetAlpha, int every)
    : ISpriteMasker(sprite), targetAlpha(targetAlpha), startAlpha(sprite ? sprite->GetAlpha() : 255), every(every)
{
}

void CSpriteSetAlphaUpdator::Update(float value)
{
    ++counter;
    // Writes on every `every`th call only, but a value of about 1 is written at once so that the
    // final alpha is not skipped.
    if (!(std::fabs(value - 1.0f) < 0.0001f || counter >= every))
        return;
    counter = 0;
    int part = 0;
    // Worked out from the alpha at construction, not the present one, so rounding does not add up.
    // From 255 to 0, value 0.5 gives 128; 1.5 gives -127, which wraps to 129.
    if (!sprite || !PartOf(value, int64_t(targetAlpha) - int64_t(startAlpha), part))
        return;
    // Modulo 256.
    sprite->SetAlpha(static_cast<unsigned char>(static_cast<uint32_t>(int64_t(startAlpha) + part)));
}

CSpriteMoveToUpdator::CSpriteMoveToUpdator(CSprite* sprite, const math::CVector2<int>& target)
    : ISpriteMasker(sprite), target(target)
{
    // The start is fixed here, so a position set by others during the move is overwritten by the
    // next update.
    if (sprite)
        start = math::CVector2<int>(sprite->GetX(), sprite->GetY());
}

void CSpriteMoveToUpdator::Update(float value)
{
    int x = 0, y = 0;
    if (sprite && Between(start, target, value, x, y))
        sprite->SetPosition(x, y);
}

}  // namespace vosk
