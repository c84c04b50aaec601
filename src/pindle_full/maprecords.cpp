/*
 * Reads and writes the map's records as XML and can dump per-island camera bounds as text. A
 * record's Serialize serves both directions, with the file system object saying which one is
 * running. In the level graph an entry's index in the vector is its id, and connections refer to
 * entries by that index, so entries must not be reordered or removed without adjusting the
 * connections.
 */
#include "pindle_full/maprecords.h"

#include <algorithm>
#include <fstream>

#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml_filesys.h"
#include "vosk/utils/xml/xml_node.h"
#include "vosk/utils/xml/xml_serialize.h"

namespace pindle {

namespace {

const char* const kLevelEntryElement = "LevelEntry";
const char* const kConnectionElement = "Connection";

// Any index within the vector counts, also one filled by default: with entries 0 and 3 read, the
// size is 4 and id 2 passes.
bool Names(const std::vector<CLevelEntry>& entries, int id) { return id >= 0 && id < static_cast<int>(entries.size()); }

void ReadLevelGraph(vosk::CXmlFileSys& fs, std::vector<CLevelEntry>& entries,
                    std::vector<CLevelConnection>& connections, bool asMap)
{
    entries.clear();
    connections.clear();
    const bool editing = asMap && CurrentDebugOptions().mapEditing;
    const int count = fs.current->GetChildCount();
    for (int i = 0; i < count; ++i) {
        vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child->GetName() == kLevelEntryElement) {
            CLevelEntry entry;
            vosk::XmlConvertTo(child, entry);
            // The id sizes the vector below, so the upper limit keeps one bad number in the file
            // from demanding a huge allocation, and the lower one keeps the index valid.
            if (entry.id < 0 || entry.id > kMaxLevelEntryId) {
                vosk::CLog::GetSingleton()->Warning()
                    << "Map data: skipped a level entry with id " << entry.id << std::endl;
                continue;
            }
            // Entries may come in any order. Id 5 on a vector of 2 grows it to 6, leaving 2 to 4
            // as default entries until the file supplies them.
            if (entry.id >= static_cast<int>(entries.size()))
                entries.resize(static_cast<std::size_t>(entry.id) + 1);
            // open is not stored in the XML; it is worked out at each read. Types 1 and 3 are open
            // from the start, others once completed, and map editing opens those read from the
            // file.
            entry.open = entry.type == 1 || CPindleLevelList::GetSingleton()->IsLevelCompleted(entry.LevelFilename) ||
                         entry.type == 3 || editing;
            // When two entries share an id, the later one replaces the earlier.
            entries[static_cast<std::size_t>(entry.id)] = entry;
        } else if (child->GetName() == kConnectionElement) {
            CLevelConnection connection;
            vosk::XmlConvertTo(child, connection);
            connections.push_back(connection);
        }
    }
    // Runs only after all children are read, because a connection may stand in the file before the
    // entries it names.
    const auto dangling = [&entries](const CLevelConnection& c) {
        if (Names(entries, c.id_first) && Names(entries, c.id_second))
            return false;
        vosk::CLog::GetSingleton()->Warning() << "Map data: skipped a connection from " << c.id_first << " to "
                                              << c.id_second << ", which names no entry" << std::endl;
        return true;
    };
    connections.erase(std::remove_if(connections.begin(), connections.end(), dangling), connections.end());
    if (asMap) {
        // Default entries that fill gaps carry id 0 until this pass gives each its index.
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i].id = static_cast<int>(i);
    }
}

// A bound's size as an int, held within the int range.
int SizeOf(float high, float low)
{
    const float size = high - low;
    // A float outside the int range must not be cast to int. Floats just below 2^31 are 128 apart,
    // so 2147483520 is the largest one that still fits.
    return size >= 2147483520.f ? 2147483520 : size <= -2147483520.f ? -2147483520 : static_cast<int>(size);
}

// A list of records, one child `element` each: reading clears the list first.
template <class C>
void SerializeRecordList(vosk::CXmlFileSys& fs, C& list, const char* element)
{
    if (!fs.current)
        return;
    if (fs.IsReading()) {
        list.clear();
        vosk::XmlNodesToContainer(fs, list, element);
    } else if (fs.IsWriting()) {
        vosk::XmlContainerToNodes(fs, list, element);
    }
}

}  // namespace

// The default position is the centre of the 1024 x 768 logical screen.
CLevelEntry::CLevelEntry() : GfxPosition(512, 384), id(0), type(0), StarAmount(0), island_id(0), open(false) {}

void CLevelEntry::Serialize(vosk::CXmlFileSys& fs)
{
    VOSK_XML_ATTRIBUTE(fs, "id", id);
    VOSK_XML_ATTRIBUTE(fs, "type", type);
    VOSK_XML_ATTRIBUTE(fs, "island_id", island_id);
    VOSK_XML_ELEMENT(fs, "LevelFilename", LevelFilename);
    VOSK_XML_ELEMENT(fs, "GfxPosition", GfxPosition);
    VOSK_XML_ELEMENT(fs, "StarAmount", StarAmount);
}

void CLevelConnection::Serialize(vosk::CXmlFileSys& fs)
{
    VOSK_XML_ATTRIBUTE(fs, "id_first", id_first);
    VOSK_XML_ATTRIBUTE(fs, "id_second", id_second);
}

void SerializeLevelGraph(vosk::CXmlFileSys& fs, std::vector<CLevelEntry>& entries,
                         std::vector<CLevelConnection>& connections, bool asMap)
{
    if (!fs.current)
        return;
    if (fs.IsReading()) {
        ReadLevelGraph(fs, entries, connections, asMap);
    } else if (fs.IsWriting()) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Writes a copy whose id is its index, so the ids in the file agree with the
            // connections while the caller's entries stay unchanged.
            CLevelEntry copy = entries[i];
            copy.id = static_cast<int>(i);
            fs.WriteValue(copy, kLevelEntryElement);
        }
        vosk::XmlContainerToNodes(fs, connections, kConnectionElement);
    }
}

// Passing false means that map editing does not open the entries and their ids are not renumbered
// after reading.
void CLevelMapData::Serialize(vosk::CXmlFileSys& fs) { SerializeLevelGraph(fs, entries, connections, false); }

bool CLevelMapData::HasLevelFile(const std::string& fileName) const
{
    return std::any_of(entries.begin(), entries.end(),
                       [&fileName](const CLevelEntry& e) { return e.LevelFilename == fileName; });
}

void CLevelMapData::GrowEntries(std::size_t size)
{
    // Only grows, so a smaller size never drops entries.
    if (size > entries.size())
        entries.resize(size);
}

CIslandEntry::CIslandEntry() : island_id(-1), star_amount(0), GfxPosition(0, 0), LockPosition(0, 0), TextPosition(0, 0) {}

void CIslandEntry::Serialize(vosk::CXmlFileSys& fs)
{
    VOSK_XML_ATTRIBUTE(fs, "island_id", island_id);
    VOSK_XML_ATTRIBUTE(fs, "star_amount", star_amount);
    VOSK_XML_ELEMENT(fs, "ImageFile", ImageFile);
    VOSK_XML_ELEMENT(fs, "GfxPosition", GfxPosition);
    VOSK_XML_ELEMENT(fs, "LockPosition", LockPosition);
    VOSK_XML_ELEMENT(fs, "TextPosition", TextPosition);
}

void SerializeIslandEntries(vosk::CXmlFileSys& fs, std::vector<CIslandEntry>& islands)
{
    SerializeRecordList(fs, islands, "IslandEntry");
}

void CIslandList::Serialize(vosk::CXmlFileSys& fs) { SerializeIslandEntries(fs, islands); }

void CIslandCameraData::Serialize(vosk::CXmlFileSys& fs)
{
    VOSK_XML_ATTRIBUTE(fs, "island_id", island_id);
    VOSK_XML_ATTRIBUTE(fs, "camera_filename", camera_filename);
    VOSK_XML_ATTRIBUTE(fs, "stars_low", stars_low);
    VOSK_XML_ATTRIBUTE(fs, "stars_high", stars_high);
}

bool CIslandCameraData::AppliesTo(int island, int stars) const
{
    // The upper limit is excluded: with stars_low 5 and stars_high 10, 9 stars apply and 10 do
    // not, so ranges 5 to 10 and 10 to 15 meet without overlapping.
    return island == island_id && stars_low <= stars && stars < stars_high;
}

void CIslandCameraList::Serialize(vosk::CXmlFileSys& fs) { SerializeRecordList(fs, cameras, "IslandCameraData"); }

// These are defaulted here, where cpindledrawingdata.h is included, so CPindleDrawingData is a
// complete type when the drawing is destroyed.
CSeaRoute::CSeaRoute() = default;
CSeaRoute::~CSeaRoute() = default;
CSeaRoute::CSeaRoute(CSeaRoute&&) noexcept = default;
CSeaRoute& CSeaRoute::operator=(CSeaRoute&&) noexcept = default;

void CSeaRoute::Serialize(vosk::CXmlFileSys& fs)
{
    VOSK_XML_ATTRIBUTE(fs, "island1", island1);
    VOSK_XML_ATTRIBUTE(fs, "island2", island2);
    if (fs.IsReading()) {
        // A fresh drawing for each read keeps nothing of an earlier one. After reading, DrawData
        // is never null; when writing, a null drawing just leaves the element out.
        DrawData = std::make_unique<CPindleDrawingData>();
        VOSK_XML_ELEMENT(fs, "DrawData", *DrawData);
    } else if (fs.IsWriting() && DrawData) {
        VOSK_XML_ELEMENT(fs, "DrawData", *DrawData);
    }
}

void CSeaRoutesHandler::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    if (fs.IsReading()) {
        Clear();
        const int count = fs.current->GetChildCount();
        for (int i = 0; i < count; ++i) {
            vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
            if (child->GetName() != "SeaRoute")
                continue;
            CSeaRoute route;
            vosk::XmlConvertTo(child, route);
            // The route must be moved: declaring the move operations leaves the class without copy
            // operations.
            routes.push_back(std::move(route));
        }
    } else if (fs.IsWriting()) {
        for (const CSeaRoute& route : routes)
            fs.WriteValue(route, "SeaRoute");
    }
}

std::string GetIslandDrawingFileName(int island)
{
    // The 0 is a fixed part of the name, not padding: 3 gives island03 and 12 gives island012.
    return "data/map/island0" + std::to_string(island) + "_drawing.xml";
}

bool DumpCameraBounds(const std::vector<CLevelEntry>& entries, const std::string& path)
{
    struct SBounds
    {
        // Minimum and maximum start reversed, so the first entry of an island replaces both. An
        // island without entries keeps these values in the dump.
        float camMinX = 100000, camMinY = 100000, camMaxX = -100000, camMaxY = -100000;
        float bgMinX = 100000, bgMinY = 100000, bgMaxX = -100000, bgMaxY = -100000;
    };
    SBounds bounds[9];
    for (const CLevelEntry& entry : entries) {
        // bounds has nine slots, for islands 0 to 8; entries of other islands are left out.
        if (entry.island_id < 0 || entry.island_id > 8)
            continue;
        SBounds& b = bounds[entry.island_id];
        const float x = static_cast<float>(entry.GfxPosition.x), y = static_cast<float>(entry.GfxPosition.y);
        b.bgMinX = std::min(b.bgMinX, x - 200);
        b.bgMinY = std::min(b.bgMinY, y - 150);
        b.bgMaxX = std::max(b.bgMaxX, x + 200);
        b.bgMaxY = std::max(b.bgMaxY, y + 150);
        // The camera offset that brings the entry to the screen's centre. For x = 700, u is -188,
        // so this entry alone gives a range of -338 to -38. The limits are applied at every step:
        // for x = 3000, u - 150 is -2638 and the minimum is held at -2488.
        const float u = 512 - x, v = 384 - y;
        b.camMinX = std::max(-2488.f, std::min(b.camMinX, u - 150));
        b.camMinY = std::max(-1865.f, std::min(b.camMinY, v - 115));
        b.camMaxX = std::min(2510.f, std::max(b.camMaxX, u + 150));
        b.camMaxY = std::min(1884.f, std::max(b.camMaxY, v + 115));
    }
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    if (!out)
        return false;
    for (int i = 0; i < 9; ++i) {
        const SBounds& b = bounds[i];
        out << "island: " << i << "\n";
        // The minimum is written with one screen size added, the maximum as it is: a camMinX of
        // -338 appears as 686.
        out << "camera_offset_min: x=\"" << b.camMinX + 1024 << "\" y=\"" << b.camMinY + 768 << "\"\n";
        out << "camera_offset_max: x=\"" << b.camMaxX << "\" y=\"" << b.camMaxY << "\"\n";
        out << "background_pos_min: x=\"" << b.bgMinX << "\" y=\"" << b.bgMinY << "\"\n";
        // The LL suffix makes the sum a long long, so adding the screen size to a value near the
        // int limit cannot overflow.
        out << "background_pos_max: size_x=\"" << SizeOf(b.bgMaxX, b.bgMinX) + 1024LL << "\" size_y=\""
            << SizeOf(b.bgMaxY, b.bgMinY) + 768LL << "\"\n";
    }
    return static_cast<bool>(out);
}

}  // namespace pindle
