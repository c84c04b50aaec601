// The island view with the real map sprites on a small level graph: the level boxes by progress
// and kind (picture, arrow, preview, flags), what a click does (ball, target, pop-up, boat),
// closing, fading, the flags after a change, entering another island and the pop-up slot at
// destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/cballroller.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/scene_test_support.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "pindle_full/ui/clevelmapwidget.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "pindle_full/ui/levelmapslots.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "popup_test_support.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritecollection.h"
#include "vosk/ui/desktopwidget.h"

namespace level_map_widget_test {

namespace {

using pindle::CCheapWidget;
using pindle::CLevelMapWidget;
typedef vosk::math::CVector2<float> Vec2f;

// Builds one graph node. A level's index in the vector is its identity: connections, box ids and
// clicks refer to it, so the order of the entries matters as much as their content.
pindle::CLevelEntry Entry(const std::string& file, int x, int y, int type, int island, bool open)
{
    pindle::CLevelEntry e;
    e.LevelFilename = file;
    e.GfxPosition = vosk::math::CVector2<int>(x, y);
    e.type = type;
    e.island_id = island;
    e.open = open;
    return e;
}

// Joins two levels by index. Nothing checks the range here, which is how the tests can hand the
// widget links to levels that do not exist.
pindle::CLevelConnection Link(int a, int b)
{
    pindle::CLevelConnection c;
    c.id_first = a;
    c.id_second = b;
    return c;
}

// Gives the sprite's file name without its folder, so expectations need not repeat paths. A null
// handle gives an empty string, which makes a missing sprite show up as a failed comparison
// instead of a crash.
std::string Base(const CLevelMapWidget::SpriteHandle& s)
{
    if (s.IsNull())
        return "";
    const std::string name = s->GetFileName();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so a bare file name comes
    // back whole.
    return name.substr(name.find_last_of('/') + 1);
}

// A collection is shown when its entries are.
bool Shown(const CLevelMapWidget::SpriteHandle& s)
{
    if (s.IsNull())
        return false;
    auto* collection = dynamic_cast<vosk::CSpriteCollection*>(s.Get());
    // The first entry stands for the whole collection. An empty collection falls through and is
    // judged by its own parent, like a plain sprite.
    if (collection && !collection->GetEntries().empty())
        return collection->GetEntries()[0].sprite->GetParent() != nullptr;
    return s->GetParent() != nullptr;
}

// Owns the widget through a raw pointer and shares the ball with it through a smart pointer.
// Solutions, level list, camera, boat sprite and pop-up live in globals outside the fixture, so
// SetUp and TearDown have to reset them as well.
class LevelMapWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto& entry : std::filesystem::directory_iterator(scenetest::GameFolder() / "data/gfx/ui")) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 can match only at the start, so this is a prefix test: just
            // the map and sea pictures are copied from the user interface folder.
            if (name.rfind("map_", 0) == 0 || name.rfind("sea_", 0) == 0)
                scenetest::CGameFiles::Copy("data/gfx/ui/" + name);
        }
        for (const char* f : {"data/gfx/font_mirrel_green.ogf", "data/gfx/font_mirrel_green.png",
                              "data/gfx/pindle_brush.xml", "data/gfx/pindle_brush_round_a.png",
                              "data/gfx/pindle_brush_round_b.png"})
            scenetest::CGameFiles::Copy(f);
        // Singletons outlive a test. Dropping them here keeps solutions or level names left by an
        // earlier test from changing the boxes' progress.
        pindle::CSolutionManager::Delete();
        pindle::CPindleLevelList::Delete();
        pindle::CCamera::GetSingleton();

        // Island 1: 0 a finished level, 1 playable next to it, 2 beyond 1 (closed), 3 a closed
        // kind next to 0, 4 the landing point (next to 0), 5 an exit point on its own, 6 on
        // island 2 with its landing point 7. The last connection names no level.
        levels = {Entry("data/levels/a.xml", 100, 100, 0, 1, true),  Entry("data/levels/b.xml", 300, 100, 0, 1, false),
                  Entry("data/levels/c.xml", 500, 100, 0, 1, false), Entry("data/levels/d.xml", 100, 300, 2, 1, false),
                  Entry("land1", 0, 0, 1, 1, true),                  Entry("exit1", 600, 400, 3, 1, true),
                  Entry("data/levels/e.xml", 2000, 100, 0, 2, false), Entry("land2", 1900, 0, 1, 2, true)};
        // Links 0-1, 1-2 and 0-3 lead from the finished level outwards, 4-0 and 7-6 tie each
        // landing point to its island, and 2-40 points past the eight entries, so building the
        // boxes must cope with an index outside the list.
        links = {Link(0, 1), Link(1, 2), Link(0, 3), Link(4, 0), Link(7, 6), Link(2, 40)};
        widget = pindle::MakeLevelMapWidget();
        ASSERT_NE(widget, nullptr);
        ball = vosk::CSmartPtr<pindle::CBallRoller>(new pindle::CBallRoller);
        // The ball gets the same entries and links as the boxes and stands on level 0, the start
        // of the trip tested below.
        ball->SetMapData(levels, links, 0);
        ball->SetLevel(0);
        widget->SetBall(ball);
        // The filter is set before Build, which is why the boxes of levels 6 and 7 are not among
        // those built.
        widget->SetIsland(1);
    }
    void TearDown() override
    {
        // The widget goes first, while the ball, the camera and the managers it works with still
        // exist. A test that has deleted the widget itself sets the pointer to null, which makes
        // this delete do nothing.
        delete widget;
        ball = vosk::CSmartPtr<pindle::CBallRoller>();
        // A click on a landing or exit point leaves its sprite in this global slot. Unless it is
        // emptied, the next case would find a boat it never asked for.
        pindle::GetMapBoatSprite() = CLevelMapWidget::SpriteHandle();
        pindle::CCameraAnimator::DeleteSingleton();
        pindle::CCamera::Delete();
        pindle::CSolutionManager::Delete();
        pindle::CPindleLevelList::Delete();
    }

    // Kept apart from SetUp so that a test can store solutions first and have the boxes built with
    // them.
    void Build()
    {
        widget->BuildLevelBoxes(levels, links);
        widget->SetConnections(links, "data/levels/a.xml");
    }
    // Finds a box by its level index, not by its place in the list. The result is null for a level
    // that has no box, such as one on another island.
    CCheapWidget* Box(int index)
    {
        for (CCheapWidget* b : widget->GetBoxManager().GetWidgets())
            if (b->GetId() == index)
                return b;
        return nullptr;
    }
    int CountDecorations(const std::string& base)
    {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise. Null sprites have an empty base name
        // and so do not count.
        for (const auto& s : widget->GetDecorations())
            n += Base(s) == base;
        return n;
    }
    // The arrow bobbing over the box at the point, if there is one.
    bool HasArrowAt(const pindle::CLevelEntry& e)
    {
        // The arrow moves up and down, so its height is checked against a band and only x is held
        // tightly. For level 1 at (300, 100) the centre must lie between x 303.5 and 306.5 and
        // between y -2 and 51.
        for (const auto* runner : widget->GetAnimations().GetEntries())
            if (Base(runner->GetSprite()) == "map_arrow.xml") {
                const Vec2f c = runner->GetSprite()->GetAbsoluteCenterPoint();
                if (std::abs(c.x - float(e.GfxPosition.x + 5)) < 1.5f && c.y < float(e.GfxPosition.y) - 49.0f &&
                    c.y > float(e.GfxPosition.y) - 102.0f)
                    return true;
            }
        return false;
    }

    // Members are destroyed in reverse order, so the ball handle and the level data go before the
    // clock, the graphics rig and the copied files.
    scenetest::CGameFiles files;
    gfxengine::CGfxRig rig;
    popuptest::CPopUpClock clock;
    std::vector<pindle::CLevelEntry> levels;
    std::vector<pindle::CLevelConnection> links;
    CLevelMapWidget* widget = nullptr;
    vosk::CSmartPtr<pindle::CBallRoller> ball;
};

TEST_F(LevelMapWidgetTest, BoxesShowProgressAndKind)
{
    // One drawn object is what earns the elegant flag expected below. The solution is stored
    // before Build, so that flag has to come from the building itself and not from a later update.
    pindle::CLevelStats elegant;
    elegant.drawn_objects = 1;
    elegant.PlaybackFile = "one.xml";
    pindle::CSolutionManager::GetSingleton()->AddSolution("data/levels/a.xml", elegant);
    Build();

    struct SCase
    {
        int index;
        const char* picture;
        bool arrow;
        bool tooltip;
        bool wobbles;
    };
    const SCase cases[] = {
        {0, "map_select_empty.xml", false, true, false},       // finished
        {1, "map_select_filled.xml", true, true, false},       // reachable
        {2, "map_select_unreachable.xml", false, false, false},  // beyond a closed level
        {3, "map_select_filled.xml", true, true, false},       // closed kind, reachable
        {4, "map_select_seastuff.xml", true, true, true},      // landing point on island 1: an exit point
        {5, "map_select_seastuff.xml", false, true, true},     // exit point joined to nothing
    };
    EXPECT_EQ(widget->GetBoxManager().GetWidgets().size(), 6u) << "island 2 is not shown";
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.index);
        CCheapWidget* box = Box(c.index);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Base(box->GetSprite()), c.picture);
        EXPECT_NEAR(box->GetSprite()->GetAbsoluteCenterPoint().x, float(levels[std::size_t(c.index)].GfxPosition.x), 1.0f);
        EXPECT_EQ(HasArrowAt(levels[std::size_t(c.index)]), c.arrow);
        EXPECT_EQ(!box->GetTooltip().IsNull(), c.tooltip);
        // Level 2 has no preview, so the visibility check has to be skipped for it.
        if (!box->GetTooltip().IsNull()) {
            EXPECT_FALSE(Shown(box->GetTooltip())) << "hidden until hovered";
        }
        // Each box sprite has its own runner in the animation list; a ping-pong runner is what the
        // table calls wobbling.
        EXPECT_EQ(widget->GetAnimations().GetUpdatable(box->GetSprite())->IsPingPong(), c.wobbles);
    }
    // Only the finished ordinary level has flags: the elegant flag, tilted.
    ASSERT_EQ(widget->GetLevelFlags().size(), 1u);
    EXPECT_EQ(widget->GetLevelFlags()[0].levelFile, "data/levels/a.xml");
    EXPECT_EQ(Base(widget->GetLevelFlags()[0].first), "map_flag_single.xml");
    EXPECT_NEAR(widget->GetLevelFlags()[0].first->GetAngleInRadians(), -0.45f, 1e-5f);
    EXPECT_EQ(Base(widget->GetBackgrounds().back()), "map_island1_background.xml");

    // Level 1 is next to finished level 0. Level 2 has only closed level 1 and the nonexistent 40
    // as neighbours, so it stays out of reach.
    EXPECT_TRUE(widget->IsLevelReachable(1, links));
    EXPECT_FALSE(widget->IsLevelReachable(2, links));
    EXPECT_FALSE(widget->IsLevelReachable(0, {Link(0, 4)})) << "island 1's landing point opens nothing";
    EXPECT_FALSE(widget->IsLevelReachable(2, {Link(2, 40), Link(-3, 2)})) << "neighbours outside the list";
    // Valid indices run from 0 to 7, so -1 and 8 are the nearest ones outside on either side.
    EXPECT_TRUE(widget->CreateLevelPreview(-1).IsNull());
    EXPECT_TRUE(widget->CreateLevelPreview(8).IsNull());
}

TEST_F(LevelMapWidgetTest, PreviewAndNameShowWhileHovered)
{
    Build();
    CCheapWidget* box = Box(1);
    ASSERT_NE(box, nullptr);
    // The coordinates are level 1's map position, so the move lands in the middle of its box.
    widget->GetBoxManager().OnMouseMove(Vec2f(300.0f, 100.0f));
    EXPECT_EQ(widget->GetBoxManager().GetHovered(), box);
    EXPECT_TRUE(Shown(box->GetTooltip()));
    EXPECT_EQ(widget->GetTooltipText()->GetText(), pindle::CPindleLevelList::GetSingleton()->GetLevelName("data/levels/b.xml"));

    widget->GetMouseController()->SetEnabled(false);
    EXPECT_EQ(widget->GetBoxManager().GetHovered(), nullptr) << "switching off drops the hover";
    EXPECT_FALSE(box->IsHovered());
}

// The way to the sea: the level map drops the island's mouse controller while a box (the
// boat's) is still hovered, then fades the island out; its preview and name go with it and
// do not stay over the sea view.
TEST_F(LevelMapWidgetTest, APreviewStillShownGoesWhenTheIslandFadesOut)
{
    Build();
    CCheapWidget* box = Box(1);
    ASSERT_NE(box, nullptr);
    widget->GetBoxManager().OnMouseMove(Vec2f(300.0f, 100.0f));
    ASSERT_TRUE(Shown(box->GetTooltip()));
    // From here on no mouse controller can end the hover, so the preview can go only through the
    // fade itself.
    widget->DeleteMouseController();
    widget->FadeOut(1500);
    // Forty steps of 17 move the clock by 680. The widget has to be updated after each advance,
    // because the fade progresses in Update.
    for (int i = 0; i < 40; ++i) {
        clock.clock.Advance(17);
        widget->Update();
    }
    EXPECT_FALSE(Shown(box->GetTooltip()));
    EXPECT_EQ(widget->GetTooltipText()->GetText(), "");
}

TEST_F(LevelMapWidgetTest, ClicksSendTheBallSetTheTargetAndOpenThePopUp)
{
    Build();
    struct SCase
    {
        int index;
        bool pendingBefore;
        bool pending;
        bool solutionsFlag;
        const char* target;
        bool popUp;
        bool boat;
    };
    const SCase cases[] = {
        {3, false, false, false, "", false, false},                          // closed kind: nothing
        {-1, false, false, false, "", false, false},                         // invalid
        {99, false, false, false, "", false, false},                         // invalid
        {1, true, true, false, "", false, false},                            // the ball is already bound
        {1, false, false, false, "data/levels/b.xml", false, false},         // a new level: the ball rolls first
        {0, false, false, true, "data/levels/a.xml", true, false},           // finished: its solutions
        {4, false, true, false, "?open_seamap?", false, true},               // landing point
        {5, false, true, false, "?open_seamap_exit?", false, true},          // exit point
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.index);
        // The framework has already run SetUp once, so each case first takes that state down. A
        // click changes the target, the ball, the pop-up slot and the boat slot, and any of these
        // left over would spoil the next row.
        TearDown();
        SetUp();
        Build();
        // Simulates a ball whose trip has already been settled. In the row for level 1 with this
        // flag set, the click must leave the target empty.
        ball->SetPendingArrival(c.pendingBefore);
        CCheapWidget* box = Box(c.index);
        // The handle is taken before the click, because a boat click moves the sprite out of the
        // box. Comparing it afterwards proves that the boat is the very same sprite, not a copy.
        const CLevelMapWidget::SpriteHandle boxSprite = box ? box->GetSprite() : CLevelMapWidget::SpriteHandle();
        // The invalid indices -1 and 99 have no box to click, so they go straight to the handler
        // that box clicks reach.
        if (box)
            box->clicked.Emit(c.index);
        else
            widget->OnLevelBoxClicked(c.index);
        EXPECT_EQ(ball->HasPendingArrival(), c.pending);
        EXPECT_EQ(ball->GetSolutionsFlag(), c.solutionsFlag);
        EXPECT_EQ(widget->GetTarget(), c.target);
        EXPECT_EQ(pindle::GetMapPopUpHandler() != nullptr, c.popUp);
        EXPECT_EQ(!pindle::GetMapBoatSprite().IsNull(), c.boat);
        if (c.boat) {
            EXPECT_EQ(pindle::GetMapBoatSprite().Get(), boxSprite.Get());
            EXPECT_TRUE(box->GetSprite().IsNull()) << "the box keeps no sprite";
        }
    }
    // The click on level 1 planned the trip there.
    TearDown();
    SetUp();
    Build();
    widget->OnLevelBoxClicked(1);
    EXPECT_TRUE(ball->IsMoving());
    EXPECT_EQ(ball->GetPath().back(), 1);
    // It rolls all the way, and only its arrival raises the flag that starts the closing.
    const Vec2f start = ball->GetPosition(), end = ball->GetLevelPosition(1);
    int frames = 0;
    // The limit of 2000 frames turns a ball that never arrives into a failed assertion instead of
    // an endless loop.
    for (; frames < 2000 && !ball->HasPendingArrival(); ++frames) {
        clock.clock.Advance(17);
        // Only the ball is updated, so the arrival flag comes from the ball and not from the
        // widget.
        ball->Update();
    }
    ASSERT_TRUE(ball->HasPendingArrival());
    EXPECT_GT(frames, 30) << "the trip takes time";
    // Squared lengths avoid a root: below 16 means the ball stopped within 4 units of the level,
    // above 1000 means the trip was longer than about 31 units. The second check keeps the first
    // from passing on a trip that went nowhere.
    const Vec2f left = end - ball->GetPosition(), trip = end - start;
    EXPECT_LT(left.x * left.x + left.y * left.y, 16.0f);
    EXPECT_GT(trip.x * trip.x + trip.y * trip.y, 1000.0f);
}

TEST_F(LevelMapWidgetTest, ClosingStartsOnceAndRequestsOnlyChangeTheTarget)
{
    Build();
    clock.clock.Advance(250);
    widget->PlayLevel("data/levels/b.xml");
    EXPECT_TRUE(widget->IsClosing());
    const unsigned int start = widget->GetClosingStart();
    // The clock moves between the two requests, so a closing that started anew would give a
    // different start time.
    clock.clock.Advance(300);
    widget->PlayLevelSolution("My Solutions/x.xml", "data/levels/a.xml");
    EXPECT_EQ(widget->GetClosingStart(), start);
    EXPECT_EQ(widget->GetTarget(), "My Solutions/x.xml");
    EXPECT_EQ(widget->GetSolutionLevelFile(), "data/levels/a.xml");
    EXPECT_TRUE(widget->IsPlaySolution());
    // An ordinary level requested after a solution must also clear the solution flag, or the new
    // target would be taken for a playback file.
    widget->PlayLevel("data/levels/c.xml");
    EXPECT_FALSE(widget->IsPlaySolution());
    EXPECT_EQ(widget->GetTarget(), "data/levels/c.xml");
}

TEST_F(LevelMapWidgetTest, FadingOutTwiceAnimatesOnceAndARunningFadeTurnsBack)
{
    Build();
    widget->FadeIn();
    EXPECT_FALSE(widget->IsFadedOut()) << "FadeIn without FadeOut does nothing";
    const std::size_t before = widget->GetAnimations().GetCount();
    widget->FadeOut(1500);
    EXPECT_TRUE(widget->IsFadedOut());
    EXPECT_FALSE(widget->GetMouseController()->IsEnabled());
    const std::size_t after = widget->GetAnimations().GetCount();
    EXPECT_GT(after, before);
    widget->FadeOut(1500);
    EXPECT_EQ(widget->GetAnimations().GetCount(), after) << "the second FadeOut adds nothing";

    // The handle is kept because the same sprite is followed through the fade out and back in.
    const CLevelMapWidget::SpriteHandle boxSprite = Box(0)->GetSprite();
    // Twenty steps of 17 advance the clock by 340, which must leave the sprite partly transparent.
    // At 0 or 255 the fade would be over or not begun, and turning it round would prove nothing.
    for (int i = 0; i < 20; ++i) {
        clock.clock.Advance(17);
        widget->Update();
    }
    const int midway = boxSprite->GetAlpha();
    EXPECT_LT(midway, 255);
    EXPECT_GT(midway, 0);
    widget->FadeIn();
    EXPECT_TRUE(widget->GetMouseController()->IsEnabled());
    // The runner is looked up by sprite again: the fade in must reverse the one already running,
    // so the alpha climbs from its present value without a jump.
    pindle::CSimpleUpdatable* runner = widget->GetAnimations().GetUpdatable(boxSprite);
    EXPECT_TRUE(runner->IsReverse()) << "the running fade is turned round";
    for (int i = 0; i < 5; ++i) {
        clock.clock.Advance(17);
        widget->Update();
    }
    EXPECT_GT(boxSprite->GetAlpha(), midway);
}

TEST_F(LevelMapWidgetTest, FlagsFollowTheSolutionsAndEnteringAnIslandRebuilds)
{
    Build();
    // With no solution stored, both having no flag record and having one without a first sprite
    // are accepted. The empty check must come first, since element 0 may not exist.
    EXPECT_TRUE(widget->GetLevelFlags().empty() || widget->GetLevelFlags()[0].first.IsNull());
    pindle::CLevelStats awesome;
    // Three objects keep this solution from being an elegant one, so the flag counted below comes
    // from the awesome mark.
    awesome.drawn_objects = 3;
    awesome.has_awesome_solution = true;
    awesome.PlaybackFile = "wow.xml";
    pindle::CSolutionManager::GetSingleton()->AddSolution("data/levels/a.xml", awesome);
    widget->UpdateLevelFlags("data/levels/a.xml");
    EXPECT_EQ(CountDecorations("map_flag_awesome.xml"), 1);
    widget->UpdateLevelFlags("data/levels/a.xml");
    EXPECT_EQ(CountDecorations("map_flag_awesome.xml"), 1) << "removed before being added again";
    // A level file with no box on the map; the call just has to return.
    widget->UpdateLevelFlags("data/levels/none.xml");

    // Starts a closing and sets a target, so that the checks after EnterIsland show a real reset
    // and not the initial values.
    widget->PlayLevel("data/levels/b.xml");
    widget->EnterIsland(2, true);
    EXPECT_FALSE(widget->IsClosing());
    EXPECT_EQ(widget->GetTarget(), "");
    EXPECT_EQ(widget->GetIslandFilter(), 2);
    EXPECT_EQ(ball->GetCurrentLevel(), 7) << "on the island's landing point";
    // Exact equality is intended: the ball is placed on the landing point at x 1900 and does not
    // roll there.
    EXPECT_EQ(ball->GetPosition().x, 1900.0f);
    // Levels 6 and 7 are the two entries of island 2.
    ASSERT_EQ(widget->GetBoxManager().GetWidgets().size(), 2u);
    EXPECT_NE(widget->GetMouseController(), nullptr);
    EXPECT_EQ(Base(widget->GetBackgrounds().back()), "map_island2_background.xml");
    // The flagged level belongs to island 1, so its decoration must be gone after the rebuild.
    EXPECT_EQ(CountDecorations("map_flag_awesome.xml"), 0);
}

TEST_F(LevelMapWidgetTest, TheSolutionsPopUpGoesWithTheWidget)
{
    Build();
    // Level 0 is the finished one, so this click opens the solutions pop-up, which holds a pointer
    // back to the widget.
    widget->OnLevelBoxClicked(0);
    ASSERT_NE(pindle::GetMapPopUpHandler(), nullptr);
    delete widget;  // the pop-up reports to the widget: it must go first (ASan)
    widget = nullptr;
    EXPECT_EQ(pindle::GetMapPopUpHandler(), nullptr);
}

}  // namespace

}  // namespace level_map_widget_test
