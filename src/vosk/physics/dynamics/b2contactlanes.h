#pragma once
// The set-up of contact points four constraints at a time, one to a lane: each lane works out
// what the contact solver's float code works out for its constraint, with the same operations
// in the same order (see b2solverlanes.h), so the numbers are the same bit for bit.

#include "vosk/physics/collision/b2collision.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2contactsolver.h"
#include "vosk/physics/dynamics/b2solverlanes.h"

// Four constraints side by side, one to a lane. A lane without a constraint works on the first
// lane's (its results are to be dropped); a lane without a point works on its first point.
struct b2LaneConstraints
{
    const b2ContactConstraint* c[b2_lanes];
    b2Lanes normalX, normalY;
    b2Lanes invMass1, invMass2, invI1, invI2;
    // The bodies' poses: positions and rotation matrices.
    b2Lanes x1, y1, col1x1, col1y1, col2x1, col2y1;
    b2Lanes x2, y2, col1x2, col1y2, col2x2, col2y2;

    // constraints[0] must be a constraint; the others may be null.
    __attribute__((always_inline)) explicit b2LaneConstraints(const b2ContactConstraint* const* constraints)
    {
        for (int32_t lane = 0; lane < b2_lanes; ++lane)
            c[lane] = constraints[lane] ? constraints[lane] : constraints[0];
        normalX = b2Lanes{c[0]->normal.x, c[1]->normal.x, c[2]->normal.x, c[3]->normal.x};
        normalY = b2Lanes{c[0]->normal.y, c[1]->normal.y, c[2]->normal.y, c[3]->normal.y};
        invMass1 = b2Lanes{c[0]->invMass1, c[1]->invMass1, c[2]->invMass1, c[3]->invMass1};
        invMass2 = b2Lanes{c[0]->invMass2, c[1]->invMass2, c[2]->invMass2, c[3]->invMass2};
        invI1 = b2Lanes{c[0]->invI1, c[1]->invI1, c[2]->invI1, c[3]->invI1};
        invI2 = b2Lanes{c[0]->invI2, c[1]->invI2, c[2]->invI2, c[3]->invI2};
        const b2Body* b1[b2_lanes] = {c[0]->body1, c[1]->body1, c[2]->body1, c[3]->body1};
        const b2Body* b2[b2_lanes] = {c[0]->body2, c[1]->body2, c[2]->body2, c[3]->body2};
        Poses(b1, x1, y1, col1x1, col1y1, col2x1, col2y1);
        Poses(b2, x2, y2, col1x2, col1y2, col2x2, col2y2);
    }

    __attribute__((always_inline)) static void Poses(const b2Body* const* b, b2Lanes& x, b2Lanes& y, b2Lanes& col1x, b2Lanes& col1y, b2Lanes& col2x,
                      b2Lanes& col2y)
    {
        x = b2Lanes{b[0]->m_position.x, b[1]->m_position.x, b[2]->m_position.x, b[3]->m_position.x};
        y = b2Lanes{b[0]->m_position.y, b[1]->m_position.y, b[2]->m_position.y, b[3]->m_position.y};
        col1x = b2Lanes{b[0]->m_R.col1.x, b[1]->m_R.col1.x, b[2]->m_R.col1.x, b[3]->m_R.col1.x};
        col1y = b2Lanes{b[0]->m_R.col1.y, b[1]->m_R.col1.y, b[2]->m_R.col1.y, b[3]->m_R.col1.y};
        col2x = b2Lanes{b[0]->m_R.col2.x, b[1]->m_R.col2.x, b[2]->m_R.col2.x, b[3]->m_R.col2.x};
        col2y = b2Lanes{b[0]->m_R.col2.y, b[1]->m_R.col2.y, b[2]->m_R.col2.y, b[3]->m_R.col2.y};
    }
};

// A manifold point of each lane's constraint (its first where it has fewer), with what the
// set-up works out of it: the anchors from the bodies' positions, in the bodies' frames, and
// the mass along the normal.
struct b2LanePoint
{
    b2Lanes separation, normalImpulse, tangentImpulse;
    b2Lanes r1x, r1y, r2x, r2y;
    b2Lanes local1x, local1y, local2x, local2y;
    b2Lanes r1Sqr, r2Sqr;
    b2Lanes normalMass;

    __attribute__((always_inline)) b2LanePoint(const b2LaneConstraints& lc, int32_t point)
    {
        const b2ContactPoint* p[b2_lanes];
        for (int32_t lane = 0; lane < b2_lanes; ++lane)
            p[lane] = lc.c[lane]->manifold->points + (point < lc.c[lane]->pointCount ? point : 0);
        const b2Lanes px = {p[0]->position.x, p[1]->position.x, p[2]->position.x, p[3]->position.x};
        const b2Lanes py = {p[0]->position.y, p[1]->position.y, p[2]->position.y, p[3]->position.y};
        separation = b2Lanes{p[0]->separation, p[1]->separation, p[2]->separation, p[3]->separation};
        normalImpulse = b2Lanes{p[0]->normalImpulse, p[1]->normalImpulse, p[2]->normalImpulse, p[3]->normalImpulse};
        tangentImpulse =
            b2Lanes{p[0]->tangentImpulse, p[1]->tangentImpulse, p[2]->tangentImpulse, p[3]->tangentImpulse};

        // r = position - body position; local = b2MulT (R, r).
        r1x = px - lc.x1;
        r1y = py - lc.y1;
        r2x = px - lc.x2;
        r2y = py - lc.y2;
        local1x = r1x * lc.col1x1 + r1y * lc.col1y1;
        local1y = r1x * lc.col2x1 + r1y * lc.col2y1;
        local2x = r2x * lc.col1x2 + r2y * lc.col1y2;
        local2y = r2x * lc.col2x2 + r2y * lc.col2y2;
        r1Sqr = r1x * r1x + r1y * r1y;
        r2Sqr = r2x * r2x + r2y * r2y;

        const b2Lanes rn1 = r1x * lc.normalX + r1y * lc.normalY;
        const b2Lanes rn2 = r2x * lc.normalX + r2y * lc.normalY;
        b2Lanes kNormal = lc.invMass1 + lc.invMass2;
        kNormal += lc.invI1 * (r1Sqr - rn1 * rn1) + lc.invI2 * (r2Sqr - rn2 * rn2);
        normalMass = 1.0f / kNormal;
    }
};

// a where mask is set, else zeros.
inline b2Lanes b2KeepLanes(b2LaneMask mask, b2Lanes a)
{
    return mask ? a : b2SplatLanes(0.0f);
}
