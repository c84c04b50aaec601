// The island view in the program's own loop: the kernel runs the real window (1024 x 768),
// event and graphics tasks on SDL's dummy driver with a fake clock; the shipped map data and
// level list show island 1 with the tutorial completed. The view is built and updated as the
// map does it, with its ball and camera; pushed SDL events reach its boxes through the mouse
// hub.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pindle_full/cballroller.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/kernel_test_support.h"
#include "pindle_full/maprecords.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "pindle_full/ui/clevelmapwidget.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "pindle_full/ui/levelmapslots.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "support/sdl_events.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritecollection.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

typedef vosk::math::CVector2<float> Vec2f;

// The levels at map entries 1 and 2; box ids and the ball's path use the same indices. The view
// answers these paths as its target after a click.
const char* const kTutorial = "data/levels/tutorial_draw_a_box.xml";
const char* const kRamp = "data/levels/down_the_ramp.xml";

// Counts the pixels that differ in a square of side 2r about (cx, cy), right and bottom edge
// excluded. The square is clipped to the screen, so a point near the border is allowed. Both
// buffers must hold 768 rows of the given width.
int Changed(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width, int cx, int cy, int r)
{
    int count = 0;
    for (int y = std::max(cy - r, 0); y < std::min(cy + r, 768); ++y)
        for (int x = std::max(cx - r, 0); x < std::min(cx + r, width); ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            // Compares the low 24 bits, so a difference in the top byte alone doesn't count.
            count += (a[i] & 0xffffff) != (b[i] & 0xffffff);
        }
    return count;
}

// Where the game camera draws a map point (angle 0): zoomed about the screen centre, then panned.
Vec2f ToScreen(const Vec2f& p)
{
    // The map point (512, 384) lands exactly on the camera's offset; others lie around it, spread
    // by the zoom. With zoom 2 and offset (512, 384), the point (612, 384) is drawn at (712, 384).
    const pindle::CCamera* camera = pindle::CCamera::GetSingleton();
    const float zoom = camera->GetZoom();
    return Vec2f((p.x - 512.0f) * zoom + camera->GetOffset().x, (p.y - 384.0f) * zoom + camera->GetOffset().y);
}

bool Shown(const pindle::CCheapWidget::SpriteHandle& s)
{
    // A collection is judged by its first entry, whose sprite has a parent while it is shown. A
    // null handle gives a null cast and ends as not shown; an empty collection is judged by its
    // own parent.
    auto* collection = dynamic_cast<vosk::CSpriteCollection*>(s.Get());
    if (collection && !collection->GetEntries().empty())
        return collection->GetEntries()[0].sprite->GetParent() != nullptr;
    return !s.IsNull() && s->GetParent() != nullptr;
}

TEST(IslandViewKernel, BoxesPreviewBallAndSolutionsFromPushedEvents)
{
    kerneltest::CKernelRun run({"data/map/map_data.xml", "data/level_list.xml", "data/map/islands_and_cameras.xml",
                                "data/map/camera_island1.xml", "data/gfx/ui/map_select_empty.xml",
                                "data/gfx/ui/map_select_empty.png", "data/gfx/ui/map_select_filled.xml",
                                "data/gfx/ui/map_select_filled.png", "data/gfx/ui/map_select_unreachable.xml",
                                "data/gfx/ui/map_select_unreachable.png", "data/gfx/ui/map_select_seastuff.xml",
                                "data/gfx/ui/map_select_seastuff.png", "data/gfx/ui/map_arrow.xml",
                                "data/gfx/ui/map_arrow.png", "data/gfx/ui/map_alt_background.xml",
                                "data/gfx/ui/map_alt_background.png", "data/gfx/ui/map_alt_text.xml",
                                "data/gfx/ui/map_ball.xml", "data/gfx/ui/map_ball.png",
                                "data/gfx/ui/map_ball_shadow.xml", "data/gfx/ui/map_ball_shadow.png",
                                "data/gfx/ui/map_island1_background.xml", "data/gfx/ui/map_island1_background.png",
                                "data/gfx/font_mirrel_green.ogf", "data/gfx/font_mirrel_green.png",
                                "data/gfx/pindle_brush.xml", "data/gfx/pindle_brush_round_a.png",
                                "data/gfx/pindle_brush_round_b.png"});
    ASSERT_TRUE(run.Pass());
    // Both singletons may hold progress from an earlier test. They are dropped before the tutorial
    // is marked completed, and that must happen before the view builds its boxes from it.
    pindle::CPindleLevelList::Delete();
    pindle::CSolutionManager::Delete();
    pindle::CPindleLevelList::GetSingleton()->SetLevelCompleted(kTutorial, true);
    pindle::CLevelMapData map;
    ASSERT_TRUE(vosk::LoadXmlFile(map, "data/map/map_data.xml", "MapData"));

    int width = 0, height = 0;
    // Three pictures of the screen: with the boxes, without them, and with level 2 hovered.
    std::vector<std::uint32_t> all, noBoxes, hovered;
    {
        // The inner block ends the view and the ball before the singletons they work with are
        // deleted below.
        pindle::CLevelMapWidget* view = pindle::MakeLevelMapWidget();
        ASSERT_NE(view, nullptr);
        vosk::CSmartPtr<pindle::CBallRoller> ball(new pindle::CBallRoller);
        ball->SetMapData(map.entries, map.connections, 1);
        ball->SetLevel(1);
        // The island comes first: BuildLevelBoxes is given the entries of the whole map and makes
        // boxes for this island's alone. The camera is set up last, when boxes, connections and
        // ball are in place.
        view->SetIsland(1);
        view->BuildLevelBoxes(map.entries, map.connections);
        view->SetConnections(map.connections, kTutorial);
        view->SetBall(ball);
        view->SetupCamera();
        // Runs the kernel in steps of 17 ms, rounded up: frames(34) is 2 passes and frames(300) is
        // 18. The view rests while a pop-up is open, but the ball goes on. A failed ASSERT in here
        // leaves the lambda, not the test.
        auto frames = [&](unsigned int ms) {
            for (unsigned int t = 0; t < ms; t += 17) {
                ASSERT_TRUE(run.Pass());
                if (!pindle::GetMapPopUpHandler())
                    view->Update();
                ball->Update();
            }
        };
        frames(2000);  // the camera glides to the tutorial

        // The boxes of island 1 (its landing point and its levels), drawn where the camera
        // shows their map points.
        const std::vector<pindle::CCheapWidget*>& boxes = view->GetBoxManager().GetWidgets();
        size_t onIsland = 0;
        for (const pindle::CLevelEntry& entry : map.entries)
            onIsland += entry.island_id == 1;
        // Keeps the loops below from passing on an empty or nearly empty island.
        ASSERT_GE(onIsland, 4u);
        ASSERT_EQ(boxes.size(), onIsland);
        all = run.ReadBackBuffer(width, height);
        // Changed counts on 768 rows and the margins below on a width of 1024.
        ASSERT_EQ(width * height, 1024 * 768);
        for (pindle::CCheapWidget* box : boxes)
            box->GetSprite()->SetVisible(false);
        // Two passes, so that the back buffer is drawn anew without the boxes before it is read.
        frames(34);
        noBoxes = run.ReadBackBuffer(width, height);
        for (pindle::CCheapWidget* box : boxes) {
            box->GetSprite()->SetVisible(true);
            // A box's id is the index of its entry in the map data.
            const vosk::math::CVector2<int>& p = map.entries[std::size_t(box->GetId())].GfxPosition;
            const Vec2f screen = ToScreen(Vec2f(float(p.x), float(p.y)));
            SCOPED_TRACE(box->GetId());
            // At least 30 pixels from either side, so the square of radius 29 compared below isn't
            // clipped there.
            ASSERT_GT(screen.x, 30.0f);
            ASSERT_LT(screen.x, 994.0f);
            // The square has 58 x 58 = 3364 pixels; more than 400 of them must change when the
            // boxes are hidden.
            EXPECT_GT(Changed(all, noBoxes, width, int(screen.x), int(screen.y), 29), 400) << "a box at its place";
        }

        // Hovering level 2 brings its preview in within 300 ms.
        pindle::CCheapWidget* ramp = nullptr;
        // Stays null if no box has the id 2, which the ASSERT catches before it is used.
        for (pindle::CCheapWidget* box : boxes)
            ramp = box->GetId() == 2 ? box : ramp;
        ASSERT_NE(ramp, nullptr);
        const vosk::math::CVector2<int>& rampAt = map.entries[2].GfxPosition;
        const Vec2f rampScreen = ToScreen(Vec2f(float(rampAt.x), float(rampAt.y)));
        // Checked before the pointer arrives, so that the preview seen later is due to the hover.
        EXPECT_FALSE(Shown(ramp->GetTooltip()));
        testsupport::PushMotion(int(rampScreen.x), int(rampScreen.y), 0, 0);
        frames(300);
        EXPECT_TRUE(ramp->IsHovered());
        EXPECT_TRUE(Shown(ramp->GetTooltip()));
        EXPECT_EQ(view->GetTooltipText()->GetText(), "Down the Ramp");
        hovered = run.ReadBackBuffer(width, height);
        auto* preview = dynamic_cast<vosk::CSpriteCollection*>(ramp->GetTooltip().Get());
        ASSERT_TRUE(preview && !preview->GetEntries().empty());
        const vosk::CSprite* frame = preview->GetEntries()[0].sprite.Get();
        // The preview may be drawn through the camera or straight on the screen; its centre needs
        // converting in the first case only.
        const Vec2f previewAt =
            frame->GetUseCamera() ? ToScreen(frame->GetAbsoluteCenterPoint()) : frame->GetAbsoluteCenterPoint();
        // Compared with the picture taken before the hover, in a square of up to 120 x 120 = 14400
        // pixels.
        EXPECT_GT(Changed(hovered, all, width, int(previewAt.x), int(previewAt.y), 60), 2000) << "the preview is drawn";

        // A click on it sends the ball there (and the map starts closing).
        testsupport::PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
        // Passes between press and release, so the two reach the box in separate frames as a real
        // click does.
        frames(34);
        testsupport::PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
        frames(34);
        EXPECT_EQ(view->GetTarget(), kRamp);
        ASSERT_FALSE(ball->GetPath().empty());
        // The path is made of entry indices, and its end is the level clicked.
        EXPECT_EQ(ball->GetPath().back(), 2);
        EXPECT_TRUE(ball->IsMoving());
        EXPECT_FALSE(ball->HasPendingArrival()) << "the ball rolls there before the map closes";

        // A click on the finished tutorial opens its solutions pop-up.
        ball->Reset();
        // Puts the ball back on the tutorial, so the click below finds it already standing there
        // and has no way to roll.
        ball->SetLevel(1);
        const vosk::math::CVector2<int>& tutorialAt = map.entries[1].GfxPosition;
        const Vec2f tutorialScreen = ToScreen(Vec2f(float(tutorialAt.x), float(tutorialAt.y)));
        testsupport::PushMotion(int(tutorialScreen.x), int(tutorialScreen.y), 0, 0);
        frames(100);
        testsupport::PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
        frames(34);
        testsupport::PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
        frames(34);
        // An ASSERT, because the next line reads through the handler.
        ASSERT_NE(pindle::GetMapPopUpHandler(), nullptr);
        EXPECT_NE(pindle::GetMapPopUpHandler()->GetPopUp(), nullptr);
        EXPECT_TRUE(ball->GetSolutionsFlag());
        EXPECT_EQ(view->GetTarget(), kTutorial);
        // The view was handed out as a plain pointer, so it is deleted by hand, while the ball and
        // the singletons still exist.
        delete view;
    }
    pindle::CCameraAnimator::DeleteSingleton();
    pindle::CPindleLevelList::Delete();
    run.Quit();
}

}  // namespace
