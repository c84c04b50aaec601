#pragma once
// PNG codec over libpng: 8-bit RGBA pictures with text chunks. Encoding writes every text
// chunk uncompressed ("tEXt"), in the given order, ahead of the image data, with a
// chosen deflate window; decoding returns RGBA rows (any PNG colour type, bit depth or
// interlace expanded) and every text chunk of the file in file order (tEXt, zTXt, iTXt).
// Errors are numbers with a text (ErrorText, FailureText). Files are saved through
// ReplaceFileContents (platform/atomic_file.h); only regular files are read, and reading a
// FIFO never waits. Refuses: sides above kMaxImageSide, a chunk that claims more bytes than the
// file holds after it (before anything is allocated), pixel data of the wrong length, keys that
// PNG does not allow (empty, over 79 bytes, outside Latin-1 printable characters, leading,
// trailing or double spaces), texts containing a zero byte, window sizes that are not a
// power of two from 256 to 32768.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
namespace png {

constexpr int kMaxImageSide = 8192;

struct STextChunk
{
    std::string key, text;
};

struct SImage
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows from the top
    std::vector<STextChunk> texts;
};

struct SEncodeOptions
{
    int windowSize = 32768;  // deflate window in bytes
};

enum EError : unsigned
{
    kOk = 0,
    kCannotOpen = 1,
    kCannotWrite = 2,
    kNotPng = 3,
    kCorrupt = 4,
    kTooLarge = 5,
    kBadImage = 6,
    kBadKey = 7,
    kBadText = 8,
    kBadWindow = 9,
};

const char* ErrorText(unsigned error);

unsigned Encode(const SImage& image, const SEncodeOptions& options, std::vector<uint8_t>& out);
unsigned Decode(const uint8_t* data, size_t size, SImage& out);

unsigned LoadFile(const std::string& path, std::vector<uint8_t>& out);
unsigned SaveFile(const std::string& path, const std::vector<uint8_t>& bytes);

unsigned EncodeToFile(const std::string& path, const SImage& image, const SEncodeOptions& options);
unsigned DecodeFile(const std::string& path, SImage& out);

// The detail of the last failure (libpng's own message where it gave one). Main thread.
const std::string& LastErrorDetail();
// The last failure in words, for a log line: ErrorText of its number, then the detail where it
// says more (the safe-save path's reason, the decoder's own). `error` is the number the failed
// call returned. Main thread.
std::string FailureText(unsigned error);

}  // namespace png
}  // namespace platform
