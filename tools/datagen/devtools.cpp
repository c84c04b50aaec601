// The developer tools' window: its background, title bar, maximize and close buttons, and
// the text field with its cursor. Dark ink panels, so the game's green text reads on them.

#include "palette.h"
#include "sprites.h"
#include "content.h"

namespace datagen {

namespace {

using namespace palette;

SColor Panel() { return Rgb(34, 38, 48); }
SColor PanelEdge() { return Rgb(88, 96, 116); }

// A 20 x 20 button face with a light icon on a coloured square.
CImage IconButton(const SColor& colour, const SShape& icon)
{
    CImage img(20, 20);
    img.Draw(RoundRect(1, 1, 18, 18, 3), colour, Darker(colour, 0.4f), 1.0f);
    img.Fill(icon, Paper());
    return img;
}

}  // namespace

void MakeDevTools(COutput& out)
{
    // Stretched to the window: a flat panel with a thin light edge.
    CImage background(400, 200);
    background.Draw(RoundRect(0.5f, 0.5f, 399, 199, 3), Panel(), PanelEdge(), 1.5f);
    out.Png("data/gui/background.png", background);

    CImage title(396, 20);
    title.FillAll([](float, float y) { return Mix(Rgb(70, 92, 140), Rgb(46, 60, 96), y / 20.0f); });
    title.Fill(RoundRect(0, 19, 396, 1, 0), Darker(Panel(), 0.3f));
    out.Png("data/gui/titlebar.png", title);

    // Maximize: an open square; close: a cross.
    out.Png("data/gui/maximize.png",
            IconButton(Blue(), Subtract(RoundRect(5, 5, 10, 10, 1), RoundRect(7, 8, 6, 5, 0))));
    out.Png("data/gui/close.png",
            IconButton(Red(), Union(Capsule(6, 6, 14, 14, 1.3f), Capsule(14, 6, 6, 14, 1.3f))));

    // The field writes straight onto the window's panel; its font fills the sprite.
    STextSprite field;
    field.sprite.rect = {0, 0, 400, 20};
    field.fontRect = {0, 0, 400, 20};
    field.alignment = "left";
    out.Xml("data/gui/text_input.xml", TextSprite(field));

    CImage cursor(2, 20);
    cursor.Fill(RoundRect(0, 1, 2, 18, 0), Paper());
    out.Png("data/gui/text_cursor.png", cursor);
}

}  // namespace datagen
