#pragma once
// The stroke analysis: decides which body a finished stroke becomes. pindle::AnalyseStroke
// takes the recorded stroke and returns one CStrokeShape: a box (axis-aligned or turned), a
// circle, a filled polygon or an open line, with position, angle, size and outline in physics
// units.
//
// Three layers: the stroke's turning angles and ends give a hint (box, circle, straight line,
// open line or mess); for box and circle hints, candidate shapes (boxes, one polygon, one
// circle) are scored against a raster of the stroke on a small occupancy grid; an axis-aligned
// box that wins must lie close to the drawn points, or the stroke becomes a polygon.
//
// Pure computation on a copy of the stroke: no state between calls, nothing changed in the
// game; log lines "Found a Mess" and "New line" (debug) and "Zizoviv strikes again!". Points
// that are not finite are left out. Main thread only (the grid's polygon fill shares a buffer).

#include <vector>

#include "pindle_full/coccupancygrid.h"
#include "pindle_full/cstrokeshape.h"
#include "vosk/utils/math/vector2.h"

namespace pindle {

class CMousePath;

// What the analysis reads of a recorded stroke (the mouse path), in screen pixels: the
// detailed and the simplified point lists in drawing order, the extreme points (leftmost,
// rightmost, topmost, bottommost) and the bounding rectangle of every recorded point.
struct CStrokeInput
{
    typedef vosk::math::CVector2<float> Vec2f;

    std::vector<Vec2f> PathPoints;
    std::vector<Vec2f> SimplifiedPathPoints;
    Vec2f PLeft, PRight, PTop, PBottom;
    Vec2f RectMin, RectMax;

    // A stroke of these lists, its extreme points and rectangle taken over the points of both
    // lists in order, by the mouse path's rules (of equal x the later point is the rightmost
    // and the earlier the leftmost; likewise bottom and top).
    static CStrokeInput FromPoints(const std::vector<Vec2f>& pathPoints,
                                   const std::vector<Vec2f>& simplifiedPathPoints);
};

CStrokeShape AnalyseStroke(const CStrokeInput& path);
// The analysis of a recorded mouse path.
CStrokeShape AnalyseStroke(const CMousePath& path);

// The analysis as an object, made for one call; it keeps nothing.
class CStrokeAnalyser
{
public:
    CStrokeShape Analyse(const CStrokeInput& path) const { return AnalyseStroke(path); }
    CStrokeShape Analyse(const CMousePath& path) const { return AnalyseStroke(path); }
};

// Geometry on point lists; index arithmetic wraps, so point n follows point n - 1.

// The sum of x_i y_(i+1) - x_(i+1) y_i is above 0; false for an empty list.
bool HasPositiveWinding(const std::vector<vosk::math::CVector2<float>>& points);
// The absolute value of half that sum.
float PolygonArea(const std::vector<vosk::math::CVector2<float>>& points);
// The area centroid for the given (unsigned) area; (0, 0) when the area is 0.
vosk::math::CVector2<float> PolygonCentroid(const std::vector<vosk::math::CVector2<float>>& points, float area);
// Where the segments a1-a2 and b1-b2 cross, or (0, 0) when they are parallel or do not meet.
vosk::math::CVector2<float> SegmentIntersectionPoint(const vosk::math::CVector2<float>& a1,
                                                     const vosk::math::CVector2<float>& a2,
                                                     const vosk::math::CVector2<float>& b1,
                                                     const vosk::math::CVector2<float>& b2);
// The smallest squared distance from p to an edge of the closed outline; 3.4028235e38 for
// an empty list.
float MinSquaredDistanceToOutline(const vosk::math::CVector2<float>& p,
                                  const std::vector<vosk::math::CVector2<float>>& points);

// Result of the hint: 0 box, 1 circle (value weights the scoring); 50 mess, 51 straight line,
// 52 open line (the stroke becomes a line).
struct CStrokeHint
{
    int code;
    float value;
};

// The working record of one analysis, made from the stroke.
class CStrokeAnalysis
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    explicit CStrokeAnalysis(const CStrokeInput& path);

    // Makes the raw points' winding positive (both lists reversed when it is not), finds the
    // centre, the hint and the best scoring candidate; see the header comment.
    CStrokeShape Classify();

    // The loop a self-crossing stroke closes: the latest segment first, each against the
    // earliest segments first, never two segments closer than four apart; the crossing point
    // followed by the points between. All raw points when nothing crosses.
    std::vector<Vec2f> CloseLoop() const;
    CStrokeHint ComputeHint() const;

    // Thin diagonal boxes (a slanted bar), seven axis-aligned boxes, and four turned boxes.
    std::vector<CStrokeShape> MakeBoxCandidates() const;
    // A circle around the centre whose diameter is twice the mean distance from the centre to
    // the stroke's raster, along 20 rays; cellsPerPixel is the raster's scale.
    CStrokeShape MakeCircleCandidate(const COccupancyGrid& grid, float cellsPerPixel) const;
    // Kind 2 at the centre with the simplified points; the empty shape for fewer than 3 points.
    CStrokeShape MakePolygonShape() const;
    // Kind 3 at the centre with the simplified points.
    CStrokeShape MakeLineShape() const;

    std::vector<Vec2f> rawPoints;
    std::vector<Vec2f> simplifiedPoints;
    Vec2f pLeft, pRight, pTop, pBottom;
    Vec2f rectMin, rectMax;
    // Pixels; (0, 0) until Classify finds the centroid (the middle of the rectangle when the
    // centroid of a self-crossing stroke falls outside it).
    Vec2f centre;

private:
    bool HasManyCrossings(const std::vector<Vec2f>& q, int limit) const;
};

}  // namespace pindle
