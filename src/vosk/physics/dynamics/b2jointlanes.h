#pragma once
// Packing joints side by side for the contact solver's lane sweeps: b2_lanes joints of one
// kind to a batch, in the order they are listed. A batch type has the arrays index1, index2
// (rows) and joint (-1: none), the lane mask present, and the flag distance.
//
// Only copies: the numbers the joints hand over reach their lanes unchanged.

#include <cstdint>
#include <cstring>

#include "vosk/physics/dynamics/b2solverlanes.h"

// Every lane empty (rows emptyRow, no joint), every number 0.
template <class Batch>
inline void b2ClearJointBatch(Batch* batch, int32_t emptyRow, bool distance)
{
    std::memset(static_cast<void*>(batch), 0, sizeof(Batch));
    for (int32_t k = 0; k < b2_lanes; ++k)
    {
        batch->index1[k] = emptyRow;
        batch->index2[k] = emptyRow;
        batch->joint[k] = -1;
    }
    batch->distance = distance;
}

// The entries first .. last - 1, each naming joint jointOf (e) whose two rows stand in
// jointRows: those that takes (j, row1, row2) admits get a lane each, in entry order. When the
// last batch is full (or there is none yet), open (e) gives a new, cleared one. A lane gets
// the joint's rows, its number and present; then fill (batch, lane, e, j) writes the joint's
// own numbers.
template <class Batch, class JointOf, class Takes, class Open, class Fill>
inline void b2PackJointLanes(const int32_t* jointRows, int32_t first, int32_t last, JointOf jointOf, Takes takes,
                             Open open, Fill fill)
{
    Batch* batch = nullptr;
    int32_t lane = b2_lanes;
    for (int32_t e = first; e < last; ++e)
    {
        const int32_t j = jointOf(e);
        const int32_t row1 = jointRows[2 * j], row2 = jointRows[2 * j + 1];
        if (!takes(j, row1, row2))
            continue;
        if (lane == b2_lanes)
        {
            batch = open(e);
            lane = 0;
        }
        batch->index1[lane] = row1;
        batch->index2[lane] = row2;
        batch->joint[lane] = j;
        batch->present[lane] = -1;
        fill(batch, lane, e, j);
        ++lane;
    }
}
