// Routes of the world map: the ball's route search on a seven-level graph (neighbours, open
// and closed levels, ties, bad connections), the sea route lookup in both directions, and
// the seeded connection lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/maproutes.h"
#include "vosk/utils/random/random.h"

namespace {

using pindle::CBallRouteSearch;
using pindle::CLevelConnection;
using pindle::CLevelEntry;
using pindle::MapPoint;
typedef vosk::math::CVector2<int> IntPoint;

// Each id equals its index, which the routes below rely on: they are lists of such numbers.
std::vector<CLevelEntry> Levels(const std::vector<bool>& open)
{
    std::vector<CLevelEntry> levels(open.size());
    for (std::size_t i = 0; i < open.size(); ++i) {
        levels[i].id = int(i);
        levels[i].open = open[i];
    }
    return levels;
}

// Keeps the pairs in the order given, because the order of the connections decides ties in the
// search.
std::vector<CLevelConnection> Connections(const std::vector<std::pair<int, int>>& pairs)
{
    std::vector<CLevelConnection> connections;
    for (const auto& p : pairs) {
        CLevelConnection c;
        c.id_first = p.first;
        c.id_second = p.second;
        connections.push_back(c);
    }
    return connections;
}

std::vector<int> Route(const std::vector<CLevelEntry>& levels, const std::vector<CLevelConnection>& connections,
                       int from, int to)
{
    // The search is given the target at construction as well as in FindRoute, because passability
    // depends on it: a closed level can be entered when it is the target and is joined to an open
    // one. An empty result means no route.
    CBallRouteSearch search(to, levels, connections);
    search.FindRoute(from, to);
    return search.GetRoute();
}

// Between direct neighbours the route includes the start, as in {0, 1}. Longer routes leave it
// out: 0 to 2 gives {1, 2}.
TEST(MapRoutesTest, BallRoutesOnASevenLevelGraph)
{
    // 0 - 1 - 2 - 3 - 4, and 2 - 5 - 6; 3, 5 and 6 are closed.
    const std::vector<CLevelEntry> levels = Levels({true, true, true, false, true, false, false});
    const std::vector<CLevelConnection> connections = Connections({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {2, 5}, {5, 6}});
    struct SCase
    {
        const char* what;
        int from, to;
        std::vector<int> route;
    } cases[] = {
        {"a neighbour", 0, 1, {0, 1}},
        {"a neighbour, backwards", 2, 1, {2, 1}},
        {"through an open level", 0, 2, {1, 2}},
        {"a closed target beside an open level", 0, 3, {1, 2, 3}},
        {"a closed level in the middle blocks", 2, 4, {}},
        {"a closed target beside a closed level only", 0, 6, {}},
        {"the other way round", 4, 0, {}},  // 4's only neighbour is closed
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Route(levels, connections, c.from, c.to), c.route) << c.what;
}

TEST(MapRoutesTest, TiesGoToThePairEarlierInTheOpenList)
{
    // From 4, both 1 and 3 lie one index from the target 2; the connection read first wins.
    const std::vector<CLevelEntry> levels = Levels({true, true, true, true, true});
    EXPECT_EQ(Route(levels, Connections({{4, 1}, {4, 3}, {1, 2}, {3, 2}}), 4, 2), (std::vector<int>{1, 2}));
    // Swapping the first two connections alone flips the result to 3, so the lower index is not
    // what breaks the tie.
    EXPECT_EQ(Route(levels, Connections({{4, 3}, {4, 1}, {1, 2}, {3, 2}}), 4, 2), (std::vector<int>{3, 2}));
}

TEST(MapRoutesTest, ConnectionsNamingNoLevelLeadNowhere)
{
    const std::vector<CLevelEntry> levels = Levels({true, true, false});
    // With three levels, the ids 99, -4, 77 and -1 name nothing. The last two pairs are good and
    // must still be found among the bad ones; {2, 1} is used from 1 to 2, against its written
    // direction.
    const std::vector<CLevelConnection> bad = Connections({{0, 99}, {-4, 0}, {2, 77}, {1, -1}, {0, 1}, {2, 1}});
    EXPECT_EQ(Route(levels, bad, 0, 2), (std::vector<int>{1, 2}));
    // 0 and 99 are joined directly by a connection, but an end that is no level still gives no
    // route.
    EXPECT_EQ(Route(levels, bad, 0, 99), (std::vector<int>{}));
    EXPECT_EQ(Route(levels, bad, -4, 0), (std::vector<int>{}));
    EXPECT_EQ(Route(Levels({}), bad, 0, 1), (std::vector<int>{}));

    CBallRouteSearch search(2, levels, bad);
    EXPECT_FALSE(search.IsPassable(-1));
    // 3 is the first index past the three levels.
    EXPECT_FALSE(search.IsPassable(3));
    EXPECT_TRUE(search.IsPassable(2)) << "the target, joined to the open level 1";
    // No search has run yet, so level 1 has no predecessor, shown as -1.
    EXPECT_EQ(search.GetPrevious(1), CBallRouteSearch::Pair(1, -1));
    search.BuildRoute(5, 0);
    EXPECT_TRUE(search.GetRoute().empty()) << "an open index past the list builds nothing";
}

TEST(MapRoutesTest, SeaRoutesInBothDirections)
{
    pindle::CSeaRoutesHandler handler;
    handler.routes.resize(2);
    // This route shares no island pair with the lookups below, so the search has to go past it to
    // the second one.
    handler.routes[0].island1 = 3;
    handler.routes[0].island2 = 1;
    handler.routes[0].DrawData.reset(new pindle::CPindleDrawingData);
    handler.routes[1].island1 = 5;
    handler.routes[1].island2 = 2;
    handler.routes[1].DrawData.reset(new pindle::CPindleDrawingData);
    handler.routes[1].DrawData->Points = {{1, 1}, {2, 2}, {3, 5}};

    // The caller owns the drawing returned, hence the unique_ptr. It is a copy, which lets the
    // backward lookup reverse the points without touching the stored route.
    std::unique_ptr<pindle::CPindleDrawingData> forward(handler.FindRoute(5, 2));
    std::unique_ptr<pindle::CPindleDrawingData> reverse(handler.FindRoute(2, 5));
    ASSERT_TRUE(forward && reverse);
    EXPECT_EQ(forward->Points, (std::vector<MapPoint>{{1, 1}, {2, 2}, {3, 5}}));
    EXPECT_EQ(reverse->Points, (std::vector<MapPoint>{{3, 5}, {2, 2}, {1, 1}}));
    EXPECT_EQ(handler.routes[1].DrawData->Points, (std::vector<MapPoint>{{1, 1}, {2, 2}, {3, 5}}))
        << "the stored route is unchanged";
    // Islands 1 and 5 each occur in a route, but not in the same one.
    EXPECT_EQ(handler.FindRoute(1, 5), nullptr);
}

// Distance from p to the segment a-b.
float DistanceToSegment(const MapPoint& p, const MapPoint& a, const MapPoint& b)
{
    const MapPoint d = b - a;
    const float length2 = d.x * d.x + d.y * d.y;
    // Projects p onto the line through a and b; t is the share of the way from a to b. A segment
    // of no length would divide by zero, so t is 0 there and the distance is the one to a.
    float t = length2 > 0 ? ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / length2 : 0.0f;
    // Clamping measures to the nearer end for points beyond the segment. With a (0, 0), b (10, 0)
    // and p (13, 4), t is 1.3, becomes 1, and the distance to (10, 0) is 5.
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    return (p - (a + d * t)).Length();
}

TEST(MapRoutesTest, SmoothLinesStartAndEndInsetAndStayNearTheChord)
{
    const std::pair<IntPoint, IntPoint> ends[] = {
        {{100, 100}, {400, 100}}, {{430, 330}, {580, 420}}, {{700, 600}, {120, 80}}, {{0, 0}, {0, 900}}};
    for (int seed = 1; seed <= 40; ++seed) {
        // Seeded once for the four lines, which then draw from one sequence. Reordering the pairs
        // of ends would give different lines.
        vosk::SetRandomSeed(seed);
        for (const auto& e : ends) {
            const std::vector<MapPoint> line = pindle::BuildSmoothLine(e.first, e.second);
            const MapPoint from(float(e.first.x), float(e.first.y)), to(float(e.second.x), float(e.second.y));
            const MapPoint d = (to - from).GetNormalized();
            // Both ends are pulled in by 32.5 along the chord: from (100, 100) to (400, 100) the
            // line runs from x 132.5 to 367.5.
            const MapPoint start = from + d * 32.5f, end = to - d * 32.5f;
            ASSERT_GE(line.size(), 3u);
            EXPECT_NEAR((line.front() - start).Length(), 0.0f, 1e-3f);
            EXPECT_NEAR((line.back() - end).Length(), 0.0f, 1e-3f);
            float worst = 0;
            for (const MapPoint& p : line)
                worst = std::fmax(worst, DistanceToSegment(p, start, end));
            // The drawn point turns back once it strays 5 from the straight line, but it
            // keeps its outward turn for a few steps: 3000 seeds never passed 9.4.
            EXPECT_LE(worst, 10.0f) << "seed " << seed;
            // A perfectly straight line would fail here: the wobble has to be present as well as
            // bounded.
            EXPECT_GT(worst, 0.0f);
            // There is one step for every 2 units, rounded down, plus 2. The inset length 235
            // gives 117 + 2 = 119 points.
            EXPECT_EQ(int(line.size()), int((end - start).Length() * 0.5f) + 2);
        }
    }
}

TEST(MapRoutesTest, ShortLinesAndScribbles)
{
    vosk::SetRandomSeed(3);
    // Pulled in, the ends lie less than 2 apart: no steps, just the two ends.
    EXPECT_EQ(pindle::BuildSmoothLine({0, 0}, {64, 0}).size(), 2u);
    // Equal ends have no direction to pull them along, so both points stay where they are instead
    // of turning into NaN.
    EXPECT_EQ(pindle::BuildSmoothLine({5, 5}, {5, 5}), (std::vector<MapPoint>{{5, 5}, {5, 5}}));
    // Ends closer than 65 cross over: the line runs backwards.
    const std::vector<MapPoint> crossed = pindle::BuildSmoothLine({0, 0}, {40, 0});
    // The start moves to 0 + 32.5 and the end to 40 - 32.5 = 7.5, so they have passed each other.
    EXPECT_FLOAT_EQ(crossed.front().x, 32.5f);
    EXPECT_FLOAT_EQ(crossed.back().x, 7.5f);

    for (int seed = 1; seed <= 10; ++seed) {
        vosk::SetRandomSeed(seed);
        const std::vector<MapPoint> scribble = pindle::BuildScribbleLine({100, 100}, {500, 300});
        ASSERT_GT(scribble.size(), 20u);
        for (const MapPoint& p : scribble) {
            // Fatal, so a NaN or infinite coordinate ends the test at once instead of failing for
            // each later point.
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            EXPECT_LT(DistanceToSegment(p, {100, 100}, {500, 300}), 30.0f);
        }
    }
    EXPECT_EQ(pindle::BuildScribbleLine({5, 5}, {5, 5}).size(), 1u) << "a line of no length ends after one stroke";
}

}  // namespace
