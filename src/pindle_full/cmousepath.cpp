#include "pindle_full/cmousepath.h"

#include <cmath>
#include <limits>

#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/utils/pointlisttext.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/files/filepaths.h"
#include "vosk/utils/files/fileutils.h"
#include "vosk/utils/math/geometry.h"

namespace pindle {

namespace {

const float kLargest = std::numeric_limits<float>::max();

// One "PData" child inside "PathPoints" or "SimplifiedPathPoints".
struct CPathDataBinder
{
    std::vector<Vec2f>* points;

    void Serialize(vosk::CXmlFileSys& fs)
    {
        if (fs.IsWriting()) {
            VOSK_XML_KEY(fs);
            fs.WriteValue(PointListText(*points), "PData");
            return;
        }
        if (!fs.current)
            return;
        const int count = fs.current->GetChildCount();
        for (int i = 0; i < count; ++i) {
            const vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
            if (child->GetName() == "PData")
                AppendPointListText(child->GetContent(), *points);
        }
    }
};

// A pixel-plot limit that is not above 0 divides by zero in the long-segment factor; it
// counts as its default, reported once until the option is usable again.
float UsablePlotLimit(float value, float fallback, const char* name, bool& reported)
{
    if (value > 0.0f) {
        reported = false;
        return value;
    }
    if (!reported) {
        reported = true;
        vosk::CLog::GetSingleton()->Warning() << "CMousePath::AddPoint() - the option " << name << " is " << value
                                              << ", not above 0: using the default " << fallback << std::endl;
    }
    return fallback;
}

// Appends the point, drops it when it lies within the plot limit of the last point, or lets
// it replace the last point when that lies on the straight way to it. With long-segment
// scaling the change limit shrinks slightly for segments beyond sqrt(90 * plot).
void AddToList(std::vector<Vec2f>& list, const Vec2f& point, float plotLimit, float changeLimit,
               bool scaleLongSegments)
{
    if (list.size() < 2) {
        list.push_back(point);
        return;
    }
    Vec2f& last = list.back();
    const Vec2f& beforeLast = list[list.size() - 2];
    const Vec2f step = point - last;
    const float distanceSquared = vosk::math::Dot(step, step);
    if (distanceSquared <= plotLimit)
        return;
    const float turn = vosk::math::PointSegmentDistanceSquared(beforeLast, point, last);
    float limit = changeLimit;
    if (scaleLongSegments) {
        const float factor = plotLimit * 90.0f / distanceSquared;
        if (factor < 1.0f)
            limit *= (factor + 9.0f) * 0.1f;
    }
    if (turn > limit)
        list.push_back(point);
    else
        last = point;
}

}  // namespace

CPixelPlotThresholds GetPixelPlotThresholds()
{
    // The gameplay options' values; their defaults while no options exist.
    CPixelPlotThresholds thresholds;
    const CGlobalOptions* options = CGlobalOptions::GetSingleton();
    if (options && options->gameplay) {
        thresholds.highDetailPixelPlot = options->gameplay->highDetailPixelPlot;
        thresholds.highDetailPixelChange = options->gameplay->highDetailPixelChange;
        thresholds.lowDetailPixelPlot = options->gameplay->lowDetailPixelPlot;
        thresholds.lowDetailPixelChange = options->gameplay->lowDetailPixelChange;
    }
    return thresholds;
}

CMousePath::CMousePath() : startPin(nullptr) { ResetBounds(); }

void CMousePath::ResetBounds()
{
    PLeft = Vec2f(kLargest, 0.0f);
    PRight = Vec2f(-kLargest, 0.0f);
    PTop = Vec2f(0.0f, kLargest);
    PBottom = Vec2f(0.0f, -kLargest);
    RectMin = Vec2f(kLargest, kLargest);
    RectMax = Vec2f(-kLargest, -kLargest);
}

void CMousePath::Clear()
{
    PathPoints.clear();
    SimplifiedPathPoints.clear();
    ResetBounds();
    startPin = nullptr;
}

void CMousePath::AddPoint(const Vec2f& point) { AddPoint(point, GetPixelPlotThresholds()); }

void CMousePath::AddPoint(const Vec2f& point, const CPixelPlotThresholds& thresholds)
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
        vosk::CLog::GetSingleton()->Debug() << "CMousePath::AddPoint() - refused a point that is not finite"
                                            << std::endl;
        return;
    }
    // Toward zero, as an int cast would (adding 0 turns -0 into 0).
    const Vec2f p(std::trunc(point.x) + 0.0f, std::trunc(point.y) + 0.0f);

    // Extreme points and bounds, for every point.
    if (PRight.x <= p.x)
        PRight = p;
    if (p.x < PLeft.x)
        PLeft = p;
    if (PBottom.y <= p.y)
        PBottom = p;
    if (p.y < PTop.y)
        PTop = p;
    if (p.x < RectMin.x)
        RectMin.x = p.x;
    if (p.y < RectMin.y)
        RectMin.y = p.y;
    if (p.x > RectMax.x)
        RectMax.x = p.x;
    if (p.y > RectMax.y)
        RectMax.y = p.y;

    // The limits, checked.
    static bool highReported = false;
    static bool lowReported = false;
    const CPixelPlotThresholds defaults;
    const float highPlot =
        UsablePlotLimit(thresholds.highDetailPixelPlot, defaults.highDetailPixelPlot, "highDetailPixelPlot", highReported);
    const float lowPlot =
        UsablePlotLimit(thresholds.lowDetailPixelPlot, defaults.lowDetailPixelPlot, "lowDetailPixelPlot", lowReported);

    // The detailed and the simplified list.
    AddToList(PathPoints, p, highPlot, thresholds.highDetailPixelChange, false);
    AddToList(SimplifiedPathPoints, p, lowPlot, thresholds.lowDetailPixelChange, true);
}

void CMousePath::Serialize(vosk::CXmlFileSys& fs)
{
    VOSK_XML_ELEMENT(fs, "RectMin", RectMin);
    VOSK_XML_ELEMENT(fs, "RectMax", RectMax);
    VOSK_XML_ELEMENT(fs, "PLeft", PLeft);
    VOSK_XML_ELEMENT(fs, "PRight", PRight);
    VOSK_XML_ELEMENT(fs, "PTop", PTop);
    VOSK_XML_ELEMENT(fs, "PBottom", PBottom);
    CPathDataBinder path{&PathPoints};
    VOSK_XML_ELEMENT(fs, "PathPoints", path);
    CPathDataBinder simplified{&SimplifiedPathPoints};
    VOSK_XML_ELEMENT(fs, "SimplifiedPathPoints", simplified);
}

}  // namespace pindle

namespace vosk {

template <>
bool SaveXmlFile<pindle::CMousePath>(const pindle::CMousePath& path, const std::string& fileName,
                                     const std::string& rootName)
{
    const std::string folder = GetFolderPath(fileName);
    if (!folder.empty())
        CreateFolders(folder);
    CXmlNode* root = XmlConvertFrom<pindle::CMousePath>(path, rootName);
    const bool saved = XmlWriteFile(root, fileName);
    CXmlNode::FreeNode(root);
    return saved;
}

}  // namespace vosk
