#include "platform/gfx/image_file.h"

#include <SDL/SDL_endian.h>
#include <png.h>

// libjpeg's header needs FILE and size_t first.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

#include <cstring>
#include <functional>
#include <memory>

#include "platform/file_system.h"
#include "platform/gfx/device.h"
#include "platform/gfx/gfx_error.h"
#include "platform/gfx/texture.h"
#include "platform/png/png_io.h"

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

}  // namespace

namespace {

// The header of the open file, read from its start; a refusal's reason is logged.
EResult ReadImageInfo(std::FILE* f, const std::string& path, SImageInfo& out)
{
    out = SImageInfo();
    unsigned char magic[8];
    if (std::fread(magic, 1, sizeof magic, f) != sizeof magic)
        return Fail(EResult::InvalidData, "image file too short: " + path);
    EResult r = EResult::InvalidData;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (std::memcmp(magic, kPng, 8) == 0) {
        std::fseek(f, 0, SEEK_SET);
        r = PngHeader(f, out);
    } else if (magic[0] == 0xff && magic[1] == 0xd8) {
        std::fseek(f, 2, SEEK_SET);
        r = JpegHeader(f, out);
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

}  // namespace

EResult GetImageInfoFromFile(const std::string& path, SImageInfo& out)
{
    out = SImageInfo();
    std::FILE* opened = nullptr;
    if (OpenRegularFile(path, opened) != EOpenResult::kOpened)
        return Fail(EResult::NotAvailable, "cannot open image file " + path);
    FilePtr f(opened);
    return ReadImageInfo(f.get(), path, out);
}

namespace {

// Where decoded rows go: `ready(width, height, pitch, failure)` answers the first row (row y at
// `first + y * pitch` texels), or null with `failure` set (its reason already logged).
using RowsReady = std::function<uint32_t*(int, int, size_t&, EResult&)>;

// The libpng part of DecodePng: no object with a destructor lives across its setjmp.
// Every colour type, bit depth and interlacing arrives as 8-bit B, G, R, A bytes, which are
// A8R8G8B8 words on a little-endian machine (A, R, G, B bytes on a big-endian one); a
// palette's or a colour's transparency entry becomes alpha, images without one are opaque.
bool DecodePngRows(png::SPngIo& reader, const SImageInfo& info, const RowsReady& ready, EResult& result,
                   std::vector<png_bytep>& rows)
{
    png_structp png = png::CreatePngReader(reader);
    if (!png)
        return false;
    png_infop pngInfo = png_create_info_struct(png);
    if (!pngInfo) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(reader.message, sizeof reader.message, "cannot start the decoder");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &pngInfo, nullptr);
        return false;
    }
    png_set_user_limits(png, png_uint_32(kMaxTextureSide), png_uint_32(kMaxTextureSide));
#ifdef PNG_IGNORE_ADLER32
    // Each chunk's CRC already guards the compressed data; the second checksum over the
    // inflated bytes costs as much as a fifth of the decoding.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, pngInfo);
    if (png_get_image_width(png, pngInfo) != png_uint_32(info.width) ||
        png_get_image_height(png, pngInfo) != png_uint_32(info.height))
        png_error(png, "decoded size differs from the header");
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    png::ExpandToFourChannels(png, pngInfo, png::EChannels::Bgra);
#else
    png::ExpandToFourChannels(png, pngInfo, png::EChannels::Argb);
#endif
    size_t pitch = 0;
    uint32_t* first = ready(info.width, info.height, pitch, result);
    if (!first) {
        png_destroy_read_struct(&png, &pngInfo, nullptr);
        return true;  // the destination's refusal, already logged
    }
    for (int y = 0; y < info.height; ++y)
        rows[size_t(y)] = reinterpret_cast<png_bytep>(first + size_t(y) * pitch);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &pngInfo, nullptr);
    return true;
}

EResult DecodePng(std::FILE* file, const std::string& path, const SImageInfo& info, const RowsReady& ready)
{
    png::SPngIo reader;
    reader.file = file;
    std::vector<png_bytep> rows(size_t(info.height));
    EResult result = EResult::Ok;
    if (!DecodePngRows(reader, info, ready, result, rows))
        return Fail(EResult::InvalidData, "cannot decode " + path + ": " + reader.message);
    return result;
}

// libjpeg's errors leave through longjmp to the setjmp in DecodeJpegRows; its warnings (data
// cut short or damaged) are counted and refuse the image as well.
struct SJpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

void OnJpegError(j_common_ptr jpeg)
{
    auto* errors = reinterpret_cast<SJpegErrors*>(jpeg->err);
    jpeg->err->format_message(jpeg, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnJpegMessage(j_common_ptr jpeg, int level)
{
    auto* errors = reinterpret_cast<SJpegErrors*>(jpeg->err);
    if (level < 0) {
        if (errors->manager.num_warnings++ == 0)
            jpeg->err->format_message(jpeg, errors->message);
    }
}

// The libjpeg part of DecodeJpeg: no object with a destructor lives across its setjmp.
// Colour and grey images arrive as opaque A8R8G8B8 words.
bool DecodeJpegRows(std::FILE* file, SJpegErrors& errors, const SImageInfo& info, const RowsReady& ready,
                    EResult& result, std::vector<unsigned char>& line)
{
    jpeg_decompress_struct jpeg;
    jpeg.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = OnJpegMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&jpeg);
        return false;
    }
    jpeg_create_decompress(&jpeg);
    jpeg_stdio_src(&jpeg, file);
    jpeg_read_header(&jpeg, TRUE);
    jpeg.out_color_space = JCS_RGB;
    jpeg_start_decompress(&jpeg);
    if (jpeg.output_width != JDIMENSION(info.width) || jpeg.output_height != JDIMENSION(info.height) ||
        jpeg.output_components != 3) {
        std::snprintf(errors.message, sizeof errors.message, "decoded size differs from the header");
        jpeg_destroy_decompress(&jpeg);
        return false;
    }
    size_t pitch = 0;
    uint32_t* first = ready(info.width, info.height, pitch, result);
    if (!first) {
        jpeg_destroy_decompress(&jpeg);
        return true;  // the destination's refusal, already logged
    }
    line.resize(size_t(info.width) * 3);
    while (jpeg.output_scanline < jpeg.output_height) {
        uint32_t* row = first + size_t(jpeg.output_scanline) * pitch;
        JSAMPROW sample = line.data();
        jpeg_read_scanlines(&jpeg, &sample, 1);
        for (int x = 0; x < info.width; ++x) {
            const unsigned char* p = line.data() + size_t(x) * 3;
            row[x] = 0xff000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
        }
    }
    jpeg_finish_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    if (errors.manager.num_warnings > 0)
        return false;
    return true;
}

EResult DecodeJpeg(std::FILE* file, const std::string& path, const SImageInfo& info, const RowsReady& ready)
{
    SJpegErrors errors;
    std::vector<unsigned char> line;
    EResult result = EResult::Ok;
    if (!DecodeJpegRows(file, errors, info, ready, result, line))
        return Fail(EResult::InvalidData, "cannot decode " + path + ": " + errors.message);
    return result;
}

// Decodes the file, opened once: its header is read and checked, then its pixels go where
// `ready` says.
EResult DecodeImageFile(const std::string& path, SImageInfo& info, const RowsReady& ready)
{
    info = SImageInfo();
    std::FILE* opened = nullptr;
    if (OpenRegularFile(path, opened) != EOpenResult::kOpened)
        return Fail(EResult::NotAvailable, "cannot open image file " + path);
    FilePtr f(opened);
    const EResult r = ReadImageInfo(f.get(), path, info);
    if (r != EResult::Ok)
        return r;
    std::fseek(f.get(), 0, SEEK_SET);
    return info.fileType == EFileType::Png ? DecodePng(f.get(), path, info, ready)
                                           : DecodeJpeg(f.get(), path, info, ready);
}

}  // namespace

EResult LoadImageFile(const std::string& path, std::vector<uint32_t>& pixels, SImageInfo& info)
{
    pixels.clear();
    const EResult r = DecodeImageFile(path, info, [&pixels](int width, int height, size_t& pitch, EResult&) {
        pixels.resize(size_t(width) * size_t(height));
        pitch = size_t(width);
        return pixels.data();
    });
    if (r != EResult::Ok)
        pixels.clear();
    return r;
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
