// The physics task's owner, its construction and clearing, the world's listener and filter,
// and the ways bodies leave the level.
#include "pindle_full/cphysicstask.h"

#include "pindle_full/cnocollisiontable.h"
#include "pindle_full/cphysicstask_impl.h"
#include "pindle_full/gamesounds.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/physicsqueries.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/tasks/log.h"

namespace pindle {

// The owner forwards ------------------------------------------------------------------------

CPhysicsTask::CPhysicsTask() : pinNewBodies(true), undoQueue(nullptr), impl(new CPhysicsTaskImpl(this)) {}

// Deleting the implementation clears the level first and then frees the world, so the bridges and
// pins go while the world still exists.
CPhysicsTask::~CPhysicsTask() { delete impl; }

void CPhysicsTask::ClearLevel() { impl->ClearLevel(); }
void CPhysicsTask::Update(float dt) { impl->Update(dt); }
void CPhysicsTask::AddBall(const b2Vec2& position)
{
    impl->CreateBall(position);
    // The undo state is taken after the ball exists, so the stored tree contains it. CreateBall
    // below makes the same ball without an undo step.
    UpdateUndoState();
}
void CPhysicsTask::CreateBall(const b2Vec2& position) { impl->CreateBall(position); }
b2Body* CPhysicsTask::FindBall() { return impl->FindBall(); }
void CPhysicsTask::ResetBody(b2Body* body) { impl->ResetBody(body); }
void CPhysicsTask::ResetBall() { impl->ResetBody(impl->FindBall()); }
void CPhysicsTask::ForgetBody(b2Body* body) { impl->ForgetBody(body); }
void CPhysicsTask::RemoveBody(b2Body* body, bool destroy) { impl->RemoveBody(body, destroy); }
void CPhysicsTask::RemoveBodiesById(const std::string& id, bool flush) { impl->RemoveBodiesById(id, flush); }
bool CPhysicsTask::IsLevelFinished() const { return impl->levelFinished; }

void CPhysicsTask::SetLevelFinished(bool finished)
{
    impl->levelFinished = finished;
    // Set for false as well as true: a script that says "not finished" also takes the decision
    // away from CheckLevelEnd until ClearLevel resets both flags.
    impl->levelEndByScript = true;
}

void CPhysicsTask::ProcessContacts() { impl->ProcessContacts(); }
void CPhysicsTask::CheckLevelEnd() { impl->CheckLevelEnd(); }
void CPhysicsTask::RecheckBallPosition() { impl->RecheckBallPosition(); }
void CPhysicsTask::StoreResetPositions() { impl->StoreResetPositions(); }
void CPhysicsTask::ApplyDefaultRestitution(bool allBodies) { impl->ApplyDefaultRestitution(allBodies); }
// Answers from a stored value rather than by searching the body list, so it costs nothing and
// needs no ball in the world.
b2Vec2 CPhysicsTask::GetBallPosition() const { return impl->lastBallPosition; }
void CPhysicsTask::KickBall(const b2Vec2& force, float torque) { impl->KickBall(force, torque); }
b2Body* CPhysicsTask::FindBodyById(const std::string& id) { return impl->FindBodyById(id); }
b2Body* CPhysicsTask::GetBodyAt(const b2Vec2& point) { return impl->GetBodyAt(point); }
std::vector<b2Body*> CPhysicsTask::GetAllBodies() { return impl->GetAllBodies(); }
void CPhysicsTask::AddExplosion(const b2Vec2& point, float radius, float strength)
{
    ApplyExplosion(impl->world.get(), point, radius, strength, true);
}
void CPhysicsTask::AddCollectable(const b2Vec2& point)
{
    impl->AddCollectable(point);
    UpdateUndoState();
}
void CPhysicsTask::CollectStar(int index, bool remove) { impl->CollectStar(index, remove); }
int CPhysicsTask::GetCollectableAt(const b2Vec2& point) const { return impl->GetCollectableAt(point); }
bool CPhysicsTask::RemoveCollectableAt(const b2Vec2& point) { return impl->RemoveCollectableAt(point); }
const std::vector<CCollectable>& CPhysicsTask::GetCollectables() const { return impl->collectables; }
void CPhysicsTask::SerializeCollectables(vosk::CXmlFileSys& fs) { impl->SerializeCollectables(fs); }
void CPhysicsTask::EraseAt(const b2Vec2& point) { impl->EraseAt(point); }
bool CPhysicsTask::RemoveObjectAt(const b2Vec2& point) { return impl->EraseAt(point); }
bool CPhysicsTask::EraseAnythingAt(const b2Vec2& point)
{
    const bool erased = impl->EraseAnythingAt(point);
    // A click that hit nothing adds no undo step.
    if (erased)
        UpdateUndoState();
    return erased;
}
void CPhysicsTask::RemoveAllBodies() { impl->RemoveAllBodies(); }
CWallPin* CPhysicsTask::GetWallPinAt(const b2Vec2& point, float extraRadius)
{
    return impl->GetWallPinAt(point, extraRadius);
}
CForceObject* CPhysicsTask::GetForceObjectAt(const b2Vec2& point) { return impl->GetForceObjectAt(point); }
CUserPin* CPhysicsTask::GetUserPinAt(const b2Vec2& point, float extraRadius)
{
    return impl->userPins ? impl->userPins->GetPinAt(Vec2f(point.x, point.y), extraRadius) : nullptr;
}
bool CPhysicsTask::RemoveWallPinAt(const b2Vec2& point) { return impl->RemoveWallPinAt(point); }
bool CPhysicsTask::RemoveForceObjectAt(const b2Vec2& point) { return impl->RemoveForceObjectAt(point); }
void CPhysicsTask::SetCollisionBetween(b2Body* a, b2Body* b, bool collide)
{
    if (!a || !b)
        return;
    if (collide)
        EnableCollisionBetween(impl->world.get(), a, b);
    else
        DisableCollisionBetween(impl->world.get(), a, b);
}
CBackgroundHandler* CPhysicsTask::GetBackground() { return &impl->background; }
bool CPhysicsTask::IsEditorMode() const { return impl->editorMode; }
void CPhysicsTask::SetRebuildGraphicsOnLoad(bool rebuild) { impl->rebuildGraphicsOnLoad = rebuild; }

b2World* CPhysicsTask::GetWorld() { return impl->world.get(); }
CRopeIds& CPhysicsTask::GetRopeIds() { return impl->ropeIds; }
CPindleGraphicsBridgeFactory* CPhysicsTask::GetBridgeFactory() { return &impl->bridgeFactory; }
CLevelMetaData& CPhysicsTask::GetLevelMetaData() { return impl->metaData; }
CScriptedEvents* CPhysicsTask::GetScriptedEvents() { return &impl->scriptedEvents; }

// Construction and clearing ------------------------------------------------------------------

CPhysicsTask::CPhysicsTaskImpl::CPhysicsTaskImpl(CPhysicsTask* owner) : owner(owner)
{
    // The bodies the task makes are dated on the level's step clock (collision rules read it).
    bridgeFactory.SetLevelClock([this] { return scriptedEvents.GetClock(); });
    SetGlobalEditorMode(false);
    // The first world and pin list must exist before ClearLevel runs, because its removal path
    // uses them without making them. ClearLevel then replaces both, so a new task ends up in the
    // same state as a cleared one.
    MakeWorld();
    MakeUserPins();
    ClearLevel();
}

CPhysicsTask::CPhysicsTaskImpl::~CPhysicsTaskImpl()
{
    ClearLevel();
    // ClearLevel leaves a fresh, empty world behind. It is freed here, while the other members are
    // still alive, because this object is its listener and filter.
    world.reset();
}

// Takes the level apart from the dependents down: play state and forces, then bodies, then user
// pins and the world. A new world and pin list follow, and the flags, events and metadata are
// reset last. Safe to repeat on an empty level, where the body loop finds only the ground.
void CPhysicsTask::CPhysicsTaskImpl::ClearLevel()
{
    ClearPlayState();
    DeleteAllConstantForces();

    // Every body but the ground leaves as RemoveBody would have it; then the world goes.
    if (world) {
        b2Body* ground = world->GetGroundBody();
        for (b2Body* body = world->GetBodyList(); body;) {
            // The successor is read before the removal, since destroying a body takes it out of
            // this list.
            b2Body* next = body->GetNext();
            // The ground body belongs to the world itself and goes with it.
            if (body != ground)
                RemoveBody(body, true);
            body = next;
        }
    }
    ForgetUserPins();
    MakeWorld();
    MakeUserPins();
    DeleteAllWallPins();
    DeleteAllForceObjects();

    levelFinished = false;
    // With this off, CheckLevelEnd decides about the end again, even if a script had set it in the
    // level before.
    levelEndByScript = false;
    useConstantForces = true;

    // Comes after the body loop, because ForgetBody still calls on the scripted events for each
    // body that leaves.
    scriptedEvents.Clear();

    // The table is reached through its class, not through a member of this task, so replacing the
    // world would not empty it.
    CNoCollisionTable::Clear();

    background.Clear();
    metaData.Clear();
}

void CPhysicsTask::CPhysicsTaskImpl::MakeWorld()
{
    const COptionsGameplay& options = CurrentGameplayOptions();
    b2AABB bounds;
    // The options are half extents: a width of 50 gives x from -50 to 50, 100 units across. They
    // are read on each call, so a changed option takes effect at the next clear.
    bounds.minVertex.Set(-options.physicsWorldWidth, -options.physicsWorldHeight);
    bounds.maxVertex.Set(options.physicsWorldWidth, options.physicsWorldHeight);
    world.reset();  // the old world goes before the new one clears the overflow flag
    world.reset(new b2World(bounds, b2Vec2(0.0f, 10.0f), true));
    ropeIds = CRopeIds();  // the ropes' numbers are the world's
    // A new b2World starts without a listener and with Box2D's default filter. Both must be set
    // again for each world, or bodies leaving the bounds would keep their bridges and the
    // no-collision table would be ignored.
    world->SetListener(this);
    world->SetFilter(this);
}

// The world's listener and filter ------------------------------------------------------------

b2BoundaryResponse CPhysicsTask::CPhysicsTaskImpl::NotifyBoundaryViolated(b2Body* body)
{
    // Tested before DetachBody, which deletes the bridge that both tests read. Other bodies leave
    // without a log line.
    if (IsBall(body) || IsResettable(body))
        vosk::CLog::GetSingleton()->Error()
            << "Physics broken, kinda. A resetable body passed the boarders and leaked and died." << std::endl;
    // The world frees the body: nothing of the level may keep it, whatever kind it is.
    DetachBody(body);
    // This answer makes the world destroy the body, which is why the code above detaches it and
    // does not call RemoveBody with destroy set.
    return b2_destroyBody;
}

bool CPhysicsTask::CPhysicsTaskImpl::ShouldCollide(b2Shape* a, b2Shape* b) { return ShouldShapesCollide(a, b); }

// Bodies leaving -------------------------------------------------------------------------------

bool CPhysicsTask::CPhysicsTaskImpl::IsBall(b2Body* body)
{
    const CPindleGraphicsBridge* bridge = GetPindleBridge(body);
    // The id alone makes a body the ball, so a second body with this id counts as one too. A body
    // without a game bridge is not the ball.
    return bridge && bridge->GetId() == "da_ball";
}

bool CPhysicsTask::CPhysicsTaskImpl::IsResettable(b2Body* body)
{
    const CPindleGraphicsBridge* bridge = GetPindleBridge(body);
    return bridge && bridge->GetResetRecord();
}

void CPhysicsTask::CPhysicsTaskImpl::ForgetBody(b2Body* body)
{
    // Lets go of the body but leaves it whole: the bridge, user data and no-collision entries
    // stay, and it remains in the world. DetachBody goes further.
    if (!body)
        return;
    // The level's other holders of bodies (scripted events, constant forces, user pins) let go
    // of it here.
    scriptedEvents.RemoveBodyReferences(body);
    RemoveForcesOnBody(body);
    userPins->ReleaseBody(body);
}

void CPhysicsTask::CPhysicsTaskImpl::DetachBody(b2Body* body)
{
    // The body must not be null here; RemoveBody checks that first. The holders let go while the
    // bridge is still there to be read.
    ForgetBody(body);
    delete vosk::physics::GetGraphicsBridge(body);
    // The body can stay in the world's list after this, so the pointer to the deleted bridge must
    // not remain on it. Later lookups then find no bridge.
    body->SetUserData(nullptr);
    CNoCollisionTable::RemoveBodyEntries(body);
    impactSounds.ForgetBody(body);
}

void CPhysicsTask::CPhysicsTaskImpl::RemoveBody(b2Body* body, bool destroy)
{
    if (!body)
        return;
    DetachBody(body);
    // Without destroy the body stays in the world as a bare shape: with its bridge gone it is no
    // longer the ball, resettable or found by id.
    if (destroy)
        world->DestroyBody(body);
}

void CPhysicsTask::CPhysicsTaskImpl::RemoveBodiesById(const std::string& id, bool flush)
{
    for (b2Body* body = world->GetBodyList(); body;) {
        // Read first for the same reason as in ClearLevel: RemoveBody unlinks the body.
        b2Body* next = body->GetNext();
        const CPindleGraphicsBridge* bridge = GetPindleBridge(body);
        if (bridge && bridge->GetId() == id)
            RemoveBody(body, true);
        body = next;
    }
    // Destruction is otherwise put off to the next step. After a flush, pointers the caller still
    // holds to the removed bodies are invalid at once.
    if (flush)
        world->CleanBodyList();
}

}  // namespace pindle
