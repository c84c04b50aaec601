#pragma once
// The camera: the transform from world to screen coordinates through which surfaces,
// sprites and the debug polylines are drawn, and through which widgets map mouse points
// back. The engine has one current camera; until the game stores its own, the identity
// camera (vosk::CCameraNull) serves. Main thread only.

#include <cstdint>

#include "vosk/utils/math/rect.h"
#include "vosk/utils/math/vector2.h"

namespace vosk {

// A rectangle in screen coordinates.
struct CTransformedRect
{
    float x = 0, y = 0, w = 0, h = 0;
    float angle = 0;
    int32_t flag = 0;  // 1 from every camera of the system
};

class ICamera
{
public:
    virtual ~ICamera() = default;
    virtual bool IsIdentity() = 0;
    virtual CTransformedRect TransformRect(const CRect<float>& rect, float angle) = 0;
    // The default maps the pixel (x - 0.5, y - 0.5, 1, 1) and takes its centre, each
    // coordinate truncated toward zero: the identity keeps non-negative points, and moves a
    // negative coordinate c to c + 1.
    virtual math::CVector2<int> ScreenToWorld(const math::CVector2<int>& point);
};

// The identity camera.
class CCameraNull : public ICamera
{
public:
    // One instance for the whole run, made on the first call.
    static CCameraNull* GetInstance();

    bool IsIdentity() override { return true; }
    CTransformedRect TransformRect(const CRect<float>& rect, float angle) override;

private:
    CCameraNull() = default;
};

// The current camera; the identity camera when none was stored. Never null.
ICamera* GetCamera();
// Stores the current camera (the game's camera stores its transformer); null puts the
// identity camera back. Not owned.
void SetCamera(ICamera* camera);

}  // namespace vosk
