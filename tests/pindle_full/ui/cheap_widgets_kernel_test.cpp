// Cheap widgets in the program's own loop: the kernel runs the real window (1024 x 768,
// internal pixels), event and graphics tasks on SDL's dummy driver with a fake clock. Two
// widgets show the menu's login picture, the first at its file's place (862, 10, 150 x 46),
// the second below it; the first has a tooltip picture. Pushed SDL events reach a cheap mouse
// controller through the mouse hub; the controller updates once per frame.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pindle_full/kernel_test_support.h"
#include "pindle_full/screenpoints.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "pindle_full/ui/ccheapwidget.h"
#include "support/sdl_events.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"

namespace {

typedef pindle::CCheapWidget::SpriteHandle SpriteHandle;
typedef pindle::CCheapWidget::Vec2f Vec2f;

class CClicks : public vosk::CSignalReceiver
{
public:
    void Clicked(int id) { ids.push_back(id); }
    std::vector<int> ids;
};

// Pixels that differ from the reference frame inside the box, and outside every excluded
// rectangle.
int Changed(const std::vector<std::uint32_t>& now, const std::vector<std::uint32_t>& before, int width, int x0,
            int y0, int x1, int y1, const std::vector<vosk::CRect<int>>& excluded = {})
{
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, 768); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
            bool skip = false;
            for (const vosk::CRect<int>& r : excluded)
                skip = skip || (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h);
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            count += !skip && (now[i] & 0xffffff) != (before[i] & 0xffffff);
        }
    return count;
}

TEST(CheapWidgetsKernel, ClickAndTooltipFromPushedEvents)
{
    kerneltest::CKernelRun run(
        {"data/gfx/ui/main_menu_login.xml", "data/gfx/ui/main_menu_login.png", "data/gfx/big_star.png"});
    ASSERT_TRUE(run.Pass());

    CClicks clicks;
    std::vector<std::uint32_t> reference, shown, gone;
    int width = 0, height = 0;
    Vec2f rest;
    std::vector<vosk::CRect<int>> widgetRects;
    {
        vosk::CSpriteFactory* factory = vosk::CSpriteFactory::GetSingleton();
        pindle::CCheapWidgetManager manager;
        pindle::CCheapWidget* first = manager.AddWidget(SpriteHandle(factory->LoadSprite("data/gfx/ui/main_menu_login.xml")));
        pindle::CCheapWidget* second =
            manager.AddWidget(SpriteHandle(factory->LoadSprite("data/gfx/ui/main_menu_login.xml")));
        ASSERT_TRUE(first && second);
        second->GetSprite()->MoveTo(862, 400);
        first->SetId(7);
        second->SetId(8);
        SpriteHandle tooltip(factory->LoadSprite("data/gfx/big_star.png"));
        tooltip->SetVisible(false);
        first->SetTooltip(tooltip);
        for (pindle::CCheapWidget* w : {first, second}) {
            w->clicked.Connect(new vosk::CSlot(&clicks, &CClicks::Clicked));
            widgetRects.push_back(w->GetSprite()->GetRect());
        }
        const Vec2f c = first->GetSprite()->GetAbsoluteCenterPoint();
        rest = pindle::GetOnScreenPoint(c, 100.0f);

        pindle::CCheapMouseController controller(&manager);
        auto frames = [&](unsigned int ms) {
            for (unsigned int t = 0; t < ms; t += 17) {
                ASSERT_TRUE(run.Pass());
                controller.Update();
            }
        };
        frames(100);
        ASSERT_TRUE(run.Pass());
        reference = run.ReadBackBuffer(width, height);

        testsupport::PushMotion(int(c.x), int(c.y), 0, 0);
        frames(200);
        ASSERT_TRUE(run.Pass());
        shown = run.ReadBackBuffer(width, height);

        testsupport::PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
        frames(40);
        testsupport::PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
        frames(40);

        testsupport::PushMotion(300, 600, 0, 0);
        frames(450);
        ASSERT_TRUE(run.Pass());
        gone = run.ReadBackBuffer(width, height);
        EXPECT_FALSE(tooltip->GetParent()) << "hidden";
    }
    const std::vector<std::string> log = run.Quit();

    EXPECT_EQ((std::vector<int>{7}), clicks.ids);
    ASSERT_EQ(1024 * 768, width * height);
    const int rx = int(rest.x), ry = int(rest.y);
    EXPECT_GT(Changed(shown, reference, width, rx - 40, ry - 40, rx + 40, ry + 40), 800)
        << "the tooltip rests around (" << rx << ", " << ry << ")";
    EXPECT_EQ(0, Changed(shown, reference, width, 0, 0, 1024, 768,
                         {widgetRects[0], widgetRects[1], vosk::CRect<int>(rx - 60, ry - 60, 120, 120)}))
        << "nothing else changed";
    EXPECT_EQ(0, Changed(gone, reference, width, 0, 0, 1024, 768, widgetRects)) << "no tooltip left on the screen";
    for (const std::string& line : log)
        EXPECT_EQ(line.find("<!> "), std::string::npos) << line;
}

// A button press and release that reach the program in one frame together with a move far
// away (a player who clicks and moves on at once): the button is clicked exactly when the
// release came over it, and the pointer ends where the player left it.
TEST(CheapWidgetsKernel, AClickFollowedAtOnceByAMoveCountsWhereTheButtonWentUp)
{
    kerneltest::CKernelRun run({"data/gfx/ui/main_menu_login.xml", "data/gfx/ui/main_menu_login.png"});
    ASSERT_TRUE(run.Pass());

    enum EStep { Down, Up, Far, Frame };
    struct SCase
    {
        const char* name;
        std::vector<EStep> steps;  // pushed after the pointer rests on the button
        bool clicked;
    };
    const SCase cases[] = {
        {"press, release and move in one frame", {Down, Up, Far}, true},
        {"press; release and move in the next frame", {Down, Frame, Up, Far}, true},
        {"press and release in one frame; a move in the next", {Down, Up, Frame, Far}, true},
        {"press, move away and release there in one frame", {Down, Far, Up}, false},
    };
    std::vector<std::string> log;
    {
        vosk::CSpriteFactory* factory = vosk::CSpriteFactory::GetSingleton();
        pindle::CCheapWidgetManager manager;
        pindle::CCheapWidget* button =
            manager.AddWidget(SpriteHandle(factory->LoadSprite("data/gfx/ui/main_menu_login.xml")));
        ASSERT_TRUE(button);
        button->SetId(7);
        CClicks clicks;
        button->clicked.Connect(new vosk::CSlot(&clicks, &CClicks::Clicked));
        const Vec2f c = button->GetSprite()->GetAbsoluteCenterPoint();
        pindle::CCheapMouseController controller(&manager);
        auto frame = [&] {
            ASSERT_TRUE(run.Pass());
            controller.Update();
        };

        for (const SCase& test : cases) {
            SCOPED_TRACE(test.name);
            clicks.ids.clear();
            testsupport::PushMotion(int(c.x), int(c.y), 0, 0);
            for (int i = 0; i < 3; ++i)
                frame();
            ASSERT_TRUE(button->IsHovered());
            for (EStep step : test.steps) {
                if (step == Down || step == Up)
                    testsupport::PushButton(step == Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
                else if (step == Far)
                    testsupport::PushMotion(300, 600, 0, 0);
                else
                    frame();
            }
            for (int i = 0; i < 4; ++i)
                frame();
            EXPECT_EQ(test.clicked ? std::vector<int>{7} : std::vector<int>{}, clicks.ids);
            EXPECT_FALSE(button->IsHovered());
            EXPECT_FALSE(button->IsPressed());
            EXPECT_EQ(nullptr, manager.GetPressed());
            EXPECT_EQ(300.0f, manager.GetPointer().x);
            EXPECT_EQ(600.0f, manager.GetPointer().y);
        }
    }
    log = run.Quit();
    for (const std::string& line : log)
        EXPECT_EQ(line.find("<!> "), std::string::npos) << line;
}

}  // namespace
