// Fonts on fake surfaces: measuring, drawing at a point, the shared bottom line, jitter,
// scale, printing through an alignment, clones, the width-file font and the tint of
// surfaces that are not textures.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/fake_clock.h"
#include "font_fakes.h"
#include "vosk/gfx/font.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace {

using namespace fonttest;
using vosk::CFont;

TEST_F(FontTest, TextWidthSumsTruncatedAdvancesAndRoundsByTheImageScale)
{
    CFont font;
    CFakeSurface* image = MakeGlyphFont(font, 10, 4, 20, 20);
    font.SetSpacing(1);
    struct
    {
        float fontScale, imageScale;
        std::string text;
        int width;
    } cases[] = {
        {1, 1, "a b", 26},           // (10 + 1) + 4 + (10 + 1)
        {1, 1.5f, "a b", 39},        // trunc(26 * 1.5 + 0.5)
        {1, 0.7f, "a b", 18},        // trunc(18.2 + 0.5)
        {1.5f, 1, "a b", 38},        // trunc(15 + 1) + trunc(6) + trunc(16)
        {1, 1, "a\xff\t\nb", 22},    // no glyph, tab and newline add nothing
        {1, 1, "", 0},
        {1, 1, "  ", 8},
    };
    for (const auto& c : cases) {
        font.SetScale(c.fontScale);  // also halves the image's scale: set it back
        image->SetScale(c.imageScale, c.imageScale);
        EXPECT_EQ(font.GetTextWidth(c.text), c.width) << c.text << " at " << c.fontScale << "/" << c.imageScale;
    }

    // The line step rounds the line height by the image's y scale; without an image both scales are 1.
    image->SetScale(1, 1.26f);
    EXPECT_EQ(font.GetLineStep(), 25);  // trunc(20 * 1.26 + 0.5)
    font.SetImage(nullptr);
    font.SetScale(1);
    EXPECT_EQ(font.GetTextWidth("a b"), 26);
    EXPECT_EQ(font.GetLineStep(), 20);
}

TEST_F(FontTest, SetScaleGivesTheImageHalfTheScale)
{
    CFont font;
    CFakeSurface* image = MakeGlyphFont(font, 10, 4, 20, 20);
    font.SetScale(3);
    EXPECT_EQ(font.GetScale(), 3.0f);
    EXPECT_EQ(image->scale, (vosk::math::CVector2<float>(1.5f, 1.5f)));
}

TEST_F(FontTest, DrawTextMovesThePenThroughBlanksTabsAndNewlines)
{
    CFont font;
    CFakeSurface* image = MakeGlyphFont(font, 10, 4, 20, 20);
    CFakeSurface target(100, 100);
    Point end(-1, -1);
    font.DrawText(end, &target, "ab c\td\ne\xff" "f", 5, 7);
    const std::vector<SDrawn> expected = {
        {'a', {5, 7, 10, 20}},  {'b', {15, 7, 10, 20}}, {'c', {29, 7, 10, 20}},
        {'d', {55, 7, 10, 20}},  // a tab is four blanks
        {'e', {5, 27, 10, 20}}, {'f', {15, 27, 10, 20}},  // a byte without a glyph advances nothing
    };
    EXPECT_EQ(Drawn(image), expected);
    EXPECT_EQ(end, Point(25, 27));
    for (const SBlit& b : image->blits)
        EXPECT_EQ(b.to, &target);

    // An empty text ends at (0, 0), not at the start point.
    font.DrawText(end, &target, "", 5, 7);
    EXPECT_EQ(end, Point(0, 0));
    font.DrawText(end, &target, "ab");
    EXPECT_EQ(end, Point(20, 0));
}

TEST_F(FontTest, GlyphsSitOnTheBottomLineAndAdvanceByTheirScaledWidth)
{
    CFont font;
    CFakeSurface* image = MakeGlyphFont(font, 10, 4, 20, 20);
    font.SetGlyph('s', CRect<int>(16 * 's', 0, 6, 12));   // short: moved down
    font.SetGlyph('T', CRect<int>(16 * 'T', 0, 10, 30));  // taller than the line: never above y
    font.SetSpacing(3);
    CFakeSurface target(100, 100);
    EXPECT_EQ(font.DrawGlyph(&target, 's', 10, 10), 9);
    EXPECT_EQ(font.DrawGlyph(&target, 'T', 30, 10), 13);
    EXPECT_EQ(font.DrawGlyph(&target, '\xff', 50, 10), 0);
    font.SetScale(2);  // image scale 1
    image->SetScale(1, 1);
    EXPECT_EQ(font.DrawGlyph(&target, 's', 60, 10), 18);  // trunc(3 * 2) + trunc(6 * 2)
    image->SetScale(0.5f, 0.5f);
    EXPECT_EQ(font.DrawGlyph(&target, 's', 60, 10), 9);  // trunc(18 * 0.5 + 0.5)
    const std::vector<SDrawn> expected = {
        {'s', {10, 18, 6, 12}}, {'T', {30, 10, 10, 30}}, {'s', {60, 26, 12, 24}}, {'s', {60, 26, 12, 24}}};
    EXPECT_EQ(Drawn(image), expected);

    // Without a target, or without an image, nothing is drawn but the advance is the same.
    EXPECT_EQ(font.DrawGlyph(nullptr, 's', 0, 0), 9);
    EXPECT_EQ(image->blits.size(), 4u);
    font.SetImage(nullptr);
    EXPECT_EQ(font.DrawGlyph(&target, 's', 0, 0), 18);
}

TEST_F(FontTest, JitterShakesAndTurnsEachGlyphByTheSeedAndRenewsItAfter175Ms)
{
    testsupport::CFakeClock clock(1000);
    vosk::CGlobalAppTimer::GetSingleton()->SetTime(100000);
    CFont font;
    CFakeSurface* image = MakeGlyphFont(font, 10, 4, 20, 20);
    CFakeSurface target(100, 100);
    font.SetJitter(true);
    font.SetJitterSeed(5000);
    font.DrawGlyph(&target, 'a', 10, 20);
    font.DrawGlyph(&target, 'b', 20, 20);
    font.DrawGlyph(&target, 'a', -30, 5);
    // Offsets and turns of the pattern for seed 5000, worked out by hand.
    ASSERT_EQ(image->blits.size(), 3u);
    EXPECT_EQ(image->blits[0].destination, CRect<int>(9, 20, 10, 20));
    EXPECT_EQ(image->blits[0].rotation, 15.0f);
    EXPECT_EQ(image->blits[1].destination, CRect<int>(21, 18, 10, 20));
    EXPECT_EQ(image->blits[1].rotation, 13.0f);
    EXPECT_EQ(image->blits[2].destination, CRect<int>(-31, 3, 10, 20));
    EXPECT_EQ(image->blits[2].rotation, 8.0f);
    EXPECT_EQ(image->rotation, 0.0f);  // shown unturned again after each glyph
    EXPECT_EQ(font.GetJitterSeed(), 5000);

    // The pattern stays for 175 ms of the application timer, then a new seed is drawn.
    clock.Advance(175);
    font.DrawGlyph(&target, 'a', 10, 20);
    EXPECT_EQ(font.GetJitterSeed(), 5000);
    clock.Advance(1);
    font.DrawGlyph(&target, 'a', 10, 20);
    EXPECT_GE(font.GetJitterSeed(), 1000);
    EXPECT_LE(font.GetJitterSeed(), 100000);

    // Without jitter, glyphs stand still.
    font.SetJitter(false);
    image->blits.clear();
    font.DrawGlyph(&target, 'a', 10, 20);
    EXPECT_EQ(image->blits[0].destination, CRect<int>(10, 20, 10, 20));
    EXPECT_EQ(image->blits[0].rotation, 0.0f);
}

TEST_F(FontTest, PrintUsesTheAlignmentWhenThereIsOne)
{
    CFont font;
    CFakeSurface* image = MakeGlyphFont(font, 10, 4, 20, 20);
    CFakeSurface target(300, 300);
    Point end;
    font.Print(end, &target, "ab", CRect<int>(100, 100, 50, 50), Point(7, 8));
    EXPECT_EQ(DrawnLines(image).front().x, 7);  // no alignment: at the start point
    EXPECT_EQ(end, Point(27, 8));

    font.SetAlignment(2);
    ASSERT_NE(font.GetAlignment(), nullptr);
    EXPECT_EQ(font.GetAlignment()->GetType(), 2);
    image->blits.clear();
    font.Print(end, &target, "ab", CRect<int>(100, 100, 50, 50), Point(7, 8));
    EXPECT_EQ(DrawnLines(image).front().x, 130);  // right-aligned in the rectangle
    EXPECT_EQ(end, Point(100, 120));

    // The point-only form lays out in a rectangle of no size: nothing is drawn.
    image->blits.clear();
    font.Print(end, &target, "ab", Point(7, 8));
    EXPECT_TRUE(image->blits.empty());
    font.SetAlignment(7);
    EXPECT_EQ(font.GetAlignment(), nullptr);
    font.Print(end, &target, "ab", Point(7, 8));
    EXPECT_EQ(end, Point(27, 8));
}

TEST_F(FontTest, SingleLineAndCursorReachTheAlignment)
{
    CFont font;
    MakeGlyphFont(font, 10, 4, 20, 20, false);
    EXPECT_EQ(font.GetCursorPosition(1, "ab", CRect<int>(5, 5, 100, 20)), Point(0, 0));
    EXPECT_EQ(font.GetCharIndexAt(Point(20, 10), "ab", CRect<int>(5, 5, 100, 20)), 0);

    font.SetAlignment(0);
    font.SetSingleLine(true);
    font.SetCursorIndex(3);
    auto* left = dynamic_cast<vosk::CFontAlignLeft*>(font.GetAlignment());
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->IsSingleLine());
    EXPECT_EQ(left->GetCursorIndex(), 3);
    EXPECT_EQ(font.GetCursorPosition(1, "ab cd", CRect<int>(5, 5, 100, 20)), Point(15, 5));
    EXPECT_EQ(font.GetCursorIndex(), 1);
    EXPECT_EQ(left->GetCursorIndex(), 1);
    EXPECT_EQ(font.GetCharIndexAt(Point(23, 10), "ab cd", CRect<int>(5, 5, 100, 20)), 2);
}

TEST_F(FontTest, AClonedFontDrawsTheSameGlyphsFromItsOwnImage)
{
    factory.AddFile("data/gfx/letters.png", 4096, 20, 0xff00ff00u);
    CFont font;
    MakeGlyphFont(font, 10, 4, 20, 20, false);
    font.SetImage(Gfx::LoadImage("data/gfx/letters.png"));
    auto* image = dynamic_cast<CFakeSurface*>(font.GetImage());
    image->SetColor({0.5f, 1, 0.25f, 1});
    font.SetSpacing(2);
    font.SetFileName("data/gfx/letters.ogf");
    font.SetAlignment(3);
    font.SetSingleLine(true);
    font.SetCursorIndex(4);
    font.SetJitter(true);
    font.SetJitterInterval(50);
    font.SetScale(1.5f);

    // A clone of a clone of a clone, as the graphics demo makes it.
    CFont* clone = font.Clone();
    for (int i = 0; i < 2; ++i) {
        CFont* next = clone->Clone();
        delete clone;
        clone = next;
    }
    auto* copy = dynamic_cast<CFakeSurface*>(clone->GetImage());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, image);
    EXPECT_EQ(copy->file, "data/gfx/letters.png");  // loaded from the same file
    EXPECT_EQ(factory.loads["data/gfx/letters.png"], 4);
    EXPECT_EQ(copy->scale, image->scale);
    EXPECT_EQ(copy->color, image->color);
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(clone->GetGlyph(static_cast<unsigned char>(c)), font.GetGlyph(static_cast<unsigned char>(c)));
    EXPECT_EQ(clone->GetSpacing(), 2);
    EXPECT_EQ(clone->GetSpaceWidth(), 4);
    EXPECT_EQ(clone->GetLineHeight(), 20);
    EXPECT_EQ(clone->GetScale(), 1.5f);
    EXPECT_TRUE(clone->GetJitter());
    EXPECT_EQ(clone->GetJitterInterval(), 50);
    EXPECT_EQ(clone->GetFileName(), "data/gfx/letters.ogf");
    ASSERT_NE(clone->GetAlignment(), nullptr);
    EXPECT_NE(clone->GetAlignment(), font.GetAlignment());
    EXPECT_EQ(clone->GetAlignment()->GetType(), 3);
    EXPECT_TRUE(clone->IsSingleLine());
    EXPECT_EQ(clone->GetCursorIndex(), 4);

    CFakeSurface target(100, 100);
    clone->SetJitter(false);
    clone->DrawGlyph(&target, 'a', 0, 0);
    EXPECT_EQ(target.At(0, 0), 0xff00ff00u);
    delete clone;
}

TEST_F(FontTest, AClonedFontCopiesAnImageWithoutFile)
{
    CFont font;
    MakeGlyphFont(font, 10, 4, 20, 20, false);
    auto* image = factory.Made(new CFakeSurface(4096, 20));
    image->PutPixel(16 * 'a' + 3, 5, CPixelColor(1, 2, 3, 4));
    font.SetImage(image);
    CFont* clone = font.Clone();
    auto* copy = dynamic_cast<CFakeSurface*>(clone->GetImage());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, image);
    EXPECT_EQ(copy->pixels, image->pixels);
    delete clone;

    // A font without an image clones without one.
    CFont empty;
    clone = empty.Clone();
    EXPECT_EQ(clone->GetImage(), nullptr);
    EXPECT_EQ(clone->GetAlignment(), nullptr);
    delete clone;
}

TEST_F(FontTest, AWidthFileGivesSixteenBySixteenCells)
{
    logtest::CScratchFolder folder;
    factory.AddFile("cells.png", 256, 256);
    std::string widths(256, '\0');
    for (int k = 0; k < 256; ++k)
        widths[size_t(k)] = char(k % 16);
    std::ofstream(folder.File("widths.dat"), std::ios::binary) << widths;
    CFont font(folder.File("widths.dat"), "cells.png");
    EXPECT_EQ(font.GetFileName(), folder.File("widths.dat"));
    EXPECT_EQ(font.GetGlyph(0), CRect<int>(0, 0, 1, 16));
    EXPECT_EQ(font.GetGlyph(' '), CRect<int>(0, 32, 1, 16));
    EXPECT_EQ(font.GetGlyph('A'), CRect<int>(16, 64, 2, 16));
    EXPECT_EQ(font.GetGlyph(255), CRect<int>(240, 240, 16, 16));
    EXPECT_EQ(font.GetLineHeight(), 16);
    EXPECT_EQ(font.GetSpaceWidth(), 1);
    ASSERT_NE(font.GetAlignment(), nullptr);
    EXPECT_EQ(font.GetAlignment()->GetType(), 0);
    EXPECT_NE(dynamic_cast<CFakeSurface*>(font.GetImage()), nullptr);
    EXPECT_TRUE(LogLines().empty());

    // A short or missing width file: one line, no glyphs.
    std::ofstream(folder.File("short.dat"), std::ios::binary) << widths.substr(0, 100);
    CFont shortFont(folder.File("short.dat"), "cells.png");
    CFont missing(folder.File("none.dat"), "cells.png");
    for (const CFont* f : {&shortFont, &missing})
        for (int c = 0; c < 256; ++c)
            EXPECT_FALSE(f->HasGlyph(static_cast<unsigned char>(c)));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{folder.File("short.dat") + " Error, the width file holds 100 of 256 bytes",
                                                     "Could not open width file: " + folder.File("none.dat")}));
    EXPECT_EQ(missing.GetLineHeight(), 16);
}

}  // namespace
