// The animation manager and its timed animators and maskers, driven by calling Update with
// chosen times, on sprites with fake CPU surfaces: progress, ends, pauses, speed changes,
// formulas and truncation, alpha steps, and animators or sprites that die during a pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "sprite_fakes.h"
#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/log_test_support.h"

namespace animationupdator_test {

namespace {

using spritetest::CFakePixel;
using vosk::CAnimationUpdator;
using vosk::CExternalAnimator;
using vosk::CSprite;
using vosk::IExternalAnimator;
using Point = vosk::math::CVector2<int>;

// The singleton is fetched anew on each call, because tests delete the manager halfway and a
// reference kept across Delete would dangle.
CAnimationUpdator& Manager() { return *CAnimationUpdator::GetSingleton(); }

// Compares addresses and does not look into the animator, so a test may ask about a pointer whose
// animator a pass has just deleted.
bool Registered(const IExternalAnimator* animator)
{
    const auto& list = Manager().GetAnimators();
    return std::find(list.begin(), list.end(), animator) != list.end();
}

// Records the values it is given and says when it dies.
class CRecordingMasker : public vosk::ISpriteMasker
{
public:
    // The values vector belongs to the test and must outlive the masker; the death flag may be
    // left out.
    CRecordingMasker(CSprite* sprite, std::vector<float>* values, bool* died = nullptr)
        : ISpriteMasker(sprite), values(values), died(died)
    {
    }
    ~CRecordingMasker() override
    {
        if (died)
            *died = true;
    }
    // Appends instead of overwriting, so the vector's size also tells how many times the masker
    // was called in a pass.
    void Update(float value) override { values->push_back(value); }

private:
    std::vector<float>* values;
    bool* died;
};

// Gives each test a new manager and a list of sprites to clean up. A new manager counts from time
// 0, which tests that make animators before any pass rely on.
class AnimatorTest : public spritetest::FakeSurfaceTest
{
protected:
    void SetUp() override
    {
        FakeSurfaceTest::SetUp();
        // Drops a manager left by an earlier test, whose last pass time would otherwise become the
        // start time of this test's animators.
        CAnimationUpdator::Delete();
    }
    void TearDown() override
    {
        // Sprites go first, while the manager that lists their animators still exists: a dying
        // sprite takes its animators out of that list.
        for (CSprite* s : sprites)
            delete s;
        CAnimationUpdator::Delete();
        FakeSurfaceTest::TearDown();
    }

    // The fixture owns the sprite. A test that deletes one itself must first erase it from the
    // list, or TearDown deletes it a second time.
    CSprite* NewSprite(int x = 0, int y = 0)
    {
        auto* s = new CSprite(new CFakePixel(10, 10));
        s->SetPosition(x, y);
        sprites.push_back(s);
        return s;
    }

    // One pass; the last value the recorder got in it, or -1 when it got none.
    float ValueAt(uint32_t time)
    {
        // Cleared first, so a pass in which the masker is not called cannot show a value from the
        // pass before.
        values.clear();
        Manager().Update(time);
        // The tests expect no recorded value below 0, so -1 is free to mean that nothing was
        // recorded.
        return values.empty() ? -1.0f : values.back();
    }

    std::vector<CSprite*> sprites;
    std::vector<float> values;
};

TEST_F(AnimatorTest, AFadeRunsThroughExactlyOneAndIsDeletedInThePassAfterItsEnd)
{
    CSprite* s = NewSprite();
    // This pass sets the start time: both animators made below count from 5000, so 5500 is half of
    // their 1000 ms.
    Manager().Update(5000);
    bool died = false;
    auto* fade = new CExternalAnimator(new CRecordingMasker(s, &values, &died), 1000, "t");
    auto* alpha = new CExternalAnimator(new vosk::CSpriteSetAlphaUpdator(s, 0, 1), 1000, "t");
    ASSERT_TRUE(Registered(fade));

    struct Step
    {
        uint32_t time;
        float value;
        int alpha;
        bool running;
    };
    // At 6000 the progress is exactly 1 and the animator is still listed; the pass at 6001 applies
    // 1 once more and then deletes it. Alpha at half is 255 - trunc(127.5) = 128.
    const Step steps[] = {{5500, 0.5f, 128, true}, {6000, 1.0f, 0, true}, {6001, 1.0f, 0, false}};
    for (const Step& step : steps) {
        // ValueAt runs the pass for both animators, so it has to come before the other checks of
        // the step.
        EXPECT_FLOAT_EQ(ValueAt(step.time), step.value) << step.time;
        // One masker call per pass, also in the pass that ends the animator.
        EXPECT_EQ(values.size(), 1u) << step.time;
        EXPECT_EQ(s->GetAlpha(), step.alpha) << step.time;
        EXPECT_EQ(Registered(fade), step.running) << step.time;
        EXPECT_EQ(Registered(alpha), step.running) << step.time;
    }
    EXPECT_TRUE(died) << "the finished animator deletes its masker";
    EXPECT_TRUE(Manager().GetAnimators().empty());
}

TEST_F(AnimatorTest, PausesAndSpeedChangesMoveTheEndAndKeepTheProgress)
{
    // Must equal what ValueAt returns for a pass without a recorded value.
    const float kNone = -1.0f;
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Step
    {
        uint32_t time;
        std::function<void(IExternalAnimator&)> before;  // run before the pass
        float value;
        bool running;
    };
    // A pause counts from the last update, not from the call. Paused after 5200 and resumed after
    // the pass at 5500, the animator loses 300 ms, so 5600 gives (5600 - 5000 - 300) / 1000 = 0.3
    // and the end moves to 6300.
    auto pause = [](IExternalAnimator& a) { a.Pause(); };
    auto resume = [](IExternalAnimator& a) { a.Resume(); };
    // The speed divides the original duration and the progress is kept. At 0.5 with speed 2 the
    // duration is 500 ms, so 250 ms remain; 100 ms at that speed add 0.2, which gives the 0.7 at
    // 5600.
    auto speed = [](float s) { return [s](IExternalAnimator& a) { a.SetSpeed(s); }; };
    struct Script
    {
        const char* what;
        uint32_t duration;
        // Steps run in order on the same animator, so each one builds on the pauses and speeds of
        // those before it.
        std::vector<Step> steps;
    };
    // Every animator is made after a pass at 5000; the frame clock may read later by then.
    const Script scripts[] = {
        {"made between passes: it starts at the last pass", 1000, {{5250, {}, 0.25f, true}}},
        {"a pause of 300 ms from the update at 5200 ends it 300 ms later",
         1000,
         {{5200, {}, 0.2f, true},
          {5300, pause, kNone, true},
          {5500, {}, kNone, true},
          {5600, resume, 0.3f, true},
          {6300, {}, 1.0f, true},
          {6301, {}, 1.0f, false}}},
        {"speed 2 at half keeps 0.5 and ends 250 ms later",
         1000,
         {{5500, {}, 0.5f, true}, {5500, speed(2), 0.5f, true}, {5750, {}, 1.0f, true}, {5751, {}, 1.0f, false}}},
        {"speed 1 restores the duration of 1000 ms (0.7 done, 300 ms to go); again, it changes nothing",
         1000,
         {{5500, {}, 0.5f, true},
          {5600, speed(2), 0.7f, true},
          {5600, speed(1), 0.7f, true},
          {5600, speed(1), 0.7f, true},
          {5900, {}, 1.0f, true},
          {5901, {}, 1.0f, false}}},
        {"sped up below a millisecond it still ends",
         1000,
         {{5100, {}, 0.1f, true}, {5100, speed(5000), 1.0f, true}, {5101, {}, 1.0f, false}}},
        {"speeds that are no number above 0 are ignored",
         1000,
         {{5500, {}, 0.5f, true},
          {5500, [&](IExternalAnimator& a) { a.SetSpeed(0); a.SetSpeed(-2); a.SetSpeed(kNaN); }, 0.5f, true},
          {6001, {}, 1.0f, false}}},
        {"a duration of 0 never applies nor ends", 0, {{5000, {}, kNone, true}, {900000, {}, kNone, true}}},
    };
    for (const Script& script : scripts) {
        // A new manager for each script, so the pass at 5000 is again the last one when the
        // animator is made.
        CAnimationUpdator::Delete();
        Manager().Update(5000);
        CSprite* s = NewSprite();
        auto* animator = new CExternalAnimator(new CRecordingMasker(s, &values), script.duration, "");
        for (const Step& step : script.steps) {
            // Steps without an action hold an empty std::function, and calling that would throw.
            if (step.before)
                step.before(*animator);
            const float value = ValueAt(step.time);
            // The marker is returned unchanged and can be compared exactly; progress such as 0.7
            // is computed in float and needs the tolerance.
            if (step.value == kNone)
                EXPECT_EQ(value, kNone) << script.what << " at " << step.time;
            else
                EXPECT_FLOAT_EQ(value, step.value) << script.what << " at " << step.time;
            EXPECT_EQ(Registered(animator), step.running) << script.what << " at " << step.time;
            // The animator has been deleted here, and the action of a further step would
            // dereference it.
            if (!step.running)
                break;
        }
    }
}

TEST_F(AnimatorTest, AnAlphaMaskerAppliesEveryNthUpdateAndTheFinalOne)
{
    CSprite* s = NewSprite();
    Manager().Update(0);
    // The last argument of the masker, 3, makes it apply every third update.
    new CExternalAnimator(new vosk::CSpriteSetAlphaUpdator(s, 0, 3), 700, "t");
    // The change is cut toward zero: 3/7 of 255 is 109.28, which leaves 255 - 109 = 146, and 6/7
    // is 218.57, which leaves 255 - 218 = 37.
    std::vector<int> alphas;
    // Passes at 100, 200 and so on to 700, the exact end, then a single one at 701 that finishes
    // the animator: eight in all.
    for (uint32_t t = 100; t <= 701; t += (t == 700 ? 1 : 100)) {
        Manager().Update(t);
        alphas.push_back(s->GetAlpha());
    }
    // Applied at the 3rd (3/7 of the way), the 6th (6/7) and the 7th update (the value 1),
    // and once more at the end.
    EXPECT_EQ(alphas, (std::vector<int>{255, 255, 146, 146, 146, 37, 0, 0}));
    EXPECT_TRUE(Manager().GetAnimators().empty());
}

TEST_F(AnimatorTest, MovesFollowTheirFormulaAndTruncateTowardZero)
{
    struct Case
    {
        const char* what;
        std::function<IExternalAnimator*(CSprite*)> make;
        // Positions expected at 1500 and at 2000, that is after 500 and 1000 of the 1000 ms.
        Point atHalf, atEnd;
    };
    // At half the sine formula gives 10 + 70.68 = 80.68 and 20 - 70.68 = -50.68, expected as 80
    // and -50; rounding down would give -51.
    const Point target(110, -80);  // from (10, 20): 100 right, 100 up
    const Case cases[] = {
        {"basic", [&](CSprite* s) { return new vosk::CMoveBasic(s, target, 1000); }, {60, -30}, {110, -80}},
        {"slide", [&](CSprite* s) { return new vosk::CMoveSlide(s, target, 1000); }, {60, -30}, {110, -80}},
        // sin(0.785) = 0.7068 and sin(1.57) = 0.99999968: never quite the target.
        {"function sin(t*1.57)",
         [&](CSprite* s) { return new vosk::CMoveFunction(s, target, 1000, "sin(t*1.57)"); },
         {80, -50},
         {109, -79}},
        {"function without formula stays",
         [&](CSprite* s) { return new vosk::CMoveFunction(s, target, 1000, ""); },
         {10, 20},
         {10, 20}},
        {"masker on sin(t*1.57)",
         [&](CSprite* s) {
             // The same formula run by a masker instead of a move animator must land on the same
             // pixels. With t*2 the end value is 2, which overshoots to 10 + 200 = 210 unless it
             // is clamped to 1.
             return new CExternalAnimator(new vosk::CSpriteMoveToUpdator(s, target), 1000, "sin(t*1.57)");
         },
         {80, -50},
         {109, -79}},
        {"masker on t*2, clamped",
         [&](CSprite* s) { return new CExternalAnimator(new vosk::CSpriteMoveToUpdator(s, target), 1000, "t*2", true); },
         {110, -80},
         {110, -80}},
        {"masker on t*2, not clamped",
         [&](CSprite* s) { return new CExternalAnimator(new vosk::CSpriteMoveToUpdator(s, target), 1000, "t*2"); },
         {110, -80},
         {210, -180}},
    };
    for (const Case& c : cases) {
        CAnimationUpdator::Delete();
        Manager().Update(1000);
        CSprite* s = NewSprite(10, 20);
        // The returned pointer is dropped, since the animator has registered itself with the
        // manager, which also deletes it.
        c.make(s);
        Manager().Update(1500);
        EXPECT_EQ(s->GetX(), c.atHalf.x) << c.what;
        EXPECT_EQ(s->GetY(), c.atHalf.y) << c.what;
        // Exactly the end time, so the animator applies its final value and is still listed; the
        // next case's Delete clears it away.
        Manager().Update(2000);
        EXPECT_EQ(s->GetX(), c.atEnd.x) << c.what;
        EXPECT_EQ(s->GetY(), c.atEnd.y) << c.what;
    }
}

TEST_F(AnimatorTest, ValuesThatAreNoNumberMoveNothing)
{
    // Not a number, infinite, and beyond int.
    CSprite* s = NewSprite(10, 20);
    // Neither the initial 255 nor the target 0, so a wrongly applied value of either kind would
    // show.
    s->SetAlpha(200);
    // At t = 0.5 this is the root of -1.5, which is not a number.
    new vosk::CMoveFunction(s, Point(50, 50), 1000, "(t-2)^0.5");
    // 9^99 is about 3e94, far beyond the range of float.
    new CExternalAnimator(new vosk::CSpriteSetAlphaUpdator(s, 0, 1), 1000, "t*9^99");
    // At t = 0.5 the factor is 4.5, which takes the 2000000000 to about 9e9. Converting such a
    // float to int is undefined in C++, so it has to be caught before the conversion.
    new CExternalAnimator(new vosk::CSpriteMoveToUpdator(s, Point(2000000000, -2000000000)), 1000, "t*9");
    Manager().Update(500);
    EXPECT_EQ(s->GetX(), 10);
    EXPECT_EQ(s->GetY(), 20);
    EXPECT_EQ(s->GetAlpha(), 200);
}

TEST_F(AnimatorTest, ADyingSpriteTakesItsAnimatorsAndTheirMaskersAlong)
{
    CSprite* a = NewSprite();
    CSprite* b = NewSprite();
    bool aMaskerDied = false, bMaskerDied = false;
    auto* fadeA = new CExternalAnimator(new CRecordingMasker(a, &values, &aMaskerDied), 1000);
    auto* moveA = new vosk::CMoveBasic(a, Point(5, 5), 1000);
    auto* fadeB = new CExternalAnimator(new CRecordingMasker(b, &values, &bMaskerDied), 1000);

    EXPECT_EQ(Manager().FindAnimator(a), fadeA);
    // The second argument is where the search resumes: it looks behind that animator in the list,
    // so passing each result back in walks through all animators of a sprite.
    EXPECT_EQ(Manager().FindAnimator(a, fadeA), moveA);
    EXPECT_EQ(Manager().FindAnimator(a, moveA), nullptr);
    // The starting point need not belong to the sprite searched for; it just marks a place in the
    // list.
    EXPECT_EQ(Manager().FindAnimator(b, fadeA), fadeB);
    // The address is not that of an animator, so the search may compare it but must not
    // dereference it.
    EXPECT_EQ(Manager().FindAnimator(b, reinterpret_cast<IExternalAnimator*>(&values)), nullptr) << "not listed";

    sprites.erase(std::find(sprites.begin(), sprites.end(), a));
    delete a;
    EXPECT_TRUE(aMaskerDied);
    EXPECT_FALSE(bMaskerDied);
    EXPECT_EQ(Manager().GetAnimators(), (std::vector<IExternalAnimator*>{fadeB}));
    // The manager has made no pass yet, so fadeB started at 0 and 100 of its 1000 ms give 0.1.
    Manager().Update(100);
    EXPECT_FLOAT_EQ(values.back(), 0.1f);
}

// Journals its updates and its death; runs its action once, at its first update.
class CScriptedAnimator : public IExternalAnimator
{
public:
    // The base constructor registers the animator with the manager, so the order of construction
    // is the order of updates in a pass.
    CScriptedAnimator(CSprite* sprite, std::string name, std::vector<std::string>* journal)
        : IExternalAnimator(sprite), name(std::move(name)), journal(journal)
    {
    }
    ~CScriptedAnimator() override
    {
        // Written before the action runs, so deaths caused by that action follow this one in the
        // journal.
        journal->push_back("~" + name);
        if (onDeath) {
            auto action = onDeath;
            action();
        }
    }
    void Update(uint32_t) override
    {
        journal->push_back(name);
        if (!onUpdate)
            return;
        // A copy is run and the member is emptied first: the action may delete this animator,
        // which would destroy the function object while it is executing.
        auto action = onUpdate;
        onUpdate = nullptr;
        action();  // last: this animator may be gone
    }

    std::function<void()> onUpdate;
    std::function<void()> onDeath;

private:
    std::string name;
    std::vector<std::string>* journal;
};

TEST_F(AnimatorTest, AnimatorsThatDeleteDuringThePassEndItOrLetItGoOnSafely)
{
    struct Animators
    {
        CScriptedAnimator *a, *b, *c;
        CSprite* bSprite;  // also c's
    };
    struct Case
    {
        const char* what;
        // Sets the actions on the three animators before the first pass; the lambdas copy the
        // pointers they need out of the struct.
        std::function<void(Animators&, std::vector<std::string>*)> script;
        std::string journal;  // two passes, "|" between them
    };
    // The expected journals show one rule: if the running animator leaves the list during its own
    // update, the pass stops and those after it wait for the next one. If another animator goes,
    // the pass continues without skipping or repeating any.
    const Case cases[] = {
        {"b deletes itself: the pass ends", [](Animators& x, auto*) { x.b->onUpdate = [b = x.b] { delete b; }; },
         "a b ~b | a c"},
        {"b deletes its sprite, which takes b and c along",
         [this](Animators& x, auto*) {
             x.b->onUpdate = [this, s = x.bSprite] {
                 // Taken off the fixture's list first, since TearDown would otherwise delete the
                 // sprite again.
                 sprites.erase(std::find(sprites.begin(), sprites.end(), s));
                 delete s;
             };
         },
         "a b ~b ~c | a"},
        {"b deletes a, before it", [](Animators& x, auto*) { x.b->onUpdate = [a = x.a] { delete a; }; },
         "a b ~a c | b c"},
        {"b deletes c, after it", [](Animators& x, auto*) { x.b->onUpdate = [c = x.c] { delete c; }; },
         "a b ~c | a b"},
        {"b makes d, which runs in the same pass",
         [this](Animators& x, auto* journal) {
             // The new animator joins the end of the list, which the running pass has yet to
             // reach, so d already runs after c.
             x.b->onUpdate = [this, journal] { new CScriptedAnimator(NewSprite(), "d", journal); };
         },
         "a b c d | a b c d"},
        {"b finishes and, dying, deletes c that followed it",
         [](Animators& x, auto*) {
             // A finished animator is deleted by the manager after its update has returned, so
             // unlike a delete within the update this does not stop the pass.
             x.b->onUpdate = [b = x.b] { b->SetFinished(true); };
             x.b->onDeath = [c = x.c] { delete c; };
         },
         "a b ~b ~c | a"},
        {"b finishes and, dying, deletes a before it",
         [](Animators& x, auto*) {
             x.b->onUpdate = [b = x.b] { b->SetFinished(true); };
             // Deleting a moves c one place forward in the list while b is being removed; c must
             // still get its turn in this pass.
             x.b->onDeath = [a = x.a] { delete a; };
         },
         "a b ~b ~a c | c"},
        {"b removes itself without dying: the pass ends",
         [](Animators& x, auto*) { x.b->onUpdate = [b = x.b] { Manager().RemoveAnimator(b); }; },
         "a b | a c"},
    };
    for (const Case& c : cases) {
        CAnimationUpdator::Delete();
        std::vector<std::string> journal;
        Animators x{};
        x.bSprite = NewSprite();
        x.a = new CScriptedAnimator(NewSprite(), "a", &journal);
        x.b = new CScriptedAnimator(x.bSprite, "b", &journal);
        x.c = new CScriptedAnimator(x.bSprite, "c", &journal);
        c.script(x, &journal);
        // Recognised by the wording of the case's description, so rewording that text changes who
        // deletes b.
        const bool removesB = std::string(c.what).find("removes itself") != std::string::npos;
        Manager().Update(100);
        journal.push_back("|");
        Manager().Update(200);
        std::string text;
        for (const std::string& entry : journal)
            text += (text.empty() ? "" : " ") + entry;
        EXPECT_EQ(text, c.journal) << c.what;
        // The manager no longer lists b and will not delete it. The journal text is already built,
        // so the death noted here does not affect the check.
        if (removesB)
            delete x.b;  // no longer the manager's
        // The next case's manager deletes what is left without journalling into a dead list.
        for (IExternalAnimator* left : Manager().GetAnimators())
            if (auto* scripted = dynamic_cast<CScriptedAnimator*>(left))
                scripted->onDeath = nullptr;
        // Done within the loop body, because the destructors still write to this iteration's
        // journal.
        CAnimationUpdator::Delete();
    }
}

}  // namespace

}  // namespace animationupdator_test
