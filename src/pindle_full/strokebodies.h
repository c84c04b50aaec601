#pragma once
// Shape definitions of drawn strokes, in body coordinates (the stroke's points relative to the
// body's position). A closed outline becomes triangles (through TriangulateOutline), an open
// one, or a closed one that cannot be triangulated, a chain of thin boxes, one per segment.
// Material: the given friction and density, the restitution of the gameplay option
// physicsDefaultRestitution; the thin boxes' half thickness is physicsLineBoxThickness.
//
// At most 64 definitions per list (a body's shape slots): the 64th logs one error line and the
// rest is dropped. A definition the physics engine would refuse (b2ShapeDef::IsValid: no area,
// a zero-length segment, values out of float range) is left out without a word; when no
// triangle is left the closed outline becomes thin boxes instead, so a closed outline that
// has any usable segment always gives shapes. Main thread only (the options).

#include <cstddef>
#include <vector>

#include "vosk/physics/collision/b2shape.h"
#include "vosk/utils/math/vector2.h"

namespace pindle {

// The shape definitions of one body, made in one pass and kept in one block per type (no
// allocation for each): handed out as pointers, in the order they were added. Moving the list
// keeps the definitions where they are; it is not copied.
class CShapeDefList
{
public:
    CShapeDefList() = default;
    // Room for at most room definitions.
    explicit CShapeDefList(std::size_t capacity) : room(capacity)
    {
        definitions.reserve(capacity);
        masses.reserve(capacity);
    }
    CShapeDefList(CShapeDefList&&) = default;
    CShapeDefList& operator=(CShapeDefList&&) = default;
    CShapeDefList(const CShapeDefList&) = delete;
    CShapeDefList& operator=(const CShapeDefList&) = delete;

    std::size_t size() const { return definitions.size(); }
    bool empty() const { return definitions.empty(); }
    b2ShapeDef* operator[](std::size_t i) const { return definitions[i]; }
    b2ShapeDef* const* begin() const { return definitions.data(); }
    b2ShapeDef* const* end() const { return definitions.data() + definitions.size(); }

    // The mass data of each definition, as b2ShapeDef::IsValid(massData) gave it (see
    // b2BodyDef::shapeMasses); null for an empty list.
    const b2MassData* Masses() const { return masses.empty() ? nullptr : masses.data(); }

    // A copy of a valid definition and its mass data at the end; false when the room is used up.
    bool Add(const b2PolyDef& definition, const b2MassData& mass) { return Add(polygons, definition, mass); }
    bool Add(const b2BoxDef& definition, const b2MassData& mass) { return Add(boxes, definition, mass); }

private:
    template <typename T>
    bool Add(std::vector<T>& block, const T& definition, const b2MassData& mass)
    {
        if (definitions.size() >= room)
            return false;
        if (block.capacity() < room)
            block.reserve(room);  // only before the first of its type: no definition moves
        block.push_back(definition);
        definitions.push_back(&block.back());
        masses.push_back(mass);
        return true;
    }

    std::size_t room = 0;
    std::vector<b2PolyDef> polygons;
    std::vector<b2BoxDef> boxes;
    std::vector<b2ShapeDef*> definitions;
    std::vector<b2MassData> masses;
};

// The outline as a filled body: its first point is appended to the caller's outline (which
// grows by one point), then the triangles of the first 64 points, each counter-clockwise.
// The gameplay option useOnlyLineMethod, or an outline without triangles, gives the closed
// chain of thin boxes instead.
CShapeDefList CreatePolygonShapes(std::vector<vosk::math::CVector2<float>>& outline, float friction, float density);

// One thin box per segment of the outline; with close, the first point is appended to the
// caller's outline first. Fewer than two points give no boxes.
CShapeDefList CreatePolygonLineShape(std::vector<vosk::math::CVector2<float>>& outline, float friction, float density,
                                     bool close);

// The box covers the segment p-q: half extents (|q - p| / 2 + extra, halfThickness), centred
// on the segment's middle, turned along it (a zero-length segment: rotation 0).
void SetBoxDefToSegment(b2BoxDef& box, const vosk::math::CVector2<float>& p, const vosk::math::CVector2<float>& q,
                        float halfThickness, float extraHalfLength);

// The signed area of a, b, c, computed in float, is above 0 (counter-clockwise with y up).
bool HasPositiveArea(const vosk::math::CVector2<float>& a, const vosk::math::CVector2<float>& b,
                     const vosk::math::CVector2<float>& c);

// Every point moved by the position (no rotation).
std::vector<vosk::math::CVector2<float>> TranslatePoints(const vosk::math::CVector2<float>& position,
                                                         const std::vector<vosk::math::CVector2<float>>& outline);

}  // namespace pindle
