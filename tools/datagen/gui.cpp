// The widget library's own looks under data/gui/: a push button, a check box and a
// horizontal slider, for widgets that are made without a look of the game's.

#include "palette.h"
#include "ui.h"

namespace datagen {

using namespace palette;

void MakeGui(COutput& out)
{
    // A button of five frames: normal, under the pointer, pressed, selected, selected under
    // the pointer.
    PictureButton(out, "data/gui/button", 120, 36,
                  [](CImage& img, float left, int state) { ButtonFace(img, left, 0, 120, 36, Blue(), state); });

    // A 26-pixel box, unchecked and checked.
    CheckBox(out, "data/gui/checkbox", 26, 26, false);

    // A slider 200 x 24: the knob's middle travels the whole width of the track.
    CImage track(200, 24);
    track.Draw(RoundRect(2, 8, 196, 8, 4), PaperShade(), Ink(), kThinLine);
    out.Png("data/gui/slider_track.png", track);
    CImage knob(16, 24);
    knob.Draw(RoundRect(1.5f, 1.5f, 13, 21, 5), Orange(), Ink(), kThinLine);
    out.Png("data/gui/slider_knob.png", knob);
    out.Xml("data/gui/slider.xml", SliderSprite("data/gui/slider_knob.png", "data/gui/slider_track.png",
                                                {0, 0, 200, 24}, {0, 0, 200, 24}, 1.0f, false));
}

}  // namespace datagen
