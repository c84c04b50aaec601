/*
 * Finds the Box2D bodies and shapes at, near or inside a point or polygon, and pushes bodies away
 * from an explosion. The world searches start with QueryShapes, which compares bounding boxes and
 * returns a capped number of shapes; the callers then narrow these with exact tests and gather
 * them into bodies. Nothing is kept between calls, and only MakeBodyStatic and ApplyExplosion
 * change a body. The pointers handed out still belong to the world and are good only while it
 * keeps the body.
 */
#include "pindle_full/physicsqueries.h"

#include <algorithm>
#include <cfloat>

#include "pindle_full/cpindlegraphicsbridge.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/utils/math/geometry.h"

namespace pindle {

namespace {

// Caps on the shapes one query returns. They count before any filter, so a shape the caller later
// skips still takes a place.
const int32_t kPointShapes = 10;
const int32_t kNearestShapes = 20;
const int32_t kExplosionShapes = 50;
const float kPointBox = 0.001f;
const float kBallCircleShare = 0.65f;
// A tenth of a full turn in radians (2 pi / 10, or 36 degrees), so the ten test points go once
// round a circle.
const float kCircleTestStep = 0.62831855f;

Vec2f ToVec(const b2Vec2& v) { return Vec2f(v.x, v.y); }
b2Vec2 ToB2(const Vec2f& v) { return b2Vec2(v.x, v.y); }

// The shapes whose boxes overlap the square around the centre, at most max.
std::vector<b2Shape*> QueryShapes(b2World* world, const b2Vec2& lower, const b2Vec2& upper, int32_t max)
{
    // The vector needs its full size before the call because Query writes through the raw pointer;
    // afterwards it shrinks to the number of shapes found.
    std::vector<b2Shape*> shapes(size_t(max), nullptr);
    b2AABB box;
    box.minVertex = lower;
    box.maxVertex = upper;
    shapes.resize(size_t(world->Query(box, shapes.data(), max)));
    return shapes;
}

// A body with several shapes can turn up once per shape in a query; this keeps one entry and the
// order of first appearance.
void AppendOnce(std::vector<b2Body*>& bodies, b2Body* body)
{
    if (std::find(bodies.begin(), bodies.end(), body) == bodies.end())
        bodies.push_back(body);
}

bool IsBall(b2Body* body)
{
    const CPindleGraphicsBridge* bridge = GetPindleBridge(body);
    return bridge && bridge->GetId() == "da_ball";
}

// A polygon's vertex i in world coordinates.
b2Vec2 WorldVertex(const b2PolyShape* poly, int32_t i) { return poly->m_position + b2Mul(poly->m_R, poly->m_vertices[i]); }

}  // namespace

// The id needs only to contain the word, so an id such as removeable_3 counts too. A static body
// never counts, whatever its id.
bool IsRemoveableBody(b2Body* body)
{
    if (!body || body->IsStatic())
        return false;
    const CPindleGraphicsBridge* bridge = GetPindleBridge(body);
    return bridge && bridge->GetId().find("removeable") != std::string::npos;
}

// Returns the same body so that calls can be chained, and null for null.
b2Body* MakeBodyStatic(b2Body* body)
{
    if (!body)
        return nullptr;
    // Box2D computes with the inverse mass and inertia; at zero, no impulse can move or turn the
    // body. Velocities, force and torque are cleared as well so that no earlier motion stays in
    // the body.
    body->m_mass = 0.0f;
    body->m_invMass = 0.0f;
    body->m_I = 0.0f;
    body->m_invI = 0.0f;
    body->m_linearVelocity.Set(0.0f, 0.0f);
    body->m_angularVelocity = 0.0f;
    body->m_force.Set(0.0f, 0.0f);
    body->m_torque = 0.0f;
    // IsStatic goes by this flag, so IsRemoveableBody refuses the body from here on.
    body->m_flags |= b2Body::e_staticFlag;
    return body;
}

bool IsShapeInsidePolygon(b2Shape* shape, const std::vector<Vec2f>& polygon, const CPolygonBounds& bounds)
{
    if (!shape)
        return false;
    if (shape->GetType() == e_polyShape) {
        const b2PolyShape* poly = static_cast<const b2PolyShape*>(shape);
        // Only the corners are tested, and the first one outside settles the answer.
        for (int32_t i = 0; i < poly->m_vertexCount; ++i)
            if (!IsPointInPolygonBounded(ToVec(WorldVertex(poly, i)), polygon, bounds))
                return false;
        return true;
    }
    if (shape->GetType() == e_circleShape) {
        const b2CircleShape* circle = static_cast<const b2CircleShape*>(shape);
        // The ball is tested on a smaller circle, so a polygon that cuts a little into its rim
        // still encloses it: a radius of 1 is tested at 0.65.
        const float radius = IsBall(shape->GetBody()) ? circle->m_radius * kBallCircleShare : circle->m_radius;
        for (int i = 0; i < 10; ++i) {
            const float a = float(i) * kCircleTestStep;
            const b2Vec2 p = circle->m_position + radius * b2Vec2(std::cos(a), std::sin(a));
            if (!IsPointInPolygonBounded(ToVec(p), polygon, bounds))
                return false;
        }
        return true;
    }
    // A shape of another type does not keep its body from counting as inside.
    return true;
}

bool IsBodyInsidePolygon(b2Body* body, const std::vector<Vec2f>& polygon, const CPolygonBounds& bounds)
{
    // Without this test a body with no shapes would pass the loop below untouched and count as
    // inside.
    if (!body || !body->GetShapeList())
        return false;
    for (b2Shape* shape = body->GetShapeList(); shape; shape = shape->GetNext())
        if (!IsShapeInsidePolygon(shape, polygon, bounds))
            return false;
    return true;
}

bool IsAnyBodyInsidePolygon(b2World* world, const std::vector<Vec2f>& polygon)
{
    if (!world)
        return false;
    const CPolygonBounds bounds = GetPolygonBounds(polygon);
    std::vector<b2Body*> bodies;
    // The polygon's bounds give the candidates, static bodies included. Each body is then tested
    // with all its shapes, not just those the query returned.
    for (b2Shape* shape : QueryShapes(world, ToB2(bounds.min), ToB2(bounds.max), kPointShapes))
        AppendOnce(bodies, shape->GetBody());
    for (b2Body* body : bodies)
        if (IsBodyInsidePolygon(body, polygon, bounds))
            return true;
    return false;
}

std::vector<b2Body*> CollectBodiesAtPoint(const b2Vec2& point, b2World* world, bool includeStatic)
{
    std::vector<b2Body*> bodies;
    if (!world)
        return bodies;
    // The query needs a box, so the point is widened to a square 0.002 across; TestPoint below
    // then decides on the exact point.
    const b2Vec2 margin(kPointBox, kPointBox);
    for (b2Shape* shape : QueryShapes(world, point - margin, point + margin, kPointShapes)) {
        b2Body* body = shape->GetBody();
        if (body->IsStatic() && !includeStatic)
            continue;
        if (shape->TestPoint(point))
            AppendOnce(bodies, body);
    }
    return bodies;
}

// With all false, only removeable bodies are considered. If nothing qualifies, or the world is
// null, the result keeps the start distance of radius + 1.
CBodyQueryResult FindNearestBody(const b2Vec2& point, b2World* world, float radius, bool all)
{
    CBodyQueryResult result;
    result.distance = radius + 1.0f;
    if (!world)
        return result;
    const b2Vec2 reach(radius, radius);
    for (b2Shape* shape : QueryShapes(world, point - reach, point + reach, kNearestShapes)) {
        b2Body* body = shape->GetBody();
        if (!all && !IsRemoveableBody(body))
            continue;
        // A shape that contains the point beats any that does not: its distance is 0, and the
        // strict comparison below cannot replace it. Among several such shapes the last one found
        // stays in body and shape, while bodiesAtPoint gets an entry for each.
        if (shape->TestPoint(point)) {
            result.body = body;
            result.shape = shape;
            result.distance = 0.0f;
            result.inside = true;
            result.bodiesAtPoint.push_back(body);
            continue;
        }
        const float distance = GetDistanceToShape(point, shape);
        if (distance < result.distance) {
            result.body = body;
            result.shape = shape;
            result.distance = distance;
            result.inside = false;
        }
    }
    return result;
}

std::vector<b2Body*> GetBodiesAtPointOrNearest(const b2Vec2& point, b2World* world, bool includeStatic,
                                               float radius)
{
    std::vector<b2Body*> bodies = CollectBodiesAtPoint(point, world, includeStatic);
    if (!bodies.empty())
        return bodies;
    // Reached only when no body lies under the point. Here includeStatic decides more than its
    // name says: false limits the fallback to removeable bodies, so a moving body without that id
    // is found under the point but not near it.
    const CBodyQueryResult nearest = FindNearestBody(point, world, radius, includeStatic);
    if (nearest.body)
        bodies.push_back(nearest.body);
    return bodies;
}

// A point inside a circle gives 0, but a polygon is measured to its edges, so a point well inside
// one does not. Callers that care about the inside therefore use TestPoint first. A null shape or
// another type gives FLT_MAX, which loses every comparison.
float GetDistanceToShape(const b2Vec2& point, b2Shape* shape)
{
    if (shape && shape->GetType() == e_circleShape) {
        const b2CircleShape* circle = static_cast<const b2CircleShape*>(shape);
        const float distance = (point - circle->m_position).Length() - circle->m_radius;
        return distance < 0.0f ? 0.0f : distance;
    }
    if (shape && shape->GetType() == e_polyShape) {
        const b2PolyShape* poly = static_cast<const b2PolyShape*>(shape);
        // The point is turned into the polygon's own frame once, which saves turning each vertex
        // into the world.
        const Vec2f local = ToVec(b2MulT(poly->m_R, point - poly->m_position));
        float best = FLT_MAX;
        for (int32_t i = 0; i < poly->m_vertexCount; ++i) {
            const Vec2f a = ToVec(poly->m_vertices[i]);
            // The remainder closes the outline: with four vertices, vertex 3 pairs with vertex 0.
            const Vec2f b = ToVec(poly->m_vertices[(i + 1) % poly->m_vertexCount]);
            best = std::min(best, vosk::math::PointSegmentDistanceSquared(a, b, local));
        }
        return best;
    }
    return FLT_MAX;
}

float GetDistanceToBody(const b2Vec2& point, b2Body* body)
{
    if (!body || !body->GetShapeList())
        return FLT_MAX;
    float best = FLT_MAX;
    for (b2Shape* shape = body->GetShapeList(); shape; shape = shape->GetNext()) {
        // Needed before the distance, which for a polygon would be taken to the nearest edge even
        // from inside.
        if (shape->TestPoint(point))
            return 0.0f;
        best = std::min(best, GetDistanceToShape(point, shape));
    }
    return best;
}

// The result lies on the outline even when the point is inside: for a circle of radius 2 at the
// origin, (1, 0) gives (2, 0).
b2Vec2 GetNearestPointOnShape(const b2Vec2& point, b2Shape* shape)
{
    if (shape && shape->GetType() == e_circleShape) {
        const b2CircleShape* circle = static_cast<const b2CircleShape*>(shape);
        b2Vec2 direction = point - circle->m_position;
        direction.Normalize();
        return circle->m_position + circle->m_radius * direction;
    }
    if (shape && shape->GetType() == e_polyShape) {
        const b2PolyShape* poly = static_cast<const b2PolyShape*>(shape);
        const Vec2f local = ToVec(b2MulT(poly->m_R, point - poly->m_position));
        Vec2f nearest;
        float best = FLT_MAX;
        for (int32_t i = 0; i < poly->m_vertexCount; ++i) {
            const Vec2f a = ToVec(poly->m_vertices[i]);
            const Vec2f b = ToVec(poly->m_vertices[(i + 1) % poly->m_vertexCount]);
            const Vec2f candidate = vosk::math::ClosestPointOnSegment(a, b, local);
            const Vec2f d = candidate - local;
            const float squared = d.x * d.x + d.y * d.y;
            if (squared < best) {
                best = squared;
                nearest = candidate;
            }
        }
        // The nearest point was found in the polygon's frame, so it is rotated and moved back into
        // the world.
        return poly->m_position + b2Mul(poly->m_R, ToB2(nearest));
    }
    return b2Vec2(0.0f, 0.0f);
}

// A null body, or one without shapes, gives the origin.
b2Vec2 GetNearestPointOnBody(const b2Vec2& point, b2Body* body)
{
    b2Vec2 nearest(0.0f, 0.0f);
    if (!body)
        return nearest;
    float best = FLT_MAX;
    for (b2Shape* shape = body->GetShapeList(); shape; shape = shape->GetNext()) {
        const b2Vec2 candidate = GetNearestPointOnShape(point, shape);
        const b2Vec2 d = candidate - point;
        // Squared lengths order the candidates just as lengths would, without a square root.
        const float squared = b2Dot(d, d);
        if (squared < best) {
            best = squared;
            nearest = candidate;
        }
    }
    return nearest;
}

// Works shape by shape, so a body with three shapes in reach is pushed three times. The force does
// not fade with distance: each push has the full strength.
void ApplyExplosion(b2World* world, const b2Vec2& centre, float radius, float strength, bool all)
{
    if (!world)
        return;
    const b2Vec2 reach(radius, radius);
    for (b2Shape* shape : QueryShapes(world, centre - reach, centre + reach, kExplosionShapes)) {
        b2Body* body = shape->GetBody();
        if (!all && !IsRemoveableBody(body))
            continue;
        // The query compares boxes only, so its hits are tested again. TestPoint comes first
        // because the distance to a polygon around the centre is taken to its edges and could fail
        // the comparison.
        if (!shape->TestPoint(centre) && !(GetDistanceToShape(centre, shape) < radius))
            continue;
        // Box2D does not move a sleeping body, so the body must be awake for the force to act.
        body->WakeUp();
        b2Vec2 direction = shape->GetPosition() - centre;
        direction.Normalize();
        const b2Vec2 force = strength * direction;
        body->m_force += force;
        // The force acts as if applied at the explosion's centre. It points from there to the
        // shape, so a shape placed at the body's centre gives no turn, while one set off to the
        // side can spin the body.
        body->m_torque += b2Cross(centre - body->GetCenterPosition(), force);
    }
}

}  // namespace pindle
