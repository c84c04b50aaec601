// The map's editing operations: removing the connection under the pointer and writing the
// edited level graph to a copy of the map data file.
#include <cmath>
#include <vector>

#include "pindle_full/cpindlelevelmap.h"
#include "pindle_full/maprecords.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/ui/ccheapmousecontroller.h"
#include "pindle_full/ui/clevelmapwidget.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

namespace {

const float kRemoveDistance = 500.0f;
// Each pass follows the links in list order, so a chain listed the wrong way round gains one level
// per pass. With levels 0-1-2-3, an island on 0 only and links listed as (2,3), (1,2), (0,1), pass
// one fills 1, pass two fills 2 and pass three fills 3.
const int kIslandFillPasses = 5;

typedef vosk::math::CVector2<float> Vec2f;

// Projects p onto the line through a and b and clamps the position t to the segment. For a=(0,0),
// b=(10,0), p=(13,4), t is 1.3, clamped to 1, and the distance is 5. When both ends coincide t
// stays 0, which avoids dividing by zero and measures to a.
float DistanceToSegment(const Vec2f& p, const Vec2f& a, const Vec2f& b)
{
    const float vx = b.x - a.x, vy = b.y - a.y;
    const float length2 = vx * vx + vy * vy;
    float t = 0.0f;
    if (length2 > 0.0f) {
        t = ((p.x - a.x) * vx + (p.y - a.y) * vy) / length2;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    const float dx = a.x + t * vx - p.x, dy = a.y + t * vy - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Levels on no island (0) take the island of a level they are connected to.
void FillIslandIds(std::vector<CLevelEntry>& levels, const std::vector<CLevelConnection>& connections)
{
    const int count = int(levels.size());
    for (int pass = 0; pass < kIslandFillPasses; ++pass) {
        for (const CLevelConnection& link : connections) {
            // The ids serve as indexes into levels, so a link that points outside the list is
            // passed over.
            if (link.id_first < 0 || link.id_first >= count || link.id_second < 0 || link.id_second >= count)
                continue;
            CLevelEntry& a = levels[std::size_t(link.id_first)];
            CLevelEntry& b = levels[std::size_t(link.id_second)];
            // Past this test exactly one of the two islands is 0 and both levels are of type 0, so
            // just one of the assignments below changes anything.
            if (a.island_id == b.island_id || (a.island_id != 0 && b.island_id != 0) || a.type != 0 || b.type != 0)
                continue;
            if (a.island_id == 0)
                a.island_id = b.island_id;
            if (b.island_id == 0)
                b.island_id = a.island_id;
        }
    }
}

// The level graph as the map data file holds it.
struct CMapDataCopy
{
    void Serialize(vosk::CXmlFileSys& fs) { SerializeLevelGraph(fs, *entries, connections, true); }
    // Must be set before Serialize, which dereferences it; it points at the island view's own
    // entries, while the connections are copied.
    std::vector<CLevelEntry>* entries = nullptr;
    std::vector<CLevelConnection> connections;
};

}  // namespace

void CPindleLevelMap::RemovePathAtMousePos()
{
    if (implementation)
        implementation->RemovePathAtMousePos();
}

void CPindleLevelMap::CPindleLevelMapImpl::RemovePathAtMousePos()
{
    if (!islandView || !islandView->GetMouseController())
        return;
    const Vec2f pointer = islandView->GetMouseController()->GetPointer();
    const std::vector<std::pair<int, int>>& links = islandView->GetConnectionPairs();
    int winner = -1;
    float best = kRemoveDistance;
    for (std::size_t i = 0; i < links.size(); ++i) {
        const float distance =
            DistanceToSegment(pointer, GetLevelPosition(links[i].first), GetLevelPosition(links[i].second));
        // The strict comparison leaves a link at exactly 500 alone, and of two equally near links
        // the earlier one wins.
        if (distance < best) {
            best = distance;
            winner = int(i);
        }
    }
    if (winner < 0)
        return;
    islandView->RemoveConnection(std::size_t(winner));
    islandView->OnEditingButtonMoved();
}

bool CPindleLevelMap::CPindleLevelMapImpl::WriteMapDataCopy(const std::string& fileName, const std::string& rootName)
{
    if (!islandView)
        return false;
    CMapDataCopy copy;
    copy.entries = &islandView->GetEditableLevels();
    for (const std::pair<int, int>& link : islandView->GetConnectionPairs()) {
        CLevelConnection c;
        c.id_first = link.first;
        c.id_second = link.second;
        copy.connections.push_back(c);
    }
    // The fill works on the view's entries themselves, so the island ids it sets stay in the map
    // being edited as well as going to the file.
    if (CurrentDebugOptions().mapEditing)
        FillIslandIds(*copy.entries, copy.connections);
    return vosk::SaveXmlFile(copy, fileName, rootName);
}

}  // namespace pindle
