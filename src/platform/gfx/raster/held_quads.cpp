#include "platform/gfx/raster/held_quads.h"

#include <algorithm>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform {
namespace gfx {
namespace raster {

namespace {

#ifdef __SSE2__
// Of the eight words from `at`, a mask with bit k set where word k is 0.
inline unsigned ZeroEight(const uint32_t* at)
{
    const auto zero = [at](int k) {
        return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k)), _mm_setzero_si128())));
    };
    return unsigned(zero(0)) | unsigned(zero(4)) << 4;
}
#endif

// The first word of [x0, x1) that is not 0 (x1: none), eight looked at a time where the
// processor can.
size_t FirstHeld(const uint32_t* held, size_t x0, size_t x1)
{
    size_t x = x0;
#ifdef __SSE2__
    for (; x + 8 <= x1; x += 8) {
        const unsigned zero = ZeroEight(held + x);
        if (zero != 0xffu)
            return x + size_t(__builtin_ctz(~zero & 0xffu));
    }
#endif
    while (x < x1 && held[x] == 0)
        ++x;
    return x;
}

// One past the last word of [x0, x1) that is not 0 (x0: none).
size_t LastHeld(const uint32_t* held, size_t x0, size_t x1)
{
    size_t x = x1;
#ifdef __SSE2__
    for (; x >= x0 + 8; x -= 8) {
        const unsigned zero = ZeroEight(held + x - 8);
        if (zero != 0xffu)
            return x - 8 + size_t(32 - __builtin_clz(~zero & 0xffu));
    }
#endif
    while (x > x0 && held[x - 1] == 0)
        --x;
    return x;
}

}  // namespace

bool CHeldQuads::Keepable(const STriangle& first, const STriangle& second, const SDrawState& state)
{
    return state.texture.texels && state.blend && state.srcBlend == EBlend::SrcAlpha &&
           state.dstBlend == EBlend::InvSrcAlpha && IsTurnedQuad(first, second);
}

void CHeldQuads::BeginFrame(size_t triangles)
{
    for (size_t i = triangles; i < m_entries.size(); ++i)
        Drop(i);
    m_entries.resize(triangles);
}

void CHeldQuads::Drop(size_t i)
{
    if (i >= m_entries.size() || !m_entries[i])
        return;
    Forget(*m_entries[i]);
    m_entries[i].reset();
}

void CHeldQuads::Clear()
{
    m_entries.clear();
    m_kept = 0;
    std::vector<uint32_t>().swap(m_scratch);
    m_spare.clear();
    m_spareCapacity = 0;
}

void CHeldQuads::Forget(SEntry& entry)
{
    m_kept -= entry.pixels.size();
    // Sprites that stop and start again are kept again and again: their buffers go to the
    // spares (within a bound of their own) rather than back to the heap, from which each new
    // one came in fresh pages.
    const size_t capacity = entry.pixels.capacity();
    if (capacity > 0 && m_spare.size() < kSpares && m_spareCapacity + capacity <= m_spareBound) {
        entry.pixels.clear();
        m_spare.push_back(std::move(entry.pixels));
        m_spareCapacity += capacity;
    }
    std::vector<uint32_t>().swap(entry.pixels);
    std::vector<int>().swap(entry.first);
    std::vector<int>().swap(entry.last);
}

const CHeldQuads::SEntry* CHeldQuads::Take(size_t i, const STriangle& first, const STriangle& second,
                                           const SDrawState& state, const STarget& target, bool drawn)
{
    if (i >= m_entries.size())
        return nullptr;
    if (!Keepable(first, second, state)) {
        Drop(i);
        return nullptr;
    }
    std::unique_ptr<SEntry>& slot = m_entries[i];
    if (!slot)
        slot.reset(new SEntry);
    SEntry& entry = *slot;
    if (!SameTriangle(first, state, entry.quad[0], entry.state) ||
        !SameTriangle(second, state, entry.quad[1], entry.state)) {
        Forget(entry);
        entry.quad[0] = first;
        entry.quad[1] = second;
        entry.state = state;
        entry.still = 0;
        return nullptr;
    }
    ++entry.still;
    if (entry.pixels.empty() && (!drawn || entry.still < kStillFrames || !Keep(entry, target)))
        return nullptr;
    return &entry;
}

// The pair drawn on a target of the box's own size, cleared to 0: by the turned quads' kernel
// writing the source half straight into the entry's pixels where there is one; otherwise twice
// on a scratch box, over black and over white: over black each channel is the source half
// c' = Div255(c * a) alone; over white it is c' + 255 - a (the target half Div255(255 * (255 -
// a)) is 255 - a exactly, and c' <= a keeps the sum in range), which gives a. Pixels the pair
// does not cover come out as 0.
bool CHeldQuads::Keep(SEntry& entry, const STarget& target)
{
    const STriangle &a = entry.quad[0], &b = entry.quad[1];
    SRect box;
    box.left = std::max(std::min(a.xMin, b.xMin), 0);
    box.top = std::max(std::min(a.yMin, b.yMin), 0);
    box.right = std::min(std::max(a.xMax, b.xMax) + 1, target.width);
    box.bottom = std::min(std::max(a.yMax, b.yMax) + 1, target.height);
    if (box.left >= box.right || box.top >= box.bottom)
        return false;
    const size_t width = size_t(box.Width()), count = width * size_t(box.Height());
    if (m_kept + count > Bound(target.width, target.height))
        return false;
    // The box's pixels as the target's: pixel (x, y) of the target at row y - top, column
    // x - left of `pixels` (the rows a pair's walk reaches, cut to the box, are the box's own;
    // the origin is worked out as an address, never dereferenced outside the box).
    const auto boxTarget = [&](uint32_t* pixels) {
        STarget t = target;
        t.pixels = reinterpret_cast<uint32_t*>(reinterpret_cast<uintptr_t>(pixels) -
                                               (size_t(box.top) * width + size_t(box.left)) * sizeof(uint32_t));
        t.pitch = int(width);
        t.opaque = false;
        t.clipLeft = box.left;
        t.clipRight = box.right;
        return t;
    };
    SQuadRows rows;
    rows.tex = entry.state.texture;
    rows.dty[0] = int32_t(a.dty);
    rows.dty[1] = int32_t(b.dty);
    const QuadRowsKernel heldRows = GetHeldQuadRowsKernel();
    // Its texture, read along slanting rows, is asked for whole first (as the pairs drawn on the
    // target are, see PrefetchTexture).
    PrefetchTexture(entry.state.texture);
    // The last spare buffer (taken even when smaller: it grows as a new one would).
    m_spareBound = Bound(target.width, target.height) / 4;
    if (entry.pixels.capacity() == 0 && !m_spare.empty()) {
        m_spareCapacity -= m_spare.back().capacity();
        entry.pixels.swap(m_spare.back());
        m_spare.pop_back();
    }
    entry.pixels.assign(count, 0);
    if (heldRows && TurnedRowsFit(rows)) {
        STarget held = boxTarget(entry.pixels.data());
        held.quadRows = heldRows;
        DrawTrianglePairRows(a, b, entry.state, held, box.top, box.bottom - 1);
    } else {
        const STarget scratch = boxTarget(entry.pixels.data());
        DrawTrianglePairRows(a, b, entry.state, scratch, box.top, box.bottom - 1);
        m_scratch.assign(count, 0xffffffffu);
        DrawTrianglePairRows(a, b, entry.state, boxTarget(m_scratch.data()), box.top, box.bottom - 1);
        uint32_t* held = entry.pixels.data();
        for (size_t i = 0; i < count; ++i) {
            const uint32_t alpha = 255 - ((m_scratch[i] & 0xffu) - (held[i] & 0xffu));
            held[i] = alpha << 24 | (held[i] & 0xffffffu);
        }
    }
    // A turned quad leaves the corners of its box clear: each row is blended only where it
    // holds anything.
    entry.first.assign(size_t(box.Height()), 0);
    entry.last.assign(size_t(box.Height()), 0);
    for (size_t y = 0; y < size_t(box.Height()); ++y) {
        const uint32_t* held = entry.pixels.data() + y * width;
        const size_t x0 = FirstHeld(held, 0, width);
        entry.first[y] = int(x0);
        entry.last[y] = int(LastHeld(held, x0, width));
    }
    entry.box = box;
    m_kept += count;
    return true;
}

void CHeldQuads::DrawRows(const SEntry& entry, const STarget& target, int rowBegin, int rowEnd)
{
    const SRect& box = entry.box;
    const int y0 = std::max(rowBegin, box.top), y1 = std::min(rowEnd, box.bottom - 1);
    if (y0 > y1)
        return;
    const HeldRowKernel blend = GetHeldRowKernel();
    const size_t width = size_t(box.Width());
    // Row y's columns within the clip, [x0, x1).
    const auto columns = [&](int y, int& x0, int& x1) {
        const size_t r = size_t(y - box.top);
        x0 = std::max(box.left + entry.first[r], target.clipLeft);
        x1 = std::min(box.left + entry.last[r], target.clipRight);
        return x0 < x1;
    };
    // The target's pixels of each row are asked for a few rows ahead (see PrefetchPixels).
    constexpr int kAhead = 4;
    for (int y = y0; y <= std::min(y1, y0 + kAhead - 1); ++y) {
        int x0, x1;
        if (columns(y, x0, x1))
            PrefetchPixels(target.pixels + int64_t(y) * target.pitch + x0, x1 - x0);
    }
    for (int y = y0; y <= y1; ++y) {
        int x0, x1;
        if (y + kAhead <= y1 && columns(y + kAhead, x0, x1))
            PrefetchPixels(target.pixels + int64_t(y + kAhead) * target.pitch + x0, x1 - x0);
        if (columns(y, x0, x1))
            blend(target.pixels + int64_t(y) * target.pitch + x0,
                  entry.pixels.data() + size_t(y - box.top) * width + size_t(x0 - box.left), x1 - x0);
    }
}

}  // namespace raster
}  // namespace gfx
}  // namespace platform
