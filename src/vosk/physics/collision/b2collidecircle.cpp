/*
 * Builds the single contact point of a circle against another circle or a polygon. Both functions
 * set the point count to 0 first and raise it only once contact is certain, so an early return
 * means no contact. The polygon version works in the polygon's own frame: it picks the face the
 * centre is farthest in front of, then narrows that to the face, one of its end vertices or the
 * edge between them, and turns the normal back into world space.
 */
#include "vosk/physics/collision/b2collision.h"
#include "vosk/physics/collision/b2shape.h"

void b2CollideCircle(b2Manifold* manifold, const b2CircleShape* circle1, const b2CircleShape* circle2)
{
    manifold->pointCount = 0;

    b2Vec2 d = circle2->m_position - circle1->m_position;
    float distSqr = b2Dot(d, d);
    float radiusSum = circle1->m_radius + circle2->m_radius;
    if (distSqr > radiusSum * radiusSum)
        return;

    float separation;
    // Nearly coincident centres give no usable direction and would divide by almost zero, so a
    // fixed upward normal stands in.
    if (distSqr < FLT_EPSILON)
    {
        separation = -radiusSum;
        manifold->normal.Set(0.0f, 1.0f);
    }
    else
    {
        float dist = b2Sqrt(distSqr);
        separation = dist - radiusSum;
        manifold->normal.Set(d.x / dist, d.y / dist);
    }

    manifold->pointCount = 1;
    b2ContactPoint* cp = manifold->points + 0;
    // There is at most one point, so a constant key is enough to match it from step to step.
    cp->id.key = 0;
    cp->separation = separation;
    // The point of circle2 deepest towards circle1. With both radii 1 and centres at x = 0 and
    // 1.5, the separation is -0.5 and the point lies at x = 0.5.
    cp->position = circle2->m_position - circle2->m_radius * manifold->normal;
}

void b2CollidePolyAndCircle(b2Manifold* manifold, const b2PolyShape* poly, const b2CircleShape* circle)
{
    manifold->pointCount = 0;
    const float radius = circle->m_radius;

    // Circle centre in polygon coordinates.
    b2Vec2 xLocal = b2MulT(poly->m_R, circle->m_position - poly->m_position);

    int32_t normalIndex = 0;
    float separation = -FLT_MAX;
    for (int32_t i = 0; i < poly->m_vertexCount; ++i)
    {
        float s = b2Dot(poly->m_normals[i], xLocal - poly->m_vertices[i]);
        // The polygon is convex, so one face with the centre more than a radius in front of it
        // rules out contact.
        if (s > radius)
            return;
        if (s > separation)
        {
            separation = s;
            normalIndex = i;
        }
    }

    b2ContactPoint* cp = manifold->points + 0;

    // Centre inside: push out through the least deep face.
    if (separation < FLT_EPSILON)
    {
        manifold->pointCount = 1;
        manifold->normal = b2Mul(poly->m_R, poly->m_normals[normalIndex]);
        cp->id.features.incidentEdge = static_cast<uint8_t>(normalIndex);
        cp->id.features.incidentVertex = b2_nullFeature;
        cp->id.features.referenceFace = b2_nullFeature;
        cp->id.features.flip = 0;
        cp->position = circle->m_position - radius * manifold->normal;
        cp->separation = separation - radius;
        return;
    }

    // Nearest point of the best edge.
    int32_t vertIndex1 = normalIndex;
    int32_t vertIndex2 = vertIndex1 + 1 < poly->m_vertexCount ? vertIndex1 + 1 : 0;
    b2Vec2 e = poly->m_vertices[vertIndex2] - poly->m_vertices[vertIndex1];
    float length = e.Normalize();

    // An edge of almost no length has no direction to project on, so it is treated as a single
    // vertex.
    if (length < FLT_EPSILON)
    {
        b2Vec2 d = xLocal - poly->m_vertices[vertIndex1];
        float dist = d.Normalize();
        if (dist > radius)
            return;
        manifold->pointCount = 1;
        manifold->normal = b2Mul(poly->m_R, d);
        cp->id.features.incidentEdge = b2_nullFeature;
        cp->id.features.incidentVertex = static_cast<uint8_t>(vertIndex1);
        cp->id.features.referenceFace = b2_nullFeature;
        cp->id.features.flip = 0;
        cp->position = circle->m_position - radius * manifold->normal;
        cp->separation = dist - radius;
        return;
    }

    // Distance along the edge, as e has unit length. On an edge of length 4, -1 selects the first
    // vertex, 5 the second, and 1.5 a point in between.
    float u = b2Dot(xLocal - poly->m_vertices[vertIndex1], e);
    cp->id.features.incidentEdge = b2_nullFeature;
    cp->id.features.incidentVertex = b2_nullFeature;
    cp->id.features.referenceFace = b2_nullFeature;
    cp->id.features.flip = 0;
    b2Vec2 p;
    if (u <= 0.0f)
    {
        p = poly->m_vertices[vertIndex1];
        cp->id.features.incidentVertex = static_cast<uint8_t>(vertIndex1);
    }
    else if (u >= length)
    {
        p = poly->m_vertices[vertIndex2];
        cp->id.features.incidentVertex = static_cast<uint8_t>(vertIndex2);
    }
    else
    {
        p = poly->m_vertices[vertIndex1] + u * e;
        cp->id.features.incidentEdge = static_cast<uint8_t>(vertIndex1);
    }

    b2Vec2 d = xLocal - p;
    float dist = d.Normalize();
    // The face tests alone do not settle corners: a centre 0.8 in front of two faces at a right
    // angle passes them with radius 1, yet is about 1.13 from the corner.
    if (dist > radius)
        return;

    manifold->pointCount = 1;
    manifold->normal = b2Mul(poly->m_R, d);
    cp->position = circle->m_position - radius * manifold->normal;
    cp->separation = dist - radius;
}
