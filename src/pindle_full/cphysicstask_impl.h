#pragma once
// The state of the physics task, shared by its source files (cphysicstask*.cpp). Only those
// and the task's white-box tests include it: every other unit goes through the task's public
// verbs (cphysicstask.h, which describes the behaviour).

#include <memory>
#include <vector>

#include "pindle_full/cbackgroundhandler.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cropes.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/strokebodies.h"
#include "pindle_full/utils/clevelmetadata.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/physics/dynamics/b2worldcallbacks.h"

#include "pindle_full/cballtracker.h"
#include "pindle_full/collectable.h"
#include "pindle_full/gamesounds.h"

namespace pindle {

class CPhysicsTask::CPhysicsTaskImpl : public b2WorldListener, public b2CollisionFilter
{
public:
    explicit CPhysicsTaskImpl(CPhysicsTask* owner);
    ~CPhysicsTaskImpl() override;
    CPhysicsTaskImpl(const CPhysicsTaskImpl&) = delete;
    CPhysicsTaskImpl& operator=(const CPhysicsTaskImpl&) = delete;

    // b2WorldListener
    // The pins let go of a joint the world destroys with its body.
    void NotifyJointDestroyed(b2Joint* joint) override;
    // Always the destroy answer; the body leaves the level first.
    b2BoundaryResponse NotifyBoundaryViolated(b2Body* body) override;
    // b2CollisionFilter
    bool ShouldCollide(b2Shape* a, b2Shape* b) override;

    void ClearLevel();
    void Update(float dt);
    void StepAndSynchronise(float dt);

    // Level objects in play (cphysicstask_play.cpp): contacts, the level end, the ball.
    void ProcessContacts();
    void CheckLevelEnd();
    // After a step: the ball's velocity and last position to the tracker, and the answer to
    // drawings lifting the ball.
    void TrackBall(const b2Vec2& ballVelocity);
    // An object of the kind is being drawn at the position: outside the editor, the ball
    // tracker logs it.
    void NoteDrawnObject(int kind, const vosk::math::CVector2<float>& position);
    void RecheckBallPosition();
    void StoreResetPositions();
    void ApplyDefaultRestitution(bool allBodies);
    // The push, then, outside the editor, the scripted events' OnBallClickLeft for a force x
    // above 0 or OnBallClickRight below 0 (also without a ball).
    void KickBall(const b2Vec2& force, float torque);
    void PushBall(float force, float torque);
    b2Body* FindBodyById(const std::string& id);
    b2Body* GetBodyAt(const b2Vec2& point);
    std::vector<b2Body*> GetAllBodies();
    // What the level keeps for play goes with the level: its impact sounds, stars, the tracker.
    void ClearPlayState();

    // Stars (cphysicstask_stars.cpp).
    void AddCollectable(const b2Vec2& point);
    // Picks the star up, or (remove) takes it out of the list; other indices do nothing.
    void CollectStar(int index, bool remove);
    // Every star not yet collected that the ball (at the position, of the radius) reaches.
    void CollectStarsAt(const b2Vec2& ballPosition, float ballRadius);
    int GetCollectableAt(const b2Vec2& point) const;
    bool RemoveCollectableAt(const b2Vec2& point);
    // The "Collectables" element.
    void SerializeCollectables(vosk::CXmlFileSys& fs);

    // Erasing (cphysicstask_erase.cpp).
    bool EraseAt(const b2Vec2& point);
    bool EraseAnythingAt(const b2Vec2& point);
    // The nearest body within 0.25 of the point (removable ones unless all) goes, with its
    // whole rope; all also destroys at once.
    bool EraseBodyAt(const b2Vec2& point, bool all);
    void RemoveAllBodies();
    // The first wall pin or force object at the point; removing deletes it, the last of the
    // list moving into its place.
    CWallPin* GetWallPinAt(const b2Vec2& point, float extraRadius);
    CForceObject* GetForceObjectAt(const b2Vec2& point);
    bool RemoveWallPinAt(const b2Vec2& point);
    bool RemoveForceObjectAt(const b2Vec2& point);

    void CreateBall(const b2Vec2& position);
    b2Body* FindBall();
    void ResetBody(b2Body* body);

    void ForgetBody(b2Body* body);
    void RemoveBody(b2Body* body, bool destroy);
    void RemoveBodiesById(const std::string& id, bool flush);

    // Bodies from strokes (cphysicstask_bodies.cpp). Each builder ends with the bridge on
    // its body (placed, "removeable" when removable) as the body's user data; the bridge is
    // deleted when no body is made.
    typedef vosk::math::CVector2<float> Vec2f;
    b2Body* AddBoxObject(const Vec2f& position, float angle, const Vec2f& extents, int kind, const CSpriteHandle& sprite,
                         bool isStatic, bool removable, const std::vector<Vec2f>& outline);
    b2Body* AddPolygonObject(const Vec2f& position, float angle, std::vector<Vec2f>& outline, int kind,
                             const CSpriteHandle& sprite, bool isStatic, bool removable);
    b2Body* AddLineObject(const Vec2f& position, float angle, const std::vector<Vec2f>& outline, int kind,
                          const CSpriteHandle& sprite, bool isStatic, bool removable);
    // One box (kind 0) or circle (kind 1) centred on the body; other kinds: none.
    b2Body* CreateBoxBody(const Vec2f& position, float angle, const Vec2f& extents, int kind,
                          CPindleGraphicsBridge* bridge, bool isStatic, bool removable);
    b2Body* CreatePolygonBody(const Vec2f& position, float angle, std::vector<Vec2f>& outline, int kind,
                              CPindleGraphicsBridge* bridge, bool isStatic, bool removable);
    b2Body* CreateLineBody(const Vec2f& position, float angle, const std::vector<Vec2f>& outline, int kind,
                           CPindleGraphicsBridge* bridge, bool isStatic, bool removable);
    // Whether a closed drawing with this outline becomes a hollow chain of thin boxes.
    bool IsHollowDrawing(const Vec2f& position, const std::vector<Vec2f>& outline);

    // Level documents (cphysicstask_level.cpp).
    bool LoadLevel(const std::string& fileName);
    void LoadLevelFromXml(vosk::CXmlNode* root);
    bool SaveLevel(const std::string& fileName);
    vosk::CXmlNode* SaveLevelToXml();
    void ReadLevel(vosk::CXmlNode* root);
    // The whole level as the content of the root, read or written.
    void SerializeLevel(vosk::CXmlFileSys& fs);
    void ReadLegacyLevel(vosk::CXmlFileSys& fs, const std::string& version);
    // The steps after a current-layout read.
    void FinishLoading();
    void RebuildGraphics();

    static bool IsBall(b2Body* body);
    static bool IsResettable(b2Body* body);

    // Pins and forces (cphysicstask_pins.cpp).
    bool PlaceUserPinAt(const b2Vec2& position, const std::string& graphicFile, const CPhysicsTask::Colour& tint);
    void AttachForcesAtPins();
    void AttachPinsAndForces();
    bool PlaceUserPin(const b2Vec2& position, const CPhysicsTask::SpriteHandle& picture, bool force);
    bool AddGamePin(const b2Vec2& position, const CPhysicsTask::Colour& colour);
    void AddWallPin(CWallPin* pin);
    void RemoveConstantForce(IPhysicsConstantForce* force);
    void RemoveForcesOnBody(b2Body* body);
    void RemoveAllJoints(b2Body* body);
    void RemoveAJoint(b2Body* body);
    void DeleteAllWallPins();
    void DeleteAllForceObjects();
    void DeleteAllConstantForces();
    void ApplyConstantForces(float step);
    // Every wall pin to the first anchor of its joints.
    void MoveWallPins();
    // A new world: a new empty user-pin list for it (the old pins go first, with their joints).
    void ForgetUserPins();
    void MakeUserPins();

    // Members, in this order.
    std::unique_ptr<b2World> world;
    // The rope numbers of the world, made anew with it.
    CRopeIds ropeIds;
    float timeStep = 0.017f;   // seconds per physics step
    int scriptStep = 17;       // ms the scripted events advance per step
    bool levelFinished = false;
    // Why the last load read nothing, for the player; "" after a load that read the level.
    std::string loadRefusal;
    bool levelEndByScript = false;
    float defaultFriction = 0.3f;  // of the shapes the task makes
    CPindleGraphicsBridgeFactory bridgeFactory;
    bool rebuildGraphicsOnLoad = true;
    CScriptedEvents scriptedEvents;
    CBackgroundHandler background;
    CLevelMetaData metaData;
    bool editorMode = false;
    b2Vec2 ballStartPosition{0.0f, 0.0f};
    b2Vec2 ballStartLinearVelocity{0.0f, 0.0f};
    float ballStartAngularVelocity = 0.0f;
    b2Vec2 lastBallPosition{0.0f, 0.0f};
    std::vector<CForceObject*> forceObjects;             // owned
    std::vector<CWallPin*> wallPins;                     // owned
    std::unique_ptr<CUserPinList> userPins;              // replaced by every clear
    std::vector<IPhysicsConstantForce*> constantForces;  // owned; applied in this order
    bool useConstantForces = true;
    CPhysicsTask* owner;

    // Level objects in play.
    std::vector<CCollectable> collectables;  // a star's id is its place
    CBallTracker ballTracker;
    // The impact sounds of this world's bodies, forgotten with the level.
    CImpactSounds impactSounds;

private:
    // Out of the play area: put back, or removed after the level's end.
    void CheckPlayArea(b2Body* body);
    // Everything but the world lets go of the body: references, bridge, table entries.
    void DetachBody(b2Body* body);
    void MakeWorld();
    // A body of the definitions (none without definitions), and the builders' common end:
    // the bridge on the body with the drawing kind, placed, named, the body's user data.
    b2Body* CreateStrokeBody(const Vec2f& position, float angle, const CShapeDefList& shapes);
    void FinishStrokeBody(b2Body* body, CPindleGraphicsBridge* bridge, bool removable, int drawingKind);
};

// Sets the flag IsGlobalEditorMode answers.
void SetGlobalEditorMode(bool editor);

}  // namespace pindle
