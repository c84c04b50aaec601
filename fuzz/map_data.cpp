// Fuzzes the world map's data files of "data/map/": the input is read, as the file it would be,
// by each of the map's records: the level graph ("map_data.xml", by the plain reader and by
// the map's own), the islands ("island_data.xml"), the island cameras
// ("islands_and_cameras.xml") and the sea routes ("sea_routes.xml"); each is written, read
// back into a fresh record and written again.
// Properties: the level graph holds at most kMaxLevelEntryId + 1 entries and every connection
// names two of them; the map's reader gives each entry its index as id; each record written,
// saved as text, read into a fresh record and written again gives the same file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game_fixture.h"
#include "xml_fixture.h"
#include "pindle_full/maprecords.h"
#include "vosk/utils/xml/xml_stream_handler.h"

namespace {

// The level graph read by the map itself.
struct CMapGraph
{
    std::vector<pindle::CLevelEntry> entries;
    std::vector<pindle::CLevelConnection> connections;
    void Serialize(vosk::CXmlFileSys& fs) { pindle::SerializeLevelGraph(fs, entries, connections, true); }
};

template <class T>
void CheckRoundTrip(const T& record, const char* root)
{
    const fuzzsupport::CTree first(vosk::XmlConvertFrom(record, root));
    FUZZ_CHECK(first);
    const fuzzsupport::CTree read = fuzzsupport::ParseAsFile(vosk::XmlTreeToString(first.get()));
    FUZZ_CHECK(read);
    T again;
    vosk::XmlConvertTo(read.get(), again);
    const fuzzsupport::CTree second(vosk::XmlConvertFrom(again, root));
    FUZZ_CHECK(fuzzsupport::SameTree(first.get(), second.get()));
}

template <class T>
void CheckGraph(const T& graph)
{
    FUZZ_CHECK(graph.entries.size() <= std::size_t(pindle::kMaxLevelEntryId) + 1);
    for (const pindle::CLevelConnection& c : graph.connections) {
        FUZZ_CHECK(c.id_first >= 0 && std::size_t(c.id_first) < graph.entries.size());
        FUZZ_CHECK(c.id_second >= 0 && std::size_t(c.id_second) < graph.entries.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::SetUpGame();
    const fuzzsupport::CTree tree = fuzzsupport::ParseAsFile(fuzzsupport::Text(data, size));
    if (!tree)
        return 0;

    pindle::CLevelMapData graph;
    vosk::XmlConvertTo(tree.get(), graph);
    CheckGraph(graph);
    CheckRoundTrip(graph, "MapData");

    CMapGraph map;
    vosk::XmlConvertTo(tree.get(), map);
    CheckGraph(map);
    for (std::size_t i = 0; i < map.entries.size(); ++i)
        FUZZ_CHECK(map.entries[i].id == int(i));
    CheckRoundTrip(map, "MapData");

    pindle::CIslandList islands;
    vosk::XmlConvertTo(tree.get(), islands);
    CheckRoundTrip(islands, "IslandData");

    pindle::CIslandCameraList cameras;
    vosk::XmlConvertTo(tree.get(), cameras);
    for (const pindle::CIslandCameraData& camera : cameras.cameras)
        (void)camera.AppliesTo(camera.island_id, camera.stars_low);
    CheckRoundTrip(cameras, "IslandsAndCameras");

    pindle::CSeaRoutesHandler routes;
    vosk::XmlConvertTo(tree.get(), routes);
    CheckRoundTrip(routes, "SeaRoutesHandler");
    return 0;
}
