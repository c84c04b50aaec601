// The level map on a hand-driven clock with the game's pictures on the software device and a
// small map of its own (two levels and a landing point on island 1): stars heard with and
// without a counter, the player's list saved at once, two maps and their slots, Load at the
// level, off the map and twice, leaving through a level once the fade has run, and the
// documents written when the map ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "map_test_support.h"
#include "pindle_full/cballroller.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cislandselector.h"
#include "pindle_full/collectable.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cpindlelevelmap.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/cstarcounter.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/ipindlelevelcallback.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/ui/clevelmapwidget.h"
#include "pindle_full/ui/levelmapslots.h"
#include "support/fake_clock.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace {

namespace fs = std::filesystem;
using pindle::CPindleLevelMap;

// Ids run 0, 1, 2 in list order, so b.xml is both id 2 and index 2, which the ball checks below
// rely on. The boxes stand 200 apart in x, so a ball left at the origin or on another box cannot
// pass for one at (500, 100).
const char* const kMapData =
    "<MapData>"
    "<LevelEntry id=\"0\" type=\"1\" island_id=\"1\"><LevelFilename>land1</LevelFilename>"
    "<GfxPosition x=\"100\" y=\"100\" /></LevelEntry>"
    "<LevelEntry id=\"1\" type=\"0\" island_id=\"1\"><LevelFilename>data/levels/tutorial_draw_a_box.xml</LevelFilename>"
    "<GfxPosition x=\"300\" y=\"100\" /></LevelEntry>"
    "<LevelEntry id=\"2\" type=\"0\" island_id=\"1\"><LevelFilename>data/levels/b.xml</LevelFilename>"
    "<GfxPosition x=\"500\" y=\"100\" /></LevelEntry>"
    "<Connection id_first=\"0\" id_second=\"1\" /><Connection id_first=\"1\" id_second=\"2\" />"
    "</MapData>";

class CRecordingCallback : public pindle::IPindleLevelCallback
{
public:
    void OnLevelSelected(std::string levelFile) override { calls.push_back("level " + levelFile); }
    void OnSolutionSelected(std::string solutionFile, std::string levelFile) override
    {
        calls.push_back("solution " + solutionFile + " " + levelFile);
    }
    std::vector<std::string> calls;
};

class LevelMapTest : public maptest::MapFixture
{
protected:
    LevelMapTest() : MapFixture(kMapData, 3) {}

    // Changes the shared global options, so it has to run before a map is constructed: the tests
    // look for the counter right after construction.
    static void SetStarCounterOption(bool on)
    {
        pindle::CGlobalOptions::Create()->gameplay->showStarCounter = on;
    }

    // Asks the singleton anew on every call. After CPindleLevelList::Delete() this reaches the
    // fresh list, while a reference kept from before would dangle.
    static pindle::CStarManager& Stars() { return pindle::CPindleLevelList::GetSingleton()->GetStarManager(); }

    // Looks under the user's write path, not in the working directory. A plain
    // fs::exists("data/...") asks about the shipped side instead.
    static bool UserFileExists(const std::string& relative)
    {
        return fs::exists(vosk::GetUserDataWritePath(relative));
    }

    // Advances in whole steps of 17 ms, so the time asked for is rounded up: 200 becomes 12 steps
    // or 204 ms, and 1500 becomes 89 steps or 1513 ms.
    void Run(CPindleLevelMap& map, int ms)
    {
        for (int t = 0; t < ms; t += 17) {
            // The clock moves before the update, so that Update already sees the new time.
            clock.Advance(17);
            map.Update();
        }
    }

    // The map opened at level b, and a doodle drawn on its island by a left drag off the boxes.
    static void LoadAndDoodle(CPindleLevelMap& map)
    {
        // The level has to be set before Load, which uses it up.
        map.SetCurrentLevel("data/levels/b.xml");
        map.Load(false);
        CPindleLevelMap::CPindleLevelMapImpl* impl = map.GetImplementation();
        // A press carries no coordinates; it takes effect where the last move left the pointer, so
        // the move comes first.
        impl->OnMouseMove(900, 700);
        impl->OnMouseButtonDown(1);
        for (int i = 1; i <= 10; ++i)
            impl->OnMouseMove(900 - 10 * i, 700 - 5 * i);
        // Ten moves of (-10, -5) have brought the pen from (900, 700) to (800, 650). The release
        // ends the stroke and makes it a decoration.
        impl->OnMouseButtonUp(1);
    }
};

// Runs the same pickup, star 2 at (40, 50), through five situations. In the last row the two
// results part: the star is saved although there is no counter to add it to.
TEST_F(LevelMapTest, CollectedStarsAreRecordedWithOrWithoutACounterAndSavedAtOnce)
{
    struct Case
    {
        const char* name;
        bool counter;
        // Handed to SetPlayedLevel as it stands; in the first two rows it names no level, so there
        // is nothing to credit the star to.
        const char* played;
        bool wonBefore;
        bool recorded;  // the star is new in the player's list
        int counted;    // stars the map's counter adds
    };
    const Case cases[] = {
        {"playback", true, "?playback?", false, false, 0},
        {"empty", true, "", false, false, 0},
        {"won", true, "data/levels/b.xml", true, false, 0},
        {"new", true, "data/levels/b.xml", false, true, 1},
        {"counter off", false, "data/levels/b.xml", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the list in memory and its saved file have to go. Otherwise the star won in the
        // "new" row would be read back and the "counter off" row would start as already won.
        pindle::CPindleLevelList::Delete();
        fs::remove(vosk::GetUserDataWritePath("data/player_level_list.xml"));
        SetStarCounterOption(c.counter);
        // Setting a star does not save the list by itself: the "won" row still expects no file
        // afterwards.
        if (c.wonBefore)
            Stars().SetStar("data/levels/b.xml", 2);
        const int before = Stars().GetStarCount(false);
        {
            CPindleLevelMap map;
            // Constructing the map is enough to make it the listener for collected stars; no Load
            // is needed.
            EXPECT_EQ(pindle::GetCollectableListener(), &map);
            EXPECT_EQ(map.GetStarCounter() != nullptr, c.counter);
            map.SetPlayedLevel(c.played);
            const int shown = map.GetStarCounter() ? map.GetStarCounter()->GetStarCount() : 0;
            // Goes through the global slot, the same way a level in play reports a star, and not
            // through the map directly.
            pindle::GetCollectableListener()->OnCollected(2, 40.0f, 50.0f);
            EXPECT_EQ(Stars().GetStarCount(false), before + (c.recorded ? 1 : 0));
            EXPECT_EQ(UserFileExists("data/player_level_list.xml"), c.recorded);
            if (map.GetStarCounter()) {
                EXPECT_EQ(map.GetStarCounter()->GetStarCount(), shown + c.counted);
            } else {
                // Without a counter the question must still be answerable, and the answer is that
                // nothing is busy.
                EXPECT_FALSE(map.IsStarCounterBusy());
            }
        }
        // The map went out of scope just above, and its destructor has to empty the slot or the
        // next pickup would call a dead object.
        EXPECT_EQ(pindle::GetCollectableListener(), nullptr);
        if (c.recorded) {
            // The saved list holds the star: a fresh list reads it back.
            pindle::CPindleLevelList::Delete();
            EXPECT_TRUE(Stars().HasStar("data/levels/b.xml", 2));
        }
    }
}

TEST_F(LevelMapTest, TheMapReadsItsHintsAndSaysSoWhenTheyAreMissing)
{
    // Counts over the whole log so far. The log is not emptied between the two maps, so a second
    // map that reads its hints leaves the count at 1.
    const auto missing = [&] {
        int n = 0;
        for (const auto& line : log.listener.lines)
            n += line.first.find("Map hints not read: ") != std::string::npos &&
                 line.second == vosk::LOG_WARNING;
        return n;
    };
    fs::remove("data/tutorials/map_hints.xml");
    {
        CPindleLevelMap map;
        EXPECT_EQ(missing(), 1);
    }
    fs::create_directories("data/tutorials");
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the next map is constructed.
    std::ofstream("data/tutorials/map_hints.xml") << "<MapHints><MapHint level_filename=\"data/levels/b.xml\">"
                                                     "<TutorialPage image_filename=\"x\" /></MapHint></MapHints>";
    {
        CPindleLevelMap map;
        EXPECT_EQ(missing(), 1) << "read this time";
    }
}

// Tries both edges of the corner, which is x below 200 and y below 80. (199, 79) is still inside,
// while (200, 0) and (0, 80) are each just outside in one direction. State 2 is the one expected
// inside.
TEST_F(LevelMapTest, TheCounterShowsOnlyWhileThePointerIsInTheTopLeftCorner)
{
    CPindleLevelMap map;
    ASSERT_NE(map.GetStarCounter(), nullptr);
    map.OnMouseMove(199, 79);
    EXPECT_EQ(map.GetStarCounter()->GetState(), 2);
    map.OnMouseMove(200, 0);
    EXPECT_NE(map.GetStarCounter()->GetState(), 2);
    map.OnMouseMove(0, 0);
    EXPECT_EQ(map.GetStarCounter()->GetState(), 2);
    map.OnMouseMove(0, 80);
    EXPECT_NE(map.GetStarCounter()->GetState(), 2);
}

TEST_F(LevelMapTest, AMapsTeardownEmptiesOnlyTheSlotsThatHoldItsOwnObjects)
{
    // Held by pointers so that the older map can be ended while the newer one lives, which scopes
    // alone would do in the reverse order.
    auto first = std::make_unique<CPindleLevelMap>();
    first->Load(false);
    auto second = std::make_unique<CPindleLevelMap>();
    second->Load(false);
    ASSERT_NE(second->GetImplementation(), nullptr);
    // Slot 0 holds the counter of the loaded implementation and slot 1 the map's own. The second
    // map has taken over both slots and the listener from the first.
    pindle::CStarCounter* secondShown = second->GetImplementation()->GetStarCounter();
    EXPECT_EQ(pindle::GetMapStarCounter(0), secondShown);
    EXPECT_EQ(pindle::GetMapStarCounter(1), second->GetStarCounter());
    EXPECT_EQ(pindle::GetCollectableListener(), second.get());

    // Teardown has to compare before it clears: emptying the slots unconditionally here would cut
    // off the second map, which is still in use.
    first.reset();
    EXPECT_EQ(pindle::GetMapStarCounter(0), secondShown);
    EXPECT_EQ(pindle::GetMapStarCounter(1), second->GetStarCounter());
    EXPECT_EQ(pindle::GetCollectableListener(), second.get());

    second.reset();
    EXPECT_EQ(pindle::GetMapStarCounter(0), nullptr);
    EXPECT_EQ(pindle::GetMapStarCounter(1), nullptr);
    EXPECT_EQ(pindle::GetCollectableListener(), nullptr);
}

// Follows one map through four stages: a known level, no level given, a level that is not on the
// map, and unloaded. Later stages depend on what the earlier ones used up.
TEST_F(LevelMapTest, LoadOpensAtTheLevelOrOnIslandZeroAndASecondLoadAtTheDefault)
{
    CPindleLevelMap map;
    map.SetCurrentLevel("data/levels/b.xml");
    map.Load(false);
    ASSERT_NE(map.GetImplementation(), nullptr);
    // Load moves the level from the map into the implementation, so the map's own copy is empty
    // afterwards.
    EXPECT_TRUE(map.GetCurrentLevel().empty());
    EXPECT_EQ(map.GetImplementation()->GetCurrentLevel(), "data/levels/b.xml");
    EXPECT_EQ(map.GetImplementation()->GetLevels().size(), 3u);
    ASSERT_FALSE(map.GetImplementation()->GetBall().IsNull());
    // The ball and its picture stand on the level's box, not at the map's origin.
    const pindle::CBallRoller& ball = *map.GetImplementation()->GetBall();
    EXPECT_EQ(ball.GetCurrentLevel(), 2);
    EXPECT_FLOAT_EQ(ball.GetPosition().x, 500.0f);
    EXPECT_FLOAT_EQ(ball.GetPosition().y, 100.0f);
    ASSERT_FALSE(ball.GetBallSprite().IsNull());
    // The sprite's position is offset from the ball's by (28, 42): a ball at (500, 100) puts the
    // sprite near (472, 58), give or take 1 for rounding.
    EXPECT_NEAR(ball.GetBallSprite()->GetX() + 28, 500, 1);
    EXPECT_NEAR(ball.GetBallSprite()->GetY() + 42, 100, 1);
    EXPECT_EQ(map.GetImplementation()->GetIslandView()->GetIslandFilter(), 1);
    EXPECT_TRUE(fs::exists("temp/map_camerastuff.txt"));
    // The ball stands on the level's box.
    {
        const vosk::CSmartPtr<pindle::CBallRoller>& ball = map.GetImplementation()->GetBall();
        // The ball stores an index into the level list, not a file name, so the entry is looked up
        // and compared with the ball's place.
        const pindle::CLevelEntry& b = map.GetImplementation()->GetLevels()[std::size_t(ball->GetCurrentLevel())];
        EXPECT_EQ(b.LevelFilename, "data/levels/b.xml");
        EXPECT_EQ(ball->GetPosition().x, float(b.GfxPosition.x));
        EXPECT_EQ(ball->GetPosition().y, float(b.GfxPosition.y));
    }

    // The map's current level was used up: the second Load opens at the first tutorial.
    fs::remove("temp/map_camerastuff.txt");
    map.Load(false);
    EXPECT_EQ(map.GetImplementation()->GetCurrentLevel(), "data/levels/tutorial_draw_a_box.xml");
    EXPECT_FALSE(map.GetImplementation()->GetBall().IsNull());
    EXPECT_TRUE(fs::exists("temp/map_camerastuff.txt"));

    // Off the map: island 0, no ball; Update runs without one.
    map.SetCurrentLevel("data/levels/nowhere.xml");
    map.Load(true);
    EXPECT_TRUE(map.GetImplementation()->GetBall().IsNull());
    EXPECT_EQ(map.GetImplementation()->GetIslandView()->GetIslandFilter(), 0);
    Run(map, 200);

    // Unloading drops the implementation and empties its counter slot, but the map itself must
    // still accept updates.
    map.Unload();
    EXPECT_EQ(map.GetImplementation(), nullptr);
    EXPECT_EQ(pindle::GetMapStarCounter(0), nullptr);
    Run(map, 50);
}

TEST_F(LevelMapTest, AChosenLevelLeavesOnceMoreThan1400MsIntoTheFade)
{
    CRecordingCallback callback;
    CPindleLevelMap map;
    map.SetLevelCallback(&callback);
    map.SetCurrentLevel("data/levels/tutorial_draw_a_box.xml");
    map.Load(false);
    ASSERT_NE(map.GetImplementation(), nullptr);
    pindle::CLevelMapWidget* view = map.GetImplementation()->GetIslandView();
    // Starts the fade and records its start; the callback comes later, from the map's Update.
    view->PlayLevel("data/levels/b.xml");
    ASSERT_TRUE(view->IsClosing());
    const unsigned int start = view->GetClosingStart();
    // In steps of 17 ms, 1394 is still within the limit and 1411 is past it. The list is checked
    // before each step, so a callback that comes too early fails, and the loop ends right after
    // the first update beyond 1400.
    while (view->GetTime() - start <= 1400) {
        EXPECT_TRUE(callback.calls.empty());
        clock.Advance(17);
        map.Update();
    }
    ASSERT_EQ(callback.calls.size(), 1u);
    EXPECT_EQ(callback.calls[0], "level data/levels/b.xml");
    // Further updates after leaving must not report the level again.
    Run(map, 500);
    EXPECT_EQ(callback.calls.size(), 1u);
    map.Unload();

    // A solution: playback file first, then its level.
    map.SetCurrentLevel("data/levels/tutorial_draw_a_box.xml");
    map.Load(false);
    map.GetImplementation()->GetIslandView()->PlayLevelSolution("replays/b_s0.xml", "data/levels/b.xml");
    // The 1513 ms this really runs are past the 1400 of the fade. The callback still holds the
    // first visit's entry, hence two calls.
    Run(map, 1500);
    ASSERT_EQ(callback.calls.size(), 2u);
    EXPECT_EQ(callback.calls[1], "solution replays/b_s0.xml data/levels/b.xml");
}

TEST_F(LevelMapTest, MouseButtonsDrawEraseAndStepColoursOnTheIslandView)
{
    CPindleLevelMap map;
    map.SetCurrentLevel("data/levels/b.xml");
    map.Load(false);
    CPindleLevelMap::CPindleLevelMapImpl* impl = map.GetImplementation();
    ASSERT_NE(impl, nullptr);
    pindle::CLevelMapWidget* view = impl->GetIslandView();
    // Loading may bring decorations of its own, so the tests below compare with this count and not
    // with zero.
    const std::size_t decorations = view->GetDecorations().size();

    // A left drag off the boxes draws one doodle; the right button meanwhile is ignored.
    impl->OnMouseMove(900, 700);
    impl->OnMouseButtonDown(1);
    ASSERT_TRUE(impl->IsDrawing());
    impl->OnMouseButtonDown(4);
    EXPECT_FALSE(impl->IsErasing());
    for (int i = 1; i <= 10; ++i)
        impl->OnMouseMove(900 - 10 * i, 700 - 5 * i);
    impl->OnMouseButtonUp(1);
    EXPECT_FALSE(impl->IsDrawing());
    EXPECT_EQ(view->GetDecorations().size(), decorations + 1);

    // Input off: a press starts nothing.
    map.SetInputEnabled(false);
    impl->OnMouseButtonDown(1);
    EXPECT_FALSE(impl->IsDrawing());
    map.SetInputEnabled(true);

    // The right button erases and ends cleanly.
    impl->OnMouseMove(850, 680);
    impl->OnMouseButtonDown(4);
    EXPECT_TRUE(impl->IsErasing());
    impl->OnMouseMove(860, 675);
    impl->OnMouseButtonUp(4);
    EXPECT_FALSE(impl->IsErasing());

    // Colours: middle and wheel up forward, wheel down back.
    pindle::CColorCollection& colors = impl->GetColors();
    colors.Clear();
    colors.AddColor(pindle::CColorCollection::Color(10, 20, 30, 255));
    colors.AddColor(pindle::CColorCollection::Color(40, 50, 60, 255));
    colors.SetCurrentIndex(0);
    // With two colours every step lands on the other one: 0 to 1, then forward past the end to 0,
    // then back past the start to 1.
    impl->OnMouseButtonDown(2);
    EXPECT_EQ(colors.GetCurrentIndex(), 1);
    impl->OnMouseButtonDown(8);
    EXPECT_EQ(colors.GetCurrentIndex(), 0);
    impl->OnMouseButtonDown(16);
    EXPECT_EQ(colors.GetCurrentIndex(), 1);
    // Stepping also hands the colour to the drawing tool, here the second one, (40, 50, 60).
    EXPECT_EQ(impl->GetDrawingTool().GetColor().GetR(), 40);
    EXPECT_EQ(impl->GetDrawingTool().GetColor().GetB(), 60);

    // The pen's colour is the colour painted: a red pen leaves red pixels (a texel holds red
    // in its blue channel), a blue pen blue ones.
    const struct
    {
        pindle::CColorCollection::Color pen;
        bool red;
    } pens[] = {{pindle::CColorCollection::Color(240, 20, 10, 255), true},
                {pindle::CColorCollection::Color(10, 20, 240, 255), false}};
    for (const auto& pen : pens) {
        colors.Clear();
        colors.AddColor(pen.pen);
        colors.SetCurrentIndex(0);
        // With a single colour the step wraps round to index 0. It is made for its side effect,
        // which gives the drawing tool the new colour.
        impl->OnMouseButtonDown(2);
        const std::size_t before = view->GetDecorations().size();
        impl->OnMouseMove(700, 600);
        impl->OnMouseButtonDown(1);
        for (int i = 1; i <= 10; ++i)
            impl->OnMouseMove(700 - 10 * i, 600 - 5 * i);
        impl->OnMouseButtonUp(1);
        ASSERT_EQ(view->GetDecorations().size(), before + 1);
        vosk::IPixel* image = view->GetDecorations().back()->GetCurrentImage();
        ASSERT_NE(image, nullptr);
        const vosk::CPixelArray pixels = image->GetPixelData();
        int painted = 0, wrong = 0;
        for (int y = 0; y < pixels.GetHeight(); ++y)
            for (int x = 0; x < pixels.GetWidth(); ++x) {
                const vosk::CPixelColor texel = pixels.Get(x, y);
                // Texels the pen did not touch are transparent and say nothing about its colour.
                if (texel.a == 0)
                    continue;
                ++painted;
                const int red = texel.b, blue = texel.r;
                // The pen's main channel must be strictly greater, so a grey texel counts as wrong
                // for either pen.
                wrong += pen.red ? red <= blue : blue <= red;
            }
        // Without this an empty picture would pass, having no wrong texels either.
        EXPECT_GT(painted, 0);
        EXPECT_EQ(wrong, 0) << (pen.red ? "red pen" : "blue pen");
    }
}

TEST_F(LevelMapTest, TheEndOfTheMapWritesItsDrawingAndColoursAndAnUnloadedMapNothing)
{
    {
        // Constructed and destroyed without a Load, so there is no visit whose colours could be
        // written.
        CPindleLevelMap never;
    }
    EXPECT_FALSE(UserFileExists("data/map/map_colors.xml"));
    {
        CPindleLevelMap map;
        LoadAndDoodle(map);
    }
    EXPECT_TRUE(UserFileExists("data/map/map_colors.xml"));
    EXPECT_TRUE(UserFileExists("data/map/island01_drawing.xml"));
    EXPECT_FALSE(fs::exists("data/map/island01_drawing.xml"));  // the shipped side is untouched

    // Unload writes the changed documents of the visit already, while the map lives on.
    fs::remove(vosk::GetUserDataWritePath("data/map/island01_drawing.xml"));
    fs::remove(vosk::GetUserDataWritePath("data/map/map_colors.xml"));
    CPindleLevelMap map;
    LoadAndDoodle(map);
    // Drawing alone writes nothing; the document waits for Unload or the end of the map.
    EXPECT_FALSE(UserFileExists("data/map/island01_drawing.xml"));
    map.Unload();
    EXPECT_TRUE(UserFileExists("data/map/island01_drawing.xml"));
    EXPECT_TRUE(UserFileExists("data/map/map_colors.xml"));
}

TEST_F(LevelMapTest, ALandingPointNeverCallsBack)
{
    CRecordingCallback callback;
    CPindleLevelMap map;
    map.SetLevelCallback(&callback);
    map.SetCurrentLevel("data/levels/tutorial_draw_a_box.xml");
    map.Load(false);
    ASSERT_NE(map.GetImplementation(), nullptr);
    pindle::CLevelMapWidget* view = map.GetImplementation()->GetIslandView();
    // Box 0 is the landing point. Clicking it sets a marker as the target in place of a level
    // file, and the fade starts as it does for a level.
    view->OnLevelBoxClicked(0);
    EXPECT_EQ(view->GetTarget(), "?open_seamap?");
    // Far beyond the 1400 ms after which a level would have called back.
    Run(map, 4000);
    EXPECT_TRUE(view->IsClosing());
    EXPECT_TRUE(callback.calls.empty());
    // The callback is still connected, so the silence comes from the kind of target and not from a
    // lost pointer.
    EXPECT_EQ(map.GetImplementation()->GetLevelCallback(), &callback);
}

}  // namespace
