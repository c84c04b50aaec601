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
// the level is finished unless the gameplay option gameResetThingsIfLevelFinished is set.
// The ball picks up every star it reaches (centres closer than the two radii) and feeds the
// ball tracker, which may put it back when drawings lift it (resetBallIfShapeLifting). Then,
// when dt > 0, the scripted events advance by 17 ms (timed scripts, emitters, particles).
// Every update then passes the contacts to the collision listeners (with the level time of
// that clock, on which they decide) and the impact sounds and checks the level's end. The
// bridges the task makes are dated on that clock too (their level creation time).
// While the physics engine's pair table is full nothing steps or moves, and every update
// asks for the overload message box.
//
// Bodies leave the world only through RemoveBody, a level clear or the world's bounds, and
// every way takes the bridge (deleted), the no-collision entries and the references held by
// the level with it, so nothing keeps a freed body. Null bodies do nothing. Main thread only.
//
// Pins and forces (cphysicstask_pins.cpp): the task owns the level's wall pins, force
// objects, constant forces and user pins. Each update first applies the constant forces (in
// list order, while they are switched on); each step that moves the world then moves every
// wall pin to its joints and every user pin to its body. After a level load
// AttachPinsAndForces turns wall pins inside force objects into rocket forces (made in the
// order of the force objects' list) and the other wall pins into joints, or makes a body
// held by two single-body wall pins static. Forces taken out of the list are deleted, each
// once; a body that leaves takes its forces and its user pins' hold with it.

#include <string>
#include <vector>

#include "pindle_full/cpindledrawingdata.h"
#include "vosk/physics/common/b2math.h"
#include "vosk/utils/color/color.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/smartptr/smartptr.h"

class b2Body;
class b2Joint;
class b2World;

namespace vosk {
class CSprite;
class CXmlFileSys;
class CXmlNode;
}  // namespace vosk

namespace pindle {

class CBackgroundHandler;
class CCollectable;
class CForceObject;
class CLevelMetaData;
class CRopeIds;
class CPindleDrawingData;
class CPindleGraphicsBridge;
class CPindleGraphicsBridgeFactory;
class CScriptedEvents;
class CUndoQueue;
class CUserPin;
class CUserPinList;
class CWallPin;
class IDraggableInterface;
class IPhysicsConstantForce;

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

    // Bodies from strokes (cphysicstask_bodies.cpp): the position in world units, the outline
    // relative to it; the sprite becomes the picture of the body's new bridge; a static body
    // has no mass; a removable one gets the id "removeable". Null while the pair table is
    // full, for refused input (a box or circle not above 0.03 on both sides, fewer than 3
    // polygon or 2 line points after dropping points that are not finite, a position or angle
    // that is not finite) and when the body has no usable shape. A box or closed shape drawn
    // around another body (no user pin inside) becomes a chain of thin boxes along the
    // outline when the gameplay options want hollow drawings.
    // Kinds 0 (box: width x height) and 1 (circle: diameter width).
    b2Body* AddBoxObject(const vosk::math::CVector2<float>& position, float angle,
                         const vosk::math::CVector2<float>& extents, int kind,
                         const vosk::CSmartPtr<vosk::CSprite>& sprite, bool isStatic, bool removable,
                         const std::vector<vosk::math::CVector2<float>>& outline);
    // Kind 2: the outline's triangles. The caller's outline grows by its first point.
    b2Body* AddPolygonObject(const vosk::math::CVector2<float>& position, float angle,
                             std::vector<vosk::math::CVector2<float>>& outline, int kind,
                             const vosk::CSmartPtr<vosk::CSprite>& sprite, bool isStatic, bool removable);
    // Kind 3: one thin box per segment of the open outline.
    b2Body* AddLineObject(const vosk::math::CVector2<float>& position, float angle,
                          const std::vector<vosk::math::CVector2<float>>& outline, int kind,
                          const vosk::CSmartPtr<vosk::CSprite>& sprite, bool isStatic, bool removable);
    // A body with a bridge made by the caller (the old level layout's bodies, coldlevelworld.h):
    // one box (kind 0, width x height) or circle (kind 1, diameter width) centred on it, or the
    // outline's triangles, with the options' friction, restitution and density (none when
    // static). The bridge goes onto the body, placed ("removeable" when removable); when no
    // body is made (another kind, no shapes) the result is null and the bridge stays the
    // caller's.
    b2Body* CreateBoxBody(const vosk::math::CVector2<float>& position, float angle,
                          const vosk::math::CVector2<float>& extents, int kind, CPindleGraphicsBridge* bridge,
                          bool isStatic, bool removable);
    b2Body* CreatePolygonBody(const vosk::math::CVector2<float>& position, float angle,
                              std::vector<vosk::math::CVector2<float>>& outline, int kind,
                              CPindleGraphicsBridge* bridge, bool isStatic, bool removable);

    // Level documents (cphysicstask_level.cpp) -----------------------------------------------
    // A level is one XML tree: root "Level" with "version" (written "1.8.0"; read as text,
    // "1.8.0" when absent), then MetaData, Events, Background, Collectables, WallPins,
    // ForceObjects, UserPins, World and Ropes, always written in this order. Reading clears
    // the level first, takes each element present (others are ignored, one warning line for
    // all), and reads documents below "1.3.0" (text order) in the old layout. After a read the
    // ball's shapes of restitution 0 get pindleBallRestitution; then, while the task rebuilds
    // graphics on load (the editor turns it off), the reset records are stored, every picture
    // is repainted from its drawing, wall pins and force objects attach and loose user pins
    // find their bodies. The loads then check that the level has exactly one ball.
    //
    // LoadLevel: the level hash becomes the 32-character hash of the bytes the level was read
    // from (a file the manager checked is not read again: CCheckedLevelFile); a file without an
    // element, one whose elements are not all closed (cut short, not a level), or one beyond
    // the level limits (levellimits.h, read as ReadLevelFile reads it) reads nothing (one
    // warning line; the level, its hash and the ball check stay) and answers false. Of a PNG
    // picture (a level PNG file) only the "<Level" element among its bytes is read, up to
    // its closing tag; one over 16 MB is refused the same way.
    bool LoadLevel(const std::string& fileName);
    // The level hash becomes 28 random characters; the caller keeps the tree. A tree beyond
    // the world's limits reads nothing (one warning line).
    void LoadLevelFromXml(vosk::CXmlNode* root);
    // Why the last LoadLevel or LoadLevelFromXml read nothing, in words for the player ("it
    // is cut short or is no level", "it needs ... shapes, more than ..."); "" when it read
    // the level.
    const std::string& GetLoadRefusal() const;
    // Replaces the file in one step; false with one "[ERROR]" line, the old file left, when
    // it cannot be written.
    bool SaveLevel(const std::string& fileName);
    // A new tree "Level"; the caller frees it.
    vosk::CXmlNode* SaveLevelToXml();
    // Whether two level trees hold the same document: names, texts, attributes in order and
    // children (two nulls do).
    static bool SameLevelTree(const vosk::CXmlNode* a, const vosk::CXmlNode* b);
    // With an enabled undo queue: the level's tree pushed onto it (not when it holds the
    // same document as the queue's current state: a step that changed nothing is none), and
    // the time it took as a debug line (another when over 500 ms). The editing entries take one after their work:
    // AddBall, AddCollectable, AddWallPin, AddConstantForce and RemoveConstantForce always;
    // PlaceUserPin, AddGamePin and EraseAnythingAt when they did something; EraseAt when a
    // body or rope went (not for a user pin); AddRope unless refused.
    void UpdateUndoState();
    // Attaches the queue (not owned; null detaches) and at once runs UpdateUndoState.
    void SetUndoQueue(CUndoQueue* queue);
    // Every bridge paints its main picture again from its drawing data.
    void RebuildGraphics();

    // Ropes (cphysicstask_ropes.cpp, see cropes.h) -------------------------------------------
    // A new rope along the points moved by the offset, tinted with the drawing's colour (opaque
    // black without one), its id from the rope counter ("removeable_" in front when
    // removable); outside the editor the scripted events count it first. Refused during a
    // pair overflow and for fewer than 2 points. The rope's
    // bodies are appended to the list when one is given; the angle and the flag are not used.
    // Always 0.
    int AddRope(const vosk::math::CVector2<float>& offset, float angle,
                const std::vector<vosk::math::CVector2<float>>& points, std::vector<b2Body*>* bodies, bool flag,
                bool removable, const CPindleDrawingData* drawing);
    int AddNamedRope(const vosk::math::CVector2<float>& offset, float angle,
                     const std::vector<vosk::math::CVector2<float>>& points, std::vector<b2Body*>* bodies, bool flag,
                     bool removable, const CPindleDrawingData* drawing);
    // The rope with that id: its segment bodies in group -3, joined, with their pictures, its
    // first and last body held by the user pins at the path's ends; a builder stopped by a
    // pair overflow leaves nothing. Always 0.
    int AddRopeWithId(const vosk::math::CVector2<float>& offset, float angle,
                      const std::vector<vosk::math::CVector2<float>>& points, std::vector<b2Body*>* bodies, bool flag1,
                      bool flag2, const CPindleDrawingData* drawing, const std::string& id);
    // One body per segment of the points moved by the position (the angle is not used), each
    // box in the group, in rope order, joined; during a pair overflow the bodies made so far,
    // unjoined.
    std::vector<b2Body*> BuildRopeBodies(const vosk::math::CVector2<float>& position, float angle,
                                         const std::vector<vosk::math::CVector2<float>>& points, int groupIndex);
    // Two breakable revolute joints between each pair of neighbours, where the later one starts.
    void JoinRopeBodies(const std::vector<b2Body*>& bodies);
    // A plain revolute joint (no limit, no motor, not breakable, no collision between the two).
    b2Joint* CreateRevoluteJoint(b2Body* body1, b2Body* body2, const b2Vec2& anchor);
    // Each body a random rope piece picture (cut or stretched to the segment's width in
    // pixels), tinted, named, linked to its neighbours; not written as a body of the world.
    void BuildRopeGraphics(const std::vector<b2Body*>& bodies, const vosk::CColor<unsigned char>& colour,
                           const std::string& name);
    // Every body whose bridge id equals the id, in body-list order.
    std::vector<b2Body*> GetBodiesById(const std::string& id);
    // The content of the level's "Ropes" element: one "RopeBodies" per rope (with its
    // bodies) and an empty one per other body; reading also takes the legacy "RopeBody".
    void SerializeRopes(vosk::CXmlFileSys& fs);

    bool IsLevelFinished() const;
    // Set by a script: the value then stays until the level is cleared.
    void SetLevelFinished(bool finished);

    // Level objects in play (cphysicstask_play.cpp, _stars.cpp, _erase.cpp) ---------------------
    // Every touching contact's points: each body's collision listener hears the other body,
    // the speed between the two bodies' material at the point, the point and the scripted
    // events' clock (level time, never application time: a replay must see its lines on the
    // same step); then the impact sound (with the gameplay option playSoundEffects) and, with
    // the debug option physicsShowCollisions, a white box at the point. Bodies without
    // bridges are passed over unless collisions are shown.
    void ProcessContacts();
    // Unless a script set the end: finished exactly while the level has stars and all are
    // collected (the level-end event then runs on every update).
    void CheckLevelEnd();
    // Counts the balls (an error line for none and for several, none in editor mode) and
    // keeps the last one's position and velocities as the ball's start state.
    void RecheckBallPosition();
    // Every reset record (the ball is given one) takes its body's pose, velocities zero.
    void StoreResetPositions();
    // Shapes of restitution exactly 0 get pindleBallRestitution (the ball) or, when all
    // bodies, physicsDefaultRestitution (others).
    void ApplyDefaultRestitution(bool allBodies);
    // The ball's position after the last world step.
    b2Vec2 GetBallPosition() const;
    // The push of a click: only what exceeds the ball's own motion and spin (halved for an
    // awake ball), nothing when neither does; no ball, nothing. Outside the editor the
    // scripted events then hear of the click when force x is not 0, ball or no ball.
    void KickBall(const b2Vec2& force, float torque);
    b2Body* FindBodyById(const std::string& id);
    // The first body (static ones too) under the point.
    b2Body* GetBodyAt(const b2Vec2& point);
    std::vector<b2Body*> GetAllBodies();
    // Pushes every body within the radius, not only the player's.
    void AddExplosion(const b2Vec2& point, float radius, float strength);

    // The stars: a new one at the point, numbered by its place.
    void AddCollectable(const b2Vec2& point);
    // Picks the star up (its picture goes, the collectable listener hears it once), or with
    // remove takes it out of the list (the last star moves into its place).
    void CollectStar(int index, bool remove);
    // The index of the first uncollected star whose circle holds the point strictly, or -1.
    int GetCollectableAt(const b2Vec2& point) const;
    int FindCollectableAt(const b2Vec2& point) const { return GetCollectableAt(point); }
    bool RemoveCollectableAt(const b2Vec2& point);
    const std::vector<CCollectable>& GetCollectables() const;
    // The "Collectables" element of the level document, read or written.
    void SerializeCollectables(vosk::CXmlFileSys& fs);
    // A star read from the context (its "Collectable" element, as a star's drag handle writes
    // it), appended to the list and numbered by its place; the handle on it, which the caller
    // deletes.
    IDraggableInterface* AddCollectableFromXml(vosk::CXmlFileSys& fs);

    // The player's eraser: a removable user pin at the point, else the removable body nearest
    // the point, within 0.25, goes (a rope piece takes its whole rope; a polygon's distance
    // counts squared, so its edges are reached from 0.5); nothing while the pair table is
    // full. Outside the editor the scripted events hear of an erased body.
    void EraseAt(const b2Vec2& point);
    // The same, answering whether something went.
    bool RemoveObjectAt(const b2Vec2& point);
    // The editor's erase, first hit wins: a wall pin, a force object, any user pin, an
    // uncollected star holding the point, else the nearest body of any kind within 0.25
    // (destroyed at once); true when something went.
    bool EraseAnythingAt(const b2Vec2& point);
    // Every removable body goes, its pictures fading out.
    void RemoveAllBodies();

    // The first wall pin (hit within its radius plus the extra), force object or user pin at
    // the point, or none.
    CWallPin* GetWallPinAt(const b2Vec2& point, float extraRadius);
    CForceObject* GetForceObjectAt(const b2Vec2& point);
    CUserPin* GetUserPinAt(const b2Vec2& point, float extraRadius);
    // Deletes the first wall pin (force object) at the point; false when there is none.
    bool RemoveWallPinAt(const b2Vec2& point);
    bool RemoveForceObjectAt(const b2Vec2& point);
    // Lets the two bodies collide again, or stops them colliding.
    void SetCollisionBetween(b2Body* a, b2Body* b, bool collide);

    // The level's background.
    CBackgroundHandler* GetBackground();
    bool IsEditorMode() const;
    void SetRebuildGraphicsOnLoad(bool rebuild);
    // Called by the editor; nothing to do.
    void OnLevelLoaded() {}
    void SetPlayMode(bool) {}

    b2World* GetWorld();
    // The rope numbers of the current world (a new world starts them again).
    CRopeIds& GetRopeIds();
    CPindleGraphicsBridgeFactory* GetBridgeFactory();
    // The level's metadata, emptied by ClearLevel.
    CLevelMetaData& GetLevelMetaData();
    // The level's event rules, timed scripts, particles and statistics.
    CScriptedEvents* GetScriptedEvents();
    // The implementation, for the task's own white-box tests: every other user goes through the
    // verbs above (cphysicstask_impl.h is the task's own files' and those tests' only).
    CPhysicsTaskImpl* GetImpl() { return impl; }

    // Sets the task's editor flag and the process-wide one (cleared by every new task).
    void SetEditorMode(bool editor);

    // Pins and forces ------------------------------------------------------------------------
    typedef vosk::CColor<unsigned char> Colour;
    typedef vosk::CSmartPtr<vosk::CSprite> SpriteHandle;

    // The player's pin on the nearest body within userPinInGameRadius (not the ball unless
    // allowed), with the picture tinted; true without a new pin when one is already that
    // near. With userPinsAttachToMultipleBodies every other body under the point joins it.
    bool PlaceUserPinAt(const b2Vec2& position, const std::string& graphicFile, const Colour& tint);
    // Wall pins inside force objects become relative forces on the bodies at them.
    void AttachForcesAtPins();
    // AttachForcesAtPins, then joints at the other wall pins (see the header comment).
    void AttachPinsAndForces();
    // A pin that the next level load attaches; refused (false) during a pair overflow, and,
    // unless forced, on empty background when userPinsCanBeAttachedToBackground is off.
    bool PlaceUserPin(const b2Vec2& position, const SpriteHandle& picture, bool force);
    // The game pin of the drawing colour: the picture by the colour's red value (55, 102 and
    // 221 have their own), tinted with the colour; false during a pair overflow or when no
    // body is near enough. A placed pin triggers the background's elements and is counted
    // by the scripted events (drawn pins; a linked tutorial hears of it).
    bool AddGamePin(const b2Vec2& position, const Colour& colour);
    bool AddUserPinAt(const b2Vec2& position, const SpriteHandle& sprite, const Colour& colour);
    // Takes the pin over.
    void AddWallPin(CWallPin* pin);
    // Takes the force over.
    void AddConstantForce(IPhysicsConstantForce* force);
    // Every entry of the force goes (the last moved into its place); the force is deleted.
    void RemoveConstantForce(IPhysicsConstantForce* force);
    void RemoveForcesOnBody(b2Body* body);
    // The user pins release the body, its wall-pin joints go, then every other joint of it
    // except remove-collision joints.
    void RemoveAllJoints(b2Body* body);
    // The user pins release the body; the joints of the first wall pin holding it go.
    void RemoveAJoint(b2Body* body);
    void DeleteAllWallPins();
    void DeleteAllForceObjects();
    void DeleteAllConstantForces();
    void ApplyConstantForces(float timeStep);
    // Whether the constant forces are applied (on until switched off).
    void SetUseConstantForces(bool use);
    bool GetUseConstantForces() const;

    CUserPinList* GetUserPins();
    std::vector<CWallPin*>& GetWallPins();
    std::vector<CForceObject*>& GetForceObjects();
    const std::vector<IPhysicsConstantForce*>& GetConstantForces();

    // Level picture and editor drag handles (cphysicstask_editor.cpp) ------------------------
    // The whole level as one drawing collection in screen pixels: the background's drawing,
    // every body's drawing as it lies on screen (the ball's picture on the ball), the star
    // picture on every star still shown, and two invisible eraser dots at (0, 0) and
    // (1024, 768), so that it spans the screen.
    vosk::CSmartPtr<CPindleDrawingData> BuildLevelDrawingData();
    vosk::CSmartPtr<CPindleDrawingData> GetLevelDrawingData() { return BuildLevelDrawingData(); }
    // The handle of the object at the world point, or null: a wall pin, a user pin, a force
    // object, a star, then the bodies at the point or the nearest within editorSelectionBuffer (with
    // anyBody every body; without it only removable ones, of which only the ball and rockets
    // qualify). The caller deletes it with DeleteDraggable.
    IDraggableInterface* GetDraggableAt(const b2Vec2& point, bool anyBody);
    // Null is allowed; the object stays.
    void DeleteDraggable(IDraggableInterface* draggable);
    // Writes the handle to the file (root "Draggable"). False when it cannot be written.
    bool ExportDraggable(IDraggableInterface* draggable, const std::string& fileName);
    // Makes the object the file describes, dragged to the world position. True when an
    // object was made.
    bool CreateDraggableFromFile(const std::string& fileName, const b2Vec2& position);
    bool CreateDraggable(const std::string& fileName, const b2Vec2& position)
    {
        return CreateDraggableFromFile(fileName, position);
    }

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

// The process-wide editor flag the physics task sets; force objects show arrows while it is on.
bool IsGlobalEditorMode();
void SetGlobalEditorMode(bool editor);

}  // namespace pindle
