#pragma once
// The one palette of the data set: flat colours with a dark ink outline on light paper.

#include "image.h"

namespace datagen {
namespace palette {

inline SColor Paper() { return Rgb(246, 240, 226); }
inline SColor PaperShade() { return Rgb(228, 218, 196); }
inline SColor Ink() { return Rgb(46, 42, 50); }
inline SColor InkSoft() { return Rgb(96, 88, 96); }
inline SColor White() { return Rgb(255, 255, 255); }
inline SColor Red() { return Rgb(221, 72, 60); }
inline SColor Blue() { return Rgb(55, 120, 200); }
inline SColor Green() { return Rgb(102, 176, 72); }
inline SColor Yellow() { return Rgb(244, 200, 64); }
inline SColor Orange() { return Rgb(240, 140, 50); }
inline SColor Purple() { return Rgb(150, 92, 180); }
inline SColor Teal() { return Rgb(40, 160, 168); }
inline SColor Sky() { return Rgb(170, 214, 236); }
inline SColor Sea() { return Rgb(120, 186, 214); }
inline SColor Sand() { return Rgb(236, 210, 150); }
inline SColor Leaf() { return Rgb(92, 150, 70); }
inline SColor Bark() { return Rgb(120, 84, 56); }
inline SColor Metal() { return Rgb(176, 180, 188); }
inline SColor Shadow() { return Rgb(46, 42, 50, 70); }

// Outline widths at the game's scale (32 pixels per world unit).
constexpr float kLine = 2.5f;
constexpr float kThinLine = 1.5f;

}  // namespace palette
}  // namespace datagen
