// The open-menu and stop buttons with the game's pictures on a fake clock: which widget each
// makes, the pace and path of the slide, hovering, Hide and Show, the click flag, and an owner
// whose widget is missing or already gone.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "menu_test_support.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/ui/cingamemenubuttons.h"
#include "support/fake_clock.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/eventbase.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace {

using pindle::COpenMenuButton;
using pindle::CStopMenuButton;
using vosk::CRect;

class MenuButtonsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        menutest::CopyMenuFiles();
        vosk::CGlobalAppTimer::Delete();
        pindle::CGlobalOptions::Create();
    }
    void TearDown() override
    {
        vosk::ui::CDesktopWidget::Delete();
        pindle::CGlobalOptions::Destroy();
        vosk::CGlobalAppTimer::Delete();
        vosk::ui::SetScreenSpace(true);
    }

    void SetMouseOnlyMenu(int value) { pindle::CGlobalOptions::GetSingleton()->gameplay->mouseOnlyMenu = value; }

    // One due step (more than 20 ms later); the widget's y afterwards.
    template <class Owner>
    int Step(Owner& owner)
    {
        clock.Advance(21);
        owner.Update();
        return owner.GetWidget()->GetRect().y;
    }
    // Due steps until the slide rests; the widget's y after each step that moved it.
    template <class Owner>
    std::vector<int> SlideToRest(Owner& owner)
    {
        std::vector<int> ys;
        for (int i = 0; i < 50 && owner.GetWidget()->moving; ++i) {
            const int before = owner.GetWidget()->GetRect().y;
            const int after = Step(owner);
            if (after != before)
                ys.push_back(after);
        }
        return ys;
    }

    scenetest::CGameFiles files;
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{100000};
};

TEST_F(MenuButtonsTest, OpenMenuWidgetByOption)
{
    struct SCase
    {
        int option;
        bool widget;
        float shown;
    };
    for (const SCase& c : {SCase{0, false, -100}, SCase{1, true, -28}, SCase{2, true, -100}, SCase{-1, true, -100}}) {
        SCOPED_TRACE(c.option);
        SetMouseOnlyMenu(c.option);
        vosk::ui::CDesktopWidget::GetSingleton()->SetKeepChildrenInside(true);
        COpenMenuButton button;
        EXPECT_FALSE(vosk::ui::CDesktopWidget::GetSingleton()->GetKeepChildrenInside());
        EXPECT_EQ(button.GetHiddenHeight(), -100);
        EXPECT_EQ(button.GetHoverHeight(), 0);
        EXPECT_EQ(button.GetHoverArea(), CRect<int>(889, -28, 116, 72));
        if (!c.widget) {
            EXPECT_EQ(button.GetWidget(), nullptr);
            EXPECT_EQ(vosk::ui::CDesktopWidget::GetSingleton()->FindChildByName("MenuButton"), nullptr);
            continue;
        }
        EXPECT_EQ(button.GetShownHeight(), c.shown);
        COpenMenuButton::CMenuButtonWidget* w = button.GetWidget();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetName(), "MenuButton");
        EXPECT_EQ(w->GetParent(), vosk::ui::CDesktopWidget::GetSingleton());
        EXPECT_EQ(w->GetRect(), CRect<int>(889, -100, 116, 84));
        ASSERT_FALSE(w->GetSprite().IsNull());
        EXPECT_EQ(w->GetSprite()->GetFileName(), "data/gfx/ui/openmenu_background.xml");
        ASSERT_NE(w->button, nullptr);
        EXPECT_EQ(w->button->GetName(), "budget_button");
        EXPECT_EQ(w->button->GetRect(), CRect<int>(889, -100, 116, 84));
        EXPECT_EQ(w->button->GetSprite()->GetFileName(), "data/gfx/ui/openmenu_menu_button.xml");
        EXPECT_EQ(w->target.y, c.shown);
        EXPECT_EQ(w->target.x, 886);
    }
}

// With mouseOnlyMenu 1 the widget halves its way from (889, -100) to (886, -28) at each step
// that is due (more than 20 ms after the last), ending exactly there.
TEST_F(MenuButtonsTest, OpenMenuSlidesDownHalfWayPerDueStep)
{
    SetMouseOnlyMenu(1);
    COpenMenuButton button;
    COpenMenuButton::CMenuButtonWidget* w = button.GetWidget();
    ASSERT_NE(w, nullptr);
    clock.Advance(20);
    button.Update();
    EXPECT_EQ(w->GetRect().y, -100) << "20 ms is not yet due";
    clock.Advance(1);
    button.Update();
    EXPECT_EQ(w->GetRect(), CRect<int>(887, -64, 116, 84));
    clock.Advance(10);
    button.Update();
    EXPECT_EQ(w->GetRect().y, -64) << "the timer restarted with the step";
    EXPECT_EQ(SlideToRest(button), (std::vector<int>{-46, -37, -32, -30, -29, -28}));
    EXPECT_EQ(w->GetRect(), CRect<int>(886, -28, 116, 84));
    EXPECT_EQ(w->position.x, 886.0f);
    EXPECT_EQ(w->position.y, -28.0f);
    EXPECT_FALSE(w->moving);
    EXPECT_EQ(w->button->GetRect(), CRect<int>(886, -28, 116, 84)) << "the button moves with its widget";
}

TEST_F(MenuButtonsTest, OpenMenuHoverHideAndShow)
{
    SetMouseOnlyMenu(1);
    COpenMenuButton button;
    COpenMenuButton::CMenuButtonWidget* w = button.GetWidget();
    SlideToRest(button);

    // In: up to 0; moves inside change nothing; out: back to -28.
    button.OnMouseMove(940, 20);
    EXPECT_TRUE(button.IsHovered());
    EXPECT_EQ(w->target.y, 0);
    EXPECT_EQ(SlideToRest(button).back(), 0);
    for (auto p : {std::pair<int, int>{889, -28}, {1004, 43}, {950, 0}}) {
        button.OnMouseMove(p.first, p.second);
        EXPECT_FALSE(w->moving);
        EXPECT_EQ(w->target.y, 0);
    }
    button.OnMouseMove(940, 44);  // the area ends above y 44
    EXPECT_FALSE(button.IsHovered());
    EXPECT_EQ(w->target.y, -28);
    EXPECT_EQ(SlideToRest(button).back(), -28);

    // Far-off points are outside.
    for (auto p : {std::pair<int, int>{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, 0}}) {
        button.OnMouseMove(p.first, p.second);
        EXPECT_FALSE(button.IsHovered());
    }

    // Hide twice, then Show once: one move each way and one log line.
    logtest::CRecordedLog log;
    button.Hide();
    EXPECT_EQ(w->target.y, -100);
    EXPECT_EQ(SlideToRest(button).back(), -100);
    button.Hide();
    EXPECT_FALSE(w->moving);
    // Moves while hidden do nothing, across the hover area too.
    button.OnMouseMove(940, 20);
    button.OnMouseMove(940, -90);
    EXPECT_FALSE(button.IsHovered());
    EXPECT_FALSE(w->moving);
    button.Show();
    button.Show();
    EXPECT_EQ(SlideToRest(button).back(), -28);
    EXPECT_EQ(gfxengine::LinesOf(log, vosk::LOG_DEBUG), (std::vector<std::string>{"Show called: -28"}));
}

TEST_F(MenuButtonsTest, ClickFlagIsHandedOutOnce)
{
    SetMouseOnlyMenu(1);
    COpenMenuButton button;
    EXPECT_FALSE(button.WasClicked());
    button.GetWidget()->button->clicked.Emit();
    EXPECT_TRUE(button.WasClicked());
    EXPECT_FALSE(button.WasClicked());

    CStopMenuButton stop;
    stop.GetWidget()->button->clicked.Emit();
    EXPECT_TRUE(stop.WasClicked());
    EXPECT_FALSE(stop.WasClicked());
}

// Without a widget (mouseOnlyMenu 0, the option changed later through its console variable),
// and once the desktop took the widget down, every operation does nothing.
TEST_F(MenuButtonsTest, NoWidgetOrAGoneWidgetDoesNothing)
{
    SetMouseOnlyMenu(0);
    {
        COpenMenuButton button;
        SetMouseOnlyMenu(1);
        logtest::CRecordedLog log;
        button.Hide();
        button.Show();
        button.OnMouseMove(940, 20);
        clock.Advance(50);
        button.Update();
        EXPECT_FALSE(button.WasClicked());
        EXPECT_FALSE(button.IsHidden());
        EXPECT_FALSE(button.IsHovered());
        EXPECT_TRUE(log.listener.lines.empty());
    }
    COpenMenuButton open;
    CStopMenuButton stop;
    ASSERT_NE(open.GetWidget(), nullptr);
    vosk::ui::CDesktopWidget::Delete();
    EXPECT_EQ(open.GetWidget(), nullptr);
    EXPECT_EQ(stop.GetWidget(), nullptr);
    open.OnMouseMove(940, 20);
    open.Hide();
    stop.Show();
    clock.Advance(50);
    open.Update();
    stop.Update();
    EXPECT_FALSE(open.WasClicked());
    EXPECT_FALSE(stop.WasClicked());
}

// The stop button draws in screen coordinates even while widgets live in the world, slides up
// to 662 under the mouse, and Hide and Show only switch the hover response off and on.
TEST_F(MenuButtonsTest, StopButton)
{
    vosk::ui::SetScreenSpace(false);
    CStopMenuButton button;
    CStopMenuButton::CStopButtonWidget* w = button.GetWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetName(), "StopButton");
    EXPECT_EQ(w->GetRect(), CRect<int>(824, 718, 159, 107));
    EXPECT_EQ(w->GetGraphics()->GetZOffset(), 0);
    EXPECT_TRUE(w->GetGraphics()->IsScreenSpace());
    EXPECT_NE(w->GetGraphics(), vosk::ui::CWidgetGraphics::GetDefault());
    ASSERT_FALSE(w->GetSprite().IsNull());
    EXPECT_EQ(w->GetSprite()->GetFileName(), "data/gfx/editor/editor_play_background.xml");
    EXPECT_FALSE(w->GetSprite()->GetUseCamera());
    EXPECT_EQ(w->button->GetRect(), CRect<int>(847, 723, 110, 102));
    EXPECT_EQ(w->button->GetGraphics(), w->GetGraphics());
    ASSERT_FALSE(w->button->GetSprite().IsNull());
    EXPECT_FALSE(w->button->GetSprite()->GetUseCamera());
    EXPECT_EQ(w->target.y, 718);
    EXPECT_TRUE(SlideToRest(button).empty()) << "it stands at its shown height";

    button.OnMouseMove(900, 700);
    EXPECT_EQ(SlideToRest(button).back(), 662);
    button.OnMouseMove(900, 650);
    EXPECT_EQ(SlideToRest(button).back(), 718);

    logtest::CRecordedLog log;
    button.Hide();
    EXPECT_TRUE(button.IsHidden());
    EXPECT_TRUE(SlideToRest(button).empty());
    button.OnMouseMove(900, 700);
    EXPECT_FALSE(button.IsHovered());
    button.Show();
    EXPECT_TRUE(SlideToRest(button).empty());
    EXPECT_TRUE(log.listener.lines.empty()) << "only the menu button writes its Show line";
}

}  // namespace
