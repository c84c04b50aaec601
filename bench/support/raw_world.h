#pragma once
// The raw layer of a level's physics: the bodies of a world copied into a bare b2World of the
// gameplay options' size (gravity 10 down), as plain Box2D calls would build them, with no
// task, object or picture of the game's around them.

#include <map>
#include <memory>

#include "vosk/physics/dynamics/b2world.h"

namespace bench {

// The copy: every body but the ground, oldest first (the lists run newest first), with its
// pose, velocities, damping, sleep and bullet flags and its shapes (circles and polygons, in
// their order, with friction, restitution, density (none on a static body) and filtering);
// then the revolute joints (anchor, limits, motor, breakable) and remove-collision joints
// between copied bodies. Other joints are left out and counted.
struct CRawWorld
{
    explicit CRawWorld(b2World* source);

    std::unique_ptr<b2World> world;
    std::map<b2Body*, b2Body*> copies;  // source body to its copy (the ground to the ground)
    int shapes = 0;
    int joints = 0;
    int jointsLeftOut = 0;

private:
    b2Body* Copy(b2Body* body);
    void CopyJoint(b2Joint* joint);
};

}  // namespace bench
