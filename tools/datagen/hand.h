#pragma once
// The seeded hand that draws the stored solutions' strokes: it moves along a way at a mouse's
// pace with a slow wobble and a little jitter, and records every position as the game's mouse
// path does (whole pixels; near and nearly collinear points merged, coarser in the simplified
// list; the default thresholds). The same seed draws the same strokes on every run.

#include <cstdint>
#include <string>
#include <vector>

#include "level_kit.h"

namespace datagen {

class CHand
{
public:
    // A hand of its own for each seed (a level's file name, say).
    explicit CHand(const std::string& seed);

    // The stroke along the way (world units) as the mouse path's file "MousePath" holds it.
    std::string Draw(const std::vector<levelkit::SPoint>& way);

private:
    // Uniform in [low, high).
    double Uniform(double low, double high);

    uint64_t state;
};

}  // namespace datagen
