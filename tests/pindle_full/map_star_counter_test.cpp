// The map's star counter and map hints on a hand-driven clock, with sprites on the software
// device and the sound lines captured: showing and hiding (hover, reversed fades), the
// delayed count, bursts and star flights; hint choice, page timing and bad pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "level_play_test_support.h"
#include "paint_test_support.h"
#include "pindle_full/cmaphints.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/csimpleanimations.h"
#include "pindle_full/cstarcounter.h"
#include "support/fake_clock.h"
#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/sprite.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml.h"

namespace {

namespace fs = std::filesystem;
using pindle::CMapHints;
using pindle::CMapTutorial;
using pindle::CStarCounter;

// Compared as a whole line with what the audio spy recorded, so the spacing inside the brackets
// matters too.
const char* const kStarEffect = "PlayEffect( \"data/sfx/star_pick.wav\" )";

class MapCornerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(home.Root().empty());
        fs::create_directories("data/gfx/ui");
        // Copies the artwork the sprites need into the temporary folder. A file the game folder
        // does not have is skipped, where copy_file would throw.
        for (const char* file : {"ui/small_display_text.xml", "ui/small_display_star.xml", "ui/small_display_star.png",
                                 "big_star.xml", "big_star.png", "font_mirrel_green.ogf", "font_mirrel_green.png"})
            if (fs::exists(painttest::GameFolder() / "data/gfx" / file))
                fs::copy_file(painttest::GameFolder() / "data/gfx" / file, fs::path("data/gfx") / file);
        // A timer left over from an earlier test would have started on another clock. Deleting it
        // first lets the next call create one on this fixture's clock.
        vosk::CGlobalAppTimer::Delete();
        vosk::CGlobalAppTimer::GetSingleton();  // counts from the fake clock's start
    }
    // The timer goes here, while the fake clock is still alive; the fixture's members are
    // destroyed after TearDown.
    void TearDown() override
    {
        pindle::CPindleLevelList::Delete();
        vosk::CGlobalAppTimer::Delete();
    }

    // Frames of 17 ms for the time given.
    void Run(CStarCounter& counter, int ms)
    {
        // Time is rounded up to whole frames: 1100 ms takes 65 frames, which is 1105 ms. Checks
        // close to a limit have to allow for this.
        for (int t = 0; t < ms; t += 17) {
            clock.Advance(17);
            counter.Update();
        }
    }
    int LineCount() const { return int(log.listener.lines.size()); }

    // Destroyed in reverse: the log's recorder before the audio spy ends the log.
    testsupport::CTempHome home;
    // The clock starts at 50000 while a new counter's own time starts at 0, so a mix-up of the two
    // would show.
    testsupport::CFakeClock clock{50000};
    playtest::CAudioSpyScope audio;
    gfxengine::CGfxRig rig;
    logtest::CRecordedLog log;
};

// Making a counter loads nothing. The first refresh loads both sprites, invisible and drawn
// without the camera, so they do not follow the map's scrolling.
TEST_F(MapCornerTest, ANewCounterLoadsItsSpritesOnTheFirstRefreshAtAlphaZero)
{
    CStarCounter counter;
    EXPECT_EQ(counter.GetStarCount(), 0);
    EXPECT_TRUE(counter.GetTextSprite().IsNull());
    EXPECT_TRUE(counter.GetStarSprite().IsNull());
    counter.RefreshDisplay();
    for (const CStarCounter::SpriteHandle& sprite : {counter.GetTextSprite(), counter.GetStarSprite()}) {
        ASSERT_FALSE(sprite.IsNull());
        EXPECT_EQ(sprite->GetAlpha(), 0);
        EXPECT_FALSE(sprite->GetUseCamera());
    }
    EXPECT_EQ(counter.GetTextSprite()->GetText(), "") << "the counter's own time has not passed 0 yet";
    // One millisecond is enough for the text to be set, though the sprites have not faded in.
    clock.Advance(1);
    counter.RefreshDisplay();
    EXPECT_EQ(counter.GetTextSprite()->GetText(), "x 0");
    EXPECT_FALSE(counter.IsBusy());
    EXPECT_FALSE(counter.IsAnimating());
}

// The states seen here are 0 hidden, 1 shown for a set time and 2 shown by hovering. A collected
// star moves 2 to 1, after which leaving the corner has no effect.
TEST_F(MapCornerTest, HoverShowsAndHidesAndAStarTurnsItIntoAPlainShowing)
{
    CStarCounter counter;
    counter.ShowOnHover();
    EXPECT_EQ(counter.GetState(), 2);
    Run(counter, 1100);
    EXPECT_EQ(counter.GetStarSprite()->GetAlpha(), 255);
    counter.HideOnHover();
    EXPECT_EQ(counter.GetState(), 0);
    Run(counter, 1100);
    EXPECT_EQ(counter.GetStarSprite()->GetAlpha(), 0);

    counter.ShowOnHover();
    Run(counter, 500);
    // Read just before Show() with the clock standing still, so the hide time is exactly this plus
    // 5000.
    const std::uint32_t shownAt = counter.GetTime();
    counter.Show();  // a star collected while hovering
    EXPECT_EQ(counter.GetState(), 1);
    EXPECT_EQ(counter.GetHideAt(), shownAt + 5000);
    counter.HideOnHover();
    EXPECT_EQ(counter.GetState(), 1) << "leaving the corner hides only a hover showing";
    // 4950 ms takes 292 frames, 4964 ms, just short of the 5000. The 102 ms run below passes it.
    Run(counter, 4950);
    EXPECT_EQ(counter.GetState(), 1);
    Run(counter, 100);
    EXPECT_EQ(counter.GetState(), 0);
    // 0 stands for no hiding planned, as it does after ShowPermanently().
    EXPECT_EQ(counter.GetHideAt(), 0u);
}

TEST_F(MapCornerTest, ShowingDuringAFadeOutReversesIt)
{
    CStarCounter counter;
    counter.Show();
    Run(counter, 1100);
    counter.Hide();
    // 340 ms is exactly 20 frames and lands inside the fade-out, so the alpha is neither 0 nor
    // 255.
    Run(counter, 340);
    const unsigned char halfway = counter.GetStarSprite()->GetAlpha();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 255);
    // Show() must turn the running fade round in place. An added fade would raise this count and
    // work on the same sprite as the old one.
    const std::size_t running = counter.GetAnimations().GetCount();
    counter.Show();
    EXPECT_EQ(counter.GetAnimations().GetCount(), running) << "no new fade";
    // The fade is looked up by the sprite it works on.
    pindle::CSimpleUpdatable* fade = counter.GetAnimations().GetUpdatable(counter.GetStarSprite());
    EXPECT_TRUE(fade->IsReverse());
    Run(counter, 100);
    EXPECT_GT(counter.GetStarSprite()->GetAlpha(), halfway) << "fading in again";

    counter.ShowPermanently();
    // With no hide time set, the counter has no moment at which it would hide by itself.
    EXPECT_EQ(counter.GetHideAt(), 0u);
    EXPECT_EQ(counter.GetStarSprite()->GetDepth(), 1);
    EXPECT_EQ(counter.GetTextSprite()->GetDepth(), 1);
}

// The count goes up at once, but the text follows once the star has flown in and the burst begins.
TEST_F(MapCornerTest, ANewStarRaisesTheTextAfterItsFlight)
{
    CStarCounter counter;
    clock.Advance(100);
    counter.Show();
    counter.FlyInNewStar(500.0f, 400.0f);
    counter.AddStar();
    EXPECT_EQ(counter.GetStarCount(), 1);
    // The flight plays the effect and AddStar() adds no second one.
    EXPECT_EQ(audio.Lines(), (std::vector<std::string>{kStarEffect}));
    EXPECT_EQ(counter.GetBusyUntil(), counter.GetTime() + 1650);
    EXPECT_TRUE(counter.IsAnimating());
    EXPECT_TRUE(counter.IsBusy()) << "the big star flies";
    // Flight of 1000 ms (mover, resizer, fade), then the burst of 925 + 500 ms.
    std::vector<std::uint32_t> durations;
    for (const pindle::CSimpleUpdatable* entry : counter.GetAnimations().GetEntries())
        durations.push_back(entry->GetDuration());
    ASSERT_EQ(durations.size(), 8u);
    // The first two entries, skipped here, come from Show(). The next three are the flight. The
    // burst waits for the flight's 1000 ms less 75, so 925, and its parts last 925 + 500, 925 +
    // 400 and 925.
    EXPECT_EQ(std::vector<std::uint32_t>(durations.begin() + 2, durations.end()),
              (std::vector<std::uint32_t>{1000, 1000, 1000, 1425, 1325, 925}));
    // The share of the burst's whole time spent waiting, about 0.65. The filter uses it to tell
    // the wait from the burst itself.
    EXPECT_FLOAT_EQ(counter.GetBurstFilter().GetThreshold(), 925.0f / 1425.0f);

    // 1411 ms after the star was added the text is still the old one; at 1564 ms it has changed.
    // The last run reaches 1768 ms, past the busy time of 1650.
    Run(counter, 1400);
    EXPECT_EQ(counter.GetTextSprite()->GetText(), "x 0");
    Run(counter, 150);
    EXPECT_EQ(counter.GetTextSprite()->GetText(), "x 1");
    Run(counter, 200);
    EXPECT_FALSE(counter.IsAnimating());
    EXPECT_FALSE(counter.IsBusy()) << "the flight and the burst are over, the count shown";
}

TEST_F(MapCornerTest, OldStarsRiseAndBurstsWaitTheirLead)
{
    CStarCounter counter;
    // An old star has already been counted, so its flight adds three animations but no burst, and
    // the count stays 0.
    counter.FlyInOldStar(300.0f, 300.0f);
    EXPECT_EQ(audio.Lines(), (std::vector<std::string>{kStarEffect}));
    EXPECT_EQ(counter.GetBusyUntil(), counter.GetTime() + 1500);
    ASSERT_EQ(counter.GetAnimations().GetCount(), 3u);
    Run(counter, 1500);
    EXPECT_EQ(counter.GetStarCount(), 0);

    // A second counter, so the burst's animations are not mixed with those of the flight above.
    CStarCounter burst;
    burst.UpdateStarCount(true);
    // Lead 100 ms: 25 ms before the burst, of which only the last tenth fades in.
    std::vector<std::uint32_t> durations;
    for (const pindle::CSimpleUpdatable* entry : burst.GetAnimations().GetEntries())
        durations.push_back(entry->GetDuration());
    // The same sums as for a new star with a lead of 100: 100 - 75 = 25 ms of waiting, then 25 +
    // 500, 25 + 400 and 25.
    EXPECT_EQ(durations, (std::vector<std::uint32_t>{525, 425, 25}));
    EXPECT_FLOAT_EQ(burst.GetBurstFilter().GetThreshold(), 25.0f / 525.0f);
    // The first entry moves the big star, which is still invisible while it waits and already sits
    // at the counter's own star.
    const CStarCounter::SpriteHandle big = burst.GetAnimations().GetEntries().front()->GetSprite();
    EXPECT_EQ(big->GetAlpha(), 0);
    EXPECT_EQ(big->GetX(), burst.GetStarSprite()->GetX());
    // The one line is from the old star's flight at the top of the test.
    EXPECT_EQ(audio.Lines().size(), 1u) << "a burst is silent";
}

// Map hints.

std::string Page(const std::string& image, const std::string& event, int timeout, bool useTimeout)
{
    return "<TutorialPage image_filename=\"" + image + "\" event_trigger=\"" + event + "\" timeout=\"" +
           std::to_string(timeout) + "\" use_timeout=\"" + (useTimeout ? "1" : "0") + "\" allow_mouseovers=\"1\" />";
}

// Builds on the counter's fixture for its clock, artwork, log and graphics device. Being a member
// of the derived class, hints is destroyed before any of these.
class MapHintsTest : public MapCornerTest
{
protected:
    // Goes through a real file at the path Load() uses by default, so the tests cover loading as
    // well as parsing.
    void Load(const std::string& body)
    {
        fs::create_directories("data/tutorials");
        testsupport::CTempHome::WriteFile("data/tutorials/map_hints.xml", "<MapHints>" + body + "</MapHints>");
        ASSERT_TRUE(hints.Load());
    }
    // Steps of 15 ms until the tutorial's time on its page reaches the time (or 400 steps).
    void RunTo(std::uint32_t timeOnPage)
    {
        // Time moves in steps of 15, so the loop stops at the first multiple that reaches the
        // goal: 1000 ends at 1005. When a page closes its time starts again at 0, and the limit of
        // 400 steps, 6000 ms, keeps the loop from running forever.
        for (int i = 0; i < 400 && hints.GetTutorial()->GetTimeOnPage() < timeOnPage; ++i) {
            clock.Advance(15);
            hints.Update();
        }
    }
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            clock.Advance(15);
            hints.Update();
        }
    }
    CMapHints hints;
};

// Hints are tried in file order. Operator 2 needs both the level and the star amount, 1 needs
// either of them, and other values match nothing.
TEST_F(MapHintsTest, TheFirstMatchingHintPlays)
{
    Load("<MapHint level_filename=\"a.xml\" star_amount=\"3\" operator_and_or=\"2\">" + Page("and", "", 0, 0) +
         "</MapHint><MapHint level_filename=\"b.xml\" star_amount=\"5\" operator_and_or=\"1\">" +
         Page("or", "", 0, 0) + "</MapHint><MapHint level_filename=\"a.xml\" star_amount=\"3\" operator_and_or=\"1\">" +
         Page("second", "", 0, 0) + "</MapHint><MapHint level_filename=\"c.xml\">" + Page("no_operator", "", 0, 0) +
         "</MapHint><MapHint level_filename=\"d.xml\" star_amount=\"0\" operator_and_or=\"3\">" +
         Page("bad_operator", "", 0, 0) + "</MapHint><MapHint level_filename=\"e.xml\" operator_and_or=\"1\">" +
         Page("no_stars", "", 0, 0) + "</MapHint><Other />");
    ASSERT_EQ(hints.GetHints().size(), 6u);
    EXPECT_EQ(hints.GetHints()[3].operator_and_or, 0);
    // The file says 1 here, but without a star amount the reader resets the operator to 0.
    // Otherwise the default amount 0 would match any level at 0 stars.
    EXPECT_EQ(hints.GetHints()[5].operator_and_or, 0) << "no star amount: never matches";
    EXPECT_EQ(hints.GetHints()[5].star_amount, 0);
    struct SCase
    {
        const char* level;
        int stars;
        const char* page;  // "" none
    } cases[] = {
        {"a.xml", 3, "and"},   {"a.xml", 4, "second"}, {"x.xml", 3, "second"}, {"b.xml", 0, "or"},
        {"x.xml", 5, "or"},    {"x.xml", 4, ""},       {"c.xml", 0, ""},       {"d.xml", 0, ""},
        {"A.XML", 9, ""},      {"e.xml", 0, ""},
    };
    for (const SCase& c : cases) {
        // Needed before each case, because a case without a match would leave the tutorial of the
        // case before it running.
        hints.Clear();
        hints.ShowHintFor(c.level, c.stars);
        if (!*c.page) {
            EXPECT_EQ(hints.GetTutorial(), nullptr) << c.level << " " << c.stars;
            continue;
        }
        ASSERT_NE(hints.GetTutorial(), nullptr) << c.level << " " << c.stars;
        EXPECT_EQ(hints.GetTutorial()->GetHint().pages.front().image_filename, c.page) << c.level << " " << c.stars;
    }
    // No match leaves a running tutorial alone.
    hints.ShowHintFor("a.xml", 3);
    CMapTutorial* running = hints.GetTutorial();
    hints.ShowHintFor("x.xml", 4);
    EXPECT_EQ(hints.GetTutorial(), running);
}

TEST_F(MapHintsTest, PagesReadTheirEventsAndWriteTheSameKeys)
{
    Load("<MapHint level_filename=\"a.xml\" star_amount=\"1\" operator_and_or=\"2\">" +
         Page("p1", "event_click_on_boat", 10, true) + Page("p2", "event_select_island", 0, false) +
         Page("p3", "event_fly_away", 0, false) + "<TutorialPage image_filename=\"p4\" /></MapHint>");
    const pindle::CMapHint& hint = hints.GetHints().front();
    std::vector<int> events;
    for (const pindle::CMapTutorialPage& page : hint.pages)
        events.push_back(page.event_trigger);
    // The boat event reads as 2 and the island event as 1. An unknown name and a missing attribute
    // both read as 0.
    EXPECT_EQ(events, (std::vector<int>{2, 1, 0, 0}));
    EXPECT_TRUE(hint.pages.front().allow_mouseovers);
    EXPECT_EQ(hint.pages.front().timeout, 10u);

    // Goes through a node tree instead of a file, so a key that is written under one name and read
    // under another loses its value here.
    vosk::CXmlNode* node = vosk::XmlConvertFrom(hints, "MapHints");
    ASSERT_NE(node, nullptr);
    CMapHints again;
    vosk::XmlConvertTo(node, again);
    vosk::CXmlNode::FreeNode(node);
    ASSERT_EQ(again.GetHints().size(), 1u);
    EXPECT_EQ(again.GetHints().front().pages.size(), 4u);
    EXPECT_EQ(again.GetHints().front().pages.front().event_trigger, 2);
    EXPECT_EQ(again.GetHints().front().operator_and_or, 2);
    // A number with no event of its own gives an empty name.
    EXPECT_EQ(pindle::MapTutorialEventToString(5), "");
}

// A page waits 2000 ms before its picture appears and cannot close before 3500 ms. Its event is
// dropped during the wait, remembered until 3500, and acted on at once after that.
TEST_F(MapHintsTest, BoatEventsBeforeDuringAndAfterTheShortestShowing)
{
    const std::string page = Page("data/gfx/big_star.xml", "event_click_on_boat", 0, false);
    Load("<MapHint level_filename=\"a.xml\" star_amount=\"0\" operator_and_or=\"2\">" + page + page + page +
         "</MapHint>");
    hints.ShowHintFor("a.xml", 0);
    CMapTutorial* tutorial = hints.GetTutorial();
    ASSERT_NE(tutorial, nullptr);

    // At 1000 ms: no picture yet, the event is lost.
    RunTo(1000);
    hints.OnEvent(pindle::kMapEventClickOnBoat);
    EXPECT_FALSE(tutorial->IsCloseRequested());
    RunTo(2010);
    ASSERT_FALSE(tutorial->GetPagePicture().IsNull());
    // The picture is loaded at the first update past 2000 and its fade-in starts from 0.
    EXPECT_EQ(tutorial->GetPagePicture()->GetAlpha(), 0);
    EXPECT_FALSE(tutorial->GetPagePicture()->GetUseCamera());
    // At 3000 ms: closes at the first update past 3500.
    RunTo(3000);
    hints.OnEvent(pindle::kMapEventSelectIsland);
    EXPECT_FALSE(tutorial->IsCloseRequested()) << "another event";
    hints.OnEvent(pindle::kMapEventClickOnBoat);
    EXPECT_TRUE(tutorial->IsCloseRequested());
    // 3495 is 233 steps of 15, the last update before the limit. The next one comes at 3510,
    // closes the page and starts the following page at time 0 without a picture.
    RunTo(3495);
    EXPECT_EQ(tutorial->GetPagesLeft(), 3u);
    Step();
    EXPECT_EQ(tutorial->GetPagesLeft(), 2u);
    EXPECT_EQ(tutorial->GetTimeOnPage(), 0u);
    EXPECT_TRUE(tutorial->GetPagePicture().IsNull());

    // At 4000 ms: closes at once.
    RunTo(4000);
    hints.OnEvent(pindle::kMapEventClickOnBoat);
    // The page is gone straight after the event, with no update in between.
    EXPECT_EQ(tutorial->GetPagesLeft(), 1u);
    hints.Clear();
    EXPECT_EQ(hints.GetTutorial(), nullptr);
}

TEST_F(MapHintsTest, TimeOutsAndPagesThatNeverClose)
{
    Load("<MapHint level_filename=\"a.xml\" star_amount=\"0\" operator_and_or=\"1\">" +
         Page("data/gfx/big_star.xml", "event_none", 0, true) + Page("data/gfx/big_star.xml", "event_none", 0, false) +
         "</MapHint>");
    // The level name alone matches under operator 1, although 7 stars is not the hint's 0.
    hints.ShowHintFor("a.xml", 7);
    CMapTutorial* tutorial = hints.GetTutorial();
    RunTo(1995);
    Step();
    EXPECT_EQ(tutorial->GetTimeOnPage(), 2010u);
    // The request comes at 2010, but the page still stays until the first update past 3500, as
    // with an event.
    EXPECT_TRUE(tutorial->IsCloseRequested()) << "time-out 0 asks to close once shown";
    RunTo(3495);
    EXPECT_EQ(tutorial->GetPagesLeft(), 2u);
    Step();
    EXPECT_EQ(tutorial->GetPagesLeft(), 1u) << "faded out at 3510";

    // 2000 steps are 30 seconds of page time.
    for (int i = 0; i < 2000; ++i)
        Step();
    EXPECT_EQ(tutorial->GetPagesLeft(), 1u) << "no time-out, no event: never closes";
    EXPECT_FALSE(tutorial->GetPagePicture().IsNull());
}

TEST_F(MapHintsTest, BadPagesAndFilesLogOneLine)
{
    Load("<MapHint level_filename=\"a.xml\" star_amount=\"0\" operator_and_or=\"2\">" +
         Page("data/gfx/missing.xml", "event_none", 0, true) + Page("../outside.xml", "event_none", 0, true) +
         Page("data/gfx/big_star.xml", "event_none", 5000, true) + "</MapHint>");
    hints.ShowHintFor("a.xml", 0);
    CMapTutorial* tutorial = hints.GetTutorial();
    // Lines are counted as a difference, since loading may already have logged something.
    const int before = LineCount();
    // 133 steps reach 1995 ms, still inside the wait, so the missing picture has not been noticed.
    // The next step, at 2010, tries to load it and skips the page.
    Step(133);
    EXPECT_EQ(tutorial->GetPagesLeft(), 3u);
    Step();
    EXPECT_EQ(tutorial->GetPagesLeft(), 2u);
    EXPECT_LE(LineCount() - before, 2) << "the missing picture's line (and the loader's)";
    EXPECT_EQ(tutorial->GetTimeOnPage(), 0u);
    // The next page starts from 0 and waits its own 2000 ms, so it takes another 134 steps to
    // fail.
    Step(134);
    EXPECT_EQ(tutorial->GetPagesLeft(), 1u) << "an unsafe name is skipped too";
    Step(134);
    // Two failed pages do not stop the tutorial: the third one shows its picture as usual.
    EXPECT_FALSE(tutorial->GetPagePicture().IsNull());

    CMapHints none;
    const int beforeMissing = LineCount();
    EXPECT_FALSE(none.Load("data/tutorials/none.xml"));
    EXPECT_EQ(LineCount() - beforeMissing, 1);
    // With no hints loaded there is nothing to match, and the update and event calls below must
    // cope without a tutorial.
    none.ShowHintFor("a.xml", 0);
    EXPECT_EQ(none.GetTutorial(), nullptr);
    none.Update();
    none.OnEvent(2);
}

}  // namespace
