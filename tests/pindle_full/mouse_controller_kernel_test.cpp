// The mouse controller in the program's own loop: the kernel runs the real window
// (1024 x 768, internal pixels), event and graphics tasks on SDL's dummy driver. A physics
// task holds a static 30 x 1 ground at (0, 3), user pins at (-4, -2) and (4, -2) (pixels
// (384, 520) and (640, 520)) and the ball resting at (0, 1.75) (pixel (512, 640)). A
// controller on it gets the mouse hub's moves and buttons from a listener, as the gameplay
// object forwards them, and both update once per frame. Pushed SDL events, 20 ms apart, draw
// a box, a stroke from pin to pin and click the ball.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "kernel_test_support.h"
#include "physics_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cmousecontroller.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cropes.h"
#include "pindle_full/cuserpin.h"
#include "support/sdl_events.h"
#include "vosk/gfx/mouseable.h"
#include "vosk/input/mouse.h"
#include "vosk/physics/dynamics/b2body.h"

namespace {

using Vec2f = vosk::math::CVector2<float>;
using Vec2i = vosk::math::CVector2<int>;

// Hands the hub's events to the controller.
class CForwarder : public vosk::CMouseableImpl
{
public:
    explicit CForwarder(pindle::CMouseController& controller) : controller(controller)
    {
        vosk::CMouse::GetSingleton()->AddMouseListener(this);
    }
    void OnMouseMove(int x, int y) override
    {
        controller.MoveMouseTo(Vec2f(static_cast<float>(x), static_cast<float>(y)));
    }
    void OnMouseButtonDown(int buttons) override { controller.OnMouseButtonDown(buttons); }
    void OnMouseButtonUp(int buttons) override { controller.OnMouseButtonUp(buttons); }

private:
    pindle::CMouseController& controller;
};

struct CSpy : pindle::IMouseControllerListener
{
    int paths = 0, leftClicks = 0, rightClicks = 0;
    void OnMousePath(const pindle::CMousePath&, const vosk::CColor<unsigned char>&) override { ++paths; }
    void OnRightClick(const Vec2i&) override { ++rightClicks; }
    void OnLeftClick(const Vec2i&) override { ++leftClicks; }
};

// One SDL event at a time on the clock (ms after the start).
struct CTimedEvent
{
    unsigned int at;
    int kind;  // 0 motion, 1 press, 2 release
    int x, y;
};

// Press at the first point, a motion to each further point, release: 20 ms apart from `at`.
void AddStroke(std::deque<CTimedEvent>& events, unsigned int at, const std::vector<Vec2i>& points)
{
    events.push_back({at, 0, points[0].x, points[0].y});
    events.push_back({at += 20, 1, 0, 0});
    for (size_t i = 1; i < points.size(); ++i)
        events.push_back({at += 20, 0, points[i].x, points[i].y});
    events.push_back({at + 20, 2, 0, 0});
}

void Push(const CTimedEvent& e)
{
    if (e.kind == 0)
        testsupport::PushMotion(e.x, e.y, 0, 0);
    else
        testsupport::PushButton(e.kind == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
}

TEST(MouseControllerKernel, ABoxARopeBetweenPinsAndAKickFromPushedEvents)
{
    kerneltest::CKernelRun run(
        {"data/gfx/pindle_brush.xml", "data/gfx/pindle_brush_round_a.png", "data/gfx/pindle_brush_round_b.png",
         "data/gfx/the_ball.xml", "data/gfx/the_ball.png", "data/gfx/game_pin_01.xml", "data/gfx/game_pin_01.png",
         "data/gfx/ballkick_bar.xml", "data/gfx/ballkick_bar_back.png", "data/gfx/ballkick_bar_fill.png",
         "data/gfx/cursor_draw.xml", "data/gfx/cursor_draw.png", "data/gfx/cursor_color.xml",
         "data/gfx/cursor_color.png", "data/gfx/cursor_kickball.xml", "data/gfx/cursor_kickball.png",
         "data/gfx/cursor_cantkickball.xml", "data/gfx/cursor_cantkickball.png", "data/gfx/rope_piece_01.png",
         "data/gfx/rope_piece_02.png", "data/gfx/rope_piece_03.png", "data/gfx/rope_piece_04.png",
         "data/gfx/rope_piece_05.png"});
    ASSERT_TRUE(run.Pass());

    std::deque<CTimedEvent> events;
    AddStroke(events, 500, {{200, 300}, {300, 300}, {300, 400}, {200, 400}, {200, 305}});
    AddStroke(events, 1000, {{384, 520}, {450, 530}, {520, 535}, {580, 530}, {640, 520}});
    events.push_back({2500, 0, 512, 640});
    events.push_back({2520, 1, 0, 0});
    events.push_back({2540, 2, 0, 0});

    CSpy spy;
    std::vector<b2Vec2> ropeSegments;
    b2Vec2 ball(0, 0);
    int ropeNumber = 0;
    int drawnBodies = 0;
    {
        pindle::CPhysicsTask task;
        physicstest::MakeBox(task.GetWorld(), b2Vec2(0, 3), b2Vec2(15, 0.5f), 0.0f);
        for (float x : {-4.0f, 4.0f})
            ASSERT_TRUE(task.PlaceUserPin(b2Vec2(x, -2), pindle::CSpriteHandle(), true));
        task.GetUserPins()->AttachLoosePins();
        task.AddBall(b2Vec2(0, 1.75f));

        pindle::CMouseController controller;
        controller.SetPhysicsTask(&task);
        controller.SetListener(&spy);
        CForwarder forwarder(controller);
        ropeNumber = task.GetRopeIds().GetCounter() + 1;

        for (unsigned int now = 0; now <= 3000; now += 17) {
            while (!events.empty() && events.front().at <= now) {
                Push(events.front());
                events.pop_front();
            }
            ASSERT_TRUE(run.Pass());
            task.Update(0.016f);
            controller.Update();
        }
        drawnBodies = static_cast<int>(task.GetBodiesById("removeable").size());
        for (b2Body* body : task.GetBodiesById("removeable_da_rope_" + std::to_string(ropeNumber)))
            ropeSegments.push_back(body->GetCenterPosition());
        ASSERT_NE(nullptr, task.FindBall());
        ball = task.FindBall()->GetCenterPosition();
    }
    pindle::CMouseCursor::Delete();
    const std::vector<std::string> log = run.Quit();

    EXPECT_EQ(2, spy.paths);
    EXPECT_EQ(1, drawnBodies) << "the box stroke";
    EXPECT_EQ(1, spy.leftClicks);
    int between = 0;
    for (const b2Vec2& p : ropeSegments)
        between += p.x > -4.0f && p.x < 4.0f && p.y > -2.5f;
    EXPECT_GE(between, 2) << "rope segments hanging between the pins";
    EXPECT_GT(std::hypot(ball.x - 0.0f, ball.y - 1.75f), 0.1f) << "the ball was kicked";
    for (const std::string& line : log)
        EXPECT_EQ(line.find("<!> "), std::string::npos) << line;
}

// Pixels of the back buffer in the rectangle whose colour leans to red, and to blue.
struct CLean
{
    int red = 0, blue = 0;
};

CLean LeanIn(const std::vector<std::uint32_t>& pixels, int width, int height, int x0, int y0, int x1, int y1)
{
    CLean lean;
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
            const std::uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            const int r = int((p >> 16) & 0xff), b = int(p & 0xff);
            lean.red += r > b + 60;
            lean.blue += b > r + 60;
        }
    return lean;
}

// The colour the player picks is the colour every drawn thing shows on the screen: a
// stroke, a rope between pins and the draw cursor's swatch all lean to the picked red.
TEST(MouseControllerKernel, ThePickedColourIsTheColourOfStrokeRopeAndCursor)
{
    kerneltest::CKernelRun run(
        {"data/gfx/pindle_brush.xml", "data/gfx/pindle_brush_round_a.png", "data/gfx/pindle_brush_round_b.png",
         "data/gfx/game_pin_01.xml", "data/gfx/game_pin_01.png", "data/gfx/cursor_draw.xml",
         "data/gfx/cursor_draw.png", "data/gfx/cursor_color.xml", "data/gfx/cursor_color.png",
         "data/gfx/rope_piece_01.png", "data/gfx/rope_piece_02.png", "data/gfx/rope_piece_03.png",
         "data/gfx/rope_piece_04.png", "data/gfx/rope_piece_05.png"});
    ASSERT_TRUE(run.Pass());

    std::deque<CTimedEvent> events;
    AddStroke(events, 300, {{150, 150}, {260, 150}, {260, 260}, {150, 260}, {150, 155}});
    AddStroke(events, 800, {{384, 520}, {450, 530}, {520, 535}, {580, 530}, {640, 520}});
    events.push_back({1400, 0, 800, 300});

    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    std::vector<Vec2i> ropePixels;
    {
        pindle::CPhysicsTask task;
        for (float x : {-4.0f, 4.0f})
            ASSERT_TRUE(task.PlaceUserPin(b2Vec2(x, -2), pindle::CSpriteHandle(), true));
        task.GetUserPins()->AttachLoosePins();

        pindle::CMouseController controller;
        controller.SetPhysicsTask(&task);
        controller.SetDrawingColor(pindle::CMouseController::Color(230, 40, 20, 255));
        CForwarder forwarder(controller);
        const int ropeNumber = task.GetRopeIds().GetCounter() + 1;

        for (unsigned int now = 0; now <= 1600; now += 17) {
            while (!events.empty() && events.front().at <= now) {
                Push(events.front());
                events.pop_front();
            }
            ASSERT_TRUE(run.Pass());
            controller.Update();
        }
        for (b2Body* body : task.GetBodiesById("removeable_da_rope_" + std::to_string(ropeNumber)))
            ropePixels.push_back(pindle::CCamera::GetSingleton()->PhysicsToPixels(body->GetCenterPosition()));
        ASSERT_TRUE(run.Pass());
        pixels = run.ReadBackBuffer(width, height);
    }
    pindle::CMouseCursor::Delete();
    run.Quit();
    ASSERT_EQ(1024 * 768, width * height);
    ASSERT_GE(ropePixels.size(), 2u);

    const CLean stroke = LeanIn(pixels, width, height, 140, 140, 270, 270);
    EXPECT_GT(stroke.red, 100);
    EXPECT_EQ(stroke.blue, 0);
    CLean rope;
    for (const Vec2i& p : ropePixels) {
        const CLean segment = LeanIn(pixels, width, height, p.x - 6, p.y - 6, p.x + 6, p.y + 6);
        rope.red += segment.red;
        rope.blue += segment.blue;
    }
    EXPECT_GT(rope.red, 10 * int(ropePixels.size()));
    EXPECT_EQ(rope.blue, 0);
    // The swatch hangs from the pointer at (800, 300) by the draw cursor's hotspot (-1, -70).
    const CLean swatch = LeanIn(pixels, width, height, 790, 220, 890, 310);
    EXPECT_GT(swatch.red, 100);
    EXPECT_EQ(swatch.blue, 0);
}

}  // namespace
