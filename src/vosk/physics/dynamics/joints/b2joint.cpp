#include "vosk/physics/dynamics/joints/b2joint.h"

#include <new>

#include "vosk/physics/common/b2blockallocator.h"
#include "vosk/physics/dynamics/b2body.h"

namespace {

template <class J, class Def>
b2Joint* Make(const b2JointDef* def, b2BlockAllocator* allocator)
{
    void* mem = allocator->Allocate(sizeof(J));
    if (!mem)
        return nullptr;
    return new (mem) J(static_cast<const Def*>(def));
}

}  // namespace

b2Joint* b2Joint::Create(const b2JointDef* def, b2BlockAllocator* allocator)
{
    if (!def || !def->body1 || !def->body2)
        return nullptr;

    switch (def->type)
    {
    case e_removeCollisionJoint:
        return Make<b2RemoveCollisionJoint, b2JointDef>(def, allocator);
    default:
        return nullptr;
    }
}

void b2Joint::Destroy(b2Joint* joint, b2BlockAllocator* allocator)
{
    int32_t size = 0;
    switch (joint->m_type)
    {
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
    m_body1 = def->body1;
    m_body2 = def->body2;
    m_collideConnected = def->collideConnected;
    m_islandFlag = false;
    m_userData = def->userData;

    m_node1.other = nullptr;
    m_node1.joint = nullptr;
    m_node1.prev = nullptr;
    m_node1.next = nullptr;
    m_node2 = m_node1;
}

b2Vec2 b2RemoveCollisionJoint::GetAnchor1() const
{
    return m_body1->m_position;
}

b2Vec2 b2RemoveCollisionJoint::GetAnchor2() const
{
    return m_body2->m_position;
}
