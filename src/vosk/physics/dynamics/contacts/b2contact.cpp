/*
 * Picks the concrete contact for a pair of shapes through a table indexed by their types, and
 * keeps the state that is common to all kinds. Create fills the table on its first call, then
 * looks up the creating function; Destroy goes back through the same table, so it relies on a
 * contact having come from Create. Between the two, Update runs the narrow phase through Evaluate
 * when a shape's pose has changed.
 */
#include "vosk/physics/dynamics/contacts/b2contact.h"

#include <cstring>

#include "vosk/physics/common/b2blockallocator.h"
#include "vosk/physics/dynamics/b2body.h"

b2ContactRegister b2Contact::s_registers[e_shapeTypeCount][e_shapeTypeCount];
bool b2Contact::s_initialized = false;

void b2Contact::InitializeRegisters()
{
    AddType(b2CircleContact::Create, b2CircleContact::Destroy, e_circleShape, e_circleShape);
    AddType(b2PolyAndCircleContact::Create, b2PolyAndCircleContact::Destroy, e_polyShape, e_circleShape);
    AddType(b2PolyContact::Create, b2PolyContact::Destroy, e_polyShape, e_polyShape);
}

void b2Contact::AddType(b2ContactCreateFcn* createFcn, b2ContactDestroyFcn* destroyFcn, b2ShapeType type1,
                        b2ShapeType type2)
{
    s_registers[type1][type2].createFcn = createFcn;
    s_registers[type1][type2].destroyFcn = destroyFcn;
    s_registers[type1][type2].primary = true;

    // The mirrored entry lets a lookup succeed in either order, and its false primary flag tells
    // Create to swap the shapes.
    if (type1 != type2)
    {
        s_registers[type2][type1].createFcn = createFcn;
        s_registers[type2][type1].destroyFcn = destroyFcn;
        s_registers[type2][type1].primary = false;
    }
}

b2Contact* b2Contact::Create(b2Shape* shape1, b2Shape* shape2, b2BlockAllocator* allocator)
{
    if (!s_initialized)
    {
        InitializeRegisters();
        s_initialized = true;
    }

    int32_t type1 = shape1->m_type;
    int32_t type2 = shape2->m_type;
    if (type1 < 0 || type1 >= e_shapeTypeCount || type2 < 0 || type2 >= e_shapeTypeCount)
        return nullptr;

    // With a circle as shape 1 and a polygon as shape 2, the entry is the mirrored one, so the
    // function receives the polygon first. The static casts in the polygon-circle Evaluate depend
    // on this order.
    const b2ContactRegister& reg = s_registers[type1][type2];
    if (!reg.createFcn)
        return nullptr;
    if (reg.primary)
        return reg.createFcn(shape1, shape2, allocator);
    return reg.createFcn(shape2, shape1, allocator);
}

void b2Contact::Destroy(b2Contact* contact, b2BlockAllocator* allocator)
{
    // The waking reads the shapes' bodies, so it must come before the contact's memory is freed,
    // and both bodies must still exist.
    if (contact->m_manifoldCount > 0)
    {
        contact->m_shape1->m_body->WakeUp();
        contact->m_shape2->m_body->WakeUp();
    }

    int32_t type1 = contact->m_shape1->m_type;
    int32_t type2 = contact->m_shape2->m_type;
    s_registers[type1][type2].destroyFcn(contact, allocator);
}

b2Contact::b2Contact(b2Shape* s1, b2Shape* s2)
{
    m_flags = 0;
    m_serial = 0;
    m_shape1 = s1;
    m_shape2 = s2;
    m_manifoldCount = 0;
    m_manifolds = nullptr;
    m_evaluated = false;
    m_friction = 0.0f;
    m_restitution = 0.0f;
    if (s1 && s2)
    {
        // Frictions of 0.2 and 0.8 mix to sqrt(0.16) = 0.4, and a frictionless shape makes the
        // whole contact frictionless. Restitution takes the bouncier shape's value.
        m_friction = b2Sqrt(s1->m_friction * s2->m_friction);
        m_restitution = b2Max(s1->m_restitution, s2->m_restitution);
    }
    m_prev = nullptr;
    m_next = nullptr;

    m_node1.contact = nullptr;
    m_node1.prev = nullptr;
    m_node1.next = nullptr;
    m_node1.other = s2 ? s2->m_body : nullptr;

    m_node2.contact = nullptr;
    m_node2.prev = nullptr;
    m_node2.next = nullptr;
    m_node2.other = s1 ? s1->m_body : nullptr;
}

void b2Contact::Update()
{
    const b2Shape* shapes[2] = {m_shape1, m_shape2};
    // Starting from m_evaluated makes the first call always evaluate, before any stored pose is
    // compared.
    bool same = m_evaluated;
    for (int32_t i = 0; i < 2 && same; ++i)
    {
        // The comparison is bytewise, with no tolerance, so even the smallest movement causes a
        // new evaluation.
        same = std::memcmp(&shapes[i]->m_position, &m_evaluatedPoses[i].position, sizeof(b2Vec2)) == 0 &&
               std::memcmp(&shapes[i]->m_R, &m_evaluatedPoses[i].R, sizeof(b2Mat22)) == 0;
    }
    if (same)
        return;

    Evaluate();
    for (int32_t i = 0; i < 2; ++i)
    {
        m_evaluatedPoses[i].position = shapes[i]->m_position;
        m_evaluatedPoses[i].R = shapes[i]->m_R;
    }
    m_evaluated = true;
}
