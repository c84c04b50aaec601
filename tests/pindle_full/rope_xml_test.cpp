// Ropes in the level XML: the "Ropes" element written and read back, its empty entries, the
// legacy "RopeBody" form, rope records whose bodies cannot be made, and the rope counter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "physics_test_support.h"
#include "pindle_full/cphysicsserializer.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cropes.h"
#include "pindle_full/cwallpin.h"
#include "rope_test_support.h"
#include "scene_test_support.h"
#include "vosk/utils/xml_test_support.h"
#include "vosk/physics/dynamics/joints/b2joint.h"
#include "vosk/utils/xml/xml.h"

namespace {

using pindle::GetPindleBridge;
using ropetest::RopeTest;
using Vec2f = vosk::math::CVector2<float>;

// The "Ropes" element of the task.
xmltest::CTree WriteRopes(pindle::CPhysicsTask& task)
{
    xmltest::CTree root(vosk::CXmlNode::CreateNewNode());
    root->SetName("Ropes");
    vosk::CXmlFileSys fs(root.get(), vosk::CXmlFileSys::MODE_WRITE);
    task.SerializeRopes(fs);
    return root;
}

void ReadRopes(pindle::CPhysicsTask& task, vosk::CXmlNode* node)
{
    vosk::CXmlFileSys fs(node, vosk::CXmlFileSys::MODE_READ);
    task.SerializeRopes(fs);
}

std::vector<vosk::CXmlNode*> Children(vosk::CXmlNode* node, const std::string& name)
{
    std::vector<vosk::CXmlNode*> found;
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (node->GetChild(static_cast<unsigned int>(i))->GetName() == name)
            found.push_back(node->GetChild(static_cast<unsigned int>(i)));
    return found;
}

std::set<std::string> RopeIds(b2World* world)
{
    std::set<std::string> ids;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
        if (pindle::IsRopeBody(body))
            ids.insert(GetPindleBridge(body)->GetId());
    return ids;
}

TEST_F(RopeTest, TwoRopesAndFiveOtherBodiesWriteSevenEntries)
{
    AddRope({{0, 0}, {3.2f, 0}}, false);
    AddRope({{0, 4}, {2.2f, 4}}, true);
    for (int i = 0; i < 4; ++i)
        physicstest::Attach(physicstest::MakeBox(World(), b2Vec2(-5.0f - 2 * i, 0), b2Vec2(0.5f, 0.5f)),
                            "removeable");
    int others = 0;
    for (b2Body* body = World()->GetBodyList(); body; body = body->GetNext())
        others += !pindle::IsRopeBody(body);
    ASSERT_EQ(5, others) << "four boxes and the ground body";

    xmltest::CTree ropes = WriteRopes(*task);
    const std::vector<vosk::CXmlNode*> entries = Children(ropes.get(), "RopeBodies");
    ASSERT_EQ(7u, entries.size());
    int withBodies = 0;
    for (vosk::CXmlNode* entry : entries) {
        const size_t bodies = Children(entry, "RBody").size();
        std::string id;
        entry->ReadAttribute("game_specific", id);
        if (bodies) {
            ++withBodies;
            EXPECT_EQ(id.find("da_rope_") == 0 ? 3u : 2u, bodies) << id;
        } else {
            EXPECT_EQ("", id);
        }
    }
    EXPECT_EQ(2, withBodies);
}

TEST_F(RopeTest, RopesReadBackJoinedNamedAndAboveTheCounter)
{
    pindle::CPindleDrawingData drawing({}, 30, 60, 90, 255, vosk::math::CVector2<int>(0, 0));
    std::vector<b2Body*> written;
    task->AddRope(Vec2f(0, 0), 0.0f, {{0, 0}, {3.2f, 0}}, &written, false, true, &drawing);
    ASSERT_EQ(3u, written.size());
    // A rope number far above the counter, as in a level saved by another run.
    const std::string fileId = "removeable_da_rope_" + std::to_string(task->GetRopeIds().GetCounter() + 500);
    std::vector<b2Vec2> positions;
    for (b2Body* body : written) {
        positions.push_back(body->GetCenterPosition());
        GetPindleBridge(body)->SetId(fileId);
    }
    xmltest::CTree ropes = WriteRopes(*task);

    task->ClearLevel();
    ReadRopes(*task, ropes.get());
    const std::vector<b2Body*> read = task->GetBodiesById(fileId);
    ASSERT_EQ(3u, read.size());
    const std::vector<b2Body*> chain = pindle::CollectRopeChain(pindle::FindRopeStart(read[0]));
    ASSERT_EQ(3u, chain.size());
    for (size_t i = 0; i < chain.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(positions[i].x, chain[i]->GetCenterPosition().x, 1e-3f);
        EXPECT_NEAR(positions[i].y, chain[i]->GetCenterPosition().y, 1e-3f);
        EXPECT_EQ(-3, chain[i]->GetShapeList()->m_groupIndex);
        EXPECT_EQ(30, GetPindleBridge(chain[i])->GetSpriteColor().r);
        EXPECT_EQ(pindle::CPindleGraphicsBridge::kKindRopeSegment, GetPindleBridge(chain[i])->GetDrawingKind());
    }
    EXPECT_EQ(4, World()->GetJointCount());

    // A rope drawn after the load takes a number above the one read.
    const std::vector<b2Body*> next = AddRope({{0, 6}, {2.5f, 6}}, false);
    ASSERT_FALSE(next.empty());
    EXPECT_GT(pindle::GetRopeNumber(GetPindleBridge(next[0])->GetId()), pindle::GetRopeNumber(fileId));
}

// Rope ids belong to their world: the same ropes built in a new world (the level cleared, or
// another physics task) are saved with the same ids, whatever was built in the process before.
TEST_F(RopeTest, EveryNewWorldNumbersItsRopesAfresh)
{
    const auto build = [](pindle::CPhysicsTask& on) {
        std::vector<b2Body*> bodies;
        on.AddRope(Vec2f(0, 0), 0.0f, {{0, 0}, {3.2f, 0}}, &bodies, false, true, nullptr);
        on.AddRope(Vec2f(0, 0), 0.0f, {{0, 6}, {2.5f, 6}}, &bodies, false, false, nullptr);
        EXPECT_EQ(2, on.GetRopeIds().GetCounter());
        return RopeIds(on.GetWorld());
    };
    const std::set<std::string> first = build(*task);
    EXPECT_EQ((std::set<std::string>{"removeable_da_rope_1", "da_rope_2"}), first);
    task->ClearLevel();
    EXPECT_EQ(0, task->GetRopeIds().GetCounter());
    EXPECT_EQ(first, build(*task));
    {
        pindle::CPhysicsTask other;
        EXPECT_EQ(first, build(other));
    }

    // Read back into a new world, the ropes keep their ids and the next rope takes a new one.
    xmltest::CTree ropes = WriteRopes(*task);
    task->ClearLevel();
    ReadRopes(*task, ropes.get());
    EXPECT_EQ(first, RopeIds(World()));
    const std::vector<b2Body*> next = AddRope({{0, 12}, {2.5f, 12}}, false);
    ASSERT_FALSE(next.empty());
    EXPECT_EQ("da_rope_3", GetPindleBridge(next[0])->GetId());
}

TEST_F(RopeTest, LegacyRopeDataMakesTheRopeAnewAndBadEntriesLeaveNothing)
{
    xmltest::CTree ropes = xmltest::ParseText(
        "<Ropes>"
        "<RopeBody game_specific='da_rope_61'><Color r='9' g='8' b='7' a='255'/>"
        "<RopeData><DrawData>0,0;2,0;4,0;</DrawData></RopeData></RopeBody>"
        "<RopeBodies game_specific='da_rope_62'><Color r='1'/>"
        "<RBody><Position x='0' y='0'/></RBody></RopeBodies>"
        "<RopeBodies/>"
        "<Other/>"
        "</Ropes>");
    const int bodies = World()->GetBodyCount();
    ReadRopes(*task, ropes.get());
    EXPECT_EQ((std::set<std::string>{"da_rope_61"}), RopeIds(World()));
    const std::vector<b2Body*> legacy = task->GetBodiesById("da_rope_61");
    EXPECT_EQ(4u, legacy.size());
    EXPECT_EQ(9, GetPindleBridge(legacy[0])->GetSpriteColor().r);
    World()->CleanBodyList();
    EXPECT_EQ(bodies + 4, World()->GetBodyCount()) << "the shapeless body of the bad rope is gone";
    EXPECT_GE(task->GetRopeIds().GetCounter(), 61);
}

// A segment that cannot be built (its box lost two vertices) leaves out the whole rope: the
// segments already made must be gone from the world before the wall pins attach, or the pins
// join them, the next step frees those joints and the next level change touches them.
TEST_F(RopeTest, ARopeWithASegmentThatCannotBeMadeLeavesNoBodyBehind)
{
    std::filesystem::copy(ropetest::GameFolder() / "data/gfx", "data/gfx",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
    std::stringstream shipped;
    shipped << std::ifstream(std::filesystem::path(PINDLE_TEST_DATA_DIR) / "levels/sagging_rope.xml").rdbuf();
    std::string level = shipped.str();
    // The third segment of the first rope keeps two of its four vertices.
    size_t at = level.find("<RopeBodies");
    for (int i = 0; i < 3; ++i)
        at = level.find("<RBody", at + 1);
    at = level.find("<Vertex ", at);
    ASSERT_NE(std::string::npos, at);
    const size_t line = level.rfind('\n', at) + 1;
    for (int i = 0; i < 2; ++i)
        level.erase(line, level.find('\n', line) + 1 - line);
    ASSERT_EQ(level.compare(line, 18, "              <Ver"), 0) << "two of four vertex lines left";
    std::ofstream("broken_rope.xml") << level;

    ASSERT_TRUE(task->LoadLevel("broken_rope.xml"));
    EXPECT_EQ(1, CountLines("could not be made, the rope is left out"));
    EXPECT_EQ(0u, task->GetBodiesById("da_rope_1").size());
    for (pindle::CWallPin* pin : task->GetWallPins())
        for (b2Joint* joint : pin->GetJoints()) {
            EXPECT_TRUE(physicstest::InBodyList(World(), joint->GetBody1()));
            EXPECT_TRUE(physicstest::InBodyList(World(), joint->GetBody2()));
        }
    task->Update(0.017f);
    task->ClearLevel();
    ASSERT_TRUE(task->LoadLevel("broken_rope.xml"));
    task->Update(0.017f);
}

// A body of the world's element that carries a rope's id is written there alone: written as a
// rope too, each save and load would add another copy of it.
TEST_F(RopeTest, AWorldBodyWithARopeIdIsWrittenOnce)
{
    xmltest::CTree level = xmltest::ParseText(
        "<Level version='1.8.0'><World><Bodies><Body><Position x='1' y='2'/><Shapes><Shape shape_type='0'>"
        "<Radius>0.5</Radius></Shape></Shapes><Gfx shape='1' type='file'><GameSpecificData>da_rope_1"
        "</GameSpecificData></Gfx></Body></Bodies></World><Ropes/></Level>");
    task->LoadLevelFromXml(level.get());
    ASSERT_EQ(1u, task->GetBodiesById("da_rope_1").size());
    xmltest::CTree first(task->SaveLevelToXml());
    task->LoadLevelFromXml(first.get());
    EXPECT_EQ(1u, task->GetBodiesById("da_rope_1").size());
    xmltest::CTree second(task->SaveLevelToXml());
    EXPECT_EQ(scenetest::XmlText(first.get()), scenetest::XmlText(second.get()));
}

// A level of two ropes saves back the same: its ropes come back in the order they were read
// (the world keeps its newest body first), each with its own segments, and a second save
// equals the first.
TEST_F(RopeTest, ALevelOfTwoRopesSavesBackTheSameWithItsRopesInOrder)
{
    const std::string segment = "<RBody><Position x='%X' y='%Y'/><Shapes><Shape shape_type='1'><Density>1</Density>"
                                "<Vertices><Vertex x='-0.5' y='-0.2'/><Vertex x='0.5' y='-0.2'/>"
                                "<Vertex x='0.5' y='0.2'/><Vertex x='-0.5' y='0.2'/></Vertices></Shape></Shapes>"
                                "<Gfx shape='4' type='file'><GameSpecificData>%ID</GameSpecificData></Gfx></RBody>";
    auto rope = [&segment](const std::string& id, float y, int segments) {
        std::string text = "<RopeBodies game_specific='" + id + "'><Color r='1'/>";
        for (int i = 0; i < segments; ++i) {
            std::string body = segment;
            body.replace(body.find("%X"), 2, std::to_string(i));
            body.replace(body.find("%Y"), 2, std::to_string(y));
            body.replace(body.find("%ID"), 3, id);
            text += body;
        }
        return text + "</RopeBodies>";
    };
    xmltest::CTree level = xmltest::ParseText(
        "<Level version='1.8.0'><World><Bodies><Body><Position x='-6' y='0'/><Shapes><Shape shape_type='0'>"
        "<Radius>0.5</Radius></Shape></Shapes></Body></Bodies></World><Ropes>" +
        rope("da_rope_3", 0, 2) + rope("da_rope_1", 4, 3) + "</Ropes></Level>");
    task->LoadLevelFromXml(level.get());
    ASSERT_EQ(2u, task->GetBodiesById("da_rope_3").size());
    ASSERT_EQ(3u, task->GetBodiesById("da_rope_1").size());

    xmltest::CTree first(task->SaveLevelToXml());
    std::vector<vosk::CXmlNode*> ropeElements;
    for (int i = 0; i < first->GetChildCount(); ++i)
        if (first->GetChild(static_cast<unsigned int>(i))->GetName() == "Ropes")
            ropeElements.push_back(first->GetChild(static_cast<unsigned int>(i)));
    ASSERT_EQ(1u, ropeElements.size());
    std::vector<std::pair<std::string, size_t>> ropes;
    for (vosk::CXmlNode* entry : Children(ropeElements[0], "RopeBodies")) {
        std::string id;
        entry->ReadAttribute("game_specific", id);
        if (!id.empty())
            ropes.emplace_back(id, Children(entry, "RBody").size());
    }
    EXPECT_EQ((std::vector<std::pair<std::string, size_t>>{{"da_rope_3", 2u}, {"da_rope_1", 3u}}), ropes);

    task->LoadLevelFromXml(first.get());
    xmltest::CTree second(task->SaveLevelToXml());
    EXPECT_EQ(scenetest::XmlText(first.get()), scenetest::XmlText(second.get()));
}

// A level with a rope in its scenery (kept under tests/data: no shipped level has one now) with
// the closing tag of one rope segment's friction mangled in ways
// the XML reader still takes (the segment's later elements then hang elsewhere in the tree):
// each loads or is refused, and a loaded one's save, written to a file and loaded again,
// saves the same.
TEST_F(RopeTest, AMangledFrictionTagInARopeSegmentSavesAndLoadsToTheSameSave)
{
    std::filesystem::copy(ropetest::GameFolder() / "data/gfx", "data/gfx",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
    std::stringstream shipped;
    shipped << std::ifstream(std::filesystem::path(PINDLE_TEST_DATA_DIR) / "levels/sagging_rope.xml").rdbuf();
    const std::string level = shipped.str();
    const size_t at = level.find("</Friction>", level.find("<RBody", level.find("<RopeBodies")));
    ASSERT_NE(std::string::npos, at);
    int loaded = 0;
    for (const char* mangled : {"<Friction>", "</Friction", "x/Friction>", "<!--Friction>", "</Friction x=\"1\">"}) {
        SCOPED_TRACE(mangled);
        std::ofstream("mangled.xml") << level.substr(0, at) << mangled << level.substr(at + 11);
        if (!task->LoadLevel("mangled.xml"))
            continue;  // refused whole (the nesting left no level); nothing to save
        ++loaded;
        xmltest::CTree first(task->SaveLevelToXml());
        ASSERT_TRUE(vosk::XmlWriteFile(first.get(), "saved.xml"));
        ASSERT_TRUE(task->LoadLevel("saved.xml"));
        xmltest::CTree second(task->SaveLevelToXml());
        EXPECT_EQ(scenetest::XmlText(first.get()), scenetest::XmlText(second.get()));
        task->Update(0.017f);
        task->ClearLevel();
    }
    EXPECT_GE(loaded, 2);
}

}  // namespace

// A rope whose id lacks "da_rope" is read as a rope and written back as one, bodies and all;
// a rope with a body whose mass is not finite is left out whole.
TEST_F(RopeTest, EveryRopeReadIsWrittenBackAsARopeAndBadMassesLeaveItOut)
{
    const std::string body = "<RBody><Position x='0' y='0'/><Shapes><Shape shape_type='1'><Density>1</Density>"
                             "</Shape></Shapes></RBody>";
    const std::string heavy = "<RBody><Position x='1' y='0'/><Shapes><Shape shape_type='1'><Density>3e38</Density>"
                              "</Shape></Shapes></RBody>";
    xmltest::CTree ropes = xmltest::ParseText("<Ropes>"
                                              "<RopeBodies game_specific='bridge'><Color r='1'/>" +
                                              body + body +
                                              "</RopeBodies>"
                                              "<RopeBodies game_specific='da_rope_70'><Color r='1'/>" +
                                              body + heavy +
                                              "</RopeBodies>"
                                              "<RopeBody game_specific=''><Color r='9' g='8' b='7' a='255'/>"
                                              "<RopeData><DrawData>0,4;2,4;4,4;</DrawData></RopeData></RopeBody>"
                                              "</Ropes>");
    const int bodies = World()->GetBodyCount();
    ReadRopes(*task, ropes.get());
    World()->CleanBodyList();
    const std::set<std::string> ids = RopeIds(World());
    ASSERT_EQ(2u, ids.size());
    std::string bridge, unnamed;
    for (const std::string& id : ids)
        (id.rfind("bridge_da_rope_", 0) == 0 ? bridge : unnamed) = id;
    EXPECT_GT(pindle::GetRopeNumber(bridge), 0) << bridge;
    EXPECT_EQ(0u, unnamed.rfind("da_rope_", 0)) << unnamed;
    EXPECT_EQ(2u, task->GetBodiesById(bridge).size());
    EXPECT_EQ(bodies + 2 + 4, World()->GetBodyCount()) << "nothing of the heavy rope is left";
    for (b2Body* b = World()->GetBodyList(); b; b = b->GetNext())
        EXPECT_TRUE(pindle::HasFiniteMassFrame(b));

    xmltest::CTree written = WriteRopes(*task);
    std::map<std::string, size_t> segments;
    for (vosk::CXmlNode* entry : Children(written.get(), "RopeBodies")) {
        std::string id;
        entry->ReadAttribute("game_specific", id);
        if (!id.empty())
            segments[id] = Children(entry, "RBody").size();
    }
    EXPECT_EQ((std::map<std::string, size_t>{{bridge, 2u}, {unnamed, 4u}}), segments);
}
