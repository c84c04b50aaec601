// A body's "Gfx" record on the graphics device: identity, tint and reset flag, pictures from
// files and from drawing data written and read back, centre points (flat drawings, moved
// bodies), refused and damaged input.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "paint_test_support.h"
#include "platform/png/png_codec.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/ccannoncollision.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cscriptedcollisions.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/utils/xml/xml.h"

namespace {

using namespace painttest;
using pindle::CPindleGraphicsBridge;
using pindle::CSpriteHandle;
typedef vosk::CColor<unsigned char> Colour;

// Relative to the working folder. The tests compare both the written GfxFilename text and the
// loaded sprite's file name with this very string, so a path normalised or made absolute on the
// way would fail them.
const char* const kPicture = "data/gfx/pindle_brush_round_a.png";

// Builds the tree with a parser and handler that end with this call and returns its root, which
// has to outlive both of them. The caller owns the tree and releases it with CXmlNode::FreeNode.
vosk::CXmlNode* Parse(const std::string& text)
{
    vosk::CXmlParser parser;
    vosk::CXmlHandler handler;
    parser.ParseString(text, handler);
    return handler.GetRootNode();
}

// Gives an attribute as the text that stands in the tree, so a test can compare exact text or turn
// it into a number with std::stof. The node is used without a null check, so tests first assert
// that the element exists.
std::string Attribute(const vosk::CXmlNode* node, const char* name)
{
    return node->GetAttributeText(node->FindAttribute(name));
}

// Searches the direct children alone and returns the first with that name. Null means there is
// none, which the tests also use to show that an element was left out.
const vosk::CXmlNode* Child(const vosk::CXmlNode* node, const std::string& name)
{
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (node->GetChild(i)->GetName() == name)
            return node->GetChild(i);
    return nullptr;
}

// The sprite's centre in pixels, or (-1, -1) when it has no rotation info, so a missing centre
// compares unequal to the pixel centres expected here. The handle must not be null.
Vec2f CentreOffset(const CSpriteHandle& sprite)
{
    const vosk::CSprite::CRotationInfo* r = sprite->GetRotationInfo();
    return r ? Vec2f(r->centerX, r->centerY) : Vec2f(-1, -1);
}

// Adds to the paint fixture the round trip these tests share: Write turns a bridge into a tree,
// Read turns a tree into a fresh bridge, and ReadText does the same from XML text. The camera is
// deleted on both sides of a test, so none is carried from one test into the next.
class GraphicsBridgeXmlTest : public PaintTest
{
protected:
    void SetUp() override
    {
        PaintTest::SetUp();
        pindle::CCamera::Delete();
    }
    void TearDown() override
    {
        pindle::CCamera::Delete();
        PaintTest::TearDown();
    }

    // Writes through the IGraphicsBridge interface, hence the cast. The tree comes back with
    // FreeNode as its deleter, so a test may keep it or use it as a temporary within one
    // expression.
    static std::unique_ptr<vosk::CXmlNode, void (*)(vosk::CXmlNode*)> Write(CPindleGraphicsBridge& bridge)
    {
        vosk::CXmlNode* node = vosk::XmlConvertFrom(static_cast<vosk::physics::IGraphicsBridge&>(bridge), "Gfx");
        return {node, &vosk::CXmlNode::FreeNode};
    }

    // Starts from a new bridge created with a null first argument, so what a test finds in it
    // comes from the node or from the reader's defaults, not from the bridge that was written. The
    // node stays the caller's to free.
    static std::unique_ptr<CPindleGraphicsBridge> Read(vosk::CXmlNode* node)
    {
        pindle::CPindleGraphicsBridgeFactory factory;
        std::unique_ptr<CPindleGraphicsBridge> bridge(factory.Create(nullptr));
        vosk::XmlConvertTo(node, static_cast<vosk::physics::IGraphicsBridge&>(*bridge));
        return bridge;
    }

    // The tree is freed before the bridge is returned, so whatever the tests look at afterwards
    // has to be held by the bridge itself and not point into the XML.
    static std::unique_ptr<CPindleGraphicsBridge> ReadText(const std::string& text)
    {
        vosk::CXmlNode* node = Parse(text);
        EXPECT_NE(node, nullptr);
        std::unique_ptr<CPindleGraphicsBridge> bridge = Read(node);
        vosk::CXmlNode::FreeNode(node);
        return bridge;
    }

    // A stroke of the game's brush through the points, in a collection.
    static pindle::CPindleDrawingDataCollection* Drawing(const Points& points, const Vec2i& centre)
    {
        auto* stroke = new pindle::CPindleDrawingData(points, 200, 30, 30, 255, centre);
        stroke->brushFile = "data/gfx/pindle_brush.xml";
        auto* collection = new pindle::CPindleDrawingDataCollection;
        collection->AddDrawing(stroke);
        return collection;
    }

    // A bridge showing the drawing, as the body builders make one.
    static std::unique_ptr<CPindleGraphicsBridge> DrawnBridge(const Points& points, const Vec2i& centre)
    {
        // The drawing is built twice on purpose. This first collection is only painted from and is
        // destroyed when the function returns; the bridge gets a second one of its own below,
        // because a pointer to this one would dangle.
        std::unique_ptr<pindle::CPindleDrawingDataCollection> picture(Drawing(points, centre));
        pindle::CPindleGraphicsBridgeFactory factory;
        std::unique_ptr<CPindleGraphicsBridge> bridge(
            factory.CreateWithSprite(nullptr, pindle::CreateDrawing(picture.get(), 0, 1.0f)));
        bridge->AddDrawingData(Drawing(points, centre));
        bridge->SetDrawingKind(CPindleGraphicsBridge::kKindPolygon);
        bridge->Update(b2Vec2(1, -2), 0.0f, b2Vec2(0, 0));
        return bridge;
    }
};

// Writes a bridge that has no picture, reads it back, then changes the same bridge to see which
// parts of the record disappear. The tint is deliberately not opaque white, since white would
// leave no SpriteColor element to check.
TEST_F(GraphicsBridgeXmlTest, ABridgeWithoutAPictureKeepsItsIdentityTintAndResetRecord)
{
    pindle::CPindleGraphicsBridgeFactory factory;
    std::unique_ptr<CPindleGraphicsBridge> bridge(factory.Create(nullptr));
    bridge->SetId("da_ball");
    bridge->SetDrawingKind(CPindleGraphicsBridge::kKindCircle);
    bridge->SetColor(Colour(10, 20, 30, 255));
    auto node = Write(*bridge);
    EXPECT_EQ(Attribute(node.get(), "shape"), "1");
    EXPECT_EQ(Attribute(node.get(), "reset_phys_pos"), "1") << "the ball is always written resettable";
    EXPECT_FALSE(node->HasAttribute("type")) << "nothing more without a picture";
    // This has to stop the test when it fails, because the lines below index children 0 and 1
    // directly.
    ASSERT_EQ(node->GetChildCount(), 2);
    EXPECT_EQ(node->GetChild(0)->GetName(), "GameSpecificData");
    EXPECT_EQ(node->GetChild(0)->GetContent(), "da_ball");
    EXPECT_EQ(node->GetChild(1)->GetName(), "SpriteColor");

    std::unique_ptr<CPindleGraphicsBridge> read = Read(node.get());
    EXPECT_EQ(read->GetId(), "da_ball");
    EXPECT_EQ(read->GetDrawingKind(), CPindleGraphicsBridge::kKindCircle);
    EXPECT_EQ(read->GetSpriteColor(), Colour(10, 20, 30, 255));
    // No reset record was ever set on the written bridge. The one found here comes from reading
    // alone.
    ASSERT_NE(read->GetResetRecord(), nullptr);
    // A bridge without a picture still has an entry in its sprite list, holding a null handle, so
    // front() is valid here.
    EXPECT_TRUE(read->GetSprites().front().IsNull());

    // Opaque white is never written; other bodies carry the flag only with a reset record.
    bridge->SetId("plank");
    bridge->SetColor(Colour(255, 255, 255, 255));
    auto plain = Write(*bridge);
    EXPECT_EQ(plain->GetChildCount(), 1);
    EXPECT_FALSE(plain->HasAttribute("reset_phys_pos"));
    // With the id no longer da_ball, the flag depends on the record alone: absent just above,
    // present once a record is set.
    bridge->SetResetRecord(new pindle::CResetRecord);
    EXPECT_TRUE(Write(*bridge)->HasAttribute("reset_phys_pos"));
}

TEST_F(GraphicsBridgeXmlTest, ElementsWithoutAUsablePictureStillGiveIdTintAndResetRecord)
{
    // The first case has no reset_phys_pos and gets its record through the id da_ball; the second
    // gets it through the attribute. The second also has a picture type the reader does not know,
    // the third an empty file name and the fourth no file name at all. None of them may cost the
    // bridge its id.
    struct Case
    {
        const char* text;
        const char* id;
        bool reset;
    } cases[] = {
        {"<Gfx shape=\"2\"><GameSpecificData>da_ball</GameSpecificData></Gfx>", "da_ball", true},
        {"<Gfx shape=\"2\" reset_phys_pos=\"1\" type=\"sketch\"><GameSpecificData>crate</GameSpecificData>"
         "<SpriteColor r=\"1\" g=\"2\" b=\"3\" a=\"4\"/></Gfx>",
         "crate", true},
        {"<Gfx type=\"file\"><GameSpecificData>crate</GameSpecificData><GfxFilename></GfxFilename></Gfx>", "crate",
         false},
        {"<Gfx type=\"file\"><GameSpecificData>crate</GameSpecificData></Gfx>", "crate", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<CPindleGraphicsBridge> bridge = ReadText(c.text);
        EXPECT_EQ(bridge->GetId(), c.id);
        EXPECT_EQ(bridge->GetResetRecord() != nullptr, c.reset);
        ASSERT_EQ(bridge->GetSprites().size(), 1u);
        EXPECT_TRUE(bridge->GetSprites().front().IsNull());
    }
    // The bridges of the loop are gone, so the second case is read once more. Four different
    // channel values make a swapped channel show, and the alpha of 4 shows that alpha is read too.
    EXPECT_EQ(ReadText(cases[1].text)->GetSpriteColor(), Colour(1, 2, 3, 4));
    EXPECT_EQ(LineCount(), 0);
}

TEST_F(GraphicsBridgeXmlTest, APictureFileIsWrittenByNameWithItsCentreAndReadBack)
{
    CSpriteHandle sprite(vosk::CSpriteFactory::GetSingleton()->LoadSprite(kPicture));
    ASSERT_FALSE(sprite.IsNull());
    const vosk::CRect<int> rect = sprite->GetRect();
    // The centre is put at w / 4 in whole pixels. A width of at least 4 makes that at least 1, so
    // it can be told from a centre of 0.
    ASSERT_GT(rect.w, 3);
    sprite->SetCenterPoint(rect.w / 4, rect.h / 2);
    pindle::CPindleGraphicsBridgeFactory factory;
    std::unique_ptr<CPindleGraphicsBridge> bridge(factory.CreateWithSprite(nullptr, sprite));
    bridge->SetId("wheel");
    bridge->Update(b2Vec2(2, 1), 0.0f, b2Vec2(0, 0));

    auto node = Write(*bridge);
    EXPECT_EQ(Attribute(node.get(), "type"), "file");
    ASSERT_NE(Child(node.get(), "GfxFilename"), nullptr);
    EXPECT_EQ(Child(node.get(), "GfxFilename")->GetContent(), kPicture);
    EXPECT_EQ(Child(node.get(), "InitialRotation")->GetContent(), "0");
    const vosk::CXmlNode* centre = Child(node.get(), "CenterPoint");
    ASSERT_NE(centre, nullptr);
    // The fraction is taken from the whole-pixel centre, not from the quarter asked for: a picture
    // 10 wide has its centre at 10 / 4 = 2, which is written as 0.2 and not 0.25.
    EXPECT_FLOAT_EQ(std::stof(Attribute(centre, "x")), float(rect.w / 4) / float(rect.w));
    EXPECT_FLOAT_EQ(std::stof(Attribute(centre, "y")), float(rect.h / 2) / float(rect.h));

    std::unique_ptr<CPindleGraphicsBridge> read = Read(node.get());
    const CSpriteHandle picture = read->GetSprites().front();
    ASSERT_FALSE(picture.IsNull());
    EXPECT_EQ(picture->GetFileName(), kPicture);
    EXPECT_EQ(CentreOffset(picture), Vec2f(float(rect.w / 4), float(rect.h / 2)));
    // The reference centre is half the size without rounding, so an odd width of 5 gives 2.5. It
    // stays apart from the centre point, which was set to a quarter of the width.
    EXPECT_EQ(read->GetReferenceCentre(), Vec2f(float(rect.w) / 2, float(rect.h) / 2))
        << "the picture's centre before its centre point was set";
}

TEST_F(GraphicsBridgeXmlTest, CentrePointsAreFractionsOfThePictureAndOnlyUsableOnesAreTaken)
{
    // Loaded only to learn the picture's size and its own centre. That centre is what a bridge
    // must show when its CenterPoint is missing or cannot be used.
    CSpriteHandle probe(vosk::CSpriteFactory::GetSingleton()->LoadSprite(kPicture));
    ASSERT_FALSE(probe.IsNull());
    const vosk::CRect<int> rect = probe->GetRect();
    const Vec2f own = CentreOffset(probe);
    // Usable fractions are multiplied by the size and cut to a whole pixel, so 0.5 of a width of 5
    // gives 2. A fraction of 1 is still accepted and lands on the far edge. One bad coordinate
    // discards the pair: in the last two cases the good 0.5 is not applied either.
    struct Case
    {
        const char* centre;
        Vec2f expected;
    } cases[] = {
        {"<CenterPoint x=\"0.5\" y=\"0.5\"/>", Vec2f(float(int(0.5f * rect.w)), float(int(0.5f * rect.h)))},
        {"<CenterPoint x=\"0.25\" y=\"1\"/>", Vec2f(float(int(0.25f * rect.w)), float(rect.h))},
        {"", own},                                              // none: the picture's own
        {"<CenterPoint x=\"0.5\"/>", own},                      // y stays -10000
        {"<CenterPoint x=\"1e30\" y=\"0.5\"/>", own},           // beyond an int
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centre);
        std::unique_ptr<CPindleGraphicsBridge> bridge =
            ReadText(std::string("<Gfx type=\"file\"><GameSpecificData/>") + c.centre + "<GfxFilename>" + kPicture +
                     "</GfxFilename></Gfx>");
        ASSERT_FALSE(bridge->GetSprites().front().IsNull());
        EXPECT_EQ(CentreOffset(bridge->GetSprites().front()), c.expected);
    }
}

TEST_F(GraphicsBridgeXmlTest, ACentreSurvivesSavingAndLoadingUnmoved)
{
    // 3 x 7 pixels: 1 / 3 and 3 / 7 are written as 0.333333 and 0.428571, a hair below.
    platform::png::SImage image;
    // 3 * 7 * 4 = 84 bytes, four for each pixel. The file is put under data/gfx because picture
    // names outside the data folder are refused on reading.
    image.width = 3;
    image.height = 7;
    image.rgba.assign(3 * 7 * 4, 200);
    ASSERT_EQ(platform::png::EncodeToFile("data/gfx/narrow.png", image, platform::png::SEncodeOptions()), 0u);
    CSpriteHandle sprite(vosk::CSpriteFactory::GetSingleton()->LoadSprite("data/gfx/narrow.png"));
    ASSERT_FALSE(sprite.IsNull());
    // Plain truncation would lose this centre: 0.333333 * 3 = 0.999999 would become 0, and
    // 0.428571 * 7 = 2.999997 would become 2. The reader therefore has to take a product just
    // below a whole pixel as that pixel.
    sprite->SetCenterPoint(1, 3);
    pindle::CPindleGraphicsBridgeFactory factory;
    std::unique_ptr<CPindleGraphicsBridge> bridge(factory.CreateWithSprite(nullptr, sprite));
    // Each cycle writes the bridge that the cycle before has read, so a loss that appears only
    // after repeated saving would show as well. The tree goes through a file because the shortened
    // decimals matter as text.
    for (int cycle = 0; cycle < 3; ++cycle) {
        auto node = Write(*bridge);
        ASSERT_TRUE(vosk::XmlWriteFile(node.get(), "gfx.xml"));  // through a file's text
        std::unique_ptr<vosk::CXmlNode, void (*)(vosk::CXmlNode*)> read(vosk::XmlReadFile("gfx.xml"),
                                                                       &vosk::CXmlNode::FreeNode);
        ASSERT_NE(read, nullptr);
        bridge = Read(read.get());
        ASSERT_FALSE(bridge->GetSprites().front().IsNull());
        EXPECT_EQ(CentreOffset(bridge->GetSprites().front()), Vec2f(1, 3)) << "cycle " << cycle;
    }
    // A fraction that is not a whole pixel is still truncated.
    std::unique_ptr<CPindleGraphicsBridge> half = ReadText(
        "<Gfx type=\"file\"><GameSpecificData/><CenterPoint x=\"0.5\" y=\"0.5\"/>"
        "<GfxFilename>data/gfx/narrow.png</GfxFilename></Gfx>");
    // 0.5 * 3 = 1.5 becomes 1 and 0.5 * 7 = 3.5 becomes 3. Allowing for the short decimals must
    // not turn into rounding to the nearest pixel, which would give (2, 4).
    EXPECT_EQ(CentreOffset(half->GetSprites().front()), Vec2f(1, 3));
}

TEST_F(GraphicsBridgeXmlTest, PictureFileNamesOutsideTheDataFolderAreRefused)
{
    // Four ways out of the folder: a leading parent step, an absolute path, a path that begins
    // with data/ but climbs out again, and backslashes as separators. Checking the prefix alone
    // would let the third through.
    for (const char* name : {"../secret.png", "/etc/passwd", "data/../../x.png", "data\\gfx\\a.png"}) {
        SCOPED_TRACE(name);
        // The log keeps growing through the loop, so each name is judged by the one line it adds.
        // The id must still be read although the picture is refused.
        const int before = int(Lines(vosk::LOG_ERROR).size());
        std::unique_ptr<CPindleGraphicsBridge> bridge = ReadText(
            std::string("<Gfx type=\"file\"><GameSpecificData>x</GameSpecificData><GfxFilename>") + name +
            "</GfxFilename></Gfx>");
        EXPECT_TRUE(bridge->GetSprites().front().IsNull());
        EXPECT_EQ(int(Lines(vosk::LOG_ERROR).size()), before + 1);
        EXPECT_EQ(bridge->GetId(), "x");
    }
}

TEST_F(GraphicsBridgeXmlTest, ADrawnPictureIsRepaintedFromItsDrawingData)
{
    const Points square = {Vec2f(100, 100), Vec2f(200, 100), Vec2f(200, 180), Vec2f(100, 180), Vec2f(100, 100)};
    Seed(11);  // the brush scatters its stamps: the same seed paints the same picture
    std::unique_ptr<CPindleGraphicsBridge> bridge = DrawnBridge(square, Vec2i(150, 140));
    const CSpriteHandle original = bridge->GetSprites().front();
    ASSERT_FALSE(original.IsNull());

    auto node = Write(*bridge);
    EXPECT_EQ(Attribute(node.get(), "shape"), "2");
    EXPECT_EQ(Attribute(node.get(), "type"), "drawing_collection");
    EXPECT_EQ(Child(node.get(), "GfxFilename"), nullptr);
    const vosk::CXmlNode* data = Child(node.get(), "DrawingData");
    ASSERT_NE(data, nullptr);
    EXPECT_NE(Child(data, "DrawData"), nullptr);
    const vosk::CXmlNode* centre = Child(node.get(), "CenterPoint");
    ASSERT_NE(centre, nullptr);
    // The centre (150, 140) within the stroke's bounds (100..200, 100..180).
    EXPECT_FLOAT_EQ(std::stof(Attribute(centre, "x")), 0.5f);
    EXPECT_FLOAT_EQ(std::stof(Attribute(centre, "y")), 0.5f);

    // Reading paints the picture anew, and the first painting has already used up random numbers.
    // Without seeding again here the stamps would scatter differently and the pixel comparison
    // below would fail.
    Seed(11);
    std::unique_ptr<CPindleGraphicsBridge> read = Read(node.get());
    const CSpriteHandle picture = read->GetSprites().front();
    ASSERT_FALSE(picture.IsNull());
    EXPECT_EQ(picture->GetRect().w, original->GetRect().w);
    EXPECT_EQ(picture->GetRect().h, original->GetRect().h);
    EXPECT_EQ(CentreOffset(picture), CentreOffset(original));
    EXPECT_EQ(CountDifferent(PixelsOf(picture.Get()), PixelsOf(original.Get())), 0);
    ASSERT_NE(read->GetDrawingData(), nullptr);
    // Type 2 is the collection, which is what the static_cast on the next line relies on.
    EXPECT_EQ(read->GetDrawingData()->GetType(), 2);
    auto* strokes = static_cast<pindle::CPindleDrawingDataCollection*>(read->GetDrawingData());
    ASSERT_EQ(strokes->drawings.size(), 1u);
    EXPECT_EQ(strokes->drawings[0]->Points, square);
}

TEST_F(GraphicsBridgeXmlTest, WritingNeitherMovesTheStoredBoundsNorChangesTheCentreOfAMovedBody)
{
    const Points square = {Vec2f(100, 100), Vec2f(200, 100), Vec2f(200, 180), Vec2f(100, 180), Vec2f(100, 100)};
    std::unique_ptr<CPindleGraphicsBridge> bridge = DrawnBridge(square, Vec2i(125, 160));
    pindle::CPindleDrawingData* drawing = bridge->GetDrawingData();
    // Copies, not references: they hold the bounds from before the first write, to be compared
    // with the drawing's own fields after three writes and a move.
    const Vec2f low = drawing->boundsMin, high = drawing->boundsMax;

    // One write before the move and two after it. The second write after the move would show a
    // change that writing itself leaves behind in the bridge.
    auto first = Write(*bridge);
    bridge->Update(b2Vec2(-4, 3), 0.0f, b2Vec2(0, 0));
    auto moved = Write(*bridge);
    auto again = Write(*bridge);
    EXPECT_EQ(drawing->boundsMin, low);
    EXPECT_EQ(drawing->boundsMax, high);
    for (const char* axis : {"x", "y"}) {
        // The written texts are compared exactly, which is stricter than comparing floats. The
        // values themselves are checked once, below.
        const std::string a = Attribute(Child(first.get(), "CenterPoint"), axis);
        EXPECT_EQ(Attribute(Child(moved.get(), "CenterPoint"), axis), a) << axis;
        EXPECT_EQ(Attribute(Child(again.get(), "CenterPoint"), axis), a) << axis;
    }
    // The stroke spans 100..200 by 100..180 and its centre is (125, 160), so x is 25 / 100 = 0.25
    // and y is 60 / 80 = 0.75. Two different fractions would reveal swapped axes.
    EXPECT_FLOAT_EQ(std::stof(Attribute(Child(first.get(), "CenterPoint"), "x")), 0.25f);
    EXPECT_FLOAT_EQ(std::stof(Attribute(Child(first.get(), "CenterPoint"), "y")), 0.75f);
}

TEST_F(GraphicsBridgeXmlTest, AFlatDrawingHasItsCentreHalfWayOnTheFlatAxis)
{
    // A horizontal line: no height, so no fraction of it (it used to be NaN).
    std::unique_ptr<CPindleGraphicsBridge> bridge = DrawnBridge({Vec2f(100, 150), Vec2f(220, 150)}, Vec2i(130, 150));
    ASSERT_FALSE(bridge->GetSprites().front().IsNull());
    auto node = Write(*bridge);
    const vosk::CXmlNode* centre = Child(node.get(), "CenterPoint");
    ASSERT_NE(centre, nullptr);
    // The line runs from 100 to 220, so x is 30 / 120 = 0.25. On y both the offset and the height
    // are 0, and the half is written in place of 0 / 0.
    EXPECT_FLOAT_EQ(std::stof(Attribute(centre, "x")), 0.25f);
    EXPECT_EQ(Attribute(centre, "y"), "0.5");
    std::unique_ptr<CPindleGraphicsBridge> read = Read(node.get());
    ASSERT_FALSE(read->GetSprites().front().IsNull());
    const Vec2f c = CentreOffset(read->GetSprites().front());
    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
}

TEST_F(GraphicsBridgeXmlTest, AnOldSingleDrawingIsReadIntoACollection)
{
    // The older form has the type "drawing" and keeps its points as text directly under
    // DrawingData. The reader wraps the single stroke in a collection, so later code meets one
    // kind of drawing data. The semicolon after the last pair must not add a sixth point.
    std::unique_ptr<CPindleGraphicsBridge> bridge = ReadText(
        "<Gfx shape=\"0\" type=\"drawing\"><GameSpecificData>old</GameSpecificData>"
        "<DrawingData version=\"1.3.1\"><Color r=\"0\" g=\"0\" b=\"0\" a=\"255\"/>"
        "<BrushFile>data/gfx/pindle_brush.xml</BrushFile><CenterPoint x=\"150\" y=\"150\"/>"
        "<Points><DrawData>100,100;200,100;200,200;100,200;100,100;</DrawData></Points></DrawingData></Gfx>");
    ASSERT_NE(bridge->GetDrawingData(), nullptr);
    EXPECT_EQ(bridge->GetDrawingData()->GetType(), 2);
    auto* strokes = static_cast<pindle::CPindleDrawingDataCollection*>(bridge->GetDrawingData());
    ASSERT_EQ(strokes->drawings.size(), 1u);
    EXPECT_EQ(strokes->drawings[0]->Points.size(), 5u);
    EXPECT_FALSE(bridge->GetSprites().front().IsNull());
}

TEST_F(GraphicsBridgeXmlTest, ACollisionListenerIsWrittenWithItsTypeAndReadBack)
{
    pindle::CPindleGraphicsBridgeFactory factory;
    std::unique_ptr<CPindleGraphicsBridge> bridge(factory.Create(nullptr));
    bridge->SetId("gun");
    auto* cannon = new pindle::CCannonCollision;
    bridge->SetCollisionListener(cannon);
    auto node = Write(*bridge);
    const vosk::CXmlNode* element = Child(node.get(), "CollisionListener");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(Attribute(element, "type"), "cannon");
    EXPECT_NE(Child(element, "ExplosionRadius"), nullptr);

    std::unique_ptr<CPindleGraphicsBridge> read = Read(node.get());
    ASSERT_NE(read->GetCollisionListener(), nullptr);
    EXPECT_EQ(read->GetCollisionListener()->GetType(), "cannon");
    EXPECT_EQ(read->GetId(), "gun") << "no tags, nothing replaced";

    // No element, or a type no listener has: the bridge is left without one (the type is
    // logged once).
    bridge->SetCollisionListener(new pindle::CCannonCollision);
    // Read into the bridge that already has a listener, not through the Read helper, whose fresh
    // bridge would have none to lose. This shows that a missing element removes the old listener.
    vosk::CXmlNode* plain = Parse("<Gfx><GameSpecificData>gun</GameSpecificData></Gfx>");
    vosk::XmlConvertTo(plain, static_cast<vosk::physics::IGraphicsBridge&>(*bridge));
    vosk::CXmlNode::FreeNode(plain);
    EXPECT_EQ(bridge->GetCollisionListener(), nullptr);
    const size_t errors = Lines(vosk::LOG_ERROR).size();
    std::unique_ptr<CPindleGraphicsBridge> unknown = ReadText(
        "<Gfx><GameSpecificData>gun</GameSpecificData><CollisionListener type=\"laser\"/></Gfx>");
    EXPECT_EQ(unknown->GetCollisionListener(), nullptr);
    EXPECT_EQ(Lines(vosk::LOG_ERROR).size(), errors + 1);
}

TEST_F(GraphicsBridgeXmlTest, LoadedCopiesOfAScriptedObjectGetSuccessiveNumbers)
{
    // The number stands both in the id and inside the script, and both have to change together. If
    // they did not, a loaded copy's script would name another body than its own.
    const std::string element =
        "<Gfx><GameSpecificData>lever_[UID]0[/UID]</GameSpecificData>"
        "<CollisionListener type=\"scripted\"><OnCollision limit_type=\"0\" time_out=\"100\">"
        "<ExecuteScript>Game::PhysicsRemoveBodies(\"lever_[UID]0[/UID]\")</ExecuteScript>"
        "</OnCollision></CollisionListener></Gfx>";
    std::unique_ptr<CPindleGraphicsBridge> first = ReadText(element);
    std::unique_ptr<CPindleGraphicsBridge> second = ReadText(element);
    const std::string a = first->GetId(), b = second->GetId();
    // rfind with position 0 tests the prefix alone. The prefix is 11 characters long, so
    // substr(11) begins at the number, and stoi stops at the bracket that follows it.
    ASSERT_EQ(a.rfind("lever_[UID]", 0), 0u) << a;
    const int n = std::stoi(a.substr(11));
    // The first number depends on what was numbered earlier in the same process, so the test
    // requires only that it is above 0 and that the next copy gets n + 1.
    EXPECT_GT(n, 0);
    EXPECT_EQ(a, "lever_[UID]" + std::to_string(n) + "[/UID]");
    EXPECT_EQ(b, "lever_[UID]" + std::to_string(n + 1) + "[/UID]");
    // The listener's scripts name their own copy.
    auto* rules = dynamic_cast<pindle::CScriptedCollisions*>(second->GetCollisionListener());
    // The cast gives null for any other kind of listener, so the test ends here before the rules
    // are used.
    ASSERT_NE(rules, nullptr);
    ASSERT_EQ(rules->GetRules().size(), 1u);
    EXPECT_EQ(rules->GetRules()[0]->script, "Game::PhysicsRemoveBodies(\"" + b + "\")");
}

}  // namespace
