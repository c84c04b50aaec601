// Filling fonts: OGF files, the built-in picture and width files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/file_system.h"
#include "platform/png/png_codec.h"
#include "vosk/gfx/font.h"
#include "vosk/gfx/pixeld3d.h"
#include "vosk/gfx/texturemanager.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/string/vosk_string.h"

namespace vosk {

namespace {

// A first line longer than this is not a font description.
const std::size_t kMaxLineLength = 1 << 20;

// Answers false only when the file cannot be opened; an empty file gives true and an empty line. A
// line that reaches kMaxLineLength is cut there, not refused.
bool ReadFirstLine(const std::string& fileName, std::string& line)
{
    std::FILE* file = nullptr;
    if (platform::OpenRegularFile(fileName, file) != platform::EOpenResult::kOpened)
        return false;
    line.clear();
    // An int, because fgetc reports EOF outside the range of a byte; in a char, EOF could be
    // mistaken for the byte 255.
    int c;
    while (line.size() < kMaxLineLength && (c = std::fgetc(file)) != EOF && c != '\n')
        line += char(c);
    std::fclose(file);
    // In a file with CRLF line ends the carriage return would otherwise stick to the last field,
    // which can be the image's file name.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// Reads a leading number and ignores what follows it; text without one gives 0, which callers then
// reject or use as a plain zero.
int ReadInt(const std::string& text)
{
    int value = 0;
    stl::stringstream in(text);
    in >> value;
    return value;
}

// Clamps before narrowing, since a bare cast would wrap: 300 becomes 255 and not 44.
unsigned char ToChannel(int value) { return static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value); }

// "0x" and hexadecimal (red in the low byte), "r,g,b", or three digits 0-8.
CPixelColor ReadColor(const std::string& field)
{
    if (field.find("0x") != std::string::npos)
        return CPixelColor(HexStringToUInt(field.substr(2)));
    if (field.find(',') != std::string::npos) {
        const std::vector<std::string> parts = Split(",", field);
        // A list of fewer than three parts gives opaque black.
        if (parts.size() < 3)
            return CPixelColor(0, 0, 0, 255);
        unsigned char rgb[3];
        for (int i = 0; i < 3; ++i) {
            const float fraction = float(ToChannel(ReadInt(parts[size_t(i)]))) / 255.0f;
            rgb[i] = static_cast<unsigned char>(int(fraction * 255.0f));
        }
        return CPixelColor(rgb[0], rgb[1], rgb[2], 255);
    }
    // Each digit counts eighths of full brightness: '8' gives 255, '4' gives 127, and '9' would
    // give 286 and is clamped to 255. Missing characters and non-digits leave their channel at 0,
    // so "8" alone is red.
    unsigned char rgb[3] = {0, 0, 0};
    for (size_t i = 0; i < 3 && i < field.size(); ++i) {
        const char d = field[i];
        if (d >= '0' && d <= '9')
            rgb[i] = ToChannel(int(float(d - '0') * 0.125f * 255.0f));
    }
    return CPixelColor(rgb[0], rgb[1], rgb[2], 255);
}

// Multiplies the red, green and blue of every pixel by the colour.
void TintPixels(IPixel* image, const CPixelColor& tint)
{
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x) {
            CPixelColor c = image->GetPixel(x, y);
            // The product is computed as int before the division, so 200 tinted by 128 gives 25600
            // / 255 = 100. A tint of 255 leaves the channel unchanged, and alpha is not touched.
            c.r = static_cast<unsigned char>(c.r * tint.r / 255);
            c.g = static_cast<unsigned char>(c.g * tint.g / 255);
            c.b = static_cast<unsigned char>(c.b * tint.b / 255);
            image->PutPixel(x, y, c);
        }
}

// Writes a picture (w x h colours, row by row) into a new buffer: into its CPU pixel copy
// where it has one (a texture surface gets one, so the pixels outlive a device reset and
// reach the texture now), else pixel by pixel.
void WritePicture(IPixel* surface, const std::vector<CPixelColor>& pixels, int w, int h)
{
    if (surface->IsNull())
        return;
    CD3DTexture* record = nullptr;
    if (CPixelD3D* d3d = dynamic_cast<CPixelD3D*>(surface)) {
        record = d3d->GetTexture();
        // The helper is created before the pixel buffer is asked for below, and only for a record
        // that has a texture and no helper yet.
        if (record && record->texture && !record->helper)
            record->helper = D3D_CreateDrawingHelper(record);
    }
    if (CPixelBuffer* buffer = surface->GetPixelBuffer(true)) {
        // The copy stops at the smaller of picture and buffer. The source index uses the picture's
        // own width w as its row length, whatever the width of the buffer.
        for (int y = 0; y < h && y < buffer->height; ++y)
            for (int x = 0; x < w && x < buffer->width; ++x)
                buffer->Pixel(x, y) = pixels[size_t(y) * size_t(w) + size_t(x)].Get32();
        // Has to follow the copy, as it passes the pixels just written on to the texture.
        if (record && record->helper)
            record->helper->Update(record);
        return;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            surface->PutPixel(x, y, pixels[size_t(y) * size_t(w) + size_t(x)]);
}

}  // namespace

// OGF files

COgfFontLoader::COgfFontLoader(CFont* font, const std::string& fileName) { Load(font, fileName); }

// Checks the whole text line before loading the image, and the image before touching any glyph. A
// load that fails therefore leaves glyphs, image and metrics as they were; only the file name has
// been set by then.
void COgfFontLoader::Load(CFont* font, const std::string& fileName)
{
    if (!font)
        return;
    font->SetFileName(fileName);
    std::string line;
    if (!ReadFirstLine(fileName, line)) {
        CLog::GetSingleton()->Write("Could not open ogf file: " + fileName + " for loading\n");
        return;
    }
    // An empty first line ends the load without a log entry.
    if (line.empty())
        return;

    // The fields: magic, layout, colour, the character list (which may hold ";"), widths, image.
    const std::vector<std::string> fields = Split(";", line);
    if (fields.empty() || fields[0] != "OGF") {
        CLog::GetSingleton()->Write(fileName + " is probably not a ogf file\n");
        return;
    }
    const auto missingFields = [&]() {
        CLog::GetSingleton()->Write(fileName + " Error, the font line ends after " + CastToString(fields.size()) +
                                    " fields\n");
    };
    // Eight fields reach up to the first piece of the character list: the magic, four layout
    // numbers, the count, the colour and that piece. Widths and image are checked later, because
    // their position depends on how many pieces the list has.
    if (fields.size() < 8) {
        missingFields();
        return;
    }
    const int columns = ReadInt(fields[1]), rows = ReadInt(fields[2]);
    const int cellWidth = ReadInt(fields[3]), cellHeight = ReadInt(fields[4]);
    const int count = ReadInt(fields[5]);
    const CPixelColor color = ReadColor(fields[6]);
    std::string characters = fields[7];
    size_t next = 8;
    // Splitting also cut the list at its own semicolons, so pieces are joined again until the
    // announced count is reached. For count 3 and "a;b" the first piece "a" is too short and one
    // more gives "a;b"; next then points at the widths.
    while (count >= 0 && characters.size() < size_t(count) && next < fields.size())
        characters += ";" + fields[next++];

    // The negative test comes first, since a negative count cast to size_t would be huge. Joining
    // can also overshoot: count 2 with the pieces "a" and "b" gives three characters and is
    // refused here.
    if (count < 0 || characters.size() != size_t(count)) {
        CLog::GetSingleton()->Write(fileName + "Error, the char count (" + CastToString(count) +
                                    ") and numbers of charachters (" + CastToString(characters.size()) +
                                    ") don't match\n");
        return;
    }
    if (next + 2 > fields.size()) {
        missingFields();
        return;
    }
    const std::string& widths = fields[next];
    const std::string& imageFile = fields[next + 1];
    // Every character has exactly two characters of width text, without separators: "3264" holds
    // 32 and 64. The equality keeps the substr calls in the glyph loop in range.
    if (widths.size() != 2 * size_t(count)) {
        CLog::GetSingleton()->Write(fileName + " Error, the number of character width's ( " +
                                    CastToString(widths.size()) + ") doesn't match the number of characters (" +
                                    CastToString(count) + ") times two\n");
        return;
    }
    // Cells are cut from the image by columns and rows; the drawn font is at most as large
    // as the largest image.
    const int64_t limit = platform::png::kMaxImageSide;
    // The products are taken in 64 bits because two large factors from the file could overflow an
    // int. Requiring at least 1 also rules out a division by zero when the cells are cut.
    if (columns < 1 || rows < 1 || cellWidth < 1 || cellHeight < 1 || int64_t(columns) * cellWidth > limit ||
        int64_t(rows) * cellHeight > limit) {
        CLog::GetSingleton()->Write(fileName + " Error, the layout of " + CastToString(columns) + " x " +
                                    CastToString(rows) + " cells of " + CastToString(cellWidth) + " x " +
                                    CastToString(cellHeight) + " pixels is not usable\n");
        return;
    }

    IPixel* image = Gfx::LoadImage(imageFile, kColorKeyMagenta);
    if (!image || image->IsNull()) {
        CLog::GetSingleton()->Warning() << "Could not load image" << imageFile << std::endl;
        return;
    }

    // Glyph rectangles, cell by cell; a width of 64 fills the cell.
    if (image->GetWidth() < columns || image->GetHeight() < rows) {
        CLog::GetSingleton()->Write(fileName + " Error, the image " + imageFile + " of " +
                                    CastToString(image->GetWidth()) + " x " + CastToString(image->GetHeight()) +
                                    " pixels has no room for " + CastToString(columns) + " x " + CastToString(rows) +
                                    " cells\n");
        Gfx::FreeImage(image);
        return;
    }
    // The cell size in the image comes from the image itself and may differ from cellWidth and
    // cellHeight. The division rounds down, so 260 pixels in 16 columns give cells of 16 and leave
    // the last 4 unused.
    const int sourceWidth = image->GetWidth() / columns, sourceHeight = image->GetHeight() / rows;
    int column = 0, row = 0;
    for (size_t k = 0; k < characters.size(); ++k) {
        const int width64 = std::max(0, ReadInt(widths.substr(2 * k, 2)));  // "-6" is no width
        // Widths are in 64ths of a cell, rounded to the nearest pixel: 32 in a cell of 16 gives 8,
        // and 10 gives 2.5, rounded to 3.
        const int w = int(float(width64) * (1.0f / 64.0f) * float(sourceWidth) + 0.5f);
        // The cast keeps characters above 127 from becoming negative codes where char is signed.
        font->SetGlyph(static_cast<unsigned char>(characters[k]),
                       CRect<int>(column * sourceWidth, row * sourceHeight, w, sourceHeight));
        if (++column == columns) {
            column = 0;
            ++row;
        }
    }

    // The tint goes to the hardware surface, or into the pixels once.
    if (color != CPixelColor(255, 255, 255, 255)) {
        if (image->GetType() == 2)
            image->SetProperty(kPropertyColor, CAnyContainer(color));
        else
            TintPixels(image, color);
    }
    if (image->GetWidth() != cellWidth * columns || image->GetHeight() != cellHeight * rows) {
        IPixel* resized = image->Resize(cellWidth * columns, cellHeight * rows);
        // Only a new image replaces the loaded one, which is then freed. If Resize answers null or
        // the same object, the loaded image stays in use; freeing it then would leave the font
        // with a dead pointer.
        if (resized && resized != image) {
            Gfx::FreeImage(image);
            image = resized;
        }
    }

    font->SetImage(image);
    font->SetSpacing(0);
    font->SetLineHeight(cellHeight);
    // Has to come after the glyph loop, since it reads the blank's glyph. If the character list
    // has no blank, the width is whatever that glyph held before.
    font->SetSpaceWidth(font->GetGlyph(' ').w);
}

// The built-in font

CSystemFontLoader::CSystemFontLoader(CFont* font, const std::string& name) { Load(font, name); }

// The name is not used: this loader has one picture and always fills the font from it.
void CSystemFontLoader::Load(CFont* font, const std::string&)
{
    if (!font)
        return;
    // The picture's runs alternate between transparent and white, from transparent.
    const int w = kSystemFontWidth, h = kSystemFontHeight;
    // Starts out fully transparent, so runs that end early leave the rest transparent.
    std::vector<CPixelColor> pixels(size_t(w) * size_t(h), CPixelColor(0, 0, 0, 0));
    const std::vector<int> runs = DecodeIntegersFromText(kSystemFontPicture);
    size_t at = 0;
    bool white = false;
    for (size_t i = 0; i < runs.size() && at < pixels.size(); ++i) {
        // The first run is stored as its length, so it can be 0 when the picture starts in white;
        // later runs are stored as their length less one. Runs 5, 0, 2 mean 5 transparent, 1 white
        // and 3 transparent pixels. The sum is 64-bit so that adding one cannot overflow.
        const int64_t length = i == 0 ? runs[i] : int64_t(runs[i]) + 1;
        for (int64_t n = 0; n < length && at < pixels.size(); ++n)
            pixels[at++] = white ? CPixelColor(255, 255, 255, 255) : CPixelColor(0, 0, 0, 0);
        white = !white;
    }
    IPixel* surface = Gfx::NewBuffer(w, h);
    WritePicture(surface, pixels, w, h);

    // The glyphs lie in a single row, 8 pixels apart, starting at x 6: code 65 is at 6 + 8 * 32 =
    // 262. The blank, code 32, gets no glyph here, so its width is set explicitly below.
    for (int c = 33; c <= 254; ++c)
        font->SetGlyph(static_cast<unsigned char>(c), CRect<int>(6 + 8 * (c - 33), 0, 8, 15));
    font->SetImage(surface);
    font->SetSpacing(0);
    font->SetLineHeight(15);
    font->SetSpaceWidth(8);
}

// Width files

CFont::CFont(const std::string& widthFile, const std::string& imageFile) : CFont()
{
    fileName = widthFile;
    image = Gfx::LoadImage(imageFile, kColorKeyMagenta);

    unsigned char widths[256];
    // Stays -1 when the file cannot be opened, which keeps that case apart from an empty file with
    // 0 bytes read.
    long got = -1;
    std::FILE* file = nullptr;
    if (platform::OpenRegularFile(widthFile, file) == platform::EOpenResult::kOpened) {
        got = long(std::fread(widths, 1, sizeof widths, file));
        std::fclose(file);
    }
    if (got < 0) {
        CLog::GetSingleton()->Write("Could not open width file: " + widthFile + "\n");
    } else if (got < long(sizeof widths)) {
        CLog::GetSingleton()->Write(widthFile + " Error, the width file holds " + CastToString(got) +
                                    " of 256 bytes\n");
    } else {
        // Reached only with all 256 bytes read, as the widths array is not initialised. The image
        // is a grid of 16 x 16 cells: code 65 sits in column 1, row 4, at (16, 64), and a width
        // byte of 9 makes it 10 pixels wide.
        for (int k = 0; k < 256; ++k)
            glyphs[size_t(k)] = CRect<int>(16 * (k % 16), 16 * (k / 16), widths[k] + 1, 16);
    }

    SetAlignment(0);
    lineHeight = 16;
    // Taken after the glyphs are filled. When the width file failed, this is the width that the
    // delegated default constructor left for the blank.
    spaceWidth = glyphs[' '].w;
}

}  // namespace vosk
