#pragma once
// Helpers of the physics task, query and bridge tests: bodies of one box or circle made
// straight in a world, bridges attached as the game attaches them, and a recording "Game"
// task that keeps every console line addressed to it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pindle_full/cpindlegraphicsbridge.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/tasks/task.h"
#include "vosk/tasks/taskfactory.h"
#include "task_spy.h"

namespace physicstest {

// A body of one box (half extents) at the position; density 0 makes it static.
inline b2Body* MakeBox(b2World* world, const b2Vec2& position, const b2Vec2& halfExtents, float density = 1.0f,
                       float rotation = 0.0f)
{
    b2BoxDef box;
    box.extents = halfExtents;
    box.density = density;
    b2BodyDef body;
    body.position = position;
    body.rotation = rotation;
    body.AddShape(&box);
    return world->CreateBody(&body);
}

inline b2Body* MakeCircle(b2World* world, const b2Vec2& position, float radius, float density = 1.0f)
{
    b2CircleDef circle;
    circle.radius = radius;
    circle.density = density;
    b2BodyDef body;
    body.position = position;
    body.AddShape(&circle);
    return world->CreateBody(&body);
}

// Gives the body a bridge with the id (and the sprite), as the game's builders do.
inline pindle::CPindleGraphicsBridge* Attach(b2Body* body, const std::string& id,
                                             const pindle::CSpriteHandle& sprite = pindle::CSpriteHandle())
{
    pindle::CPindleGraphicsBridgeFactory factory;
    pindle::CPindleGraphicsBridge* bridge = factory.CreateWithSprite(body, sprite);
    bridge->SetId(id);
    body->SetUserData(static_cast<vosk::physics::IGraphicsBridge*>(bridge));
    return bridge;
}

inline bool InBodyList(b2World* world, const b2Body* body)
{
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        if (b == body)
            return true;
    return false;
}

// A task started as "Game" that records the lines the console hands it.
class CGameSpy : public tasktest::CLineSpy<CGameSpy>
{
public:
    CGameSpy() : CLineSpy("Game") {}
};

}  // namespace physicstest
