/*
 * Builds a world, puts single-shape bodies in it and captures log output for the physics tests.
 * AddBox and AddCircle fill a definition and pass it to AddBody; the returned bodies belong to the
 * world and must not be used after it is gone.
 */
#pragma once
// Small builders shared by the physics tests.

#include <memory>
#include <string>
#include <vector>

#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "vosk/tasks/log.h"

namespace physics_test {

inline b2AABB Box(float x0, float y0, float x1, float y1)
{
    b2AABB b;
    b.minVertex.Set(x0, y0);
    b.maxVertex.Set(x1, y1);
    return b;
}

// The game's setting: y points down, gravity (0, 10).
inline std::unique_ptr<b2World> MakeWorld(float half = 100.0f, b2Vec2 gravity = b2Vec2(0.0f, 10.0f),
                                          bool sleep = true)
{
    return std::unique_ptr<b2World>(new b2World(Box(-half, -half, half, half), gravity, sleep));
}

inline b2Body* AddBody(b2World* world, b2ShapeDef* shape, b2Vec2 position, float rotation = 0.0f)
{
    b2BodyDef bd;
    bd.position = position;
    bd.rotation = rotation;
    bd.shapes[0] = shape;
    return world->CreateBody(&bd);
}

// Extents are half sizes: (1, 1) at density 1 gives a 2 by 2 box of mass 4. Density 0 gives mass
// 0, as used for ground.
inline b2Body* AddBox(b2World* world, b2Vec2 position, b2Vec2 extents, float density, float rotation = 0.0f)
{
    b2BoxDef box;
    box.extents = extents;
    box.density = density;
    return AddBody(world, &box, position, rotation);
}

inline b2Body* AddCircle(b2World* world, b2Vec2 position, float radius, float density)
{
    b2CircleDef circle;
    circle.radius = radius;
    circle.density = density;
    return AddBody(world, &circle, position);
}

// The cast is unchecked: T must be the real type of the first shape in the body's list.
template <class T>
T* ShapeOf(b2Body* body)
{
    return static_cast<T*>(body->GetShapeList());
}

// Records log lines of one level while it lives.
class LogCapture : public vosk::ILogListener
{
public:
    LogCapture() { vosk::CLog::GetSingleton()->AddListener(this); }
    ~LogCapture() override { vosk::CLog::GetSingleton()->RemoveListener(this); }
    void OnLogMessage(const std::string& text, int level) override
    {
        // Levels from 0 up are kept, and the level itself is dropped.
        if (level >= 0)
            lines.push_back(text);
    }
    std::vector<std::string> lines;
};

}  // namespace physics_test
