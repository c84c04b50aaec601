// No shipped level is a near copy of another. Two levels are near copies when they are built
// of the same kinds of parts in the same order at nearly the same places (each pair of parts,
// taken left to right, of one kind, their middles within 1.5 units and their sizes within 1.5
// units of each other: scenery, boards, ropes, wall pins, force objects and user pins, the
// walls at the screen's sides left out), or when their stored solutions draw the same shapes
// (the same number of strokes and clicks, each matched, in any order, by one of the other's
// at nearly the same place and of nearly the same size). The rule is shown on small made-up
// levels first, then applied to every pair of shipped levels (but the old levels awaiting
// their redesign).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/name_list.h"
#include "vosk/utils/xml/xml.h"

// Its own namespace: test files of this folder share a unity batch.
namespace levelcopies {

namespace fs = std::filesystem;

namespace {

const std::string kGame = std::string(PINDLE_SOURCE_DIR) + "/game";
const std::string kSolutions = std::string(PINDLE_SOURCE_DIR) + "/tests/data/solutions";

const float kNearPlace = 1.5f;
const float kNearSize = 1.5f;

// A part of a level or a shape of a solution: its kind and the box around it, in world units.
struct SPart
{
    std::string kind;
    float x = 0, y = 0;  // middle
    float w = 0, h = 0;  // size
};

bool Near(const SPart& a, const SPart& b)
{
    return a.kind == b.kind && std::fabs(a.x - b.x) <= kNearPlace && std::fabs(a.y - b.y) <= kNearPlace &&
           std::fabs(a.w - b.w) <= kNearSize && std::fabs(a.h - b.h) <= kNearSize;
}

// The same kinds in the same order, each pair near.
bool SameBuild(const std::vector<SPart>& a, const std::vector<SPart>& b)
{
    if (a.empty() || a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!Near(a[i], b[i]))
            return false;
    return true;
}

// Every shape of one matched by a shape of the other, each used once.
bool SameShapes(const std::vector<SPart>& a, const std::vector<SPart>& b)
{
    if (a.empty() || a.size() != b.size())
        return false;
    std::vector<bool> used(b.size(), false);
    for (const SPart& p : a) {
        bool found = false;
        for (size_t j = 0; j < b.size() && !found; ++j)
            if (!used[j] && Near(p, b[j]))
                used[j] = found = true;
        if (!found)
            return false;
    }
    return true;
}

const vosk::CXmlNode* Child(const vosk::CXmlNode& node, const std::string& name)
{
    for (int i = 0; i < node.GetChildCount(); ++i)
        if (node.GetChild(unsigned(i))->GetName() == name)
            return node.GetChild(unsigned(i));
    return nullptr;
}

std::vector<const vosk::CXmlNode*> Children(const vosk::CXmlNode* node, const std::string& name)
{
    std::vector<const vosk::CXmlNode*> found;
    for (int i = 0; node && i < node->GetChildCount(); ++i)
        if (node->GetChild(unsigned(i))->GetName() == name)
            found.push_back(node->GetChild(unsigned(i)));
    return found;
}

float Number(const vosk::CXmlNode* node, const std::string& attribute)
{
    float value = 0;
    if (node)
        node->ReadAttribute(attribute, value);
    return value;
}

std::string Text(const vosk::CXmlNode* node)
{
    if (!node)
        return "";
    std::string text = node->GetContent();
    text.erase(0, text.find_first_not_of(" \t\r\n"));
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    return text;
}

float Float(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

SPart Around(const std::string& kind, float x0, float y0, float x1, float y1)
{
    return {kind, (x0 + x1) / 2, (y0 + y1) / 2, x1 - x0, y1 - y0};
}

// A body's box: its position plus its vertices (turned by its rotation) or its radius.
SPart BodyPart(const vosk::CXmlNode& body, const std::string& kind)
{
    const vosk::CXmlNode* at = Child(body, "Position");
    const float px = Number(at, "x"), py = Number(at, "y");
    const float turn = Float(Text(Child(body, "Rotation")));
    float x0 = px, y0 = py, x1 = px, y1 = py;
    for (const vosk::CXmlNode* shape : Children(Child(body, "Shapes"), "Shape")) {
        const float r = Float(Text(Child(*shape, "Radius")));
        x0 = std::min(x0, px - r), x1 = std::max(x1, px + r), y0 = std::min(y0, py - r), y1 = std::max(y1, py + r);
        for (const vosk::CXmlNode* v : Children(Child(*shape, "Vertices"), "Vertex")) {
            const float vx = Number(v, "x"), vy = Number(v, "y");
            const float x = px + vx * std::cos(turn) - vy * std::sin(turn);
            const float y = py + vx * std::sin(turn) + vy * std::cos(turn);
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    return Around(kind, x0, y0, x1, y1);
}

// The parts of a level document, left to right (then top to bottom).
std::vector<SPart> LevelParts(const vosk::CXmlNode& level)
{
    std::vector<SPart> parts;
    if (const vosk::CXmlNode* world = Child(level, "World"))
        for (const vosk::CXmlNode* body : Children(Child(*world, "Bodies"), "Body")) {
            const vosk::CXmlNode* gfx = Child(*body, "Gfx");
            const std::string kind = gfx ? Text(Child(*gfx, "GameSpecificData")) : "";
            if (kind != "wall" && kind != "da_ball")
                parts.push_back(BodyPart(*body, kind.empty() ? "body" : kind));
        }
    for (const vosk::CXmlNode* rope : Children(Child(level, "Ropes"), "RopeBodies")) {
        std::vector<SPart> links;
        for (const vosk::CXmlNode* link : Children(rope, "RBody"))
            links.push_back(BodyPart(*link, "rope"));
        if (links.empty())
            continue;
        float x0 = links[0].x, y0 = links[0].y, x1 = x0, y1 = y0;
        for (const SPart& link : links)
            x0 = std::min(x0, link.x), x1 = std::max(x1, link.x), y0 = std::min(y0, link.y), y1 = std::max(y1, link.y);
        parts.push_back(Around("rope", x0, y0, x1, y1));
    }
    const std::pair<const char*, const char*> points[] = {
        {"WallPins", "WallPin"}, {"UserPins", "UserPin"}, {"ForceObjects", "ForceObject"}};
    for (const auto& [list, item] : points)
        for (const vosk::CXmlNode* node : Children(Child(level, list), item)) {
            const vosk::CXmlNode* at = Child(*node, "Position");
            if (!at)
                at = Child(*node, "ForcePosition");
            parts.push_back({item, Number(at, "x"), Number(at, "y"), 0, 0});
        }
    std::sort(parts.begin(), parts.end(), [](const SPart& a, const SPart& b) {
        return a.x != b.x ? a.x < b.x : (a.y != b.y ? a.y < b.y : a.kind < b.kind);
    });
    return parts;
}

float WorldX(float pixel) { return (pixel - 512.0f) / 32.0f; }
float WorldY(float pixel) { return (pixel - 584.0f) / 32.0f; }

// The shapes of a level's stored solution: each stroke's box (its mouse path's RectMin and
// RectMax) and each click's point.
std::vector<SPart> SolutionShapes(const std::string& level)
{
    std::vector<SPart> shapes;
    const fs::path folder = fs::path(kSolutions) / level;
    std::ifstream in(folder / "recording.txt");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        int kind = 0, step = 0, x = 0, y = 0, used = 0;
        if (std::sscanf(line.c_str(), "%d|%d|%d|%d|%n", &kind, &step, &x, &y, &used) != 4 || used == 0)
            continue;
        if (kind != 2) {
            shapes.push_back({kind == 4 ? "left click" : "right click", WorldX(float(x)), WorldY(float(y)), 0, 0});
            continue;
        }
        const std::string file = line.substr(size_t(used), line.find('|', size_t(used)) - size_t(used));
        vosk::CXmlNode* path = vosk::XmlReadFile((folder / file).string());
        if (!path)
            continue;
        const vosk::CXmlNode* low = Child(*path, "RectMin");
        const vosk::CXmlNode* high = Child(*path, "RectMax");
        shapes.push_back(Around("stroke", WorldX(Number(low, "x")), WorldY(Number(low, "y")), WorldX(Number(high, "x")),
                                WorldY(Number(high, "y"))));
        vosk::CXmlNode::FreeNode(path);
    }
    return shapes;
}

// The levels awaiting their redesign (tests/data/solutions/awaiting_redesign.txt): old levels
// being replaced, near copies among them already known.
std::vector<std::string> AwaitingRedesign() { return testsupport::ReadNameList(kSolutions + "/awaiting_redesign.txt"); }

// The shipped levels but those awaiting their redesign, by name, sorted.
std::vector<std::string> ShippedLevels()
{
    const std::vector<std::string> awaiting = AwaitingRedesign();
    std::vector<std::string> levels;
    for (const fs::directory_entry& entry : fs::directory_iterator(kGame + "/data/levels"))
        if (entry.path().extension() == ".xml" &&
            !std::count(awaiting.begin(), awaiting.end(), entry.path().stem().string()))
            levels.push_back(entry.path().stem().string());
    std::sort(levels.begin(), levels.end());
    return levels;
}

}  // namespace

// The rule on small cases: a part moved 1.4 units or grown 1.4 units is near; 1.6 is not; a
// part of another kind, or in another order, makes another build; shapes match in any order.
TEST(LevelCopies, NearMeansTheSameKindsInOrderWithinOneAndAHalfUnits)
{
    const std::vector<SPart> level = {{"ramp", -10, 0, 10, 4}, {"pit", 0, 4, 3, 1}, {"floor", 8, 3, 10, 2}};
    struct SCase
    {
        const char* name;
        std::vector<SPart> other;
        bool copy;
    };
    const SCase cases[] = {
        {"the same", level, true},
        {"moved 1.4", {{"ramp", -8.6f, 0, 10, 4}, {"pit", 1.4f, 4, 3, 1}, {"floor", 9.4f, 3, 10, 2}}, true},
        {"grown 1.4", {{"ramp", -10, 0, 11.4f, 4}, {"pit", 0, 4, 3, 2.4f}, {"floor", 8, 3, 10, 2}}, true},
        {"one moved 1.6", {{"ramp", -10, 0, 10, 4}, {"pit", 1.6f, 4, 3, 1}, {"floor", 8, 3, 10, 2}}, false},
        {"another kind", {{"ramp", -10, 0, 10, 4}, {"ledge", 0, 4, 3, 1}, {"floor", 8, 3, 10, 2}}, false},
        {"a part more", {{"ramp", -10, 0, 10, 4}, {"pit", 0, 4, 3, 1}, {"floor", 8, 3, 10, 2}, {"WallPin", 9, 0, 0, 0}}, false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(SameBuild(level, c.other), c.copy) << c.name;
        EXPECT_EQ(SameShapes(level, c.other), c.copy) << c.name << " (as shapes)";
    }
    const std::vector<SPart> reordered = {level[2], level[0], level[1]};
    EXPECT_TRUE(SameShapes(level, reordered)) << "the same answer in another order";
    EXPECT_FALSE(SameBuild(level, reordered)) << "a build is read left to right";
    const std::vector<SPart> twice = {level[0], level[0], level[1]};
    EXPECT_FALSE(SameShapes(level, twice)) << "each shape matches once";
}

// The parts and shapes are read as the level files and stored solutions hold them.
TEST(LevelCopies, ALevelsPartsAndSolutionShapesAreReadFromItsFiles)
{
    vosk::CXmlNode* root = vosk::XmlReadFile(kGame + "/data/levels/tutorial_draw_a_box.xml");
    ASSERT_NE(root, nullptr);
    const std::vector<SPart> parts = LevelParts(*root);
    vosk::CXmlNode::FreeNode(root);
    // The ramp, the floor, the floor beyond, the pit; the walls and the ball left out.
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].kind, "ramp");
    EXPECT_NEAR(parts[0].w, 13.5f, 0.01f);
    const auto pit = std::find_if(parts.begin(), parts.end(), [](const SPart& p) { return p.kind == "pit"; });
    ASSERT_NE(pit, parts.end());
    EXPECT_NEAR(pit->x, 2.5f, 0.01f);
    EXPECT_NEAR(pit->w, 5.0f, 0.01f);
    EXPECT_NEAR(pit->h, 1.0f, 0.01f);

    const std::vector<SPart> shapes = SolutionShapes("tutorial_draw_a_box");
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_NEAR(shapes[0].x, 2.5f, 0.2f);
    EXPECT_NEAR(shapes[0].w, 4.0f, 0.2f);
    EXPECT_NEAR(shapes[0].h, 1.5f, 0.2f);
}

TEST(LevelCopies, NoShippedLevelIsANearCopyOfAnother)
{
    const std::vector<std::string> levels = ShippedLevels();
    ASSERT_GE(levels.size(), 10u);
    std::vector<std::vector<SPart>> builds, answers;
    for (const std::string& level : levels) {
        vosk::CXmlNode* root = vosk::XmlReadFile(kGame + "/data/levels/" + level + ".xml");
        ASSERT_NE(root, nullptr) << level;
        builds.push_back(LevelParts(*root));
        vosk::CXmlNode::FreeNode(root);
        answers.push_back(SolutionShapes(level));
        EXPECT_FALSE(answers.back().empty()) << level << " has no stored solution";
    }
    for (size_t i = 0; i < levels.size(); ++i)
        for (size_t j = i + 1; j < levels.size(); ++j) {
            EXPECT_FALSE(SameBuild(builds[i], builds[j]))
                << levels[i] << " and " << levels[j] << " are built of the same parts at nearly the same places";
            EXPECT_FALSE(SameShapes(answers[i], answers[j]))
                << levels[i] << " and " << levels[j] << " are solved by the same shapes";
        }
}

}  // namespace levelcopies
