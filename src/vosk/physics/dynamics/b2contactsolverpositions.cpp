// The position sweeps' order and the sweeps in lanes. Constraints take colours in island order:
// each the lowest colour that no earlier constraint on either of its moving bodies has, so a
// colour's constraints share no moving body and may run side by side. A sweep runs the colours
// one after the other (a body that has run out of colours puts its constraint in a last group
// run one at a time in island order). A constraint's colour depends only on those of the
// earlier constraints on its bodies, which come in island order in the solver's wave order as
// well, so the colours are those of the island order.

#include <cfloat>
#include <cstddef>
#include <cstring>
#include <xmmintrin.h>

#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2contactlanes.h"
#include "vosk/physics/dynamics/b2contactsolver.h"
#include "vosk/physics/dynamics/b2jointlanes.h"
#include "vosk/physics/dynamics/b2solverscratch.h"
#include "vosk/physics/dynamics/joints/b2distancejoint.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

namespace {

const int32_t k_colours = 64;
// Islands of at most this many constraints (and no lanes) order them one by one.
const int32_t k_insertedConstraints = 16;

// Lanes of a width: four (the plain build) or eight (where the processor has AVX2).
template <int32_t N>
struct Lanes;
template <>
struct Lanes<4>
{
    typedef float F __attribute__((vector_size(16)));
    typedef int32_t M __attribute__((vector_size(16)));
};
template <>
struct Lanes<8>
{
    typedef float F __attribute__((vector_size(32)));
    typedef int32_t M __attribute__((vector_size(32)));
};

// What a position sweep uses of N constraints of one colour side by side, one to a lane (lanes
// without a constraint, or without a second point, change nothing).
template <int32_t N>
struct PositionBatch
{
    typedef typename Lanes<N>::F F;
    typedef typename Lanes<N>::M M;
    struct Point
    {
        F anchor1X, anchor1Y, anchor2X, anchor2Y;  // in the bodies' frames
        F separation;                              // the manifold's
        F normalMass;
        F impulse;
        F lastSeparation;
    };
    int32_t index1[N], index2[N];  // pose rows
    M present, hasSecondPoint;
    M moves1, moves2;
    F normalX, normalY;
    F invMass1, invMass2, invI1, invI2;
    Point points[b2_maxManifoldPoints];
    int32_t pointCount;
    bool full;        // every lane has a constraint whose bodies both move
    bool fullSecond;  // and a second point
};

// Vectors of either width go by reference: eight lanes are passed differently with AVX and
// without.
__attribute__((always_inline)) inline bool Any(const Lanes<4>::M& mask)
{
    return _mm_movemask_ps(reinterpret_cast<const __m128&>(mask)) != 0;
}

__attribute__((always_inline)) inline bool Any(const Lanes<8>::M& mask)
{
    const Lanes<4>::M low = __builtin_shufflevector(mask, mask, 0, 1, 2, 3);
    const Lanes<4>::M high = __builtin_shufflevector(mask, mask, 4, 5, 6, 7);
    return Any(low | high);
}

// Poses as lanes: position, the rotation matrix's first column (the second is (-sin, cos)) and
// the rotation.
template <int32_t N>
struct LanePose
{
    typename Lanes<N>::F x, y, cos, sin, rotation;
};

// The matrices of the angles of the lanes in mask, worked out one by one (kept apart so that
// the poses stay in registers).
template <int32_t N>
__attribute__((noinline)) void TurnLarge(LanePose<N>& pose, const typename Lanes<N>::F& rotation,
                                         const typename Lanes<N>::M& mask)
{
    typedef typename Lanes<N>::F F;
    float angles[N], cos[N], sin[N];
    int32_t large[N];
    std::memcpy(angles, &rotation, sizeof(angles));
    std::memcpy(large, &mask, sizeof(large));
    std::memcpy(cos, &pose.cos, sizeof(cos));
    std::memcpy(sin, &pose.sin, sizeof(sin));
    for (int32_t lane = 0; lane < N; ++lane)
    {
        if (!large[lane])
            continue;
        const b2Mat22 R(angles[lane]);
        cos[lane] = R.col1.x;
        sin[lane] = R.col1.y;
    }
    F c, s;
    std::memcpy(&c, cos, sizeof(cos));
    std::memcpy(&s, sin, sizeof(sin));
    pose.cos = c;
    pose.sin = s;
}

// b2Body::Turn lane by lane, for the lanes in apply.
template <int32_t N>
__attribute__((always_inline)) inline void TurnLanes(LanePose<N>& pose, const typename Lanes<N>::F& delta,
                                                     const typename Lanes<N>::M& turns)
{
    typedef typename Lanes<N>::F F;
    typedef typename Lanes<N>::M M;
    const F rotation = pose.rotation + delta;
    // A vector cast keeps the bits.
    const M apply = turns & ((M)rotation != (M)pose.rotation);
    if (!Any(apply))
        return;
    // A scalar beside a vector stands for that value in every lane.
    const M small = (delta < b2Body::k_smallTurn) & (delta > -b2Body::k_smallTurn);
    const F d2 = delta * delta;
    const F s = delta * (1.0f - d2 * (1.0f / 6.0f) * (1.0f - d2 * (1.0f / 20.0f)));
    const F c = 1.0f - d2 * 0.5f * (1.0f - d2 * (1.0f / 12.0f));
    const F cos = c * pose.cos - s * pose.sin;
    const F sin = s * pose.cos + c * pose.sin;
    const M turnSmall = apply & small;
    pose.rotation = apply ? rotation : pose.rotation;
    pose.cos = turnSmall ? cos : pose.cos;
    pose.sin = turnSmall ? sin : pose.sin;
    const M turnLarge = apply & ~small;
    if (Any(turnLarge))
        TurnLarge<N>(pose, rotation, turnLarge);
}

// One point of the lanes in mask, as SolvePositionPoint does it for one constraint. Not Masked,
// every lane has the point and both its bodies move.
template <bool Masked, int32_t N>
__attribute__((always_inline)) inline void SolvePointLanes(const PositionBatch<N>* c,
                                                           typename PositionBatch<N>::Point* p, LanePose<N>& pose1,
                                                           LanePose<N>& pose2, const typename Lanes<N>::M& mask,
                                                           typename Lanes<N>::F& minSeparation,
                                                           typename Lanes<N>::M& sawNaN)
{
    typedef typename Lanes<N>::F F;
    typedef typename Lanes<N>::M M;
    const F r1x = pose1.cos * p->anchor1X + (-pose1.sin) * p->anchor1Y;
    const F r1y = pose1.sin * p->anchor1X + pose1.cos * p->anchor1Y;
    const F r2x = pose2.cos * p->anchor2X + (-pose2.sin) * p->anchor2Y;
    const F r2y = pose2.sin * p->anchor2X + pose2.cos * p->anchor2Y;

    const F dpx = (pose2.x + r2x) - (pose1.x + r1x);
    const F dpy = (pose2.y + r2y) - (pose1.y + r1y);

    // b2Min lane by lane: a tie, and a NaN, answer the second argument.
    const F separation = (dpx * c->normalX + dpy * c->normalY) + p->separation;
    const F lower = minSeparation < separation ? minSeparation : separation;
    if (Masked)
    {
        p->lastSeparation = mask ? separation : p->lastSeparation;
        minSeparation = mask ? lower : minSeparation;
        sawNaN |= mask & (separation != separation);
    }
    else
    {
        p->lastSeparation = separation;
        minSeparation = lower;
        sawNaN |= separation != separation;
    }

    // b2Clamp and b2Max lane by lane.
    const F zero = F{} + 0.0f;
    const F shallow = separation + b2_linearSlop;
    const F upper = shallow < zero ? shallow : zero;
    const F least = F{} - b2_maxLinearCorrection;
    const F C = 0.2f * (least > upper ? least : upper);
    F dImpulse = -p->normalMass * C;
    const F impulse0 = p->impulse;
    const F sum = impulse0 + dImpulse;
    const F impulse = sum > zero ? sum : zero;
    p->impulse = Masked ? (mask ? impulse : impulse0) : impulse;
    dImpulse = impulse - impulse0;
    const M moved = Masked ? mask & ~(dImpulse == zero) : ~(dImpulse == zero);
    if (!Any(moved))
        return;

    const F ix = dImpulse * c->normalX;
    const F iy = dImpulse * c->normalY;
    const M moved1 = Masked ? moved & c->moves1 : moved;
    const M moved2 = Masked ? moved & c->moves2 : moved;
    pose1.x = moved1 ? pose1.x - c->invMass1 * ix : pose1.x;
    pose1.y = moved1 ? pose1.y - c->invMass1 * iy : pose1.y;
    TurnLanes<N>(pose1, -(c->invI1 * (r1x * iy - r1y * ix)), moved1);
    pose2.x = moved2 ? pose2.x + c->invMass2 * ix : pose2.x;
    pose2.y = moved2 ? pose2.y + c->invMass2 * iy : pose2.y;
    TurnLanes<N>(pose2, c->invI2 * (r2x * iy - r2y * ix), moved2);
}

__attribute__((always_inline)) inline void Gather(const b2Float4* poses, const float* rotations, const int32_t* index,
                                                  LanePose<4>& pose)
{
    b2GatherRows(poses, index, pose.x, pose.y, pose.cos, pose.sin);
    pose.rotation = b2Lanes{rotations[index[0]], rotations[index[1]], rotations[index[2]], rotations[index[3]]};
}

__attribute__((always_inline)) inline void Scatter(b2Float4* poses, float* rotations, const int32_t* index,
                                                   const LanePose<4>& pose)
{
    b2ScatterRows(poses, index, pose.x, pose.y, pose.cos, pose.sin);
    for (int32_t lane = 0; lane < 4; ++lane)
        rotations[index[lane]] = pose.rotation[lane];
}

typedef Lanes<8>::F Lanes8;

__attribute__((always_inline)) inline void Join(const b2Lanes& low, const b2Lanes& high, Lanes8& joined)
{
    joined = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

// Four rows become four columns within each half of the registers (and back: the transpose
// is its own inverse).
__attribute__((always_inline)) inline void TransposeHalves(Lanes8& a, Lanes8& b, Lanes8& c, Lanes8& d)
{
    const Lanes8 t0 = __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13);
    const Lanes8 t1 = __builtin_shufflevector(c, d, 0, 8, 1, 9, 4, 12, 5, 13);
    const Lanes8 t2 = __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15);
    const Lanes8 t3 = __builtin_shufflevector(c, d, 2, 10, 3, 11, 6, 14, 7, 15);
    a = __builtin_shufflevector(t0, t1, 0, 1, 8, 9, 4, 5, 12, 13);
    b = __builtin_shufflevector(t0, t1, 2, 3, 10, 11, 6, 7, 14, 15);
    c = __builtin_shufflevector(t2, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    d = __builtin_shufflevector(t2, t3, 2, 3, 10, 11, 6, 7, 14, 15);
}

// Eight rows as columns: rows k and k + 4 share a register, so that one transpose within each
// half of the registers gives the eight lanes in order (fewer shuffles than two four-row
// transposes joined).
__attribute__((always_inline)) inline void Gather(const b2Float4* poses, const float* rotations, const int32_t* index,
                                                  LanePose<8>& pose)
{
    Join(poses[index[0]], poses[index[4]], pose.x);
    Join(poses[index[1]], poses[index[5]], pose.y);
    Join(poses[index[2]], poses[index[6]], pose.cos);
    Join(poses[index[3]], poses[index[7]], pose.sin);
    TransposeHalves(pose.x, pose.y, pose.cos, pose.sin);
    const b2Lanes low = {rotations[index[0]], rotations[index[1]], rotations[index[2]], rotations[index[3]]};
    const b2Lanes high = {rotations[index[4]], rotations[index[5]], rotations[index[6]], rotations[index[7]]};
    Join(low, high, pose.rotation);
}

// Half H of rows that share registers (rows 4 H to 4 H + 3): the poses, then the rotations.
template <int32_t H>
__attribute__((always_inline)) inline void StoreRows(b2Float4* poses, float* rotations, const int32_t* index,
                                                     const Lanes8 (&rows)[4], const Lanes8& rotation)
{
    for (int32_t k = 0; k < 4; ++k)
        poses[index[4 * H + k]] = __builtin_shufflevector(rows[k], rows[k], 4 * H, 4 * H + 1, 4 * H + 2, 4 * H + 3);
    for (int32_t lane = 4 * H; lane < 4 * H + 4; ++lane)
        rotations[index[lane]] = rotation[lane];
}

// The columns back as rows, written in lane order as Scatter of four does: rows k and k + 4
// come out of one register.
__attribute__((always_inline)) inline void Scatter(b2Float4* poses, float* rotations, const int32_t* index,
                                                   const LanePose<8>& pose)
{
    Lanes8 rows[4] = {pose.x, pose.y, pose.cos, pose.sin};
    TransposeHalves(rows[0], rows[1], rows[2], rows[3]);
    StoreRows<0>(poses, rotations, index, rows, pose.rotation);
    StoreRows<1>(poses, rotations, index, rows, pose.rotation);
}

template <int32_t N>
__attribute__((always_inline)) inline void SolveBatch(PositionBatch<N>* c, b2Float4* poses, float* rotations,
                                                      typename Lanes<N>::F& minSeparation,
                                                      typename Lanes<N>::M& sawNaN)
{
    LanePose<N> pose1, pose2;
    Gather(poses, rotations, c->index1, pose1);
    Gather(poses, rotations, c->index2, pose2);

    if (c->full)
        SolvePointLanes<false, N>(c, c->points, pose1, pose2, c->present, minSeparation, sawNaN);
    else
        SolvePointLanes<true, N>(c, c->points, pose1, pose2, c->present, minSeparation, sawNaN);
    if (c->fullSecond)
        SolvePointLanes<false, N>(c, c->points + 1, pose1, pose2, c->hasSecondPoint, minSeparation, sawNaN);
    else if (c->pointCount > 1)
        SolvePointLanes<true, N>(c, c->points + 1, pose1, pose2, c->hasSecondPoint, minSeparation, sawNaN);

    Scatter(poses, rotations, c->index1, pose1);
    Scatter(poses, rotations, c->index2, pose2);
}

// One sweep; answers the least separation and whether some separation was not a number.
template <int32_t N>
__attribute__((always_inline)) inline float SolveBatches(void* batches, int32_t count, b2Float4* poses,
                                                         float* rotations, bool* sawNaN)
{
    typedef typename Lanes<N>::F F;
    typedef typename Lanes<N>::M M;
    F minSeparation = F{} + 0.0f;
    M nan = M{} + 0;
    PositionBatch<N>* c = static_cast<PositionBatch<N>*>(batches);
    for (int32_t b = 0; b < count; ++b)
        SolveBatch<N>(c + b, poses, rotations, minSeparation, nan);
    *sawNaN = Any(nan);
    float least = 0.0f;
    for (int32_t lane = 0; lane < N; ++lane)
        least = b2Min(least, minSeparation[lane]);
    return least;
}

float SolveBatchesPlain(void* batches, int32_t count, b2Float4* poses, float* rotations, bool* sawNaN)
{
    return SolveBatches<4>(batches, count, poses, rotations, sawNaN);
}

// Eight lanes in the wider registers: lane for lane the same arithmetic.
__attribute__((target("avx2"))) float SolveBatchesAvx2(void* batches, int32_t count, b2Float4* poses, float* rotations,
                                                      bool* sawNaN)
{
    return SolveBatches<8>(batches, count, poses, rotations, sawNaN);
}

// The points of a batch's constraints (cs, count of them from its first lane on) as position
// sweeps use them, four lanes at a time: lanes without a constraint or a point keep zeros.
template <int32_t N>
__attribute__((always_inline)) inline void FillBatchPoints(PositionBatch<N>* pb, const b2ContactConstraint* const* cs, int32_t count)
{
    for (int32_t first = 0; first < count; first += b2_lanes)
    {
        const b2ContactConstraint* quad[b2_lanes];
        for (int32_t lane = 0; lane < b2_lanes; ++lane)
            quad[lane] = first + lane < count ? cs[first + lane] : nullptr;
        const b2LaneConstraints lc(quad);
        const b2LaneMask pointCount = {quad[0]->pointCount, quad[1] ? quad[1]->pointCount : 0,
                                       quad[2] ? quad[2]->pointCount : 0, quad[3] ? quad[3]->pointCount : 0};
        for (int32_t j = 0; j < pb->pointCount; ++j)
        {
            const b2LaneMask has = pointCount > j;
            const b2LanePoint cp(lc, j);
            typename PositionBatch<N>::Point* p = pb->points + j;
            // The lanes first .. first + 3 of each vector.
            const auto put = [&](typename Lanes<N>::F& lanes, const b2Lanes& value) {
                const b2Lanes kept = b2KeepLanes(has, value);
                std::memcpy(reinterpret_cast<float*>(&lanes) + first, &kept, sizeof(kept));
            };
            put(p->anchor1X, cp.local1x);
            put(p->anchor1Y, cp.local1y);
            put(p->anchor2X, cp.local2x);
            put(p->anchor2Y, cp.local2y);
            put(p->separation, cp.separation);
            put(p->normalMass, cp.normalMass);
        }
    }
}

// Fills the batches: constraints in colour order, up to N of a colour to a batch, those of the
// last group one to a batch; the slot of each constraint (batch x N + lane).
template <int32_t N>
__attribute__((always_inline)) inline void FillBatches(void* memory, int32_t batchCount, const b2ContactConstraint* constraints, const int32_t* order,
                 const int32_t* colourStarts, int32_t colourCount, int32_t emptyRow, int32_t* slots)
{
    // Every batch takes a constraint in its first lane. Empty lanes and second points hold
    // zeros: each batch is cleared as its first lane is filled, while it is still in the cache,
    // and its points are filled once it is full.
    PositionBatch<N>* batches = static_cast<PositionBatch<N>*>(memory);
    int32_t batch = 0;
    const b2ContactConstraint* filled[N];
    for (int32_t colour = 0; colour < colourCount; ++colour)
    {
        const int32_t lanes = colour < k_colours ? N : 1;
        int32_t lane = 0;
        for (int32_t e = colourStarts[colour]; e < colourStarts[colour + 1]; ++e)
        {
            const int32_t k = order[e];
            const b2ContactConstraint* c = constraints + k;
            PositionBatch<N>* pb = batches + batch;
            if (lane == 0)
            {
                std::memset(static_cast<void*>(pb), 0, sizeof(PositionBatch<N>));
                for (int32_t l = 0; l < N; ++l)
                {
                    pb->index1[l] = emptyRow;
                    pb->index2[l] = emptyRow;
                }
            }
            slots[k] = batch * N + lane;
            filled[lane] = c;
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
            if (++lane == lanes)
            {
                FillBatchPoints<N>(pb, filled, lane);
                lane = 0;
                ++batch;
            }
        }
        if (lane != 0)
        {
            FillBatchPoints<N>(batches + batch, filled, lane);
            ++batch;
        }
    }
    for (int32_t b = 0; b < batchCount; ++b)
    {
        PositionBatch<N>* pb = batches + b;
        bool full = true, second = true;
        for (int32_t lane = 0; lane < N; ++lane)
        {
            full = full && pb->present[lane] && pb->moves1[lane] && pb->moves2[lane];
            second = second && pb->hasSecondPoint[lane];
        }
        pb->full = full;
        pb->fullSecond = full && second;
    }
}

void FillBatchesPlain(void* memory, int32_t batchCount, const b2ContactConstraint* constraints, const int32_t* order,
                      const int32_t* colourStarts, int32_t colourCount, int32_t emptyRow, int32_t* slots)
{
    FillBatches<4>(memory, batchCount, constraints, order, colourStarts, colourCount, emptyRow, slots);
}

// Eight lanes: lane for lane the same arithmetic.
__attribute__((target("avx2"))) void FillBatchesAvx2(void* memory, int32_t batchCount,
                                                      const b2ContactConstraint* constraints, const int32_t* order,
                                                      const int32_t* colourStarts, int32_t colourCount,
                                                      int32_t emptyRow, int32_t* slots)
{
    FillBatches<8>(memory, batchCount, constraints, order, colourStarts, colourCount, emptyRow, slots);
}

template <int32_t N>
float LastSeparation(const void* batches, int32_t slot, int32_t point)
{
    return static_cast<const PositionBatch<N>*>(batches)[slot / N].points[point].lastSeparation[slot % N];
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
    // Within a colour (where the order changes nothing) constraints with two points come
    // first, and of each those with both bodies moving, so that lanes mostly hold alike ones;
    // the last group keeps island order.
    const int32_t kinds = 4;
    int32_t* groups = b2AllocateScratch<int32_t>(m_allocator, n);
    int32_t colourCount = 0;
    for (int32_t k = 0; k < n; ++k)
    {
        const b2ContactConstraint& c = m_constraints[k];
        const bool side1 = c.index1 < m_bodyCount, side2 = c.index2 < m_bodyCount;
        const uint64_t taken = (side1 ? used[c.index1] : 0) | (side2 ? used[c.index2] : 0);
        int32_t colour = k_colours;
        int32_t kind = 0;
        if (taken != ~uint64_t(0))
        {
            colour = __builtin_ctzll(~taken);
            if (side1)
                used[c.index1] |= uint64_t(1) << colour;
            if (side2)
                used[c.index2] |= uint64_t(1) << colour;
            kind = (c.pointCount > 1 ? 0 : 2) + (c.moves1 && c.moves2 ? 0 : 1);
        }
        groups[k] = colour * kinds + kind;
        colourCount = b2Max(colourCount, colour + 1);
    }
    const int32_t groupCount = (k_colours + 1) * kinds;
    const bool lanes = m_memory && n >= 2 * b2_lanes;
    if (!lanes && n <= k_insertedConstraints)
    {
        // Few constraints: placed by group one by one (stable, as the counting below is),
        // cheaper than walking every group.
        for (int32_t k = 0; k < n; ++k)
        {
            int32_t at = k;
            while (at > 0 && groups[m_positionOrder[at - 1]] > groups[k])
            {
                m_positionOrder[at] = m_positionOrder[at - 1];
                --at;
            }
            m_positionOrder[at] = k;
        }
        m_allocator->Free(groups);
        m_allocator->Free(used);
        return;
    }
    int32_t groupStarts[groupCount + 1] = {};
    for (int32_t k = 0; k < n; ++k)
        ++groupStarts[groups[k] + 1];
    for (int32_t g = 0; g < groupCount; ++g)
        groupStarts[g + 1] += groupStarts[g];
    int32_t starts[k_colours + 2];
    for (int32_t colour = 0; colour <= k_colours + 1; ++colour)
        starts[colour] = groupStarts[b2Min(colour * kinds, groupCount)];
    int32_t* next = b2AllocateScratch<int32_t>(m_allocator, groupCount);
    for (int32_t g = 0; g < groupCount; ++g)
        next[g] = groupStarts[g];
    for (int32_t k = 0; k < n; ++k)
        m_positionOrder[next[groups[k]]++] = k;
    m_allocator->Free(next);
    m_allocator->Free(groups);
    m_allocator->Free(used);

    if (lanes)
        PlanPositionLanes(m_positionOrder, starts, colourCount);
}

// Batches of up to eight constraints of one colour where the processor has AVX2, else four.
void b2ContactSolver::PlanPositionLanes(const int32_t* order, const int32_t* colourStarts, int32_t colourCount)
{
    const int32_t n = m_constraintCount;
    const int32_t lanes = b2HasAvx2() ? 8 : 4;
    int32_t batchCount = 0;
    for (int32_t colour = 0; colour < colourCount; ++colour)
    {
        const int32_t size = colourStarts[colour + 1] - colourStarts[colour];
        batchCount += colour < k_colours ? (size + lanes - 1) / lanes : size;
    }

    const std::size_t poseBytes =
        ((sizeof(b2Float4) + sizeof(float)) * static_cast<std::size_t>(m_rowCount + 1) + 63) & ~static_cast<std::size_t>(63);
    const std::size_t batchSize = lanes == 8 ? sizeof(PositionBatch<8>) : sizeof(PositionBatch<4>);
    const std::size_t batchBytes =
        (batchSize * static_cast<std::size_t>(batchCount) + 63) & ~static_cast<std::size_t>(63);
    char* block =
        static_cast<char*>(m_memory->Get(poseBytes + batchBytes + sizeof(int32_t) * static_cast<std::size_t>(n)));
    m_poses = reinterpret_cast<b2Float4*>(block);
    m_rotations = reinterpret_cast<float*>(block + sizeof(b2Float4) * static_cast<std::size_t>(m_rowCount + 1));
    m_positionBatches = block + poseBytes;
    m_positionBatchCount = batchCount;
    m_positionLanes = lanes;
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

    if (lanes == 8)
        FillBatchesAvx2(m_positionBatches, batchCount, m_constraints, order, colourStarts, colourCount, m_rowCount,
                        m_positionSlots);
    else
        FillBatchesPlain(m_positionBatches, batchCount, m_constraints, order, colourStarts, colourCount, m_rowCount,
                         m_positionSlots);
}

float b2ContactSolver::SolvePositionLanes(bool* sawNaN)
{
    if (m_positionLanes == 8)
        return SolveBatchesAvx2(m_positionBatches, m_positionBatchCount, m_poses, m_rotations, sawNaN);
    return SolveBatchesPlain(m_positionBatches, m_positionBatchCount, m_poses, m_rotations, sawNaN);
}

float b2ContactSolver::LaneSeparation(int32_t k, int32_t point) const
{
    return m_positionLanes == 8 ? LastSeparation<8>(m_positionBatches, m_positionSlots[k], point)
                                : LastSeparation<4>(m_positionBatches, m_positionSlots[k], point);
}


namespace {

// Four pins, or four distance joints, side by side, one to a lane, each between two bodies of
// which at least one moves; pins without a working limit (lanes without a joint change
// nothing). A side on a body that does not move has a row of its own (a copy of the body's
// pose), which its lane reads and never changes, as the contacts' lanes leave such a body.
struct PinBatch
{
    int32_t index1[b2_lanes], index2[b2_lanes];  // pose rows read
    int32_t write1[b2_lanes], write2[b2_lanes];  // pose rows written (the same but pipelined)
    int32_t joint[b2_lanes];                     // -1: no joint
    b2LaneMask present;
    b2LaneMask moves1, moves2;  // the lanes whose first (second) body moves
    b2Lanes anchor1X, anchor1Y, anchor2X, anchor2Y;  // in the bodies' frames
    b2Lanes invMass1, invMass2, invI1, invI2;
    b2Lanes length, axialMass;  // distance joints: the length kept, the mass along the joint
    bool distance;              // a batch of distance joints
};

// Whether a joint's position correction runs in lanes: a pin that only pins (a limit at work
// keeps an impulse of its own and turns the bodies again) between two bodies of which at least
// one moves.
bool PinInLanes(const b2Joint* joint, int32_t row1, int32_t row2, int32_t bodyCount)
{
    if (joint->m_type != e_revoluteJoint || (row1 >= bodyCount && row2 >= bodyCount) || row1 == row2)
        return false;
    const b2RevoluteJoint* pin = static_cast<const b2RevoluteJoint*>(joint);
    return !pin->m_broken && !(pin->m_enableLimit && pin->m_limitState != e_inactiveLimit);
}

// b2RevoluteJoint::SolvePositionConstraints for the pins of a batch, lane by lane the same
// arithmetic; the anchors' distances before the correction go to separation. Answers the lanes
// within tolerance.
__attribute__((always_inline)) inline b2LaneMask SolvePins(const PinBatch* c, b2Float4* poses, float* rotations,
                                                           b2Lanes& separation)
{
    LanePose<4> pose1, pose2;
    Gather(poses, rotations, c->index1, pose1);
    Gather(poses, rotations, c->index2, pose2);

    const b2Lanes r1x = pose1.cos * c->anchor1X + (-pose1.sin) * c->anchor1Y;
    const b2Lanes r1y = pose1.sin * c->anchor1X + pose1.cos * c->anchor1Y;
    const b2Lanes r2x = pose2.cos * c->anchor2X + (-pose2.sin) * c->anchor2Y;
    const b2Lanes r2y = pose2.sin * c->anchor2X + pose2.cos * c->anchor2Y;
    const b2Lanes cx = (pose2.x + r2x) - (pose1.x + r1x);
    const b2Lanes cy = (pose2.y + r2y) - (pose1.y + r1y);
    separation = _mm_sqrt_ps(cx * cx + cy * cy);

    // b2PointMassMatrix: (K1 + K2) + K3, column by column.
    const b2Lanes i1 = c->invI1, i2 = c->invI2;
    const b2Lanes mass = c->invMass1 + c->invMass2;
    const b2Lanes zero = b2SplatLanes(0.0f);
    const b2Lanes k11 = (mass + i1 * r1y * r1y) + i2 * r2y * r2y;
    const b2Lanes k12 = (zero + -i1 * r1x * r1y) + -i2 * r2x * r2y;
    const b2Lanes k21 = (zero + -i1 * r1x * r1y) + -i2 * r2x * r2y;
    const b2Lanes k22 = (mass + i1 * r1x * r1x) + i2 * r2x * r2x;

    // b2Mat22::Solve of -C.
    const b2Lanes bx = -cx, by = -cy;
    b2Lanes det = k11 * k22 - k12 * k21;
    det = 1.0f / det;
    const b2Lanes ix = det * (k22 * bx - k12 * by);
    const b2Lanes iy = det * (k11 * by - k21 * bx);

    const b2LaneMask present = c->present;
    const b2LaneMask moved1 = present & c->moves1, moved2 = present & c->moves2;
    pose1.x = moved1 ? pose1.x - c->invMass1 * ix : pose1.x;
    pose1.y = moved1 ? pose1.y - c->invMass1 * iy : pose1.y;
    TurnLanes<4>(pose1, -(i1 * (r1x * iy - r1y * ix)), moved1);
    pose2.x = moved2 ? pose2.x + c->invMass2 * ix : pose2.x;
    pose2.y = moved2 ? pose2.y + c->invMass2 * iy : pose2.y;
    TurnLanes<4>(pose2, i2 * (r2x * iy - r2y * ix), moved2);

    Scatter(poses, rotations, c->write1, pose1);
    Scatter(poses, rotations, c->write2, pose2);
    return present & (separation <= b2_linearSlop);
}

// Whether a distance joint's position correction runs in lanes: between two bodies of which
// at least one moves.
bool DistanceInLanes(const b2Joint* joint, int32_t row1, int32_t row2, int32_t bodyCount)
{
    return joint->m_type == e_distanceJoint && (row1 < bodyCount || row2 < bodyCount) && row1 != row2;
}

// The waves of count items taken in order, each on two rows (those from bodyCount on belong to
// bodies that do not move, each to one item): an item's wave comes after those of the earlier
// items on either moving row, so that a wave's items share no moving body and every body meets
// its items in order. rowsOf (e, &row1, &row2) gives an item's rows; latest holds a place for
// each moving row. Answers the number of waves.
template <class RowsOf>
int32_t NumberWaves(int32_t count, int32_t bodyCount, RowsOf rowsOf, int32_t* latest, int32_t* wave)
{
    for (int32_t i = 0; i < bodyCount; ++i)
        latest[i] = -1;
    int32_t waveCount = 0;
    for (int32_t e = 0; e < count; ++e)
    {
        int32_t row1, row2;
        rowsOf(e, &row1, &row2);
        const int32_t before1 = row1 < bodyCount ? latest[row1] : -1;
        const int32_t before2 = row2 < bodyCount ? latest[row2] : -1;
        wave[e] = b2Max(before1, before2) + 1;
        if (row1 < bodyCount)
            latest[row1] = wave[e];
        if (row2 < bodyCount)
            latest[row2] = wave[e];
        waveCount = b2Max(waveCount, wave[e] + 1);
    }
    return waveCount;
}

// The items wave by wave, in order within each (byWave), and where each wave begins (starts,
// waveCount + 1 places).
void SortByWaves(int32_t count, const int32_t* wave, int32_t waveCount, int32_t* starts, int32_t* byWave)
{
    for (int32_t w = 0; w <= waveCount; ++w)
        starts[w] = 0;
    for (int32_t e = 0; e < count; ++e)
        ++starts[wave[e] + 1];
    for (int32_t w = 0; w < waveCount; ++w)
        starts[w + 1] += starts[w];
    for (int32_t e = 0; e < count; ++e)
        byWave[starts[wave[e]]++] = e;
    for (int32_t w = waveCount; w > 0; --w)
        starts[w] = starts[w - 1];
    starts[0] = 0;
}

// An empty batch (rows emptyRow, read and written); distance: of distance joints.
void ClearPinBatch(PinBatch* pb, int32_t emptyRow, bool distance)
{
    b2ClearJointBatch(pb, emptyRow, distance);
    for (int32_t k = 0; k < b2_lanes; ++k)
    {
        pb->write1[k] = emptyRow;
        pb->write2[k] = emptyRow;
    }
}

// A pin's or a distance joint's own numbers, as a lane of a batch of its kind holds them.
struct JointLane
{
    int32_t moves1, moves2;  // -1: the body moves
    float anchor1X, anchor1Y, anchor2X, anchor2Y;
    float invMass1, invMass2, invI1, invI2;
    float length, axialMass;  // distance joints
};

JointLane MakeJointLane(const b2Joint* joint, bool moves1, bool moves2)
{
    JointLane l;
    l.moves1 = moves1 ? -1 : 0;
    l.moves2 = moves2 ? -1 : 0;
    l.invMass1 = joint->m_body1->m_invMass;
    l.invMass2 = joint->m_body2->m_invMass;
    l.invI1 = joint->m_body1->m_invI;
    l.invI2 = joint->m_body2->m_invI;
    l.length = 0.0f;
    l.axialMass = 0.0f;
    b2Vec2 anchor1, anchor2;
    if (joint->m_type == e_distanceJoint)
    {
        const b2DistanceJoint* tie = static_cast<const b2DistanceJoint*>(joint);
        anchor1 = tie->m_localAnchor1;
        anchor2 = tie->m_localAnchor2;
        l.length = tie->m_length;
        l.axialMass = tie->m_mass;
    }
    else
    {
        const b2RevoluteJoint* pin = static_cast<const b2RevoluteJoint*>(joint);
        anchor1 = pin->m_localAnchor1;
        anchor2 = pin->m_localAnchor2;
    }
    l.anchor1X = anchor1.x;
    l.anchor1Y = anchor1.y;
    l.anchor2X = anchor2.x;
    l.anchor2Y = anchor2.y;
    return l;
}

void PutJointLane(PinBatch* pb, int32_t lane, const JointLane& l)
{
    pb->moves1[lane] = l.moves1;
    pb->moves2[lane] = l.moves2;
    pb->anchor1X[lane] = l.anchor1X;
    pb->anchor1Y[lane] = l.anchor1Y;
    pb->anchor2X[lane] = l.anchor2X;
    pb->anchor2Y[lane] = l.anchor2Y;
    pb->invMass1[lane] = l.invMass1;
    pb->invMass2[lane] = l.invMass2;
    pb->invI1[lane] = l.invI1;
    pb->invI2[lane] = l.invI2;
    pb->length[lane] = l.length;
    pb->axialMass[lane] = l.axialMass;
}

// b2DistanceJoint::SolvePositionConstraints for the distance joints of a batch, lane by lane the
// same arithmetic. Answers the lanes within tolerance.
__attribute__((always_inline)) inline b2LaneMask SolveDistances(const PinBatch* c, b2Float4* poses, float* rotations)
{
    LanePose<4> pose1, pose2;
    Gather(poses, rotations, c->index1, pose1);
    Gather(poses, rotations, c->index2, pose2);

    const b2Lanes r1x = pose1.cos * c->anchor1X + (-pose1.sin) * c->anchor1Y;
    const b2Lanes r1y = pose1.sin * c->anchor1X + pose1.cos * c->anchor1Y;
    const b2Lanes r2x = pose2.cos * c->anchor2X + (-pose2.sin) * c->anchor2Y;
    const b2Lanes r2y = pose2.sin * c->anchor2X + pose2.cos * c->anchor2Y;
    const b2Lanes dx = ((pose2.x + r2x) - pose1.x) - r1x;
    const b2Lanes dy = ((pose2.y + r2y) - pose1.y) - r1y;
    const b2Lanes length = _mm_sqrt_ps(dx * dx + dy * dy);
    const b2Lanes zero = b2SplatLanes(0.0f);
    const b2LaneMask along = length >= FLT_EPSILON;
    const b2Lanes inverse = 1.0f / length;
    const b2Lanes ux = along ? inverse * dx : zero;
    const b2Lanes uy = along ? inverse * dy : zero;

    // b2Clamp: the larger of the lower bound and the smaller of the error and the upper bound.
    const b2Lanes error = length - c->length;
    const b2Lanes upper = b2SplatLanes(b2_maxLinearCorrection), lower = b2SplatLanes(-b2_maxLinearCorrection);
    const b2Lanes below = error < upper ? error : upper;
    const b2Lanes C = lower > below ? lower : below;
    const b2Lanes impulse = -c->axialMass * C;
    const b2Lanes px = impulse * ux, py = impulse * uy;

    const b2LaneMask present = c->present;
    const b2LaneMask moved1 = present & c->moves1, moved2 = present & c->moves2;
    pose1.x = moved1 ? pose1.x - c->invMass1 * px : pose1.x;
    pose1.y = moved1 ? pose1.y - c->invMass1 * py : pose1.y;
    TurnLanes<4>(pose1, -(c->invI1 * (r1x * py - r1y * px)), moved1);
    pose2.x = moved2 ? pose2.x + c->invMass2 * px : pose2.x;
    pose2.y = moved2 ? pose2.y + c->invMass2 * py : pose2.y;
    TurnLanes<4>(pose2, c->invI2 * (r2x * py - r2y * px), moved2);

    Scatter(poses, rotations, c->write1, pose1);
    Scatter(poses, rotations, c->write2, pose2);
    const b2Lanes size = C < zero ? -C : C;  // b2Abs
    return present & (size < b2_linearSlop);
}

b2LaneMask SolvePinsPlain(const PinBatch* c, b2Float4* poses, float* rotations, b2Lanes& separation)
{
    if (c->distance)
        return SolveDistances(c, poses, rotations);
    return SolvePins(c, poses, rotations, separation);
}

// The same arithmetic in fewer instructions, where the processor has them.
__attribute__((target("avx"))) b2LaneMask SolvePinsAvx(const PinBatch* c, b2Float4* poses, float* rotations,
                                                        b2Lanes& separation)
{
    if (c->distance)
        return SolveDistances(c, poses, rotations);
    return SolvePins(c, poses, rotations, separation);
}

}  // namespace

void b2ContactSolver::SavePose(int32_t i) const
{
    b2Body* b = m_bodies[i];
    if (b->m_invMass == 0.0f && b->m_invI == 0.0f)
        return;
    const b2Float4 pose = m_poses[i];
    b->m_position.Set(pose[0], pose[1]);
    // A changed angle has had its matrix turned (or set from it); one turned back to the
    // same angle may have a matrix a rounding away from its own, as one at a time.
    const float cosSin[2] = {pose[2], pose[3]};
    if (std::memcmp(&b->m_rotation, m_rotations + i, sizeof(float)) != 0 ||
        std::memcmp(&b->m_R.col1, cosSin, sizeof(cosSin)) != 0)
    {
        b->m_rotation = m_rotations[i];
        b->m_R.col1.Set(pose[2], pose[3]);
        b->m_R.col2.Set(-pose[3], pose[2]);
        b->m_flags |= b2Body::e_turnedFlag;
    }
}

void b2ContactSolver::LoadPose(int32_t i)
{
    const b2Body* b = m_bodies[i];
    m_poses[i] = b2Float4{b->m_position.x, b->m_position.y, b->m_R.col1.x, b->m_R.col1.y};
    m_rotations[i] = b->m_rotation;
}

void b2ContactSolver::SavePoses() const
{
    for (int32_t i = 0; i < m_bodyCount; ++i)
        SavePose(i);
}

int32_t b2ContactSolver::PlanJointWaves(int32_t* schedule, void* pinBatches) const
{
    const int32_t jointCount = m_jointCount;
    int32_t* wave = b2AllocateScratch<int32_t>(m_allocator, jointCount);
    int32_t* latest = b2AllocateScratch<int32_t>(m_allocator, m_bodyCount);
    auto rowsOf = [&](int32_t j, int32_t* row1, int32_t* row2) {
        *row1 = m_jointRows[2 * j];
        *row2 = m_jointRows[2 * j + 1];
    };
    const int32_t waveCount = NumberWaves(jointCount, m_bodyCount, rowsOf, latest, wave);

    // Wave by wave (island order within each): the pins four to a batch, then the joints one
    // at a time.
    int32_t* starts = b2AllocateScratch<int32_t>(m_allocator, waveCount + 1);
    int32_t* byWave = latest;  // no longer needed; at least as long as the joints' list is not
    if (m_bodyCount < jointCount)
        byWave = b2AllocateScratch<int32_t>(m_allocator, jointCount);
    SortByWaves(jointCount, wave, waveCount, starts, byWave);

    PinBatch* batches = static_cast<PinBatch*>(pinBatches);
    const int32_t emptyRow = m_rowCount;
    int32_t entries = 0, batchCount = 0;
    auto jointOf = [&](int32_t e) { return byWave[e]; };
    auto pinTakes = [&](int32_t j, int32_t row1, int32_t row2) {
        return PinInLanes(m_joints[j], row1, row2, m_bodyCount);
    };
    auto distanceTakes = [&](int32_t j, int32_t row1, int32_t row2) {
        return DistanceInLanes(m_joints[j], row1, row2, m_bodyCount);
    };
    // A new batch takes the next place in the schedule.
    auto opener = [&](bool distance) {
        return [&, distance](int32_t) {
            PinBatch* pb = batches + batchCount;
            ClearPinBatch(pb, emptyRow, distance);
            schedule[entries++] = batchCount++;
            return pb;
        };
    };
    auto fill = [&](PinBatch* pb, int32_t lane, int32_t, int32_t j) {
        const int32_t row1 = m_jointRows[2 * j], row2 = m_jointRows[2 * j + 1];
        PutJointLane(pb, lane, MakeJointLane(m_joints[j], row1 < m_bodyCount, row2 < m_bodyCount));
        pb->write1[lane] = row1;
        pb->write2[lane] = row2;
    };
    for (int32_t w = 0; w < waveCount; ++w)
    {
        b2PackJointLanes<PinBatch>(m_jointRows, starts[w], starts[w + 1], jointOf, pinTakes, opener(false), fill);
        b2PackJointLanes<PinBatch>(m_jointRows, starts[w], starts[w + 1], jointOf, distanceTakes, opener(true), fill);
        for (int32_t e = starts[w]; e < starts[w + 1]; ++e)
        {
            const int32_t j = byWave[e];
            const int32_t row1 = m_jointRows[2 * j], row2 = m_jointRows[2 * j + 1];
            if (!PinInLanes(m_joints[j], row1, row2, m_bodyCount) &&
                !DistanceInLanes(m_joints[j], row1, row2, m_bodyCount))
                schedule[entries++] = -1 - j;
        }
    }

    if (byWave != latest)
        m_allocator->Free(byWave);
    m_allocator->Free(starts);
    m_allocator->Free(latest);
    m_allocator->Free(wave);
    return entries;
}

bool b2ContactSolver::SolveJointWaves(const int32_t* schedule, int32_t entries, void* pinBatches, JointRest* rest,
                                      bool lastIteration)
{
    const PinBatch* batches = static_cast<const PinBatch*>(pinBatches);
    const bool avx = b2HasAvx();
    b2LaneMask okay = {-1, -1, -1, -1};
    bool jointsOkay = true;
    for (int32_t e = 0; e < entries; ++e)
    {
        if (schedule[e] >= 0)
        {
            const PinBatch* c = batches + schedule[e];
            b2Lanes separation;
            const b2LaneMask within = avx ? SolvePinsAvx(c, m_poses, m_rotations, separation)
                                          : SolvePinsPlain(c, m_poses, m_rotations, separation);
            okay &= within | ~c->present;
            if (c->distance)
                continue;  // no break check
            for (int32_t lane = 0; lane < b2_lanes && c->joint[lane] >= 0; ++lane)
            {
                b2RevoluteJoint* pin = static_cast<b2RevoluteJoint*>(m_joints[c->joint[lane]]);
                pin->m_correctedSeparation = separation[lane];
                if (lastIteration)
                    pin->UpdateBreaking();
            }
            continue;
        }
        const int32_t j = -1 - schedule[e];
        const int32_t row1 = m_jointRows[2 * j], row2 = m_jointRows[2 * j + 1];
        if (row1 < m_bodyCount)
            SavePose(row1);
        if (row2 < m_bodyCount)
            SavePose(row2);
        JointRest& r = rest[j];
        b2Joint* joint = m_joints[j];
        if (r.rested && r.Same(joint))
        {
            // Its correction would move nothing again; the poses in the rows are the bodies'.
            jointsOkay = r.okay && jointsOkay;
            if (lastIteration)
                joint->UpdateBreaking();
            continue;
        }
        const bool okay = r.Correct(joint);
        jointsOkay = okay && jointsOkay;
        if (lastIteration)
            joint->UpdateBreaking();
        if (row1 < m_bodyCount)
            LoadPose(row1);
        if (row2 < m_bodyCount)
            LoadPose(row2);
    }
    return jointsOkay && (okay[0] & okay[1] & okay[2] & okay[3]) != 0;
}

int32_t b2ContactSolver::SolvePositionsInLanes(int32_t iterations)
{
    int32_t* schedule = b2AllocateScratch<int32_t>(m_allocator, m_jointCount);
    PinBatch* pinBatches = b2AllocateScratch<PinBatch>(m_allocator, m_jointCount);
    const int32_t entries = PlanJointWaves(schedule, pinBatches);
    JointRest* rest = b2AllocateScratch<JointRest>(m_allocator, m_jointCount);
    for (int32_t j = 0; j < m_jointCount; ++j)
        rest[j].Start(m_joints[j]);

    int32_t iteration = 0;
    for (; iteration < iterations; ++iteration)
    {
        const bool contactsOkay = SweepPositions();
        const bool jointsOkay = SolveJointWaves(schedule, entries, pinBatches, rest, iteration == iterations - 1);
        if (contactsOkay && jointsOkay)
            break;
    }

    m_allocator->Free(rest);
    m_allocator->Free(pinBatches);
    m_allocator->Free(schedule);
    SavePoses();
    return iteration;
}

namespace {

// Iterations a pipelined position pass keeps in flight (a power of two).
const int32_t k_pipelineShift = 2;
const int32_t k_pipelinedIterations = 1 << k_pipelineShift;
// Fewer joints in lanes go one at a time: too few to fill lanes.
const int32_t k_pipelinedJoints = b2_lanes;
// Running ahead pays where the passes take many iterations: an island whose latest pass ended
// sooner runs its next one iteration after iteration.
const int32_t k_pipelinedFrom = 2 * k_pipelinedIterations;

bool JointInLanes(const b2Joint* joint, int32_t row1, int32_t row2, int32_t bodyCount)
{
    return PinInLanes(joint, row1, row2, bodyCount) || DistanceInLanes(joint, row1, row2, bodyCount);
}

// What a pipelined pass keeps of an island from one step to the next (in a block of the plan
// cache): the joints at work in island order, their lanes' numbers, and the batches of a block
// of iterations, wave by wave. A block's items are (iteration r, joint at work a); each has a
// slot (batch x lanes + lane).
struct Pipeline
{
    int32_t* active;  // how many joints are at work
    int32_t* batchCount;
    int32_t* completeAfter;  // the last batch of each iteration
    int32_t* working;        // each one's place in the island
    JointLane* lanes;
    int32_t* slots;          // by item: r x active + a
    int32_t* laneIteration;  // by slot
    PinBatch* batches;

    // The layout of a block (none: only its size).
    static std::size_t Lay(char* block, int32_t active, Pipeline* pipeline)
    {
        const int32_t items = k_pipelinedIterations * active;
        std::size_t size = 0;
        auto take = [&](std::size_t bytes) {
            char* at = block ? block + size : nullptr;
            size += (bytes + 63) & ~static_cast<std::size_t>(63);
            return at;
        };
        char* counts = take(sizeof(int32_t) * (2 + k_pipelinedIterations));
        char* working = take(sizeof(int32_t) * static_cast<std::size_t>(active));
        char* lanes = take(sizeof(JointLane) * static_cast<std::size_t>(active));
        char* slots = take(sizeof(int32_t) * static_cast<std::size_t>(items));
        char* laneIteration = take(sizeof(int32_t) * b2_lanes * static_cast<std::size_t>(items));
        char* batches = take(sizeof(PinBatch) * static_cast<std::size_t>(items));
        if (pipeline)
        {
            pipeline->active = reinterpret_cast<int32_t*>(counts);
            pipeline->batchCount = pipeline->active + 1;
            pipeline->completeAfter = pipeline->active + 2;
            pipeline->working = reinterpret_cast<int32_t*>(working);
            pipeline->lanes = reinterpret_cast<JointLane*>(lanes);
            pipeline->slots = reinterpret_cast<int32_t*>(slots);
            pipeline->laneIteration = reinterpret_cast<int32_t*>(laneIteration);
            pipeline->batches = reinterpret_cast<PinBatch*>(batches);
        }
        return size;
    }
};

}  // namespace

int32_t b2ContactSolver::SolveJointsPipelined(int32_t iterations)
{
    // Only joints run here, each reading and writing its two bodies' poses alone: every
    // iteration meets them in island order. A joint's correction in one iteration may then run
    // as soon as the earlier corrections on its bodies (in that iteration and the one before)
    // have: within a block of iterations, those of later iterations run beside those of
    // earlier ones, in lanes. Each iteration writes poses of its own (a version of the rows),
    // reading a body's latest: when an iteration finds every joint within tolerance, the
    // versions it wrote are the result and the later ones, run ahead, are dropped.
    if (m_constraintCount != 0 || !m_memory || m_jointCount < k_pipelinedJoints || iterations < 2 ||
        m_joints[0]->m_positionIterations < k_pipelinedFrom)
        return -1;
    const int32_t jointCount = m_jointCount, bodyCount = m_bodyCount;

    // The key of the island's plan: its counts, then each joint (its address, its rows and
    // whether it works in lanes as a pin or a distance joint, or is a broken pin).
    const int32_t keyCount = 3 + 5 * jointCount;
    int32_t* key = b2AllocateScratch<int32_t>(m_allocator, keyCount);
    key[0] = jointCount;
    key[1] = bodyCount;
    key[2] = m_rowCount;
    int32_t active = 0;
    for (int32_t j = 0; j < jointCount; ++j)
    {
        const b2Joint* joint = m_joints[j];
        const int32_t row1 = m_jointRows[2 * j], row2 = m_jointRows[2 * j + 1];
        int32_t* entry = key + 3 + 5 * j;
        std::memcpy(entry, &joint, sizeof(joint));
        entry[2] = row1;
        entry[3] = row2;
        entry[4] = 0;  // a broken pin does nothing
        if (JointInLanes(joint, row1, row2, bodyCount))
        {
            entry[4] = joint->m_type;
            ++active;
        }
        else if (!(joint->m_type == e_revoluteJoint && static_cast<const b2RevoluteJoint*>(joint)->m_broken))
        {
            active = -1;  // other joints work on the bodies
            break;
        }
    }
    int32_t found = -1;
    if (active >= k_pipelinedJoints)
    {
        // An island met for the first time has its plan made and kept.
        Pipeline plan;
        char* kept = static_cast<char*>(m_memory->Plans().Find(key, keyCount));
        const bool made = kept == nullptr;
        if (made)
            kept = static_cast<char*>(m_memory->Plans().Add(key, keyCount, Pipeline::Lay(nullptr, active, nullptr)));
        if (kept)
        {
            Pipeline::Lay(kept, active, &plan);
            if (made)
                PlanPipeline(&plan, active);
            found = RunPipeline(iterations, &plan, !made);
        }
    }
    m_allocator->Free(key);
    return found;
}

int32_t b2ContactSolver::RunPipeline(int32_t iterations, void* pipeline, bool kept)
{
    const int32_t W = k_pipelinedIterations;
    const int32_t jointCount = m_jointCount, bodyCount = m_bodyCount;
    Pipeline& plan = *static_cast<Pipeline*>(pipeline);
    const int32_t active = *plan.active;
    if (kept)
    {
        // The lanes take the joints' numbers of this step where they changed (a distance
        // joint's mass along it changes every step).
        for (int32_t a = 0; a < active; ++a)
        {
            const int32_t j = plan.working[a];
            const JointLane lane =
                MakeJointLane(m_joints[j], m_jointRows[2 * j] < bodyCount, m_jointRows[2 * j + 1] < bodyCount);
            if (std::memcmp(&lane, plan.lanes + a, sizeof(lane)) == 0)
                continue;
            plan.lanes[a] = lane;
            for (int32_t r = 0; r < W; ++r)
            {
                const int32_t slot = plan.slots[r * active + a];
                PutJointLane(plan.batches + slot / b2_lanes, slot % b2_lanes, lane);
            }
        }
    }
    const int32_t batchCount = *plan.batchCount;
    const PinBatch* batches = plan.batches;

    // Each step: the rows of every version and the distances the batches found.
    const int32_t stride = m_rowCount + 1;  // the last row stands in for empty lanes
    const int32_t blocks = (iterations + W - 1) / W;
    const std::size_t versions = static_cast<std::size_t>(blocks * W + 1);
    const std::size_t rows = versions * static_cast<std::size_t>(stride);
    const std::size_t poseBytes = (sizeof(b2Float4) * rows + 63) & ~static_cast<std::size_t>(63);
    const std::size_t rotationBytes = (sizeof(float) * rows + 63) & ~static_cast<std::size_t>(63);
    char* block = static_cast<char*>(
        m_memory->Get(poseBytes + rotationBytes + sizeof(b2Lanes) * static_cast<std::size_t>(batchCount)));
    b2Float4* poses = reinterpret_cast<b2Float4*>(block);
    float* rotations = reinterpret_cast<float*>(block + poseBytes);
    b2Lanes* separations = reinterpret_cast<b2Lanes*>(block + poseBytes + rotationBytes);

    // Version 0: the poses at the start; the empty lanes' row in every version.
    for (int32_t r = 0; r < m_rowCount; ++r)
    {
        const b2Body* b = m_rowBodies[r];
        poses[r] = b2Float4{b->m_position.x, b->m_position.y, b->m_R.col1.x, b->m_R.col1.y};
        rotations[r] = b->m_rotation;
    }
    for (std::size_t v = 0; v < versions; ++v)
    {
        poses[v * static_cast<std::size_t>(stride) + static_cast<std::size_t>(m_rowCount)] = b2Float4{};
        rotations[v * static_cast<std::size_t>(stride) + static_cast<std::size_t>(m_rowCount)] = 0.0f;
    }

    const bool avx = b2HasAvx();
    int32_t found = -1;  // the iteration that found every joint within tolerance
    for (int32_t begin = 0; begin < iterations && found < 0; begin += W)
    {
        b2Float4* blockPoses = poses + static_cast<std::size_t>(begin) * static_cast<std::size_t>(stride);
        float* blockRotations = rotations + static_cast<std::size_t>(begin) * static_cast<std::size_t>(stride);
        bool outside[k_pipelinedIterations] = {};
        const int32_t last = b2Min(W, iterations - begin);  // the block's iterations that count
        int32_t next = 0;  // the first of them not yet complete
        for (int32_t b = 0; b < batchCount && next < last && found < 0; ++b)
        {
            const PinBatch* c = batches + b;
            const b2LaneMask within = avx ? SolvePinsAvx(c, blockPoses, blockRotations, separations[b])
                                          : SolvePinsPlain(c, blockPoses, blockRotations, separations[b]);
            const b2LaneMask out = c->present & ~within;
            for (int32_t bits = _mm_movemask_ps(reinterpret_cast<const __m128&>(out)); bits != 0; bits &= bits - 1)
                outside[plan.laneIteration[b2_lanes * b + __builtin_ctz(static_cast<unsigned>(bits))]] = true;
            for (; next < last && plan.completeAfter[next] == b; ++next)
            {
                if (!outside[next])
                {
                    found = begin + next;
                    break;
                }
            }
        }
    }

    // The result: the poses the iteration that ended the pass wrote, its pins' distances, and
    // (in the last allowed iteration) the break checks.
    const int32_t end = found >= 0 ? found : iterations - 1;
    for (int32_t a = 0; a < active; ++a)
    {
        b2Joint* joint = m_joints[plan.working[a]];
        const int32_t slot = plan.slots[(end & (W - 1)) * active + a];
        if (joint->m_type == e_revoluteJoint)
            static_cast<b2RevoluteJoint*>(joint)->m_correctedSeparation = separations[slot / b2_lanes][slot % b2_lanes];
    }
    if (end == iterations - 1)
    {
        for (int32_t j = 0; j < jointCount; ++j)
            m_joints[j]->UpdateBreaking();
    }
    m_poses = poses + static_cast<std::size_t>(end + 1) * static_cast<std::size_t>(stride);
    m_rotations = rotations + static_cast<std::size_t>(end + 1) * static_cast<std::size_t>(stride);
    for (int32_t a = 0; a < active; ++a)
    {
        const int32_t row1 = m_jointRows[2 * plan.working[a]], row2 = m_jointRows[2 * plan.working[a] + 1];
        if (row1 < bodyCount)
            SavePose(row1);
        if (row2 < bodyCount)
            SavePose(row2);
    }
    m_poses = nullptr;
    m_rotations = nullptr;
    m_jointsPipelined = true;
    return found >= 0 ? found : iterations;
}

void b2ContactSolver::PlanPipeline(void* pipeline, int32_t active) const
{
    Pipeline& plan = *static_cast<Pipeline*>(pipeline);
    const int32_t W = k_pipelinedIterations;
    const int32_t items = W * active;
    const int32_t jointCount = m_jointCount, bodyCount = m_bodyCount;
    *plan.active = active;

    // Whether each side of a joint is its moving body's first in an iteration: it then reads
    // the body's pose of the iteration before.
    bool* first = b2AllocateScratch<bool>(m_allocator, 2 * active);
    int32_t* latest = b2AllocateScratch<int32_t>(m_allocator, bodyCount);
    for (int32_t i = 0; i < bodyCount; ++i)
        latest[i] = -1;
    for (int32_t j = 0, a = 0; j < jointCount; ++j)
    {
        const int32_t row1 = m_jointRows[2 * j], row2 = m_jointRows[2 * j + 1];
        if (!JointInLanes(m_joints[j], row1, row2, bodyCount))
            continue;
        plan.working[a] = j;
        plan.lanes[a] = MakeJointLane(m_joints[j], row1 < bodyCount, row2 < bodyCount);
        first[2 * a] = row1 < bodyCount && latest[row1] < 0;
        first[2 * a + 1] = row2 < bodyCount && latest[row2] < 0;
        if (row1 < bodyCount)
            latest[row1] = 0;
        if (row2 < bodyCount)
            latest[row2] = 0;
        ++a;
    }
    // Items listed iteration by iteration, coded a x W + r.
    int32_t* codes = b2AllocateScratch<int32_t>(m_allocator, items);
    for (int32_t r = 0, e = 0; r < W; ++r)
        for (int32_t a = 0; a < active; ++a)
            codes[e++] = (a << k_pipelineShift) | r;
    int32_t* wave = b2AllocateScratch<int32_t>(m_allocator, items);
    auto rowsOf = [&](int32_t e, int32_t* row1, int32_t* row2) {
        const int32_t j = plan.working[codes[e] >> k_pipelineShift];
        *row1 = m_jointRows[2 * j];
        *row2 = m_jointRows[2 * j + 1];
    };
    const int32_t waveCount = NumberWaves(items, bodyCount, rowsOf, latest, wave);
    int32_t* starts = b2AllocateScratch<int32_t>(m_allocator, waveCount + 1);
    int32_t* byWave = b2AllocateScratch<int32_t>(m_allocator, items);
    SortByWaves(items, wave, waveCount, starts, byWave);

    // Wave by wave, its pins four to a batch and its distance joints four to a batch. Rows are
    // counted from the block's first version (the poses the block starts from): iteration r of
    // the block writes version r + 1. A side reads version r + 1 after the body's earlier
    // joints of the iteration, else version r (a body that does not move: its own row, carried
    // from version to version).
    const int32_t stride = m_rowCount + 1;
    for (int32_t r = 0; r < W; ++r)
        plan.completeAfter[r] = -1;
    int32_t batchCount = 0;
    for (int32_t w = 0; w < waveCount; ++w)
    {
        PinBatch* open[2] = {nullptr, nullptr};  // pins, distance joints
        int32_t fill[2] = {b2_lanes, b2_lanes};
        for (int32_t e = starts[w]; e < starts[w + 1]; ++e)
        {
            const int32_t code = codes[byWave[e]];
            const int32_t r = code & (W - 1), a = code >> k_pipelineShift, j = plan.working[a];
            const int32_t kind = m_joints[j]->m_type == e_distanceJoint ? 1 : 0;
            if (fill[kind] == b2_lanes)
            {
                open[kind] = plan.batches + batchCount++;
                ClearPinBatch(open[kind], m_rowCount, kind == 1);
                fill[kind] = 0;
            }
            PinBatch* pb = open[kind];
            const int32_t lane = fill[kind]++;
            const int32_t b = static_cast<int32_t>(pb - plan.batches);
            const int32_t row1 = m_jointRows[2 * j], row2 = m_jointRows[2 * j + 1];
            pb->index1[lane] = row1 + (row1 < bodyCount && !first[2 * a] ? r + 1 : r) * stride;
            pb->index2[lane] = row2 + (row2 < bodyCount && !first[2 * a + 1] ? r + 1 : r) * stride;
            pb->write1[lane] = row1 + (r + 1) * stride;
            pb->write2[lane] = row2 + (r + 1) * stride;
            pb->joint[lane] = j;
            pb->present[lane] = -1;
            PutJointLane(pb, lane, plan.lanes[a]);
            plan.laneIteration[b2_lanes * b + lane] = r;
            plan.slots[r * active + a] = b2_lanes * b + lane;
            plan.completeAfter[r] = b2Max(plan.completeAfter[r], b);
        }
    }
    *plan.batchCount = batchCount;

    m_allocator->Free(byWave);
    m_allocator->Free(starts);
    m_allocator->Free(wave);
    m_allocator->Free(codes);
    m_allocator->Free(latest);
    m_allocator->Free(first);
}
