#pragma once
// A finished stroke built into a body as the mouse controller builds it: analysed, a box or
// circle without a size replaced by the box around the stroke's points (each side at least
// 0.05), then handed to the physics task's add operation of its kind (not static, removable).
// The controller's own rules (pins, ropes) are not part of it.

#include <algorithm>
#include <cmath>
#include <vector>

#include "pindle_full/cmousepath.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cstrokeanalysis.h"
#include "pindle_full/cstrokecanvas.h"

namespace stroketest {

struct CBuiltStroke
{
    pindle::CStrokeShape shape;  // as built
    b2Body* body = nullptr;
};

// The axis-aligned box around the points (world units), each side at least 0.05.
inline pindle::CStrokeShape BoundingBoxShape(const std::vector<vosk::math::CVector2<float>>& points)
{
    float minX = 100000, minY = 100000, maxX = -100000, maxY = -100000;
    for (const auto& p : points) {
        minX = p.x < minX ? p.x : minX;
        minY = p.y < minY ? p.y : minY;
        maxX = p.x > maxX ? p.x : maxX;
        maxY = p.y > maxY ? p.y : maxY;
    }
    const float w = std::max(maxX - minX, 0.05f);
    const float h = std::max(maxY - minY, 0.05f);
    pindle::CStrokeShape shape;
    shape.kind = pindle::STROKE_BOX;
    shape.position = vosk::math::CVector2<float>(minX + 0.5f * w, minY + 0.5f * h);
    shape.angle = 0;
    shape.size = vosk::math::CVector2<float>(w, h);
    return shape;
}

inline CBuiltStroke BuildStroke(pindle::CPhysicsTask& task, const pindle::CMousePath& path,
                                const pindle::CSpriteHandle& sprite)
{
    typedef vosk::math::CVector2<float> Vec2f;
    CBuiltStroke built;
    built.shape = pindle::AnalyseStroke(path);
    pindle::CStrokeShape& shape = built.shape;
    if (shape.kind == pindle::STROKE_NOTHING)
        return built;
    if (shape.kind != pindle::STROKE_POLYGON && shape.kind != pindle::STROKE_LINE && shape.size == Vec2f(0, 0)) {
        std::vector<Vec2f> world;
        std::vector<Vec2f> pixels = path.PathPoints;
        pixels.push_back(path.RectMin);
        pixels.push_back(path.RectMax);
        for (const Vec2f& p : pixels)
            world.push_back(pindle::StrokeToPhysics(Vec2f(std::trunc(p.x), std::trunc(p.y))));
        shape = BoundingBoxShape(world);
    } else if (shape.kind == pindle::STROKE_POLYGON && shape.points.size() < 3) {
        shape = BoundingBoxShape(shape.points);
    }
    switch (shape.kind) {
    case pindle::STROKE_BOX:
    case pindle::STROKE_CIRCLE:
        built.body = task.AddBoxObject(shape.position, shape.angle, shape.size, shape.kind, sprite, false, true,
                                       shape.points);
        break;
    case pindle::STROKE_POLYGON:
        built.body = task.AddPolygonObject(shape.position, shape.angle, shape.points, shape.kind, sprite, false, true);
        break;
    case pindle::STROKE_LINE:
        built.body = task.AddLineObject(shape.position, shape.angle, shape.points, shape.kind, sprite, false, true);
        break;
    default:
        break;
    }
    return built;
}

}  // namespace stroketest
