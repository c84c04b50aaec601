/*
 * Decides whether a level file may be loaded, by measuring its size and counting its parts against
 * fixed maxima. ReadLevelFile gets the bytes, ReadLevelTree parses them with a CLevelLimits as
 * watcher so that an oversized level is caught while its tree is built, and CheckLevelLimits then
 * walks the finished tree to add the shapes its ropes need. The first breach is kept as text and
 * makes later admissions fail at once. A CCheckedLevelFile in scope can hold a result already
 * read, which ReadLevelFile hands over once instead of going to the disk.
 */
#include "pindle_full/levellimits.h"

#include <string_view>
#include <utility>
#include <vector>

#include "pindle_full/cropes.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/levelpng.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "platform/file_system.h"
#include "vosk/physics/common/b2settings.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/crypt/checksum.h"
#include "vosk/utils/xml/xml_handler.h"
#include "vosk/utils/xml/xml_parser.h"
#include "vosk/utils/xml/xml_node.h"
#include "vosk/utils/xml/xml_serialize.h"

namespace pindle {

namespace {

bool Named(const vosk::CXmlNode* node, std::string_view name) { return node && node->GetName() == name; }

// The result is a predicate without its subject, which the callers put in front: a limit of 5 pins
// reads "has more than 5 pins, the most a level may have".
std::string More(std::size_t limit, const char* what, const char* holder)
{
    return "has more than " + std::to_string(limit) + " " + what + ", the most " + holder;
}

// The pieces a point list text is read in ("x,y;" each, the last one's ";" may be missing):
// as many as the points it can give.
std::size_t PointPieces(std::string_view text)
{
    std::size_t pieces = 0;
    // Both "1,2;3,4" and "1,2;3,4;" give 2: the first returns from the missing ";" with the open
    // piece added, the second runs off the end after its second ";". An empty text gives 0.
    for (std::size_t at = 0; at < text.size(); ++at) {
        at = text.find(';', at);
        if (at == std::string_view::npos)
            return pieces + 1;
        ++pieces;
    }
    return pieces;
}

}  // namespace

bool CLevelLimits::Admit(const vosk::CXmlNode* father, std::string_view name)
{
    // While the tree is built, the father holds the elder siblings only.
    return AdmitAt(father, name, father ? father->GetChildCount() : 0);
}

// The caller passes the number of elder siblings because a finished tree's father already holds
// the younger ones too.
bool CLevelLimits::AdmitAt(const vosk::CXmlNode* father, std::string_view name, int before)
{
    if (!excess.empty())
        return false;
    // Counting comes before comparing, so exactly the maximum is admitted and the next one is
    // refused.
    if (++elements > kMaxLevelElements) {
        excess = More(kMaxLevelElements, "elements", "a level file may have");
    } else if (name == "Body") {
        if (++bodies > kMaxLevelBodies)
            excess = More(kMaxLevelBodies, "bodies", "the world holds");
    } else if (name == "Shape") {
        if (++shapes > kMaxLevelShapes)
            excess = More(kMaxLevelShapes, "shapes", "the world holds");
    } else if (name == "Vertex") {
        // The vertex at hand is number before + 1: with a limit of 8, the one with 8 elder
        // siblings is the ninth and is refused. Named turns a null father away before GetFather is
        // called on it.
        if (Named(father, "Vertices") && Named(father->GetFather(), "Shape") && before >= b2_maxPolyVertices)
            excess = "has a polygon Shape of more than " + std::to_string(b2_maxPolyVertices) +
                     " vertices, the most a polygon holds";
        else if (Named(father, "PolygonVertices") && before >= kMaxOldPolygonVertices)
            excess = "has a polygon of more than " + std::to_string(kMaxOldPolygonVertices) +
                     " vertices, the most an old level's polygon may have";
    } else if (name == "WallPin" || name == "UserPin") {
        if (++pins > kMaxLevelPins)
            excess = More(kMaxLevelPins, "pins", "a level may have");
    } else if (name == "P") {
        AddPoints(1);
    }
    return excess.empty();
}

bool CLevelLimits::AdmitText(const vosk::CXmlNode* element, std::string_view text)
{
    if (!excess.empty())
        return false;
    // Points come as list text here or as P elements in AdmitAt; both add to the same total.
    if (element->GetName() == "DrawData" || element->GetName() == "Vertices")
        AddPoints(PointPieces(text));
    return excess.empty();
}

// These two maxima are handed out, not counted in this class; a breach comes back through
// OnTreeLimit.
vosk::CXmlTreeLimits CLevelLimits::GetTreeLimits() const
{
    vosk::CXmlTreeLimits limits;
    limits.attributes = kMaxLevelAttributes;
    limits.textBytes = kMaxLevelTextBytes;
    return limits;
}

void CLevelLimits::OnTreeLimit(vosk::EXmlTreeLimit limit)
{
    if (!excess.empty())
        return;
    if (limit == vosk::EXmlTreeLimit::kAttributes)
        excess = More(kMaxLevelAttributes, "attributes", "a level file may have");
    else
        excess = More(kMaxLevelTextBytes, "bytes of text", "a level file may have");
}

void CLevelLimits::AddPoints(std::size_t count)
{
    points += count;
    if (points > kMaxLevelPoints)
        excess = More(kMaxLevelPoints, "points in its drawings and ropes", "a level may have");
}

// Counts from zero with limits of its own, so it does not depend on how the tree was built. An
// empty result means that the level fits, and a null root gives that too.
std::string CheckLevelLimits(const vosk::CXmlNode* root)
{
    if (!root)
        return std::string();
    CLevelLimits limits;
    if (!limits.AdmitAt(nullptr, root->GetName(), 0))
        return limits.GetExcess();
    std::size_t ropeSegments = 0;
    // Document order, with a stack of its own: documents may nest deeply.
    struct SOpen
    {
        const vosk::CXmlNode* node;
        int next;  // the next child to visit
    };
    std::vector<SOpen> open{{root, 0}};
    while (!open.empty()) {
        SOpen& top = open.back();
        if (top.next == top.node->GetChildCount()) {
            open.pop_back();
            continue;
        }
        // The father and the index are copied and the position advanced before the push below,
        // which may move the stack's elements and leave top dangling.
        const vosk::CXmlNode* father = top.node;
        const int index = top.next++;
        const vosk::CXmlNode* child = father->GetChild(static_cast<unsigned int>(index));
        if (!limits.AdmitAt(father, child->GetName(), index))
            return limits.GetExcess();
        // The rope is read only to learn how many segments it makes at the current rope extents,
        // as each takes a shape in the world. Its children are not walked.
        if (child->GetName() == std::string_view("RopeBody")) {
            CRopeData rope;
            vosk::XmlConvertTo(const_cast<vosk::CXmlNode*>(child), rope);
            bool beyond = false;
            ropeSegments +=
                std::size_t(CountRopeSegments(rope.points, CurrentGameplayOptions().ropeExtents.x, beyond));
            if (beyond)
                return "has a rope of more than " + std::to_string(kMaxRopeSegments) +
                       " segments, the most a rope may have";
            continue;
        }
        open.push_back({child, 0});
    }
    // Shape elements and rope segments share one maximum: 10 shapes and a rope of 5 segments need
    // 15. Either count alone may fit while the sum does not.
    const std::size_t shapes = limits.GetShapes() + ropeSegments;
    if (shapes > kMaxLevelShapes)
        return "needs " + std::to_string(shapes) + " shapes, more than the " + std::to_string(kMaxLevelShapes) +
               " the world holds";
    return std::string();
}

SLevelTree ReadLevelTree(const std::string& text)
{
    CLevelLimits limits;
    vosk::CXmlHandler handler;
    handler.SetWatcher(&limits);
    vosk::CXmlParser parser;
    parser.ParseLines(text, handler);
    SLevelTree tree;
    tree.root = handler.GetRootNode();
    tree.excess = limits.GetExcess();
    tree.complete = handler.IsComplete();
    tree.made = handler.GetCounts();
    tree.points = limits.GetPoints();
    // The tree of a refused level is freed here, so the caller gets either a root to own or an
    // excess, not both.
    if (!tree.excess.empty()) {
        vosk::CXmlNode::FreeNode(tree.root);
        tree.root = nullptr;
    }
    return tree;
}

namespace {
// The innermost holder of a checked level file, or null.
CCheckedLevelFile* checkedLevel = nullptr;
}  // namespace

// The holder it hides is remembered before this one takes its place, so nested holders form a
// stack.
CCheckedLevelFile::CCheckedLevelFile(const std::string& fileName, SLevelFile file)
    : fileName(fileName), file(std::move(file)), hidden(checkedLevel)
{
    checkedLevel = this;
}

CCheckedLevelFile::~CCheckedLevelFile()
{
    // Holders live in scopes: the innermost goes first.
    if (checkedLevel == this)
        checkedLevel = hidden;
    // Once ReadLevelFile has taken the result, the tree belongs to its caller and must not be
    // freed here.
    if (!taken)
        vosk::CXmlNode::FreeNode(file.root);
}

SLevelFile ReadLevelFile(const std::string& fileName, const char* who)
{
    // Only the innermost holder is asked, and the name must match exactly. It gives its result
    // once: a second read of the same name goes to the disk, since the tree has a new owner.
    if (CCheckedLevelFile* held = checkedLevel; held && !held->taken && held->fileName == fileName) {
        held->taken = true;
        SLevelFile file = held->file;
        held->file.root = nullptr;
        return file;
    }
    // A FIFO or a device is refused rather than waited on; such a file holds no level. A file
    // larger than any level is not read at all.
    std::string contents;
    bool tooLarge = false;
    platform::ReadRegularFileUpTo(fileName, kMaxLevelLoadSize, contents, tooLarge);
    // A level PNG file carries its level text uncompressed among the picture's bytes: the
    // level element is read from there, whatever lies around it (the picture's bytes are kept
    // for the hash).
    bool tooLong = contents.size() > kMaxLevelTextSize;
    std::string pngBytes;
    if (HasPngSignature(contents)) {
        pngBytes.swap(contents);
        contents = FindLevelElementText(pngBytes, &tooLong);
    }
    // Swapping with an empty temporary drops the large buffers before parsing. The parser then
    // sees an empty text, and the flags keep the real reason for the refusal.
    if (tooLong || tooLarge) {
        std::string().swap(contents);
        std::string().swap(pngBytes);
    }
    SLevelTree tree = ReadLevelTree(contents);
    // Rope segments are not counted during parsing, so a complete tree gets this second check.
    if (tree.excess.empty() && tree.complete)
        tree.excess = CheckLevelLimits(tree.root);
    SLevelFile file;
    file.made = tree.made;
    // For a picture the hash covers the whole file, not just the level text inside it. It must be
    // taken before the buffers are emptied below.
    if (tree.root && tree.excess.empty() && tree.complete)
        file.hash = vosk::GetStringChecksum(pngBytes.empty() ? contents : pngBytes, 32);
    std::string().swap(contents);
    std::string().swap(pngBytes);
    vosk::CLog* log = vosk::CLog::GetSingleton();
    const std::string name = LoggableName(fileName);
    // The order of the cases matters: an oversized file was parsed as empty text and an excess has
    // already cost the tree its root, so both would be reported as holding no level if the root
    // were tested first.
    if (tooLarge) {
        log->Warning() << who << " - \"" << name << "\" is larger than " << kMaxLevelLoadSize
                       << " bytes, more than any level; nothing was read" << std::endl;
        file.refusal = "it is larger than any level";
    } else if (tooLong) {
        log->Warning() << who << " - the level in \"" << name << "\" is too long; nothing was read" << std::endl;
        file.refusal = "its level is too long";
    } else if (!tree.excess.empty()) {
        log->Warning() << who << " - \"" << name << "\" " << tree.excess << "; nothing was read" << std::endl;
        file.refusal = "its level " + tree.excess;
    } else if (!tree.root) {
        log->Warning() << who << " - no level in \"" << name << "\"" << std::endl;
        file.refusal = "it holds no level";
    } else if (!tree.complete) {
        // Half a level would play (and save) as a broken one.
        log->Warning() << who << " - \"" << name << "\" is cut short or not a level; nothing was read" << std::endl;
        file.refusal = "it is cut short or is no level";
    }
    // An empty refusal is the mark of success, and only then does the caller receive the tree. A
    // refused file leaves with neither root nor hash.
    if (file.refusal.empty()) {
        file.root = tree.root;
    } else {
        vosk::CXmlNode::FreeNode(tree.root);
        file.hash.clear();
    }
    return file;
}

}  // namespace pindle
