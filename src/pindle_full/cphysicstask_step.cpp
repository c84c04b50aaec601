// One update of the physics task: the world step, pictures following their bodies, the
// play-area check, and the overload message while the pair table is full.
#include "pindle_full/cnocollisiontable.h"
#include "pindle_full/cphysicstask_impl.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"

namespace pindle {

namespace {

const int32_t kIterations = 15;

// The play area, in world units (y grows downwards).
const float kPlayAreaLeft = -35.0f;
const float kPlayAreaRight = 35.0f;
const float kPlayAreaTop = -40.0f;
const float kPlayAreaBottom = 15.0f;

const char* const kOverloadLine =
    "Game::OpenPopUp(\"popup_messagebox\", \"You broke my game!\nToo many objects on the screen for the physics to "
    "keep up. Please restart the level.\", "
    "\"Game::ClosePopUp();Game::Reset();Game::Undo()\", \"Error\", \"\")";

void MoveBridge(b2Body* body)
{
    if (vosk::physics::IGraphicsBridge* bridge = vosk::physics::GetGraphicsBridge(body))
        bridge->Update(body->GetCenterPosition(), body->GetRotation(), b2Vec2(0.0f, 0.0f));
}

}  // namespace

void CPhysicsTask::CPhysicsTaskImpl::Update(float dt)
{
    ApplyConstantForces(timeStep);

    // Step and synchronise.
    StepAndSynchronise(dt);

    // Scripted time: timed scripts, emitters and particles (only for steps forward).
    if (dt > 0.0f)
        scriptedEvents.Update(static_cast<std::uint32_t>(scriptStep));

    // Contacts to their listeners and sounds, then the level-end check.
    ProcessContacts();
    CheckLevelEnd();

    // The overload message, on every update while the pair table is full.
    ShowOverloadMessage();
}

void CPhysicsTask::CPhysicsTaskImpl::StepAndSynchronise(float dt)
{
    if (b2GetPairOverflow())
        return;

    // dt 0: the pictures only.
    if (dt == 0.0f) {
        for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
            MoveBridge(body);
        return;
    }

    world->Step(timeStep, kIterations);

    // Every body, the next taken first: handling one may remove it. The ball picks up the
    // stars it reaches (a ball without a circle first is tested at the origin, radius 0).
    b2Vec2 ballPosition(0.0f, 0.0f);
    b2Vec2 ballVelocity(0.0f, 0.0f);
    float ballRadius = 0.0f;
    for (b2Body* body = world->GetBodyList(); body;) {
        b2Body* next = body->GetNext();
        MoveBridge(body);
        if (IsBall(body)) {
            b2Shape* shape = body->GetShapeList();
            if (shape && shape->GetType() == e_circleShape) {
                ballPosition = body->GetCenterPosition();
                lastBallPosition = ballPosition;
                ballVelocity = body->GetLinearVelocity();
                ballRadius = static_cast<b2CircleShape*>(shape)->m_radius;
            }
            CollectStarsAt(ballPosition, ballRadius);
        }
        CheckPlayArea(body);
        body = next;
    }

    // Wall pins follow their joints; the ball tracker learns of the ball; user pins follow
    // their bodies.
    MoveWallPins();
    TrackBall(ballVelocity);
    userPins->UpdatePinPositions();
}

void CPhysicsTask::CPhysicsTaskImpl::CheckPlayArea(b2Body* body)
{
    if (!IsResettable(body))
        return;
    const b2Vec2 p = body->GetCenterPosition();
    if (p.y <= kPlayAreaBottom && p.y >= kPlayAreaTop && p.x >= kPlayAreaLeft && p.x <= kPlayAreaRight)
        return;
    if (!levelFinished || CurrentGameplayOptions().gameResetThingsIfLevelFinished)
        ResetBody(body);
    else
        RemoveBody(body, true);
}

void CPhysicsTask::CPhysicsTaskImpl::ResetBody(b2Body* body)
{
    const CPindleGraphicsBridge* bridge = GetPindleBridge(body);
    const CResetRecord* record = bridge ? bridge->GetResetRecord() : nullptr;
    if (!record)
        return;
    ForgetBody(body);
    body->SetCenterPosition(record->position, record->angle);
    body->SetLinearVelocity(record->linearVelocity);
    body->SetAngularVelocity(record->angularVelocity);
    body->m_force.Set(0.0f, 0.0f);
}

b2Body* CPhysicsTask::CPhysicsTaskImpl::FindBall()
{
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext())
        if (IsBall(body))
            return body;
    return nullptr;
}

void ShowOverloadMessage()
{
    if (b2GetPairOverflow())
        ExecuteConsoleLine(kOverloadLine);
}

}  // namespace pindle
