#pragma once
// Image files for textures: PNG and JPEG. The size and pixel format come from the file's
// header, so absurd sizes are refused before anything is decoded; libpng and libjpeg decode
// straight into the destination's rows, the file opened once. Pixels arrive as A8R8G8B8
// words, alpha 255 where the image has none (colour-keyed palette entries become transparent).
// Refuses: missing files, other formats, sides above kMaxTextureSide, truncated or corrupt
// data (InvalidData); the reason is the last error text.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gfx_types.h"

namespace platform {
namespace gfx {

class CDevice;
class CTexture;

EResult GetImageInfoFromFile(const std::string& path, SImageInfo& out);

// Decodes the whole image into rows of width A8R8G8B8 words.
EResult LoadImageFile(const std::string& path, std::vector<uint32_t>& pixels, SImageInfo& info);

// A texture of the image's own size holding its pixels; info receives the file's
// information when not null.
EResult CreateTextureFromFile(CDevice* device, const std::string& path, SImageInfo* info, CTexture** out);

}  // namespace gfx
}  // namespace platform
