// The mouse path: point keeping and merging, bounds, the option limits, and its XML form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "pindle_full/cmousepath.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/stroke_test_support.h"
#include "support/temp_home.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml.h"

namespace {

using pindle::CMousePath;
typedef vosk::math::CVector2<float> Vec2f;
typedef std::vector<Vec2f> Points;

// The largest finite float serves as the starting bound, so any accepted point replaces it.
const float kLargest = std::numeric_limits<float>::max();

// Lists are compared as text so that a failure prints the points. The text has six decimals and
// would show a negative zero as "-0.000000", so it is stricter than comparing the numbers.
std::string Show(const Points& points)
{
    std::string text;
    for (const Vec2f& p : points)
        text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return text;
}

TEST(MousePathTest, PointsKeptInBothLists)
{
    // 51 points on one line. On a straight run the newest point replaces the one before it, so
    // only the two ends remain.
    Points straight;
    for (int x = 0; x <= 200; x += 4)
        straight.push_back(Vec2f(float(x), 50.0f));
    // From the second point (101, 101) the later ones are at most 2 away in squared distance,
    // below the default limit of 3, so none of them is added.
    Points jitter = {{100, 100}, {101, 101}, {102, 101}, {100, 101}, {102, 102}, {101, 100}, {101, 101}};
    Points corner = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 10}, {30, 20}, {30, 30}};
    // Nearly straight: bumps of 1 and 2 pixels off the line are turns for the detailed list
    // only (squared distances 1 and 4 are above 0.15, not above 4.5).
    Points bump = {{0, 0}, {20, 0}, {40, 2}, {60, 0}};

    struct Case
    {
        const char* name;
        Points input;
        Points detailed;
        Points simplified;
    };
    // Truncation goes through whole numbers: 10.9 becomes 10, -3.7 becomes -3 and not -4, and -0.5
    // becomes a plain 0.
    const Case cases[] = {
        {"straight line: first and newest point", straight, {{0, 50}, {200, 50}}, {{0, 50}, {200, 50}}},
        {"jitter under sqrt 3 keeps the first two", jitter, {{100, 100}, {101, 101}}, {{100, 100}, {101, 101}}},
        {"turning points stay", corner, {{0, 0}, {30, 0}, {30, 30}}, {{0, 0}, {30, 0}, {30, 30}}},
        {"coordinates truncate toward zero", {{10.9f, -3.7f}, {-0.5f, 7.99f}}, {{10, -3}, {0, 7}}, {{10, -3}, {0, 7}}},
        {"repeated point", {{5, 5}, {9, 9}, {9, 9}, {9, 9}}, {{5, 5}, {9, 9}}, {{5, 5}, {9, 9}}},
        {"small bump", bump, {{0, 0}, {20, 0}, {40, 2}, {60, 0}}, {{0, 0}, {60, 0}}},
    };
    for (const Case& c : cases) {
        const CMousePath path = stroketest::MousePath(c.input);
        EXPECT_EQ(Show(path.PathPoints), Show(c.detailed)) << c.name;
        EXPECT_EQ(Show(path.SimplifiedPathPoints), Show(c.simplified)) << c.name;
    }
}

TEST(MousePathTest, BoundsAndExtremesFollowEveryPoint)
{
    // A jitter: the lists stop at two points, the bounds still grow.
    const CMousePath path =
        stroketest::MousePath({{100, 100}, {101, 101}, {100, 102}, {102, 100}, {102, 102}, {100, 100}});
    // (102, 102) is too close to be kept in a list but still has to widen the bounds, so bounds
    // can't be recomputed from the lists afterwards.
    EXPECT_EQ(path.PathPoints.size(), 2u);
    EXPECT_EQ(path.SimplifiedPathPoints.size(), 2u);
    EXPECT_EQ(path.GetRectMin(), Vec2f(100, 100));
    EXPECT_EQ(path.GetRectMax(), Vec2f(102, 102));
    // Of equal x (or y) the later point is the right (bottom) one and the earlier the left (top).
    EXPECT_EQ(path.PRight, Vec2f(102, 102));
    // x 100 occurs in the first, third and last points, and the first one stays. At the bottom,
    // (100, 102) gives way to the later (102, 102).
    EXPECT_EQ(path.PLeft, Vec2f(100, 100));
    EXPECT_EQ(path.PBottom, Vec2f(102, 102));
    EXPECT_EQ(path.PTop, Vec2f(100, 100));
}

TEST(MousePathTest, EmptinessClearAndRefusedPoints)
{
    CMousePath path;
    EXPECT_TRUE(path.IsEmpty());
    // Pushed past AddPoint, so only one list has a point and the bounds don't know about it. A
    // path counts as filled only when both lists have points.
    path.PathPoints.push_back(Vec2f(1, 1));
    EXPECT_TRUE(path.IsEmpty());  // one list is still empty
    path.AddPoint(Vec2f(5, 5));
    EXPECT_FALSE(path.IsEmpty());

    logtest::CRecordedLog log;
    // One bad coordinate is enough to refuse the whole point, before lists or bounds change. A NaN
    // or an infinity in the bounds would spoil them for later points.
    path.AddPoint(Vec2f(std::numeric_limits<float>::quiet_NaN(), 3));
    path.AddPoint(Vec2f(4, std::numeric_limits<float>::infinity()));
    EXPECT_EQ(path.SimplifiedPathPoints.size(), 1u);
    EXPECT_EQ(path.GetRectMax(), Vec2f(5, 5));
    EXPECT_EQ(log.Count("refused a point that is not finite", vosk::LOG_DEBUG), 2);

    // No pin lives at this address. It only has to be different from null, and the path may store
    // and forget it but never read or delete it.
    path.SetStartPin(reinterpret_cast<pindle::CUserPin*>(&path));
    path.Clear();
    EXPECT_TRUE(path.PathPoints.empty());
    EXPECT_TRUE(path.SimplifiedPathPoints.empty());
    EXPECT_EQ(path.GetStartPin(), nullptr);
    // The empty bounds are inside out, with the minimum above the maximum, so the first point sets
    // both. The extreme points start the same way, but only in the coordinate they are compared
    // by.
    EXPECT_EQ(path.GetRectMin(), Vec2f(kLargest, kLargest));
    EXPECT_EQ(path.GetRectMax(), Vec2f(-kLargest, -kLargest));
    EXPECT_EQ(path.PLeft, Vec2f(kLargest, 0));
    EXPECT_EQ(path.PBottom, Vec2f(0, -kLargest));
}

TEST(MousePathTest, PlotLimitsOfZeroOrBelowCountAsDefaultsWithOneLine)
{
    // Repeated points, short moves and long ones, so the limits matter at several points and a
    // wrong limit would change the lists.
    Points input = {{0, 0}, {3, 0}, {3, 0}, {3, 0}, {40, 1}, {40, 1}, {80, 0}, {81, 1}, {120, 40}, {120, 40}};
    pindle::CPixelPlotThresholds defaults;
    CMousePath expected;
    for (const Vec2f& p : input)
        expected.AddPoint(p, defaults);  // usable limits also clear earlier reports

    // Only the two plot limits are spoiled. The change limits keep their defaults, so the result
    // must equal the expected path exactly.
    pindle::CPixelPlotThresholds bad;
    bad.highDetailPixelPlot = 0.0f;
    bad.lowDetailPixelPlot = -2.0f;
    logtest::CRecordedLog log;
    CMousePath path;
    // Thirty points go in with bad limits, and Clear() runs between the rounds. Each bad limit is
    // still reported once, so the report is tied neither to a point nor to a cleared path.
    for (int round = 0; round < 3; ++round) {
        path.Clear();
        for (const Vec2f& p : input)
            path.AddPoint(p, bad);
    }
    EXPECT_EQ(Show(path.PathPoints), Show(expected.PathPoints));
    EXPECT_EQ(Show(path.SimplifiedPathPoints), Show(expected.SimplifiedPathPoints));
    EXPECT_EQ(log.Count("highDetailPixelPlot", vosk::LOG_WARNING), 1);
    EXPECT_EQ(log.Count("lowDetailPixelPlot", vosk::LOG_WARNING), 1);
    EXPECT_EQ(log.listener.lines.size(), 2u);
}

// Returns the text inside the named list. A list that is absent or has another shape gives
// "<missing>", which can't be confused with the empty text of an empty list.
std::string PData(vosk::CXmlNode* root, const std::string& list)
{
    for (int i = 0; i < root->GetChildCount(); ++i) {
        vosk::CXmlNode* child = root->GetChild(i);
        if (child->GetName() == list && child->GetChildCount() == 1 && child->GetChild(0)->GetName() == "PData")
            return child->GetChild(0)->GetContent();
    }
    return "<missing>";
}

TEST(MousePathTest, WritesElementsInOrderAndPointTexts)
{
    const CMousePath path = stroketest::MousePath({{412.7f, 230.2f}, {413, 236}});
    // The caller owns the tree and has to free it with FreeNode, here and after each parse or read
    // below.
    vosk::CXmlNode* root = vosk::XmlConvertFrom(path, "MousePath");
    ASSERT_NE(root, nullptr);
    const char* names[] = {"RectMin", "RectMax", "PLeft", "PRight", "PTop", "PBottom", "PathPoints",
                           "SimplifiedPathPoints"};
    // Stops the test on a wrong count, since the loop below reads eight children by index.
    ASSERT_EQ(root->GetChildCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(root->GetChild(i)->GetName(), names[i]);
    EXPECT_EQ(PData(root, "PathPoints"), "412,230;413,236;");
    EXPECT_EQ(PData(root, "SimplifiedPathPoints"), "412,230;413,236;");
    vosk::CXmlNode::FreeNode(root);

    // A cleared path stores the extreme starting values and empty point texts.
    root = vosk::XmlConvertFrom(CMousePath(), "MousePath");
    EXPECT_EQ(PData(root, "PathPoints"), "");
    CMousePath back;
    // Set to something else first, so a read that did nothing would be noticed.
    back.RectMin = Vec2f(1, 1);
    vosk::XmlConvertTo(root, back);
    // Neighbouring floats of this size are about 2e31 apart, and the value has been through text,
    // so the tolerance has to be relative.
    EXPECT_NEAR(back.GetRectMin().x, kLargest, kLargest * 1e-5f);
    EXPECT_NEAR(back.GetRectMax().y, -kLargest, kLargest * 1e-5f);
    vosk::CXmlNode::FreeNode(root);
}

// The tree outlives the parser and the handler, which end with this function. The caller frees it.
vosk::CXmlNode* Parse(const std::string& text)
{
    vosk::CXmlParser parser;
    vosk::CXmlHandler handler;
    parser.ParseString(text, handler);
    return handler.GetRootNode();
}

TEST(MousePathTest, ReadingAppendsSkipsBadPiecesAndKeepsWhatIsMissing)
{
    vosk::CXmlNode* root = Parse(
        "<MousePath><RectMax x=\"600\" y=\"400\" /><PLeft x=\"3\" y=\"4\" />"
        "<PathPoints><PData>1,2;x,3;4,y;;5;6,7,8;nan,1;inf,2;1e50,3; 9 , 10 ;-1.5,+2;</PData></PathPoints>"
        "</MousePath>");
    ASSERT_NE(root, nullptr);
    // Starts with two points so that appending can be told from replacing.
    CMousePath path = stroketest::MousePath({{50, 60}, {70, 80}});
    vosk::XmlConvertTo(root, path);
    // "x,3", "4,y", the empty piece and "5" lack a number and are skipped, as are nan, inf and
    // 1e50, which is too large for a float. "6,7,8" gives (6, 7), and spaces and a plus sign are
    // accepted. Points read from text are not truncated: -1.5 stays.
    EXPECT_EQ(Show(path.PathPoints), Show({{50, 60}, {70, 80}, {1, 2}, {6, 7}, {9, 10}, {-1.5f, 2}}));
    EXPECT_EQ(Show(path.SimplifiedPathPoints), Show({{50, 60}, {70, 80}}));  // missing: unchanged
    EXPECT_EQ(path.GetRectMax(), Vec2f(600, 400));                           // stored bounds taken
    // The appended (1, 2) lies outside this corner, which still doesn't move: reading takes stored
    // bounds and doesn't derive them from the points.
    EXPECT_EQ(path.GetRectMin(), Vec2f(50, 60));
    EXPECT_EQ(path.PLeft, Vec2f(3, 4));
    EXPECT_EQ(path.PRight, Vec2f(70, 80));
    vosk::CXmlNode::FreeNode(root);

    vosk::XmlConvertTo<CMousePath>(nullptr, path);  // nothing for a null element
    EXPECT_EQ(path.PathPoints.size(), 6u);
}

TEST(MousePathTest, SavingCreatesMissingFoldersAndReadsBackTheSame)
{
    // The process number in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pindle_mouse_path_" + std::to_string(::getpid()));
    const std::string file = (folder / "temp" / "debug" / "mouse_path_1.xml").string();
    // Anything left under this name is removed first, so that saving really has to create three
    // levels of folders.
    std::filesystem::remove_all(folder);

    // Whole numbers, so truncation on adding and the text form lose nothing and the lists can be
    // compared exactly.
    CMousePath path = stroketest::MousePath({{10, 10}, {50, 12}, {90, 60}, {40, 95}, {11, 14}});
    ASSERT_TRUE(vosk::SaveXmlFile(path, file, "MousePath"));
    vosk::CXmlNode* root = vosk::XmlReadFile(file);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "MousePath");
    vosk::CXmlNode::FreeNode(root);

    CMousePath back;
    ASSERT_TRUE(vosk::LoadXmlFile(back, file, "MousePath"));
    EXPECT_EQ(Show(back.PathPoints), Show(path.PathPoints));
    EXPECT_EQ(Show(back.SimplifiedPathPoints), Show(path.SimplifiedPathPoints));
    EXPECT_EQ(back.GetRectMin(), path.GetRectMin());
    EXPECT_EQ(back.GetRectMax(), path.GetRectMax());
    EXPECT_EQ(back.PTop, path.PTop);
    EXPECT_EQ(back.PBottom, path.PBottom);
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// The limits come from the gameplay options while they exist, their defaults otherwise.
TEST(MousePathTest, PlotLimitsFollowTheGameplayOptions)
{
    testsupport::CTempHome home;
    testsupport::CTempHome::MakeFolder("data");
    testsupport::CTempHome::MakeFolder("data/dev");
    // No options exist yet, so this is the built-in default.
    EXPECT_EQ(pindle::GetPixelPlotThresholds().lowDetailPixelPlot, 9.0f);

    pindle::CGlobalOptions* options = pindle::CGlobalOptions::Create();
    ASSERT_TRUE(options && options->gameplay);
    // One limit of each detail level is changed, each to a value that differs from its default, so
    // a mix-up of the fields would show.
    options->gameplay->highDetailPixelPlot = 5.5f;
    options->gameplay->lowDetailPixelChange = 1.25f;
    const pindle::CPixelPlotThresholds limits = pindle::GetPixelPlotThresholds();
    EXPECT_EQ(limits.highDetailPixelPlot, 5.5f);
    EXPECT_EQ(limits.lowDetailPixelChange, 1.25f);
    pindle::CGlobalOptions::Destroy();

    // Back to 3 and not 5.5: the limits are looked up on each call, and nothing is kept from the
    // destroyed options.
    EXPECT_EQ(pindle::GetPixelPlotThresholds().highDetailPixelPlot, 3.0f);
}

}  // namespace
