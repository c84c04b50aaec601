/*
 * Checks how a rigid body takes over its definition and what later calls do to it: mass, centre
 * and inertia summed from the shapes, flags, teleports, forces, joints, and the rotation matrix
 * kept beside the angle. A test makes its own world, adds bodies through the helpers or a
 * b2BodyDef, and reads the body's public fields. m_position is the centre of mass while a
 * definition's position is the origin, so the two differ once the shapes' centre is off the
 * origin. Only the last test steps the world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "physics_test_support.h"
#include "vosk/physics/collision/b2broadphase.h"
#include "vosk/physics/dynamics/joints/b2joint.h"

using namespace physics_test;

TEST(Body, StaticWheneverThereIsNoMass)
{
    auto world = MakeWorld();

    b2BodyDef empty;
    // Non-zero velocities, so that the zeros expected below show they were dropped for a body
    // without mass.
    empty.linearVelocity.Set(3.0f, 4.0f);
    empty.angularVelocity = 2.0f;
    b2Body* none = world->CreateBody(&empty);
    EXPECT_TRUE(none->IsStatic());
    EXPECT_EQ(none->m_mass, 0.0f);
    EXPECT_EQ(none->m_invMass, 0.0f);
    EXPECT_EQ(none->m_linearVelocity.x, 0.0f);
    EXPECT_EQ(none->m_angularVelocity, 0.0f);

    // Density 0 leaves the mass at zero, so the body is static although its shape is kept in the
    // list.
    b2Body* weightless = AddBox(world.get(), b2Vec2(0, 0), b2Vec2(1, 1), 0.0f);
    EXPECT_TRUE(weightless->IsStatic());
    EXPECT_NE(weightless->GetShapeList(), nullptr);

    EXPECT_TRUE(world->GetGroundBody()->IsStatic());
    EXPECT_EQ(world->GetGroundBody()->GetShapeList(), nullptr);
}

TEST(Body, MassCentreAndVelocityOfTheCentre)
{
    auto world = MakeWorld();
    b2BoxDef left, right;
    left.density = right.density = 1.0f;
    left.localPosition.Set(-1.0f, 0.0f);
    right.localPosition.Set(3.0f, 0.0f);
    right.extents.Set(1.0f, 2.0f);  // twice the mass of the left box
    b2BodyDef bd;
    bd.position.Set(10.0f, 0.0f);
    bd.shapes[0] = &left;
    bd.shapes[1] = &right;
    bd.angularVelocity = 1.0f;
    b2Body* b = world->CreateBody(&bd);

    // At density 1 the boxes, 2 by 2 and 2 by 4, weigh 4 and 8. The centre is (-4 + 24) / 12 =
    // 1.667 from the origin, which puts m_position.x at 11.667.
    EXPECT_FLOAT_EQ(b->m_mass, 12.0f);
    EXPECT_FLOAT_EQ(b->m_center.x, (4.0f * -1.0f + 8.0f * 3.0f) / 12.0f);
    EXPECT_FLOAT_EQ(b->m_position.x, 10.0f + b->m_center.x);
    // Each box's inertia plus its mass times the squared distance to the centre.
    float dl = -1.0f - b->m_center.x, dr = 3.0f - b->m_center.x;
    EXPECT_NEAR(b->m_I, 4.0f / 3.0f * 2.0f + 4.0f * dl * dl + 8.0f / 3.0f * 5.0f + 8.0f * dr * dr, 1e-4f);
    // The centre of mass moves with w x c.
    EXPECT_FLOAT_EQ(b->m_linearVelocity.y, b->m_center.x);
    EXPECT_EQ(b->m_shapeCount, 2);
    // Shapes run newest first.
    EXPECT_FLOAT_EQ(b->GetShapeList()->m_position.x, 13.0f);
}

TEST(Body, RotatedPolygonDefinitionKeepsShapeAndMassTogether)
{
    // A triangle whose centroid is off its definition's origin, turned by 90 degrees: the
    // body's centre of mass must sit at the shape's centroid.
    auto world = MakeWorld();
    b2PolyDef tri;
    tri.vertexCount = 3;
    tri.vertices[0].Set(0.0f, 0.0f);
    tri.vertices[1].Set(3.0f, 0.0f);
    tri.vertices[2].Set(0.0f, 3.0f);
    tri.density = 1.0f;
    tri.localRotation = 0.5f * b2_pi;
    b2Body* b = AddBody(world.get(), &tri, b2Vec2(0, 0));
    b2Shape* s = b->GetShapeList();
    // The centroid of the triangle is (1, 1); a quarter turn takes (x, y) to (-y, x), so it ends
    // at (-1, 1).
    EXPECT_NEAR(b->m_position.x, -1.0f, 1e-5f);
    EXPECT_NEAR(b->m_position.y, 1.0f, 1e-5f);
    EXPECT_NEAR(s->m_position.x, b->m_position.x, 1e-5f);
    EXPECT_NEAR(s->m_position.y, b->m_position.y, 1e-5f);
}

TEST(Body, FlagsFromTheDefinition)
{
    auto world = MakeWorld();
    b2BoxDef box;
    box.density = 1.0f;

    b2BodyDef noRotation;
    noRotation.shapes[0] = &box;
    noRotation.preventRotation = true;
    noRotation.angularVelocity = 3.0f;
    noRotation.angularDamping = 0.5f;
    b2Body* a = world->CreateBody(&noRotation);
    // Rotation is prevented by zero inertia, which leaves nothing for a torque to act on. The
    // angular velocity of the definition is still taken over.
    EXPECT_EQ(a->m_invI, 0.0f);
    EXPECT_EQ(a->m_I, 0.0f);
    EXPECT_EQ(a->m_angularVelocity, 3.0f);
    EXPECT_EQ(a->m_angularDamping, 0.5f);

    // A body that starts asleep loses the velocity of its definition, so waking it does not set it
    // moving.
    b2BodyDef sleeping;
    sleeping.shapes[0] = &box;
    sleeping.isSleeping = true;
    sleeping.linearVelocity.Set(1.0f, 0.0f);
    b2Body* s = world->CreateBody(&sleeping);
    EXPECT_TRUE(s->IsSleeping());
    EXPECT_EQ(s->m_linearVelocity.x, 0.0f);
    s->WakeUp();
    EXPECT_FALSE(s->IsSleeping());

    // The body stores the factor that is left, 1 - damping, clamped to 0..1: 1 - 1.5 gives 0 and 1
    // + 1 gives 1. The 0.5 above reads the same either way.
    b2BodyDef damped;
    damped.shapes[0] = &box;
    damped.linearDamping = 1.5f;
    damped.angularDamping = -1.0f;
    b2Body* d = world->CreateBody(&damped);
    EXPECT_EQ(d->m_linearDamping, 0.0f);
    EXPECT_EQ(d->m_angularDamping, 1.0f);

    b2BodyDef bullet;
    bullet.shapes[0] = &box;
    bullet.isBullet = true;
    bullet.allowSleep = false;
    b2Body* c = world->CreateBody(&bullet);
    EXPECT_TRUE(c->m_flags & b2Body::e_bulletFlag);
    EXPECT_FALSE(c->m_flags & b2Body::e_allowSleepFlag);
    EXPECT_FALSE(c->IsJointBroken());
}

TEST(Body, SixtyFourShapesAreAllUsed)
{
    auto world = MakeWorld();
    b2CircleDef circles[b2_maxShapesPerBody];
    b2BodyDef bd;
    for (int i = 0; i < b2_maxShapesPerBody; ++i)
    {
        circles[i].radius = 0.1f;
        circles[i].density = 1.0f;
        circles[i].localPosition.Set(0.5f * i, 0.0f);
        EXPECT_TRUE(bd.AddShape(&circles[i]));
    }
    // The definition is full at this point; AddShape reports that by returning false, and the body
    // below still gets its 64 shapes.
    b2CircleDef extra;
    EXPECT_FALSE(bd.AddShape(&extra));
    b2Body* b = world->CreateBody(&bd);
    EXPECT_EQ(b->m_shapeCount, 64);
}

TEST(Body, SetPositionsMoveShapesAndSkipFrozenBodies)
{
    auto world = MakeWorld();
    b2BoxDef box;
    box.density = 1.0f;
    box.localPosition.Set(1.0f, 0.0f);
    b2Body* b = AddBody(world.get(), &box, b2Vec2(0, 0));
    ASSERT_FLOAT_EQ(b->m_center.x, 1.0f);

    // The centre lies 1 to the right of the origin. Turned by 90 degrees that offset becomes (0,
    // 1), so the centre goes to (5, 6) while the origin is at (5, 5).
    b->SetOriginPosition(b2Vec2(5.0f, 5.0f), 0.5f * b2_pi);
    EXPECT_NEAR(b->m_position.x, 5.0f, 1e-5f);
    EXPECT_NEAR(b->m_position.y, 6.0f, 1e-5f);
    EXPECT_NEAR(b->GetOriginPosition().x, 5.0f, 1e-5f);
    EXPECT_EQ(b->m_position0.x, b->m_position.x);
    EXPECT_NEAR(b->GetShapeList()->m_position.y, 6.0f, 1e-5f);

    // Here the point given is the centre itself, so no offset is added and the shape, centred on
    // it, lands on the same x.
    b->SetCenterPosition(b2Vec2(-3.0f, 2.0f), 0.0f);
    EXPECT_EQ(b->m_position.x, -3.0f);
    EXPECT_EQ(b->GetShapeList()->m_position.x, -3.0f);

    // Moved out of the world: frozen, and from then on teleports are ignored.
    b->SetCenterPosition(b2Vec2(500.0f, 0.0f), 0.0f);
    EXPECT_TRUE(b->IsFrozen());
    EXPECT_EQ(b->GetShapeList()->m_proxyId, b2_nullProxy);
    // The second call asks for another place and another angle; both must stay as the freezing
    // call left them.
    float x = b->m_position.x;
    b->SetCenterPosition(b2Vec2(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(b->m_position.x, x);
    EXPECT_EQ(b->m_rotation, 0.0f);
}

TEST(Body, ApplyForce)
{
    auto world = MakeWorld();
    b2Body* b = AddBox(world.get(), b2Vec2(0, 0), b2Vec2(1, 1), 1.0f);
    b->ApplyForce(b2Vec2(10.0f, 0.0f), b2Vec2(0.0f, 1.0f));
    EXPECT_EQ(b->m_force.x, 10.0f);
    EXPECT_EQ(b->m_torque, -10.0f);  // cross((0, 1), (10, 0))

    // The sleep flag is set by hand. A force on a sleeping body is dropped, so the sum stays at 10
    // and does not become 20.
    b->m_flags |= b2Body::e_sleepFlag;
    b->ApplyForce(b2Vec2(10.0f, 0.0f), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(b->m_force.x, 10.0f);
}

TEST(Body, IsConnectedFollowsTheJointsCollideFlag)
{
    auto world = MakeWorld();
    b2Body* a = AddBox(world.get(), b2Vec2(0, 0), b2Vec2(1, 1), 1.0f);
    b2Body* b = AddBox(world.get(), b2Vec2(5, 0), b2Vec2(1, 1), 1.0f);
    b2Body* c = AddBox(world.get(), b2Vec2(10, 0), b2Vec2(1, 1), 1.0f);

    b2JointDef jd;
    jd.type = e_removeCollisionJoint;
    jd.body1 = a;
    jd.body2 = b;
    ASSERT_NE(world->CreateJoint(&jd), nullptr);
    // The definition is reused, so the type carries over and only the bodies and the collide flag
    // change.
    jd.body1 = b;
    jd.body2 = c;
    jd.collideConnected = true;
    ASSERT_NE(world->CreateJoint(&jd), nullptr);

    // IsConnected answers from either side, but only for a joint that keeps its bodies from
    // colliding: b and c are jointed with collideConnected set and count as not connected.
    EXPECT_TRUE(a->IsConnected(b));
    EXPECT_TRUE(b->IsConnected(a));
    EXPECT_FALSE(b->IsConnected(c));
    EXPECT_FALSE(a->IsConnected(c));

    // Types 0 and 8 are not joint types CreateJoint accepts. It returns null and the joint count
    // stays at 2.
    b2JointDef bad;
    bad.type = 0;
    bad.body1 = a;
    bad.body2 = b;
    EXPECT_EQ(world->CreateJoint(&bad), nullptr);
    bad.type = 8;
    EXPECT_EQ(world->CreateJoint(&bad), nullptr);
    EXPECT_EQ(world->GetJointCount(), 2);
}

TEST(Body, TurnsFollowTheAngle)
{
    auto world = MakeWorld();
    struct Case
    {
        const char* name;
        float start;
        float delta;
        int turns;
    } cases[] = {
        {"small turns", 0.3f, 0.004f, 200},        // the matrix turned by series terms
        {"small turns back", -2.0f, -0.02f, 60},
        {"large turns", 1.0f, 0.25f, 8},          // the matrix of the angle itself
        {"turns the angle cannot hold", 1000.0f, 1e-6f, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b2Body* b = AddBox(world.get(), b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 1.0f), 1.0f, c.start);
        const b2Mat22 before = b->m_R;
        // Summed in float one turn at a time, as Turn does it. A single start + turns * delta
        // would round differently and break the exact comparison below.
        float angle = b->m_rotation;
        for (int i = 0; i < c.turns; ++i)
        {
            b->Turn(c.delta);
            angle += c.delta;
        }
        EXPECT_EQ(b->m_rotation, angle);  // the angle as SetRotation takes it
        const b2Mat22 exact(b->m_rotation);
        // The comparison is signed, so the backward case gets the tolerance: 60 turns allow
        // 2.4e-5. A large turn must match exactly, because its matrix is built from the angle.
        const bool large = c.delta >= b2Body::k_smallTurn;
        const float tolerance = large ? 0.0f : 4e-7f * static_cast<float>(c.turns);
        EXPECT_NEAR(b->m_R.col1.x, exact.col1.x, tolerance);
        EXPECT_NEAR(b->m_R.col1.y, exact.col1.y, tolerance);
        // The second column must be the first turned by 90 degrees to the last bit, however much
        // error the turns have gathered.
        EXPECT_EQ(b->m_R.col2.x, -b->m_R.col1.y);
        EXPECT_EQ(b->m_R.col2.y, b->m_R.col1.x);
        if (c.start + c.delta == c.start)
        {
            EXPECT_EQ(std::memcmp(&b->m_R, &before, sizeof(b2Mat22)), 0) << "an unchanged angle keeps its matrix";
        }
        // SyncRotation rebuilds the matrix from the angle, which removes the gathered error; the
        // bytes are compared, not just the values.
        b->SyncRotation();
        EXPECT_EQ(std::memcmp(&b->m_R, &exact, sizeof(b2Mat22)), 0);
    }
}

TEST(Body, AStepLeavesEveryMatrixThatOfItsAngle)
{
    // Position corrections turn the matrices; once a step is over each is exactly the matrix
    // of its angle, as everything outside the step expects.
    auto world = MakeWorld(100.0f, b2Vec2(0.0f, 10.0f), false);
    AddBox(world.get(), b2Vec2(0.0f, 1.0f), b2Vec2(6.0f, 1.0f), 0.0f);
    for (int i = 0; i < 40; ++i)
    {
        // Eight columns and five rows above the slab, whose top is at y = 0. Odd columns hold
        // circles, even ones boxes with different tilts, so the pile topples and turns.
        const b2Vec2 p(-4.0f + 1.1f * (i % 8), -1.0f - 1.1f * (i / 8));
        if (i % 2)
            AddCircle(world.get(), p, 0.5f, 1.0f);
        else
            AddBox(world.get(), p, b2Vec2(0.45f, 0.4f), 1.0f, 0.3f * i);
    }
    for (int step = 0; step < 120; ++step)
    {
        world->Step(0.017f, 15);
        for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        {
            const b2Mat22 exact(b->m_rotation);
            ASSERT_EQ(std::memcmp(&b->m_R, &exact, sizeof(b2Mat22)), 0) << "step " << step;
        }
    }
}
