/*
 * Turns RGBA images with text chunks into PNG bytes and back through libpng, in memory or by way
 * of a file. Input is checked first in ordinary C++; only then does a raw routine run libpng,
 * whose errors jump back to a setjmp there, so what needs a destructor belongs to the caller. A
 * failure returns a code and stores a detail text in one shared string, which the next failure
 * replaces and a success leaves alone.
 */
#include "platform/png/png_codec.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "platform/png/png_io.h"

namespace platform {
namespace png {

namespace {

std::string& Detail()
{
    static std::string detail;
    return detail;
}

unsigned Failure(unsigned code, const std::string& detail)
{
    Detail() = detail;
    return code;
}

// Accepts 1 to 79 bytes of printable Latin-1 with no space at either end and no two in a row.
// Bytes 127 to 160 are out, the non-breaking space (160) among them.
bool ValidKey(const std::string& k)
{
    if (k.empty() || k.size() > 79 || k.front() == ' ' || k.back() == ' ' || k.find("  ") != std::string::npos)
        return false;
    for (unsigned char c : k)
        if (!((c >= 32 && c <= 126) || c >= 161))
            return false;
    return true;
}

// Gives the exponent libpng wants: 256 gives 8, 32768 gives 15. 0 marks a size that is no power of
// two in that range.
int WindowBits(int size)
{
    for (int bits = 8; bits <= 15; ++bits)
        if (size == (1 << bits))
            return bits;
    return 0;
}

// Runs libpng's write; no object with a destructor is made after setjmp.
bool EncodeRaw(SPngIo& ctx, const SImage& image, int windowBits, std::vector<png_text>& texts,
               std::vector<png_bytep>& rows)
{
    png_structp png = CreatePngWriter(ctx);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // A null info ends the test before setjmp runs, and only that case needs its message written
    // here. When libpng meets an error it jumps back to setjmp, which then returns non-zero, and
    // the same branch frees the structs.
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!info)
            std::snprintf(ctx.message, sizeof ctx.message, "cannot start the encoder");
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_window_bits(png, windowBits);
    if (!texts.empty())
        png_set_text(png, info, texts.data(), int(texts.size()));
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

void CollectTexts(png_structp png, png_infop info, std::vector<STextChunk>& out)
{
    // Appends to out, so a second call adds to the first one's texts. For international text
    // libpng leaves text_length 0 and gives the length in itxt_length, hence the fallback.
    png_textp text = nullptr;
    int count = 0;
    if (info && png_get_text(png, info, &text, &count) > 0) {
        for (int i = 0; i < count; ++i)
            out.push_back({text[i].key ? text[i].key : "",
                           text[i].text ? std::string(text[i].text, text[i].text_length ? text[i].text_length
                                                                                       : text[i].itxt_length)
                                        : std::string()});
    }
}

// Runs libpng's read; no object with a destructor is made after setjmp. The image's rows
// are sized after the header, before the pixels are read.
bool DecodeRaw(SPngIo& ctx, SImage& image, std::vector<png_bytep>& rows, bool& tooLarge)
{
    png_structp png = CreatePngReader(ctx);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = info ? png_create_info_struct(png) : nullptr;
    if (!info || !endInfo || setjmp(png_jmpbuf(png))) {
        if (!info || !endInfo)
            std::snprintf(ctx.message, sizeof ctx.message, "cannot start the decoder");
        png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
        return false;
    }
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, 64u << 20);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > png_uint_32(kMaxImageSide) || h > png_uint_32(kMaxImageSide)) {
        // png_error does not return: it jumps to the setjmp above, where the structs are freed.
        // The flag is the caller's variable, so it outlives the jump and makes the result
        // kTooLarge rather than kCorrupt.
        tooLarge = true;
        png_error(png, "image size out of range");
    }
    // This must leave four 8-bit channels: each row below has room for w * 4 bytes, while 16-bit
    // RGBA left as it is would take w * 8.
    ExpandToFourChannels(png, info, EChannels::Rgba);
    image.width = int(w);
    image.height = int(h);
    image.rgba.resize(size_t(w) * size_t(h) * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = image.rgba.data() + size_t(y) * size_t(w) * 4;
    png_read_image(png, rows.data());
    png_read_end(png, endInfo);
    // Texts that stand before the pixels are in info, later ones in endInfo; this order keeps the
    // file's.
    CollectTexts(png, info, image.texts);
    CollectTexts(png, endInfo, image.texts);
    png_destroy_read_struct(&png, &info, &endInfo);
    return true;
}

}  // namespace

const char* ErrorText(unsigned error)
{
    switch (error) {
    case kOk: return "no error";
    case kCannotOpen: return "cannot open the file";
    case kCannotWrite: return "cannot write the file";
    case kNotPng: return "not a PNG file";
    case kCorrupt: return "corrupt or truncated PNG data";
    case kTooLarge: return "image size out of range";
    case kBadImage: return "pixel data does not match the image size";
    case kBadKey: return "invalid text chunk key";
    case kBadText: return "text chunk contains a zero byte";
    case kBadWindow: return "deflate window size must be a power of two from 256 to 32768";
    }
    return "unknown error";
}

const std::string& LastErrorDetail() { return Detail(); }

std::string FailureText(unsigned error)
{
    const std::string text = ErrorText(error);
    // After kOk a detail may still be left from an earlier failure, so it is not shown. A detail
    // equal to the general text is dropped too, or the result would read "not a PNG file: not a
    // PNG file". The detail is that of the latest failure, so ask before another call fails.
    if (error == kOk || Detail().empty() || Detail() == text)
        return text;
    return text + ": " + Detail();
}

unsigned Encode(const SImage& image, const SEncodeOptions& options, std::vector<uint8_t>& out)
{
    out.clear();
    if (image.width < 1 || image.height < 1 || image.width > kMaxImageSide || image.height > kMaxImageSide)
        return Failure(kTooLarge, ErrorText(kTooLarge));
    if (image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        return Failure(kBadImage, ErrorText(kBadImage));
    const int bits = WindowBits(options.windowSize);
    if (bits == 0)
        return Failure(kBadWindow, ErrorText(kBadWindow));
    std::vector<png_text> texts(image.texts.size());
    for (size_t i = 0; i < image.texts.size(); ++i) {
        const STextChunk& t = image.texts[i];
        if (!ValidKey(t.key))
            return Failure(kBadKey, "invalid text chunk key \"" + t.key + "\"");
        // libpng takes the text as a zero-terminated string, so a zero byte would cut it short.
        if (t.text.find('\0') != std::string::npos)
            return Failure(kBadText, ErrorText(kBadText));
        png_text& p = texts[i];
        std::memset(&p, 0, sizeof p);
        p.compression = PNG_TEXT_COMPRESSION_NONE;
        // The casts only suit libpng's non-const fields; the pointers lead into image.texts, which
        // must stay unchanged until the encoder is done.
        p.key = const_cast<char*>(t.key.c_str());
        p.text = const_cast<char*>(t.text.c_str());
        p.text_length = t.text.size();
    }
    std::vector<png_bytep> rows(size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(image.rgba.data() + size_t(y) * size_t(image.width) * 4);
    SPngIo ctx;
    ctx.out = &out;
    if (!EncodeRaw(ctx, image, bits, texts, rows)) {
        out.clear();
        return Failure(kCorrupt, ctx.message);
    }
    return kOk;
}

unsigned Decode(const uint8_t* data, size_t size, SImage& out)
{
    out = SImage();
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return Failure(kNotPng, ErrorText(kNotPng));
    const auto be32 = [](const uint8_t* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    };
    // The size is looked at before libpng allocates anything for the image.
    if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0) {
        // After the 8 signature bytes come the chunk's length (at 8), its type (12), the width
        // (16) and the height (20), most significant byte first: 00 00 01 00 reads as 256.
        const uint32_t w = be32(data + 16), h = be32(data + 20);
        if (w == 0 || h == 0 || w > uint32_t(kMaxImageSide) || h > uint32_t(kMaxImageSide))
            return Failure(kTooLarge, "image size " + std::to_string(w) + " x " + std::to_string(h) + " refused");
    }
    // So is every chunk's length: libpng allocates (and clears) a chunk's buffer from its
    // claimed length before reading it, so a claim the file cannot back is refused here.
    for (size_t at = 8; size - at >= 8;) {
        const uint32_t length = be32(data + at);
        // The order matters: the second test keeps the subtraction in the third from wrapping
        // below zero, and the third wants 4 bytes for the checksum. So at never passes size, and
        // the loop's own subtraction holds too. A 13-byte IHDR at 8 takes 12 + 13 = 25 bytes and
        // moves at to 33.
        if (length > 0x7fffffffu || length > size - at - 8 || size - at - 8 - length < 4) {
            return Failure(kCorrupt, "a chunk claims " + std::to_string(length) + " bytes, more than the file holds");
        }
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            break;
        at += 12 + size_t(length);
    }
    SPngIo ctx;
    ctx.in = data;
    ctx.inSize = size;
    std::vector<png_bytep> rows;
    bool tooLarge = false;
    if (!DecodeRaw(ctx, out, rows, tooLarge)) {
        // An error midway may leave pixels and texts half filled; the caller gets an empty image
        // instead.
        out = SImage();
        return Failure(tooLarge ? kTooLarge : kCorrupt, ctx.message);
    }
    return kOk;
}

unsigned LoadFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    std::string bytes;
    EOpenResult why = EOpenResult::kOpened;
    if (!ReadRegularFile(path, bytes, &why))
        return Failure(kCannotOpen, (why == EOpenResult::kNotRegular ? "not a regular file: " : "cannot read ") + path);
    out.assign(bytes.begin(), bytes.end());
    return kOk;
}

unsigned SaveFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string error;
    if (!ReplaceFileContents(path, bytes.data(), bytes.size(), error))
        return Failure(kCannotWrite, error);
    return kOk;
}

unsigned EncodeToFile(const std::string& path, const SImage& image, const SEncodeOptions& options)
{
    std::vector<uint8_t> bytes;
    // The whole image is encoded in memory before the file is touched, so a refused image leaves
    // an existing file as it was.
    const unsigned e = Encode(image, options, bytes);
    return e != kOk ? e : SaveFile(path, bytes);
}

unsigned DecodeFile(const std::string& path, SImage& out)
{
    std::vector<uint8_t> bytes;
    const unsigned e = LoadFile(path, bytes);
    if (e != kOk) {
        // Decode resets out itself, but it is not reached when loading fails.
        out = SImage();
        return e;
    }
    return Decode(bytes.data(), bytes.size(), out);
}

}  // namespace png
}  // namespace platform
