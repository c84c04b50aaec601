/*
 * Creates and destroys joints by their type tag and holds the behaviour they share. Create checks
 * the definition, then builds the matching class in block allocator memory; Destroy uses the
 * stored tag to give back the same amount. SolveVelocityRows lets a joint written against bodies
 * take part in a sweep that keeps velocities in rows.
 */
#include "vosk/physics/dynamics/joints/b2joint.h"

#include <new>

#include "vosk/physics/common/b2blockallocator.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/joints/b2distancejoint.h"
#include "vosk/physics/dynamics/joints/b2gearjoint.h"
#include "vosk/physics/dynamics/joints/b2mousejoint.h"
#include "vosk/physics/dynamics/joints/b2prismaticjoint.h"
#include "vosk/physics/dynamics/joints/b2pulleyjoint.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

namespace {

// The downcast of the definition is unchecked, so Def must be the type that the tag in def stands
// for.
template <class J, class Def>
b2Joint* Make(const b2JointDef* def, b2BlockAllocator* allocator)
{
    void* mem = allocator->Allocate(sizeof(J));
    // Placement new must not run on a null address, so a failed allocation is passed on as a null
    // joint.
    if (!mem)
        return nullptr;
    return new (mem) J(static_cast<const Def*>(def));
}

// Null joints count as not gearable, which lets Create reject a half-filled gear definition.
bool IsGearable(const b2Joint* joint)
{
    return joint && (joint->m_type == e_revoluteJoint || joint->m_type == e_prismaticJoint);
}

}  // namespace

b2Joint* b2Joint::Create(const b2JointDef* def, b2BlockAllocator* allocator)
{
    if (!def)
        return nullptr;

    // This branch comes before the body check because a gear definition may leave body1 and body2
    // null.
    if (def->type == e_gearJoint)
    {
        // The gear's bodies come from the joints it couples.
        const b2GearJointDef* gear = static_cast<const b2GearJointDef*>(def);
        if (!IsGearable(gear->joint1) || !IsGearable(gear->joint2))
            return nullptr;
        return Make<b2GearJoint, b2GearJointDef>(def, allocator);
    }

    if (!def->body1 || !def->body2)
        return nullptr;

    switch (def->type)
    {
    case e_revoluteJoint:
        return Make<b2RevoluteJoint, b2RevoluteJointDef>(def, allocator);
    case e_prismaticJoint:
        return Make<b2PrismaticJoint, b2PrismaticJointDef>(def, allocator);
    case e_distanceJoint:
        return Make<b2DistanceJoint, b2DistanceJointDef>(def, allocator);
    case e_pulleyJoint:
        return Make<b2PulleyJoint, b2PulleyJointDef>(def, allocator);
    case e_mouseJoint:
        return Make<b2MouseJoint, b2MouseJointDef>(def, allocator);
    case e_removeCollisionJoint:
        // This kind has no definition struct of its own and is built from the plain b2JointDef.
        return Make<b2RemoveCollisionJoint, b2JointDef>(def, allocator);
    default:
        return nullptr;
    }
}

void b2Joint::Destroy(b2Joint* joint, b2BlockAllocator* allocator)
{
    // The size has to be settled while the joint is still alive, as m_type may not be read after
    // the destructor. Each type that Create can build needs a case here too, since an unknown one
    // returns without destroying or freeing anything.
    int32_t size = 0;
    switch (joint->m_type)
    {
    case e_revoluteJoint:
        size = sizeof(b2RevoluteJoint);
        break;
    case e_prismaticJoint:
        size = sizeof(b2PrismaticJoint);
        break;
    case e_distanceJoint:
        size = sizeof(b2DistanceJoint);
        break;
    case e_pulleyJoint:
        size = sizeof(b2PulleyJoint);
        break;
    case e_mouseJoint:
        size = sizeof(b2MouseJoint);
        break;
    case e_gearJoint:
        size = sizeof(b2GearJoint);
        break;
    case e_removeCollisionJoint:
        size = sizeof(b2RemoveCollisionJoint);
        break;
    default:
        return;
    }
    joint->~b2Joint();
    allocator->Free(joint, size);
}

b2Joint::b2Joint(const b2JointDef* def)
{
    m_type = def->type;
    m_prev = nullptr;
    m_next = nullptr;
    // For a gear these may be null at this point, as Create does not check them for that type.
    m_body1 = def->body1;
    m_body2 = def->body2;
    m_collideConnected = def->collideConnected;
    m_userData = def->userData;
    m_positionIterations = 0;

    // Cleared edges mean the new joint is in no body's list yet; constructing it does not link it.
    m_node1.other = nullptr;
    m_node1.joint = nullptr;
    m_node1.prev = nullptr;
    m_node1.next = nullptr;
    m_node2 = m_node1;
}

b2Vec2 b2RemoveCollisionJoint::GetAnchor1() const
{
    // This joint has no anchors of its own, so the body positions stand in for them.
    return m_body1->m_position;
}

b2Vec2 b2RemoveCollisionJoint::GetAnchor2() const
{
    return m_body2->m_position;
}

void b2Joint::SolveVelocityRows(b2Float4* rows, int32_t row1, int32_t row2, const b2TimeStep* step)
{
    // The bodies take the rows' velocities for the sweep and give them back. A body that does
    // not move ends as it began.
    m_body1->m_linearVelocity.Set(rows[row1][0], rows[row1][1]);
    // Each row holds the velocity's x and y, then the angular velocity, then an unused fourth
    // value that is written back as zero.
    m_body1->m_angularVelocity = rows[row1][2];
    m_body2->m_linearVelocity.Set(rows[row2][0], rows[row2][1]);
    m_body2->m_angularVelocity = rows[row2][2];
    SolveVelocityConstraints(step);
    rows[row1] = b2Float4{m_body1->m_linearVelocity.x, m_body1->m_linearVelocity.y, m_body1->m_angularVelocity, 0.0f};
    // When row1 and row2 are equal, this store replaces the previous one, so body 2's result is
    // what remains in the row.
    rows[row2] = b2Float4{m_body2->m_linearVelocity.x, m_body2->m_linearVelocity.y, m_body2->m_angularVelocity, 0.0f};
}
