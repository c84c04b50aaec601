#pragma once
// The device's results as the Direct3D 9 result numbers (32-bit, negative for failures),
// for the engine's log lines and comparisons that speak in those numbers. The one place
// where the two meet.

#include <cstdint>

#include "platform/gfx/gfx_types.h"

namespace platform {
namespace gfx {

constexpr int32_t kD3DOk = 0;
constexpr int32_t kD3DErrInvalidCall = int32_t(0x8876086Cu);
constexpr int32_t kD3DErrDeviceLost = int32_t(0x88760868u);
constexpr int32_t kD3DErrDeviceNotReset = int32_t(0x88760869u);
constexpr int32_t kD3DErrNotAvailable = int32_t(0x8876086Au);
constexpr int32_t kD3DErrOutOfMemory = int32_t(0x8007000Eu);
constexpr int32_t kD3DXErrInvalidData = int32_t(0x88760B59u);

// Sizes beyond the device's limits answer the invalid-call number, as Direct3D does.
int32_t ToD3DResult(EResult r);

}  // namespace gfx
}  // namespace platform
