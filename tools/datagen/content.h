#pragma once
// Shared helpers of the content families, and the families themselves.

#include <functional>
#include <string>
#include <vector>

#include "image.h"
#include "output.h"
#include "sprites.h"

namespace datagen {

// A picture of `frames` equal frames side by side; draw(image, left edge, frame).
CImage Strip(int frames, int w, int h, const std::function<void(CImage&, float, int)>& draw);

// Writes "<base>.png" and a plain sprite file "<base>.xml" that shows it whole at (x, y).
void PlainPicture(COutput& out, const std::string& base, const CImage& image, int x = 0, int y = 0, int z = 100);

// Writes "<base>.png" (a strip of w x h frames) and an animated sprite file "<base>.xml"
// at (x, y) that starts on `current`.
void AnimatedPicture(COutput& out, const std::string& base, const CImage& strip, int w, int h,
                     const std::vector<SAnimation>& animations, const std::string& current, int x = 0, int y = 0,
                     int z = 100);

// A shipped level as the world map places it: its file name under data/levels/ without
// ".xml", the island it stands on and the stars it holds, in playing order.
struct SListedLevel
{
    std::string file;
    int island;
    int stars;
};
std::vector<SListedLevel> ShippedLevelList();

// The families.
void MakeWorld(COutput& out);     // ball, stars, pins, arrows, ropes, cursors, effects, brushes
void MakeScreens(COutput& out);   // faders, colours, camera targets, credits, intro pictures
void MakeMenus(COutput& out);     // main menu, pause menus, load page, pop-ups
void MakeMap(COutput& out);       // the world map's pictures
void MakeEditor(COutput& out);    // the level editor's toolbars
void MakeTutorials(COutput& out); // tutorial pages
void MakeGui(COutput& out);       // the widget library's own button, check box and slider
void MakeDevTools(COutput& out);  // the developer tools' window and text field
void MakeLevels(COutput& out);    // the shipped levels
// The shipped levels' stored solutions, each in a folder of its own (the repository's
// tests/data/solutions/ when regenerating).
void MakeSolutions(COutput& out);

}  // namespace datagen
