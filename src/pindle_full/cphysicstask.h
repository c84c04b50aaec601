#pragma once
// pindle::CPhysicsTask: the physics world of one level and everything in it. A thin owner of
// its implementation (cphysicstask_impl.h), to which every operation forwards.
//
// The world: bounds of the gameplay options physicsWorldWidth by physicsWorldHeight around
// the origin, gravity (0, 10) (y grows down the screen), sleeping allowed; the task is the
// world's listener and collision filter (the no-collision table first, then groups and bits).
// Every body's user data is its graphics bridge; a body is the ball when its bridge's id is
// "da_ball", and resettable when its bridge holds a reset record.
//
// Update(dt): one world step of 0.017 s with 15 iterations whatever dt is (0 only moves the
// pictures to their bodies), then every bridge follows its body and every resettable body
// that left the play area (x outside -35..35, y outside -40..15) is put back, or removed once
// the level is finished unless the gameplay option gameResetThingsIfLevelFinished is set;
// then, when dt > 0, the scripted events advance by 17 ms (timed scripts, emitters,
// particles).
// While the physics engine's pair table is full nothing steps or moves, and every update
// asks for the overload message box.
//
// Bodies leave the world only through RemoveBody, a level clear or the world's bounds, and
// every way takes the bridge (deleted), the no-collision entries and the references held by
// the level with it, so nothing keeps a freed body. Null bodies do nothing. Main thread only.

#include <string>

#include "vosk/physics/common/b2math.h"

class b2Body;
class b2World;

namespace pindle {

class CPindleGraphicsBridgeFactory;
class CScriptedEvents;
class CUndoQueue;

class CPhysicsTask
{
public:
    class CPhysicsTaskImpl;

    CPhysicsTask();
    ~CPhysicsTask();
    CPhysicsTask(const CPhysicsTask&) = delete;
    CPhysicsTask& operator=(const CPhysicsTask&) = delete;

    // Empties the level and makes a new world (which also ends a pair overflow).
    void ClearLevel();
    // One physics step; dt 0 only moves the pictures, a negative dt steps as any other.
    void Update(float dt);

    // The ball: one circle of radius 0.75 at the point, picture "data/gfx/the_ball.xml",
    // id "da_ball", a zeroed reset record.
    void AddBall(const b2Vec2& position);
    void CreateBall(const b2Vec2& position);
    // The first body of the world's list that is the ball, or none.
    b2Body* FindBall();
    // Puts a resettable body back to its reset record.
    void ResetBody(b2Body* body);
    void ResetBall();

    // The level forgets the body: everything that refers to it lets go.
    void ForgetBody(b2Body* body);
    // ForgetBody, the bridge deleted and the user data cleared, the body destroyed when asked
    // (at the next step), its no-collision entries dropped.
    void RemoveBody(b2Body* body, bool destroy);
    // RemoveBody (b, true) for every body whose bridge id equals the id; flush destroys them now.
    void RemoveBodiesById(const std::string& id, bool flush);

    bool IsLevelFinished() const;
    // Set by a script: the value then stays until the level is cleared.
    void SetLevelFinished(bool finished);

    b2World* GetWorld();
    CPindleGraphicsBridgeFactory* GetBridgeFactory();
    // The level's event rules, timed scripts, particles and statistics.
    CScriptedEvents* GetScriptedEvents();
    CPhysicsTaskImpl* GetImpl() { return impl; }

    // While set, each body made from a stroke joins the user pins lying over it.
    bool pinNewBodies;
    // Set by the level editor; not owned.
    CUndoQueue* undoQueue;

private:
    CPhysicsTaskImpl* impl;  // owned
};

// While the physics engine's pair table is full, asks for the message box that tells the
// player the level must restart; otherwise nothing.
void ShowOverloadMessage();
inline void ShowPhysicsOverflowPopUp() { ShowOverloadMessage(); }

}  // namespace pindle
