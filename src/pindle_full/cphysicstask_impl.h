#pragma once
// The state of the physics task, shared by its source files (core, step, ball). Only the
// game world's own units include it. See cphysicstask.h for the behaviour.

#include <memory>

#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cscriptedevents.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/physics/dynamics/b2worldcallbacks.h"

namespace pindle {

class CPhysicsTask::CPhysicsTaskImpl : public b2WorldListener, public b2CollisionFilter
{
public:
    explicit CPhysicsTaskImpl(CPhysicsTask* owner);
    ~CPhysicsTaskImpl() override;
    CPhysicsTaskImpl(const CPhysicsTaskImpl&) = delete;
    CPhysicsTaskImpl& operator=(const CPhysicsTaskImpl&) = delete;

    // b2WorldListener
    void NotifyJointDestroyed(b2Joint*) override {}
    // Always the destroy answer; the body leaves the level first.
    b2BoundaryResponse NotifyBoundaryViolated(b2Body* body) override;
    // b2CollisionFilter
    bool ShouldCollide(b2Shape* a, b2Shape* b) override;

    void ClearLevel();
    void Update(float dt);
    void StepAndSynchronise(float dt);

    void CreateBall(const b2Vec2& position);
    b2Body* FindBall();
    void ResetBody(b2Body* body);

    void ForgetBody(b2Body* body);
    void RemoveBody(b2Body* body, bool destroy);
    void RemoveBodiesById(const std::string& id, bool flush);

    static bool IsBall(b2Body* body);
    static bool IsResettable(b2Body* body);

    // Members, in this order.
    std::unique_ptr<b2World> world;
    float timeStep = 0.017f;   // seconds per physics step
    int scriptStep = 17;       // ms the scripted events advance per step
    bool levelFinished = false;
    bool levelEndByScript = false;
    float defaultFriction = 0.3f;  // of the shapes the task makes
    CPindleGraphicsBridgeFactory bridgeFactory;
    bool rebuildGraphicsOnLoad = true;
    CScriptedEvents scriptedEvents;
    bool editorMode = false;
    b2Vec2 ballStartPosition{0.0f, 0.0f};
    b2Vec2 ballStartLinearVelocity{0.0f, 0.0f};
    float ballStartAngularVelocity = 0.0f;
    b2Vec2 lastBallPosition{0.0f, 0.0f};
    bool useConstantForces = true;
    CPhysicsTask* owner;

private:
    // Out of the play area: put back, or removed after the level's end.
    void CheckPlayArea(b2Body* body);
    // Everything but the world lets go of the body: references, bridge, table entries.
    void DetachBody(b2Body* body);
    void MakeWorld();
};

}  // namespace pindle
