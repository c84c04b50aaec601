// The tutorials on a fake clock: the event names, the runner factory, the page rules of the
// draw-a-box tutorial (events lost before the picture, turns put off to 3500 ms, the timed
// advance after 15000 ms, the fades' pace) and of generic tutorial files (reading, bad files
// and names, time-outs).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/ctutorials.h"
#include "scene_test_support.h"
#include "support/fake_clock.h"
#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace {

using pindle::CTutorialDrawABox;
using pindle::CTutorialGeneric;

TEST(TutorialEvents, NamesBothWays)
{
    // The position in this array is the event's number, so "event_draw_rope" is 5; reordering it
    // would change what the other tests expect of a trigger.
    const char* const names[] = {"event_draw_none",   "event_draw_object", "event_erase_object",
                                 "event_reset_level", "event_access_menu", "event_draw_rope",
                                 "event_draw_pin",    "event_ball_click_left", "event_ball_click_right"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(names[i], pindle::TutorialEventToString(i));
        EXPECT_EQ(i, pindle::TutorialEventFromString(names[i]));
    }
    for (int other : {-1, 9, 1000})
        EXPECT_EQ("", pindle::TutorialEventToString(other)) << other;
    // Names match exactly: a shortened name, other letter case or a trailing space all give 0, the
    // number "event_draw_none" also has.
    for (const char* other : {"", "event_draw", "EVENT_DRAW_OBJECT", "event_draw_object "})
        EXPECT_EQ(0, pindle::TutorialEventFromString(other)) << other;
}

// Type 0 makes the draw-a-box runner and type 1 the one that reads files; an unknown type gives
// null. The caller owns the runner, hence the unique_ptr.
TEST(TutorialEvents, RunnerFactory)
{
    std::unique_ptr<pindle::ITutorialRunner> box(pindle::CreateTutorialRunner(0));
    std::unique_ptr<pindle::ITutorialRunner> generic(pindle::CreateTutorialRunner(1));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(0, box->GetType());
    EXPECT_EQ(1, generic->GetType());
    EXPECT_NE(dynamic_cast<CTutorialDrawABox*>(box.get()), nullptr);
    EXPECT_NE(dynamic_cast<CTutorialGeneric*>(generic.get()), nullptr);
    for (int other : {-1, 2, 7})
        EXPECT_EQ(pindle::CreateTutorialRunner(other), nullptr) << other;
}

// Drives tutorial runners by hand: the fake clock moves, then the runner's Update reads it. The
// animations are not updated along with the runners, so a test that looks at fades must run those
// passes itself.
class TutorialTest : public ::testing::Test
{
protected:
    // The body runs before the members are destroyed, so the last animation pass still has its
    // clock and graphics, while the runners local to the test are already gone.
    ~TutorialTest() override
    {
        vosk::CAnimationUpdator::GetSingleton()->Update(clock.Now());
        vosk::CGlobalAppTimer::Delete();
    }

    // Frames of exactly 15 ms: each adds 15 ms to the page time.
    template <class Runner>
    void Steps(Runner& runner, int count)
    {
        // One Update for each 15 ms matters, because a longer frame also counts as a single step.
        for (int i = 0; i < count; ++i) {
            clock.Advance(15);
            runner.Update();
        }
    }
    // Steps until the page time shows ms (a multiple of 15) on the current page.
    template <class Runner>
    void StepTo(Runner& runner, int ms)
    {
        // A page turn sets the page time back to 0, so if the page turns on the way the loop goes
        // on counting on the new page.
        while (runner.GetPager().GetPageTime() < ms)
            Steps(runner, 1);
        // Fails when the page was already past ms or when ms is no multiple of 15. It leaves this
        // helper, not the calling test.
        ASSERT_EQ(ms, runner.GetPager().GetPageTime());
    }

    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // runner loads it.
    void WriteFile(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

    scenetest::CGameFiles files{"data/tutorials/text_draw_a_box.xml",      "data/tutorials/text_draw_a_box.png",
                                "data/tutorials/text_use_right_click.xml", "data/tutorials/text_use_right_click.png",
                                "data/tutorials/text_use_esc_to.xml",      "data/tutorials/text_use_esc_to.png",
                                "data/tutorials/text_use_spacebar_to.xml", "data/tutorials/text_use_spacebar_to.png"};
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{50000};
    logtest::CRecordedLog log;
};

TEST_F(TutorialTest, PageTimeCountsWholeStepsOf15)
{
    CTutorialDrawABox box;
    // These 14 ms are not lost: the single millisecond below completes the step, 14 + 1 = 15.
    clock.Advance(14);
    box.Update();
    EXPECT_EQ(0, box.GetPager().GetPageTime()) << "less than 15 ms is not a step";
    clock.Advance(1);
    box.Update();
    EXPECT_EQ(15, box.GetPager().GetPageTime());
    clock.Advance(100);
    box.Update();
    EXPECT_EQ(30, box.GetPager().GetPageTime()) << "a long frame still counts 15 ms";
}

TEST_F(TutorialTest, PictureAfter2000AndEventsBeforeItAreLost)
{
    CTutorialDrawABox box;
    // 1995 is the last multiple of 15 below 2000; the next step reaches 2010 and shows the
    // picture.
    StepTo(box, 1995);
    box.OnDrawObject(0);
    EXPECT_FALSE(box.GetPager().IsAdvancePending());
    EXPECT_EQ(box.GetPager().GetSprite(), nullptr) << "the picture waits for more than 2000 ms";
    Steps(box, 1);
    ASSERT_NE(box.GetPager().GetSprite(), nullptr);
    EXPECT_EQ("data/tutorials/text_draw_a_box.xml", box.GetPager().GetSprite()->GetFileName());
    // The fade in starts from transparent, and no animation pass has run since the picture was
    // made.
    EXPECT_EQ(0, box.GetPager().GetSprite()->GetAlpha());
    EXPECT_FALSE(box.GetPager().GetSprite()->GetUseCamera());
    // 6000 lies well past the 3500 ms at which a turn that was put off would have happened.
    StepTo(box, 6000);
    EXPECT_EQ(0, box.GetPage()) << "the lost event does not come back";
}

TEST_F(TutorialTest, AnEarlyEventTurnsThePageAt3500)
{
    CTutorialDrawABox box;
    // At 2505 the picture is already up, since 2010, so the event counts, but it is too early to
    // turn the page and the turn is kept pending.
    StepTo(box, 2505);
    box.OnDrawObject(3);
    EXPECT_TRUE(box.GetPager().IsAdvancePending());
    StepTo(box, 3495);
    EXPECT_EQ(0, box.GetPage());
    // 3495 + 15 = 3510 is the first step past 3500.
    Steps(box, 1);
    EXPECT_EQ(1, box.GetPage()) << "turned on the step past 3500 ms";
    // The new page starts from nothing: time 0, no picture and no pending turn carried over.
    EXPECT_EQ(0, box.GetPager().GetPageTime());
    EXPECT_EQ(box.GetPager().GetSprite(), nullptr);
    EXPECT_FALSE(box.GetPager().IsAdvancePending());
}

// Draw, erase, menu, reset: each page turns on its own event only; the menu page switches on
// the timed advance.
TEST_F(TutorialTest, DrawABoxSequence)
{
    CTutorialDrawABox box;
    // Wrong events first on each page: nothing happens.
    const auto draw = [](CTutorialDrawABox& b) { b.OnDrawObject(1); };
    const auto erase = [](CTutorialDrawABox& b) { b.OnEraseObject(); };
    const auto menu = [](CTutorialDrawABox& b) { b.OnAccessMenu(); };
    const auto reset = [](CTutorialDrawABox& b) { b.OnResetLevel(); };
    // An event's index here is the number of the page it turns, which lets the loop raise the
    // three wrong ones and then the right one.
    const std::vector<std::function<void(CTutorialDrawABox&)>> events = {draw, erase, menu, reset};
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(page, box.GetPage());
        // Past 3500 ms an event turns its page at once, so the page can be checked without another
        // step.
        StepTo(box, 3600);
        for (int other = 0; other < 4; ++other)
            if (other != page)
                events[static_cast<std::size_t>(other)](box);
        box.OnBallClickLeft();
        box.OnDrawRope();
        EXPECT_EQ(page, box.GetPage());
        // The timed advance is off on pages 0 to 2 and on from page 3.
        EXPECT_EQ(page >= 3, box.IsTimedAdvance());
        events[static_cast<std::size_t>(page)](box);
        EXPECT_EQ(page + 1, box.GetPage());
        // The page has just turned, so the flag is already on after the menu event of page 2.
        EXPECT_EQ(page >= 2, box.IsTimedAdvance());
    }
    EXPECT_TRUE(box.IsFinished());
}

TEST_F(TutorialTest, LastPageTurnsItselfAfter15000)
{
    CTutorialDrawABox box;
    for (int page = 0; page < 3; ++page) {
        StepTo(box, 3600);
        if (page == 0)
            box.OnDrawObject(0);
        else if (page == 1)
            box.OnEraseObject();
        else
            box.OnAccessMenu();
    }
    ASSERT_EQ(3, box.GetPage());
    // 15000 is exactly 1000 steps and is not enough yet; the step to 15015 turns the page.
    StepTo(box, 15000);
    EXPECT_EQ(3, box.GetPage());
    EXPECT_FALSE(box.IsFinished());
    Steps(box, 1);
    EXPECT_TRUE(box.IsFinished());
    // The page number ends one past the last page, 3 + 1 = 4.
    EXPECT_EQ(4, box.GetPage());
}

TEST_F(TutorialTest, FadesStepEvery2UpdatesForTheBoxAndEveryUpdateForFiles)
{
    WriteFile("data/tutorials/one.xml",
              "<TutorialGeneric><TutorialPage image_filename=\"data/tutorials/text_use_esc_to.xml\" /></TutorialGeneric>");
    // Both runners share this one animation updater, so the same passes show the difference in
    // their pace.
    vosk::CAnimationUpdator* animations = vosk::CAnimationUpdator::GetSingleton();
    CTutorialDrawABox box;
    CTutorialGeneric generic;
    generic.Load("data/tutorials/one.xml");
    // The runners take turns on one clock. The time one of them waits counts as a single 15 ms
    // step at its next update, so both still stand at 1995 before the shared frame.
    StepTo(box, 1995);
    StepTo(generic, 1995);
    // The fades start at the animations' last pass.
    const std::uint32_t start = clock.Now();
    // This pass sets the time the fades count from, so that the 700 and 1400 ms below are exact.
    animations->Update(start);
    clock.Advance(15);
    box.Update();
    generic.Update();
    ASSERT_NE(box.GetPager().GetSprite(), nullptr);
    ASSERT_NE(generic.GetPager().GetSprite(), nullptr);
    // Half way through the fade: the file's picture is near 127 of 255, while the box's picture
    // skips this pass and catches up on the second one.
    animations->Update(start + 700);
    EXPECT_EQ(0, box.GetPager().GetSprite()->GetAlpha()) << "the first of two updates";
    EXPECT_GT(generic.GetPager().GetSprite()->GetAlpha(), 100);
    EXPECT_LT(generic.GetPager().GetSprite()->GetAlpha(), 150);
    animations->Update(start + 1400);
    EXPECT_EQ(255, box.GetPager().GetSprite()->GetAlpha());
    EXPECT_EQ(255, generic.GetPager().GetSprite()->GetAlpha());
}

TEST_F(TutorialTest, GenericFileIsRead)
{
    WriteFile("data/tutorials/pages.xml",
              "<TutorialGeneric>\n"
              "  <TutorialPage image_filename=\"data/tutorials/a.xml\" event_trigger=\"event_draw_rope\" "
              "timeout=\"5000\" use_timeout=\"1\" />\n"
              "  <Note image_filename=\"data/tutorials/skipped.xml\" />\n"
              "  <TutorialPage image_filename=\"data/tutorials/b.xml\" event_trigger=\"event_fly\" />\n"
              "  <TutorialPage />\n"
              "</TutorialGeneric>\n");
    CTutorialGeneric generic;
    generic.Load("data/tutorials/pages.xml");
    // Of the four elements only the TutorialPage ones count; the Note between them is passed over
    // even though it has an image.
    ASSERT_EQ(3u, generic.GetPages().size());
    auto page = generic.GetPages().begin();
    EXPECT_EQ("data/tutorials/a.xml", page->image);
    EXPECT_EQ(5, page->trigger);
    EXPECT_EQ(5000u, page->timeout);
    EXPECT_TRUE(page->useTimeout);
    ++page;
    EXPECT_EQ("data/tutorials/b.xml", page->image);
    EXPECT_EQ(0, page->trigger) << "an unknown name is trigger 0";
    EXPECT_FALSE(page->useTimeout);
    ++page;
    // A page with no attributes is kept, with an empty image, trigger 0 and no timeout.
    EXPECT_EQ("", page->image);
    EXPECT_EQ(0, page->trigger);
    EXPECT_EQ(0u, page->timeout);
    EXPECT_FALSE(generic.IsFinished());
}

TEST_F(TutorialTest, BadFilesGiveAnEmptyTutorialFinishedAtItsFirstStep)
{
    WriteFile("data/tutorials/broken.xml", "<TutorialGeneric><TutorialPage");
    // One unsafe image path empties the whole tutorial, the good page before it included.
    WriteFile("data/tutorials/unsafe_page.xml",
              "<TutorialGeneric><TutorialPage image_filename=\"data/tutorials/a.xml\" />"
              "<TutorialPage image_filename=\"../outside.xml\" /></TutorialGeneric>");
    // The content is valid, so only the file's place outside the data folder can be the reason for
    // its refusal.
    WriteFile("outside.xml", "<TutorialGeneric><TutorialPage image_filename=\"data/tutorials/a.xml\" /></TutorialGeneric>");
    for (const char* file : {"data/tutorials/missing.xml", "data/tutorials/broken.xml", "data/tutorials/unsafe_page.xml",
                             "outside.xml", "data/../outside.xml", "/etc/hostname"}) {
        SCOPED_TRACE(file);
        // Cleared for each file, so that the line found below belongs to this load.
        log.listener.lines.clear();
        CTutorialGeneric generic;
        generic.Load(file);
        EXPECT_TRUE(generic.GetPages().empty());
        EXPECT_FALSE(log.listener.lines.empty()) << "one line says why";
        // Loading alone does not finish an empty tutorial; it takes the first full step, 14 + 1 =
        // 15 ms.
        clock.Advance(14);
        generic.Update();
        EXPECT_FALSE(generic.IsFinished());
        clock.Advance(1);
        generic.Update();
        EXPECT_TRUE(generic.IsFinished());
    }
}

TEST_F(TutorialTest, GenericTurnsByTriggerOrTimeout)
{
    WriteFile("data/tutorials/t.xml",
              "<TutorialGeneric>"
              "<TutorialPage image_filename=\"data/tutorials/text_draw_a_box.xml\" use_timeout=\"1\" timeout=\"0\" />"
              "<TutorialPage image_filename=\"data/tutorials/text_use_esc_to.xml\" event_trigger=\"event_access_menu\" />"
              "<TutorialPage image_filename=\"data/tutorials/text_draw_a_box.xml\" event_trigger=\"event_fly\" "
              "use_timeout=\"1\" timeout=\"5000\" />"
              "</TutorialGeneric>");
    CTutorialGeneric generic;
    generic.Load("data/tutorials/t.xml");
    // Timeout 0: asked for as the picture shows (2010 ms), put off to the step past 3500.
    StepTo(generic, 2010);
    EXPECT_TRUE(generic.GetPager().IsAdvancePending());
    StepTo(generic, 3495);
    // A turned page leaves the list, so its size is the number of pages left: 3, 2, 1 and then 0.
    EXPECT_EQ(3u, generic.GetPages().size());
    Steps(generic, 1);
    EXPECT_EQ(2u, generic.GetPages().size());
    // The trigger page: only its event turns it, and never by itself.
    StepTo(generic, 19995);
    // All event numbers but 4, "event_access_menu", which is this page's trigger.
    for (int other : {0, 1, 2, 3, 5, 6, 7, 8})
        generic.OnEvent(other);
    EXPECT_EQ(2u, generic.GetPages().size());
    generic.OnAccessMenu();
    EXPECT_EQ(1u, generic.GetPages().size());
    // An unknown event name: trigger 0, which no event raises; the timeout turns it.
    StepTo(generic, 4995);
    EXPECT_FALSE(generic.IsFinished());
    // 4995 + 15 = 5010 is the first step past the timeout of 5000, and already later than 3500, so
    // nothing is put off.
    Steps(generic, 1);
    EXPECT_TRUE(generic.IsFinished());
    EXPECT_TRUE(generic.GetPages().empty());
}

}  // namespace
