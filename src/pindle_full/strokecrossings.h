#pragma once
// pindle::CStrokeCrossings: crossings among the segments of a stroke (segment i joins points i
// and i + 1), for the stroke analysis's loop cut and mess test. Answers are those of testing
// every pair with vosk::math::SegmentIntersection, the earlier segment first; only pairs whose
// boxes overlap are tested, and on long strokes a uniform grid of cells lists the segments
// near each one, so a stroke of thousands of points costs about linear time.
// Holds a reference to the points: they must outlive it and stay unchanged.

#include <cstdint>
#include <vector>

#include "vosk/utils/math/vector2.h"

namespace pindle {

class CStrokeCrossings
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    explicit CStrokeCrossings(const std::vector<Vec2f>& points);

    // The smallest d in 0..last whose segment meets segment s, with the crossing point as
    // SegmentIntersection (d, s) gives it; -1 when none does.
    int FirstCrossing(int s, int last, Vec2f& at);

    // Whether more than `limit` pairs of segments (i, k), k >= i + 3, meet.
    bool MoreCrossingsThan(int limit);

private:
    struct CBox
    {
        float minX, minY, maxX, maxY;
    };

    // Whether the boxes lie apart (then no segment in a meets one in b).
    static bool Apart(const CBox& a, const CBox& b)
    {
        return a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY;
    }
    bool Meet(int d, int s, Vec2f& at) const;
    // Calls visit(d) once for every segment listed in a cell that segment s's box touches.
    template <class TVisit>
    void VisitNear(int s, TVisit&& visit);

    const std::vector<Vec2f>& points;
    int segments;
    std::vector<CBox> boxes;
    // Short strokes: the box around each run of kRun segments (all of the plane when one of
    // them is not finite), so that a run apart from a segment is passed over at once.
    static constexpr int kRun = 8;
    std::vector<CBox> runBoxes;

    // The grid (long strokes only): cells x cells over the points, the segments of each cell.
    bool useGrid;
    int cells;
    float originX, originY, cellsPerUnitX, cellsPerUnitY;
    std::vector<int> cellStart;
    std::vector<int> cellSegments;
    std::vector<std::uint32_t> seen;  // stamp per segment, against listing one twice
    std::uint32_t stamp;
};

}  // namespace pindle
