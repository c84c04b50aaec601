#pragma once
// vosk::math::CMat22<T>: a 2x2 matrix stored as two columns; a plain value type.
// GetInverse expects a non-zero determinant (nothing checks it).

#include <cmath>

#include "vosk/utils/math/vector2.h"

namespace vosk {
namespace math {

template <class T>
class CMat22
{
public:
    CMat22() {}
    CMat22(const CVector2<T>& c1, const CVector2<T>& c2) : col1(c1), col2(c2) {}

    // col1 = (cos, sin), col2 = (-sin, cos).
    void SetRotation(double angle)
    {
        const T c = static_cast<T>(std::cos(angle));
        const T s = static_cast<T>(std::sin(angle));
        col1 = CVector2<T>(c, s);
        col2 = CVector2<T>(-s, c);
    }

    CMat22 GetInverse() const
    {
        T det = col1.x * col2.y - col2.x * col1.y;
        T e = T(1) / det;
        return CMat22(CVector2<T>(col2.y * e, -col1.y * e), CVector2<T>(-col2.x * e, col1.x * e));
    }

    CVector2<T> col1, col2;
};

}  // namespace math
}  // namespace vosk
