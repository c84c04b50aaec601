/*
 * Implements the three contact kinds, each of which holds its single manifold inside itself.
 * Create builds a contact in block allocator memory and Destroy undoes that with the same concrete
 * type. Evaluate passes the shapes to the matching collision routine and turns the point count
 * into a manifold count of 0 or 1. The polygon kind also carries solver impulses from the old
 * points to the new ones.
 */
#include <new>

#include "vosk/physics/common/b2blockallocator.h"
#include "vosk/physics/dynamics/contacts/b2contact.h"

namespace {

void ClearManifold(b2Manifold* manifold, bool clearFirstImpulses)
{
    // A zero count marks the manifold as holding no points, so the first polygon evaluation finds
    // no old points to match.
    manifold->pointCount = 0;
    if (clearFirstImpulses)
    {
        manifold->points[0].normalImpulse = 0.0f;
        manifold->points[0].tangentImpulse = 0.0f;
    }
}

}  // namespace

b2Contact* b2CircleContact::Create(b2Shape* shape1, b2Shape* shape2, b2BlockAllocator* allocator)
{
    void* mem = allocator->Allocate(sizeof(b2CircleContact));
    return new (mem) b2CircleContact(shape1, shape2);
}

void b2CircleContact::Destroy(b2Contact* contact, b2BlockAllocator* allocator)
{
    // The destructor is called by hand because the object was built with placement new; the
    // allocator then takes back the size it was asked for in Create.
    static_cast<b2CircleContact*>(contact)->~b2CircleContact();
    allocator->Free(contact, sizeof(b2CircleContact));
}

b2CircleContact::b2CircleContact(b2Shape* s1, b2Shape* s2) : b2Contact(s1, s2)
{
    // The base class reaches the manifold through this pointer into the object itself, so a
    // contact must stay at the address where it was built.
    m_manifolds = &m_manifold;
    ClearManifold(&m_manifold, true);
}

void b2CircleContact::Evaluate()
{
    // The casts are unchecked and rely on the registration table having chosen this kind from the
    // shape types.
    b2CollideCircle(&m_manifold, static_cast<b2CircleShape*>(m_shape1), static_cast<b2CircleShape*>(m_shape2));
    m_manifoldCount = m_manifold.pointCount > 0 ? 1 : 0;
}

b2Contact* b2PolyAndCircleContact::Create(b2Shape* shape1, b2Shape* shape2, b2BlockAllocator* allocator)
{
    void* mem = allocator->Allocate(sizeof(b2PolyAndCircleContact));
    return new (mem) b2PolyAndCircleContact(shape1, shape2);
}

void b2PolyAndCircleContact::Destroy(b2Contact* contact, b2BlockAllocator* allocator)
{
    static_cast<b2PolyAndCircleContact*>(contact)->~b2PolyAndCircleContact();
    allocator->Free(contact, sizeof(b2PolyAndCircleContact));
}

b2PolyAndCircleContact::b2PolyAndCircleContact(b2Shape* s1, b2Shape* s2) : b2Contact(s1, s2)
{
    m_manifolds = &m_manifold;
    ClearManifold(&m_manifold, true);
}

void b2PolyAndCircleContact::Evaluate()
{
    // Shape 1 must be the polygon here; b2Contact::Create swaps the shapes when they arrive the
    // other way round.
    b2CollidePolyAndCircle(&m_manifold, static_cast<b2PolyShape*>(m_shape1),
                           static_cast<b2CircleShape*>(m_shape2));
    m_manifoldCount = m_manifold.pointCount > 0 ? 1 : 0;
}

b2Contact* b2PolyContact::Create(b2Shape* shape1, b2Shape* shape2, b2BlockAllocator* allocator)
{
    void* mem = allocator->Allocate(sizeof(b2PolyContact));
    return new (mem) b2PolyContact(shape1, shape2);
}

void b2PolyContact::Destroy(b2Contact* contact, b2BlockAllocator* allocator)
{
    static_cast<b2PolyContact*>(contact)->~b2PolyContact();
    allocator->Free(contact, sizeof(b2PolyContact));
}

b2PolyContact::b2PolyContact(b2Shape* s1, b2Shape* s2) : b2Contact(s1, s2)
{
    m_manifolds = &m_manifold;
    // The impulses can stay unset, since Evaluate writes them for every new point before the count
    // becomes 1.
    ClearManifold(&m_manifold, false);
}

void b2PolyContact::Evaluate()
{
    // The old points are copied by value because the collision routine writes its result over
    // m_manifold.
    b2Manifold m0 = m_manifold;

    b2CollidePoly(&m_manifold, static_cast<b2PolyShape*>(m_shape1), static_cast<b2PolyShape*>(m_shape2));

    if (m_manifold.pointCount > 0)
    {
        // Each old point passes its impulses to at most one new point with the same id.
        bool match[b2_maxManifoldPoints] = {false, false};
        for (int32_t i = 0; i < m_manifold.pointCount; ++i)
        {
            b2ContactPoint* cp = m_manifold.points + i;
            // Zero is the starting value for a point without a predecessor. If the old ids were 5
            // and 9 with normal impulses 2 and 3, and the new ids are 9 and 7, the first new point
            // takes 3 and the second stays at 0.
            cp->normalImpulse = 0.0f;
            cp->tangentImpulse = 0.0f;
            uint32_t key = cp->id.key;

            for (int32_t j = 0; j < m0.pointCount; ++j)
            {
                // Skipping used points means that two new points with equal ids cannot both
                // receive one old point's impulses.
                if (match[j])
                    continue;
                const b2ContactPoint* cp0 = m0.points + j;
                if (cp0->id.key == key)
                {
                    match[j] = true;
                    cp->normalImpulse = cp0->normalImpulse;
                    cp->tangentImpulse = cp0->tangentImpulse;
                    break;
                }
            }
        }
        m_manifoldCount = 1;
    }
    else
    {
        m_manifoldCount = 0;
    }
}
