#pragma once
// Strokes for the analysis tests: polylines traced into whole-pixel points as a mouse gives
// them, such points as a mouse path, and mouse path files ("MousePath" with "PData" point
// texts) read into the analysis input.

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "pindle_full/cmousepath.h"
#include "pindle_full/cstrokeanalysis.h"
#include "vosk/utils/xml/xml.h"

namespace stroketest {

using Vec2f = vosk::math::CVector2<float>;

// Whole-pixel points along the polyline through the corners, about `spacing` px apart, every
// corner included. With `closingGap` >= 0 the way goes back towards the first corner and stops
// that many pixels short of it.
inline std::vector<Vec2f> Trace(const std::vector<Vec2f>& corners, float spacing, float closingGap = -1)
{
    std::vector<Vec2f> way = corners;
    if (closingGap >= 0 && !corners.empty()) {
        const Vec2f back = corners.front() - corners.back();
        const float length = back.Length();
        way.push_back(corners.back() + back * ((length - closingGap) / length));
    }
    std::vector<Vec2f> points;
    auto add = [&points](const Vec2f& p) {
        const Vec2f whole(std::trunc(p.x), std::trunc(p.y));
        if (points.empty() || points.back() != whole)
            points.push_back(whole);
    };
    for (std::size_t i = 0; i + 1 < way.size(); ++i) {
        const Vec2f d = way[i + 1] - way[i];
        const int steps = std::max(1, static_cast<int>(d.Length() / spacing));
        for (int k = 0; k < steps; ++k)
            add(way[i] + d * (static_cast<float>(k) / static_cast<float>(steps)));
    }
    if (!way.empty())
        add(way.back());
    return points;
}

// The points, in order, as the path of a mouse.
inline pindle::CMousePath MousePath(const std::vector<Vec2f>& points)
{
    pindle::CMousePath path;
    for (const Vec2f& p : points)
        path.AddPoint(p);
    return path;
}

// Points around an ellipse from angle `from` over `turn` radians (y down, as on screen).
inline std::vector<Vec2f> Arc(Vec2f centre, float rx, float ry, float from, float turn, int count)
{
    std::vector<Vec2f> points;
    for (int k = 0; k < count; ++k) {
        const float a = from + turn * static_cast<float>(k) / static_cast<float>(count - 1);
        points.push_back(Vec2f(std::trunc(centre.x + rx * std::cos(a)), std::trunc(centre.y + ry * std::sin(a))));
    }
    return points;
}

// A stroke whose simplified list keeps every `every`-th point and the last.
inline pindle::CStrokeInput Stroke(const std::vector<Vec2f>& points, int every = 4)
{
    std::vector<Vec2f> simplified;
    for (std::size_t i = 0; i < points.size(); i += static_cast<std::size_t>(every))
        simplified.push_back(points[i]);
    if (!points.empty() && simplified.back() != points.back())
        simplified.push_back(points.back());
    return pindle::CStrokeInput::FromPoints(points, simplified);
}

// A regular polygon of the given corners around (0, 0), counter-clockwise with y up.
inline std::vector<Vec2f> Ring(int corners, float radius)
{
    std::vector<Vec2f> v;
    for (int k = 0; k < corners; ++k) {
        const double a = 6.283185307179586 * k / corners;
        v.push_back(Vec2f(static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a))));
    }
    return v;
}

// Twice the signed area of the closed loop, in double.
inline double TwiceArea(const std::vector<Vec2f>& v)
{
    double sum = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Vec2f& a = v[i];
        const Vec2f& b = v[(i + 1) % v.size()];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return sum;
}

inline std::vector<Vec2f> Reversed(std::vector<Vec2f> v)
{
    return std::vector<Vec2f>(v.rbegin(), v.rend());
}

// "x,y;" pairs; pieces with fewer than two parts are skipped.
inline std::vector<Vec2f> ReadPointText(const std::string& text)
{
    std::vector<Vec2f> points;
    std::stringstream pieces(text);
    for (std::string piece; std::getline(pieces, piece, ';');) {
        const std::size_t comma = piece.find(',');
        if (comma == std::string::npos)
            continue;
        const std::string x = piece.substr(0, comma);
        const std::string y = piece.substr(comma + 1);
        points.push_back(Vec2f(std::strtof(x.c_str(), nullptr), std::strtof(y.c_str(), nullptr)));
    }
    return points;
}

// A mouse path file as the analysis reads it; false when it has no "MousePath" root.
inline bool ReadMousePathFile(const std::string& fileName, pindle::CStrokeInput& stroke)
{
    vosk::CXmlNode* root = vosk::XmlReadFile(fileName);
    if (!root || root->GetName() != "MousePath") {
        vosk::CXmlNode::FreeNode(root);
        return false;
    }
    for (int i = 0; i < root->GetChildCount(); ++i) {
        const vosk::CXmlNode* child = root->GetChild(static_cast<unsigned>(i));
        const std::string& name = child->GetName();
        if (name == "PathPoints" || name == "SimplifiedPathPoints") {
            const vosk::CXmlNode* data = child->GetChild(0);
            std::vector<Vec2f>& list = name == "PathPoints" ? stroke.PathPoints : stroke.SimplifiedPathPoints;
            const std::vector<Vec2f> read = ReadPointText(data ? data->GetContent() : std::string());
            list.insert(list.end(), read.begin(), read.end());
            continue;
        }
        Vec2f* field = name == "RectMin"  ? &stroke.RectMin
                       : name == "RectMax" ? &stroke.RectMax
                       : name == "PLeft"   ? &stroke.PLeft
                       : name == "PRight"  ? &stroke.PRight
                       : name == "PTop"    ? &stroke.PTop
                       : name == "PBottom" ? &stroke.PBottom
                                           : nullptr;
        if (field) {
            child->ReadAttribute("x", field->x);
            child->ReadAttribute("y", field->y);
        }
    }
    vosk::CXmlNode::FreeNode(root);
    return true;
}

}  // namespace stroketest
