// Writes the soft round brush images of "data/gfx/pindle_brush.xml": white discs whose
// alpha falls smoothly from opaque in the middle to 0 at the rim.
//
//   gen_brush_images <folder>           writes the images into the folder
//   gen_brush_images --check <folder>   compares the images there with what it would write
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/png/png_codec.h"

namespace {

struct SBrushImage
{
    const char* fileName;
    int side;        // pixels
    double softness;  // share of the radius over which the alpha falls
};

const SBrushImage kImages[] = {
    {"pindle_brush_round_a.png", 12, 0.6},
    {"pindle_brush_round_b.png", 11, 0.5},
};

platform::png::SImage SoftRound(const SBrushImage& spec)
{
    platform::png::SImage image;
    image.width = spec.side;
    image.height = spec.side;
    const double radius = spec.side / 2.0;
    for (int y = 0; y < spec.side; ++y)
        for (int x = 0; x < spec.side; ++x) {
            const double dx = x + 0.5 - radius, dy = y + 0.5 - radius;
            double t = (radius - std::sqrt(dx * dx + dy * dy)) / (radius * spec.softness);
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            const int alpha = int(std::lround(255.0 * t * t * (3.0 - 2.0 * t)));
            image.rgba.insert(image.rgba.end(), {255, 255, 255, uint8_t(alpha)});
        }
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: %s [--check] <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[argc - 1];
    int failures = 0;
    for (const SBrushImage& spec : kImages) {
        const std::string path = folder + "/" + spec.fileName;
        const platform::png::SImage image = SoftRound(spec);
        if (check) {
            platform::png::SImage onDisk;
            const unsigned error = platform::png::DecodeFile(path, onDisk);
            if (error || onDisk.width != image.width || onDisk.height != image.height || onDisk.rgba != image.rgba) {
                std::fprintf(stderr, "%s differs from its generator (run gen_brush_images %s)\n", path.c_str(),
                             folder.c_str());
                ++failures;
            }
            continue;
        }
        const unsigned error = platform::png::EncodeToFile(path, image, platform::png::SEncodeOptions());
        if (error) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), platform::png::ErrorText(error));
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
