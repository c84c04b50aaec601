/*
 * Builds the data set's small XML records as CXml trees in memory and returns them by value, so
 * writing them to disk is left to the caller. The plain, animated and text builders follow one
 * path: open the root, add the shared sprite record, add the values of their own type, add the
 * optional resize element last, then close. StripFrame cuts frames for the button and check box
 * lists, which have the form AnimatedSprite takes. The functions share no state that changes, so
 * they can be called in any order.
 */
#include "sprites.h"

#include <cstdio>

namespace datagen {

// TextSprite falls back to this file when a text sprite names no font. Only the path reaches the
// XML; the pixel size does not.
const SGameFont kGameFont = {"data/gfx/font_mirrel_green.ogf", 20};
const SGameFont kSmallGameFont = {"data/gfx/font_mirrel_green_small.ogf", 14};
const SGameFont kMapGameFont = {"data/gfx/font_map_ink.ogf", 28};

namespace {

// Writes into the element the caller has open, so it must run between that element's Open and
// Close.
void SpriteRecord(CXml& x, const SSprite& s)
{
    if (!s.image.empty())
        x.Value("ImageFilename", s.image);
    // A flag decides here because (0, 0) is a valid pivot and could not double as the mark for
    // none.
    if (s.hasCenter)
        x.Point("CenterPoint", s.centerX, s.centerY);
    x.Rect("ImageRect", s.rect.x, s.rect.y, s.rect.w, s.rect.h);
    // One non-zero side is enough to write the clip; a position without a size is dropped.
    if (s.clip.w != 0 || s.clip.h != 0)
        x.Rect("ClipRect", s.clip.x, s.clip.y, s.clip.w, s.clip.h);
    x.Value("Z", Num(s.z));
    x.Value("Alpha", Num(s.alpha));
}

void Resize(CXml& x, const SSprite& s)
{
    // -1 marks an unset side. Both attributes are written as soon as one side is set: resizeW 64
    // with resizeH -1 gives size_x 64 and size_y -1.
    if (s.resizeW != -1 || s.resizeH != -1)
        x.Leaf("Resize", {{"size_x", Num(s.resizeW)}, {"size_y", Num(s.resizeH)}});
}

}  // namespace

CXml PlainSprite(const SSprite& s)
{
    CXml x;
    x.Open("Sprite", {{"type", "sprite_base"}});
    SpriteRecord(x, s);
    Resize(x, s);
    x.Close();
    return x;
}

// The current name is written as given and not looked up in the list, so the caller must pass a
// name that is there. An empty name writes Play as 0.
CXml AnimatedSprite(const SSprite& s, const std::vector<SAnimation>& animations, const std::string& current)
{
    CXml x;
    x.Open("Sprite", {{"type", "sprite_animated"}});
    SpriteRecord(x, s);
    x.Value("CurrentAnimation", current);
    x.Value("CurrentFrame", "0");
    x.Value("MiniumUpdateTime", "250");
    x.Value("Play", current.empty() ? "0" : "1");
    x.Value("TimeMultiply", "1");
    for (const SAnimation& a : animations) {
        x.Open("Animation", {{"name", a.name}, {"loop", a.loop ? "1" : "0"}});
        for (const SFrame& f : a.frames) {
            x.Open("Frame", {{"type", "frame_rect"}});
            x.Rect("Rect", f.rect.x, f.rect.y, f.rect.w, f.rect.h);
            x.Value("FrameLength", Num(int(f.length)));
            // The sound is a child of the frame, so it has to be written before the frame is
            // closed.
            if (!f.sound.empty())
                x.Leaf("Wrapped", {{"type", "frame_sound"}, {"sound_file", f.sound}});
            x.Close();
        }
        x.Close();
    }
    Resize(x, s);
    x.Close();
    return x;
}

CXml TextSprite(const STextSprite& t)
{
    CXml x;
    x.Open("Sprite", {{"type", "sprite_text"}});
    SpriteRecord(x, t.sprite);
    x.Point("FontStartPosition", 0, 0);
    x.Rect("FontRect", t.fontRect.x, t.fontRect.y, t.fontRect.w, t.fontRect.h);
    x.Value("Text", t.text);
    x.Value("HackAnimation", Num(int(t.hackAnimation)));
    if (!t.backdrop.empty())
        x.Value("BackdropFile", t.backdrop);
    x.Value("FontFile", t.font.empty() ? std::string(kGameFont.file) : t.font);
    x.Value("FontAlignment", t.alignment);
    Resize(x, t.sprite);
    x.Close();
    return x;
}

// Takes no SSprite, so neither the shared record nor a resize element is written. The top sprite
// comes first in the parameters but second in the XML.
CXml SliderSprite(const std::string& top, const std::string& bottom, SRect topRect, SRect bottomRect, float value,
                  bool resizeTop)
{
    CXml x;
    x.Open("Sprite", {{"type", "sprite_slider"}, {"resize_rect", resizeTop ? "1" : "0"}});
    x.Rect("BottomRect", bottomRect.x, bottomRect.y, bottomRect.w, bottomRect.h);
    x.Rect("TopRect", topRect.x, topRect.y, topRect.w, topRect.h);
    x.Value("TopSprite", top);
    x.Value("BottomSprite", bottom);
    x.Value("Value", Num(value));
    x.Close();
    return x;
}

// Frames lie side by side in one row: index 3 with w 40 starts at x 120, y 0.
SFrame StripFrame(int index, int w, int h, unsigned length) { return SFrame{{index * w, 0, w, h}, length, ""}; }

// The image must hold at least three frames of width w, or five when selectable, since the highest
// frame used is 2 or 4.
std::vector<SAnimation> ButtonAnimations(int w, int h, bool selectable)
{
    // Makes an animation of a single frame that does not loop, with frame length 0.
    auto one = [&](const char* name, int frame) { return SAnimation{name, false, {StripFrame(frame, w, h)}}; };
    std::vector<SAnimation> list = {
        one("mouse_out", 0),        one("mouse_over", 1), one("mouse_button_down", 2), one("mouse_button_up", 1),
        one("mouse_down", 2),       one("mouse_up", 1),   one("default", 0),           one("highlight", 1),
    };
    if (selectable) {
        // The select_ and selected_ spellings are separate names for the same two frames, so a
        // change to one pair usually belongs in the other.
        list.push_back(one("select_mouse_out", 3));
        list.push_back(one("select_mouse_over", 4));
        list.push_back(one("selected_mouse_out", 3));
        list.push_back(one("selected_mouse_over", 4));
    }
    return list;
}

std::vector<SAnimation> CheckAnimations(int w, int h)
{
    return {SAnimation{"check_false", false, {StripFrame(0, w, h)}},
            SAnimation{"check_true", false, {StripFrame(1, w, h)}}};
}

CXml BrushFile(const std::string& type, const std::vector<std::string>& images, float scatterX, float scatterY,
               float angleJitter, float repeat, float spacing, bool rotateWithStroke)
{
    CXml x;
    x.Open("Brush", {{"type", type}});
    // One element per image, in list order; an empty list gives a brush without images.
    for (const std::string& image : images)
        x.Leaf("BrushImage", {{"image_file", image}});
    x.Point("ScatterVector", scatterX, scatterY);
    x.Value("AngleJitter", Num(angleJitter));
    x.Value("Repeat", Num(repeat));
    x.Value("Spacing", Num(spacing));
    x.Value("RotateBasedOnVelocity", rotateWithStroke ? "1" : "0");
    x.Close();
    return x;
}

CXml CameraTarget(int angleFilter, int scaleFilter, int offsetFilter, float angle, float scale, float offsetX,
                  float offsetY)
{
    CXml x;
    // The parameters run angle, scale, offset, while the attributes run angle, offset, scale. All
    // three are ints, so a swapped pair would still compile.
    x.Open("CameraTarget", {{"angle_filter", Num(angleFilter)},
                            {"offset_filter", Num(offsetFilter)},
                            {"scale_filter", Num(scaleFilter)}});
    x.Value("Angle", Num(angle));
    x.Value("Scale", Num(scale));
    x.Point("Offset", offsetX, offsetY);
    x.Close();
    return x;
}

CXml ColorScheme(const std::vector<SColorRgba>& colours, int current)
{
    CXml x;
    x.Open("ColorScheme");
    x.Value("CurrentColor", Num(current));
    for (const SColorRgba& c : colours) {
        char hex[16];
        // The digits run blue, green, red, alpha, unlike the attributes beside them: r 255, g 128,
        // b 0, a 255 gives 0080FFFF. Channels from 0 to 255 take two digits each, so eight digits
        // and the terminator fit the buffer.
        std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", c.b, c.g, c.r, c.a);
        x.Leaf("Color", {{"r", Num(c.r)}, {"g", Num(c.g)}, {"b", Num(c.b)}, {"a", Num(c.a)}, {"_hex", hex}});
    }
    x.Close();
    return x;
}

}  // namespace datagen
