/*
 * Holds the one current camera pointer and falls back to a shared identity camera whenever none is
 * stored.
 */
#include "vosk/gfx/camera.h"

#include "vosk/utils/math/mathutils.h"

namespace vosk {

namespace {

ICamera* current = nullptr;

}  // namespace

math::CVector2<int> ICamera::ScreenToWorld(const math::CVector2<int>& point)
{
    // Through the identity camera a coordinate of 10 becomes 9.5 with size 1, its centre is 10,
    // and 10.5 truncates to 10.
    const CTransformedRect out =
        TransformRect(CRect<float>(float(point.x) - 0.5f, float(point.y) - 0.5f, 1.0f, 1.0f), 0.0f);
    return math::CVector2<int>(math::TruncateToInt(out.x + out.w * 0.5f + 0.5f),
                               math::TruncateToInt(out.y + out.h * 0.5f + 0.5f));
}

CCameraNull* CCameraNull::GetInstance()
{
    // Never destroyed: sprites released by other objects' destructors at exit may still draw
    // through it.
    static CCameraNull* instance = new CCameraNull;
    return instance;
}

CTransformedRect CCameraNull::TransformRect(const CRect<float>& rect, float angle)
{
    CTransformedRect out;
    out.x = rect.x;
    out.y = rect.y;
    out.w = rect.w;
    out.h = rect.h;
    out.angle = angle;
    out.flag = 1;
    return out;
}

ICamera* GetCamera()
{
    // The fallback is filled in lazily, so SetCamera(nullptr) takes effect here on the next call.
    if (!current)
        current = CCameraNull::GetInstance();
    return current;
}

void SetCamera(ICamera* camera) { current = camera; }

}  // namespace vosk
