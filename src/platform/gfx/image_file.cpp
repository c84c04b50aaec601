#include "platform/gfx/image_file.h"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/file_system.h"
#include "platform/gfx/device.h"
#include "platform/gfx/gfx_error.h"
#include "platform/gfx/texture.h"

namespace platform {
namespace gfx {

namespace {

struct SFileCloser
{
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, SFileCloser>;

uint32_t BigEndian32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

EResult PngHeader(FILE* f, SImageInfo& out)
{
    unsigned char h[26];
    if (std::fread(h, 1, sizeof h, f) != sizeof h || std::memcmp(h + 12, "IHDR", 4) != 0)
        return EResult::InvalidData;
    const uint32_t w = BigEndian32(h + 16), ht = BigEndian32(h + 20);
    out.width = w > 0x7fffffffu ? -1 : int(w);
    out.height = ht > 0x7fffffffu ? -1 : int(ht);
    switch (h[25]) {
    case 0: out.format = EFormat::L8; break;
    case 3: out.format = EFormat::P8; break;
    case 4: out.format = EFormat::A8L8; break;
    case 6: out.format = EFormat::A8R8G8B8; break;
    default: out.format = EFormat::X8R8G8B8; break;
    }
    out.fileType = EFileType::Png;
    return EResult::Ok;
}

// Walks the marker segments up to the first start-of-frame.
EResult JpegHeader(FILE* f, SImageInfo& out)
{
    for (;;) {
        int c = std::fgetc(f);
        if (c != 0xff)
            return EResult::InvalidData;
        while (c == 0xff)
            c = std::fgetc(f);
        if (c == EOF || c == 0xd9 || c == 0xda)
            return EResult::InvalidData;  // end of image or scan data before any frame header
        if (c == 0x01 || (c >= 0xd0 && c <= 0xd7))
            continue;  // markers without a length
        unsigned char len[2];
        if (std::fread(len, 1, 2, f) != 2)
            return EResult::InvalidData;
        const int length = (len[0] << 8) | len[1];
        if (length < 2)
            return EResult::InvalidData;
        const bool frame = c >= 0xc0 && c <= 0xcf && c != 0xc4 && c != 0xc8 && c != 0xcc;
        if (frame) {
            unsigned char sof[6];
            if (length < 8 || std::fread(sof, 1, 6, f) != 6)
                return EResult::InvalidData;
            out.height = (sof[1] << 8) | sof[2];
            out.width = (sof[3] << 8) | sof[4];
            out.format = sof[5] == 1 ? EFormat::L8 : EFormat::X8R8G8B8;
            out.fileType = EFileType::Jpeg;
            return EResult::Ok;
        }
        if (std::fseek(f, length - 2, SEEK_CUR) != 0)
            return EResult::InvalidData;
    }
}

const char* TypeName(EFileType t) { return t == EFileType::Png ? "PNG" : "JPG"; }

uint32_t Raw(const Uint8* p, int bytes)
{
    switch (bytes) {
    case 1: return *p;
    case 2: return *reinterpret_cast<const Uint16*>(p);
    case 3:
        return SDL_BYTEORDER == SDL_LIL_ENDIAN ? (Uint32(p[0]) | (Uint32(p[1]) << 8) | (Uint32(p[2]) << 16))
                                               : ((Uint32(p[0]) << 16) | (Uint32(p[1]) << 8) | Uint32(p[2]));
    default: return *reinterpret_cast<const Uint32*>(p);
    }
}

// True-colour formats with whole 8-bit channels (what the decoders give for PNG and JPEG)
// convert by masks and shifts alone.
bool Plain8BitChannels(const SDL_Surface* s)
{
    const SDL_PixelFormat* f = s->format;
    return !f->palette && f->BytesPerPixel >= 3 && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0 &&
           (f->Amask == 0 || f->Aloss == 0) && !(s->flags & SDL_SRCCOLORKEY);
}

void ConvertRow(const SDL_Surface* s, int y, uint32_t* out)
{
    const SDL_PixelFormat* f = s->format;
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + size_t(y) * s->pitch;
    const int bytes = f->BytesPerPixel;
    for (int x = 0; x < s->w; ++x) {
        const uint32_t v = Raw(row + size_t(x) * size_t(bytes), bytes);
        const uint32_t a = f->Amask ? (v & f->Amask) >> f->Ashift : 255u;
        out[x] = (a << 24) | (((v & f->Rmask) >> f->Rshift) << 16) | (((v & f->Gmask) >> f->Gshift) << 8) |
                 ((v & f->Bmask) >> f->Bshift);
    }
}

// Reads one pixel of any SDL surface format as A8R8G8B8.
uint32_t ReadPixel(const SDL_Surface* s, int x, int y)
{
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + size_t(y) * s->pitch + size_t(x) * s->format->BytesPerPixel;
    const Uint32 v = Raw(p, s->format->BytesPerPixel);
    Uint8 r, g, b, a;
    SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
    if ((s->flags & SDL_SRCCOLORKEY) && v == s->format->colorkey)
        a = 0;
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

}  // namespace

EResult GetImageInfoFromFile(const std::string& path, SImageInfo& out)
{
    out = SImageInfo();
    std::FILE* opened = nullptr;
    if (OpenRegularFile(path, opened) != EOpenResult::kOpened)
        return Fail(EResult::NotAvailable, "cannot open image file " + path);
    FilePtr f(opened);
    unsigned char magic[8];
    if (std::fread(magic, 1, sizeof magic, f.get()) != sizeof magic)
        return Fail(EResult::InvalidData, "image file too short: " + path);
    EResult r = EResult::InvalidData;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (std::memcmp(magic, kPng, 8) == 0) {
        std::fseek(f.get(), 0, SEEK_SET);
        r = PngHeader(f.get(), out);
    } else if (magic[0] == 0xff && magic[1] == 0xd8) {
        std::fseek(f.get(), 2, SEEK_SET);
        r = JpegHeader(f.get(), out);
    } else {
        return Fail(EResult::InvalidData, "not a PNG or JPEG file: " + path);
    }
    if (r != EResult::Ok)
        return Fail(r, "damaged image header: " + path);
    if (out.width < 1 || out.height < 1 || out.width > kMaxTextureSide || out.height > kMaxTextureSide) {
        const std::string size = std::to_string(out.width) + " x " + std::to_string(out.height);
        out = SImageInfo();
        return Fail(EResult::TooLarge, "image size " + size + " refused: " + path);
    }
    return EResult::Ok;
}

namespace {

// Decodes the file; once its size is known and checked, `ready(width, height)` gives where
// the rows go (row y at `first + y * pitch` texels; null: stop, its error already logged).
template <class Ready>
EResult DecodeImageFile(const std::string& path, SImageInfo& info, Ready ready)
{
    const EResult r = GetImageInfoFromFile(path, info);
    if (r != EResult::Ok)
        return r;
    // Opened the same way as for the header, so no FIFO swapped in since can block the read.
    std::FILE* file = nullptr;
    if (OpenRegularFile(path, file) != EOpenResult::kOpened)
        return Fail(EResult::NotAvailable, "cannot open image file " + path);
    SDL_RWops* rw = SDL_RWFromFP(file, 1);
    if (!rw) {
        std::fclose(file);
        return Fail(EResult::NotAvailable, "cannot open image file " + path);
    }
    SDL_Surface* s = IMG_LoadTyped_RW(rw, 1, const_cast<char*>(TypeName(info.fileType)));
    if (!s)
        return Fail(EResult::InvalidData, "cannot decode " + path + ": " + IMG_GetError());
    EResult result = EResult::Ok;
    if (s->w != info.width || s->h != info.height) {
        result = Fail(EResult::InvalidData, "decoded size differs from the header: " + path);
    } else if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) < 0) {
        result = Fail(EResult::InvalidData, "cannot read decoded pixels of " + path);
    } else {
        size_t pitch = 0;
        uint32_t* first = ready(s->w, s->h, pitch, result);
        const bool plain = Plain8BitChannels(s);
        for (int y = 0; first && y < s->h; ++y) {
            uint32_t* row = first + size_t(y) * pitch;
            if (plain)
                ConvertRow(s, y, row);
            else
                for (int x = 0; x < s->w; ++x)
                    row[x] = ReadPixel(s, x, y);
        }
        if (SDL_MUSTLOCK(s))
            SDL_UnlockSurface(s);
    }
    SDL_FreeSurface(s);
    return result;
}

}  // namespace

EResult LoadImageFile(const std::string& path, std::vector<uint32_t>& pixels, SImageInfo& info)
{
    pixels.clear();
    return DecodeImageFile(path, info, [&pixels](int width, int height, size_t& pitch, EResult&) {
        pixels.resize(size_t(width) * size_t(height));
        pitch = size_t(width);
        return pixels.data();
    });
}

EResult CreateTextureFromFile(CDevice* device, const std::string& path, SImageInfo* info, CTexture** out)
{
    if (!device || !out)
        return Fail(EResult::InvalidCall, "CreateTextureFromFile needs a device and a result pointer");
    *out = nullptr;
    SImageInfo local;
    CTexture* tex = nullptr;
    // The decoded rows go straight into the new texture's texels.
    EResult r = DecodeImageFile(path, local, [&](int width, int height, size_t& pitch, EResult& failure) -> uint32_t* {
        // Every row is written below before the texture is handed out: no clearing first.
        failure = device->CreateTextureToFill(width, height, &tex);
        if (failure != EResult::Ok)
            return nullptr;
        SLockedRect lr;
        failure = tex->LockRect(0, lr, nullptr, kLockDiscard);
        if (failure != EResult::Ok) {
            tex->Release();
            tex = nullptr;
            return nullptr;
        }
        pitch = size_t(lr.pitch) / 4;
        return static_cast<uint32_t*>(lr.bits);
    });
    if (info)
        *info = local;
    if (tex)
        tex->UnlockRect(0);
    if (r != EResult::Ok) {
        if (tex)
            tex->Release();
        return r;
    }
    *out = tex;
    return EResult::Ok;
}

}  // namespace gfx
}  // namespace platform
