#include "platform/triangulate/triangulate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ZOLT_VectorContainer::ZOLT_VectorContainer() : count(0)
{
    for (Point& p : points)
        p.x = p.y = 0.0f;
}

ZOLT_TriangleData::ZOLT_TriangleData() : count(0)
{
    for (ZOLT_TriangleHelper& t : triangles)
        t.index[0] = t.index[1] = t.index[2] = 0;
}

namespace {

const int kMaxCorners = ZOLT_VectorContainer::MaxPoints;
static_assert(kMaxCorners <= 64, "the ears are bits of one word");

// A corner's turn below this share of the outline's squared size counts as straight.
const double kRelativeEpsilon = 1e-6;

// The outline's corners as a doubly linked ring, in double precision, relative to the first
// corner so that large offsets cost no precision.
struct CRing
{
    double x[kMaxCorners];
    double y[kMaxCorners];
    int source[kMaxCorners];  // index into the caller's points
    int prev[kMaxCorners];
    int next[kMaxCorners];
    bool active[kMaxCorners];
    std::uint64_t ears;  // bit k: corner k is in the ring and an ear
    double quality[kMaxCorners];
    int reflex[kMaxCorners];  // corners that turned right when last looked at, by x ascending
    double reflexX[kMaxCorners];  // their coordinates, for the ear test's box check
    double reflexY[kMaxCorners];
    int reflexCount;
    bool listed[kMaxCorners];  // in reflex
    int corners;  // corners gathered
    int size;     // corners still in the ring
    int first;    // any corner still in the ring
    double epsilon;

    // Twice the signed area of a, b, c: positive when c lies left of a -> b.
    double Orient(int a, int b, int c) const
    {
        return (x[b] - x[a]) * (y[c] - y[a]) - (y[b] - y[a]) * (x[c] - x[a]);
    }
    double Turn(int v) const { return Orient(prev[v], v, next[v]); }

    void Unlink(int v)
    {
        next[prev[v]] = next[v];
        prev[next[v]] = prev[v];
        active[v] = false;
        ears &= ~(std::uint64_t(1) << v);
        if (first == v)
            first = next[v];
        --size;
    }
};

bool SamePoint(const ZOLT_VectorContainer::Point& a, const ZOLT_VectorContainer::Point& b)
{
    return a.x == b.x && a.y == b.y;
}

// Finite points, a point equal to the one before left out, the closing repeats of the first
// point left out; then the scale of the outline for the epsilon. False when nothing usable.
bool GatherCorners(const ZOLT_VectorContainer& outline, CRing& ring)
{
    int kept[kMaxCorners];
    int count = 0;
    for (int i = 0; i < outline.count; ++i) {
        const ZOLT_VectorContainer::Point& p = outline.points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        if (count > 0 && SamePoint(outline.points[kept[count - 1]], p))
            continue;
        kept[count++] = i;
    }
    while (count > 1 && SamePoint(outline.points[kept[count - 1]], outline.points[kept[0]]))
        --count;
    if (count < 3)
        return false;

    const ZOLT_VectorContainer::Point& origin = outline.points[kept[0]];
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int k = 0; k < count; ++k) {
        const ZOLT_VectorContainer::Point& p = outline.points[kept[k]];
        ring.x[k] = static_cast<double>(p.x) - origin.x;
        ring.y[k] = static_cast<double>(p.y) - origin.y;
        ring.source[k] = kept[k];
        ring.prev[k] = k == 0 ? count - 1 : k - 1;
        ring.next[k] = k + 1 == count ? 0 : k + 1;
        ring.active[k] = true;
        ring.quality[k] = 0;
        minX = std::min(minX, ring.x[k]);
        maxX = std::max(maxX, ring.x[k]);
        minY = std::min(minY, ring.y[k]);
        maxY = std::max(maxY, ring.y[k]);
    }
    ring.corners = count;
    ring.ears = 0;
    ring.size = count;
    ring.first = 0;
    const double scale = std::max(maxX - minX, maxY - minY);
    ring.epsilon = kRelativeEpsilon * scale * scale;
    return std::isfinite(ring.epsilon) && ring.epsilon > 0;
}

// Takes out every corner that is straight (or folds straight back) for as long as the ring keeps
// three corners; a corner whose neighbour went is looked at again, and added to `relinked`
// when given.
void DropStraightCorners(CRing& ring, int* pending, int pendingCount, int* relinked = nullptr,
                         int* relinkedCount = nullptr)
{
    while (pendingCount > 0 && ring.size >= 3) {
        const int v = pending[--pendingCount];
        if (!ring.active[v] || std::fabs(ring.Turn(v)) > ring.epsilon)
            continue;
        const int before = ring.prev[v];
        const int after = ring.next[v];
        ring.Unlink(v);
        // Each corner goes at most once, so the two pushes never outgrow the buffer.
        pending[pendingCount++] = before;
        pending[pendingCount++] = after;
        if (relinked) {
            relinked[(*relinkedCount)++] = before;
            relinked[(*relinkedCount)++] = after;
        }
    }
}

bool Within(const CRing& r, int a, int b, int p)
{
    const double dx = r.x[b] - r.x[a];
    const double dy = r.y[b] - r.y[a];
    const double t = (r.x[p] - r.x[a]) * dx + (r.y[p] - r.y[a]) * dy;
    return t >= 0 && t <= dx * dx + dy * dy;
}

// Whether the edges a-b and c-d cross or touch (within the epsilon).
bool EdgesMeet(const CRing& r, int a, int b, int c, int d)
{
    const double e = r.epsilon;
    const double d1 = r.Orient(a, b, c);
    const double d2 = r.Orient(a, b, d);
    const double d3 = r.Orient(c, d, a);
    const double d4 = r.Orient(c, d, b);
    if (((d1 > e && d2 < -e) || (d1 < -e && d2 > e)) && ((d3 > e && d4 < -e) || (d3 < -e && d4 > e)))
        return true;
    return (std::fabs(d1) <= e && Within(r, a, b, c)) || (std::fabs(d2) <= e && Within(r, a, b, d)) ||
           (std::fabs(d3) <= e && Within(r, c, d, a)) || (std::fabs(d4) <= e && Within(r, c, d, b));
}

// Whether two edges that are not neighbours in the ring meet. The edges are swept by their
// left ends; only edges whose boxes overlap are tested. Each box is grown by the distance
// within which a corner counts as touching the edge.
bool CrossesItself(const CRing& ring)
{
    struct CEdge
    {
        double minX, maxX, minY, maxY;
        int from, to, position;
    };
    CEdge edges[kMaxCorners];
    int m = 0;
    int v = ring.first;
    do {
        const int w = ring.next[v];
        const double dx = ring.x[w] - ring.x[v];
        const double dy = ring.y[w] - ring.y[v];
        const double length = std::sqrt(dx * dx + dy * dy);
        const double grow = length > 0 ? ring.epsilon / length : 0;
        edges[m] = CEdge{std::min(ring.x[v], ring.x[w]) - grow, std::max(ring.x[v], ring.x[w]) + grow,
                         std::min(ring.y[v], ring.y[w]) - grow, std::max(ring.y[v], ring.y[w]) + grow, v, w, m};
        ++m;
        v = w;
    } while (v != ring.first);

    std::sort(edges, edges + m, [](const CEdge& a, const CEdge& b) { return a.minX < b.minX; });
    for (int i = 0; i < m; ++i) {
        const CEdge& e = edges[i];
        for (int j = i + 1; j < m && edges[j].minX <= e.maxX; ++j) {
            const CEdge& f = edges[j];
            if (f.maxY < e.minY || f.minY > e.maxY)
                continue;
            const int apart = std::abs(e.position - f.position);
            if (apart == 1 || apart == m - 1)
                continue;  // neighbours share a corner
            if (EdgesMeet(ring, e.from, e.to, f.from, f.to))
                return true;
        }
    }
    return false;
}

// Puts the ring in counter-clockwise order; false when it encloses no area.
bool MakeCounterClockwise(CRing& ring)
{
    double twiceArea = 0;
    int v = ring.first;
    do {
        const int w = ring.next[v];
        twiceArea += ring.x[v] * ring.y[w] - ring.x[w] * ring.y[v];
        v = w;
    } while (v != ring.first);
    if (!(std::fabs(twiceArea) > ring.epsilon))
        return false;
    if (twiceArea < 0) {
        for (int k = 0; k < ring.corners; ++k)
            if (ring.active[k])
                std::swap(ring.prev[k], ring.next[k]);
    }
    return true;
}

// A corner is an ear when it turns left and no reflex corner lies in or on its triangle (in a
// simple outline, a triangle that holds any corner holds a reflex one). Its quality is the
// triangle's area over its squared sides (largest for an equilateral one).
void UpdateEar(CRing& r, int v)
{
    const int a = r.prev[v];
    const int c = r.next[v];
    r.ears &= ~(std::uint64_t(1) << v);
    const double turn = r.Orient(a, v, c);
    if (!(turn > r.epsilon))
        return;
    const double minX = std::min({r.x[a], r.x[v], r.x[c]});
    const double maxX = std::max({r.x[a], r.x[v], r.x[c]});
    const double minY = std::min({r.y[a], r.y[v], r.y[c]});
    const double maxY = std::max({r.y[a], r.y[v], r.y[c]});
    // The reflex corners lie in the order of x: only those from minX to maxX are looked at.
    const int from = static_cast<int>(std::lower_bound(r.reflexX, r.reflexX + r.reflexCount, minX) - r.reflexX);
    for (int k = from; k < r.reflexCount && r.reflexX[k] <= maxX; ++k) {
        if (r.reflexY[k] < minY || r.reflexY[k] > maxY)
            continue;
        const int p = r.reflex[k];
        if (p == a || p == c || !r.active[p])
            continue;
        if (r.Orient(a, v, p) >= -r.epsilon && r.Orient(v, c, p) >= -r.epsilon && r.Orient(c, a, p) >= -r.epsilon)
            return;
    }
    auto squared = [&r](int s, int t) {
        const double dx = r.x[t] - r.x[s];
        const double dy = r.y[t] - r.y[s];
        return dx * dx + dy * dy;
    };
    r.ears |= std::uint64_t(1) << v;
    r.quality[v] = turn / (squared(a, v) + squared(v, c) + squared(c, a));
}

// The reflex corners of the ring, in the order of x. Clipping an ear only ever turns corners
// convex (or straight), so the list is made once and thinned as corners change.
void FindReflexCorners(CRing& r)
{
    r.reflexCount = 0;
    for (int k = 0; k < r.corners; ++k) {
        r.listed[k] = r.active[k] && r.Turn(k) < 0;
        if (!r.listed[k])
            continue;
        // Into place by insertion: a few dozen corners at most.
        int at = r.reflexCount++;
        for (; at > 0 && r.reflexX[at - 1] > r.x[k]; --at) {
            r.reflex[at] = r.reflex[at - 1];
            r.reflexX[at] = r.reflexX[at - 1];
            r.reflexY[at] = r.reflexY[at - 1];
        }
        r.reflex[at] = k;
        r.reflexX[at] = r.x[k];
        r.reflexY[at] = r.y[k];
    }
}

// Only a corner whose neighbours changed can stop being reflex; a corner taken out of the ring
// may stay listed (the ear test skips it).
void ThinReflexCorners(CRing& r, const int* changed, int changedCount)
{
    bool thinned = false;
    for (int k = 0; k < changedCount; ++k) {
        const int p = changed[k];
        if (r.listed[p] && !(r.active[p] && r.Turn(p) < 0)) {
            r.listed[p] = false;
            thinned = true;
        }
    }
    if (!thinned)
        return;
    int kept = 0;
    for (int k = 0; k < r.reflexCount; ++k) {
        if (r.listed[r.reflex[k]]) {
            r.reflex[kept] = r.reflex[k];
            r.reflexX[kept] = r.reflexX[k];
            r.reflexY[kept] = r.reflexY[k];
            ++kept;
        }
    }
    r.reflexCount = kept;
}

// The best ear: the best quality, of equal ones the lower corner; -1 when there is none.
int BestEar(const CRing& ring)
{
    int best = -1;
    for (std::uint64_t rest = ring.ears; rest != 0; rest &= rest - 1) {
        const int k = __builtin_ctzll(rest);
        if (best < 0 || ring.quality[k] > ring.quality[best])
            best = k;
    }
    return best;
}

void Emit(const CRing& ring, int a, int b, int c, ZOLT_TriangleData& out)
{
    ZOLT_TriangleHelper& t = out.triangles[out.count++];
    t.index[0] = ring.source[a];
    t.index[1] = ring.source[b];
    t.index[2] = ring.source[c];
}

// Clips the best ear until three corners are left. False when no ear can be found.
bool ClipEars(CRing& ring, ZOLT_TriangleData& out)
{
    FindReflexCorners(ring);
    for (int k = 0; k < ring.corners; ++k)
        if (ring.active[k])
            UpdateEar(ring, k);

    int pending[2 * kMaxCorners + 2];
    int relinked[2 * kMaxCorners + 2];
    while (ring.size > 3) {
        int v = BestEar(ring);
        if (v < 0) {
            // Ears are kept up to date for the clipped corner's neighbours; look at all once
            // more before giving up.
            int w = ring.first;
            do {
                UpdateEar(ring, w);
                w = ring.next[w];
            } while (w != ring.first);
            v = BestEar(ring);
            if (v < 0)
                return false;
        }
        const int a = ring.prev[v];
        const int c = ring.next[v];
        Emit(ring, a, v, c, out);
        ring.Unlink(v);

        // The corners next to what went have new triangles; straight ones go.
        pending[0] = relinked[0] = a;
        pending[1] = relinked[1] = c;
        int relinkedCount = 2;
        DropStraightCorners(ring, pending, 2, relinked, &relinkedCount);
        if (ring.size < 3)
            return true;
        ThinReflexCorners(ring, relinked, relinkedCount);
        for (int k = 0; k < relinkedCount; ++k)
            if (ring.active[relinked[k]])
                UpdateEar(ring, relinked[k]);
    }
    const int a = ring.first;
    const int b = ring.next[a];
    const int c = ring.next[b];
    if (ring.Orient(a, b, c) > ring.epsilon)
        Emit(ring, a, b, c, out);
    return true;
}

}  // namespace

ZOLT_TriangleData ZOLT_Triangulate(const ZOLT_VectorContainer& outline)
{
    ZOLT_TriangleData result;
    if (outline.count < 3 || outline.count > ZOLT_VectorContainer::MaxPoints)
        return result;

    CRing ring;
    if (!GatherCorners(outline, ring))
        return result;

    int pending[2 * kMaxCorners];
    for (int k = 0; k < ring.corners; ++k)
        pending[k] = k;
    DropStraightCorners(ring, pending, ring.corners);
    if (ring.size < 3 || CrossesItself(ring) || !MakeCounterClockwise(ring))
        return result;

    if (!ClipEars(ring, result))
        result.count = 0;
    return result;
}
