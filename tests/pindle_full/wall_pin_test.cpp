// Wall pins: the random pictures, dragging with its depth and animations, the hit test's edge,
// the single-axis and cross pictures, and the XML with missing, bad and unsafe values.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "pindle_full/ccamera.h"
#include "pindle_full/cwallpin.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "scene_test_support.h"
#include "vosk/gfx/animatedsprite.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml.h"

namespace {

using pindle::CWallPin;
typedef CWallPin::Vec2f Vec2f;
typedef CWallPin::Vec2i Vec2i;

class WallPinTest : public ::testing::Test
{
protected:
    // Without this a camera made in one test would carry over to the next, and the screen points
    // expected below depend on the view: they put the world origin at (512, 584) with 32 pixels to
    // a unit.
    void TearDown() override { pindle::CCamera::Delete(); }

    // An empty result can mean no picture or a picture with an empty file name. A test that must
    // tell the two apart checks the sprite for null as well.
    static std::string File(const CWallPin& pin) { return pin.sprite.IsNull() ? "" : pin.sprite->GetFileName(); }
    // The picture's centre within a pixel of the point (centring rounds half sizes).
    static ::testing::AssertionResult CentredAt(const CWallPin& pin, float x, float y)
    {
        // The null check comes before the sprite is used, so a pin without a picture gives a
        // readable failure instead of a crash.
        if (pin.sprite.IsNull())
            return ::testing::AssertionFailure() << "no picture";
        const Vec2f c = pin.sprite->GetAbsoluteCenterPoint();
        if (std::fabs(c.x - x) <= 1.0f && std::fabs(c.y - y) <= 1.0f)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "centre at " << c.x << ", " << c.y;
    }
    static std::string Animation(const CWallPin& pin)
    {
        // The cast gives null both for no picture and for a sprite of another type, so either
        // case, like an animated sprite with no current animation, ends as an empty name.
        auto* animated = dynamic_cast<vosk::CAnimatedSprite*>(pin.sprite.Get());
        return animated && animated->GetCurrentAnimation() ? animated->GetCurrentAnimation()->GetName() : "";
    }

    scenetest::CGameFiles files{"data/gfx/pin_02.xml", "data/gfx/pin_02.png", "data/gfx/pin_03.xml",
                                "data/gfx/pin_03.png", "data/gfx/pin_04.xml", "data/gfx/pin_04.png",
                                "data/gfx/pin_05.xml", "data/gfx/pin_05.png", "data/gfx/single_axis_pin_01.xml",
                                "data/gfx/single_axis_pin_01.png", "data/gfx/cross_pin_01.xml",
                                "data/gfx/cross_pin_01.png"};
};

TEST_F(WallPinTest, NewPinsShowOneOfFourPicturesAndWaitToBePlaced)
{
    std::set<std::string> seen;
    // The picture is chosen at random, so one pin proves nothing. If the four are equally likely,
    // 60 pins all showing the same one has a chance of about 4^-59, which makes the check for more
    // than one picture dependable.
    for (int i = 0; i < 60; ++i) {
        CWallPin pin;
        seen.insert(File(pin));
        EXPECT_FALSE(pin.attached);
        EXPECT_FALSE(pin.dragging);
        // -10000 marks that no depth is saved; the drag test relies on the same mark.
        EXPECT_EQ(pin.savedDepth, -10000);
        EXPECT_EQ(pin.radius, pindle::CurrentGameplayOptions().wallPinInGameRadius);
        EXPECT_EQ(pin.GetTask(), nullptr);
    }
    const std::set<std::string> all = {"data/gfx/pin_02.xml", "data/gfx/pin_03.xml", "data/gfx/pin_04.xml",
                                       "data/gfx/pin_05.xml"};
    EXPECT_GT(seen.size(), 1u);
    for (const std::string& file : seen)
        EXPECT_EQ(all.count(file), 1u) << file;
}

TEST_F(WallPinTest, DraggingLiftsThePictureOnceAndPutsItBack)
{
    CWallPin pin;
    // Read before any drag, as this is the value that EndDrag has to bring back.
    const int depth = pin.sprite->GetDepth();
    pin.EndDrag();  // no drag yet: nothing
    EXPECT_EQ(pin.savedDepth, -10000);
    EXPECT_EQ(pin.sprite->GetDepth(), depth);

    pin.DragTo(Vec2i(576, 552));
    EXPECT_TRUE(pin.dragging);
    EXPECT_EQ(Animation(pin), "on_drag");
    EXPECT_EQ(pin.sprite->GetDepth(), -10);
    EXPECT_EQ(pin.savedDepth, depth);
    // (576 - 512) / 32 is 2 and (552 - 584) / 32 is -1: dragging sets the world position from the
    // screen point.
    EXPECT_EQ(pin.position, Vec2f(2, -1));
    pin.DragTo(Vec2i(528, 600));  // a second move keeps the depth saved by the first
    EXPECT_EQ(pin.savedDepth, depth);
    EXPECT_EQ(pin.screenPosition, Vec2i(528, 600));
    EXPECT_EQ(pin.position, Vec2f(0.5f, 0.5f));
    EXPECT_TRUE(CentredAt(pin, 528, 600));

    pin.EndDrag();
    EXPECT_FALSE(pin.dragging);
    EXPECT_EQ(Animation(pin), "normal");
    // Had the second move saved the depth again, -10 would have been stored and the picture would
    // stay lifted here.
    EXPECT_EQ(pin.sprite->GetDepth(), depth);

    // The function hands over a raw pointer that the caller owns, hence the unique_ptr. The 3
    // selects pin_03, and (512, 584) is the world origin.
    std::unique_ptr<CWallPin> made(CWallPin::CWallPinAt(Vec2i(512, 584), 3));
    EXPECT_EQ(File(*made), "data/gfx/pin_03.xml");
    EXPECT_EQ(made->position, Vec2f(0, 0));
    EXPECT_FALSE(made->dragging);
}

TEST_F(WallPinTest, TheHitTestLeavesOutThePointAtExactlyTheReach)
{
    CWallPin pin;
    pin.SetPosition(Vec2f(1, 1));
    // The reach is the pin's radius plus the tested one, 0.5 + 0.25 = 0.75. From (1, 1) the point
    // at 1.74 is 0.74 away and hits, while 1.75 and 0.25 are exactly 0.75 away and miss. These
    // fractions are exact in binary, so the equality is real and not a matter of rounding.
    pin.radius = 0.5f;
    EXPECT_EQ(pin.screenPosition, Vec2i(544, 616));
    EXPECT_TRUE(pin.HitTest(Vec2f(1.74f, 1), 0.25f));
    EXPECT_FALSE(pin.HitTest(Vec2f(1.75f, 1), 0.25f));
    EXPECT_FALSE(pin.HitTest(Vec2f(1, 0.25f), 0.25f));
    // With a tested radius of zero the pin's own radius still gives a reach.
    EXPECT_TRUE(pin.HitTest(Vec2f(1, 1), 0));
}

TEST_F(WallPinTest, SingleAxisAndCrossPictures)
{
    CWallPin pin;
    pin.SetPosition(Vec2f(-1, 2));
    // 1 loads the picture and sets the flag, 0 removes both, and another value such as 7 leaves
    // the picture as it was.
    pin.SetSingleAxisGraphic(1);
    EXPECT_TRUE(pin.singleAxis);
    EXPECT_EQ(File(pin), "data/gfx/single_axis_pin_01.xml");
    EXPECT_EQ(Animation(pin), "normal");
    EXPECT_TRUE(CentredAt(pin, 480, 648));

    pin.SetSingleAxisGraphic(7);  // other values keep the picture
    EXPECT_EQ(File(pin), "data/gfx/single_axis_pin_01.xml");
    pin.SetSingleAxisGraphic(0);
    EXPECT_FALSE(pin.singleAxis);
    EXPECT_TRUE(pin.sprite.IsNull());
    pin.SetSingleAxisGraphic(7);  // without a picture nothing happens to one
    EXPECT_TRUE(pin.sprite.IsNull());

    // The pin has no picture at this point, so the cross picture has to be created and centred
    // from the stored position: 512 - 32 = 480 and 584 + 64 = 648.
    pin.SetCrossGraphic();
    EXPECT_EQ(File(pin), "data/gfx/cross_pin_01.xml");
    EXPECT_TRUE(CentredAt(pin, 480, 648));
    EXPECT_FALSE(pin.dragging);
    EXPECT_EQ(pin.position, Vec2f(-1, 2));
}

TEST_F(WallPinTest, XmlWritesThePictureAndReadsWhatIsThere)
{
    CWallPin pin;
    pin.SetPosition(Vec2f(1.5f, -2));
    pin.radius = 0.75f;
    vosk::CXmlNode* written = vosk::XmlConvertFrom(pin, "WallPin");
    // The picture is random, so the expected text takes its name from the pin itself.
    EXPECT_EQ(scenetest::XmlText(written), "<WallPin gfx_file=\"" + File(pin) +
                                               "\" ><Position x=\"1.5\" y=\"-2\" ></Position><Radius>0.75</Radius></WallPin>");
    CWallPin back;
    // The target starts out dirty, with an attachment and a drag in progress, to show that reading
    // clears both and does not just fill in values.
    back.attachments.push_back(nullptr);
    back.DragTo(Vec2i(0, 0));
    vosk::XmlConvertTo(written, back);
    // The caller owns the written node and frees it once the second pin has been read from it.
    vosk::CXmlNode::FreeNode(written);
    EXPECT_EQ(File(back), File(pin));
    EXPECT_EQ(back.position, Vec2f(1.5f, -2));
    EXPECT_EQ(back.radius, 0.75f);
    EXPECT_TRUE(back.attachments.empty());
    EXPECT_FALSE(back.dragging);
    // 512 + 1.5 * 32 = 560 and 584 - 2 * 32 = 520: reading the position also moves the screen
    // point and the picture away from the drag's (0, 0).
    EXPECT_EQ(back.screenPosition, Vec2i(560, 520));
    EXPECT_EQ(Animation(back), "normal");
    EXPECT_TRUE(CentredAt(back, 560, 520));

    struct SCase
    {
        const char* xml;
        const char* file;  // "-" for no picture
        Vec2f position;
        float radius;
    };
    // A value that is not finite leaves the one already there, coordinate by coordinate: x="inf"
    // keeps 3 while y="1" is taken, giving {3, 1}. A refused picture name does not stop the rest,
    // so the third row still reads its radius of 2.
    const SCase cases[] = {
        {"<WallPin><Radius>nan</Radius></WallPin>", "", {3, 4}, 0.5f},
        {"<WallPin gfx_file=\"data/gfx/pin_05.xml\"><Position x=\"inf\" y=\"1\"/></WallPin>", "data/gfx/pin_05.xml",
         {3, 1}, 0.5f},
        {"<WallPin gfx_file=\"../../secret.xml\"><Radius>2</Radius></WallPin>", "-", {3, 4}, 2.0f},
        {"<WallPin gfx_file=\"/etc/passwd\"/>", "-", {3, 4}, 0.5f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.xml);
        logtest::CRecordedLog log;
        CWallPin read;
        // Known values go in first, so that what the XML does not supply shows up below as
        // unchanged.
        read.SetPosition(Vec2f(3, 4));
        read.radius = 0.5f;
        vosk::CXmlNode* root = scenetest::ParseXml(c.xml);
        ASSERT_NE(root, nullptr);
        vosk::XmlConvertTo(root, read);
        vosk::CXmlNode::FreeNode(root);
        // Here the sprite must be null, which an empty name from File would not prove.
        if (std::string(c.file) == "-") {
            EXPECT_TRUE(read.sprite.IsNull());
            int refusals = 0;
            for (const auto& line : log.listener.lines)
                refusals += line.first.find("refused the picture file name") != std::string::npos;
            // Exactly one line: the refusal is reported, and not repeated.
            EXPECT_EQ(refusals, 1);
        } else {
            EXPECT_EQ(File(read), c.file) << "an absent name loads the picture of an empty name";
        }
        EXPECT_EQ(read.position, c.position);
        EXPECT_EQ(read.radius, c.radius);
        // The position and hit test work without a picture.
        EXPECT_TRUE(read.HitTest(read.position, 0));
    }
}

}  // namespace
