// The level document: the version rule, what a load does after reading, writing and reading
// back to the same text, bad files, failed saves and the editor's undo snapshots.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "level_test_support.h"
#include "pindle_full/cbackgroundhandler.h"
#include "pindle_full/cforceobject.h"
#include "pindle_full/collectable.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/cstrokecanvas.h"
#include "pindle_full/cundoqueue.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/cwallpin.h"
#include "pindle_full/cwebapierror.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/icollisionlistener.h"
#include "pindle_full/integrityconstants.h"
#include "pindle_full/levelpng.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/utils/clevelmetadata.h"
#include "platform/png/png_codec.h"
#include "scene_test_support.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/crypt/checksum.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/xml/xml.h"

namespace {

using pindle::CPhysicsTask;
using pindle::CPindleGraphicsBridge;
using leveltest::Bodies;
using leveltest::ExpectSameWorld;
using leveltest::Shapes;
typedef vosk::math::CVector2<float> Vec2f;
typedef vosk::math::CVector2<int> Vec2i;

// One line: a text read from memory keeps its line feeds, a file's lines are trimmed.
std::string Text(const vosk::CXmlNode* node) { return scenetest::XmlText(node); }

// Writes the task to a tree and returns the tree as text. The tree is the caller's to free, so the
// text is taken out before FreeNode. Two levels compare equal here when they would be written
// alike.
std::string LevelText(CPhysicsTask& task)
{
    vosk::CXmlNode* root = task.SaveLevelToXml();
    const std::string text = Text(root);
    vosk::CXmlNode::FreeNode(root);
    return text;
}

// Parses the text and hands the tree to the task, which does not take it over: it is freed here
// after the load. A failed ASSERT in a helper returns from the helper alone, so a calling test
// goes on and sees the level as it was before.
void LoadText(CPhysicsTask& task, const std::string& text)
{
    vosk::CXmlNode* root = scenetest::ParseXml(text);
    ASSERT_NE(root, nullptr);
    task.LoadLevelFromXml(root);
    vosk::CXmlNode::FreeNode(root);
}

// Returns the first body in the world's list with this id, or null when there is none. The bridge
// of every body passed on the way is used unchecked, so the task's bodies must have one. Ids need
// not be unique: a rope's bodies share theirs.
b2Body* BodyById(CPhysicsTask& task, const std::string& id)
{
    for (b2Body* b : Bodies(task))
        if (pindle::GetPindleBridge(b)->GetId() == id)
            return b;
    return nullptr;
}

// Adds one for each recorded line that holds the part at any position; a line holding it twice
// still counts once. Lines gather until a test clears them, so a test that needs the count of one
// step clears the list just before that step.
int CountLines(const logtest::CRecordedLog& log, const std::string& part)
{
    int n = 0;
    for (const auto& line : log.listener.lines)
        n += line.first.find(part) != std::string::npos;
    return n;
}

// The common ground of the tests here: a working folder with the game's pictures, a graphics rig,
// a recorded log and up to two tasks, so that one can read what the other wrote. Members are
// destroyed last to first, so the log and the rig go while the working folder still stands.
// GoogleTest makes a new fixture per test, which starts the random sequence again at its seed.
class LevelDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recursive copy below makes its target folder but not that folder's parents, so
        // "data" has to be there first.
        std::filesystem::create_directories("data");
        std::filesystem::copy(scenetest::GameFolder() / "data/gfx", "data/gfx",
                              std::filesystem::copy_options::recursive);
        (void)vosk::Random(0, 1);
        // Fixed seeds for the engine's generator and the C library's, so that a test does not
        // depend on what ran before it in the same process.
        vosk::SetRandomSeed(11);
        std::srand(11);
        task.reset(new CPhysicsTask);
    }

    // The tasks go first, while the rig, the options and the slow drawers are still there.
    // Destroying the options at the end keeps a value set by one test, such as the ball
    // restitution of 0.45, from reaching the next.
    void TearDown() override
    {
        task.reset();
        other.reset();
        pindle::StopAllSlowDrawers();
        pindle::CGlobalOptions::Destroy();
    }

    // A drawn body of the kind: the stroke's picture and drawing, coloured, named.
    b2Body* AddDrawnBody(CPhysicsTask& into, int kind, const Vec2f& at, float angle, const Vec2f& size,
                         const std::string& id)
    {
        // A lopsided four-cornered outline around the body's own origin. A size of 3 by 2 gives
        // (-1.5, -1), (1.5, -0.7), (1.2, 1) and (-1.5, 1), so a mirrored or turned copy would not
        // match it.
        const float hx = size.x / 2, hy = size.y / 2;
        std::vector<Vec2f> outline = {Vec2f(-hx, -hy), Vec2f(hx, -hy * 0.7f), Vec2f(hx * 0.8f, hy), Vec2f(-hx, hy)};
        std::vector<Vec2f> pixels;
        for (const Vec2f& p : outline)
            pixels.push_back(Vec2f(512 + 32 * (at.x + p.x), 584 + 32 * (at.y + p.y)));
        // The stroke comes back to its first point: four corners become five points. The outline
        // given to the physics body stays open.
        pixels.push_back(pixels.front());
        // The same mapping as for the points: 32 pixels to a world unit with the world's origin at
        // pixel (512, 584). A body at (2, -3) has its centre at 512 + 64 = 576 and 584 - 96 = 488.
        // The angle is not worked into the pixels.
        const Vec2i centre(int(512 + 32 * at.x), int(584 + 32 * at.y));
        auto makeDrawing = [&]() {
            auto* stroke = new pindle::CPindleDrawingData(pixels, 40, 90, 200, 255, centre);
            stroke->brushFile = "data/gfx/pindle_brush.xml";
            auto* collection = new pindle::CPindleDrawingDataCollection;
            collection->AddDrawing(stroke);
            return collection;
        };
        // One collection serves to paint the sprite and is freed when this helper returns. The
        // bridge gets a second one built by the same lambda, so the two share no pointer.
        std::unique_ptr<pindle::CPindleDrawingDataCollection> picture(makeDrawing());
        pindle::CSpriteHandle sprite = pindle::CreateDrawing(picture.get(), 0, 1.0f);
        // Kind 2 is made from the outline alone; the other kinds go through AddBoxObject, which
        // takes the size and the outline as well.
        b2Body* body = nullptr;
        if (kind == 2)
            body = into.AddPolygonObject(at, angle, outline, kind, sprite, false, false);
        else
            body = into.AddBoxObject(at, angle, size, kind, sprite, false, false, outline);
        // Without a body there is no bridge to fill in, so the caller gets the null and has to
        // check for it.
        if (!body)
            return nullptr;
        CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(body);
        bridge->AddDrawingData(makeDrawing());
        bridge->SetColor(vosk::CColor<unsigned char>(40, 90, 200, 255));
        bridge->SetId(id);
        bridge->SetResetRecord(new pindle::CResetRecord);
        return body;
    }

    // Sixty bodies of every kind at random places, sizes and angles, and the ball.
    void AddRandomBodies(CPhysicsTask& into)
    {
        into.AddBall(b2Vec2(0.25f, -6.5f));
        into.AddCollectable(b2Vec2(-3.5f, -12.0f));
        into.AddCollectable(b2Vec2(7.0f, 1.25f));
        const std::vector<Vec2f> rope = {Vec2f(-12, -14), Vec2f(-10.5f, -14.25f), Vec2f(-9, -13.5f), Vec2f(-7.5f, -14)};
        into.AddRope(Vec2f(0.125f, 0.5f), 0, rope, nullptr, false, true, nullptr);
        for (int i = 0; i < 60; ++i) {
            // The kinds go round 0, 1, 2, which gives twenty bodies of each; "body7", for one, is
            // of kind 1.
            const int kind = i % 3;
            const Vec2f at(Uniform(-20, 20), Uniform(-30, 10));
            const Vec2f size(Uniform(0.3f, 4.0f), Uniform(0.3f, 4.0f));
            ASSERT_NE(AddDrawnBody(into, kind, at, Uniform(-3, 3), size, "body" + std::to_string(i)),
                      nullptr);
        }
    }

    // The generator gives 32-bit numbers, so the quotient runs from 0 towards 1: a draw of
    // 2147483648 is 0.5 and Uniform(0.3, 4) then returns 2.15. Rounding to float can bring the
    // largest draws up to high itself. Two calls within one argument list may run in either order,
    // so tests should compare levels with each other and not with fixed coordinates.
    float Uniform(float low, float high) { return low + (high - low) * float(random() / 4294967296.0); }

    std::mt19937 random{11};
    scenetest::CGameFiles files;  // first: the working folder
    gfxengine::CGfxRig rig;
    logtest::CRecordedLog log;
    std::unique_ptr<CPhysicsTask> task;
    std::unique_ptr<CPhysicsTask> other;
};

// Checks what was read before it checks the round trip, because two saves that both lost an
// element would still be equal. Then the level goes from the first task to a.xml, into a second
// task and on to b.xml; files and worlds must both agree.
TEST_F(LevelDocumentTest, ALevelOfEveryElementLoadsAndSavesBackTheSame)
{
    std::filesystem::copy_file(std::filesystem::path(PINDLE_TEST_DATA_DIR) / "levels/every_element.xml", "every.xml");
    ASSERT_TRUE(task->LoadLevel("every.xml"));
    EXPECT_TRUE(gfxengine::LinesOf(log, vosk::LOG_ERROR).empty());

    EXPECT_EQ(task->GetLevelMetaData().levelName, "Brimble & \"Quodd\" <3");
    EXPECT_EQ(task->GetLevelMetaData().levelDescription, "Roll the <ball> past\nthe \"gate\" & home");
    EXPECT_EQ(task->GetScriptedEvents()->GetEventRules().size(), 2u);
    EXPECT_EQ(task->GetBackground()->GetElements().size(), 2u);
    EXPECT_EQ(task->GetCollectables().size(), 3u);
    EXPECT_EQ(task->GetForceObjects().size(), 1u);
    EXPECT_EQ(task->GetConstantForces().size(), 1u) << "the pin inside the force object pushes the wedge";
    ASSERT_EQ(task->GetWallPins().size(), 2u);
    EXPECT_EQ(task->GetWallPins()[1]->GetJoints().size(), 1u) << "the other holds the wheel";
    // At least two and not an exact number, since a wall pin that holds a single body adds a user
    // pin of its own to those in the file.
    ASSERT_GE(task->GetUserPins()->GetPins().size(), 2u);
    for (pindle::CUserPin* pin : task->GetUserPins()->GetPins())
        EXPECT_TRUE(pin->IsAttached());
    ASSERT_NE(task->FindBall(), nullptr);
    for (const char* id : {"floor", "wheel", "wedge", "cannon", "gate"}) {
        b2Body* body = BodyById(*task, id);
        ASSERT_NE(body, nullptr) << id;
        const CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(body);
        EXPECT_NE(bridge->GetDrawingData(), nullptr) << id;
        EXPECT_EQ(bridge->GetSpriteColor(), vosk::CColor<unsigned char>(40, 90, 200, 255)) << id;
    }
    EXPECT_NE(pindle::GetPindleBridge(BodyById(*task, "cannon"))->GetCollisionListener(), nullptr);
    EXPECT_NE(pindle::GetPindleBridge(BodyById(*task, "gate"))->GetCollisionListener(), nullptr);
    const std::vector<b2Body*> rope = task->GetBodiesById("removeable_da_rope_1");
    // The rope's four bodies carry one id, so the lookup gives a list; the joint on the first
    // shows that the rope was tied together and not just placed.
    ASSERT_EQ(rope.size(), 4u);
    EXPECT_NE(rope[0]->GetJointList(), nullptr);

    // Load, save A, load A, save B.
    ASSERT_TRUE(task->SaveLevel("a.xml"));
    other.reset(new CPhysicsTask);
    ASSERT_TRUE(other->LoadLevel("a.xml"));
    ASSERT_TRUE(other->SaveLevel("b.xml"));
    EXPECT_EQ(logtest::ReadFile("b.xml"), logtest::ReadFile("a.xml"));
    ExpectSameWorld(*task, *other);
    EXPECT_EQ(other->GetUserPins()->GetPins().size(), task->GetUserPins()->GetPins().size());
    EXPECT_EQ(other->GetConstantForces().size(), 1u);
    // Escaping the name a second time would turn "&amp;" into "&amp;amp;", and this search would
    // then fail. Comparing the two files alone would not show how the name is spelled in them.
    EXPECT_NE(logtest::ReadFile("a.xml").find("Brimble &amp; &quot;Quodd&quot; &lt;3"), std::string::npos)
        << "escaped once";
    // The log was not cleared since the first load, so this also covers both saves and the second
    // load.
    EXPECT_TRUE(gfxengine::LinesOf(log, vosk::LOG_ERROR).empty());
}

// One text holds the current and the old form of the same things, and only the version attribute
// changes between the loads. What turns up in the task then tells which reader ran.
TEST_F(LevelDocumentTest, VersionsChooseTheReaderAsTextAndEventsAreReadInEveryVersion)
{
    // The current World holds "Bodies"; the old one holds its "Body" elements directly, so
    // each reader makes only its own body.
    const std::string stars = "<Collectable><Position x=\"1\" y=\"1\"/></Collectable>"
                              "<Collectable><Position x=\"2\" y=\"1\"/></Collectable>"
                              "<Collectable><Position x=\"3\" y=\"1\"/></Collectable>";
    // Three stars lie directly under the root and six in "Collectables", so the number read shows
    // which place was used. The x values repeat 1, 2, 3 in both places, which lets a single
    // formula check the order.
    const std::string content =
        stars + "<Collectables>" + stars + stars + "</Collectables>" +
        "<Background>data/gfx/logo_background.xml</Background>" +
        "<Events><OnEvent event=\"event_startup\"><ExecuteScript>ClearTimed()</ExecuteScript></OnEvent></Events>"
        "<World><Bodies><Body><Position x=\"1\" y=\"2\"/><Shapes><Shape shape_type=\"0\"><Radius>0.5</Radius>"
        "</Shape></Shapes><Gfx><GameSpecificData>current</GameSpecificData></Gfx></Body></Bodies>"
        "<Body shape=\"1\"><Position x=\"-1\" y=\"2\"/><Radius x=\"1\" y=\"1\"/>"
        "<GameSpecificData>old</GameSpecificData></Body></World>";
    // Version 1.1 keeps its stars under the root, the others in "Collectables"; below 1.2.1
    // "Background" is only the picture's file name.
    struct Case
    {
        const char* version;  // null: no attribute
        bool legacy;
        // Counts two messages together, each logged half this number of times: 2 stands for one of
        // each, 4 for two of each.
        int warnings;
        size_t stars;
        bool backgroundFile;
    };
    // Versions are compared as text, character by character. "1.10.0" therefore sorts before
    // "1.2.1" and "1.3.0", so it gets the old reader and the file-name background, while "1.2.9"
    // gets the old reader but not that background. A missing attribute is read as a current level.
    const Case cases[] = {{nullptr, false, 0, 6, false}, {"1.8.0", false, 0, 6, false}, {"2.0", false, 0, 6, false},
                          {"1.3.0", false, 0, 6, false}, {"1.10.0", true, 2, 6, true},   {"1.2.9", true, 2, 6, false},
                          {"1.1", true, 4, 3, true},     {"0.9", true, 2, 6, true}};
    for (const Case& c : cases) {
        const std::string label = c.version ? c.version : "(none)";
        // The task is used again for the next case, but the warnings must be counted for this load
        // alone.
        log.listener.lines.clear();
        const std::string root = c.version ? "<Level version=\"" + std::string(c.version) + "\">" : "<Level>";
        // Loading into the same task also shows that a load drops the level before it: "current"
        // from one case must be gone in the next legacy one.
        LoadText(*task, root + content + "</Level>");
        EXPECT_EQ(BodyById(*task, "current") != nullptr, !c.legacy) << label;
        EXPECT_EQ(BodyById(*task, "old") != nullptr, c.legacy) << label;
        EXPECT_EQ(CountLines(log, "The current file is in older version of the game"), c.warnings / 2) << label;
        EXPECT_EQ(CountLines(log, "This might cause some problems."), c.warnings / 2) << label;
        EXPECT_EQ(task->GetScriptedEvents()->GetEventRules().count(1), 1u) << label;
        // The sprite may be null when the background is not a picture file, so the pointer is
        // tested before the name is compared.
        const vosk::CSprite* picture = task->GetBackground()->GetFileSprite();
        EXPECT_EQ(picture && picture->GetFileName() == "data/gfx/logo_background.xml", c.backgroundFile) << label;
        const std::vector<pindle::CCollectable>& read = task->GetCollectables();
        ASSERT_EQ(read.size(), c.stars) << label;
        for (size_t i = 0; i < read.size(); ++i) {
            // Ids are given from 0 in reading order. With six stars, the one at index 4 must have
            // x = 4 % 3 + 1 = 2.
            EXPECT_EQ(read[i].id, int(i)) << label;
            EXPECT_EQ(read[i].position.x, float(i % 3 + 1)) << label;
            EXPECT_FALSE(read[i].collected) << label;
        }
        // A level handed over as a tree gets a hash of 28 characters; one loaded from a file has
        // the file's checksum of 32, so the length tells the two apart.
        EXPECT_EQ(pindle::GetCurrentLevelHash().size(), 28u) << label;
    }

    // Written always as 1.8.0, whatever was read.
    vosk::CXmlNode* written = task->SaveLevelToXml();
    // The last case loaded was version 0.9, so the attribute below cannot simply be the one that
    // was read.
    EXPECT_EQ(written->GetName(), "Level");
    EXPECT_EQ(written->GetAttributeText(written->FindAttribute("version")), "1.8.0");
    vosk::CXmlNode::FreeNode(written);
}

TEST_F(LevelDocumentTest, TheFixedOrderIsWrittenAndEveryElementIsFoundInAnyOrder)
{
    AddRandomBodies(*task);
    vosk::CXmlNode* root = task->SaveLevelToXml();
    std::vector<std::string> names;
    for (int i = 0; i < root->GetChildCount(); ++i)
        names.push_back(root->GetChild(i)->GetName());
    // The helper adds no wall pins, force objects or user pins, yet their elements are expected: a
    // section is written even when it has nothing to hold.
    EXPECT_EQ(names, (std::vector<std::string>{"MetaData", "Events", "Background", "Collectables", "WallPins",
                                                "ForceObjects", "UserPins", "World", "Ropes"}));
    vosk::CXmlNode::FreeNode(root);

    // Reversed and with strangers among them: everything is read, the strangers named once.
    log.listener.lines.clear();
    LoadText(*task,
             "<Level><World><Bodies><Body><Shapes><Shape shape_type=\"0\"><Radius>0.75</Radius></Shape></Shapes>"
             "<Gfx><GameSpecificData>da_ball</GameSpecificData></Gfx></Body></Bodies></World>"
             "<Gizmo/><UserPins><UserPin><Position x=\"3\" y=\"3\"/></UserPin></UserPins>"
             "<MetaData><LevelName>Quillet</LevelName></MetaData><Widget><Inner/></Widget></Level>");
    EXPECT_EQ(task->GetLevelMetaData().levelName, "Quillet");
    EXPECT_EQ(task->GetUserPins()->GetPins().size(), 1u);
    EXPECT_NE(task->FindBall(), nullptr);
    // Direct children of the root are what counts: Gizmo and Widget make two, and Inner, inside
    // Widget, is not counted.
    EXPECT_EQ(CountLines(log, "ignored 2 unknown level element(s), the first \"Gizmo\""), 1);
    EXPECT_EQ(CountLines(log, "RecheckBallPosition"), 0);
}

TEST_F(LevelDocumentTest, AfterReadingTheBallBouncesResetRecordsAreStoredAndPinsAndForcesAttach)
{
    // Set before the load, because the rule is applied while the level is being read.
    pindle::CGlobalOptions::Create()->gameplay->pindleBallRestitution = 0.45f;
    // The first wall pin at (4, -1) lies on the rocket and near the force object at (3, -1), so it
    // becomes a push. The second at (-4, -1) is away from it and holds "hung". The rocket asks for
    // a reset record with reset_phys_pos, while the ball and "hung" do not.
    const std::string level =
        "<Level><ForceObjects><ForceObject><ForcePosition x=\"3\" y=\"-1\"/><ForceDirection x=\"2\" y=\"0\"/>"
        "</ForceObject></ForceObjects>"
        "<WallPins><WallPin><Position x=\"4\" y=\"-1\"/><Radius>0.5</Radius></WallPin>"
        "<WallPin><Position x=\"-4\" y=\"-1\"/><Radius>0.5</Radius></WallPin></WallPins>"
        "<UserPins><UserPin removeable=\"1\"><Position x=\"0\" y=\"-8\"/></UserPin></UserPins>"
        "<World><Bodies>"
        "<Body><Position x=\"0\" y=\"-5\"/><Shapes>"
        "<Shape shape_type=\"0\"><Restitution>0</Restitution><Radius>0.75</Radius></Shape>"
        "<Shape shape_type=\"0\"><LocalPosition x=\"0.1\" y=\"0\"/><Restitution>0.2</Restitution>"
        "<Radius>0.2</Radius></Shape></Shapes>"
        "<Gfx><GameSpecificData>da_ball</GameSpecificData></Gfx></Body>"
        "<Body><Position x=\"4\" y=\"-1\"/><Rotation>0.5</Rotation><Shapes><Shape shape_type=\"2\">"
        "<Restitution>0</Restitution><Vertices><Vertex x=\"-1\" y=\"-0.5\"/><Vertex x=\"1\" y=\"-0.5\"/>"
        "<Vertex x=\"1\" y=\"0.5\"/><Vertex x=\"-1\" y=\"0.5\"/></Vertices></Shape></Shapes>"
        "<Gfx reset_phys_pos=\"1\"><GameSpecificData>rocket</GameSpecificData></Gfx></Body>"
        "<Body><Position x=\"-4\" y=\"-1\"/><Shapes><Shape shape_type=\"0\"><Radius>1</Radius></Shape></Shapes>"
        "<Gfx><GameSpecificData>hung</GameSpecificData></Gfx></Body>"
        "<Body><Position x=\"0\" y=\"-8\"/><Shapes><Shape shape_type=\"0\"><Radius>1</Radius></Shape></Shapes>"
        "<Gfx><GameSpecificData>pinned</GameSpecificData></Gfx></Body>"
        "</Bodies></World></Level>";
    LoadText(*task, level);

    b2Body* ball = task->FindBall();
    ASSERT_NE(ball, nullptr);
    const std::vector<b2Shape*> ballShapes = Shapes(ball);
    ASSERT_EQ(ballShapes.size(), 2u);
    // The ball's first shape was written with restitution 0 and takes the option's 0.45; its
    // second came with 0.2 and keeps it.
    EXPECT_EQ(ballShapes[0]->m_restitution, 0.45f);
    EXPECT_EQ(ballShapes[1]->m_restitution, 0.2f);
    b2Body* rocket = BodyById(*task, "rocket");
    ASSERT_NE(rocket, nullptr);
    EXPECT_EQ(Shapes(rocket)[0]->m_restitution, 0.0f) << "only the ball's shapes change";

    // Reset records hold the pose read; the ball is given one.
    ASSERT_NE(pindle::GetPindleBridge(rocket)->GetResetRecord(), nullptr);
    EXPECT_EQ(pindle::GetPindleBridge(rocket)->GetResetRecord()->angle, 0.5f);
    ASSERT_NE(pindle::GetPindleBridge(ball)->GetResetRecord(), nullptr);
    EXPECT_EQ(pindle::GetPindleBridge(ball)->GetResetRecord()->position.y, ball->GetCenterPosition().y);
    // This body is not the ball and its Gfx has no reset_phys_pos, so it gets no record.
    EXPECT_EQ(pindle::GetPindleBridge(BodyById(*task, "hung"))->GetResetRecord(), nullptr);

    // The pin inside the force object pushes the rocket; the other holds its body; the user
    // pin sits on its body.
    EXPECT_EQ(task->GetConstantForces().size(), 1u);
    // Pins keep the order of the file, so index 1 is the one over "hung".
    ASSERT_EQ(task->GetWallPins().size(), 2u);
    EXPECT_EQ(task->GetWallPins()[1]->GetJoints().size(), 1u);
    // The wall pin holding one body shows a user pin of its own.
    ASSERT_EQ(task->GetUserPins()->GetPins().size(), 2u);
    for (pindle::CUserPin* pin : task->GetUserPins()->GetPins())
        EXPECT_TRUE(pin->IsAttached());
    EXPECT_EQ(CountLines(log, "RecheckBallPosition"), 0);

    // The editor's loads leave all of that to the editor; the restitution rule still holds.
    other.reset(new CPhysicsTask);
    // Has to come before the load, which looks at it. With it off, the rocket still gets its
    // record, but the angle in it stays 0 instead of the 0.5 read, and neither forces, wall joints
    // nor user pins are attached.
    other->SetRebuildGraphicsOnLoad(false);
    LoadText(*other, level);
    EXPECT_EQ(Shapes(other->FindBall())[0]->m_restitution, 0.45f);
    EXPECT_EQ(pindle::GetPindleBridge(BodyById(*other, "rocket"))->GetResetRecord()->angle, 0.0f);
    EXPECT_TRUE(other->GetConstantForces().empty());
    EXPECT_TRUE(other->GetWallPins()[1]->GetJoints().empty());
    EXPECT_FALSE(other->GetUserPins()->GetPins()[0]->IsAttached());
}

// The text of the bodies as first made is not compared: reading may settle their numbers slightly
// differently. From then on nothing may drift, so the text of the loaded level must equal the text
// after one more trip.
TEST_F(LevelDocumentTest, ALevelWrittenReadAndWrittenAgainIsTheSameText)
{
    AddRandomBodies(*task);
    const std::string first = LevelText(*task);  // as the world made the bodies
    LoadText(*task, first);
    const std::string a = LevelText(*task);
    other.reset(new CPhysicsTask);
    LoadText(*other, a);
    const std::string b = LevelText(*other);
    EXPECT_EQ(a, b);
    ExpectSameWorld(*task, *other);

    // A body that moved is written where it is now.
    b2Body* moved = BodyById(*other, "body7");
    ASSERT_NE(moved, nullptr);
    // These numbers are exact in binary, so the text searched for below does not hang on how a
    // float is rounded.
    moved->SetCenterPosition(b2Vec2(1.5f, -2.25f), 0.125f);
    const std::string c = LevelText(*other);
    EXPECT_NE(c.find("<Position x=\"1.5\" y=\"-2.25\" ></Position><Rotation>0.125</Rotation>"), std::string::npos);
}

TEST_F(LevelDocumentTest, RebuildingRepaintsEveryDrawnPictureInPlace)
{
    b2Body* body = AddDrawnBody(*task, 2, Vec2f(2, -3), 0.3f, Vec2f(3, 2), "drawn");
    ASSERT_NE(body, nullptr);
    task->Update(0);
    CPindleGraphicsBridge* bridge = pindle::GetPindleBridge(body);
    // The old sprite's handle is held across the rebuild. The pointers are compared afterwards,
    // and if the old sprite were gone the new one might be given the same address.
    const pindle::CSpriteHandle kept = bridge->GetSprites().front();
    const vosk::CSprite* before = kept.Get();
    const Vec2f centre = before->GetAbsoluteCenterPoint();
    const int z = before->GetZ();
    task->RebuildGraphics();
    const vosk::CSprite* after = bridge->GetSprites().front().Get();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->GetAbsoluteCenterPoint(), centre);
    EXPECT_EQ(after->GetZ(), z);

    // The ball's picture comes from a file and stays.
    task->AddBall(b2Vec2(0, 0));
    const vosk::CSprite* ball = pindle::GetPindleBridge(task->FindBall())->GetSprites().front().Get();
    task->RebuildGraphics();
    EXPECT_EQ(pindle::GetPindleBridge(task->FindBall())->GetSprites().front().Get(), ball);
}

TEST_F(LevelDocumentTest, FilesLoadWithTheirHashAndBadFilesSayItOnce)
{
    AddRandomBodies(*task);
    ASSERT_TRUE(task->SaveLevel("level.xml"));
    const std::string saved = logtest::ReadFile("level.xml");
    // Pins the first line of the file, which the cut cases below still contain while they lack the
    // end tag.
    ASSERT_EQ(saved.rfind("<Level version=\"1.8.0\" >\n", 0), 0u) << saved.substr(0, 100);
    // Load, save A, load A, save B: A and B are the same file.
    other.reset(new CPhysicsTask);
    EXPECT_TRUE(other->LoadLevel("level.xml"));
    // For a file, the level's hash is the checksum of the file itself.
    EXPECT_EQ(pindle::GetCurrentLevelHash(), vosk::GetFileChecksum("level.xml", 32));
    EXPECT_EQ(pindle::GetCurrentLevelHash().size(), 32u);
    ASSERT_TRUE(other->SaveLevel("a.xml"));
    ASSERT_TRUE(task->LoadLevel("a.xml"));
    ASSERT_TRUE(task->SaveLevel("b.xml"));
    EXPECT_EQ(logtest::ReadFile("b.xml"), logtest::ReadFile("a.xml"));
    ExpectSameWorld(*task, *other);

    // Each case is loaded over a level that holds just a ball. If the load is refused, the ball
    // must still be there.
    struct Case
    {
        const char* name;
        std::string content;
        bool read;  // false: the level stays as it was
        const char* line;
    };
    std::string binary;
    // Gives the same bytes in each run. The factor is odd, so any 256 steps in a row give every
    // byte value once: the data holds zeros as well as "<", and is thus met as broken markup, not
    // as prose.
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 7919 + 13) % 256);
    // Text with no markup is reported as no level, and markup without its end as cut short. The
    // last case is well formed: its root's name is not held against it, and its one child is
    // counted as unknown.
    const Case cases[] = {
        {"empty", "", false, "no level in"},
        {"prose", "Vintle quorp, no markup at all.\n", false, "no level in"},
        {"cut", saved.substr(0, saved.size() / 2), false, "is cut short or not a level"},
        {"cut early", saved.substr(0, 200), false, "is cut short or not a level"},
        {"binary", binary, false, "is cut short or not a level"},
        {"stranger", "<Quodd><Blim/></Quodd>", true, "ignored 1 unknown level element(s)"},
    };
    for (const Case& c : cases) {
        testsupport::CTempHome::WriteFile("bad.xml", c.content);
        other.reset(new CPhysicsTask);
        other->AddBall(b2Vec2(0, 0));
        log.listener.lines.clear();
        EXPECT_EQ(other->LoadLevel("bad.xml"), c.read) << c.name;
        int ours = 0;
        // The ball check may add a line of its own, as after a load that leaves no ball, so its
        // lines are left out of the count.
        for (const auto& line : log.listener.lines)
            ours += line.first.find("RecheckBallPosition") == std::string::npos;
        EXPECT_EQ(ours, 1) << c.name;
        if (*c.line) {
            EXPECT_EQ(CountLines(log, c.line), 1) << c.name;
        }
        if (!c.read) {
            EXPECT_NE(other->FindBall(), nullptr) << c.name;
        }
        other->Update(0.016f);  // whatever was read can be played
    }
}

// Warning and error lines of the log other than the ball check's.
std::vector<std::string> OwnLines(const logtest::CRecordedLog& log)
{
    std::vector<std::string> lines;
    for (const auto& line : log.listener.lines)
        if (line.second >= vosk::LOG_WARNING && line.first.find("RecheckBallPosition") == std::string::npos)
            lines.push_back(line.first);
    return lines;
}

// A PNG with these text chunks and a small picture, as another program might write it.
void WritePng(const std::string& file, const std::vector<platform::png::STextChunk>& texts)
{
    platform::png::SImage image;
    image.width = 4;
    image.height = 4;
    // Four bytes a pixel for 4 by 4 pixels, 64 in all; the decoder's picture has no part in these
    // tests beyond being valid.
    image.rgba.assign(4 * 4 * 4, 200);
    image.texts = texts;
    ASSERT_EQ(platform::png::EncodeToFile(file, image, platform::png::SEncodeOptions()), platform::png::kOk);
}

std::vector<platform::png::STextChunk> LevelChunks(const std::string& text, const std::string& sum,
                                                   const std::string& version)
{
    // The level text comes first, as in the program's own pictures. The sum and the last version
    // are parameters because the tests spoil one of them at a time and leave the rest valid.
    return {{"PindleLevel", text}, {"Checksum", sum}, {"Version", "1.0.0"}, {"PindleVersion", version}};
}

// Brings one level in by three ways: the XML file, the level loader given the picture, and the PNG
// reader followed by LoadLevelFromXml. Their texts must be equal and nothing may be logged as a
// warning.
TEST_F(LevelDocumentTest, ALevelPngReadsAsTheSameLevelThroughTheLevelLoaderAndThePngReader)
{
    AddRandomBodies(*task);
    ASSERT_TRUE(task->SaveLevel("l1.xml"));
    ASSERT_TRUE(pindle::SaveLevelPng(*task, "l1.png"));
    platform::png::SImage image;
    ASSERT_EQ(platform::png::DecodeFile("l1.png", image), platform::png::kOk);
    EXPECT_EQ(image.width, 256);
    EXPECT_EQ(image.height, 192);
    ASSERT_FALSE(image.texts.empty());
    EXPECT_EQ(image.texts[0].text, logtest::ReadFile("l1.xml")) << "the level text as the XML writer writes it";

    // Bytes that look like markup after the picture's end are not the level's.
    std::string bytes = logtest::ReadFile("l1.png");
    // The tail has end tags of its own, so a loader that looked for the last one in the whole file
    // would read past the real level.
    bytes += "\n<Ghost version=\"9\" >\n<World>\n</World>\n</Level>\n";
    testsupport::CTempHome::WriteFile("tail.png", bytes);

    CPhysicsTask xml;
    ASSERT_TRUE(xml.LoadLevel("l1.xml"));
    const std::string fromXml = LevelText(xml);

    for (const char* file : {"l1.png", "tail.png"}) {
        SCOPED_TRACE(file);
        log.listener.lines.clear();
        other.reset(new CPhysicsTask);
        ASSERT_TRUE(other->LoadLevel(file));
        // The hash covers the whole file, so the picture with the tail has another hash than the
        // plain one although both hold the same level.
        EXPECT_EQ(pindle::GetCurrentLevelHash(), vosk::GetFileChecksum(file, 32));
        CPhysicsTask fromPng;
        pindle::CWebApiError error;
        vosk::CXmlNode* root = pindle::LoadLevelFromPng(fromPng, file, &error);
        ASSERT_NE(root, nullptr);
        EXPECT_FALSE(error.failed);
        fromPng.LoadLevelFromXml(root);
        vosk::CXmlNode::FreeNode(root);
        EXPECT_TRUE(OwnLines(log).empty());

        ExpectSameWorld(*other, fromPng);
        EXPECT_EQ(LevelText(*other), LevelText(fromPng));
        EXPECT_EQ(LevelText(*other), fromXml);
    }
}

// Each picture is broken in one way and goes through both readers. Each refusal must log a single
// line, and the task's level must read the same afterwards.
TEST_F(LevelDocumentTest, BadLevelPngsSayItOnceAndTheLevelStays)
{
    task->AddBall(b2Vec2(0, 0));
    ASSERT_TRUE(pindle::SaveLevelPng(*task, "good.png"));
    const std::string good = logtest::ReadFile("good.png");
    const std::string text = pindle::ReadLevelPngXml("good.png");
    ASSERT_FALSE(text.empty());
    const std::string sum = vosk::GetStringChecksum(text, 32);
    const std::string version = pindle::integrity::kBuildVersion;

    // Cut inside the level text.
    const size_t inText = good.find("</World>");
    // The level text lies uncompressed in the file, so its tags can be found among the raw bytes.
    ASSERT_NE(inText, std::string::npos);
    testsupport::CTempHome::WriteFile("truncated.png", good.substr(0, inText));
    WritePng("chunkless.png", {});
    std::string changed = text;
    // The offset 9 skips the characters version=" and lands on the first digit, making it 7.8.0.
    // The sum written beside it is still that of the unchanged text, so the two disagree.
    changed[changed.find("version=\"1.8.0\"") + 9] = '7';
    WritePng("missummed.png", LevelChunks(changed, sum, version));
    // The element name alone is as long as the limit, and the markup around it takes the text
    // over. Its sum is right, so the length is the one thing to refuse.
    const std::string huge =
        "<Level version=\"1.8.0\" >\n<" + std::string(pindle::kMaxLevelTextSize, 'q') + ">\n</Level>\n";
    WritePng("oversized.png", LevelChunks(huge, vosk::GetStringChecksum(huge, 32), version));

    struct Case
    {
        const char* file;
        const char* readerLine;  // the one line of the PNG reader
        const char* loaderLine;  // the one line of the level loader, or "" when it reads the level
    };
    const Case cases[] = {
        {"truncated.png", "Cannot read the level picture \"truncated.png\": corrupt or truncated PNG data",
         "is cut short or not a level"},
        {"chunkless.png", "error: the file holds no level", "no level in"},
        {"missummed.png", "error: checksum didn't match!", ""},
        {"oversized.png", "error: the level text is too long", "is too long; nothing was read"},
    };
    const std::string before = LevelText(*task);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        log.listener.lines.clear();
        pindle::CWebApiError error;
        EXPECT_EQ(pindle::LoadLevelFromPng(*task, c.file, &error), nullptr);
        // The record marks a level that needs a newer program; a damaged picture is told by the
        // null result and the log.
        EXPECT_FALSE(error.failed);
        const std::vector<std::string> lines = OwnLines(log);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].find(c.readerLine), 0u) << lines[0];

        // The picture with the wrong sum does load here, which would replace the level that later
        // cases compare with. It is therefore left until after the loop.
        if (!*c.loaderLine)
            continue;
        log.listener.lines.clear();
        EXPECT_FALSE(task->LoadLevel(c.file));
        EXPECT_EQ(OwnLines(log).size(), 1u);
        EXPECT_EQ(CountLines(log, c.loaderLine), 1);
        EXPECT_EQ(LevelText(*task), before);
    }
    // The level loader reads the level text as it is; only the PNG reader checks its sum.
    EXPECT_TRUE(task->LoadLevel("missummed.png"));
}

TEST_F(LevelDocumentTest, ANewerProgramsLevelPngFailsACallerWithAnErrorRecordOnly)
{
    task->AddBall(b2Vec2(0, 0));
    vosk::CXmlNode* level = task->SaveLevelToXml();
    const std::string text = vosk::XmlTreeToString(level);
    vosk::CXmlNode::FreeNode(level);
    // Sum and text agree, so the version is the one thing the reader can object to.
    WritePng("newer.png", LevelChunks(text, vosk::GetStringChecksum(text, 32), "99.00.00"));
    const std::string line = "error: The level requires newer version of the game: 99.00.00";

    pindle::CWebApiError error;
    EXPECT_EQ(pindle::LoadLevelFromPng(*task, "newer.png", &error), nullptr);
    EXPECT_TRUE(error.failed);
    EXPECT_EQ(CountLines(log, line), 1);

    // Without a record the caller still gets the level, and the same line is logged, which brings
    // the count to two.
    vosk::CXmlNode* root = pindle::LoadLevelFromPng(*task, "newer.png", nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(vosk::XmlTreeToString(root), text);
    vosk::CXmlNode::FreeNode(root);
    EXPECT_EQ(CountLines(log, line), 2);
}

// Makes both saves run out of room halfway by limiting the size of files this process may write.
// Sixty bodies give far more than the 1000 bytes allowed, so the old contents survive only if a
// save does not write over them before it has succeeded.
TEST_F(LevelDocumentTest, AFailedSaveKeepsTheOldFileAndSaysSoOnce)
{
    AddRandomBodies(*task);
    testsupport::CTempHome::WriteFile("level.xml", "<Level/>\n");
    testsupport::CTempHome::WriteFile("level.png", "old picture");
    log.listener.lines.clear();
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit sends SIGXFSZ, which by default ends the process. With the signal
    // ignored the write returns an error, which is what the save has to cope with.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers the soft limit alone; an ordinary process could not raise a lowered hard limit again.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The results are kept and checked after the limit is lifted, so that the test's own output is
    // not written under it.
    const bool written = task->SaveLevel("level.xml");
    const bool pictureWritten = pindle::SaveLevelPng(*task, "level.png");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(logtest::ReadFile("level.xml"), "<Level/>\n");
    EXPECT_FALSE(pictureWritten);
    EXPECT_EQ(logtest::ReadFile("level.png"), "old picture");
    ASSERT_EQ(log.listener.lines.size(), 2u);
    EXPECT_EQ(log.listener.lines[0].first.rfind("[ERROR] ", 0), 0u) << log.listener.lines[0].first;
    EXPECT_EQ(log.listener.lines[1].first.rfind("Cannot save \"level.png\": cannot write the file: cannot write ", 0), 0u)
        << log.listener.lines[1].first;

    log.listener.lines.clear();
    // A save does not make the missing folder; each of the two fails with one line.
    EXPECT_FALSE(task->SaveLevel("missing/level.xml"));
    EXPECT_FALSE(pindle::SaveLevelPng(*task, "missing/level.png"));
    EXPECT_EQ(log.listener.lines.size(), 2u);
}

TEST_F(LevelDocumentTest, UndoSnapshotsArePushedOnlyOntoAnEnabledQueue)
{
    AddRandomBodies(*task);
    task->UpdateUndoState();  // no queue: nothing

    pindle::CUndoQueue queue;
    // The task holds a plain pointer to a queue that lives on this function's stack, while the
    // task itself lasts until TearDown. The pointer must be cleared before the test returns.
    task->undoQueue = &queue;
    queue.SetEnabled(false);
    task->UpdateUndoState();
    EXPECT_TRUE(queue.GetCurrentState().IsNull());

    queue.SetEnabled(true);
    log.listener.lines.clear();
    task->UpdateUndoState();
    ASSERT_FALSE(queue.GetCurrentState().IsNull());
    EXPECT_EQ(Text(queue.GetCurrentState().Get()), LevelText(*task));
    EXPECT_EQ(CountLines(log, "Profiler UpdateUndoState(): "), 1);
    EXPECT_EQ(CountLines(log, "ERROR PROFILER TAKES WAY TOO LONG"), 0);
    // The same level again is no step of the history.
    task->UpdateUndoState();
    // The first snapshot became the current state with nothing before it, and an equal one is
    // dropped, so the undo list is still empty.
    EXPECT_EQ(queue.GetUndoList().size(), 0u);

    // Editing entries snapshot what they changed, and nothing when they changed nothing.
    task->AddCollectable(b2Vec2(30, -30));
    // A different snapshot moves the current state onto the undo list: adding the star makes it 1,
    // erasing it makes it 2.
    EXPECT_EQ(queue.GetUndoList().size(), 1u);
    EXPECT_NE(Text(queue.GetCurrentState().Get()).find("<Position x=\"30\" y=\"-30\" >"), std::string::npos);
    EXPECT_FALSE(task->EraseAnythingAt(b2Vec2(30, 30)));
    EXPECT_EQ(queue.GetUndoList().size(), 1u);
    // The random bodies lie between -20 and 20 in x and are at most about 4 wide, so the star at x
    // = 30 is what gets erased here.
    EXPECT_TRUE(task->EraseAnythingAt(b2Vec2(30, -30)));
    EXPECT_EQ(queue.GetUndoList().size(), 2u);
    EXPECT_EQ(Text(queue.GetCurrentState().Get()).find("<Position x=\"30\" y=\"-30\" >"), std::string::npos);
    task->undoQueue = nullptr;
}

}  // namespace
