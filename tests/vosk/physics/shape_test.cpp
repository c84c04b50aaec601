#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "physics_test_support.h"
#include "vosk/physics/collision/b2broadphase.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"

using namespace physics_test;

TEST(ShapeDefinition, Defaults)
{
    b2CircleDef circle;
    EXPECT_EQ(circle.radius, 1.0f);
    EXPECT_EQ(circle.friction, 0.2f);
    EXPECT_EQ(circle.restitution, 0.0f);
    EXPECT_EQ(circle.density, 0.0f);
    EXPECT_EQ(circle.categoryBits, 0x0001);
    EXPECT_EQ(circle.maskBits, 0xFFFF);
    EXPECT_EQ(circle.groupIndex, 0);
    EXPECT_EQ(b2ShapeDef().type, e_unknownShape);
}

TEST(ShapeDefinition, MassTable)
{
    b2CircleDef circle;
    circle.density = 1.0f;
    b2BoxDef box;
    box.density = 1.0f;
    b2PolyDef square;
    square.vertexCount = 4;
    square.vertices[0].Set(-1.0f, -1.0f);
    square.vertices[1].Set(1.0f, -1.0f);
    square.vertices[2].Set(1.0f, 1.0f);
    square.vertices[3].Set(-1.0f, 1.0f);
    square.density = 1.0f;
    b2PolyDef triangle;  // right triangle, centroid (1, 1)
    triangle.vertexCount = 3;
    triangle.vertices[0].Set(0.0f, 0.0f);
    triangle.vertices[1].Set(3.0f, 0.0f);
    triangle.vertices[2].Set(0.0f, 3.0f);
    triangle.density = 2.0f;
    b2PolyDef weightless = square;
    weightless.density = 0.0f;

    struct Case
    {
        const char* name;
        const b2ShapeDef* def;
        float mass, cx, cy, I;
    } cases[] = {
        {"circle", &circle, 3.1415927f, 0.0f, 0.0f, 3.1415927f / 2.0f},
        {"box", &box, 4.0f, 0.0f, 0.0f, 2.6666667f},
        {"square polygon", &square, 4.0f, 0.0f, 0.0f, 2.6666667f},
        // Triangle: area 4.5, inertia about the centroid = density * area * (a^2 + b^2) / 18.
        {"triangle", &triangle, 9.0f, 1.0f, 1.0f, 2.0f * 4.5f * 18.0f / 18.0f},
        {"zero density", &weightless, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        b2MassData md;
        c.def->ComputeMass(&md);
        EXPECT_NEAR(md.mass, c.mass, 1e-5f) << c.name;
        EXPECT_NEAR(md.center.x, c.cx, 1e-5f) << c.name;
        EXPECT_NEAR(md.center.y, c.cy, 1e-5f) << c.name;
        EXPECT_NEAR(md.I, c.I, 1e-4f) << c.name;
    }
}

// The mass data a definition's check gives is ComputeMass's to the bit (a body made from
// checked definitions takes it instead of computing its own): seeded triangles and boxes at
// densities that do not scale exactly, and at density 0.
TEST(ShapeDefinition, CheckGivesTheSameMassToTheBit)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-40.0f, 40.0f);
    const float densities[] = {0.0f, 1.0f, 0.37f, 3.3f, 1e-3f};
    auto same = [](const b2ShapeDef& def) {
        b2MassData computed, checked;
        def.ComputeMass(&computed);
        if (!def.IsValid(&checked))
            return true;  // refused: no mass data
        return std::memcmp(&computed.mass, &checked.mass, sizeof(float)) == 0 &&
               std::memcmp(&computed.center, &checked.center, sizeof(b2Vec2)) == 0 &&
               std::memcmp(&computed.I, &checked.I, sizeof(float)) == 0;
    };
    int polygons = 0;
    for (int k = 0; k < 400; ++k) {
        b2PolyDef triangle;
        triangle.vertexCount = 3;
        for (int i = 0; i < 3; ++i)
            triangle.vertices[i].Set(coordinate(random), coordinate(random));
        if (b2Cross(triangle.vertices[1] - triangle.vertices[0], triangle.vertices[2] - triangle.vertices[0]) < 0)
            std::swap(triangle.vertices[1], triangle.vertices[2]);
        triangle.density = densities[k % 5];
        polygons += triangle.IsValid() ? 1 : 0;
        EXPECT_TRUE(same(triangle)) << "triangle " << k;

        b2BoxDef box;
        box.extents.Set(std::fabs(coordinate(random)) + 0.01f, std::fabs(coordinate(random)) + 0.01f);
        box.localRotation = coordinate(random);
        box.density = densities[k % 5];
        EXPECT_TRUE(box.IsValid());
        EXPECT_TRUE(same(box)) << "box " << k;
    }
    EXPECT_GT(polygons, 350) << "most seeded triangles are proper";
    b2CircleDef circle;
    circle.density = 0.37f;
    EXPECT_TRUE(same(circle));
    b2PolyDef flat;
    flat.vertexCount = 3;
    flat.vertices[0].Set(0, 0);
    flat.vertices[1].Set(1, 0);
    flat.vertices[2].Set(2, 0);
    b2MassData md;
    EXPECT_FALSE(flat.IsValid(&md)) << "the check with mass data refuses what IsValid refuses";
}

// Shapes take their local rotation matrix without a cosine and sine for an angle of zero: the
// matrix must be b2Mat22's to the bit, the sign of a zero angle included.
TEST(ShapeDefinition, LocalRotationIsTheAnglesMatrixToTheBit)
{
    for (float angle : {0.0f, -0.0f, 1e-30f, -1e-7f, 0.5f, -2.0f, 3.1415926f}) {
        const b2Mat22 expected(angle);
        const b2Mat22 local = b2LocalRotation(angle);
        EXPECT_EQ(std::memcmp(&expected, &local, sizeof(b2Mat22)), 0) << angle;
    }
}

TEST(ShapeConstruction, DefaultBoxGeometryAndCore)
{
    auto world = MakeWorld();
    b2PolyShape* s = ShapeOf<b2PolyShape>(AddBox(world.get(), b2Vec2(0, 0), b2Vec2(1, 1), 1.0f));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_type, e_polyShape);
    ASSERT_EQ(s->m_vertexCount, 4);
    const float v[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    const float n[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(s->m_vertices[i].x, v[i][0]);
        EXPECT_EQ(s->m_vertices[i].y, v[i][1]);
        EXPECT_EQ(s->m_normals[i].x, n[i][0]);
        EXPECT_EQ(s->m_normals[i].y, n[i][1]);
        EXPECT_FLOAT_EQ(s->m_coreVertices[i].x, 0.96f * v[i][0]);
        EXPECT_FLOAT_EQ(s->m_coreVertices[i].y, 0.96f * v[i][1]);
    }
    EXPECT_FLOAT_EQ(s->m_minRadius, 0.96f);
    EXPECT_FLOAT_EQ(s->m_maxRadius, 0.96f * std::sqrt(2.0f));
    EXPECT_NE(s->m_proxyId, b2_nullProxy);

    // A vertex and an edge point are inside; a point just outside is not.
    EXPECT_TRUE(s->TestPoint(b2Vec2(1.0f, 1.0f)));
    EXPECT_TRUE(s->TestPoint(b2Vec2(0.0f, -1.0f)));
    EXPECT_FALSE(s->TestPoint(b2Vec2(1.001f, 0.0f)));
}

TEST(ShapeConstruction, RotatedBoxDefinition)
{
    auto world = MakeWorld();
    b2BoxDef box;
    box.density = 1.0f;
    box.localRotation = 0.5f * b2_pi;
    b2PolyShape* s = ShapeOf<b2PolyShape>(AddBody(world.get(), &box, b2Vec2(0, 0)));
    const float v[4][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(s->m_vertices[i].x, v[i][0], 1e-6f);
        EXPECT_NEAR(s->m_vertices[i].y, v[i][1], 1e-6f);
    }
}

TEST(ShapeConstruction, CircleSupportAndPointTest)
{
    auto world = MakeWorld();
    b2CircleShape* tiny = ShapeOf<b2CircleShape>(AddCircle(world.get(), b2Vec2(2, 3), 0.03f, 1.0f));
    b2Vec2 p = tiny->Support(b2Vec2(1, 0));
    EXPECT_EQ(p.x, 2.0f);  // radius 0.03 - 0.04 clamps to 0
    EXPECT_EQ(p.y, 3.0f);

    b2CircleShape* unit = ShapeOf<b2CircleShape>(AddCircle(world.get(), b2Vec2(0, 0), 1.0f, 1.0f));
    b2Vec2 q = unit->Support(b2Vec2(0, -5));
    EXPECT_FLOAT_EQ(q.y, -0.96f);
    EXPECT_TRUE(unit->TestPoint(b2Vec2(1.0f, 0.0f)));
    EXPECT_FALSE(unit->TestPoint(b2Vec2(0.8f, 0.8f)));
    EXPECT_FLOAT_EQ(unit->m_maxRadius, 1.0f);
}

TEST(ShapeConstruction, OutsideTheWorldGetsNoProxyAndFreezesItsBody)
{
    auto world = MakeWorld();
    b2Body* b = AddBox(world.get(), b2Vec2(150, 0), b2Vec2(1, 1), 1.0f);
    EXPECT_EQ(b->GetShapeList()->m_proxyId, b2_nullProxy);
    EXPECT_TRUE(b->IsFrozen());

    // Touching the world box only along an edge is outside too.
    b2Body* edge = AddBox(world.get(), b2Vec2(101, 0), b2Vec2(1, 1), 1.0f);
    EXPECT_TRUE(edge->IsFrozen());

    // A body whose first shape is outside keeps its later shapes out of the broad phase too.
    b2BoxDef inside, outside;
    inside.density = outside.density = 1.0f;
    outside.localPosition.Set(300.0f, 0.0f);
    b2BodyDef bd;
    bd.shapes[0] = &outside;
    bd.shapes[1] = &inside;
    b2Body* mixed = world->CreateBody(&bd);
    EXPECT_TRUE(mixed->IsFrozen());
    for (b2Shape* s = mixed->GetShapeList(); s; s = s->GetNext())
        EXPECT_EQ(s->m_proxyId, b2_nullProxy);
}

// Shapes get their proxies after the body has made them all; one outside the world still
// freezes the body as if each had been added in turn: the proxies and pairs its earlier shapes
// made are gone again and their contacts are marked to go.
TEST(ShapeConstruction, ALaterShapeOutsideLeavesNoProxiesOrContacts)
{
    auto world = MakeWorld();
    AddBox(world.get(), b2Vec2(0, 2), b2Vec2(10, 1), 0.0f);
    const int32_t proxies = world->m_broadPhase->GetProxyCount();

    b2BoxDef left, right, outside;
    left.extents.Set(1, 1);
    right.extents.Set(1, 1);
    left.density = right.density = outside.density = 1.0f;
    left.localPosition.Set(-0.75f, 0.0f);
    right.localPosition.Set(0.75f, 0.0f);
    outside.localPosition.Set(300.0f, 0.0f);
    for (bool withOutside : {false, true})
    {
        SCOPED_TRACE(withOutside ? "a shape outside" : "all inside");
        b2BodyDef bd;
        bd.position.Set(0.0f, 0.5f);
        bd.AddShape(&left);
        bd.AddShape(&right);
        if (withOutside)
            bd.AddShape(&outside);
        b2Body* body = world->CreateBody(&bd);
        EXPECT_EQ(body->IsFrozen(), withOutside);
        int withProxy = 0;
        for (b2Shape* s = body->GetShapeList(); s; s = s->GetNext())
            withProxy += s->m_proxyId != b2_nullProxy;
        EXPECT_EQ(withProxy, withOutside ? 0 : 2);
        EXPECT_EQ(world->m_broadPhase->GetProxyCount(), proxies + withProxy);
        int contacts = 0;  // those of the frozen body's shapes wait for the next step to go
        for (b2Contact* c = world->GetContactList(); c; c = c->m_next)
            contacts += (c->m_flags & b2Contact::e_destroyFlag) == 0;
        EXPECT_EQ(contacts, withOutside ? 0 : 2);
        // The ground with each box; the body's two boxes overlap but make no pair.
        EXPECT_EQ(world->m_broadPhase->m_pairManager.GetPairCount(), withOutside ? 0 : 2);
        world->DestroyBody(body);
        world->CleanBodyList();
    }
}

// Shapes of one body never collide, so they take no room in the pair table: three bodies of 64
// boxes piled on one spot (6,048 overlaps within bodies, more than the table holds) make no
// pairs, and each makes one contact per box with the ground it rests on, also after moving.
TEST(ShapeConstruction, ShapesOfOneBodyMakeNoPairs)
{
    auto world = MakeWorld();
    AddBox(world.get(), b2Vec2(0, 2), b2Vec2(40, 1), 0.0f);
    std::vector<b2BoxDef> boxes(b2_maxShapesPerBody);
    std::vector<b2Body*> bodies;
    for (int i = 0; i < 3; ++i)
    {
        b2BodyDef bd;
        bd.position.Set(-20.0f + 20.0f * i, 0.5f);
        for (int k = 0; k < b2_maxShapesPerBody; ++k)
        {
            boxes[k].extents.Set(1.0f, 0.5f);
            boxes[k].density = 1.0f;
            boxes[k].localPosition.Set(0.01f * k, 0.0f);
            bd.AddShape(&boxes[k]);
        }
        bodies.push_back(world->CreateBody(&bd));
        ASSERT_NE(bodies.back(), nullptr);
    }
    EXPECT_FALSE(b2GetPairOverflow());
    EXPECT_EQ(world->m_broadPhase->m_pairManager.GetPairCount(), 3 * b2_maxShapesPerBody);
    EXPECT_EQ(world->GetContactCount(), 3 * b2_maxShapesPerBody);
    for (b2Contact* c = world->GetContactList(); c; c = c->m_next)
        EXPECT_NE(c->m_shape1->m_body, c->m_shape2->m_body);

    for (int frame = 0; frame < 30; ++frame)
        world->Step(1.0f / 60.0f, 10);
    EXPECT_FALSE(b2GetPairOverflow());
    EXPECT_EQ(world->GetContactCount(), 3 * b2_maxShapesPerBody);
    for (b2Body* body : bodies)
        EXPECT_FALSE(body->IsFrozen());
    world->DestroyBody(bodies[1]);
    world->CleanBodyList();
    EXPECT_EQ(world->m_broadPhase->m_pairManager.GetPairCount(), 2 * b2_maxShapesPerBody);
}

TEST(ShapeConstruction, DegenerateDefinitionsAreRefused)
{
    auto makePoly = [](std::initializer_list<b2Vec2> vs) {
        b2PolyDef d;
        d.density = 1.0f;
        d.vertexCount = 0;
        for (const b2Vec2& v : vs)
            d.vertices[d.vertexCount++] = v;
        return d;
    };
    b2PolyDef twoVertices = makePoly({b2Vec2(0, 0), b2Vec2(1, 0)});
    b2PolyDef clockwise = makePoly({b2Vec2(0, 0), b2Vec2(0, 1), b2Vec2(1, 0)});
    b2PolyDef collinear = makePoly({b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(2, 0)});
    b2PolyDef repeated = makePoly({b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(1, 0), b2Vec2(0, 1)});
    b2PolyDef reflex = makePoly({b2Vec2(0, 0), b2Vec2(2, 0), b2Vec2(1, 0.2f), b2Vec2(1, 2)});
    b2PolyDef nanVertex = makePoly({b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(NAN, 1)});
    b2PolyDef infVertex = makePoly({b2Vec2(0, 0), b2Vec2(INFINITY, 0), b2Vec2(0, 1)});
    b2PolyDef tooMany = makePoly({b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0, 1)});
    tooMany.vertexCount = 9;
    b2PolyDef negativeCount = makePoly({b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0, 1)});
    negativeCount.vertexCount = -1;
    b2PolyDef nanPosition = makePoly({b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0, 1)});
    nanPosition.localPosition.x = NAN;
    b2BoxDef flatBox;
    flatBox.extents.Set(1.0f, 0.0f);
    flatBox.density = 1.0f;
    b2BoxDef nanBox;
    nanBox.extents.Set(NAN, 1.0f);
    b2CircleDef negativeCircle;
    negativeCircle.radius = -1.0f;
    negativeCircle.density = 1.0f;
    b2CircleDef infiniteCircle;
    infiniteCircle.radius = INFINITY;
    b2ShapeDef unknown;

    const b2ShapeDef* refused[] = {&twoVertices, &clockwise,   &collinear,    &repeated, &reflex,
                                   &nanVertex,   &infVertex,   &tooMany,      &negativeCount,
                                   &nanPosition, &flatBox,     &nanBox,       &negativeCircle,
                                   &infiniteCircle, &unknown};
    auto world = MakeWorld();
    int index = 0;
    for (const b2ShapeDef* def : refused)
    {
        LogCapture log;
        b2BoxDef good;
        good.density = 1.0f;
        b2BodyDef bd;
        bd.position.Set(5.0f, 5.0f);
        bd.shapes[0] = const_cast<b2ShapeDef*>(def);
        bd.shapes[1] = &good;
        b2Body* b = world->CreateBody(&bd);
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(def->IsValid()) << "case " << index;
        EXPECT_EQ(b->m_shapeCount, 1) << "case " << index;
        // The body is exactly the valid box alone.
        EXPECT_FLOAT_EQ(b->m_mass, 4.0f) << "case " << index;
        EXPECT_FLOAT_EQ(b->m_I, 2.6666667f) << "case " << index;
        EXPECT_EQ(b->m_position.x, 5.0f) << "case " << index;
        EXPECT_EQ(log.lines.size(), 1u) << "case " << index;

        // Alone, it gives a body without shapes: static and at rest.
        b2BodyDef alone;
        alone.shapes[0] = const_cast<b2ShapeDef*>(def);
        alone.linearVelocity.Set(1.0f, 2.0f);
        b2Body* empty = world->CreateBody(&alone);
        EXPECT_EQ(empty->GetShapeList(), nullptr);
        EXPECT_TRUE(empty->IsStatic());
        EXPECT_EQ(empty->m_linearVelocity.x, 0.0f);
        ++index;
    }

    // A sound triangle and a thin but proper sliver pass.
    EXPECT_TRUE(makePoly({b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0, 1)}).IsValid());
    EXPECT_TRUE(makePoly({b2Vec2(0, 0), b2Vec2(10, 0), b2Vec2(5, 0.05f)}).IsValid());
    EXPECT_TRUE(b2CircleDef().IsValid());
}

TEST(ShapeConstruction, ResetProxyRebuildsPairs)
{
    auto world = MakeWorld();
    b2Body* a = AddBox(world.get(), b2Vec2(0, 0), b2Vec2(1, 1), 1.0f);
    AddBox(world.get(), b2Vec2(1.5f, 0), b2Vec2(1, 1), 1.0f);
    world->m_broadPhase->Commit();
    ASSERT_EQ(world->GetContactCount(), 1);
    b2Contact* old = world->GetContactList();

    a->GetShapeList()->ResetProxy(world->m_broadPhase);
    // The old pair is gone (its contact flagged) and a new contact made for the new pair.
    EXPECT_TRUE(old->m_flags & b2Contact::e_destroyFlag);
    EXPECT_EQ(world->GetContactCount(), 2);
    EXPECT_NE(world->GetContactList(), old);
    EXPECT_NE(a->GetShapeList()->m_proxyId, b2_nullProxy);
}
