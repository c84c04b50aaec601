// Reads XWD grabs of the game's window (1024 x 768, or smaller where a test takes a box):
//   grab_reader level <grab>           the tutorial level shows: at least half of the
//                                      window is its light paper (red and green 200 or
//                                      more, blue 180 or more), and its star's yellow fills
//                                      a tenth of the star's 68 x 68 box at (798, 670)
//   grab_reader black <grab>           the screen is black, or nearly so while it fades:
//                                      99 % of its pixels have every channel below 64 (the
//                                      mouse cursor may stand on it)
//   grab_reader differs <a> <b> <x> <y> <w> <h> <percent>
//                                      at least <percent> % of the pixels of the box differ
//                                      between the grabs (some channel by more than 24)
//   grab_reader same <a> <b> <x> <y> <w> <h> <percent>
//                                      at most <percent> % of them differ
//   grab_reader moved <a> <b> <dx> <dy> <x> <y> <w> <h> <percent>
//                                      the box of <a>, moved by (dx, dy), is in <b>: at most
//                                      <percent> % of its pixels differ from those of <b> there
//   grab_reader near <grab> <x> <y> <w> <h> <RRGGBB> <tolerance> <percent>
//                                      at least <percent> % of the pixels of the box are
//                                      within <tolerance> of the colour in every channel
//   grab_reader notnear <grab> <x> <y> <w> <h> <RRGGBB> <tolerance> <percent>
//                                      at most <percent> % of them are
//   grab_reader png <grab> <file>      writes the grab as a PNG, to look at
// Prints what it counted; exit status 0 when the grab shows it, 1 when not, 2 on bad use.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "xvfb/xwd_grab.h"

namespace {

const int kWidth = 1024, kHeight = 768;

// Any window's grab; the level test asks for the whole 1024 x 768 screen, the others take
// boxes inside the grab (an 800 x 600 window's too).
bool Read(const char* path, xvfbcheck::SGrab& grab)
{
    if (!xvfbcheck::ReadXwd(path, grab) || grab.width <= 0 || grab.height <= 0) {
        std::printf("%s: no grab\n", path);
        return false;
    }
    return true;
}

int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xff); }

bool IsPaper(uint32_t c) { return Channel(c, 16) >= 200 && Channel(c, 8) >= 200 && Channel(c, 0) >= 180; }

bool IsStarYellow(uint32_t c) { return Channel(c, 16) >= 200 && Channel(c, 8) >= 150 && Channel(c, 0) < 120; }

bool IsBlack(uint32_t c) { return Channel(c, 16) < 64 && Channel(c, 8) < 64 && Channel(c, 0) < 64; }

bool Differs(uint32_t a, uint32_t b, int tolerance = 24)
{
    for (const int shift : {16, 8, 0})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance)
            return true;
    return false;
}

// The share (in per cent) of the box's pixels for which the test holds.
template <class F>
double Share(int x0, int y0, int w, int h, F test)
{
    long count = 0, total = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            ++total;
            count += test(x, y) ? 1 : 0;
        }
    return total ? 100.0 * double(count) / double(total) : 0.0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string what = argv[1];
    xvfbcheck::SGrab grab;
    if (!Read(argv[2], grab))
        return 1;

    if (what == "png" && argc > 3)
        return xvfbcheck::WritePng(grab, argv[3]) ? 0 : 1;
    if (what == "level") {
        if (grab.width < kWidth || grab.height < kHeight) {
            std::printf("%s: no 1024 x 768 grab\n", argv[2]);
            return 1;
        }
        const double paper = Share(0, 0, kWidth, kHeight, [&](int x, int y) { return IsPaper(grab.At(x, y)); });
        const double star = Share(798, 670, 68, 68, [&](int x, int y) { return IsStarYellow(grab.At(x, y)); });
        std::printf("paper %.1f %% of the window, the star's yellow %.1f %% of its box\n", paper, star);
        return paper >= 50.0 && star >= 10.0 ? 0 : 1;
    }
    if (what == "black") {
        const double black = Share(0, 0, std::min(grab.width, kWidth), std::min(grab.height, kHeight), [&](int x, int y) { return IsBlack(grab.At(x, y)); });
        std::printf("black %.2f %% of the window\n", black);
        return black >= 99.0 ? 0 : 1;
    }
    if ((what == "differs" || what == "same") && argc > 8) {
        xvfbcheck::SGrab other;
        if (!Read(argv[3], other))
            return 1;
        const int x = std::atoi(argv[4]), y = std::atoi(argv[5]), w = std::atoi(argv[6]), h = std::atoi(argv[7]);
        const double percent = std::atof(argv[8]);
        if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > grab.width || y + h > grab.height || x + w > other.width ||
            y + h > other.height)
            return 2;
        const double differs =
            Share(x, y, w, h, [&](int px, int py) { return Differs(grab.At(px, py), other.At(px, py)); });
        const bool same = what == "same";
        std::printf("%.1f %% of (%d, %d, %d, %d) differ (at %s %.1f %% asked)\n", differs, x, y, w, h,
                    same ? "most" : "least", percent);
        return (same ? differs <= percent : differs >= percent) ? 0 : 1;
    }
    if (what == "moved" && argc > 10) {
        xvfbcheck::SGrab other;
        if (!Read(argv[3], other))
            return 1;
        const int dx = std::atoi(argv[4]), dy = std::atoi(argv[5]);
        const int x = std::atoi(argv[6]), y = std::atoi(argv[7]), w = std::atoi(argv[8]), h = std::atoi(argv[9]);
        const double percent = std::atof(argv[10]);
        if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > grab.width || y + h > grab.height || x + dx < 0 ||
            y + dy < 0 || x + dx + w > other.width || y + dy + h > other.height)
            return 2;
        const double differs =
            Share(x, y, w, h, [&](int px, int py) { return Differs(grab.At(px, py), other.At(px + dx, py + dy)); });
        std::printf("%.1f %% of (%d, %d, %d, %d) moved by (%d, %d) differ (at most %.1f %% asked)\n", differs, x, y, w,
                    h, dx, dy, percent);
        return differs <= percent ? 0 : 1;
    }
    if ((what == "near" || what == "notnear") && argc > 9) {
        const int x = std::atoi(argv[3]), y = std::atoi(argv[4]), w = std::atoi(argv[5]), h = std::atoi(argv[6]);
        const uint32_t colour = uint32_t(std::strtoul(argv[7], nullptr, 16));
        const int tolerance = std::atoi(argv[8]);
        const double percent = std::atof(argv[9]);
        if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > grab.width || y + h > grab.height)
            return 2;
        const double near = Share(x, y, w, h, [&](int px, int py) { return !Differs(grab.At(px, py), colour, tolerance); });
        const bool atLeast = what == "near";
        std::printf("%.1f %% of (%d, %d, %d, %d) near %06x (at %s %.1f %% asked)\n", near, x, y, w, h,
                    unsigned(colour), atLeast ? "least" : "most", percent);
        return (atLeast ? near >= percent : near <= percent) ? 0 : 1;
    }
    return 2;
}
