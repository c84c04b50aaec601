#pragma once
// pindle::COccupancyGrid: the small grid of cells (empty or filled) on which the stroke
// analysis measures shapes. A stroke is filled into it once in draw mode; each candidate shape
// is then rasterised in count mode, which leaves the grid unchanged and counts the cells of the
// candidate that are already filled.
//
// Primitives: horizontal spans [x1, x2), a disc by the integer midpoint circle, a polygon by
// scan lines with 16.16 fixed-point crossings, and a ray march to the first filled cell.
// Coordinates off the grid are clamped, so off-grid parts of a shape fall onto the border row
// or column. The cells are kept one bit each; counting a span takes the bit counts of the
// words it lies in, on the rows that hold filled cells (found again after drawing).
//
// The polygon fill keeps one process-wide scratch buffer (grown, never shrunk): main thread only.

#include <cstdint>
#include <vector>

#include "vosk/utils/math/vector2.h"

namespace pindle {

class COccupancyGrid
{
public:
    // All cells empty; a side below 1 makes an empty grid on which nothing is filled.
    COccupancyGrid(int width, int height);

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

    // The cell at (x, y) with x and y clamped into the grid; false on an empty grid.
    bool IsSet(int x, int y) const;
    // Writes one cell (0 empty, anything else filled); coordinates off the grid are ignored.
    void SetCell(int x, int y, int value);

    // Cells [x1, x2) of row y (each clamped into the grid; the ends swapped when x2 < x1).
    // Draw mode fills them and returns x2 - x1; count mode returns how many are filled. With
    // x1 = x2 either mode returns 1 when that cell is filled (and draws nothing).
    int HorizontalSpan(int x1, int x2, int y, bool draw);

    // A disc as horizontal spans by the midpoint circle algorithm; returns the total of the
    // span results (rows near the diagonal can be visited and counted twice). Radius 0: 1 when
    // the centre cell is filled, else 0; a negative radius: 0.
    int FilledCircle(std::int16_t x, std::int16_t y, std::int16_t r, bool draw);

    // A polygon by scan lines over the rows from the lowest to the highest vertex; returns the
    // total of the span results, or -1 for fewer than 3 vertices (nothing touched).
    int FilledPolygon(const std::int16_t* xs, const std::int16_t* ys, int n, bool draw);

    // The most a count of this polygon (FilledPolygon in count mode, on any grid) can return,
    // from its corners alone, for a convex outline of 3 or 4 corners: its area, plus twice its
    // width (its rows' widths add up to at most that more than the area), plus 6 cells a row
    // (each end of a span is off by at most 1 in the fixed-point walk and 1/2 in the rounding,
    // and a degenerate outline can have two spans in a row). -1 for other outlines.
    static long long MostCounted(const std::int16_t* xs, const std::int16_t* ys, int n);

    // Walks from start towards end (grid coordinates) in steps of one cell along the longer
    // axis and returns the first position on a filled cell, or end when there is none.
    vosk::math::CVector2<float> MarchRay(const vosk::math::CVector2<float>& start,
                                         const vosk::math::CVector2<float>& end) const;

private:
    template <bool draw>
    int Span(int x1, int x2, int y);
    template <bool draw>
    int Polygon(const std::int16_t* xs, const std::int16_t* ys, int n);
    // The rows of a count from first to last that can find a filled cell: rows off the grid
    // fall on its border rows, and a row with no filled cell counts nothing. False when none.
    bool CountedRows(int& first, int& last) const;
    // The cell at (x, y), both on the grid.
    bool Bit(int x, int y) const
    {
        const unsigned column = static_cast<unsigned>(x);
        return (bits[static_cast<std::size_t>(y) * wordsPerRow + column / 64] >> (column % 64)) & 1;
    }
    struct CCells;
    CCells Cells();
    // Finds the first and the last row with a filled cell after drawing.
    void UpdateFilledRows();

    int width;
    int height;
    int wordsPerRow;
    // The cells, one bit each, wordsPerRow 64-bit words per row.
    std::vector<std::uint64_t> bits;
    // The first and the last row with a filled cell (firstFilledRow > lastFilledRow when there
    // is none); current unless rowsStale.
    int firstFilledRow;
    int lastFilledRow;
    bool rowsStale;
};

}  // namespace pindle
