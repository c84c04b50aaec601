// The physics queries: removable bodies, outline tests, bodies at and near a point, distances
// (squared to polygons, plain to circles), nearest points, and explosion reach.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "physics_test_support.h"
#include "pindle_full/physicsqueries.h"

namespace {

using physicstest::Attach;
using physicstest::MakeBox;
using physicstest::MakeCircle;
using pindle::Vec2f;

const float kPi = 3.14159265f;

// Bridges are not freed with the world, so the destructor deletes them. Its body runs before the
// members are destroyed, which means the body list can still be walked.
class PhysicsQueriesTest : public ::testing::Test
{
protected:
    ~PhysicsQueriesTest() override
    {
        for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
            delete vosk::physics::GetGraphicsBridge(b);
    }

    // A closed square outline (first point repeated) of the half size around the centre.
    static std::vector<Vec2f> Square(const Vec2f& centre, float half)
    {
        // The corners run in the order that IsPolygonAreaPositive counts as positive. Five points
        // come back, since the first is repeated to close the outline.
        return {Vec2f(centre.x - half, centre.y - half), Vec2f(centre.x + half, centre.y - half),
                Vec2f(centre.x + half, centre.y + half), Vec2f(centre.x - half, centre.y + half),
                Vec2f(centre.x - half, centre.y - half)};
    }

    // Gravity points towards positive y. No test here steps the world, so bodies stay where they
    // were made and applied forces can be read back from them.
    b2World world{b2AABB{b2Vec2(-50, -50), b2Vec2(50, 50)}, b2Vec2(0, 10), true};
};

TEST_F(PhysicsQueriesTest, RemovableMeansMovingWithARemovableId)
{
    b2Body* drawn = MakeBox(&world, b2Vec2(0, 0), b2Vec2(1, 1));
    b2Body* rope = MakeBox(&world, b2Vec2(3, 0), b2Vec2(1, 1));
    b2Body* level = MakeBox(&world, b2Vec2(6, 0), b2Vec2(1, 1));
    // Density 0 makes this body static, which outweighs its matching id.
    b2Body* ground = MakeBox(&world, b2Vec2(9, 0), b2Vec2(1, 1), 0.0f);
    b2Body* bare = MakeBox(&world, b2Vec2(12, 0), b2Vec2(1, 1));
    Attach(drawn, "removeable");
    Attach(rope, "removeable_da_rope_4");
    Attach(level, "plank");
    Attach(ground, "removeable");

    EXPECT_TRUE(pindle::IsRemoveableBody(drawn));
    EXPECT_TRUE(pindle::IsRemoveableBody(rope));
    EXPECT_FALSE(pindle::IsRemoveableBody(level));
    EXPECT_FALSE(pindle::IsRemoveableBody(ground)) << "static, whatever its id";
    EXPECT_FALSE(pindle::IsRemoveableBody(bare)) << "no bridge";
    EXPECT_FALSE(pindle::IsRemoveableBody(nullptr));
}

TEST_F(PhysicsQueriesTest, MakeBodyStaticStopsEverything)
{
    b2Body* body = MakeBox(&world, b2Vec2(0, 0), b2Vec2(1, 1));
    body->SetLinearVelocity(b2Vec2(3, 4));
    body->SetAngularVelocity(2);
    // The body gets motion, force and torque first, so that the zeros below prove something. This
    // force at (0, 1) leaves a torque of 0 * 0 - 1 * 5 = -5.
    body->ApplyForce(b2Vec2(5, 0), b2Vec2(0, 1));
    EXPECT_EQ(pindle::MakeBodyStatic(body), body);
    EXPECT_TRUE(body->IsStatic());
    for (float v : {body->m_mass, body->m_invMass, body->m_I, body->m_invI, body->m_linearVelocity.x,
                    body->m_linearVelocity.y, body->m_angularVelocity, body->m_force.x, body->m_force.y,
                    body->m_torque})
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(pindle::MakeBodyStatic(nullptr), nullptr);
}

TEST_F(PhysicsQueriesTest, OutlineHelpers)
{
    // This outline is not closed, yet its signed area is 1. Reversed it is -1, and points on one
    // line give 0, which does not count as positive.
    const std::vector<Vec2f> square = {Vec2f(0, 0), Vec2f(1, 0), Vec2f(1, 1), Vec2f(0, 1)};
    EXPECT_TRUE(pindle::IsPolygonAreaPositive(square));
    EXPECT_FALSE(pindle::IsPolygonAreaPositive(std::vector<Vec2f>(square.rbegin(), square.rend())));
    EXPECT_FALSE(pindle::IsPolygonAreaPositive({}));
    EXPECT_FALSE(pindle::IsPolygonAreaPositive({Vec2f(0, 0), Vec2f(1, 1), Vec2f(2, 2)})) << "no area";

    // With no points the smallest corner lies above the largest, so no point can be inside, and
    // the first ordinary point replaces both.
    const pindle::CPolygonBounds none = pindle::GetPolygonBounds({});
    EXPECT_EQ(none.min, Vec2f(1000000, 1000000));
    EXPECT_EQ(none.max, Vec2f(-1000000, -1000000));
    // Each coordinate is taken by itself: the smallest corner (-3, -1) joins the x of one point
    // with the y of another and is not itself in the list.
    const pindle::CPolygonBounds b = pindle::GetPolygonBounds({Vec2f(2, -1), Vec2f(-3, 4), Vec2f(0, 0)});
    EXPECT_EQ(b.min, Vec2f(-3, -1));
    EXPECT_EQ(b.max, Vec2f(2, 4));

    // Lower edges inside, upper edges outside.
    EXPECT_TRUE(pindle::IsPointInRect(Vec2f(-3, -1), b.min, b.max));
    EXPECT_FALSE(pindle::IsPointInRect(Vec2f(2, 0), b.min, b.max));
    EXPECT_FALSE(pindle::IsPointInRect(Vec2f(0, 4), b.min, b.max));
}

TEST_F(PhysicsQueriesTest, ShapesAndBodiesInsideOutlines)
{
    b2Body* small = MakeBox(&world, b2Vec2(0, 0), b2Vec2(0.5f, 0.5f));
    b2Body* ball = MakeCircle(&world, b2Vec2(10, 0), 1.0f);
    b2Body* wheel = MakeCircle(&world, b2Vec2(20, 0), 1.0f);
    // A definition without shapes gives a body with an empty shape list.
    const b2BodyDef noShapes;
    b2Body* empty = world.CreateBody(&noShapes);
    Attach(ball, "da_ball");

    const std::vector<Vec2f> around = Square(Vec2f(0, 0), 0.8f);
    const pindle::CPolygonBounds bounds = pindle::GetPolygonBounds(around);
    EXPECT_TRUE(pindle::IsBodyInsidePolygon(small, around, bounds));
    // The box reaches 0.5 from its centre, so it fits the outline of half size 0.8 but sticks out
    // of the one of 0.4.
    EXPECT_FALSE(pindle::IsBodyInsidePolygon(small, Square(Vec2f(0, 0), 0.4f), pindle::GetPolygonBounds(Square(Vec2f(0, 0), 0.4f))));

    // The ball counts with 0.65 of its radius, other circles whole.
    const std::vector<Vec2f> aroundBall = Square(Vec2f(10, 0), 0.8f);
    const std::vector<Vec2f> aroundWheel = Square(Vec2f(20, 0), 0.8f);
    // Both circles have radius 1 and both outlines reach 0.8. The id makes the difference: the
    // ball counts as 0.65 and fits, the wheel counts as 1 and does not.
    EXPECT_TRUE(pindle::IsBodyInsidePolygon(ball, aroundBall, pindle::GetPolygonBounds(aroundBall)));
    EXPECT_FALSE(pindle::IsBodyInsidePolygon(wheel, aroundWheel, pindle::GetPolygonBounds(aroundWheel)));

    EXPECT_FALSE(pindle::IsBodyInsidePolygon(empty, around, bounds)) << "no shapes";
    EXPECT_FALSE(pindle::IsBodyInsidePolygon(nullptr, around, bounds));

    // A shape of another kind counts as inside any outline.
    b2Shape* shape = wheel->GetShapeList();
    shape->m_type = e_boxShape;
    EXPECT_TRUE(pindle::IsShapeInsidePolygon(shape, {}, pindle::GetPolygonBounds({})));
    // The true type must be back before the queries over the whole world, where the wheel could
    // otherwise count as inside outlines far away from it.
    shape->m_type = e_circleShape;

    EXPECT_TRUE(pindle::IsAnyBodyInsidePolygon(&world, Square(Vec2f(0, 0), 3)));
    EXPECT_FALSE(pindle::IsAnyBodyInsidePolygon(&world, Square(Vec2f(30, 30), 3)));
    // The outline covers x from -0.1 to 1.1 while the box begins at -0.5. Overlap is not enough;
    // the whole body has to be inside.
    EXPECT_FALSE(pindle::IsAnyBodyInsidePolygon(&world, Square(Vec2f(0.5f, 0), 0.6f))) << "cuts the box";
}

TEST_F(PhysicsQueriesTest, BodiesAtAPointEachOnceStaticOnRequest)
{
    // The boxes cover x from -1.5 to 0.5 and from -0.5 to 1.5, so the origin lies in both shapes
    // of one body. That body must still be listed once.
    b2BoxDef left, right;
    left.extents.Set(1, 1);
    left.localPosition.Set(-0.5f, 0);
    left.density = 1;
    right = left;
    right.localPosition.Set(0.5f, 0);
    b2BodyDef twoShapes;
    twoShapes.AddShape(&left);
    twoShapes.AddShape(&right);
    b2Body* both = world.CreateBody(&twoShapes);
    // The ground covers y from 0.5 to 2.5. Point (0, 0.75) is therefore in both bodies, (3, 2)
    // only in the ground and the origin only in the other one.
    b2Body* ground = MakeBox(&world, b2Vec2(0, 1.5f), b2Vec2(5, 1), 0.0f);
    Attach(both, "removeable");

    EXPECT_EQ(pindle::CollectBodiesAtPoint(b2Vec2(0, 0), &world, false), std::vector<b2Body*>{both});
    EXPECT_EQ(pindle::GetBodiesAtPoint(b2Vec2(0, 0.75f), &world, true).size(), 2u);
    EXPECT_EQ(pindle::GetBodiesAtPoint(b2Vec2(3, 2), &world, false), std::vector<b2Body*>{});
    EXPECT_EQ(pindle::GetBodiesAtPoint(b2Vec2(3, 2), &world, true), std::vector<b2Body*>{ground});

    // Nothing at the point: the nearest within the radius; with the flag any body, without it
    // removable ones only.
    EXPECT_EQ(pindle::GetBodiesAtPointOrNearest(b2Vec2(2, -0.5f), &world, false, 1.25f), std::vector<b2Body*>{both});
    // The ground is only 0.2 below this point, while the other body is 1.5 to the left.
    EXPECT_EQ(pindle::GetBodiesAtPointOrNearest(b2Vec2(3, 0.3f), &world, true, 1.25f), std::vector<b2Body*>{ground});
    EXPECT_TRUE(pindle::GetBodiesAtPointOrNearest(b2Vec2(20, -20), &world, true, 1.25f).empty());
}

TEST_F(PhysicsQueriesTest, DistancesAreSquaredForPolygonsAndPlainForCircles)
{
    b2Body* box = MakeBox(&world, b2Vec2(0, 0), b2Vec2(1, 1));
    b2Body* turned = MakeBox(&world, b2Vec2(10, 0), b2Vec2(1, 1), 1.0f, kPi / 4);
    b2Body* circle = MakeCircle(&world, b2Vec2(20, 0), 1.0f);
    const b2BodyDef noShapes;
    b2Body* empty = world.CreateBody(&noShapes);

    struct Case
    {
        b2Body* body;
        b2Vec2 point;
        float distance;
    };
    const Case cases[] = {
        {box, b2Vec2(1.4f, 0), 0.16f},             // 0.4 outside, squared
        {box, b2Vec2(2, 2), 2.0f},                 // to the corner
        {box, b2Vec2(0.5f, 0), 0.0f},              // inside
        {turned, b2Vec2(12, 0), 0.343146f},        // corner at sqrt(2): (2 - 1.41421)^2
        {circle, b2Vec2(21.4f, 0), 0.4f},          // not squared
        {circle, b2Vec2(20, 0.5f), 0.0f},          // inside
        {empty, b2Vec2(0, 0), FLT_MAX},
        {nullptr, b2Vec2(0, 0), FLT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(pindle::GetDistanceToBody(c.point, c.body), c.distance, 1e-5f) << c.point.x << "," << c.point.y;

    // Outside a shape, the shape distance is the same; inside a polygon it is the edge's square.
    EXPECT_NEAR(pindle::GetDistanceToShape(b2Vec2(0.5f, 0), box->GetShapeList()), 0.25f, 1e-6f);
    EXPECT_EQ(pindle::GetDistanceToShape(b2Vec2(0, 0), nullptr), FLT_MAX);

    // Nearest points.
    const b2Vec2 onBox = pindle::GetNearestPointOnBody(b2Vec2(3, 0.5f), box);
    EXPECT_NEAR(onBox.x, 1.0f, 1e-6f);
    EXPECT_NEAR(onBox.y, 0.5f, 1e-6f);
    const b2Vec2 onTurned = pindle::GetNearestPointOnBody(b2Vec2(12, 0), turned);
    EXPECT_NEAR(onTurned.x, 10 + std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(onTurned.y, 0.0f, 1e-5f);
    const b2Vec2 onCircle = pindle::GetNearestPointOnShape(b2Vec2(20, 3), circle->GetShapeList());
    EXPECT_NEAR(onCircle.x, 20.0f, 1e-6f);
    EXPECT_NEAR(onCircle.y, 1.0f, 1e-6f);
    // A body without shapes gives (0, 0), wherever the query point is.
    const b2Vec2 none = pindle::GetNearestPointOnBody(b2Vec2(5, 5), empty);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
}

TEST_F(PhysicsQueriesTest, NearestBodyInsideWinsAndRemovableOnlyUnlessAll)
{
    b2Body* box = MakeBox(&world, b2Vec2(0, 0), b2Vec2(1, 1));
    b2Body* circle = MakeCircle(&world, b2Vec2(10, 0), 1.0f);
    Attach(box, "removeable");
    Attach(circle, "wheel");

    // Both bodies are 0.4 from their query points, but the box reports 0.4 * 0.4 = 0.16 and the
    // circle 0.4. A distance can only be read together with the kind of shape.
    pindle::CBodyQueryResult near = pindle::FindNearestBody(b2Vec2(1.4f, 0), &world, 1.25f, true);
    EXPECT_EQ(near.body, box);
    EXPECT_EQ(near.shape, box->GetShapeList());
    EXPECT_NEAR(near.distance, 0.16f, 1e-6f);
    EXPECT_FALSE(near.inside);
    EXPECT_TRUE(near.bodiesAtPoint.empty());

    near = pindle::FindNearestBody(b2Vec2(11.4f, 0), &world, 1.25f, true);
    EXPECT_EQ(near.body, circle);
    EXPECT_NEAR(near.distance, 0.4f, 1e-6f);

    near = pindle::FindNearestBody(b2Vec2(11.4f, 0), &world, 1.25f, false);
    EXPECT_EQ(near.body, nullptr) << "the wheel is not removable";
    // The search starts from 1.25 + 1 = 2.25, so a result without a body always carries a distance
    // beyond the radius.
    EXPECT_EQ(near.distance, 2.25f) << "radius + 1 when nothing is found";

    near = pindle::FindNearestBody(b2Vec2(0.5f, 0.5f), &world, 1.25f, false);
    EXPECT_EQ(near.body, box);
    EXPECT_TRUE(near.inside);
    EXPECT_EQ(near.distance, 0.0f);
    EXPECT_EQ(near.bodiesAtPoint, std::vector<b2Body*>{box});

    // Two containing bodies: both listed, the later one in query order reported.
    b2Body* over = MakeBox(&world, b2Vec2(0.5f, 0.5f), b2Vec2(1, 1));
    // The new body has no id and is found only because all bodies are asked for. The order of the
    // two is left open: the test ties the result to the last entry and looks for the new body
    // anywhere in the list.
    near = pindle::FindNearestBody(b2Vec2(0.5f, 0.5f), &world, 1.25f, true);
    ASSERT_EQ(near.bodiesAtPoint.size(), 2u);
    EXPECT_EQ(near.body, near.bodiesAtPoint.back());
    EXPECT_NE(std::find(near.bodiesAtPoint.begin(), near.bodiesAtPoint.end(), over), near.bodiesAtPoint.end());
}

TEST_F(PhysicsQueriesTest, ExplosionReachIsSquaredForPolygons)
{
    // Radius 2 around the origin.
    b2Body* farBox = MakeBox(&world, b2Vec2(2.0f, 0), b2Vec2(0.5f, 0.5f));    // edge 1.5 away: 2.25
    b2Body* nearBox = MakeBox(&world, b2Vec2(0, 1.7f), b2Vec2(0.5f, 0.5f));   // edge 1.2 away: 1.44
    b2Body* circle = MakeCircle(&world, b2Vec2(-2.0f, 0), 0.5f);               // surface 1.5 away
    b2Body* level = MakeCircle(&world, b2Vec2(0, -2.0f), 0.5f);
    Attach(farBox, "removeable");
    Attach(nearBox, "removeable");
    Attach(circle, "removeable");
    Attach(level, "rock");
    // Sleep is set by hand because the world never runs. The explosion has to clear both the flag
    // and the timer.
    nearBox->m_flags |= b2Body::e_sleepFlag;
    nearBox->m_sleepTime = 3.0f;

    pindle::ApplyExplosion(&world, b2Vec2(0, 0), 2.0f, 10.0f, false);

    EXPECT_EQ(farBox->m_force.x, 0.0f);
    EXPECT_EQ(farBox->m_force.y, 0.0f);
    EXPECT_FALSE(nearBox->IsSleeping()) << "woken";
    EXPECT_EQ(nearBox->m_sleepTime, 0.0f);
    EXPECT_NEAR(nearBox->m_force.x, 0.0f, 1e-5f);
    // The strength does not fall off with distance: this box at 1.2 and the circle at 1.5 both get
    // the full 10.
    EXPECT_NEAR(nearBox->m_force.y, 10.0f, 1e-5f);
    EXPECT_NEAR(nearBox->m_torque, 0.0f, 1e-5f) << "pushed through its centre";
    EXPECT_NEAR(circle->m_force.x, -10.0f, 1e-5f);
    EXPECT_EQ(level->m_force.y, 0.0f) << "not removable";

    pindle::ApplyExplosion(&world, b2Vec2(0, 0), 2.0f, 10.0f, true);
    EXPECT_NEAR(level->m_force.y, -10.0f, 1e-5f) << "every body with all";
    // No step has cleared the forces of the first call, so 10 + 10 = 20.
    EXPECT_NEAR(nearBox->m_force.y, 20.0f, 1e-5f) << "forces add up";

    // Off-centre: the torque is (centre - body) x force.
    b2Body* side = MakeBox(&world, b2Vec2(20, 0.5f), b2Vec2(0.5f, 0.5f));
    pindle::ApplyExplosion(&world, b2Vec2(19, 0), 2.0f, 1.0f, true);
    // The push runs from the explosion's centre (19, 0) to the body's centre (20, 0.5), not to the
    // nearest point (19.5, 0). At length 1 that is about (0.894, 0.447).
    const b2Vec2 direction = (1.0f / std::sqrt(1.25f)) * b2Vec2(1.0f, 0.5f);
    EXPECT_NEAR(side->m_force.x, direction.x, 1e-5f);
    // The arm (-1, -0.5) lies along the force, so the products -0.447 and 0.447 cancel and the
    // expected torque is 0.
    EXPECT_NEAR(side->m_torque, b2Cross(b2Vec2(-1, -0.5f), direction), 1e-5f);
}

}  // namespace
