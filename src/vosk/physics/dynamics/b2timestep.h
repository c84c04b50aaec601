#pragma once
// The value record of one time step, handed to every solver.

#include <cstdint>

struct b2TimeStep
{
    float dt;         // seconds
    float inv_dt;     // 1 / dt, or 0 when dt is not above 0
    int32_t iterations;
};
