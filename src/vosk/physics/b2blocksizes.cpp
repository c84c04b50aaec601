// Everything the worlds take from their block allocators must fit its largest size class
// (640 bytes) on this platform; a larger type would silently fall back to the heap.

#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/common/b2blockallocator.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"
#include "vosk/physics/dynamics/joints/b2distancejoint.h"
#include "vosk/physics/dynamics/joints/b2gearjoint.h"
#include "vosk/physics/dynamics/joints/b2joint.h"
#include "vosk/physics/dynamics/joints/b2mousejoint.h"
#include "vosk/physics/dynamics/joints/b2prismaticjoint.h"
#include "vosk/physics/dynamics/joints/b2pulleyjoint.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

// The checks run at compile time and cost nothing at run time: a type that outgrows the limit
// stops the build with its own name in the message. The limit is inclusive, so 640 bytes pass and
// 641 do not. The list does not grow by itself: a new type is checked here only once it has its
// own line.
static_assert(sizeof(b2Body) <= b2_maxBlockSize, "b2Body exceeds the largest block");
static_assert(sizeof(b2CircleShape) <= b2_maxBlockSize, "b2CircleShape exceeds the largest block");
static_assert(sizeof(b2PolyShape) <= b2_maxBlockSize, "b2PolyShape exceeds the largest block");
// sizeof counts inherited members and padding too, so a field added to a base class is felt in the
// line of each type derived from it.
static_assert(sizeof(b2CircleContact) <= b2_maxBlockSize, "b2CircleContact exceeds the largest block");
static_assert(sizeof(b2PolyAndCircleContact) <= b2_maxBlockSize, "b2PolyAndCircleContact exceeds the largest block");
static_assert(sizeof(b2PolyContact) <= b2_maxBlockSize, "b2PolyContact exceeds the largest block");
static_assert(sizeof(b2RemoveCollisionJoint) <= b2_maxBlockSize, "b2RemoveCollisionJoint exceeds the largest block");
// The sizes depend on the target: a pointer takes 8 bytes in a 64-bit build and 4 in a 32-bit one,
// so passing for one says nothing about the other.
static_assert(sizeof(b2RevoluteJoint) <= b2_maxBlockSize, "b2RevoluteJoint exceeds the largest block");
static_assert(sizeof(b2PrismaticJoint) <= b2_maxBlockSize, "b2PrismaticJoint exceeds the largest block");
static_assert(sizeof(b2DistanceJoint) <= b2_maxBlockSize, "b2DistanceJoint exceeds the largest block");
static_assert(sizeof(b2PulleyJoint) <= b2_maxBlockSize, "b2PulleyJoint exceeds the largest block");
static_assert(sizeof(b2MouseJoint) <= b2_maxBlockSize, "b2MouseJoint exceeds the largest block");
static_assert(sizeof(b2GearJoint) <= b2_maxBlockSize, "b2GearJoint exceeds the largest block");
