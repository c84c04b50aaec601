/*
 * Maps the device's own results to 32-bit Direct3D numbers through one switch with no default
 * branch.
 */
#include "platform/gfx/d3d_result.h"

namespace platform {
namespace gfx {

int32_t ToD3DResult(EResult r)
{
    switch (r) {
    case EResult::Ok: return kD3DOk;
    case EResult::InvalidCall: return kD3DErrInvalidCall;
    case EResult::DeviceLost: return kD3DErrDeviceLost;
    case EResult::DeviceNotReset: return kD3DErrDeviceNotReset;
    case EResult::OutOfMemory: return kD3DErrOutOfMemory;
    case EResult::NotAvailable: return kD3DErrNotAvailable;
    case EResult::InvalidData: return kD3DXErrInvalidData;
    case EResult::TooLarge: return kD3DErrInvalidCall;
    }
    // Reached only by a value that is no listed enumerator, which so still reads as a failure.
    return kD3DErrInvalidCall;
}

}  // namespace gfx
}  // namespace platform
