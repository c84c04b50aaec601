/*
 * Checks shape definitions, works out their mass data and manages the life of shapes and their
 * proxies. Create validates, allocates from the world's block allocator and lets the constructor
 * make the proxy. The other route, for definitions already validated, is CreateWithoutProxy for
 * each shape and then CreateProxies with the collected boxes. On both routes a shape that cannot
 * get a proxy freezes its body, and later shapes of that body then get none either.
 */
#include "vosk/physics/collision/b2shape.h"

#include <new>

#include "vosk/physics/collision/b2broadphase.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/tasks/log.h"

namespace {

const float s_inv3 = 1.0f / 3.0f;

template <typename Count>
void PolyMass(b2MassData* massData, const b2Vec2* vs, Count count, float rho)
{
    b2Vec2 center(0.0f, 0.0f);
    float area = 0.0f;
    float I = 0.0f;

    // Triangle fan from the origin.
    for (int32_t i = 0; i < count; ++i)
    {
        b2Vec2 p2 = vs[i];
        b2Vec2 p3 = i + 1 < count ? vs[i + 1] : vs[0];

        float D = b2Cross(p2, p3);
        float triangleArea = 0.5f * D;
        area += triangleArea;

        // A triangle's centroid is (0 + p2 + p3) / 3, weighted here by its signed area.
        center += (triangleArea * s_inv3) * (p2 + p3);

        float intx2 = s_inv3 * (0.25f * (p2.x * p2.x + p2.x * p3.x + p3.x * p3.x));
        float inty2 = s_inv3 * (0.25f * (p2.y * p2.y + p2.y * p3.y + p3.y * p3.y));
        I += D * (intx2 + inty2);
    }

    massData->mass = rho * area;
    center *= 1.0f / area;
    massData->center = center;
    // The sum is about the origin; the parallel axis theorem moves it to the centroid.
    massData->I = rho * (I - area * b2Dot(center, center));
}

// Vertices of a box or polygon definition in the definition's own frame, not yet rotated.
int32_t DefinitionVertices(const b2ShapeDef* def, b2Vec2* out)
{
    if (def->type == e_boxShape)
    {
        b2Vec2 h = static_cast<const b2BoxDef*>(def)->extents;
        // Same corner order as in the b2PolyShape constructor, counter-clockwise from the upper
        // right.
        out[0].Set(h.x, h.y);
        out[1].Set(-h.x, h.y);
        out[2].Set(-h.x, -h.y);
        out[3].Set(h.x, -h.y);
        return 4;
    }
    const b2PolyDef* poly = static_cast<const b2PolyDef*>(def);
    // Tested before copying because out has room for b2_maxPolyVertices only. The count 0 returned
    // here makes IsValidOutline refuse the definition.
    if (poly->vertexCount < 3 || poly->vertexCount > b2_maxPolyVertices)
        return 0;
    for (int32_t i = 0; i < poly->vertexCount; ++i)
        out[i] = poly->vertices[i];
    return poly->vertexCount;
}

// Strictly convex, counter-clockwise, finite, with a finite centroid and finite core; the
// outline's mass data at density 1 goes to unitMass.
template <typename Count>
bool IsValidOutlineOf(const b2Vec2* vs, Count count, b2MassData* unitMass)
{
    for (int32_t i = 0; i < count; ++i)
        if (!vs[i].IsValid())
            return false;

    b2Vec2 normals[b2_maxPolyVertices];
    for (int32_t i = 0; i < count; ++i)
    {
        b2Vec2 e = vs[i + 1 < count ? i + 1 : 0] - vs[i];
        // Indices wrap at the end: with 4 vertices, i = 2 compares edge 2-3 with edge 3-0, and i =
        // 3 compares edge 3-0 with edge 0-1.
        b2Vec2 next = vs[i + 2 < count ? i + 2 : i + 2 - count] - vs[i + 1 < count ? i + 1 : 0];
        // Written as a negated comparison so that a NaN is refused too; the mass test below does
        // the same.
        if (!(b2Cross(e, next) > 0.0f))
            return false;  // clockwise, reflex or collinear corner
        normals[i].Set(e.y, -e.x);
        if (normals[i].Normalize() == 0.0f)
            return false;
    }

    b2MassData& md = *unitMass;
    PolyMass(&md, vs, count, 1.0f);
    if (!(md.mass > 0.0f) || !md.center.IsValid() || !b2IsValid(md.I))
        return false;

    // The core-vertex system must be solvable at every corner.
    for (int32_t i = 0; i < count; ++i)
    {
        // The same system that SetUpOutline solves, here in the unrotated frame. A change to the
        // core there needs the same change here, or a shape could pass with a core that is not
        // finite.
        b2Vec2 n1 = normals[i == 0 ? count - 1 : i - 1];
        b2Vec2 n2 = normals[i];
        b2Vec2 v = vs[i] - md.center;
        b2Vec2 d(b2Dot(n1, v) - b2_toiSlop, b2Dot(n2, v) - b2_toiSlop);
        b2Mat22 A;
        A.col1.x = n1.x;
        A.col2.x = n1.y;
        A.col1.y = n2.x;
        A.col2.y = n2.y;
        if (!A.Solve(d).IsValid())
            return false;
    }
    return true;
}

bool IsValidOutline(const b2Vec2* vs, int32_t count, b2MassData* unitMass)
{
    // Keeps the count within the fixed normals array of IsValidOutlineOf.
    if (count < 3 || count > b2_maxPolyVertices)
        return false;
    return b2WithVertexCount(count, [vs, unitMass](auto n) { return IsValidOutlineOf(vs, n, unitMass); });
}

}  // namespace

// Repeats the centroid steps of PolyMass in the same order, so a polygon gets the same centre
// whether it is computed here or handed over from the mass data. Change both together.
b2Vec2 PolyCentroid(const b2Vec2* vs, int32_t count)
{
    b2Vec2 c(0.0f, 0.0f);
    float area = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        b2Vec2 p2 = vs[i];
        b2Vec2 p3 = i + 1 < count ? vs[i + 1] : vs[0];
        float D = b2Cross(p2, p3);
        float triangleArea = 0.5f * D;
        area += triangleArea;
        c += (triangleArea * s_inv3) * (p2 + p3);
    }
    c *= 1.0f / area;
    return c;
}

void b2ShapeDef::ComputeMass(b2MassData* massData) const
{
    if (density == 0.0f)
    {
        massData->mass = 0.0f;
        massData->center.Set(0.0f, 0.0f);
        massData->I = 0.0f;
    }

    // Results are in the definition's own frame: localPosition and localRotation play no part, and
    // the caller has to apply them to the centre.
    switch (type)
    {
    case e_circleShape:
    {
        const b2CircleDef* circle = static_cast<const b2CircleDef*>(this);
        massData->mass = density * b2_pi * circle->radius * circle->radius;
        massData->center.Set(0.0f, 0.0f);
        massData->I = 0.5f * massData->mass * circle->radius * circle->radius;
        break;
    }
    case e_boxShape:
    {
        const b2BoxDef* box = static_cast<const b2BoxDef*>(this);
        massData->mass = 4.0f * density * box->extents.x * box->extents.y;
        massData->center.Set(0.0f, 0.0f);
        // Extents are half sizes, hence the divisor 3 instead of 12. Extents (1, 2) at density 1
        // give mass 8 and I = 8 / 3 * 5, about 13.33.
        massData->I = massData->mass / 3.0f * b2Dot(box->extents, box->extents);
        break;
    }
    case e_polyShape:
    {
        const b2PolyDef* poly = static_cast<const b2PolyDef*>(this);
        const float rho = density;
        b2WithVertexCount(poly->vertexCount,
                          [massData, poly, rho](auto count) { PolyMass(massData, poly->vertices, count, rho); });
        break;
    }
    default:
        massData->mass = 0.0f;
        massData->center.Set(0.0f, 0.0f);
        massData->I = 0.0f;
        break;
    }
}

bool b2ShapeDef::IsValid() const
{
    return IsValid(nullptr);
}

// massData is written only once the definition has passed every test; a refused one leaves it as
// it was.
bool b2ShapeDef::IsValid(b2MassData* massData) const
{
    if (!localPosition.IsValid() || !b2IsValid(localRotation) || !b2IsValid(friction) ||
        !b2IsValid(restitution) || !b2IsValid(density))
        return false;

    switch (type)
    {
    case e_circleShape:
    {
        float radius = static_cast<const b2CircleDef*>(this)->radius;
        // Radius zero is accepted.
        if (!b2IsValid(radius) || !(radius >= 0.0f))
            return false;
        if (massData)
            ComputeMass(massData);
        return true;
    }
    case e_boxShape:
    case e_polyShape:
    {
        if (type == e_boxShape)
        {
            b2Vec2 h = static_cast<const b2BoxDef*>(this)->extents;
            if (!h.IsValid() || !(h.x > 0.0f) || !(h.y > 0.0f))
                return false;
        }
        b2Vec2 vs[b2_maxPolyVertices];
        int32_t count = DefinitionVertices(this, vs);
        b2MassData unit;
        // Boxes take this test too, as positive extents are not enough: with extents of 1e-30 the
        // cross product of two edges underflows to zero and the box is refused.
        if (!IsValidOutline(vs, count, &unit))
            return false;
        if (!massData)
            return true;
        if (type == e_boxShape)
        {
            ComputeMass(massData);  // a box's mass has its own formula
            return true;
        }
        // PolyMass at density rho: mass rho * area, I rho * (the bracket); at density 1 they
        // are area and the bracket exactly, so scaling them gives the same bits.
        massData->mass = density * unit.mass;
        massData->center = unit.center;
        massData->I = density * unit.I;
        return true;
    }
    default:
        return false;
    }
}

namespace {

// A valid definition's shape; with proxyBox it gets no proxy and its box goes there. With
// massData, the definition's mass data (a polygon's centre is its centroid).
b2Shape* MakeShape(const b2ShapeDef* def, b2Body* body, const b2Vec2& center, b2AABB* proxyBox,
                   const b2MassData* massData)
{
    // Expects a definition that has passed IsValid, since nothing is checked again here. The sizes
    // allocated below must match those Destroy gives back.
    b2BlockAllocator& allocator = body->m_world->m_blockAllocator;
    switch (def->type)
    {
    case e_circleShape:
    {
        void* mem = allocator.Allocate(sizeof(b2CircleShape));
        return new (mem) b2CircleShape(def, body, center, proxyBox);
    }
    case e_boxShape:
    case e_polyShape:
    {
        void* mem = allocator.Allocate(sizeof(b2PolyShape));
        // Only a polygon uses the centre passed on; the constructor takes a box's centre from its
        // localPosition.
        return new (mem) b2PolyShape(def, body, center, proxyBox, massData ? &massData->center : nullptr);
    }
    default:
        return nullptr;
    }
}

}  // namespace

b2Shape* b2Shape::Create(const b2ShapeDef* def, b2Body* body, const b2Vec2& center)
{
    if (!def || !def->IsValid())
    {
        // A missing definition is logged as type -1.
        vosk::CLog::GetSingleton()->Debug()
            << "b2Shape::Create: refused a degenerate shape definition of type " << (def ? int(def->type) : -1)
            << std::endl;
        return nullptr;
    }
    // Without mass data the polygon constructor works out its centroid itself.
    return MakeShape(def, body, center, nullptr, nullptr);
}

b2Shape* b2Shape::CreateWithoutProxy(const b2ShapeDef* def, b2Body* body, const b2Vec2& center, b2AABB* proxyBox,
                                     const b2MassData& massData)
{
    return MakeShape(def, body, center, proxyBox, &massData);
}

void b2Shape::CreateProxies(b2Shape* const* shapes, const b2AABB* boxes, int32_t count)
{
    if (count <= 0)
        return;
    // The first shape's body and broad phase stand for all, so every shape must belong to one
    // body, and boxes[k] must be the box of shapes[k].
    b2BroadPhase* broadPhase = shapes[0]->GetBroadPhase();
    // A batch is all or nothing: with 3 proxies left and 4 shapes, the shapes go one by one, so
    // the earlier ones can still get proxies before the body freezes. The limit
    // b2_maxShapesPerBody is the size of the local arrays below.
    bool batch = !shapes[0]->m_body->IsFrozen() && count <= b2_maxShapesPerBody &&
                 count <= b2_maxProxies - broadPhase->GetProxyCount();
    for (int32_t k = 0; batch && k < count; ++k)
        batch = broadPhase->InRange(boxes[k]);
    if (!batch)
    {
        // Some shape gets no proxy: one by one, the body freezes where it would.
        for (int32_t k = 0; k < count; ++k)
            shapes[k]->CreateProxyOrFreeze(broadPhase, boxes[k]);
        return;
    }

    void* userData[b2_maxShapesPerBody];
    uint16_t proxyIds[b2_maxShapesPerBody];
    for (int32_t k = 0; k < count; ++k)
        userData[k] = shapes[k];
    broadPhase->CreateProxies(count, boxes, userData, proxyIds, shapes[0]->m_body);
    // Until its id is stored, a shape counts as having no proxy and its destructor would leave the
    // proxy behind.
    for (int32_t k = 0; k < count; ++k)
        shapes[k]->m_proxyId = proxyIds[k];
}

void b2Shape::Destroy(b2Shape*& shape)
{
    // Allocator and type are read first because the shape's members are gone after the destructor.
    // Boxes carry e_polyShape as well, so two sizes are enough.
    b2BlockAllocator& allocator = shape->m_body->m_world->m_blockAllocator;
    b2ShapeType type = shape->m_type;
    shape->~b2Shape();
    allocator.Free(shape, type == e_circleShape ? sizeof(b2CircleShape) : sizeof(b2PolyShape));
    shape = nullptr;
}

// Leaves m_R and m_position unset: the derived constructor must set them before it computes a box.
b2Shape::b2Shape(const b2ShapeDef* def, b2Body* body)
{
    m_next = nullptr;
    m_userData = def->userData;
    m_friction = def->friction;
    m_restitution = def->restitution;
    m_body = body;
    m_proxyId = b2_nullProxy;
    m_minRadius = 0.0f;
    m_maxRadius = 0.0f;
    m_categoryBits = def->categoryBits;
    m_maskBits = def->maskBits;
    m_groupIndex = def->groupIndex;
    m_density = def->density;
    m_type = e_unknownShape;
    m_localPosition.Set(0.0f, 0.0f);
}

b2Shape::~b2Shape()
{
    // Reaches the broad phase through body and world, so both must outlive the shape. The shape is
    // not unlinked from any list here.
    if (m_proxyId != b2_nullProxy)
        GetBroadPhase()->DestroyProxy(m_proxyId);
}

b2BroadPhase* b2Shape::GetBroadPhase() const
{
    return m_body->m_world->m_broadPhase;
}

void b2Shape::CreateProxyOrFreeze(b2BroadPhase* broadPhase, const b2AABB& aabb)
{
    // The shapes of a frozen body never have proxies, also those made after it froze.
    if (m_body->IsFrozen())
    {
        m_proxyId = b2_nullProxy;
        return;
    }
    if (broadPhase->InRange(aabb))
        m_proxyId = broadPhase->CreateProxy(aabb, this, m_body);
    else
        m_proxyId = b2_nullProxy;
    // Covers both an out-of-range box and a CreateProxy that returned no proxy.
    if (m_proxyId == b2_nullProxy)
        m_body->Freeze();
}

void b2Shape::MoveProxyOrFreeze(b2BroadPhase* broadPhase, const b2AABB& aabb)
{
    // Needs an existing proxy; b2PolyShape::Synchronize returns earlier when there is none.
    if (broadPhase->InRange(aabb))
        broadPhase->MoveProxy(m_proxyId, aabb);
    else
        m_body->Freeze();
}
