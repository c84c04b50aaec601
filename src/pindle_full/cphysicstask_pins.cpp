// The physics task's pins and forces: user pins placed by the player and the game, wall pins
// and force objects of the level attached after a load, constant forces applied every step,
// and the joints and forces a body takes with it when it leaves.
#include <algorithm>

#include "pindle_full/cforceobject.h"
#include "pindle_full/cphysicsrelativeforce.h"
#include "pindle_full/cphysicstask_impl.h"
#include "pindle_full/cwallpin.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/physicsqueries.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"
#include "vosk/tasks/log.h"

namespace pindle {

namespace {

// Shared by the whole program, unlike the task's own editorMode. CPhysicsTask::SetEditorMode
// writes both, while SetGlobalEditorMode changes this one alone.
bool editorModeFlag = false;

const float kNearestBodyRadius = 1.25f;
const char* const kSinglePointUserPin = "data/gfx/game_pin_04.xml";

typedef vosk::math::CVector2<float> Vec2f;

Vec2f PinToVec(const b2Vec2& v) { return Vec2f(v.x, v.y); }
b2Vec2 ToB2(const Vec2f& v) { return b2Vec2(v.x, v.y); }

bool Touches(b2Joint* joint, b2Body* body) { return joint->GetBody1() == body || joint->GetBody2() == body; }

// Deletes each force once, however often the list held it.
void DeleteForces(std::vector<IPhysicsConstantForce*> forces)
{
    // Sorting by address puts equal pointers side by side, which std::unique needs: p, q, p
    // becomes p, p, q and then p, q. The vector is a copy, so the caller's order is untouched.
    // Duplicates can occur because AddConstantForce appends without looking for the pointer.
    std::sort(forces.begin(), forces.end());
    forces.erase(std::unique(forces.begin(), forces.end()), forces.end());
    for (IPhysicsConstantForce* force : forces)
        delete force;
}

// Takes every entry the test picks out of the list (the last entry moved into its place)
// and answers them.
template <class Test>
std::vector<IPhysicsConstantForce*> TakeForces(std::vector<IPhysicsConstantForce*>& list, Test test)
{
    std::vector<IPhysicsConstantForce*> taken;
    // The index stays put after a take, because the entry moved in from the end has not been
    // tested yet. Taking a and c out of a, b, c gives c, b at index 0, then b, and only then does
    // the index advance. The remaining entries can therefore change their order.
    for (size_t i = 0; i < list.size();) {
        if (test(list[i])) {
            taken.push_back(list[i]);
            list[i] = list.back();
            list.pop_back();
        } else {
            ++i;
        }
    }
    return taken;
}

// The sprite of the file with its surfaces tinted.
CPhysicsTask::SpriteHandle LoadTintedPicture(const std::string& file, const CPhysicsTask::Colour& tint)
{
    CPhysicsTask::SpriteHandle sprite(vosk::CSpriteFactory::GetSingleton()->LoadSprite(file));
    // A picture that could not be loaded is handed back as a null handle, before its images are
    // touched.
    if (sprite.IsNull())
        return sprite;
    const vosk::CAnyContainer value(tint);
    vosk::IPixel* current = sprite->GetCurrentImage();
    vosk::IPixel* base = sprite->GetBaseImage();
    if (current)
        current->SetProperty(vosk::kPropertyColor, value);
    // Both images can be the same object, which then gets the colour once.
    if (base && base != current)
        base->SetProperty(vosk::kPropertyColor, value);
    return sprite;
}

// The game pin picture of a drawing colour, by its red value.
const char* GamePinPicture(unsigned char red)
{
    // Green and blue play no part: a colour of 55, 0, 0 and one of 55, 200, 200 get the same
    // picture, and a red value such as 190 falls to the default.
    switch (red) {
    case 55: return "data/gfx/game_pin_02.xml";
    case 102: return "data/gfx/game_pin_03.xml";
    case 221: return "data/gfx/game_pin_01.xml";
    default: return "data/gfx/game_pin_00.xml";
    }
}

}  // namespace

bool IsGlobalEditorMode() { return editorModeFlag; }
void SetGlobalEditorMode(bool editor) { editorModeFlag = editor; }

// The owner forwards ------------------------------------------------------------------------

void CPhysicsTask::SetEditorMode(bool editor)
{
    // The two flags are set together so that IsGlobalEditorMode agrees with the task whose mode
    // was set last.
    impl->editorMode = editor;
    SetGlobalEditorMode(editor);
}

bool CPhysicsTask::PlaceUserPinAt(const b2Vec2& position, const std::string& graphicFile, const Colour& tint)
{
    return impl->PlaceUserPinAt(position, graphicFile, tint);
}
void CPhysicsTask::AttachForcesAtPins() { impl->AttachForcesAtPins(); }
void CPhysicsTask::AttachPinsAndForces() { impl->AttachPinsAndForces(); }
bool CPhysicsTask::PlaceUserPin(const b2Vec2& position, const SpriteHandle& picture, bool force)
{
    const bool placed = impl->PlaceUserPin(position, picture, force);
    // A refused pin leaves the level unchanged, so no snapshot is made for it.
    if (placed)
        UpdateUndoState();
    return placed;
}
bool CPhysicsTask::AddGamePin(const b2Vec2& position, const Colour& colour)
{
    const bool placed = impl->AddGamePin(position, colour);
    if (placed)
        UpdateUndoState();
    return placed;
}
// The picture argument is ignored: AddGamePin picks the picture from the colour's red value.
bool CPhysicsTask::AddUserPinAt(const b2Vec2& position, const SpriteHandle&, const Colour& colour)
{
    return AddGamePin(position, colour);
}
void CPhysicsTask::AddWallPin(CWallPin* pin)
{
    impl->AddWallPin(pin);
    UpdateUndoState();
}
void CPhysicsTask::AddConstantForce(IPhysicsConstantForce* force)
{
    // The list owns the force from here on and deletes it when it is removed. Null is not stored,
    // which lets ApplyConstantForces call every entry without a test.
    if (force)
        impl->constantForces.push_back(force);
    UpdateUndoState();
}
void CPhysicsTask::RemoveConstantForce(IPhysicsConstantForce* force)
{
    impl->RemoveConstantForce(force);
    UpdateUndoState();
}
void CPhysicsTask::RemoveForcesOnBody(b2Body* body) { impl->RemoveForcesOnBody(body); }
void CPhysicsTask::RemoveAllJoints(b2Body* body) { impl->RemoveAllJoints(body); }
void CPhysicsTask::RemoveAJoint(b2Body* body) { impl->RemoveAJoint(body); }
void CPhysicsTask::DeleteAllWallPins() { impl->DeleteAllWallPins(); }
void CPhysicsTask::DeleteAllForceObjects() { impl->DeleteAllForceObjects(); }
void CPhysicsTask::DeleteAllConstantForces() { impl->DeleteAllConstantForces(); }
void CPhysicsTask::ApplyConstantForces(float timeStep) { impl->ApplyConstantForces(timeStep); }
void CPhysicsTask::SetUseConstantForces(bool use) { impl->useConstantForces = use; }
bool CPhysicsTask::GetUseConstantForces() const { return impl->useConstantForces; }
// The list stays owned by the task, and MakeUserPins replaces it, so a pointer kept across a level
// clear is no longer valid.
CUserPinList* CPhysicsTask::GetUserPins() { return impl->userPins.get(); }
std::vector<CWallPin*>& CPhysicsTask::GetWallPins() { return impl->wallPins; }
std::vector<CForceObject*>& CPhysicsTask::GetForceObjects() { return impl->forceObjects; }
const std::vector<IPhysicsConstantForce*>& CPhysicsTask::GetConstantForces() { return impl->constantForces; }

// User pins -----------------------------------------------------------------------------------

void CPhysicsTask::CPhysicsTaskImpl::ForgetUserPins()
{
    // The old pins' joints die with the old world: they go while it still exists.
    if (userPins)
        userPins->Clear();
}

// The list is bound to the world given here, so the new world must exist first, and ForgetUserPins
// must have run while the old one was still alive.
void CPhysicsTask::CPhysicsTaskImpl::MakeUserPins() { userPins.reset(new CUserPinList(world.get())); }

bool CPhysicsTask::CPhysicsTaskImpl::PlaceUserPinAt(const b2Vec2& position, const std::string& graphicFile,
                                                    const CPhysicsTask::Colour& tint)
{
    const COptionsGameplay& options = CurrentGameplayOptions();
    const CBodyQueryResult nearest = FindNearestBody(position, world.get(), kNearestBodyRadius, true);
    // The body must lie strictly within the option's radius; having been found by the wider search
    // is not enough.
    if (!nearest.body || !(nearest.distance < options.userPinInGameRadius))
        return false;
    if (!options.userPinsCanBeAttachedToTheBall && IsBall(nearest.body))
        return false;
    // A pin already near this point on this body counts as success, but no second one is made.
    // True therefore does not mean that the list grew, and a caller that needs to know compares
    // its size, as AttachPinsAndForces does.
    if (userPins->CountPinsNear(PinToVec(position), nearest.body, options.userPinInGameRadius) >= 1)
        return true;

    // The pin is added before the other bodies are offered to the pins, so that it is there for
    // them to attach to.
    userPins->AddAttachedPin(PinToVec(position), nearest.body, LoadTintedPicture(graphicFile, tint));
    if (options.userPinsAttachToMultipleBodies)
        for (b2Body* body : nearest.bodiesAtPoint)
            if (body != nearest.body)
                userPins->AttachBodyToPins(body);
    return true;
}

bool CPhysicsTask::CPhysicsTaskImpl::PlaceUserPin(const b2Vec2& position, const CPhysicsTask::SpriteHandle& picture,
                                                  bool force)
{
    if (b2GetPairOverflow())
        return false;
    // Without force, and unless the options allow pins on the background, a body has to lie at the
    // point itself; here no search radius helps.
    if (!force && !CurrentGameplayOptions().userPinsCanBeAttachedToBackground &&
        GetBodiesAtPoint(position, world.get(), true).empty())
        return false;
    userPins->AddPlacedPin(PinToVec(position), picture);
    return true;
}

bool CPhysicsTask::CPhysicsTaskImpl::AddGamePin(const b2Vec2& position, const CPhysicsTask::Colour& colour)
{
    if (b2GetPairOverflow())
        return false;
    // The tint is the drawing colour itself, fully opaque.
    const CPhysicsTask::Colour tint(colour.r, colour.g, colour.b, 255);
    const bool placed = PlaceUserPinAt(position, GamePinPicture(colour.r), tint);
    // Also reached when PlaceUserPinAt found a pin already in place, so the background and the
    // scripted events react to that as well.
    if (placed) {
        vosk::CLog::GetSingleton()->Debug() << "User pin placed at " << position.x << ", " << position.y << std::endl;
        background.TriggerElements();
        scriptedEvents.OnDrawPin();
    }
    return placed;
}

// Wall pins and force objects ---------------------------------------------------------------------

void CPhysicsTask::CPhysicsTaskImpl::AddWallPin(CWallPin* pin)
{
    if (!pin)
        return;
    // The list takes ownership of the pin, and the pin learns its task before it can be found
    // there.
    pin->SetTask(owner);
    wallPins.push_back(pin);
}

// Turns force objects into constant forces on the bodies under the wall pins inside them. It first
// collects a (body, pin) entry for each pin a force object covers, then makes one force per
// distinct body of each force object. Pins used this way are marked attached, which keeps
// AttachPinsAndForces from also making joints for them.
void CPhysicsTask::CPhysicsTaskImpl::AttachForcesAtPins()
{
    const float buffer = CurrentGameplayOptions().forcePinBuffer;

    // (body, pin) entries per force object, kept in the order of the force-object list.
    typedef std::pair<b2Body*, CWallPin*> CEntry;
    std::vector<std::vector<CEntry>> entries(forceObjects.size());
    for (CWallPin* pin : wallPins)
        for (size_t i = 0; i < forceObjects.size(); ++i) {
            // A pin inside two overlapping force objects gets an entry in both and so can yield
            // two forces.
            if (!forceObjects[i] || !forceObjects[i]->HitTest(pin->position))
                continue;
            const std::vector<b2Body*> found = GetBodiesAtPointOrNearest(ToB2(pin->position), world.get(), true, buffer);
            // A pin with no body near it is still entered, with a null body: it makes no force but
            // is marked attached below.
            entries[i].push_back(CEntry(found.empty() ? nullptr : found.front(), pin));
        }

    std::vector<CWallPin*> used;
    for (size_t i = 0; i < forceObjects.size(); ++i) {
        CForceObject* forceObject = forceObjects[i];
        std::vector<CEntry> work = entries[i];
        // Each round handles the body of the first entry and removes the other entries of that
        // body, so the list shrinks until it is empty. With (A, p1), (B, p2), (A, p3) the first
        // round sees A with p1, second p3 and count 2, and the next sees B with p2 and count 1.
        while (!work.empty()) {
            b2Body* body = work.front().first;
            CWallPin* pin = work.front().second;
            int count = 1;
            CWallPin* second = nullptr;
            for (auto it = work.begin() + 1; it != work.end();) {
                if (it->first != body) {
                    ++it;
                    continue;
                }
                if (!second)
                    second = it->second;
                ++count;
                it = work.erase(it);
            }
            if (forceObject && body && pin) {
                const Vec2f scaled = forceObject->GetScaledForce();
                // The pin's place in the body's own frame, so the point where the force acts
                // travels with the body. The first pin of the group decides it.
                const b2Vec2 local = body->GetLocalPoint(ToB2(pin->position));
                constantForces.push_back(new CPhysicsRelativeForce(body, ToB2(scaled), 0.0f, local, count > 1));
            }
            used.push_back(pin);
            if (second)
                used.push_back(second);
            // The first entry is erased last, because erasing it earlier would shift the entries
            // the inner loop walks.
            work.erase(work.begin());
        }
    }
    for (CWallPin* pin : used)
        pin->attached = true;
}

// Joins the bodies under each wall pin that no force object has claimed. One moving body is hinged
// to a static body or the ground, several are hinged to each other, and a body held alone by two
// pins is made static instead. The optional last part puts user pins on top of the single-axis
// wall pins.
void CPhysicsTask::CPhysicsTaskImpl::AttachPinsAndForces()
{
    // Has to come first, since it sets the attached marks that the loop over the wall pins tests.
    AttachForcesAtPins();

    const COptionsGameplay& options = CurrentGameplayOptions();
    const bool singleAxisPictures = options.showOnlySinglePointWallpins;
    b2Body* ground = world->GetGroundBody();

    // How many single-body wall pins each body had so far, and the joints of those pins.
    std::vector<std::pair<b2Body*, int>> counts;
    struct CSingle
    {
        b2Body* body;
        b2Joint* joint;
        CWallPin* pin;
    };
    std::vector<CSingle> singles;

    // Answers the body's count with the current pin included: 1 for its first single-body pin, 2
    // for the next.
    auto raiseCount = [&counts](b2Body* body) {
        for (auto& entry : counts)
            if (entry.first == body)
                return ++entry.second;
        counts.push_back(std::make_pair(body, 1));
        return 1;
    };
    auto makeJoint = [this](b2Body* a, b2Body* b, CWallPin* pin) {
        b2RevoluteJointDef def;
        def.body1 = a;
        def.body2 = b;
        // The joined bodies overlap at the pin, so they must not collide with each other.
        def.collideConnected = false;
        // MoveWallPins uses this to recognise the joints that belong to the pin.
        def.userData = pin;
        def.anchorPoint = ToB2(pin->position);
        b2Joint* joint = world->CreateJoint(&def);
        if (joint)
            pin->attachments.push_back(joint);
        return joint;
    };

    for (CWallPin* pin : wallPins) {
        if (pin->attached)
            continue;
        const std::vector<b2Body*> found =
            GetBodiesAtPointOrNearest(ToB2(pin->position), world.get(), true, options.normalPinBuffer);
        if (found.empty())
            continue;
        // The ground is the fallback. Any static body under the pin replaces it, and with several
        // the last one found is taken.
        b2Body* anchor = ground;
        std::vector<b2Body*> dynamic;
        for (b2Body* body : found) {
            if (body->IsStatic())
                anchor = body;
            else
                dynamic.push_back(body);
        }
        if (dynamic.empty())
            continue;
        b2Body* first = dynamic.front();

        // The count is raised only when the pin holds a single moving body, because the size test
        // comes first. Pins that link two or more moving bodies never count towards making a body
        // static.
        if (dynamic.size() == 1 && raiseCount(first) > 1) {
            // Held alone by two wall pins: the body stands still, without joints.
            MakeBodyStatic(first);
            // Undoes the hinges made for this body by earlier pins. The last record moves into the
            // freed place, so the index advances only past records of other bodies.
            for (size_t i = 0; i < singles.size();) {
                if (singles[i].body != first) {
                    ++i;
                    continue;
                }
                world->DestroyJoint(singles[i].joint);
                // The destroyed joint must not stay in the pin's list, where later code would use
                // or destroy it again.
                singles[i].pin->attachments.clear();
                if (singleAxisPictures)
                    singles[i].pin->SetSingleAxisGraphic(false);
                singles[i] = singles.back();
                singles.pop_back();
            }
            if (singleAxisPictures)
                pin->SetSingleAxisGraphic(false);
            continue;
        }
        // With two or more moving bodies the second is the partner, and a static body under the
        // pin is not joined.
        b2Body* other = dynamic.size() > 1 ? dynamic[1] : anchor;
        if (!other)
            continue;

        // Joints left from an earlier run go first, so attaching again does not double them.
        for (b2Joint* joint : pin->attachments)
            world->DestroyJoint(joint);
        pin->attachments.clear();

        b2Joint* joint = makeJoint(first, other, pin);
        // All further bodies are hinged to the first, and the joints switch off collisions only
        // for those pairs, so the remaining pairs are switched off by hand. With A, B, C, D the
        // joints are A-B, A-C and A-D, and collisions are disabled for B-C, B-D and C-D.
        for (size_t k = 2; k < dynamic.size(); ++k) {
            makeJoint(first, dynamic[k], pin);
            DisableCollisionBetween(world.get(), other, dynamic[k]);
            for (size_t j = 2; j < k; ++j)
                DisableCollisionBetween(world.get(), dynamic[j], dynamic[k]);
        }

        if (dynamic.size() == 1) {
            // Remembered so that a second pin on the same body can take this joint back.
            if (joint)
                singles.push_back(CSingle{first, joint, pin});
            if (singleAxisPictures)
                pin->SetSingleAxisGraphic(true);
        } else if (singleAxisPictures) {
            pin->SetSingleAxisGraphic(false);
        }
    }

    if (!options.showUserPinsAtSinglePointWallpins)
        return;
    for (CWallPin* pin : wallPins) {
        if (!pin->singleAxis) {
            pin->sprite.Release();
            continue;
        }
        const size_t before = userPins->GetPins().size();
        PlaceUserPinAt(ToB2(pin->position), kSinglePointUserPin, CPhysicsTask::Colour(190, 25, 24, 255));
        // Only a pin added by this call is locked against the player's eraser; if one was already
        // there the size is unchanged, and the last pin in the list would be an unrelated one.
        if (userPins->GetPins().size() > before)
            userPins->GetPins().back()->SetRemoveable(false);
        pin->SetCrossGraphic();
    }
}

void CPhysicsTask::CPhysicsTaskImpl::MoveWallPins()
{
    // The first anchor lies on the joint's first body, which for these joints is the first moving
    // body, so the pin's picture follows that body. If a pin has several joints, the last one
    // visited sets the position.
    for (CWallPin* pin : wallPins)
        for (b2Joint* joint : pin->attachments)
            if (joint->GetType() == e_revoluteJoint && joint->GetUserData() == pin)
                pin->SetPosition(PinToVec(joint->GetAnchor1()));
}

void CPhysicsTask::CPhysicsTaskImpl::NotifyJointDestroyed(b2Joint* joint)
{
    for (CWallPin* pin : wallPins) {
        std::vector<b2Joint*>& joints = pin->attachments;
        // The pointer is only compared, never followed, and a joint that no wall pin holds changes
        // nothing.
        joints.erase(std::remove(joints.begin(), joints.end(), joint), joints.end());
    }
}

void CPhysicsTask::CPhysicsTaskImpl::DeleteAllWallPins()
{
    std::vector<CWallPin*> old;
    // The member list is emptied before the first delete, so it never holds a pointer to a deleted
    // pin.
    old.swap(wallPins);
    for (CWallPin* pin : old)
        delete pin;
}

void CPhysicsTask::CPhysicsTaskImpl::DeleteAllForceObjects()
{
    std::vector<CForceObject*> old;
    old.swap(forceObjects);
    for (CForceObject* force : old)
        delete force;
}

// Joints of a body -------------------------------------------------------------------------------

void CPhysicsTask::CPhysicsTaskImpl::RemoveAllJoints(b2Body* body)
{
    if (!body)
        return;
    // The user pins let go first and the wall pins next, each dropping its own references; the
    // loop at the end then destroys what is left on the body.
    userPins->ReleaseBody(body);
    for (CWallPin* pin : wallPins) {
        std::vector<b2Joint*>& joints = pin->attachments;
        for (auto it = joints.begin(); it != joints.end();) {
            if (Touches(*it, body)) {
                world->DestroyJoint(*it);
                // The joint leaves the pin's list as soon as it is destroyed, and erase gives the
                // iterator for going on.
                it = joints.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (b2JointEdge* edge = body->GetJointList(); edge;) {
        // The edge is part of the joint and goes with it, so the next one is read beforehand.
        // Joints of type e_removeCollisionJoint are kept, so pairs set not to collide stay that
        // way.
        b2JointEdge* next = edge->next;
        if (edge->joint->GetType() != e_removeCollisionJoint)
            world->DestroyJoint(edge->joint);
        edge = next;
    }
}

// A milder form of RemoveAllJoints: the user pins release the body, but only the first wall pin
// found holding it lets go. Further wall pins and joints that belong to no pin keep their hold.
void CPhysicsTask::CPhysicsTaskImpl::RemoveAJoint(b2Body* body)
{
    if (!body)
        return;
    userPins->ReleaseBody(body);
    for (CWallPin* pin : wallPins) {
        std::vector<b2Joint*>& joints = pin->attachments;
        bool held = false;
        for (auto it = joints.begin(); it != joints.end();) {
            if (Touches(*it, body)) {
                world->DestroyJoint(*it);
                it = joints.erase(it);
                held = true;
            } else {
                ++it;
            }
        }
        // Checked after the whole list of the pin, so every joint between this pin and the body is
        // gone before the search stops.
        if (held)
            return;
    }
}

// Constant forces ------------------------------------------------------------------------------

void CPhysicsTask::CPhysicsTaskImpl::ApplyConstantForces(float step)
{
    // Switching the forces off only pauses them; the list stays as it is and acts again once they
    // are switched on.
    if (!useConstantForces)
        return;
    for (size_t i = 0; i < constantForces.size(); ++i)
        constantForces[i]->Apply(step);
}

void CPhysicsTask::CPhysicsTaskImpl::RemoveConstantForce(IPhysicsConstantForce* force)
{
    if (!force)
        return;
    // The force is deleted only if the list held it; a pointer that is not found there is left
    // alone.
    DeleteForces(TakeForces(constantForces, [force](IPhysicsConstantForce* entry) { return entry == force; }));
}

void CPhysicsTask::CPhysicsTaskImpl::RemoveForcesOnBody(b2Body* body)
{
    if (!body)
        return;
    // Forces refer to their body, so they have to go before the body does, or the next
    // ApplyConstantForces would act on a body that no longer exists.
    DeleteForces(TakeForces(constantForces, [body](IPhysicsConstantForce* entry) { return entry->IsOnBody(body); }));
}

void CPhysicsTask::CPhysicsTaskImpl::DeleteAllConstantForces()
{
    std::vector<IPhysicsConstantForce*> old;
    old.swap(constantForces);
    // Goes through DeleteForces because the list may hold the same force twice.
    DeleteForces(old);
}

}  // namespace pindle
