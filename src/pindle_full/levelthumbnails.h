#pragma once
// Level thumbnails: for every level of the level list, the picture of the whole level as
// drawing data and two PNG pictures of it, kept in the program's "cache/" folder under the
// level file's name without folders and extension:
//   "cache/<name>_dd.xml"           the drawing data in the level's own coordinates (root
//                                   "DrawingData"),
//   "cache/<name>_big_thumb.png"    the level drawn at 512 x 384,
//   "cache/<name>_small_thumb.png"  the level drawn at 256 x 192.
// Levels whose names differ only in their folders share these files; the later one wins.
//
// The PNG pictures are taken from the CPU pixel store of the painted surface (never read back
// from the texture), the level's area alone (the painting reaches past it by the brush's
// radius), and written RGBA with a deflate window of 2048 bytes and no text chunk.
// A level file that does not exist gets no files. The "cache/" folder is made when missing; a
// picture that cannot be painted or a file that cannot be written logs one line and the other
// files are still made. Blocking, main thread only.

#include <string>

#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {
class CPixelBuffer;
class CSprite;
}  // namespace vosk

namespace pindle {

class CPindleDrawingData;

// Sizes of the two pictures.
constexpr int kBigThumbnailWidth = 512;
constexpr int kBigThumbnailHeight = 384;
constexpr int kSmallThumbnailWidth = 256;
constexpr int kSmallThumbnailHeight = 192;
constexpr int kThumbnailPngWindow = 2048;

std::string GetThumbnailDrawingDataPath(const std::string& levelFile);
std::string GetBigThumbnailPath(const std::string& levelFile);
std::string GetSmallThumbnailPath(const std::string& levelFile);

// The three files of every level of the level list, in list order.
void CreateLevelThumbnails();
// The three files of one level (see above).
void CreateLevelThumbnail(const std::string& levelFile, const std::string& drawingDataPath,
                          const std::string& bigPath, const std::string& smallPath);

// Writes the drawing under the root name in place of the file; false (one line) when the
// drawing is null or the file cannot be written.
bool SaveDrawingDataFile(const CPindleDrawingData* drawing, const std::string& path, const std::string& rootName);

// Writes width x height pixels of the buffer's store from (x0, y0) as an RGBA PNG (how the
// thumbnails are written). A pixel whose index in the store falls outside pitch x rows (rows:
// the buffer's height), or whose column lies left of it or past the pitch, is written as four
// zero bytes; a null buffer, or one without pixels, gives a blank picture. False (one line)
// for an empty size or a file that cannot be written.
bool WritePngFromPixelBuffer(const vosk::CPixelBuffer* buffer, int x0, int y0, int width, int height,
                             const std::string& path);

// Has the sprite's current surface save itself (with the surface's own comment chunk);
// nothing for an empty handle. False when nothing was written.
bool SaveSpritePicture(const vosk::CSmartPtr<vosk::CSprite>& sprite, const std::string& path);

}  // namespace pindle
