/*
 * Implements the CPU pixel buffer, the shared null surface and the facade that hands surface
 * requests to one installed factory. The factory pointer is the state the facade functions share,
 * so it has to be installed before surfaces can be made or freed. The sheet functions at the end
 * build on the facade: they split a source into cells, take a new buffer and blit cell by cell
 * into it.
 */
#include "vosk/gfx/pixel.h"

#include <new>

#include "vosk/tasks/log.h"

namespace vosk {

CPixelBuffer::CPixelBuffer(int width, int height)
{
    // The product is taken in 64 bits, since two large int sides could overflow before the
    // comparison.
    if (width < 1 || height < 1 || int64_t(width) * int64_t(height) >= (int64_t(1) << 30))
        return;
    // The trailing parentheses zero the pixels, and nothrow turns a failed allocation into a null
    // pointer, which leaves the buffer at 0 x 0.
    data = new (std::nothrow) uint32_t[size_t(width) * size_t(height)]();
    if (!data)
        return;
    this->width = width;
    this->height = height;
    pitch = width;
}

CPixelBuffer::~CPixelBuffer() { delete[] data; }

CPixelNull* CPixelNull::GetInstance()
{
    // Never destroyed: surfaces freed by other objects' destructors at exit still compare
    // against it.
    static CPixelNull* instance = new CPixelNull;
    return instance;
}

}  // namespace vosk

namespace Gfx {

using vosk::CRect;
using vosk::IPixel;

namespace {

vosk::CGfxFactory* factory = nullptr;

void Warn(const char* text) { vosk::CLog::GetSingleton()->Warning() << text << std::endl; }

IPixel* NullSurface() { return vosk::CPixelNull::GetInstance(); }

}  // namespace

IPixel* NewBuffer(int w, int h)
{
    if (!factory) {
        Warn("Gfx::NewBuffer() - no GFXFactory given, cannot create graphics surface.");
        return NullSurface();
    }
    return factory->NewBuffer(w, h);
}

IPixel* NewBufferLike(IPixel* like)
{
    if (!factory) {
        Warn("Gfx::NewBuffer() - no GFXFactory given, cannot create graphics surface.");
        return NullSurface();
    }
    return factory->NewBufferLike(like);
}

IPixel* NewBufferWithColor(int w, int h, uint32_t color)
{
    // Unlike its neighbours this one gives the null surface without a log line.
    if (!factory)
        return NullSurface();
    return factory->NewBufferWithColor(w, h, vosk::CPixelColor(color));
}

IPixel* LoadImage(const std::string& fileName, const vosk::CPixelColor& colorKey)
{
    if (!factory) {
        Warn("Gfx::LoadImage() - no GFXFactory given, cannot create graphics surface.");
        return NullSurface();
    }
    return factory->LoadImage(fileName, colorKey);
}

void PreloadImage(const std::string& fileName)
{
    if (!factory) {
        Warn("Gfx::PreloadImage() - no GFXFactory given, cannot preload graphics surface.");
        return;
    }
    factory->PreloadImage(fileName);
}

void UnloadImage(const std::string& fileName)
{
    if (!factory) {
        Warn("Gfx::UnloadImage() - no GFXFactory given, cannot preload graphics surface.");
        return;
    }
    factory->UnloadImage(fileName);
}

void FreeImage(IPixel* surface)
{
    if (!factory) {
        Warn("Gfx::FreeImage() - no GFXFactory given, cannot free graphics surface.");
        return;
    }
    factory->FreeImage(surface);
}

vosk::CGfxFactory* SetGfxFactory(vosk::CGfxFactory* f)
{
    factory = f;
    return f;
}

vosk::CGfxFactory* GetGfxFactory() { return factory; }

void DeleteGfxFactory()
{
    // The pointer is cleared before the delete, so facade calls made while the factory is being
    // destroyed find none instead of a dying one.
    vosk::CGfxFactory* old = factory;
    factory = nullptr;
    delete old;
}

namespace {

// Cells of a sheet: false, with one warning, when there is nothing to cut.
bool SheetCells(IPixel* source, const CRect<int>& cell, const char* who, int& columns, int& rows)
{
    if (!source || cell.w <= 0 || cell.h <= 0) {
        vosk::CLog::GetSingleton()->Warning() << who << " - no image or a cell without size" << std::endl;
        return false;
    }
    // Whole cells only: a sheet 100 wide with cells of 32 gives 3 columns, and the last 4 pixel
    // columns are ignored.
    columns = source->GetWidth() / cell.w;
    rows = source->GetHeight() / cell.h;
    return true;
}

}  // namespace

IPixel* RegridImage(IPixel* source, const CRect<int>& cell, const CRect<int>& newCell)
{
    int columns = 0, rows = 0;
    if (!SheetCells(source, cell, "Gfx::RegridImage()", columns, rows))
        return NullSurface();
    // Two cells of 32 x 32 in a row regridded to 40 x 40 need an 80 x 40 buffer; the second cell
    // moves from x 32 to x 40 and keeps its 32 x 32 size.
    IPixel* target = NewBuffer(columns * newCell.w, rows * newCell.h);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            source->BlitTo(target, CRect<int>(c * cell.w, r * cell.h, cell.w, cell.h),
                           CRect<int>(c * newCell.w, r * newCell.h, cell.w, cell.h));
    return target;
}

CRect<int> FindUsedColumns(IPixel* source, const CRect<int>& cell, int threshold)
{
    // -1 marks that no used column has been found yet.
    int first = -1, last = -1;
    for (int x = cell.x; x < cell.x + cell.w; ++x) {
        int sum = 0;
        for (int y = cell.y; y < cell.y + cell.h; ++y) {
            sum += source->GetPixel(x, y).a;
            // Alpha is never negative, so once the sum exceeds the threshold further rows can't
            // change the answer.
            if (sum > threshold)
                break;
        }
        if (sum > threshold) {
            if (first < 0)
                first = x;
            // Overwritten by later used columns, so empty columns between used ones stay inside
            // the result.
            last = x;
        }
    }
    if (first < 0)
        return CRect<int>(0, 0, 0, 0);
    // Both ends count: used columns 35 to 40 give x 35 and width 6.
    return CRect<int>(first, cell.y, last - first + 1, cell.h);
}

IPixel* PackImageCells(IPixel* source, const CRect<int>& cell, int margin)
{
    int columns = 0, rows = 0;
    if (!SheetCells(source, cell, "Gfx::PackImageCells()", columns, rows))
        return NullSurface();
    // The target keeps the source's size, so cells stay at their grid positions and only their
    // contents shift.
    IPixel* target = NewBuffer(source->GetWidth(), source->GetHeight());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const CRect<int> used = FindUsedColumns(source, CRect<int>(c * cell.w, r * cell.h, cell.w, cell.h));
            // A fully transparent cell has nothing to copy; its place in the target is left as
            // NewBuffer made it.
            if (used.w <= 0)
                continue;
            // Limits the copy to the room right of the margin, so it can't run into the next cell:
            // with cells of 32 and a margin of 2, 31 used columns are cut to 30.
            const int w = used.w > cell.w - margin ? cell.w - margin : used.w;
            // For the second cell of width 32, used columns starting at x 35 land at x 34 when the
            // margin is 2.
            source->BlitTo(target, CRect<int>(used.x, used.y, w, cell.h),
                           CRect<int>(c * cell.w + margin, r * cell.h, w, cell.h));
        }
    return target;
}

}  // namespace Gfx
