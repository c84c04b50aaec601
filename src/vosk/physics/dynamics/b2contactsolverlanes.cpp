// Velocity sweeps in lanes: four constraints of one phase side by side, window after window of
// overlapping sweeps, each lane doing exactly what the one-at-a-time sweep does for its
// constraint.

#include <cstddef>
#include <cstring>

#include "vosk/physics/dynamics/b2contactsolver.h"
#include "vosk/physics/dynamics/b2contactlanes.h"
#include "vosk/physics/dynamics/b2jointlanes.h"
#include "vosk/physics/dynamics/b2solverscratch.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"
#include "vosk/physics/dynamics/joints/b2distancejoint.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

namespace {

// PreSolveLanes writes every lane vector of a batch: 13 of the constraint's, 13 of each point's.
const int32_t k_pointLanes = static_cast<int32_t>(sizeof(b2VelocityBatchPoint) / sizeof(b2Lanes));
const int32_t k_constraintLanes =
    static_cast<int32_t>((sizeof(b2VelocityBatch) - offsetof(b2VelocityBatch, normalX)) / sizeof(b2Lanes));
static_assert(k_pointLanes == 13 && k_pointLanes * sizeof(b2Lanes) == sizeof(b2VelocityBatchPoint),
              "velocity batch points hold the lane vectors PreSolveLanes writes");
static_assert(k_constraintLanes == 13 + b2_maxManifoldPoints * k_pointLanes,
              "velocity batches hold the lane vectors PreSolveLanes writes from the normal on");

// Whether a joint's velocity sweep runs in lanes: a pin that only pins, between two rows.
bool PinVelocityInLanes(const b2Joint* joint, int32_t row1, int32_t row2)
{
    if (joint->m_type != e_revoluteJoint || row1 == row2)
        return false;
    const b2RevoluteJoint* pin = static_cast<const b2RevoluteJoint*>(joint);
    return !pin->m_broken && !pin->m_enableMotor && !(pin->m_enableLimit && pin->m_limitState != e_inactiveLimit);
}

// Whether a distance joint's velocity sweep runs in lanes: between two rows.
bool DistanceVelocityInLanes(const b2Joint* joint, int32_t row1, int32_t row2)
{
    return joint->m_type == e_distanceJoint && row1 != row2;
}

}  // namespace

void b2ContactSolver::PlanLanes()
{
    const int32_t n = m_constraintCount;
    if (!m_memory)
        return;
    // Joints that run in lanes fill them as well as constraints do: a chain's pins run side by
    // side in overlapping sweeps.
    int32_t laneJoints = 0;
    for (int32_t j = 0; j < m_jointCount; ++j)
    {
        const int32_t row1 = m_jointRows[2 * j], row2 = m_jointRows[2 * j + 1];
        laneJoints += PinVelocityInLanes(m_joints[j], row1, row2) || DistanceVelocityInLanes(m_joints[j], row1, row2);
    }
    if (n < 2 * b2_lanes && laneJoints < 2 * b2_lanes)
        return;

    // The layout: kept with the island's entry, or worked out now.
    const int32_t* slots;
    const int32_t* leads;
    const int32_t* joints;
    const std::size_t jointInts = 4 * static_cast<std::size_t>(m_jointCount);
    int32_t* scratch = nullptr;
    if (m_orderCache && m_orderCache->laneMode != 0)
    {
        if (m_orderCache->laneMode != 1)
            return;
        slots = m_orderCache->laneSlots;
        leads = m_orderCache->laneLeads;
        joints = m_orderCache->laneJoints;
        m_velocityBatchCount = m_orderCache->laneBatchCount;
        m_laneLastLead = m_orderCache->laneLastLead;
    }
    else
    {
        scratch = b2AllocateScratch<int32_t>(m_allocator, n + m_itemCount + 4 * m_jointCount);
        slots = scratch;
        leads = scratch + n;
        joints = scratch + n + m_itemCount;
        m_velocityBatchCount = PlaceInLanes(scratch, scratch + n, scratch + n + m_itemCount, &m_laneLastLead);
        const bool lanes = n >= k_laneFill * m_velocityBatchCount || laneJoints >= 2 * b2_lanes;
        if (m_orderCache)
        {
            m_orderCache->laneMode = lanes ? 1 : 2;
            if (lanes)
            {
                std::memcpy(m_orderCache->laneSlots, slots, sizeof(int32_t) * static_cast<std::size_t>(n));
                std::memcpy(m_orderCache->laneLeads, leads, sizeof(int32_t) * static_cast<std::size_t>(n));
                std::memcpy(m_orderCache->laneJoints, joints, sizeof(int32_t) * jointInts);
                m_orderCache->laneBatchCount = m_velocityBatchCount;
                m_orderCache->laneLastLead = m_laneLastLead;
            }
        }
        if (!lanes)
        {
            m_allocator->Free(scratch);
            return;
        }
    }

    // Batches, each slot's warm start, the constraints' slots, the joints' runs and each slot's
    // constraint in the world's solver memory.
    const std::size_t slotCount = b2_lanes * static_cast<std::size_t>(m_velocityBatchCount);
    const std::size_t batchBytes =
        (sizeof(b2VelocityBatch) * static_cast<std::size_t>(m_velocityBatchCount) + 63) & ~static_cast<std::size_t>(63);
    const std::size_t warmBytes = sizeof(b2Float4) * 2 * b2_maxManifoldPoints * slotCount;
    char* block = static_cast<char*>(m_memory->Get(
        batchBytes + warmBytes + sizeof(int32_t) * (static_cast<std::size_t>(n) + jointInts + slotCount)));
    m_velocityBatches = reinterpret_cast<b2VelocityBatch*>(block);
    m_laneWarm = reinterpret_cast<b2Float4*>(block + batchBytes);
    m_laneSlots = reinterpret_cast<int32_t*>(block + batchBytes + warmBytes);
    std::memcpy(m_laneSlots, slots, sizeof(int32_t) * static_cast<std::size_t>(n));
    m_laneJoints = m_laneSlots + n;
    std::memcpy(m_laneJoints, joints, sizeof(int32_t) * jointInts);
    m_laneConstraints = m_laneJoints + jointInts;

    // Lanes without a constraint take the empty row and change nothing; lanes without a second
    // point have it masked off (PreSolve gives both zeros).
    const int32_t emptyRow = m_rowCount;
    for (int32_t b = 0; b < m_velocityBatchCount; ++b)
    {
        b2VelocityBatch* vb = m_velocityBatches + b;
        vb->minLead = 1 << 30;
        vb->maxLead = 0;
        vb->pointCount = 0;
        for (int32_t lane = 0; lane < b2_lanes; ++lane)
        {
            vb->index1[lane] = emptyRow;
            vb->index2[lane] = emptyRow;
            vb->lead[lane] = 0;
            vb->hasSecondPoint[lane] = 0;
            m_laneConstraints[b2_lanes * b + lane] = -1;
        }
    }
    for (int32_t k = 0; k < n; ++k)
    {
        const b2ContactConstraint* c = m_constraints + k;
        b2VelocityBatch* vb = m_velocityBatches + slots[k] / b2_lanes;
        const int32_t lane = slots[k] % b2_lanes;
        m_laneConstraints[slots[k]] = k;
        vb->index1[lane] = c->index1;
        vb->index2[lane] = c->index2;
        vb->lead[lane] = leads[k];
        vb->minLead = b2Min(vb->minLead, leads[k]);
        vb->maxLead = b2Max(vb->maxLead, leads[k]);
        vb->pointCount = b2Max(vb->pointCount, c->pointCount);
        vb->hasSecondPoint[lane] = c->pointCount > 1 ? -1 : 0;
    }

    if (scratch)
        m_allocator->Free(scratch);
}

namespace {

// Four velocities, one to a lane.
struct LaneVelocity
{
    b2Lanes x, y, w, pad;
};

// The impulse along a unit direction d at the anchors changes the relative velocity along d
// by dot(v2 - v1, d) + w2 cross(r2, d) - w1 cross(r1, d); applying lambda d moves each body by
// lambda times its step. Lanes outside mask change nothing.
template <bool Masked>
inline void SolveNormal(const b2VelocityBatch* c, b2VelocityBatchPoint* p, LaneVelocity& v1, LaneVelocity& v2,
                        b2LaneMask mask)
{
    const b2Lanes dx = (v2.x - v1.x) * c->normalX;
    const b2Lanes dy = (v2.y - v1.y) * c->normalY;
    const b2Lanes vn = (dx + dy) + (v2.w * p->rn2 - v1.w * p->rn1);

    // Never pulling.
    b2Lanes lambda = -p->normalMass * (vn - p->velocityBias);
    const b2Lanes impulse = b2MaxLanes(p->normalImpulse + lambda, b2SplatLanes(0.0f));
    lambda = impulse - p->normalImpulse;

    const b2Lanes x1 = v1.x - lambda * c->normalLinear1X;
    const b2Lanes y1 = v1.y - lambda * c->normalLinear1Y;
    const b2Lanes w1 = v1.w - lambda * p->normalAngular1;
    const b2Lanes x2 = v2.x + lambda * c->normalLinear2X;
    const b2Lanes y2 = v2.y + lambda * c->normalLinear2Y;
    const b2Lanes w2 = v2.w + lambda * p->normalAngular2;
    if (Masked)
    {
        p->normalImpulse = b2SelectLanes(mask, impulse, p->normalImpulse);
        v1.x = b2SelectLanes(mask, x1, v1.x);
        v1.y = b2SelectLanes(mask, y1, v1.y);
        v1.w = b2SelectLanes(mask, w1, v1.w);
        v2.x = b2SelectLanes(mask, x2, v2.x);
        v2.y = b2SelectLanes(mask, y2, v2.y);
        v2.w = b2SelectLanes(mask, w2, v2.w);
    }
    else
    {
        p->normalImpulse = impulse;
        v1.x = x1;
        v1.y = y1;
        v1.w = w1;
        v2.x = x2;
        v2.y = y2;
        v2.w = w2;
    }
}

template <bool Masked>
inline void SolveFriction(const b2VelocityBatch* c, b2VelocityBatchPoint* p, LaneVelocity& v1, LaneVelocity& v2,
                          b2LaneMask mask)
{
    const b2Lanes dx = (v2.x - v1.x) * c->tangentX;
    const b2Lanes dy = (v2.y - v1.y) * c->tangentY;
    const b2Lanes vt = (dx + dy) + (v2.w * p->rt2 - v1.w * p->rt1);
    b2Lanes lambda = -p->tangentMass * vt;

    // Within the cone of the updated normal impulse.
    const b2Lanes maxFriction = c->friction * p->normalImpulse;
    const b2Lanes impulse = b2MaxLanes(-maxFriction, b2MinLanes(p->tangentImpulse + lambda, maxFriction));
    lambda = impulse - p->tangentImpulse;

    const b2Lanes x1 = v1.x - lambda * c->tangentLinear1X;
    const b2Lanes y1 = v1.y - lambda * c->tangentLinear1Y;
    const b2Lanes w1 = v1.w - lambda * p->tangentAngular1;
    const b2Lanes x2 = v2.x + lambda * c->tangentLinear2X;
    const b2Lanes y2 = v2.y + lambda * c->tangentLinear2Y;
    const b2Lanes w2 = v2.w + lambda * p->tangentAngular2;
    if (Masked)
    {
        p->tangentImpulse = b2SelectLanes(mask, impulse, p->tangentImpulse);
        v1.x = b2SelectLanes(mask, x1, v1.x);
        v1.y = b2SelectLanes(mask, y1, v1.y);
        v1.w = b2SelectLanes(mask, w1, v1.w);
        v2.x = b2SelectLanes(mask, x2, v2.x);
        v2.y = b2SelectLanes(mask, y2, v2.y);
        v2.w = b2SelectLanes(mask, w2, v2.w);
    }
    else
    {
        p->tangentImpulse = impulse;
        v1.x = x1;
        v1.y = y1;
        v1.w = w1;
        v2.x = x2;
        v2.y = y2;
        v2.w = w2;
    }
}

// Normal impulses of every point, then friction of every point, of the lanes in mask (all
// lanes when not Masked); lanes with one point skip the second.
template <bool Masked>
__attribute__((always_inline)) inline void SolveBatch(b2VelocityBatch* c, b2Float4* velocities, b2LaneMask mask)
{
    LaneVelocity v1, v2;
    b2GatherRows(velocities, c->index1, v1.x, v1.y, v1.w, v1.pad);
    b2GatherRows(velocities, c->index2, v2.x, v2.y, v2.w, v2.pad);

    if (c->pointCount == 1)
    {
        SolveNormal<Masked>(c, c->points, v1, v2, mask);
        SolveFriction<Masked>(c, c->points, v1, v2, mask);
    }
    else
    {
        const b2LaneMask second = mask & c->hasSecondPoint;
        SolveNormal<Masked>(c, c->points, v1, v2, mask);
        SolveNormal<true>(c, c->points + 1, v1, v2, second);
        SolveFriction<Masked>(c, c->points, v1, v2, mask);
        SolveFriction<true>(c, c->points + 1, v1, v2, second);
    }

    b2ScatterRows(velocities, c->index1, v1.x, v1.y, v1.w, v1.pad);
    b2ScatterRows(velocities, c->index2, v2.x, v2.y, v2.w, v2.pad);
}

// Four pins, or four distance joints, side by side in a velocity sweep, one to a lane: joints
// of one phase, pins without a motor or a working limit (lanes without a joint, or outside the
// windows of its sweeps, change nothing). The joints' own numbers of the step, lane by lane.
struct PinVelocityBatch
{
    int32_t index1[b2_lanes], index2[b2_lanes];  // velocity rows
    int32_t joint[b2_lanes];                     // -1: no joint
    b2LaneMask lead;                             // each lane's window of its first run
    b2LaneMask present;
    int32_t minLead, maxLead;                    // of the lanes with a joint
    b2Lanes r1x, r1y, r2x, r2y;
    b2Lanes mass11, mass12, mass21, mass22;  // pins: the inverse of the point's effective mass
    b2Lanes invMass1, invMass2, invI1, invI2;
    b2Lanes impulseX, impulseY;  // accumulated (distance joints: along the direction, in x)
    b2Lanes ux, uy, axialMass;   // distance joints: the direction and the mass along it
    bool distance;               // a batch of distance joints
};

// A lane's window of its first run (lanes are filled in order).
inline void TakeLead(PinVelocityBatch* pb, int32_t lane, int32_t lead)
{
    pb->lead[lane] = lead;
    pb->minLead = lane == 0 ? lead : b2Min(pb->minLead, lead);
    pb->maxLead = lane == 0 ? lead : b2Max(pb->maxLead, lead);
}

// mask ? a : b, or a where every lane is in the mask (lanes without a joint change nothing
// that is read: their rows are the empty one, their numbers zeros).
template <bool Masked>
__attribute__((always_inline)) inline b2Lanes Select(b2LaneMask mask, b2Lanes a, b2Lanes b)
{
    return Masked ? (mask ? a : b) : a;
}

// The impulse (px, py) at the joints' anchors taken from body 1 and given to body 2, in the
// lanes of mask, and the velocities written back.
template <bool Masked>
__attribute__((always_inline)) inline void ApplyImpulse(const PinVelocityBatch* c, b2Float4* velocities,
                                                        b2LaneMask mask, LaneVelocity& v1, LaneVelocity& v2,
                                                        b2Lanes px, b2Lanes py)
{
    v1.x = Select<Masked>(mask, v1.x - c->invMass1 * px, v1.x);
    v1.y = Select<Masked>(mask, v1.y - c->invMass1 * py, v1.y);
    v1.w = Select<Masked>(mask, v1.w - c->invI1 * (c->r1x * py - c->r1y * px), v1.w);
    v2.x = Select<Masked>(mask, v2.x + c->invMass2 * px, v2.x);
    v2.y = Select<Masked>(mask, v2.y + c->invMass2 * py, v2.y);
    v2.w = Select<Masked>(mask, v2.w + c->invI2 * (c->r2x * py - c->r2y * px), v2.w);

    b2ScatterRows(velocities, c->index1, v1.x, v1.y, v1.w, v1.pad);
    b2ScatterRows(velocities, c->index2, v2.x, v2.y, v2.w, v2.pad);
}

// The pin part of b2RevoluteJoint's velocity sweep, lane by lane the same arithmetic, for the
// lanes in mask.
template <bool Masked>
__attribute__((always_inline)) inline void SolvePinVelocities(PinVelocityBatch* c, b2Float4* velocities,
                                                              b2LaneMask mask)
{
    LaneVelocity v1, v2;
    b2GatherRows(velocities, c->index1, v1.x, v1.y, v1.w, v1.pad);
    b2GatherRows(velocities, c->index2, v2.x, v2.y, v2.w, v2.pad);

    const b2Lanes cdx = ((v2.x + -v2.w * c->r2y) - v1.x) - -v1.w * c->r1y;
    const b2Lanes cdy = ((v2.y + v2.w * c->r2x) - v1.y) - v1.w * c->r1x;
    const b2Lanes ix = -(c->mass11 * cdx + c->mass12 * cdy);
    const b2Lanes iy = -(c->mass21 * cdx + c->mass22 * cdy);
    c->impulseX = Select<Masked>(mask, c->impulseX + ix, c->impulseX);
    c->impulseY = Select<Masked>(mask, c->impulseY + iy, c->impulseY);

    ApplyImpulse<Masked>(c, velocities, mask, v1, v2, ix, iy);
}

// b2DistanceJoint's velocity sweep, lane by lane the same arithmetic, for the lanes in mask.
template <bool Masked>
__attribute__((always_inline)) inline void SolveDistanceVelocities(PinVelocityBatch* c, b2Float4* velocities,
                                                                   b2LaneMask mask)
{
    LaneVelocity v1, v2;
    b2GatherRows(velocities, c->index1, v1.x, v1.y, v1.w, v1.pad);
    b2GatherRows(velocities, c->index2, v2.x, v2.y, v2.w, v2.pad);

    const b2Lanes dx = (v2.x + -v2.w * c->r2y) - (v1.x + -v1.w * c->r1y);
    const b2Lanes dy = (v2.y + v2.w * c->r2x) - (v1.y + v1.w * c->r1x);
    const b2Lanes cdot = c->ux * dx + c->uy * dy;
    const b2Lanes impulse = -c->axialMass * cdot;
    c->impulseX = Select<Masked>(mask, c->impulseX + impulse, c->impulseX);
    const b2Lanes px = impulse * c->ux, py = impulse * c->uy;

    ApplyImpulse<Masked>(c, velocities, mask, v1, v2, px, py);
}

// The joints' runs among the batches (three ints each: a joint, or -1 - a batch of pins; the
// window of its first run; the batches before it), and what runs a joint one at a time.
struct JointRuns
{
    const int32_t* runs;
    int32_t count;
    PinVelocityBatch* pins;
    void (*run)(void* solver, int32_t joint);
    void* solver;
};

// Windows before every constraint has begun and after some have ended hold only some runs.
template <bool WithJoints>
__attribute__((always_inline)) inline void SolveWindows(b2VelocityBatch* batches, int32_t batchCount,
                                                        b2Float4* velocities, int32_t windowCount, int32_t sweeps,
                                                        const JointRuns& joints)
{
    const b2LaneMask all = {-1, -1, -1, -1};
    for (int32_t window = 0; window < windowCount; ++window)
    {
        int32_t e = 0;
        for (int32_t b = 0; b <= batchCount; ++b)
        {
            for (; WithJoints && e < joints.count && joints.runs[3 * e + 2] <= b; ++e)
            {
                const int32_t id = joints.runs[3 * e];
                if (id < 0)
                {
                    PinVelocityBatch* pins = joints.pins + (-1 - id);
                    if (window >= pins->maxLead && window - pins->minLead < sweeps)
                    {
                        // Every lane with a joint is within the windows of its sweeps.
                        if (pins->distance)
                            SolveDistanceVelocities<false>(pins, velocities, all);
                        else
                            SolvePinVelocities<false>(pins, velocities, all);
                        continue;
                    }
                    if (window < pins->minLead || window - pins->maxLead >= sweeps)
                        continue;  // no lane's sweeps have begun, or every lane's have ended
                    const b2LaneMask sweep = window - pins->lead;
                    const b2LaneMask mask = pins->present & (sweep >= 0) & (sweep < sweeps);
                    if (!(mask[0] | mask[1] | mask[2] | mask[3]))
                        continue;
                    if (pins->distance)
                        SolveDistanceVelocities<true>(pins, velocities, mask);
                    else
                        SolvePinVelocities<true>(pins, velocities, mask);
                    continue;
                }
                const int32_t sweep = window - joints.runs[3 * e + 1];
                if (sweep >= 0 && sweep < sweeps)
                    joints.run(joints.solver, id);
            }
            if (b == batchCount)
                break;
            b2VelocityBatch* c = batches + b;
            if (window >= c->maxLead && window - c->minLead < sweeps)
            {
                SolveBatch<false>(c, velocities, all);
                continue;
            }
            const b2LaneMask sweep = window - c->lead;
            const b2LaneMask mask = (sweep >= 0) & (sweep < sweeps);
            if (mask[0] | mask[1] | mask[2] | mask[3])
                SolveBatch<true>(c, velocities, mask);
        }
    }
}

void SolveWindowsPlain(b2VelocityBatch* batches, int32_t batchCount, b2Float4* velocities, int32_t windowCount,
                       int32_t sweeps, const JointRuns& joints)
{
    if (joints.count > 0)
        SolveWindows<true>(batches, batchCount, velocities, windowCount, sweeps, joints);
    else
        SolveWindows<false>(batches, batchCount, velocities, windowCount, sweeps, joints);
}

// Lane for lane the same arithmetic in fewer instructions, where the processor has them.
__attribute__((target("avx"))) void SolveWindowsAvx(b2VelocityBatch* batches, int32_t batchCount,
                                                     b2Float4* velocities, int32_t windowCount, int32_t sweeps,
                                                     const JointRuns& joints)
{
    if (joints.count > 0)
        SolveWindows<true>(batches, batchCount, velocities, windowCount, sweeps, joints);
    else
        SolveWindows<false>(batches, batchCount, velocities, windowCount, sweeps, joints);
}

}  // namespace

namespace {

// PreSolve's work on the batches (each slot's constraint in laneConstraints); each slot's warm
// start goes to laneWarm.
__attribute__((always_inline)) inline void SetUpBatches(b2VelocityBatch* batches, int32_t batchCount,
                                                        const b2ContactConstraint* constraints,
                                                        const int32_t* laneConstraints, const b2Float4* velocities,
                                                        b2Float4* laneWarm)
{
    for (int32_t b = 0; b < batchCount; ++b)
    {
        b2VelocityBatch* vb = batches + b;
        const int32_t* ks = laneConstraints + b2_lanes * b;
        const b2ContactConstraint* cs[b2_lanes];
        for (int32_t lane = 0; lane < b2_lanes; ++lane)
            cs[lane] = ks[lane] >= 0 ? constraints + ks[lane] : nullptr;
        const b2LaneConstraints lc(cs);
        const b2LaneMask present = {ks[0] >= 0 ? -1 : 0, ks[1] >= 0 ? -1 : 0, ks[2] >= 0 ? -1 : 0, ks[3] >= 0 ? -1 : 0};
        const b2LaneMask pointCount = {lc.c[0]->pointCount, lc.c[1]->pointCount, lc.c[2]->pointCount,
                                       lc.c[3]->pointCount};
        const b2Lanes friction = {lc.c[0]->friction, lc.c[1]->friction, lc.c[2]->friction, lc.c[3]->friction};
        const b2Lanes restitution = {lc.c[0]->restitution, lc.c[1]->restitution, lc.c[2]->restitution,
                                     lc.c[3]->restitution};

        // tangent = b2Cross (normal, 1).
        const b2Lanes normalX = lc.normalX, normalY = lc.normalY;
        const b2Lanes tangentX = 1.0f * normalY;
        const b2Lanes tangentY = -1.0f * normalX;
        vb->normalX = b2KeepLanes(present, normalX);
        vb->normalY = b2KeepLanes(present, normalY);
        vb->tangentX = b2KeepLanes(present, tangentX);
        vb->tangentY = b2KeepLanes(present, tangentY);
        vb->friction = b2KeepLanes(present, friction);
        vb->normalLinear1X = b2KeepLanes(present, lc.invMass1 * normalX);
        vb->normalLinear1Y = b2KeepLanes(present, lc.invMass1 * normalY);
        vb->normalLinear2X = b2KeepLanes(present, lc.invMass2 * normalX);
        vb->normalLinear2Y = b2KeepLanes(present, lc.invMass2 * normalY);
        vb->tangentLinear1X = b2KeepLanes(present, lc.invMass1 * tangentX);
        vb->tangentLinear1Y = b2KeepLanes(present, lc.invMass1 * tangentY);
        vb->tangentLinear2X = b2KeepLanes(present, lc.invMass2 * tangentX);
        vb->tangentLinear2Y = b2KeepLanes(present, lc.invMass2 * tangentY);

        // The velocities before the warm start.
        LaneVelocity v1, v2;
        b2GatherRows(velocities, vb->index1, v1.x, v1.y, v1.w, v1.pad);
        b2GatherRows(velocities, vb->index2, v2.x, v2.y, v2.w, v2.pad);

        for (int32_t j = 0; j < vb->pointCount; ++j)
        {
            const b2LaneMask has = present & (pointCount > j);
            const b2LanePoint cp(lc, j);

            const b2Lanes rt1 = cp.r1x * tangentX + cp.r1y * tangentY;
            const b2Lanes rt2 = cp.r2x * tangentX + cp.r2y * tangentY;
            b2Lanes kTangent = lc.invMass1 + lc.invMass2;
            kTangent += lc.invI1 * (cp.r1Sqr - rt1 * rt1) + lc.invI2 * (cp.r2Sqr - rt2 * rt2);
            const b2Lanes tangentMass = 1.0f / kTangent;

            // Separated points only push when closing faster than 60 x the gap per second;
            // restitution acts above the velocity threshold. vRel = b2Dot (normal, v2 +
            // b2Cross (w2, r2) - v1 - b2Cross (w1, r1)).
            b2Lanes velocityBias = cp.separation > 0.0f ? -60.0f * cp.separation : b2SplatLanes(0.0f);
            const b2Lanes relX = ((v2.x + -v2.w * cp.r2y) - v1.x) - -v1.w * cp.r1y;
            const b2Lanes relY = ((v2.y + v2.w * cp.r2x) - v1.y) - v1.w * cp.r1x;
            const b2Lanes vRel = normalX * relX + normalY * relY;
            velocityBias = vRel < -b2_velocityThreshold ? velocityBias - restitution * vRel : velocityBias;

            // The anchors as the sweeps see them, through the bodies' matrices (b2Mul).
            const b2Lanes a1x = lc.col1x1 * cp.local1x + lc.col2x1 * cp.local1y;
            const b2Lanes a1y = lc.col1y1 * cp.local1x + lc.col2y1 * cp.local1y;
            const b2Lanes a2x = lc.col1x2 * cp.local2x + lc.col2x2 * cp.local2y;
            const b2Lanes a2y = lc.col1y2 * cp.local2x + lc.col2y2 * cp.local2y;
            const b2Lanes anchorNormal1 = a1x * normalY - a1y * normalX;
            const b2Lanes anchorNormal2 = a2x * normalY - a2y * normalX;
            const b2Lanes anchorTangent1 = a1x * tangentY - a1y * tangentX;
            const b2Lanes anchorTangent2 = a2x * tangentY - a2y * tangentX;

            b2VelocityBatchPoint* p = vb->points + j;
            p->rn1 = b2KeepLanes(has, anchorNormal1);
            p->rn2 = b2KeepLanes(has, anchorNormal2);
            p->rt1 = b2KeepLanes(has, anchorTangent1);
            p->rt2 = b2KeepLanes(has, anchorTangent2);
            p->normalAngular1 = b2KeepLanes(has, lc.invI1 * anchorNormal1);
            p->normalAngular2 = b2KeepLanes(has, lc.invI2 * anchorNormal2);
            p->tangentAngular1 = b2KeepLanes(has, lc.invI1 * anchorTangent1);
            p->tangentAngular2 = b2KeepLanes(has, lc.invI2 * anchorTangent2);
            p->normalMass = b2KeepLanes(has, cp.normalMass);
            p->tangentMass = b2KeepLanes(has, tangentMass);
            p->velocityBias = b2KeepLanes(has, velocityBias);
            p->normalImpulse = b2KeepLanes(has, cp.normalImpulse);
            p->tangentImpulse = b2KeepLanes(has, cp.tangentImpulse);

            // Warm start: body 1 takes -P, body 2 takes +P, P = normal impulse x normal +
            // tangent impulse x tangent; each lane's as rows, applied below in the order of
            // the constraints.
            const b2Lanes px = cp.normalImpulse * normalX + cp.tangentImpulse * tangentX;
            const b2Lanes py = cp.normalImpulse * normalY + cp.tangentImpulse * tangentY;
            b2Lanes x1 = lc.invMass1 * px, y1 = lc.invMass1 * py, w1 = lc.invI1 * (a1x * py - a1y * px);
            b2Lanes x2 = lc.invMass2 * px, y2 = lc.invMass2 * py, w2 = lc.invI2 * (a2x * py - a2y * px);
            b2Lanes zero1 = b2SplatLanes(0.0f), zero2 = b2SplatLanes(0.0f);
            b2Transpose(x1, y1, w1, zero1);
            b2Transpose(x2, y2, w2, zero2);
            const b2Lanes rows1[b2_lanes] = {x1, y1, w1, zero1};
            const b2Lanes rows2[b2_lanes] = {x2, y2, w2, zero2};
            for (int32_t lane = 0; lane < b2_lanes; ++lane)
            {
                b2Float4* warm = laneWarm + 2 * b2_maxManifoldPoints * (b2_lanes * b + lane) + 2 * j;
                warm[0] = rows1[lane];
                warm[1] = rows2[lane];
            }
        }
    }
}

void SetUpBatchesPlain(b2VelocityBatch* batches, int32_t batchCount, const b2ContactConstraint* constraints,
                       const int32_t* laneConstraints, const b2Float4* velocities, b2Float4* laneWarm)
{
    SetUpBatches(batches, batchCount, constraints, laneConstraints, velocities, laneWarm);
}

// Lane for lane the same arithmetic in fewer instructions, where the processor has them.
__attribute__((target("avx"))) void SetUpBatchesAvx(b2VelocityBatch* batches, int32_t batchCount,
                                                     const b2ContactConstraint* constraints,
                                                     const int32_t* laneConstraints, const b2Float4* velocities,
                                                     b2Float4* laneWarm)
{
    SetUpBatches(batches, batchCount, constraints, laneConstraints, velocities, laneWarm);
}

}  // namespace

void b2ContactSolver::PreSolveLanes()
{
    if (b2HasAvx())
        SetUpBatchesAvx(m_velocityBatches, m_velocityBatchCount, m_constraints, m_laneConstraints, m_velocities,
                        m_laneWarm);
    else
        SetUpBatchesPlain(m_velocityBatches, m_velocityBatchCount, m_constraints, m_laneConstraints, m_velocities,
                          m_laneWarm);

    // The warm starts in the order of the constraints.
    for (int32_t i = 0; i < m_constraintCount; ++i)
    {
        const b2ContactConstraint* c = m_constraints + i;
        const b2Float4* warm = m_laneWarm + 2 * b2_maxManifoldPoints * m_laneSlots[i];
        b2Float4 V1 = m_velocities[c->index1];
        b2Float4 V2 = m_velocities[c->index2];
        for (int32_t j = 0; j < c->pointCount; ++j)
        {
            V1 -= warm[2 * j];
            V2 += warm[2 * j + 1];
        }
        m_velocities[c->index1] = V1;
        m_velocities[c->index2] = V2;
    }
}

namespace {

struct JointStep
{
    b2ContactSolver* solver;
    const b2TimeStep* step;
};

}  // namespace

void b2ContactSolver::RunJoint(void* context, int32_t joint)
{
    const JointStep* js = static_cast<const JointStep*>(context);
    js->solver->SolveJoint(joint, js->step);
}

void b2ContactSolver::SolveVelocityLanes(int32_t sweeps, const b2TimeStep* step)
{
    const int32_t windowCount = m_laneLastLead + sweeps;
    JointStep context = {this, step};

    // The joints' runs: phase by phase, the pins four to a batch, the distance joints four to a
    // batch (each with the numbers of this step), then the other joints.
    int32_t* runs = nullptr;
    PinVelocityBatch* pins = nullptr;
    int32_t runCount = 0, pinCount = 0;
    if (m_jointCount > 0)
    {
        runs = b2AllocateScratch<int32_t>(m_allocator, 3 * m_jointCount);
        pins = b2AllocateScratch<PinVelocityBatch>(m_allocator, m_jointCount);
        const int32_t emptyRow = m_rowCount;
        auto jointOf = [&](int32_t e) { return m_laneJoints[4 * e]; };
        for (int32_t first = 0; first < m_jointCount;)
        {
            const int32_t phase = m_laneJoints[4 * first + 3];
            int32_t last = first;
            while (last < m_jointCount && m_laneJoints[4 * last + 3] == phase)
                ++last;
            // A new batch of joints side by side: its run goes among the others of the phase.
            auto opener = [&](bool distance) {
                return [&, distance](int32_t e) {
                    PinVelocityBatch* pb = pins + pinCount;
                    b2ClearJointBatch(pb, emptyRow, distance);
                    runs[3 * runCount] = -1 - pinCount;
                    runs[3 * runCount + 1] = 0;
                    runs[3 * runCount + 2] = m_laneJoints[4 * e + 2];
                    ++runCount;
                    ++pinCount;
                    return pb;
                };
            };
            b2PackJointLanes<PinVelocityBatch>(
                m_jointRows, first, last, jointOf,
                [&](int32_t j, int32_t row1, int32_t row2) { return PinVelocityInLanes(m_joints[j], row1, row2); },
                opener(false), [&](PinVelocityBatch* pb, int32_t lane, int32_t e, int32_t j) {
                    const b2RevoluteJoint* pin = static_cast<const b2RevoluteJoint*>(m_joints[j]);
                    TakeLead(pb, lane, m_laneJoints[4 * e + 1]);
                    pb->r1x[lane] = pin->m_r1.x;
                    pb->r1y[lane] = pin->m_r1.y;
                    pb->r2x[lane] = pin->m_r2.x;
                    pb->r2y[lane] = pin->m_r2.y;
                    pb->mass11[lane] = pin->m_ptpMass.col1.x;
                    pb->mass12[lane] = pin->m_ptpMass.col2.x;
                    pb->mass21[lane] = pin->m_ptpMass.col1.y;
                    pb->mass22[lane] = pin->m_ptpMass.col2.y;
                    pb->invMass1[lane] = pin->m_invMass1;
                    pb->invMass2[lane] = pin->m_invMass2;
                    pb->invI1[lane] = pin->m_invI1;
                    pb->invI2[lane] = pin->m_invI2;
                    pb->impulseX[lane] = pin->m_ptpImpulse.x;
                    pb->impulseY[lane] = pin->m_ptpImpulse.y;
                });
            b2PackJointLanes<PinVelocityBatch>(
                m_jointRows, first, last, jointOf,
                [&](int32_t j, int32_t row1, int32_t row2) { return DistanceVelocityInLanes(m_joints[j], row1, row2); },
                opener(true), [&](PinVelocityBatch* pb, int32_t lane, int32_t e, int32_t j) {
                    const b2DistanceJoint* tie = static_cast<const b2DistanceJoint*>(m_joints[j]);
                    TakeLead(pb, lane, m_laneJoints[4 * e + 1]);
                    pb->r1x[lane] = tie->m_r1.x;
                    pb->r1y[lane] = tie->m_r1.y;
                    pb->r2x[lane] = tie->m_r2.x;
                    pb->r2y[lane] = tie->m_r2.y;
                    pb->ux[lane] = tie->m_u.x;
                    pb->uy[lane] = tie->m_u.y;
                    pb->axialMass[lane] = tie->m_mass;
                    pb->invMass1[lane] = tie->m_invMass1;
                    pb->invMass2[lane] = tie->m_invMass2;
                    pb->invI1[lane] = tie->m_invI1;
                    pb->invI2[lane] = tie->m_invI2;
                    pb->impulseX[lane] = tie->m_impulse;
                });
            for (int32_t e = first; e < last; ++e)
            {
                const int32_t j = m_laneJoints[4 * e];
                const int32_t row1 = m_jointRows[2 * j], row2 = m_jointRows[2 * j + 1];
                if (PinVelocityInLanes(m_joints[j], row1, row2) || DistanceVelocityInLanes(m_joints[j], row1, row2))
                    continue;
                runs[3 * runCount] = j;
                runs[3 * runCount + 1] = m_laneJoints[4 * e + 1];
                runs[3 * runCount + 2] = m_laneJoints[4 * e + 2];
                ++runCount;
            }
            first = last;
        }
    }

    const JointRuns joints = {runs, runCount, pins, &b2ContactSolver::RunJoint, &context};
    if (b2HasAvx())
        SolveWindowsAvx(m_velocityBatches, m_velocityBatchCount, m_velocities, windowCount, sweeps, joints);
    else
        SolveWindowsPlain(m_velocityBatches, m_velocityBatchCount, m_velocities, windowCount, sweeps, joints);

    if (m_jointCount > 0)
    {
        for (int32_t b = 0; b < pinCount; ++b)
        {
            for (int32_t lane = 0; lane < b2_lanes && pins[b].joint[lane] >= 0; ++lane)
            {
                b2Joint* joint = m_joints[pins[b].joint[lane]];
                if (pins[b].distance)
                    static_cast<b2DistanceJoint*>(joint)->m_impulse = pins[b].impulseX[lane];
                else
                    static_cast<b2RevoluteJoint*>(joint)->m_ptpImpulse.Set(pins[b].impulseX[lane],
                                                                           pins[b].impulseY[lane]);
            }
        }
        m_allocator->Free(pins);
        m_allocator->Free(runs);
    }
}
