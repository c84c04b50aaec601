#pragma once
// Shows a 32-bit back buffer on the SDL 1.2 video surface: copied when the sizes match,
// scaled with bilinear filtering when they differ, converted to the surface's pixel
// format. Nothing happens when no video surface exists.

#include <cstdint>

namespace platform {
namespace gfx {
namespace present {

// False when there is no video surface.
bool ToVideoSurface(const uint32_t* pixels, int width, int height, int pitch);
bool VideoSurfaceSize(int& width, int& height);

}  // namespace present
}  // namespace gfx
}  // namespace platform
