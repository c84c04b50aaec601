#pragma once
// vosk::math::CVector2<T>: a two-dimensional point or size; a plain value type.
// vosk::math::CTurn<T>: an angle's cosine and sine as a turn by that angle rounds them.
// Free functions: Dot, VectorsAlmostEqual, IsLeft, RotatedAxisX, RotatedAxisY.

#include <cmath>

namespace vosk {
namespace math {

// An angle's cosine and sine, rounded to T as CVector2<T>::Rotate(angle) rounds them: worked
// out once for turning many vectors by one angle, with the same bits.
template <class T>
struct CTurn
{
    explicit CTurn(double angle) : c(static_cast<T>(std::cos(angle))), s(static_cast<T>(std::sin(angle))) {}
    T c, s;
};

template <class T>
class CVector2
{
public:
    CVector2() : x(T()), y(T()) {}
    CVector2(T x, T y) : x(x), y(y) {}
    template <class U>
    explicit CVector2(const CVector2<U>& o) : x(static_cast<T>(o.x)), y(static_cast<T>(o.y))
    {
    }

    CVector2 operator+(const CVector2& o) const { return CVector2(x + o.x, y + o.y); }
    CVector2 operator-(const CVector2& o) const { return CVector2(x - o.x, y - o.y); }
    CVector2 operator-() const { return CVector2(-x, -y); }
    CVector2 operator*(T s) const { return CVector2(x * s, y * s); }
    CVector2& operator+=(const CVector2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    CVector2& operator-=(const CVector2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    CVector2& operator*=(T s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    bool operator==(const CVector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CVector2& o) const { return !(*this == o); }

    void Set(T nx, T ny)
    {
        x = nx;
        y = ny;
    }

    T Length() const { return static_cast<T>(std::sqrt(static_cast<double>(x * x + y * y))); }

    // The vector divided by its length, or (0, 0) when the length is not above 0.
    CVector2 GetNormalized() const
    {
        T len = Length();
        if (!(len > T(0)))
            return CVector2();
        return CVector2(x / len, y / len);
    }

    // In place: x' = c x - s y, y' = c y + s x.
    void Rotate(double angle) { Rotate(CTurn<T>(angle)); }
    void Rotate(const CTurn<T>& turn)
    {
        const T c = turn.c, s = turn.s;
        const T nx = c * x - s * y;
        const T ny = c * y + s * x;
        x = nx;
        y = ny;
    }

    void RotateAround(const CVector2& centre, double angle) { RotateAround(centre, CTurn<T>(angle)); }
    void RotateAround(const CVector2& centre, const CTurn<T>& turn)
    {
        CVector2 d = *this - centre;
        d.Rotate(turn);
        *this = d + centre;
    }

    T x, y;
};

template <class T>
CVector2<T> operator*(T s, const CVector2<T>& v)
{
    return CVector2<T>(s * v.x, s * v.y);
}

template <class T>
T Dot(const CVector2<T>& a, const CVector2<T>& b)
{
    return a.x * b.x + a.y * b.y;
}

// Each coordinate differs by less than 0.0001.
template <class T>
bool VectorsAlmostEqual(const CVector2<T>& a, const CVector2<T>& b)
{
    return std::fabs(static_cast<double>(a.x - b.x)) < 0.0001 && std::fabs(static_cast<double>(a.y - b.y)) < 0.0001;
}

// Positive when p lies left of the direction a -> b (y up), 0 on the line.
template <class T>
T IsLeft(const CVector2<T>& a, const CVector2<T>& b, const CVector2<T>& p)
{
    return (p.y - a.y) * (b.x - a.x) - (b.y - a.y) * (p.x - a.x);
}

// The axes of a rectangle turned by the angle (radians): (-cos, -sin) and (-sin, cos).
inline CVector2<float> RotatedAxisX(float angle)
{
    return CVector2<float>(-static_cast<float>(std::cos(static_cast<double>(angle))),
                           -static_cast<float>(std::sin(static_cast<double>(angle))));
}

inline CVector2<float> RotatedAxisY(float angle)
{
    return CVector2<float>(-static_cast<float>(std::sin(static_cast<double>(angle))),
                           static_cast<float>(std::cos(static_cast<double>(angle))));
}

}  // namespace math
}  // namespace vosk
