#include "pindle_full/cnumericfilter.h"

#include <cmath>

#include "vosk/utils/math/mathutils.h"

namespace pindle {

namespace {

float Limit(float value, bool clamp) { return clamp ? vosk::math::Clamp<float>(value, 0.0f, 1.0f) : value; }

}  // namespace

float CFilterWaitTill::GetValue(float t, bool clamp)
{
    if (t < threshold)
        return 0.0f;
    // A threshold of 1 or more leaves no span to rise over: a step to 1.
    const float span = 1.0f - threshold;
    if (!(span > 0.0f))
        return 1.0f;
    return Limit((t - threshold) / span, clamp);
}

float CFilterSinSmooth::GetValue(float t, bool clamp)
{
    // The single-precision constant just below pi.
    const float value = std::sin((t - 0.5f) * 3.1415925f) * 0.5f + 0.5f;
    return Limit(value, clamp);
}

float CFilterUpNDown::GetValue(float t, bool clamp)
{
    const float u = 2.0f * t - 1.0f;
    return Limit(1.0f - u * u, clamp);
}

INumericFilter* GetNumericFilter(int type)
{
    // Made on first use and never deleted: animations may still hold them at exit.
    static INumericFilter* sinSmooth = nullptr;
    static INumericFilter* upNDown = nullptr;
    switch (type) {
    case 1:
        if (!sinSmooth)
            sinSmooth = new CFilterSinSmooth;
        return sinSmooth;
    case 2:
        if (!upNDown)
            upNDown = new CFilterUpNDown;
        return upNDown;
    default:
        return nullptr;
    }
}

}  // namespace pindle
