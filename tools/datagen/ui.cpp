#include "ui.h"

#include <algorithm>

#include "palette.h"

namespace datagen {

using namespace palette;

void Card(CImage& img, float x, float y, float w, float h, float radius, const SColor& fill)
{
    const SShape card = RoundRect(x + 2, y + 2, w - 8, h - 8, radius);
    img.Shadow(card, 3, 4, 3, Shadow());
    img.Draw(card, fill, Ink(), kLine);
}

void ButtonFace(CImage& img, float x, float y, float w, float h, const SColor& colour, int state)
{
    const bool selected = state >= 3;
    const bool over = state == 1 || state == 4;
    const float sink = state == 2 ? 2.0f : 0.0f;
    const float r = std::min(10.0f, h * 0.3f);
    const SShape face = RoundRect(x + 2, y + 2 + sink, w - 6, h - 7, r);
    if (state != 2)
        img.Fill(Moved(face, 2, 3), Shadow());
    SColor fill = selected ? Lighter(colour, 0.35f) : Paper();
    if (over)
        fill = Lighter(fill, 0.45f);
    if (state == 2)
        fill = Mix(Paper(), colour, 0.3f);
    img.Fill(face, fill);
    // A coloured band along the left edge carries the button's colour.
    img.Fill(Intersect(face, RoundRect(x + 2, y + 2 + sink, std::min(16.0f, w * 0.12f), h - 7, 0)), colour);
    img.Outline(face, Ink(), over ? 3.0f : kLine);
}

void PictureButton(COutput& out, const std::string& base, int w, int h,
                   const std::function<void(CImage&, float, int)>& face, int x, int y, int z)
{
    const CImage strip = Strip(5, w, h, face);
    AnimatedPicture(out, base, strip, w, h, ButtonAnimations(w, h, true), "mouse_out", x, y, z);
}

void TextButton(COutput& out, const std::string& base, int w, int h, const SColor& colour, int x, int y, int z,
                const SGameFont& font)
{
    PictureButton(out, base + "_back", w, h,
                  [&](CImage& img, float ox, int state) { ButtonFace(img, ox, 0, float(w), float(h), colour, state); }, x, y,
                  z + 1);
    STextSprite t;
    t.sprite.rect = {x, y, w, h};
    t.sprite.z = z;
    // The face (as ButtonFace draws it) spans x 2 to w - 4 and y 2 to h - 5, its band
    // the first `band` columns; the label keeps 2 pixels off the band and the right edge.
    const int band = std::min(16, w * 12 / 100);
    const SLineMetrics line = PixelFontLine(EFace::Bold, font.pixels);
    const int faceMiddle2 = 2 * 2 + (h - 7), capitalMiddle2 = 2 * line.capitalTop + line.capitalHeight;
    t.fontRect = {band + 4, (faceMiddle2 - capitalMiddle2 + 1) / 2, w - band - 10, line.lineHeight};
    t.alignment = "center";
    t.backdrop = base + "_back.xml";
    t.font = font.file;
    out.Xml(base + ".xml", TextSprite(t));
}

void Label(COutput& out, const std::string& name, int w, int h, const std::string& alignment, int x, int y, int z,
           const std::string& backdrop, const std::string& text, const SGameFont& font)
{
    STextSprite t;
    t.sprite.rect = {x, y, w, h};
    t.sprite.z = z;
    t.fontRect = {0, 0, w, h};
    t.alignment = alignment;
    t.backdrop = backdrop;
    t.text = text;
    t.font = font.file;
    out.Xml(name, TextSprite(t));
}

void InputField(COutput& out, const std::string& base, int w, int h)
{
    CImage frame(w, h);
    frame.Draw(RoundRect(1, 1, float(w) - 2, float(h) - 2, 4), White(), Ink(), kThinLine + 0.5f);
    PlainPicture(out, base + "_back", frame);
    STextSprite t;
    t.sprite.rect = {0, 0, w, h};
    t.fontRect = {5, 3, w - 10, h - 6};
    t.alignment = "left";
    t.backdrop = base + "_back.xml";
    // A field of one line takes the small font, whose line fits inside its frame; a box of
    // several lines the game's font.
    if (t.fontRect.h < 2 * PixelFontLine(EFace::Bold, kGameFont.pixels).lineHeight)
        t.font = kSmallGameFont.file;
    out.Xml(base + ".xml", TextSprite(t));
}

void CheckBox(COutput& out, const std::string& base, int w, int h, bool withLabel, const SGameFont& font)
{
    const int box = std::min(h, 26);
    // With a label the box is the backdrop of a text sprite, which is resized to the whole
    // check box: each frame is then the check box's size, the square at its left, beside the
    // label's first line (rows of labelled check boxes may overlap below it).
    const int frameW = withLabel ? w : box, frameH = withLabel ? h : box;
    const int top = withLabel ? std::min((h - box) / 2, 6) : 0;
    const CImage strip = Strip(2, frameW, frameH, [&](CImage& img, float ox, int checked) {
        const float y = float(top);
        img.Draw(RoundRect(ox + 2, y + 2, float(box) - 4, float(box) - 4, 4), White(), Ink(), kLine);
        if (checked)
            img.Draw(Polyline({ox + box * 0.25f, y + box * 0.5f, ox + box * 0.45f, y + box * 0.72f, ox + box * 0.8f,
                               y + box * 0.22f},
                              2.2f),
                     Green(), Ink(), 1.2f);
    });
    std::vector<SAnimation> anims = CheckAnimations(frameW, frameH);
    const std::string boxBase = withLabel ? base + "_box" : base;
    AnimatedPicture(out, boxBase, strip, frameW, frameH, anims, "check_false", 0, withLabel ? 0 : (h - box) / 2);
    if (withLabel) {
        STextSprite t;
        t.sprite.rect = {0, 0, w, h};
        t.fontRect = {box + 8, top, w - box - 8, h - top};
        t.alignment = "left";
        t.backdrop = boxBase + ".xml";
        t.font = font.file;
        out.Xml(base + ".xml", TextSprite(t));
    }
}

void WordPicture(COutput& out, const std::string& name, int w, int h, const std::string& text, const SColor& colour,
                 float size)
{
    CImage img(w, h);
    // A paper tag behind the word, so it reads on any background.
    const SShape tag = RoundRect(2, 2, float(w) - 6, float(h) - 6, 6);
    img.Fill(Moved(tag, 2, 3), Shadow());
    img.Draw(tag, Paper(), Ink(), kLine);
    DrawTextBox(img, text, EFace::Bold, size, {8, 4, float(w) - 12, float(h) - 8}, EAlign::Center, colour);
    out.Png(name, img);
}

}  // namespace datagen
