// Force objects: the arrow files by length, the arrow only in editor mode, stretching and
// turning, the hit area's edges, and the XML with its bad values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pindle_full/ccamera.h"
#include "pindle_full/cforceobject.h"
#include "pindle_full/cphysicstask.h"
#include "scene_test_support.h"
#include "vosk/physics/common/b2settings.h"
#include "vosk/gfx/sprite.h"
#include "vosk/utils/xml/xml.h"

namespace {

using pindle::CForceObject;
typedef CForceObject::Vec2f Vec2f;

class ForceObjectTest : public ::testing::Test
{
protected:
    // CForceObject is built without a task, so the editor mode reaches it through state they
    // share. Setting play mode at both ends of a test keeps a case that switched it on from
    // deciding what the next one loads.
    void SetUp() override { task.SetEditorMode(false); }
    void TearDown() override
    {
        task.SetEditorMode(false);
        // The camera is a singleton and outlives the fixture, so it is dropped here and no test
        // inherits it from an earlier one.
        pindle::CCamera::Delete();
    }

    // Gives an empty name when there is no sprite, so a comparison fails with a readable text
    // instead of following a null pointer.
    static std::string ArrowFile(const CForceObject& force)
    {
        return force.GetArrowSprite() ? force.GetArrowSprite()->GetFileName() : std::string();
    }

    pindle::CPhysicsTask task;  // owns the editor flag
};

TEST_F(ForceObjectTest, TheArrowFileFollowsThePixelLength)
{
    struct SCase
    {
        float length;
        const char* file;
    };
    // a = 40 x length - 10 against the limits 117, 137, 159, 178, 200, 217, 236, 252, 270.
    const SCase cases[] = {
        {0.0f, "data/gfx/forcearrow_01.xml"},    {3.15f, "data/gfx/forcearrow_01.xml"},
        {3.175f, "data/gfx/forcearrow_02.xml"},  {3.675f, "data/gfx/forcearrow_03.xml"},
        {4.225f, "data/gfx/forcearrow_04.xml"},  {5.0f, "data/gfx/forcearrow_05.xml"},
        {5.25f, "data/gfx/forcearrow_06.xml"},   {5.675f, "data/gfx/forcearrow_07.xml"},
        {6.15f, "data/gfx/forcearrow_08.xml"},   {6.55f, "data/gfx/forcearrow_09.xml"},
        {7.0f, "data/gfx/forcearrow_10.xml"},    {100.0f, "data/gfx/forcearrow_10.xml"},
    };
    // A limit itself belongs to the next file: 3.15 gives 116, below 117, so file 01, while 3.175
    // gives exactly 117 and file 02. Past the last limit the number stays at 10, as 100.0 shows.
    for (const SCase& c : cases)
        EXPECT_EQ(CForceObject::GetArrowFile(c.length), c.file) << c.length;
}

TEST_F(ForceObjectTest, InEditorModeTheArrowStartsPlainAndIsNumberedWhenStretched)
{
    scenetest::CGameFiles files;
    CForceObject play;
    EXPECT_EQ(play.GetArrowSprite(), nullptr) << "no picture in play";
    // Without a sprite the call returns with the direction untouched; had it stretched, the length
    // would be 126 / 40 = 3.15 instead of 5.
    play.SetArrowLength(126.0f);
    EXPECT_EQ(play.GetDirection(), Vec2f(0, -5)) << "stretching needs the arrow";

    task.SetEditorMode(true);
    CForceObject editor;
    EXPECT_EQ(editor.GetDirection(), Vec2f(0, -5));
    // A new object shows the unnumbered file although its length of 5 would call for file 05; the
    // number comes with the first stretch.
    EXPECT_EQ(ArrowFile(editor), "data/gfx/forcearrow.xml");
    EXPECT_EQ(CForceObject::GetArrowFile(editor.GetDirection().Length()), "data/gfx/forcearrow_05.xml");

    struct SCase
    {
        float pixels;
        const char* file;
    };
    // The same object is stretched in turn, so each row starts from the length the row before
    // left. 126 pixels are 3.15 units and 116 against the limit 117, hence file 01; 127 pixels
    // reach 117 and file 02.
    for (const SCase& c : {SCase{126.0f, "data/gfx/forcearrow_01.xml"}, SCase{127.0f, "data/gfx/forcearrow_02.xml"},
                           SCase{280.0f, "data/gfx/forcearrow_10.xml"}, SCase{900.0f, "data/gfx/forcearrow_10.xml"}}) {
        editor.SetArrowLength(c.pixels);
        EXPECT_FLOAT_EQ(editor.GetDirection().Length(), c.pixels / 40.0f);
        EXPECT_EQ(editor.GetDirection().x, 0.0f) << "the direction keeps its way";
        EXPECT_LT(editor.GetDirection().y, 0.0f);
        EXPECT_EQ(ArrowFile(editor), c.file) << c.pixels;
        EXPECT_EQ(editor.GetCurrentArrowFile(), c.file);
    }

    // The arrow turns along the direction with its centre on the position's pixel.
    editor.SetPosition(Vec2f(2, 1));
    EXPECT_FLOAT_EQ(editor.GetArrowSprite()->GetAngleInRadians(), std::atan2(-1.0f, 0.0f));
    // Positions and directions use different scales. The position takes 32 pixels a unit from
    // (512, 584): 2 x 32 + 512 = 576 and 1 x 32 + 584 = 616. The direction takes 40, so the 22.5
    // units left by the last stretch put the tip 900 pixels higher.
    EXPECT_EQ(editor.GetPixelPosition(), vosk::math::CVector2<int>(576, 616));
    EXPECT_EQ(editor.GetPixelTip(), Vec2f(576, 616 - 900));
}

TEST_F(ForceObjectTest, TheAreaRunsAlongTheDirectionWithLowerEdgesInside)
{
    CForceObject force;
    force.SetPosition(Vec2f(2, 3));
    force.SetDirectionVector(Vec2f(4, 0));
    struct SCase
    {
        Vec2f point;
        bool hit;
    };
    // The area is as long as the direction and one unit wide, half to each side: x from 2 up to
    // but not including 6, y from 2.5 up to but not including 3.5.
    const SCase along[] = {
        {{2, 3}, true},      {{5.99f, 3}, true},  {{6, 3}, false},   {{1.99f, 3}, false},
        {{4, 2.5f}, true},   {{4, 3.5f}, false},  {{4, 3.49f}, true}, {{4, 2.49f}, false},
    };
    for (const SCase& c : along)
        EXPECT_EQ(force.HitTest(c.point), c.hit) << c.point.x << ", " << c.point.y;

    // Turned: the direction (0, -5) points up the screen; across it is the x axis.
    force.SetDirectionVector(Vec2f(0, -5));
    // The area now runs from y = 3 at the base to y = -2 at the tip. A point 0.4 to the side is
    // inside, one 0.6 to either side is not.
    EXPECT_TRUE(force.HitTest(Vec2f(2, 0)));
    EXPECT_TRUE(force.HitTest(Vec2f(2.4f, 2.9f)));
    EXPECT_FALSE(force.HitTest(Vec2f(2, 3.1f)));
    EXPECT_FALSE(force.HitTest(Vec2f(2, -2.1f)));
    EXPECT_FALSE(force.HitTest(Vec2f(2.6f, 1)));
    EXPECT_FALSE(force.HitTest(Vec2f(1.4f, 1)));

    // A zero direction has no area.
    force.SetDirectionVector(Vec2f(0, 0));
    // This is the base point, which the first row above hits while the direction has a length.
    EXPECT_FALSE(force.HitTest(Vec2f(2, 3)));
}

TEST_F(ForceObjectTest, TurningByPiAboutItsPositionReversesTheDirection)
{
    CForceObject force;
    force.SetPosition(Vec2f(1, 1));
    force.SetDirectionVector(Vec2f(3, 4));
    force.RotateAround(b2_pi, Vec2f(1, 1));
    EXPECT_NEAR(force.GetPosition().x, 1.0f, 1e-6f);
    EXPECT_NEAR(force.GetPosition().y, 1.0f, 1e-6f);
    EXPECT_NEAR(force.GetDirection().x, -3.0f, 1e-5f);
    EXPECT_NEAR(force.GetDirection().y, -4.0f, 1e-5f);
    EXPECT_NEAR(force.GetDirection().Length(), 5.0f, 1e-5f);

    // About another centre the base moves too.
    force.RotateAround(0.5f * b2_pi, Vec2f(0, 0));
    // A quarter turn about the origin takes (x, y) to (-y, x): the base goes from (1, 1) to (-1,
    // 1) and the direction from (-3, -4) to (4, -3).
    EXPECT_NEAR(force.GetPosition().x, -1.0f, 1e-5f);
    EXPECT_NEAR(force.GetPosition().y, 1.0f, 1e-5f);
    EXPECT_NEAR(force.GetDirection().x, 4.0f, 1e-4f);
    EXPECT_NEAR(force.GetDirection().y, -3.0f, 1e-4f);
    EXPECT_EQ(force.GetScaledForce(), force.GetDirection() * 40.0f);
}

TEST_F(ForceObjectTest, XmlKeepsFieldsThatAreMissingOrNotFinite)
{
    CForceObject force;
    force.SetPosition(Vec2f(1.5f, -2));
    force.SetDirectionVector(Vec2f(0.25f, 3));
    vosk::CXmlNode* written = vosk::XmlConvertFrom(force, "ForceObject");
    EXPECT_EQ(scenetest::XmlText(written),
              "<ForceObject><ForcePosition x=\"1.5\" y=\"-2\" ></ForcePosition><ForceDirection x=\"0.25\" y=\"3\" "
              "></ForceDirection></ForceObject>");
    CForceObject back;
    vosk::XmlConvertTo(written, back);
    vosk::CXmlNode::FreeNode(written);
    EXPECT_EQ(back.GetPosition(), Vec2f(1.5f, -2));
    EXPECT_EQ(back.GetDirection(), Vec2f(0.25f, 3));

    struct SCase
    {
        const char* xml;
        Vec2f position;
        Vec2f direction;
    };
    // Each coordinate is kept or replaced by itself: in the second row x is not a number and stays
    // 7 while y becomes 1. A direction that is not read stays at the (0, -5) of a new object.
    const SCase cases[] = {
        {"<ForceObject><ForceDirection x=\"1\" y=\"2\"/></ForceObject>", {7, 8}, {1, 2}},
        {"<ForceObject><ForcePosition x=\"nan\" y=\"1\"/><ForceDirection x=\"inf\" y=\"-nan\"/></ForceObject>",
         {7, 1},
         {0, -5}},
        {"<ForceObject><ForcePosition x=\"3\"/></ForceObject>", {3, 8}, {0, -5}},
        {"<ForceObject/>", {7, 8}, {0, -5}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.xml);
        CForceObject read;
        // 7 and 8 occur in none of the texts, so finding them afterwards means the field was kept.
        read.SetPosition(Vec2f(7, 8));
        vosk::CXmlNode* root = scenetest::ParseXml(c.xml);
        ASSERT_NE(root, nullptr);
        vosk::XmlConvertTo(root, read);
        vosk::CXmlNode::FreeNode(root);
        EXPECT_EQ(read.GetPosition(), c.position);
        EXPECT_EQ(read.GetDirection(), c.direction);
    }
}

TEST_F(ForceObjectTest, ReadingInEditorModeLoadsTheArrowOfTheReadLength)
{
    scenetest::CGameFiles files;
    task.SetEditorMode(true);
    CForceObject force;
    vosk::CXmlNode* root = scenetest::ParseXml("<ForceObject><ForceDirection x=\"0\" y=\"7\"/></ForceObject>");
    vosk::XmlConvertTo(root, force);
    vosk::CXmlNode::FreeNode(root);
    // Unlike a newly made object, one that has read its direction shows the numbered file at once:
    // 7 x 40 - 10 = 270, the start of file 10.
    EXPECT_EQ(ArrowFile(force), "data/gfx/forcearrow_10.xml");
}

TEST_F(ForceObjectTest, FileExistsWhenTheFileCanBeRead)
{
    scenetest::CGameFiles files;
    testsupport::CTempHome::WriteFile("here.txt", "x");
    EXPECT_TRUE(pindle::FileExists("here.txt"));
    EXPECT_FALSE(pindle::FileExists("missing.txt"));
    // here.txt lies in the folder and would match the pattern, so a lookup that expanded wildcards
    // would answer true here.
    EXPECT_FALSE(pindle::FileExists("*.txt")) << "no wildcards";
    EXPECT_FALSE(pindle::FileExists(""));
}

}  // namespace
