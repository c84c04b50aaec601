#pragma once
// Single-precision 2-vector, 2x2 matrix (two columns) and axis-aligned box of the physics
// engine, with the free helpers every physics unit uses. Plain inline value code: no
// allocation, no virtual calls. Evaluation order is fixed so results are bit-reproducible
// (the build forbids fused multiply-adds).

#include <cfloat>
#include <cmath>
#include <cstdint>

inline bool b2IsValid(float x)
{
    return std::isfinite(x);
}

inline float b2Sqrt(float x)
{
    return std::sqrt(x);
}

struct b2Vec2
{
    // Left unset on purpose: hot loops fill vectors themselves.
    b2Vec2() {}
    b2Vec2(float x_, float y_) : x(x_), y(y_) {}

    void SetZero()
    {
        x = 0.0f;
        y = 0.0f;
    }
    void Set(float x_, float y_)
    {
        x = x_;
        y = y_;
    }

    b2Vec2 operator-() const { return b2Vec2(-x, -y); }

    void operator+=(const b2Vec2& v)
    {
        x += v.x;
        y += v.y;
    }
    void operator-=(const b2Vec2& v)
    {
        x -= v.x;
        y -= v.y;
    }
    void operator*=(float a)
    {
        x *= a;
        y *= a;
    }

    float Length() const { return b2Sqrt(x * x + y * y); }

    // Scales to unit length and returns the old length; below FLT_EPSILON returns 0 and
    // leaves the vector as it is.
    float Normalize()
    {
        float length = Length();
        if (length < FLT_EPSILON)
            return 0.0f;
        float invLength = 1.0f / length;
        x *= invLength;
        y *= invLength;
        return length;
    }

    bool IsValid() const { return b2IsValid(x) && b2IsValid(y); }

    float x, y;
};

struct b2Mat22
{
    b2Mat22() {}
    b2Mat22(const b2Vec2& c1, const b2Vec2& c2) : col1(c1), col2(c2) {}
    explicit b2Mat22(float angle) { Set(angle); }

    void Set(const b2Vec2& c1, const b2Vec2& c2)
    {
        col1 = c1;
        col2 = c2;
    }

    // Rotation by angle radians.
    void Set(float angle)
    {
        float c = std::cos(angle);
        float s = std::sin(angle);
        col1.x = c;
        col2.x = -s;
        col1.y = s;
        col2.y = c;
    }

    void SetIdentity()
    {
        col1.x = 1.0f;
        col2.x = 0.0f;
        col1.y = 0.0f;
        col2.y = 1.0f;
    }

    void SetZero()
    {
        col1.x = 0.0f;
        col2.x = 0.0f;
        col1.y = 0.0f;
        col2.y = 0.0f;
    }

    // The inverse; no test for a zero determinant.
    b2Mat22 Invert() const
    {
        float a = col1.x, b = col2.x, c = col1.y, d = col2.y;
        float det = a * d - b * c;
        det = 1.0f / det;
        b2Mat22 B;
        B.col1.x = det * d;
        B.col2.x = -det * b;
        B.col1.y = -det * c;
        B.col2.y = det * a;
        return B;
    }

    // x with A x = b by Cramer's rule; no test for a zero determinant.
    b2Vec2 Solve(const b2Vec2& b) const
    {
        float a11 = col1.x, a12 = col2.x, a21 = col1.y, a22 = col2.y;
        float det = a11 * a22 - a12 * a21;
        det = 1.0f / det;
        b2Vec2 x;
        x.x = det * (a22 * b.x - a12 * b.y);
        x.y = det * (a11 * b.y - a21 * b.x);
        return x;
    }

    b2Vec2 col1, col2;
};

struct b2AABB
{
    // Valid when neither extent is negative and both corners are finite.
    bool IsValid() const;

    b2Vec2 minVertex, maxVertex;
};

inline b2Vec2 operator+(const b2Vec2& a, const b2Vec2& b)
{
    return b2Vec2(a.x + b.x, a.y + b.y);
}

inline b2Vec2 operator-(const b2Vec2& a, const b2Vec2& b)
{
    return b2Vec2(a.x - b.x, a.y - b.y);
}

inline b2Vec2 operator*(float s, const b2Vec2& a)
{
    return b2Vec2(s * a.x, s * a.y);
}

inline float b2Dot(const b2Vec2& a, const b2Vec2& b)
{
    return a.x * b.x + a.y * b.y;
}

inline float b2Cross(const b2Vec2& a, const b2Vec2& b)
{
    return a.x * b.y - a.y * b.x;
}

inline b2Vec2 b2Cross(const b2Vec2& a, float s)
{
    return b2Vec2(s * a.y, -s * a.x);
}

inline b2Vec2 b2Cross(float s, const b2Vec2& a)
{
    return b2Vec2(-s * a.y, s * a.x);
}

inline b2Vec2 b2Mul(const b2Mat22& A, const b2Vec2& v)
{
    return b2Vec2(A.col1.x * v.x + A.col2.x * v.y, A.col1.y * v.x + A.col2.y * v.y);
}

inline b2Vec2 b2MulT(const b2Mat22& A, const b2Vec2& v)
{
    return b2Vec2(b2Dot(v, A.col1), b2Dot(v, A.col2));
}

inline b2Mat22 operator+(const b2Mat22& A, const b2Mat22& B)
{
    return b2Mat22(A.col1 + B.col1, A.col2 + B.col2);
}

inline b2Mat22 b2Mul(const b2Mat22& A, const b2Mat22& B)
{
    return b2Mat22(b2Mul(A, B.col1), b2Mul(A, B.col2));
}

inline float b2Abs(float a)
{
    return a > 0.0f ? a : -a;
}

inline b2Vec2 b2Abs(const b2Vec2& a)
{
    return b2Vec2(b2Abs(a.x), b2Abs(a.y));
}

inline b2Mat22 b2Abs(const b2Mat22& A)
{
    return b2Mat22(b2Abs(A.col1), b2Abs(A.col2));
}

// On a tie min and max answer their second argument.
template <typename T>
inline T b2Min(T a, T b)
{
    return a < b ? a : b;
}

template <typename T>
inline T b2Max(T a, T b)
{
    return a > b ? a : b;
}

inline b2Vec2 b2Min(const b2Vec2& a, const b2Vec2& b)
{
    return b2Vec2(b2Min(a.x, b.x), b2Min(a.y, b.y));
}

inline b2Vec2 b2Max(const b2Vec2& a, const b2Vec2& b)
{
    return b2Vec2(b2Max(a.x, b.x), b2Max(a.y, b.y));
}

template <typename T>
inline T b2Clamp(T a, T low, T high)
{
    return b2Max(low, b2Min(a, high));
}

inline b2Vec2 b2Clamp(const b2Vec2& a, const b2Vec2& low, const b2Vec2& high)
{
    return b2Max(low, b2Min(a, high));
}

inline void b2Swap(int32_t& a, int32_t& b)
{
    int32_t tmp = a;
    a = b;
    b = tmp;
}

inline bool b2AABB::IsValid() const
{
    b2Vec2 d = maxVertex - minVertex;
    return d.x >= 0.0f && d.y >= 0.0f && minVertex.IsValid() && maxVertex.IsValid();
}
