#pragma once
// vosk::CArray2D<T>: a row-major two-dimensional array whose accessors clamp coordinates
// into the array. Access to a 0 x 0 array yields a default value instead of reading memory.

#include <vector>

namespace vosk {

template <class T>
class CArray2D
{
public:
    CArray2D() = default;
    CArray2D(int width, int height) { Resize(width, height); }

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetCount() const { return count; }
    bool IsEmpty() const { return elements.empty(); }

    T& Get(int x, int y)
    {
        if (elements.empty()) {
            empty = T();
            return empty;
        }
        return elements[Index(x, y)];
    }
    const T& Get(int x, int y) const
    {
        if (elements.empty()) {
            empty = T();
            return empty;
        }
        return elements[Index(x, y)];
    }

    void Set(int x, int y, const T& value)
    {
        if (!elements.empty())
            elements[Index(x, y)] = value;
    }

    // Copies `source` into this array with its top-left cell at (offsetX, offsetY).
    void CopyFrom(int offsetX, int offsetY, const CArray2D& source)
    {
        for (int y = 0; y < height; ++y) {
            if (y < offsetY || y >= offsetY + source.height)
                continue;
            for (int x = 0; x < width; ++x) {
                if (x < offsetX || x >= offsetX + source.width)
                    continue;
                elements[x + width * y] = source.elements[(x - offsetX) + source.width * (y - offsetY)];
            }
        }
    }

    // Keeps the overlapping rectangle at the same (x, y); other cells keep what the
    // resized storage held at their position.
    void Resize(int newWidth, int newHeight)
    {
        if (newWidth < 0)
            newWidth = 0;
        if (newHeight < 0)
            newHeight = 0;
        if (newWidth == width && newHeight == height)
            return;
        CArray2D copy(*this);
        width = newWidth;
        height = newHeight;
        count = width * height;
        elements.resize(static_cast<std::size_t>(count), T());
        CopyFrom(0, 0, copy);
    }

    // Sets every cell to `value`.
    void Fill(const T& value) { elements.assign(elements.size(), value); }

    std::vector<T>& GetElements() { return elements; }
    const std::vector<T>& GetElements() const { return elements; }

private:
    std::size_t Index(int x, int y) const
    {
        if (x < 0)
            x = 0;
        if (x > width - 1)
            x = width - 1;
        if (y < 0)
            y = 0;
        if (y > height - 1)
            y = height - 1;
        return static_cast<std::size_t>(x + width * y);
    }

    int width = 0;
    int height = 0;
    int count = 0;
    std::vector<T> elements;
    mutable T empty = T();
};

}  // namespace vosk
