/*
 * Checks when the physics world makes, drops and remakes contacts, and how contacts tie in with
 * sleeping bodies. Each test builds its own world, places shapes so that they overlap or rest on
 * one another, runs Step and then reads the contact list or the bodies. A change to filters or
 * joints is judged after a further Step, since that is when the contact list catches up. Positive
 * y points down: a ground box centred at y = 1 with half-height 1 has its top at y = 0.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "physics_test_support.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"
#include "vosk/physics/dynamics/joints/b2joint.h"

using namespace physics_test;

namespace {

const float k_dt = 0.017f;
const int k_iterations = 15;

// Being in the contact list is not enough, because a contact may exist with no manifold while the
// shapes are merely near each other. Both body orders are tried, since the world decides which
// shape comes first.
bool Touching(b2World* world, b2Body* a, b2Body* b)
{
    for (b2Contact* c = world->GetContactList(); c; c = c->GetNext())
    {
        b2Body* b1 = c->GetShape1()->GetBody();
        b2Body* b2 = c->GetShape2()->GetBody();
        if (c->GetManifoldCount() > 0 && ((b1 == a && b2 == b) || (b1 == b && b2 == a)))
            return true;
    }
    return false;
}

class RefuseAll : public b2CollisionFilter
{
public:
    bool ShouldCollide(b2Shape*, b2Shape*) override { return false; }
};

}  // namespace

TEST(Contacts, PairsThatNeverGetAContact)
{
    auto world = MakeWorld();
    // Two static bodies.
    AddBox(world.get(), b2Vec2(0, 0), b2Vec2(1, 1), 0.0f);
    AddBox(world.get(), b2Vec2(1, 0), b2Vec2(1, 1), 0.0f);
    // Two shapes of one body.
    b2BoxDef left, right;
    left.density = right.density = 1.0f;
    left.localPosition.Set(10.0f, 0.0f);
    right.localPosition.Set(10.5f, 0.0f);
    b2BodyDef bd;
    bd.shapes[0] = &left;
    bd.shapes[1] = &right;
    world->CreateBody(&bd);
    // Group -1 on both: never.
    b2CircleDef c1, c2;
    // Density above zero keeps these bodies from being static, so the missing contact must come
    // from the group rule and not from the static pair rule.
    c1.density = c2.density = 1.0f;
    c1.groupIndex = c2.groupIndex = -1;
    AddBody(world.get(), &c1, b2Vec2(20, 0));
    AddBody(world.get(), &c2, b2Vec2(20.5f, 0));
    // Category not in the other's mask.
    b2CircleDef c3, c4;
    c3.density = c4.density = 1.0f;
    c3.categoryBits = 0x0002;
    c4.maskBits = 0x0001;
    AddBody(world.get(), &c3, b2Vec2(30, 0));
    AddBody(world.get(), &c4, b2Vec2(30.5f, 0));
    // One step judges all four cases; the pairs stand about 10 units apart, so they do not meet
    // each other.
    world->Step(k_dt, k_iterations);
    EXPECT_EQ(world->GetContactCount(), 0);

    // Positive equal groups collide whatever the bits say.
    b2CircleDef c5, c6;
    c5.density = c6.density = 1.0f;
    c5.groupIndex = c6.groupIndex = 3;
    // A mask of 0 accepts no category, so the one contact expected below can come only from the
    // shared group 3.
    c5.maskBits = 0;
    AddBody(world.get(), &c5, b2Vec2(40, 0));
    AddBody(world.get(), &c6, b2Vec2(40.5f, 0));
    world->Step(k_dt, k_iterations);
    EXPECT_EQ(world->GetContactCount(), 1);
}

TEST(Contacts, KindsAndShapeOrder)
{
    auto world = MakeWorld(100.0f, b2Vec2(0, 0));
    b2Body* circle = AddCircle(world.get(), b2Vec2(0, 0), 0.5f, 1.0f);
    AddBox(world.get(), b2Vec2(0.9f, 0), b2Vec2(0.5f, 0.5f), 1.0f);
    world->Step(k_dt, k_iterations);
    ASSERT_EQ(world->GetContactCount(), 1);
    b2Contact* c = world->GetContactList();
    // The circle was made first and still has to be shape 2: creation order does not decide the
    // order in a polygon and circle contact.
    EXPECT_EQ(c->GetShape1()->GetType(), e_polyShape);
    EXPECT_EQ(c->GetShape2()->GetBody(), circle);
    EXPECT_NE(dynamic_cast<b2PolyAndCircleContact*>(c), nullptr);

    // A static shape is never shape 2 of a contact with a moving one.
    b2Body* wall = AddBox(world.get(), b2Vec2(-0.9f, 0), b2Vec2(0.5f, 0.5f), 0.0f);
    world->Step(k_dt, k_iterations);
    for (b2Contact* k = world->GetContactList(); k; k = k->GetNext())
        EXPECT_NE(k->GetShape2()->GetBody(), wall);

    // Mixed material.
    b2CircleDef a, b;
    a.density = b.density = 1.0f;
    a.friction = 0.4f;
    b.friction = 0.9f;
    a.restitution = 0.1f;
    b.restitution = 0.6f;
    AddBody(world.get(), &a, b2Vec2(20, 0));
    AddBody(world.get(), &b, b2Vec2(21, 0));
    world->Step(k_dt, k_iterations);
    // Relies on the newest contact standing at the head of the list, ahead of those around the
    // first circle.
    b2Contact* mixed = world->GetContactList();
    // Friction is the geometric mean, sqrt(0.4 * 0.9) = 0.6, while restitution is the larger of
    // 0.1 and 0.6.
    EXPECT_FLOAT_EQ(mixed->m_friction, 0.6f);
    EXPECT_FLOAT_EQ(mixed->m_restitution, 0.6f);
}

TEST(Contacts, FilterRefusalLastsUntilThePairIsRebuilt)
{
    auto world = MakeWorld(100.0f, b2Vec2(0, 0));
    RefuseAll refuse;
    world->SetFilter(&refuse);
    b2Body* a = AddBox(world.get(), b2Vec2(0, 0), b2Vec2(0.5f, 0.5f), 1.0f);
    AddBox(world.get(), b2Vec2(0.9f, 0), b2Vec2(0.5f, 0.5f), 1.0f);
    world->Step(k_dt, k_iterations);
    EXPECT_EQ(world->GetContactCount(), 0);

    // Changing the filter does not bring back a refused pair: the boxes still overlap by about
    // 0.1, but the broad phase reports no new pair.
    world->SetFilter(&b2_defaultFilter);
    world->Step(k_dt, k_iterations);
    EXPECT_EQ(world->GetContactCount(), 0);

    // Resetting the proxy makes the broad phase find the pair afresh, so the filter now in place
    // is asked.
    a->GetShapeList()->ResetProxy(world->m_broadPhase);
    world->Step(k_dt, k_iterations);
    EXPECT_EQ(world->GetContactCount(), 1);
}

TEST(Contacts, DestroyingATouchingContactWakesBothBodies)
{
    auto world = MakeWorld();
    AddBox(world.get(), b2Vec2(0.0f, 1.0f), b2Vec2(20.0f, 1.0f), 0.0f);
    // Each box starts sunk by one b2_linearSlop into what lies below it, an overlap the solver
    // tolerates, so the stack has little settling to do before it sleeps.
    b2Body* a = AddBox(world.get(), b2Vec2(0.0f, -0.5f + b2_linearSlop), b2Vec2(0.5f, 0.5f), 1.0f);
    b2Body* b = AddBox(world.get(), b2Vec2(0.0f, -1.5f + 2.0f * b2_linearSlop), b2Vec2(0.5f, 0.5f), 1.0f);
    for (int i = 0; i < 100 && !(a->IsSleeping() && b->IsSleeping()); ++i)
        world->Step(k_dt, k_iterations);
    ASSERT_TRUE(a->IsSleeping());
    ASSERT_TRUE(b->IsSleeping());

    // Removing the lower box destroys its contacts and wakes the upper one.
    world->DestroyBody(a);
    // Run by hand so that the waking is seen before any Step; the pointer a must not be used after
    // this.
    world->CleanBodyList();
    EXPECT_FALSE(b->IsSleeping());
    float y = b->m_position.y;
    for (int i = 0; i < 10; ++i)
        world->Step(k_dt, k_iterations);
    EXPECT_GT(b->m_position.y, y + 0.1f);
}

TEST(Contacts, RemoveCollisionJointRemovesAndRestoresTheContact)
{
    auto world = MakeWorld();
    AddBox(world.get(), b2Vec2(0.0f, 1.0f), b2Vec2(20.0f, 1.0f), 0.0f);
    b2Body* lower = AddBox(world.get(), b2Vec2(0.0f, -0.5f), b2Vec2(0.5f, 0.5f), 1.0f);
    b2Body* upper = AddBox(world.get(), b2Vec2(0.0f, -1.5f), b2Vec2(0.5f, 0.5f), 1.0f);
    for (int i = 0; i < 10; ++i)
        world->Step(k_dt, k_iterations);
    ASSERT_TRUE(Touching(world.get(), lower, upper));

    b2JointDef jd;
    jd.type = e_removeCollisionJoint;
    jd.body1 = lower;
    jd.body2 = upper;
    b2Joint* joint = world->CreateJoint(&jd);
    ASSERT_NE(joint, nullptr);
    // The joint takes effect on the existing contact in this step; the 20 steps after it check
    // that the contact does not come back while the joint lives.
    world->Step(k_dt, k_iterations);
    EXPECT_FALSE(Touching(world.get(), lower, upper));
    for (int i = 0; i < 20; ++i)
        world->Step(k_dt, k_iterations);
    EXPECT_FALSE(Touching(world.get(), lower, upper));
    // Resting boxes have centres 0.5 + 0.5 = 1 apart, so less than 0.9 means an overlap of more
    // than 0.1.
    EXPECT_GT(upper->m_position.y, lower->m_position.y - 0.9f);  // sinking into the lower box

    world->DestroyJoint(joint);
    world->Step(k_dt, k_iterations);
    EXPECT_TRUE(Touching(world.get(), lower, upper));

    // Made with collide-connected true, the joint has no effect on contacts.
    jd.collideConnected = true;
    // The definition still holds the type and bodies set above; the flag alone differs.
    world->CreateJoint(&jd);
    world->Step(k_dt, k_iterations);
    EXPECT_TRUE(Touching(world.get(), lower, upper));
}

TEST(Contacts, SleepingIslandAndMayNotSleep)
{
    auto world = MakeWorld();
    b2Body* ground = AddBox(world.get(), b2Vec2(0.0f, 1.0f), b2Vec2(20.0f, 1.0f), 0.0f);
    b2BoxDef box;
    box.extents.Set(0.5f, 0.5f);
    box.density = 1.0f;
    b2BodyDef awake;
    awake.shapes[0] = &box;
    awake.position.Set(5.0f, -0.5f + b2_linearSlop);
    awake.allowSleep = false;
    b2Body* insomniac = world->CreateBody(&awake);
    b2Body* sleeper = AddBox(world.get(), b2Vec2(-5.0f, -0.5f + b2_linearSlop), b2Vec2(0.5f, 0.5f), 1.0f);
    for (int i = 0; i < 100; ++i)
        world->Step(k_dt, k_iterations);
    EXPECT_FALSE(insomniac->IsSleeping());
    EXPECT_TRUE(sleeper->IsSleeping());
    // The static ground joins both islands; the sleeping island marks it sleeping, the awake
    // one clears the mark again when it is built.
    (void)ground;

    // A sleeping body woken by the game moves again.
    sleeper->WakeUp();
    // Set after WakeUp, because Step does not move a sleeping body whatever its velocity.
    sleeper->m_linearVelocity.Set(3.0f, 0.0f);
    world->Step(k_dt, k_iterations);
    EXPECT_FALSE(sleeper->IsSleeping());
    EXPECT_GT(sleeper->m_position.x, -5.0f);
}

TEST(Contacts, UpdateSkipsTheNarrowPhaseOnlyForShapesThatDidNotMove)
{
    // Box on box (impulses carried by feature id) and circle on box; each contact's manifold
    // after Update must be what Evaluate makes, whether the shapes moved or not.
    auto world = MakeWorld(100.0f, b2Vec2(0.0f, 10.0f), false);
    AddBox(world.get(), b2Vec2(0.0f, 1.0f), b2Vec2(10.0f, 1.0f), 0.0f);
    AddBox(world.get(), b2Vec2(-2.0f, -0.5f), b2Vec2(0.5f, 0.5f), 1.0f, 0.1f);
    AddCircle(world.get(), b2Vec2(2.0f, -0.5f), 0.5f, 1.0f);
    for (int i = 0; i < 60; ++i)
        world->Step(k_dt, k_iterations);

    for (b2Contact* c = world->GetContactList(); c; c = c->GetNext())
    {
        ASSERT_GT(c->GetManifoldCount(), 0);
        // As the solver leaves them.
        b2Manifold* m = c->GetManifolds();
        for (int32_t j = 0; j < m->pointCount; ++j)
        {
            // Shifts the stored impulses so that Update must carry over the current values; zeroed
            // or older ones would differ from them.
            m->points[j].normalImpulse += 0.25f;
            m->points[j].tangentImpulse -= 0.125f;
        }
        // Pass 0 leaves both shapes where the last step put them, and pass 1 shifts shape 2 down
        // by 0.001 so that Update has to compute the manifold again.
        for (int moved = 0; moved < 2; ++moved)
        {
            if (moved)
            {
                b2Shape* s = c->GetShape2();
                s->QuickSync(s->m_position + b2Vec2(0.0f, 0.001f), s->m_R);
            }
            c->Update();
            // A copy is needed because m points at the contact's own manifold, which Evaluate
            // writes over.
            const b2Manifold updated = *m;
            c->Evaluate();
            ASSERT_EQ(updated.pointCount, m->pointCount) << moved;
            for (int32_t j = 0; j < m->pointCount; ++j)
            {
                // Compares bits and not values within a tolerance, so that feature ids and
                // impulses must match exactly too.
                EXPECT_EQ(std::memcmp(&updated.points[j], &m->points[j], sizeof(b2ContactPoint)), 0) << moved;
            }
            EXPECT_EQ(std::memcmp(&updated.normal, &m->normal, sizeof(b2Vec2)), 0);
        }
    }
}
