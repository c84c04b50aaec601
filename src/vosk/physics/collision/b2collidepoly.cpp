/*
 * Finds up to two contact points between convex polygons. Each polygon's edges are searched for
 * the axis of largest separation, and a positive value on either side ends the test. Otherwise the
 * better edge becomes the reference face, the other polygon's most opposed edge is clipped to the
 * reference edge's two ends, and clipped points at or behind the face become contacts. Ids travel
 * with the points through clipping, so a contact can be recognised in the next step.
 */
#include "vosk/physics/collision/b2collision.h"
#include "vosk/physics/collision/b2shape.h"

namespace {

// A point and its id move as one, so whatever survives clipping still knows which features made
// it.
struct ClipVertex
{
    b2Vec2 v;
    b2ContactID id;
};

inline int32_t NextIndex(int32_t i, int32_t count)
{
    return i + 1 < count ? i + 1 : 0;
}

inline int32_t PrevIndex(int32_t i, int32_t count)
{
    return i - 1 >= 0 ? i - 1 : count - 1;
}

// Keeps the part of the segment behind the line dot(normal, x) = offset.
int32_t ClipSegmentToLine(ClipVertex vOut[2], const ClipVertex vIn[2], const b2Vec2& normal, float offset)
{
    int32_t numOut = 0;
    float distance0 = b2Dot(normal, vIn[0].v) - offset;
    float distance1 = b2Dot(normal, vIn[1].v) - offset;

    // A point exactly on the line counts as kept.
    if (distance0 <= 0.0f)
        vOut[numOut++] = vIn[0];
    if (distance1 <= 0.0f)
        vOut[numOut++] = vIn[1];

    // Opposite signs mean that exactly one end was kept above, so the crossing point fills the
    // second slot and the output never exceeds two.
    if (distance0 * distance1 < 0.0f)
    {
        // Fraction of the way from the first point to the second: distances of -1 and 3 give 0.25.
        float interp = distance0 / (distance0 - distance1);
        vOut[numOut].v = vIn[0].v + interp * (vIn[1].v - vIn[0].v);
        // The crossing point takes the id of the end it replaces, which keeps the two output ids
        // distinct.
        vOut[numOut].id = distance0 > 0.0f ? vIn[0].id : vIn[1].id;
        ++numOut;
    }
    return numOut;
}

// Separation of poly2 from edge1 of poly1, measured at poly2's deepest vertex.
float EdgeSeparation(const b2PolyShape* poly1, int32_t edge1, const b2PolyShape* poly2)
{
    b2Vec2 normal = b2Mul(poly1->m_R, poly1->m_normals[edge1]);
    // Turning the normal into poly2's frame once saves turning each of its vertices into the
    // world.
    b2Vec2 normalLocal2 = b2MulT(poly2->m_R, normal);

    int32_t vertexIndex2 = 0;
    float minDot = FLT_MAX;
    for (int32_t i = 0; i < poly2->m_vertexCount; ++i)
    {
        float dot = b2Dot(poly2->m_vertices[i], normalLocal2);
        if (dot < minDot)
        {
            minDot = dot;
            vertexIndex2 = i;
        }
    }

    b2Vec2 v1 = poly1->m_position + b2Mul(poly1->m_R, poly1->m_vertices[edge1]);
    b2Vec2 v2 = poly2->m_position + b2Mul(poly2->m_R, poly2->m_vertices[vertexIndex2]);
    // Negative when the deepest vertex lies behind the edge, which means overlap along this
    // normal.
    return b2Dot(v2 - v1, normal);
}

// Four floats side by side; each lane works exactly as the float code above does on one value.
typedef float Lanes4 __attribute__((vector_size(16)));
// Comparing two Lanes4 gives a mask of this shape, with all bits set in the lanes where the test
// holds. The same type also holds one vertex index per lane.
typedef int32_t Mask4 __attribute__((vector_size(16)));

// EdgeSeparation of four edges of poly1 at once, one to a lane, lane by lane the same arithmetic.
Lanes4 EdgeSeparations(const b2PolyShape* poly1, const int32_t edges[4], const b2PolyShape* poly2)
{
    const b2Mat22& R1 = poly1->m_R;
    const b2Mat22& R2 = poly2->m_R;
    Lanes4 edgeX, edgeY, vertexX, vertexY;
    for (int32_t lane = 0; lane < 4; ++lane)
    {
        edgeX[lane] = poly1->m_normals[edges[lane]].x;
        edgeY[lane] = poly1->m_normals[edges[lane]].y;
        vertexX[lane] = poly1->m_vertices[edges[lane]].x;
        vertexY[lane] = poly1->m_vertices[edges[lane]].y;
    }
    // The matrix product written out per lane: the edge normals turned into the world, then by the
    // transpose of R2 into poly2's frame.
    const Lanes4 normalX = R1.col1.x * edgeX + R1.col2.x * edgeY;
    const Lanes4 normalY = R1.col1.y * edgeX + R1.col2.y * edgeY;
    const Lanes4 localX = normalX * R2.col1.x + normalY * R2.col1.y;
    const Lanes4 localY = normalX * R2.col2.x + normalY * R2.col2.y;

    Lanes4 minDot = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    Mask4 deepest = {0, 0, 0, 0};
    for (int32_t i = 0; i < poly2->m_vertexCount; ++i)
    {
        const Lanes4 dot = poly2->m_vertices[i].x * localX + poly2->m_vertices[i].y * localY;
        // The strict comparison keeps the first of equally deep vertices, as the single-edge
        // version does, so both pick the same one.
        const Mask4 less = dot < minDot;
        minDot = less ? dot : minDot;
        deepest = less ? Mask4{i, i, i, i} : deepest;
    }

    Lanes4 deepX, deepY;
    for (int32_t lane = 0; lane < 4; ++lane)
    {
        // Each lane may have found a different vertex, so the coordinates are fetched one lane at
        // a time.
        deepX[lane] = poly2->m_vertices[deepest[lane]].x;
        deepY[lane] = poly2->m_vertices[deepest[lane]].y;
    }
    const Lanes4 v1x = poly1->m_position.x + (R1.col1.x * vertexX + R1.col2.x * vertexY);
    const Lanes4 v1y = poly1->m_position.y + (R1.col1.y * vertexX + R1.col2.y * vertexY);
    const Lanes4 v2x = poly2->m_position.x + (R2.col1.x * deepX + R2.col2.x * deepY);
    const Lanes4 v2y = poly2->m_position.y + (R2.col1.y * deepX + R2.col2.y * deepY);
    return (v2x - v1x) * normalX + (v2y - v1y) * normalY;
}

// Largest edge separation of poly1 against poly2, hill-climbing from the edge facing poly2.
// A positive separation returns at once (edgeIndex then means nothing).
float FindMaxSeparation(int32_t* edgeIndex, const b2PolyShape* poly1, const b2PolyShape* poly2)
{
    const int32_t count1 = poly1->m_vertexCount;
    *edgeIndex = 0;

    // Direction from poly1's position to poly2's, in poly1's frame. The edge whose normal agrees
    // best with it is the start of the climb, as it is likely to be near the best one.
    b2Vec2 dLocal1 = b2MulT(poly1->m_R, poly2->m_position - poly1->m_position);

    int32_t edge = 0;
    float maxDot = -FLT_MAX;
    for (int32_t i = 0; i < count1; ++i)
    {
        float dot = b2Dot(poly1->m_normals[i], dLocal1);
        if (dot > maxDot)
        {
            maxDot = dot;
            edge = i;
        }
    }

    // The edge and its neighbours together (separations in the order they are looked at).
    int32_t prevEdge = PrevIndex(edge, count1);
    int32_t nextEdge = NextIndex(edge, count1);
    // Only three edges are needed; the last lane repeats the first to fill the vector and its
    // result is not read.
    const int32_t edges[4] = {edge, prevEdge, nextEdge, edge};
    const Lanes4 separations = EdgeSeparations(poly1, edges, poly2);

    float s = separations[0];
    // A gap along one edge normal already proves the polygons apart, so the exact maximum no
    // longer matters.
    if (s > 0.0f)
        return s;

    float sPrev = separations[1];
    if (sPrev > 0.0f)
        return sPrev;

    float sNext = separations[2];
    if (sNext > 0.0f)
        return sNext;

    int32_t bestEdge;
    float bestSeparation;
    int32_t increment;
    // Picks the direction to climb. When both neighbours are equal and better than the start, this
    // test fails and the next one chooses the following edge.
    if (sPrev > s && sPrev > sNext)
    {
        increment = -1;
        bestEdge = prevEdge;
        bestSeparation = sPrev;
    }
    else if (sNext > s)
    {
        increment = 1;
        bestEdge = nextEdge;
        bestSeparation = sNext;
    }
    else
    {
        *edgeIndex = edge;
        // Neither neighbour is better, so the starting edge is already the top.
        return s;
    }

    // Goes on in one direction while the separation strictly rises. As it must rise at each step,
    // the walk cannot circle the polygon forever, and a NaN fails the comparison and ends it too.
    for (;;)
    {
        edge = increment == -1 ? PrevIndex(bestEdge, count1) : NextIndex(bestEdge, count1);
        s = EdgeSeparation(poly1, edge, poly2);
        if (s > 0.0f)
            return s;
        if (s > bestSeparation)
        {
            bestEdge = edge;
            bestSeparation = s;
        }
        else
        {
            break;
        }
    }

    *edgeIndex = bestEdge;
    return bestSeparation;
}

// The edge of poly2 most anti-parallel to edge1 of poly1, as two world clip vertices. The
// shapes' edge normals are the normalized edges turned outward, as made when they were set up.
void FindIncidentEdge(ClipVertex c[2], const b2PolyShape* poly1, int32_t edge1, const b2PolyShape* poly2)
{
    const b2Vec2* vert2s = poly2->m_vertices;
    const b2Vec2* normal2s = poly2->m_normals;
    const int32_t count2 = poly2->m_vertexCount;

    b2Vec2 normal1 = b2Mul(poly1->m_R, poly1->m_normals[edge1]);
    b2Vec2 normal1Local2 = b2MulT(poly2->m_R, normal1);

    // No edge found (NaN poses) leaves both vertices at 0.
    int32_t vertex21 = 0;
    int32_t vertex22 = 0;
    float minDot = FLT_MAX;
    for (int32_t i = 0; i < count2; ++i)
    {
        float dot = b2Dot(normal2s[i], normal1Local2);
        // The smallest dot product belongs to the edge facing the reference face most directly.
        if (dot < minDot)
        {
            minDot = dot;
            vertex21 = i;
            vertex22 = NextIndex(i, count2);
        }
    }

    c[0].v = poly2->m_position + b2Mul(poly2->m_R, vert2s[vertex21]);
    c[0].id.features.referenceFace = static_cast<uint8_t>(edge1);
    c[0].id.features.incidentEdge = static_cast<uint8_t>(vertex21);
    // Both ends share the face and edge numbers; the vertex number is what tells their ids apart.
    c[0].id.features.incidentVertex = static_cast<uint8_t>(vertex21);
    c[0].id.features.flip = 0;

    c[1].v = poly2->m_position + b2Mul(poly2->m_R, vert2s[vertex22]);
    c[1].id.features.referenceFace = static_cast<uint8_t>(edge1);
    c[1].id.features.incidentEdge = static_cast<uint8_t>(vertex21);
    c[1].id.features.incidentVertex = static_cast<uint8_t>(vertex22);
    c[1].id.features.flip = 0;
}

}  // namespace

void b2CollidePoly(b2Manifold* manifold, const b2PolyShape* polyA, const b2PolyShape* polyB)
{
    manifold->pointCount = 0;

    int32_t edgeA = 0;
    float separationA = FindMaxSeparation(&edgeA, polyA, polyB);
    if (separationA > 0.0f)
        return;

    int32_t edgeB = 0;
    float separationB = FindMaxSeparation(&edgeB, polyB, polyA);
    if (separationB > 0.0f)
        return;

    // The bias keeps the reference face from switching between nearly equal candidates.
    const float k_relativeTol = 0.98f;
    const float k_absoluteTol = 0.001f;

    const b2PolyShape* poly1;
    const b2PolyShape* poly2;
    int32_t edge1;
    uint8_t flip;
    // Separations are zero or negative here. With separationA at -0.1 the threshold is -0.097, so
    // polyB takes over at -0.09 but not at -0.098.
    if (separationB > k_relativeTol * separationA + k_absoluteTol)
    {
        poly1 = polyB;
        poly2 = polyA;
        edge1 = edgeB;
        flip = 1;
    }
    else
    {
        poly1 = polyA;
        poly2 = polyB;
        edge1 = edgeA;
        flip = 0;
    }

    ClipVertex incidentEdge[2];
    FindIncidentEdge(incidentEdge, poly1, edge1, poly2);

    b2Vec2 v11 = poly1->m_vertices[edge1];
    b2Vec2 v12 = poly1->m_vertices[NextIndex(edge1, poly1->m_vertexCount)];

    // The unit direction along the reference edge serves as the normal of the two side lines, and
    // turned by a right angle it gives the outward face normal.
    b2Vec2 sideNormal = b2Mul(poly1->m_R, v12 - v11);
    sideNormal.Normalize();
    b2Vec2 frontNormal = b2Cross(sideNormal, 1.0f);

    v11 = poly1->m_position + b2Mul(poly1->m_R, v11);
    v12 = poly1->m_position + b2Mul(poly1->m_R, v12);

    float frontOffset = b2Dot(frontNormal, v11);
    // Negated because the first clip uses the reversed side normal. For an edge from x = 1 to x =
    // 3 the offsets are -1 and 3, which keep 1 <= x <= 3.
    float sideOffset1 = -b2Dot(sideNormal, v11);
    float sideOffset2 = b2Dot(sideNormal, v12);

    ClipVertex clipPoints1[2];
    ClipVertex clipPoints2[2];
    // Fewer than two points means the incident edge has no stretch between the side lines, and the
    // count stays 0.
    if (ClipSegmentToLine(clipPoints1, incidentEdge, -sideNormal, sideOffset1) < 2)
        return;
    if (ClipSegmentToLine(clipPoints2, clipPoints1, sideNormal, sideOffset2) < 2)
        return;

    // The front normal points out of the reference polygon, so it is reversed when that is polyB,
    // to keep the manifold normal running from polyA to polyB.
    manifold->normal = flip ? -frontNormal : frontNormal;

    int32_t pointCount = 0;
    for (int32_t i = 0; i < b2_maxManifoldPoints; ++i)
    {
        float separation = b2Dot(frontNormal, clipPoints2[i].v) - frontOffset;
        // Clipping only trims sideways, so an end can still lie in front of the face. Dropping
        // those leaves zero, one or two points, packed from the start of the array.
        if (separation <= 0.0f)
        {
            b2ContactPoint* cp = manifold->points + pointCount;
            cp->separation = separation;
            cp->position = clipPoints2[i].v;
            cp->id = clipPoints2[i].id;
            // Part of the key, so a point does not match one from an earlier step in which the
            // other polygon held the reference face.
            cp->id.features.flip = flip;
            ++pointCount;
        }
    }
    manifold->pointCount = pointCount;
}
