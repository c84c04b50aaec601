#pragma once
// Physics queries of the game world: which bodies lie at or near a point, how far a point is
// from a shape or body, whether a drawn outline encloses a body, and pushes from explosions.
// Free functions over a b2World; they look through the world's broad phase with fixed small
// buffers (10, 20 or 50 shapes, in the broad phase's order) and never walk the whole world.
//
// Distances: to a circle, the distance from its surface (0 inside); to a polygon, the SQUARE
// of the distance to its nearest edge (callers and thresholds rely on the square); to a shape
// of any other kind, and to a body without shapes, the largest float. The engine turns boxes
// into polygons, so other kinds never occur in its worlds; they count as inside any outline.
// Null bodies and shapes answer as "nothing there". Main thread only.

#include <vector>

#include "pindle_full/polygonmath.h"
#include "vosk/physics/common/b2math.h"
#include "vosk/utils/math/vector2.h"

class b2Body;
class b2Shape;
class b2World;

namespace pindle {

// The nearest body found around a point.
struct CBodyQueryResult
{
    b2Body* body = nullptr;
    b2Shape* shape = nullptr;
    float distance = 0.0f;
    bool inside = false;              // the point lies inside that shape
    std::vector<b2Body*> bodiesAtPoint;  // bodies whose shapes contain the point, in query order
};

// Not static, has a graphics bridge whose id contains "removeable".
bool IsRemoveableBody(b2Body* body);
// Mass, inertia, velocities, force and torque 0; flagged static. Answers the body.
b2Body* MakeBodyStatic(b2Body* body);

// Polygon: every vertex inside; circle: ten points around it (at 0.65 of the radius for the
// ball) inside; other kinds: true.
bool IsShapeInsidePolygon(b2Shape* shape, const std::vector<Vec2f>& polygon, const CPolygonBounds& bounds);
// At least one shape, every shape inside.
bool IsBodyInsidePolygon(b2Body* body, const std::vector<Vec2f>& polygon, const CPolygonBounds& bounds);
// Among the bodies of at most 10 shapes overlapping the outline's bounds (static included).
bool IsAnyBodyInsidePolygon(b2World* world, const std::vector<Vec2f>& polygon);

// Bodies whose shapes contain the point (at most 10 shapes looked at), each once.
std::vector<b2Body*> CollectBodiesAtPoint(const b2Vec2& point, b2World* world, bool includeStatic);
inline std::vector<b2Body*> GetBodiesAtPoint(const b2Vec2& point, b2World* world, bool includeStatic)
{
    return CollectBodiesAtPoint(point, world, includeStatic);
}
// Among at most 20 shapes within the square of the radius: a later containing shape wins,
// else the nearest; only removable bodies unless all.
CBodyQueryResult FindNearestBody(const b2Vec2& point, b2World* world, float radius, bool all);
// The bodies at the point, or the nearest within the radius as a list of one, or none.
std::vector<b2Body*> GetBodiesAtPointOrNearest(const b2Vec2& point, b2World* world, bool includeStatic,
                                               float radius);

float GetDistanceToShape(const b2Vec2& point, b2Shape* shape);
float GetDistanceToBody(const b2Vec2& point, b2Body* body);
b2Vec2 GetNearestPointOnShape(const b2Vec2& point, b2Shape* shape);
b2Vec2 GetNearestPointOnBody(const b2Vec2& point, b2Body* body);

// Pushes (from the next step on) every shape of at most 50 found within the radius of the
// centre away from it with the strength; only removable bodies unless all.
void ApplyExplosion(b2World* world, const b2Vec2& centre, float radius, float strength, bool all);

}  // namespace pindle
