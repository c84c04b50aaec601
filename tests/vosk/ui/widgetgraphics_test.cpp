#include <gtest/gtest.h>

#include "support/temp_home.h"
#include "ui_test_support.h"
#include "vosk/gfx/font.h"
#include "vosk/gfx/font_fakes.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/ui/widgetgraphics.h"
#include "vosk/utils/localization/localization.h"

using namespace uitest;
using vosk::CSmartPtr;
using vosk::CSprite;
using vosk::CTextSprite;
using vosk::ui::CWidgetGraphics;
using Point = vosk::math::CVector2<int>;

namespace {

class WidgetGraphicsTest : public UiTest
{
protected:
    ~WidgetGraphicsTest() override { vosk::CLocalization::Delete(); }  // it writes into the temporary folder

    // A text sprite at (100, 50) over a font of 10-pixel letters laid out from the left.
    CTextSprite* TextSprite()
    {
        vosk::CFont* font = new vosk::CFont;
        fonttest::MakeGlyphFont(*font, 10, 5, 20, 20, false);
        font->SetAlignment(0);
        CTextSprite* sprite = new CTextSprite(font, 200, 20);
        sprite->SetPosition(100, 50);
        return sprite;
    }

    testsupport::CTempHome home;
    CWidgetGraphics graphics{0, true};
};

}  // namespace

TEST_F(WidgetGraphicsTest, TextOperationsReachTextSpritesOnly)
{
    CSmartPtr<CSprite> text(TextSprite());
    graphics.SetSpriteText(text, "ab cd");
    EXPECT_EQ(text->GetText(), "ab cd");
    graphics.SetSpriteSingleLine(text, true);
    EXPECT_TRUE(static_cast<CTextSprite*>(text.Get())->GetFont()->IsSingleLine());
    graphics.SetTextCursor(text, 3);
    EXPECT_EQ(static_cast<CTextSprite*>(text.Get())->GetFont()->GetCursorIndex(), 3);
    EXPECT_EQ(graphics.GetTextCursorPosition(text, 4), Point(135, 50));  // "ab c" is 35 wide
    EXPECT_EQ(graphics.GetTextIndexAt(text, Point(107, 55)), 1);

    // Other sprites ignore them, and so does a null handle.
    CSmartPtr<CSprite> plain(new CSprite);
    plain->SetPosition(100, 50);
    for (const CSmartPtr<CSprite>& sprite : {plain, CSmartPtr<CSprite>()}) {
        graphics.SetSpriteText(sprite, "ignored");
        graphics.SetSpriteSingleLine(sprite, true);
        graphics.SetTextCursor(sprite, 2);
        graphics.PlaySpriteAnimation(sprite, "mouse_over");
        graphics.SetSliderSpriteValue(sprite, 0.5f);
        EXPECT_EQ(graphics.GetTextCursorPosition(sprite, 1), Point(0, 0));
        EXPECT_EQ(graphics.GetTextIndexAt(sprite, Point(105, 55)), 0);
    }
    EXPECT_EQ(plain->GetText(), "");

    // A text sprite without a font has no single-line setting to change.
    CSmartPtr<CSprite> bare(new CTextSprite);
    graphics.SetSpriteSingleLine(bare, true);
    EXPECT_EQ(graphics.GetTextIndexAt(bare, Point(1, 1)), 0);
}
