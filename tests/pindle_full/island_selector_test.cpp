// The sea view of the world map on a hand-driven clock, with the game's pictures on the
// software device and a map fixture of its own (four islands, two routes and a lead-out, a
// sea drawing): locks and texts from star amounts, the unlock animation, boat paths and boat
// trips, clicks while sailing and on locked islands, missing files, doodles; and the map's
// drawing tool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "paint_test_support.h"
#include "pindle_full/cislandselector.h"
#include "pindle_full/cmapdrawingtool.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/cxmlresourcemanager.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "support/fake_clock.h"
#include "task_spy.h"
#include "vosk/gfx/font.h"
#include "vosk/gfx/fontalign.h"
#include "vosk/gfx/spritecollection.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/input/mouse.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

namespace fs = std::filesystem;
using pindle::CIslandSelector;
using pindle::CSpriteHandle;
typedef CIslandSelector::Vec2f Vec2f;

// The task keeps the lines it is sent instead of acting on them, so a test can read what the
// selector asked of "Game". The list is reached through the class and not through an object, so it
// outlives a single task and has to be cleared between tests.
class CSeaGameSpy : public tasktest::CLineSpy<CSeaGameSpy>
{
public:
    CSeaGameSpy() : CLineSpy("Game") {}
};

// The star amounts 0, 4, 6 and 75 set what each test's star count opens: 0 stars open island 1, 4
// stars add island 2, 7 or 10 add island 3, and 71 still leave island 4 locked. Changing an amount
// shifts the expectations of nearly all the tests below. The lock and text positions are the same
// for the four islands, so one anchor formula serves them all.
const char* const kIslandData =
    "<IslandData>"
    "<IslandEntry island_id=\"1\" star_amount=\"0\"><ImageFile>data/gfx/ui/map_island_button_1.xml</ImageFile>"
    "<LockPosition x=\"75\" y=\"50\" /><TextPosition x=\"27\" y=\"74\" /></IslandEntry>"
    "<IslandEntry island_id=\"2\" star_amount=\"4\"><ImageFile>data/gfx/ui/map_island_button_2.xml</ImageFile>"
    "<LockPosition x=\"75\" y=\"50\" /><TextPosition x=\"27\" y=\"74\" /></IslandEntry>"
    "<IslandEntry island_id=\"3\" star_amount=\"6\"><ImageFile>data/gfx/ui/map_island_button_3.xml</ImageFile>"
    "<LockPosition x=\"75\" y=\"50\" /><TextPosition x=\"27\" y=\"74\" /></IslandEntry>"
    "<IslandEntry island_id=\"4\" star_amount=\"75\"><ImageFile>data/gfx/ui/map_island_button_4.xml</ImageFile>"
    "<LockPosition x=\"75\" y=\"50\" /><TextPosition x=\"27\" y=\"74\" /></IslandEntry>"
    "</IslandData>";

// Wraps a list of "x,y;" pairs as one drawing. The centre point stays at 0,0, and the boat path
// test expects exactly the numbers written here to come back, so the points can be read as map
// positions.
std::string Stroke(const std::string& points)
{
    return "<DrawData is_erasable=\"0\" version=\"1.3.1\"><Color a=\"255\" b=\"192\" g=\"120\" r=\"64\" />"
           "<BrushFile>data/gfx/pindle_brush.xml</BrushFile><CenterPoint x=\"0\" y=\"0\" />"
           "<Points><DrawData>" +
           points + "</DrawData></Points></DrawData>";
}

// Route 1-2 eastwards along y 600, 1-3 southwards, 2-3 stored as (3, 2), island 1's
// lead-out; none to 4.
const std::string kRoutes = "<SeaRoutesHandler>"
                            "<SeaRoute island1=\"1\" island2=\"2\">" + Stroke("200,600;400,600;600,600;800,600;") +
                            "</SeaRoute>"
                            "<SeaRoute island1=\"1\" island2=\"3\">" + Stroke("200,600;200,1000;") +
                            "</SeaRoute>"
                            "<SeaRoute island1=\"3\" island2=\"2\">" + Stroke("200,1000;800,600;") +
                            "</SeaRoute>"
                            "<SeaRoute island1=\"12\" island2=\"1\">" + Stroke("300,400;200,500;") +
                            "</SeaRoute></SeaRoutesHandler>";

// A single stroke, which is why the tests expect exactly one sea sprite before a doodle is added.
const std::string kSeaDrawing = "<DrawingData><MoveBy x=\"0\" y=\"0\" />" + Stroke("900,300;950,320;1000,300;") +
                                "</DrawingData>";

// A task started as "Game" for the scope (its lines start empty), with the kernel and console
// around it; it goes after the log's recorder.
struct CGameSpyScope
{
    // The kernel is deleted first so that the task starts in a fresh one, whatever an earlier test
    // left behind. The lines are cleared last, because the list is shared by the whole class and
    // would otherwise still hold the lines of the test before.
    CGameSpyScope()
    {
        vosk::CKernel::Delete();
        vosk::CTaskFactory::GetSingleton()->GetMakers().Register<CSeaGameSpy>("sea_view_game_spy");
        EXPECT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("sea_view_game_spy", "Game", 10, nullptr));
        CSeaGameSpy::Lines().clear();
    }
    // The task goes before the kernel that started it, and the application factory goes last.
    // Tests that need no "Game" still pass through here, since the scope is a member of the
    // fixture.
    ~CGameSpyScope()
    {
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game");
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
    }
    // A copy would delete the task and the kernel a second time when it goes out of scope.
    CGameSpyScope(const CGameSpyScope&) = delete;
    CGameSpyScope& operator=(const CGameSpyScope&) = delete;
};

class SeaViewTest : public ::testing::Test
{
protected:
    // The pictures are linked from the game's own data, while the map files are written fresh for
    // each test, so a test may remove or overwrite them without touching the game's. "data/map" is
    // created before the link because that also creates "data", where the link is placed.
    void SetUp() override
    {
        // A fatal failure here stops the set-up and skips the test body, so no relative path is
        // written to when there is no temporary home.
        ASSERT_FALSE(home.Root().empty());
        fs::create_directories("data/map");
        fs::create_directory_symlink(fs::path(PINDLE_TEST_DATA_DIR) / "../../game/data/gfx", "data/gfx");
        testsupport::CTempHome::WriteFile("data/map/island_data.xml", kIslandData);
        testsupport::CTempHome::WriteFile("data/map/sea_routes.xml", kRoutes);
        testsupport::CTempHome::WriteFile("data/map/sea_drawing.xml", kSeaDrawing);
        // The timer is a singleton that may survive from an earlier test. It is made anew here,
        // after the clock member has been built, so its time starts from this test's clock.
        vosk::CGlobalAppTimer::Delete();
        vosk::CGlobalAppTimer::GetSingleton();
        // A fixed seed makes whatever draws on the random numbers repeat from run to run.
        painttest::Seed(3);
    }
    // This runs before the members are destroyed, so the global state is released while the
    // graphics rig and the clock still exist. The drawers are stopped first and the fake threads
    // are then given a turn, before slow drawing is switched off. The boat sprite is a global
    // handle and is emptied so that it does not keep a picture beyond the rig.
    void TearDown() override
    {
        pindle::StopAllSlowDrawers();
        vosk::UpdateFakeThreads(0);
        pindle::SetSlowDrawing(false);
        pindle::MapBoatSprite() = CSpriteHandle();
        pindle::CPindleLevelList::Delete();
        pindle::CGlobalOptions::Destroy();
        vosk::CGlobalAppTimer::Delete();
    }

    // The player's star count (won stars) and the count the map showed last.
    static void SetStars(int stars, int lastShown)
    {
        // The stars are made by setting that many different star numbers on one level file, so 4
        // gives the numbers 0 to 3. They count for the total that opens islands; the islands' own
        // counts depend on level entries, which most tests do not set. The last shown count
        // decides which open islands are new.
        pindle::CStarManager& manager = pindle::CPindleLevelList::GetSingleton()->GetStarManager();
        manager.ClearStars();
        for (int i = 0; i < stars; ++i)
            manager.SetStar("data/levels/a.xml", i);
        manager.SetLastShownStarCount(lastShown);
    }

    // The selector over the fixture, built with the managers.
    void Build(CIslandSelector& selector, bool showNewIsland)
    {
        // The managers go in before the load, because the load fetches the sea drawing through
        // them: the doodle test finds the same document in the manager afterwards.
        selector.SetResourceManagers(&xml, &drawings);
        selector.LoadIslandData("data/map/island_data.xml", showNewIsland);
    }

    // Frames of 17 ms.
    void Run(CIslandSelector& selector, int ms)
    {
        // The time is rounded up to whole frames: 17 ms is one frame, 220 ms become 13 frames or
        // 221 ms, and 1700 ms are exactly 100 frames. Keep this in mind when moving a time close
        // to one of the limits the tests check.
        for (int t = 0; t < ms; t += 17) {
            clock.Advance(17);
            selector.Update();
        }
    }

    static int IndexOf(const CIslandSelector& selector, int id)
    {
        // The result is the position in the island list, which is also the number that
        // OnIslandButton takes and that a button carries as its id. It is not the island's own
        // number: island 2 stands at position 1. An unknown island gives -1.
        for (std::size_t i = 0; i < selector.GetIslands().size(); ++i)
            if (selector.GetIslands()[i].island_id == id)
                return int(i);
        return -1;
    }

    // The sprites of an island's button whose file name ends in the text.
    static std::vector<CSpriteHandle> ButtonSprites(CIslandSelector& selector, int index, const std::string& ending)
    {
        // A button is found by its id and not by its place among the widgets, because an island
        // without a picture has no button and the two would then differ. Its parts are the entries
        // of a sprite collection. Comparing the end of the file name ignores the folder and still
        // keeps "map_star_lock.xml" apart from "map_star_lock_open.xml".
        std::vector<CSpriteHandle> found;
        for (pindle::CCheapWidget* widget : selector.GetIslandButtons().GetWidgets()) {
            if (widget->GetId() != index)
                continue;
            auto* collection = dynamic_cast<vosk::CSpriteCollection*>(widget->GetSprite().Get());
            if (!collection)
                continue;
            for (const auto& entry : collection->GetEntries()) {
                const std::string name = entry.sprite->GetFileName();
                if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                    found.push_back(entry.sprite);
            }
        }
        return found;
    }

    static Vec2f ShownCentre(const vosk::CSprite& sprite)
    {
        // The rectangle's size is taken before scaling, so it is multiplied by the scale here. A
        // sprite at x 100 that is 60 wide with a scale of 2 has its centre at 100 + 60 * 2 * 0.5 =
        // 160.
        return Vec2f(float(sprite.GetX()) + float(sprite.GetRect().w) * sprite.GetScaleX() * 0.5f,
                     float(sprite.GetY()) + float(sprite.GetRect().h) * sprite.GetScaleY() * 0.5f);
    }

    const std::vector<std::string>& GameLines() const { return CSeaGameSpy::Lines(); }

    // The order of these members matters, as they are built from top to bottom and destroyed in
    // reverse. The home comes first because the others may use its files, and it is removed last.
    // The resource managers go before the rig and the clock they work with.
    testsupport::CTempHome home;
    testsupport::CFakeClock clock{50000};
    CGameSpyScope game;
    gfxengine::CGfxRig rig;
    logtest::CRecordedLog log;
    pindle::CXmlResourceManager xml;
    pindle::CPindleDrawingResourceManager drawings;
};

// An open island's count is the stars won on its levels out of the stars they hold, as the
// map's level entries count them (StarAmount): stars of other islands, stars a level does not
// hold, entries without a level and the landing point do not count. Every star of Pebble Isle
// won reads "n / n", not the old completed levels out of twice the levels.
TEST_F(SeaViewTest, AnOpenIslandCountsTheStarsWonOutOfTheStarsItsLevelsHold)
{
    // Type 1 marks an island's landing point and type 0 a level, as the entries below use them.
    auto entry = [](int island, int type, const std::string& file, int stars) {
        pindle::CLevelEntry e;
        e.island_id = island;
        e.type = type;
        e.LevelFilename = file;
        e.StarAmount = stars;
        return e;
    };
    // Island 1 holds 1 + 3 = 4 stars from a and b. Its landing point adds none, and the entry with
    // 2 stars but no file is left out. Island 2 holds the 2 stars of c.
    const std::vector<pindle::CLevelEntry> entries = {
        entry(1, 1, "", 0), entry(1, 0, "data/levels/a.xml", 1), entry(1, 0, "data/levels/b.xml", 3),
        entry(2, 0, "data/levels/c.xml", 2), entry(1, 0, "", 2)};
    struct SCase
    {
        const char* name;
        // Each pair is a level file and a star number counted from 0. Level b holds three stars,
        // numbers 0 to 2, so number 3 in the last case lies beyond them and adds nothing.
        std::vector<std::pair<std::string, int>> won;
        const char* island1;
        const char* island2;
    };
    const SCase cases[] = {
        {"nothing won", {}, "0 / 4", "0 / 2"},
        {"one star of each of a and b", {{"data/levels/a.xml", 0}, {"data/levels/b.xml", 2}}, "2 / 4", "0 / 2"},
        {"every star of island 1", {{"data/levels/a.xml", 0}, {"data/levels/b.xml", 0}, {"data/levels/b.xml", 1},
                                    {"data/levels/b.xml", 2}}, "4 / 4", "0 / 2"},
        {"a star b does not hold, and one of island 2",
         {{"data/levels/b.xml", 3}, {"data/levels/c.xml", 1}}, "0 / 4", "1 / 2"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The star manager belongs to a singleton that lives through all the cases, so without
        // clearing it the stars of one case would add to the next.
        pindle::CStarManager& manager = pindle::CPindleLevelList::GetSingleton()->GetStarManager();
        manager.ClearStars();
        for (const auto& [file, star] : c.won)
            manager.SetStar(file, star);
        // Island 2 open too, whatever was won.
        for (int i = 0; i < 4; ++i)
            manager.SetStar("data/levels/elsewhere.xml", i);
        // The four stars on a file that no entry names reach island 2's amount of 4 without
        // changing either island's count. Setting the last shown count to the present total keeps
        // island 2 from being new.
        manager.SetLastShownStarCount(manager.GetStarCount(false));
        CIslandSelector selector;
        selector.SetLevelEntries(entries);
        Build(selector, false);
        // The expected pair is read from the text itself: atoi stops at the blank, so "2 / 4"
        // gives 2, and skipping four characters gives 4. This holds just while the first number
        // has a single digit.
        EXPECT_EQ(selector.CountIslandStars(1), std::make_pair(std::atoi(c.island1), std::atoi(c.island1 + 4)));
        for (int id : {1, 2}) {
            const std::vector<CSpriteHandle> counts = ButtonSprites(selector, IndexOf(selector, id), "island_x_of_x_text.xml");
            ASSERT_EQ(counts.size(), 1u) << "island " << id;
            EXPECT_EQ(counts[0]->GetText(), id == 1 ? c.island1 : c.island2);
        }
    }
}

TEST_F(SeaViewTest, LocksTextsAndNewIslandsFollowTheStarCount)
{
    struct SCase
    {
        const char* name;
        int stars, lastShown;
        bool showNew;
        // An island is "new" when its amount lies above the last shown count and not above the
        // present one. With 7 stars now and 3 shown before, the amounts 4 and 6 both qualify.
        // Island 1 needs 0 stars, which is not above a last count of 0, so it is open from the
        // start without being new.
        std::vector<const char*> look;  // per island: "open", "locked", "new"
        bool hasNewlyOpened;            // whatever the build was asked to show
    };
    const SCase cases[] = {
        {"no stars: island 1 open, not new", 0, 0, true, {"open", "locked", "locked", "locked"}, false},
        {"a star amount equal to the count opens", 4, 4, true, {"open", "open", "locked", "locked"}, false},
        {"won since the last showing: new", 4, 0, true, {"open", "new", "locked", "locked"}, true},
        {"won, but not asked to show it", 4, 0, false, {"open", "open", "locked", "locked"}, true},
        {"two won at once", 7, 3, true, {"open", "new", "new", "locked"}, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetStars(c.stars, c.lastShown);
        CIslandSelector selector;
        Build(selector, c.showNew);
        ASSERT_EQ(selector.GetIslands().size(), 4u);
        ASSERT_EQ(selector.GetIslandButtons().GetWidgets().size(), 4u);
        bool anyNew = false;
        for (int i = 0; i < 4; ++i) {
            const std::string look = c.look[std::size_t(i)];
            // Positions count from 0 while the picture files count from 1, so position 0 is
            // checked against map_island_button_1.
            const std::vector<CSpriteHandle> pictures = ButtonSprites(selector, i, "map_island_button_" + std::to_string(i + 1) + ".xml");
            ASSERT_EQ(pictures.size(), 1u);
            const vosk::CSprite& picture = *pictures[0];
            EXPECT_NEAR(float(picture.GetRect().w) * picture.GetScaleX(), 150 * pindle::kMapStretch, 1.0f);
            EXPECT_EQ(picture.GetZ(), 59);
            // The selector has been built but not shown, so its pictures are already in place and
            // fully transparent until Show fades them in.
            EXPECT_EQ(picture.GetAlpha(), 0) << "hidden";
            const std::vector<CSpriteHandle> locks = ButtonSprites(selector, i, "map_star_lock.xml");
            const std::vector<CSpriteHandle> openLocks = ButtonSprites(selector, i, "map_star_lock_open.xml");
            const std::vector<CSpriteHandle> names = ButtonSprites(selector, i, "island_text_" + std::to_string(i + 1) + ".xml");
            EXPECT_EQ(locks.size(), look == "locked" ? 1u : 0u);
            EXPECT_EQ(openLocks.size(), look == "new" ? 1u : 0u);
            EXPECT_EQ(names.size(), look == "locked" ? 0u : 1u);
            if (look == "locked") {
                // The lock is centred on the anchor: the picture's corner plus the stretched
                // LockPosition.
                const Vec2f anchor = Vec2f(float(picture.GetX()), float(picture.GetY())) + Vec2f(75, 50) * pindle::kMapStretch;
                const Vec2f centre = ShownCentre(*locks[0]);
                EXPECT_NEAR(centre.x, anchor.x, 1.5f);
                EXPECT_NEAR(centre.y, anchor.y, 1.5f);
                EXPECT_EQ(locks[0]->GetZ(), 58);
                const std::vector<CSpriteHandle> amounts = ButtonSprites(selector, i, "map_icon_text.xml");
                ASSERT_EQ(amounts.size(), 1u);
                // A locked island shows the star amount it needs in place of its name and count.
                EXPECT_EQ(amounts[0]->GetText(), std::to_string(selector.GetIslands()[std::size_t(i)].star_amount));
                // The position is rounded down before it becomes a whole number. A plain
                // conversion would cut towards zero and be one pixel off for an anchor that puts
                // the text at a negative position.
                EXPECT_EQ(amounts[0]->GetX(), int(std::floor(anchor.x - 92.30769f)));
            }
            if (look == "open") {
                // The count stands under the name, centred as the name stands in its picture.
                const std::vector<CSpriteHandle> counts = ButtonSprites(selector, i, "island_x_of_x_text.xml");
                ASSERT_EQ(counts.size(), 1u);
                const vosk::CSprite& name = *names[0];
                const vosk::CSprite& count = *counts[0];
                EXPECT_NE(count.GetText().find(" / "), std::string::npos) << count.GetText();
                EXPECT_NEAR(ShownCentre(count).x, ShownCentre(name).x, 1.5f);
                // The count's box is as wide as the name's, so equal centres place the two boxes
                // exactly under each other. The text must then also be centred within its box,
                // which is what the font's alignment is checked for below.
                EXPECT_NEAR(float(count.GetRect().w) * count.GetScaleX(), float(name.GetRect().w) * name.GetScaleX(), 2.0f);
                const auto* text = dynamic_cast<const vosk::CTextSprite*>(&count);
                ASSERT_TRUE(text && text->GetFont() && text->GetFont()->GetAlignment());
                EXPECT_EQ(vosk::FontAlignTypeToName(text->GetFont()->GetAlignment()->GetType()), "center");
            }
            if (look == "new") {
                anyNew = true;
                for (const CSpriteHandle& text : selector.GetNewIslandTexts())
                    EXPECT_EQ(text->GetAlpha(), 0);
            }
        }
        // The two flags differ in the fourth case: the stars have opened island 2 since the last
        // showing, but the build was not asked to show it, so no animation runs although the
        // island is reported as newly opened.
        EXPECT_EQ(selector.IsUnlockRunning(), anyNew);
        EXPECT_EQ(selector.HasNewlyOpenedIsland(), c.hasNewlyOpened);
    }
}

TEST_F(SeaViewTest, TheUnlockAnimationHoldsGrowsRisesAndFadesAndTheNewTextsWaitForTheNextShow)
{
    SetStars(4, 0);
    CIslandSelector selector;
    std::vector<Vec2f> aims;
    // The aim is set before the build because the build itself calls it: one position has arrived
    // as soon as Build returns. That position is kept to measure how far the lock rises.
    selector.SetCameraAim([&](const Vec2f& p) { aims.push_back(p); });
    Build(selector, true);
    ASSERT_EQ(aims.size(), 1u) << "the camera looks at the opened lock";
    const std::vector<CSpriteHandle> locks = ButtonSprites(selector, 1, "map_star_lock_open.xml");
    ASSERT_EQ(locks.size(), 1u);
    const CSpriteHandle lock = locks[0];
    // The size on the screen is noted before the animation starts, as the later checks are
    // relative to it.
    const Vec2f size0(float(lock->GetRect().w) * lock->GetScaleX(), float(lock->GetRect().h) * lock->GetScaleY());
    EXPECT_EQ(selector.GetHoldTime(), 250);

    // ShowSeaMapForUnlockedIsland's part: shown at once, island 2 chosen later.
    selector.Show(1);
    selector.SetPendingIsland(2);
    ASSERT_NE(selector.GetMouseController(), nullptr);
    EXPECT_FALSE(selector.GetMouseController()->IsEnabled()) << "no clicks while the lock opens";

    // This makes 221 ms, still within the hold of 250 ms. Show was given 1 ms, so the fade in is
    // over and the full alpha belongs to the lock alone.
    Run(selector, 220);
    EXPECT_EQ(lock->GetAlpha(), 255) << "the hold";
    EXPECT_EQ(selector.GetChosenIsland(), -1);
    // The time is now 221 + 1700 = 1921 ms. The lock has finished growing and rising, but the
    // pending island is due 1850 ms after the hold, at 2100 ms, and so has not been chosen.
    Run(selector, 1700);
    EXPECT_EQ(lock->GetAlpha(), 0);
    const Vec2f size1(float(lock->GetRect().w) * lock->GetScaleX(), float(lock->GetRect().h) * lock->GetScaleY());
    EXPECT_NEAR(size1.x, 2.5f * size0.x, 2.0f);
    EXPECT_NEAR(size1.y, 2.5f * size0.y, 2.0f);
    EXPECT_NEAR(ShownCentre(*lock).y, aims[0].y - 750.0f, 2.0f);
    EXPECT_EQ(selector.GetChosenIsland(), -1) << "1850 ms count from the end of the hold";
    for (const CSpriteHandle& text : selector.GetNewIslandTexts())
        EXPECT_EQ(text->GetAlpha(), 0) << "held back at this Show";
    // Another 18 frames bring the time to 2227 ms, past the 2100 ms at which the pending island
    // becomes the chosen one. The sea hides itself at that point and the pending island is
    // cleared, so that it is not chosen again.
    Run(selector, 300);
    EXPECT_EQ(selector.GetChosenIsland(), 2);
    EXPECT_TRUE(selector.IsHidden());
    EXPECT_EQ(selector.GetPendingIsland(), -1);

    // The owner takes the choice and switches the mouse on; the next showing brings the texts.
    selector.ResetChosenIsland();
    selector.ClearUnlockRunning();
    // The sea began to hide when the island was chosen, and this gives the fade time to end before
    // the next Show. The showing of 300 ms then has 408 ms to finish.
    Run(selector, 1600);
    selector.Show(300);
    Run(selector, 400);
    ASSERT_EQ(selector.GetNewIslandTexts().size(), 2u);
    for (const CSpriteHandle& text : selector.GetNewIslandTexts())
        EXPECT_EQ(text->GetAlpha(), 255);
    EXPECT_TRUE(selector.GetMouseController()->IsEnabled());
}

TEST_F(SeaViewTest, BoatPathsJoinTheLeadOutAndTheRouteInTravelOrder)
{
    // Ten stars open islands 1 to 3 and leave 4 locked. With the last shown count equal to them,
    // nothing is new and no unlock animation holds back the mouse.
    SetStars(10, 10);
    CIslandSelector selector;
    Build(selector, false);
    const std::vector<Vec2f> leadOut = {{300, 400}, {200, 500}};
    const std::vector<Vec2f> oneToTwo = {{200, 600}, {400, 600}, {600, 600}, {800, 600}};

    selector.DrawRoutesFrom(1, false);
    EXPECT_EQ(selector.GetBoatPath(1, 2), oneToTwo);
    // The fixture lists this route from island 3 to island 2, so the points have to be turned
    // round for a boat going from 2 to 3.
    EXPECT_EQ(selector.GetBoatPath(2, 3), (std::vector<Vec2f>{{800, 600}, {200, 1000}})) << "stored as (3, 2)";
    EXPECT_TRUE(selector.GetBoatPath(1, 4).empty()) << "no route";

    // Asking for the lead-out changes the paths that start at island 1: its two points come before
    // the four of the route to 2. For island 4, which has no route, the lead-out is what remains.
    selector.DrawRoutesFrom(1, true);
    std::vector<Vec2f> both = leadOut;
    both.insert(both.end(), oneToTwo.begin(), oneToTwo.end());
    EXPECT_EQ(selector.GetBoatPath(1, 2), both);
    EXPECT_EQ(selector.GetBoatPath(1, 4), leadOut);
    EXPECT_EQ(selector.GetRoutesIsland(), 1);
    // Drawing 1 is the lead-out and drawing 0 holds the routes to the other islands. The two
    // seconds between their start times let the lead-out appear first.
    EXPECT_EQ(selector.GetRouteDrawing(0).startTime, selector.GetTime() + 2050);
    EXPECT_EQ(selector.GetRouteDrawing(1).startTime, selector.GetTime() + 50);
    EXPECT_EQ(selector.GetRouteDrawing(0).drawing->drawings.size(), 2u) << "to 2 and 3; none to 4";

    // Planning takes the path as it stands, lead-out included, and sets the index to its first
    // point.
    selector.PlanBoatRoute(2);
    EXPECT_EQ(selector.GetBoatPathPoints(), both);
    EXPECT_EQ(selector.GetPathIndex(), 0u);
}

TEST_F(SeaViewTest, RouteDrawingsAppearInTurnAndKeepTheRoutesAtMapSize)
{
    SetStars(10, 10);
    // With no painting time, a drawing's sprite is complete in the frame that starts it, so the
    // checks below depend on the start times alone.
    pindle::CGlobalOptions::Create()->gameplay->drawingAnimationDuration = 0;  // painted at once
    CIslandSelector selector;
    Build(selector, false);
    selector.Show(1);
    selector.DrawRoutesFrom(1, true);
    // The frames add up to 34 ms here, then 85 and at last 2091 ms. They stay below the lead-out's
    // 50 ms, pass it, and then pass the 2050 ms of the other routes.
    Run(selector, 30);
    EXPECT_TRUE(selector.GetRouteDrawing(1).sprite.IsNull());
    Run(selector, 40);
    const CSpriteHandle exit = selector.GetRouteDrawing(1).sprite;
    ASSERT_FALSE(exit.IsNull()) << "the lead-out after 50 ms";
    EXPECT_EQ(exit->GetZ(), 58);
    EXPECT_NEAR(exit->GetScaleX(), pindle::kMapStretch, 0.05f);
    EXPECT_TRUE(selector.GetRouteDrawing(0).sprite.IsNull());
    Run(selector, 2000);
    ASSERT_FALSE(selector.GetRouteDrawing(0).sprite.IsNull()) << "the others after 2050 ms";
    // The stretch is applied to the sprite and must not be written into the points, since the
    // boat's path is made from those same routes.
    EXPECT_EQ(selector.GetRouteDrawing(0).drawing->drawings[0]->Points.back(), Vec2f(800, 600)) << "map size";

    // Hidden and shown again: the routes are painted anew at the same place.
    const int x = selector.GetRouteDrawing(0).sprite->GetX();
    selector.Hide();
    Run(selector, 100);
    selector.Show(1);
    EXPECT_TRUE(selector.GetRouteDrawing(0).sprite.IsNull());
    // These 51 ms are enough for the routes at the second showing: the wait of 2050 ms belongs to
    // drawing them for an island and is not repeated.
    Run(selector, 40);
    ASSERT_FALSE(selector.GetRouteDrawing(0).sprite.IsNull());
    EXPECT_EQ(selector.GetRouteDrawing(0).sprite->GetX(), x);
}

TEST_F(SeaViewTest, TheBoatSailsTheRouteAndItsArrivalChoosesTheIslandOnce)
{
    SetStars(10, 10);
    CIslandSelector selector;
    Build(selector, false);
    selector.SetLandingPoint(2, Vec2f(900, 650));
    selector.Show(1);
    selector.DrawRoutesFrom(1, false);
    selector.PlaceBoat(Vec2f(300, 400));
    ASSERT_FALSE(selector.GetBoat().IsNull());
    selector.OnIslandButton(IndexOf(selector, 2));
    EXPECT_EQ(selector.GetDestinationIsland(), 2);
    EXPECT_EQ(selector.GetChosenIsland(), -1);

    // The cursor runs ahead by at most 20 px a step; the boat follows at most 18.
    Vec2f cursor = selector.GetPathCursor(), boat = selector.GetBoatPosition();
    int steps = 0;
    // The limit of 400 steps ends the loop if the boat never arrives. The loop is left before the
    // distances are checked on the arriving step, because the boat has been taken away by then and
    // its last position is the one to keep. The extra 0.01 in the limits allows for rounding in
    // the float lengths.
    while (selector.GetChosenIsland() == -1 && steps < 400) {
        clock.Advance(17);
        selector.Update();
        ++steps;
        if (selector.GetChosenIsland() != -1)
            break;
        EXPECT_LE((selector.GetPathCursor() - cursor).Length(), 20.01f);
        EXPECT_LE((selector.GetBoatPosition() - boat).Length(), 18.01f);
        cursor = selector.GetPathCursor();
        boat = selector.GetBoatPosition();
    }
    EXPECT_EQ(selector.GetChosenIsland(), 2);
    // About 780 px of path (the way to its start and 600 px along it) at 20 px a step.
    EXPECT_GE(steps, 35);
    EXPECT_LE(steps, 50);
    EXPECT_GT(boat.x, 450.0f) << "the boat went along, a little behind its cursor";
    EXPECT_TRUE(selector.GetBoat().IsNull());
    EXPECT_TRUE(selector.IsHidden());
    EXPECT_EQ(selector.GetDestinationIsland(), -1);

    // Once the owner has taken the choice, the finished trip must not report it again on later
    // frames.
    selector.ResetChosenIsland();
    Run(selector, 500);
    EXPECT_EQ(selector.GetChosenIsland(), -1);
}

TEST_F(SeaViewTest, ClicksDuringATripAndWithoutTheBoat)
{
    SetStars(10, 10);
    struct SCase
    {
        const char* name;
        bool floatingBoat;
        std::vector<int> clicks;  // island ids, one frame apart
        int destination, chosen;
    };
    // The first click on island 2 starts a trip and the second one cuts it short. A click on
    // island 3 during the trip replaces the destination and leaves nothing chosen yet. Island 4 is
    // left out because it is locked and would open a message instead.
    const SCase cases[] = {
        {"the boat's own island again: chosen at once", true, {2, 2}, -1, 2},
        {"another island: the trip turns there", true, {2, 3}, 3, -1},
        {"without the floating boat: chosen at once", false, {2}, -1, 2},
        {"an index past the list: nothing", true, {99}, -1, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        pindle::CGlobalOptions::Create()->gameplay->showFloatingMovingBoat = c.floatingBoat;
        CIslandSelector selector;
        Build(selector, false);
        selector.Show(1);
        selector.DrawRoutesFrom(1, false);
        selector.PlaceBoat(Vec2f(300, 400));
        for (int id : c.clicks) {
            const int index = IndexOf(selector, id);
            // An id without an island, such as 99, is passed on as an index itself. It lies past
            // the four entries, and the click has to be ignored.
            selector.OnIslandButton(index < 0 ? id : index);
            Run(selector, 17);
        }
        EXPECT_EQ(selector.GetDestinationIsland(), c.destination);
        EXPECT_EQ(selector.GetChosenIsland(), c.chosen);
        EXPECT_EQ(selector.IsHidden(), c.chosen != -1);
        if (c.chosen != -1) {
            EXPECT_TRUE(selector.GetBoat().IsNull());
            selector.ResetChosenIsland();
            // This is longer than the whole trip to island 2 takes, so a trip that had not been
            // cancelled by the direct choice would show up as a second one.
            Run(selector, 2000);
            EXPECT_EQ(selector.GetChosenIsland(), -1) << "chosen once";
        }
        // The options are a singleton, and destroying them lets each case begin again from the
        // defaults.
        pindle::CGlobalOptions::Destroy();
    }
    EXPECT_TRUE(GameLines().empty());
}

TEST_F(SeaViewTest, NeedsMoreStarsLinesCarryTheirCommasInsideQuotes)
{
    struct SCase
    {
        int stars, need;
        const char* message;
    };
    // Four stars short (71 of 75) gives the hint about extra stars, while five short (70 of 75)
    // and ten short (60 of 70) give the plain refusal. The commas within these texts would split
    // the line's arguments if the message were not quoted.
    const SCase cases[] = {
        {71, 75, "You need 75 stars to enter this island. To get an extra star from a level you have to find 3 solutions to it."},
        {70, 75, "Sorry, you have to collect 75 stars before you can enter this island."},
        {60, 70, "Sorry, you have to collect 70 stars before you can enter this island."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(pindle::NeedMoreStarsMessage(c.stars, c.need), c.message);
        EXPECT_EQ(pindle::NeedMoreStarsLine(c.stars, c.need),
                  std::string("Game::OpenPopUp(\"popup_messagebox\", \"") + c.message + "\", \"\", \"Needs more stars\")");
    }

    // A click on island 4 (75 stars) with 71: the line reaches the manager whole, nothing else
    // changes.
    SetStars(71, 71);
    CIslandSelector selector;
    Build(selector, false);
    selector.Show(1);
    selector.DrawRoutesFrom(1, false);
    selector.PlaceBoat(Vec2f(300, 400));
    selector.OnIslandButton(IndexOf(selector, 4));
    ASSERT_EQ(GameLines().size(), 1u);
    // The line arrives without its "Game::" part, which names the task it is sent to.
    EXPECT_EQ(GameLines()[0], std::string("OpenPopUp(\"popup_messagebox\", \"") + cases[0].message +
                                  "\", \"\", \"Needs more stars\")");
    EXPECT_EQ(selector.GetDestinationIsland(), -1);
    EXPECT_EQ(selector.GetChosenIsland(), -1);
    EXPECT_FALSE(selector.IsHidden());
    // The input level stays at 1 because the selector itself opens no box; it just sends the line
    // and leaves the sea as it was.
    EXPECT_EQ(selector.GetMouseController()->GetInputLevel(), 1u);
}

TEST_F(SeaViewTest, MissingFilesLeaveAnEmptySeaThatStillWorks)
{
    // The files are removed before the build, as this is when they are read. The calls that follow
    // go through a whole showing with an empty list, including a click on position 0, which does
    // not exist either.
    fs::remove("data/map/island_data.xml");
    fs::remove("data/map/sea_routes.xml");
    fs::remove("data/map/sea_drawing.xml");
    SetStars(3, 0);
    CIslandSelector selector;
    Build(selector, true);
    EXPECT_TRUE(selector.GetIslands().empty());
    EXPECT_TRUE(selector.GetIslandButtons().GetWidgets().empty());
    EXPECT_TRUE(selector.GetSeaSprites().empty());
    EXPECT_FALSE(selector.HasNewlyOpenedIsland());
    selector.Show(1);
    selector.DrawRoutesFrom(1, true);
    selector.PlaceBoat(Vec2f(10, 10));
    selector.OnIslandButton(0);
    EXPECT_TRUE(selector.GetBoatPath(1, 2).empty());
    Run(selector, 3000);
    EXPECT_EQ(selector.GetChosenIsland(), -1);
    selector.Hide();
    Run(selector, 100);
    EXPECT_TRUE(GameLines().empty());
}

TEST_F(SeaViewTest, WithoutARouteTheTripEndsAtOnceAndIslandsWithoutPicturesGetNoButton)
{
    fs::remove("data/map/sea_routes.xml");
    std::string data = kIslandData;
    // The two names have the same length of 23 characters, so the rest of the text is unchanged.
    // Island 3 now names a picture that is not there: it keeps its entry in the list but gets no
    // button, which gives four islands and three buttons.
    data.replace(data.find("map_island_button_3.xml"), 23, "map_island_button_9.xml");
    testsupport::CTempHome::WriteFile("data/map/island_data.xml", data);
    SetStars(10, 10);
    CIslandSelector selector;
    Build(selector, false);
    EXPECT_EQ(selector.GetIslands().size(), 4u);
    EXPECT_EQ(selector.GetIslandButtons().GetWidgets().size(), 3u);
    selector.Show(1);
    selector.DrawRoutesFrom(1, false);
    selector.PlaceBoat(Vec2f(300, 400));
    selector.OnIslandButton(IndexOf(selector, 2));
    // With no path to follow, one frame is enough for the trip to count as finished. The island
    // must still be chosen, or a missing route would leave the player stuck on the sea.
    Run(selector, 17);
    EXPECT_EQ(selector.GetChosenIsland(), 2);
}

TEST_F(SeaViewTest, ShowAndHideFadeTheSeaAndOnlyTheShownSeaTakesTheMouse)
{
    SetStars(4, 4);
    CIslandSelector selector;
    Build(selector, false);
    ASSERT_EQ(selector.GetSeaSprites().size(), 1u) << "the sea drawing";
    const CSpriteHandle sea = selector.GetSeaSprites()[0];
    EXPECT_EQ(sea->GetZ(), 59);
    EXPECT_EQ(sea->GetAlpha(), 0);
    // There is no mouse controller before the first showing, so a hidden sea cannot take clicks
    // meant for whatever is shown instead.
    EXPECT_EQ(selector.GetMouseController(), nullptr);
    selector.Hide();  // already hidden: nothing
    selector.Show(1500);
    ASSERT_NE(selector.GetMouseController(), nullptr);
    // The fade takes 1500 ms. After 714 ms the alpha must lie strictly between its ends, and after
    // 1615 ms it must have reached 255.
    Run(selector, 700);
    EXPECT_GT(sea->GetAlpha(), 0);
    EXPECT_LT(sea->GetAlpha(), 255);
    Run(selector, 900);
    EXPECT_EQ(sea->GetAlpha(), 255);
    for (const CSpriteHandle& sprite : selector.GetIslandSprites())
        EXPECT_EQ(sprite->GetAlpha(), 255);
    selector.Hide();
    // One frame is run before the check, so the controller has to be gone by the first update
    // after Hide, long before the picture has faded out.
    Run(selector, 17);
    EXPECT_EQ(selector.GetMouseController(), nullptr);
    Run(selector, 1600);
    EXPECT_EQ(sea->GetAlpha(), 0);

    // A hide in the middle of a showing turns the fade round.
    selector.Show(1500);
    Run(selector, 500);
    // The alpha is noted about a third of the way into the showing. The hide has to continue
    // downwards from there; jumping to full first would leave it above this value after 102 ms.
    const unsigned char midway = sea->GetAlpha();
    selector.Hide();
    Run(selector, 100);
    EXPECT_LT(sea->GetAlpha(), midway);
}

TEST_F(SeaViewTest, DoodlesJoinTheSeaDrawingAndMarkItsDocument)
{
    SetStars(0, 0);
    CIslandSelector selector;
    Build(selector, false);
    auto* document = drawings.GetDrawing("data/map/sea_drawing.xml", false);
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->changed);
    // The selector works on the manager's own drawing and not on a copy. That is why adding a
    // doodle through the selector changes what the manager later saves.
    ASSERT_EQ(selector.GetSeaDrawingData(), document->drawing.Get());
    const std::size_t before = document->drawing->drawings.size();

    // The drawing is made with new and handed over: after AddDoodle it stands in the document's
    // list, and the test does not delete it.
    pindle::CPindleDrawingData* doodle =
        new pindle::CPindleDrawingData({{100, 100}, {140, 120}}, 10, 20, 30, 255, vosk::math::CVector2<int>(0, 0));
    doodle->brushFile = "data/gfx/pindle_brush.xml";
    CSpriteHandle sprite = pindle::CreateDrawing(doodle, 0, 1.0f);
    ASSERT_FALSE(sprite.IsNull());
    selector.AddDoodle(sprite, doodle);
    EXPECT_EQ(document->drawing->drawings.size(), before + 1);
    EXPECT_EQ(selector.GetSeaSprites().size(), 2u);
    EXPECT_TRUE(document->changed);

    // The flag is cleared first, so that the mark seen afterwards can come from the erase alone.
    // An erase passes no sprite and no drawing, hence the unchanged count.
    document->changed = false;
    selector.AddDoodle(CSpriteHandle(), nullptr);  // an erase
    EXPECT_TRUE(document->changed);
    EXPECT_EQ(document->drawing->drawings.size(), before + 1);

    // The saved document goes under the home's data folder, apart from the file in "data/map" that
    // it was read from.
    drawings.SaveModified();
    EXPECT_TRUE(fs::exists(home.Root() + "/data/Pindle/data/map/sea_drawing.xml"));
}

TEST_F(SeaViewTest, TheShippedSeaHasAButtonOverEveryLandingPointAndARouteBetweenAnyTwo)
{
    // Overwriting is needed because the set-up has already written three of these files. The map
    // data comes along too, as the landing points are read from it.
    for (const char* file : {"island_data.xml", "sea_routes.xml", "sea_drawing.xml", "map_data.xml"})
        fs::copy_file(fs::path(PINDLE_TEST_DATA_DIR) / "../../game/data/map" / file, fs::path("data/map") / file,
                      fs::copy_options::overwrite_existing);
    SetStars(100, 100);
    CIslandSelector selector;
    Build(selector, false);
    ASSERT_EQ(selector.GetIslandButtons().GetWidgets().size(), selector.GetIslands().size());
    ASSERT_FALSE(selector.GetSeaSprites().empty()) << "the shipped sea has waves";

    pindle::CLevelMapData map;
    ASSERT_TRUE(vosk::LoadXmlFile(map, "data/map/map_data.xml", "MapData"));
    Vec2f firstLanding(0, 0);
    for (const pindle::CLevelEntry& entry : map.entries) {
        if (entry.island_id <= 0 || entry.type != 1)
            continue;
        if (entry.island_id == 1)
            firstLanding = Vec2f(float(entry.GfxPosition.x), float(entry.GfxPosition.y));
        selector.SetLandingPoint(entry.island_id, Vec2f(float(entry.GfxPosition.x), float(entry.GfxPosition.y)));
        // The boat waits at the landing point on its island's picture in the sea view (the
        // levels stand on the island view's larger picture of the island).
        const int index = IndexOf(selector, entry.island_id);
        ASSERT_GE(index, 0) << entry.LevelFilename;
        // The position in the island list is used directly for the widgets here. That works
        // because the test has already made sure that each island has its button.
        const pindle::CCheapWidget* button = selector.GetIslandButtons().GetWidgets()[std::size_t(index)];
        const vosk::CRect<int> r = button->GetSprite()->GetRect();
        EXPECT_TRUE(entry.GfxPosition.x >= r.x && entry.GfxPosition.x < r.x + r.w && entry.GfxPosition.y >= r.y &&
                    entry.GfxPosition.y < r.y + r.h)
            << "the landing point of island " << entry.island_id;
    }
    selector.Show(1);
    for (const pindle::CIslandEntry& from : selector.GetIslands())
        for (const pindle::CIslandEntry& to : selector.GetIslands())
            if (from.island_id != to.island_id) {
                // Two points are the least that give the boat a line to sail along; an empty path
                // would end the trip at once.
                EXPECT_GE(selector.GetBoatPath(from.island_id, to.island_id).size(), 2u)
                    << from.island_id << " to " << to.island_id;
            }

    // From island 1 by its lead-out to island 4, landing at island 4's landing point.
    selector.DrawRoutesFrom(1, true);
    selector.PlaceBoat(firstLanding);
    selector.OnIslandButton(IndexOf(selector, 4));
    // This makes 353 frames. At 20 px a step the cursor can cover about 7060 px in that time,
    // which leaves room for the longest part of the trip.
    Run(selector, 6000);
    EXPECT_EQ(selector.GetChosenIsland(), 4);
}

TEST_F(SeaViewTest, ThePenDrawsOnTheSeaOnlyOffTheButtonsAndWithItsOption)
{
    SetStars(0, 0);
    CIslandSelector selector;
    Build(selector, false);
    selector.Show(1);
    const vosk::CRect<int> island = selector.GetIslandButtons().GetWidgets()[0]->GetSprite()->GetRect();
    // The first point lies 10 px inside the corner of island 1's button. The second is far from
    // the buttons, so only the option decides about it.
    const Vec2f onIsland(float(island.x + 10), float(island.y + 10)), onSea(-500, -500);
    EXPECT_FALSE(selector.MayDrawAt(onSea)) << "the option is off by default";
    // The option is changed after the selector was built and shown, so it has to be read anew at
    // each question.
    pindle::CGlobalOptions::Create()->gameplay->mapCanWeDrawOnZoomOut = true;
    EXPECT_TRUE(selector.MayDrawAt(onSea));
    EXPECT_FALSE(selector.MayDrawAt(onIsland));
    // Asking about a point also updates which button the mouse is over, so the refused point
    // leaves island 1's button hovered. Switching the mouse off must clear that, or the button
    // would stay lit under an open box.
    EXPECT_NE(selector.GetIslandButtons().GetHovered(), nullptr);
    selector.SetMouseEnabled(false);
    EXPECT_EQ(selector.GetIslandButtons().GetHovered(), nullptr);
    EXPECT_FALSE(selector.GetMouseController()->IsEnabled());
    selector.SetMouseEnabled(true);
    EXPECT_TRUE(selector.GetMouseController()->IsEnabled());
}

// The drawing tool ---------------------------------------------------------------------------

class MapDrawingToolTest : public SeaViewTest
{
};

TEST_F(MapDrawingToolTest, AStrokeBecomesAWorldDoodleAndOneWithoutPictureKeepsNothing)
{
    pindle::CMapDrawingTool tool;
    // The canvas lies at 58 while the stroke is being drawn, and the finished doodle is placed at
    // 59 like the sea drawing.
    EXPECT_EQ(tool.GetCanvas().GetCanvasSprite()->GetZ(), 58);

    // Released without a stroke, or with a disabled tool: nothing.
    CSpriteHandle sprite;
    EXPECT_EQ(tool.TakeDoodle(sprite), nullptr);
    EXPECT_TRUE(sprite.IsNull());
    tool.SetEnabled(false);
    tool.BeginStroke({10, 10}, {10, 10});
    EXPECT_FALSE(tool.IsDrawing());
    tool.SetEnabled(true);

    tool.SetColor(vosk::CColor<unsigned char>(200, 10, 20, 255));
    // Each point is given twice, first in whole numbers for the canvas and then as a world
    // position. The doodle keeps the world positions. Twenty steps of 5 and 2 lead from 100,100 to
    // 200,140.
    tool.BeginStroke({100, 100}, {100, 100});
    for (int i = 1; i <= 20; ++i)
        tool.ContinueStroke({100 + 5 * i, 100 + 2 * i}, {100.0f + 5 * i, 100.0f + 2 * i});
    EXPECT_TRUE(tool.IsDrawing());
    std::unique_ptr<pindle::CPindleDrawingData> doodle = tool.TakeDoodle(sprite);
    ASSERT_NE(doodle, nullptr);
    ASSERT_FALSE(sprite.IsNull());
    EXPECT_FALSE(tool.IsDrawing());
    EXPECT_TRUE(tool.PathPoints.empty());
    EXPECT_EQ(sprite->GetZ(), 59);
    EXPECT_EQ(doodle->color.r, 200);
    EXPECT_EQ(doodle->brushFile, "data/gfx/pindle_brush.xml");
    EXPECT_EQ(doodle->Points.front(), Vec2f(100, 100));
    EXPECT_EQ(doodle->Points.back(), Vec2f(200, 140)) << "world points of the whole stroke";
    // The picture starts a little to the left of the first point because the brush has a width of
    // its own; up to 20 px are allowed for it.
    EXPECT_LE(sprite->GetX(), 100);
    EXPECT_GE(sprite->GetX(), 80);

    // A stroke whose canvas painted nothing gives no sprite: its drawing is freed (the leak
    // check watches).
    tool.BeginStroke({300, 300}, {300, 300});
    tool.GetCanvas().CreateSprite();  // the canvas lost its stroke
    // The sprite still holds the first doodle at this point, so the check below also shows that a
    // failed take empties the handle it was given.
    doodle = tool.TakeDoodle(sprite);
    EXPECT_EQ(doodle, nullptr);
    EXPECT_TRUE(sprite.IsNull());
}

TEST_F(MapDrawingToolTest, ErasingWipesTheTargetAlongThePath)
{
    pindle::CPindleDrawingDataCollection target;
    std::vector<Vec2f> line;
    // The line runs along y 50 from x 0 to 200 in steps of 4, which makes 51 points. The erase
    // from 100,30 to 100,70 crosses it in the middle.
    for (int x = 0; x <= 200; x += 4)
        line.push_back(Vec2f(float(x), 50));
    auto* stroke = new pindle::CPindleDrawingData(line, 0, 0, 0, 255, vosk::math::CVector2<int>(0, 0));
    stroke->brushFile = "data/gfx/pindle_brush.xml";
    ASSERT_TRUE(target.AddDrawing(stroke));
    pindle::CMapDrawingTool tool;
    tool.SetEraseTarget({}, &target, 1.0f);
    tool.BeginErase({100, 30});
    tool.ContinueErase({100, 70});
    EXPECT_TRUE(tool.IsErasing());
    // The erase takes effect at its end, and the eraser then lets go of its target. The target
    // belongs to the caller, so a pointer kept beyond the gesture could outlive it.
    tool.EndErase();
    EXPECT_FALSE(tool.IsErasing());
    ASSERT_EQ(target.drawings.size(), 1u);
    EXPECT_FALSE(target.drawings[0]->UncompressedPoints.empty()) << "the stroke was erased at";
    EXPECT_EQ(tool.GetEraser().GetTarget(), nullptr);
}

// Input switched off mid-gesture (a box opened, the menu): the release still ends the stroke or
// the erase, which keeps nothing; the next gesture starts afresh instead of joining the old one.
TEST_F(MapDrawingToolTest, AReleaseEndsItsGestureAlsoWithInputSwitchedOff)
{
    pindle::CPindleDrawingDataCollection target;
    std::vector<Vec2f> line;
    for (int x = 0; x <= 200; x += 4)
        line.push_back(Vec2f(float(x), 50));
    auto* stroke = new pindle::CPindleDrawingData(line, 0, 0, 0, 255, vosk::math::CVector2<int>(0, 0));
    stroke->brushFile = "data/gfx/pindle_brush.xml";
    ASSERT_TRUE(target.AddDrawing(stroke));
    pindle::CMapDrawingTool tool;

    tool.BeginStroke({100, 100}, {100, 100});
    for (int i = 1; i <= 10; ++i)
        tool.ContinueStroke({100 + 5 * i, 100}, {100.0f + 5 * i, 100});
    // The tool is switched off between the last movement and the release. Ten steps are already on
    // the canvas, so there is a real stroke to throw away.
    tool.SetEnabled(false);
    CSpriteHandle sprite;
    EXPECT_EQ(tool.TakeDoodle(sprite), nullptr);
    EXPECT_TRUE(sprite.IsNull());
    EXPECT_FALSE(tool.IsDrawing());
    tool.SetEnabled(true);
    tool.BeginStroke({400, 400}, {400, 400});
    for (int i = 1; i <= 10; ++i)
        tool.ContinueStroke({400, 400 + 5 * i}, {400, 400.0f + 5 * i});
    std::unique_ptr<pindle::CPindleDrawingData> doodle = tool.TakeDoodle(sprite);
    ASSERT_NE(doodle, nullptr);
    // Points left over from the first stroke would put 100,100 at the front.
    EXPECT_EQ(doodle->Points.front(), Vec2f(400, 400)) << "the new stroke alone";

    tool.SetEraseTarget({}, &target, 1.0f);
    tool.BeginErase({100, 30});
    tool.ContinueErase({100, 70});
    tool.SetEnabled(false);
    tool.EndErase();
    EXPECT_FALSE(tool.IsErasing());
    EXPECT_TRUE(target.drawings[0]->UncompressedPoints.empty()) << "nothing erased";
    tool.SetEnabled(true);
    // The target has to be given again, since the end of an erase drops it even when nothing was
    // erased.
    tool.SetEraseTarget({}, &target, 1.0f);
    tool.BeginErase({180, 30});
    EXPECT_EQ(tool.GetEraser().GetPath().size(), 1u) << "the new erase alone";
    tool.EndErase();

    // An erase that found no target does not join the next one either.
    tool.SetEraseTarget({}, nullptr, 1.0f);
    tool.BeginErase({10, 10});
    tool.ContinueErase({20, 20});
    tool.EndErase();
    // The erase before this one had gathered two points. A path of one point shows that they were
    // dropped although there was no target to use them on.
    tool.BeginErase({30, 30});
    EXPECT_EQ(tool.GetEraser().GetPath().size(), 1u);
    tool.EndErase();
}

TEST_F(MapDrawingToolTest, ColoursStepWithTheButtonsAndTravelThroughTheResourceManager)
{
    testsupport::CTempHome::WriteFile("data/map/map_colors.xml",
                                      "<ColorScheme><CurrentColor>0</CurrentColor>"
                                      "<Color r=\"1\" g=\"0\" b=\"0\" a=\"255\" /><Color r=\"2\" g=\"0\" b=\"0\" a=\"255\" />"
                                      "<Color r=\"3\" g=\"0\" b=\"0\" a=\"255\" /></ColorScheme>");
    pindle::CColorCollection colors;
    pindle::ReadMapColors(&xml, colors);
    ASSERT_EQ(colors.GetColors().size(), 3u);
    struct SStep
    {
        int button;
        bool steps;
        int red;
    };
    // The steps start from the first colour, red 1. Buttons 2 and 8 go forwards and wrap from 3 to
    // 1, and button 16 goes back and wraps from 1 to 3. Buttons 1 and 4 report no step and leave
    // the colour alone. The red values tell the three colours apart.
    const SStep steps[] = {{2, true, 2}, {8, true, 3}, {8, true, 1}, {16, true, 3}, {16, true, 2}, {1, false, 2}, {4, false, 2}};
    pindle::CColorCollection::Color color;
    for (const SStep& s : steps) {
        SCOPED_TRACE(s.button);
        EXPECT_EQ(pindle::StepMapColor(colors, s.button, color), s.steps);
        EXPECT_EQ(colors.GetCurrentColor().r, s.red);
    }

    EXPECT_FALSE(fs::exists(home.Root() + "/data/Pindle/data/map/map_colors.xml"));
    // Storing hands the colours to the manager, and SaveModified writes the file into the home's
    // folder. The walk above ended on red 2, the second colour, so the index read back is 1.
    pindle::StoreMapColors(&xml, colors);
    xml.SaveModified();
    const std::string saved = home.Root() + "/data/Pindle/data/map/map_colors.xml";
    ASSERT_TRUE(fs::exists(saved));
    pindle::CColorCollection back;
    ASSERT_TRUE(back.Load(saved));
    EXPECT_EQ(back.GetCurrentIndex(), 1);
    EXPECT_EQ(back.GetColors().size(), 3u);
    EXPECT_TRUE(fs::exists("data/map/map_colors.xml")) << "the shipped file stays";

    // Without a manager nothing happens.
    pindle::CColorCollection none;
    pindle::ReadMapColors(nullptr, none);
    pindle::StoreMapColors(nullptr, none);
    EXPECT_TRUE(none.GetColors().empty());
}

}  // namespace
