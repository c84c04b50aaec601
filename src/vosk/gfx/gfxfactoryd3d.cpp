/*
 * Passes buffer, load, preload and unload requests on to the Direct3D helper functions; only the
 * like-surface and the freeing are handled here.
 */
#include "vosk/gfx/gfxfactoryd3d.h"

#include "vosk/gfx/pixeld3d.h"
#include "vosk/gfx/texturemanager.h"

namespace vosk {

IPixel* CGfxFactoryD3D::NewBufferWithColor(int w, int h, const CPixelColor&) { return D3D_NewBuffer(w, h); }

IPixel* CGfxFactoryD3D::NewBuffer(int w, int h) { return D3D_NewBuffer(w, h); }

IPixel* CGfxFactoryD3D::LoadImage(const std::string& fileName, const CPixelColor& colorKey)
{
    return D3D_LoadImage(fileName, colorKey);
}

IPixel* CGfxFactoryD3D::NewBufferLike(IPixel*) { return new CPixelD3D; }

void CGfxFactoryD3D::PreloadImage(const std::string& fileName) { D3D_PreloadImage(fileName); }

void CGfxFactoryD3D::UnloadImage(const std::string& fileName) { D3D_UnloadImage(fileName); }

void CGfxFactoryD3D::FreeImage(IPixel* surface)
{
    // The null surface is one shared object that other holders still point to, so it must survive
    // being freed.
    if (surface && !surface->IsNull())
        delete surface;
}

}  // namespace vosk
