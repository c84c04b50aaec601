// Animated sprites on fake CPU surfaces, driven by the animation manager with chosen times:
// frame timing with and without a time multiplier, the end of a non-looping animation and
// its restart, animations without frames, sound frames through the global console to a
// fake "Audio" task, the XML record and bad records, and sprites that stop or die during
// the manager's pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gfx_engine_support.h"
#include "sprite_fakes.h"
#include "vosk/gfx/animatedsprite.h"
#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/xml/xml.h"
#include "vosk/utils/xml_test_support.h"

namespace {

using spritetest::CFakePixel;
using vosk::CAnimatedSprite;
using vosk::CAnimationUpdator;
using vosk::CFrameRect;
using vosk::CFrameSound;
using vosk::CRect;
using vosk::IFrame;
using CAnimation = vosk::CAnimatedSprite::CAnimation;
using Timeline = std::vector<std::pair<uint32_t, int>>;

// Fetched anew at each use, because the tests delete the manager between cases and a kept
// reference would dangle.
CAnimationUpdator& Manager() { return *CAnimationUpdator::GetSingleton(); }

bool Listed(const CAnimatedSprite* s)
{
    const auto& list = Manager().GetAnimatedSprites();
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Cell i of the 40 x 10 test image.
CRect<int> Cell(int i) { return CRect<int>(i * 10, 0, 10, 10); }

// The cell shown, or -1 for any other part of the image.
int CellShown(const vosk::CSprite* s)
{
    // A clip of (20, 0, 10, 10) gives 2. The whole 40 x 10 image gives -1 because its width is not
    // 10, so a sprite that has shown no frame yet differs from one on cell 0.
    const CRect<int> r = s->GetClipRect();
    return r.w == 10 && r.h == 10 && r.y == 0 && r.x % 10 == 0 ? r.x / 10 : -1;
}

// The frame goes on to an animation or a wrapping frame as a raw pointer; the tests do not delete
// it after that.
CFrameSound* Sound(const std::string& file, IFrame* wrapped = nullptr)
{
    auto* frame = new CFrameSound(wrapped);
    frame->SetSoundFile(file);
    return frame;
}

// Rectangle frames of (length, cell).
CAnimation* Animation(const std::string& name, bool loop, const std::vector<std::pair<uint32_t, int>>& frames)
{
    auto* animation = new CAnimation(name, loop);
    for (const auto& [length, cell] : frames)
        animation->AddFrame(new CFrameRect(length, Cell(cell)));
    return animation;
}

// A readable summary of a frame and of every animation of a sprite.
std::string Describe(const IFrame* frame)
{
    if (const auto* rect = dynamic_cast<const CFrameRect*>(frame)) {
        const CRect<int>& r = rect->GetRect();
        // Prints the frame's own length, not GetLength, which a wrapped frame overrides. A record
        // that lost the own length of a wrapping frame would otherwise go unnoticed.
        std::string text = "rect(" + std::to_string(rect->GetFrameLength()) + " " + std::to_string(r.x) + "," +
                           std::to_string(r.y) + "," + std::to_string(r.w) + "," + std::to_string(r.h);
        if (rect->GetWrapped())
            text += " wraps " + Describe(rect->GetWrapped());
        return text + ")";
    }
    if (const auto* sound = dynamic_cast<const CFrameSound*>(frame))
        return "sound(" + sound->GetSoundFile() + ")";
    return "?";
}

// Joins the animations with " | ", for example "a loop=1: rect(30 0,0,10,10) | b loop=0:
// sound(s.wav)". The order of animations and frames is part of the text, so comparing two texts
// checks it too.
std::string Describe(const CAnimatedSprite& s)
{
    std::string text;
    for (const CAnimation* a : s.GetAnimations()) {
        text += (text.empty() ? "" : " | ") + a->GetName() + " loop=" + std::to_string(a->GetLoop()) + ":";
        for (const IFrame* f : a->GetFrames())
            text += " " + Describe(f);
    }
    return text;
}

// Loads "cells.png" as the 40 x 10 test image.
class CCellsFactory : public spritetest::CFakeFactory
{
public:
    vosk::IPixel* LoadImage(const std::string& name, const vosk::CPixelColor& key) override
    {
        return name == "cells.png" ? new CFakePixel(40, 10) : CFakeFactory::LoadImage(name, key);
    }
};

class AnimatedTest : public spritetest::FakeSurfaceTest
{
protected:
    AnimatedTest()
    {
        // The base constructor has already set a factory, so it is deleted here before its pointer
        // is replaced. This happens in the constructor, thus before any SetUp runs.
        delete factory;
        factory = new CCellsFactory;
    }
    void SetUp() override
    {
        FakeSurfaceTest::SetUp();
        // Starts each test with a manager that knows no sprites and no earlier time.
        CAnimationUpdator::Delete();
    }
    void TearDown() override
    {
        // Sprites go first, while the manager still exists, because a dying sprite takes itself
        // off the manager's list. The base class cleans up last.
        for (vosk::CSprite* s : sprites)
            delete s;
        CAnimationUpdator::Delete();
        FakeSurfaceTest::TearDown();
    }

    // The fixture deletes the sprite in TearDown, even when an assertion ends the test early. A
    // test must not delete it itself.
    CAnimatedSprite* NewSprite()
    {
        auto* s = new CAnimatedSprite(new CFakePixel(40, 10));
        sprites.push_back(s);
        return s;
    }

    void Forget(vosk::CSprite* s) { sprites.erase(std::find(sprites.begin(), sprites.end(), s)); }

    // A pass every `step` ms from `from` to `to`; each change of the cell shown.
    static Timeline Run(const CAnimatedSprite* s, uint32_t from, uint32_t to, uint32_t step = 10)
    {
        Timeline changes;
        // Starts from what is shown before the first pass, so a first frame that appears at once
        // is recorded as a change at `from`.
        int shown = CellShown(s);
        for (uint32_t t = from; t <= to; t += step) {
            Manager().Update(t);
            // Only a difference between two passes is recorded, so times are exact to one step.
            // The pass at `to` is included: 1000 to 2000 in steps of 10 makes 101 passes.
            if (CellShown(s) != shown)
                changes.emplace_back(t, shown = CellShown(s));
        }
        return changes;
    }

    // The sprite read from an XML text.
    CAnimatedSprite* Read(const std::string& text)
    {
        CAnimatedSprite* s = NewSprite();
        xmltest::CTree tree = xmltest::ParseText(text);
        // Prints only the start of the text, because the deeply nested record further down is
        // about 6.5 million characters long.
        EXPECT_TRUE(tree) << text.substr(0, 200);
        vosk::XmlConvertTo<CAnimatedSprite>(tree.get(), *s);
        return s;
    }

    std::vector<vosk::CSprite*> sprites;
};

TEST_F(AnimatedTest, ALoopingAnimationShowsEachFrameAfterTheLengthOfTheOneBefore)
{
    struct Case
    {
        float multiplier;
        Timeline changes;  // A is cell 0 (100 ms), B cell 1 (200 ms)
    };
    // A frame's length is the wait before it appears, except for the first frame, which appears in
    // the first pass. At multiplier 1, B follows A after B's 200 ms and A follows B after A's 100
    // ms. At 2 the waits are 100 and 50 ms, at 0.5 they are 400 and 200 ms.
    const Case cases[] = {
        {1.0f, {{1000, 0}, {1200, 1}, {1300, 0}, {1500, 1}, {1600, 0}, {1800, 1}, {1900, 0}}},
        // The clock runs at twice or half the manager's pace.
        {2.0f,
         {{1000, 0}, {1100, 1}, {1150, 0}, {1250, 1}, {1300, 0}, {1400, 1}, {1450, 0}, {1550, 1}, {1600, 0},
          {1700, 1}, {1750, 0}, {1850, 1}, {1900, 0}, {2000, 1}}},
        {0.5f, {{1000, 0}, {1400, 1}, {1600, 0}, {2000, 1}}},
    };
    for (const Case& c : cases) {
        // A new manager lets each case begin again at 1000 after the last one ran to 2000, and
        // leaves the sprites of earlier cases out of the passes.
        CAnimationUpdator::Delete();
        CAnimatedSprite* s = NewSprite();
        s->SetTimeMultiplier(c.multiplier);
        s->AddAnimation(Animation("loop", true, {{100, 0}, {200, 1}}));
        s->PlayAnimation("loop");
        EXPECT_EQ(Run(s, 1000, 2000), c.changes) << "multiplier " << c.multiplier;
        EXPECT_TRUE(s->IsPlaying());
        EXPECT_TRUE(Listed(s));
    }
}

TEST_F(AnimatedTest, PlayingTheAnimationThatPlaysChangesNothing)
{
    CAnimatedSprite* s = NewSprite();
    s->AddAnimation(Animation("loop", true, {{100, 0}, {200, 1}}));
    s->AddAnimation(Animation("other", true, {{100, 2}}));
    s->PlayAnimation("loop");
    Run(s, 1000, 1250);
    // Taken in the middle of a wait: cell 1 appeared at 1200 and cell 0 is due at 1300.
    const uint32_t frame = s->GetCurrentFrame(), clock = s->GetClock();
    s->PlayAnimation("loop");
    EXPECT_EQ(s->GetCurrentFrame(), frame);
    EXPECT_EQ(s->GetClock(), clock);
    // The changes stay at 1300 and 1500, on the schedule begun at 1000. A restart at 1250 would
    // have shown cell 0 at 1260.
    EXPECT_EQ(Run(s, 1260, 1500), (Timeline{{1300, 0}, {1500, 1}}));

    // Another name restarts: frame 0, clock 0, its first frame at the next visit.
    s->PlayAnimation("other");
    EXPECT_EQ(s->GetCurrentAnimation()->GetName(), "other");
    EXPECT_EQ(s->GetCurrentFrame(), 0u);
    EXPECT_EQ(s->GetClock(), 0u);
    // The first frame does not wait for its 100 ms: it appears in the first pass after the call.
    EXPECT_EQ(Run(s, 1510, 1520), (Timeline{{1510, 2}}));
}

TEST_F(AnimatedTest, ANonLoopingAnimationEndsOnItsLastFrameAndRestartsFromTheFirst)
{
    CAnimatedSprite* s = NewSprite();
    s->AddAnimation(Animation("rgb", false, {{200, 0}, {200, 1}, {200, 2}}));
    s->PlayAnimation("rgb");
    EXPECT_EQ(Run(s, 1000, 2000), (Timeline{{1000, 0}, {1200, 1}, {1400, 2}}));
    // At its end the sprite leaves the manager's list but keeps its last frame, index 2, on show.
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_FALSE(Listed(s));
    EXPECT_EQ(s->GetCurrentFrame(), 2u);

    // The same call changes nothing while the animation plays, but starts it over once it has
    // ended.
    s->PlayAnimation("rgb");
    EXPECT_EQ(s->GetCurrentFrame(), 0u);
    EXPECT_TRUE(Listed(s));
    EXPECT_EQ(Run(s, 2010, 3000), (Timeline{{2010, 0}, {2210, 1}, {2410, 2}}));
    EXPECT_FALSE(Listed(s));

    // Rewind stops where it stands and starts the clock anew.
    s->PlayAnimation("rgb");
    // Stops partway: cell 0 appeared at 3010 and cell 1 would be due at 3210.
    Run(s, 3010, 3100);
    s->Rewind();
    EXPECT_FALSE(Listed(s));
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->GetClock(), 0u);
    EXPECT_EQ(s->GetCurrentFrame(), 0u);
}

TEST_F(AnimatedTest, WithoutFramesOrWithAnUnknownNameOnlyTheMinimumUpdateTimeCounts)
{
    struct Case
    {
        const char* what;
        const char* name;
    };
    const Case cases[] = {{"an animation without frames", "empty"}, {"a name no animation has", "nosuch"}};
    for (const Case& c : cases) {
        CAnimationUpdator::Delete();
        // Made without NewSprite, because this test deletes the sprite itself to see it leave the
        // manager; TearDown would delete it a second time.
        CAnimatedSprite* s = new CAnimatedSprite(new CFakePixel(40, 10));
        s->AddAnimation(new CAnimation("empty"));
        // With no frame to give a delay, this value alone plans the next visit. Run makes a pass
        // every 10 ms, but the sprite is visited only every 100 ms.
        s->SetMinimumUpdateTime(100);
        s->PlayAnimation(c.name);
        EXPECT_TRUE(Listed(s)) << c.what;
        EXPECT_TRUE(Run(s, 1000, 1500).empty()) << c.what;
        // Visited at 1000, 1100, ... 1500, each time planned 100 ms on.
        EXPECT_EQ(s->GetNextUpdateTime(), 1600u) << c.what;
        // The clock holds the manager's time at the last visit, not the time since the animation
        // began.
        EXPECT_EQ(s->GetClock(), 1500u) << c.what;
        EXPECT_TRUE(s->IsPlaying()) << c.what;
        delete s;
        EXPECT_TRUE(Manager().GetAnimatedSprites().empty()) << "a dying sprite leaves the manager";
    }
}

// A sprite whose update runs an action after its own.
class CScriptedSprite : public CAnimatedSprite
{
public:
    using CAnimatedSprite::CAnimatedSprite;
    void Update() override
    {
        // Runs first, so the sprite already shows its frame when the action stops it.
        CAnimatedSprite::Update();
        if (!action)
            return;
        // The action is moved to a local copy and the member cleared before the call. Deleting the
        // sprite would otherwise destroy the function while it runs, and clearing it also makes
        // the action run only once.
        auto run = action;
        action = nullptr;
        run();  // last: this sprite may be gone
    }
    std::function<void()> action;
};

TEST_F(AnimatedTest, SpritesThatStopOrDieDuringThePassEndItOrLetItGoOnSafely)
{
    struct Case
    {
        const char* what;
        int actor;                          // which sprite acts, at its first visit
        std::function<void(std::vector<CScriptedSprite*>&, int)> act;
        // One entry for each sprite in visiting order. A sprite that was visited and then deleted
        // counts as -1, just like one not reached.
        std::vector<int> cellsAfterFirstPass;  // -1: not yet visited, or gone
    };
    // Clears the slot after deleting, so that later loops skip the sprite and it is not deleted
    // twice.
    auto kill = [](int victim) {
        return [victim](std::vector<CScriptedSprite*>& s, int) {
            delete s[size_t(victim)];
            s[size_t(victim)] = nullptr;
        };
    };
    // A pass ends early when the visited sprite itself leaves the list, by deletion or by Stop,
    // and the third sprite then waits for the next pass. If the visited sprite removes another
    // one, the pass goes on with those that are left.
    const Case cases[] = {
        {"the second deletes itself: the pass ends", 1, kill(1), {0, -1, -1}},
        {"the second deletes the third", 1, kill(2), {0, 0, -1}},
        {"the second deletes the first", 1, kill(0), {-1, 0, 0}},
        {"the second stops: the pass ends", 1, [](auto& s, int i) { s[size_t(i)]->Stop(); }, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        CAnimationUpdator::Delete();
        std::vector<CScriptedSprite*> s;
        for (int i = 0; i < 3; ++i) {
            s.push_back(new CScriptedSprite(new CFakePixel(40, 10)));
            s.back()->AddAnimation(Animation("a", true, {{100, 0}, {100, 1}}));
            s.back()->PlayAnimation("a");
        }
        // The order of the PlayAnimation calls is the visiting order, and the actor and victim
        // numbers in the cases rely on it.
        ASSERT_EQ(Manager().GetAnimatedSprites(), (std::vector<CAnimatedSprite*>{s[0], s[1], s[2]}));
        s[size_t(c.actor)]->action = [&s, &c] { c.act(s, c.actor); };
        Manager().Update(1000);
        std::vector<int> cells;
        for (CScriptedSprite* sprite : s)
            cells.push_back(sprite ? CellShown(sprite) : -1);
        EXPECT_EQ(cells, c.cellsAfterFirstPass) << c.what;
        // Sprites left out of the first pass get their first frame now. The others still show cell
        // 0, since their second frame is due only at 1100.
        Manager().Update(1010);  // the rest run now
        for (CScriptedSprite* sprite : s)
            if (sprite && sprite->IsPlaying()) {
                EXPECT_EQ(CellShown(sprite), 0) << c.what;
            }
        for (CScriptedSprite* sprite : s)
            delete sprite;
    }
}

// The task that answers "Audio::" lines: it keeps each line and runs it in a console of its
// own whose "PlayEffect" keeps its arguments.
class CFakeAudioTask : public vosk::CTask
{
public:
    // Hands the console the address of a member. playEffect is declared before console, so the
    // console is destroyed first and never holds a pointer to a dead command.
    CFakeAudioTask() { console.AddCommand("PlayEffect", &playEffect); }
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        // Kept before it is run, so the test sees the raw text even if the console cannot make
        // sense of it.
        lines.push_back(line);
        console.Execute(line);
        return true;
    }

    std::vector<std::string> lines;
    std::vector<std::string> played;  // "<argument count>: <first argument as text>"

private:
    struct CPlayEffect : vosk::CConsoleCommand
    {
        explicit CPlayEffect(CFakeAudioTask* task) : task(task) {}
        std::string Execute(vosk::CConsoleParams* params) override
        {
            // Copes with a call without parameters: it is kept as "0: ?". A first argument that is
            // not a string also shows as "?".
            task->played.push_back(std::to_string(params ? params->GetCount() : 0) + ": " +
                                   (params && params->IsType(0, vosk::CVariable::TYPE_STRING) ? params->GetString(0)
                                                                                              : "?"));
            return "";
        }
        CFakeAudioTask* task;
    } playEffect{this};
    vosk::CConsole console;
};

// Registers the class under this name while static objects are set up, so that StartTask can make
// the task by name.
vosk::CTaskMakerRegistration<CFakeAudioTask> registerFakeAudio("animtest_audio");

class SoundFrameTest : public AnimatedTest
{
protected:
    void SetUp() override
    {
        AnimatedTest::SetUp();
        vosk::CKernel::Delete();
        // Started under the name "Audio", since that is the task that lines beginning with
        // "Audio::" are meant for. The kernel was deleted just before, so no task of an earlier
        // test is left in it.
        ASSERT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("animtest_audio", "Audio", 100, nullptr));
        audio = dynamic_cast<CFakeAudioTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Audio"));
        ASSERT_NE(audio, nullptr);
    }
    void TearDown() override
    {
        // Looked up by name rather than through `audio`, which is still null if SetUp stopped
        // early.
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Audio");
        vosk::CKernel::Delete();
        AnimatedTest::TearDown();
    }

    CFakeAudioTask* audio = nullptr;
};

TEST_F(SoundFrameTest, ASoundFramePlaysInThePassAfterTheFrameBeforeItAppeared)
{
    // A rectangle frame wrapping a sound frame lends its timing from the sound: none.
    auto* both = new CFrameRect(Sound("f.wav"), 500, Cell(1));
    EXPECT_EQ(both->GetLength(), 0u);
    EXPECT_EQ(both->GetUpdateDelay(), 0u);

    CAnimatedSprite* s = NewSprite();
    auto* animation = Animation("walk", false, {{200, 0}});
    animation->AddFrame(both);
    animation->AddFrame(new CFrameRect(200, Cell(2)));
    s->AddAnimation(animation);
    s->PlayAnimation("walk");

    Manager().Update(1000);
    EXPECT_EQ(CellShown(s), 0);
    // Nothing is sent yet, because the sound belongs to the second frame.
    EXPECT_TRUE(audio->lines.empty());
    Manager().Update(1010);
    // The wrapping frame shows its own rectangle in the same pass in which the wrapped frame sends
    // its sound.
    EXPECT_EQ(CellShown(s), 1);
    ASSERT_EQ(audio->lines.size(), 1u);

    // Exactly what the line "Audio::PlayEffect( "f.wav" );" hands over.
    const std::string fromFrame = audio->lines[0];
    // Takes the path of a line typed in the console, which removes "Audio::" and the closing
    // semicolon before the task gets it. The sound frame must hand over the same text.
    vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("Audio::PlayEffect( \"f.wav\" );");
    ASSERT_EQ(audio->lines.size(), 2u);
    EXPECT_EQ(fromFrame, audio->lines[1]);
    EXPECT_EQ(fromFrame, "PlayEffect( \"f.wav\" )");
    EXPECT_EQ(audio->played, (std::vector<std::string>{"1: f.wav", "1: f.wav"}));

    // The second frame has no delay of its own and came in the very next pass, at 1010. The third
    // waits its own 200 ms from there, which gives 1210.
    EXPECT_EQ(Run(s, 1020, 1500), (Timeline{{1210, 2}}));
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(SoundFrameTest, ASoundFileNameIsOneQuotedArgumentOrNothingPlays)
{
    struct Case
    {
        std::string file;
        std::vector<std::string> played;
        int warnings;
    };
    // Commas, semicolons, slashes and brackets stay inside the quoted argument. A quote in the
    // name would end the argument early and let the rest be read as commands, so such a name, like
    // one with a line break, is refused with one warning. An empty name plays nothing and logs
    // nothing.
    const Case cases[] = {
        {"data/sfx/f.wav", {"1: data/sfx/f.wav"}, 0},
        {"odd name, with; marks//and(quit()).wav", {"1: odd name, with; marks//and(quit()).wav"}, 0},
        {"x\" ); quit(); ( \"", {}, 1},
        {"line\nbreak.wav", {}, 1},
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        CAnimationUpdator::Delete();
        audio->played.clear();
        CAnimatedSprite* s = NewSprite();
        auto* animation = new CAnimation("once", false);
        animation->AddFrame(Sound(c.file));
        s->AddAnimation(animation);
        s->PlayAnimation("once");
        // Opened just before the pass, so only what the sound frame logs is counted.
        logtest::CRecordedLog log;
        Manager().Update(1000);
        EXPECT_EQ(audio->played, c.played) << c.file;
        // The only frame has no length and the animation does not loop, so a single pass finishes
        // it.
        EXPECT_FALSE(s->IsPlaying()) << "a sound frame is always done: " << c.file;
        int warnings = 0;
        for (const auto& line : log.listener.lines)
            warnings += line.second == vosk::LOG_WARNING;
        EXPECT_EQ(warnings, c.warnings) << c.file;
        // The warnings are the only lines logged, at any level.
        EXPECT_EQ(log.listener.lines.size(), size_t(c.warnings)) << c.file;
    }
    // Nothing asked the kernel to quit: the audio task is still running after a pass.
    vosk::CKernel::GetSingleton()->Step();
    EXPECT_FALSE(audio->IsStopped());
}

TEST_F(AnimatedTest, TheRecordReadsBackTheSameAnimations)
{
    CAnimatedSprite* s = NewSprite();
    auto* walk = Animation("walk", true, {{100, 0}});
    // The frames cover a rectangle around a sound, a bare sound and a rectangle around a
    // rectangle, each with its own length or file name, so a mix-up shows in the description.
    walk->AddFrame(new CFrameRect(Sound("step one.wav"), 40, Cell(1)));
    walk->AddFrame(Sound("jump.wav"));
    auto* idle = new CAnimation("idle", false);
    idle->AddFrame(new CFrameRect(new CFrameRect(50, Cell(3)), 300, Cell(2)));
    s->AddAnimation(walk);
    s->AddAnimation(idle);
    s->SetMinimumUpdateTime(120);
    s->SetTimeMultiplier(1.5f);
    s->PlayAnimation("idle");

    // Through a file, as the program saves and loads.
    logtest::CScratchFolder folder;
    const std::string file = folder.File("walker.xml");
    ASSERT_TRUE(vosk::SaveXmlFile(*s, file, "Sprite"));
    xmltest::CTree written = xmltest::ParseFile(file);
    ASSERT_TRUE(written);
    std::vector<std::string> keys;
    for (int i = 0; i < written->GetChildCount(); ++i)
        keys.push_back(written->GetChild(unsigned(i))->GetName());
    // Only the last seven keys are compared; those before them are not part of this check.
    // "MiniumUpdateTime" is the spelling used in the record, and changing it would keep saved
    // files from reading back.
    EXPECT_EQ(std::vector<std::string>(keys.end() - 7, keys.end()),
              (std::vector<std::string>{"CurrentAnimation", "CurrentFrame", "MiniumUpdateTime", "Play", "TimeMultiply",
                                        "Animation", "Animation"}));

    CAnimatedSprite* copy = NewSprite();
    vosk::XmlConvertTo<CAnimatedSprite>(written.get(), *copy);
    EXPECT_EQ(Describe(*copy), Describe(*s));
    // Compared with a fixed text as well, since two descriptions could agree and both lack the
    // same detail.
    EXPECT_EQ(Describe(*copy),
              "walk loop=1: rect(100 0,0,10,10) rect(40 10,0,10,10 wraps sound(step one.wav)) sound(jump.wav) | "
              "idle loop=0: rect(300 20,0,10,10 wraps rect(50 30,0,10,10))");
    ASSERT_NE(copy->GetCurrentAnimation(), nullptr);
    EXPECT_EQ(copy->GetCurrentAnimation()->GetName(), "idle");
    EXPECT_EQ(copy->GetMinimumUpdateTime(), 120u);
    EXPECT_FLOAT_EQ(copy->GetTimeMultiplier(), 1.5f);
    // Reading alone starts the animation and puts the copy on the manager's list; the test does
    // not call PlayAnimation on it.
    EXPECT_TRUE(copy->IsPlaying());
    EXPECT_TRUE(Listed(copy));
}

TEST_F(AnimatedTest, AReadCurrentAnimationPlaysFromItsFirstFrame)
{
    const std::string animations =
        "<Animation name=\"idle\" loop=\"0\">"
        "<Frame type=\"frame_rect\"><Rect x=\"10\" y=\"0\" w=\"10\" h=\"10\"/><FrameLength>100</FrameLength></Frame>"
        "<Frame type=\"frame_rect\"><Rect x=\"20\" y=\"0\" w=\"10\" h=\"10\"/><FrameLength>100</FrameLength></Frame>"
        "</Animation>";
    struct Case
    {
        const char* what;
        std::string keys;
        const char* current;  // "" for none
        bool listed;
    };
    // The first case stores frame 5 for an animation of two frames and Play 0, and still starts at
    // frame 0. The last one is visited although it has no current animation, just like
    // PlayAnimation with an unknown name.
    const Case cases[] = {
        {"a named animation, whatever the frame and play keys say",
         "<CurrentAnimation>idle</CurrentAnimation><CurrentFrame>5</CurrentFrame><Play>0</Play>", "idle", true},
        {"an empty name leaves the sprite idle", "<CurrentAnimation></CurrentAnimation><Play>1</Play>", "", false},
        {"no name at all leaves it idle", "<CurrentFrame>1</CurrentFrame>", "", false},
        {"a name no animation has: no animation, but visited", "<CurrentAnimation>run</CurrentAnimation>", "", true},
    };
    for (const Case& c : cases) {
        CAnimationUpdator::Delete();
        // As in a saved record, the current name stands before the animations, so the name cannot
        // be matched until the animations have been read.
        CAnimatedSprite* s = Read("<Sprite type=\"sprite_animated\"><ImageFilename>cells.png</ImageFilename>" + c.keys +
                                  animations + "</Sprite>");
        ASSERT_EQ(s->GetAnimations().size(), 1u) << c.what;
        EXPECT_EQ(s->GetCurrentAnimation() ? s->GetCurrentAnimation()->GetName() : "", c.current) << c.what;
        EXPECT_EQ(Listed(s), c.listed) << c.what;
        if (c.listed) {
            EXPECT_EQ(s->GetCurrentFrame(), 0u) << c.what;
            EXPECT_TRUE(s->IsPlaying()) << c.what;
        }
        if (std::string(c.current) == "idle") {
            // Cell 2 stays to the end because the record says loop 0; a looping animation would be
            // back on cell 1 at 1200.
            EXPECT_EQ(Run(s, 1000, 1300), (Timeline{{1000, 1}, {1100, 2}})) << c.what;
        }
    }
}

TEST_F(AnimatedTest, BadRecordsReadAsFarAsTheyGoAndPlayWithoutAHang)
{
    const std::string rect = "<Rect x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
    // Deep enough to exhaust the stack if frames were read or deleted by recursion without a
    // limit.
    std::string deep;  // wrapped frames 100,000 deep
    for (int i = 0; i < 100000; ++i)
        deep += "<Wrapped type=\"frame_rect\"><FrameLength>7</FrameLength>";
    for (int i = 0; i < 100000; ++i)
        deep += "</Wrapped>";
    struct Case
    {
        const char* what;
        std::string frames;     // inside <Animation name="a">
        std::string keys;       // more keys of the sprite
        std::string described;  // the animation read, "" for no check
        int warnings;
    };
    // An unknown type falls back to a rectangle frame, while a missing type drops the frame. As an
    // unsigned 32-bit length, -5 becomes 4294967291. The nesting case expects one warning for the
    // whole chain, not one for each level dropped.
    const Case cases[] = {
        {"an unknown frame type reads as a rectangle frame",
         "<Frame type=\"frame_bogus\">" + rect + "<FrameLength>30</FrameLength></Frame>", "",
         "a loop=1: rect(30 0,0,10,10)", 0},
        {"a frame without type is skipped",
         "<Frame>" + rect + "</Frame><Frame type=\"frame_sound\" sound_file=\"s.wav\"/>", "",
         "a loop=1: sound(s.wav)", 0},
        {"a sound frame's wrapped frame is not part of the record",
         "<Frame type=\"frame_sound\" sound_file=\"s.wav\"><Wrapped type=\"frame_rect\"/></Frame>", "",
         "a loop=1: sound(s.wav)", 0},
        {"a wrapped frame without type is left out",
         "<Frame type=\"frame_rect\"><FrameLength>5</FrameLength><Wrapped><FrameLength>9</FrameLength></Wrapped></Frame>",
         "", "a loop=1: rect(5 0,0,0,0)", 0},
        {"lengths that do not read keep 0; negative ones wrap around",
         "<Frame type=\"frame_rect\"><FrameLength>99999999999999</FrameLength></Frame>"
         "<Frame type=\"frame_rect\"><FrameLength>-5</FrameLength></Frame>"
         "<Frame type=\"frame_rect\"><FrameLength>x</FrameLength></Frame>",
         "", "", 0},
        {"wrapped frames nest 16 deep at most", "<Frame type=\"frame_rect\">" + deep + "</Frame>", "", "", 1},
        {"absurd keys", "<Frame type=\"frame_rect\">" + rect + "<FrameLength>0</FrameLength></Frame>",
         "<CurrentFrame>4294967295</CurrentFrame><MiniumUpdateTime>0</MiniumUpdateTime>"
         "<TimeMultiply>-3</TimeMultiply>",
         "", 0},
        {"a huge multiplier", "<Frame type=\"frame_rect\">" + rect + "<FrameLength>10</FrameLength></Frame>",
         "<TimeMultiply>1e30</TimeMultiply>", "", 0},
        {"rectangles of any size",
         "<Frame type=\"frame_rect\"><Rect x=\"-2147483648\" y=\"2147483647\" w=\"-7\" h=\"2147483647\"/></Frame>", "",
         "a loop=1: rect(0 -2147483648,2147483647,-7,2147483647)", 0},
    };
    for (const Case& c : cases) {
        CAnimationUpdator::Delete();
        // Opened before the record is read, since the warnings are counted before the first pass
        // runs.
        logtest::CRecordedLog log;
        CAnimatedSprite* s = Read("<Sprite><ImageFilename>cells.png</ImageFilename><CurrentAnimation>a</CurrentAnimation>" +
                                  c.keys + "<Animation name=\"a\">" + c.frames + "</Animation></Sprite>");
        if (!c.described.empty()) {
            EXPECT_EQ(Describe(*s), c.described) << c.what;
        }
        int warnings = 0;
        for (const auto& line : log.listener.lines)
            warnings += line.second == vosk::LOG_WARNING;
        EXPECT_EQ(warnings, c.warnings) << c.what;
        // A second of passes ends, and so does the sprite.
        Run(s, 1000, 2000, 16);
    }

    // A frame number read without an animation to play stays; an animation added later
    // starts over at its first frame instead of reading past its end.
    CAnimatedSprite* stale =
        Read("<Sprite><ImageFilename>cells.png</ImageFilename><CurrentFrame>7</CurrentFrame></Sprite>");
    // The record left frame number 7, but this animation has only the frames 0 and 1.
    stale->AddAnimation(Animation("late", false, {{100, 1}, {100, 2}}));
    stale->Start();
    // Goes on with the manager of the last case, which has run to 1992, so the times start later,
    // at 3000.
    EXPECT_EQ(Run(stale, 3000, 3300), (Timeline{{3000, 1}, {3100, 2}}));

    // The deep chain stops at 16 wrapped frames; the timing goes through all of them.
    CAnimatedSprite* s = Read("<Sprite><Animation name=\"a\"><Frame type=\"frame_rect\">" + deep +
                              "</Frame></Animation></Sprite>");
    ASSERT_EQ(s->GetAnimations().size(), 1u);
    // Counts the wrapped frames only, so the chain has 17 frames with the outer one. The casts are
    // used unchecked, which holds because the record contains nothing but rectangle frames.
    int depth = 0;
    for (const IFrame* f = s->GetAnimations()[0]->GetFrames()[0]; dynamic_cast<const CFrameRect*>(f)->GetWrapped();
         f = dynamic_cast<const CFrameRect*>(f)->GetWrapped())
        ++depth;
    EXPECT_EQ(depth, 16);
    // The outer frame has no length in the record, so the 7 can only come from the frames it
    // wraps.
    EXPECT_EQ(s->GetAnimations()[0]->GetFrames()[0]->GetLength(), 7u);
}

TEST(FrameFactoryTest, BothFrameClassesAreRegisteredByTypeAndNamed)
{
    struct Case
    {
        int type;
        const char* name;
        bool made;
    };
    // Types 2 and -1 lie just outside the known range: Create returns null for them and the name
    // is empty.
    const Case cases[] = {{0, "frame_rect", true}, {1, "frame_sound", true}, {2, "", false}, {-1, "", false}};
    for (const Case& c : cases) {
        IFrame* frame = vosk::CFrameFactory::GetSingleton()->Create(IFrame::frame_type(c.type));
        EXPECT_EQ(frame != nullptr, c.made) << c.type;
        if (frame) {
            EXPECT_EQ(int(frame->GetType()), c.type);
        }
        // This frame was never given to an animation, so the test deletes it; for the unknown
        // types this deletes null, which does nothing.
        delete frame;
        EXPECT_EQ(IFrame::GetTypeName(c.type), c.name);
    }
    EXPECT_EQ(IFrame::GetTypeOfName("frame_sound"), IFrame::frame_sound);
    // Names are matched with their case. Any name that does not match gives frame_rect, which is
    // why "frame_bogus" reads as a rectangle frame above.
    EXPECT_EQ(IFrame::GetTypeOfName("Frame_Sound"), IFrame::frame_rect);
    EXPECT_EQ(IFrame::GetTypeOfName(""), IFrame::frame_rect);
}

TEST(AnimatedOnDeviceTest, FrameRectanglesOfAnySizeDrawWithoutHarm)
{
    gfxengine::CGfxRig rig;
    gfxengine::CImageFolder images;
    CAnimationUpdator::Delete();
    // The first ten columns get one colour and the rest another, so a single pixel can tell cell 0
    // from the other cells.
    auto* s = new CAnimatedSprite(Gfx::LoadImage(images.Png("cells.png", 40, 10, [](int x, int) {
        return x < 10 ? 0xffff0000u : 0xff00ff00u;
    })));
    s->SetPosition(100, 100);
    auto* animation = new CAnimation("odd");
    // The frames have length 0, so each pass moves on by one. The ordinary cell comes sixth, at
    // 1080, after each odd rectangle has been shown and drawn once; the loop has room for seven
    // passes.
    for (const CRect<int>& r : {CRect<int>(INT_MIN, INT_MAX, -7, INT_MAX), CRect<int>(0, 0, 0, 0),
                                CRect<int>(30, 0, 1000000, 1000000), CRect<int>(-5, -5, 20, 20),
                                CRect<int>(INT_MAX, INT_MAX, INT_MAX, INT_MAX), Cell(0)})
        animation->AddFrame(new CFrameRect(0, r));
    s->AddAnimation(animation);
    vosk::CScreenLayer* root = vosk::CScreenLayer::GetSingleton();
    root->SetScreenLayer(new vosk::CScreenLayerImmediateMode);
    s->SetParent(root);
    s->PlayAnimation("odd");
    for (uint32_t t = 1000; t < 1100; t += 16) {
        Manager().Update(t);
        rig.Frame([&] { root->Update(); });
        // Stops right after cell 0 was drawn, so the pixel read back below comes from that frame.
        if (CellShown(s) == 0)
            break;
    }
    ASSERT_EQ(CellShown(s), 0);
    // The point lies 5 pixels right of and below the sprite's position (100, 100), inside the 10 x
    // 10 cell.
    EXPECT_EQ(gfxengine::CGfxRig::At(rig.ReadBack(), 105, 105), 0xffff0000u);
    // There is no fixture here, so the test cleans up itself: the sprite first, while its parent
    // layer and the manager that may still list it exist.
    delete s;
    vosk::CScreenLayer::Delete();
    CAnimationUpdator::Delete();
}

}  // namespace
