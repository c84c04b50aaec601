// Looks at a grab of the graphics demo's window (an XWD dump): the 1024 x 768 drawing is
// shown scaled to the window, so a point (x, y) of it lies at (x, y) times the window's
// width / 1024 and height / 768. Holds when
//   - the gradient shows where nothing covers it: red x / 3, green 2 y, blue x mod 128 +
//     y mod 128 (each modulo 256), at points where it runs smoothly;
//   - the rotation tester's green shows, and only within 142 pixels (scaled) of its pivot
//     (120, 220), about which it turns.
// Arguments: <grab.xwd>. Exit status 0 when both hold; what failed goes to stderr.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "xwd_grab.h"

namespace {

int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xff); }

bool IsTesterGreen(uint32_t c) { return Channel(c, 16) <= 40 && Channel(c, 8) >= 200 && Channel(c, 0) <= 40; }

}  // namespace

int main(int argc, char** argv)
{
    xvfbcheck::SGrab grab;
    if (argc != 2 || !xvfbcheck::ReadXwd(argv[1], grab) || grab.width < 64 || grab.height < 48) {
        std::fprintf(stderr, "usage: %s <grab.xwd> (a true-colour window grab)\n", argv[0]);
        return 2;
    }
    const double sx = grab.width / 1024.0, sy = grab.height / 768.0;
    bool ok = true;

    // The gradient, at points a whole period away from where a channel wraps and far from
    // the sprite; the scaling blends neighbours, which differ by at most two steps.
    for (int x : {320, 576, 960})
        for (int y : {320, 448, 704}) {
            const uint32_t c = grab.At(int(x * sx), int(y * sy));
            const int expected[3] = {(x / 3) % 256, (2 * y) % 256, (x % 128 + y % 128) % 256};
            for (int k = 0; k < 3; ++k) {
                const int got = Channel(c, 16 - 8 * k);
                if (std::abs(got - expected[k]) > 10) {
                    std::fprintf(stderr, "gradient at (%d, %d): channel %d is %d, expected %d\n", x, y, k, got,
                                 expected[k]);
                    ok = false;
                }
            }
        }

    // The sprite's green, about its pivot only. A pixel's centre is within the reach when
    // the drawing's point under it is.
    int green = 0, far = 0;
    for (int y = 0; y < grab.height; ++y)
        for (int x = 0; x < grab.width; ++x) {
            if (!IsTesterGreen(grab.At(x, y)))
                continue;
            ++green;
            const double dx = (x + 0.5) / sx - 120.0, dy = (y + 0.5) / sy - 220.0;
            if (std::hypot(dx, dy) > 142.0 + 1.0 / std::min(sx, sy)) {
                if (far++ < 5)
                    std::fprintf(stderr, "tester green at (%d, %d), %.1f from the pivot\n", x, y, std::hypot(dx, dy));
                ok = false;
            }
        }
    // The green body fills more than a third of the 100 x 100 tester.
    const int least = int(3300 * sx * sy);
    if (green < least) {
        std::fprintf(stderr, "only %d pixels of the tester's green (at least %d expected)\n", green, least);
        ok = false;
    }
    std::printf("%dx%d grab: %d green pixels, %d beyond the reach; gradient %s\n", grab.width, grab.height, green,
                far, ok ? "as expected" : "wrong");
    return ok ? 0 : 1;
}
