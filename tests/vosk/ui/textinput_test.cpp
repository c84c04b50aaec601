// The text input field on an in-memory text sprite: 10-pixel glyphs (blank 5, lines of 20)
// laid out from the left, and a cursor picture of 3 x 20 from the sprite factory.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/temp_home.h"
#include "ui_test_support.h"
#include "vosk/gfx/font.h"
#include "vosk/gfx/font_fakes.h"
#include "vosk/gfx/gfxglobals.h"
#include "vosk/gfx/sprite_fakes.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/textinputwidget.h"
#include "vosk/ui/widgetfactory.h"
#include "vosk/utils/localization/localization.h"

using namespace uitest;
using vosk::CSmartPtr;
using vosk::CSprite;
using vosk::CTextSprite;
using vosk::ui::CDesktopWidget;
using vosk::ui::CKeyboardEvent;
using vosk::ui::CTextInputWidget;
using vosk::ui::IEvent;
using Point = vosk::math::CVector2<int>;

namespace {

const char* const kField = "field";
const char* const kCursor = "3x20.png";

// "<w>x<h>.png" loads a fake image of that size.
class CSizedImages : public spritetest::CFakeFactory
{
public:
    vosk::IPixel* LoadImage(const std::string& name, const vosk::CPixelColor&) override
    {
        int w = 0, h = 0;
        if (std::sscanf(name.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0)
            return vosk::CPixelNull::GetInstance();
        return new spritetest::CFakePixel(w, h, 0xff00ff00u, spritetest::ETransforms::Copies, name);
    }
};

// "field" is a text sprite over the glyph font; other names go to the sprite factory.
class CFieldGraphics : public vosk::ui::CWidgetGraphics
{
public:
    CFieldGraphics() : CWidgetGraphics(0, true) {}
    SpritePtr LoadSprite(const std::string& file) override
    {
        ++loads[file];
        if (file != kField)
            return CWidgetGraphics::LoadSprite(file);
        vosk::CFont* font = new vosk::CFont;
        fonttest::MakeGlyphFont(*font, 10, 5, 20, 20, false);
        font->SetAlignment(0);
        return SpritePtr(new CTextSprite(font, 10, 10));
    }
    std::map<std::string, int> loads;
};

struct SKey
{
    int key;
    int character;
};

// A letter key as typed: its key code is the letter.
SKey Char(char c) { return SKey{c, c}; }
const SKey kLeft{CTextInputWidget::kKeyLeft, 0};
const SKey kRight{CTextInputWidget::kKeyRight, 0};
const SKey kHome{CTextInputWidget::kKeyHome, 0};
const SKey kEnd{CTextInputWidget::kKeyEnd, 0};
const SKey kBackspace{CTextInputWidget::kKeyBackspace, 8};
const SKey kDelete{CTextInputWidget::kKeyDelete, 127};

class TextInputTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Gfx::SetGfxFactory(new CSizedImages);
        root = new CWidget(nullptr, Rect(0, 0, 1024, 768), false, "root", "");
        root->SetGraphics(&graphics);
    }
    void TearDown() override
    {
        delete root;
        UiTest::TearDown();
        Gfx::DeleteGfxFactory();
        spritetest::Journal().clear();
        vosk::CLocalization::Delete();  // it writes into the temporary folder
    }

    CTextInputWidget* Field(const CRect<int>& rect = Rect(100, 50, 200, 20), bool singleLine = true)
    {
        return new CTextInputWidget(root, rect, false, "input", kField, kCursor, singleLine);
    }
    static std::string Shown(CTextInputWidget* field) { return field->GetSprite()->GetText(); }
    static void Type(CTextInputWidget* field, const std::vector<SKey>& keys)
    {
        for (const SKey& k : keys)
            field->OnKeyboardEvent(CKeyboardEvent(IEvent::event_key_down, k.key, k.character));
    }
    // Gives the field the focus by a press at the point, as the desktop does.
    void Press(int x, int y)
    {
        vosk::ui::CFocusEvent request(IEvent::event_focus_gained, x, y);
        root->HandleEvent(request);
        root->HandleEvent(Mouse(IEvent::event_mouse_button_down, x, y, 1));
    }

    testsupport::CTempHome home;
    CFieldGraphics graphics;
    CWidget* root = nullptr;
};

}  // namespace

TEST_F(TextInputTest, EditingKeysAndTypedCharacters)
{
    const struct
    {
        const char* name;
        std::string start;
        int startIndex;  // moved there with Home and Right
        std::vector<SKey> keys;
        std::string text;
        int index;
    } cases[] = {
        {"a b Left c", "", 0, {Char('a'), Char('b'), kLeft, Char('c')}, "acb", 2},
        {"Backspace at the start", "abc", 0, {kBackspace}, "abc", 0},
        {"Backspace in the middle", "abc", 2, {kBackspace}, "ac", 1},
        {"Delete at the end", "abc", 3, {kDelete}, "abc", 3},
        {"Delete in the middle", "abc", 1, {kDelete}, "ac", 1},
        {"Backspace and Delete on nothing", "", 0, {kBackspace, kDelete}, "", 0},
        {"Home and End", "abc", 1, {kEnd, Char('d'), kHome, Char('e')}, "eabcd", 1},
        {"Left and Right stop at the ends", "ab", 0, {kLeft, kRight, kRight, kRight}, "ab", 2},
        // Ctrl+V carries character 22; other control characters and key 127's 127 alike.
        {"control characters", "ab", 2, {SKey{'v', 22}, SKey{'a', 1}, SKey{'x', 31}, SKey{300, 127}}, "ab", 2},
        {"keys without a character", "ab", 1, {SKey{304, 0}, SKey{282, 0}}, "ab", 1},
        {"bytes above 127", "", 0, {SKey{'e', 0xE9}, SKey{'x', 0x178}}, "\xE9x", 2},
        {"Return, Tab and Escape are the owner's", "ab", 1,
         {SKey{13, 13}, SKey{9, 9}, SKey{27, 27}}, "ab", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTextInputWidget* field = Field();
        field->SetText(c.start);
        Type(field, {kHome});
        for (int i = 0; i < c.startIndex; ++i)
            Type(field, {kRight});
        Type(field, c.keys);
        EXPECT_EQ(field->GetText(), c.text);
        EXPECT_EQ(Shown(field), c.text);
        EXPECT_EQ(field->GetCursorIndex(), c.index);
        delete field;
    }
}

TEST_F(TextInputTest, KeyUpsAndOwnerKeysEditNothingButReachTheOwner)
{
    CTextInputWidget* field = Field();
    int returns = 0, tabs = 0, escapes = 0;
    struct COwner : vosk::CSignalReceiver
    {
        int* count;
        void Count() { ++*count; }
    } onReturn, onTab, onEscape;
    onReturn.count = &returns;
    onTab.count = &tabs;
    onEscape.count = &escapes;
    field->onReturn.Connect(new vosk::CSlot(&onReturn, &COwner::Count));
    field->onTab.Connect(new vosk::CSlot(&onTab, &COwner::Count));
    field->onEscape.Connect(new vosk::CSlot(&onEscape, &COwner::Count));

    Type(field, {SKey{13, 13}, SKey{13, 13}, SKey{9, 9}, SKey{27, 27}});
    field->OnKeyboardEvent(CKeyboardEvent(IEvent::event_key_up, 'a', 'a'));
    EXPECT_EQ(returns, 2);
    EXPECT_EQ(tabs, 1);
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(field->GetText(), "");
}

TEST_F(TextInputTest, SetTextKeepsTheCursorInsideTheText)
{
    CTextInputWidget* field = Field();
    field->SetText("abcdef");
    Type(field, {kEnd});
    EXPECT_EQ(field->GetCursorIndex(), 6);
    field->SetText("ab");
    EXPECT_EQ(field->GetCursorIndex(), 2);
    field->SetText("xyz");
    EXPECT_EQ(field->GetCursorIndex(), 2);
    EXPECT_EQ(Shown(field), "xyz");
    field->SetText("");
    EXPECT_EQ(field->GetCursorIndex(), 0);
    EXPECT_EQ(Shown(field), "");
}

TEST_F(TextInputTest, PasswordModeShowsStarsFromTheNextTextStored)
{
    CTextInputWidget* field = Field();
    field->SetText("abc");
    field->SetPasswordMode(true);
    EXPECT_EQ(Shown(field), "abc");  // not before a text is stored
    field->SetText("");
    Type(field, {Char('a'), Char('b'), Char('c')});
    EXPECT_EQ(field->GetText(), "abc");
    EXPECT_EQ(Shown(field), "***");
    Type(field, {kBackspace});
    EXPECT_EQ(Shown(field), "**");
}

// What is typed into a field, a password above all, reaches no file: neither the
// localization table (written to its file at the end) nor the log holds any part of it.
TEST_F(TextInputTest, TypedTextReachesNeitherTheLocalizationTableNorTheLog)
{
    logtest::CRecordedLog log;
    for (const bool password : {false, true}) {
        CTextInputWidget* field = Field();
        field->SetPasswordMode(password);
        Press(110, 55);
        Type(field, {Char('Q'), Char('u'), Char('i'), Char('x'), Char('e'), Char('l'), kBackspace, Char('z')});
        EXPECT_EQ(field->GetText(), "Quixez");
        EXPECT_EQ(Shown(field), password ? "******" : "Quixez");
        delete field;
    }
    for (const auto& [key, value] : vosk::CLocalization::GetSingleton()->GetTable()) {
        EXPECT_EQ(key.find_first_of("Q*"), std::string::npos) << key;
        EXPECT_EQ(value.find_first_of("Q*"), std::string::npos) << value;
    }
    ASSERT_TRUE(vosk::CLocalization::GetSingleton()->SaveFile("localization.xml"));
    std::ifstream saved("localization.xml");
    const std::string file((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file.find("Qui"), std::string::npos);
    for (const auto& line : log.listener.lines)
        EXPECT_EQ(line.first.find("Qui"), std::string::npos) << line.first;
}

TEST_F(TextInputTest, TheCursorLivesWhileTheFieldHasTheFocus)
{
    CTextInputWidget* field = Field();
    CWidget* other = new CRecorder(root, Rect(500, 50, 100, 20), "other", true);
    field->SetText("abcd");
    EXPECT_TRUE(field->GetCursorSprite().IsNull());

    // A press on the field: the cursor is made and goes to the character under the pointer.
    Press(121, 55);
    ASSERT_TRUE(field->IsCursorShown());
    CSmartPtr<CSprite> cursor = field->GetCursorSprite();
    ASSERT_FALSE(cursor.IsNull());
    EXPECT_EQ(graphics.loads[kCursor], 1);
    EXPECT_EQ(field->GetCursorIndex(), 2);
    EXPECT_EQ(cursor->GetX(), 120);
    EXPECT_EQ(cursor->GetY(), 50);
    EXPECT_EQ(cursor->GetZ(), field->GetSprite()->GetZ() - 1);

    // Another press inside moves it; typing moves it on.
    Press(101, 55);
    EXPECT_EQ(field->GetCursorIndex(), 0);
    EXPECT_EQ(graphics.loads[kCursor], 1);
    Type(field, {Char('x')});
    EXPECT_EQ(field->GetCursorSprite()->GetX(), 110);

    // A cursor past the field's right edge stays on the edge.
    field->SetText(std::string(30, 'a'));
    Type(field, {kEnd});
    EXPECT_LE(field->GetCursorSprite()->GetX(), 300);

    // A press elsewhere: focus lost, cursor released.
    Press(550, 55);
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), other);
    EXPECT_FALSE(field->IsCursorShown());
    EXPECT_TRUE(field->GetCursorSprite().IsNull());

    // Without a cursor, a press edits nothing: the index stays.
    field->OnMouseEvent(Mouse(IEvent::event_mouse_button_down, 101, 55, 1));
    EXPECT_EQ(field->GetCursorIndex(), 30);

    // SetFocus brings no point: the cursor goes to the start.
    root->SetFocus(field);
    EXPECT_TRUE(field->IsCursorShown());
    EXPECT_EQ(field->GetCursorIndex(), 0);
}

TEST_F(TextInputTest, AnImpossibleFocusEventIsLoggedAndChangesNothing)
{
    CTextInputWidget* field = Field();
    logtest::CRecordedLog log;
    field->OnFocusEvent(vosk::ui::CFocusEvent(IEvent::event_mouse_move));
    ASSERT_EQ(log.listener.lines.size(), 1u);
    EXPECT_EQ(log.listener.lines[0].first, "CTextInputWidget::OnFocusEvent() - Received an impossible event.\n");
    EXPECT_EQ(log.listener.lines[0].second, vosk::LOG_ERROR);
    EXPECT_FALSE(field->IsCursorShown());
}

TEST_F(TextInputTest, UpAndDownMoveByLinesOnlyInAMultiLineField)
{
    // 40 pixels wide: "abc def" lays out as "abc" over "def".
    for (bool singleLine : {false, true}) {
        SCOPED_TRACE(singleLine ? "single line" : "several lines");
        CTextInputWidget* field = Field(Rect(100, 50, 40, 60), singleLine);
        field->SetText("abc def");
        root->SetFocus(field);
        Type(field, {kRight, SKey{CTextInputWidget::kKeyDown, 0}});
        EXPECT_EQ(field->GetCursorIndex(), singleLine ? 1 : 5);
        Type(field, {SKey{CTextInputWidget::kKeyUp, 0}});
        EXPECT_EQ(field->GetCursorIndex(), 1);
        delete field;
    }
}

// The field's own text follows its depth: brought behind a sibling, it stays in front of
// the picture of the widget that holds it.
TEST_F(TextInputTest, TheFieldsSpriteFollowsItsDepth)
{
    CWidget* holder = new CWidget(root, Rect(0, 0, 400, 200), false, "holder", "40x20.png");
    CWidget* sibling = new CWidget(root, Rect(500, 0, 100, 100), false, "sibling", "40x20.png");
    CTextInputWidget* field =
        new CTextInputWidget(holder, Rect(10, 10, 200, 20), false, "input", kField, kCursor, true);
    root->SetFocus(field);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        (round % 2 == 0 ? sibling : holder)->BringToFront();
        EXPECT_EQ(field->GetSprite()->GetZ(), field->GetDepth());
        EXPECT_LT(field->GetSprite()->GetZ(), holder->GetSprite()->GetZ());
        EXPECT_EQ(field->GetCursorSprite()->GetZ(), field->GetSprite()->GetZ() - 1);
    }
}

TEST_F(TextInputTest, TheFactoryMakesAFieldThatTakesTheFocus)
{
    CWidget* made = vosk::ui::CWidgetFactory::GetSingleton()->Create("CTextInputWidget");
    auto* field = dynamic_cast<CTextInputWidget*>(made);
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->IsEventIgnored(IEvent::event_focus_gained));
    EXPECT_FALSE(field->IsEventIgnored(IEvent::event_focus_lost));
    EXPECT_TRUE(field->GetSprite().IsNull());
    EXPECT_EQ(field->GetCursorSpriteFile(), "");
    Type(field, {Char('a'), kLeft, Char('b')});
    EXPECT_EQ(field->GetText(), "ba");  // edits without a sprite
    delete made;
}
