// Erasing: the player's eraser, the editor's erase of anything, and removing every drawing.
#include "pindle_full/cforceobject.h"
#include "pindle_full/cphysicstask_impl.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/cwallpin.h"
#include "pindle_full/physicsqueries.h"
#include "vosk/physics/dynamics/b2body.h"

namespace pindle {

namespace {

// Wider than kEraseReach: the query looks this far for a nearest body, and the erase then goes
// ahead only if that body is really close.
const float kEraseSearchRadius = 1.25f;
const float kEraseReach = 0.25f;

Vec2f ToVec(const b2Vec2& p) { return Vec2f(p.x, p.y); }

// Deletes the first element the test holds for, the last moving into its place.
template <class T, class Test>
bool DeleteFirst(std::vector<T*>& list, Test test)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (!test(list[i]))
            continue;
        T* gone = list[i];
        // The last element fills the gap, so the list order changes: deleting index 1 of a, b, c,
        // d leaves a, d, c. The pointer leaves the list before its object is deleted.
        list[i] = list.back();
        list.pop_back();
        delete gone;
        return true;
    }
    return false;
}

}  // namespace

CWallPin* CPhysicsTask::CPhysicsTaskImpl::GetWallPinAt(const b2Vec2& point, float extraRadius)
{
    for (CWallPin* pin : wallPins)
        if (pin->HitTest(ToVec(point), extraRadius))
            return pin;
    return nullptr;
}

CForceObject* CPhysicsTask::CPhysicsTaskImpl::GetForceObjectAt(const b2Vec2& point)
{
    for (CForceObject* force : forceObjects)
        if (force->HitTest(ToVec(point)))
            return force;
    return nullptr;
}

bool CPhysicsTask::CPhysicsTaskImpl::RemoveWallPinAt(const b2Vec2& point)
{
    return DeleteFirst(wallPins, [&](CWallPin* pin) { return pin->HitTest(ToVec(point), 0.0f); });
}

bool CPhysicsTask::CPhysicsTaskImpl::RemoveForceObjectAt(const b2Vec2& point)
{
    return DeleteFirst(forceObjects, [&](CForceObject* force) { return force->HitTest(ToVec(point)); });
}

bool CPhysicsTask::CPhysicsTaskImpl::EraseBodyAt(const b2Vec2& point, bool all)
{
    const CBodyQueryResult nearest = FindNearestBody(point, world.get(), kEraseSearchRadius, all);
    // The comparison is strict, so a body at exactly 0.25 stays.
    if (!nearest.body || !(nearest.distance < kEraseReach))
        return false;
    const CPindleGraphicsBridge* bridge = GetPindleBridge(nearest.body);
    // A copy, because the bodies and bridges go while RemoveBodiesById still uses the id. A body
    // without a bridge gets an empty id and is removed alone.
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
    // Refused after a pair overflow, and without a world, which the body search below needs.
    if (b2GetPairOverflow() || !world)
        return false;
    // A pin is tried before the body, so one erase at a pinned spot takes the pin and leaves the
    // body under it.
    if (userPins && userPins->RemovePinAt(ToVec(point), false))
        return true;
    if (!EraseBodyAt(point, false))
        return false;
    // The snapshot must follow the removal: UpdateUndoState compares the level as it is now with
    // the last stored state and drops an unchanged one.
    owner->UpdateUndoState();
    if (!editorMode)
        scriptedEvents.OnEraseObject();
    return true;
}

bool CPhysicsTask::CPhysicsTaskImpl::EraseAnythingAt(const b2Vec2& point)
{
    // First hit wins: wall pin, force object, any user pin, star, body.
    return RemoveWallPinAt(point) || RemoveForceObjectAt(point) ||
           (userPins && userPins->RemovePinAt(ToVec(point), true)) || RemoveCollectableAt(point) ||
           EraseBodyAt(point, true);
}

void CPhysicsTask::CPhysicsTaskImpl::RemoveAllBodies()
{
    for (b2Body* body = world->GetBodyList(); body;) {
        // Read before the removal, after which the body can no longer be asked for its successor.
        b2Body* next = body->GetNext();
        if (IsRemoveableBody(body)) {
            // The fade has to be requested while the body still has its bridge, since removal
            // detaches it.
            if (CPindleGraphicsBridge* bridge = GetPindleBridge(body))
                bridge->SetFadeOnDelete(true);
            RemoveBody(body, true);
        }
        body = next;
    }
}

}  // namespace pindle
