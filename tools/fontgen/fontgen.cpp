// Renders the game's bitmap fonts from TrueType fonts with FreeType.
//
//   pindle_fontgen ogf <ttf> <pixel size> <colour field> <image name> <ogf file> <png file>
//     An OGF font: white glyphs with their coverage as alpha, one baseline for all, in
//     16 columns of cells holding ASCII 32-126 and Latin-1 160-255 (the blank included).
//     The OGF line names the image as <image name> (a path from the game's working folder)
//     and tints it with <colour field>; widths are advances in 64ths of a cell.
//   pindle_fontgen picture <ttf> <text file> [--source]
//     The built-in 8 x 15 font: glyphs 33-254 of a monospaced font, two-level, in one strip of
//     1789 x 15 pixels, written as run-length text (alternating transparent and white from
//     transparent; each run after the first is one pixel longer than its number). --source
//     writes it as C++ string literal lines instead.
//
// Files are replaced whole (temporary file and rename). Any failure, a missing font first of
// all, ends the program with a message on stderr and status 1.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/png/png_codec.h"

namespace {

[[noreturn]] void Fail(const std::string& text)
{
    std::fprintf(stderr, "pindle_fontgen: %s\n", text.c_str());
    std::exit(1);
}

// A FreeType face at a pixel size.
class CFace
{
public:
    CFace(const std::string& file, int pixels)
    {
        if (FT_Init_FreeType(&library) != 0)
            Fail("FreeType could not start");
        if (FT_New_Face(library, file.c_str(), 0, &face) != 0)
            Fail("cannot read the font " + file + " (install fonts-dejavu-core: scripts/deps.sh)");
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0)
            Fail("the font " + file + " has no size of " + std::to_string(pixels) + " pixels");
    }
    ~CFace()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    CFace(const CFace&) = delete;
    CFace& operator=(const CFace&) = delete;

    // Renders the character (a Unicode code point); false when the font has no glyph for it.
    bool Render(unsigned code, FT_Int32 flags, FT_Render_Mode mode)
    {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0)
            return false;
        if (FT_Load_Glyph(face, index, flags) != 0 || FT_Render_Glyph(face->glyph, mode) != 0)
            Fail("cannot render the character " + std::to_string(code));
        return true;
    }
    FT_GlyphSlot Glyph() const { return face->glyph; }
    int Ascender() const { return int((face->size->metrics.ascender + 63) >> 6); }
    int Descender() const { return int((-face->size->metrics.descender + 63) >> 6); }

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// The coverage of bitmap pixel (x, y), 0-255.
int Coverage(const FT_Bitmap& bitmap, int x, int y)
{
    const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        return (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
    return row[x];
}

// Copies the rendered glyph into a picture with its pen origin at (originX, baseline),
// inside the box (boxX, boxY, boxW, boxH) only.
template <class Put>
void Stamp(FT_GlyphSlot glyph, int originX, int baseline, int boxX, int boxY, int boxW, int boxH, Put put)
{
    const FT_Bitmap& bitmap = glyph->bitmap;
    for (int y = 0; y < int(bitmap.rows); ++y)
        for (int x = 0; x < int(bitmap.width); ++x) {
            const int px = originX + glyph->bitmap_left + x, py = baseline - glyph->bitmap_top + y;
            if (px < boxX || py < boxY || px >= boxX + boxW || py >= boxY + boxH)
                continue;
            if (const int c = Coverage(bitmap, x, y))
                put(px, py, c);
        }
}

void Save(const std::string& file, const std::string& data)
{
    std::string error;
    if (!platform::ReplaceFileContents(file, data, error))
        Fail("cannot write " + file + ": " + error);
}

// OGF fonts

int MakeOgf(const std::string& ttf, int pixels, const std::string& color, const std::string& imageName,
            const std::string& ogfFile, const std::string& pngFile)
{
    std::vector<unsigned> codes;
    for (unsigned c = 32; c <= 126; ++c)
        codes.push_back(c);
    for (unsigned c = 160; c <= 255; ++c)
        codes.push_back(c);
    const int columns = 16, rows = int((codes.size() + columns - 1) / columns);

    CFace face(ttf, pixels);
    const FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;
    int widest = 0;
    for (unsigned code : codes)
        if (face.Render(code, flags, FT_RENDER_MODE_LIGHT))
            widest = std::max(widest, int((face.Glyph()->advance.x + 32) >> 6));
    // Advances in 64ths of the cell are exact for cells of 32 or 64 pixels.
    const int cellWidth = widest <= 32 ? 32 : 64;
    if (widest > 64)
        Fail("glyphs of " + std::to_string(widest) + " pixels do not fit a cell; choose a smaller size");
    const int baseline = face.Ascender(), cellHeight = face.Ascender() + face.Descender();

    platform::png::SImage image;
    image.width = columns * cellWidth;
    image.height = rows * cellHeight;
    image.rgba.assign(size_t(image.width) * size_t(image.height) * 4, 0);
    std::string characters, widths;
    for (size_t k = 0; k < codes.size(); ++k) {
        const int cellX = int(k % columns) * cellWidth, cellY = int(k / columns) * cellHeight;
        int advance = 0;
        if (face.Render(codes[k], flags, FT_RENDER_MODE_LIGHT)) {
            advance = int((face.Glyph()->advance.x + 32) >> 6);
            Stamp(face.Glyph(), cellX, cellY + baseline, cellX, cellY, cellWidth, cellHeight,
                  [&](int x, int y, int coverage) {
                      uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
                      p[0] = p[1] = p[2] = 255;
                      p[3] = uint8_t(coverage);
                  });
        }
        const int width64 = advance * 64 / cellWidth;  // at most 64
        widths += char('0' + width64 / 10);
        widths += char('0' + width64 % 10);
        characters += char(codes[k]);
    }
    // The list is split at ";" when read: it must neither start nor end with one.
    if (characters.front() == ';' || characters.back() == ';')
        Fail("the character list starts or ends with ;");

    const unsigned encoded = platform::png::EncodeToFile(pngFile, image, platform::png::SEncodeOptions());
    if (encoded != platform::png::kOk)
        Fail("cannot write " + pngFile + ": " + platform::png::ErrorText(encoded));
    const std::string line = "OGF;" + std::to_string(columns) + ";" + std::to_string(rows) + ";" +
                             std::to_string(cellWidth) + ";" + std::to_string(cellHeight) + ";" +
                             std::to_string(codes.size()) + ";" + color + ";" + characters + ";" + widths + ";" +
                             imageName + "\n";
    Save(ogfFile, line);
    return 0;
}

// The built-in font

const int kStripWidth = 1789, kStripHeight = 15, kCellWidth = 8;

std::string EncodeRun(int n)
{
    std::string out(size_t(n / 94), '~');
    out += char(32 + n % 94);
    return out;
}

std::string AsSource(const std::string& text)
{
    std::string out = "    \"";
    size_t column = 0;
    for (char c : text) {
        if (column >= 100) {
            out += "\"\n    \"";
            column = 0;
        }
        if (c == '"' || c == '\\' || c == '?')
            out += '\\';
        out += c;
        ++column;
    }
    return out + "\"\n";
}

int MakePicture(const std::string& ttf, const std::string& textFile, bool source)
{
    // Sized so that the monospaced advance is 8 pixels and ascent and descent fill 15 rows.
    CFace face(ttf, 13);
    const int baseline = kStripHeight - face.Descender();
    std::vector<bool> white(size_t(kStripWidth) * kStripHeight, false);
    const FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO;
    for (unsigned c = 33; c <= 254; ++c) {
        if (c >= 127 && c < 160)
            continue;  // control characters have no picture
        if (!face.Render(c, flags, FT_RENDER_MODE_MONO))
            continue;
        if (((face.Glyph()->advance.x + 32) >> 6) != kCellWidth)
            Fail("the monospaced font does not advance by 8 pixels at this size");
        const int cellX = 6 + kCellWidth * int(c - 33);
        Stamp(face.Glyph(), cellX, baseline, cellX, 0, kCellWidth, kStripHeight,
              [&](int x, int y, int) { white[size_t(y) * kStripWidth + size_t(x)] = true; });
    }

    // Runs of equal pixels, row by row, from a transparent run.
    std::string text;
    bool current = false;
    int run = 0;
    bool first = true;
    for (bool pixel : white) {
        if (pixel != current) {
            text += EncodeRun(first ? run : run - 1);
            first = false;
            current = pixel;
            run = 0;
        }
        ++run;
    }
    text += EncodeRun(first ? run : run - 1);
    Save(textFile, source ? AsSource(text) : text);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 7 && args[0] == "ogf") {
        const int pixels = std::atoi(args[2].c_str());
        if (pixels < 4 || pixels > 200)
            Fail("the pixel size must be 4 to 200");
        return MakeOgf(args[1], pixels, args[3], args[4], args[5], args[6]);
    }
    if ((args.size() == 3 || (args.size() == 4 && args[3] == "--source")) && args[0] == "picture")
        return MakePicture(args[1], args[2], args.size() == 4);
    std::fprintf(stderr,
                 "usage: pindle_fontgen ogf <ttf> <pixel size> <colour field> <image name> <ogf file> <png file>\n"
                 "       pindle_fontgen picture <ttf> <text file> [--source]\n");
    return 2;
}
