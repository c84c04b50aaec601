#pragma once
// What a level document may hold, checked while it is read: a level file whose tree would
// hold more than the world can take, or more than a level is worth reading, stops being read
// at the first element, attribute list or text too many, so a hostile file costs no more than
// the limits allow, whatever its size and shape.
//
// The limits: at most kMaxLevelBodies bodies ("Body", either layout), kMaxLevelShapes shapes
// ("Shape"; rope segments count too, see CheckLevelLimits), b2_maxPolyVertices vertices in a
// polygon shape ("Vertex" of a "Shape"'s "Vertices"), kMaxOldPolygonVertices in a polygon of
// the old layout ("Vertex" of "PolygonVertices"), kMaxLevelPins pins ("WallPin" and "UserPin",
// which hold the level's joints), kMaxLevelElements elements, kMaxLevelAttributes attributes
// and kMaxLevelTextBytes bytes of text (texts, element names, attribute names and values) in
// all, and kMaxLevelPoints points of drawings, ropes and paths in all (the pieces of the point
// lists of "DrawData" and "Vertices" texts, and the old layout's "P" elements). The bytes of
// text count what the reading keeps and what it skips alike: comments, CDATA sections,
// declarations, text outside any element, end tags' names, and the blanks and line feeds
// between tags and at the ends of texts count as text (CXmlTreeCounts), so every file of more
// than kMaxLevelTextBytes bytes that is not markup stops there, whatever it is made of.
// Level files larger than kMaxLevelLoadSize (levelpng.h) are not read at all. Main thread only.

#include <cstddef>
#include <string>
#include <string_view>

#include "vosk/utils/xml/xml_handler.h"

namespace pindle {

// Bodies and shapes: the world's broad phase holds 512 shapes, and every body has one.
constexpr std::size_t kMaxLevelBodies = 512;
constexpr std::size_t kMaxLevelShapes = 512;
// Old polygons: only the first 64 points are built, the rest was read and left.
constexpr int kMaxOldPolygonVertices = 1024;
constexpr std::size_t kMaxLevelPins = 512;
// Several times what a level whose every body, shape and pin is at the limit holds (about
// 12,000 elements, 20,000 attributes and 400 KB of text), with drawings of as many points as a
// player draws in a long session: each costs little to read (the whole of them, a small part
// of a frame's worth of a second).
constexpr std::size_t kMaxLevelElements = 65536;
constexpr std::size_t kMaxLevelAttributes = 65536;
constexpr std::size_t kMaxLevelTextBytes = 4u * 1024u * 1024u;
constexpr std::size_t kMaxLevelPoints = 65536;

// The watcher that the level loader sets on its tree builder.
class CLevelLimits final : public vosk::CXmlElementWatcher
{
public:
    bool Admit(const vosk::CXmlNode* father, std::string_view name) override;
    // The same for an element that has `before` elder siblings under its father.
    bool AdmitAt(const vosk::CXmlNode* father, std::string_view name, int before);
    bool AdmitText(const vosk::CXmlNode* element, std::string_view text) override;
    vosk::CXmlTreeLimits GetTreeLimits() const override;
    void OnTreeLimit(vosk::EXmlTreeLimit limit) override;
    std::size_t GetShapes() const { return shapes; }
    std::size_t GetPoints() const { return points; }
    // What the document exceeds, as the rest of a sentence that begins with the level (for
    // instance "has more than 512 bodies, the most the world holds"); "" while it fits.
    const std::string& GetExcess() const { return excess; }

private:
    // Adds points; past the limit the document is refused.
    void AddPoints(std::size_t count);

    std::size_t elements = 0;
    std::size_t bodies = 0;
    std::size_t shapes = 0;
    std::size_t pins = 0;
    std::size_t points = 0;
    std::string excess;
};

// A level document read from its text, line by line, against the limits.
struct SLevelTree
{
    vosk::CXmlNode* root = nullptr;  // the caller's to free; null when the document was refused
    std::string excess;              // what the document exceeds (CLevelLimits::GetExcess)
    bool complete = false;           // the reading closed every element it opened
    vosk::CXmlTreeCounts made;       // what the reading made before it ended or stopped
    std::size_t points = 0;          // the points counted in its texts and "P" elements
};
SLevelTree ReadLevelTree(const std::string& text);

// A level file read as the level loader reads it: a file larger than kMaxLevelLoadSize is
// not read; a level PNG's level element is read from its bytes; the tree is checked against
// the limits as it is read and then whole (CheckLevelLimits). A refused file gives a null
// root, one warning line that begins with `who` and names the file, and `refusal`, the reason
// for a message to the player. A file that gives a level gives its 32-character hash too
// (vosk::GetChecksum of the bytes the tree was read from), so the level and its hash are of
// one reading even when the file is replaced right after.
// While a CCheckedLevelFile holds a file of the same name (compared exactly), the file is not
// read again: the first ReadLevelFile of that name takes what was held.
struct SLevelFile
{
    vosk::CXmlNode* root = nullptr;  // the caller's to free
    std::string refusal;
    vosk::CXmlTreeCounts made;
    std::string hash;  // "" when refused
};
SLevelFile ReadLevelFile(const std::string& fileName, const char* who);

// A level file read and checked once, held for the level loader that reads the same file
// next, so that the level is built from the very bytes that were checked (the manager checks
// a level file before it leaves the screen it shows, and the level loader would read the file
// a second time, which a writer may have replaced in between). Held for the holder's life, at
// most one at a time (a newer holder hides the older one until it goes); a tree no reader
// took is freed with the holder. Main thread only.
class CCheckedLevelFile
{
public:
    // Takes the file over (its tree is the holder's until a reader takes it).
    CCheckedLevelFile(const std::string& fileName, SLevelFile file);
    ~CCheckedLevelFile();
    CCheckedLevelFile(const CCheckedLevelFile&) = delete;
    CCheckedLevelFile& operator=(const CCheckedLevelFile&) = delete;

private:
    friend SLevelFile ReadLevelFile(const std::string& fileName, const char* who);
    std::string fileName;
    SLevelFile file;
    bool taken = false;
    CCheckedLevelFile* hidden;  // the holder this one hides
};

// The whole tree against the same limits, and its ropes: a rope may have kMaxRopeSegments
// segments, which count as shapes. "" when the level fits, else what it exceeds.
std::string CheckLevelLimits(const vosk::CXmlNode* root);

}  // namespace pindle
