#pragma once
// pindle::CMousePath: one stroke as the mouse drew it: a detailed and a coarser simplified
// point list, the bounding rectangle and the four extreme points, plus the user pin under
// the first point (not owned, never stored).
//
// AddPoint truncates each coordinate toward zero, updates the bounds for every point, and
// keeps a point in each list only when it lies far enough from the last kept one and turns
// the stroke enough; otherwise it is dropped or replaces the last point. The limits are the
// squared pixel distances of the gameplay options (highDetailPixelPlot, highDetailPixelChange,
// lowDetailPixelPlot, lowDetailPixelChange). A pixel-plot limit of 0 or below (or not a number)
// counts as its default, with one warning line until the value becomes usable again.
// Points with a coordinate that is not finite are refused (one debug line).
//
// XML (root "MousePath" in files): "RectMin", "RectMax", "PLeft", "PRight", "PTop", "PBottom"
// with float attributes "x", "y", then "PathPoints" and "SimplifiedPathPoints", each holding
// one "PData" text "x,y;..." (see pointlisttext.h). Reading appends to the lists and takes the
// stored bounds as they are; missing elements leave their fields unchanged. Saving creates the
// file's missing folders. Main thread only.

#include <string>
#include <vector>

#include "vosk/utils/math/vector2.h"
#include "vosk/utils/xml/xml_file.h"
#include "vosk/utils/xml/xml_filesys.h"

namespace pindle {

class CUserPin;

// The four squared-pixel limits of AddPoint, with the options' defaults.
struct CPixelPlotThresholds
{
    float highDetailPixelPlot = 3.0f;
    float highDetailPixelChange = 0.15f;
    float lowDetailPixelPlot = 9.0f;
    float lowDetailPixelChange = 4.5f;
};

// The limits the gameplay options hold now.
CPixelPlotThresholds GetPixelPlotThresholds();

class CMousePath
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    CMousePath();

    bool IsEmpty() const { return PathPoints.empty() || SimplifiedPathPoints.empty(); }
    void Clear();

    // Records one mouse position with the limits of the gameplay options.
    void AddPoint(const Vec2f& point);
    // The same with the given limits (checked as above).
    void AddPoint(const Vec2f& point, const CPixelPlotThresholds& thresholds);

    void GetPathPoints(std::vector<Vec2f>& out) const { out = PathPoints; }
    const std::vector<Vec2f>& GetSimplifiedPathPoints() const { return SimplifiedPathPoints; }
    Vec2f GetRectMin() const { return RectMin; }
    Vec2f GetRectMax() const { return RectMax; }
    CUserPin* GetStartPin() const { return startPin; }
    void SetStartPin(CUserPin* pin) { startPin = pin; }

    void Serialize(vosk::CXmlFileSys& fs);

    std::vector<Vec2f> PathPoints;
    std::vector<Vec2f> SimplifiedPathPoints;
    Vec2f PLeft;
    Vec2f PRight;
    Vec2f PTop;
    Vec2f PBottom;
    Vec2f RectMin;
    Vec2f RectMax;

private:
    void ResetBounds();

    CUserPin* startPin;  // not owned
};

}  // namespace pindle

namespace vosk {

// Writes the path under the root name, creating the file's missing folders first.
template <>
bool SaveXmlFile<pindle::CMousePath>(const pindle::CMousePath& path, const std::string& fileName,
                                     const std::string& rootName);

}  // namespace vosk
