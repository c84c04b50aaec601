#pragma once
// Routes of the world map: the ball's route search over the level graph, and the hand-drawn
// lines that join two levels on the map. (A drawn sea route between two islands is looked up
// with CSeaRoutesHandler::FindRoute, maprecords.h.)
//
// CBallRouteSearch is a greedy best-first search whose estimate is the difference of level
// indexes (|node - target|; of equal ones, the pair earlier in the open list wins). A level
// can be passed through only when it is open; a closed level can be entered only as the
// target, and only when a connection joins it to an open level. Every index read from the
// graph is checked: connections naming no entry lead nowhere. The search stops after 10,000
// expansions and builds its route in at most 1,000 steps. The route lists the levels after
// the start in travel order ending with the target; a target next to the start gives
// [start, target]. No route: empty.
//
// BuildSmoothLine starts and ends 32.5 in from the two points along the line between them and
// wanders at most about 5 pixels off it; BuildScribbleLine zigzags along such a line. Both
// draw from vosk::RandomFloatInRange. Main thread only.

#include <utility>
#include <vector>

#include "pindle_full/maprecords.h"
#include "vosk/utils/math/vector2.h"

namespace pindle {

class CBallRouteSearch
{
public:
    typedef std::pair<int, int> Pair;  // (level, level it was reached from; -1 for the start)

    CBallRouteSearch(int target, const std::vector<CLevelEntry>& levels, const std::vector<CLevelConnection>& connections);

    // Fills the route from `from` to `to` (the target); empty when there is none or `from`
    // names no level.
    void FindRoute(int from, int to);
    const std::vector<int>& GetRoute() const { return route; }

    bool IsClosed(int level) const;
    bool IsPassable(int level) const;
    // The passable levels joined to the level, in connection order.
    std::vector<int> CollectNeighbours(int level) const;
    // Opens the passable neighbours (reached from the level), then closes the level.
    void Expand(int level, int previous);
    // The first closed pair of the level, else its first open pair, else (level, -1).
    Pair GetPrevious(int level) const;
    // The route back from the open pair at the index to the start.
    void BuildRoute(std::size_t openIndex, int start);

    int target;
    std::vector<int> route;
    std::vector<Pair> closed;
    std::vector<Pair> open;
    std::vector<CLevelEntry> levels;
    std::vector<CLevelConnection> connections;

private:
    bool IsOpenLevel(int level) const;
};

typedef vosk::math::CVector2<float> MapPoint;

std::vector<MapPoint> BuildSmoothLine(const vosk::math::CVector2<int>& from, const vosk::math::CVector2<int>& to);
std::vector<MapPoint> BuildScribbleLine(const vosk::math::CVector2<int>& from, const vosk::math::CVector2<int>& to);

}  // namespace pindle
