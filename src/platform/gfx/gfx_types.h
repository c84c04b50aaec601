#pragma once
// Value types of the software graphics device: result codes, pixel formats, rectangles,
// vertices and the enumerations of its render, sampler and texture-stage states.
// Depends on nothing; no enumerator is named like the X11 headers' macros (None, Always). Colours are 32-bit words in A8R8G8B8 layout (alpha in bits 24-31,
// red 16-23, green 8-15, blue 0-7).

#include <cstdint>

namespace platform {
namespace gfx {

enum class EResult : int32_t
{
    Ok = 0,
    InvalidCall,     // bad argument, or a call out of order (lock twice, end without begin)
    DeviceLost,      // the device is lost and cannot be reset yet
    DeviceNotReset,  // the device is lost and waits for Reset
    OutOfMemory,
    NotAvailable,    // the resource or file does not exist
    InvalidData,     // a file that cannot be decoded, or of an unsupported kind
    TooLarge,        // a size beyond the device's limits
};

// Short name of a result, for log lines.
const char* ResultName(EResult r);
inline bool Succeeded(EResult r) { return r == EResult::Ok; }

enum class EFormat : int32_t
{
    Unknown = 0,
    A8R8G8B8,  // 32 bits with alpha
    X8R8G8B8,  // 32 bits, alpha byte unused (read as opaque)
    R8G8B8,    // 24 bits (image files only)
    L8,        // 8-bit grey (image files only)
    A8L8,      // grey with alpha (image files only)
    P8,        // palette (image files only)
};

enum class EFileType : int32_t
{
    Unknown = 0,
    Png,
    Jpeg,
    Other,  // something the image decoder reads that is neither PNG nor JPEG
};

// Largest texture or image side the device accepts.
constexpr int kMaxTextureSide = 8192;

// Rectangle with exclusive right and bottom edges.
struct SRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct SPointF
{
    float x = 0, y = 0;
};

struct SLockedRect
{
    int pitch = 0;          // bytes from one row to the next
    void* bits = nullptr;   // the first texel of the locked rectangle
};

struct SViewport
{
    int x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

struct SDisplayMode
{
    int width = 0, height = 0, refreshRate = 0;
    EFormat format = EFormat::Unknown;
};

struct SPresentParams
{
    int backBufferWidth = 0, backBufferHeight = 0;  // 0 takes the video surface's size
    EFormat backBufferFormat = EFormat::X8R8G8B8;   // X8R8G8B8, A8R8G8B8 or Unknown
    int backBufferCount = 1;
    bool windowed = true;
    bool waitForRetrace = true;  // accepted; a software device presents at once
};

struct SImageInfo
{
    int width = 0, height = 0, depth = 1, mipLevels = 1;
    EFormat format = EFormat::Unknown;  // the file's own pixel format
    EFileType fileType = EFileType::Unknown;
};

// Position (x, y, z) before the transforms, ARGB diffuse colour, one texture coordinate pair.
struct SVertex
{
    float x = 0, y = 0, z = 0;
    uint32_t diffuse = 0xffffffffu;
    float u = 0, v = 0;
};

enum class EPrimitive : int32_t
{
    TriangleList,
    TriangleStrip,
    TriangleFan,
};

enum class ETransform : int32_t
{
    World,
    View,
    Projection,
};

// Row-vector convention: a point p becomes p * M.
struct SMatrix
{
    float m[4][4] = {};
    static SMatrix Identity()
    {
        SMatrix r;
        r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0f;
        return r;
    }
    bool IsIdentity() const
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (m[i][j] != (i == j ? 1.0f : 0.0f))
                    return false;
        return true;
    }
};

// On/off render states.
enum class ERenderFlag : int32_t
{
    AlphaBlend,  // off by default
    Dither,      // off by default; kept, no effect on 32-bit targets
    DepthTest,   // off by default; there is no depth buffer, kept only
    Lighting,    // on by default; kept only: vertices always carry their own colour
};

enum class EBlend : int32_t
{
    Zero,
    One,
    SrcAlpha,
    InvSrcAlpha,
};

// Which winding is culled; the default culls counter-clockwise triangles (as seen on screen).
enum class ECull : int32_t
{
    Off,
    Clockwise,
    CounterClockwise,
};

enum class EFilter : int32_t
{
    Off,
    Point,
    Linear,
};

enum class EAddress : int32_t
{
    Wrap,
    Clamp,
};

// Texture-stage operations. Argument 1 is the texture, argument 2 the vertex colour.
enum class EStageOp : int32_t
{
    SelectArg1,
    SelectArg2,
    Modulate,
};

enum ELockFlags : uint32_t
{
    kLockNone = 0,
    kLockReadOnly = 1,
    kLockDiscard = 2,
};

constexpr int kSamplerCount = 4;

}  // namespace gfx
}  // namespace platform
