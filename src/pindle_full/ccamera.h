#pragma once
// pindle::CCamera: the game's one view transform.
//
// It converts between physics units and pixels of the internal 1024 x 768 screen
// (pixel = scale * physics + origin per axis, origin (512, 584), scale (32, 32)), and owns the
// transformer through which the engine draws every sprite that uses the camera: zoom and
// rotation around the screen centre (512, 384), and a pan (offset, neutral at (512, 384)).
//
// Creating the camera installs its transformer as the engine's current camera
// (vosk::SetCamera); deleting it puts the identity camera back. The physics-to-pixel
// conversions never involve the view transform.
//
// ScreenToWorld inverts the rectangle transform when the angle is 0 or the offset is neutral;
// with both a rotation and a pan the two mappings are not inverse to each other (the pan is
// applied before the rotation on the way to the screen and before the un-rotation on the way
// back), and callers rely on both as they are.
// Main thread only.

#include "vosk/designpatterns/singleton.h"
#include "vosk/gfx/camera.h"
#include "vosk/physics/common/b2math.h"
#include "vosk/utils/math/mat22.h"
#include "vosk/utils/math/vector2.h"

namespace pindle {

class CCamera : public vosk::CSingleton<CCamera>
{
public:
    typedef vosk::math::CVector2<float> Vec2f;
    typedef vosk::math::CVector2<int> Vec2i;

    // The view transform: world rectangle to screen rectangle.
    class CCameraTransformer : public vosk::ICamera
    {
    public:
        CCameraTransformer();

        bool IsIdentity() override { return false; }
        vosk::CTransformedRect TransformRect(const vosk::CRect<float>& rect, float spriteAngle) override;
        // The float ScreenToWorld, each coordinate then (int)(v + 0.5) toward zero.
        Vec2i ScreenToWorld(const Vec2i& point) override;

        Vec2f ScreenToWorldFloat(const Vec2i& point) const;
        Vec2f TransformPointNoRotation(const Vec2f& point) const;

        // Recomputes the rotation only when the angle changes.
        void SetAngle(float radians);
        float GetAngle() const { return angle; }
        const vosk::math::CMat22<float>& GetRotation() const { return rotation; }
        void SetZoom(float z) { zoom = Vec2f(z, z); }
        float GetZoom() const { return zoom.x; }
        void SetOffset(const Vec2f& point) { offset = point; }
        const Vec2f& GetOffset() const { return offset; }
        const Vec2f& GetPivot() const { return pivot; }

    private:
        float angle;
        vosk::math::CMat22<float> rotation;  // columns (cos, sin) and (-sin, cos) of angle
        Vec2f zoom;
        Vec2f pivot;  // half the internal screen; never changes
        Vec2f offset;
    };

    ~CCamera() override;
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    vosk::ICamera* GetTransformer();

    void SetAngle(float radians);
    float GetAngle() const;
    void SetZoom(float z);
    float GetZoom() const;
    void SetOffset(const Vec2f& point);
    Vec2f GetOffset() const;

    Vec2f ScreenToWorld(const Vec2i& point) const;
    // ((p - offset) * zoom + pivot), ignoring the angle.
    Vec2f TransformPointNoRotation(const Vec2f& point) const;

    // Each product and the origin truncated toward zero separately, then added.
    Vec2i PhysicsToPixels(const b2Vec2& point) const;
    Vec2i PhysicsToPixels(const Vec2f& point) const { return PhysicsToPixels(b2Vec2(point.x, point.y)); }
    Vec2f PhysicsToPixelsFloat(const b2Vec2& point) const;
    Vec2f PhysicsToPixelsFloat(const Vec2f& point) const { return PhysicsToPixelsFloat(b2Vec2(point.x, point.y)); }
    b2Vec2 PixelsToPhysics(const Vec2i& point) const;

    const Vec2f& GetOrigin() const { return origin; }
    const Vec2f& GetScale() const { return scale; }

private:
    friend class vosk::CSingleton<CCamera>;
    CCamera();

    Vec2f origin;
    Vec2f scale;
    CCameraTransformer* transformer;  // owned
};

}  // namespace pindle
