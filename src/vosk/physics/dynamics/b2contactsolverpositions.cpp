// The position sweeps' order and the sweeps in lanes. Constraints take colours in island order:
// each the lowest colour that no earlier constraint on either of its moving bodies has, so a
// colour's constraints share no moving body and may run side by side. A sweep runs the colours
// one after the other (a body that has run out of colours puts its constraint in a last group
// run one at a time in island order). A constraint's colour depends only on those of the
// earlier constraints on its bodies, which come in island order in the solver's wave order as
// well, so the colours are those of the island order.

#include <cstddef>
#include <cstring>

#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2contactsolver.h"
#include "vosk/physics/dynamics/b2solverscratch.h"

namespace {

const int32_t k_colours = 64;

// Poses as lanes: position, the rotation matrix's first column (the second is (-sin, cos)) and
// the rotation.
struct LanePose
{
    b2Lanes x, y, cos, sin;
    b2Lanes rotation;
};

inline bool Any(b2LaneMask mask)
{
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
}

// b2Body::Turn lane by lane, for the lanes in apply.
inline void TurnLanes(LanePose& pose, b2Lanes delta, b2LaneMask apply)
{
    const b2Lanes rotation = pose.rotation + delta;
    // A vector cast keeps the bits.
    apply &= (b2LaneMask)rotation != (b2LaneMask)pose.rotation;
    if (!Any(apply))
        return;
    const b2Lanes k = b2SplatLanes(b2Body::k_smallTurn);
    const b2LaneMask small = (delta < k) & (delta > -k);
    const b2Lanes one = b2SplatLanes(1.0f);
    const b2Lanes d2 = delta * delta;
    const b2Lanes s = delta * (one - d2 * b2SplatLanes(1.0f / 6.0f) * (one - d2 * b2SplatLanes(1.0f / 20.0f)));
    const b2Lanes c = one - d2 * b2SplatLanes(0.5f) * (one - d2 * b2SplatLanes(1.0f / 12.0f));
    const b2Lanes cos = c * pose.cos - s * pose.sin;
    const b2Lanes sin = s * pose.cos + c * pose.sin;
    const b2LaneMask turnSmall = apply & small;
    pose.rotation = b2SelectLanes(apply, rotation, pose.rotation);
    pose.cos = b2SelectLanes(turnSmall, cos, pose.cos);
    pose.sin = b2SelectLanes(turnSmall, sin, pose.sin);
    const b2LaneMask turnLarge = apply & ~small;
    if (!Any(turnLarge))
        return;
    for (int32_t lane = 0; lane < b2_lanes; ++lane)
    {
        if (!turnLarge[lane])
            continue;
        const b2Mat22 R(rotation[lane]);
        pose.cos[lane] = R.col1.x;
        pose.sin[lane] = R.col1.y;
    }
}

// One point of the lanes in mask, as SolvePositionPoint does it for one constraint. Not Masked,
// every lane has the point and both its bodies move.
template <bool Masked>
inline void SolvePointLanes(const b2PositionBatch* c, b2PositionBatchPoint* p, LanePose& pose1, LanePose& pose2,
                            b2LaneMask mask, b2Lanes& minSeparation, b2LaneMask& sawNaN)
{
    const b2Lanes r1x = pose1.cos * p->anchor1X + (-pose1.sin) * p->anchor1Y;
    const b2Lanes r1y = pose1.sin * p->anchor1X + pose1.cos * p->anchor1Y;
    const b2Lanes r2x = pose2.cos * p->anchor2X + (-pose2.sin) * p->anchor2Y;
    const b2Lanes r2y = pose2.sin * p->anchor2X + pose2.cos * p->anchor2Y;

    const b2Lanes dpx = (pose2.x + r2x) - (pose1.x + r1x);
    const b2Lanes dpy = (pose2.y + r2y) - (pose1.y + r1y);

    const b2Lanes separation = (dpx * c->normalX + dpy * c->normalY) + p->separation;
    if (Masked)
    {
        p->lastSeparation = b2SelectLanes(mask, separation, p->lastSeparation);
        minSeparation = b2SelectLanes(mask, b2MinLanes(minSeparation, separation), minSeparation);
        sawNaN |= mask & (separation != separation);
    }
    else
    {
        p->lastSeparation = separation;
        minSeparation = b2MinLanes(minSeparation, separation);
        sawNaN |= separation != separation;
    }

    const b2Lanes C =
        b2SplatLanes(0.2f) * b2MaxLanes(b2SplatLanes(-b2_maxLinearCorrection),
                                        b2MinLanes(separation + b2SplatLanes(b2_linearSlop), b2SplatLanes(0.0f)));
    b2Lanes dImpulse = -p->normalMass * C;
    const b2Lanes impulse0 = p->impulse;
    const b2Lanes impulse = b2MaxLanes(impulse0 + dImpulse, b2SplatLanes(0.0f));
    p->impulse = Masked ? b2SelectLanes(mask, impulse, impulse0) : impulse;
    dImpulse = impulse - impulse0;
    const b2LaneMask moved = (Masked ? mask : ~b2LaneMask{0, 0, 0, 0}) & ~(dImpulse == b2SplatLanes(0.0f));
    if (!Any(moved))
        return;

    const b2Lanes ix = dImpulse * c->normalX;
    const b2Lanes iy = dImpulse * c->normalY;
    const b2LaneMask moved1 = Masked ? moved & c->moves1 : moved;
    const b2LaneMask moved2 = Masked ? moved & c->moves2 : moved;
    pose1.x = b2SelectLanes(moved1, pose1.x - c->invMass1 * ix, pose1.x);
    pose1.y = b2SelectLanes(moved1, pose1.y - c->invMass1 * iy, pose1.y);
    TurnLanes(pose1, -(c->invI1 * (r1x * iy - r1y * ix)), moved1);
    pose2.x = b2SelectLanes(moved2, pose2.x + c->invMass2 * ix, pose2.x);
    pose2.y = b2SelectLanes(moved2, pose2.y + c->invMass2 * iy, pose2.y);
    TurnLanes(pose2, c->invI2 * (r2x * iy - r2y * ix), moved2);
}

__attribute__((always_inline)) inline void Gather(const b2Float4* poses, const float* rotations,
                                                  const int32_t* index, LanePose& pose)
{
    b2GatherRows(poses, index, pose.x, pose.y, pose.cos, pose.sin);
    pose.rotation = b2Lanes{rotations[index[0]], rotations[index[1]], rotations[index[2]], rotations[index[3]]};
}

__attribute__((always_inline)) inline void Scatter(b2Float4* poses, float* rotations, const int32_t* index,
                                                   const LanePose& pose)
{
    b2ScatterRows(poses, index, pose.x, pose.y, pose.cos, pose.sin);
    for (int32_t lane = 0; lane < b2_lanes; ++lane)
        rotations[index[lane]] = pose.rotation[lane];
}

__attribute__((always_inline)) inline void SolveBatch(b2PositionBatch* c, b2Float4* poses, float* rotations,
                                                      b2Lanes& minSeparation, b2LaneMask& sawNaN)
{
    LanePose pose1, pose2;
    Gather(poses, rotations, c->index1, pose1);
    Gather(poses, rotations, c->index2, pose2);

    if (c->full)
        SolvePointLanes<false>(c, c->points, pose1, pose2, c->present, minSeparation, sawNaN);
    else
        SolvePointLanes<true>(c, c->points, pose1, pose2, c->present, minSeparation, sawNaN);
    if (c->pointCount > 1)
        SolvePointLanes<true>(c, c->points + 1, pose1, pose2, c->hasSecondPoint, minSeparation, sawNaN);

    Scatter(poses, rotations, c->index1, pose1);
    Scatter(poses, rotations, c->index2, pose2);
}

void SolveBatches(b2PositionBatch* batches, int32_t count, b2Float4* poses, float* rotations,
                  b2Lanes& minSeparation, b2LaneMask& sawNaN)
{
    for (int32_t b = 0; b < count; ++b)
        SolveBatch(batches + b, poses, rotations, minSeparation, sawNaN);
}

// Lane for lane the same arithmetic in fewer instructions, where the processor has them.
__attribute__((target("avx"))) void SolveBatchesAvx(b2PositionBatch* batches, int32_t count, b2Float4* poses,
                                                     float* rotations, b2Lanes& minSeparation, b2LaneMask& sawNaN)
{
    for (int32_t b = 0; b < count; ++b)
        SolveBatch(batches + b, poses, rotations, minSeparation, sawNaN);
}

}  // namespace

void b2ContactSolver::OrderPositions()
{
    const int32_t n = m_constraintCount;
    if (n == 0)
        return;
    m_positionOrder = b2AllocateScratch<int32_t>(m_allocator, n);

    uint64_t* used = b2AllocateScratch<uint64_t>(m_allocator, m_bodyCount);
    for (int32_t i = 0; i < m_bodyCount; ++i)
        used[i] = 0;
    int32_t* colours = b2AllocateScratch<int32_t>(m_allocator, n);
    int32_t starts[k_colours + 2] = {};
    int32_t colourCount = 0;
    for (int32_t k = 0; k < n; ++k)
    {
        const b2ContactConstraint& c = m_constraints[k];
        const bool side1 = c.index1 < m_bodyCount, side2 = c.index2 < m_bodyCount;
        const uint64_t taken = (side1 ? used[c.index1] : 0) | (side2 ? used[c.index2] : 0);
        int32_t colour = k_colours;
        if (taken != ~uint64_t(0))
        {
            colour = __builtin_ctzll(~taken);
            if (side1)
                used[c.index1] |= uint64_t(1) << colour;
            if (side2)
                used[c.index2] |= uint64_t(1) << colour;
        }
        colours[k] = colour;
        ++starts[colour + 1];
        colourCount = b2Max(colourCount, colour + 1);
    }
    for (int32_t colour = 0; colour <= k_colours; ++colour)
        starts[colour + 1] += starts[colour];
    int32_t* next = b2AllocateScratch<int32_t>(m_allocator, k_colours + 1);
    for (int32_t colour = 0; colour <= k_colours; ++colour)
        next[colour] = starts[colour];
    for (int32_t k = 0; k < n; ++k)
        m_positionOrder[next[colours[k]]++] = k;
    m_allocator->Free(next);
    m_allocator->Free(colours);
    m_allocator->Free(used);

    if (m_memory && m_jointCount == 0 && n >= 2 * b2_lanes)
        PlanPositionLanes(m_positionOrder, starts, colourCount);
}

// Batches of up to four constraints of one colour; those of the last group one to a batch.
void b2ContactSolver::PlanPositionLanes(const int32_t* order, const int32_t* colourStarts, int32_t colourCount)
{
    const int32_t n = m_constraintCount;
    int32_t batchCount = 0;
    for (int32_t colour = 0; colour < colourCount; ++colour)
    {
        const int32_t size = colourStarts[colour + 1] - colourStarts[colour];
        batchCount += colour < k_colours ? (size + b2_lanes - 1) / b2_lanes : size;
    }

    const std::size_t poseBytes =
        ((sizeof(b2Float4) + sizeof(float)) * static_cast<std::size_t>(m_rowCount + 1) + 63) & ~static_cast<std::size_t>(63);
    const std::size_t batchBytes =
        (sizeof(b2PositionBatch) * static_cast<std::size_t>(batchCount) + 63) & ~static_cast<std::size_t>(63);
    char* block =
        static_cast<char*>(m_memory->Get(poseBytes + batchBytes + sizeof(int32_t) * static_cast<std::size_t>(n)));
    m_poses = reinterpret_cast<b2Float4*>(block);
    m_rotations = reinterpret_cast<float*>(block + sizeof(b2Float4) * static_cast<std::size_t>(m_rowCount + 1));
    m_positionBatches = reinterpret_cast<b2PositionBatch*>(block + poseBytes);
    m_positionBatchCount = batchCount;
    m_positionSlots = reinterpret_cast<int32_t*>(block + poseBytes + batchBytes);

    // Rows past the bodies' are copies of bodies that do not move (one for each constraint's
    // side); the last row stands in for empty lanes.
    for (int32_t r = 0; r < m_rowCount; ++r)
    {
        const b2Body* b = m_rowBodies[r];
        m_poses[r] = b2Float4{b->m_position.x, b->m_position.y, b->m_R.col1.x, b->m_R.col1.y};
        m_rotations[r] = b->m_rotation;
    }
    m_poses[m_rowCount] = b2Float4{0.0f, 0.0f, 0.0f, 0.0f};
    m_rotations[m_rowCount] = 0.0f;

    std::memset(static_cast<void*>(m_positionBatches), 0, sizeof(b2PositionBatch) * static_cast<std::size_t>(batchCount));
    for (int32_t b = 0; b < batchCount; ++b)
    {
        for (int32_t lane = 0; lane < b2_lanes; ++lane)
        {
            m_positionBatches[b].index1[lane] = m_rowCount;
            m_positionBatches[b].index2[lane] = m_rowCount;
        }
    }

    int32_t batch = 0;
    for (int32_t colour = 0; colour < colourCount; ++colour)
    {
        const int32_t lanes = colour < k_colours ? b2_lanes : 1;
        int32_t lane = 0;
        for (int32_t e = colourStarts[colour]; e < colourStarts[colour + 1]; ++e)
        {
            const int32_t k = order[e];
            const b2ContactConstraint* c = m_constraints + k;
            b2PositionBatch* pb = m_positionBatches + batch;
            m_positionSlots[k] = batch * b2_lanes + lane;
            pb->index1[lane] = c->index1;
            pb->index2[lane] = c->index2;
            pb->present[lane] = -1;
            pb->hasSecondPoint[lane] = c->pointCount > 1 ? -1 : 0;
            pb->moves1[lane] = c->moves1 ? -1 : 0;
            pb->moves2[lane] = c->moves2 ? -1 : 0;
            pb->pointCount = b2Max(pb->pointCount, c->pointCount);
            pb->normalX[lane] = c->normal.x;
            pb->normalY[lane] = c->normal.y;
            pb->invMass1[lane] = c->invMass1;
            pb->invMass2[lane] = c->invMass2;
            pb->invI1[lane] = c->invI1;
            pb->invI2[lane] = c->invI2;
            for (int32_t j = 0; j < c->pointCount; ++j)
            {
                const b2ContactConstraintPoint* cp = c->points + j;
                b2PositionBatchPoint* p = pb->points + j;
                p->anchor1X[lane] = cp->localAnchor1.x;
                p->anchor1Y[lane] = cp->localAnchor1.y;
                p->anchor2X[lane] = cp->localAnchor2.x;
                p->anchor2Y[lane] = cp->localAnchor2.y;
                p->separation[lane] = cp->separation;
                p->normalMass[lane] = cp->normalMass;
                p->impulse[lane] = cp->positionImpulse;
            }
            if (++lane == lanes)
            {
                lane = 0;
                ++batch;
            }
        }
        if (lane != 0)
            ++batch;
    }
    for (int32_t b = 0; b < batchCount; ++b)
    {
        b2PositionBatch* pb = m_positionBatches + b;
        const b2LaneMask all = pb->present & pb->moves1 & pb->moves2;
        pb->full = (all[0] & all[1] & all[2] & all[3]) != 0;
    }
}

float b2ContactSolver::SolvePositionLanes(bool* sawNaN)
{
    b2Lanes minSeparation = b2SplatLanes(0.0f);
    b2LaneMask nan = {0, 0, 0, 0};
    if (b2HasAvx())
        SolveBatchesAvx(m_positionBatches, m_positionBatchCount, m_poses, m_rotations, minSeparation, nan);
    else
        SolveBatches(m_positionBatches, m_positionBatchCount, m_poses, m_rotations, minSeparation, nan);
    *sawNaN = Any(nan);
    float least = 0.0f;
    for (int32_t lane = 0; lane < b2_lanes; ++lane)
        least = b2Min(least, minSeparation[lane]);
    return least;
}

void b2ContactSolver::SavePoses() const
{
    for (int32_t i = 0; i < m_bodyCount; ++i)
    {
        b2Body* b = m_bodies[i];
        if (b->m_invMass == 0.0f && b->m_invI == 0.0f)
            continue;
        const b2Float4 pose = m_poses[i];
        b->m_position.Set(pose[0], pose[1]);
        b->m_rotation = m_rotations[i];
        b->m_R.col1.Set(pose[2], pose[3]);
        b->m_R.col2.Set(-pose[3], pose[2]);
    }
}
