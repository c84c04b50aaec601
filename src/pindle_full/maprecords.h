#pragma once
// The records of the world map's data files under "data/map/": the level graph (entries and
// connections, root "MapData"), the islands ("IslandData"), the camera file of each island by
// star range ("IslandsAndCameras"), the sea routes ("SeaRoutesHandler"), the island drawing
// file names and the camera-bounds dump "temp/map_camerastuff.txt".
//
// Each record reads and writes through one Serialize: attributes and children are read only
// when present (else the field keeps its value) and other keys are ignored; the root's name
// is never checked. List readers clear their list first and take only their own element.
//
// Level graph: a "LevelEntry" goes to the index its id names, the list growing with default
// entries; a later entry of the same id replaces the earlier. Ids below 0 or above
// kMaxLevelEntryId are skipped with one warning each, and so are connections that name no
// entry once the whole graph is read. Entries are written with their index as id. Reading sets
// `open`: type 1 or 3, or the level list records the file (exact name) as completed; the
// map's own reader (asMap) also opens every entry while the debug option "mapEditing" is on
// and gives gap entries their index as id.
//
// Sea route: reading always leaves the route owning a drawing (empty without "DrawData");
// writing adds "DrawData" only when the route has one. The route (10 n + 2, n) is island n's
// lead-out. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "vosk/utils/math/vector2.h"

namespace vosk {
class CXmlFileSys;
}

namespace pindle {

class CPindleDrawingData;

const int kMaxLevelEntryId = 4096;

class CLevelEntry
{
public:
    CLevelEntry();
    void Serialize(vosk::CXmlFileSys& fs);

    std::string LevelFilename;
    vosk::math::CVector2<int> GfxPosition;
    int id;
    int type;        // 0 a level; 1 and 3 open whatever the progress
    int StarAmount;
    int island_id;
    bool open;       // not stored: computed when read
};

class CLevelConnection
{
public:
    void Serialize(vosk::CXmlFileSys& fs);

    int id_first = 0;
    int id_second = 0;
};

// Reads (replacing both lists) or writes the children "LevelEntry" and "Connection" of the
// current element. asMap: the map's reader (see above).
void SerializeLevelGraph(vosk::CXmlFileSys& fs, std::vector<CLevelEntry>& entries,
                         std::vector<CLevelConnection>& connections, bool asMap);

class CLevelMapData
{
public:
    CLevelMapData() = default;
    ~CLevelMapData() = default;

    void Serialize(vosk::CXmlFileSys& fs);
    // True when some entry's LevelFilename equals the name exactly.
    bool HasLevelFile(const std::string& fileName) const;
    void AddEntry(const CLevelEntry& entry) { entries.push_back(entry); }
    // Grows the entry list to the size with default entries (never shrinks it).
    void GrowEntries(std::size_t size);

    std::vector<CLevelEntry> entries;
    std::vector<CLevelConnection> connections;
};

class CIslandEntry
{
public:
    CIslandEntry();
    void Serialize(vosk::CXmlFileSys& fs);

    int island_id;
    int star_amount;  // stars needed to enter
    std::string ImageFile;
    vosk::math::CVector2<int> GfxPosition;
    vosk::math::CVector2<float> LockPosition;
    vosk::math::CVector2<float> TextPosition;
};

// The "IslandEntry" children of the current node, as a list reader does (see above).
void SerializeIslandEntries(vosk::CXmlFileSys& fs, std::vector<CIslandEntry>& islands);

// The island list of "data/map/island_data.xml", in document order.
class CIslandList
{
public:
    void Serialize(vosk::CXmlFileSys& fs);
    std::vector<CIslandEntry> islands;
};

class CIslandCameraData
{
public:
    void Serialize(vosk::CXmlFileSys& fs);
    // stars_low <= stars < stars_high.
    bool AppliesTo(int island, int stars) const;

    int island_id = 0;
    std::string camera_filename;
    int stars_low = 0;
    int stars_high = 100000;
};

// The camera list of "data/map/islands_and_cameras.xml", in document order.
class CIslandCameraList
{
public:
    void Serialize(vosk::CXmlFileSys& fs);
    std::vector<CIslandCameraData> cameras;
};

class CSeaRoute
{
public:
    CSeaRoute();
    ~CSeaRoute();
    CSeaRoute(CSeaRoute&&) noexcept;
    CSeaRoute& operator=(CSeaRoute&&) noexcept;
    CSeaRoute(const CSeaRoute&) = delete;
    CSeaRoute& operator=(const CSeaRoute&) = delete;

    void Serialize(vosk::CXmlFileSys& fs);

    int island1 = 0;
    int island2 = 0;
    std::unique_ptr<CPindleDrawingData> DrawData;  // null until read or set
};

// The pair under which island n's lead-out route is stored.
inline int LeadOutRouteFirstId(int island) { return 10 * island + 2; }

class CSeaRoutesHandler
{
public:
    CSeaRoutesHandler() = default;
    ~CSeaRoutesHandler() { Clear(); }

    void Serialize(vosk::CXmlFileSys& fs);
    void Clear() { routes.clear(); }
    // A new copy (the caller's) of the drawing of the first route between a and b, its
    // points reversed when it is stored as (b, a); null when there is none (maproutes.cpp).
    CPindleDrawingData* FindRoute(int a, int b) const;

    std::vector<CSeaRoute> routes;
};

// "data/map/island0" + the decimal id + "_drawing.xml".
std::string GetIslandDrawingFileName(int island);

// Writes the nine islands' camera and background bounds of the entries (islands 0..8) to the
// file, replacing it; false when it cannot be opened (nothing is made, nothing logged).
bool DumpCameraBounds(const std::vector<CLevelEntry>& entries, const std::string& path = "temp/map_camerastuff.txt");

}  // namespace pindle
