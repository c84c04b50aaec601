// The world of old-format levels read into body records: every key of an old body, pictures
// from "Gfx", polygon outlines, and what is left alone.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "pindle_full/ccamera.h"
#include "pindle_full/coldlevelworld.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml.h"

namespace {

using pindle::COldLevelBody;
using pindle::COldLevelWorld;
typedef vosk::math::CVector2<float> Vec2f;

// Each test parses XML text through Read into a COldLevelWorld and checks either the records
// themselves or the physics world built from them. The process-wide camera is dropped after each
// test so that nothing of it carries over to the next one.
class OldLevelWorldTest : public ::testing::Test
{
protected:
    void TearDown() override { pindle::CCamera::Delete(); }

    // Fills the world from the root node whatever the root is called. A fatal assertion leaves
    // only this helper, so after a text without a root the calling test goes on with a world that
    // was never filled.
    void Read(const std::string& text, COldLevelWorld& world)
    {
        vosk::CXmlParser parser;
        vosk::CXmlHandler handler;
        parser.ParseString(text, handler);
        vosk::CXmlNode* node = handler.GetRootNode();
        ASSERT_NE(node, nullptr);
        vosk::XmlConvertTo(node, world);
        // The tree is gone before the caller looks at the world, so the records must hold their
        // own copies of what they read.
        vosk::CXmlNode::FreeNode(node);
    }

    // A fixture member, so it outlives the worlds in the test bodies that are given its address.
    pindle::CPindleGraphicsBridgeFactory factory;
};

TEST_F(OldLevelWorldTest, BodiesAreReadWithTheirPicturesAndOutlines)
{
    COldLevelWorld world(nullptr, &factory);
    Read("<World iterations=\"10\" damping=\"0.5\">"
         "<Body id=\"4\" shape=\"1\" is_static=\"1\" collisionGroup=\"2\">"
         "<Position x=\"3\" y=\"-2\"/><Rotation>0.25</Rotation><Radius x=\"1.5\" y=\"1.5\"/>"
         "<Velocity x=\"9\" y=\"9\"/><AngularVelocity>4</AngularVelocity><Force x=\"1\" y=\"1\"/><Torque>2</Torque>"
         "<Friction>0.9</Friction><Mass>7</Mass><GameSpecificData>da_ball</GameSpecificData>"
         "<Gfx shape=\"1\"><GameSpecificData>from_gfx</GameSpecificData>"
         "<SpriteColor r=\"9\" g=\"8\" b=\"7\" a=\"255\"/></Gfx>"
         "</Body>"
         "<Joint/><Force/><CollisionGroup/>"
         "<Body shape=\"2\"><PolygonVertices><Vertex x=\"0\" y=\"0\"/><Note/><Vertex x=\"2\"/>"
         "<Vertex x=\"0\" y=\"1\"/></PolygonVertices></Body>"
         "<Body shape=\"0\"><PolygonVertices><Vertex x=\"5\" y=\"5\"/></PolygonVertices></Body>"
         "</World>",
         world);
    // The root has six children, but only the three Body elements become records. They keep their
    // file order, which the indexes below rely on.
    ASSERT_EQ(world.bodies.size(), 3u);

    const COldLevelBody& ball = *world.bodies[0];
    EXPECT_EQ(ball.shape, 1);
    EXPECT_EQ(ball.isStatic, 1);
    EXPECT_EQ(ball.position, Vec2f(3, -2));
    EXPECT_EQ(ball.rotation, 0.25f);
    // The Radius key is kept here as it stands in the file. Halving happens only when the body is
    // built: the last test turns a Radius of 1.5 into a circle of radius 0.75.
    EXPECT_EQ(ball.extents, Vec2f(1.5f, 1.5f));
    EXPECT_EQ(ball.friction, 0.9f);
    EXPECT_EQ(ball.mass, 7.0f);
    // Two GameSpecificData keys are in play: the one directly under Body fills the record's id,
    // the one inside Gfx fills the bridge's id. The texts differ so that a mix-up shows.
    EXPECT_EQ(ball.id, "da_ball");
    ASSERT_NE(ball.bridge, nullptr);
    EXPECT_EQ(ball.bridge->GetId(), "from_gfx") << "the record's id is given when the body is built";
    EXPECT_EQ(ball.bridge->GetSpriteColor(), vosk::CColor<unsigned char>(9, 8, 7, 255));
    // The bridge takes over the body's position and angle while reading, although there is no
    // physics body behind it yet.
    EXPECT_EQ(ball.bridge->GetLastPosition().x, 3.0f);
    EXPECT_EQ(ball.bridge->GetLastAngle(), 0.25f);
    EXPECT_EQ(ball.bridge->GetBody(), nullptr);

    const COldLevelBody& polygon = *world.bodies[1];
    EXPECT_EQ(polygon.shape, 2);
    // Three points come out of four children: Note is passed over, and the second Vertex, which
    // has no y, reads as (2, 0).
    EXPECT_EQ(polygon.vertices, (std::vector<Vec2f>{Vec2f(0, 0), Vec2f(2, 0), Vec2f(0, 1)}));
    EXPECT_EQ(polygon.friction, 0.3f) << "defaults of a body without keys";
    EXPECT_EQ(polygon.isStatic, 0);
    EXPECT_EQ(polygon.extents, Vec2f(0, 0));
    ASSERT_NE(polygon.bridge, nullptr) << "a bridge even without Gfx";
    EXPECT_EQ(polygon.bridge->GetId(), "");

    // This body has shape 0 and one Vertex at (5, 5), which must not reach the record.
    EXPECT_TRUE(world.bodies[2]->vertices.empty()) << "only polygons read their outline";
}

TEST_F(OldLevelWorldTest, AWorldOfJointsAndForcesHasNoBodiesAndNoFactoryMakesNoBridges)
{
    COldLevelWorld empty(nullptr, &factory);
    Read("<World><Joint/><Force/></World>", empty);
    EXPECT_TRUE(empty.bodies.empty());

    // Without a factory the record is still made. Its Gfx element then has no bridge to fill, so
    // reading must step over it and leave the pointer null.
    COldLevelWorld bare(nullptr, nullptr);
    Read("<World><Body shape=\"0\"><Gfx><GameSpecificData>x</GameSpecificData></Gfx></Body></World>", bare);
    ASSERT_EQ(bare.bodies.size(), 1u);
    EXPECT_EQ(bare.bodies[0]->bridge, nullptr);
}

// The write pass has to come first: it must leave both node and list untouched, and the list still
// needs its one point for the read pass to remove.
TEST_F(OldLevelWorldTest, TheVertexListIsOnlyRead)
{
    std::vector<Vec2f> list = {Vec2f(1, 1)};
    vosk::CXmlNode* node = vosk::CXmlNode::CreateNewNode();
    node->SetName("PolygonVertices");
    vosk::CXmlFileSys writing(node, vosk::CXmlFileSys::MODE_WRITE);
    pindle::ReadOldVertexList(writing, list);
    EXPECT_EQ(node->GetChildCount(), 0);
    EXPECT_EQ(list.size(), 1u);
    // The node still has no children, so this read can add nothing. An empty list afterwards shows
    // that old points are dropped and not appended to.
    vosk::CXmlFileSys reading(node, vosk::CXmlFileSys::MODE_READ);
    pindle::ReadOldVertexList(reading, list);
    EXPECT_TRUE(list.empty()) << "emptied first";
    vosk::CXmlNode::FreeNode(node);
}

// Seven records go in: three are built, three are refused with an error each, and one is skipped
// without a word. The bodies are then found again through the ids on their bridges.
TEST_F(OldLevelWorldTest, BodiesAreBuiltByTheBodyBuildersWithTheRecordsIds)
{
    // Declared before the world, so it is destroyed after it; the world is given pointers to the
    // task and to the task's factory.
    pindle::CPhysicsTask task;
    COldLevelWorld world(&task, task.GetBridgeFactory());
    Read("<World>"
         "<Body shape=\"0\" is_static=\"1\"><Position x=\"1\" y=\"-2\"/><Rotation>0.5</Rotation>"
         "<Radius x=\"2\" y=\"1\"/><Friction>0.9</Friction><GameSpecificData>plank</GameSpecificData></Body>"
         "<Body shape=\"1\"><Position x=\"-3\" y=\"0\"/><Radius x=\"1.5\" y=\"1.5\"/>"
         "<GameSpecificData>da_ball</GameSpecificData><Gfx><GameSpecificData>da_ball</GameSpecificData></Gfx></Body>"
         "<Body shape=\"2\"><Position x=\"4\" y=\"4\"/><PolygonVertices>"
         "<Vertex x=\"0\" y=\"0\"/><Vertex x=\"2\" y=\"0\"/><Vertex x=\"0\" y=\"2\"/></PolygonVertices></Body>"
         "<Body shape=\"2\"><GameSpecificData>hollow</GameSpecificData></Body>"
         "<Body shape=\"3\"><GameSpecificData>odd</GameSpecificData></Body>"
         "<Body shape=\"1\"><Radius x=\"1e20\" y=\"1\"/><GameSpecificData>huge</GameSpecificData></Body>"
         "</World>",
         world);
    // Made by hand because reading with a factory gives a body a bridge even when it has no Gfx
    // element.
    world.bodies.push_back(new COldLevelBody);  // no bridge: nothing, silently
    ASSERT_EQ(world.bodies.size(), 7u);

    // Recording starts after the reading, so only messages from building the bodies are counted.
    logtest::CRecordedLog log;
    pindle::OldSerializerHelper::AddToWorld(world);
    int errors = 0;
    // The second member of a line is its level. The comparison adds 1 for an error and 0 for
    // anything else, so other messages do not upset the count.
    for (const auto& line : log.listener.lines)
        errors += line.second == vosk::LOG_ERROR;
    EXPECT_EQ(errors, 3) << "the polygon without vertices, shape 3 and the huge circle";

    // Bodies for which GetPindleBridge gives null are left out. Two bodies with one id would share
    // an entry, so the size of 3 also shows that the ids differ.
    std::map<std::string, b2Body*> bodies;
    for (b2Body* b = task.GetWorld()->GetBodyList(); b; b = b->GetNext())
        if (pindle::CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(b))
            bodies[bridge->GetId()] = b;
    ASSERT_EQ(bodies.size(), 3u);
    // The refused records leave no half-built body in the world: 3 + 1 = 4.
    EXPECT_EQ(task.GetWorld()->GetBodyCount(), 4) << "three and the ground";

    b2Body* plank = bodies["plank"];
    ASSERT_NE(plank, nullptr);
    EXPECT_TRUE(plank->IsStatic());
    EXPECT_EQ(plank->GetRotation(), 0.5f);
    ASSERT_EQ(plank->GetShapeList()->GetType(), e_polyShape);
    const auto* box = static_cast<b2PolyShape*>(plank->GetShapeList());
    // Radius holds full width and height, so (2, 1) gives a corner at (1, 0.5). The rotation of
    // 0.5 sits on the body and does not turn these local corners.
    EXPECT_NEAR(box->m_vertices[0].x, 1.0f, 1e-6f) << "half the width";
    EXPECT_NEAR(box->m_vertices[0].y, 0.5f, 1e-6f) << "half the height";
    // The record does read Friction, as the first test shows, but the builder does not pass it on
    // to the shape.
    EXPECT_NE(box->m_friction, 0.9f) << "material from the options, not the file";

    b2Body* ball = bodies["da_ball"];
    ASSERT_NE(ball, nullptr);
    ASSERT_EQ(ball->GetShapeList()->GetType(), e_circleShape);
    EXPECT_EQ(static_cast<b2CircleShape*>(ball->GetShapeList())->m_radius, 0.75f);
    EXPECT_FALSE(ball->IsStatic());
    // Building completes what reading left open: the bridge now points back to its body, where it
    // held null after reading alone.
    EXPECT_NE(pindle::GetPindleBridge(ball)->GetResetRecord(), nullptr);
    EXPECT_EQ(pindle::GetPindleBridge(ball)->GetBody(), ball);

    // Looking up a missing key in the map inserts a null pointer, so this must be a fatal check
    // before the mass is read through it.
    ASSERT_NE(bodies[""], nullptr) << "the polygon, without an id";
    EXPECT_GT(bodies[""]->GetMass(), 0.0f);
    task.ClearLevel();
}

}  // namespace
