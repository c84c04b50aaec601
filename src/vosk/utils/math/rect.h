#pragma once
// vosk::CRect<T>: an axis-aligned rectangle (x, y, w, h). A point is inside when
// x <= px < x + w and y <= py < y + h.

namespace vosk {

template <class T>
class CRect
{
public:
    CRect() : x(T()), y(T()), w(T()), h(T()) {}
    CRect(T x, T y, T w, T h) : x(x), y(y), w(w), h(h) {}

    bool IsPointInside(T px, T py) const { return x <= px && px < x + w && y <= py && py < y + h; }
    bool operator==(const CRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    bool operator!=(const CRect& o) const { return !(*this == o); }

    T GetRight() const { return x + w; }
    T GetBottom() const { return y + h; }

    T x, y, w, h;
};

template <class T>
bool IsPointInsideRect(T px, T py, const CRect<T>& rect)
{
    return rect.IsPointInside(px, py);
}

template <class V, class T>
bool IsPointInsideRect(const V& point, const CRect<T>& rect)
{
    return rect.IsPointInside(static_cast<T>(point.x), static_cast<T>(point.y));
}

}  // namespace vosk
