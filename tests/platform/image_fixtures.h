#pragma once
// Test fixtures: PNG files of any colour type written with libpng directly, JPEG files
// written with libjpeg, and helpers to damage files. Independent of the code under test.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fixtures {

struct SPngSpec
{
    int width = 0, height = 0;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;  // packed rows in the file's own layout
    std::vector<png_color> palette;
    std::vector<png_byte> trns;  // palette alpha entries
    std::vector<std::pair<std::string, std::string>> textBefore, zTextAfter;
};

// Two 2 x 2 layouts every decoder expands to four 8-bit channels: grey levels 0, 85, 170 and
// 255; 16-bit RGB, interlaced: red, green, blue and a mid grey (0x8000).
inline SPngSpec GreyLevelsPng()
{
    SPngSpec s;
    s.width = s.height = 2;
    s.colorType = PNG_COLOR_TYPE_GRAY;
    s.rows = {0, 85, 170, 255};
    return s;
}

inline SPngSpec DeepInterlacedPng()
{
    SPngSpec s;
    s.width = s.height = 2;
    s.colorType = PNG_COLOR_TYPE_RGB;
    s.bitDepth = 16;
    s.interlaced = true;
    s.rows = {0xff, 0, 0, 0, 0, 0, /**/ 0, 0, 0xff, 0, 0, 0, /**/ 0, 0, 0, 0, 0xff, 0, /**/ 0x80, 0, 0x80, 0, 0x80, 0};
    return s;
}

inline std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + "pindle_" + name;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WritePng(const std::string& path, const SPngSpec& s)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
    if (!s.trns.empty())
        png_set_tRNS(png, info, s.trns.data(), int(s.trns.size()), nullptr);
    std::vector<png_text> before(s.textBefore.size());
    for (size_t i = 0; i < before.size(); ++i) {
        before[i] = png_text();
        before[i].compression = PNG_TEXT_COMPRESSION_NONE;
        before[i].key = const_cast<char*>(s.textBefore[i].first.c_str());
        before[i].text = const_cast<char*>(s.textBefore[i].second.c_str());
    }
    if (!before.empty())
        png_set_text(png, info, before.data(), int(before.size()));
    png_write_info(png, info);
    const size_t rowBytes = s.rows.size() / size_t(s.height);
    std::vector<png_bytep> rows(size_t(s.height));
    for (int y = 0; y < s.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(s.rows.data() + size_t(y) * rowBytes);
    png_write_image(png, rows.data());
    // Texts set now are written after the image data.
    std::vector<png_text> after(s.zTextAfter.size());
    for (size_t i = 0; i < after.size(); ++i) {
        after[i] = png_text();
        after[i].compression = PNG_TEXT_COMPRESSION_zTXt;
        after[i].key = const_cast<char*>(s.zTextAfter[i].first.c_str());
        after[i].text = const_cast<char*>(s.zTextAfter[i].second.c_str());
    }
    if (!after.empty())
        png_set_text(png, info, after.data(), int(after.size()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

// Writes rgb (3 bytes a pixel) or grey (1 byte a pixel) as a JPEG of quality 95.
inline bool WriteJpeg(const std::string& path, int width, int height, int components, const std::vector<uint8_t>& pixels)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = components;
    c.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + size_t(c.next_scanline) * size_t(width * components));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return true;
}

// Offset of the first byte of the data of the first chunk of that type, or 0.
inline size_t ChunkData(const std::vector<uint8_t>& png, const char* type)
{
    size_t at = 8;
    while (at + 8 <= png.size()) {
        const size_t len = (size_t(png[at]) << 24) | (size_t(png[at + 1]) << 16) | (size_t(png[at + 2]) << 8) | png[at + 3];
        if (std::string(reinterpret_cast<const char*>(&png[at + 4]), 4) == type)
            return at + 8;
        at += len + 12;
    }
    return 0;
}

// Sets IHDR's width and height and fixes the chunk's CRC.
inline void PatchPngSize(std::vector<uint8_t>& png, uint32_t w, uint32_t h)
{
    const size_t d = ChunkData(png, "IHDR");
    for (int i = 0; i < 4; ++i) {
        png[d + size_t(i)] = uint8_t(w >> (24 - 8 * i));
        png[d + 4 + size_t(i)] = uint8_t(h >> (24 - 8 * i));
    }
    const uLong crc = crc32(crc32(0, nullptr, 0), &png[d - 4], 17);
    for (int i = 0; i < 4; ++i)
        png[d + 13 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
}

}  // namespace fixtures
