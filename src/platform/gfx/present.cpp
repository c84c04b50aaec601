#include "platform/gfx/present.h"

#include <SDL/SDL.h>

#include <cstring>
#include <vector>

#include "platform/gfx/raster/pixel_math.h"
#include "vosk/tasks/log.h"

namespace platform {
namespace gfx {
namespace present {

namespace {

uint32_t Convert(const SDL_PixelFormat* f, uint32_t argb)
{
    const uint32_t r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
    if (f->BytesPerPixel == 1)
        return SDL_MapRGB(const_cast<SDL_PixelFormat*>(f), Uint8(r), Uint8(g), Uint8(b));
    return ((r >> f->Rloss) << f->Rshift) | ((g >> f->Gloss) << f->Gshift) | ((b >> f->Bloss) << f->Bshift) |
           f->Amask;
}

void WriteRow(SDL_Surface* s, int y, const uint32_t* row)
{
    const SDL_PixelFormat* f = s->format;
    Uint8* out = static_cast<Uint8*>(s->pixels) + size_t(y) * s->pitch;
    if (f->BytesPerPixel == 4 && f->Rmask == 0xff0000u && f->Gmask == 0xff00u && f->Bmask == 0xffu) {
        std::memcpy(out, row, size_t(s->w) * 4);
        return;
    }
    for (int x = 0; x < s->w; ++x) {
        const uint32_t p = Convert(f, row[x]);
        switch (f->BytesPerPixel) {
        case 1: out[x] = Uint8(p); break;
        case 2: reinterpret_cast<Uint16*>(out)[x] = Uint16(p); break;
        case 3:
            for (int k = 0; k < 3; ++k) {
                const int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8 * k : 16 - 8 * k;
                out[3 * x + k] = Uint8(p >> shift);
            }
            break;
        default: reinterpret_cast<Uint32*>(out)[x] = p; break;
        }
    }
}

}  // namespace

bool VideoSurfaceSize(int& width, int& height)
{
    SDL_Surface* s = SDL_GetVideoSurface();
    if (!s)
        return false;
    width = s->w;
    height = s->h;
    return true;
}

bool ToVideoSurface(const uint32_t* pixels, int width, int height, int pitch)
{
    SDL_Surface* s = SDL_GetVideoSurface();
    if (!s || s->w <= 0 || s->h <= 0)
        return false;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) < 0) {
        vosk::CLog::GetSingleton()->Warning() << "Graphics device: cannot lock the video surface: " << SDL_GetError()
                                              << std::endl;
        return false;
    }
    if (s->w == width && s->h == height) {
        for (int y = 0; y < height; ++y)
            WriteRow(s, y, pixels + size_t(y) * size_t(pitch));
    } else {
        // Pixel centres of the surface mapped onto the back buffer, bilinear taps.
        raster::STextureView view{pixels, width, height, pitch};
        std::vector<int64_t> tx(size_t(s->w));
        for (int x = 0; x < s->w; ++x)
            tx[size_t(x)] = (int64_t(2 * x + 1) * width * 65536) / (2 * int64_t(s->w)) - 32768;
        std::vector<uint32_t> row(size_t(s->w));
        for (int y = 0; y < s->h; ++y) {
            const int64_t ty = (int64_t(2 * y + 1) * height * 65536) / (2 * int64_t(s->h)) - 32768;
            for (int x = 0; x < s->w; ++x)
                row[size_t(x)] = raster::SampleLinear(view, EAddress::Clamp, EAddress::Clamp, tx[size_t(x)], ty);
            WriteRow(s, y, row.data());
        }
    }
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    if (s->flags & SDL_DOUBLEBUF)
        SDL_Flip(s);
    else
        SDL_UpdateRect(s, 0, 0, 0, 0);
    return true;
}

}  // namespace present
}  // namespace gfx
}  // namespace platform
