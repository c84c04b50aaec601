// Ropes of the physics task: the segment bodies and their joints, their pictures, the entries
// that add a rope and the look-up of bodies by id.
#include <algorithm>

#include "pindle_full/ccamera.h"
#include "pindle_full/cphysicstask_impl.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cropes.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"
#include "vosk/utils/random/random.h"

namespace pindle {

namespace {

typedef vosk::math::CVector2<float> Vec2f;

// Box2D never lets shapes with the same negative group collide, so segments pass through their
// neighbours and through other ropes built with this group.
const int kRopeGroup = -3;
const int kRopePieceCount = 5;

// An integer of [low, high] from the seedable generator, so that replays pick the same
// pictures.
int SeededRandom(int low, int high)
{
    // An empty or one-value range draws no number, so it does not advance the generator.
    if (high <= low)
        return low;
    // Scales by the count of values, then clamps: for 0 to 4, a draw of 0.5 gives 2, while a draw
    // of exactly 1 would give 5 and is brought back to 4.
    const int value = low + static_cast<int>(vosk::RandomFloat() * static_cast<float>(high - low + 1));
    return std::min(std::max(value, low), high);
}

// The index counts from 0 and the files from 1, so 0 names rope_piece_01.png.
std::string RopePieceFile(int index)
{
    return "data/gfx/rope_piece_0" + std::to_string(index + 1) + ".png";
}

}  // namespace

// The entry that counts as drawing: it reports the event outside the editor and updates the undo
// state around the actual building. The result is 0 on every path and says nothing about success;
// the list in bodies shows what was made.
int CPhysicsTask::AddRope(const Vec2f& offset, float angle, const std::vector<Vec2f>& points,
                          std::vector<b2Body*>* bodies, bool flag, bool removable, const CPindleDrawingData* drawing)
{
    // AddRopeWithId tests the same again, but testing here keeps a rope that cannot be started
    // from raising the event or touching the undo state.
    if (b2GetPairOverflow() || points.size() < 2)
        return 0;
    if (!impl->editorMode)
        impl->scriptedEvents.OnDrawRope();
    AddNamedRope(offset, angle, points, bodies, flag, removable, drawing);
    UpdateUndoState();
    return 0;
}

// Adds a rope under a freshly made id, with no event and no undo update. The removable flag has
// its effect here, in the choice of the name; AddRopeWithId ignores both flags.
int CPhysicsTask::AddNamedRope(const Vec2f& offset, float angle, const std::vector<Vec2f>& points,
                               std::vector<b2Body*>* bodies, bool flag, bool removable,
                               const CPindleDrawingData* drawing)
{
    return AddRopeWithId(offset, angle, points, bodies, flag, removable, drawing, impl->ropeIds.MakeName(removable));
}

int CPhysicsTask::AddRopeWithId(const Vec2f& offset, float angle, const std::vector<Vec2f>& points,
                                std::vector<b2Body*>* bodies, bool, bool, const CPindleDrawingData* drawing,
                                const std::string& id)
{
    if (b2GetPairOverflow() || points.size() < 2)
        return 0;
    std::vector<b2Body*> made = BuildRopeBodies(offset, angle, points, kRopeGroup);
    if (made.empty())
        return 0;
    if (b2GetPairOverflow()) {
        // The builder stopped half way: unjoined segments would fall apart as loose boxes.
        for (b2Body* body : made)
            RemoveBody(body, true);
        GetWorld()->CleanBodyList();  // none left for a pin to find
        return 0;
    }
    impl->ropeIds.RaiseFor(id);
    BuildRopeGraphics(made, drawing ? drawing->color : vosk::CColor<unsigned char>(0, 0, 0, 255), id);
    // The ends hang on the user pins under them.
    const Vec2f first = points.front() + offset;
    // The points are relative to the offset: an end at (2, 1) with offset (10, 0) looks for its
    // pin at (12, 1).
    const Vec2f last = points.back() + offset;
    if (CUserPin* pin = impl->userPins->GetPinAt(first, 0.0f))
        pin->AttachBody(made.front());
    if (CUserPin* pin = impl->userPins->GetPinAt(last, 0.0f))
        pin->AttachBody(made.back());
    // Appended, so bodies the caller already holds in the list are kept.
    if (bodies)
        bodies->insert(bodies->end(), made.begin(), made.end());
    return 0;
}

// Creates one body per segment and joins them in order. The angle is not used. On a pair overflow
// it returns early with the bodies made so far and no joints, so the caller must test
// b2GetPairOverflow and remove them.
std::vector<b2Body*> CPhysicsTask::BuildRopeBodies(const Vec2f& position, float /*angle*/,
                                                   const std::vector<Vec2f>& points, int groupIndex)
{
    const COptionsGameplay& options = CurrentGameplayOptions();
    std::vector<CRopeSegment> segments = BuildRopeSegments(points, options.ropeExtents.x, options.ropeExtents.y,
                                                           options.ropeFriction, options.ropeDensity,
                                                           options.ropeOverlap);
    std::vector<b2Body*> made;
    for (CRopeSegment& segment : segments) {
        b2BoxDef& box = *segment.box;
        b2BodyDef definition;
        // The segment's placement moves from the box to the body, and the box is then centred on
        // it; leaving both set would apply the offset twice. A box at (3, 2) with position (10, 0)
        // gives a body at (13, 2) and a box at (0, 0).
        definition.position.Set(box.localPosition.x + position.x, box.localPosition.y + position.y);
        definition.rotation = box.localRotation;
        box.localPosition.Set(0.0f, 0.0f);
        box.localRotation = 0.0f;
        box.groupIndex = static_cast<int16_t>(groupIndex);
        definition.AddShape(&box);
        b2Body* body = impl->world->CreateBody(&definition);
        if (body)
            made.push_back(body);
        // Tested after the body is stored, so that the one whose creation caused the overflow is
        // in the list too and gets removed with the others.
        if (b2GetPairOverflow())
            return made;
    }
    if (!made.empty())
        JoinRopeBodies(made);
    return made;
}

// The bodies must come in rope order, since each is tied to the one before it. A null entry ends
// the joining, leaving the rest of the list unjoined.
void CPhysicsTask::JoinRopeBodies(const std::vector<b2Body*>& bodies)
{
    // Has to equal the length the segments were built with; both come from the same option, and a
    // different value would put the anchors off the segment ends.
    const float length = CurrentGameplayOptions().ropeExtents.x;
    for (size_t i = 1; i < bodies.size(); ++i) {
        b2Body* previous = bodies[i - 1];
        b2Body* body = bodies[i];
        if (!previous || !body)
            return;
        // The end of the segment that faces its predecessor, turned with the body. For length 2
        // and a body at (5, 0) the anchor is (4, 0); turned by 90 degrees it is (5, -1).
        const b2Vec2 anchor = body->GetCenterPosition() + b2Mul(body->GetRotationMatrix(), b2Vec2(-length / 2, 0.0f));
        // Two identical joints per link, on the same anchor: the link holds as long as one of them
        // is left.
        for (int k = 0; k < 2; ++k) {
            b2RevoluteJointDef joint;
            joint.userData = nullptr;
            joint.body1 = previous;
            joint.body2 = body;
            joint.collideConnected = false;
            joint.anchorPoint = anchor;
            joint.breakable = true;
            impl->world->CreateJoint(&joint);
        }
    }
}

// A single joint that keeps the definition's default for breakable, unlike the doubled rope links.
// The world owns the joint returned.
b2Joint* CPhysicsTask::CreateRevoluteJoint(b2Body* body1, b2Body* body2, const b2Vec2& anchor)
{
    b2RevoluteJointDef joint;
    joint.userData = nullptr;
    joint.body1 = body1;
    joint.body2 = body2;
    joint.collideConnected = false;
    joint.anchorPoint = anchor;
    return impl->world->CreateJoint(&joint);
}

void CPhysicsTask::BuildRopeGraphics(const std::vector<b2Body*>& bodies, const vosk::CColor<unsigned char>& colour,
                                     const std::string& name)
{
    const float scale = CCamera::GetSingleton()->GetScale().x;
    // Picture width in whole pixels, rounded, plus 8 so that neighbouring pictures overlap. Scale
    // 20 and length 1.5 give 30 + 8 = 38.
    const int width = static_cast<int>(scale * CurrentGameplayOptions().ropeExtents.x + 0.5f) + 8;
    b2Body* previous = nullptr;
    for (b2Body* body : bodies) {
        if (!body)
            continue;
        // A segment read from a level keeps its piece picture and what the level held of it,
        // so the level is written back the same.
        std::string pieceFile;
        // A shared pointer, so the geometry outlives the old bridge, which is deleted further
        // down.
        std::shared_ptr<const CBodyReadGeometry> readGeometry;
        if (const CPindleGraphicsBridge* old = GetPindleBridge(body)) {
            if (!old->GetSprites().empty() && !old->GetSprites().front().IsNull())
                pieceFile = old->GetSprites().front()->GetFileName();
            readGeometry = old->GetSharedReadGeometry();
        }
        if (pieceFile.empty())
            pieceFile = RopePieceFile(SeededRandom(0, kRopePieceCount - 1));
        CSpriteHandle sprite(vosk::CSpriteFactory::GetSingleton()->LoadSprite(pieceFile));
        if (!sprite.IsNull()) {
            // A wider picture is cut to a random window: 100 pixels at width 38 start somewhere
            // from 0 to 62. A narrower one is stretched instead.
            const vosk::CRect<int> rect = sprite->GetRect();
            if (rect.w > width)
                sprite->SetClipRect(vosk::CRect<int>(SeededRandom(0, rect.w - width), 0, width, rect.h));
            else if (rect.w < width)
                sprite->Resize(width, rect.h);
        }
        CPindleGraphicsBridge* bridge = impl->bridgeFactory.CreateWithSprite(nullptr, sprite);
        // The old bridge goes only after its picture name and geometry have been taken. Clearing
        // the user data keeps the body from pointing at freed memory if no new bridge was made.
        if (vosk::physics::IGraphicsBridge* old = vosk::physics::GetGraphicsBridge(body)) {
            delete old;
            body->SetUserData(nullptr);
        }
        // A body left without a bridge is skipped in the chain too: previous stays, so its
        // neighbours are linked to each other.
        if (!bridge)
            continue;
        bridge->SetColor(colour);
        bridge->SetReadGeometry(readGeometry);
        bridge->SetSaved(false);
        bridge->SetBody(body);
        bridge->SetId(name);
        // Together with SetNextBody below this forms a chain in both directions; the first segment
        // has a null predecessor and the last is given no successor.
        bridge->SetPreviousBody(previous);
        bridge->SetDrawingKind(CPindleGraphicsBridge::kKindRopeSegment);
        bridge->Update(body->GetCenterPosition(), body->GetRotation(), b2Vec2(0.0f, 0.0f));
        if (CPindleGraphicsBridge* previousBridge = GetPindleBridge(previous))
            previousBridge->SetNextBody(body);
        // Stored as the interface pointer, the type in which GetGraphicsBridge hands it back; user
        // data carries no type of its own to correct a mismatch.
        body->SetUserData(static_cast<vosk::physics::IGraphicsBridge*>(bridge));
        previous = body;
    }
}

// The result follows the world's list, not the order along the rope; for that, follow the bridges'
// previous and next bodies. An unknown id gives an empty vector.
std::vector<b2Body*> CPhysicsTask::GetBodiesById(const std::string& id)
{
    std::vector<b2Body*> found;
    for (b2Body* body = impl->world->GetBodyList(); body; body = body->GetNext()) {
        const CPindleGraphicsBridge* bridge = GetPindleBridge(body);
        if (bridge && bridge->GetId() == id)
            found.push_back(body);
    }
    return found;
}

}  // namespace pindle
