#pragma once
// vosk::math::CVector2<T>: a two-dimensional point or size; a plain value type.

#include <cmath>

namespace vosk {
namespace math {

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
    void Rotate(double angle)
    {
        const T c = static_cast<T>(std::cos(angle));
        const T s = static_cast<T>(std::sin(angle));
        const T nx = c * x - s * y;
        const T ny = c * y + s * x;
        x = nx;
        y = ny;
    }

    void RotateAround(const CVector2& centre, double angle)
    {
        CVector2 d = *this - centre;
        d.Rotate(angle);
        *this = d + centre;
    }

    T x, y;
};

template <class T>
CVector2<T> operator*(T s, const CVector2<T>& v)
{
    return CVector2<T>(s * v.x, s * v.y);
}

}  // namespace math
}  // namespace vosk
