#pragma once
// Sprite files (plain, animated, text, slider), brush files and the other small XML records
// of the data set, in the order the engine writes them.

#include <string>
#include <vector>

#include "xml.h"

namespace datagen {

struct SRect
{
    int x = 0, y = 0, w = 0, h = 0;
};

// One frame: the part of the sprite's image it shows, the wait before it is shown, and an
// optional sound played by a wrapped sound frame.
struct SFrame
{
    SRect rect;
    unsigned length = 0;
    std::string sound;
};

struct SAnimation
{
    std::string name;
    bool loop = false;
    std::vector<SFrame> frames;
};

// The record every sprite file carries.
struct SSprite
{
    std::string image;   // "ImageFilename"; empty for none
    SRect rect;          // "ImageRect"
    SRect clip;          // "ClipRect" when its size is not 0
    bool hasCenter = false;
    float centerX = 0, centerY = 0;  // "CenterPoint": the pivot of turning
    int z = 100;
    int alpha = 255;
    int resizeW = -1, resizeH = -1;  // the factory's "Resize"
};

struct STextSprite
{
    SSprite sprite;       // without an image: the text draws itself
    SRect fontRect;       // relative to the sprite
    std::string text;
    std::string alignment = "left";
    std::string backdrop;  // a sprite file drawn under the text, or empty
    unsigned hackAnimation = 0;
    std::string font;      // "FontFile"; empty for the game's font
};

// The game's fonts, made by the font tool at build time from DejaVu Sans Bold at the given
// pixel size (tools/CMakeLists.txt renders them at the same sizes): the text sprites' font,
// and its smaller cut for the labels of the small buttons.
struct SGameFont
{
    const char* file;
    int pixels;
};
extern const SGameFont kGameFont;
extern const SGameFont kSmallGameFont;
extern const SGameFont kMapGameFont;  // the sea view's numbers, in ink

CXml PlainSprite(const SSprite& s);
CXml AnimatedSprite(const SSprite& s, const std::vector<SAnimation>& animations, const std::string& current);
CXml TextSprite(const STextSprite& t);
CXml SliderSprite(const std::string& top, const std::string& bottom, SRect topRect, SRect bottomRect, float value,
                  bool resizeTop);

// Animations of a horizontal strip of equal frames: frame k is at x = k * w.
SFrame StripFrame(int index, int w, int h, unsigned length = 0);

// The names the widgets and cheap buttons play, each on one frame of a strip of frames
// (0 normal, 1 under the pointer, 2 pressed, and 3 and 4 the selected look and the selected
// look under the pointer when `selectable`).
std::vector<SAnimation> ButtonAnimations(int w, int h, bool selectable);
// Check boxes: frame 0 unchecked, frame 1 checked.
std::vector<SAnimation> CheckAnimations(int w, int h);

struct SBrushImage
{
    std::string file;
};

CXml BrushFile(const std::string& type, const std::vector<std::string>& images, float scatterX, float scatterY,
               float angleJitter, float repeat, float spacing, bool rotateWithStroke);

// Camera target file: root "CameraTarget".
CXml CameraTarget(int angleFilter, int scaleFilter, int offsetFilter, float angle, float scale, float offsetX,
                  float offsetY);

struct SColorRgba
{
    int r, g, b, a;
};

// Colour scheme file: root "ColorScheme".
CXml ColorScheme(const std::vector<SColorRgba>& colours, int current);

}  // namespace datagen
