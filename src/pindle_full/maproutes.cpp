/*
 * Finds the ball's way over the level graph, builds the wavering and scribbled lines drawn between
 * two map points, and hands out copies of stored sea routes. The ball search queues passable
 * neighbours in `open`, moves expanded levels to `closed`, and takes the pair whose index is
 * nearest the goal next. Once the target is taken, BuildRoute walks the recorded predecessors
 * back. The search expects both lists to be empty when it begins. The scribble is laid along the
 * points of a smooth line, so it follows the same wandering course.
 */
#include "pindle_full/maproutes.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "pindle_full/cpindledrawingdata.h"
#include "vosk/utils/random/random.h"

namespace pindle {

namespace {

const int kMaxIterations = 10000;
const int kMaxRouteSteps = 1000;
// Starting minimum for the index distance; if no open pair lies below it, the pick stays at the
// first pair of the list.
const long long kNoDifference = 1000000;

// Ends of a line are pulled in by the level box's half size and a margin.
const float kLineInset = 27.5f + 5.0f;
// A scribble stroke never runs more than this many of its steps.
const int kMaxScribbleSteps = 100000;

MapPoint Rotated(const MapPoint& v, float w)
{
    const float c = std::cos(w), s = std::sin(w);
    return MapPoint(v.x * c - v.y * s, v.x * s + v.y * c);
}

float SquaredLength(const MapPoint& v) { return v.x * v.x + v.y * v.y; }

}  // namespace

CBallRouteSearch::CBallRouteSearch(int target, const std::vector<CLevelEntry>& levels,
                                   const std::vector<CLevelConnection>& connections)
    : target(target), levels(levels), connections(connections)
{
}

bool CBallRouteSearch::IsOpenLevel(int level) const
{
    return level >= 0 && std::size_t(level) < levels.size() && levels[std::size_t(level)].open;
}

bool CBallRouteSearch::IsClosed(int level) const
{
    for (const Pair& pair : closed)
        if (pair.first == level)
            return true;
    return false;
}

bool CBallRouteSearch::IsPassable(int level) const
{
    if (level < 0 || IsClosed(level) || std::size_t(level) >= levels.size())
        return false;
    if (levels[std::size_t(level)].open)
        return true;
    // From here on the level is not open, so it can only be entered as the goal, through a
    // connection read in either direction. With target 5 not open and (4, 5) as its only
    // connection, 5 is passable exactly when 4 is open.
    if (level != target)
        return false;
    for (const CLevelConnection& c : connections) {
        if (c.id_first == level && IsOpenLevel(c.id_second))
            return true;
        if (c.id_second == level && IsOpenLevel(c.id_first))
            return true;
    }
    return false;
}

std::vector<int> CBallRouteSearch::CollectNeighbours(int level) const
{
    std::vector<int> found;
    for (const CLevelConnection& c : connections) {
        int other;
        if (c.id_first == level)
            other = c.id_second;
        else if (c.id_second == level)
            other = c.id_first;
        else
            continue;
        if (IsPassable(other))
            found.push_back(other);
    }
    return found;
}

void CBallRouteSearch::Expand(int level, int previous)
{
    for (int next : CollectNeighbours(level))
        open.push_back(Pair(next, level));
    closed.push_back(Pair(level, previous));
}

// A level can be queued from several neighbours and so be closed more than once. The first closed
// pair counts because its predecessor was closed before it, so following these pairs leads back to
// the start instead of circling.
CBallRouteSearch::Pair CBallRouteSearch::GetPrevious(int level) const
{
    for (const Pair& pair : closed)
        if (pair.first == level)
            return pair;
    for (const Pair& pair : open)
        if (pair.first == level)
            return pair;
    return Pair(level, -1);
}

void CBallRouteSearch::BuildRoute(std::size_t openIndex, int start)
{
    route.clear();
    if (openIndex >= open.size())
        return;
    route.push_back(target);
    int v = open[openIndex].second;
    for (int step = 0; step < kMaxRouteSteps; ++step) {
        route.insert(route.begin(), v);
        const int previous = GetPrevious(v).second;
        // For a chain 0-1-2, the walk back from 2 inserts 1, sees the start 0 and ends with [1,
        // 2]. Going from 0 to 1 inserts 0 itself, sees -1 and gives [0, 1].
        if (previous == -1 || previous == start)
            break;
        v = previous;
    }
}

void CBallRouteSearch::FindRoute(int from, int to)
{
    route.clear();
    if (from < 0 || std::size_t(from) >= levels.size())
        return;
    // The start is expanded whether or not it is open, and its -1 is what ends the walk back.
    Expand(from, -1);
    for (int iteration = 0; !open.empty() && iteration < kMaxIterations; ++iteration) {
        long long best = kNoDifference;
        std::size_t pick = 0;
        for (std::size_t i = 0; i < open.size(); ++i) {
            const long long difference = std::llabs((long long)open[i].first - (long long)to);
            if (difference < best) {
                best = difference;
                pick = i;
            }
        }
        const Pair chosen = open[pick];
        if (chosen.first == target) {
            BuildRoute(pick, from);
            return;
        }
        // The last pair fills the gap, which reorders the list and so affects later ties. `chosen`
        // has to be a copy because its slot is overwritten here.
        open[pick] = open.back();
        open.pop_back();
        Expand(chosen.first, chosen.second);
    }
}

std::vector<MapPoint> BuildSmoothLine(const vosk::math::CVector2<int>& from, const vosk::math::CVector2<int>& to)
{
    const MapPoint a0(float(from.x), float(from.y)), b0(float(to.x), float(to.y));
    const MapPoint d = (b0 - a0).GetNormalized();
    const MapPoint start = a0 + d * kLineInset;
    const MapPoint end = b0 - d * kLineInset;
    std::vector<MapPoint> line;
    line.push_back(start);

    const float length = (end - start).Length();
    const MapPoint r = (end - start).GetNormalized();
    // Points lie about 2 apart: ends 165 apart leave 100 after both insets, giving 50 steps of 2.
    // A length below 2 gives count 0, which avoids the division and leaves just start and end. The
    // finite and size tests keep the conversion to int defined.
    const int count = std::isfinite(length) && length < 1e7f ? int(length * 0.5f) : 0;
    if (count > 0) {
        const float step = length / float(count);
        MapPoint a = start, b = start;
        float angle = vosk::RandomFloatInRange(-0.075f, 0.075f);
        MapPoint u = Rotated(r, angle);
        for (int i = 0; i < count; ++i) {
            a += r * step;
            b += u * step;
            // `a` runs straight towards the end while `b` wanders beside it. Once they are more
            // than 5 apart, the bend changes side and the heading is mixed with the direction to
            // the end by a random share.
            if (SquaredLength(b - a) > 25.0f) {
                angle = -angle;
                const float t = vosk::RandomFloatInRange(0.0f, 1.0f);
                u = (end - b).GetNormalized() * t + u * (1.0f - t);
            }
            u = Rotated(u, vosk::RandomFloatInRange(0.0f, angle));
            line.push_back(b);
        }
    }
    line.push_back(end);
    return line;
}

std::vector<MapPoint> BuildScribbleLine(const vosk::math::CVector2<int>& from, const vosk::math::CVector2<int>& to)
{
    const std::vector<MapPoint> points = BuildSmoothLine(from, to);
    std::vector<MapPoint> result;
    float sign = -1.0f;
    for (std::size_t i = 1; i < points.size(); ++i) {
        MapPoint p = points[i - 1];
        MapPoint dir = (points[i] - points[i - 1]).GetNormalized();
        const MapPoint step = dir * 10.0f;
        // A segment shorter than a step ends after its first stroke; the cap only guards a
        // zero-length segment, whose step never moves p.
        for (int n = 0; n < kMaxScribbleSteps; ++n) {
            // `p` advances 2.5 to 10 along the segment, using the step taken before any turning.
            // `dir` swings 0.7 to 2.5 radians to alternating sides and only places the stroke's
            // tip, 7.5 to 18 from `p`. As a stride is at most 10, it cannot jump over the stop
            // zone of radius 10 around the segment's end.
            p += step * vosk::RandomFloatInRange(0.25f, 1.0f);
            dir = Rotated(dir, vosk::RandomFloatInRange(-2.5f, -0.7f) * sign);
            result.push_back(p + dir * vosk::RandomFloatInRange(7.5f, 18.0f));
            sign = -sign;
            if ((points[i] - p).Length() <= 10.0f)
                break;
        }
    }
    return result;
}

CPindleDrawingData* CSeaRoutesHandler::FindRoute(int a, int b) const
{
    for (const CSeaRoute& route : routes) {
        if (route.island1 == a && route.island2 == b)
            return CloneDrawingData(route.DrawData.get());
        if (route.island1 == b && route.island2 == a) {
            // Only the copy is reversed, so the stored route keeps its direction for later
            // lookups.
            CPindleDrawingData* copy = CloneDrawingData(route.DrawData.get());
            ReverseDrawingPoints(copy);
            return copy;
        }
    }
    return nullptr;
}

}  // namespace pindle
