/*
 * Records where a brush would stamp along a line of points, and with which image, then mixes that
 * recording into a bare texture. RecordStamps walks the segments for positions, then replays the
 * image choices, both from kStampSeed. StampRaw passes its references to StampStrokes, which takes
 * places and images from the recording and chooses nothing itself.
 */
#include "support/raw_stamping.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gfx/texture.h"
#include "vosk/utils/math/mathutils.h"
#include "vosk/utils/random/random.h"

namespace bench {

typedef vosk::math::CVector2<float> Vec2f;
typedef vosk::math::CVector2<int> Vec2i;

void SeedBrush(int seed)
{
    (void)vosk::Random(0, 1);
    // Set after the draw above, whose reseeding from the clock would otherwise come later and
    // replace this seed.
    vosk::SetRandomSeed(seed);
    std::srand(static_cast<unsigned int>(seed));
}

SReference RecordStamps(const std::vector<Vec2f>& points, const vosk::CBrush& brush, const vosk::CSprite& sprite)
{
    SReference reference;
    vosk::CBrush stepper(brush);
    stepper.ResetStroke();
    SeedBrush(kStampSeed);
    std::vector<Vec2f> positions;
    std::vector<std::size_t> perSegment;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::size_t before = positions.size();
        vosk::GetBrushLinePoints(Vec2i(vosk::math::TruncateToInt(points[i - 1].x), vosk::math::TruncateToInt(points[i - 1].y)),
                                 Vec2i(vosk::math::TruncateToInt(points[i].x), vosk::math::TruncateToInt(points[i].y)),
                                 &stepper, positions);
        perSegment.push_back(positions.size() - before);
    }
    std::srand(static_cast<unsigned int>(kStampSeed));
    const int images = int(brush.GetImages().size());
    int current = 0;
    std::size_t next = 0;
    for (std::size_t count : perSegment)
        for (std::size_t k = 0; k < count; ++k, ++next) {
            const Vec2f& p = positions[next];
            // Adding 0.5 before truncating rounds to the nearest pixel: 10.6 becomes 11, and with
            // the sprite at 4 the stamp lies at 7.
            reference.stamps.push_back({vosk::math::TruncateToInt(p.x + 0.5f) - sprite.GetX(),
                                        vosk::math::TruncateToInt(p.y + 0.5f) - sprite.GetY(), current});
            // The very first stamp takes image 0, a later one the last choice drawn. With segments
            // of 2 and 1 stamps, the second stamp uses draw 2 and the third uses draw 3.
            current = std::rand() % images;
            if (k == 0)
                current = std::rand() % images;
        }
    reference.images = brush.GetImages();
    for (const auto& image : reference.images)
        reference.grids.push_back(image->GetBaseGrid());
    reference.color = brush.GetColor();
    reference.width = sprite.GetCurrentImage()->GetWholeWidth();
    reference.height = sprite.GetCurrentImage()->GetWholeHeight();
    return reference;
}

namespace {

void StampStrokes(platform::gfx::CDevice* device, const SReference* strokes, std::size_t count,
                  std::vector<uint32_t>* texels)
{
    // Tested before strokes[0] is read; with no strokes, texels stays as it was.
    if (count == 0)
        return;
    const int width = strokes[0].width, height = strokes[0].height;
    platform::gfx::CTexture* texture = nullptr;
    if (device->CreateTexture(width, height, 1, &texture) != platform::gfx::EResult::Ok)
        return;
    platform::gfx::SLockedRect locked;
    if (texture->LockRect(0, locked, nullptr, platform::gfx::kLockNone) == platform::gfx::EResult::Ok) {
        vosk::CPixelBuffer buffer(0, 0);
        buffer.data = static_cast<uint32_t*>(locked.bits);
        buffer.width = width;
        buffer.height = height;
        // The lock's pitch is in bytes, the buffer's in 4-byte texels: 1024 becomes 256. It may
        // exceed the width, hence the work row by row.
        buffer.pitch = locked.pitch / 4;
        for (int y = 0; y < height; ++y)
            std::fill(&buffer.Pixel(0, y), &buffer.Pixel(0, y) + width, 0u);
        for (std::size_t i = 0; i < count; ++i) {
            const SReference& r = strokes[i];
            for (const SStamp& s : r.stamps)
                vosk::StampAlphaGrid(buffer, width, height, *r.grids[size_t(s.image)], s.x, s.y, r.color,
                                     *vosk::CPindleMixer::GetInstance(), r.color.a);
        }
        // Appended while the lock still holds: a 4 x 3 texture adds 12 texels, without row
        // padding.
        if (texels)
            for (int y = 0; y < height; ++y)
                texels->insert(texels->end(), &buffer.Pixel(0, y), &buffer.Pixel(0, y) + width);
        // The memory belongs to the texture, so the buffer lets go of it before the unlock.
        buffer.data = nullptr;
        texture->UnlockRect(0);
    }
    texture->Release();
}

}  // namespace

void StampRaw(platform::gfx::CDevice* device, const SReference& reference, std::vector<uint32_t>* texels)
{
    StampStrokes(device, &reference, 1, texels);
}

void StampRaw(platform::gfx::CDevice* device, const std::vector<SReference>& strokes, std::vector<uint32_t>* texels)
{
    StampStrokes(device, strokes.data(), strokes.size(), texels);
}

}  // namespace bench
