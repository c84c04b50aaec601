// The menu window with the game's own pictures: which buttons each builder makes with and
// without stars, their rectangles, labels and pictures; OPTIONS wiring; the slide on a fake
// clock; the top depth; fitting buttons to a zoomed camera.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "menu_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/ui/cmainmenuwidget.h"
#include "pindle_full/ui/popupbox.h"
#include "support/fake_clock.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/eventbase.h"

namespace {

using pindle::CMainMenuWidget;
using vosk::CRect;
using vosk::ui::CButtonWidget;

// Pointers to member functions let one table row name a getter or a build method, which the tests
// then call on whichever window they have just made, as in (window->*field.get)().
typedef CButtonWidget* (CMainMenuWidget::*Getter)() const;
typedef void (CMainMenuWidget::*Builder)();

// Ties a readable name to a getter. The name is also the key by which an SButton row is found,
// compared as text.
struct SField
{
    const char* name;
    Getter get;
};

// ExpectButtons walks this whole table, so a button that a menu should not have is checked to be
// null. A button whose getter has no row here would go unchecked.
const SField kFields[] = {
    {"continue", &CMainMenuWidget::GetContinueButton},   {"new game", &CMainMenuWidget::GetNewGameButton},
    {"load level", &CMainMenuWidget::GetLoadLevelButton}, {"level editor", &CMainMenuWidget::GetLevelEditorButton},
    {"quit", &CMainMenuWidget::GetQuitButton},           {"restart", &CMainMenuWidget::GetRestartButton},
    {"save", &CMainMenuWidget::GetSaveButton},           {"upload", &CMainMenuWidget::GetUploadButton},
    {"options", &CMainMenuWidget::GetOptionsButton},
};

// One expected button: field, rectangle where the menu stands, label, picture.
struct SButton
{
    // Must match a name in kFields exactly. ExpectButtons looks up rows from the kFields side, so
    // a misspelt field is passed over and the button it meant is expected to be null.
    const char* field;
    // The place once the window is at rest; the dy given to ExpectButtons is added to y while the
    // window is still up.
    CRect<int> rect;
    const char* label;
    // A bare pointer, not a copy. The tests keep the path strings in named locals so that c_str()
    // stays valid as long as the rows are used.
    const char* sprite;
};

const char* const kClose = "data/gfx/ui/pause_close_button.xml";
// Returns a temporary string, so store it in a variable before taking c_str() for an SButton row.
std::string Pause(const char* colour) { return std::string("data/gfx/ui/pause_text_button_") + colour + ".xml"; }
// The text buttons of the pause menus share one column and size, so only y tells them apart. For
// example, Text(269) is 475 by 50 with its corner at (274, 269).
CRect<int> Text(int y) { return CRect<int>(274, y, 475, 50); }
const CRect<int> kCloseRect(595, 565, 123, 54);

class MainMenuWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Runs anew before each test, so a test may delete the pictures without affecting the next
        // one.
        menutest::CopyMenuFiles();
        vosk::ui::CDesktopWidget::GetSingleton()->ResizeWH(1024, 768);
    }
    // The desktop, level list, camera and screen-space flag are global and would carry a star
    // count, a zoom or world placement into the next test. The fixture's members are still alive
    // here, as gtest destroys them only after TearDown.
    void TearDown() override
    {
        vosk::ui::CDesktopWidget::Delete();
        pindle::CPindleLevelList::Delete();
        pindle::CCamera::Delete();
        vosk::ui::SetScreenSpace(true);
    }

    // The caller owns the result. The tests hold it in a unique_ptr local to the test, so the
    // window is gone before TearDown deletes the desktop that is its parent.
    CMainMenuWidget* MakeWindow(bool screenSpace = true)
    {
        return new CMainMenuWidget(vosk::ui::CDesktopWidget::GetSingleton(), CRect<int>(0, 0, 1024, 768),
                                   "mainmenu Window", screenSpace);
    }

    // Steps the slide until it rests (the clock 17 ms on per call).
    void SlideToRest(CMainMenuWidget* window)
    {
        // The limit turns a slide that never ends into a failed check instead of a hang. The clock
        // must move before each call because the slide is paced by elapsed time.
        for (int call = 0; call < 200 && window->IsSliding(); ++call) {
            clock.Advance(17);
            window->UpdateSlide();
        }
    }

    // Checks every known button against the expected rows. Button rectangles are in desktop
    // coordinates, not relative to the window, so dy must be the window's own offset: with dy
    // -768, a button that rests at y 269 is expected at -499.
    void ExpectButtons(CMainMenuWidget* window, const std::vector<SButton>& expected, int dy)
    {
        for (const SField& field : kFields) {
            SCOPED_TRACE(field.name);
            CButtonWidget* button = (window->*field.get)();
            // Stays null when no row names this field, which means the menu must not have made the
            // button.
            const SButton* row = nullptr;
            for (const SButton& b : expected)
                if (std::string(b.field) == field.name)
                    row = &b;
            if (!row) {
                EXPECT_EQ(button, nullptr);
                continue;
            }
            // A failed ASSERT leaves only this helper: the remaining fields are skipped, but the
            // calling test carries on.
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->GetName(), "budget_button");
            EXPECT_EQ(button->GetParent(), window);
            EXPECT_EQ(button->GetRect(), CRect<int>(row->rect.x, row->rect.y + dy, row->rect.w, row->rect.h));
            EXPECT_EQ(pindle::GetWidgetText(button), row->label);
            ASSERT_FALSE(button->GetSprite().IsNull());
            EXPECT_EQ(button->GetSprite()->GetFileName(), row->sprite);
        }
    }

    // Members are built in this order before SetUp and destroyed in reverse.
    scenetest::CGameFiles files;
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{100000};
};

TEST_F(MainMenuWidgetTest, MainMenuWithAndWithoutProgress)
{
    const auto main = [](const char* colour) {
        return std::string("data/gfx/ui/mainmenu_text_button_") + colour + ".xml";
    };
    // These strings outlive the loop because the rows below keep pointers into them.
    const std::string blue = main("blue"), green = main("green"), yellow = main("yellow"), red = main("red");
    for (bool progress : {true, false}) {
        SCOPED_TRACE(progress);
        // Passing false puts the window in the camera's scene instead of on the screen, which the
        // graphics and sprite checks at the end of the loop confirm.
        std::unique_ptr<CMainMenuWidget> window(MakeWindow(false));
        window->BuildMainMenu(progress);
        std::vector<SButton> expected = {
            {"new game", CRect<int>(261, 413, 522, 60), "NEW GAME", green.c_str()},
            {"level editor", CRect<int>(261, 473, 522, 60), "LEVEL EDITOR", yellow.c_str()},
            {"quit", CRect<int>(261, 656, 522, 60), "QUIT", red.c_str()},
            {"options", CRect<int>(261, 537, 522, 60), "OPTIONS", blue.c_str()},
        };
        // The position in the list does not matter, since rows are found by field name.
        if (progress)
            expected.push_back({"continue", CRect<int>(261, 349, 522, 60), "CONTINUE", blue.c_str()});
        ExpectButtons(window.get(), expected, 0);
        EXPECT_TRUE(window->GetDecorations().empty());
        EXPECT_FALSE(window->IsSliding()) << "the main menu does not slide";
        EXPECT_EQ(window->GetRect(), CRect<int>(0, 0, 1024, 768));
        EXPECT_EQ(window->GetOptionsButton()->clicked.GetSlots().size(), 1u) << "OPTIONS is wired by the window";
        EXPECT_FALSE(window->GetGraphics()->IsScreenSpace());
        EXPECT_EQ(window->GetOptionsButton()->GetGraphics(), window->GetGraphics());
        EXPECT_TRUE(window->GetOptionsButton()->GetSprite()->GetUseCamera()) << "part of the camera scene";
    }
}

// Each case is checked twice with the same rows, first 768 pixels up and then at rest, which shows
// that the buttons travel with their window.
TEST_F(MainMenuWidgetTest, PauseMenusByStarCount)
{
    struct SCase
    {
        const char* name;
        Builder build;
        int stars;
        std::vector<SButton> buttons;
    };
    const std::string blue = Pause("blue"), green = Pause("green"), yellow = Pause("yellow"), red = Pause("red");
    const std::vector<SButton> level = {
        {"continue", kCloseRect, "CLOSE", kClose},
        {"restart", Text(269), "RESTART LEVEL", blue.c_str()},
        {"options", Text(319), "OPTIONS", green.c_str()},
        {"quit", Text(469), "QUIT TO MENU", red.c_str()},
    };
    const std::vector<SButton> playback = {
        {"continue", kCloseRect, "CLOSE", kClose},
        {"options", Text(319), "OPTIONS", green.c_str()},
        {"quit", Text(469), "QUIT TO MENU", red.c_str()},
    };
    const std::vector<SButton> editor = {
        {"continue", kCloseRect, "CLOSE", kClose},
        {"restart", Text(219), "CLEAR LEVEL", blue.c_str()},
        {"load level", Text(269), "LOAD LEVEL", green.c_str()},
        {"save", Text(319), "SAVE LEVEL", yellow.c_str()},
        {"upload", Text(369), "UPLOAD LEVEL", red.c_str()},
        {"options", Text(469), "OPTIONS", green.c_str()},
        {"quit", Text(519), "QUIT TO MENU", red.c_str()},
    };
    // CLOSE sits in the load level field here, not in continue as in the other pause menus. That
    // leaves no field for an END button, and QUIT TO MENU takes the row at 419 where the others
    // would put it.
    const std::vector<SButton> shortMenu = {
        {"load level", kCloseRect, "CLOSE", kClose},
        {"options", Text(319), "OPTIONS", blue.c_str()},
        {"quit", Text(419), "QUIT TO MENU", red.c_str()},
    };
    // Takes the rows by value, so the base list stays unchanged for the cases without stars.
    const auto with = [](std::vector<SButton> rows, SButton extra) {
        rows.push_back(extra);
        return rows;
    };
    const SButton endLevel{"load level", Text(419), "END LEVEL", yellow.c_str()};
    const SButton endPlayback{"load level", Text(419), "END PLAYBACK", yellow.c_str()};
    // The level and playback menus gain their END button once there are stars, and 1000 stars give
    // the same menu as 3. The short and editor menus are the same with 0 and 3.
    const SCase cases[] = {
        {"level", &CMainMenuWidget::BuildLevelMenu, 0, level},
        {"level", &CMainMenuWidget::BuildLevelMenu, 3, with(level, endLevel)},
        {"level", &CMainMenuWidget::BuildLevelMenu, 1000, with(level, endLevel)},
        {"playback", &CMainMenuWidget::BuildPlaybackMenu, 0, playback},
        {"playback", &CMainMenuWidget::BuildPlaybackMenu, 3, with(playback, endPlayback)},
        {"short", &CMainMenuWidget::BuildShortPauseMenu, 0, shortMenu},
        {"short", &CMainMenuWidget::BuildShortPauseMenu, 3, shortMenu},
        {"editor", &CMainMenuWidget::BuildEditorMenu, 0, editor},
        {"editor", &CMainMenuWidget::BuildEditorMenu, 3, editor},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.stars) + " stars");
        // Has to come before the build call, as the star count decides which buttons get made.
        menutest::SetStarCount(c.stars);
        std::unique_ptr<CMainMenuWidget> window(MakeWindow());
        (window.get()->*c.build)();
        // Built 768 pixels up, sliding in.
        EXPECT_TRUE(window->IsSliding());
        EXPECT_EQ(window->GetRect(), CRect<int>(0, -768, 1024, 768));
        ExpectButtons(window.get(), c.buttons, -768);
        // An ASSERT, because the next lines index both entries.
        ASSERT_EQ(window->GetDecorations().size(), 2u);
        EXPECT_EQ(window->GetDecorations()[0]->GetRect(), CRect<int>(274, 119 - 768, 475, 529));
        EXPECT_EQ(window->GetDecorations()[0]->GetSprite()->GetFileName(), "data/gfx/ui/pause_background.xml");
        // The second picture shares the panel's top edge and is centred on it: 438 + 146 / 2 =
        // 511, against 274 + 475 / 2 = 511.5.
        EXPECT_EQ(window->GetDecorations()[1]->GetRect(), CRect<int>(438, 119 - 768, 146, 53));
        EXPECT_EQ(window->GetDecorations()[1]->GetName(), "budget_button");
        EXPECT_EQ(window->GetOptionsButton()->clicked.GetSlots().size(), 1u);
        EXPECT_FALSE(window->GetOptionsButton()->GetSprite()->GetUseCamera()) << "screen space";
        SlideToRest(window.get());
        EXPECT_EQ(window->GetRect(), CRect<int>(0, 0, 1024, 768));
        ExpectButtons(window.get(), c.buttons, 0);
    }
}

// Without any picture file every button is still made at its place, without a sprite, and
// the top depth stays at its start.
TEST_F(MainMenuWidgetTest, MissingPicturesLeaveButtonsWithoutSprites)
{
    // Done after SetUp has copied the files and before any window is built, so that each sprite
    // fails to load.
    std::filesystem::remove_all("data/gfx/ui");
    // With stars the level menu also makes END LEVEL, which is checked further down.
    menutest::SetStarCount(3);
    std::unique_ptr<CMainMenuWidget> main(MakeWindow());
    main->BuildMainMenu(true);
    EXPECT_EQ(main->GetTopButtonDepth(), -50);
    for (const SField& field : kFields) {
        SCOPED_TRACE(field.name);
        CButtonWidget* button = (main.get()->*field.get)();
        // The main menu leaves some fields null, so only the buttons it made are looked at.
        if (button) {
            EXPECT_TRUE(button->GetSprite().IsNull());
        }
    }
    EXPECT_EQ(main->GetQuitButton()->GetRect(), CRect<int>(261, 656, 522, 60));
    std::unique_ptr<CMainMenuWidget> level(MakeWindow());
    level->BuildLevelMenu();
    ASSERT_NE(level->GetLoadLevelButton(), nullptr);
    SlideToRest(level.get());
    EXPECT_EQ(level->GetLoadLevelButton()->GetRect(), Text(419));
    EXPECT_EQ(level->GetTopButtonDepth(), -50);
}

// The top depth is the greatest sprite z of the buttons and pictures; OPTIONS is not looked at.
TEST_F(MainMenuWidgetTest, TopButtonDepthIgnoresOptions)
{
    std::unique_ptr<CMainMenuWidget> window(MakeWindow());
    window->BuildMainMenu(false);
    // Starts from the depth a window reports when it has no sprites, as the test above shows.
    int top = -50;
    for (CButtonWidget* b : {window->GetNewGameButton(), window->GetLevelEditorButton(), window->GetQuitButton()})
        top = std::max(top, b->GetSprite()->GetZ());
    EXPECT_EQ(window->GetTopButtonDepth(), top);
    window->GetOptionsButton()->GetSprite()->SetZ(top + 500);
    EXPECT_EQ(window->GetTopButtonDepth(), top);
    // The new z counts at the next call, so the depth is worked out from the current sprites and
    // not remembered from the build.
    window->GetQuitButton()->GetSprite()->SetZ(top + 7);
    EXPECT_EQ(window->GetTopButtonDepth(), top + 7);
}

// Called every 10 ms the slide moves on every second call; the slide in ends within 0.32
// of its place, and the step that takes the target moves nothing.
TEST_F(MainMenuWidgetTest, SlidePacingAndEnd)
{
    // Built directly rather than with MakeWindow so that the resting place is y 119 and not 0,
    // which lets the checks tell the target from a zero position.
    std::unique_ptr<CMainMenuWidget> window(new CMainMenuWidget(
        vosk::ui::CDesktopWidget::GetSingleton(), CRect<int>(274, 119, 475, 529), "mainmenu Window", true));
    window->BuildEditorMenu();
    EXPECT_EQ(window->GetRect().y, 119 - 768);
    std::vector<int> moved;
    for (int call = 0; call < 8; ++call) {
        const CRect<int> before = window->GetRect();
        clock.Advance(10);
        window->UpdateSlide();
        moved.push_back(window->GetRect() != before);
    }
    // A step is not yet due after 10 ms but is after 20, and the wait starts again with each step.
    EXPECT_EQ(moved, (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));

    int calls = 0;
    while (window->IsSliding() && calls < 200) {
        const CRect<int> before = window->GetRect();
        // Read before the update, so on the last pass it holds where the previous step left the
        // window: close to 119 but not on it.
        const float y = window->GetSlidePosition().y;
        clock.Advance(16);
        window->UpdateSlide();
        ++calls;
        if (!window->IsSliding()) {
            EXPECT_EQ(window->GetRect(), before) << "the snap does not move the window";
            EXPECT_LE(std::fabs(119.0f - y), 0.32f);
            EXPECT_NE(y, 119.0f);
        }
    }
    EXPECT_FALSE(window->IsSliding());
    EXPECT_EQ(window->GetSlidePosition().y, 119.0f);
    // The rectangle holds whole pixels and the final snap does not move it, so it may rest one
    // pixel short even though the slide position is exactly 119.
    EXPECT_GE(window->GetRect().y, 118);
    EXPECT_LE(window->GetRect().y, 119);

    // Slide out: stays until a step, then leaves upwards to 768 above.
    window->StartSlideOut();
    const CRect<int> place = window->GetRect();
    EXPECT_TRUE(window->IsSliding());
    // The target counts from the rectangle's whole-pixel y, not from 119: a window resting at 118
    // heads for -650.
    EXPECT_EQ(window->GetSlideTarget().y, float(place.y) - 768.0f);
    EXPECT_EQ(window->GetRect(), place);
    SlideToRest(window.get());
    EXPECT_NEAR(window->GetRect().y, place.y - 768, 1);
}

// The short menu fits its CLOSE and QUIT buttons to the camera only when widgets live in the
// world; a zoom of 2 halves their size.
TEST_F(MainMenuWidgetTest, ShortMenuPlacesButtonsInTheWorld)
{
    // Set before the menus are built, since the builder does the fitting.
    pindle::CCamera::GetSingleton()->SetZoom(2.0f);
    const pindle::CCamera::Vec2f closeCorner = pindle::CCamera::GetSingleton()->ScreenToWorld({595, 565});
    const pindle::CCamera::Vec2f quitCorner = pindle::CCamera::GetSingleton()->ScreenToWorld({274, 419});
    struct SCase
    {
        bool screenSpace;
        CRect<int> close;
        CRect<int> quit;
    };
    // Sizes are divided by the zoom and cut to whole pixels: 123 / 2 gives 61, 54 / 2 gives 27,
    // 475 / 2 gives 237 and 50 / 2 gives 25.
    const SCase cases[] = {
        {true, kCloseRect, Text(419)},
        {false, CRect<int>(int(closeCorner.x), int(closeCorner.y), 61, 27),
         CRect<int>(int(quitCorner.x), int(quitCorner.y), 237, 25)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.screenSpace);
        // This global flag decides whether the buttons are fitted. The window's own screen-space
        // argument is false in both cases, so it cannot be the cause of the difference.
        vosk::ui::SetScreenSpace(c.screenSpace);
        std::unique_ptr<CMainMenuWidget> window(new CMainMenuWidget(
            vosk::ui::CDesktopWidget::GetSingleton(), CRect<int>(0, 0, 1024, 768), "mainmenu Window", false));
        window->BuildShortPauseMenu();
        SlideToRest(window.get());
        EXPECT_EQ(window->GetLoadLevelButton()->GetRect(), c.close);
        EXPECT_EQ(window->GetQuitButton()->GetRect(), c.quit);
        EXPECT_EQ(window->GetOptionsButton()->GetRect(), Text(319)) << "OPTIONS stays in screen pixels";
        // The picture has to be resized along with its button, or it would no longer match the
        // button's rectangle.
        const CRect<int> sprite = window->GetQuitButton()->GetSprite()->GetRect();
        EXPECT_EQ(sprite.w, c.quit.w);
        EXPECT_EQ(sprite.h, c.quit.h);
    }
    // Worked out, 512 + 83 / 2 = 553.5, which the expected CLOSE rectangle cuts to 553.
    EXPECT_NEAR(closeCorner.x, 512 + (595 - 512) / 2.0f, 0.01f) << "zoom about the screen centre";
}

TEST_F(MainMenuWidgetTest, PlaceInWorldRefusesAZoomThatCannotDivide)
{
    vosk::ui::SetScreenSpace(false);
    CButtonWidget* button = new CButtonWidget(vosk::ui::CDesktopWidget::GetSingleton(), CRect<int>(100, 200, 80, 40),
                                              false, "budget_button", "");
    // Dividing by these would give an infinite, zero or not-a-number size. Each must leave the
    // rectangle as it was and write one log line.
    for (float zoom : {0.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        SCOPED_TRACE(zoom);
        pindle::CCamera::GetSingleton()->SetZoom(zoom);
        // A fresh log for each zoom, so the count of one applies to that call alone.
        logtest::CRecordedLog log;
        CMainMenuWidget::PlaceInWorld(button);
        EXPECT_EQ(button->GetRect(), CRect<int>(100, 200, 80, 40));
        EXPECT_EQ(log.listener.lines.size(), 1u);
    }
    // A null button must be accepted without a crash.
    CMainMenuWidget::PlaceInWorld(nullptr);
    // A usable zoom still works after the refusals, and below 1 it enlarges: 80 / 0.5 = 160 and 40
    // / 0.5 = 80.
    pindle::CCamera::GetSingleton()->SetZoom(0.5f);
    CMainMenuWidget::PlaceInWorld(button);
    EXPECT_EQ(button->GetRect().w, 160);
    EXPECT_EQ(button->GetRect().h, 80);
}

}  // namespace
