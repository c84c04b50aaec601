#pragma once
// The look of menus, pop-ups, map and editor: paper cards with an ink outline, flat coloured
// buttons whose frames follow the pointer, and labels that the game's font writes.

#include <functional>
#include <string>

#include "content.h"
#include "text.h"

namespace datagen {

// A card: soft shadow, paper fill, ink outline.
void Card(CImage& img, float x, float y, float w, float h, float radius, const SColor& fill);

// A button face in one of five states: 0 normal, 1 under the pointer, 2 pressed,
// 3 selected, 4 selected under the pointer.
void ButtonFace(CImage& img, float x, float y, float w, float h, const SColor& colour, int state);

// A strip of five button frames drawn by `face(img, left, state)`, written as "<base>.png"
// and an animated sprite "<base>.xml" with every name the buttons play.
void PictureButton(COutput& out, const std::string& base, int w, int h,
                   const std::function<void(CImage&, float, int)>& face, int x = 0, int y = 0, int z = 100);

// A button whose label the game sets: a text sprite "<base>.xml" over the animated
// backdrop "<base>_back.xml" (a flat button of the colour). The label's rectangle spans the
// face right of the coloured band and holds one line of `font`, whose capitals sit in the
// face's vertical middle.
void TextButton(COutput& out, const std::string& base, int w, int h, const SColor& colour, int x = 0, int y = 0,
                int z = 100, const SGameFont& font = kGameFont);

// A text holder the game writes into: a text sprite "<name>" of the given size, without a
// picture of its own (or over a plain backdrop picture when `backdrop` is not empty).
void Label(COutput& out, const std::string& name, int w, int h, const std::string& alignment, int x = 0, int y = 0,
           int z = 100, const std::string& backdrop = "", const std::string& text = "",
           const SGameFont& font = kGameFont);

// A text field: a text sprite "<base>.xml" over its frame picture "<base>_back.png".
void InputField(COutput& out, const std::string& base, int w, int h);

// A check box with room for its label right of the box: "<base>.xml" (a text sprite when
// `withLabel`, else the animated box itself).
void CheckBox(COutput& out, const std::string& base, int w, int h, bool withLabel, const SGameFont& font = kGameFont);

// A picture of words: "<name>" (a .png) with the text in ink on nothing.
void WordPicture(COutput& out, const std::string& name, int w, int h, const std::string& text, const SColor& colour,
                 float size);

}  // namespace datagen
