// The physics task around each step: contacts to listeners and sounds, the level end, the
// ball tracker's answer, the ball operations and the look-ups.
#include <algorithm>

#include "pindle_full/cphysicstask_impl.h"
#include "pindle_full/gamesounds.h"
#include "pindle_full/icollisionlistener.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/physicsqueries.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"
#include "vosk/tasks/log.h"

namespace pindle {

namespace {

// One manifold's worth of a contact, taken before anyone hears of it: a listener's script
// may change the world's contact list.
struct CContactRecord
{
    // Raw pointers, not owned: the world keeps the bodies, and the record lives only for one call
    // of ProcessContacts.
    b2Body* body1;
    b2Body* body2;
    b2Vec2 points[b2_maxManifoldPoints];
    // Number of entries of points that are filled, clamped to b2_maxManifoldPoints; the rest stay
    // unset.
    int32_t pointCount;
};

// Null both for a body without a bridge and for a bridge without a listener, so callers need a
// single test.
ICollisionListener* ListenerOf(b2Body* body)
{
    const CPindleGraphicsBridge* bridge = GetPindleBridge(body);
    return bridge ? bridge->GetCollisionListener() : nullptr;
}

// The velocity of the body's material at the world point.
b2Vec2 VelocityAt(b2Body* body, const b2Vec2& point)
{
    // Linear velocity plus the part that spin adds at the point's offset from the centre. With v =
    // (1, 0), w = 2 and a point one unit above the centre, the result is (1 - 2 * 1, 0) = (-1, 0).
    const b2Vec2 v = body->GetLinearVelocity();
    const float w = body->GetAngularVelocity();
    const b2Vec2 x = body->GetCenterPosition();
    return b2Vec2(v.x - w * (point.y - x.y), v.y + w * (point.x - x.x));
}

}  // namespace

// Contacts ------------------------------------------------------------------------------------

void CPhysicsTask::CPhysicsTaskImpl::ProcessContacts()
{
    const bool showCollisions = CurrentDebugOptions().physicsShowCollisions;
    const bool playSounds = CurrentGameplayOptions().playSoundEffects;

    std::vector<CContactRecord> records;
    for (b2Contact* contact = world->GetContactList(); contact; contact = contact->GetNext()) {
        // A contact without a manifold means the shapes are merely near each other, not touching.
        if (contact->GetManifoldCount() <= 0)
            continue;
        const b2Manifold* manifold = contact->GetManifolds();
        b2Body* body1 = contact->GetShape1() ? contact->GetShape1()->GetBody() : nullptr;
        b2Body* body2 = contact->GetShape2() ? contact->GetShape2()->GetBody() : nullptr;
        if (!manifold || !body1 || !body2)
            continue;
        // Each body's bridge is looked up once: nothing changes them before the records are made.
        const CPindleGraphicsBridge* bridge1 = GetPindleBridge(body1);
        const CPindleGraphicsBridge* bridge2 = GetPindleBridge(body2);
        // A pair in which neither body has a bridge matters only to the debug display.
        if (!(bridge1 || bridge2 || showCollisions))
            continue;
        // With display and sounds both off, just the listeners remain, and then both bodies must
        // have a bridge. The next test further asks that at least one of them has a listener, so
        // no record is made that nobody would use.
        if (!(showCollisions || (bridge1 && bridge2) || playSounds))
            continue;
        if (!(showCollisions || playSounds || (bridge1 && bridge1->GetCollisionListener()) ||
              (bridge2 && bridge2->GetCollisionListener())))
            continue;
        CContactRecord record;
        record.body1 = body1;
        record.body2 = body2;
        record.pointCount = std::min<int32_t>(manifold->pointCount, b2_maxManifoldPoints);
        for (int32_t i = 0; i < record.pointCount; ++i)
            record.points[i] = manifold->points[i].position;
        records.push_back(record);
    }

    // Listeners decide on the level's step clock: what their lines do happens on the same
    // step in play and in every replay.
    const std::uint32_t levelTime = scriptedEvents.GetClock();
    const vosk::CColor<unsigned char> white(255, 255, 255, 255);
    for (const CContactRecord& record : records) {
        for (int32_t i = 0; i < record.pointCount; ++i) {
            const b2Vec2& p = record.points[i];
            // Length of the whole relative velocity, so sliding counts as well as hitting. It is
            // worked out anew for each point, after the listeners of earlier points have run, and
            // therefore includes any change they made to the velocities.
            const float speed = (VelocityAt(record.body2, p) - VelocityAt(record.body1, p)).Length();
            // Each listener is asked for afresh: the other's script may have removed its body.
            if (ICollisionListener* listener = ListenerOf(record.body1))
                listener->OnCollision(record.body2, speed, p, levelTime);
            if (ICollisionListener* listener = ListenerOf(record.body2))
                listener->OnCollision(record.body1, speed, p, levelTime);
            if (playSounds)
                PlayImpactSound(impactSounds, record.body1, record.body2, speed);
            if (showCollisions) {
                // Half the side of the debug box: it grows with the speed and stops at 3. A speed
                // of 10 gives 1.1; from 29 upwards the cap holds.
                const float h = std::min(speed * 0.1f + 0.1f, 3.0f);
                DrawBoxOutline(b2Vec2(p.x + h, p.y + h), b2Vec2(p.x - h, p.y - h), white);
            }
        }
    }
}

// The level's end -------------------------------------------------------------------------------

void CPhysicsTask::CPhysicsTaskImpl::CheckLevelEnd()
{
    // When a script decides the end, the collectables have no say and levelFinished is left as it
    // stands.
    if (levelEndByScript)
        return;
    // The flag is worked out from scratch on each call. A level without collectables leaves here
    // with false, because an empty list would otherwise pass the loop below as "all collected".
    levelFinished = false;
    if (collectables.empty())
        return;
    for (const CCollectable& star : collectables)
        if (!star.collected)
            return;
    levelFinished = true;
    scriptedEvents.OnLevelEnd();
}

// The ball --------------------------------------------------------------------------------------

void CPhysicsTask::CPhysicsTaskImpl::TrackBall(const b2Vec2& ballVelocity)
{
    // The velocity and position of this step go in before the counter moves, so Evaluate, run on
    // every 60th call, already sees them.
    ballTracker.ballVelocity = ballVelocity;
    ballTracker.RecordPosition(lastBallPosition);
    ++ballTracker.frameCounter;
    if (ballTracker.frameCounter % 60 == 0)
        ballTracker.Evaluate();

    // Three or more lifts trigger the answer. The option governs just the reset of the ball; the
    // counter is cleared and the statistic raised either way, so the next answer needs three new
    // lifts.
    if (ballTracker.liftCounter > 2) {
        if (CurrentGameplayOptions().resetBallIfShapeLifting)
            ResetBody(FindBall());
        ballTracker.liftCounter = 0;
        ++scriptedEvents.GetLevelStats()->drawing_under_the_ball;
    }
}

// Objects placed in the editor are not play, so neither the scripted events nor the ball tracker
// hears of them.
void CPhysicsTask::CPhysicsTaskImpl::NoteDrawnObject(int kind, const vosk::math::CVector2<float>& position)
{
    if (editorMode)
        return;
    scriptedEvents.OnDrawObject(kind);
    ballTracker.RecordDrawnObject(kind, b2Vec2(position.x, position.y));
}

// Takes the ball's present position and velocities as its start state. With several balls, each
// overwrites the one before, so the last in the world's list stays. The values are stored in the
// editor too; only the error messages are held back there.
void CPhysicsTask::CPhysicsTaskImpl::RecheckBallPosition()
{
    int balls = 0;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        if (!IsBall(body))
            continue;
        ++balls;
        ballStartPosition = body->GetCenterPosition();
        ballStartLinearVelocity = body->GetLinearVelocity();
        ballStartAngularVelocity = body->GetAngularVelocity();
    }
    // A level being built may have no ball yet, or several: the editor's loads count none.
    if (editorMode)
        return;
    if (balls == 0)
        vosk::CLog::GetSingleton()->Error()
            << "CPhysicsTask::RecheckBallPosition() - couldn't find any reference to the ball in this level."
            << std::endl;
    else if (balls > 1)
        vosk::CLog::GetSingleton()->Error()
            << "CPhysicsTask::RecheckBallPosition() - found multiple balls in this level, couldn't figure out which "
               "to use."
            << std::endl;
}

// Makes the present placement the one kept in the reset records. Bodies without a record are
// passed over, except the one with the id "da_ball", which is given one. Both velocities are
// stored as zero, whatever the body is doing now, unlike the start state that RecheckBallPosition
// takes.
void CPhysicsTask::CPhysicsTaskImpl::StoreResetPositions()
{
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        CPindleGraphicsBridge* bridge = GetPindleBridge(body);
        if (!bridge)
            continue;
        if (bridge->GetId() == "da_ball" && !bridge->GetResetRecord()) {
            *vosk::CLog::GetSingleton() << "Somehow there's no reset shit for this one" << std::endl;
            bridge->SetResetRecord(new CResetRecord);
        }
        CResetRecord* record = bridge->GetResetRecord();
        if (!record)
            continue;
        *vosk::CLog::GetSingleton() << "Resetting reset positions" << std::endl;
        record->position = body->GetCenterPosition();
        record->angle = body->GetRotation();
        record->linearVelocity.Set(0.0f, 0.0f);
        record->angularVelocity = 0.0f;
    }
}

// Zero restitution is read as "not set": a shape with any other value keeps it, and a second call
// does not change what the first filled in with a nonzero default. Without allBodies just balls
// are treated.
void CPhysicsTask::CPhysicsTaskImpl::ApplyDefaultRestitution(bool allBodies)
{
    const COptionsGameplay& options = CurrentGameplayOptions();
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        const bool ball = IsBall(body);
        if (!ball && !allBodies)
            continue;
        const float value = ball ? options.pindleBallRestitution : options.physicsDefaultRestitution;
        for (b2Shape* shape = body->GetShapeList(); shape; shape = shape->GetNext())
            if (shape->m_restitution == 0.0f)
                shape->m_restitution = value;
    }
}

// Only the sideways part of the force is used. The event follows its sign, a push to the right
// counting as a click on the left, and a zero push reports nothing.
void CPhysicsTask::CPhysicsTaskImpl::KickBall(const b2Vec2& force, float torque)
{
    PushBall(force.x, torque);
    if (editorMode)
        return;
    if (force.x > 0.0f)
        scriptedEvents.OnBallClickLeft();
    else if (force.x < 0.0f)
        scriptedEvents.OnBallClickRight();
}

void CPhysicsTask::CPhysicsTaskImpl::PushBall(float force, float torque)
{
    b2Body* ball = FindBall();
    if (!ball)
        return;
    // The force that would give the ball its present sideways velocity within one step: mass 2,
    // velocity 3 and a step of 1/60 give 2 * 3 * 60 = 360.
    const float f0 = ball->GetMass() * ball->GetLinearVelocity().x / timeStep;
    // Must be read before WakeUp, since the halving further down depends on whether the ball was
    // asleep.
    const bool slept = ball->IsSleeping();
    if (slept)
        ball->WakeUp();

    float fx = force;
    bool changed = false;
    // A push beyond f0 is reduced to the difference. With f0 = 360, a push of 600 becomes 240;
    // with f0 = -360 a push of 100 becomes 460, which also makes up for the motion the other way.
    // A push of 300 against f0 = 360 stays as it is and does not set changed.
    if ((fx > 0.0f && fx > f0) || (fx < 0.0f && fx < f0)) {
        fx -= f0;
        changed = true;
    }
    float t = torque;
    const float w = ball->GetAngularVelocity();
    // The same rule for the spin, but here the torque is compared with the angular velocity
    // directly, without mass or time step.
    if ((t > 0.0f && t > w) || (t < 0.0f && t < w)) {
        t -= w;
        changed = true;
    }
    // A ball already awake gets half: the 240 from above turns into 120. One that was asleep gets
    // the full amount.
    if (!slept) {
        fx *= 0.5f;
        t *= 0.5f;
    }
    // Ends the push if neither value exceeded the present motion; a sleeping ball has still been
    // woken by then.
    if (!changed)
        return;
    ball->m_torque += t;
    ball->ApplyForce(b2Vec2(fx, 0.0f), lastBallPosition);
}

// Look-ups ---------------------------------------------------------------------------------------

b2Body* CPhysicsTask::CPhysicsTaskImpl::FindBodyById(const std::string& id)
{
    // Returns the first match in the world's list. The segments of a rope share one id, so for a
    // rope this yields a single segment; GetBodiesById collects them all.
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
        const CPindleGraphicsBridge* bridge = GetPindleBridge(body);
        if (bridge && bridge->GetId() == id)
            return body;
    }
    return nullptr;
}

b2Body* CPhysicsTask::CPhysicsTaskImpl::GetBodyAt(const b2Vec2& point)
{
    const std::vector<b2Body*> bodies = GetBodiesAtPoint(point, world.get(), true);
    return bodies.empty() ? nullptr : bodies.front();
}

// A snapshot that includes bodies without a bridge. It does not follow later changes: a body
// removed afterwards leaves a stale pointer in the vector.
std::vector<b2Body*> CPhysicsTask::CPhysicsTaskImpl::GetAllBodies()
{
    std::vector<b2Body*> bodies;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
        bodies.push_back(body);
    return bodies;
}

void CPhysicsTask::CPhysicsTaskImpl::ClearPlayState()
{
    // With the collectables gone, CheckLevelEnd cannot finish a level until new ones are entered.
    // levelFinished itself is not touched here.
    impactSounds.Clear();
    collectables.clear();
    ballTracker.Reset();
}

}  // namespace pindle
