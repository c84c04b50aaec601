// The ball: a circle body with its picture and the id by which the level finds it.
#include "pindle_full/cphysicstask_impl.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"

namespace pindle {

namespace {

// Puts the ball into the world: a circle definition becomes a body, a sprite becomes a bridge, and
// the bridge is tied to the body as its user data, so that the body leads to its id and picture.
const float kBallRadius = 0.75f;
const char* const kBallPicture = "data/gfx/the_ball.xml";

}  // namespace

void CPhysicsTask::CPhysicsTaskImpl::CreateBall(const b2Vec2& position)
{
    b2CircleDef circle;
    circle.radius = kBallRadius;
    circle.density = 1.0f;
    circle.friction = defaultFriction;
    circle.restitution = 0.0f;
    // With group index 0 Box2D lets the category and mask bits decide about contacts, and the mask
    // 0xFFFF accepts every category.
    circle.categoryBits = 0x0001;
    circle.maskBits = 0xFFFF;
    circle.groupIndex = 0;

    b2BodyDef definition;
    definition.position = position;
    definition.rotation = 0.0f;
    definition.AddShape(&circle);
    b2Body* body = world->CreateBody(&definition);
    if (!body)
        return;

    const CSpriteHandle sprite(vosk::CSpriteFactory::GetSingleton()->LoadSprite(kBallPicture));
    CPindleGraphicsBridge* bridge = bridgeFactory.CreateWithSprite(body, sprite);
    if (!bridge)
        return;
    bridge->Update(body->GetCenterPosition(), body->GetRotation(), b2Vec2(0.0f, 0.0f));
    bridge->SetBody(body);
    bridge->SetDrawingKind(CPindleGraphicsBridge::kKindCircle);
    // The level picture and the drag handles compare with this exact text, so a change here must
    // be made there too.
    bridge->SetId("da_ball");
    bridge->SetResetRecord(new CResetRecord);
    body->SetUserData(static_cast<vosk::physics::IGraphicsBridge*>(bridge));
}

}  // namespace pindle
