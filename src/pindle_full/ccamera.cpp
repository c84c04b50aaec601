/*
 * Keeps two separate mappings: a fixed scale and origin between physics units and internal pixels,
 * and a changeable zoom, pan and rotation from those pixels to the view. CCamera forwards view
 * changes to its transformer, the same object the engine holds through vosk::SetCamera, so a new
 * setting counts from the next TransformRect. The camera owns that object and has to withdraw it
 * from the engine before deleting it.
 */
#include "pindle_full/ccamera.h"

#include "vosk/utils/math/mathutils.h"

namespace pindle {

using vosk::math::TruncateToInt;

namespace {

// a + b held inside int (a far-off body must not overflow the pixel sum).
int AddHeld(int a, int b)
{
    // Summed in 64 bits because the int sum could overflow: 2147483647 + 584 comes back as
    // 2147483647.
    const long long sum = static_cast<long long>(a) + b;
    if (sum > 2147483647LL)
        return 2147483647;
    if (sum < -2147483648LL)
        return -2147483647 - 1;
    return static_cast<int>(sum);
}

}  // namespace

// Transformer ----------------------------------------------------------------------------

CCamera::CCameraTransformer::CCameraTransformer()
    : angle(0.0f), zoom(1.0f, 1.0f), pivot(512.0f, 384.0f), offset(512.0f, 384.0f)
{
    // Set directly, since SetAngle returns early for the angle 0 already stored and would leave
    // the matrix unset.
    rotation.SetRotation(0.0);
}

void CCamera::CCameraTransformer::SetAngle(float radians)
{
    if (radians == angle)
        return;
    angle = radians;
    rotation.SetRotation(static_cast<double>(radians));
}

vosk::CTransformedRect CCamera::CCameraTransformer::TransformRect(const vosk::CRect<float>& rect,
                                                                  float spriteAngle)
{
    // Zoom the rectangle's centre about the pivot, pan it, then turn it about the pivot.
    const Vec2f centre(rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f);
    // With zoom 2 and offset (522, 384), centre (612, 384) gives v = (200, 0), then (210, 0) after
    // the pan; at angle 0 it lands on (722, 384).
    Vec2f v((centre.x - pivot.x) * zoom.x, (centre.y - pivot.y) * zoom.y);
    v = v + offset - pivot;
    const Vec2f s(pivot.x + rotation.col1.x * v.x + rotation.col2.x * v.y,
                  pivot.y + rotation.col1.y * v.x + rotation.col2.y * v.y);

    vosk::CTransformedRect out;
    out.w = rect.w * zoom.x;
    out.h = rect.h * zoom.y;
    // The size is only zoomed; the corner is placed so that the centre stays on s, and the turn
    // travels in out.angle.
    out.x = s.x - out.w * 0.5f;
    out.y = s.y - out.h * 0.5f;
    out.angle = angle + spriteAngle;
    out.flag = 1;
    return out;
}

CCamera::Vec2f CCamera::CCameraTransformer::ScreenToWorldFloat(const Vec2i& point) const
{
    // Subtracting the offset undoes pan and pivot together: at zoom 2 and offset (522, 384), x =
    // 722 gives 200, then 100, then 612.
    Vec2f q(static_cast<float>(point.x) - offset.x, static_cast<float>(point.y) - offset.y);
    const vosk::math::CMat22<float> inverse = rotation.GetInverse();
    q = Vec2f(inverse.col1.x * q.x + inverse.col2.x * q.y, inverse.col1.y * q.x + inverse.col2.y * q.y);
    q = Vec2f(q.x / zoom.x, q.y / zoom.y);
    return pivot + q;
}

CCamera::Vec2i CCamera::CCameraTransformer::ScreenToWorld(const Vec2i& point)
{
    const Vec2f world = ScreenToWorldFloat(point);
    return Vec2i(TruncateToInt(world.x + 0.5f), TruncateToInt(world.y + 0.5f));
}

CCamera::Vec2f CCamera::CCameraTransformer::TransformPointNoRotation(const Vec2f& point) const
{
    // Here the offset is the point that lands on the pivot; in TransformRect the pivot lands on
    // the offset.
    return Vec2f((point.x - offset.x) * zoom.x + pivot.x, (point.y - offset.y) * zoom.y + pivot.y);
}

// Camera ---------------------------------------------------------------------------------

CCamera::CCamera() : origin(512.0f, 584.0f), scale(32.0f, 32.0f), transformer(new CCameraTransformer)
{
    vosk::SetCamera(transformer);
}

CCamera::~CCamera()
{
    // Another camera may have been installed since; that one must stay.
    if (vosk::GetCamera() == transformer)
        vosk::SetCamera(nullptr);
    delete transformer;
}

vosk::ICamera* CCamera::GetTransformer() { return transformer; }

void CCamera::SetAngle(float radians) { transformer->SetAngle(radians); }
float CCamera::GetAngle() const { return transformer->GetAngle(); }
void CCamera::SetZoom(float z) { transformer->SetZoom(z); }
float CCamera::GetZoom() const { return transformer->GetZoom(); }
void CCamera::SetOffset(const Vec2f& point) { transformer->SetOffset(point); }
CCamera::Vec2f CCamera::GetOffset() const { return transformer->GetOffset(); }

CCamera::Vec2f CCamera::ScreenToWorld(const Vec2i& point) const { return transformer->ScreenToWorldFloat(point); }

CCamera::Vec2f CCamera::TransformPointNoRotation(const Vec2f& point) const
{
    return transformer->TransformPointNoRotation(point);
}

CCamera::Vec2i CCamera::PhysicsToPixels(const b2Vec2& point) const
{
    // Truncating before adding matters left of the origin: x = -0.05 gives -1.6, then -1, so pixel
    // 511, where truncating the sum 510.4 would give 510.
    return Vec2i(AddHeld(TruncateToInt(scale.x * point.x), TruncateToInt(origin.x)),
                 AddHeld(TruncateToInt(scale.y * point.y), TruncateToInt(origin.y)));
}

CCamera::Vec2f CCamera::PhysicsToPixelsFloat(const b2Vec2& point) const
{
    return Vec2f(scale.x * point.x + origin.x, scale.y * point.y + origin.y);
}

b2Vec2 CCamera::PixelsToPhysics(const Vec2i& point) const
{
    return b2Vec2((static_cast<float>(point.x) - origin.x) / scale.x,
                  (static_cast<float>(point.y) - origin.y) / scale.y);
}

}  // namespace pindle
