#pragma once
// The raw layer of a painted drawing: the stamps the brush makes along a drawing's points,
// recorded once, then mixed straight into a new texture of the drawing sprite's size, locked
// through the software device. The drawing and editor benchmarks time the painting against
// it.

#include <cstdint>
#include <vector>

#include "platform/gfx/device.h"
#include "vosk/gfx/cbrush.h"
#include "vosk/gfx/sprite.h"
#include "vosk/utils/math/vector2.h"

namespace bench {

// The seed RecordStamps replays the brush's choices with.
constexpr int kStampSeed = 2024;

// Both generators the brush draws from (the first vosk::Random reseeds from the clock).
void SeedBrush(int seed);

struct SStamp
{
    int x, y;     // in the texture
    int image;    // index of the brush image
};

struct SReference
{
    std::vector<SStamp> stamps;
    std::vector<const vosk::CAlphaGrid*> grids;  // of the brush's images, held below
    std::vector<vosk::CBrushImageRef> images;     // the brush's, alive while the reference is
    vosk::CPixelColor color;
    int width = 0, height = 0;
};

// The stamps DrawBrushLine makes along the points after SeedBrush(kStampSeed): the positions
// come from the float generator (the same in the stamp-position list), the images from rand():
// one choice after every stamp and one more after each segment's first. The texture is the
// sprite's size, the stamps placed relative to the sprite's position.
SReference RecordStamps(const std::vector<vosk::math::CVector2<float>>& points, const vosk::CBrush& brush,
                        const vosk::CSprite& sprite);

// The raw painting: a new texture of the reference's size, cleared, the stamps mixed in under
// one lock, the texture released. Answers the texels when asked.
void StampRaw(platform::gfx::CDevice* device, const SReference& reference, std::vector<uint32_t>* texels);
// The same for the strokes of one picture (a collection of strokes, each with its own brush
// and colour): one texture of the first stroke's size, every stroke's stamps mixed in, in order.
void StampRaw(platform::gfx::CDevice* device, const std::vector<SReference>& strokes, std::vector<uint32_t>* texels);

}  // namespace bench
