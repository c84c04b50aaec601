#include "vosk/physics/dynamics/b2contactsolver.h"

#include <cstring>

#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2solverscratch.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"
#include "vosk/physics/dynamics/joints/b2distancejoint.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

namespace {

// A packed velocity (vx, vy, w, 0) as the parts the float code works with.
struct Velocity
{
    b2Vec2 v;
    float w;
};

inline Velocity Unpack(const b2Float4& V)
{
    return Velocity{b2Vec2(V[0], V[1]), V[2]};
}

inline b2Float4 Pack(const b2Vec2& v, float w)
{
    return b2Float4{v.x, v.y, w, 0.0f};
}

// Whether the inverse mass or inertia is not zero, read from their bits without a branch (the
// walks meet moving and fixed bodies in no order a predictor finds): a zero of either sign has
// no bit set but the sign's.
inline bool Moves(const b2Body* b)
{
    uint32_t invMass, invI;
    std::memcpy(&invMass, &b->m_invMass, sizeof(invMass));
    std::memcpy(&invI, &b->m_invI, sizeof(invI));
    return ((invMass | invI) << 1) != 0;
}

}  // namespace

b2ContactSolver::b2ContactSolver(b2Contact** contacts, int32_t contactCount, b2Joint** joints, int32_t jointCount,
                                 b2Body** bodies, int32_t bodyCount, b2StackAllocator* allocator,
                                 b2SolverOrderCache* orderCache, b2SolverMemory* memory, bool colours)
{
    m_allocator = allocator;
    m_memory = memory;
    m_velocityBatches = nullptr;
    m_velocityBatchCount = 0;
    m_laneLastLead = 0;
    m_laneSlots = nullptr;
    m_laneConstraints = nullptr;
    m_laneWarm = nullptr;
    m_laneJoints = nullptr;
    m_bodies = bodies;
    m_bodyCount = bodyCount;
    m_joints = joints;
    m_jointCount = jointCount;
    m_jointRows = nullptr;
    m_stamps = nullptr;
    m_pointsFilled = false;
    m_watchRest = true;
    m_restDecided = false;
    m_velocityConstraints = nullptr;
    m_velocities = nullptr;
    m_orderCache = nullptr;
    m_constraints = nullptr;
    m_rowBodies = nullptr;
    m_rowBlock = nullptr;
    m_positionOrder = nullptr;
    m_positionBatches = nullptr;
    m_positionBatchCount = 0;
    m_positionLanes = 0;
    m_positionSlots = nullptr;
    m_poses = nullptr;
    m_rotations = nullptr;
    m_jointsPipelined = false;

    m_constraintCount = 0;
    int32_t fixedSides = 0;
    for (int32_t i = 0; i < contactCount; ++i)
    {
        // The contacts and their bodies lie anywhere in memory: the next ones are asked for
        // early, the bodies once their contact has had time to come.
        if (i + 2 * k_prefetchAhead < contactCount)
        {
            __builtin_prefetch(contacts[i + 2 * k_prefetchAhead]);
            __builtin_prefetch(reinterpret_cast<const char*>(contacts[i + 2 * k_prefetchAhead]) + 64);
        }
        if (i + k_prefetchAhead < contactCount)
        {
            __builtin_prefetch(contacts[i + k_prefetchAhead]->GetBody1());
            __builtin_prefetch(contacts[i + k_prefetchAhead]->GetBody2());
        }
        const int32_t manifoldCount = contacts[i]->GetManifoldCount();
        m_constraintCount += manifoldCount;
        if (!Moves(contacts[i]->GetBody1()))
            fixedSides += manifoldCount;
        if (!Moves(contacts[i]->GetBody2()))
            fixedSides += manifoldCount;
    }
    for (int32_t j = 0; j < m_jointCount; ++j)
        fixedSides += (Moves(m_joints[j]->m_body1) ? 0 : 1) + (Moves(m_joints[j]->m_body2) ? 0 : 1);
    m_itemCount = m_constraintCount + m_jointCount;
    m_rowCount = m_bodyCount + fixedSides;
    if (m_itemCount == 0)
        return;
    if (m_constraintCount > 0)
        m_constraints = b2AllocateScratch<b2ContactConstraint>(m_allocator, m_constraintCount);

    // Velocity rows: the island's bodies, then one for each constraint's or joint's side on a
    // body that does not move; and the joints' rows.
    const int32_t rowBytes = static_cast<int32_t>(sizeof(b2Body*)) * m_rowCount;
    const int32_t jointRowBytes = 2 * m_jointCount * static_cast<int32_t>(sizeof(int32_t));
    m_rowBlock = b2AllocateScratch<char>(m_allocator,
                                         rowBytes + jointRowBytes + m_rowCount * static_cast<int32_t>(sizeof(uint32_t)));
    m_rowBodies = reinterpret_cast<b2Body**>(m_rowBlock);
    m_jointRows = reinterpret_cast<int32_t*>(m_rowBlock + rowBytes);
    m_stamps = reinterpret_cast<uint32_t*>(m_rowBlock + rowBytes + jointRowBytes);
    for (int32_t i = 0; i < m_rowCount; ++i)
        m_stamps[i] = 0;
    for (int32_t i = 0; i < m_bodyCount; ++i)
        m_rowBodies[i] = m_bodies[i];
    int32_t fixedRow = m_bodyCount;
    for (int32_t j = 0; j < m_jointCount; ++j)
    {
        b2Body* b1 = m_joints[j]->m_body1;
        b2Body* b2 = m_joints[j]->m_body2;
        m_jointRows[2 * j] = b1->m_islandIndex;
        m_jointRows[2 * j + 1] = b2->m_islandIndex;
        if (!Moves(b1))
            m_rowBodies[m_jointRows[2 * j] = fixedRow++] = b1;
        if (!Moves(b2))
            m_rowBodies[m_jointRows[2 * j + 1] = fixedRow++] = b2;
    }

    // Each constraint's place: island order for a few, else colour order from its bodies' places.
    // The island's layout (the moving bodies of its constraints and joints) finds its entry in
    // the order cache.
    int32_t* pairs = nullptr;
    int32_t* places = nullptr;
    if (colours && m_itemCount >= k_colouredConstraints)
    {
        pairs = b2AllocateScratch<int32_t>(m_allocator, 2 * m_itemCount);
        places = b2AllocateScratch<int32_t>(m_allocator, b2Max(m_constraintCount, 1));
        for (int32_t i = 0, k = 0; i < contactCount; ++i)
        {
            const b2Body* b1 = contacts[i]->GetBody1();
            const b2Body* b2 = contacts[i]->GetBody2();
            const int32_t i1 = Moves(b1) ? b1->m_islandIndex : -1;
            const int32_t i2 = Moves(b2) ? b2->m_islandIndex : -1;
            for (int32_t j = 0; j < contacts[i]->GetManifoldCount(); ++j, ++k)
            {
                pairs[2 * k] = i1;
                pairs[2 * k + 1] = i2;
            }
        }
        for (int32_t j = 0; j < m_jointCount; ++j)
        {
            const int32_t k = m_constraintCount + j;
            pairs[2 * k] = m_jointRows[2 * j] < m_bodyCount ? m_jointRows[2 * j] : -1;
            pairs[2 * k + 1] = m_jointRows[2 * j + 1] < m_bodyCount ? m_jointRows[2 * j + 1] : -1;
        }
        const bool cached = orderCache && m_itemCount >= k_cachedConstraints;
        if (cached)
            m_orderCache = orderCache->Find(pairs, m_itemCount, m_bodyCount, m_jointCount);
        if (m_orderCache)
        {
            std::memcpy(places, m_orderCache->places, sizeof(int32_t) * static_cast<std::size_t>(m_constraintCount));
        }
        else
        {
            PlaceByColours(pairs, places);
            if (cached)
            {
                m_orderCache = orderCache->Add(pairs, m_itemCount, m_bodyCount, m_jointCount);
                std::memcpy(m_orderCache->places, places,
                            sizeof(int32_t) * static_cast<std::size_t>(m_constraintCount));
            }
        }
    }

    int32_t count = 0;
    for (int32_t i = 0; i < contactCount; ++i)
    {
        b2Contact* contact = contacts[i];
        b2Body* b1 = contact->GetBody1();
        b2Body* b2 = contact->GetBody2();
        int32_t manifoldCount = contact->GetManifoldCount();
        b2Manifold* manifolds = contact->GetManifolds();

        for (int32_t j = 0; j < manifoldCount; ++j)
        {
            b2Manifold* manifold = manifolds + j;
            const b2Vec2 normal = manifold->normal;

            b2ContactConstraint* c = m_constraints + (places ? places[count] : count);
            c->islandRank = count;
            c->rested = false;
            c->stamp1 = 0;
            c->stamp2 = 0;
            c->body1 = b1;
            c->body2 = b2;
            c->invMass1 = b1->m_invMass;
            c->invMass2 = b2->m_invMass;
            c->invI1 = b1->m_invI;
            c->invI2 = b2->m_invI;
            c->moves1 = Moves(b1);
            c->moves2 = Moves(b2);
            c->index1 = b1->m_islandIndex;
            c->index2 = b2->m_islandIndex;
            if (!c->moves1)
                m_rowBodies[c->index1 = fixedRow++] = b1;
            if (!c->moves2)
                m_rowBodies[c->index2 = fixedRow++] = b2;
            c->manifold = manifold;
            c->normal = normal;
            c->pointCount = manifold->pointCount;
            c->friction = contact->m_friction;
            c->restitution = contact->m_restitution;
            ++count;
        }
    }

    if (places)
    {
        m_allocator->Free(places);
        m_allocator->Free(pairs);
    }
}

// The points as position sweeps use them (the velocity pass works them out from the manifolds
// itself).
void b2ContactSolver::FillPoints()
{
    for (int32_t i = 0; i < m_constraintCount; ++i)
        FillPoints(m_constraints[i], m_constraints[i].points);
}

void b2ContactSolver::FillPoints(const b2ContactConstraint& c, b2ContactConstraintPoint* points)
{
    const b2Body* b1 = c.body1;
    const b2Body* b2 = c.body2;
    const b2Vec2 normal = c.normal;
    for (int32_t k = 0; k < c.pointCount; ++k)
    {
        const b2ContactPoint* cp = c.manifold->points + k;
        b2ContactConstraintPoint* ccp = points + k;

        ccp->positionImpulse = 0.0f;
        ccp->separation = cp->separation;

        b2Vec2 r1 = cp->position - b1->m_position;
        b2Vec2 r2 = cp->position - b2->m_position;
        ccp->localAnchor1 = b2MulT(b1->m_R, r1);
        ccp->localAnchor2 = b2MulT(b2->m_R, r2);

        float r1Sqr = b2Dot(r1, r1);
        float r2Sqr = b2Dot(r2, r2);

        float rn1 = b2Dot(r1, normal);
        float rn2 = b2Dot(r2, normal);
        float kNormal = b1->m_invMass + b2->m_invMass;
        kNormal += b1->m_invI * (r1Sqr - rn1 * rn1) + b2->m_invI * (r2Sqr - rn2 * rn2);
        ccp->normalMass = 1.0f / kNormal;
    }
}

b2ContactSolver::~b2ContactSolver()
{
    if (m_positionOrder)
        m_allocator->Free(m_positionOrder);
    if (m_velocities)
        m_allocator->Free(m_velocities);
    if (m_velocityConstraints)
        m_allocator->Free(m_velocityConstraints);
    if (m_rowBlock)
        m_allocator->Free(m_rowBlock);
    if (m_constraints)
        m_allocator->Free(m_constraints);
}

void b2ContactSolver::LoadVelocities()
{
    for (int32_t i = 0; i < m_rowCount; ++i)
        m_velocities[i] = Pack(m_rowBodies[i]->m_linearVelocity, m_rowBodies[i]->m_angularVelocity);
}

void b2ContactSolver::SaveVelocities() const
{
    for (int32_t i = 0; i < m_bodyCount; ++i)
    {
        const Velocity velocity = Unpack(m_velocities[i]);
        m_bodies[i]->m_linearVelocity = velocity.v;
        m_bodies[i]->m_angularVelocity = velocity.w;
    }
}

void b2ContactSolver::PreSolve()
{
    if (m_itemCount == 0)
        return;
    PlanLanes();
    if (!m_velocityBatches && m_constraintCount > 0)
        m_velocityConstraints = b2AllocateScratch<b2VelocityConstraint>(m_allocator, m_constraintCount);
    // One more row for empty lanes.
    m_velocities = b2AllocateScratch<b2Float4>(m_allocator, m_rowCount + 1);
    m_velocities[m_rowCount] = b2Float4{0.0f, 0.0f, 0.0f, 0.0f};
    if (m_constraintCount == 0)
        return;
    LoadVelocities();

    // The bodies keep the velocities before the warm start (the velocity bias is taken from
    // them); the warm start works on the copy.
    if (m_velocityBatches)
    {
        PreSolveLanes();
        SaveVelocities();
        return;
    }
    for (int32_t i = 0; i < m_constraintCount; ++i)
    {
        if (i + k_prefetchAhead < m_constraintCount)
            __builtin_prefetch(m_constraints[i + k_prefetchAhead].manifold);
        const b2ContactConstraint* c = m_constraints + i;
        const b2Manifold* manifold = c->manifold;
        const b2Body* b1 = c->body1;
        const b2Body* b2 = c->body2;
        const b2Vec2 normal = c->normal;
        const b2Vec2 tangent = b2Cross(normal, 1.0f);

        b2VelocityConstraint* vc = m_velocityConstraints + i;
        const b2Vec2 v1 = b1->m_linearVelocity;
        const b2Vec2 v2 = b2->m_linearVelocity;
        const float w1 = b1->m_angularVelocity;
        const float w2 = b2->m_angularVelocity;
        const b2Vec2 linearNormal1 = c->invMass1 * normal;
        const b2Vec2 linearNormal2 = c->invMass2 * normal;
        const b2Vec2 linearTangent1 = c->invMass1 * tangent;
        const b2Vec2 linearTangent2 = c->invMass2 * tangent;
        vc->normal = b2Float4{normal.x, normal.y, 0.0f, 0.0f};
        vc->tangent = b2Float4{tangent.x, tangent.y, 0.0f, 0.0f};
        vc->index1 = c->index1;
        vc->index2 = c->index2;
        vc->pointCount = c->pointCount;
        vc->friction = c->friction;
        Velocity warm1 = Unpack(m_velocities[c->index1]);
        Velocity warm2 = Unpack(m_velocities[c->index2]);

        for (int32_t j = 0; j < c->pointCount; ++j)
        {
            const b2ContactPoint* cp = manifold->points + j;
            const float normalImpulse = cp->normalImpulse;
            const float tangentImpulse = cp->tangentImpulse;

            b2Vec2 r1 = cp->position - b1->m_position;
            b2Vec2 r2 = cp->position - b2->m_position;
            const b2Vec2 localAnchor1 = b2MulT(b1->m_R, r1);
            const b2Vec2 localAnchor2 = b2MulT(b2->m_R, r2);
            float r1Sqr = b2Dot(r1, r1);
            float r2Sqr = b2Dot(r2, r2);

            float rn1 = b2Dot(r1, normal);
            float rn2 = b2Dot(r2, normal);
            float kNormal = b1->m_invMass + b2->m_invMass;
            kNormal += b1->m_invI * (r1Sqr - rn1 * rn1) + b2->m_invI * (r2Sqr - rn2 * rn2);
            const float normalMass = 1.0f / kNormal;

            float rt1 = b2Dot(r1, tangent);
            float rt2 = b2Dot(r2, tangent);
            float kTangent = c->invMass1 + c->invMass2;
            kTangent += c->invI1 * (r1Sqr - rt1 * rt1) + c->invI2 * (r2Sqr - rt2 * rt2);
            const float tangentMass = 1.0f / kTangent;

            // Separated points only push when closing faster than 60 x the gap per second;
            // restitution acts above the velocity threshold.
            float velocityBias = 0.0f;
            if (cp->separation > 0.0f)
                velocityBias = -60.0f * cp->separation;

            float vRel = b2Dot(normal, v2 + b2Cross(w2, r2) - v1 - b2Cross(w1, r1));
            if (vRel < -b2_velocityThreshold)
                velocityBias -= c->restitution * vRel;

            // The anchors as the sweeps see them, through the bodies' matrices.
            b2Vec2 a1 = b2Mul(b1->m_R, localAnchor1);
            b2Vec2 a2 = b2Mul(b2->m_R, localAnchor2);
            const float anchorNormal1 = b2Cross(a1, normal);
            const float anchorNormal2 = b2Cross(a2, normal);
            const float anchorTangent1 = b2Cross(a1, tangent);
            const float anchorTangent2 = b2Cross(a2, tangent);

            b2VelocityConstraintPoint* vcp = vc->points + j;
            vcp->normalImpulse = normalImpulse;
            vcp->tangentImpulse = tangentImpulse;
            vcp->normalMass = normalMass;
            vcp->tangentMass = tangentMass;
            vcp->velocityBias = velocityBias;
            vcp->rn1 = anchorNormal1;
            vcp->rn2 = anchorNormal2;
            vcp->rt1 = anchorTangent1;
            vcp->rt2 = anchorTangent2;
            vcp->normalStep1 = Pack(linearNormal1, c->invI1 * anchorNormal1);
            vcp->normalStep2 = Pack(linearNormal2, c->invI2 * anchorNormal2);
            vcp->tangentStep1 = Pack(linearTangent1, c->invI1 * anchorTangent1);
            vcp->tangentStep2 = Pack(linearTangent2, c->invI2 * anchorTangent2);

            // Warm start: body 1 takes -P, body 2 takes +P.
            b2Vec2 P = normalImpulse * normal + tangentImpulse * tangent;
            warm1.v -= c->invMass1 * P;
            warm1.w -= c->invI1 * b2Cross(a1, P);
            warm2.v += c->invMass2 * P;
            warm2.w += c->invI2 * b2Cross(a2, P);
        }

        m_velocities[c->index1] = Pack(warm1.v, warm1.w);
        m_velocities[c->index2] = Pack(warm2.v, warm2.w);
    }

    SaveVelocities();
}

namespace {

// The impulse along a unit direction d at the anchors changes the relative velocity along d
// by dot(v2 - v1, d) + w2 cross(r2, d) - w1 cross(r1, d); applying lambda d moves each body by
// lambda times its step. Each lane of the packed velocities computes what the float code on
// that component would.
__attribute__((always_inline)) inline void SolveNormal(b2VelocityConstraint* c, b2VelocityConstraintPoint* ccp, b2Float4& V1, b2Float4& V2)
{
    const b2Float4 d = (V2 - V1) * c->normal;
    float vn = (d[0] + d[1]) + (V2[2] * ccp->rn2 - V1[2] * ccp->rn1);

    // Never pulling.
    float lambda = -ccp->normalMass * (vn - ccp->velocityBias);
    float newImpulse = b2Max(ccp->normalImpulse + lambda, 0.0f);
    lambda = newImpulse - ccp->normalImpulse;
    ccp->normalImpulse = newImpulse;

    V1 -= lambda * ccp->normalStep1;
    V2 += lambda * ccp->normalStep2;
}

__attribute__((always_inline)) inline void SolveFriction(b2VelocityConstraint* c, b2VelocityConstraintPoint* ccp, b2Float4& V1, b2Float4& V2)
{
    const b2Float4 d = (V2 - V1) * c->tangent;
    float vt = (d[0] + d[1]) + (V2[2] * ccp->rt2 - V1[2] * ccp->rt1);
    float lambda = -ccp->tangentMass * vt;

    // Within the cone of the updated normal impulse.
    float maxFriction = c->friction * ccp->normalImpulse;
    float newImpulse = b2Clamp(ccp->tangentImpulse + lambda, -maxFriction, maxFriction);
    lambda = newImpulse - ccp->tangentImpulse;
    ccp->tangentImpulse = newImpulse;

    V1 -= lambda * ccp->tangentStep1;
    V2 += lambda * ccp->tangentStep2;
}

// Normal impulses of every point, then friction of every point.
__attribute__((always_inline)) inline void SolveVelocity(b2VelocityConstraint* c, b2Float4* velocities)
{
    b2Float4 V1 = velocities[c->index1];
    b2Float4 V2 = velocities[c->index2];

    if (c->pointCount == 1)
    {
        SolveNormal(c, c->points, V1, V2);
        SolveFriction(c, c->points, V1, V2);
    }
    else
    {
        for (int32_t j = 0; j < c->pointCount; ++j)
            SolveNormal(c, c->points + j, V1, V2);
        for (int32_t j = 0; j < c->pointCount; ++j)
            SolveFriction(c, c->points + j, V1, V2);
    }

    velocities[c->index1] = V1;
    velocities[c->index2] = V2;
}

// The plan of overlapping velocity sweeps of an island without joints, run window by window.
struct Plan
{
    const int32_t* plan;
    const int32_t* phaseStarts;
    int32_t period;
    int32_t windowCount;
    int32_t sweeps;
    int32_t* begin;
    int32_t* end;
};

__attribute__((always_inline)) inline void RunPlan(const Plan& run, b2VelocityConstraint* constraints,
                                                   b2Float4* velocities)
{
    for (int32_t window = 0; window < run.windowCount; ++window)
    {
        for (int32_t p = 0; p < run.period; ++p)
        {
            const int32_t phaseEnd = run.phaseStarts[p + 1];
            int32_t begin = run.begin[p], end = run.end[p];
            while (end < phaseEnd && run.plan[2 * end + 1] <= window)
                ++end;
            while (begin < end && run.plan[2 * begin + 1] <= window - run.sweeps)
                ++begin;
            run.begin[p] = begin;
            run.end[p] = end;
            for (int32_t e = begin; e < end; ++e)
                SolveVelocity(constraints + run.plan[2 * e], velocities);
        }
    }
}

void RunPlanPlain(const Plan& run, b2VelocityConstraint* constraints, b2Float4* velocities)
{
    RunPlan(run, constraints, velocities);
}

// The same arithmetic in fewer instructions, where the processor has them.
__attribute__((target("avx"))) void RunPlanAvx(const Plan& run, b2VelocityConstraint* constraints,
                                                b2Float4* velocities)
{
    RunPlan(run, constraints, velocities);
}

// Lowers the minimum separation; notes a separation that is not a number. Answers whether the
// point moved its bodies; when watched, stamps them.
template <bool Watch>
inline bool SolvePositionPoint(b2ContactConstraint* c, b2ContactConstraintPoint* ccp, float* minSeparation,
                               bool* sawNaN, uint32_t* stamps)
{
    b2Body* b1 = c->body1;
    b2Body* b2 = c->body2;
    const b2Vec2 normal = c->normal;

    b2Vec2 r1 = b2Mul(b1->m_R, ccp->localAnchor1);
    b2Vec2 r2 = b2Mul(b2->m_R, ccp->localAnchor2);

    b2Vec2 p1 = b1->m_position + r1;
    b2Vec2 p2 = b2->m_position + r2;
    b2Vec2 dp = p2 - p1;

    // The manifold's separation, updated by the motion of the anchors since.
    float separation = b2Dot(dp, normal) + ccp->separation;
    ccp->lastSeparation = separation;
    *minSeparation = b2Min(*minSeparation, separation);
    *sawNaN |= separation != separation;

    float C = 0.2f * b2Clamp(separation + b2_linearSlop, -b2_maxLinearCorrection, 0.0f);
    float dImpulse = -ccp->normalMass * C;

    float impulse0 = ccp->positionImpulse;
    ccp->positionImpulse = b2Max(impulse0 + dImpulse, 0.0f);
    dImpulse = ccp->positionImpulse - impulse0;
    if (dImpulse == 0.0f)
        return false;

    b2Vec2 impulse = dImpulse * normal;
    if (c->moves1)
    {
        if (Watch)
            ++stamps[c->index1];
        b1->m_position -= c->invMass1 * impulse;
        b1->Turn(-(c->invI1 * b2Cross(r1, impulse)));
    }
    if (c->moves2)
    {
        if (Watch)
            ++stamps[c->index2];
        b2->m_position += c->invMass2 * impulse;
        b2->Turn(c->invI2 * b2Cross(r2, impulse));
    }
    return true;
}

// Answers whether the constraint moved nothing. Watched, it passes over a constraint that
// moved nothing last time when neither body has moved since: its points would find what they
// found then and move nothing again.
template <bool Watch>
inline bool SolvePosition(b2ContactConstraint* c, float* minSeparation, bool* sawNaN, uint32_t* stamps)
{
    if (Watch && c->rested && stamps[c->index1] == c->stamp1 && stamps[c->index2] == c->stamp2)
    {
        for (int32_t j = 0; j < c->pointCount; ++j)
            *minSeparation = b2Min(*minSeparation, c->points[j].lastSeparation);
        return true;
    }

    bool moved;
    if (c->pointCount == 1)
    {
        moved = SolvePositionPoint<Watch>(c, c->points, minSeparation, sawNaN, stamps);
    }
    else
    {
        moved = false;
        for (int32_t j = 0; j < c->pointCount; ++j)
            moved = SolvePositionPoint<Watch>(c, c->points + j, minSeparation, sawNaN, stamps) || moved;
    }
    if (Watch)
    {
        c->rested = !moved;
        c->stamp1 = stamps[c->index1];
        c->stamp2 = stamps[c->index2];
    }
    return !moved;
}

}  // namespace

void b2ContactSolver::SolveJoint(int32_t j, const b2TimeStep* step)
{
    b2Joint* joint = m_joints[j];
    if (joint->m_type == e_revoluteJoint)
        static_cast<b2RevoluteJoint*>(joint)->SolvePinRows(m_velocities, m_jointRows[2 * j], m_jointRows[2 * j + 1],
                                                            step);
    else if (joint->m_type == e_distanceJoint)
        static_cast<b2DistanceJoint*>(joint)->SolveDistanceRows(m_velocities, m_jointRows[2 * j],
                                                                m_jointRows[2 * j + 1]);
    else
        joint->SolveVelocityRows(m_velocities, m_jointRows[2 * j], m_jointRows[2 * j + 1], step);
}

void b2ContactSolver::SolveVelocityConstraints(int32_t sweeps, const b2TimeStep* step)
{
    const int32_t n = m_constraintCount;
    const int32_t items = m_itemCount;
    if (items == 0)
        return;
    LoadVelocities();
    if (m_velocityBatches)
    {
        SolveVelocityLanes(sweeps, step);
        SaveVelocities();
        return;
    }

    // The plan of overlapping sweeps: kept with this island's layout, or worked out now (and
    // kept); small islands and single sweeps go without. Its runs are the constraints' (in
    // wave order) and then the joints' (in island order).
    const int32_t* plan = nullptr;
    const int32_t* phaseStarts = nullptr;
    int32_t* ownPlan = nullptr;
    int32_t lastLead = -1;
    int32_t period = 0;
    if (m_orderCache && m_orderCache->planSweeps != 0)
    {
        plan = m_orderCache->plan;
        phaseStarts = m_orderCache->phaseStarts;
        lastLead = m_orderCache->lastLead;
        period = m_orderCache->period;
    }
    else if (sweeps > 1 && items >= k_overlappedConstraints)
    {
        ownPlan = b2AllocateScratch<int32_t>(m_allocator, 3 * items + 1);
        plan = ownPlan;
        phaseStarts = ownPlan + 2 * items;
        lastLead = PlanSweeps(ownPlan, ownPlan + 2 * items, &period);
        if (m_orderCache)
        {
            m_orderCache->planSweeps = sweeps;
            m_orderCache->lastLead = lastLead;
            m_orderCache->period = period;
            std::memcpy(m_orderCache->plan, ownPlan, 2 * sizeof(int32_t) * static_cast<std::size_t>(items));
            std::memcpy(m_orderCache->phaseStarts, phaseStarts, sizeof(int32_t) * static_cast<std::size_t>(period + 1));
        }
    }

    if (lastLead >= 0)
    {
        // Window after window, each phase's runs: those whose first window has come and whose
        // last has not passed. Within a phase the plan is sorted by first window, so these lie
        // between two cursors that only move forward.
        int32_t* cursors = b2AllocateScratch<int32_t>(m_allocator, 2 * period);
        int32_t* begin = cursors;
        int32_t* end = cursors + period;
        for (int32_t p = 0; p < period; ++p)
            begin[p] = end[p] = phaseStarts[p];
        const int32_t windowCount = lastLead + sweeps;
        if (m_jointCount == 0)
        {
            const Plan run = {plan, phaseStarts, period, windowCount, sweeps, begin, end};
            if (b2HasAvx())
                RunPlanAvx(run, m_velocityConstraints, m_velocities);
            else
                RunPlanPlain(run, m_velocityConstraints, m_velocities);
        }
        else
        {
            for (int32_t window = 0; window < windowCount; ++window)
            {
                for (int32_t p = 0; p < period; ++p)
                {
                    const int32_t phaseEnd = phaseStarts[p + 1];
                    while (end[p] < phaseEnd && plan[2 * end[p] + 1] <= window)
                        ++end[p];
                    while (begin[p] < end[p] && plan[2 * begin[p] + 1] <= window - sweeps)
                        ++begin[p];
                    for (int32_t e = begin[p]; e < end[p]; ++e)
                    {
                        const int32_t k = plan[2 * e];
                        if (k < n)
                            SolveVelocity(m_velocityConstraints + k, m_velocities);
                        else
                            SolveJoint(k - n, step);
                    }
                }
            }
        }
        m_allocator->Free(cursors);
    }
    else
    {
        for (int32_t sweep = 0; sweep < sweeps; ++sweep)
        {
            for (int32_t k = 0; k < n; ++k)
                SolveVelocity(m_velocityConstraints + k, m_velocities);
            for (int32_t j = 0; j < m_jointCount; ++j)
                SolveJoint(j, step);
        }
    }
    if (ownPlan)
        m_allocator->Free(ownPlan);

    SaveVelocities();
}

void b2ContactSolver::StoreImpulses()
{
    if (m_velocityBatches)
    {
        for (int32_t i = 0; i < m_constraintCount; ++i)
        {
            const b2VelocityBatch* vb = m_velocityBatches + m_laneSlots[i] / b2_lanes;
            const int32_t lane = m_laneSlots[i] % b2_lanes;
            b2Manifold* m = m_constraints[i].manifold;
            for (int32_t j = 0; j < m->pointCount; ++j)
            {
                m->points[j].normalImpulse = vb->points[j].normalImpulse[lane];
                m->points[j].tangentImpulse = vb->points[j].tangentImpulse[lane];
            }
        }
        return;
    }
    for (int32_t i = 0; i < m_constraintCount; ++i)
    {
        const b2VelocityConstraint* vc = m_velocityConstraints + i;
        b2Manifold* m = m_constraints[i].manifold;
        for (int32_t j = 0; j < vc->pointCount; ++j)
        {
            m->points[j].normalImpulse = vc->points[j].normalImpulse;
            m->points[j].tangentImpulse = vc->points[j].tangentImpulse;
        }
    }
}

bool b2ContactSolver::SolvePositionConstraints()
{
    const bool okay = SweepPositions();
    if (m_positionBatches)
        SavePoses();
    return okay;
}

void b2ContactSolver::PreparePositions()
{
    if (!m_pointsFilled)
    {
        m_pointsFilled = true;
        OrderPositions();
        if (!m_positionBatches)
            FillPoints();
    }
}

bool b2ContactSolver::SweepPositions()
{
    PreparePositions();
    float minSeparation = 0.0f;
    bool sawNaN = false;
    if (m_positionBatches)
        minSeparation = SolvePositionLanes(&sawNaN);
    else if (m_watchRest)
    {
        // Watching pays where many constraints rest: decided after the first sweep.
        int32_t rested = 0;
        for (int32_t i = 0; i < m_constraintCount; ++i)
            rested += SolvePosition<true>(m_constraints + m_positionOrder[i], &minSeparation, &sawNaN, m_stamps) ? 1 : 0;
        if (!m_restDecided)
        {
            m_restDecided = true;
            m_watchRest = 4 * rested >= m_constraintCount;
        }
    }
    else
    {
        for (int32_t i = 0; i < m_constraintCount; ++i)
            SolvePosition<false>(m_constraints + m_positionOrder[i], &minSeparation, &sawNaN, m_stamps);
    }

    // A NaN makes the minimum depend on the order of the points: take it in island order.
    if (sawNaN)
        minSeparation = IslandOrderMinSeparation();

    // Acceptable once no contact is deeper than the slop.
    return minSeparation >= -b2_linearSlop;
}

// A pin's or a distance joint's position correction reads and writes only its bodies' poses
// (a pin's working limit also keeps an impulse of its own): one that moved nothing, its bodies'
// poses the same since, would find the same error, move nothing again and answer the same.
bool b2ContactSolver::JointRest::Watchable(const b2Joint* joint)
{
    if (joint->m_type == e_distanceJoint)
        return true;
    if (joint->m_type != e_revoluteJoint)
        return false;
    const b2RevoluteJoint* pin = static_cast<const b2RevoluteJoint*>(joint);
    return !(pin->m_enableLimit && pin->m_limitState != e_inactiveLimit);
}

void b2ContactSolver::JointRest::Start(const b2Joint* joint)
{
    rested = false;
    pause = false;
    watched = Watchable(joint);
}

void b2ContactSolver::JointRest::Take(const b2Joint* joint)
{
    const b2Body* b1 = joint->m_body1;
    const b2Body* b2 = joint->m_body2;
    const float pose[10] = {b1->m_position.x, b1->m_position.y, b1->m_rotation, b1->m_R.col1.x, b1->m_R.col1.y,
                            b2->m_position.x, b2->m_position.y, b2->m_rotation, b2->m_R.col1.x, b2->m_R.col1.y};
    std::memcpy(poses, pose, sizeof(poses));
}

bool b2ContactSolver::JointRest::Same(const b2Joint* joint) const
{
    JointRest now;
    now.Take(joint);
    return std::memcmp(now.poses, poses, sizeof(poses)) == 0;
}

bool b2ContactSolver::JointRest::Correct(b2Joint* joint)
{
    if (!watched || pause)
    {
        pause = false;
        rested = false;
        return joint->SolvePositionConstraints();
    }
    Take(joint);
    okay = joint->SolvePositionConstraints();
    rested = Same(joint);
    pause = !rested;
    return okay;
}

int32_t b2ContactSolver::SolvePositions(int32_t iterations)
{
    PreparePositions();
    if (m_positionBatches && m_jointCount > 0)
        return SolvePositionsInLanes(iterations);
    const int32_t pipelined = SolveJointsPipelined(iterations);
    if (pipelined >= 0)
    {
        m_joints[0]->m_positionIterations = pipelined;
        return pipelined;
    }

    // Sweeps in lanes keep the poses in their rows until the end. A joint's bodies count as
    // moved (their stamps) only when it moved them.
    JointRest* rest = nullptr;
    int32_t iteration = 0;
    for (; iteration < iterations; ++iteration)
    {
        const bool contactsOkay = SweepPositions();
        if (!rest && m_jointCount > 0)
        {
            // An island whose latest pass ended in its first iteration most likely ends there
            // again, and what watching finds serves only later iterations: the first
            // corrections go unwatched then.
            const bool firstEnds = m_joints[0]->m_positionIterations == 0;
            rest = b2AllocateScratch<JointRest>(m_allocator, m_jointCount);
            for (int32_t j = 0; j < m_jointCount; ++j)
            {
                rest[j].Start(m_joints[j]);
                rest[j].pause = firstEnds;
            }
        }

        bool jointsOkay = true;
        const bool lastIteration = iteration == iterations - 1;
        for (int32_t j = 0; j < m_jointCount; ++j)
        {
            JointRest& r = rest[j];
            const b2Joint* joint = m_joints[j];
            const bool jointOkay = r.rested && r.Same(joint) ? r.okay : r.Correct(m_joints[j]);
            if (lastIteration)
                m_joints[j]->UpdateBreaking();
            jointsOkay = jointsOkay && jointOkay;
            if (!r.rested)
            {
                ++m_stamps[m_jointRows[2 * j]];
                ++m_stamps[m_jointRows[2 * j + 1]];
            }
        }

        if (contactsOkay && jointsOkay)
            break;
    }
    if (rest)
        m_allocator->Free(rest);
    if (m_positionBatches)
        SavePoses();
    if (m_jointCount > 0)
        m_joints[0]->m_positionIterations = iteration;
    return iteration;
}

float b2ContactSolver::IslandOrderMinSeparation() const
{
    int32_t* byRank = b2AllocateScratch<int32_t>(m_allocator, m_constraintCount);
    for (int32_t i = 0; i < m_constraintCount; ++i)
        byRank[m_constraints[i].islandRank] = i;

    float minSeparation = 0.0f;
    for (int32_t r = 0; r < m_constraintCount; ++r)
    {
        const int32_t k = byRank[r];
        const b2ContactConstraint* c = m_constraints + k;
        for (int32_t j = 0; j < c->pointCount; ++j)
        {
            float separation = c->points[j].lastSeparation;
            if (m_positionBatches)
                separation = LaneSeparation(k, j);
            minSeparation = b2Min(minSeparation, separation);
        }
    }
    m_allocator->Free(byRank);
    return minSeparation;
}
