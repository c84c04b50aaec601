// The world in the level XML: bodies written and read back into another world keep their
// places, shapes, material and order; what is not stored; defaults of missing keys; damaged
// shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "physics_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cphysicsserializer.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml.h"

namespace {

using pindle::CBodyXmlRecord;
using pindle::CPindleGraphicsBridge;
using pindle::CWorldXmlRecord;

// Returns a tree that outlives the local handler, so the caller owns it and releases it with
// CXmlNode::FreeNode. The tests check the result for null before they use it, or report a null
// one.
vosk::CXmlNode* Parse(const std::string& text)
{
    vosk::CXmlParser parser;
    vosk::CXmlHandler handler;
    parser.ParseString(text, handler);
    return handler.GetRootNode();
}

// Serves as the message of a failed check. gtest evaluates streamed operands only when a check
// fails, so a passing run does not pay for writing the tree.
std::string Text(const vosk::CXmlNode* node)
{
    std::string text;
    vosk::CXmlStreamHandler writer;
    writer.WriteNodeTree(node, text);
    return text;
}

// Collects the shapes in the order of Box2D's linked list. The tests compare by index, so this
// order is part of what they check.
std::vector<b2Shape*> Shapes(b2Body* body)
{
    std::vector<b2Shape*> shapes;
    for (b2Shape* s = body->GetShapeList(); s; s = s->GetNext())
        shapes.push_back(s);
    return shapes;
}

// The bodies of the world that carry a bridge, by bridge id.
std::map<std::string, b2Body*> BodiesById(b2World& world)
{
    std::map<std::string, b2Body*> bodies;
    // Bodies without a bridge, such as the ground, are passed over. A body without a stored id
    // lands under the empty string, and a later body with the same id would replace an earlier
    // one, so ids must differ within a test.
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        if (CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(b))
            bodies[bridge->GetId()] = b;
    return bodies;
}

// The bodies' ids and their shapes' types in document order.
std::string Outline(const vosk::CXmlNode* world)
{
    std::string text;
    // Children are taken by position: 2 is Shapes and 3 is Gfx, so this works on bodies written
    // with their Gfx. A body "wall" with one polygon gives "wall:2;".
    const vosk::CXmlNode* bodies = world->GetChild(0);
    for (int b = 0; b < bodies->GetChildCount(); ++b) {
        const vosk::CXmlNode* body = bodies->GetChild(b);
        const vosk::CXmlNode* gfx = body->GetChild(3);
        text += gfx->GetChild(0)->GetContent() + ":";
        const vosk::CXmlNode* shapes = body->GetChild(2);
        for (int s = 0; s < shapes->GetChildCount(); ++s)
            text += shapes->GetChild(s)->GetAttributeText(shapes->GetChild(s)->FindAttribute("shape_type"));
        text += ";";
    }
    return text;
}

int ErrorCount(const logtest::CRecordedLog& log)
{
    int n = 0;
    // The comparison adds 1 or 0, so lines of other levels do not count.
    for (const auto& line : log.listener.lines)
        n += line.second == vosk::LOG_ERROR;
    return n;
}

// World positions come out of rotations and mass sums in float, so a copy can differ from its
// original in the last bits. The tolerance is absolute and suits coordinates of a few units.
void ExpectNear(const b2Vec2& a, const b2Vec2& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
}

class WorldXmlTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Runs before the members are destroyed, so both worlds still hold their bodies here. The
        // bridges are deleted by hand, and the user data is cleared so that no body is left
        // pointing at a deleted bridge. For a body without one, deleting null does nothing.
        for (b2World* w : {&world, &loaded})
            for (b2Body* b = w->GetBodyList(); b; b = b->GetNext()) {
                delete vosk::physics::GetGraphicsBridge(b);
                b->SetUserData(nullptr);
            }
        pindle::CCamera::Delete();
    }

    // "World" written from the world.
    vosk::CXmlNode* Write(b2World& from)
    {
        // The caller owns the returned node and must free it.
        vosk::CXmlNode* node = vosk::CXmlNode::CreateNewNode();
        node->SetName("World");
        // No bridge factory is passed for writing, since the bodies already have their bridges.
        CWorldXmlRecord record{&from, nullptr};
        vosk::CXmlFileSys fs(node, vosk::CXmlFileSys::MODE_WRITE);
        record.Serialize(fs);
        return node;
    }

    // Runs the same Serialize as Write; the mode of the CXmlFileSys decides the direction. The
    // factory supplies the bridges for the bodies made in the second world.
    void Read(vosk::CXmlNode* node)
    {
        CWorldXmlRecord record{&loaded, &factory};
        vosk::CXmlFileSys fs(node, vosk::CXmlFileSys::MODE_READ);
        record.Serialize(fs);
    }

    // Reads "World" text into the second world; the bodies made there.
    std::vector<b2Body*> ReadText(const std::string& text)
    {
        vosk::CXmlNode* node = Parse(text);
        // gtest's ASSERT macros return without a value, so a function that returns a vector has to
        // use EXPECT here.
        EXPECT_NE(node, nullptr);
        Read(node);
        // The document goes before the bodies are looked at, so what the tests check afterwards
        // comes from the world alone.
        vosk::CXmlNode::FreeNode(node);
        std::vector<b2Body*> bodies;
        // The world makes a ground body of its own and keeps it in the same list, so it has to be
        // filtered out.
        for (b2Body* b = loaded.GetBodyList(); b; b = b->GetNext())
            if (b != loaded.GetGroundBody())
                bodies.push_back(b);
        return bodies;
    }

    // Both worlds have the same bounds and gravity, so a difference between a body and its copy
    // comes from the XML and not from the surroundings.
    b2World world{b2AABB{b2Vec2(-50, -50), b2Vec2(50, 50)}, b2Vec2(0, 10), true};
    b2World loaded{b2AABB{b2Vec2(-50, -50), b2Vec2(50, 50)}, b2Vec2(0, 10), true};
    pindle::CPindleGraphicsBridgeFactory factory;
};

TEST_F(WorldXmlTest, BodiesReadBackKeepTheirShapesInPlaceWithTheirMaterial)
{
    // Two shapes off centre, so the centre of mass is not the origin.
    b2CircleDef circle;
    circle.radius = 0.5f;
    circle.localPosition.Set(1.0f, 0.0f);
    circle.density = 2.0f;
    circle.friction = 0.4f;
    circle.restitution = 0.3f;
    // Box2D keeps shapes that share a negative group from colliding, so the sign must survive as
    // well as the number.
    circle.groupIndex = -3;
    circle.categoryBits = 4;  // not stored
    b2BoxDef box;
    box.extents.Set(0.5f, 0.25f);
    box.localPosition.Set(-1.0f, 0.5f);
    box.localRotation = 0.3f;
    box.density = 1.0f;
    b2BodyDef def;
    def.position.Set(2.0f, -3.0f);
    def.rotation = 0.7f;
    def.linearDamping = 0.1f;
    def.angularDamping = 0.2f;
    def.AddShape(&circle);
    def.AddShape(&box);
    // Box2D takes the centre of mass from the shapes. The circle weighs 2 * pi * 0.25 = 1.571 at
    // (1, 0), the box 1 * 4 * 0.5 * 0.25 = 0.5 at (-1, 0.5), which puts the centre near (0.517,
    // 0.121) in the body's own frame.
    b2Body* drawn = world.CreateBody(&def);
    physicstest::Attach(drawn, "removeable");

    b2PolyDef triangle;
    triangle.vertexCount = 3;
    triangle.vertices[0].Set(0.0f, 0.0f);
    triangle.vertices[1].Set(2.0f, 0.0f);
    triangle.vertices[2].Set(0.0f, 1.0f);
    triangle.friction = 0.9f;
    b2BodyDef wallDef;
    wallDef.position.Set(-5.0f, 2.0f);
    // The triangle keeps the definition's density of 0, so the wall has no mass and is static.
    // This covers the case where a stored 0 must not turn into the default density.
    wallDef.AddShape(&triangle);
    b2Body* wall = world.CreateBody(&wallDef);
    physicstest::Attach(wall, "wall");

    // Neither of these is stored.
    physicstest::Attach(physicstest::MakeBox(&world, b2Vec2(3, 3), b2Vec2(1, 1)), "hidden")->SetSaved(false);
    // The box above has a bridge that is switched off for saving; this circle has no bridge at
    // all.
    physicstest::MakeCircle(&world, b2Vec2(-3, 3), 1.0f);

    vosk::CXmlNode* node = Write(world);
    ASSERT_EQ(node->GetChildCount(), 1);
    const vosk::CXmlNode* bodies = node->GetChild(0);
    EXPECT_EQ(bodies->GetName(), "Bodies");
    // The world holds five bodies at this point, counting the ground, and two of them qualify.
    ASSERT_EQ(bodies->GetChildCount(), 2) << Text(node);
    const vosk::CXmlNode* first = bodies->GetChild(0);
    EXPECT_FALSE(first->HasAttribute("id")) << "id 0 is not written";
    const char* order[] = {"Position", "Rotation", "Shapes", "Gfx"};
    ASSERT_EQ(first->GetChildCount(), 4);
    // The order matters to this file too, as Outline picks Shapes and Gfx by their index.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(first->GetChild(i)->GetName(), order[i]);
    const vosk::CXmlNode* shape = first->GetChild(2)->GetChild(0);
    const char* shapeOrder[] = {"LocalPosition", "LocalRotation", "Friction", "Restitution", "Density", "GroupIndex"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shape->GetChild(i)->GetName(), shapeOrder[i]);

    Read(node);
    // Box2D puts each new body and shape at the head of its list, so plain creation in document
    // order would reverse both. Writing the second world and comparing the outlines shows such a
    // reversal.
    vosk::CXmlNode* again = Write(loaded);
    EXPECT_EQ(Outline(again), Outline(node)) << "bodies and shapes keep their order";
    vosk::CXmlNode::FreeNode(again);
    vosk::CXmlNode::FreeNode(node);

    std::map<std::string, b2Body*> read = BodiesById(loaded);
    ASSERT_EQ(read.size(), 2u);
    ASSERT_EQ(loaded.GetBodyCount(), 3) << "two bodies and the ground";
    for (b2Body* original : {drawn, wall}) {
        const std::string id = pindle::GetPindleBridge(original)->GetId();
        SCOPED_TRACE(id);
        // For an id that was not read back, operator[] inserts a null pointer, which the next
        // check catches.
        b2Body* copy = read[id];
        ASSERT_NE(copy, nullptr);
        // The link has to hold both ways: the body leads to its bridge, and the bridge back to
        // this same body.
        EXPECT_EQ(pindle::GetPindleBridge(copy)->GetBody(), copy);
        ExpectNear(copy->GetCenterPosition(), original->GetCenterPosition(), "centre of mass");
        // Position stores the centre of mass, and the shapes are stored relative to it. The drawn
        // body had its origin at (2, -3); its copy has it near (2.318, -2.575), the old centre
        // turned by 0.7 and shifted. Code that relies on the origin sees a different point after
        // loading, though the shapes stay in place.
        ExpectNear(copy->GetOriginPosition(), original->GetCenterPosition(), "the centre became the origin");
        EXPECT_NEAR(copy->GetRotation(), original->GetRotation(), 1e-6f);
        EXPECT_NEAR(copy->m_linearDamping, original->m_linearDamping, 1e-6f);
        EXPECT_NEAR(copy->m_angularDamping, original->m_angularDamping, 1e-6f);
        // The mass is not stored but worked out again from the shapes, hence the looser tolerance.
        EXPECT_NEAR(copy->GetMass(), original->GetMass(), 1e-4f);
        EXPECT_EQ(copy->IsStatic(), original->IsStatic());

        std::vector<b2Shape*> a = Shapes(original), b = Shapes(copy);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            const b2Shape* s = a[i];
            const b2Shape* t = b[i];
            ASSERT_EQ(s->GetType(), t->GetType());
            ExpectNear(t->GetPosition(), s->GetPosition(), "shape in the world");
            // Material values are copied and not computed, so they must match exactly.
            EXPECT_EQ(t->m_friction, s->m_friction);
            EXPECT_EQ(t->m_restitution, s->m_restitution);
            EXPECT_EQ(t->m_density, s->m_density);
            EXPECT_EQ(t->m_groupIndex, s->m_groupIndex);
            // The circle was made with category 4, and its copy falls back to Box2D's default of
            // 1.
            EXPECT_EQ(t->m_categoryBits, 1);
            EXPECT_EQ(t->m_maskBits, 0xFFFF);
            if (s->GetType() == e_circleShape) {
                EXPECT_EQ(static_cast<const b2CircleShape*>(t)->m_radius, static_cast<const b2CircleShape*>(s)->m_radius);
                continue;
            }
            const auto* p = static_cast<const b2PolyShape*>(s);
            const auto* q = static_cast<const b2PolyShape*>(t);
            ASSERT_EQ(p->m_vertexCount, q->m_vertexCount);
            // The copy may split a placement differently between shape position, rotation and
            // vertices, so corners are compared in world space instead of by their local values.
            for (int32_t v = 0; v < p->m_vertexCount; ++v)
                ExpectNear(q->m_position + b2Mul(q->m_R, q->m_vertices[v]), p->m_position + b2Mul(p->m_R, p->m_vertices[v]),
                           "vertex in the world");
        }
    }
}

TEST_F(WorldXmlTest, MissingKeysTakeTheirDefaults)
{
    // The stray Joint checks that an element of another name among the bodies is passed over. The
    // ninth vertex lies beyond the eight a Box2D polygon can hold; the first eight form a regular
    // octagon.
    std::vector<b2Body*> bodies = ReadText(
        "<World><Bodies>"
        "<Body><Shapes>"
        "<Shape shape_type=\"0\"><Radius>0.5</Radius></Shape>"
        "<Shape shape_type=\"0\"><LocalRotation>1.5</LocalRotation><Density>0</Density></Shape>"
        "<Shape shape_type=\"1\"><Density>3</Density></Shape>"
        "<Shape shape_type=\"2\"><Vertices>"
        "<Vertex x=\"1\" y=\"0\"/><Vertex x=\"0.707\" y=\"0.707\"/><Vertex x=\"0\" y=\"1\"/>"
        "<Vertex x=\"-0.707\" y=\"0.707\"/><Vertex x=\"-1\" y=\"0\"/><Vertex x=\"-0.707\" y=\"-0.707\"/>"
        "<Vertex x=\"0\" y=\"-1\"/><Vertex x=\"0.707\" y=\"-0.707\"/><Vertex x=\"0.9\" y=\"-0.3\"/>"
        "</Vertices></Shape>"
        "</Shapes></Body>"
        "<Joint/>"
        "</Bodies></World>");
    ASSERT_EQ(bodies.size(), 1u);
    b2Body* body = bodies[0];
    ExpectNear(body->GetOriginPosition(), b2Vec2(0, 0), "no position");
    // Box2D keeps damping as a factor, 1 minus the definition's value, so 1.0 stands for a damping
    // of 0.
    EXPECT_EQ(body->m_linearDamping, 1.0f) << "no damping";
    std::vector<b2Shape*> shapes = Shapes(body);
    ASSERT_EQ(shapes.size(), 4u);
    ASSERT_EQ(shapes[0]->GetType(), e_circleShape);
    EXPECT_EQ(static_cast<b2CircleShape*>(shapes[0])->m_radius, 0.5f);
    // A missing density comes from the gameplay options and not from Box2D's definition, where it
    // would be 0.
    EXPECT_EQ(shapes[0]->m_density, pindle::CurrentGameplayOptions().physicsDefaultDensity) << "no Density";
    ASSERT_EQ(shapes[1]->GetType(), e_circleShape);
    EXPECT_EQ(static_cast<b2CircleShape*>(shapes[1])->m_radius, 1.0f) << "default radius";
    EXPECT_EQ(shapes[1]->m_density, 0.0f) << "density 0 stays 0";
    // A box always gets the default extents 1 x 1.
    ASSERT_EQ(shapes[2]->GetType(), e_polyShape);
    // Extents are half sizes, so vertex 0 at (1, 1) belongs to a box 2 units wide and 2 high.
    EXPECT_NEAR(static_cast<b2PolyShape*>(shapes[2])->m_vertices[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(static_cast<b2PolyShape*>(shapes[2])->m_vertices[0].y, 1.0f, 1e-6f);
    EXPECT_EQ(shapes[2]->m_density, 3.0f);
    ASSERT_EQ(shapes[3]->GetType(), e_polyShape);
    EXPECT_EQ(static_cast<b2PolyShape*>(shapes[3])->m_vertexCount, 8) << "the first 8 vertices";
    for (b2Shape* s : shapes) {
        EXPECT_EQ(s->m_categoryBits, 1);
        EXPECT_EQ(s->m_maskBits, 0xFFFF);
        EXPECT_EQ(s->m_friction, 0.2f) << "the definition's default";
    }
    ASSERT_NE(pindle::GetPindleBridge(body), nullptr) << "a bridge even without Gfx";
    EXPECT_EQ(pindle::GetPindleBridge(body)->GetId(), "");
}

TEST_F(WorldXmlTest, DamagedShapesAreLeftOutWithOneLineEach)
{
    logtest::CRecordedLog log;
    vosk::CXmlNode* node = Parse(
        "<World><Bodies><Body><Shapes>"
        "<Shape><Radius>1</Radius></Shape>"                             // no type
        "<Shape shape_type=\"7\"/>"                                     // unknown type
        "<Shape shape_type=\"2\"/>"                                     // polygon without vertices
        "<Shape shape_type=\"2\"><Vertices><Vertex x=\"1\" y=\"0\"/><Vertex x=\"0\" y=\"1\"/></Vertices></Shape>"
        "<Shape shape_type=\"0\"><Radius>2</Radius></Shape>"            // the one good circle
        "<Shape shape_type=\"0\"><Radius>3</Radius><LocalPosition y=\"1\"/></Shape>"  // x set below
        "<Shape shape_type=\"2\"><Vertices>"                            // missing coordinates read 0
        "<Vertex y=\"0\"/><Vertex x=\"1\"/><Vertex x=\"0\" y=\"1\"/></Vertices></Shape>"
        "</Shapes></Body></Bodies></World>");
    ASSERT_NE(node, nullptr);
    // A value that is not finite cannot come from text; it can from an attribute value.
    vosk::CXmlNode* shapes = node->GetChild(0)->GetChild(0)->GetChild(0);
    // Child 5 is the circle of radius 3, and its child 1 is the LocalPosition that so far has just
    // a y.
    shapes->GetChild(5)->GetChild(1)->AddAttribute("x", vosk::CAnyContainer(std::numeric_limits<float>::infinity()));
    Read(node);
    vosk::CXmlNode::FreeNode(node);

    // Of seven shapes, five go: no type, unknown type, no vertices, two vertices (a polygon needs
    // three), and the infinite position.
    EXPECT_EQ(ErrorCount(log), 5) << "one line per left-out shape";
    std::vector<b2Body*> bodies;
    for (b2Body* b = loaded.GetBodyList(); b; b = b->GetNext())
        if (b != loaded.GetGroundBody())
            bodies.push_back(b);
    ASSERT_EQ(bodies.size(), 1u);
    std::vector<b2Shape*> kept = Shapes(bodies[0]);
    ASSERT_EQ(kept.size(), 2u);
    ASSERT_EQ(kept[0]->GetType(), e_circleShape);
    EXPECT_EQ(static_cast<b2CircleShape*>(kept[0])->m_radius, 2.0f);
    ASSERT_EQ(kept[1]->GetType(), e_polyShape);
    const auto* triangle = static_cast<b2PolyShape*>(kept[1]);
    ASSERT_EQ(triangle->m_vertexCount, 3);
    // Vertices are kept relative to the centroid (1/3, 1/3).
    ExpectNear(triangle->m_vertices[0], b2Vec2(-1.0f / 3, -1.0f / 3), "(0, 0)");
    // The centroid is taken off each vertex: 1 - 1/3 = 2/3 and 0 - 1/3 = -1/3.
    ExpectNear(triangle->m_vertices[1], b2Vec2(2.0f / 3, -1.0f / 3), "(1, 0)");
}

TEST_F(WorldXmlTest, ABodyValueThatIsNotFiniteKeepsItsDefault)
{
    logtest::CRecordedLog log;
    vosk::CXmlNode* node = Parse(
        "<World><Bodies><Body><Position y=\"2\"/><Rotation>0.5</Rotation>"
        "<Shapes><Shape shape_type=\"0\"/></Shapes></Body></Bodies></World>");
    ASSERT_NE(node, nullptr);
    vosk::CXmlNode* body = node->GetChild(0)->GetChild(0);
    body->AddAttribute("linearDamping", vosk::CAnyContainer(std::numeric_limits<float>::quiet_NaN()));
    // Child 0 is Position, whose text has y alone, so the infinite x joins a valid y.
    body->GetChild(0)->AddAttribute("x", vosk::CAnyContainer(std::numeric_limits<float>::infinity()));
    Read(node);
    vosk::CXmlNode::FreeNode(node);
    // Two values are bad, yet the body gets a single line.
    EXPECT_EQ(ErrorCount(log), 1);
    std::map<std::string, b2Body*> read = BodiesById(loaded);
    ASSERT_EQ(read.size(), 1u);
    // The body has no Gfx and so no id to look up; it is the sole entry.
    b2Body* made = read.begin()->second;
    // The default applies to each coordinate by itself: x falls back to 0 while y keeps its 2.
    EXPECT_EQ(made->GetCenterPosition().x, 0.0f);
    EXPECT_EQ(made->GetCenterPosition().y, 2.0f);
    EXPECT_EQ(made->GetRotation(), 0.5f);
    EXPECT_EQ(made->m_linearDamping, 1.0f);
}

TEST_F(WorldXmlTest, BodiesWhoseMassOverflowsAreLeftOut)
{
    // Each value is finite, but the mass or its centre is not.
    const char* shapes[] = {
        "<Shape shape_type=\"0\"><Radius>1e20</Radius><Density>1</Density></Shape>",
        "<Shape shape_type=\"1\"><Density>3e38</Density></Shape>",
        "<Shape shape_type=\"0\"><LocalPosition x=\"3e37\" y=\"0\"/><Density>30</Density></Shape>",
    };
    // Float ends near 3.4e38. The first radius squared is 1e40; the box's mass is 3e38 * 4 =
    // 1.2e39; the last circle weighs a finite 94, but 94 * 3e37 = 2.8e39 overflows in the sum for
    // the centre.
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        logtest::CRecordedLog log;
        EXPECT_TRUE(ReadText(std::string("<World><Bodies><Body><Shapes>") + shape + "</Shapes></Body></Bodies></World>")
                        .empty());
        EXPECT_EQ(ErrorCount(log), 1);
        // The cases share one world, so a body left behind by one would also upset the next.
        EXPECT_EQ(loaded.GetBodyCount(), 1) << "only the ground";
    }
    // Far outside the world is no harm: the body is there, frozen.
    std::vector<b2Body*> far = ReadText(
        "<World><Bodies><Body><Position x=\"3e38\" y=\"3e38\"/><Shapes><Shape shape_type=\"0\"/></Shapes></Body>"
        "</Bodies></World>");
    ASSERT_EQ(far.size(), 1u);
    // The body's position takes no part in the mass sums, so 3e38 leaves them finite.
    EXPECT_TRUE(pindle::HasFiniteMassFrame(far[0]));
}

TEST_F(WorldXmlTest, NoBodiesElementMakesNothingAndSaysNothing)
{
    logtest::CRecordedLog log;
    // The Body sits directly under World and not in Bodies, so it is not picked up.
    EXPECT_TRUE(ReadText("<World><Body/></World>").empty());
    EXPECT_TRUE(ReadText("<World/>").empty());
    EXPECT_TRUE(log.listener.lines.empty());
}

TEST_F(WorldXmlTest, ASingleBodyRecordCarriesItsIdAndGfxOnlyWhenAsked)
{
    b2Body* body = physicstest::MakeCircle(&world, b2Vec2(1, 1), 0.5f);
    physicstest::Attach(body, "da_ball");

    vosk::CXmlNode* root = vosk::CXmlNode::CreateNewNode();
    root->SetName("Draggable");
    {
        vosk::CXmlFileSys fs(root, vosk::CXmlFileSys::MODE_WRITE);
        // The last argument is the id. 12 becomes an attribute, while the 0 of the next record
        // stands for no id.
        CBodyXmlRecord withId(body, nullptr, 12);
        withId.SerializeAs(fs, "Body");
        CBodyXmlRecord plain(body, nullptr, 0);
        plain.SetWriteGfx(false);
        plain.SerializeAs(fs, "Other");
    }
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetChild(0)->GetAttributeText(root->GetChild(0)->FindAttribute("id")), "12");
    EXPECT_EQ(root->GetChild(0)->GetChildCount(), 4);
    EXPECT_EQ(root->GetChild(1)->GetChildCount(), 3) << "no Gfx";

    vosk::CXmlFileSys fs(root, vosk::CXmlFileSys::MODE_READ);
    // Reading needs no world: the record fills a body definition and a bridge, and no body is made
    // here. "Body" is found by name beside "Other".
    CBodyXmlRecord read(nullptr, &factory, 0);
    read.SerializeAs(fs, "Body");
    EXPECT_EQ(read.GetId(), 12);
    ASSERT_NE(read.GetBridge(), nullptr);
    EXPECT_EQ(static_cast<CPindleGraphicsBridge*>(read.GetBridge())->GetId(), "da_ball");
    ASSERT_NE(read.GetBodyDef().shapes[0], nullptr);
    // The definition's shape slots fill from the front, so a null second slot means exactly one
    // shape was read.
    EXPECT_EQ(read.GetBodyDef().shapes[1], nullptr);
    EXPECT_EQ(read.GetBodyDef().position.x, 1.0f);
    vosk::CXmlNode::FreeNode(root);
    // The record deletes its definitions and the bridge it still holds.
}

}  // namespace
