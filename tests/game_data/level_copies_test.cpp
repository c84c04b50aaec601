// No shipped level is a near copy of another. Two levels are near copies when they are built
// of the same parts at nearly the same places, the whole perhaps moved, with a few parts
// added, taken away or moved (three at most, and at most half as many as match; parts of one
// kind, near as Near says: scenery, boards, ropes, wall pins, force objects and user pins,
// the walls at the screen's sides left out); or when their stored solutions give the same
// answer (the same strokes and clicks, in any order), or one draws a stroke of the other's
// again at nearly the same place (its middle and size within 2 units, of a like shape); or, on
// one island, when each is solved by one stroke of the same kind (plank, box, wheel, wedge) and
// nearly the same size laid over a like layout (the parts under it mostly of the same kinds),
// wherever on the screen. The rules are shown on small made-up cases first, then applied to
// every pair of shipped levels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/xml_tree.h"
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

// Of one kind, once the first is moved by the shift: their middles within kNearPlace of each
// other and their sizes within kNearSize; or, for parts with an area, their boxes sharing two
// thirds of the box both cover (a long board whose end moved 2 units is nearly the same
// board).
bool Near(const SPart& a, const SPart& b, float shiftX = 0, float shiftY = 0)
{
    if (a.kind != b.kind)
        return false;
    const float ax = a.x + shiftX, ay = a.y + shiftY;
    if (std::fabs(ax - b.x) <= kNearPlace && std::fabs(ay - b.y) <= kNearPlace && std::fabs(a.w - b.w) <= kNearSize &&
        std::fabs(a.h - b.h) <= kNearSize)
        return true;
    if (a.w * a.h <= 0 || b.w * b.h <= 0)
        return false;
    auto overlap = [](float a0, float a1, float b0, float b1) { return std::max(0.0f, std::min(a1, b1) - std::max(a0, b0)); };
    const float shared = overlap(ax - a.w / 2, ax + a.w / 2, b.x - b.w / 2, b.x + b.w / 2) *
                         overlap(ay - a.h / 2, ay + a.h / 2, b.y - b.h / 2, b.y + b.h / 2);
    return shared * 3 >= (a.w * a.h + b.w * b.h - shared) * 2;
}

// Two builds compared under one shift of the whole: the parts matched one to one (each part of
// the first taking the closest near part of the second still free, the second moved back by
// the shift), and the changes between them: every part left over on either side, a part left
// over on both sides with one of its kind (moved) counted once.
struct SBuildMatch
{
    int matched = 0;
    int changes = 0;
    float shiftX = 0, shiftY = 0;
};

SBuildMatch MatchUnder(const std::vector<SPart>& a, const std::vector<SPart>& b, float shiftX, float shiftY)
{
    SBuildMatch match;
    match.shiftX = shiftX, match.shiftY = shiftY;
    std::vector<bool> used(b.size(), false);
    std::vector<std::string> leftInA;
    for (const SPart& p : a) {
        int best = -1;
        float bestDistance = 0;
        for (size_t j = 0; j < b.size(); ++j) {
            if (used[j] || !Near(p, b[j], shiftX, shiftY))
                continue;
            const float distance = std::hypot(p.x + shiftX - b[j].x, p.y + shiftY - b[j].y);
            if (best < 0 || distance < bestDistance)
                best = int(j), bestDistance = distance;
        }
        if (best >= 0)
            used[size_t(best)] = true, ++match.matched;
        else
            leftInA.push_back(p.kind);
    }
    match.changes = int(leftInA.size());
    for (size_t j = 0; j < b.size(); ++j) {
        if (used[j])
            continue;
        const auto moved = std::find(leftInA.begin(), leftInA.end(), b[j].kind);
        if (moved != leftInA.end())
            leftInA.erase(moved);
        else
            ++match.changes;
    }
    return match;
}

// The best comparison of two builds: under no shift, or one that brings a part of the first onto
// a part of the second of its kind; the most parts matched, then the fewest changes.
SBuildMatch MatchBuilds(const std::vector<SPart>& a, const std::vector<SPart>& b)
{
    SBuildMatch best = MatchUnder(a, b, 0, 0);
    for (const SPart& p : a)
        for (const SPart& q : b) {
            if (p.kind != q.kind)
                continue;
            const SBuildMatch match = MatchUnder(a, b, q.x - p.x, q.y - p.y);
            if (match.matched > best.matched || (match.matched == best.matched && match.changes < best.changes))
                best = match;
        }
    return best;
}

// A near copy: the same parts at nearly the same places, the whole perhaps moved, with a few
// parts added, taken away or moved: three matched at least, three changes at most, and no more
// changes than half the parts matched.
bool NearCopy(const SBuildMatch& match)
{
    return match.matched >= 3 && match.changes <= 3 && 2 * match.changes <= match.matched;
}

bool NearCopy(const std::vector<SPart>& a, const std::vector<SPart>& b) { return NearCopy(MatchBuilds(a, b)); }

// Every shape of one matched by a shape of the other, each used once: the same answer,
// perhaps in another order.
bool SameShapes(const std::vector<SPart>& a, const std::vector<SPart>& b)
{
    return !a.empty() && a.size() == b.size() && MatchUnder(a, b, 0, 0).matched == int(a.size());
}

// A stroke of one solution drawn again by the other at nearly the same place: their middles
// and their sizes within kReusedStroke units of each other, and each side at most twice the
// other's and half a unit (a pin is no box). The first such pair, or none.
const float kReusedStroke = 2.0f;

std::optional<std::pair<SPart, SPart>> SharedStroke(const std::vector<SPart>& a, const std::vector<SPart>& b)
{
    auto within = [](float p, float q) { return std::fabs(p - q) <= kReusedStroke; };
    auto alike = [&within](float p, float q) { return within(p, q) && std::max(p, q) <= 2 * std::min(p, q) + 0.5f; };
    for (const SPart& p : a)
        for (const SPart& q : b)
            if (p.kind == "stroke" && q.kind == "stroke" && within(p.x, q.x) && within(p.y, q.y) && alike(p.w, q.w) &&
                alike(p.h, q.h))
                return std::make_pair(p, q);
    return std::nullopt;
}

using testsupport::XmlChild;
using testsupport::XmlChildren;
// A one-stroke answer: the stroke's box, the kind of shape it draws and the ground under it.
struct SOneShape
{
    SPart box;
    std::string shape;          // "plank", "box", "wheel" or "wedge"
    std::vector<float> ground;  // how far below the stroke the ground lies, at nine points across it
};

// The kind of shape a closed stroke draws, from its outline (world units): long and thin, a
// plank; else by how much of its box it fills: nearly all, a box; about a quarter less, a
// wheel; about half, a wedge.
std::string ShapeKind(const std::vector<std::pair<float, float>>& outline)
{
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    double area = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const auto [ax, ay] = outline[i];
        const auto [bx, by] = outline[(i + 1) % outline.size()];
        area += double(ax) * by - double(bx) * ay;
        x0 = std::min(x0, ax), x1 = std::max(x1, ax), y0 = std::min(y0, ay), y1 = std::max(y1, ay);
    }
    const float w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0)
        return "line";
    if (std::max(w, h) >= 4 * std::min(w, h))
        return "plank";
    const double fill = std::fabs(area) / 2 / (double(w) * h);
    return fill >= 0.87 ? "box" : fill >= 0.62 ? "wheel" : "wedge";
}

// The deepest ground counted: anything lower is as good as none.
const float kNoGround = 6;

// The ground under a stroke: at nine points across it, how far below its bottom the top of the
// first part with an area lies (a shape drawn in the air falls onto it); ropes give way and
// count as no ground.
std::vector<float> GroundUnder(const SPart& stroke, const std::vector<SPart>& parts)
{
    std::vector<float> ground;
    const float bottom = stroke.y + stroke.h / 2;
    for (int i = 0; i < 9; ++i) {
        const float x = stroke.x - stroke.w * 0.45f + stroke.w * 0.9f * float(i) / 8;
        float depth = kNoGround;
        for (const SPart& part : parts) {
            const float top = part.y - part.h / 2;
            if (part.kind != "rope" && part.w * part.h > 0 && std::fabs(x - part.x) <= part.w / 2 && top >= bottom - 0.3f)
                depth = std::min(depth, std::max(0.0f, top - bottom));
        }
        ground.push_back(depth);
    }
    return ground;
}

// Two one-stroke answers alike: the same kind of shape, each side of nearly the same size
// (within half a unit, or within a third of the smaller), over a like layout (the ground under
// them a unit apart at most, on average across the stroke).
bool AlikeOneShape(const SOneShape& a, const SOneShape& b)
{
    auto near = [](float p, float q) { return std::fabs(p - q) <= 0.5f || std::max(p, q) <= 1.35f * std::min(p, q); };
    if (a.shape != b.shape || !near(a.box.w, b.box.w) || !near(a.box.h, b.box.h) || a.ground.size() != b.ground.size())
        return false;
    float apart = 0;
    for (size_t i = 0; i < a.ground.size(); ++i)
        apart += std::fabs(a.ground[i] - b.ground[i]);
    return apart <= float(a.ground.size());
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
    const vosk::CXmlNode* at = XmlChild(&body, "Position");
    const float px = Number(at, "x"), py = Number(at, "y");
    const float turn = Float(Text(XmlChild(&body, "Rotation")));
    float x0 = px, y0 = py, x1 = px, y1 = py;
    for (const vosk::CXmlNode* shape : XmlChildren(XmlChild(&body, "Shapes"), "Shape")) {
        const float r = Float(Text(XmlChild(shape, "Radius")));
        x0 = std::min(x0, px - r), x1 = std::max(x1, px + r), y0 = std::min(y0, py - r), y1 = std::max(y1, py + r);
        for (const vosk::CXmlNode* v : XmlChildren(XmlChild(shape, "Vertices"), "Vertex")) {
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
    if (const vosk::CXmlNode* world = XmlChild(&level, "World"))
        for (const vosk::CXmlNode* body : XmlChildren(XmlChild(world, "Bodies"), "Body")) {
            const vosk::CXmlNode* gfx = XmlChild(body, "Gfx");
            const std::string kind = gfx ? Text(XmlChild(gfx, "GameSpecificData")) : "";
            if (kind != "wall" && kind != "da_ball")
                parts.push_back(BodyPart(*body, kind.empty() ? "body" : kind));
        }
    for (const vosk::CXmlNode* rope : XmlChildren(XmlChild(&level, "Ropes"), "RopeBodies")) {
        std::vector<SPart> links;
        for (const vosk::CXmlNode* link : XmlChildren(rope, "RBody"))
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
        for (const vosk::CXmlNode* node : XmlChildren(XmlChild(&level, list), item)) {
            const vosk::CXmlNode* at = XmlChild(node, "Position");
            if (!at)
                at = XmlChild(node, "ForcePosition");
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
        const vosk::CXmlNode* low = XmlChild(path, "RectMin");
        const vosk::CXmlNode* high = XmlChild(path, "RectMax");
        shapes.push_back(Around("stroke", WorldX(Number(low, "x")), WorldY(Number(low, "y")), WorldX(Number(high, "x")),
                                WorldY(Number(high, "y"))));
        vosk::CXmlNode::FreeNode(path);
    }
    return shapes;
}

// A level's answer when its stored solution is one stroke and nothing else: the stroke's box,
// the kind of shape its outline draws, and the kinds of the level's parts under it.
std::optional<SOneShape> OneStrokeAnswer(const std::string& level, const std::vector<SPart>& parts)
{
    const fs::path folder = fs::path(kSolutions) / level;
    std::ifstream in(folder / "recording.txt");
    std::string line, file;
    std::getline(in, line);
    int actions = 0;
    while (std::getline(in, line)) {
        int kind = 0, step = 0, x = 0, y = 0, used = 0;
        if (std::sscanf(line.c_str(), "%d|%d|%d|%d|%n", &kind, &step, &x, &y, &used) != 4 || used == 0)
            continue;
        ++actions;
        if (kind == 2)
            file = line.substr(size_t(used), line.find('|', size_t(used)) - size_t(used));
    }
    if (actions != 1 || file.empty())
        return std::nullopt;
    vosk::CXmlNode* path = vosk::XmlReadFile((folder / file).string());
    if (!path)
        return std::nullopt;
    SOneShape answer;
    const vosk::CXmlNode* low = XmlChild(path, "RectMin");
    const vosk::CXmlNode* high = XmlChild(path, "RectMax");
    answer.box = Around("stroke", WorldX(Number(low, "x")), WorldY(Number(low, "y")), WorldX(Number(high, "x")),
                        WorldY(Number(high, "y")));
    std::vector<std::pair<float, float>> outline;
    const std::string points = Text(XmlChild(XmlChild(path, "PathPoints"), "PData"));
    for (size_t at = 0; at < points.size();) {
        float x = 0, y = 0;
        if (std::sscanf(points.c_str() + at, "%f,%f", &x, &y) == 2)
            outline.emplace_back(WorldX(x), WorldY(y));
        const size_t semicolon = points.find(';', at);
        at = semicolon == std::string::npos ? points.size() : semicolon + 1;
    }
    vosk::CXmlNode::FreeNode(path);
    answer.shape = ShapeKind(outline);
    answer.ground = GroundUnder(answer.box, parts);
    return answer;
}

// The island of every listed level (by name), as the shipped level list places it.
std::map<std::string, int> ListedIslands()
{
    std::map<std::string, int> islands;
    vosk::CXmlNode* list = vosk::XmlReadFile(kGame + "/data/level_list.xml");
    if (!list)
        return islands;
    for (const vosk::CXmlNode* entry : XmlChildren(list, "Level")) {
        const std::string file = testsupport::XmlAttribute(entry, "filename");
        const std::string name = fs::path(file).stem().string();
        islands[name] = std::atoi(testsupport::XmlAttribute(entry, "island_id").c_str());
    }
    vosk::CXmlNode::FreeNode(list);
    return islands;
}

// The shipped levels by name, sorted.
std::vector<std::string> ShippedLevels()
{
    std::vector<std::string> levels;
    for (const fs::directory_entry& entry : fs::directory_iterator(kGame + "/data/levels"))
        if (entry.path().extension() == ".xml")
            levels.push_back(entry.path().stem().string());
    std::sort(levels.begin(), levels.end());
    return levels;
}

std::string Describe(const SPart& part)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s at (%.1f, %.1f), %.1f x %.1f", part.kind.c_str(), double(part.x),
                  double(part.y), double(part.w), double(part.h));
    return text;
}

}  // namespace

// The rule on a small made-up level of seven parts: a copy with the whole moved, with a part
// or two added, taken away or moved (by 2 units: beyond the 1.5 of "near"), grown a little or
// stretched to the walls, is a near copy, and so is the whole moved 2 units with two pins
// added and a part moved; three of its seven parts moved, four changes, another level, or
// two parts in common are not.
TEST(LevelCopies, ACopyWithAPartOrTwoAddedOrMovedIsANearCopy)
{
    const std::vector<SPart> level = {{"ramp", -10, 0, 10, 4},  {"seesaw", -7, -2, 6, 0.5f}, {"ledge", -4, 2, 3, 1},
                                      {"pit", 0, 4, 3, 1},      {"WallPin", 2, -1, 0, 0},    {"box", 5, -4, 2, 2},
                                      {"floor", 8, 3, 10, 2}};
    auto with = [&level](std::vector<SPart> parts) {
        std::vector<SPart> copy = level;
        copy.insert(copy.end(), parts.begin(), parts.end());
        return copy;
    };
    auto moved = [&level](std::vector<size_t> which, float dx, float dy) {
        std::vector<SPart> copy = level;
        for (const size_t i : which)
            copy[i].x += dx, copy[i].y += dy;
        return copy;
    };
    const std::vector<size_t> all = {0, 1, 2, 3, 4, 5, 6};
    const SPart pin = {"UserPin", 5, -2, 0, 0}, otherPin = {"UserPin", 6, 1, 0, 0};
    struct SCase
    {
        const char* name;
        std::vector<SPart> other;
        bool copy;
    };
    const SCase cases[] = {
        {"the same", level, true},
        {"the whole moved 2 units right and 1 up", moved(all, 2, -1), true},
        {"a part added", with({pin}), true},
        {"two pins added", with({pin, otherPin}), true},
        {"the whole moved 2 units, two pins added and the box moved 3 units",
         [&] {
             std::vector<SPart> copy = moved(all, 2, 0);
             copy[5].x += 3;
             copy.push_back(pin);
             copy.push_back(otherPin);
             return copy;
         }(),
         true},
        {"a part taken away", {level[0], level[1], level[2], level[3], level[5], level[6]}, true},
        {"a part moved 2 units", moved({3}, 2, 0), true},
        {"two parts moved 2 units", moved({3, 5}, 0, 2), true},
        {"the whole moved 2 units, the ramp and the floor stretched to the walls",
         [&] {
             std::vector<SPart> copy = moved(all, 2, 0);
             copy[0].x -= 1, copy[0].w += 2;
             copy[6].x -= 1, copy[6].w -= 2;
             return copy;
         }(),
         true},
        {"three of seven parts moved 2 units", moved({1, 3, 5}, 0, 2), false},
        {"a part moved 1.4 and one grown 1.4",
         [&] {
             std::vector<SPart> copy = moved({3}, 1.4f, 0);
             copy[6].w += 1.4f;
             return copy;
         }(),
         true},
        {"four parts added", with({pin, otherPin, {"box", 0, -6, 2, 2}, {"rope", -2, -3, 1, 4}}), false},
        {"four parts moved 2 units", moved({1, 2, 3, 5}, 0, 2), false},
        {"two parts moved 2 units, two pins added",
         [&] {
             std::vector<SPart> copy = moved({1, 3}, 0, 2);
             copy.push_back(pin);
             copy.push_back(otherPin);
             return copy;
         }(),
         false},
        {"another level", {{"ramp", 10, -6, 6, 2}, {"pit", -8, 4, 5, 1}, {"floor", -2, 3, 12, 2}}, false},
        {"two parts in common", {level[0], level[6]}, false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(NearCopy(level, c.other), c.copy) << c.name;
        EXPECT_EQ(NearCopy(c.other, level), c.copy) << c.name << " (the other way round)";
    }
}

// A solution's shapes: two levels whose solutions draw one stroke again at nearly the same
// place (middle and size within 2 units: Mind the Gap's plank laid 2 units lower, or a unit
// lower and 1.6 units longer) share it, whatever else either draws; a stroke 3 units off or
// longer is another, and so is a pin or a thin post beside a box; clicks are no shapes. The whole answer drawn again in another order is the same
// answer.
TEST(LevelCopies, ASolutionStrokeDrawnAgainAtNearlyTheSamePlaceIsShared)
{
    const SPart plank = {"stroke", 0, 1, 9, 0.5f};
    const SPart box = {"stroke", 6, -2, 2.8f, 2.6f};
    const SPart click = {"left click", -9, -3, 0, 0};
    struct SCase
    {
        const char* name;
        std::vector<SPart> other;
        bool shared;
    };
    const SCase cases[] = {
        {"the plank again, with a box elsewhere", {{"stroke", -6, -5, 2, 2}, {"stroke", 0.5f, 1.2f, 9.3f, 0.6f}}, true},
        {"the plank 2 units lower", {{"stroke", 0, 3, 9, 0.5f}}, true},
        {"the plank a unit lower and 1.6 units longer", {{"stroke", 0.2f, 2, 10.6f, 0.5f}}, true},
        {"the plank 3 units lower", {{"stroke", 0, 4, 9, 0.5f}}, false},
        {"the plank 3 units longer at one end", {{"stroke", 1.5f, 1, 12, 0.5f}}, false},
        {"a pin beside the box", {{"stroke", 6.5f, -1.5f, 0.7f, 0.7f}}, false},
        {"a post beside the box", {{"stroke", 6.5f, -1.5f, 0.4f, 2.6f}}, false},
        {"a click at the same place", {{"left click", -9, -3, 0, 0}}, false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(SharedStroke({plank, box, click}, c.other).has_value(), c.shared) << c.name;
        EXPECT_EQ(SharedStroke(c.other, {plank, box, click}).has_value(), c.shared) << c.name << " (the other way round)";
    }
    EXPECT_TRUE(SameShapes({plank, box, click}, {click, box, plank})) << "the same answer in another order";
    EXPECT_FALSE(SameShapes({plank, box}, {plank, plank})) << "each shape matches once";
}

// Two levels each solved by one stroke: a plank of nearly the same size over a gap with a ledge
// at both ends is the same answer however the rest differs (the gap a unit shallower, elsewhere
// on the screen); so is a box a little bigger in a like pit. Another kind of shape, a plank
// twice as long, a box half again as tall, or the same plank laid on a board or the box over a
// pit two units deeper are other answers.
TEST(LevelCopies, OneStrokeAnswersOfAKindAndSizeOverALikeLayoutAreAlike)
{
    const std::vector<float> gap = {0.4f, 5.4f, 5.4f, 5.4f, 5.4f, 5.4f, 5.4f, 5.4f, 0.4f};
    const std::vector<float> board(9, 0.5f), pit(9, 1.5f), deepPit(9, 3.5f);
    const SOneShape plank = {{"stroke", 0, -1.6f, 9.1f, 0.5f}, "plank", gap};
    const SOneShape box = {{"stroke", 2.5f, 1.8f, 4, 1.5f}, "box", pit};
    struct SCase
    {
        const char* name;
        SOneShape first, other;
        bool alike;
    };
    const SCase cases[] = {
        {"a longer plank over a gap a unit shallower, lower on the screen", plank,
         {{"stroke", -3, 0.4f, 10.8f, 0.6f}, "plank", {0.4f, 4.4f, 4.4f, 4.4f, 4.4f, 4.4f, 4.4f, 4.4f, 0.4f}}, true},
        {"a plank over a like gap high on the screen", plank, {{"stroke", 0.3f, -4.9f, 9.7f, 0.5f}, "plank", gap}, true},
        {"a plank twice as long", plank, {{"stroke", 0, -1.6f, 18.2f, 0.5f}, "plank", gap}, false},
        {"the plank laid on a board", plank, {{"stroke", 0, -1.6f, 9.1f, 0.5f}, "plank", board}, false},
        {"a wedge of the plank's box", plank, {{"stroke", 0, -1.6f, 9.1f, 0.5f}, "wedge", gap}, false},
        {"a box a little bigger over a like pit", box, {{"stroke", 7, -2, 4.4f, 1.7f}, "box", pit}, true},
        {"a box half again as tall", box, {{"stroke", 2.5f, 1.8f, 4, 2.5f}, "box", pit}, false},
        {"a wheel of the box's size", box, {{"stroke", 2.5f, 1.8f, 4, 1.5f}, "wheel", pit}, false},
        {"the box over a pit two units deeper", box, {{"stroke", 2.5f, 1.8f, 4, 1.5f}, "box", deepPit}, false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(AlikeOneShape(c.first, c.other), c.alike) << c.name;
        EXPECT_EQ(AlikeOneShape(c.other, c.first), c.alike) << c.name << " (the other way round)";
    }
}

// A stroke's kind of shape comes from its outline, and the ground under it from the first part
// below each of its points: a plank over a notched gap lies on the ledges at its ends with the
// pit's floor far below its middle, whatever rope sags in the gap or rock hangs above.
TEST(LevelCopies, AStrokesShapeAndTheGroundUnderItComeFromItsOutlineAndTheParts)
{
    std::vector<std::pair<float, float>> circle;
    for (int i = 0; i < 48; ++i)
        circle.emplace_back(3 * std::cos(float(i) * 0.1309f), 3 * std::sin(float(i) * 0.1309f));
    EXPECT_EQ(ShapeKind({{0, 0}, {4, 0}, {4, 3}, {0, 3}}), "box");
    EXPECT_EQ(ShapeKind({{0, 0}, {9, 0.2f}, {9, 0.7f}, {0, 0.5f}}), "plank");
    EXPECT_EQ(ShapeKind(circle), "wheel");
    EXPECT_EQ(ShapeKind({{0, 3}, {5, 0}, {5, 3}}), "wedge");

    const std::vector<SPart> parts = {Around("slope", -15, -3, -6, 5), Around("ledge", -6, -1, -4, 5),
                                      Around("pit", -4, 4, 4, 5),      Around("shelf", 4, -1, 15, 5),
                                      Around("rope", -4, 1, 4, 2),     Around("rock", -2, -8, 2, -6),
                                      {"WallPin", 0, -2, 0, 0}};
    const std::vector<float> ground = GroundUnder(Around("stroke", -5, -1.5f, 5, -1), parts);
    ASSERT_EQ(ground.size(), 9u);
    EXPECT_FLOAT_EQ(ground.front(), 0);
    EXPECT_FLOAT_EQ(ground[4], 5);
    EXPECT_FLOAT_EQ(ground.back(), 0);
    EXPECT_EQ(GroundUnder(Around("stroke", -1.5f, -9, 1.5f, -8.5f), parts), std::vector<float>(9, 0.5f)) << "over the rock";
    EXPECT_EQ(GroundUnder(Around("stroke", -3, 5, 3, 5.5f), parts), std::vector<float>(9, kNoGround)) << "below everything";
}

// The parts and shapes are read as the level files and stored solutions hold them.
TEST(LevelCopies, ALevelsPartsAndSolutionShapesAreReadFromItsFiles)
{
    vosk::CXmlNode* root = vosk::XmlReadFile(kGame + "/data/levels/tutorial_draw_a_box.xml");
    ASSERT_NE(root, nullptr);
    const std::vector<SPart> parts = LevelParts(*root);
    vosk::CXmlNode::FreeNode(root);
    // The ramp, the floor, the floor beyond, the pit and the wall pin holding the ball; the
    // walls and the ball left out.
    ASSERT_EQ(parts.size(), 5u);
    const auto kind = [&parts](const char* name) {
        return std::find_if(parts.begin(), parts.end(), [name](const SPart& p) { return p.kind == name; });
    };
    ASSERT_NE(kind("ramp"), parts.end());
    EXPECT_NEAR(kind("ramp")->w, 13.5f, 0.01f);
    ASSERT_NE(kind("WallPin"), parts.end());
    EXPECT_NEAR(kind("WallPin")->x, -10.0f, 0.01f);
    const auto pit = kind("pit");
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

// Every pair of shipped levels, compared both ways; each near copy is a line of the table
// printed at the end ("[ copies ] <level> | <level> | <rule> | <figures>") and a failure.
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
    // The first island keeps ten levels at least, the campaign thirty.
    const std::map<std::string, int> islands = ListedIslands();
    EXPECT_GE(std::count_if(islands.begin(), islands.end(), [](const auto& entry) { return entry.second == 1; }), 10);
    EXPECT_GE(islands.size(), 30u);
    std::vector<std::optional<SOneShape>> oneStroke;
    for (size_t i = 0; i < levels.size(); ++i)
        oneStroke.push_back(OneStrokeAnswer(levels[i], builds[i]));
    auto island = [&islands](const std::string& level) {
        const auto entry = islands.find(level);
        return entry == islands.end() ? 0 : entry->second;
    };
    std::vector<std::string> table;
    auto copy = [&](size_t i, size_t j, const std::string& rule, const std::string& figures) {
        table.push_back(levels[i] + " | " + levels[j] + " | " + rule + " | " + figures);
        ADD_FAILURE() << levels[i] << " and " << levels[j] << ": " << rule << ": " << figures;
    };
    for (size_t i = 0; i < levels.size(); ++i)
        for (size_t j = i + 1; j < levels.size(); ++j) {
            const SBuildMatch match = MatchBuilds(builds[i], builds[j]);
            if (NearCopy(match)) {
                char figures[160];
                std::snprintf(figures, sizeof figures, "%d parts matched, the whole moved by (%.1f, %.1f), %d changes",
                              match.matched, double(match.shiftX), double(match.shiftY), match.changes);
                copy(i, j, "the same parts at nearly the same places", figures);
            }
            if (SameShapes(answers[i], answers[j]))
                copy(i, j, "the same answer", std::to_string(answers[i].size()) + " shapes");
            else if (const auto shared = SharedStroke(answers[i], answers[j]))
                copy(i, j, "a solution stroke drawn again",
                     Describe(shared->first) + " and " + Describe(shared->second));
            else if (oneStroke[i] && oneStroke[j] && island(levels[i]) != 0 && island(levels[i]) == island(levels[j]) &&
                     AlikeOneShape(*oneStroke[i], *oneStroke[j]))
                copy(i, j, "one " + oneStroke[i]->shape + " of nearly the same size over a like layout",
                     Describe(oneStroke[i]->box) + " and " + Describe(oneStroke[j]->box));
        }
    for (const std::string& row : table)
        std::printf("[ copies ] %s\n", row.c_str());
}

}  // namespace levelcopies
