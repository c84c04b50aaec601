/*
 * Calls the collision functions directly on pairs of shapes and compares the manifolds and
 * distances with known answers. The first tests use circles and boxes whose results can be worked
 * out by hand. The later ones draw random convex polygons and circles and compare with slow,
 * simple geometry written here: separating axes for overlap, and corners against edges for
 * distance. The world only supplies bodies and shapes and isn't stepped. The geometry helpers
 * expect corners in counter-clockwise order, which RandomConvex produces, and results too close to
 * touching are left unjudged because rounding could decide them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "physics_test_support.h"
#include "vosk/physics/collision/b2collision.h"

using namespace physics_test;

struct NarrowPhase : public ::testing::Test
{
    std::unique_ptr<b2World> world = MakeWorld(1000.0f);
};

TEST_F(NarrowPhase, CircleTable)
{
    // The contact point lies on the second circle, at c2 - r2 * normal: 1.5 - 1 = 0.5 in the first
    // row. Equal centres give no direction, so the normal falls back to (0, 1) and the point's y
    // is 0 - 0.5. A separation of exactly 0 still counts as contact.
    struct Case
    {
        const char* name;
        b2Vec2 c2;
        float r2;
        int points;
        float nx, ny, separation, px, py;
    } cases[] = {
        {"1.5 apart", b2Vec2(1.5f, 0), 1.0f, 1, 1, 0, -0.5f, 0.5f, 0},
        {"same centre", b2Vec2(0, 0), 0.5f, 1, 0, 1, -1.5f, 0, -0.5f},
        {"touching", b2Vec2(0, 2), 1.0f, 1, 0, 1, 0.0f, 0, 1},
        {"apart", b2Vec2(2.01f, 0), 1.0f, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        b2CircleShape* s1 = ShapeOf<b2CircleShape>(AddCircle(world.get(), b2Vec2(0, 0), 1.0f, 1.0f));
        b2CircleShape* s2 = ShapeOf<b2CircleShape>(AddCircle(world.get(), c.c2, c.r2, 1.0f));
        b2Manifold m;
        // An impossible count shows that the function writes the count itself, even when it finds
        // no contact.
        m.pointCount = 99;
        b2CollideCircle(&m, s1, s2);
        ASSERT_EQ(m.pointCount, c.points) << c.name;
        if (!c.points)
            continue;
        EXPECT_FLOAT_EQ(m.normal.x, c.nx) << c.name;
        EXPECT_FLOAT_EQ(m.normal.y, c.ny) << c.name;
        EXPECT_FLOAT_EQ(m.points[0].separation, c.separation) << c.name;
        EXPECT_FLOAT_EQ(m.points[0].position.x, c.px) << c.name;
        EXPECT_FLOAT_EQ(m.points[0].position.y, c.py) << c.name;
        EXPECT_EQ(m.points[0].id.key, 0u) << c.name;
    }
}

TEST_F(NarrowPhase, PolygonAndCircle)
{
    b2PolyShape* box = ShapeOf<b2PolyShape>(AddBox(world.get(), b2Vec2(0, 0), b2Vec2(2, 1), 1.0f));

    // Centre inside, nearer the top face (normal (0, 1), edge 0).
    b2CircleShape* inside = ShapeOf<b2CircleShape>(AddCircle(world.get(), b2Vec2(0.5f, 0.8f), 0.5f, 1.0f));
    b2Manifold m;
    // The top face is 0.2 from the centre and the right face 1.5, so the top one wins. For a
    // centre inside, that depth adds to the radius.
    b2CollidePolyAndCircle(&m, box, inside);
    ASSERT_EQ(m.pointCount, 1);
    EXPECT_FLOAT_EQ(m.normal.x, 0.0f);
    EXPECT_FLOAT_EQ(m.normal.y, 1.0f);
    EXPECT_NEAR(m.points[0].separation, -0.2f - 0.5f, 1e-6f);
    EXPECT_EQ(m.points[0].id.features.incidentEdge, 0);
    EXPECT_EQ(m.points[0].id.features.referenceFace, b2_nullFeature);

    // Near the corner (2, 1): the corner is the nearest point.
    b2CircleShape* corner = ShapeOf<b2CircleShape>(AddCircle(world.get(), b2Vec2(2.3f, 1.4f), 0.6f, 1.0f));
    // The centre is (0.3, 0.4) past the corner and so 0.5 away, which gives the normal (0.6, 0.8)
    // and a separation of -0.1.
    b2CollidePolyAndCircle(&m, box, corner);
    ASSERT_EQ(m.pointCount, 1);
    EXPECT_EQ(m.points[0].id.features.incidentEdge, b2_nullFeature);
    EXPECT_EQ(m.points[0].id.features.incidentVertex, 0);  // vertex (2, 1)
    EXPECT_NEAR(m.normal.x, 0.6f, 1e-5f);
    EXPECT_NEAR(m.normal.y, 0.8f, 1e-5f);
    EXPECT_NEAR(m.points[0].separation, 0.5f - 0.6f, 1e-5f);

    // Beside the right face: the edge is the nearest feature.
    b2CircleShape* side = ShapeOf<b2CircleShape>(AddCircle(world.get(), b2Vec2(2.4f, 0.2f), 0.5f, 1.0f));
    b2CollidePolyAndCircle(&m, box, side);
    ASSERT_EQ(m.pointCount, 1);
    EXPECT_EQ(m.points[0].id.features.incidentVertex, b2_nullFeature);
    EXPECT_NE(m.points[0].id.features.incidentEdge, b2_nullFeature);
    EXPECT_NEAR(m.normal.x, 1.0f, 1e-6f);

    // The centre is 0.5 outside both faces, less than the radius, but about 0.707 from the corner.
    // A test of the faces alone would report a contact here.
    b2CircleShape* far = ShapeOf<b2CircleShape>(AddCircle(world.get(), b2Vec2(2.5f, 1.5f), 0.6f, 1.0f));
    b2CollidePolyAndCircle(&m, box, far);
    EXPECT_EQ(m.pointCount, 0);
}

TEST_F(NarrowPhase, StackedBoxesAndTheReferenceBias)
{
    b2PolyShape* lower = ShapeOf<b2PolyShape>(AddBox(world.get(), b2Vec2(0, 0), b2Vec2(1, 1), 1.0f));
    // The boxes overlap by 0.1 in y but by 1.7 in x, so the shallower y axis supplies the normal.
    b2PolyShape* upper = ShapeOf<b2PolyShape>(AddBox(world.get(), b2Vec2(0.3f, 1.9f), b2Vec2(1, 1), 1.0f));

    b2Manifold m;
    b2CollidePoly(&m, lower, upper);
    ASSERT_EQ(m.pointCount, 2);
    EXPECT_FLOAT_EQ(m.normal.x, 0.0f);
    EXPECT_FLOAT_EQ(m.normal.y, 1.0f);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR(m.points[i].separation, -0.1f, 1e-5f);
        EXPECT_EQ(m.points[i].id.features.flip, 0);
        EXPECT_EQ(m.points[i].id.features.referenceFace, 0);  // top face of the lower box
    }
    EXPECT_NE(m.points[0].id.key, m.points[1].id.key);

    // Upper box as A: equal separations keep A as the reference; the normal still points A -> B.
    b2CollidePoly(&m, upper, lower);
    ASSERT_EQ(m.pointCount, 2);
    EXPECT_FLOAT_EQ(m.normal.y, -1.0f);
    EXPECT_EQ(m.points[0].id.features.flip, 0);

    // A clearly better face on B makes B the reference (flip 1).
    b2PolyShape* wide = ShapeOf<b2PolyShape>(AddBox(world.get(), b2Vec2(0, 5), b2Vec2(3, 0.5f), 1.0f));
    // The overlap is about 0.45 along the wide box's face but about 1.12 along the best face of
    // the tilted one, so B's face is chosen.
    b2PolyShape* tilted = ShapeOf<b2PolyShape>(AddBox(world.get(), b2Vec2(0, 3.7f), b2Vec2(1, 1), 1.0f, 0.3f));
    b2CollidePoly(&m, tilted, wide);
    ASSERT_GT(m.pointCount, 0);
    EXPECT_EQ(m.points[0].id.features.flip, 1);
    EXPECT_GT(m.normal.y, 0.99f);  // from the tilted box down into the wide one
}

TEST_F(NarrowPhase, DistanceAndBodyOverlap)
{
    b2Body* a = AddCircle(world.get(), b2Vec2(0, 0), 1.0f, 1.0f);
    b2Body* b = AddCircle(world.get(), b2Vec2(3, 0), 1.0f, 1.0f);
    b2Vec2 x1, x2;
    // The distance is taken between cores that lie 0.04 inside each surface, so a gap of 1 reads
    // as 1.08.
    EXPECT_NEAR(b2Distance(&x1, &x2, a->GetShapeList(), b->GetShapeList()), 1.08f, 1e-6f);
    EXPECT_NEAR(x1.x, 0.96f, 1e-6f);
    EXPECT_NEAR(x2.x, 2.04f, 1e-6f);

    // Boxes overlapping by less than twice the core shrink: their cores stay apart.
    b2Body* box1 = AddBox(world.get(), b2Vec2(10, 0), b2Vec2(1, 1), 1.0f);
    // This box overlaps box1 by 0.05, which leaves the cores 0.03 apart. box3 overlaps it by 0.5,
    // far more than the 0.08 the cores give away.
    b2Body* box2 = AddBox(world.get(), b2Vec2(11.95f, 0), b2Vec2(1, 1), 1.0f);
    b2Body* box3 = AddBox(world.get(), b2Vec2(11.5f, 0), b2Vec2(1, 1), 1.0f);
    EXPECT_FALSE(b2TestBodyOverlap(box1, box2));
    EXPECT_TRUE(b2TestBodyOverlap(box1, box3));
    b2BodyDef empty;
    EXPECT_FALSE(b2TestBodyOverlap(box1, world->CreateBody(&empty)));
}

namespace {

// Random convex polygon: sorted angles on an ellipse, at least 3 distinct corners.
b2PolyDef RandomConvex(std::mt19937& rng)
{
    std::uniform_int_distribution<int> count(3, b2_maxPolyVertices);
    std::uniform_real_distribution<float> angle(0.0f, 2.0f * b2_pi);
    std::uniform_real_distribution<float> axis(0.2f, 2.0f);
    for (;;)
    {
        int n = count(rng);
        std::vector<float> angles(n);
        for (float& a : angles)
            a = angle(rng);
        // Rising angles put the corners in counter-clockwise order. The normals and cross products
        // in the helpers below depend on that winding.
        std::sort(angles.begin(), angles.end());
        float rx = axis(rng), ry = axis(rng);
        b2PolyDef def;
        def.density = 1.0f;
        def.vertexCount = n;
        for (int i = 0; i < n; ++i)
            def.vertices[i].Set(rx * std::cos(angles[i]), ry * std::sin(angles[i]));
        // A rejected polygon is thrown away whole and every value is drawn again, so the loop ends
        // only with a valid one.
        if (def.IsValid())
            return def;
    }
}

std::vector<b2Vec2> WorldVertices(const b2PolyShape* p, bool core)
{
    std::vector<b2Vec2> out;
    for (int i = 0; i < p->m_vertexCount; ++i)
        out.push_back(p->m_position + b2Mul(p->m_R, core ? p->m_coreVertices[i] : p->m_vertices[i]));
    return out;
}

// Largest separation over all edge normals of both polygons (positive: apart).
float SatSeparation(const std::vector<b2Vec2>& a, const std::vector<b2Vec2>& b)
{
    float best = -FLT_MAX;
    for (int pass = 0; pass < 2; ++pass)
    {
        const std::vector<b2Vec2>& p = pass ? b : a;
        const std::vector<b2Vec2>& q = pass ? a : b;
        for (size_t i = 0; i < p.size(); ++i)
        {
            b2Vec2 e = p[(i + 1) % p.size()] - p[i];
            // For counter-clockwise corners this is the outward side: a bottom edge (1, 0) gives
            // (0, -1).
            b2Vec2 n(e.y, -e.x);
            n.Normalize();
            // The corner of q that reaches deepest decides how far q clears this edge. One edge
            // with a positive result proves the polygons apart, so the largest value over all
            // edges is kept.
            float s = FLT_MAX;
            for (const b2Vec2& v : q)
                s = std::min(s, b2Dot(v - p[i], n));
            best = std::max(best, s);
        }
    }
    return best;
}

// Asks for a strict left turn at each corner, so straight and reversed corners both fail.
bool IsConvex(const std::vector<b2Vec2>& p)
{
    for (size_t i = 0; i < p.size(); ++i)
    {
        b2Vec2 e1 = p[(i + 1) % p.size()] - p[i];
        b2Vec2 e2 = p[(i + 2) % p.size()] - p[(i + 1) % p.size()];
        if (b2Cross(e1, e2) <= 0.0f)
            return false;
    }
    return true;
}

// A point on an edge counts as inside, since only a strictly negative cross product rejects it.
bool Contains(const std::vector<b2Vec2>& p, b2Vec2 q)
{
    for (size_t i = 0; i < p.size(); ++i)
        if (b2Cross(p[(i + 1) % p.size()] - p[i], q - p[i]) < 0.0f)
            return false;
    return true;
}

float PointSegmentDistance(b2Vec2 p, b2Vec2 a, b2Vec2 b)
{
    b2Vec2 ab = b - a;
    // Clamping keeps the nearest point on the segment. For p = (3, 1) and the segment from (0, 0)
    // to (2, 0), t = 6 / 4 is cut to 1 and the distance is about 1.414.
    float t = b2Clamp(b2Dot(p - a, ab) / b2Dot(ab, ab), 0.0f, 1.0f);
    return (p - (a + t * ab)).Length();
}

// Separate polygons have a closest pair that includes a corner of one of them, so corners against
// edges in both directions are enough. Overlapping polygons don't give 0, so callers must detect
// overlap by other means.
float PolygonDistance(const std::vector<b2Vec2>& a, const std::vector<b2Vec2>& b)
{
    float d = FLT_MAX;
    for (int pass = 0; pass < 2; ++pass)
    {
        const std::vector<b2Vec2>& p = pass ? b : a;
        const std::vector<b2Vec2>& q = pass ? a : b;
        for (const b2Vec2& v : p)
            for (size_t i = 0; i < q.size(); ++i)
                d = std::min(d, PointSegmentDistance(v, q[i], q[(i + 1) % q.size()]));
    }
    return d;
}

}  // namespace

TEST_F(NarrowPhase, RandomConvexPolygonsAgreeWithBruteForce)
{
    std::mt19937 rng(777u);
    std::uniform_real_distribution<float> offset(-3.0f, 3.0f);
    std::uniform_real_distribution<float> turn(-3.2f, 3.2f);
    int touching = 0, apart = 0, convexCores = 0;

    // The last round's pair is removed at the start of the next round, so the continue further
    // down can't skip the removal. In the first round both pointers are null.
    b2Body* previous[2] = {nullptr, nullptr};
    for (int round = 0; round < 1500; ++round)
    {
        world->DestroyBody(previous[0]);
        world->DestroyBody(previous[1]);
        world->CleanBodyList();

        b2PolyDef da = RandomConvex(rng), db = RandomConvex(rng);
        b2Body* ba = AddBody(world.get(), &da, b2Vec2(offset(rng), offset(rng)), turn(rng));
        b2Body* bb = AddBody(world.get(), &db, b2Vec2(offset(rng), offset(rng)), turn(rng));
        b2PolyShape* a = ShapeOf<b2PolyShape>(ba);
        b2PolyShape* b = ShapeOf<b2PolyShape>(bb);
        previous[0] = ba;
        previous[1] = bb;

        b2Manifold m;
        b2CollidePoly(&m, a, b);
        float sat = SatSeparation(WorldVertices(a, false), WorldVertices(b, false));

        // Between -0.001 and 0.0001 neither outcome is demanded, but a manifold found there still
        // has to pass the checks below.
        if (sat > 1e-4f)
        {
            EXPECT_EQ(m.pointCount, 0) << "round " << round << " separated by " << sat;
            ++apart;
        }
        else if (sat < -1e-3f)
        {
            EXPECT_GT(m.pointCount, 0) << "round " << round << " overlapping by " << -sat;
            ++touching;
        }
        if (m.pointCount > 0)
        {
            EXPECT_NEAR(m.normal.Length(), 1.0f, 1e-5f) << "round " << round;
            for (int i = 0; i < m.pointCount; ++i)
            {
                EXPECT_LE(m.points[i].separation, 0.0f);
                EXPECT_TRUE(m.points[i].position.IsValid());
            }
            // The normal is an outward face normal of the reference polygon, pointing A -> B.
            const bool flip = m.points[0].id.features.flip == 1;
            // The reference polygon's own normal points away from it. When B is the reference that
            // means towards A, so it is negated before the comparison.
            const b2PolyShape* ref = flip ? b : a;
            b2Vec2 face = b2Mul(ref->m_R, ref->m_normals[m.points[0].id.features.referenceFace]);
            if (flip)
                face = -face;
            EXPECT_NEAR(face.x, m.normal.x, 1e-5f) << "round " << round;
            EXPECT_NEAR(face.y, m.normal.y, 1e-5f) << "round " << round;
        }

        // Core distance by GJK against the brute force over the core polygons.
        std::vector<b2Vec2> ca = WorldVertices(a, true), cb = WorldVertices(b, true);
        b2Vec2 x1, x2;
        float d = b2Distance(&x1, &x2, a, b);
        // This is asked of every pair, including those whose cores the next check skips.
        ASSERT_TRUE(b2IsValid(d)) << "round " << round;
        // Sharp corners shrink past each other, so only proper convex cores have a brute force.
        if (!IsConvex(ca) || !IsConvex(cb))
            continue;
        ++convexCores;
        // The sign picks the check: overlapping cores must give a distance near 0, separate ones
        // are compared with the brute force, and the narrow band between is skipped.
        float coreSat = SatSeparation(ca, cb);
        if (coreSat < -1e-3f)
        {
            EXPECT_LT(d, 1e-3f) << "round " << round;
        }
        else if (coreSat > 1e-3f)
        {
            // The search starts from the shapes' reference points; when one lies outside its
            // core (thin triangles) the first estimate may already stop the search short.
            float expected = PolygonDistance(ca, cb);
            if (Contains(ca, a->m_position) && Contains(cb, b->m_position))
                EXPECT_NEAR(d, expected, 0.02f * expected + 1e-4f) << "round " << round;
            else
                EXPECT_LE(d, expected * 1.02f + 1e-4f) << "round " << round;
        }
    }
    // Without these minimums the test could pass even if the random pairs hardly ever reached one
    // of the branches.
    EXPECT_GT(touching, 200);
    EXPECT_GT(apart, 200);
    EXPECT_GT(convexCores, 500);
}

TEST_F(NarrowPhase, RandomPolygonAndCircleAgreeWithBruteForce)
{
    std::mt19937 rng(4242u);
    std::uniform_real_distribution<float> offset(-3.0f, 3.0f);
    std::uniform_real_distribution<float> radius(0.05f, 1.5f);

    for (int round = 0; round < 1500; ++round)
    {
        b2PolyDef dp = RandomConvex(rng);
        b2Body* bp = AddBody(world.get(), &dp, b2Vec2(offset(rng), offset(rng)), offset(rng));
        b2Body* bc = AddCircle(world.get(), b2Vec2(offset(rng), offset(rng)), radius(rng), 1.0f);
        b2PolyShape* p = ShapeOf<b2PolyShape>(bp);
        b2CircleShape* c = ShapeOf<b2CircleShape>(bc);

        std::vector<b2Vec2> vs = WorldVertices(p, false);
        // With the centre as a one-point polygon this gives its distance to the nearest edge. That
        // distance is the same on either side of the edge, so TestPoint supplies the sign.
        float edgeDistance = PolygonDistance({c->m_position}, vs);
        bool inside = p->TestPoint(c->m_position);
        // For a radius of 0.5, a centre 0.3 inside gives -0.3 - 0.5 = -0.8, and one 0.3 outside
        // gives 0.3 - 0.5 = -0.2.
        float gap = inside ? -edgeDistance - c->m_radius : edgeDistance - c->m_radius;

        b2Manifold m;
        b2CollidePolyAndCircle(&m, p, c);
        if (gap > 1e-4f)
        {
            EXPECT_EQ(m.pointCount, 0) << "round " << round;
        }
        else if (gap < -1e-4f)
        {
            ASSERT_EQ(m.pointCount, 1) << "round " << round;
        }
        if (m.pointCount == 1)
        {
            EXPECT_NEAR(m.normal.Length(), 1.0f, 1e-5f);
            EXPECT_NEAR(m.points[0].separation, gap, 1e-4f) << "round " << round;
        }

        world->DestroyBody(bp);
        world->DestroyBody(bc);
        world->CleanBodyList();
    }
}
