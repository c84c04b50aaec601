/*
 * Connects libpng to the shared I/O record and turns decoded pictures into four-byte pixels. Both
 * creation functions register the same record as error pointer and as I/O pointer, so a failure in
 * any callback leaves its text where the caller finds it after the jump. The record must therefore
 * outlive the libpng struct. A reader is created first, then the header is read, then the
 * expansion is set up before any row.
 */
#include "platform/png/png_io.h"

#include <cstring>

namespace platform {
namespace png {

namespace {

// libpng does not allow its error function to return, so this always jumps. The text is copied
// first and cut to 199 characters plus the terminator.
void OnError(png_structp png, png_const_charp text)
{
    auto* io = static_cast<SPngIo*>(png_get_error_ptr(png));
    std::snprintf(io->message, sizeof io->message, "%s", text ? text : "libpng error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep data, png_size_t length)
{
    auto* io = static_cast<SPngIo*>(png_get_io_ptr(png));
    if (io->file) {
        if (std::fread(data, 1, length, io->file) != length)
            png_error(png, "unexpected end of file");
        return;
    }
    // Comparing with what remains avoids a sum that could overflow: with inSize 100 and inPos 96,
    // a request for 8 bytes fails because 4 are left.
    if (length > io->inSize - io->inPos)
        png_error(png, "unexpected end of data");
    std::memcpy(data, io->in + io->inPos, length);
    io->inPos += length;
}

void OnWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* io = static_cast<SPngIo*>(png_get_io_ptr(png));
    io->out->insert(io->out->end(), data, data + length);
}

void OnFlush(png_structp) {}

}  // namespace

png_structp CreatePngReader(SPngIo& io)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
    if (!png) {
        std::snprintf(io.message, sizeof io.message, "cannot start the decoder");
        return nullptr;
    }
    png_set_read_fn(png, &io, OnRead);
    return png;
}

png_structp CreatePngWriter(SPngIo& io)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
    if (!png) {
        std::snprintf(io.message, sizeof io.message, "cannot start the encoder");
        return nullptr;
    }
    png_set_write_fn(png, &io, OnWrite, OnFlush);
    return png;
}

void ExpandToFourChannels(png_structp png, png_infop info, EChannels order)
{
    const int colorType = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // png_set_expand already makes alpha from a tRNS entry, so the opaque filler is only for
    // images with neither.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    if (order == EChannels::Bgra)
        png_set_bgr(png);
    else if (order == EChannels::Argb)
        png_set_swap_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row size counts the transformations only after png_read_update_info; a width of 10 must
    // give 40 bytes.
    if (png_get_rowbytes(png, info) != size_t(png_get_image_width(png, info)) * 4)
        png_error(png, "unexpected row layout");
}

}  // namespace png
}  // namespace platform
