#pragma once
// Sprite animation in time.
//
// vosk::CAnimationUpdator: the animation manager (a static singleton). The graphics task
// calls its Update once per drawn frame with the frame time in ms, before the root screen
// layer draws. One pass updates the timed animators in the order they registered (those
// made during the pass run in it too; one that finished is deleted), then the playing
// animated sprites whose next visit is due (the list is kept in next-visit order, so the
// pass stops at the first sprite not yet due), then sorts the sprites again, stably. An
// animator or sprite that removes or deletes itself ends its part of the pass for this
// frame; removing or deleting others during a pass is safe.
//
// vosk::IExternalAnimator: a timed animator of one sprite. It registers itself on
// construction and leaves on destruction; the manager deletes it once it has finished, and
// a sprite that dies takes its animators with it (RemoveAnimatorsOfSprite). Make animators
// with new and leave them to the manager.
//   vosk::CMoveBasic, vosk::CMoveSlide  move the sprite from where it stands to a point;
//   vosk::CMoveFunction                 the same along a formula of the progress;
//   vosk::CExternalAnimator             drives a masker (owned) through an optional formula.
// Their progress is the time since their start (the manager's last pass when they were
// made) over the duration, as a float; above 1 the animator applies 1 and finishes, so
// exactly 1 still runs. Paused time and a duration of 0 move the start along instead.
// SetSpeed(s) scales the remaining and the elapsed time by 1/s, keeping the progress.
//
// Formulas: every letter "t" is replaced by the progress written with six significant
// digits, and the float calculator evaluates the text. The replacement is plain text, so
// "tan" and "sqrt" cannot be used (their "t" is replaced too); an empty formula gives 0
// (CMoveFunction) or the progress itself (CExternalAnimator).
//
// vosk::ISpriteMasker: applies a value to one property of one sprite.
//   vosk::CSpriteSetAlphaUpdator  alpha from its value at construction to a target, applied
//                                 every n-th update and always at the value 1;
//   vosk::CSpriteMoveToUpdator    position from where the sprite stood to a target.
// Positions and alphas truncate toward zero; a value that is not a number, or that would
// leave int, is not applied. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "vosk/designpatterns/singleton.h"
#include "vosk/utils/calculator/calculator.h"
#include "vosk/utils/math/vector2.h"

namespace vosk {

class CAnimatedSprite;
class CSprite;
class IExternalAnimator;

class CAnimationUpdator : public CStaticSingleton<CAnimationUpdator>
{
public:
    // Deletes the animators still registered; the sprites are only forgotten.
    ~CAnimationUpdator() override;
    CAnimationUpdator(const CAnimationUpdator&) = delete;
    CAnimationUpdator& operator=(const CAnimationUpdator&) = delete;

    // One pass at the time (ms).
    void Update(uint32_t time);
    // The time of the last pass (0 before the first).
    uint32_t GetTime() const { return time; }

    // (Re)inserts the sprite after every listed sprite due at or before its next visit.
    void AddAnimatedSprite(CAnimatedSprite* sprite);
    void RemoveAnimatedSprite(CAnimatedSprite* sprite);
    void AddAnimator(IExternalAnimator* animator);
    // Takes it out without deleting it.
    void RemoveAnimator(IExternalAnimator* animator);
    // The first animator of the sprite, after `after` when one is given (none when `after`
    // is not registered).
    IExternalAnimator* FindAnimator(const CSprite* sprite, const IExternalAnimator* after = nullptr) const;
    // Deletes every animator of the sprite.
    void RemoveAnimatorsOfSprite(const CSprite* sprite);

    const std::vector<CAnimatedSprite*>& GetAnimatedSprites() const { return sprites; }
    const std::vector<IExternalAnimator*>& GetAnimators() const { return animators; }

private:
    friend class CStaticSingleton<CAnimationUpdator>;
    CAnimationUpdator() = default;

    void UpdateAnimators();
    void UpdateSprites();
    void SortSprites();

    uint32_t time = 0;
    std::vector<CAnimatedSprite*> sprites;  // ascending next visit
    CAnimatedSprite* currentSprite = nullptr;
    std::vector<IExternalAnimator*> animators;  // registration order
    IExternalAnimator* currentAnimator = nullptr;
};

class IExternalAnimator
{
public:
    explicit IExternalAnimator(CSprite* sprite);
    virtual ~IExternalAnimator();
    IExternalAnimator(const IExternalAnimator&) = delete;
    IExternalAnimator& operator=(const IExternalAnimator&) = delete;

    virtual void Update(uint32_t time) = 0;
    virtual bool IsAnimating(const CSprite* sprite) const;
    virtual bool IsFinished() const;
    virtual void SetFinished(bool finished);
    virtual void Pause();
    virtual void Resume();
    virtual void SetSpeed(float speed);

    CSprite* GetSprite() const { return sprite; }

protected:
    CSprite* sprite;

private:
    bool finished = false;
};

// The clock of a timed animator, in the manager's time.
class CAnimatorTiming
{
public:
    // Starts at the manager's last pass.
    explicit CAnimatorTiming(uint32_t duration);

    // True with the progress (at most 1; `ended` when it was above 1) when it is to be
    // applied; false while paused or without duration, when the start moves along instead.
    bool Advance(uint32_t now, float& progress, bool& ended);
    void SetSpeed(float speed);

    uint32_t startTime;
    uint32_t duration;
    uint32_t lastTime;
    bool paused = false;
    float speedFactor = 1.0f;  // the duration multiplier in force
};

// A formula of the progress and its calculator.
class CProgressFormula
{
public:
    explicit CProgressFormula(const std::string& formula) : formula(formula) {}
    bool IsEmpty() const { return formula.empty(); }
    const std::string& GetText() const { return formula; }
    float Evaluate(float progress);

private:
    std::string formula;
    CCalculator<float> calculator;
};

class ISpriteMasker
{
public:
    explicit ISpriteMasker(CSprite* sprite) : sprite(sprite) {}
    virtual ~ISpriteMasker() = default;
    ISpriteMasker(const ISpriteMasker&) = delete;
    ISpriteMasker& operator=(const ISpriteMasker&) = delete;

    virtual void Update(float value) = 0;
    virtual CSprite* GetSprite() const { return sprite; }

protected:
    CSprite* sprite;
};

class CSpriteMoveToUpdator : public ISpriteMasker
{
public:
    // From the sprite's position now.
    CSpriteMoveToUpdator(CSprite* sprite, const math::CVector2<int>& target);

    void Update(float value) override;

private:
    math::CVector2<int> target;
    math::CVector2<int> start;
};

// An animator run by its clock: each update applies the progress; the last one (progress 1)
// finishes it.
class CTimedAnimator : public IExternalAnimator
{
public:
    CTimedAnimator(CSprite* sprite, uint32_t duration) : IExternalAnimator(sprite), timing(duration) {}

    void Update(uint32_t time) override;
    void Pause() override { timing.paused = true; }
    void Resume() override { timing.paused = false; }
    void SetSpeed(float speed) override { timing.SetSpeed(speed); }
    // May delete the animator.
    virtual void Apply(float progress) = 0;

    const CAnimatorTiming& GetTiming() const { return timing; }

private:
    CAnimatorTiming timing;
};

class CMoveBasic : public CTimedAnimator
{
public:
    // From the sprite's position now to the target.
    CMoveBasic(CSprite* sprite, const math::CVector2<int>& target, uint32_t duration);

    void Apply(float progress) override;

private:
    CSpriteMoveToUpdator move;
};

class CMoveSlide : public CMoveBasic
{
public:
    using CMoveBasic::CMoveBasic;
};

class CMoveFunction : public CMoveBasic
{
public:
    CMoveFunction(CSprite* sprite, const math::CVector2<int>& target, uint32_t duration, const std::string& formula);

    // Moves by the formula's value.
    void Apply(float progress) override;

private:
    CProgressFormula formula;
};

class CExternalAnimator : public CTimedAnimator
{
public:
    // Takes the masker over (none animates nothing); its sprite is the animated one.
    CExternalAnimator(ISpriteMasker* masker, uint32_t duration, const std::string& formula = "",
                      bool clamp = false);
    ~CExternalAnimator() override;

    // The masker gets the formula's value (limited to 0 ... 1 with clamp).
    void Apply(float progress) override;

    ISpriteMasker* GetMasker() const { return masker; }

private:
    ISpriteMasker* masker;
    bool clamp;
    CProgressFormula formula;
};

class CSpriteSetAlphaUpdator : public ISpriteMasker
{
public:
    // From the sprite's alpha now; applied on every `every`-th update and at the value 1.
    CSpriteSetAlphaUpdator(CSprite* sprite, unsigned char targetAlpha, int every = 1);

    void Update(float value) override;

private:
    unsigned char targetAlpha;
    unsigned char startAlpha;
    int every;
    int counter = 0;
};


}  // namespace vosk
