// The load-level page with the game's own pictures: level buttons for lists of several sizes,
// the scroll limits through the previous and next buttons, the level-chosen signal from a
// click, and a closing that fades once.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/scene_test_support.h"
#include "pindle_full/ui/cloadlevelwidget.h"
#include "support/fake_clock.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/eventbase.h"

namespace {

using pindle::CLoadLevelWidget;
using vosk::CRect;

// Keeps each raised index in order of arrival, so comparing the whole vector checks the values,
// their order and that nothing was raised twice.
class CChosen : public vosk::CSignalReceiver
{
public:
    void Chosen(int index) { indices.push_back(index); }
    std::vector<int> indices;
};

// The members are built before SetUp and destroyed after TearDown, so the pictures, the graphics
// rig and the fake clock outlive the singletons that TearDown deletes. Each test destroys its
// pages within its own body, before the desktop they were built on goes.
class LoadLevelWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::filesystem::path ui = scenetest::GameFolder() / "data/gfx/ui";
        for (const auto& entry : std::filesystem::directory_iterator(ui)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 can match only at the start of the name, so this is a prefix
            // test.
            if (name.rfind("loadmenu_", 0) == 0)
                scenetest::CGameFiles::Copy("data/gfx/ui/" + name);
        }
        scenetest::CGameFiles::Copy("data/gfx/font_mirrel_green.ogf");
        scenetest::CGameFiles::Copy("data/gfx/font_mirrel_green.png");
        desktop = vosk::ui::CDesktopWidget::GetSingleton();
        // The same size as the page's rectangle in MakePage, so the tests can give click positions
        // directly in page coordinates.
        desktop->ResizeWH(1024, 768);
    }
    void TearDown() override
    {
        // These three are shared by the whole process, and what one test leaves would reach the
        // next. The fader exists only if a page was closed; deleting a null pointer does nothing.
        vosk::ui::CDesktopWidget::Delete();
        pindle::CPindleLevelList::Delete();
        delete pindle::CBlackFaderUpdator::GetExisting();
    }

    // A level list of count entries: the empty entry 0 and count - 1 levels.
    static void MakeList(int count)
    {
        // Starting from a fresh list lets a test call this repeatedly with different counts. The
        // empty entry 0 arrives with the first AddLevel: no call leaves a count of 0, one call
        // gives 2, so a count of 1 cannot be made.
        pindle::CPindleLevelList::Delete();
        pindle::CPindleLevelList* list = pindle::CPindleLevelList::GetSingleton();
        for (int i = 1; i < count; ++i)
            list->AddLevel("data/levels/level_" + std::to_string(i) + ".xml");
        ASSERT_EQ(list->GetLevelCount(), count);
    }

    // The caller owns the page and must delete it. The desktop is its parent, which is how events
    // sent to the desktop in Click reach the page's buttons.
    CLoadLevelWidget* MakePage() { return new CLoadLevelWidget(desktop, CRect<int>(0, 0, 1024, 768), "loadgame Window"); }

    static std::vector<int> RowX(const CLoadLevelWidget& page)
    {
        std::vector<int> xs;
        for (const vosk::ui::CModifiedButtonWidget* button : page.GetLevelButtons())
            xs.push_back(button->GetRect().x);
        return xs;
    }

    // Sends a full move, press and release at one point through the desktop, so finding the button
    // under the mouse is tested too. Emitting a button's clicked signal directly skips that part.
    void Click(int x, int y)
    {
        using vosk::ui::CMouseEvent;
        using vosk::ui::IEvent;
        desktop->HandleEvent(CMouseEvent(IEvent::event_mouse_move, x, y, 0, nullptr));
        desktop->HandleEvent(CMouseEvent(IEvent::event_mouse_button_down, x, y, 1, nullptr));
        desktop->HandleEvent(CMouseEvent(IEvent::event_mouse_button_up, x, y, 1, nullptr));
    }

    scenetest::CGameFiles files;
    gfxengine::CGfxRig rig;
    testsupport::CFakeClock clock{100000};
    vosk::ui::CDesktopWidget* desktop = nullptr;
};

// Entries 1 to n - 2 get a button each, numbered, in a row 122 pixels apart from x 92.
TEST_F(LoadLevelWidgetTest, OneButtonPerLevelBetweenTheFirstAndTheLast)
{
    // Counts 0 and 2 give no button, 3 gives one for entry 1, and 12 gives ten.
    for (int count : {0, 2, 3, 12}) {
        SCOPED_TRACE(count);
        MakeList(count);
        std::unique_ptr<CLoadLevelWidget> page(MakePage());
        EXPECT_EQ(page->GetName(), "loadgame Window");
        EXPECT_EQ(page->GetSprite()->GetFileName(), "data/gfx/ui/loadmenu_background.xml");
        // Without the guard a count of 0 would give -2, which turns into a huge number when cast
        // to size_t below.
        const int buttons = count > 2 ? count - 2 : 0;
        ASSERT_EQ(page->GetLevelButtons().size(), std::size_t(buttons));
        for (int i = 1; i <= buttons; ++i) {
            SCOPED_TRACE(i);
            const vosk::ui::CModifiedButtonWidget* button = page->GetLevelButtons()[std::size_t(i - 1)];
            EXPECT_EQ(button->GetName(), "load_button");
            EXPECT_EQ(button->GetParent(), page.get());
            // With 12 entries the tenth button stands at 92 + 9 * 122 = 1190, outside the 1024
            // pixel page, which is why the row has to scroll.
            EXPECT_EQ(button->GetRect(), CRect<int>(92 + 122 * (i - 1), 603, 112, 125));
            EXPECT_EQ(button->GetSelectionValue(), i);
            ASSERT_FALSE(button->GetSprite().IsNull());
            EXPECT_EQ(button->GetSprite()->GetFileName(), "data/gfx/ui/loadmenu_levelnum.xml");
            EXPECT_EQ(button->GetSprite()->GetText(), std::to_string(i) + "\n");
        }
        struct SFixed
        {
            vosk::ui::CButtonWidget* button;
            const char* name;
            CRect<int> rect;
            const char* file;
        };
        const SFixed fixed[] = {
            {page->GetPreviousButton(), "prev_button", CRect<int>(20, 496, 60, 86), "data/gfx/ui/loadmenu_prev_button.xml"},
            {page->GetNextButton(), "next_button", CRect<int>(944, 496, 60, 86), "data/gfx/ui/loadmenu_next_button.xml"},
            {page->GetExitButton(), "exit_button", CRect<int>(20, 85, 143, 132), "data/gfx/ui/loadmenu_exit_button.xml"},
        };
        for (const SFixed& f : fixed) {
            ASSERT_NE(f.button, nullptr);
            EXPECT_EQ(f.button->GetName(), f.name);
            EXPECT_EQ(f.button->GetRect(), f.rect);
            EXPECT_EQ(f.button->GetSprite()->GetFileName(), f.file);
        }
    }
}

// Next moves the row left until the last button stands at 902 or less; previous moves it back
// until the first stands at 92. Without level buttons, neither does anything.
TEST_F(LoadLevelWidgetTest, ScrollsWithinItsLimits)
{
    MakeList(12);
    std::unique_ptr<CLoadLevelWidget> page(MakePage());
    // Reads the sprite's x while RowX reads the button's rectangle; using both shows that picture
    // and clickable area move together.
    const auto last = [&] { return page->GetLevelButtons().back()->GetSprite()->GetX(); };
    EXPECT_EQ(last(), 1190);
    page->GetPreviousButton()->clicked.Emit();
    EXPECT_EQ(RowX(*page).front(), 92) << "previous on a fresh page";

    std::vector<int> seen;
    for (int press = 0; press < 4; ++press) {
        page->GetNextButton()->clicked.Emit();
        seen.push_back(last());
    }
    // From 1190 each press takes off 122. At 946 the last button is still beyond 902, so a third
    // press moves it to 824; the fourth changes nothing.
    EXPECT_EQ(seen, std::vector<int>({1068, 946, 824, 824}));
    EXPECT_EQ(RowX(*page).front(), 92 - 3 * 122);

    seen.clear();
    for (int press = 0; press < 4; ++press) {
        page->GetPreviousButton()->clicked.Emit();
        seen.push_back(last());
    }
    EXPECT_EQ(seen, std::vector<int>({946, 1068, 1190, 1190}));
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(page->GetLevelButtons()[i]->GetSprite()->GetX(), 92 + 122 * int(i));

    // Neither count yields a button, so scrolling must cope with a row that has no first or last
    // element, both by signal and by direct call.
    for (int count : {0, 2}) {
        SCOPED_TRACE(count);
        MakeList(count);
        std::unique_ptr<CLoadLevelWidget> empty(MakePage());
        empty->GetNextButton()->clicked.Emit();
        empty->GetPreviousButton()->clicked.Emit();
        empty->ScrollLeft();
        empty->ScrollRight();
        EXPECT_TRUE(empty->GetLevelButtons().empty());
    }
}

// Missing pictures: the buttons are blank, the row still scrolls and clicks still choose.
TEST_F(LoadLevelWidgetTest, WorksByRectanglesWithoutPictures)
{
    // The files must go before the page is built, because its constructor loads the pictures.
    for (const char* file : {"loadmenu_levelnum.xml", "loadmenu_levelnum_back.png", "loadmenu_next_button.xml",
                             "loadmenu_next_button.png", "loadmenu_background.xml"})
        scenetest::CGameFiles::Remove(std::string("data/gfx/ui/") + file);
    // Eight buttons, the last at 92 + 7 * 122 = 946, so a single step to 824 already reaches the
    // limit.
    MakeList(10);
    std::unique_ptr<CLoadLevelWidget> page(MakePage());
    ASSERT_EQ(page->GetLevelButtons().size(), 8u);
    CChosen chosen;
    page->levelChosen.Connect(new vosk::CSlot(&chosen, &CChosen::Chosen));
    Click(984, 540);  // next
    EXPECT_EQ(RowX(*page), std::vector<int>({-30, 92, 214, 336, 458, 580, 702, 824}));
    Click(984, 540);
    EXPECT_EQ(RowX(*page).back(), 824) << "the last button stands at 902 or less";
    // After the scroll button 2 covers x 92 to 204, where button 1 stood before. The raised index
    // belongs to the button, not to its place on the screen.
    Click(130, 650);
    EXPECT_EQ(chosen.indices, std::vector<int>({2}));
}

// A click on button 5 raises 5 once; the page stays open.
TEST_F(LoadLevelWidgetTest, AClickOnALevelButtonChoosesItsIndex)
{
    MakeList(12);
    CLoadLevelWidget* page = MakePage();
    CChosen chosen;
    page->levelChosen.Connect(new vosk::CSlot(&chosen, &CChosen::Chosen));
    // Button 5 starts at 92 + 4 * 122 = 580 and is 112 wide, so adding 56 hits its middle at 636.
    Click(92 + 4 * 122 + 56, 660);
    EXPECT_EQ(chosen.indices, std::vector<int>({5}));
    EXPECT_FALSE(page->IsClosing());
    Click(92 + 56, 660);
    EXPECT_EQ(chosen.indices, std::vector<int>({5, 1}));
    Click(512, 300);  // the page's own picture
    EXPECT_EQ(chosen.indices.size(), 2u);
    delete page;
}

// Exit closes once: one close time, one fade of 1400 ms.
TEST_F(LoadLevelWidgetTest, ExitTwiceClosesAndFadesOnce)
{
    MakeList(5);
    std::unique_ptr<CLoadLevelWidget> page(MakePage());
    EXPECT_FALSE(page->IsClosing());
    // Moves the clock off the page's start, so that a recorded close time of 300 differs from an
    // unset or zero one.
    clock.Advance(300);
    Click(90, 150);
    EXPECT_TRUE(page->IsClosing());
    EXPECT_EQ(page->GetCloseTime(), 300);
    pindle::CBlackFaderUpdator* fade = pindle::CBlackFaderUpdator::GetExisting();
    ASSERT_NE(fade, nullptr);
    // Kept for comparison: a fade started again 500 ms later would end later, even if the same
    // fader object were reused.
    const unsigned int end = fade->GetEndTime();
    EXPECT_EQ(fade->GetFader()->GetMode(), pindle::CTitleFader::kToBlack);

    clock.Advance(500);
    Click(90, 150);
    // Calls Close directly as well, since a repeated close can come from the button or from code.
    page->Close();
    EXPECT_EQ(page->GetCloseTime(), 300);
    EXPECT_EQ(pindle::CBlackFaderUpdator::GetExisting(), fade);
    EXPECT_EQ(fade->GetEndTime(), end) << "no second fade";
    // The page's own clock runs on while it is closing: 300 + 500 = 800.
    EXPECT_EQ(page->GetClockTime(), 800u);
}

}  // namespace
