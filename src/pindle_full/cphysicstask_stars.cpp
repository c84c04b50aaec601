// The stars of the level: adding, picking up, removing, and their "Collectables" element.
#include "pindle_full/cphysicstask_impl.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml_filesys.h"

namespace pindle {

void CPhysicsTask::CPhysicsTaskImpl::AddCollectable(const b2Vec2& point)
{
    CCollectable star;
    star.position = CCollectable::Vec2f(point.x, point.y);
    star.LoadPicture(CCollectable::kDefaultPicture);
    // The size is read before push_back, so the id equals the index the star is about to get: the
    // first star gets 0.
    star.id = static_cast<int>(collectables.size());
    collectables.push_back(star);
}

// Without remove the entry stays in the list and no index changes. With remove the last star moves
// into the gap, so indices held from before the call may name another star or none.
void CPhysicsTask::CPhysicsTaskImpl::CollectStar(int index, bool remove)
{
    if (index < 0 || static_cast<size_t>(index) >= collectables.size())
        return;
    if (!remove) {
        collectables[static_cast<size_t>(index)].Collect();
        return;
    }
    // Removing index 1 of four stars puts the former star 3 into slot 1, and its id then becomes
    // 1. The last star needs no move, just the pop.
    if (static_cast<size_t>(index) + 1 != collectables.size())
        collectables[static_cast<size_t>(index)] = collectables.back();
    collectables.pop_back();
    for (size_t i = 0; i < collectables.size(); ++i)
        collectables[i].id = static_cast<int>(i);
}

void CPhysicsTask::CPhysicsTaskImpl::CollectStarsAt(const b2Vec2& ballPosition, float ballRadius)
{
    for (size_t i = 0; i < collectables.size(); ++i) {
        const CCollectable& star = collectables[i];
        if (star.collected)
            continue;
        const float dx = star.position.x - ballPosition.x;
        const float dy = star.position.y - ballPosition.y;
        const float reach = star.radius + ballRadius;
        // Squares are compared, which avoids a root. Circles that merely touch do not count: radii
        // 1 and 2 with centres 3 apart give 9 < 9.
        if (dx * dx + dy * dy < reach * reach) {
            vosk::CLog::GetSingleton()->Debug() << "Star collected: " << i << std::endl;
            // Passing false keeps the list's size and order, so the loop may go on and pick up
            // several stars in one call.
            CollectStar(static_cast<int>(i), false);
        }
    }
}

int CPhysicsTask::CPhysicsTaskImpl::GetCollectableAt(const b2Vec2& point) const
{
    // Where stars overlap, the one with the lowest index wins.
    for (size_t i = 0; i < collectables.size(); ++i) {
        const CCollectable& star = collectables[i];
        const float dx = star.position.x - point.x;
        const float dy = star.position.y - point.y;
        if (!star.collected && star.radius * star.radius > dx * dx + dy * dy)
            return static_cast<int>(i);
    }
    return -1;
}

bool CPhysicsTask::CPhysicsTaskImpl::RemoveCollectableAt(const b2Vec2& point)
{
    const int index = GetCollectableAt(point);
    if (index < 0)
        return false;
    CollectStar(index, true);
    return true;
}

void CPhysicsTask::CPhysicsTaskImpl::SerializeCollectables(vosk::CXmlFileSys& fs)
{
    if (fs.IsWriting()) {
        vosk::XmlContainerToNodes(fs, collectables, "Collectable");
        return;
    }
    collectables.clear();
    vosk::XmlNodesToContainer(fs, collectables, "Collectable");
    // Ids follow the list position, whatever the file held.
    for (size_t i = 0; i < collectables.size(); ++i)
        collectables[i].id = static_cast<int>(i);
}

}  // namespace pindle
