// Drawing data in XML: strokes and collections written and read back, older versions,
// damaged numbers, and standalone drawing files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "pindle_full/cpindledrawingdata.h"
#include "support/temp_home.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml.h"

namespace drawing_data_xml_test {

namespace {

using pindle::CPindleDrawingData;
using pindle::CPindleDrawingDataCollection;
// The two short vector names let the tables below build points and centres from plain braces.
typedef vosk::math::CVector2<float> Vec2f;
typedef vosk::math::CVector2<int> Vec2i;
typedef std::vector<Vec2f> Points;

// Turns a point list into text so that a failed comparison prints the coordinates. std::to_string
// writes six decimals, so {1, 2} gives "(1.000000,2.000000)" and smaller differences vanish; an
// empty list gives an empty string.
std::string Show(const Points& points)
{
    std::string text;
    for (const Vec2f& p : points)
        text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return text;
}

// The caller owns the returned tree and frees it with CXmlNode::FreeNode; parser and handler are
// gone by then.
vosk::CXmlNode* Parse(const std::string& text)
{
    vosk::CXmlParser parser;
    vosk::CXmlHandler handler;
    parser.ParseString(text, handler);
    return handler.GetRootNode();
}

// A stroke written and read back into a fresh one.
void RoundTrip(const CPindleDrawingData& in, CPindleDrawingData& out)
{
    // An ASSERT in a helper leaves only the helper, so after a failure here the calling test goes
    // on with `out` untouched and its own comparisons report the rest.
    vosk::CXmlNode* node = vosk::XmlConvertFrom(in, "DrawData");
    ASSERT_NE(node, nullptr);
    vosk::XmlConvertTo(node, out);
    vosk::CXmlNode::FreeNode(node);
}

// Parses hand-written XML and reads it into `out`, which need not be fresh: tests pass in used
// strokes to see what a read resets.
void Read(const std::string& text, CPindleDrawingData& out)
{
    vosk::CXmlNode* node = Parse(text);
    ASSERT_NE(node, nullptr);
    vosk::XmlConvertTo(node, out);
    vosk::CXmlNode::FreeNode(node);
}

TEST(DrawingDataXmlTest, StrokeWrittenInOrderAndReadBack)
{
    CPindleDrawingData in({{10, 10}, {20, 15}}, 255, 128, 0, 255, Vec2i(-3, 7));
    in.erasable = false;
    // Differs from the brush file a fresh stroke has, "data/gfx/pindle_brush.xml", so the
    // comparison after reading shows that the name really came from the XML.
    in.brushFile = "data/gfx/other_brush.xml";
    in.UncompressedPoints = {{10, 10}, {12, 11}};
    vosk::CXmlNode* node = vosk::XmlConvertFrom(in, "DrawData");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetAttributeText(node->FindAttribute("version")), "1.3.1");
    const char* children[] = {"Color", "BrushFile", "CenterPoint", "Points", "UncompressedPoints"};
    // Ends the test on a wrong count, because the loop and the fixed indexes below rely on five
    // children in this order.
    ASSERT_EQ(node->GetChildCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(node->GetChild(i)->GetName(), children[i]);
    vosk::CXmlNode* color = node->GetChild(0);
    // Red 255, green 128, blue 0 and alpha 255 are written as 00, 80, FF, FF.
    EXPECT_EQ(color->GetAttributeText(color->FindAttribute("_hex")), "0080FFFF");  // blue, green, red, alpha
    // The text sits one level below "Points", and each pair ends with a semicolon, the last one
    // too.
    EXPECT_EQ(node->GetChild(3)->GetChild(0)->GetContent(), "10,10;20,15;");

    CPindleDrawingData out;
    // Gives the target a placement before the read, so that the null found afterwards shows that
    // reading cleared it.
    out.placement.reset(new pindle::CDrawingPlacement);
    vosk::XmlConvertTo(node, out);
    vosk::CXmlNode::FreeNode(node);
    EXPECT_EQ(Show(out.Points), Show(in.Points));
    EXPECT_EQ(Show(out.UncompressedPoints), Show(in.UncompressedPoints));
    EXPECT_FALSE(out.erasable);
    EXPECT_EQ(out.color, in.color);
    EXPECT_EQ(out.brushFile, in.brushFile);
    EXPECT_EQ(out.centerPoint, in.centerPoint);
    EXPECT_EQ(out.placement, nullptr);  // reading drops the placement
    EXPECT_EQ(out.boundsMin, Vec2f(10, 10));
    EXPECT_EQ(out.boundsMax, Vec2f(20, 15));
}

// Writing thins out the points, so a round trip need not return what went in; each row pairs an
// input with what must come back.
TEST(DrawingDataXmlTest, RoundTripTable)
{
    // `points` and `stamps` go into the stroke; `pointsBack` and `stampsBack` are the lists
    // expected after writing and reading.
    struct Case
    {
        const char* name;
        Points points;
        Points stamps;
        Points pointsBack;
        Points stampsBack;
    };
    // Distance counts from the last written point, not the previous input point. After (10, 10),
    // (10.9, 10.1) is about 0.91 away and dropped; (11, 10.5) is about 1.12 away and kept, though
    // it is only 0.41 from the dropped one. The first point is measured from (0, 0), so (0.5, 0.5)
    // goes. Stamps are compared with their neighbour only, so (1, 1) may return after (2, 2),
    // while 1.0000001 counts as a repeat of 1.
    const Case cases[] = {
        {"a first point within a pixel of (0, 0) is dropped", {{0.5f, 0.5f}, {10, 10}}, {}, {{10, 10}}, {}},
        {"points within a pixel of the last written one are dropped",
         {{10, 10}, {10.5f, 10.2f}, {10.9f, 10.1f}, {11, 10.5f}, {12, 10}},
         {},
         {{10, 10}, {11, 10.5f}, {12, 10}},
         {}},
        {"stamps lose consecutive duplicates only", {{5, 5}}, {{1, 1}, {1, 1}, {2, 2}, {1, 1}, {1.0000001f, 1}},
         {{5, 5}}, {{1, 1}, {2, 2}, {1, 1}}},
        {"six significant digits", {{1234.5678f, -98765.43f}}, {}, {{1234.57f, -98765.4f}}, {}},
    };
    for (const Case& c : cases) {
        CPindleDrawingData in(c.points, 0, 0, 0, 255, Vec2i(0, 0));
        in.UncompressedPoints = c.stamps;
        CPindleDrawingData out;
        RoundTrip(in, out);
        EXPECT_EQ(Show(out.Points), Show(c.pointsBack)) << c.name;
        EXPECT_EQ(Show(out.UncompressedPoints), Show(c.stampsBack)) << c.name;
    }
}

// Reads one body under different version attributes; the version alone decides whether coordinates
// are shifted and whether stamps and brush file are used.
TEST(DrawingDataXmlTest, OlderVersionsTable)
{
    // Holds the closing tag but not the opening one, which each row supplies with its own version.
    const std::string body =
        "<Color r=\"1\" g=\"2\" b=\"3\" a=\"4\" />"
        "<BrushFile>data/gfx/old_brush.xml</BrushFile>"
        "<CenterPoint x=\"10\" y=\"20\" />"
        "<Points><DrawData>1,2;3,4;</DrawData></Points>"
        "<UncompressedPoints><Vertices>5,6;</Vertices></UncompressedPoints></DrawData>";
    struct Case
    {
        const char* name;
        const char* open;
        Vec2i centre;
        Points points;
        Points stamps;
        const char* brush;
    };
    // The shift is half the difference between 1024 x 768 and 800 x 600, that is (112, 84): centre
    // (10, 20) becomes (122, 104) and point (1, 2) becomes (113, 86). Versions compare as text:
    // "1.10" sorts after "1.1.0", because '0' follows '.', so its stamps are read and nothing
    // moves, but before "1.2.0", so its brush file is ignored.
    const Case cases[] = {
        {"no version: the 800 x 600 screen moved to the middle", "<DrawData>", {122, 104}, {{113, 86}, {115, 88}}, {},
         "data/gfx/pindle_brush.xml"},
        {"1.0.9", "<DrawData version=\"1.0.9\">", {122, 104}, {{113, 86}, {115, 88}}, {}, "data/gfx/pindle_brush.xml"},
        {"1.1.0: stamps, no brush file", "<DrawData version=\"1.1.0\">", {10, 20}, {{1, 2}, {3, 4}}, {{5, 6}},
         "data/gfx/pindle_brush.xml"},
        {"1.2.0: everything", "<DrawData version=\"1.2.0\">", {10, 20}, {{1, 2}, {3, 4}}, {{5, 6}},
         "data/gfx/old_brush.xml"},
        {"a later version", "<DrawData version=\"1.10\">", {10, 20}, {{1, 2}, {3, 4}}, {{5, 6}},
         "data/gfx/pindle_brush.xml"},  // "1.10" < "1.2.0" as text
    };
    for (const Case& c : cases) {
        CPindleDrawingData out;
        // Without this leftover the rows that expect no stamps could not tell an emptied list from
        // an untouched one.
        out.UncompressedPoints = {{9, 9}};  // emptied by every read
        Read(std::string(c.open) + body, out);
        EXPECT_EQ(out.centerPoint, c.centre) << c.name;
        EXPECT_EQ(Show(out.Points), Show(c.points)) << c.name;
        EXPECT_EQ(Show(out.UncompressedPoints), Show(c.stamps)) << c.name;
        EXPECT_EQ(out.brushFile, c.brush) << c.name;
        EXPECT_EQ(out.color, vosk::CColor<unsigned char>(1, 2, 3, 4)) << c.name;
    }
}

TEST(DrawingDataXmlTest, ColourChannelsAndOldPointElements)
{
    // "_hex" is not read; a missing or out-of-range channel keeps its value.
    CPindleDrawingData out;
    // Red is missing, and 300 and -1 do not fit a channel of 0 to 255, so these three stay at 0
    // and only alpha changes, to 17.
    Read("<DrawData version=\"1.3.1\"><Color _hex=\"00000000\" g=\"300\" b=\"-1\" a=\"17\" /></DrawData>", out);
    EXPECT_EQ(out.color, vosk::CColor<unsigned char>(0, 0, 0, 17));

    // The older one-element-per-point form: one warning, offset by the version like the rest.
    // (Its default brush file is there, without images, so reading it logs nothing.)
    testsupport::CTempHome folder;
    std::filesystem::create_directories("data/gfx");
    testsupport::CTempHome::WriteFile("data/gfx/pindle_brush.xml", "<Brush><Repeat>2</Repeat></Brush>");
    // Recording starts just before the read, so the total of one line checked at the end covers
    // that read alone.
    logtest::CRecordedLog log;
    Read("<DrawData><Points><P x=\"1\" y=\"2\" /><P x=\"3.5\" /><DrawData>7,8;</DrawData><Q x=\"9\" y=\"9\" />"
         "<P x=\"oops\" y=\"4\" /></Points></DrawData>",
         out);
    // With no version every point moves by (112, 84). A missing y or an unreadable x counts as 0,
    // so "3.5" alone gives (115.5, 84) and "oops", 4 gives (112, 88). The DrawData text between
    // the P elements keeps its place in the order, and Q is ignored.
    EXPECT_EQ(Show(out.Points), Show({{113, 86}, {115.5f, 84}, {119, 92}, {112, 88}}));
    int warnings = 0;
    for (const auto& line : log.listener.lines)
        warnings += line.second == vosk::LOG_WARNING &&
                    line.first.find("Old .xml file format in use, the newer one is faster and takes much less "
                                    "diskspace!") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(log.listener.lines.size(), 1u);
}

TEST(DrawingDataXmlTest, NumbersThatDoNotReadAreSkippedWithTheirPoint)
{
    CPindleDrawingData out;
    // A pair is dropped whole if either number is not finite; 1e39 is too large for a float and
    // goes too. "x", "7" and the empty piece are no pairs. "8,9,10" keeps its first two numbers,
    // and the last stamp "3,3" is read without a closing semicolon.
    Read("<DrawData version=\"1.3.1\"><Points><DrawData>"
         "1,2;nan,3;4,-1.#IND;inf,5;1e39,6;x;7;;8,9,10;1.5e2,-0.25;"
         "</DrawData></Points><UncompressedPoints><Vertices>1,1;-nan,2;3,3</Vertices></UncompressedPoints>"
         "</DrawData>",
         out);
    EXPECT_EQ(Show(out.Points), Show({{1, 2}, {8, 9}, {150, -0.25f}}));
    EXPECT_EQ(Show(out.UncompressedPoints), Show({{1, 1}, {3, 3}}));
    // The text holds no bounds, so they are worked out from the points kept: x 150 from the last
    // point, y 9 from (8, 9).
    EXPECT_EQ(out.boundsMax, Vec2f(150, 9));
}

TEST(DrawingDataXmlTest, CollectionSkipsEmptyStrokesAndKeepsMoveBy)
{
    CPindleDrawingDataCollection in;
    in.drawings.push_back(new CPindleDrawingData({{10, 10}, {20, 20}}, 1, 1, 1, 255, Vec2i(15, 15)));
    // A stroke without points; writing leaves it out, so the stroke after it becomes the second
    // one read back.
    in.drawings.push_back(new CPindleDrawingData);
    in.drawings.push_back(new CPindleDrawingData({{30, 30}, {40, 40}}, 2, 2, 2, 255, Vec2i(0, 0)));
    in.MoveBy = Vec2i(-4, 9);

    vosk::CXmlNode* node = vosk::XmlConvertFrom(in, "DrawingData");
    ASSERT_NE(node, nullptr);
    // One "MoveBy" and the two strokes that have points.
    ASSERT_EQ(node->GetChildCount(), 3);
    EXPECT_EQ(node->GetChild(0)->GetName(), "MoveBy");
    EXPECT_EQ(node->GetChild(1)->GetName(), "DrawData");

    CPindleDrawingDataCollection out;
    out.drawings.push_back(new CPindleDrawingData({{1, 1}}, 0, 0, 0, 255, Vec2i(0, 0)));  // replaced
    out.MoveBy = Vec2i(100, 100);
    vosk::XmlConvertTo(node, out);
    vosk::CXmlNode::FreeNode(node);
    ASSERT_EQ(out.drawings.size(), 2u);
    EXPECT_EQ(out.MoveBy, Vec2i(-4, 9));
    EXPECT_EQ(out.drawings[0]->centerPoint, Vec2i(15, 15));
    EXPECT_EQ(out.drawings[1]->color, vosk::CColor<unsigned char>(2, 2, 2, 255));
    EXPECT_EQ(out.drawings[1]->GetType(), 1);

    // Without "MoveBy" the offset is (0, 0).
    vosk::CXmlNode* bare = Parse("<DrawingData><DrawData version=\"1.3.1\" /></DrawingData>");
    // Reuses `out`, which still holds (-4, 9) and two strokes, so the checks show both being
    // replaced. The single stroke has no points yet is kept: empty strokes are skipped in writing,
    // not in reading.
    vosk::XmlConvertTo(bare, out);
    vosk::CXmlNode::FreeNode(bare);
    EXPECT_EQ(out.MoveBy, Vec2i(0, 0));
    EXPECT_EQ(out.drawings.size(), 1u);
}

TEST(DrawingDataXmlTest, OlderFilesWithMoveByLandOnceWhereNewerOnesDo)
{
    // An older file carries its offset in MoveBy; once applied and saved, the file carries
    // the moved points instead, and reading either gives the same drawing.
    vosk::CXmlNode* old = Parse(
        "<DrawingData><MoveBy x=\"10\" y=\"-5\" />"
        "<DrawData version=\"1.3.1\"><CenterPoint x=\"3\" y=\"3\" /><Points><DrawData>1,1;5,5;</DrawData></Points>"
        "</DrawData></DrawingData>");
    CPindleDrawingDataCollection first;
    vosk::XmlConvertTo(old, first);
    vosk::CXmlNode::FreeNode(old);
    // Moves points and centre by (10, -5): (1, 1) becomes (11, -4), (5, 5) becomes (15, 0) and the
    // centre (3, 3) becomes (13, -2).
    first.ApplyMoveBy();

    vosk::CXmlNode* saved = vosk::XmlConvertFrom(first, "DrawingData");
    CPindleDrawingDataCollection second;
    vosk::XmlConvertTo(saved, second);
    vosk::CXmlNode::FreeNode(saved);
    EXPECT_EQ(second.MoveBy, Vec2i(0, 0));
    // A second call must change nothing, since the offset came back as (0, 0); otherwise the
    // drawing would drift with each load and save.
    second.ApplyMoveBy();
    ASSERT_EQ(second.drawings.size(), 1u);
    EXPECT_EQ(Show(second.drawings[0]->Points), Show({{11, -4}, {15, 0}}));
    EXPECT_EQ(second.drawings[0]->centerPoint, Vec2i(13, -2));
}

TEST(DrawingDataXmlTest, StandaloneDrawingFiles)
{
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pindle_drawing_data_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "drawing.xml").string();

    CPindleDrawingDataCollection in;
    in.drawings.push_back(new CPindleDrawingData({{400, 300}, {420, 280}, {440, 300}}, 250, 200, 0, 255, Vec2i(420, 290)));
    ASSERT_TRUE(vosk::SaveXmlFile(in, file, "DrawingData"));
    // Reads the raw tree first, to check that the name given to SaveXmlFile became the root
    // element.
    vosk::CXmlNode* root = vosk::XmlReadFile(file);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "DrawingData");
    vosk::CXmlNode::FreeNode(root);

    CPindleDrawingDataCollection out;
    ASSERT_TRUE(vosk::LoadXmlFile(out, file, "DrawingData"));
    ASSERT_EQ(out.drawings.size(), 1u);
    EXPECT_EQ(Show(out.drawings[0]->Points), Show(in.drawings[0]->Points));

    // A file without a root element, and a missing file, leave the collection as it was.
    const std::string broken = (folder / "broken.xml").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load below.
    std::ofstream(broken) << "no markup here";
    EXPECT_FALSE(vosk::LoadXmlFile(out, broken, "DrawingData"));
    EXPECT_FALSE(vosk::LoadXmlFile(out, (folder / "missing.xml").string(), "DrawingData"));
    // The stroke loaded earlier is still there, so a failed load returns false before it clears
    // anything.
    EXPECT_EQ(out.drawings.size(), 1u);
    // A null node is accepted and likewise leaves the collection alone.
    vosk::XmlConvertTo<CPindleDrawingDataCollection>(nullptr, out);
    EXPECT_EQ(out.drawings.size(), 1u);
    std::filesystem::remove_all(folder);
}

}  // namespace

}  // namespace drawing_data_xml_test
