// The developer data: the graphics demo's rotation tester and the animated tester of the
// animation checks, each a picture and a sprite file. Writes them under the given folder
// (the repository's game/ when regenerating).
//
//   pindle_devdata --out <folder>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "platform/png/png_codec.h"

namespace {

struct SColor
{
    uint8_t r, g, b, a;
};

void Put(platform::png::SImage& image, int x, int y, SColor c)
{
    uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// 100 x 100, opaque: a green square with a darker rim and a white band from the bottom-left
// corner (the demo's pivot) to the top-right one, so the turn is easy to follow.
platform::png::SImage RotationTester()
{
    platform::png::SImage image;
    image.width = image.height = 100;
    image.rgba.resize(100 * 100 * 4);
    const SColor body{0, 240, 0, 255}, rim{0, 110, 0, 255}, band{255, 255, 255, 255};
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool onRim = x < 6 || y < 6 || x >= 94 || y >= 94;
            // Distance from the diagonal x + y = 99.
            const bool onBand = std::abs(x + y - 99) <= 6;
            Put(image, x, y, onRim ? rim : onBand ? band : body);
        }
    return image;
}

const char* const kRotationTesterXml =
    "<Sprite type=\"sprite_base\">\n"
    "  <ImageFilename>data/dev/rotation_tester.png</ImageFilename>\n"
    "  <ImageRect x=\"0\" y=\"0\" w=\"100\" h=\"100\" />\n"
    "  <Z>100</Z>\n"
    "  <Alpha>255</Alpha>\n"
    "</Sprite>\n";

// 96 x 32, opaque: three 32 x 32 cells, red, green and blue.
platform::png::SImage AnimTester()
{
    platform::png::SImage image;
    image.width = 96;
    image.height = 32;
    image.rgba.resize(96 * 32 * 4);
    const SColor cells[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 96; ++x)
            Put(image, x, y, cells[x / 32]);
    return image;
}

// Plays its cells once, 200 ms each, from the moment it is read.
const char* const kAnimTesterXml =
    "<Sprite type=\"sprite_animated\">\n"
    "  <ImageFilename>data/dev/anim_tester.png</ImageFilename>\n"
    "  <ImageRect x=\"100\" y=\"100\" w=\"32\" h=\"32\" />\n"
    "  <ClipRect x=\"0\" y=\"0\" w=\"32\" h=\"32\" />\n"
    "  <Z>100</Z>\n"
    "  <Alpha>255</Alpha>\n"
    "  <CurrentAnimation>rgb</CurrentAnimation>\n"
    "  <CurrentFrame>0</CurrentFrame>\n"
    "  <MiniumUpdateTime>250</MiniumUpdateTime>\n"
    "  <Play>1</Play>\n"
    "  <TimeMultiply>1</TimeMultiply>\n"
    "  <Animation name=\"rgb\" loop=\"0\">\n"
    "    <Frame type=\"frame_rect\">\n"
    "      <Rect x=\"0\" y=\"0\" w=\"32\" h=\"32\" />\n"
    "      <FrameLength>200</FrameLength>\n"
    "    </Frame>\n"
    "    <Frame type=\"frame_rect\">\n"
    "      <Rect x=\"32\" y=\"0\" w=\"32\" h=\"32\" />\n"
    "      <FrameLength>200</FrameLength>\n"
    "    </Frame>\n"
    "    <Frame type=\"frame_rect\">\n"
    "      <Rect x=\"64\" y=\"0\" w=\"32\" h=\"32\" />\n"
    "      <FrameLength>200</FrameLength>\n"
    "    </Frame>\n"
    "  </Animation>\n"
    "</Sprite>\n";

bool MakeFolders(const std::string& root)
{
    std::string path;
    for (const std::string& part : {root, std::string("/data"), std::string("/dev")}) {
        path += part;
        if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "cannot make %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

bool WritePicture(const std::string& file, const platform::png::SImage& image)
{
    const unsigned error = platform::png::EncodeToFile(file, image, platform::png::SEncodeOptions());
    if (error != platform::png::kOk) {
        std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), platform::png::ErrorText(error));
        return false;
    }
    return true;
}

bool WriteText(const std::string& file, const char* text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--out") != 0) {
        std::fprintf(stderr, "usage: %s --out <folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[2];
    if (!MakeFolders(root))
        return 1;

    if (!WritePicture(root + "/data/dev/rotation_tester.png", RotationTester()) ||
        !WriteText(root + "/data/dev/rotation_tester.xml", kRotationTesterXml) ||
        !WritePicture(root + "/data/dev/anim_tester.png", AnimTester()) ||
        !WriteText(root + "/data/dev/anim_tester.xml", kAnimTesterXml))
        return 1;
    return 0;
}
