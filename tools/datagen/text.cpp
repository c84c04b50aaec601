/*
 * Measures text and draws it into images through FreeType. OpenFonts has to succeed first, because
 * measuring and drawing take their face from a file-wide array that CloseFonts empties again.
 * DrawTextBox settles on a size and line breaks with Wrap and TextWidth, then passes each line to
 * DrawText, which measures it once more for alignment and blends its glyphs into the image. The
 * character size is state inside the shared face, so each function sets it before loading glyphs.
 * These globals have no lock, so calls must not overlap between threads.
 */
#include "text.h"

#include "output.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <vector>

namespace datagen {

namespace {

FT_Library library = nullptr;
FT_Face faces[2] = {nullptr, nullptr};
// Counts glyphs DrawText has rendered, not those merely measured; CloseFonts leaves it as it is.
long glyphs = 0;

// The order must match the indices in Face: regular at 0, bold at 1.
const char* const kFontFiles[2] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

FT_Face Face(EFace face) { return faces[face == EFace::Bold ? 1 : 0]; }

// Decodes UTF-8 into code points (the data's texts are ASCII and Latin-1 letters).
std::vector<uint32_t> CodePoints(const std::string& text)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
        } else if ((c >> 5) == 6 && i + 1 < text.size()) {
            // Joins the low five bits of the lead byte with the low six of the next: C3 A9 gives
            // 0xC0 | 0x29 = 0xE9, an e with acute accent.
            out.push_back(((c & 0x1fU) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3fU));
            i += 2;
        } else {
            // Steps one byte at a time, so a three-byte character such as the euro sign becomes
            // three question marks.
            out.push_back('?');
            ++i;
        }
    }
    return out;
}

// FreeType takes sizes in 1/64 point, and at 72 dpi a point is one pixel: size 18.5 is passed as
// 1184. The width of 0 means the same as the height.
void SetSize(FT_Face face, float size) { FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(size * 64.0f)), 72, 72); }

// Keeps empty parts and returns at least one, so Wrap preserves blank lines and turns an empty
// text into one empty line.
std::vector<std::string> Split(const std::string& text, char at)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == at) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// Greedy: a line takes words until the next would pass the width. A single word wider than the box
// is not broken but gets a line of its own, which DrawTextBox then notices.
std::vector<std::string> Wrap(const std::string& text, EFace face, float size, float width)
{
    std::vector<std::string> lines;
    for (const std::string& paragraph : Split(text, '\n')) {
        std::string line;
        for (const std::string& word : Split(paragraph, ' ')) {
            const std::string tried = line.empty() ? word : line + " " + word;
            if (!line.empty() && TextWidth(tried, face, size) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = tried;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

long GlyphsDrawn() { return glyphs; }

bool OpenFonts()
{
    if (library)
        return true;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "datagen: FreeType did not start\n");
        return false;
    }
    for (int i = 0; i < 2; ++i)
        if (FT_New_Face(library, kFontFiles[i], 0, &faces[i]) != 0) {
            std::fprintf(stderr, "datagen: cannot open %s (install fonts-dejavu-core)\n", kFontFiles[i]);
            return false;
        }
    return true;
}

// Faces go before the library, because FT_Done_FreeType also destroys the faces it still owns.
// Clearing the pointers makes a second call harmless and lets OpenFonts start afresh.
void CloseFonts()
{
    for (FT_Face& face : faces)
        if (face) {
            FT_Done_Face(face);
            face = nullptr;
        }
    if (library) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
}

// Uses the same kerning and load flags as DrawText; if the two differed, centred and right-aligned
// lines would be misplaced.
float TextWidth(const std::string& text, EFace which, float size)
{
    FT_Face face = Face(which);
    SetSize(face, size);
    long advance = 0;
    FT_UInt previous = 0;
    for (uint32_t code : CodePoints(text)) {
        const FT_UInt glyph = FT_Get_Char_Index(face, code);
        // Glyph index 0 stands for a missing character as well as the start of the line, so
        // neither gets kerning.
        if (previous && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kern);
            advance += kern.x;
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0)
            advance += face->glyph->advance.x;
        previous = glyph;
    }
    return float(advance) / 64.0f;
}

SLineMetrics PixelFontLine(EFace which, int pixels)
{
    FT_Face face = Face(which);
    SLineMetrics line;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0)
        return line;
    // Adding 63 before the shift rounds 1/64 pixels up: 1190 gives 19. The descender is negative
    // below the baseline, so it is negated first and then rounded the same way.
    const int ascender = int((face->size->metrics.ascender + 63) >> 6);
    const int descender = int((-face->size->metrics.descender + 63) >> 6);
    line.lineHeight = ascender + descender;
    const FT_UInt glyph = FT_Get_Char_Index(face, 'H');
    // If the H is missing or fails to render, the line height is still returned and both capital
    // fields stay 0.
    if (glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT) == 0) {
        // bitmap_top counts up from the baseline, which lies ascender rows below the line's top:
        // ascender 19 and bitmap_top 15 put the capitals at row 4.
        line.capitalTop = ascender - face->glyph->bitmap_top;
        line.capitalHeight = int(face->glyph->bitmap.rows);
    }
    return line;
}

void DrawText(CImage& image, const std::string& text, EFace which, float size, float x, float baseline,
              EAlign align, const SColor& colour)
{
    const float width = TextWidth(text, which, size);
    if (align == EAlign::Center)
        x -= width * 0.5f;
    else if (align == EAlign::Right)
        x -= width;
    FT_Face face = Face(which);
    SetSize(face, size);
    // Pen in 26.6 fixed point; each glyph is rendered at its whole-pixel origin.
    long pen = long(std::lround(x * 64.0f));
    const int base = int(std::lround(baseline));
    FT_UInt previous = 0;
    for (uint32_t code : CodePoints(text)) {
        const FT_UInt glyph = FT_Get_Char_Index(face, code);
        if (previous && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kern);
            pen += kern.x;
        }
        previous = glyph;
        // A glyph that fails draws nothing and leaves the pen where it was.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        ++glyphs;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // Adding 32 rounds to the nearest pixel: pen 100 gives column 2. The pen itself keeps its
        // fraction, so rounding errors do not add up along the line.
        const int left = int((pen + 32) >> 6) + face->glyph->bitmap_left;
        const int top = base - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned col = 0; col < bitmap.width; ++col) {
                // Rows are pitch bytes apart, which can be more than the bitmap's width. Each byte
                // is coverage, used as the blend strength.
                const unsigned char v = bitmap.buffer[row * bitmap.pitch + col];
                if (v)
                    image.Blend(left + int(col), top + int(row), colour, v / 255.0f);
            }
        pen += face->glyph->advance.x;
    }
}

void DrawTextBox(CImage& image, const std::string& text, EFace which, float size, SBox box, EAlign align,
                 const SColor& colour)
{
    const float width = box.x1 - box.x0, height = box.y1 - box.y0;
    std::vector<std::string> lines;
    float lineHeight = 0;
    // Each pass cuts the size by 8 percent and wraps again, so 18 becomes 16.56. The first size
    // below 7 is accepted even if the text overflows, which ends the loop.
    for (;; size *= 0.92f) {
        lines = Wrap(text, which, size, width);
        lineHeight = size * 1.2f;
        // The slack equals the spacing in one line height, as the last line needs none below it:
        // at size 10, two lines take 24 pixels and still fit a height of 23.
        bool fits = lineHeight * float(lines.size()) <= height + size * 0.2f;
        for (const std::string& line : lines)
            fits = fits && TextWidth(line, which, size) <= width;
        if (fits || size < 7.0f)
            break;
    }
    const float total = lineHeight * float(lines.size());
    // In a box from y 0 to 60, two lines of size 10 take 24 pixels and start at 18, so the
    // baselines fall at 27.5 and 39.5.
    float baseline = box.y0 + (height - total) * 0.5f + size * 0.95f;
    const float x = align == EAlign::Left ? box.x0 : (align == EAlign::Center ? (box.x0 + box.x1) * 0.5f : box.x1);
    for (const std::string& line : lines) {
        DrawText(image, line, which, size, x, baseline, align, colour);
        baseline += lineHeight;
    }
}

}  // namespace datagen
