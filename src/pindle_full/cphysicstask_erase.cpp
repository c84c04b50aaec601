// Erasing: the player's eraser, the editor's erase of anything, and removing every drawing.
#include "pindle_full/cphysicstask_impl.h"
#include "pindle_full/physicsqueries.h"
#include "vosk/physics/dynamics/b2body.h"

namespace pindle {

namespace {

const float kEraseSearchRadius = 1.25f;
const float kEraseReach = 0.25f;

}  // namespace

bool CPhysicsTask::CPhysicsTaskImpl::EraseBodyAt(const b2Vec2& point, bool all)
{
    const CBodyQueryResult nearest = FindNearestBody(point, world.get(), kEraseSearchRadius, all);
    if (!nearest.body || !(nearest.distance < kEraseReach))
        return false;
    const CPindleGraphicsBridge* bridge = GetPindleBridge(nearest.body);
    const std::string id = bridge ? bridge->GetId() : std::string();
    if (id.find("da_rope") != std::string::npos) {
        RemoveBodiesById(id, all);
    } else {
        RemoveBody(nearest.body, true);
        if (all)
            world->CleanBodyList();
    }
    return true;
}

bool CPhysicsTask::CPhysicsTaskImpl::EraseAt(const b2Vec2& point)
{
    if (b2GetPairOverflow() || !world)
        return false;
    return EraseBodyAt(point, false);
}

bool CPhysicsTask::CPhysicsTaskImpl::EraseAnythingAt(const b2Vec2& point)
{
    if (RemoveCollectableAt(point))
        return true;
    return EraseBodyAt(point, true);
}

void CPhysicsTask::CPhysicsTaskImpl::RemoveAllBodies()
{
    for (b2Body* body = world->GetBodyList(); body;) {
        b2Body* next = body->GetNext();
        if (IsRemoveableBody(body)) {
            if (CPindleGraphicsBridge* bridge = GetPindleBridge(body))
                bridge->SetFadeOnDelete(true);
            RemoveBody(body, true);
        }
        body = next;
    }
}

}  // namespace pindle
