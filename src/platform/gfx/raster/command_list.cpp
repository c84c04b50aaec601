#include "platform/gfx/raster/command_list.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/raster/worker_pool.h"

namespace platform {
namespace gfx {
namespace raster {

namespace {

constexpr int kBandShift = 4;  // bands of 16 rows

bool SameState(const SDrawState& a, const SDrawState& b)
{
    return a.texture.texels == b.texture.texels && a.texture.width == b.texture.width &&
           a.texture.height == b.texture.height && a.texture.pitch == b.texture.pitch &&
           a.minFilter == b.minFilter && a.magFilter == b.magFilter && a.addressU == b.addressU &&
           a.addressV == b.addressV && a.colorOp == b.colorOp && a.alphaOp == b.alphaOp && a.blend == b.blend &&
           a.srcBlend == b.srcBlend && a.dstBlend == b.dstBlend;
}

// Calls fn(first, last) for each run of rows in [y0, y1] that belongs to the band.
template <class Fn>
void ForBandRows(int y0, int y1, int band, int bands, Fn fn)
{
    if (y0 > y1)
        return;
    int chunk = y0 >> kBandShift;
    chunk += ((band - chunk % bands) + bands) % bands;
    for (; (chunk << kBandShift) <= y1; chunk += bands) {
        const int first = std::max(y0, chunk << kBandShift);
        const int last = std::min(y1, ((chunk + 1) << kBandShift) - 1);
        fn(first, last);
    }
}

}  // namespace

int CCommandList::AddState(const SDrawState& state)
{
    if (m_states.empty() || !SameState(m_states.back(), state))
        m_states.push_back(state);
    return int(m_states.size()) - 1;
}

void CCommandList::CommitTriangles()
{
    if (m_triangles.size() > m_committed)
        m_commands.push_back({EKind::Triangles, m_committed, m_triangles.size() - m_committed, 0, {}});
    m_committed = m_triangles.size();
}

void CCommandList::AddClear(const SRect& rect, uint32_t color)
{
    m_commands.push_back({EKind::Clear, 0, 0, color, rect});
}

void CCommandList::AddLinePixels(const std::vector<SLinePixel>& pixels, uint32_t color)
{
    if (pixels.empty())
        return;
    m_commands.push_back({EKind::Pixels, m_pixels.size(), pixels.size(), color, {}});
    m_pixels.insert(m_pixels.end(), pixels.begin(), pixels.end());
}

void CCommandList::Execute(const STarget& target, CWorkerPool& workers)
{
    CommitTriangles();
    if (m_commands.empty())
        return;
    const int bands = workers.Size();
    if (bands == 1)
        ExecuteBand(target, 0, 1);
    else
        workers.Run([&](int band) { ExecuteBand(target, band, bands); });
    Reset();
}

void CCommandList::Reset()
{
    m_commands.clear();
    m_states.clear();
    m_triangles.clear();
    m_committed = 0;
    m_pixels.clear();
}

void CCommandList::ExecuteBand(const STarget& target, int band, int bands) const
{
    for (const SCommand& cmd : m_commands) {
        switch (cmd.kind) {
        case EKind::Clear: {
            const int x0 = std::max(cmd.rect.left, 0), x1 = std::min(cmd.rect.right, target.width);
            if (x0 >= x1)
                break;
            const int y0 = std::max(cmd.rect.top, 0), y1 = std::min(cmd.rect.bottom, target.height) - 1;
            ForBandRows(y0, y1, band, bands, [&](int first, int last) {
                for (int y = first; y <= last; ++y)
                    std::fill_n(target.pixels + int64_t(y) * target.pitch + x0, x1 - x0, cmd.color);
            });
            break;
        }
        case EKind::Triangles:
            for (size_t i = cmd.first; i < cmd.first + cmd.count; ++i) {
                const STriangle& t = m_triangles[i];
                const SDrawState& state = m_states[size_t(t.state)];
                if (t.pairedWithNext && i + 1 < cmd.first + cmd.count) {
                    const STriangle& next = m_triangles[++i];
                    ForBandRows(std::min(t.yMin, next.yMin), std::max(t.yMax, next.yMax), band, bands,
                                [&](int first, int last) { DrawTrianglePairRows(t, next, state, target, first, last); });
                    continue;
                }
                ForBandRows(t.yMin, t.yMax, band, bands,
                            [&](int first, int last) { DrawTriangleRows(t, state, target, first, last); });
            }
            break;
        case EKind::Pixels:
            for (size_t i = cmd.first; i < cmd.first + cmd.count; ++i) {
                const SLinePixel& p = m_pixels[i];
                if (p.x < 0 || p.y < 0 || p.x >= target.width || p.y >= target.height ||
                    (p.y >> kBandShift) % bands != band)
                    continue;
                uint32_t& d = target.pixels[int64_t(p.y) * target.pitch + p.x];
                d = BlendOver(cmd.color, d);
            }
            break;
        }
    }
}

}  // namespace raster
}  // namespace gfx
}  // namespace platform
