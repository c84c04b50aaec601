#pragma once
// Narrow phase: contact manifolds of circle/circle, polygon/circle and polygon/polygon pairs
// (separating axis with a small bias, then clipping of the incident edge against the
// reference face), the core distance of two shapes (Gilbert-Johnson-Keerthi on the shapes'
// support points) and a body overlap test built on it. Stack-only, no allocation.
// Shapes are read at their last synchronised world poses.

#include <cstdint>

#include "vosk/physics/common/b2math.h"
#include "vosk/physics/common/b2settings.h"

class b2Shape;
class b2CircleShape;
class b2PolyShape;
class b2Body;

// Features that identify a contact point from one step to the next.
union b2ContactID
{
    struct Features
    {
        uint8_t referenceFace;
        uint8_t incidentEdge;
        uint8_t incidentVertex;
        uint8_t flip;  // 1 when the reference face belongs to the call's second shape
    } features;
    uint32_t key;
};

struct b2ContactPoint
{
    b2Vec2 position;
    float separation;     // negative when penetrating
    float normalImpulse;  // kept by the contact solver
    float tangentImpulse;
    b2ContactID id;
};

struct b2Manifold
{
    b2ContactPoint points[b2_maxManifoldPoints];
    b2Vec2 normal;  // unit, from the call's first shape towards the second
    int32_t pointCount;
};

// Each sets the point count to 0 and fills the manifold only when the shapes touch.
void b2CollideCircle(b2Manifold* manifold, const b2CircleShape* circle1, const b2CircleShape* circle2);
void b2CollidePolyAndCircle(b2Manifold* manifold, const b2PolyShape* poly, const b2CircleShape* circle);
void b2CollidePoly(b2Manifold* manifold, const b2PolyShape* polyA, const b2PolyShape* polyB);

// Distance between the cores of the shapes and the closest core points; 0 when they overlap.
float b2Distance(b2Vec2* x1, b2Vec2* x2, const b2Shape* shape1, const b2Shape* shape2);

// True when some shape of body1 and some shape of body2 have a core distance of 0 or less.
bool b2TestBodyOverlap(b2Body* body1, b2Body* body2);
