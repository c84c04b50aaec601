#pragma once
// Collision geometry of a body. The game describes each shape with a definition (circle, box
// or convex polygon); the body turns every definition into a b2Shape: a b2CircleShape for a
// circle, a b2PolyShape for a box or a polygon. A shape follows its body's pose, owns one
// broad-phase proxy bounding it, answers point tests and core support points, and carries
// its material and collision filter bits.
// Depends on the body's world for its block allocator and broad phase.
// Refuses definitions that would give NaN or corrupt the broad phase: an unknown type, a
// negative or non-finite circle radius, a non-positive box extent, a polygon that is not a
// strictly convex counter-clockwise outline of 3 to 8 finite vertices; such a definition
// makes no shape (Create logs one line and returns none) and adds no mass.

#include <cstdint>
#include <type_traits>

#include "vosk/physics/common/b2math.h"
#include "vosk/physics/common/b2settings.h"

class b2Body;
class b2BlockAllocator;
class b2BroadPhase;

enum b2ShapeType
{
    e_unknownShape = -1,
    e_circleShape = 0,
    e_boxShape = 1,
    e_polyShape = 2,
    e_meshShape = 3,  // no shape of this engine; keeps the contact table 4 x 4
    e_shapeTypeCount = 4
};

struct b2MassData
{
    float mass;
    b2Vec2 center;  // in the definition's frame
    float I;        // about the centre
};

struct b2ShapeDef
{
    b2ShapeDef()
    {
        type = e_unknownShape;
        userData = nullptr;
        localPosition.Set(0.0f, 0.0f);
        localRotation = 0.0f;
        friction = 0.2f;
        restitution = 0.0f;
        density = 0.0f;
        categoryBits = 0x0001;
        maskBits = 0xFFFF;
        groupIndex = 0;
    }
    virtual ~b2ShapeDef() {}

    // Mass, centre and rotational inertia of the definition (all zero for density 0).
    void ComputeMass(b2MassData* massData) const;
    // False for definitions the engine refuses (see the header comment).
    bool IsValid() const;
    // As IsValid; a valid definition's mass data also goes to massData, the same to the bit as
    // ComputeMass gives it (a polygon's from the same pass over its outline).
    bool IsValid(b2MassData* massData) const;

    b2ShapeType type;
    void* userData;
    b2Vec2 localPosition;
    float localRotation;
    float friction;
    float restitution;
    float density;
    uint16_t categoryBits;
    uint16_t maskBits;
    int16_t groupIndex;
};

struct b2CircleDef : public b2ShapeDef
{
    b2CircleDef()
    {
        type = e_circleShape;
        radius = 1.0f;
    }

    float radius;
};

struct b2BoxDef : public b2ShapeDef
{
    b2BoxDef()
    {
        type = e_boxShape;
        extents.Set(1.0f, 1.0f);
    }

    b2Vec2 extents;  // half width, half height
};

// Counter-clockwise convex outline of 3 to 8 vertices in the definition's frame.
struct b2PolyDef : public b2ShapeDef
{
    b2PolyDef()
    {
        type = e_polyShape;
        vertexCount = 0;
    }

    b2Vec2 vertices[b2_maxPolyVertices];
    int32_t vertexCount;
};

struct b2OBB
{
    b2Mat22 R;
    b2Vec2 center;
    b2Vec2 extents;
};

class b2Shape
{
public:
    // Allocates the shape from the body's world; none for a refused definition.
    // center is the body's centre of mass in body coordinates.
    static b2Shape* Create(const b2ShapeDef* def, b2Body* body, const b2Vec2& center);
    // As Create for a definition already found valid, but the shape gets no proxy yet: its
    // box for the broad phase goes to proxyBox, for CreateProxies. massData is the
    // definition's mass data as ComputeMass gives it (a polygon takes its centroid from it).
    static b2Shape* CreateWithoutProxy(const b2ShapeDef* def, b2Body* body, const b2Vec2& center, b2AABB* proxyBox,
                                       const b2MassData& massData);
    // Gives shapes of one body made by CreateWithoutProxy their proxies, as their constructors
    // would have one after the other (the same proxies, pairs and freezing); in one batch of
    // the broad phase when every box lies in the world and there are proxies for all.
    static void CreateProxies(b2Shape* const* shapes, const b2AABB* boxes, int32_t count);
    // Destructs (removing the proxy), returns the memory and clears the pointer.
    static void Destroy(b2Shape*& shape);

    virtual bool TestPoint(const b2Vec2& p) = 0;
    // Removes the proxy and inserts it again for the current pose (none: nothing happens).
    virtual void ResetProxy(b2BroadPhase* broadPhase) = 0;
    virtual ~b2Shape();
    // Moves to the pose (p2, R2) and the proxy over the box swept from (p1, R1).
    virtual void Synchronize(const b2Vec2& p1, const b2Mat22& R1, const b2Vec2& p2, const b2Mat22& R2) = 0;
    // Moves to the pose without touching the broad phase.
    virtual void QuickSync(const b2Vec2& p, const b2Mat22& R) = 0;
    // Farthest point of the core (the shape shrunk by b2_toiSlop) in direction d.
    virtual b2Vec2 Support(const b2Vec2& d) const = 0;

    b2ShapeType GetType() const { return m_type; }
    void* GetUserData() { return m_userData; }
    b2Body* GetBody() { return m_body; }
    const b2Vec2& GetPosition() const { return m_position; }
    const b2Mat22& GetRotationMatrix() const { return m_R; }
    b2Shape* GetNext() { return m_next; }
    float GetMaxRadius() const { return m_maxRadius; }

    b2Shape* m_next;
    b2Mat22 m_R;
    b2Vec2 m_position;
    b2ShapeType m_type;
    void* m_userData;
    b2Body* m_body;
    float m_friction;
    float m_restitution;
    float m_minRadius;
    float m_maxRadius;
    uint16_t m_proxyId;
    uint16_t m_categoryBits;
    uint16_t m_maskBits;
    int16_t m_groupIndex;
    // Reference point relative to the body's centre of mass, in body coordinates.
    b2Vec2 m_localPosition;
    float m_density;

protected:
    b2Shape(const b2ShapeDef* def, b2Body* body);
    // Proxy for the box when it lies in the world box; otherwise none and the body freezes.
    void CreateProxyOrFreeze(b2BroadPhase* broadPhase, const b2AABB& aabb);
    // Moves the proxy to the box, or freezes the body when the box left the world.
    void MoveProxyOrFreeze(b2BroadPhase* broadPhase, const b2AABB& aabb);
    b2BroadPhase* GetBroadPhase() const;
};

class b2CircleShape : public b2Shape
{
public:
    // With proxyBox, the box for the proxy goes there and no proxy is made.
    b2CircleShape(const b2ShapeDef* def, b2Body* body, const b2Vec2& localCenter, b2AABB* proxyBox = nullptr);

    bool TestPoint(const b2Vec2& p) override;
    void ResetProxy(b2BroadPhase* broadPhase) override;
    void Synchronize(const b2Vec2& p1, const b2Mat22& R1, const b2Vec2& p2, const b2Mat22& R2) override;
    void QuickSync(const b2Vec2& p, const b2Mat22& R) override;
    b2Vec2 Support(const b2Vec2& d) const override;

    float m_radius;
};

class b2PolyShape : public b2Shape
{
public:
    // With proxyBox, the box for the proxy goes there and no proxy is made. With centroid, a
    // polygon definition's centroid (its mass centre, the same bits as PolyCentroid gives).
    b2PolyShape(const b2ShapeDef* def, b2Body* body, const b2Vec2& localCenter, b2AABB* proxyBox = nullptr,
                const b2Vec2* centroid = nullptr);

    bool TestPoint(const b2Vec2& p) override;
    void ResetProxy(b2BroadPhase* broadPhase) override;
    void Synchronize(const b2Vec2& p1, const b2Mat22& R1, const b2Vec2& p2, const b2Mat22& R2) override;
    void QuickSync(const b2Vec2& p, const b2Mat22& R) override;
    b2Vec2 Support(const b2Vec2& d) const override;

    // World box of the shape at body pose (p, R), around centre p + R (centroid + box centre).
    b2AABB ComputeSweptPart(const b2Vec2& p, const b2Mat22& R) const;

    b2Vec2 m_localCentroid;
    b2OBB m_localOBB;
    b2Vec2 m_vertices[b2_maxPolyVertices];
    b2Vec2 m_coreVertices[b2_maxPolyVertices];
    int32_t m_vertexCount;
    b2Vec2 m_normals[b2_maxPolyVertices];

private:
    // The box around the centroid, the normals, the core and the radii of the vertices (count
    // of them, m_vertexCount's value).
    template <typename Count>
    void SetUpOutline(Count count);
    // World box of the current pose.
    b2AABB ComputeCurrentBox() const;
};

// Centroid of a counter-clockwise polygon by a triangle fan from the origin.
b2Vec2 PolyCentroid(const b2Vec2* vs, int32_t count);

// A definition's local rotation matrix, b2Mat22(angle): the same bits, without working out
// the cosine and sine of an angle of zero (most definitions'), which are 1 and the angle.
inline b2Mat22 b2LocalRotation(float angle)
{
    if (angle != 0.0f)
        return b2Mat22(angle);
    return b2Mat22(b2Vec2(1.0f, angle), b2Vec2(-angle, 1.0f));
}

// f(count) with a triangle's or a quad's vertex count as a compile-time constant (the shapes
// made most: a stroke's triangles and boxes), so that loops over the vertices unroll and lose
// their wrap-around tests; the same operations in the same order. Other counts as they are.
template <typename F>
inline auto b2WithVertexCount(int32_t count, F&& f)
{
    switch (count)
    {
    case 3:
        return f(std::integral_constant<int32_t, 3>());
    case 4:
        return f(std::integral_constant<int32_t, 4>());
    default:
        return f(count);
    }
}
