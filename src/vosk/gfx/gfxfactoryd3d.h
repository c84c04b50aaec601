#pragma once
// vosk::CGfxFactoryD3D: the surface factory of the Direct3D back end, installed by the
// graphics task. Buffers are texture surfaces on fresh textures (the colour is not used),
// images come from the texture manager (the colour key is not used), and a surface "like"
// another is an empty texture surface. Main thread only.

#include "vosk/gfx/pixel.h"

namespace vosk {

class CGfxFactoryD3D : public CGfxFactory
{
public:
    IPixel* NewBufferWithColor(int w, int h, const CPixelColor& color) override;
    IPixel* NewBuffer(int w, int h) override;
    IPixel* LoadImage(const std::string& fileName, const CPixelColor& colorKey) override;
    IPixel* NewBufferLike(IPixel* like) override;
    void PreloadImage(const std::string& fileName) override;
    void UnloadImage(const std::string& fileName) override;
    // Deletes the surface unless it is none or the null surface.
    void FreeImage(IPixel* surface) override;
};

}  // namespace vosk
