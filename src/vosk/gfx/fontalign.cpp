/*
 * Breaks text into lines and draws them left, centred, right or justified, and answers cursor and
 * hit-test queries for left-aligned text. Text of several lines is drawn through LayOutLines,
 * which asks LineFit for a line and hands its range to a callback that draws it; the queries walk
 * the same LineFit through WalkLines. LineFit leaves part of its result in lineWidth and
 * paragraphEnd, so a callback has to read them before the next LineFit call overwrites them.
 * One-line left text bypasses both walks: PrintOneLine moves scrollStart to follow cursorIndex,
 * and the queries measure from the scrollStart that printing left behind.
 */
#include "vosk/gfx/fontalign.h"

#include <algorithm>
#include <cstdint>

#include "vosk/gfx/font.h"
#include "vosk/utils/math/mathutils.h"
#include "vosk/utils/string/vosk_string.h"

namespace vosk {

namespace {

// Signed, so that lengths compare directly with indices that may be -1, such as cursorIndex and
// scrollStart.
int Length(const std::string& text) { return int(text.size()); }

// Tabs print as four blanks.
std::string WithoutTabs(const std::string& text)
{
    return text.find('\t') == std::string::npos ? text : StringReplace("\t", "    ", text);
}

// The width of the characters [from, to) of the text.
int WidthOf(CFont* font, const std::string& text, int from, int to)
{
    // An empty or reversed range has no width; without this test a negative count would turn into
    // a huge size_t and measure the rest of the text. The caller keeps from between 0 and the text
    // length, since substr throws beyond the end.
    if (to <= from)
        return 0;
    return font->GetTextWidth(text.substr(size_t(from), size_t(to - from)));
}

// Drops the end position that DrawText reports. Justify calls DrawText itself because it needs
// that position to place the next word.
void Draw(CFont* font, IPixel* target, const std::string& text, int x, int y)
{
    math::CVector2<int> ignored;
    font->DrawText(ignored, target, text, x, y);
}

// LayOutLines adds up y in 64 bits; a rectangle close to the int limits is clamped here instead of
// wrapping round.
int ToInt(std::int64_t value) { return int(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX)); }

// Lays out the lines of a several-line text: each line of LineFit's characters goes to
// place(line, first character, count, y). A line that fits nothing is tried again on the
// next line; a line step of 0 or less ends after one line. Answers the y after the last line.
// A line that fits nothing fits nothing on every further line (same width, same start), so
// those lines are counted at once: the loop runs at most once per character.
template <class Place>
int LayOutLines(IFontAlign* align, CFont* font, const std::string& text, const CRect<int>& rect, Place place)
{
    const std::int64_t step = font->GetLineStep();
    const int length = Length(text);
    std::int64_t y = rect.y, used = 0;
    int off = 0;
    while (used < rect.h) {
        // This call also sets the align object's lineWidth and paragraphEnd, which the place
        // callbacks read for this very line.
        const int n = align->LineFit(font, text, rect, off);
        if (n > 0) {
            place(off, n, ToInt(y));
        } else if (step > 0) {
            // Rounds the remaining height up to whole steps, which is where the loop would have
            // ended. With rect.h 50, used 0 and step 16 this gives (50 + 15) / 16 = 4 lines, so y
            // moves by 64.
            y += (rect.h - used + step - 1) / step * step;
            break;
        }
        y += step;
        used += step;
        off += n;
        if (off >= length || step <= 0)
            break;
    }
    return ToInt(y);
}

// Steps through the lines of a several-line text for the cursor queries: every line takes
// at least one character, so a word wider than the rectangle cannot stop the walk.
// visit(first character, count, y) answers true to stop.
template <class Visit>
int WalkLines(IFontAlign* align, CFont* font, const std::string& text, const CRect<int>& rect, Visit visit)
{
    // Unlike LayOutLines, this walk is not bounded by the height of the rectangle: it goes on
    // until the text ends or visit stops it. Each round moves off by at least one, so it ends even
    // where the line step is 0.
    const int step = font->GetLineStep(), length = Length(text);
    int y = rect.y;
    for (int off = 0; off < length;) {
        const int n = std::max(align->LineFit(font, text, rect, off), 1);
        if (visit(off, n, y))
            return y;
        y += step;
        off += n;
    }
    return y;
}

}  // namespace

// Line breaking

int IFontAlign::LineFit(CFont* font, const std::string& text, const CRect<int>& rect, int start)
{
    // Both results are reset first, so a start outside the text leaves width 0 and no paragraph
    // end rather than the values of an earlier line.
    lineWidth = 0;
    paragraphEnd = false;
    const int length = Length(text);
    if (start < 0 || start > length)
        return 0;
    const size_t newline = text.find('\n', size_t(start));
    // The paragraph ends at the next newline or at the end of the text. For "ab cd\nef" from 0
    // that is 5: after "ab " off is 3 and the loop goes on, after "cd" off is 6 and it stops, so
    // the line counts 6 characters with the newline.
    const int paragraphEndAt = newline == std::string::npos ? length : int(newline);

    int width = 0, off = start;
    for (;;) {
        const size_t found = text.find_first_of(" \n", size_t(off));
        const int wordEnd = found == std::string::npos ? length : int(found);
        const int wordWidth = WidthOf(font, text, off, wordEnd);
        // Only the word is tested against the rectangle. The blank after it is added later without
        // a test, so lineWidth can exceed rect.w by that blank, and a word that fits exactly stays
        // on the line.
        if (width + wordWidth > rect.w)
            break;
        width += wordWidth;
        if (wordEnd < length && text[size_t(wordEnd)] == ' ')
            width += font->GetSpaceWidth();
        // Steps over the blank or newline that ended the word. At the end of the text there is
        // nothing to step over and off becomes length + 1, which the std::min below takes back.
        off = wordEnd + 1;
        if (off < paragraphEndAt)
            continue;
        paragraphEnd = true;
        off = std::min(off, length);
        break;
    }
    lineWidth = width;
    return off - start;
}

// Center and right

void CFontAlignCenter::Print(math::CVector2<int>& out, CFont* font, IPixel* target, const std::string& original,
                             const CRect<int>& rect)
{
    const std::string text = WithoutTabs(original);
    int y = rect.y;
    // LineFit finds no characters in an empty text, and LayOutLines would then move y past the
    // rectangle as if a word had been too wide. Skipping it leaves out at the top left corner.
    if (!text.empty())
        y = LayOutLines(this, font, text, rect, [&](int off, int n, int lineY) {
            // lineWidth still belongs to this line, including the blank after its last word. With
            // rect.x 10, rect.w 100 and lineWidth 41 the line starts at 10 + 58 / 2 = 39.
            Draw(font, target, text.substr(size_t(off), size_t(n)), rect.x + (rect.w - lineWidth - 1) / 2, lineY);
        });
    out = math::CVector2<int>(rect.x, y);
}

void CFontAlignRight::Print(math::CVector2<int>& out, CFont* font, IPixel* target, const std::string& original,
                            const CRect<int>& rect)
{
    const std::string text = WithoutTabs(original);
    int y = rect.y;
    if (!text.empty())
        y = LayOutLines(this, font, text, rect, [&](int off, int n, int lineY) {
            // The start is the right edge less the line's width, so with rect.x 10, rect.w 100 and
            // lineWidth 41 it is 69.
            Draw(font, target, text.substr(size_t(off), size_t(n)), rect.x + rect.w - lineWidth, lineY);
        });
    out = math::CVector2<int>(rect.x, y);
}

// Justify

void CFontAlignJustify::Print(math::CVector2<int>& out, CFont* font, IPixel* target, const std::string& original,
                              const CRect<int>& rect)
{
    const std::string text = WithoutTabs(original);
    float x = float(rect.x);
    int y = rect.y;
    if (!text.empty())
        y = LayOutLines(this, font, text, rect, [&](int off, int n, int lineY) {
            std::string line = text.substr(size_t(off), size_t(n));
            // The last line of a paragraph keeps its natural spacing.
            if (paragraphEnd) {
                Draw(font, target, line, rect.x, lineY);
                return;
            }
            int width = lineWidth;
            // A wrapped line ends with the blank after its last word. It is taken off the text and
            // the width, or it would receive a share of the gap and the last word would stop short
            // of the right edge.
            if (!line.empty() && line.back() == ' ') {
                line.pop_back();
                width -= font->GetSpaceWidth();
            }
            const int blanks = int(std::count(line.begin(), line.end(), ' '));
            // Shares the free width among the blanks: rect.w 100, width 88 and 3 blanks give 4
            // extra pixels each. A line of one word has no blanks and stays at the left.
            const float gap = blanks > 0 ? float(rect.w - width) / float(blanks) : 0.0f;
            x = float(rect.x);
            while (!line.empty()) {
                const size_t blank = line.find(' ');
                const std::string word = line.substr(0, blank);
                // x stays a float across the line and only the drawing position is rounded, so
                // fractions of the gap do not add up to a visible error.
                const int at = math::TruncateToInt(x + 0.5f);
                // Two blanks in a row yield an empty word. Nothing is drawn for it, but x still
                // advances below, matching the blanks counted for the gap.
                if (!word.empty()) {
                    math::CVector2<int> end;
                    font->DrawText(end, target, word, at, lineY);
                    x += float(end.x - at);
                }
                line.erase(0, blank == std::string::npos ? line.size() : blank + 1);
                x += float(font->GetSpaceWidth()) + gap;
            }
        });
    out = math::CVector2<int>(math::TruncateToInt(x + 0.5f), y);
}

// Left

bool CFontAlignLeft::ShowsOneLine(const std::string& text) const
{
    // LineFit wraps at blanks, so text without one is treated as a single line. That includes
    // empty text, which is why the several-line path of Print needs no test for it.
    return singleLine || text.find(' ') == std::string::npos;
}

void CFontAlignLeft::Print(math::CVector2<int>& out, CFont* font, IPixel* target, const std::string& original,
                           const CRect<int>& rect)
{
    const std::string text = WithoutTabs(original);
    if (ShowsOneLine(text)) {
        PrintOneLine(font, target, text, rect);
        out = math::CVector2<int>(rect.x, rect.y);
        return;
    }
    const int y = LayOutLines(this, font, text, rect, [&](int off, int n, int lineY) {
        Draw(font, target, text.substr(size_t(off), size_t(n)), rect.x, lineY);
    });
    out = math::CVector2<int>(rect.x, y);
}

void CFontAlignLeft::PrintOneLine(CFont* font, IPixel* target, const std::string& text, const CRect<int>& rect)
{
    const int length = Length(text);
    if (font->GetTextWidth(text) < rect.w) {
        Draw(font, target, text, rect.x, rect.y);
        // The whole text fits, so any earlier scrolling is undone.
        scrollStart = 0;
        return;
    }

    // With a cursor, the view scrolls to keep it in sight.
    if (cursorIndex >= 0 && cursorIndex <= length) {
        const bool inText = scrollStart >= 0 && scrollStart < length;
        const bool cursorAhead = inText && scrollStart < cursorIndex;
        // The scroll position is kept while the cursor lies after it and less than rect.w away;
        // otherwise ScrollTo picks a new one. This keeps the view still while the cursor moves
        // inside it.
        if ((cursorAhead && WidthOf(font, text, scrollStart, cursorIndex) >= rect.w) || !cursorAhead)
            scrollStart = ScrollTo(font, text, rect, cursorIndex);
        const int from = std::min(std::max(scrollStart, 0), length);
        int shown = 1;
        while (from + shown + 1 < length && WidthOf(font, text, from, from + shown + 1) <= rect.w)
            ++shown;
        const bool toTheEnd = from + shown + 1 >= length;
        Draw(font, target, toTheEnd ? text.substr(size_t(from)) : text.substr(size_t(from), size_t(shown)), rect.x,
             rect.y);
        return;
    }

    // Without one, the end of the text stays in sight.
    for (int off = 0; off < length; ++off)
        if (WidthOf(font, text, off, length) < rect.w) {
            Draw(font, target, text.substr(size_t(off)), rect.x, rect.y);
            return;
        }
}

// The first shown character that brings the cursor into view, moving in steps of four.
int CFontAlignLeft::ScrollTo(CFont* font, const std::string& text, const CRect<int>& rect, int cursor) const
{
    const int length = Length(text);
    int p = math::Clamp<int>(scrollStart, 0, length - 1);
    const int b = math::Clamp<int>(cursor, 0, length - 1);
    // Example with 10 pixels per character and rect.w 100: from 0 to cursor 20, p goes 0, 4, 8, 12
    // and stops, as 80 pixels fit. From 10 back to cursor 3 it goes 10, 6, 2. A step past either
    // end is clamped on return.
    const int step = b < p ? -4 : 4;
    if (p < length) {
        while (p >= 0) {
            if (b >= p && WidthOf(font, text, p, b) < rect.w)
                break;
            p += step;
            if (p >= length)
                break;
        }
    }
    return math::Clamp<int>(p, 0, length - 1);
}

void CFontAlignLeft::GetCursorPosition(math::CVector2<int>& out, CFont* font, const std::string& text,
                                       const CRect<int>& rect)
{
    const int length = Length(text);
    if (ShowsOneLine(text)) {
        const int from = math::Clamp<int>(scrollStart, 0, length);
        // A cursor before the first shown character, or the unset -1, is reported at the left
        // edge.
        const int cursor = math::Clamp<int>(cursorIndex, from, length);
        out = math::CVector2<int>(rect.x + WidthOf(font, text, from, cursor), rect.y);
        return;
    }
    const int cursor = math::Clamp<int>(cursorIndex, 0, length);
    bool found = false;
    const int y = WalkLines(this, font, text, rect, [&](int off, int n, int lineY) {
        // An index on a line break matches two lines, and the walk stops at the first: with "ab "
        // on one line and "cd" on the next, index 3 is the end of the upper line.
        if (off <= cursor && cursor <= off + n) {
            out = math::CVector2<int>(rect.x + WidthOf(font, text, off, cursor), lineY);
            found = true;
        }
        return found;
    });
    if (!found)
        out = math::CVector2<int>(rect.x, y);
}

int CFontAlignLeft::GetCharIndexAt(const math::CVector2<int>& point, CFont* font, const std::string& text,
                                   const CRect<int>& rect)
{
    const int px = point.x, py = point.y, length = Length(text);
    if (px < rect.x || py < rect.y || px > rect.x + rect.w || py > rect.y + rect.h)
        return 0;

    // The character between the edges left and right holds the point: the nearer edge wins.
    const auto nearer = [&](int before, int left, int right) { return px - left <= right - px ? before : before + 1; };

    if (ShowsOneLine(text)) {
        const int from = math::Clamp<int>(scrollStart, 0, length - 1);
        int previous = 0;
        for (int m = 1; from + m < length; ++m) {
            const int width = WidthOf(font, text, from, from + m);
            if (rect.x + previous <= px && px <= rect.x + width)
                return nearer(from + m - 1, rect.x + previous, rect.x + width);
            previous = width;
        }
        return length;
    }

    int answer = length;
    const int step = font->GetLineStep();
    WalkLines(this, font, text, rect, [&](int off, int n, int lineY) {
        // Both bounds are inclusive, so a point on the border of two lines belongs to the upper
        // one. If no line holds the point, answer keeps the text length.
        if (py < lineY || py > lineY + step)
            return false;
        int previous = 0;
        answer = off + n;
        for (int m = 1; m < n; ++m) {
            const int width = WidthOf(font, text, off, off + m);
            if (rect.x + previous <= px && px <= rect.x + width) {
                answer = nearer(off + m - 1, rect.x + previous, rect.x + width);
                break;
            }
            previous = width;
        }
        return true;
    });
    return answer;
}

// Types and names

IFontAlign* CreateFontAlign(int type)
{
    // The numbers match what GetType of each class returns. The caller owns the new object.
    switch (type) {
    case 0: return new CFontAlignLeft;
    case 1: return new CFontAlignCenter;
    case 2: return new CFontAlignRight;
    case 3: return new CFontAlignJustify;
    default: return nullptr;
    }
}

std::string FontAlignTypeToName(int type)
{
    switch (type) {
    case 0: return "left";
    case 1: return "center";
    case 2: return "right";
    case 3: return "justify";
    default: return "unknown";
    }
}

int FontAlignNameToType(const std::string& name)
{
    if (name == "center")
        return 1;
    if (name == "right")
        return 2;
    if (name == "justify")
        return 3;
    // "left" needs no test of its own, because it shares 0 with every unrecognised name, "unknown"
    // included.
    return 0;
}

}  // namespace vosk
