/*
 * Measures how far apart two convex cores are by walking a simplex of support-point differences
 * towards the origin. Each round asks both shapes for their extreme points along the current gap,
 * adds the difference to the simplex, and reduces the simplex to the part nearest the origin. The
 * matching points on each shape are kept in parallel arrays, so the same weights that give the
 * nearest difference also give the closest points. A simplex that encloses the origin means
 * overlap. The body test runs this on shape pairs until one gives no distance.
 */
#include "vosk/physics/collision/b2collision.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"

namespace {

const float k_tolerance = 100.0f * FLT_EPSILON;

// Edge a-b of the simplex (a = points[0], b = points[1]): closest points, reduced to b
// when the origin lies beyond it.
int32_t ProcessTwo(b2Vec2* x1, b2Vec2* x2, b2Vec2* p1s, b2Vec2* p2s, b2Vec2* points)
{
    b2Vec2 r = -points[1];
    b2Vec2 d = points[0] - points[1];
    float length = d.Normalize();
    float lambda = b2Dot(r, d);
    // Only the side beyond b is tested: b joined because it lies from a towards the origin, so the
    // origin cannot be beyond a.
    if (lambda <= 0.0f || length < FLT_EPSILON)
    {
        *x1 = p1s[1];
        *x2 = p2s[1];
        // The three arrays must be reduced together, as equal indices belong to one support pair.
        p1s[0] = p1s[1];
        p2s[0] = p2s[1];
        points[0] = points[1];
        return 1;
    }

    // From a length to a fraction of the edge. With a = (3, 2) and b = (-1, 2), the projection is
    // 1 over a length of 4, so 0.25, and the nearest point is (0, 2).
    lambda /= length;
    *x1 = p1s[1] + lambda * (p1s[0] - p1s[1]);
    *x2 = p2s[1] + lambda * (p2s[0] - p2s[1]);
    return 2;
}

// Triangle a, b, c (c the newest point): the region of the origin decides what is kept.
int32_t ProcessThree(b2Vec2* x1, b2Vec2* x2, b2Vec2* p1s, b2Vec2* p2s, b2Vec2* points)
{
    b2Vec2 a = points[0];
    b2Vec2 b = points[1];
    b2Vec2 c = points[2];

    b2Vec2 ab = b - a;
    b2Vec2 ac = c - a;
    b2Vec2 bc = c - b;

    // Projections of the origin on the two edges that end in c: tn and un are measured from the
    // old point, td and ud back from c. Both values of an edge are non-negative when the origin
    // falls between its ends.
    float tn = -b2Dot(a, ac);
    float td = b2Dot(c, ac);
    float un = -b2Dot(b, bc);
    float ud = b2Dot(c, bc);

    // Vertex region of c.
    if (td <= 0.0f && ud <= 0.0f)
    {
        *x1 = p1s[2];
        *x2 = p2s[2];
        p1s[0] = p1s[2];
        p2s[0] = p2s[2];
        points[0] = points[2];
        return 1;
    }

    // Twice the signed area. Multiplying the region values below by it makes their signs mean the
    // same for either winding.
    float n = b2Cross(ab, ac);

    // Edge region of bc.
    float va = n * b2Cross(b, c);
    if (va <= 0.0f && un >= 0.0f && ud >= 0.0f)
    {
        // With un = 1 and ud = 3 the closest point lies a quarter of the way from b to c.
        float lambda = un / (un + ud);
        *x1 = p1s[1] + lambda * (p1s[2] - p1s[1]);
        *x2 = p2s[1] + lambda * (p2s[2] - p2s[1]);
        // Point a is dropped by moving c into its slot; b stays where it is.
        p1s[0] = p1s[2];
        p2s[0] = p2s[2];
        points[0] = points[2];
        return 2;
    }

    // Edge region of ac.
    float vb = n * b2Cross(c, a);
    if (vb <= 0.0f && tn >= 0.0f && td >= 0.0f)
    {
        float lambda = tn / (tn + td);
        *x1 = p1s[0] + lambda * (p1s[2] - p1s[0]);
        *x2 = p2s[0] + lambda * (p2s[2] - p2s[0]);
        p1s[1] = p1s[2];
        p2s[1] = p2s[2];
        points[1] = points[2];
        return 2;
    }

    // Inside the triangle: the origin is enclosed.
    float vc = n * b2Cross(a, b);
    // In exact arithmetic this sum is n squared, so it vanishes when the three points lie on a
    // line.
    float denominator = va + vb + vc;
    if (!(denominator != 0.0f) || !b2IsValid(denominator))
    {
        // Collinear simplex: fall back to its newest point instead of dividing by zero.
        *x1 = p1s[2];
        *x2 = p2s[2];
        p1s[0] = p1s[2];
        p2s[0] = p2s[2];
        points[0] = points[2];
        return 1;
    }
    float denom = 1.0f / denominator;
    float u = va * denom;
    float v = vb * denom;
    // Taken as the remainder, so the three weights add up to 1.
    float w = 1.0f - u - v;
    *x1 = u * p1s[0] + v * p1s[1] + w * p1s[2];
    *x2 = u * p2s[0] + v * p2s[1] + w * p2s[2];
    return 3;
}

bool InPoints(const b2Vec2& w, const b2Vec2* points, int32_t pointCount)
{
    for (int32_t i = 0; i < pointCount; ++i)
    {
        b2Vec2 d = b2Abs(w - points[i]);
        b2Vec2 m = b2Max(b2Abs(w), b2Abs(points[i]));
        // The tolerance grows with the coordinates, and the added 1 keeps it above zero near the
        // origin.
        if (d.x < k_tolerance * (m.x + 1.0f) && d.y < k_tolerance * (m.y + 1.0f))
            return true;
    }
    return false;
}

}  // namespace

float b2Distance(b2Vec2* x1, b2Vec2* x2, const b2Shape* shape1, const b2Shape* shape2)
{
    b2Vec2 p1s[3], p2s[3];
    b2Vec2 points[3];
    int32_t pointCount = 0;

    *x1 = shape1->m_position;
    *x2 = shape2->m_position;

    float vSqr = 0.0f;
    // A cap that ends the loop when none of the tests below does.
    const int32_t maxIterations = 20;
    for (int32_t iter = 0; iter < maxIterations; ++iter)
    {
        b2Vec2 v = *x2 - *x1;
        b2Vec2 w1 = shape1->Support(v);
        // Each shape is asked for its point farthest towards the other, so w is the difference
        // reaching least far along v.
        b2Vec2 w2 = shape2->Support(-v);

        vSqr = b2Dot(v, v);
        b2Vec2 w = w2 - w1;
        float vw = b2Dot(v, w);
        // Stops when the new point could improve the result by no more than about 1 percent: for a
        // squared length of 100, once vw reaches 99. A v of zero stops here as well. A point
        // already in the simplex would only repeat the last round.
        if (vSqr - vw <= 0.01f * vSqr || InPoints(w, points, pointCount))
        {
            // No further progress.
            if (pointCount == 0)
            {
                *x1 = w1;
                *x2 = w2;
            }
            return b2Sqrt(vSqr);
        }

        switch (pointCount)
        {
        case 0:
            p1s[0] = w1;
            p2s[0] = w2;
            points[0] = w;
            *x1 = p1s[0];
            *x2 = p2s[0];
            ++pointCount;
            break;
        case 1:
            p1s[1] = w1;
            p2s[1] = w2;
            points[1] = w;
            pointCount = ProcessTwo(x1, x2, p1s, p2s, points);
            break;
        case 2:
            p1s[2] = w1;
            p2s[2] = w2;
            points[2] = w;
            pointCount = ProcessThree(x1, x2, p1s, p2s, points);
            break;
        }

        // The origin is in the simplex: the cores overlap.
        if (pointCount == 3)
            return 0.0f;

        float maxSqr = -FLT_MAX;
        for (int32_t i = 0; i < pointCount; ++i)
            maxSqr = b2Max(maxSqr, b2Dot(points[i], points[i]));

        // The gap is tiny beside the simplex's own size, so further rounds would only work on
        // rounding errors. The distance is taken afresh from the points just updated.
        if (vSqr <= k_tolerance * maxSqr)
        {
            v = *x2 - *x1;
            vSqr = b2Dot(v, v);
            return b2Sqrt(vSqr);
        }
    }

    return b2Sqrt(vSqr);
}

bool b2TestBodyOverlap(b2Body* body1, b2Body* body2)
{
    for (b2Shape* s1 = body1->GetShapeList(); s1; s1 = s1->GetNext())
    {
        for (b2Shape* s2 = body2->GetShapeList(); s2; s2 = s2->GetNext())
        {
            b2Vec2 x1, x2;
            if (b2Distance(&x1, &x2, s1, s2) <= 0.0f)
                return true;
        }
    }
    return false;
}
