// Text sprites on fake surfaces: the text operations and their reports, localization,
// drawing through the font with the sprite's alpha, cursor queries, resizing and scaling,
// the backdrop's pass-through, "HackAnimation" and the record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "font_fakes.h"
#include "support/temp_home.h"
#include "vosk/gfx/font.h"
#include "vosk/gfx/spritelayer.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/utils/localization/localization.h"
#include "vosk/utils/xml/xml_file.h"
#include "vosk/utils/xml/xml_node.h"

namespace {

using namespace fonttest;
using vosk::CFont;
using vosk::CTextSprite;

// A backdrop that records what reaches it.
class CBackdropSpy : public vosk::CSprite
{
public:
    // The flag is borrowed, not owned: the destructor writes through it, so the bool must outlive
    // the spy. Null means that the test does not watch the deletion.
    explicit CBackdropSpy(bool* deleted = nullptr) : vosk::CSprite(new CFakeSurface(10, 10)), deleted(deleted) {}
    ~CBackdropSpy() override
    {
        if (deleted)
            *deleted = true;
    }
    // None of these overrides calls its base, so the spy's own size, depth, alpha and position
    // stay as constructed. A test can check only the recorded calls, which stand in the order in
    // which they came.
    void Resize(int w, int h) override { calls.push_back("Resize " + std::to_string(w) + " " + std::to_string(h)); }
    void SetZ(int z) override { calls.push_back("SetZ " + std::to_string(z)); }
    void SetAlpha(unsigned char a) override { calls.push_back("SetAlpha " + std::to_string(a)); }
    void SetPosition(int x, int y) override
    {
        calls.push_back("SetPosition " + std::to_string(x) + " " + std::to_string(y));
    }
    void SetUseCamera(bool use) override { calls.push_back(std::string("SetUseCamera ") + (use ? "1" : "0")); }
    void PlayAnimation(const std::string& name) override { calls.push_back("PlayAnimation " + name); }

    std::vector<std::string> calls;
    bool* deleted;
};

// Tests that ask IsReported() set the sprite up first and attach it to `layer` last, so that a
// report can come only from the step under test.
class TextSpriteTest : public FontTest
{
protected:
    // This stands in the destructor because its body runs before the members are destroyed: `home`
    // still exists while the localization is deleted and writes its file. Deleting the singleton
    // also keeps loaded texts from reaching the next test.
    ~TextSpriteTest() override { vosk::CLocalization::Delete(); }  // writes into the temporary folder

    // A font of 10-pixel letters on a fake image, with the alignment type (-1: none).
    CFont* Font(int alignment = -1)
    {
        CFont* font = new CFont;
        // The 10 is a letter's width and the 5 a space's: "ab c" measures 3 * 10 + 5 = 35 in the
        // cursor test. A line is 20 high, which the end positions below rely on.
        MakeGlyphFont(*font, 10, 5, 20, 20);
        if (alignment >= 0)
            font->SetAlignment(alignment);
        return font;
    }
    // Needs a sprite that has a font. The cast gives null when the font's image is not a fake
    // surface.
    CFakeSurface* ImageOf(const CTextSprite& sprite) { return dynamic_cast<CFakeSurface*>(sprite.GetFont()->GetImage()); }

    // Reads the record text (the children of a "TextSprite" element) into the sprite.
    void Read(CTextSprite& sprite, const std::string& children)
    {
        // The same file name is written for each call, so a test can read several records one
        // after the other into the same sprite.
        testsupport::CTempHome::WriteFile("record.xml", "<TextSprite>\n" + children + "</TextSprite>\n");
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // checks still run on the unread sprite.
        ASSERT_TRUE(vosk::LoadXmlFile<CTextSprite>(sprite, "record.xml", "TextSprite"));
    }

    // Declared before the layer, so the folder is made before it and removed after it.
    testsupport::CTempHome home;
    vosk::CSpriteLayer layer;
};

TEST_F(TextSpriteTest, ConstructionAndType)
{
    // A sprite without a font still has a strategy, but an unbuffered one whose surface is the
    // null image. Code that asks for the strategy or its surface therefore gets an object and not
    // a null pointer.
    CTextSprite empty;
    EXPECT_EQ(empty.GetType(), 3);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetRect(), CRect<int>(0, 0, 0, 0));
    ASSERT_NE(empty.GetStrategy(), nullptr);
    EXPECT_FALSE(empty.GetStrategy()->IsBuffered());
    EXPECT_TRUE(empty.GetStrategy()->GetSurface(5, 5)->IsNull());

    CTextSprite sized(Font(), 275, 30);
    EXPECT_FALSE(sized.IsEmpty());
    // The font rectangle starts out as the sprite's full size at offset (0, 0), so it counts as
    // filling the sprite until a test sets another one.
    EXPECT_EQ(sized.GetFontRect(), CRect<int>(0, 0, 275, 30));
    EXPECT_EQ(sized.GetRect(), CRect<int>(0, 0, 275, 30));
    EXPECT_TRUE(sized.GetCurrentImage()->IsNull());
    EXPECT_EQ(sized.GetBackdrop(), nullptr);

    auto* backdrop = new CBackdropSpy;
    CTextSprite over(Font(), 75, 20, backdrop);
    EXPECT_EQ(over.GetBackdrop(), backdrop);
    // Construction passes on the size and nothing else: the list would also show a depth, an alpha
    // or a position if one were handed over.
    EXPECT_EQ(backdrop->calls, std::vector<std::string>{"Resize 75 20"});
}

TEST_F(TextSpriteTest, TextOperationsChangeAndReportOnlyWhatTheyMay)
{
    // Each lambda has a type of its own; std::function gives them one common type so that they fit
    // into one column of the table.
    typedef std::function<void(CTextSprite&)> Edit;
    const struct
    {
        const char* what;
        std::string start;
        Edit edit;
        std::string text;
    } cases[] = {
        {"insert at the length appends", "abc", [](CTextSprite& s) { s.InsertText(3, "de"); }, "abcde"},
        {"insert inside", "abc", [](CTextSprite& s) { s.InsertText(1, "XY"); }, "aXYbc"},
        {"insert past the length", "abc", [](CTextSprite& s) { s.InsertText(4, "d"); }, "abc"},
        {"insert before the start", "abc", [](CTextSprite& s) { s.InsertText(-1, "d"); }, "abc"},
        {"insert nothing", "abc", [](CTextSprite& s) { s.InsertText(0, ""); }, "abc"},
        {"append", "abc", [](CTextSprite& s) { s.AppendText("d"); }, "abcd"},
        {"append nothing", "abc", [](CTextSprite& s) { s.AppendText(""); }, "abc"},
        {"erase inside", "abcd", [](CTextSprite& s) { s.EraseText(1, 2); }, "ad"},
        {"erase beyond the end", "abcd", [](CTextSprite& s) { s.EraseText(1, 99); }, "a"},
        {"erase at the length", "abcd", [](CTextSprite& s) { s.EraseText(4, 1); }, "abcd"},
        {"erase past the length", "abcd", [](CTextSprite& s) { s.EraseText(5, 1); }, "abcd"},
        {"erase none", "abcd", [](CTextSprite& s) { s.EraseText(1, 0); }, "abcd"},
        {"erase the last", "abcd", [](CTextSprite& s) { s.EraseLastChar(); }, "abc"},
        {"erase the last of none", "", [](CTextSprite& s) { s.EraseLastChar(); }, ""},
        {"set the same", "abc", [](CTextSprite& s) { s.SetText("abc"); }, "abc"},
        {"set another", "abc", [](CTextSprite& s) { s.SetText("xyz"); }, "xyz"},
    };
    // Every operation that may change the text reports the sprite, even when the text stays.
    const std::vector<std::string> reported = {"insert at the length appends", "insert inside", "append",
                                               "erase inside", "erase beyond the end", "erase at the length",
                                               "erase the last", "set another"};
    for (const auto& c : cases) {
        // A new sprite for each row, because the report of one edit would still be set when the
        // next row starts.
        CTextSprite sprite(Font(), 100, 20);
        sprite.SetText(c.start);
        sprite.SetParent(&layer);
        // Guards the check below: if attaching the sprite already reported it, IsReported() would
        // say nothing about the edit.
        ASSERT_FALSE(sprite.IsReported()) << c.what;
        c.edit(sprite);
        EXPECT_EQ(sprite.GetText(), c.text) << c.what;
        EXPECT_EQ(sprite.GetTextLength(), int(c.text.size())) << c.what;
        // The buffer has to end in a zero byte right after the text, also when an erase has just
        // shortened it.
        EXPECT_STREQ(sprite.GetTextBuffer(), c.text.c_str()) << c.what;
        // The names are compared by content, as the list holds std::string. Changing the text is
        // not the measure: "erase at the length" leaves "abcd" as it was and reports, while "erase
        // past the length" leaves it too and does not. A new row that reports needs its name in
        // `reported` as well.
        EXPECT_EQ(sprite.IsReported(), std::count(reported.begin(), reported.end(), c.what) == 1) << c.what;
    }
}

TEST_F(TextSpriteTest, ATextThatIsAKeyShowsItsTranslation)
{
    testsupport::CTempHome::WriteFile("texts.xml", "<Locales>\n"
                                                   "  <Entry id=\"menu_play\"><Value>Plomba zurik</Value></Entry>\n"
                                                   "</Locales>\n");
    // The entry goes into a singleton, so it would outlive this test if the fixture's destructor
    // did not delete the localization.
    ASSERT_TRUE(vosk::CLocalization::GetSingleton()->LoadFile("texts.xml"));
    CTextSprite sprite(Font(), 200, 20);
    sprite.SetText("menu_play");
    // GetText() gives the translation and not the key, so the key is no longer to be had from the
    // sprite.
    EXPECT_EQ(sprite.GetText(), "Plomba zurik");
    // Attached only now, so the report checked below belongs to setting the translation again and
    // not to the first SetText().
    sprite.SetParent(&layer);
    sprite.SetText("Plomba zurik");  // the translation again: nothing changes
    EXPECT_EQ(sprite.GetText(), "Plomba zurik");
    EXPECT_FALSE(sprite.IsReported());
    sprite.SetText("Qua");
    sprite.AppendText("menu_play");  // the whole text is looked up: no entry
    EXPECT_EQ(sprite.GetText(), "Quamenu_play");
    // Cutting off "Qua" leaves "menu_play", which is a key again. The lookup thus follows an erase
    // too, not just SetText(), and works on the text that results from the edit.
    sprite.EraseText(0, 3);
    EXPECT_EQ(sprite.GetText(), "Plomba zurik");
}

TEST_F(TextSpriteTest, DrawsTheTextInItsAbsoluteFontRectangleWithItsAlpha)
{
    // The pointer is kept because the fake font image records the surface each blit went to, and
    // the test compares it with this one.
    auto* screen = new CFakeSurface(400, 300);
    vosk::CSprite target(screen);

    // Aligned: laid out in the font rectangle moved by the sprite's position.
    CTextSprite sprite(Font(2), 100, 40);
    // The rectangle is relative to the sprite. With the position (100, 50) below it becomes (110,
    // 55, 80, 40) on the target.
    sprite.SetFontRect(CRect<int>(10, 5, 80, 40));
    sprite.SetPosition(100, 50);
    // An aligned text does not use the start position: with it, the first letter would stand at x
    // 171 and y 57 instead of 170 and 55.
    sprite.SetStartPosition(vosk::math::CVector2<int>(1, 2));
    sprite.SetText("ab");
    sprite.SetAlpha(128);
    EXPECT_TRUE(sprite.Draw(&target));
    CFakeSurface* glyphs = ImageOf(sprite);
    // One blit for each letter.
    ASSERT_EQ(glyphs->blits.size(), 2u);
    EXPECT_EQ(glyphs->blits[0].destination, CRect<int>(170, 55, 10, 20));  // right-aligned: 110 + 80 - 20
    EXPECT_EQ(glyphs->blits[0].to, screen);
    EXPECT_EQ(glyphs->blits[0].alpha, 128);
    // The sprite's alpha holds only for the blits: they carry 128, and afterwards the image is
    // back at 255, so a later user of the image does not inherit it.
    EXPECT_EQ(glyphs->alpha, 255);
    // After an aligned text the end position is the start of the next line: the rectangle's left
    // edge, 110, and one line of 20 below 55.
    EXPECT_EQ(sprite.GetEndPosition(), Point(110, 75));

    // Without an alignment: from the start position; DrawPart draws the same.
    CTextSprite plain(Font(), 100, 40);
    plain.SetPosition(100, 50);
    plain.SetStartPosition(vosk::math::CVector2<int>(1, 2));
    plain.SetText("ab");
    EXPECT_TRUE(plain.DrawPart(&target, CRect<int>(0, 0, 1, 1)));
    // Both letters are drawn although the part asked for is a single pixel: the part does not clip
    // the text.
    ASSERT_EQ(ImageOf(plain)->blits.size(), 2u);
    // Here the start position counts: 100 + 1 and 50 + 2.
    EXPECT_EQ(ImageOf(plain)->blits[0].destination, CRect<int>(101, 52, 10, 20));
    // Without an alignment the end stays on the same line, right after the last letter: 101 + 2 *
    // 10 = 121. Code that goes on writing there must know which of the two layouts it has.
    EXPECT_EQ(plain.GetEndPosition(), Point(121, 52));

    // Without a font: empty, nothing drawn.
    CTextSprite none;
    none.SetText("ab");
    // A text alone does not make the sprite non-empty; it takes a font.
    EXPECT_TRUE(none.IsEmpty());
    // Having nothing to draw counts as success, not as a failed draw.
    EXPECT_TRUE(none.Draw(&target));
}

TEST_F(TextSpriteTest, CursorQueriesUseTheAbsoluteFontRectangle)
{
    // Without a font there is nothing to measure with. SetCursor() must do no harm, and the
    // queries fall back to the sprite's own position and to index 0, wherever the point lies.
    CTextSprite none;
    none.SetPosition(30, 40);
    none.SetCursor(2);
    EXPECT_EQ(none.GetCursorPosition(1), Point(30, 40));
    EXPECT_EQ(none.GetCharIndexAt(Point(35, 45)), 0);

    CTextSprite sprite(Font(0), 200, 20);
    // Moved by the position below, the rectangle starts at (110, 55), and all positions in this
    // test are counted from there.
    sprite.SetFontRect(CRect<int>(10, 5, 200, 20));
    sprite.SetPosition(100, 50);
    sprite.SetText("ab cd");
    // 110 + 35 = 145.
    EXPECT_EQ(sprite.GetCursorPosition(4), Point(145, 55));  // "ab c" is 35 wide
    // The point is 7 pixels into the first letter, which reaches from x 110 to 120, and the answer
    // is 1, the position after that letter, not 0.
    EXPECT_EQ(sprite.GetCharIndexAt(Point(117, 60)), 1);
    // A point left of the rectangle gives the start of the text instead of a negative index.
    EXPECT_EQ(sprite.GetCharIndexAt(Point(50, 60)), 0);

    // SetCursor measures the layout again without drawing.
    sprite.SetCursor(3);
    // The cursor index is kept in the font, not in the sprite.
    EXPECT_EQ(sprite.GetFont()->GetCursorIndex(), 3);
    // The same rule as after drawing an aligned text: left edge 110, and 55 + 20 for the next
    // line.
    EXPECT_EQ(sprite.GetEndPosition(), Point(110, 75));
    EXPECT_TRUE(ImageOf(sprite)->blits.empty());
}

TEST_F(TextSpriteTest, ResizeKeepsAFillingFontRectangleFillingAndScaleMultiplies)
{
    CTextSprite sprite(Font(), 200, 30);
    // As wide as the sprite but 10 lower than it, so the two directions can be told apart when the
    // sprite is resized.
    sprite.SetFontRect(CRect<int>(0, 0, 200, 20));
    sprite.SetPosition(5, 6);
    sprite.SetParent(&layer);
    // The size it already has: no change and so no report.
    sprite.Resize(200, 30);
    EXPECT_FALSE(sprite.IsReported());
    sprite.Resize(150, 40);
    EXPECT_TRUE(sprite.IsReported());
    EXPECT_EQ(sprite.GetRect(), CRect<int>(5, 6, 150, 40));
    EXPECT_EQ(sprite.GetFontRect(), CRect<int>(0, 0, 150, 20));  // the width filled, the height did not
    // A negative width is refused, and the sprite keeps its 150.
    sprite.Resize(-1, 40);
    EXPECT_EQ(sprite.GetRect(), CRect<int>(5, 6, 150, 40));

    // Scale() is called twice with the same factors to show the difference between the size, which
    // multiplies up, and the stored factor, which is replaced.
    sprite.Scale(2, 0.5f);
    sprite.Scale(2, 0.5f);
    // 150 * 2 * 2 = 600 and 40 * 0.5 * 0.5 = 10, while the factors below are those of the last
    // call, 2 and 0.5, and not 4 and 0.25.
    EXPECT_EQ(sprite.GetRect(), CRect<int>(5, 6, 600, 10));
    EXPECT_EQ(sprite.GetScaleX(), 2.0f);
    EXPECT_EQ(sprite.GetScaleY(), 0.5f);
    // The font has a single scale, and it equals the horizontal factor here, not the vertical one.
    EXPECT_EQ(sprite.GetFont()->GetScale(), 2.0f);
    // Scaling the sprite does not touch the scale of the glyph image itself.
    EXPECT_EQ(ImageOf(sprite)->scale, (vosk::math::CVector2<float>(1, 1)));
}

TEST_F(TextSpriteTest, TheBackdropFollowsAndIsReplaced)
{
    // Declared before the sprite, so the flag still exists whenever the spy writes to it.
    bool firstDeleted = false;
    auto* backdrop = new CBackdropSpy(&firstDeleted);
    CTextSprite sprite(Font(), 100, 20, backdrop);
    // Drops the "Resize 100 20" of the construction, so the list below starts with SetZ().
    backdrop->calls.clear();
    sprite.SetZ(-6);
    sprite.SetAlpha(77);
    sprite.SetPosition(12, 34);
    sprite.SetUseCamera(false);
    sprite.PlayAnimation("mouse_over");
    sprite.Resize(50, 10);
    // The order is part of the check. The backdrop's depth is the sprite's plus one, -6 + 1 = -5,
    // and a resize first sends the position again and then the size.
    EXPECT_EQ(backdrop->calls, (std::vector<std::string>{"SetZ -5", "SetAlpha 77", "SetPosition 12 34", "SetUseCamera 0",
                                                          "PlayAnimation mouse_over", "SetPosition 12 34",
                                                          "Resize 50 10"}));
    EXPECT_EQ(sprite.GetZ(), -6);
    // The camera setting goes to the glyph image as well as to the backdrop, so the text and what
    // lies behind it move alike.
    EXPECT_EQ(ImageOf(sprite)->properties, std::vector<int>{vosk::kPropertyUseCamera});

    auto* second = new CBackdropSpy;
    sprite.SetBackdrop(second);
    // The sprite owns its backdrop: replacing it deletes the old one, so the pointer `backdrop`
    // must not be used from here on.
    EXPECT_TRUE(firstDeleted);
    // The new backdrop is given the current size only. The depth, alpha and position set earlier
    // do not reach it through SetBackdrop().
    EXPECT_EQ(second->calls, std::vector<std::string>{"Resize 50 10"});
    // If the same pointer were treated as a replacement, the sprite would delete the backdrop it
    // is about to keep.
    sprite.SetBackdrop(second);  // the same: nothing
    EXPECT_EQ(second->calls.size(), 1u);

    CFont* font = Font();
    sprite.SetFont(font);
    EXPECT_EQ(sprite.GetFont(), font);
}

TEST_F(TextSpriteTest, HackAnimationShakesTheGlyphs)
{
    // Mode 0 does not shake at all, mode 1 shakes from "mouse_over" until "mouse_out", and mode 2
    // shakes from the reading on and is not stopped by "mouse_out".
    const struct
    {
        unsigned mode;
        bool afterRead, afterOver, afterOut;
    } cases[] = {{0, false, false, false}, {1, false, true, false}, {2, true, true, true}};
    factory.AddFile("cells.png", 16, 20);
    testsupport::CTempHome::WriteFile("font.ogf", "OGF;2;2;8;10;4;888;a;bc;64321608;cells.png\n");
    for (const auto& c : cases) {
        CTextSprite sprite;
        // The record needs a font file too, because the shaking is a switch in the font: a sprite
        // without a font would have nothing to set.
        Read(sprite, "<FontFile>font.ogf</FontFile>\n<HackAnimation>" + std::to_string(c.mode) + "</HackAnimation>\n");
        ASSERT_NE(sprite.GetFont(), nullptr);
        EXPECT_EQ(sprite.GetHackAnimation(), c.mode);
        EXPECT_EQ(sprite.GetFont()->GetJitter(), c.afterRead) << c.mode;
        sprite.PlayAnimation("mouse_over");
        EXPECT_EQ(sprite.GetFont()->GetJitter(), c.afterOver) << c.mode;
        // A name that is neither of the two mouse animations leaves the shaking as it is, hence
        // the same expected value as before.
        sprite.PlayAnimation("wiggle");
        EXPECT_EQ(sprite.GetFont()->GetJitter(), c.afterOver) << c.mode;
        sprite.PlayAnimation("mouse_out");
        EXPECT_EQ(sprite.GetFont()->GetJitter(), c.afterOut) << c.mode;
    }
}

TEST_F(TextSpriteTest, ReadingLaysTheSpriteOutOnePixelNarrower)
{
    // The sprite is 200 wide. A font rectangle of 200 fills it and follows it down to 199; one of
    // 150 does not fill it and keeps its width.
    const struct
    {
        int fontRectWidth, expected;
    } cases[] = {{200, 199}, {150, 150}};
    for (const auto& c : cases) {
        CTextSprite sprite;
        // The record has no ImageRect, so the width that loses a pixel is the one set here.
        sprite.SetRect(CRect<int>(0, 0, 200, 30));
        Read(sprite, "<FontRect x=\"2\" y=\"3\" w=\"" + std::to_string(c.fontRectWidth) + "\" h=\"30\"/>\n");
        EXPECT_EQ(sprite.GetRect(), CRect<int>(0, 0, 199, 30));
        EXPECT_EQ(sprite.GetFontRect(), CRect<int>(2, 3, c.expected, 30));
    }
}

// Numbers at the ends of int in a sprite file are held to the file limit on reading, so
// the sprite's width less one, the font rectangle plus the position and the layout stay
// inside int.
TEST_F(TextSpriteTest, ExtremeNumbersInTheRecordAreHeldOnReading)
{
    // Taken from the constant, so the expected values follow when the limit is changed.
    const int limit = vosk::kMaxFileCoordinate;
    CTextSprite sprite;
    Read(sprite, "<ImageRect x=\"2147483647\" y=\"-2147483648\" w=\"-2147483648\" h=\"2147483647\"/>\n"
                 "<FontStartPosition x=\"2147483647\" y=\"-2147483648\"/>\n"
                 "<FontRect x=\"2147483647\" y=\"-2147483648\" w=\"2147483647\" h=\"100000000\"/>\n"
                 "<Text>Hop la</Text>\n"
                 "<FontFile>nothing</FontFile>\n");
    // Numbers beyond the limit stop at it on either side, but a negative width becomes 0. Taking
    // one pixel off that 0 must not make it -1.
    EXPECT_EQ(sprite.GetRect(), CRect<int>(limit, -limit, 0, limit));
    EXPECT_EQ(sprite.GetFontRect(), CRect<int>(limit, -limit, limit, limit));
    vosk::CSprite target(new CFakeSurface(400, 300));
    // Only the layout matters here: the end position shows that its sums stayed inside int.
    sprite.Draw(&target);
    // The sprite's position plus the start position gives 2 * limit, and the six characters of
    // "Hop la" are 8 wide each, the space included. The font rectangle's corner has no part in it,
    // or the sum would hold 3 * limit.
    EXPECT_EQ(sprite.GetEndPosition(), Point(2 * limit + 8 * 6, -2 * limit));
}

TEST_F(TextSpriteTest, TheBuiltInFontIgnoresTheAlignmentAndDrawsAtTheStartPosition)
{
    CTextSprite sprite;
    Read(sprite, "<FontStartPosition x=\"4\" y=\"6\"/>\n"
                 "<FontRect x=\"0\" y=\"0\" w=\"300\" h=\"30\"/>\n"
                 "<Text>Hop</Text>\n"
                 "<FontFile>nothing</FontFile>\n"
                 "<FontAlignment>right</FontAlignment>\n");
    // The name "nothing" is not looked for as a file: it selects the built-in font.
    ASSERT_NE(sprite.GetFont(), nullptr);
    // The record asks for "right", but the built-in font is left without an alignment, so the text
    // is drawn from the start position.
    EXPECT_EQ(sprite.GetFont()->GetAlignment(), nullptr);
    // The glyphs lie in one row of 8-pixel cells that begins with character 33 at x 6. 'H' is 72,
    // so its cell is at 6 + 8 * 39 = 318.
    EXPECT_EQ(sprite.GetFont()->GetGlyph('H'), CRect<int>(6 + 8 * ('H' - 33), 0, 8, 15));
    EXPECT_EQ(sprite.GetText(), "Hop");
    sprite.SetPosition(100, 100);
    vosk::CSprite target(new CFakeSurface(400, 300));
    sprite.Draw(&target);
    ASSERT_EQ(ImageOf(sprite)->blits.size(), 3u);
    EXPECT_EQ(ImageOf(sprite)->blits[0].destination, CRect<int>(104, 106, 8, 15));
    // 104 + 3 * 8 = 128, on the same line.
    EXPECT_EQ(sprite.GetEndPosition(), Point(128, 106));
}

TEST_F(TextSpriteTest, TheRecordWritesFontAndBackdropAndReadsBack)
{
    factory.AddFile("cells.png", 16, 20);
    testsupport::CTempHome::WriteFile("font.ogf", "OGF;2;2;8;10;4;888;a;bc;64321608;cells.png\n");
    CFont* font = new CFont;
    vosk::COgfFontLoader(font, "font.ogf");
    // Type 1 is written as "center" in the record below.
    font->SetAlignment(1);
    auto* backdrop = new CBackdropSpy;
    // The record holds the backdrop only by its file name, so the spy needs one to be written at
    // all.
    backdrop->SetFileName("data/gui/panel.xml");
    CTextSprite sprite(font, 120, 30, backdrop);
    sprite.SetStartPosition(vosk::math::CVector2<int>(3, 4));
    sprite.SetText("Lumo prat");
    sprite.SetHackAnimation(1);
    ASSERT_TRUE(vosk::SaveXmlFile<CTextSprite>(sprite, "written.xml", "TextSprite"));
    // The sprite's own record first (the null image's empty selection differs from the size).
    EXPECT_EQ(logtest::ReadFile("written.xml"), "<TextSprite type=\"sprite_text\" >\n"
                                                "  <ImageFilename>\n"
                                                "  </ImageFilename>\n"
                                                "  <ImageRect h=\"30\" w=\"120\" x=\"0\" y=\"0\" >\n"
                                                "  </ImageRect>\n"
                                                "  <ClipRect h=\"0\" w=\"0\" x=\"0\" y=\"0\" >\n"
                                                "  </ClipRect>\n"
                                                "  <Z>\n"
                                                "    100\n"
                                                "  </Z>\n"
                                                "  <Alpha>\n"
                                                "    255\n"
                                                "  </Alpha>\n"
                                                "  <FontStartPosition x=\"3\" y=\"4\" >\n"
                                                "  </FontStartPosition>\n"
                                                "  <FontRect h=\"30\" w=\"120\" x=\"0\" y=\"0\" >\n"
                                                "  </FontRect>\n"
                                                "  <Text>\n"
                                                "    Lumo prat\n"
                                                "  </Text>\n"
                                                "  <HackAnimation>\n"
                                                "    1\n"
                                                "  </HackAnimation>\n"
                                                "  <BackdropFile>\n"
                                                "    data/gui/panel.xml\n"
                                                "  </BackdropFile>\n"
                                                "  <FontFile>\n"
                                                "    font.ogf\n"
                                                "  </FontFile>\n"
                                                "  <FontAlignment>\n"
                                                "    center\n"
                                                "  </FontAlignment>\n"
                                                "</TextSprite>\n");

    // The copy starts with a font of its own, so the checks below show that reading replaces it.
    CTextSprite copy(Font(), 120, 30);
    ASSERT_TRUE(vosk::LoadXmlFile<CTextSprite>(copy, "written.xml", "TextSprite"));
    EXPECT_EQ(copy.GetStartPosition(), Point(3, 4));
    // 120 was written, but the rectangle fills the sprite and follows it when reading takes off a
    // pixel. Writing and reading back is thus not an exact round trip for the width.
    EXPECT_EQ(copy.GetFontRect(), CRect<int>(0, 0, 119, 30));
    EXPECT_EQ(copy.GetText(), "Lumo prat");
    EXPECT_EQ(copy.GetHackAnimation(), 1u);
    ASSERT_NE(copy.GetFont(), nullptr);
    EXPECT_EQ(copy.GetFont()->GetFileName(), "font.ogf");
    // 'c' is the second letter of the second group, "bc", in the font file: one 8-pixel cell to
    // the right and one 10-pixel row down.
    EXPECT_EQ(copy.GetFont()->GetGlyph('c'), CRect<int>(8, 10, 1, 10));
    ASSERT_NE(copy.GetFont()->GetAlignment(), nullptr);
    EXPECT_EQ(copy.GetFont()->GetAlignment()->GetType(), 1);

    // A record without a font file leaves no font; the built-in font keeps its name.
    Read(copy, "<FontFile>nothing</FontFile>\n");
    ASSERT_NE(copy.GetFont(), nullptr);
    EXPECT_EQ(copy.GetFont()->GetFileName(), "nothing");
    Read(copy, "<Text>x</Text>\n");
    EXPECT_EQ(copy.GetFont(), nullptr);
    // The text "x" was read, but without a font the sprite still counts as empty.
    EXPECT_TRUE(copy.IsEmpty());
}

}  // namespace
