#pragma once
// Triangulation of drawn outlines. ZOLT_Triangulate cuts a simple closed outline of at most 64
// points into triangles by ear clipping and answers index triples into the given point array.
//
// Accepted: either orientation; a repeated closing point and repeated neighbours (ignored);
// collinear corners (dropped, never part of a triangle); non-finite points (dropped).
// Every triangle has a positive (counter-clockwise, y up) area above a small epsilon relative
// to the outline's size. Refused with 0 triangles: fewer than 3 usable corners, a count
// outside 0..64, an outline that crosses or touches itself, one without an ear.
// No state, nothing logged; safe from any thread.

struct ZOLT_VectorContainer
{
    enum
    {
        MaxPoints = 64
    };

    struct Point
    {
        float x;
        float y;
    };

    // Every point (0, 0), count 0; the caller fills the first count points and the count.
    ZOLT_VectorContainer();

    Point points[MaxPoints];
    int count;
};

// One triangle: three indices into the outline's points.
struct ZOLT_TriangleHelper
{
    // Index i of the triangle, i in 0..2 (other values are clamped into that range).
    int& operator[](int i) { return index[i < 0 ? 0 : (i > 2 ? 2 : i)]; }
    const int& operator[](int i) const { return index[i < 0 ? 0 : (i > 2 ? 2 : i)]; }

    int index[3];
};

struct ZOLT_TriangleData
{
    enum
    {
        MaxTriangles = 64
    };

    // No triangles; every index 0.
    ZOLT_TriangleData();

    ZOLT_TriangleHelper triangles[MaxTriangles];
    int count;
};

ZOLT_TriangleData ZOLT_Triangulate(const ZOLT_VectorContainer& outline);
