// The message, play-time and new-star boxes with their real sprite files: what a request with
// so many arguments opens, the texts the sprites show, where the widget stands while it
// slides, CLOSE, Enter and the link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "pindle_full/scene_test_support.h"
#include "pindle_full/ui/cmainmenuwidget.h"
#include "pindle_full/ui/cmessagebox.h"
#include "pindle_full/ui/popupbox.h"
#include "pindle_full/utils/clevelstats.h"
#include "popup_test_support.h"
#include "support/stand_in_opener.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/console_test_support.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"

namespace {

using pindle::CMessageBox;
using pindle::CNewStarBox;
using pindle::CPopUpHandler;
using pindle::GetWidgetText;

// Fixture for the boxes opened through the popup handler. A box's command line goes to the global
// console, where "probe()" reaches the counting command below, so probe.calls tells whether a
// button or key ran the line. The clock member moves the handler by hand, so a box slides only
// when a test steps it.
class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The console belongs to a singleton that outlives this fixture, and it is given the
        // address of a member. Each SetUp therefore needs the matching RemoveCommand in TearDown,
        // or the console would keep a pointer to a destroyed probe.
        console = vosk::CApplicationFactory::GetSingleton()->GetConsole();
        console->AddCommand("probe", &probe);
    }
    void TearDown() override
    {
        // The handler goes first, so a box still open is destroyed while the console, its command
        // and the copied files are all there.
        handler.reset();
        console->RemoveCommand("probe");
    }

    // Opens popup 2, the message box. The result is null when the request opens nothing, and also
    // when the popup is of another type, so a test that needs to tell these apart asks the handler
    // as well.
    CMessageBox* OpenMessage(const std::vector<std::string>& args)
    {
        handler->OpenPopUp(2, args);
        return dynamic_cast<CMessageBox*>(handler->GetPopUp());
    }
    void StepUntilStill()
    {
        // The limit of 40 steps ends the loop if the box never comes to rest. The loop also ends
        // when the popup is gone, so callers check the state they need afterwards.
        for (int i = 0; i < 40 && handler->GetPopUp() && handler->GetPopUp()->IsMoving(); ++i)
            clock.Step(*handler);
    }
    // Keeps the order of the list, so a comparison checks the places too: in a message box the
    // title is entry 0 and the message text entry 1.
    std::vector<std::string> Texts(const std::vector<vosk::ui::CButtonWidget*>& decorations)
    {
        std::vector<std::string> texts;
        for (auto* d : decorations)
            texts.push_back(GetWidgetText(d));
        return texts;
    }

    // Declared before the rig and the handler, because members are built in this order and
    // destroyed in reverse: the files are in place before anything can load them.
    scenetest::CGameFiles files{"data/gfx/ui/connecting_to_background.xml",
                                "data/gfx/ui/connecting_to_background.png",
                                "data/gfx/ui/login_box_background.xml",
                                "data/gfx/ui/login_box_background.png",
                                "data/gfx/ui/offline_background.xml",
                                "data/gfx/ui/offline_background.png",
                                "data/gfx/ui/message_box_title.xml",
                                "data/gfx/ui/message_box_text.xml",
                                "data/gfx/ui/message_box_button.xml",
                                "data/gfx/ui/message_box_button_back.xml",
                                "data/gfx/ui/message_box_button_back.png",
                                "data/gfx/ui/message_box_wide_button.xml",
                                "data/gfx/ui/message_box_wide_button_back.xml",
                                "data/gfx/ui/message_box_wide_button_back.png",
                                "data/gfx/ui/new_star_background.xml",
                                "data/gfx/ui/new_star_background.png",
                                "data/gfx/ui/new_star_descrition.xml",
                                "data/gfx/ui/new_star_small.xml",
                                "data/gfx/ui/new_star_close.xml",
                                "data/gfx/ui/new_star_close_back.xml",
                                "data/gfx/ui/new_star_close_back.png",
                                "data/gfx/font_mirrel_green.ogf",
                                "data/gfx/font_mirrel_green.png",
                                "data/gfx/font_mirrel_green_small.ogf",
                                "data/gfx/font_mirrel_green_small.png"};
    gfxengine::CGfxRig rig;
    popuptest::CPopUpClock clock;
    // Tests call reset(new CPopUpHandler) for a fresh start within one test. The new handler is
    // built before the old one is deleted, so both exist for a moment.
    std::unique_ptr<CPopUpHandler> handler{new CPopUpHandler};
    vosk::CConsole* console = nullptr;
    // The count is not reset when a test replaces the handler, so later expectations in a test are
    // running totals.
    consoletest::CCountingCommand probe;  // "probe(...)" lines run through the global console
};

// The arguments are read by position: text, command line, title, link. Fewer than two open nothing
// and log one line, a missing title becomes "Error:", and a missing link leaves the text without a
// click handler.
TEST_F(MessageBoxTest, ArgumentCountDecidesTitleAndLink)
{
    struct SCase
    {
        std::vector<std::string> args;
        bool opens;
        const char* title;
        const char* link;
    };
    const SCase cases[] = {
        {{}, false, "", ""},
        {{"only text"}, false, "", ""},
        {{"Kettle", "probe()"}, true, "Error:", ""},
        {{"Kettle", "probe()", "Notice"}, true, "Notice", ""},
        {{"Kettle", "probe()", "Notice", "https://example.invalid/x"}, true, "Notice", "https://example.invalid/x"},
    };
    for (const SCase& c : cases) {
        // Each row has a different number of arguments, 0 to 4, so the count is enough to name the
        // failing row.
        SCOPED_TRACE(c.args.size());
        handler.reset(new CPopUpHandler);
        // Made anew for each row, so the line count below covers this row's request alone.
        logtest::CRecordedLog log;
        CMessageBox* box = OpenMessage(c.args);
        if (!c.opens) {
            EXPECT_EQ(box, nullptr);
            // Needed beside the check above, since a popup of some other type would also give a
            // null box.
            EXPECT_EQ(handler->GetPopUp(), nullptr);
            EXPECT_EQ(log.listener.lines.size(), 1u) << "one line for a request that opens nothing";
            continue;
        }
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Texts(box->GetDecorations()), (std::vector<std::string>{c.title, "Kettle"}));
        EXPECT_EQ(GetWidgetText(box->GetCloseButton()), "CLOSE");
        EXPECT_EQ(box->GetCommandLine(), "probe()");
        EXPECT_EQ(box->GetLink(), c.link);
        // The number of connected slots shows whether a click on the text would do anything: one
        // with a link, none with an empty one.
        EXPECT_EQ(box->GetDecorations()[1]->clicked.GetSlots().size(), std::string(c.link).empty() ? 0u : 1u)
            << "the text is clickable only with a link";
    }
}

TEST_F(MessageBoxTest, WidgetStartsHiddenAndStandsAtItsRectangle)
{
    CMessageBox* box = OpenMessage({"Two\nlines", "probe()"});
    ASSERT_NE(box, nullptr);
    // The start lies wholly above the screen: the top is at -300 and the height is 171, so the
    // lower edge is at -129.
    EXPECT_EQ(box->GetRect(), vosk::CRect<int>(261, -300, 524, 171));
    EXPECT_EQ(box->GetName(), "connecting_to");
    EXPECT_EQ(box->GetGraphics()->GetZOffset(), -40);
    EXPECT_TRUE(box->GetGraphics()->IsScreenSpace());
    EXPECT_TRUE(box->ShadesTheScreen()) << "what lies behind is dimmed, as behind the login box";
    EXPECT_EQ(GetWidgetText(box->GetDecorations()[1]), "Two\nlines");
    // The button has a fixed offset of (208, 124) in the box, which puts it at (469, -176) while
    // the box is hidden.
    EXPECT_EQ(box->GetCloseButton()->GetRect(), vosk::CRect<int>(261 + 208, -300 + 124, 109, 43));
    StepUntilStill();
    // The last step leaves the box 0.22 short of 474 (the snap does not move the widget).
    EXPECT_EQ(box->GetRect(), vosk::CRect<int>(261, 473, 524, 171));
    // The button has moved with the box and kept its offset: 261 + 208 = 469 and 473 + 124 = 597.
    EXPECT_EQ(box->GetCloseButton()->GetRect(), vosk::CRect<int>(469, 597, 109, 43));
}

// Four openings, each with its own handler because a box that was asked to close stays so. The
// probe count runs on through all of them: 1 after Enter, 2 after the CLOSE click, and still 2
// after Escape.
TEST_F(MessageBoxTest, CloseAndEnterRunTheLineEscapeDoesNot)
{
    CMessageBox* box = OpenMessage({"Kettle", "probe()"});
    handler->OnEnter();
    EXPECT_EQ(probe.calls, 0) << "Enter while the box slides in does nothing";
    StepUntilStill();
    handler->OnEnter();
    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(box->IsCloseRequested());

    handler.reset(new CPopUpHandler);
    box = OpenMessage({"Kettle", "probe()"});
    // The click comes before any step, while the box is still hidden. Unlike Enter, CLOSE is
    // obeyed at once: the line runs and the close flag is set, though the box does not go away
    // yet.
    box->GetCloseButton()->clicked.Emit();
    EXPECT_EQ(probe.calls, 2);
    EXPECT_TRUE(box->IsCloseRequested());
    clock.Step(*handler);
    StepUntilStill();
    // StepUntilStill returns as soon as the box stands, so one more step is needed for the handler
    // to act on the close flag.
    clock.Step(*handler);
    EXPECT_EQ(handler->GetPopUp(), nullptr) << "the close flag closes the box at a step after it stands";

    handler.reset(new CPopUpHandler);
    box = OpenMessage({"Kettle", "probe()"});
    StepUntilStill();
    // Escape takes this path. On a standing box the handler lets go of the popup within the call,
    // so no step is needed before the check.
    handler->Close();
    EXPECT_EQ(probe.calls, 2) << "Escape runs nothing";
    EXPECT_EQ(handler->GetPopUp(), nullptr);

    handler.reset(new CPopUpHandler);
    // The empty second argument still counts as an argument, so the box opens. The click has
    // nothing to run and must still set the flag.
    box = OpenMessage({"Kettle", ""});
    box->GetCloseButton()->clicked.Emit();
    EXPECT_TRUE(box->IsCloseRequested()) << "an empty command line only closes";
}

// A question: the choice runs the line; KEEP, Enter and Escape close it without running it.
// A plain box has no keep button.
TEST_F(MessageBoxTest, AQuestionRunsTheLineOnlyOnItsChoice)
{
    // Two arguments make a plain notice, which has no second button.
    EXPECT_EQ(OpenMessage({"Kettle", "probe()"})->GetKeepButton(), nullptr);

    handler.reset(new CPopUpHandler);
    // A fifth argument turns the box into a question. The order is text, line, title, link, label
    // of the choice, label of the keep button, and the link is left empty here to reach the
    // labels.
    CMessageBox* box = OpenMessage({"Start over?", "probe()", "New game", "", "START OVER", "KEEP"});
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetKeepButton(), nullptr);
    EXPECT_EQ(GetWidgetText(box->GetCloseButton()), "START OVER");
    EXPECT_EQ(GetWidgetText(box->GetKeepButton()), "KEEP");
    EXPECT_EQ(Texts(box->GetDecorations()), (std::vector<std::string>{"New game", "Start over?"}));
    StepUntilStill();
    // Compares the right edge of KEEP with the left edge of START OVER, so the two may not overlap
    // or even touch.
    EXPECT_LT(box->GetKeepButton()->GetRect().x + box->GetKeepButton()->GetRect().w, box->GetCloseButton()->GetRect().x)
        << "side by side, KEEP first";
    // The same key that runs the line in a plain box takes the keep side in a question, so Enter
    // cannot trigger the choice by accident.
    handler->OnEnter();
    EXPECT_EQ(probe.calls, 0) << "Enter keeps";
    EXPECT_TRUE(box->IsCloseRequested());

    handler.reset(new CPopUpHandler);
    box = OpenMessage({"Start over?", "probe()", "New game", "", "START OVER", "KEEP"});
    // Pressed without waiting for the box to stand, as with CLOSE in the plain box.
    box->GetKeepButton()->clicked.Emit();
    EXPECT_EQ(probe.calls, 0);
    EXPECT_TRUE(box->IsCloseRequested());

    handler.reset(new CPopUpHandler);
    box = OpenMessage({"Start over?", "probe()", "New game", "", "START OVER", "KEEP"});
    StepUntilStill();
    handler->Close();
    EXPECT_EQ(probe.calls, 0) << "Escape keeps";

    handler.reset(new CPopUpHandler);
    // Five arguments are enough for a question. The keep button is still there, with "CLOSE" as
    // its label, and the choice button still runs the line.
    box = OpenMessage({"Start over?", "probe()", "New game", "", "START OVER"});
    EXPECT_EQ(GetWidgetText(box->GetKeepButton()), "CLOSE") << "without a keep label";
    box->GetCloseButton()->clicked.Emit();
    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(box->IsCloseRequested());
}

TEST_F(MessageBoxTest, PlayTimeNoticeShowsMinutesSecondsAndHundredths)
{
    // The request below passes no arguments, so the box has to find the time through this object.
    // It must therefore be alive when the popup opens.
    pindle::CGameRunStats run;
    run.stats.time = 65432;
    logtest::CRecordedLog log;
    handler->OpenPopUp(4, {});
    auto* box = dynamic_cast<CMessageBox*>(handler->GetPopUp());
    ASSERT_NE(box, nullptr);
    // 65432 ms are 1 minute, 5 seconds and 432 ms, and the last part is shown as 43 hundredths:
    // "01:05:43".
    EXPECT_EQ(Texts(box->GetDecorations()), (std::vector<std::string>{"Time:", "01:05:43"}));
    EXPECT_EQ(box->GetCommandLine(), "Game::ClosePopUp()");
    EXPECT_EQ(box->GetLink(), "");
    ASSERT_FALSE(log.listener.lines.empty());
    // The log keeps the time in plain milliseconds, before it is split for display, and it is the
    // first line that opening writes.
    EXPECT_EQ(log.listener.lines[0].first, "Time: 65432\n");
}

TEST_F(MessageBoxTest, NewStarBoxHasItsFixedTextsAndOkCloses)
{
    // The argument must not show up anywhere: both texts below are fixed.
    handler->OpenPopUp(12, {"ignored"});
    auto* box = dynamic_cast<CNewStarBox*>(handler->GetPopUp());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Texts(box->GetDecorations()),
              (std::vector<std::string>{"You've earned a new star!", "For doing multiple solutions."}));
    EXPECT_EQ(GetWidgetText(box->GetOkButton()), "OK");
    EXPECT_EQ(box->GetRect(), vosk::CRect<int>(261, -300, 524, 171));
    // OK is pressed while the box is still at its hidden start, and the close request is accepted
    // there too.
    box->GetOkButton()->clicked.Emit();
    EXPECT_TRUE(box->IsCloseRequested());
}

// Over the title screen, with CONTINUE and without, each box that stands there (a question,
// the login box, the offline question) stands below the game's name (its letters end at y 340
// of the title picture), dims the menu behind it, hides each menu button whole or not at all,
// and keeps its own contents inside its card.
TEST_F(MessageBoxTest, OverTheTitleItClearsTheNameAndHidesNoButtonInPart)
{
    struct SCase
    {
        const char* name;
        int id;
        std::vector<std::string> args;
        bool hasProgress;
        // How many menu buttons are expected to lie wholly behind the box.
        int hidden;
    };
    // Six arguments, so that popup 2 opens as a question with both buttons.
    const std::vector<std::string> question{"Kettle", "probe()", "New game", "", "START OVER", "KEEP"};
    const SCase cases[] = {
        {"question, LEVEL EDITOR and OPTIONS under it", 2, question, true, 2},
        {"question without CONTINUE", 2, question, false, 2},
        {"login box, CONTINUE to OPTIONS under it", 0, {}, true, 4},
        {"login box without CONTINUE, NEW GAME to OPTIONS", 0, {}, false, 3},
        {"offline question, CONTINUE to OPTIONS under it", 10, {}, true, 4},
        {"offline question without CONTINUE", 10, {}, false, 3},
        {"register box, CONTINUE to OPTIONS under it", 7, {}, true, 4},
        {"register box without CONTINUE", 7, {}, false, 3},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        handler.reset(new CPopUpHandler);
        // A new menu for each row, since CONTINUE exists only when there is progress and the other
        // buttons are counted against that layout.
        pindle::CMainMenuWidget menu(vosk::ui::CDesktopWidget::GetSingleton(), vosk::CRect<int>(0, 0, 1024, 768),
                                     "mainmenu Window", true);
        menu.BuildMainMenu(c.hasProgress);
        handler->OpenPopUp(c.id, c.args);
        auto* box = dynamic_cast<vosk::ui::CWidget*>(handler->GetPopUp());
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(handler->GetPopUp()->ShadesTheScreen()) << "the menu behind is dimmed";
        // All places below are taken at rest. During the slide the box crosses the game's name and
        // covers buttons in part.
        StepUntilStill();
        const vosk::CRect<int> place = box->GetRect();
        EXPECT_GT(place.y, 340);
        EXPECT_LE(place.y + place.h, 768);
        int hidden = 0;
        // The list may hold a null for CONTINUE, which the loop skips after checking that the row
        // has no progress.
        for (const vosk::ui::CButtonWidget* button :
             {menu.GetContinueButton(), menu.GetNewGameButton(), menu.GetLevelEditorButton(), menu.GetOptionsButton(),
              menu.GetQuitButton()}) {
            if (!button) {
                EXPECT_FALSE(c.hasProgress) << "only CONTINUE is missing, and only without progress";
                continue;
            }
            const vosk::CRect<int> r = button->GetRect();
            SCOPED_TRACE(GetWidgetText(button));
            // Lower edges are exclusive, so a button that ends exactly where the box begins counts
            // as apart. With a box at 400..571, a button at 390..433 is neither apart nor within
            // and fails.
            const bool apart = r.y + r.h <= place.y || r.y >= place.y + place.h;
            const bool within = r.y >= place.y && r.y + r.h <= place.y + place.h;
            EXPECT_TRUE(apart || within) << "button " << r.y << ".." << r.y + r.h << ", box " << place.y << ".."
                                         << place.y + place.h;
            // The sides matter only for a button that shares some height with the box. One that is
            // clear above or below may be wider.
            EXPECT_TRUE(apart || (r.x >= place.x && r.x + r.w <= place.x + place.w))
                << "a button under the box does not stick out at its sides";
            // Adds 1 for a button that lies within the box's height and 0 for the others.
            hidden += within;
        }
        EXPECT_EQ(hidden, c.hidden);
        // Without this, a box with no children would pass the loop below unchecked.
        EXPECT_GE(box->GetChildren().size(), 3u) << "the box has its contents";
        for (const vosk::ui::CWidget* child : box->GetChildren()) {
            const vosk::CRect<int> r = child->GetRect();
            EXPECT_TRUE(r.x >= place.x && r.y >= place.y && r.x + r.w <= place.x + place.w &&
                        r.y + r.h <= place.y + place.h)
                << GetWidgetText(child) << " at " << r.x << ", " << r.y << " (" << r.w << " x " << r.h << ")";
        }
        // Destroys the box while the menu it stands over still exists. The menu is a local and
        // goes at the end of the row.
        handler.reset();
    }
}

// The link opens through a stand-in "xdg-open" first in PATH that records its argument.
class MessageBoxLinkTest : public testsupport::WithStandInOpener<MessageBoxTest>
{
};

// The two ways out of a box with a link are kept apart: a click on the text opens the link and
// closes without running the line, while CLOSE runs the line and opens nothing.
TEST_F(MessageBoxLinkTest, TextOpensTheLinkWithoutTheLineAndCloseRunsTheLineWithoutTheLink)
{
    CMessageBox* box = OpenMessage({"Kettle", "probe()", "Notice", "https://example.invalid/page"});
    // Entry 1 is the message text, the one decoration that a link makes clickable.
    box->GetDecorations()[1]->clicked.Emit();
    EXPECT_TRUE(box->IsCloseRequested());
    EXPECT_EQ(probe.calls, 0);
    EXPECT_EQ(opener->Opened(), "https://example.invalid/page");

    handler.reset(new CPopUpHandler);
    box = OpenMessage({"Kettle", "probe()", "Notice", "https://example.invalid/page"});
    box->GetCloseButton()->clicked.Emit();
    EXPECT_EQ(probe.calls, 1);
    EXPECT_FALSE(opener->Ran()) << "CLOSE opens no link";
}

TEST_F(MessageBoxLinkTest, OnlyWebAddressesAreOpened)
{
    // A local file address, a bare file name and a script address. None may reach the opener, yet
    // the click still closes the box and leaves one line in the log.
    for (const char* link : {"file:///etc/passwd", "opened.txt", "javascript:alert(1)"}) {
        SCOPED_TRACE(link);
        handler.reset(new CPopUpHandler);
        logtest::CRecordedLog log;
        CMessageBox* box = OpenMessage({"Kettle", "probe()", "Notice", link});
        box->GetDecorations()[1]->clicked.Emit();
        EXPECT_TRUE(box->IsCloseRequested());
        EXPECT_EQ(log.listener.lines.size(), 1u);
    }
    // Checked once after the loop, so it covers all three links.
    EXPECT_FALSE(opener->Ran());
}

}  // namespace
