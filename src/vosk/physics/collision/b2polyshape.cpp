/*
 * Keeps boxes and convex polygons as one kind of shape: vertices around the centroid, with the
 * definition's rotation already worked in, so the body's rotation alone turns them. The
 * constructor fills centroid and vertices first, since the box, normals, core and radii are all
 * derived from them. World boxes come from the pose and the local box; Synchronize and ResetProxy
 * pass them to the broad phase, while QuickSync changes the pose only. Point and support queries
 * are turned into the local frame instead of moving the vertices.
 */
#include "vosk/physics/collision/b2broadphase.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"

b2PolyShape::b2PolyShape(const b2ShapeDef* def, b2Body* body, const b2Vec2& newOrigin, b2AABB* proxyBox,
                         const b2Vec2* knownCentroid)
    : b2Shape(def, body)
{
    m_type = e_polyShape;
    const b2Mat22 localR = b2LocalRotation(def->localRotation);

    if (def->type == e_boxShape)
    {
        m_localCentroid = def->localPosition - newOrigin;
        const b2BoxDef* box = static_cast<const b2BoxDef*>(def);
        m_vertexCount = 4;
        b2Vec2 h = box->extents;
        m_vertices[0] = b2Mul(localR, b2Vec2(h.x, h.y));
        m_vertices[1] = b2Mul(localR, b2Vec2(-h.x, h.y));
        m_vertices[2] = b2Mul(localR, b2Vec2(-h.x, -h.y));
        m_vertices[3] = b2Mul(localR, b2Vec2(h.x, -h.y));
    }
    else
    {
        const b2PolyDef* poly = static_cast<const b2PolyDef*>(def);
        m_vertexCount = poly->vertexCount;
        b2Vec2 centroid = knownCentroid ? *knownCentroid : PolyCentroid(poly->vertices, poly->vertexCount);
        // The centroid turns about the definition's origin before the offsets apply. With centroid
        // (1, 0), a quarter turn, localPosition (5, 0) and newOrigin (5, 0) the result is (0, 1).
        m_localCentroid = b2Mul(localR, centroid) + def->localPosition - newOrigin;
        b2WithVertexCount(m_vertexCount, [this, &localR, poly, &centroid](auto count) {
            for (int32_t i = 0; i < count; ++i)
                m_vertices[i] = b2Mul(localR, poly->vertices[i] - centroid);
        });
    }
    b2WithVertexCount(m_vertexCount, [this](auto count) { SetUpOutline(count); });

    m_R = m_body->m_R;
    m_position = m_body->m_position + b2Mul(m_R, m_localCentroid);

    // With proxyBox, m_proxyId keeps the b2_nullProxy set by the base constructor until
    // CreateProxies fills it in.
    if (proxyBox)
        *proxyBox = ComputeCurrentBox();
    else
        CreateProxyOrFreeze(GetBroadPhase(), ComputeCurrentBox());

    m_localPosition = m_localCentroid;
}

template <typename Count>
void b2PolyShape::SetUpOutline(Count count)
{
    // Local box around the centroid.
    b2Vec2 minVertex(FLT_MAX, FLT_MAX);
    b2Vec2 maxVertex(-FLT_MAX, -FLT_MAX);
    for (int32_t i = 0; i < count; ++i)
    {
        minVertex = b2Min(minVertex, m_vertices[i]);
        maxVertex = b2Max(maxVertex, m_vertices[i]);
    }
    m_localOBB.R.SetIdentity();
    // The box centre need not be the centroid: vertices (-1, -1), (2, -1), (-1, 2) give centre
    // (0.5, 0.5) and extents (1.5, 1.5).
    m_localOBB.center = 0.5f * (minVertex + maxVertex);
    m_localOBB.extents = 0.5f * (maxVertex - minVertex);

    // Outward edge normals (counter-clockwise vertices).
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t i2 = i + 1 < count ? i + 1 : 0;
        b2Vec2 edge = m_vertices[i2] - m_vertices[i];
        m_normals[i] = b2Cross(edge, 1.0f);
        m_normals[i].Normalize();
    }

    // Core: the polygon shrunk inward by b2_toiSlop.
    m_minRadius = FLT_MAX;
    m_maxRadius = -FLT_MAX;
    // Each core vertex is where the two edge lines meeting at vertex i cross after both move
    // inward by b2_toiSlop. Normal i1 belongs to the edge ending at the vertex, normal i2 to the
    // one starting there.
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t i1 = i - 1 >= 0 ? i - 1 : count - 1;
        int32_t i2 = i;

        b2Vec2 n1 = m_normals[i1];
        b2Vec2 n2 = m_normals[i2];
        b2Vec2 v = m_vertices[i];

        b2Vec2 d;
        d.x = b2Dot(n1, v) - b2_toiSlop;
        d.y = b2Dot(n2, v) - b2_toiSlop;

        // Rows n1 and n2.
        b2Mat22 A;
        A.col1.x = n1.x;
        A.col2.x = n1.y;
        A.col1.y = n2.x;
        A.col2.y = n2.y;
        m_coreVertices[i] = A.Solve(d);

        m_minRadius = b2Min(m_minRadius, d.x);
        m_minRadius = b2Min(m_minRadius, d.y);
        // Measured from the body's centre of mass, whereas m_minRadius is measured from the
        // centroid.
        m_maxRadius = b2Max(m_maxRadius, (m_localCentroid + m_coreVertices[i]).Length());
    }
}

b2AABB b2PolyShape::ComputeCurrentBox() const
{
    // The local box is axis-aligned (its matrix the identity): turning it by m_R gives m_R
    // up to the signs of zeros, which the absolute values drop.
    b2Mat22 absR = b2Abs(m_R);
    // Extents (2, 1) under a quarter turn become (1, 2).
    b2Vec2 h = b2Mul(absR, m_localOBB.extents);
    b2Vec2 position = m_position + b2Mul(m_R, m_localOBB.center);
    b2AABB aabb;
    aabb.minVertex = position - h;
    aabb.maxVertex = position + h;
    return aabb;
}

b2AABB b2PolyShape::ComputeSweptPart(const b2Vec2& p, const b2Mat22& R) const
{
    b2Mat22 absR = b2Abs(R);  // as in ComputeCurrentBox
    b2Vec2 h = b2Mul(absR, m_localOBB.extents);
    // Starts from the body pose passed in, not from m_position, so Synchronize can also ask about
    // the pose the shape has left.
    b2Vec2 center = p + b2Mul(R, m_localCentroid + m_localOBB.center);
    b2AABB aabb;
    aabb.minVertex = center - h;
    aabb.maxVertex = center + h;
    return aabb;
}

bool b2PolyShape::TestPoint(const b2Vec2& p)
{
    b2Vec2 pLocal = b2MulT(m_R, p - m_position);
    for (int32_t i = 0; i < m_vertexCount; ++i)
    {
        // One positive distance puts the point outside; a point exactly on an edge counts as
        // inside.
        float dot = b2Dot(m_normals[i], pLocal - m_vertices[i]);
        if (dot > 0.0f)
            return false;
    }
    return true;
}

void b2PolyShape::ResetProxy(b2BroadPhase* broadPhase)
{
    if (m_proxyId == b2_nullProxy)
        return;

    broadPhase->DestroyProxy(m_proxyId);
    m_proxyId = b2_nullProxy;
    CreateProxyOrFreeze(broadPhase, ComputeCurrentBox());
}

void b2PolyShape::Synchronize(const b2Vec2& p1, const b2Mat22& R1, const b2Vec2& p2, const b2Mat22& R2)
{
    // The pose is set before the proxy test, so a shape without a proxy still follows its body.
    m_R = R2;
    m_position = p2 + b2Mul(R2, m_localCentroid);

    if (m_proxyId == b2_nullProxy)
        return;

    b2AABB aabb1 = ComputeSweptPart(p1, R1);
    b2AABB aabb2 = ComputeSweptPart(p2, R2);
    b2AABB aabb;
    aabb.minVertex = b2Min(aabb1.minVertex, aabb2.minVertex);
    aabb.maxVertex = b2Max(aabb1.maxVertex, aabb2.maxVertex);
    MoveProxyOrFreeze(GetBroadPhase(), aabb);
}

void b2PolyShape::QuickSync(const b2Vec2& p, const b2Mat22& R)
{
    m_R = R;
    m_position = p + b2Mul(R, m_localCentroid);
}

b2Vec2 b2PolyShape::Support(const b2Vec2& d) const
{
    b2Vec2 dLocal = b2MulT(m_R, d);

    int32_t bestIndex = 0;
    float bestValue = b2Dot(m_coreVertices[0], dLocal);
    for (int32_t i = 1; i < m_vertexCount; ++i)
    {
        float value = b2Dot(m_coreVertices[i], dLocal);
        // Only comparisons matter, so d need not have unit length; on a tie the lower index stays.
        if (value > bestValue)
        {
            bestIndex = i;
            bestValue = value;
        }
    }
    return m_position + b2Mul(m_R, m_coreVertices[bestIndex]);
}
