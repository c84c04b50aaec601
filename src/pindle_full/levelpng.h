#pragma once
// Level PNG files: a 256 x 192 picture of a level that carries the level document in PNG
// text chunks, so that players can share levels as pictures.
//
// A level file holds, in this order, the uncompressed text chunks "PindleLevel" (the level
// XML text), "Checksum" (the engine's 32-character hash of that text), "Version" ("1.0.0",
// the container's version) and "PindleVersion" (the program's build constant); uploaded
// copies add "WebId", "LevelName" and "LevelDesc". Pictures are written with a deflate
// window of 2048 bytes and no chunk of the encoder's own. The level text stays uncompressed
// so that the level loader can find the "<Level" element among the file's raw bytes.
//
// Level files come from other players: a file that does not decode, or is larger than
// kMaxLevelFileSize, is logged ("error: <n>", the codec's error number) and gives nothing; a level text that does not match its checksum, or that
// is longer than kMaxLevelTextSize, is refused with one line. A file from a newer program
// logs "error: The level requires newer version of the game: <version>" and still loads,
// unless the caller asks to refuse it. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vosk {
class CXmlNode;
}

namespace pindle {

class CPhysicsTask;
class CPindleDrawingData;
struct CWebApiError;

// Version of the level container, the "Version" chunk.
inline const char* const kLevelPngVersion = "1.0.0";
// Size of a level file's picture.
constexpr int kLevelPngWidth = 256;
constexpr int kLevelPngHeight = 192;
// Deflate window of every level picture.
constexpr int kLevelPngWindow = 2048;
// Longest level text read from a file or picked out of a file's bytes.
constexpr std::size_t kMaxLevelTextSize = 16u * 1024u * 1024u;
// Largest file the readers decode: a level text at the cap and a picture of the largest size
// the codec takes fit well below it.
constexpr std::uintmax_t kMaxLevelFileSize = 64u * 1024u * 1024u;
// Largest file the level loader reads: a level text at its cap and a level picture (a
// 256 x 192 picture takes well below the megabyte added).
constexpr std::size_t kMaxLevelLoadSize = kMaxLevelTextSize + 1024u * 1024u;

// The drawing painted at scale 1 and sampled into w x h RGBA pixels (rows from the top;
// every output pixel takes the source pixel at (x * W / w, y * H / h) of the W x H painted
// sprite). Empty when nothing could be painted or a side is below 1.
std::vector<uint8_t> PaintLevelPicture(CPindleDrawingData* drawing, int width, int height);

// Writes a level file from the level text and a 256 x 192 RGBA picture. False (one log
// line) when the picture is of the wrong size or the file cannot be written.
bool WriteLevelPng(const std::string& fileName, const std::string& levelText, const std::vector<uint8_t>& rgba);

// The level text of a level file, or "" (no file, no "PindleLevel", a decoding error, a
// checksum that does not match, a text that is too long). With `refuseNewer`, a file from a
// newer program also gives "" after its log line. `newer`, when given, tells whether the
// file came from a newer program.
std::string ReadLevelPngXml(const std::string& fileName);
// `refusal`, when given, says in words for the player why the result is "" ("" otherwise).
std::string ReadLevelPngXml(const std::string& fileName, bool refuseNewer, bool* newer, std::string* refusal = nullptr);

// The level document of a level file as a new tree (the caller frees it with
// vosk::CXmlNode::FreeNode), or null when ReadLevelPngXml gives "" or the text holds no
// element. The text is read line by line, as level files are, so the tree is the one the
// level loader reads from the same file.
vosk::CXmlNode* LoadLevelFromPng(const std::string& fileName);
// The same, with the reason of a null result in words for the player ("" otherwise).
vosk::CXmlNode* LoadLevelFromPng(const std::string& fileName, std::string& refusal);
// The same for a physics task's caller (the task itself is not touched). A file from a newer
// program, when an error record is given, marks the record failed and gives null; without
// one it is read.
vosk::CXmlNode* LoadLevelFromPng(CPhysicsTask& task, const std::string& fileName, CWebApiError* error);

// The first "WebId" of the file, or "" (also when the file does not decode, with the line).
std::string ReadLevelPngWebId(const std::string& fileName);

// Rewrites the level file with the site's chunks (earlier "WebId", "LevelName", "LevelDesc"
// and identification chunks dropped, the others kept in their order, the new three after
// them) and writes the 128 x 96 thumbnail (every second pixel of every second row) carrying
// only "WebId". A file that does not decode writes nothing (false, one line).
bool PrepareLevelPngForUpload(const std::string& levelFile, const std::string& webId, const std::string& thumbnailFile,
                              const std::string& levelName, const std::string& levelDescription);

// Writes a picture of the level of the physics task, without text chunks: the level's
// drawing sampled into width x height pixels (truncated to whole pixels; false below 1).
bool SaveLevelSnapshotPng(CPhysicsTask& task, const std::string& fileName, float width, float height);
bool SaveLevelSnapshotPng(CPhysicsTask& task, const std::string& fileName, float width, float height, float unused1,
                          float unused2);

// Writes the level file of a level whose text is given: the level's drawing scaled by 0.5
// about (0, 0) and sampled into 256 x 192 pixels, with the text chunks.
bool SaveLevelPngWithText(CPhysicsTask& task, const std::string& fileName, const std::string& levelText);
// Writes the level file of the physics task's level (its SaveLevelToXml tree as the XML
// writer writes it), replacing the file in one step. False with one line when the picture
// cannot be painted or the file cannot be written; an old file then stays.
bool SaveLevelPng(CPhysicsTask& task, const std::string& fileName);

// Whether the bytes start with the PNG signature.
bool HasPngSignature(const std::string& bytes);

// The level element of a text that may hold other bytes around it (a level PNG file handed
// to the level loader): from the first "<Level" to the end of the first "</Level>" after
// it, or to the end of the bytes when there is no closing tag; "" when there is no "<Level"
// or the element would exceed kMaxLevelTextSize (`tooLong`, when given, then says so).
// Nothing is logged.
std::string FindLevelElementText(const std::string& bytes, bool* tooLong = nullptr);

}  // namespace pindle
