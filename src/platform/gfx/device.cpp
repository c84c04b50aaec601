/*
 * Records clears, triangles and line pixels in a command list and carries them out in software on
 * worker threads, at the present or earlier when the pixels are read or something they rely on
 * goes away. A draw call turns its vertices into screen triangles at once, with the states set
 * before it. Present compares the list with the last frame's, redraws only what differs when it
 * can, and hands the back buffer to the video surface. A batch number stamped on textures tells
 * whether pending commands use them. Draws and lines need an open scene; clears do not.
 */
#include "platform/gfx/device.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/gfx_error.h"
#include "platform/gfx/gfx_system.h"
#include "platform/gfx/present.h"
#include "platform/gfx/raster/command_list.h"
#include "platform/gfx/raster/worker_pool.h"
#include "platform/gfx/texel_memory.h"
#include "platform/gfx/texture.h"

namespace platform {
namespace gfx {

namespace {

// Textures can be bound on all of these stages, but a draw reads stage 0 only.
constexpr int kStageCount = 8;

// A loss leads from Operational to Lost and then to NotReset; only a successful Reset leads back
// to Operational.
enum class EDeviceState { Operational, Lost, NotReset };

struct SSampler
{
    EFilter minFilter = EFilter::Point, magFilter = EFilter::Point, mipFilter = EFilter::Off;
    EAddress addressU = EAddress::Wrap, addressV = EAddress::Wrap;
};

// What the setters change and a draw is recorded with. NewBackBuffer puts these defaults back, so
// a reset also unbinds every texture.
struct SStates
{
    bool alphaBlend = false, dither = false, depthTest = false, lighting = true;
    EBlend srcBlend = EBlend::One, dstBlend = EBlend::Zero;
    ECull cull = ECull::CounterClockwise;
    SSampler samplers[kSamplerCount];
    EStageOp colorOp = EStageOp::Modulate, alphaOp = EStageOp::SelectArg1;
    // Not owned and not counted: OnTextureDestroyed empties each slot that names the dying
    // texture, so that none is left dangling.
    CTexture* textures[kStageCount] = {};
    SMatrix transforms[3] = {SMatrix::Identity(), SMatrix::Identity(), SMatrix::Identity()};
    // The product of the three transforms. It is zero until the first SetTransform, which does no
    // harm as ToScreen reads it only while `identity` is false.
    double combined[4][4] = {};
    bool identity = true;
};

// Works out the size in pixels. A side given as 0 is taken from the video surface and the other is
// kept: 0 x 600 with a surface of 800 x 480 gives 800 x 600.
EResult ValidateParams(const SPresentParams& in, int& width, int& height)
{
    width = in.backBufferWidth;
    height = in.backBufferHeight;
    if (width == 0 || height == 0) {
        int vw = 0, vh = 0;
        if (!present::VideoSurfaceSize(vw, vh))
            return Fail(EResult::InvalidCall, "no back-buffer size given and no video surface to take it from");
        if (width == 0)
            width = vw;
        if (height == 0)
            height = vh;
    }
    // Checked after the missing sides are filled in, so the limits hold for the surface's size
    // too.
    if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide)
        return Fail(EResult::TooLarge, "back-buffer size out of range");
    if (in.backBufferFormat != EFormat::X8R8G8B8 && in.backBufferFormat != EFormat::A8R8G8B8 &&
        in.backBufferFormat != EFormat::Unknown)
        return Fail(EResult::InvalidCall, "unsupported back-buffer format");
    return EResult::Ok;
}

}  // namespace

struct CDevice::Impl
{
    CGfxSystem* system = nullptr;
    SPresentParams params;
    int width = 0, height = 0;
    CTexelBlock backBuffer;  // width x height pixels
    EDeviceState state = EDeviceState::Operational;
    bool inScene = false;
    SStates states;
    raster::CCommandList commands;
    std::unique_ptr<raster::CWorkerPool> workers;
    // Raised each time pending commands have been carried out. A texture that DrawState stamped
    // with the present number is in use by commands still waiting.
    uint64_t batch = 1;
    // Reset is refused until this is back at 0.
    int liveTextures = 0;
    std::vector<raster::SScreenVertex> screen;  // per draw, kept to spare allocations
    std::vector<char> visible;
    // What each draw of the frame was given and where its triangles are in the command list,
    // kept for the frame after (`lastDraws`, its triangles in `previous`): a draw given the same
    // as the draw in its place then (a sprite that did not move) takes a copy of those triangles
    // instead of setting them up again. Only draws of a few vertices are kept; `drawsKept` is
    // false when the frame's commands were carried out before its present (their triangles are
    // gone).
    struct SDrawRecord
    {
        EPrimitive type = EPrimitive::TriangleList;
        int primitiveCount = 0;
        int vertexCount = 0;  // 0: not kept
        // Places in the vectors are kept as indices, since the vectors may move their elements as
        // they grow.
        size_t vertexFirst = 0;
        raster::SDrawState state;
        ECull cull = ECull::Off;
        bool identity = true;
        double combined[4][4] = {};
        size_t triangleFirst = 0, triangleCount = 0;
    };
    // Room for a strip or fan of 6 triangles, or for a list of 2 (6 vertices; 3 would need 9).
    static constexpr int kKeptVertices = 8;
    // Draws are matched by their place in the frame, so a draw too large to keep still gets a
    // record, with a vertexCount of 0, to hold its place.
    std::vector<SDrawRecord> draws, lastDraws;
    std::vector<SVertex> drawVertices, lastDrawVertices;
    bool drawsKept = true, lastDrawsKept = false;
    // The last presented frame's drawing. While `retained`, the back buffer holds exactly what
    // it drew: it began by clearing the whole target (so nothing drawn before it shows) and
    // nothing else has been drawn since. A frame like it then redraws only where the two
    // differ, and one that draws the same as it draws nothing.
    raster::CCommandList previous;
    bool retained = false;
    bool flushedInFrame = false;  // pending drawing was carried out before the present
    bool shownKnown = false;      // the last present reached the video surface
    std::vector<SRect> changed;
    // What turned sprites that held still gave when drawn; used by frames drawn on from the
    // last one, never by one drawn anew (RedrawWholeNextFrame), which resamples everything.
    raster::CHeldQuads held;

    // Built anew for each use, because NewBackBuffer may have replaced the pixels or the size. The
    // pitch counts pixels, not bytes.
    raster::STarget Target()
    {
        raster::STarget target;
        target.pixels = backBuffer.get();
        target.width = width;
        target.height = height;
        target.pitch = width;
        target.opaque = true;  // cleared opaque, and everything drawn on it leaves alpha 255
        for (int k = 0; k < 3; ++k)
            target.kernels[k] = raster::GetSpanKernel(raster::ESpanFetch(k));
        target.quadRows = raster::GetQuadRowsKernel();
        return target;
    }

    // Carries out the pending commands at once, for callers that read the pixels, replace the
    // workers or destroy a texture in use. The frame's list is then no longer complete, so the
    // next present cannot compare it with the last frame and draws whole.
    void Flush()
    {
        if (commands.Empty())
            return;
        commands.Execute(Target(), *workers);
        ForgetDraws();
        ++batch;
        flushedInFrame = true;
        // The back buffer now holds more than what `previous` drew.
        retained = false;
    }

    // Draws the frame's pending commands, only where they differ from the last frame's when
    // that can be told; `hinted` then, and `changed` holds the rectangles of back-buffer pixels
    // that may have changed (none: nothing did).
    void DrawFrame(bool& hinted)
    {
        commands.CommitTriangles();
        // True when this list alone decides every pixel. Without a clear of the whole target at
        // its start, or after an early flush, older drawing may show through.
        const bool whole = !flushedInFrame && commands.StartsWithClear(width, height);
        // Differences runs only when the first two hold; otherwise `changed` still has the
        // rectangles of an earlier frame and must not be used unless `partial` is true.
        const bool partial = whole && retained && commands.Differences(previous, width, height, changed);
        const raster::STarget target = Target();
        // Each rectangle sets every command up again and cuts the rows of the triangles it
        // crosses: once the changes cover half the target, drawing it whole (the same pixels
        // outside them) costs less.
        int64_t area = 0;
        for (const SRect& r : changed)
            area += int64_t(r.right - r.left) * (r.bottom - r.top);
        raster::CHeldQuads* const kept = whole && retained ? &held : nullptr;
        // At 800 x 600 (480000 pixels), rectangles adding up to 240000 or less are drawn one by
        // one and more than that redraws the whole target. An empty list adds up to 0 and takes
        // the first branch.
        if (partial && area * 2 <= int64_t(width) * height)
            commands.Draw(target, *workers, changed, kept);
        else
            commands.Draw(target, *workers, nullptr, kept);
        // Stays true even when the target was drawn whole: pixels outside the rectangles came out
        // the same, so the present may still limit itself to them.
        hinted = partial;
        // The swap must come before the reset: the list just drawn is kept for comparison, and the
        // one from the frame before is emptied for the next frame.
        previous.Swap(commands);
        commands.Reset();
        // The records change hands together with the lists, because their triangle indices point
        // into `previous`.
        draws.swap(lastDraws);
        drawVertices.swap(lastDrawVertices);
        lastDrawsKept = drawsKept;
        draws.clear();
        drawVertices.clear();
        drawsKept = true;
        retained = whole;
        flushedInFrame = false;
        ++batch;
    }

    // The frame's draws can no longer be copied from (their triangles were carried out).
    void ForgetDraws()
    {
        draws.clear();
        drawVertices.clear();
        // The last frame's records stay. Later draws of this frame count their places from 0 again
        // and may still match one of them, since a match is decided by content.
        drawsKept = false;
    }

    // The triangles of the last frame's draw in the place of the one about to be recorded
    // (`draw`, given `vertices`), when it was given the same: null otherwise.
    const SDrawRecord* SameDrawBefore(const SDrawRecord& draw, const SVertex* vertices) const
    {
        // Padding bytes could differ between equal vertices. A byte comparison may also tell 0.0
        // from -0.0, which costs only a fresh set-up and gives no wrong match.
        static_assert(sizeof(SVertex) == 5 * sizeof(float) + sizeof(uint32_t), "vertices compared as bytes");
        // The draw in question is not in `draws` yet, so the size of `draws` is its place in the
        // frame.
        if (!lastDrawsKept || draws.size() >= lastDraws.size())
            return nullptr;
        const SDrawRecord& last = lastDraws[draws.size()];
        // The vertex count is compared first: a record that was not kept has 0 there and the new
        // draw at least 3, so the unset vertexFirst of such a record is not used.
        if (last.vertexCount != draw.vertexCount || last.type != draw.type ||
            last.primitiveCount != draw.primitiveCount || last.cull != draw.cull || last.identity != draw.identity ||
            !raster::SameDrawState(last.state, draw.state) ||
            std::memcmp(&lastDrawVertices[last.vertexFirst], vertices, sizeof(SVertex) * size_t(draw.vertexCount)) != 0)
            return nullptr;
        if (!draw.identity && std::memcmp(last.combined, draw.combined, sizeof draw.combined) != 0)
            return nullptr;
        return &last;
    }

    // Starts over for the constructor and Reset. Recorded triangles, their records and the changed
    // rectangles are in pixels of the old size, so all of them are dropped before the new size is
    // set. The buffer begins opaque black.
    void NewBackBuffer(const SPresentParams& p, int w, int h)
    {
        commands.Reset();
        previous.Reset();
        ForgetDraws();
        lastDraws.clear();
        lastDrawVertices.clear();
        lastDrawsKept = false;
        held.Clear();
        retained = false;
        shownKnown = false;
        params = p;
        width = w;
        height = h;
        // Only the number of pixels matters here: going from 800 x 600 to 600 x 800 keeps the same
        // block of 480000 pixels, read with another pitch.
        if (backBuffer.size() != size_t(w) * size_t(h))
            backBuffer = CTexelBlock(size_t(w) * size_t(h));
        std::fill(backBuffer.get(), backBuffer.get() + backBuffer.size(), 0xff000000u);
        states = SStates();
        inScene = false;
    }

    // Multiplies the transforms in index order. ToScreen multiplies a row vector from the left, so
    // transform 0 acts on a vertex first and transform 2 last.
    void UpdateCombined()
    {
        const SMatrix* t = states.transforms;
        // Lets ToScreen skip the multiplication, and SameDrawBefore the comparison of the
        // matrices.
        states.identity = t[0].IsIdentity() && t[1].IsIdentity() && t[2].IsIdentity();
        double a[4][4], b[4][4];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                a[i][j] = 0;
                for (int k = 0; k < 4; ++k)
                    a[i][j] += double(t[0].m[i][k]) * double(t[1].m[k][j]);
            }
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                b[i][j] = 0;
                for (int k = 0; k < 4; ++k)
                    b[i][j] += a[i][k] * double(t[2].m[k][j]);
            }
        std::copy(&b[0][0], &b[0][0] + 16, &states.combined[0][0]);
    }

    // Clip space through the viewport into target pixels; false behind the eye (w <= 0).
    bool ToScreen(const SVertex& v, raster::SScreenVertex& out) const
    {
        double x = v.x, y = v.y, w = 1.0;
        if (!states.identity) {
            const double in[4] = {v.x, v.y, v.z, 1.0};
            double o[4];
            for (int j = 0; j < 4; ++j)
                o[j] = in[0] * states.combined[0][j] + in[1] * states.combined[1][j] +
                       in[2] * states.combined[2][j] + in[3] * states.combined[3][j];
            x = o[0];
            y = o[1];
            w = o[3];
        }
        // Written as a negation so that a NaN is refused as well.
        if (!(w > 0))
            return false;
        // Clip space runs from -1 to 1 with y upwards, the target from 0 with y downwards. At 800
        // x 600 the point (0.5, 0.5) with w = 1 lands on x = 1.5 * 0.5 * 800 = 600 and y = 0.5 *
        // 0.5 * 600 = 150.
        out.x = (x / w + 1.0) * 0.5 * width;
        out.y = (1.0 - y / w) * 0.5 * height;
        out.diffuse = v.diffuse;
        out.u = v.u;
        out.v = v.v;
        return true;
    }

    // A copy of the states for one draw, so later setter calls do not reach draws already
    // recorded. The texels are not copied: the commands hold their address, which must stay valid
    // until they are carried out.
    raster::SDrawState DrawState()
    {
        raster::SDrawState s;
        if (CTexture* t = states.textures[0]) {
            s.texture.texels = t->m_texels.get();
            s.texture.width = t->m_width;
            s.texture.height = t->m_height;
            s.texture.pitch = t->m_width;
            s.textureVersion = t->m_version;
            // The mark by which FlushIfUsing finds out that pending commands read this texture.
            t->m_usedInBatch = batch;
        }
        const SSampler& smp = states.samplers[0];
        s.minFilter = smp.minFilter;
        s.magFilter = smp.magFilter;
        s.addressU = smp.addressU;
        s.addressV = smp.addressV;
        s.colorOp = states.colorOp;
        s.alphaOp = states.alphaOp;
        s.blend = states.alphaBlend;
        s.srcBlend = states.srcBlend;
        s.dstBlend = states.dstBlend;
        return s;
    }
};

// Once `out` itself is known to be given, it is null after every failure.
EResult CDevice::Create(CGfxSystem* system, const SPresentParams& params, CDevice** out)
{
    if (!out)
        return Fail(EResult::InvalidCall, "CreateDevice without a result pointer");
    *out = nullptr;
    int w = 0, h = 0;
    const EResult r = ValidateParams(params, w, h);
    if (r != EResult::Ok)
        return r;
    *out = new CDevice(system, params, w, h);
    return EResult::Ok;
}

CDevice::CDevice(CGfxSystem* system, const SPresentParams& params, int width, int height) : m_impl(new Impl)
{
    // The device holds a reference on the system for its whole life; the destructor gives it back.
    m_impl->system = system;
    system->AddRef();
    m_impl->NewBackBuffer(params, width, height);
    m_impl->workers.reset(new raster::CWorkerPool(raster::DefaultRasterThreads()));
}

CDevice::~CDevice()
{
    // Pending commands are dropped, not drawn. The workers end while the back buffer and the lists
    // still exist, and the system is let go last.
    m_impl->workers.reset();
    m_impl->system->Release();
}

// Tells the caller's loop what to do: on DeviceLost wait and ask again, on DeviceNotReset destroy
// the textures and call Reset.
EResult CDevice::TestCooperativeLevel() const
{
    switch (m_impl->state) {
    case EDeviceState::Operational: return EResult::Ok;
    case EDeviceState::Lost: return EResult::DeviceLost;
    case EDeviceState::NotReset: break;
    }
    return EResult::DeviceNotReset;
}

// All checks come before the first change, so a refused reset leaves the pending frame, the states
// and the back buffer as they were. An operational device may be reset too, for instance to
// another size.
EResult CDevice::Reset(const SPresentParams& params)
{
    if (m_impl->state == EDeviceState::Lost)
        return Fail(EResult::DeviceLost, "the device is lost and cannot be reset yet");
    if (m_impl->liveTextures > 0)
        return Fail(EResult::InvalidCall,
                    "reset refused: " + std::to_string(m_impl->liveTextures) + " textures of the device still exist");
    int w = 0, h = 0;
    const EResult r = ValidateParams(params, w, h);
    if (r != EResult::Ok)
        return r;
    m_impl->NewBackBuffer(params, w, h);
    m_impl->state = EDeviceState::Operational;
    return EResult::Ok;
}

// The viewport is the whole back buffer, the same size that ToScreen maps to.
EResult CDevice::GetViewport(SViewport& out) const
{
    out = SViewport();
    out.width = m_impl->width;
    out.height = m_impl->height;
    return EResult::Ok;
}

EResult CDevice::GetPresentParams(SPresentParams& out) const
{
    out = m_impl->params;
    // The size in use, which differs from the one asked for when a side was given as 0.
    out.backBufferWidth = m_impl->width;
    out.backBufferHeight = m_impl->height;
    return EResult::Ok;
}

EResult CDevice::CreateTexture(int width, int height, int levels, CTexture** out)
{
    return MakeTexture(width, height, levels, true, out);
}

// The texels are not zeroed, which saves touching them twice; the caller has to write all of them
// before the texture is drawn.
EResult CDevice::CreateTextureToFill(int width, int height, CTexture** out)
{
    return MakeTexture(width, height, 1, false, out);
}

EResult CDevice::MakeTexture(int width, int height, int levels, bool zeroed, CTexture** out)
{
    if (!out)
        return Fail(EResult::InvalidCall, "CreateTexture without a result pointer");
    *out = nullptr;
    // Both 0 and 1 give a texture of a single level.
    if (levels < 0 || levels > 1)
        return Fail(EResult::InvalidCall, "textures have one level");
    if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide)
        return Fail(EResult::TooLarge, "texture size " + std::to_string(width) + " x " + std::to_string(height) +
                                           " out of range");
    *out = new CTexture(this, width, height, zeroed);
    return EResult::Ok;
}

// A count of 0 clears the whole target. Such a clear as the frame's first command is what lets
// DrawFrame compare the frame with the last one.
EResult CDevice::Clear(const SRect* rects, int count, uint32_t color)
{
    if (count < 0 || (count > 0 && !rects))
        return Fail(EResult::InvalidCall, "Clear with a bad rectangle list");
    // On a lost device drawing answers Ok and records nothing, so a frame runs to its end and
    // learns of the loss from Present.
    if (m_impl->state != EDeviceState::Operational)
        return EResult::Ok;
    const uint32_t c = color | 0xff000000u;  // the back buffer keeps no alpha
    if (count == 0) {
        m_impl->commands.AddClear({0, 0, m_impl->width, m_impl->height}, c);
        return EResult::Ok;
    }
    for (int i = 0; i < count; ++i)
        m_impl->commands.AddClear(rects[i], c);
    return EResult::Ok;
}

EResult CDevice::BeginScene()
{
    if (m_impl->inScene)
        return Fail(EResult::InvalidCall, "BeginScene inside a scene");
    m_impl->inScene = true;
    return EResult::Ok;
}

// Draws nothing: the recorded commands wait for the present or a flush.
EResult CDevice::EndScene()
{
    if (!m_impl->inScene)
        return Fail(EResult::InvalidCall, "EndScene without a scene");
    m_impl->inScene = false;
    return EResult::Ok;
}

EResult CDevice::Present()
{
    // NotReset is answered with DeviceLost too; TestCooperativeLevel tells the two apart.
    if (m_impl->state != EDeviceState::Operational)
        return Fail(EResult::DeviceLost, "Present on a lost device");
    bool hinted = false;
    m_impl->DrawFrame(hinted);
    // The changed rectangles hold against what the last present showed only when that present
    // was shown.
    std::string error;
    // The argument reads shownKnown before the result is stored, so it still speaks of the present
    // before this one. After a present that did not reach the surface, the next one passes null
    // instead of rectangles, as the surface lacks the earlier changes too.
    m_impl->shownKnown = present::ToVideoSurface(m_impl->backBuffer.get(), m_impl->width, m_impl->height,
                                                 m_impl->width, error,
                                                 hinted && m_impl->shownKnown ? &m_impl->changed : nullptr);
    if (!error.empty())
        return Fail(EResult::NotAvailable, error);
    return EResult::Ok;
}

EResult CDevice::SetTransform(ETransform which, const SMatrix& m)
{
    const int i = int(which);
    if (i < 0 || i > 2)
        return Fail(EResult::InvalidCall, "unknown transform");
    m_impl->states.transforms[i] = m;
    // Worked out once here rather than for each draw. Draws already recorded keep their positions,
    // since their vertices were transformed when they were recorded.
    m_impl->UpdateCombined();
    return EResult::Ok;
}

EResult CDevice::SetRenderFlag(ERenderFlag flag, bool on)
{
    SStates& s = m_impl->states;
    switch (flag) {
    case ERenderFlag::AlphaBlend: s.alphaBlend = on; return EResult::Ok;
    case ERenderFlag::Dither: s.dither = on; return EResult::Ok;
    case ERenderFlag::DepthTest: s.depthTest = on; return EResult::Ok;
    case ERenderFlag::Lighting: s.lighting = on; return EResult::Ok;
    }
    return Fail(EResult::InvalidCall, "unknown render flag");
}

EResult CDevice::SetBlendFunc(EBlend src, EBlend dst)
{
    // Relies on Zero and InvSrcAlpha enclosing all the other factors in the enum; a factor added
    // outside them would be refused.
    const auto known = [](EBlend b) { return int(b) >= int(EBlend::Zero) && int(b) <= int(EBlend::InvSrcAlpha); };
    // Both factors are checked before either is stored, so a failure leaves the old pair in force.
    if (!known(src) || !known(dst))
        return Fail(EResult::InvalidCall, "unknown blend factor");
    m_impl->states.srcBlend = src;
    m_impl->states.dstBlend = dst;
    return EResult::Ok;
}

EResult CDevice::SetCullMode(ECull mode)
{
    if (int(mode) < int(ECull::Off) || int(mode) > int(ECull::CounterClockwise))
        return Fail(EResult::InvalidCall, "unknown cull mode");
    m_impl->states.cull = mode;
    return EResult::Ok;
}

// Every sampler in range is stored, while DrawState reads sampler 0 only. The filters themselves
// are not checked.
EResult CDevice::SetSamplerFilter(int sampler, EFilter min, EFilter mag, EFilter mip)
{
    if (sampler < 0 || sampler >= kSamplerCount)
        return Fail(EResult::InvalidCall, "sampler index out of range");
    SSampler& s = m_impl->states.samplers[sampler];
    s.minFilter = min;
    s.magFilter = mag;
    s.mipFilter = mip;
    return EResult::Ok;
}

EResult CDevice::SetSamplerAddress(int sampler, EAddress u, EAddress v)
{
    if (sampler < 0 || sampler >= kSamplerCount)
        return Fail(EResult::InvalidCall, "sampler index out of range");
    m_impl->states.samplers[sampler].addressU = u;
    m_impl->states.samplers[sampler].addressV = v;
    return EResult::Ok;
}

EResult CDevice::SetColorOp(int stage, EStageOp op)
{
    if (stage < 0 || stage >= kStageCount)
        return Fail(EResult::InvalidCall, "stage index out of range");
    // Settings for the other stages are accepted without effect, so a caller that sets up several
    // stages gets no error.
    if (stage == 0)
        m_impl->states.colorOp = op;
    return EResult::Ok;
}

EResult CDevice::SetAlphaOp(int stage, EStageOp op)
{
    if (stage < 0 || stage >= kStageCount)
        return Fail(EResult::InvalidCall, "stage index out of range");
    if (stage == 0)
        m_impl->states.alphaOp = op;
    return EResult::Ok;
}

// Takes no reference; null unbinds the stage. A texture of another device is refused because its
// destruction is reported to that device, which would leave the pointer here dangling.
EResult CDevice::SetTexture(int stage, CTexture* texture)
{
    if (stage < 0 || stage >= kStageCount)
        return Fail(EResult::InvalidCall, "stage index out of range");
    if (texture && texture->m_device != this)
        return Fail(EResult::InvalidCall, "texture of another device");
    m_impl->states.textures[stage] = texture;
    return EResult::Ok;
}

// Null stands both for an empty stage and for an index out of range. No reference is added for the
// caller.
CTexture* CDevice::GetTexture(int stage) const
{
    return stage >= 0 && stage < kStageCount ? m_impl->states.textures[stage] : nullptr;
}

// Records one draw in one of two ways: by copying the triangles of the last frame's draw in the
// same place when its input was the same, or by transforming the vertices and setting up each
// triangle. Both ways leave a draw record, so that the next frame can compare in turn.
EResult CDevice::DrawPrimitive(EPrimitive type, int primitiveCount, const SVertex* v)
{
    // The upper limit keeps the vertex count within an int: 16777216 primitives of a list have
    // 50331648 vertices.
    if (!v || primitiveCount <= 0 || primitiveCount > (1 << 24))
        return Fail(EResult::InvalidCall, "DrawPrimitive without vertices, or with too many");
    if (!m_impl->inScene)
        return Fail(EResult::InvalidCall, "DrawPrimitive outside a scene");
    if (m_impl->state != EDeviceState::Operational)
        return EResult::Ok;
    // Two triangles take 6 vertices as a list, but 4 as a strip or fan, where each one after the
    // first adds a single vertex.
    const int vertexCount = type == EPrimitive::TriangleList ? primitiveCount * 3 : primitiveCount + 2;
    Impl& impl = *m_impl;
    raster::CCommandList& cmds = impl.commands;
    const raster::SDrawState state = impl.DrawState();
    const int stateIndex = cmds.AddState(state);
    Impl::SDrawRecord draw;
    // Taken before any triangle is added, as the start of this draw's range.
    draw.triangleFirst = cmds.Triangles().size();
    if (vertexCount <= Impl::kKeptVertices) {
        draw.type = type;
        draw.primitiveCount = primitiveCount;
        draw.vertexCount = vertexCount;
        draw.vertexFirst = impl.drawVertices.size();
        draw.state = state;
        draw.cull = impl.states.cull;
        draw.identity = impl.states.identity;
        if (!draw.identity)
            std::memcpy(draw.combined, impl.states.combined, sizeof draw.combined);
        if (const Impl::SDrawRecord* same = impl.SameDrawBefore(draw, v)) {
            // The same triangles as then, but for their state's place in this frame's list.
            std::vector<raster::STriangle>& triangles = cmds.Triangles();
            const std::vector<raster::STriangle>& before = impl.previous.Triangles();
            // The source is the last frame's list, a different vector, so growing this one does
            // not disturb the range being copied.
            triangles.insert(triangles.end(), before.begin() + long(same->triangleFirst),
                             before.begin() + long(same->triangleFirst + same->triangleCount));
            for (size_t i = draw.triangleFirst; i < triangles.size(); ++i)
                triangles[i].state = stateIndex;
            cmds.CommitTriangles();
            draw.triangleCount = same->triangleCount;
            // Stored after a match as well, because the next frame compares with this one. The
            // place must be the one noted in vertexFirst, so nothing may be added in between.
            impl.drawVertices.insert(impl.drawVertices.end(), v, v + vertexCount);
            impl.draws.push_back(draw);
            return EResult::Ok;
        }
    }
    std::vector<raster::SScreenVertex>& screen = m_impl->screen;
    std::vector<char>& visible = m_impl->visible;
    screen.resize(size_t(vertexCount));
    visible.resize(size_t(vertexCount));
    // Each vertex is transformed once, even where several triangles of a strip or fan share it.
    for (int i = 0; i < vertexCount; ++i)
        visible[size_t(i)] = m_impl->ToScreen(v[i], screen[size_t(i)]);

    bool pairable = false;  // the previous primitive began a quad and set up as one triangle
    for (int p = 0; p < primitiveCount; ++p) {
        int i0, i1, i2;
        // For p = 1 a list takes vertices 3, 4, 5, a strip 2, 1, 3 and a fan 0, 2, 3.
        switch (type) {
        case EPrimitive::TriangleList: i0 = 3 * p, i1 = 3 * p + 1, i2 = 3 * p + 2; break;
        case EPrimitive::TriangleStrip:
            // Every second triangle of a strip is turned back to the strip's winding.
            if (p % 2 == 0)
                i0 = p, i1 = p + 1, i2 = p + 2;
            else
                i0 = p + 1, i1 = p, i2 = p + 2;
            break;
        default: i0 = 0, i1 = p + 1, i2 = p + 2; break;
        }
        // A triangle with a vertex behind the eye is left out whole; it is not cut at the eye
        // plane.
        if (!visible[size_t(i0)] || !visible[size_t(i1)] || !visible[size_t(i2)])
            continue;
        const raster::SScreenVertex tri[3] = {screen[size_t(i0)], screen[size_t(i1)], screen[size_t(i2)]};
        std::vector<raster::STriangle>& triangles = cmds.Triangles();
        // The growth of the list tells how many triangles the primitive gave, which need not be
        // one.
        const size_t before = triangles.size();
        raster::SetupTriangle(tri, state, stateIndex, m_impl->states.cull, m_impl->width, m_impl->height, triangles);
        // The two triangles of each quad of a strip are drawn together when each set up as one.
        if (type == EPrimitive::TriangleStrip && p % 2 == 1 && pairable && triangles.size() == before + 1)
            raster::PairTriangles(triangles[before - 1], triangles[before]);
        // Set only by an even primitive, so 0 pairs with 1 and 2 with 3, but 1 does not pair with
        // 2. The triangle before an odd one is then the other half of its quad.
        pairable = p % 2 == 0 && triangles.size() == before + 1;
    }
    cmds.CommitTriangles();
    draw.triangleCount = cmds.Triangles().size() - draw.triangleFirst;
    if (draw.vertexCount > 0)
        impl.drawVertices.insert(impl.drawVertices.end(), v, v + vertexCount);
    // Added for large draws too, or the draws after them would be compared with the wrong places
    // in the next frame.
    impl.draws.push_back(draw);
    return EResult::Ok;
}

EResult CDevice::ReadBackBuffer(std::vector<uint32_t>& pixels, int& width, int& height)
{
    // Brings the pending commands into the pixels first. When there were any, the next present
    // draws the whole frame.
    m_impl->Flush();
    pixels.assign(m_impl->backBuffer.get(), m_impl->backBuffer.get() + m_impl->backBuffer.size());
    width = m_impl->width;
    height = m_impl->height;
    return EResult::Ok;
}

// Keeps DrawFrame from comparing with the last frame and from using the held quads. Draws may
// still copy their triangles from the last frame.
void CDevice::RedrawWholeNextFrame() { m_impl->retained = false; }

// Pending commands are dropped undrawn, and drawing is ignored from here on until SimulateRestore
// and then Reset have been called.
void CDevice::SimulateLoss()
{
    if (m_impl->state == EDeviceState::Operational) {
        m_impl->commands.Reset();
        m_impl->ForgetDraws();
        m_impl->retained = false;
        m_impl->state = EDeviceState::Lost;
    }
}

void CDevice::SimulateRestore()
{
    if (m_impl->state == EDeviceState::Lost)
        m_impl->state = EDeviceState::NotReset;
}

void CDevice::SetRasterThreads(int count)
{
    // A count of 0 becomes 1 and 40 becomes 16.
    count = std::min(std::max(count, 1), 16);
    if (count == m_impl->workers->Size())
        return;
    // The old pool carries out what is pending before it is replaced. An unchanged count returns
    // earlier and so costs no flush.
    m_impl->Flush();
    m_impl->workers.reset(new raster::CWorkerPool(count));
}

int CDevice::GetRasterThreads() const { return m_impl->workers->Size(); }

// Flushes only when a waiting draw reads the texture. One stamped with batch 5 needs no flush
// after a present has raised the number to 6.
void CDevice::FlushIfUsing(const CTexture* texture)
{
    if (texture->m_usedInBatch == m_impl->batch)
        m_impl->Flush();
}

void CDevice::OnTextureCreated() { ++m_impl->liveTextures; }

void CDevice::OnTextureDestroyed(CTexture* texture)
{
    // Comes first, while the texels that pending commands point at can still be read.
    FlushIfUsing(texture);
    // All stages are searched, since one texture may be bound to several.
    for (CTexture*& t : m_impl->states.textures)
        if (t == texture)
            t = nullptr;
    --m_impl->liveTextures;
}

// Lines leave no draw record, so the places of the draws around them stay comparable.
EResult CDevice::DrawLinePixels(const std::vector<raster::SLinePixel>& pixels, uint32_t color)
{
    if (!m_impl->inScene)
        return Fail(EResult::InvalidCall, "line drawn outside a scene");
    if (m_impl->state == EDeviceState::Operational)
        m_impl->commands.AddLinePixels(pixels, color);
    return EResult::Ok;
}

}  // namespace gfx
}  // namespace platform
