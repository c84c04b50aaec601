// Reads the X cursor shown over a window (run under Xvfb): warps the pointer into the
// window and asks XFixes for the cursor image until it has the expected size and hot spot,
// for at most 5 s. Prints what it saw; exit status 0 when it matched and the pixel at the
// hot spot is opaque black.
// Arguments: <window id> <width> <height> <hot x> <hot y>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: cursor_probe <window> <width> <height> <hot x> <hot y>\n");
        return 2;
    }
    const Window window = Window(std::strtoul(argv[1], nullptr, 0));
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const int hotX = std::atoi(argv[4]), hotY = std::atoi(argv[5]);
    Display* display = XOpenDisplay(nullptr);
    int eventBase = 0, errorBase = 0;
    if (!display || !XFixesQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "no X display with XFixes\n");
        return 2;
    }
    XWarpPointer(display, None, window, 0, 0, 0, 0, 40, 40);
    XSync(display, False);
    // Up to a minute (a busy machine) for the window's cursor to show.
    const int kTries = 1200;
    for (int tries = 0; tries < kTries; ++tries) {
        XFixesCursorImage* image = XFixesGetCursorImage(display);
        if (image) {
            const bool matched = image->width == width && image->height == height && image->xhot == hotX &&
                                 image->yhot == hotY;
            const unsigned long hot = image->pixels[image->yhot * image->width + image->xhot] & 0xffffffffu;
            if (matched || tries == kTries - 1)
                std::printf("cursor %dx%d hot %d,%d pixel at hot spot %08lx\n", image->width, image->height,
                            image->xhot, image->yhot, hot);
            XFree(image);
            if (matched) {
                XCloseDisplay(display);
                return hot == 0xff000000u ? 0 : 1;
            }
        }
        usleep(50000);
    }
    XCloseDisplay(display);
    return 1;
}
