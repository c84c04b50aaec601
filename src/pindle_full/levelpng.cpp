/*
 * Stores a level's XML text in the text chunks of a PNG picture and gets it back out. Saving goes
 * from the task's drawing through TaskPicture and PaintLevelPicture to WriteLevelPng, which puts a
 * hash of the text beside it. Reading goes through DecodeLevelFile to ReadLevelPngXml, which
 * checks length and hash, and then to ParseLevelText, which builds the tree within the level
 * limits. Upload preparation and snapshots use the same decode and save helpers, while
 * FindLevelElementText works on raw bytes without decoding. Nothing is kept between calls, and a
 * failure comes back as an empty, null or false result.
 */
#include "pindle_full/levelpng.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cstrokecanvas.h"
#include "pindle_full/cwebapierror.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/integrityconstants.h"
#include "pindle_full/levellimits.h"
#include "platform/png/png_codec.h"
#include "vosk/gfx/pixel.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/crypt/checksum.h"
#include "vosk/utils/xml/xml.h"
#include "vosk/utils/xml/xml_stream_handler.h"

namespace pindle {

namespace {

namespace png = platform::png;

// Writing and reading share these keys, so changing one makes the files already saved unreadable
// under it.
const char* const kKeyLevel = "PindleLevel";
const char* const kKeyChecksum = "Checksum";
const char* const kKeyVersion = "Version";
const char* const kKeyProgramVersion = "PindleVersion";
const char* const kKeyWebId = "WebId";
const char* const kKeyLevelName = "LevelName";
const char* const kKeyLevelDesc = "LevelDesc";
// The identification chunk another encoder adds to the files it writes.
const char* const kKeyEncoderId = "LodePNG";

// Half of the 256 x 192 level picture on each side, which is why the thumbnail can take every
// second pixel.
constexpr int kThumbnailWidth = 128;
constexpr int kThumbnailHeight = 96;

png::SEncodeOptions LevelOptions()
{
    png::SEncodeOptions options;
    options.windowSize = kLevelPngWindow;
    return options;
}

// Decodes the file; a failure logs one line naming the file, with the decoder's reason. Files
// larger than any level file can be are refused before they are read.
bool DecodeLevelFile(const std::string& fileName, png::SImage& image)
{
    // When the size cannot be had, for instance because the file is missing, the decoder is still
    // tried, so that its own reason reaches the log line.
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(fileName, failed);
    std::string why;
    if (!failed && size > kMaxLevelFileSize) {
        // The caller's image is emptied, so nothing from an earlier use can be mistaken for this
        // file's content.
        image = png::SImage();
        why = "it has " + std::to_string(size) + " bytes, more than the " + std::to_string(kMaxLevelFileSize) +
              " a level file may have";
    } else {
        const unsigned error = png::DecodeFile(fileName, image);
        if (error == png::kOk)
            return true;
        why = png::FailureText(error);
    }
    vosk::CLog::GetSingleton()->Error() << "Cannot read the level picture \"" << LoggableName(fileName)
                                        << "\": " << LoggableName(why) << std::endl;
    return false;
}

// Writes the file through the safe-save path; a failure logs one line naming the file, with
// the encoder's or the safe save's reason.
bool SaveImage(const std::string& fileName, const png::SImage& image)
{
    const unsigned error = png::EncodeToFile(fileName, image, LevelOptions());
    if (error != png::kOk) {
        vosk::CLog::GetSingleton()->Error() << "Cannot save \"" << LoggableName(fileName)
                                            << "\": " << LoggableName(png::FailureText(error)) << std::endl;
        return false;
    }
    return true;
}

// Writer and reader both hash through here; a different length or function on one side would make
// every saved level fail its check.
std::string ChecksumOf(const std::string& text) { return vosk::GetStringChecksum(text, 32); }

// The level picture of the task at the size; the drawing scaled by 0.5 when asked.
std::vector<uint8_t> TaskPicture(CPhysicsTask& task, int width, int height, bool half)
{
    // An empty result means there is no picture. WriteLevelPng catches it by its size check and
    // SaveLevelSnapshotPng by its test for an empty picture.
    vosk::CSmartPtr<CPindleDrawingData> drawing = task.GetLevelDrawingData();
    if (!drawing.Get())
        return std::vector<uint8_t>();
    if (half)
        drawing->Scale(CPindleDrawingData::Vec2f(0.5f, 0.5f), CPindleDrawingData::Vec2f(0.0f, 0.0f));
    return PaintLevelPicture(drawing.Get(), width, height);
}

}  // namespace

// Paints the drawing into a sprite, finds the sprite's pixels in memory or reads them back, and
// samples them by nearest pixel into rows of R, G, B, A bytes.
std::vector<uint8_t> PaintLevelPicture(CPindleDrawingData* drawing, int width, int height)
{
    std::vector<uint8_t> rgba;
    if (!drawing || width < 1 || height < 1 || width > png::kMaxImageSide || height > png::kMaxImageSide)
        return rgba;
    // The surface and the colour data below are used through raw pointers, so the sprite handle
    // has to live until the sampling is done.
    CSpriteHandle sprite = CreateDrawing(drawing, 0, 1.0f);
    vosk::IPixel* surface = sprite.Get() ? sprite->GetSurface() : nullptr;
    if (!surface)
        return rgba;
    // The CPU colour array of the surface; a surface never painted on has none, and its
    // texture is read back instead (same words, no offsets).
    const uint32_t* data = nullptr;
    long long arrayWidth = 0, arrayHeight = 0, pitch = 0, xOrigin = 0, yOrigin = 0;
    std::vector<uint32_t> readBack;
    if (vosk::CPixelBuffer* colours = surface->GetColorArray(false)) {
        data = colours->data;
        arrayWidth = colours->width;
        arrayHeight = colours->height;
        pitch = colours->pitch;
        xOrigin = colours->xOffset;
        yOrigin = colours->yOffset;
    } else {
        const vosk::CPixelArray pixels = surface->GetPixelData();
        // The copy is packed without gaps, so its pitch equals its width and both origins stay 0;
        // the sampling loop then needs no second form.
        arrayWidth = pitch = pixels.GetWidth();
        arrayHeight = pixels.GetHeight();
        readBack.resize(size_t(arrayWidth * arrayHeight));
        for (int y = 0; y < pixels.GetHeight(); ++y)
            for (int x = 0; x < pixels.GetWidth(); ++x)
                readBack[size_t(y * arrayWidth + x)] = pixels.Get(x, y).Get32();
        data = readBack.data();
    }
    if (!data)
        return rgba;
    const vosk::CRect<int> rect = sprite->GetRect();
    const long long W = rect.w, H = rect.h;
    const long long count = arrayWidth * arrayHeight;
    // Zero is transparent black, which is what an output pixel keeps when its source lies outside
    // the array.
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division rounds down, so a sample stays inside the sprite: with W = 512 and
            // width = 256, x = 255 gives 510. The long long operands keep the products from
            // overflowing.
            const long long sx = x * W / width, sy = y * H / height;
            // The origin shifts sprite coordinates into the array. With pitch 520, origin (4, 2)
            // and sample (510, 10), the index is 12 * 520 + 510 + 4 = 6754.
            const long long index = (sy + yOrigin) * pitch + sx + xOrigin;
            if (index < 0 || index >= count)
                continue;
            // The word holds alpha in its top byte, then red, green and blue, while the PNG side
            // wants alpha last: 0x80112233 becomes the bytes 11 22 33 80.
            const uint32_t v = data[index];
            uint8_t* out = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            out[0] = uint8_t(v >> 16);
            out[1] = uint8_t(v >> 8);
            out[2] = uint8_t(v);
            out[3] = uint8_t(v >> 24);
        }
    }
    return rgba;
}

bool WriteLevelPng(const std::string& fileName, const std::string& levelText, const std::vector<uint8_t>& rgba)
{
    // The picture must be exactly 256 * 192 * 4 = 196608 bytes. An empty one from a failed
    // painting stops here too, before an existing file is touched.
    if (rgba.size() != size_t(kLevelPngWidth) * kLevelPngHeight * 4) {
        vosk::CLog::GetSingleton()->Error() << "Level picture missing, not writing " << fileName << std::endl;
        return false;
    }
    png::SImage image;
    image.width = kLevelPngWidth;
    image.height = kLevelPngHeight;
    image.rgba = rgba;
    image.texts = {{kKeyLevel, levelText},
                   {kKeyChecksum, ChecksumOf(levelText)},
                   {kKeyVersion, kLevelPngVersion},
                   {kKeyProgramVersion, integrity::kBuildVersion}};
    return SaveImage(fileName, image);
}

std::string ReadLevelPngXml(const std::string& fileName) { return ReadLevelPngXml(fileName, false, nullptr); }

std::string ReadLevelPngXml(const std::string& fileName, bool refuseNewer, bool* newer, std::string* refusal)
{
    // Cleared before decoding, so a file that cannot be decoded never reports itself as newer.
    if (newer)
        *newer = false;
    // Stands in when the caller wants no reason, so the steps below can set one without testing
    // the pointer.
    std::string ignored;
    std::string& why = refusal ? *refusal : ignored;
    why.clear();
    png::SImage image;
    if (!DecodeLevelFile(fileName, image)) {
        why = "it is no picture this game can read";
        return std::string();
    }
    std::string levelText, checksum, version;
    // The order of the chunks does not matter here. Swapping avoids copying a long text, and when
    // a key is repeated the last chunk wins.
    for (png::STextChunk& chunk : image.texts) {
        if (chunk.key == kKeyLevel)
            levelText.swap(chunk.text);
        else if (chunk.key == kKeyChecksum)
            checksum.swap(chunk.text);
        else if (chunk.key == kKeyProgramVersion)
            version.swap(chunk.text);
    }
    vosk::CLog* log = vosk::CLog::GetSingleton();
    // A file without a version chunk leaves the string empty, which is never greater, so it counts
    // as not newer.
    const bool fromNewer = version > std::string(integrity::kBuildVersion);
    // Reported before the other checks, so `newer` is set even when the text is then refused for
    // its length or checksum.
    if (fromNewer) {
        log->Error() << "error: The level requires newer version of the game: " << version << std::endl;
        if (newer)
            *newer = true;
    }
    // Tested before the hash, so an overlong text is not hashed first.
    if (levelText.size() > kMaxLevelTextSize) {
        log->Error() << "error: the level text is too long (" << levelText.size() << " bytes)" << std::endl;
        why = "its level is too long";
        return std::string();
    }
    // An ordinary picture has neither chunk: its empty checksum cannot equal a 32-character hash,
    // so it ends here, and the reason tells it apart from a damaged level.
    if (ChecksumOf(levelText) != checksum) {
        log->Error() << "error: checksum didn't match!" << std::endl;
        why = levelText.empty() ? "it is a picture without a level" : "its level is damaged";
        return std::string();
    }
    if (levelText.empty()) {
        log->Error() << "error: the file holds no level" << std::endl;
        why = "it is a picture without a level";
        return std::string();
    }
    // Comes last, so a newer file that is also damaged gives the damage as its reason.
    if (fromNewer && refuseNewer) {
        why = "it needs a newer version of the game";
        return std::string();
    }
    return levelText;
}

namespace {

// Read line by line, as the level loader reads a level file: read as one string, every
// text run would keep the line feeds and indentation the writer put around it. The tree
// stops at the first element beyond the level limits: null, with one line.
vosk::CXmlNode* ParseLevelText(const std::string& text, const std::string& fileName, std::string* why = nullptr)
{
    // `why` is left alone here, which keeps the reason ReadLevelPngXml has already set.
    if (text.empty())
        return nullptr;
    const SLevelTree tree = ReadLevelTree(text);
    if (!tree.excess.empty()) {
        // A caller that takes the reason names the file in its own line.
        if (why)
            *why = "its level " + tree.excess;
        else
            vosk::CLog::GetSingleton()->Warning() << "LoadLevelFromPng() - the level in \"" << LoggableName(fileName)
                                                  << "\" " << tree.excess << "; nothing was read" << std::endl;
    }
    return tree.root;
}

}  // namespace

vosk::CXmlNode* LoadLevelFromPng(const std::string& fileName)
{
    return ParseLevelText(ReadLevelPngXml(fileName), fileName);
}

vosk::CXmlNode* LoadLevelFromPng(const std::string& fileName, std::string& refusal)
{
    // One string serves both steps: ReadLevelPngXml clears it and may fill it, and ParseLevelText
    // writes it only when the text was accepted but exceeds a limit.
    vosk::CXmlNode* root = ParseLevelText(ReadLevelPngXml(fileName, false, nullptr, &refusal), fileName, &refusal);
    // Covers a text that passed every check and yet gave no element, for which neither step sets a
    // reason.
    if (!root && refusal.empty())
        refusal = "it holds no level";
    return root;
}

vosk::CXmlNode* LoadLevelFromPng(CPhysicsTask&, const std::string& fileName, CWebApiError* error)
{
    bool newer = false;
    // Passing an error record is what asks for newer files to be refused. Other failures also give
    // null but leave the record as it was.
    const std::string text = ReadLevelPngXml(fileName, error != nullptr, &newer);
    if (newer && error)
        error->failed = true;
    return ParseLevelText(text, fileName);
}

std::string ReadLevelPngWebId(const std::string& fileName)
{
    png::SImage image;
    if (!DecodeLevelFile(fileName, image))
        return std::string();
    // The first match wins, so an older id left ahead of a new one would hide it;
    // PrepareLevelPngForUpload drops the old ones for that reason.
    for (const png::STextChunk& chunk : image.texts)
        if (chunk.key == kKeyWebId)
            return chunk.text;
    return std::string();
}

bool PrepareLevelPngForUpload(const std::string& levelFile, const std::string& webId, const std::string& thumbnailFile,
                              const std::string& levelName, const std::string& levelDescription)
{
    png::SImage source;
    if (!DecodeLevelFile(levelFile, source))
        return false;

    png::SImage level;
    level.width = source.width;
    level.height = source.height;
    level.rgba = source.rgba;
    // The level text and its checksum are copied unchanged, so they still match. Dropping the
    // earlier site chunks lets the same file be prepared repeatedly without piling them up.
    for (const png::STextChunk& chunk : source.texts)
        if (chunk.key != kKeyEncoderId && chunk.key != kKeyWebId && chunk.key != kKeyLevelName &&
            chunk.key != kKeyLevelDesc)
            level.texts.push_back(chunk);
    level.texts.push_back({kKeyWebId, webId});
    level.texts.push_back({kKeyLevelName, levelName});
    level.texts.push_back({kKeyLevelDesc, levelDescription});
    // The level file is replaced before the thumbnail is made, so a false result from the last
    // step leaves it already carrying the new chunks.
    if (!SaveImage(levelFile, level))
        return false;

    png::SImage thumbnail;
    thumbnail.width = kThumbnailWidth;
    thumbnail.height = kThumbnailHeight;
    thumbnail.rgba.assign(size_t(kThumbnailWidth) * kThumbnailHeight * 4, 0);
    for (int y = 0; y < kThumbnailHeight; ++y) {
        for (int x = 0; x < kThumbnailWidth; ++x) {
            // The last thumbnail pixel (127, 95) reads (254, 190), inside a 256 x 192 source. A
            // smaller source leaves the rest transparent, and a larger one gives only its top left
            // part.
            const int sx = 2 * x, sy = 2 * y;
            if (sx >= source.width || sy >= source.height)
                continue;
            std::memcpy(&thumbnail.rgba[(size_t(y) * kThumbnailWidth + size_t(x)) * 4],
                        &source.rgba[(size_t(sy) * size_t(source.width) + size_t(sx)) * 4], 4);
        }
    }
    thumbnail.texts.push_back({kKeyWebId, webId});
    return SaveImage(thumbnailFile, thumbnail);
}

bool SaveLevelSnapshotPng(CPhysicsTask& task, const std::string& fileName, float width, float height)
{
    // Truncated toward zero; a size that is not a number or out of range is refused.
    if (!(width >= 1.0f && height >= 1.0f && width <= float(png::kMaxImageSide) &&
          height <= float(png::kMaxImageSide))) {
        vosk::CLog::GetSingleton()->Error() << "Snapshot size refused: " << width << " x " << height << std::endl;
        return false;
    }
    png::SImage image;
    image.width = int(width);
    image.height = int(height);
    image.rgba = TaskPicture(task, image.width, image.height, false);
    if (image.rgba.empty()) {
        vosk::CLog::GetSingleton()->Error() << "Level picture missing, not writing " << fileName << std::endl;
        return false;
    }
    return SaveImage(fileName, image);
}

// The last two numbers are ignored; the result is that of the shorter form.
bool SaveLevelSnapshotPng(CPhysicsTask& task, const std::string& fileName, float width, float height, float, float)
{
    return SaveLevelSnapshotPng(task, fileName, width, height);
}

bool SaveLevelPngWithText(CPhysicsTask& task, const std::string& fileName, const std::string& levelText)
{
    return WriteLevelPng(fileName, levelText, TaskPicture(task, kLevelPngWidth, kLevelPngHeight, true));
}

bool SaveLevelPng(CPhysicsTask& task, const std::string& fileName)
{
    vosk::CXmlNode* root = task.SaveLevelToXml();
    std::string levelText;
    // The text is complete before the tree is freed, and this function has to free it because
    // SaveLevelPngWithText takes only the text.
    vosk::CXmlStreamHandler().WriteNodeTree(root, levelText);
    vosk::CXmlNode::FreeNode(root);
    return SaveLevelPngWithText(task, fileName, levelText);
}

bool HasPngSignature(const std::string& bytes)
{
    // The array has no terminating zero, so its length is passed explicitly to the comparison.
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    return bytes.size() >= sizeof signature && bytes.compare(0, sizeof signature, signature, sizeof signature) == 0;
}

std::string FindLevelElementText(const std::string& bytes, bool* tooLong)
{
    if (tooLong)
        *tooLong = false;
    static const std::string open = "<Level", close = "</Level>";
    // The character after "<Level" decides: in "<LevelName>a</LevelName><Level id" the first hit
    // is followed by N and skipped, the second by a blank and taken. The loop condition keeps that
    // character within the bytes.
    size_t start = bytes.find(open);
    // "<LevelName" and the like are other elements.
    while (start != std::string::npos && start + open.size() < bytes.size()) {
        const char next = bytes[start + open.size()];
        if (next == ' ' || next == '>' || next == '/' || next == '\t' || next == '\r' || next == '\n')
            break;
        start = bytes.find(open, start + 1);
    }
    if (start == std::string::npos)
        return std::string();
    // Searching from the start found above passes over any closing tag that stands before the
    // element.
    const size_t end = bytes.find(close, start);
    const size_t stop = end == std::string::npos ? bytes.size() : end + close.size();
    // Measured before the copy is made, closing tag included; an element of exactly 16777216 bytes
    // is still returned.
    if (stop - start > kMaxLevelTextSize) {
        if (tooLong)
            *tooLong = true;
        return std::string();
    }
    return bytes.substr(start, stop - start);
}

}  // namespace pindle
