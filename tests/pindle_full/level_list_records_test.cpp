// The level's wall-pin and force-object lists in XML: read from their children of the right
// name only, replacing what the lists held, and written back in list order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pindle_full/ccamera.h"
#include "pindle_full/cforceobject.h"
#include "pindle_full/clevellistrecords.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cwallpin.h"
#include "scene_test_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/utils/xml/xml.h"

namespace {

using pindle::CForceObject;
using pindle::CWallPin;
typedef CWallPin::Vec2f Vec2f;

// Builds a node tree from text and hands its root to the caller, who must release it with
// CXmlNode::FreeNode. The root outlives the parser and handler, which are locals here.
vosk::CXmlNode* Parse(const std::string& text)
{
    vosk::CXmlParser parser;
    vosk::CXmlHandler handler;
    parser.ParseString(text, handler);
    return handler.GetRootNode();
}

// Returns void because ASSERT_NE leaves the function with a plain return. A failed parse ends only
// this helper, so the test goes on with the record as it was.
template <class TRecord>
void ReadText(const std::string& text, TRecord& record)
{
    vosk::CXmlNode* node = Parse(text);
    ASSERT_NE(node, nullptr);
    vosk::XmlConvertTo(node, record);
    vosk::CXmlNode::FreeNode(node);
}

// Frees the objects behind a list of raw pointers. The list is taken by reference and cleared, so
// a second call on it finds nothing to delete twice.
template <class T>
void DeleteAll(std::vector<T*>& list)
{
    for (T* object : list)
        delete object;
    list.clear();
}

class LevelListRecordsTest : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so the pins and forces go while the task
    // they were given still exists.
    void TearDown() override
    {
        DeleteAll(pins);
        DeleteAll(forces);
        pindle::CCamera::Delete();
    }

    // Declared first, so it is built before the task and destroyed after it.
    scenetest::CGameFiles files{"data/gfx/pin_02.xml", "data/gfx/pin_02.png", "data/gfx/pin_03.xml",
                                "data/gfx/pin_03.png", "data/gfx/pin_04.xml", "data/gfx/pin_04.png",
                                "data/gfx/pin_05.xml", "data/gfx/pin_05.png"};
    pindle::CPhysicsTask task;
    std::vector<CWallPin*> pins;
    std::vector<CForceObject*> forces;
};

TEST_F(LevelListRecordsTest, WallPinsAreReadFromTheirChildrenAndWrittenInOrder)
{
    // One entry is put in beforehand: a reader that appended would end with four pins instead of
    // three.
    pins.push_back(new CWallPin);  // replaced by what is read
    pindle::CWallPinsRecord record{&pins, &task};
    // Three cases in one text: a pin with all values, one without a sprite file, and one with
    // nothing but a sprite file. The ForceObject between them must be passed over without leaving
    // a gap.
    ReadText("<WallPins>"
             "<WallPin gfx_file=\"data/gfx/pin_03.xml\"><Position x=\"1\" y=\"2\"/><Radius>0.5</Radius></WallPin>"
             "<ForceObject/>"
             "<WallPin><Position x=\"3\" y=\"4\"/></WallPin>"
             "<WallPin gfx_file=\"data/gfx/pin_05.xml\"/>"
             "</WallPins>",
             record);
    // An assertion, not an expectation, since the lines below index the list.
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_EQ(pins[0]->position, Vec2f(1, 2));
    EXPECT_EQ(pins[0]->radius, 0.5f);
    EXPECT_EQ(pins[0]->sprite->GetFileName(), "data/gfx/pin_03.xml");
    EXPECT_EQ(pins[1]->position, Vec2f(3, 4));
    for (CWallPin* pin : pins)
        EXPECT_EQ(pin->GetTask(), &task);

    vosk::CXmlNode* node = vosk::XmlConvertFrom(record, "WallPins");
    ASSERT_EQ(node->GetChildCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(node->GetChild(i)->GetName(), "WallPin");
    // A second, local list, so that the pins read back can be compared with the first ones.
    // TearDown does not know it, hence the DeleteAll below.
    std::vector<CWallPin*> copy;
    pindle::CWallPinsRecord again{&copy, &task};
    vosk::XmlConvertTo(node, again);
    vosk::CXmlNode::FreeNode(node);
    ASSERT_EQ(copy.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(copy[i]->position, pins[i]->position);
        // The middle pin was read without a gfx_file, so here its default sprite name has to
        // survive the round trip too.
        EXPECT_EQ(copy[i]->sprite->GetFileName(), pins[i]->sprite->GetFileName());
    }
    DeleteAll(copy);

    ReadText("<WallPins/>", record);
    EXPECT_TRUE(pins.empty()) << "an empty element empties the list";
}

TEST_F(LevelListRecordsTest, ForceObjectsAreReadFromTheirChildrenAndWrittenInOrder)
{
    forces.push_back(new CForceObject);
    pindle::CForceObjectsRecord record{&forces, &task};
    ReadText("<ForceObjects>"
             "<ForceObject><ForcePosition x=\"1\" y=\"1\"/><ForceDirection x=\"0\" y=\"-3\"/></ForceObject>"
             "<WallPin/>"
             "<ForceObject><ForcePosition x=\"-2\" y=\"5\"/></ForceObject>"
             "</ForceObjects>",
             record);
    ASSERT_EQ(forces.size(), 2u);
    EXPECT_EQ(forces[0]->GetPosition(), Vec2f(1, 1));
    EXPECT_EQ(forces[0]->GetDirection(), Vec2f(0, -3));
    EXPECT_EQ(forces[1]->GetPosition(), Vec2f(-2, 5));
    // The second element has no ForceDirection, so the value the object was constructed with
    // stays.
    EXPECT_EQ(forces[1]->GetDirection(), Vec2f(0, -5)) << "the default direction";

    vosk::CXmlNode* node = vosk::XmlConvertFrom(record, "ForceObjects");
    ASSERT_EQ(node->GetChildCount(), 2);
    EXPECT_EQ(node->GetChild(1)->GetName(), "ForceObject");
    // Emptying the list before the node is read back shows that the node carries the values itself
    // and does not depend on the objects it was written from.
    ReadText("<ForceObjects/>", record);
    EXPECT_TRUE(forces.empty());
    vosk::XmlConvertTo(node, record);
    vosk::CXmlNode::FreeNode(node);
    ASSERT_EQ(forces.size(), 2u);
    EXPECT_EQ(forces[1]->GetPosition(), Vec2f(-2, 5));
}

}  // namespace
