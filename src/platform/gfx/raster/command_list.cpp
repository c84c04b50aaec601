/*
 * Records drawing as small commands that refer by index and count into shared arrays of triangles
 * and line pixels, and replays them into a target on one or several threads. Both Draw calls first
 * commit pending triangles, cut the wanted area to the target, and let TakeHeld settle on the
 * calling thread which triangle pairs have kept pixels. ExecuteBand then walks the whole list for
 * one band, writing only that band's rows and only reading the list. Differences compares two
 * lists command by command and gathers what changed as tiles, giving rectangles that fit the
 * multi-area Draw. Indices stay good until Reset or Swap.
 */
#include "platform/gfx/raster/command_list.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/raster/worker_pool.h"

namespace platform {
namespace gfx {
namespace raster {

namespace {

// ForBandRows and the line pixels in ExecuteBand both derive a row's band from this shift. They
// have to agree, or two threads could write the same row and commands would lose their order
// there.
constexpr int kBandShift = 4;  // bands of 16 rows

// Calls fn(first, last) for each run of rows in [y0, y1] that belongs to the band (one run
// when a single band draws all: each run sets its rows' walk up anew).
template <class Fn>
void ForBandRows(int y0, int y1, int band, int bands, Fn fn)
{
    // Callers pass ranges already cut to the area, which come out reversed when nothing is left.
    if (y0 > y1)
        return;
    if (bands == 1) {
        fn(y0, y1);
        return;
    }
    // Moves from the chunk holding y0 to the first one at or after it that the band owns. With y0
    // = 40, band 1 of 4: chunk 2 gives (1 - 2 + 4) % 4 = 3, so chunk 5, rows 80 to 95. Adding
    // `bands` before the last remainder keeps it from going negative.
    int chunk = y0 >> kBandShift;
    chunk += ((band - chunk % bands) + bands) % bands;
    for (; (chunk << kBandShift) <= y1; chunk += bands) {
        // The first and last chunks may stick out of the range, so both ends are cut to it.
        const int first = std::max(y0, chunk << kBandShift);
        const int last = std::min(y1, ((chunk + 1) << kBandShift) - 1);
        fn(first, last);
    }
}

}  // namespace

// Only the last state is compared, so a state that returns after another one gets a second entry.
// The index is what a triangle carries in its `state`, and it holds until the list is reset or
// swapped.
int CCommandList::AddState(const SDrawState& state)
{
    if (m_states.empty() || !SameDrawState(m_states.back(), state))
        m_states.push_back(state);
    return int(m_states.size()) - 1;
}

// Turns the triangles from m_committed to the end into one command; with none new it adds nothing,
// so calling it again is harmless.
void CCommandList::CommitTriangles()
{
    if (m_triangles.size() > m_committed)
        m_commands.push_back({EKind::Triangles, m_committed, m_triangles.size() - m_committed, 0, {}});
    m_committed = m_triangles.size();
}

// Pending triangles are not committed here. Those appended before the clear must be committed
// first, or their command lands after it and they are drawn on top.
void CCommandList::AddClear(const SRect& rect, uint32_t color)
{
    m_commands.push_back({EKind::Clear, 0, 0, color, rect});
}

void CCommandList::AddLinePixels(const std::vector<SLinePixel>& pixels, uint32_t color)
{
    if (pixels.empty())
        return;
    // The command takes the current size as its start, so it has to be pushed before the pixels
    // are inserted. As with clears, earlier triangles need committing first to stay beneath the
    // line.
    m_commands.push_back({EKind::Pixels, m_pixels.size(), pixels.size(), color, {}});
    m_pixels.insert(m_pixels.end(), pixels.begin(), pixels.end());
}

void CCommandList::Execute(const STarget& target, CWorkerPool& workers)
{
    Draw(target, workers, nullptr);
    Reset();
}

// Returns before TakeHeld when the list is empty or the clip misses the target, so such a call
// leaves `held` as it was.
void CCommandList::Draw(const STarget& target, CWorkerPool& workers, const SRect* clip, CHeldQuads* held)
{
    CommitTriangles();
    if (m_commands.empty())
        return;
    SRect area{0, 0, target.width, target.height};
    if (clip) {
        area.left = std::max(area.left, clip->left);
        area.top = std::max(area.top, clip->top);
        area.right = std::min(area.right, clip->right);
        area.bottom = std::min(area.bottom, clip->bottom);
        if (area.left >= area.right || area.top >= area.bottom)
            return;
    }
    // Has to finish before the workers start: it changes `held` and m_held, which the bands then
    // read without any lock.
    TakeHeld(held, target, {area});
    STarget clipped = target;
    // Columns are limited through the target's clip, rows through the area given to ExecuteBand;
    // both are needed to stay inside the rectangle.
    clipped.clipLeft = area.left;
    clipped.clipRight = area.right;
    const int bands = workers.Size();
    if (bands == 1)
        ExecuteBand(clipped, area, 0, 1);
    else
        workers.Run([&](int band) { ExecuteBand(clipped, area, band, bands); });
}

void CCommandList::Draw(const STarget& target, CWorkerPool& workers, const std::vector<SRect>& clips,
                        CHeldQuads* held)
{
    CommitTriangles();
    if (m_commands.empty())
        return;
    std::vector<SRect> areas;
    int64_t pixels = 0;
    for (const SRect& clip : clips) {
        // Cut to the target first, so that the sum below counts only pixels that can be drawn and
        // empty rectangles drop out.
        const SRect area{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, target.width),
                         std::min(clip.bottom, target.height)};
        if (area.left >= area.right || area.top >= area.bottom)
            continue;
        areas.push_back(area);
        pixels += int64_t(area.right - area.left) * (area.bottom - area.top);
    }
    // Called once with all the areas, not once per area, because each call counts as a further
    // frame in which a pair held still.
    TakeHeld(held, target, areas);
    // Each area replays the complete list, which is why the areas must not overlap: a pixel lying
    // in two of them would have its blends applied twice.
    const auto drawAll = [&](int band, int bands) {
        for (const SRect& area : areas) {
            STarget clipped = target;
            clipped.clipLeft = area.left;
            clipped.clipRight = area.right;
            ExecuteBand(clipped, area, band, bands);
        }
    };
    // The threads' hand-over (waking them, waiting for the last) costs processor time of its
    // own, more than a few changed places take to draw: a screen where little moves (an idle
    // menu's swaying branches) draws them on this thread alone, and only changes over half the
    // target are shared out.
    const int bands = pixels * 2 < int64_t(target.width) * target.height ? 1 : workers.Size();
    // On a 640 x 480 target (307200 pixels), areas adding up to 153599 pixels stay on this thread,
    // while 153600 go to the workers.
    if (bands == 1)
        drawAll(0, 1);
    else
        workers.Run([&](int band) { drawAll(band, bands); });
}

// Looks at committed commands only. A clear that comes later, or that leaves even one column or
// row uncovered, gives false.
bool CCommandList::StartsWithClear(int width, int height) const
{
    if (m_commands.empty() || m_commands.front().kind != EKind::Clear)
        return false;
    const SRect& r = m_commands.front().rect;
    return r.left <= 0 && r.top <= 0 && r.right >= width && r.bottom >= height;
}

void CCommandList::Swap(CCommandList& other)
{
    // Both lists commit first, so pending triangles travel as a command and neither list is left
    // with a tail that belongs to the other's arrays.
    CommitTriangles();
    other.CommitTriangles();
    m_commands.swap(other.m_commands);
    m_states.swap(other.m_states);
    m_triangles.swap(other.m_triangles);
    std::swap(m_committed, other.m_committed);
    m_pixels.swap(other.m_pixels);
    m_held.swap(other.m_held);
}

namespace {

// Changed areas as tiles of 16 x 16 pixels, turned into rectangles at the end: runs of
// changed tiles along each row of tiles, a run joined to the one above it when both span the
// same columns. Pixels of a tile that did not change are drawn again too, with the same result.
// (Tiles of 32 drew a tenth more of an idle menu's swaying branches again, for fewer rectangles.)
class CTiles
{
public:
    // Sizes are rounded up so a partial tile at the edge counts: a width of 100 gives 115 / 16 = 7
    // columns, the last 4 pixels wide. Negative sizes become 0 and leave no tiles.
    CTiles(int width, int height)
        : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_columns((m_width + kTile - 1) / kTile),
          m_rows((m_height + kTile - 1) / kTile), m_marked(size_t(m_columns) * size_t(m_rows), 0)
    {
    }

    void Mark(const SRect& box)
    {
        // Cutting to the target comes before the divisions, which keeps the tile indices within
        // m_marked.
        const int left = std::max(box.left, 0), top = std::max(box.top, 0);
        const int right = std::min(box.right, m_width), bottom = std::min(box.bottom, m_height);
        if (left >= right || top >= bottom)
            return;
        // The box's right and bottom are exclusive, hence the - 1: columns 10 to 33 touch tiles 0
        // to 2, while 10 to 32 touch only 0 and 1.
        for (int row = top / kTile; row <= (bottom - 1) / kTile; ++row)
            std::fill_n(m_marked.begin() + long(row) * m_columns + left / kTile, (right - 1) / kTile - left / kTile + 1,
                        char(1));
    }

    void Rectangles(std::vector<SRect>& out) const
    {
        out.clear();
        // Indices rather than pointers, since `out` may move its elements as it grows.
        std::vector<size_t> open, next;  // rectangles of out reaching the last row of tiles
        for (int row = 0; row < m_rows; ++row) {
            next.clear();
            const char* marked = m_marked.data() + size_t(row) * size_t(m_columns);
            for (int column = 0; column < m_columns;) {
                if (!marked[column]) {
                    ++column;
                    continue;
                }
                int end = column;
                while (end < m_columns && marked[end])
                    ++end;
                // The last column and row of tiles are cut back to the real size, so no rectangle
                // reaches past the target.
                const SRect run{column * kTile, row * kTile, std::min(end * kTile, m_width),
                                std::min((row + 1) * kTile, m_height)};
                // Only an exact match in columns extends a rectangle. With tiles 1 and 2 marked in
                // rows 0 and 1 but only tile 1 in row 2, the result is (16, 0, 48, 32) and (16,
                // 32, 32, 48).
                const auto above = std::find_if(open.begin(), open.end(), [&](size_t i) {
                    return out[i].left == run.left && out[i].right == run.right;
                });
                if (above != open.end()) {
                    out[*above].bottom = run.bottom;
                    next.push_back(*above);
                } else {
                    out.push_back(run);
                    next.push_back(out.size() - 1);
                }
                column = end;
            }
            // A rectangle not extended in this row drops out here, so a later run with the same
            // columns cannot join it across the gap.
            open.swap(next);
        }
    }

private:
    static constexpr int kTile = 16;
    // The constructor computes the columns and rows from the width and height, and the marks from
    // those; members are initialised in declaration order, so this order must stay.
    int m_width, m_height, m_columns, m_rows;
    std::vector<char> m_marked;
};

// Triangle bounds include their last pixel while SRect excludes its right and bottom: xMin 5, xMax
// 9 becomes left 5, right 10.
SRect TriangleBox(const STriangle& t) { return {t.xMin, t.yMin, t.xMax + 1, t.yMax + 1}; }

}  // namespace

// Pairs commands by position. Wherever a pair differs, the places from both lists are marked: the
// new one to be drawn, the old one to be repainted with what now shows there. On false `boxes` is
// empty, which must not be read as nothing having changed.
bool CCommandList::Differences(const CCommandList& before, int width, int height, std::vector<SRect>& boxes) const
{
    boxes.clear();
    CTiles tiles(width, height);
    // Triangles not yet committed belong to no command and would go unnoticed, so both lists must
    // be committed beforehand.
    if (m_committed != m_triangles.size() || before.m_committed != before.m_triangles.size() ||
        m_commands.size() != before.m_commands.size())
        return false;
    const auto pixelsBox = [](const std::vector<SLinePixel>& pixels, size_t first, size_t count) {
        // Starts inside out, so that the first pixel sets all four sides.
        SRect box{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
        for (size_t i = first; i < first + count; ++i) {
            box.left = std::min(box.left, pixels[i].x);
            box.top = std::min(box.top, pixels[i].y);
            box.right = std::max(box.right, pixels[i].x + 1);
            box.bottom = std::max(box.bottom, pixels[i].y + 1);
        }
        return box;
    };
    for (size_t c = 0; c < m_commands.size(); ++c) {
        const SCommand& now = m_commands[c];
        const SCommand& was = before.m_commands[c];
        if (now.kind != was.kind)
            return false;
        switch (now.kind) {
        case EKind::Clear:
            if (now.color != was.color || now.rect.left != was.rect.left || now.rect.top != was.rect.top ||
                now.rect.right != was.rect.right || now.rect.bottom != was.rect.bottom) {
                tiles.Mark(now.rect);
                tiles.Mark(was.rect);
            }
            break;
        case EKind::Pixels: {
            // Contents are compared, not `first`: the same line may sit at another offset when an
            // earlier one grew or shrank.
            bool same = now.count == was.count && now.color == was.color;
            for (size_t i = 0; same && i < now.count; ++i) {
                const SLinePixel& p = m_pixels[now.first + i];
                const SLinePixel& q = before.m_pixels[was.first + i];
                same = p.x == q.x && p.y == q.y;
            }
            if (!same) {
                tiles.Mark(pixelsBox(m_pixels, now.first, now.count));
                tiles.Mark(pixelsBox(before.m_pixels, was.first, was.count));
            }
            break;
        }
        case EKind::Triangles:
            // With different counts there is no telling which triangle matches which, so all of
            // both commands are marked.
            if (now.count != was.count) {
                for (size_t i = 0; i < now.count; ++i)
                    tiles.Mark(TriangleBox(m_triangles[now.first + i]));
                for (size_t i = 0; i < was.count; ++i)
                    tiles.Mark(TriangleBox(before.m_triangles[was.first + i]));
                break;
            }
            for (size_t i = 0; i < now.count; ++i) {
                const STriangle& t = m_triangles[now.first + i];
                const STriangle& u = before.m_triangles[was.first + i];
                // Each triangle is passed with the state from its own list, as equal states can
                // have different indices in the two.
                if (!SameTriangle(t, m_states[size_t(t.state)], u, before.m_states[size_t(u.state)])) {
                    tiles.Mark(TriangleBox(t));
                    tiles.Mark(TriangleBox(u));
                }
            }
            break;
        }
    }
    tiles.Rectangles(boxes);
    return true;
}

// Fills m_held with one slot per triangle; a null slot means the pair is drawn from its texture.
void CCommandList::TakeHeld(CHeldQuads* held, const STarget& target, const std::vector<SRect>& areas)
{
    m_held.clear();
    // Nothing to draw (a frame like the last): nothing to look at either.
    if (!held || areas.empty())
        return;
    held->BeginFrame(m_triangles.size());
    m_held.assign(m_triangles.size(), nullptr);
    // Tests the box around both triangles, so a pair may count as drawn although only an empty
    // corner of that box meets an area.
    const auto drawn = [&areas](const STriangle& a, const STriangle& b) {
        const int left = std::min(a.xMin, b.xMin), right = std::max(a.xMax, b.xMax) + 1;
        const int top = std::min(a.yMin, b.yMin), bottom = std::max(a.yMax, b.yMax) + 1;
        return std::any_of(areas.begin(), areas.end(), [&](const SRect& r) {
            return left < r.right && r.left < right && top < r.bottom && r.top < bottom;
        });
    };
    for (const SCommand& cmd : m_commands) {
        if (cmd.kind != EKind::Triangles)
            continue;
        const size_t end = cmd.first + cmd.count;
        for (size_t i = cmd.first; i < end; ++i) {
            const STriangle& t = m_triangles[i];
            if (!t.pairedWithNext || i + 1 >= end) {
                // An entry kept at this index from an earlier frame, when a pair began here, no
                // longer applies.
                held->Drop(i);
                continue;
            }
            const STriangle& next = m_triangles[i + 1];
            // Pairs outside the areas are passed on too, so their count of still frames goes on,
            // but no pixels are newly kept for them.
            m_held[i] = held->Take(i, t, next, m_states[size_t(t.state)], target, drawn(t, next));
            // The pair is filed under its first triangle; this empties the second one's slot and
            // steps past it.
            held->Drop(++i);
        }
    }
}

void CCommandList::Reset()
{
    m_commands.clear();
    m_states.clear();
    m_triangles.clear();
    m_committed = 0;
    m_pixels.clear();
    m_held.clear();
}

// Runs on several threads at once, so it must change nothing in the list. The order of commands
// holds within each row because a row belongs to a single band.
void CCommandList::ExecuteBand(const STarget& target, const SRect& area, int band, int bands) const
{
    const int top = area.top, bottom = area.bottom - 1;  // rows drawn, inclusive
    for (const SCommand& cmd : m_commands) {
        switch (cmd.kind) {
        case EKind::Clear: {
            const int x0 = std::max(cmd.rect.left, area.left), x1 = std::min(cmd.rect.right, area.right);
            if (x0 >= x1)
                break;
            const int y0 = std::max(cmd.rect.top, top), y1 = std::min(cmd.rect.bottom - 1, bottom);
            ForBandRows(y0, y1, band, bands, [&](int first, int last) {
                for (int y = first; y <= last; ++y)
                    std::fill_n(target.pixels + int64_t(y) * target.pitch + x0, x1 - x0, cmd.color);
            });
            break;
        }
        case EKind::Triangles: {
            // Triangles wholly outside the area draw nothing there.
            const auto outside = [&area, top, bottom](const STriangle& u) {
                // Mixed bounds: the triangle's are inclusive, area.right is exclusive, and
                // `bottom` is already the last row.
                return u.xMax < area.left || u.xMin >= area.right || u.yMax < top || u.yMin > bottom;
            };
            const size_t end = cmd.first + cmd.count;
            const uint32_t* prefetched = nullptr;  // the texels last asked for
            for (size_t i = cmd.first; i < end; ++i) {
                const STriangle& t = m_triangles[i];
                const SDrawState& state = m_states[size_t(t.state)];
                if (t.pairedWithNext && i + 1 < end) {
                    // Read before i moves on to the second triangle, since m_held is indexed by
                    // the first.
                    const CHeldQuads::SEntry* kept = m_held.empty() ? nullptr : m_held[i];
                    const STriangle& next = m_triangles[++i];
                    if (outside(t) && outside(next))
                        continue;
                    if (kept) {
                        ForBandRows(std::max(kept->box.top, top), std::min(kept->box.bottom - 1, bottom), band, bands,
                                    [&](int first, int last) { CHeldQuads::DrawRows(*kept, target, first, last); });
                    } else {
                        // A pair's texture is asked for whole before its rows are drawn (see
                        // PrefetchTexture), unless it was already as the pair before was drawn.
                        if (state.texture.texels != prefetched)
                            PrefetchTexture(state.texture);
                        // Covers the rows of both triangles, because the pair is walked together.
                        ForBandRows(std::max(std::min(t.yMin, next.yMin), top),
                                    std::min(std::max(t.yMax, next.yMax), bottom), band, bands,
                                    [&](int first, int last) { DrawTrianglePairRows(t, next, state, target, first, last); });
                    }
                    // The texture of the triangles after these, when they draw here, is asked for
                    // once these are drawn, its texels on their way while those are set up rather
                    // than competing with these ones' (read from slanting rows, a turned sprite's
                    // texels arrive late when first asked for only as its rows are drawn).
                    prefetched = nullptr;
                    // A following pair counts as soon as either of its triangles reaches the area,
                    // the same test it will meet on its own turn.
                    const bool nextDraws = i + 1 < end && (!outside(m_triangles[i + 1]) ||
                                                           (m_triangles[i + 1].pairedWithNext && i + 2 < end &&
                                                            !outside(m_triangles[i + 2])));
                    // A pair with kept pixels does not read its texture, so fetching it would be
                    // wasted.
                    if (nextDraws && !(m_held.size() > i + 1 && m_held[i + 1])) {
                        const STextureView& texture = m_states[size_t(m_triangles[i + 1].state)].texture;
                        PrefetchTexture(texture);
                        prefetched = texture.texels;
                    }
                    continue;
                }
                if (outside(t))
                    continue;
                ForBandRows(std::max(t.yMin, top), std::min(t.yMax, bottom), band, bands,
                            [&](int first, int last) { DrawTriangleRows(t, state, target, first, last); });
            }
            break;
        }
        case EKind::Pixels:
            for (size_t i = cmd.first; i < cmd.first + cmd.count; ++i) {
                const SLinePixel& p = m_pixels[i];
                // The area test comes first, so y is not negative when shifted. With 4 bands, row
                // 40 is in chunk 2 and belongs to band 2; with one band the remainder is 0 and
                // matches band 0.
                if (p.x < area.left || p.y < top || p.x >= area.right || p.y > bottom ||
                    (p.y >> kBandShift) % bands != band)
                    continue;
                uint32_t& d = target.pixels[int64_t(p.y) * target.pitch + p.x];
                // Blends over what earlier commands left in this pixel, so a point listed twice is
                // blended twice.
                d = BlendOver(cmd.color, d);
            }
            break;
        }
    }
}

}  // namespace raster
}  // namespace gfx
}  // namespace platform
