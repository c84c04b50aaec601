// Reads what an XWD grab of the game's 1024 x 768 window shows where a pop-up stands (the
// rectangle x y w h, e.g. pindle_run.sh's "message_box"), against the cleared screen (the
// colour at the window's top-left):
//   popup_grab <grab> shown x y w h    the box fills its rectangle (more than half of its inner
//                                      pixels differ from the cleared screen, and the lines
//                                      around it, 6 pixels out, are the cleared screen)
//   popup_grab <grab> filled x y w h   more than half of the inner pixels are not black, the
//                                      colour a frame is cleared to (a pop-up as large as
//                                      the screen, which covers the top-left too)
//   popup_grab <grab> gone x y w h     the rectangle is the cleared screen
//   popup_grab <grab> png <file>       writes the grab as a PNG, to look at
//   popup_grab <grab> differs <earlier grab> x y w h
//                                      more than 20 pixels of the rectangle changed
//   popup_grab <grab> same <earlier grab> x y w h
//                                      20 pixels of the rectangle or fewer changed
//   popup_grab <grab> ticked x y w h   a checkbox's green tick shows in the rectangle (40
//                                      pixels or more whose green stands 40 above red and blue)
//   popup_grab <grab> unticked x y w h no tick there (fewer than 10 such pixels)
// Prints what it counted; exit status 0 when the grab shows it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "xvfb/xwd_grab.h"

namespace {

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    xvfbcheck::SGrab grab;
    if (!xvfbcheck::ReadXwd(argv[1], grab) || grab.width < 1024 || grab.height < 768) {
        std::printf("no 1024 x 768 grab\n");
        return 1;
    }
    const std::string what = argv[2];
    if (what == "differs" || what == "same") {
        xvfbcheck::SGrab earlier;
        if (argc != 8 || !xvfbcheck::ReadXwd(argv[3], earlier) || earlier.width != grab.width ||
            earlier.height != grab.height) {
            std::printf("no earlier grab of the same size\n");
            return 2;
        }
        const int x0 = std::atoi(argv[4]), y0 = std::atoi(argv[5]), w = std::atoi(argv[6]), h = std::atoi(argv[7]);
        if (x0 < 0 || y0 < 0 || w < 1 || h < 1 || x0 + w > grab.width || y0 + h > grab.height) {
            std::printf("rectangle out of the grab\n");
            return 2;
        }
        long changed = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                changed += grab.At(x, y) != earlier.At(x, y);
        std::printf("changed %ld of %ld\n", changed, long(w) * h);
        return (changed > 20) == (what == "differs") ? 0 : 1;
    }
    if (what == "ticked" || what == "unticked") {
        const int x0 = argc == 7 ? std::atoi(argv[3]) : -1, y0 = argc == 7 ? std::atoi(argv[4]) : -1;
        const int w = argc == 7 ? std::atoi(argv[5]) : 0, h = argc == 7 ? std::atoi(argv[6]) : 0;
        if (x0 < 0 || y0 < 0 || w < 1 || h < 1 || x0 + w > grab.width || y0 + h > grab.height) {
            std::printf("no rectangle in the grab\n");
            return 2;
        }
        long green = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const int c = int(grab.At(x, y)), r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
                green += g > r + 40 && g > b + 40;
            }
        std::printf("green %ld of %ld\n", green, long(w) * h);
        return (what == "ticked" ? green >= 40 : green < 10) ? 0 : 1;
    }
    if (what == "png")
        return argc > 3 && xvfbcheck::WritePng(grab, argv[3]) ? 0 : 1;
    if (argc != 7) {
        std::printf("no rectangle x y w h\n");
        return 2;
    }
    const int kX = std::atoi(argv[3]), kY = std::atoi(argv[4]), kW = std::atoi(argv[5]), kH = std::atoi(argv[6]);
    if (kX < 6 || kY < 6 || kW < 11 || kH < 11 || kX + kW + 6 >= grab.width || kY + kH + 6 >= grab.height) {
        std::printf("rectangle out of the grab\n");
        return 2;
    }
    const uint32_t cleared = what == "filled" ? 0 : grab.At(0, 0);
    long inner = 0, innerDrawn = 0;
    for (int y = kY + 5; y < kY + kH - 5; ++y)
        for (int x = kX + 5; x < kX + kW - 5; ++x) {
            ++inner;
            innerDrawn += grab.At(x, y) != cleared;
        }
    long around = 0, aroundDrawn = 0;
    for (int x = kX - 6; x <= kX + kW + 6; ++x)
        for (const int y : {kY - 6, kY + kH + 6}) {
            ++around;
            aroundDrawn += grab.At(x, y) != cleared;
        }
    for (int y = kY - 6; y <= kY + kH + 6; ++y)
        for (const int x : {kX - 6, kX + kW + 6}) {
            ++around;
            aroundDrawn += grab.At(x, y) != cleared;
        }
    std::printf("cleared %06x, inner drawn %ld of %ld, around drawn %ld of %ld\n", unsigned(cleared), innerDrawn, inner,
                aroundDrawn, around);
    if (what == "shown")
        return innerDrawn * 2 > inner && aroundDrawn == 0 ? 0 : 1;
    if (what == "filled")
        return innerDrawn * 2 > inner ? 0 : 1;
    if (what == "gone")
        return innerDrawn == 0 ? 0 : 1;
    return 2;
}
