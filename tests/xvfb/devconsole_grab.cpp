// Reads what an XWD grab of the game's 1024 x 768 window shows of the debug task: text in
// the built-in font is read back cell by cell (8 x 15 pixels, its white pixels against the
// glyphs of the program's own font picture).
//   devconsole_grab <grab> shown <text>   the Dev-tool window's log view holds a row with the
//                                         text (any text when it is empty)
//   devconsole_grab <grab> closed         where the window stood, only the cleared screen
//   devconsole_grab <grab> fps            the frame-rate box at the top-left reads "Fps: N"
//   devconsole_grab <grab> png <file>     writes the grab's top-left 512 x 256 as a PNG, to look at
// Prints what it read; exit status 0 when the grab shows it.
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "vosk/gfx/font.h"
#include "vosk/utils/string/vosk_string.h"
#include "xvfb/xwd_grab.h"

namespace {

const int kCellW = 8, kCellH = 15;
// The log view of the window at (10, 10, 400, 200): its client area less the input line.
const int kViewX = 12, kViewY = 32, kViewW = 396, kViewH = 156;

typedef std::string Mask;  // kCellW * kCellH of '0' and '1'

std::map<Mask, char> GlyphMasks()
{
    const int w = vosk::kSystemFontWidth, h = vosk::kSystemFontHeight;
    std::vector<bool> white(size_t(w) * size_t(h), false);
    const std::vector<int> runs = vosk::DecodeIntegersFromText(vosk::kSystemFontPicture);
    size_t at = 0;
    bool on = false;
    for (size_t i = 0; i < runs.size() && at < white.size(); ++i) {
        const long length = i == 0 ? runs[i] : long(runs[i]) + 1;
        for (long n = 0; n < length && at < white.size(); ++n)
            white[at++] = on;
        on = !on;
    }
    std::map<Mask, char> masks;
    for (int c = 33; c <= 126; ++c) {
        Mask mask;
        for (int y = 0; y < kCellH; ++y)
            for (int x = 0; x < kCellW; ++x)
                mask += white[size_t(y) * size_t(w) + size_t(6 + 8 * (c - 33) + x)] ? '1' : '0';
        masks.emplace(mask, char(c));
    }
    masks[Mask(size_t(kCellW * kCellH), '0')] = ' ';
    return masks;
}

bool IsWhite(uint32_t rgb)
{
    return ((rgb >> 16) & 0xff) >= 240 && ((rgb >> 8) & 0xff) >= 240 && (rgb & 0xff) >= 240;
}

// The characters of a row of cells from (x, y), '?' where a cell is no glyph.
std::string ReadRow(const xvfbcheck::SGrab& grab, const std::map<Mask, char>& masks, int x0, int y, int cells)
{
    std::string row;
    for (int k = 0; k < cells; ++k) {
        Mask mask;
        for (int j = 0; j < kCellH; ++j)
            for (int i = 0; i < kCellW; ++i)
                mask += IsWhite(grab.At(x0 + k * kCellW + i, y + j)) ? '1' : '0';
        const auto found = masks.find(mask);
        row += found == masks.end() ? '?' : found->second;
    }
    while (!row.empty() && row.back() == ' ')
        row.pop_back();
    return row;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: devconsole_grab <grab.xwd> shown <text> | closed | fps | png <file>\n");
        return 2;
    }
    xvfbcheck::SGrab grab;
    if (!xvfbcheck::ReadXwd(argv[1], grab) || grab.width < 1024 || grab.height < 768) {
        std::fprintf(stderr, "no 1024 x 768 grab in %s\n", argv[1]);
        return 2;
    }
    const std::string mode = argv[2];
    const std::map<Mask, char> masks = GlyphMasks();

    if (mode == "shown") {
        const std::string text = argc > 3 ? argv[3] : "";
        bool found = false;
        // Every pixel row: where the lines stand depends on how much text there is.
        for (int y = kViewY; y + kCellH <= kViewY + kViewH; ++y) {
            const std::string row = ReadRow(grab, masks, kViewX, y, kViewW / kCellW);
            if (row.empty() || row.find('?') != std::string::npos)
                continue;
            std::printf("%3d: %s\n", y, row.c_str());
            found = found || row.find(text) != std::string::npos;
        }
        return found ? 0 : 1;
    }
    if (mode == "closed") {
        // Below the frame-rate box, over the window's whole rectangle and a margin.
        const uint32_t clear = grab.At(1000, 700);
        int other = 0;
        for (int y = 30; y < 230; ++y)
            for (int x = 0; x < 430; ++x)
                other += grab.At(x, y) != clear;
        std::printf("%d pixels differ from the cleared screen\n", other);
        return other == 0 ? 0 : 1;
    }
    if (mode == "fps") {
        const std::string row = ReadRow(grab, masks, 0, 0, 9);
        std::printf("%s\n", row.c_str());
        bool digits = row.size() > 5;
        for (size_t i = 5; i < row.size(); ++i)
            digits = digits && std::isdigit(static_cast<unsigned char>(row[i]));
        return row.rfind("Fps: ", 0) == 0 && digits ? 0 : 1;
    }
    if (mode == "png" && argc > 3)
        return xvfbcheck::WritePng(grab, argv[3], 512, 256) ? 0 : 1;
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
