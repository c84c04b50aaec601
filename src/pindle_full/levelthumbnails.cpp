/*
 * Turns a level file into a drawing data file and two PNG pictures. CreateLevelThumbnails walks
 * the level list and derives the three paths; CreateLevelThumbnail loads the level into a
 * temporary CPhysicsTask, saves its drawing and then rescales that drawing for each picture.
 * WritePicture paints a scaled drawing and passes its CPU pixels to WritePngFromPixelBuffer. The
 * order matters because scaling changes the drawing in place.
 */
#include "pindle_full/levelthumbnails.h"
#include "pindle_full/logicalscreen.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/cstrokecanvas.h"
#include "pindle_full/gameutils.h"
#include "platform/png/png_codec.h"
#include "vosk/gfx/pixel.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/files/filepaths.h"
#include "vosk/utils/files/fileutils.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

namespace {

namespace png = platform::png;

const char* const kCacheFolder = "cache/";

std::string CachePath(const std::string& levelFile, const char* suffix)
{
    // With the suffix "_dd.xml", "levels/a.xml" becomes "cache/a_dd.xml".
    return kCacheFolder + vosk::GetFileNameWithoutExtension(levelFile) + suffix;
}

// The folder part of a path ("" for a bare name).
std::string FolderOf(const std::string& path)
{
    // Accepts both kinds of slash, and the slash itself is left out: "cache/a.png" gives "cache".
    const std::string::size_type slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void MakeFolderOf(const std::string& path)
{
    const std::string folder = FolderOf(path);
    if (!folder.empty() && !vosk::PathExists(folder))
        vosk::CreateFolders(folder);
}

// Paints the drawing (scaled to width x height) at scale 1, without progressive drawing, and
// writes the level's area of its CPU pixels: the painted picture reaches past the level by
// the brush's radius, and the thumbnail is the level alone.
void WritePicture(CPindleDrawingData* drawing, int width, int height, const std::string& path)
{
    SetSlowDrawing(false, 2000);
    CSpriteHandle picture = CreateDrawing(drawing, 0, 1.0f);
    vosk::IPixel* surface = picture.Get() ? picture->GetSurface() : nullptr;
    // Covers an empty handle, a sprite without a surface and a null surface alike. No folder is
    // made in that case, and the caller goes on with its next picture.
    if (!surface || surface->IsNull()) {
        vosk::CLog::GetSingleton()->Warning() << "Thumbnail not painted: " << path << std::endl;
        return;
    }
    MakeFolderOf(path);
    const vosk::CPixelBuffer* pixels = surface->GetColorArray(false);
    const vosk::CRect<int> placed = picture->GetRect();
    // Finds the buffer position of the level's origin. If the painting begins 10 units left of the
    // level, placed.x is -10; with an xOffset of 0, x0 is 10, so the thumbnail's first column
    // reads buffer column 10 and the brush margin is skipped.
    const int x0 = pixels ? pixels->xOffset - placed.x : 0, y0 = pixels ? pixels->yOffset - placed.y : 0;
    WritePngFromPixelBuffer(pixels, x0, y0, width, height, path);
}

}  // namespace

std::string GetThumbnailDrawingDataPath(const std::string& levelFile) { return CachePath(levelFile, "_dd.xml"); }
std::string GetBigThumbnailPath(const std::string& levelFile) { return CachePath(levelFile, "_big_thumb.png"); }
std::string GetSmallThumbnailPath(const std::string& levelFile) { return CachePath(levelFile, "_small_thumb.png"); }

void CreateLevelThumbnails()
{
    CPindleLevelList* list = CPindleLevelList::GetSingleton();
    if (!list)
        return;
    for (int i = 0; i < list->GetLevelCount(); ++i) {
        const std::string file = list->GetLevelFilename(i);
        CreateLevelThumbnail(file, GetThumbnailDrawingDataPath(file), GetBigThumbnailPath(file),
                             GetSmallThumbnailPath(file));
    }
}

void CreateLevelThumbnail(const std::string& levelFile, const std::string& drawingDataPath,
                          const std::string& bigPath, const std::string& smallPath)
{
    if (levelFile.empty() || !vosk::FileExists(levelFile))
        return;
    // The task is declared before the drawing taken from it, so at the end of the function the
    // drawing's handle is released first and the task after it.
    std::unique_ptr<CPhysicsTask> task(new CPhysicsTask);
    if (!task->LoadLevel(levelFile))
        return;  // the loader has said why
    vosk::CSmartPtr<CPindleDrawingData> level = task->GetLevelDrawingData();
    if (!level.Get()) {
        vosk::CLog::GetSingleton()->Warning() << "Thumbnail level has no picture: " << levelFile << std::endl;
        return;
    }
    MakeFolderOf(drawingDataPath);
    // Must come before the first Scale, since the file holds the level's own coordinates. The
    // result is not tested: the pictures are made even if this save fails.
    SaveDrawingDataFile(level.Get(), drawingDataPath, "DrawingData");

    typedef CPindleDrawingData::Vec2f Vec2f;
    const Vec2f origin(0.0f, 0.0f);
    // Brings the drawing to a unit square, from which each picture size is one multiplication: the
    // point (512, 384) becomes (0.5, 0.5), then (256, 192) in the big picture and (128, 96) in the
    // small one.
    level->Scale(Vec2f(1.0f / float(kLogicalScreenWidth), 1.0f / float(kLogicalScreenHeight)), origin);
    {
        // The big picture scales a clone, so the unit-size drawing is still there for the small
        // one. The inner block frees the clone before the small picture is painted.
        std::unique_ptr<CPindleDrawingData> big(CloneDrawingData(level.Get()));
        if (big) {
            big->Scale(Vec2f(float(kBigThumbnailWidth), float(kBigThumbnailHeight)), origin);
            WritePicture(big.get(), kBigThumbnailWidth, kBigThumbnailHeight, bigPath);
        }
    }
    // The last use of the drawing, so it is scaled directly without another clone.
    level->Scale(Vec2f(float(kSmallThumbnailWidth), float(kSmallThumbnailHeight)), origin);
    WritePicture(level.Get(), kSmallThumbnailWidth, kSmallThumbnailHeight, smallPath);
}

bool SaveDrawingDataFile(const CPindleDrawingData* drawing, const std::string& path, const std::string& rootName)
{
    if (!drawing) {
        vosk::CLog::GetSingleton()->Error() << "No drawing to save: " << path << std::endl;
        return false;
    }
    return vosk::SaveXmlFile<CPindleDrawingData>(*drawing, path, rootName);
}

bool WritePngFromPixelBuffer(const vosk::CPixelBuffer* buffer, int x0, int y0, int width, int height,
                             const std::string& path)
{
    if (width < 1 || height < 1) {
        vosk::CLog::GetSingleton()->Error() << "No picture to write: " << path << std::endl;
        return false;
    }
    // A surface that nothing was painted on has no CPU pixels yet: it is blank.
    const bool blank = !buffer || !buffer->data || buffer->pitch < 1;
    // The products are taken in long long so that large pitches and offsets cannot overflow an
    // int. For a blank buffer storeSize is 0, so the index test below rejects each pixel and data
    // is never read.
    const long long pitch = blank ? 1 : buffer->pitch;
    const long long storeSize = blank ? 0 : pitch * buffer->height;
    png::SImage image;
    image.width = width;
    image.height = height;
    // Starting from zeros lets the loop simply skip a pixel that has no source; it stays fully
    // transparent.
    image.rgba.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    uint8_t* out = image.rgba.data();
    for (int y = 0; y < height; ++y) {
        // out advances in the loop header, so the continue below still moves on to the next pixel.
        for (int x = 0; x < width; ++x, out += 4) {
            // A pixel whose index falls outside the store, or whose column lies left of it or
            // past its pitch, is zero.
            const long long column = (long long)(x) + x0;
            const long long index = column + ((long long)(y) + y0) * pitch;
            // The index test alone would let rows wrap: with a pitch of 100, column 100 of row 0
            // is index 100, which lies in the store but is the first pixel of row 1.
            if (column < 0 || column >= pitch || index < 0 || index >= storeSize)
                continue;
            const uint32_t v = buffer->data[index];
            // The buffer packs alpha in the top byte, then red, green and blue, while the PNG
            // wants RGBA: 0x80ff4020 is written as ff, 40, 20, 80.
            out[0] = uint8_t(v >> 16);
            out[1] = uint8_t(v >> 8);
            out[2] = uint8_t(v);
            out[3] = uint8_t(v >> 24);
        }
    }
    png::SEncodeOptions options;
    options.windowSize = kThumbnailPngWindow;
    const unsigned error = png::EncodeToFile(path, image, options);
    if (error != png::kOk) {
        vosk::CLog::GetSingleton()->Error() << "Thumbnail not written: " << LoggableName(path) << ": "
                                            << LoggableName(png::FailureText(error)) << std::endl;
        return false;
    }
    return true;
}

bool SaveSpritePicture(const vosk::CSmartPtr<vosk::CSprite>& sprite, const std::string& path)
{
    vosk::IPixel* surface = sprite.Get() ? sprite->GetSurface() : nullptr;
    return surface && surface->SaveTo(path);
}

}  // namespace pindle
