/*
 * Turns stroke points into lists of physics shape definitions. A closed outline is triangulated
 * and its triangles are wound the same way before they are added; the line method is the fallback
 * and puts a box on each usable segment. Both loops refill a single definition, let IsValid fill
 * in its mass data, and have the list copy the two together.
 */
#include "pindle_full/strokebodies.h"

#include <algorithm>
#include <cmath>

#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/triangulateoutline.h"
#include "vosk/tasks/log.h"

namespace pindle {

namespace {

typedef vosk::math::CVector2<float> Vec2f;

const std::size_t kMaxShapes = 64;

b2Vec2 StrokeToB2(const Vec2f& v) { return b2Vec2(v.x, v.y); }

void SetMaterial(b2ShapeDef& def, float friction, float density)
{
    def.friction = friction;
    def.density = density;
    def.restitution = CurrentGameplayOptions().physicsDefaultRestitution;
}

}  // namespace

CShapeDefList CreatePolygonShapes(std::vector<Vec2f>& outline, float friction, float density)
{
    // The outline is still open here, so the line method is told to close it; the later fallbacks
    // pass false because the closing point is already in.
    if (CurrentGameplayOptions().useOnlyLineMethod)
        return CreatePolygonLineShape(outline, friction, density, true);
    if (outline.empty())
        return CShapeDefList();

    outline.push_back(outline.front());
    const int n = static_cast<int>(outline.size());
    const ZOLT_TriangleData triangles = TriangulateOutline(outline);
    if (triangles.count == 0)
        return CreatePolygonLineShape(outline, friction, density, false);

    CShapeDefList shapes(std::min(static_cast<std::size_t>(triangles.count), kMaxShapes));
    b2PolyDef poly;
    // Triangles write only the first three vertices, and Add copies the whole definition, so the
    // other slots get a set value once.
    for (b2Vec2& v : poly.vertices)
        v.SetZero();
    poly.vertexCount = 3;
    SetMaterial(poly, friction, density);
    for (int k = 0; k < triangles.count; ++k) {
        const ZOLT_TriangleHelper& t = triangles.triangles[k];
        const int a = t[0], b = t[1], c = t[2];
        if (a < 0 || a >= n || b < 0 || b >= n || c < 0 || c >= n)
            continue;
        const Vec2f& pa = outline[static_cast<std::size_t>(a)];
        const Vec2f& pb = outline[static_cast<std::size_t>(b)];
        const Vec2f& pc = outline[static_cast<std::size_t>(c)];
        // Swapping a and c reverses the winding: (0,0), (0,1), (1,0) has area -0.5 and is stored
        // as (1,0), (0,1), (0,0), with area +0.5.
        const bool positive = HasPositiveArea(pa, pb, pc);
        poly.vertices[0] = StrokeToB2(positive ? pa : pc);
        poly.vertices[1] = StrokeToB2(pb);
        poly.vertices[2] = StrokeToB2(positive ? pc : pa);
        b2MassData mass;
        if (!poly.IsValid(&mass))
            continue;  // the engine would refuse it: no hole in the log, no slot taken
        shapes.Add(poly, mass);
        if (shapes.size() == kMaxShapes) {
            vosk::CLog::GetSingleton()->Error() << "CreatePolygonShapes() - too many polygons for one body"
                                                << std::endl;
            return shapes;
        }
    }
    if (shapes.empty())
        return CreatePolygonLineShape(outline, friction, density, false);
    return shapes;
}

CShapeDefList CreatePolygonLineShape(std::vector<Vec2f>& outline, float friction, float density, bool close)
{
    if (close && !outline.empty())
        outline.push_back(outline.front());
    // This also keeps size() - 1 below from wrapping for an empty outline. One point with close
    // passes as two equal points, whose zero-length box is then refused.
    if (outline.size() < 2)
        return CShapeDefList();
    const float thickness = CurrentGameplayOptions().physicsLineBoxThickness;
    CShapeDefList shapes(std::min(outline.size() - 1, kMaxShapes));
    b2BoxDef box;
    SetMaterial(box, friction, density);
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
        SetBoxDefToSegment(box, outline[i], outline[i + 1], thickness, 0.0f);
        b2MassData mass;
        if (!box.IsValid(&mass))
            continue;  // a repeated point, or values out of range
        shapes.Add(box, mass);
        if (shapes.size() == kMaxShapes) {
            vosk::CLog::GetSingleton()->Error() << "CreatePolygonLineShape() - too many polygons for one body"
                                                << std::endl;
            return shapes;
        }
    }
    return shapes;
}

void SetBoxDefToSegment(b2BoxDef& box, const Vec2f& p, const Vec2f& q, float halfThickness, float extraHalfLength)
{
    const Vec2f d = q - p;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // From (0,0) to (3,4) with half thickness 0.1 and no extra length: extents (2.5, 0.1), centre
    // (1.5, 2), rotation about 0.93 radians.
    box.extents.Set(length / 2 + extraHalfLength, halfThickness);
    box.localPosition = StrokeToB2(p + d * 0.5f);
    // Without the test, equal points would divide 0 by 0 and give a NaN angle.
    box.localRotation = length > 0 ? std::atan2(d.y / length, d.x / length) : 0.0f;
}

bool HasPositiveArea(const Vec2f& a, const Vec2f& b, const Vec2f& c)
{
    // The cross products sum to twice the signed area; a sum of 0 counts as not positive.
    const float s = (a.x * b.y - b.x * a.y) + (b.x * c.y - c.x * b.y) + (c.x * a.y - a.x * c.y);
    return s * 0.5f > 0.0f;
}

// Points relative to an unturned body become world points when position is that body's: (1,-2) at
// (10,5) gives (11,3).
std::vector<Vec2f> TranslatePoints(const Vec2f& position, const std::vector<Vec2f>& outline)
{
    std::vector<Vec2f> points;
    points.reserve(outline.size());
    for (const Vec2f& p : outline)
        points.push_back(p + position);
    return points;
}

}  // namespace pindle
