// Text alignment with a font of 10-pixel letters, 5-pixel blanks and 20-pixel lines on a
// fake image: line breaking, the four strategies' placement, justified stretching, tabs,
// the left strategy's scrolling single line, cursor positions and hit tests, and the
// layouts that must end (a word wider than the rectangle, a line step of 0).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "font_fakes.h"
#include "vosk/gfx/font.h"
#include "vosk/gfx/fontalign.h"

namespace {

using namespace fonttest;
using vosk::CFont;
using vosk::CreateFontAlign;
using vosk::IFontAlign;

class AlignTest : public FontTest
{
protected:
    AlignTest() { image = MakeGlyphFont(font, 10, 5, 20, 20); }

    // Prints with a strategy of the type and answers the drawn lines.
    std::vector<SLine> Print(int type, const std::string& text, const CRect<int>& rect, Point* end = nullptr)
    {
        font.SetAlignment(type);
        image->blits.clear();
        Point out;
        font.Print(out, &target, text, rect, Point(0, 0));
        if (end)
            *end = out;
        return DrawnLines(image);
    }

    CFont font;
    CFakeSurface* image = nullptr;
    CFakeSurface target{1024, 768};
};

TEST_F(AlignTest, LineFitTakesWholeWordsWithTheirBlank)
{
    const struct
    {
        std::string text;
        int width, start;
        int count, lineWidth;
        bool paragraphEnd;
    } cases[] = {
        {"ab cd", 44, 0, 3, 25, false},  // the first word and its blank
        {"ab cd", 44, 3, 2, 20, true},
        {"ab cd", 45, 0, 5, 45, true},
        {"a\nb", 100, 0, 2, 10, true},  // the line ending its paragraph takes the newline
        {"a\nb", 100, 2, 1, 10, true},
        {"a  b", 100, 0, 4, 30, true},  // blanks in a row, one by one
        {"abcdef gh", 44, 0, 0, 0, false},  // a first word wider than the rectangle
        {"", 10, 0, 0, 0, true},
        {"ab", 10, 5, 0, 0, false},
    };
    std::unique_ptr<IFontAlign> align(CreateFontAlign(1));
    for (const auto& c : cases) {
        EXPECT_EQ(align->LineFit(&font, c.text, CRect<int>(0, 0, c.width, 20), c.start), c.count)
            << c.text << " from " << c.start;
        EXPECT_EQ(align->GetLineWidth(), c.lineWidth) << c.text << " from " << c.start;
        EXPECT_EQ(align->IsParagraphEnd(), c.paragraphEnd) << c.text << " from " << c.start;
    }
}

TEST_F(AlignTest, EachStrategyPlacesItsLines)
{
    // "ab cd " (50 wide with its blank) and "ef" (20) in 60 pixels.
    const CRect<int> rect(100, 50, 60, 100);
    const struct
    {
        int type;
        int x1, x2;
    } cases[] = {{0, 100, 100}, {1, 104, 119}, {2, 110, 140}};
    for (const auto& c : cases) {
        Point end;
        const std::vector<SLine> expected = {{c.x1, 50, "abcd"}, {c.x2, 70, "ef"}};
        EXPECT_EQ(Print(c.type, "ab cd ef", rect, &end), expected) << c.type;
        EXPECT_EQ(end, Point(100, 90)) << c.type;
        // Only the lines that fit the rectangle's height are drawn.
        const std::vector<SLine> first = {{c.x1, 50, "abcd"}};
        EXPECT_EQ(Print(c.type, "ab cd ef", CRect<int>(100, 50, 60, 20), &end), first) << c.type;
        EXPECT_EQ(end, Point(100, 70)) << c.type;
    }
}

TEST_F(AlignTest, ANewlineMakesTwoLinesInEveryStrategy)
{
    const CRect<int> rect(100, 100, 200, 100);
    const struct
    {
        int type;
        int x1, x2;
    } cases[] = {{0, 100, 100}, {1, 194, 194}, {2, 290, 290}, {3, 100, 100}};
    for (const auto& c : cases) {
        const std::vector<SLine> expected = {{c.x1, 100, "a"}, {c.x2, 120, "b"}};
        EXPECT_EQ(Print(c.type, "a\nb", rect), expected) << c.type;
    }
}

TEST_F(AlignTest, JustifiedLinesEndAtTheRightEdgeButTheLastOfAParagraph)
{
    const CRect<int> rect(10, 0, 100, 200);
    Print(3, "aa bb cc dd ee ff gg\nhh ii jj kk ll mm", rect);
    std::vector<SDrawn> drawn = Drawn(image);
    const std::vector<int> words[] = {{10, 37, 63, 90}, {10, 35, 60}, {10, 37, 63, 90}, {10, 35}};
    ASSERT_EQ(drawn.size(), 26u);
    size_t at = 0;
    for (int line = 0; line < 4; ++line)
        for (int x : words[line]) {
            EXPECT_EQ(drawn[at].at.x, x) << line;
            EXPECT_EQ(drawn[at].at.y, 20 * line) << line;
            at += 2;
        }
    // The stretched lines' last words end at the rectangle's right edge, give or take one.
    for (size_t last : {7u, 21u})
        EXPECT_NEAR(drawn[last].at.x + drawn[last].at.w, rect.x + rect.w, 1) << last;

    // A one-word line is not stretched.
    EXPECT_EQ(Print(3, "abcdefgh ij", CRect<int>(0, 0, 90, 100)),
              (std::vector<SLine>{{0, 0, "abcdefgh"}, {0, 20, "ij"}}));
}

TEST_F(AlignTest, ATabPrintsAsFourBlanksInEveryStrategy)
{
    for (int type = 0; type < 4; ++type) {
        Print(type, "ab\tc d", CRect<int>(0, 0, 300, 100));
        const std::vector<SDrawn> tabbed = Drawn(image);
        Print(type, "ab    c d", CRect<int>(0, 0, 300, 100));
        EXPECT_EQ(tabbed, Drawn(image)) << type;
        ASSERT_EQ(tabbed.size(), 4u);
        EXPECT_EQ(tabbed[2].at.x - tabbed[1].at.x, 30) << type;
    }
}

TEST_F(AlignTest, ASingleLineScrollsByFourToKeepTheCursorInView)
{
    const std::string text = "abcdefghijklmnopqrst";  // 200 pixels
    const CRect<int> rect(0, 0, 55, 20);
    font.SetAlignment(0);
    font.SetSingleLine(true);
    auto* left = dynamic_cast<vosk::CFontAlignLeft*>(font.GetAlignment());
    const struct
    {
        int cursor;
        int scrollStart;
        std::string shown;
        int cursorX;
    } steps[] = {
        {0, 0, "abcde", 0},  {5, 0, "abcde", 50},   {6, 4, "efghi", 20},
        {9, 4, "efghi", 50}, {20, 16, "qrst", 40},  {10, 8, "ijklm", 20},
        {3, 0, "abcde", 30},
    };
    for (const auto& s : steps) {
        font.SetCursorIndex(s.cursor);
        image->blits.clear();
        Point end;
        font.Print(end, &target, text, rect, Point(0, 0));
        EXPECT_EQ(left->GetScrollStart(), s.scrollStart) << s.cursor;
        ASSERT_EQ(DrawnLines(image).size(), 1u) << s.cursor;
        EXPECT_EQ(DrawnLines(image)[0].text, s.shown) << s.cursor;
        EXPECT_EQ(end, Point(0, 0));
        EXPECT_EQ(font.GetCursorPosition(s.cursor, text, rect), Point(s.cursorX, 0)) << s.cursor;
    }

    // Without a cursor the end of the text stays in view; a short text is drawn whole.
    font.SetCursorIndex(-1);
    EXPECT_EQ(Print(0, "abcdefghij", rect), (std::vector<SLine>{{0, 0, "fghij"}}));
    EXPECT_EQ(Print(0, "abcd", rect), (std::vector<SLine>{{0, 0, "abcd"}}));
    EXPECT_EQ(dynamic_cast<vosk::CFontAlignLeft*>(font.GetAlignment())->GetScrollStart(), 0);
    EXPECT_TRUE(Print(0, "abcdefghij", CRect<int>(0, 0, 0, 20)).empty());
}

TEST_F(AlignTest, AHitOnASingleLineGivesTheNearerEdgeOfTheCharacter)
{
    const std::string text = "abcdefghijklmnopqrst";
    const CRect<int> rect(100, 50, 55, 20);
    font.SetAlignment(0);
    font.SetSingleLine(true);
    font.SetCursorIndex(10);
    Point end;
    font.Print(end, &target, text, rect, Point(0, 0));  // scrolls to 8
    const struct
    {
        int x, y, index;
    } hits[] = {
        {103, 60, 8},  {107, 60, 9},  {125, 60, 10},  // 'k' from 120 to 130: 125 is its middle
        {126, 60, 11}, {99, 60, 0},   {120, 49, 0},  {156, 60, 0}, {120, 71, 0},
    };
    for (const auto& h : hits)
        EXPECT_EQ(font.GetCharIndexAt(Point(h.x, h.y), text, rect), h.index) << h.x << ", " << h.y;
    font.SetCursorIndex(-1);
    font.Print(end, &target, "abc", rect, Point(0, 0));
    EXPECT_EQ(font.GetCharIndexAt(Point(150, 60), "abc", rect), 3);  // past the last character
}

TEST_F(AlignTest, CursorAndHitsOnSeveralLines)
{
    // Lines "ab cd " at y 50 and "ef" at y 70.
    const std::string text = "ab cd ef";
    const CRect<int> rect(100, 50, 60, 100);
    font.SetAlignment(0);
    const struct
    {
        int cursor;
        Point at;
    } positions[] = {{0, {100, 50}}, {4, {135, 50}}, {6, {150, 50}}, {7, {110, 70}}, {100, {120, 70}}, {-3, {100, 50}}};
    for (const auto& p : positions)
        EXPECT_EQ(font.GetCursorPosition(p.cursor, text, rect), p.at) << p.cursor;

    const struct
    {
        int x, y, index;
    } hits[] = {
        {103, 55, 0}, {108, 55, 1}, {127, 55, 3}, {112, 75, 8},  // past the line's last tested character
        {103, 75, 6}, {103, 95, 8}, {99, 55, 0},
    };
    for (const auto& h : hits)
        EXPECT_EQ(font.GetCharIndexAt(Point(h.x, h.y), text, rect), h.index) << h.x << ", " << h.y;
}

TEST_F(AlignTest, LayoutsEndWithAWordWiderThanTheRectangleOrALineStepOfZero)
{
    // A word of 80 pixels in 30: nothing is drawn for it; the cursor queries step over it a
    // character at a time until the rest fits ("fgh " at y 100, "ij" at y 120).
    const std::string text = "abcdefgh ij";
    const CRect<int> rect(0, 0, 30, 400);
    for (int type = 0; type < 4; ++type)
        EXPECT_TRUE(Print(type, text, CRect<int>(0, 0, 30, 100)).empty()) << type;
    font.SetAlignment(0);
    EXPECT_EQ(font.GetCursorPosition(10, text, rect), Point(10, 120));
    EXPECT_EQ(font.GetCursorPosition(3, text, rect), Point(10, 40));  // at the end of "c"
    EXPECT_EQ(font.GetCharIndexAt(Point(7, 125), text, rect), 10);
    EXPECT_EQ(font.GetCharIndexAt(Point(12, 105), text, rect), 6);
    EXPECT_EQ(font.GetCharIndexAt(Point(12, 5), text, rect), 1);

    // A font without line height lays out one line only.
    font.SetLineHeight(0);
    for (int type = 0; type < 4; ++type) {
        Point end;
        EXPECT_EQ(Print(type, "ab cd ef", CRect<int>(0, 0, 30, 100), &end).size(), 1u) << type;
        EXPECT_EQ(end.y, 0) << type;
        EXPECT_TRUE(Print(type, text, CRect<int>(0, 0, 30, 100)).empty()) << type;
    }
    font.SetAlignment(0);
    EXPECT_EQ(font.GetCursorPosition(7, "ab cd ef", CRect<int>(0, 0, 30, 100)), Point(10, 0));
    EXPECT_EQ(font.GetCharIndexAt(Point(12, 0), "ab cd ef", CRect<int>(0, 0, 30, 100)), 1);
}

// A word that fits no line of a very tall rectangle: the layout does not try every line
// of its height, and the end lies where those lines would have put it, held inside int.
TEST_F(AlignTest, AWordThatFitsNoLineOfATallRectangleEndsAtOnce)
{
    const struct
    {
        int height, endY;
    } cases[] = {{100000000, 100000000}, {2147483647, 2147483647}, {30, 40}};
    for (const auto& c : cases)
        for (int type = 1; type < 4; ++type) {
            Point end;
            EXPECT_TRUE(Print(type, "abcdefgh ij", CRect<int>(0, 0, 30, c.height), &end).empty()) << type;
            EXPECT_EQ(end.y, c.endY) << c.height << " " << type;
        }
    // Lines that fit in such a rectangle are drawn where they belong.
    const std::vector<SLine> lines = Print(1, "ab cd", CRect<int>(0, 0, 30, 2147483647));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].y, 20);
}

TEST(FontAlign, TypesAndNames)
{
    for (int type = 0; type < 4; ++type) {
        std::unique_ptr<IFontAlign> align(CreateFontAlign(type));
        ASSERT_NE(align, nullptr);
        EXPECT_EQ(align->GetType(), type);
        EXPECT_EQ(vosk::FontAlignNameToType(vosk::FontAlignTypeToName(type)), type);
    }
    EXPECT_EQ(CreateFontAlign(4), nullptr);
    EXPECT_EQ(CreateFontAlign(-1), nullptr);
    EXPECT_EQ(vosk::FontAlignTypeToName(0), "left");
    EXPECT_EQ(vosk::FontAlignTypeToName(1), "center");
    EXPECT_EQ(vosk::FontAlignTypeToName(2), "right");
    EXPECT_EQ(vosk::FontAlignTypeToName(3), "justify");
    EXPECT_EQ(vosk::FontAlignTypeToName(4), "unknown");
    for (const char* other : {"Left", "RIGHT", "", "unknown", "centre"})
        EXPECT_EQ(vosk::FontAlignNameToType(other), 0) << other;
}

}  // namespace
