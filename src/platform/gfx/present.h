#pragma once
// Shows a 32-bit back buffer on the SDL 1.2 video surface: copied when the sizes match,
// scaled with bilinear filtering when they differ, converted to the surface's pixel
// format. Nothing happens when no video surface exists.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gfx_types.h"

namespace platform {
namespace gfx {
namespace present {

// False when there is no video surface, and when it cannot be locked (then with the reason
// in `error`, else left empty). `changed`, when given, holds every pixel that may differ from
// those of the last call (that returned true) in rectangles that do not overlap; none: no
// pixel changed. Only those rectangles are compared and sent.
bool ToVideoSurface(const uint32_t* pixels, int width, int height, int pitch, std::string& error,
                    const std::vector<SRect>* changed = nullptr);
bool VideoSurfaceSize(int& width, int& height);

}  // namespace present
}  // namespace gfx
}  // namespace platform
