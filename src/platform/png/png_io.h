#pragma once
// What every libpng reader and writer of the project shares: the I/O record that libpng's
// callbacks use, the callbacks themselves, and the expansion of any PNG to 8-bit pixels of
// four channels. An error keeps libpng's text in the record and leaves through longjmp to the
// setjmp around the libpng calls (no object with a destructor may live across it); warnings
// are dropped. Reads come from a file when one is set, else from bytes in memory; writes
// append to a buffer.

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace platform {
namespace png {

struct SPngIo
{
    std::FILE* file = nullptr;
    const uint8_t* in = nullptr;
    size_t inSize = 0, inPos = 0;
    std::vector<uint8_t>* out = nullptr;
    char message[200] = {};
};

// png_create_read_struct / png_create_write_struct with the shared error handlers and the
// I/O functions set on `io`; null (with io.message set) when libpng cannot start.
png_structp CreatePngReader(SPngIo& io);
png_structp CreatePngWriter(SPngIo& io);

// The byte order of the four channels of a decoded pixel.
enum class EChannels
{
    Rgba,
    Bgra,
    Argb,
};

// After png_read_info: every colour type, bit depth and interlacing arrives as four 8-bit
// channels in the given order; a palette's or a colour's transparency entry becomes alpha,
// images without one are opaque. Updates the info; a row layout other than four bytes a pixel
// is an error (longjmp).
void ExpandToFourChannels(png_structp png, png_infop info, EChannels order);

}  // namespace png
}  // namespace platform
