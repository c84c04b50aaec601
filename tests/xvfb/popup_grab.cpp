// Reads what an XWD grab of the game's 1024 x 768 window shows where the message box stands,
// (251, 250, 521, 171), against the cleared screen (the colour at the window's top-left):
//   popup_grab <grab> shown        the box fills its rectangle (more than half of its inner
//                                  pixels differ from the cleared screen, and the lines
//                                  around it, 6 pixels out, are the cleared screen)
//   popup_grab <grab> gone         the rectangle is the cleared screen
//   popup_grab <grab> png <file>   writes the grab as a PNG, to look at
//   popup_grab <grab> shown|gone <x> <y> <w> <h>   the same for another box's rectangle
// Prints what it counted; exit status 0 when the grab shows it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/png/png_codec.h"
#include "xvfb/xwd_grab.h"

namespace {

int kX = 251, kY = 250, kW = 521, kH = 171;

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
    if (what == "png" && argc > 3) {
        platform::png::SImage image;
        image.width = grab.width;
        image.height = grab.height;
        for (const uint32_t c : grab.rgb)
            image.rgba.insert(image.rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(255)});
        return platform::png::EncodeToFile(argv[3], image, platform::png::SEncodeOptions()) == 0 ? 0 : 1;
    }
    if (argc >= 7) {
        kX = std::atoi(argv[3]);
        kY = std::atoi(argv[4]);
        kW = std::atoi(argv[5]);
        kH = std::atoi(argv[6]);
    }
    const uint32_t cleared = grab.At(0, 0);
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
    if (what == "gone")
        return innerDrawn == 0 ? 0 : 1;
    return 2;
}
