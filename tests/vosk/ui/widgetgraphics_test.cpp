/*
 * Checks that widget graphics calls take effect on sprites that support them and leave other
 * sprites and null handles alone. The first fixture supplies a temporary home folder and a text
 * sprite with known letter widths, so that cursor positions can be worked out by hand. The second
 * adds a fake image factory that reads an image's size from its name, which lets widgets and
 * slider descriptions load sprites without real pictures. That factory is installed after the base
 * set-up and deleted after the base tear-down.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "support/temp_home.h"
#include "ui_test_support.h"
#include "vosk/gfx/font.h"
#include "vosk/gfx/font_fakes.h"
#include "vosk/gfx/gfxglobals.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/slidersprite.h"
#include "vosk/gfx/sprite_fakes.h"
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
    // A destructor body runs before the members are destroyed, so the localization is deleted
    // while home still exists.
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
    // Two letters, a blank and a letter make 10 + 10 + 5 + 10 = 35, added to the sprite's x of
    // 100.
    EXPECT_EQ(graphics.GetTextCursorPosition(text, 4), Point(135, 50));  // "ab c" is 35 wide
    // x 107 lies 7 pixels into the first 10-pixel letter, which already counts as the position
    // behind that letter.
    EXPECT_EQ(graphics.GetTextIndexAt(text, Point(107, 55)), 1);

    // Other sprites ignore them, and so does a null handle.
    CSmartPtr<CSprite> plain(new CSprite);
    plain->SetPosition(100, 50);
    // The list holds copies of the handle, but they point to the same sprite, so the text check
    // after the loop sees what the calls did.
    for (const CSmartPtr<CSprite>& sprite : {plain, CSmartPtr<CSprite>()}) {
        graphics.SetSpriteText(sprite, "ignored");
        graphics.SetSpriteSingleLine(sprite, true);
        graphics.SetTextCursor(sprite, 2);
        graphics.PlaySpriteAnimation(sprite, "mouse_over");
        graphics.SetSliderSpriteValue(sprite, 0.5f);
        // The plain sprite stands at (100, 50), yet the answer is the origin: its position is not
        // used as a fallback.
        EXPECT_EQ(graphics.GetTextCursorPosition(sprite, 1), Point(0, 0));
        EXPECT_EQ(graphics.GetTextIndexAt(sprite, Point(105, 55)), 0);
    }
    EXPECT_EQ(plain->GetText(), "");

    // A text sprite without a font has no single-line setting to change.
    CSmartPtr<CSprite> bare(new CTextSprite);
    graphics.SetSpriteSingleLine(bare, true);
    EXPECT_EQ(graphics.GetTextIndexAt(bare, Point(1, 1)), 0);
}

// Sprites from files, on fake surfaces: "<w>x<h>.png" loads an image of that size.
namespace {

class CSizedImages : public spritetest::CFakeFactory
{
public:
    vosk::IPixel* LoadImage(const std::string& name, const vosk::CPixelColor&) override
    {
        int w = 0, h = 0;
        // "40x20.png" gives 40 and 20, and the rest of the name is not looked at. A name without
        // two positive sizes gets the shared null image, not a null pointer.
        if (std::sscanf(name.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0)
            return vosk::CPixelNull::GetInstance();
        return new spritetest::CFakePixel(w, h, 0xff00ff00u, spritetest::ETransforms::Copies, name);
    }
};

class WidgetSpriteFileTest : public WidgetGraphicsTest
{
protected:
    void SetUp() override
    {
        WidgetGraphicsTest::SetUp();
        Gfx::SetGfxFactory(new CSizedImages);
    }
    void TearDown() override
    {
        // The base tear-down still finds the factory in place. The journal is cleared last, so
        // entries made up to here do not reach the next test.
        WidgetGraphicsTest::TearDown();
        Gfx::DeleteGfxFactory();
        spritetest::Journal().clear();
    }
};

}  // namespace

TEST_F(WidgetSpriteFileTest, WidgetsShowTheSpriteOfTheirFileOnTheirRectangle)
{
    CWidget parent(nullptr, Rect(0, 0, 200, 200), false, "", "");
    CWidget* child = new CWidget(&parent, Rect(10, 20, 60, 30), false, "", "40x20.png");
    CSmartPtr<CSprite> sprite = child->GetSprite();
    ASSERT_FALSE(sprite.IsNull());
    EXPECT_EQ(sprite->GetParent(), vosk::CScreenLayer::GetSingleton());
    EXPECT_FALSE(sprite->GetUseCamera());  // screen space: drawn without the camera
    // The image is 40 by 20 but the widget 60 by 30: the widget's rectangle decides the size, not
    // the picture.
    EXPECT_EQ(sprite->GetRect(), Rect(10, 20, 60, 30));
    EXPECT_EQ(sprite->GetZ(), child->GetDepth());
    child->MoveByXY(5, 5);
    EXPECT_EQ(sprite->GetRect(), Rect(15, 25, 60, 30));

    // With false as the second argument a loaded sprite uses the camera, unlike the widget's
    // sprite above.
    CWidgetGraphics world(0, false);
    CSmartPtr<CSprite> inWorld = world.LoadSprite("40x20.png");
    ASSERT_FALSE(inWorld.IsNull());
    EXPECT_TRUE(inWorld->GetUseCamera());
}

TEST_F(WidgetSpriteFileTest, SliderValuesReachSliderSprites)
{
    home.WriteFile("slider.xml",
                   "<S type=\"sprite_slider\" resize_rect=\"0\"><BottomRect x=\"0\" y=\"20\" w=\"120\" h=\"6\"/>"
                   "<TopRect x=\"0\" y=\"0\" w=\"100\" h=\"10\"/><TopSprite>20x10.png</TopSprite>"
                   "<BottomSprite>120x6.png</BottomSprite><Value>0</Value></S>");
    // The loader has to build a slider from the description; the cast below gives null for another
    // sprite class. The two pictures named in it get their sizes from the fake factory.
    CSmartPtr<CSprite> sprite = graphics.LoadSprite("slider.xml");
    auto* slider = dynamic_cast<vosk::CSliderSprite*>(sprite.Get());
    ASSERT_NE(slider, nullptr);
    graphics.SetSliderSpriteValue(sprite, 0.25f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
    // A value past the end is clamped, not refused: 3.0 becomes 1.0 instead of leaving 0.25.
    graphics.SetSliderSpriteValue(sprite, 3.0f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
}
