#pragma once
// A contact exists for every pair of shapes whose broad-phase boxes overlap and that may
// collide. It holds the pair's manifold from the narrow phase and the mixed friction and
// restitution. The concrete kind is chosen through a 4 x 4 registration table indexed by the
// two shape types; pairs with no entry get no contact. A contact sits in its bodies' contact
// edge lists only while it touches (manifold count 1). Main thread only.

#include <cstdint>

#include "vosk/physics/collision/b2collision.h"
#include "vosk/physics/collision/b2shape.h"

class b2Body;
class b2Contact;
class b2BlockAllocator;

typedef b2Contact* b2ContactCreateFcn(b2Shape* shape1, b2Shape* shape2, b2BlockAllocator* allocator);
typedef void b2ContactDestroyFcn(b2Contact* contact, b2BlockAllocator* allocator);

// One contact as seen from one of its bodies.
struct b2ContactEdge
{
    b2Body* other;
    b2Contact* contact;
    b2ContactEdge* prev;
    b2ContactEdge* next;
};

struct b2ContactRegister
{
    b2ContactCreateFcn* createFcn;
    b2ContactDestroyFcn* destroyFcn;
    bool primary;
};

class b2Contact
{
public:
    enum
    {
        e_destroyFlag = 0x0002
    };

    // None when the two shape types have no contact kind. A polygon-circle pair always has
    // the polygon as shape 1.
    static b2Contact* Create(b2Shape* shape1, b2Shape* shape2, b2BlockAllocator* allocator);
    // Wakes both bodies when the contact touched.
    static void Destroy(b2Contact* contact, b2BlockAllocator* allocator);

    // The manifolds of the contact's kind (none for a pair without one), found without a call.
    b2Manifold* GetManifolds() { return m_manifolds; }
    const b2Manifold* GetManifolds() const { return m_manifolds; }
    // A copy would point at the original's manifolds.
    b2Contact(const b2Contact&) = delete;
    b2Contact& operator=(const b2Contact&) = delete;
    virtual ~b2Contact() {}
    // Runs the narrow phase and updates the manifold count.
    virtual void Evaluate() = 0;
    // Evaluate, unless both shapes stand exactly where they stood at the last evaluation: the
    // narrow phase would then make the same manifold again (carrying the impulses the solver
    // left in it).
    void Update();

    int32_t GetManifoldCount() const { return m_manifoldCount; }
    b2Contact* GetNext() { return m_next; }
    b2Shape* GetShape1() { return m_shape1; }
    b2Shape* GetShape2() { return m_shape2; }
    // The shapes' bodies: each edge holds the body at its other end from the contact's making
    // on, touching or not, so the bodies are found without reading the shapes.
    b2Body* GetBody1() const { return m_node2.other; }
    b2Body* GetBody2() const { return m_node1.other; }

    // What the walks of the contact list read first, together: the flags, the count, the
    // manifolds, the shapes and the links.
    uint32_t m_flags;
    // Larger for a contact made later; the world's contact list runs from the largest down.
    uint32_t m_serial;

    int32_t m_manifoldCount;
    b2Manifold* m_manifolds;

    float m_friction;
    float m_restitution;

    b2Shape* m_shape1;
    b2Shape* m_shape2;

    b2Contact* m_prev;
    b2Contact* m_next;

    // The edges, which island building walks.
    b2ContactEdge m_node1;
    b2ContactEdge m_node2;

    // The shapes' poses at the last evaluation (none yet when m_evaluated is false).
    struct ShapePose
    {
        b2Vec2 position;
        b2Mat22 R;
    };
    ShapePose m_evaluatedPoses[2];
    bool m_evaluated;

protected:
    b2Contact() : b2Contact(nullptr, nullptr) {}
    b2Contact(b2Shape* shape1, b2Shape* shape2);

private:
    static void InitializeRegisters();
    static void AddType(b2ContactCreateFcn* createFcn, b2ContactDestroyFcn* destroyFcn, b2ShapeType type1,
                        b2ShapeType type2);
    static b2ContactRegister s_registers[e_shapeTypeCount][e_shapeTypeCount];
    static bool s_initialized;
};

// The answer for pairs that get no contact; its evaluation does nothing.
class b2NullContact : public b2Contact
{
public:
    b2NullContact() {}
    void Evaluate() override {}
};

class b2CircleContact : public b2Contact
{
public:
    static b2Contact* Create(b2Shape* shape1, b2Shape* shape2, b2BlockAllocator* allocator);
    static void Destroy(b2Contact* contact, b2BlockAllocator* allocator);

    b2CircleContact(b2Shape* shape1, b2Shape* shape2);
    void Evaluate() override;

    b2Manifold m_manifold;
};

class b2PolyAndCircleContact : public b2Contact
{
public:
    static b2Contact* Create(b2Shape* shape1, b2Shape* shape2, b2BlockAllocator* allocator);
    static void Destroy(b2Contact* contact, b2BlockAllocator* allocator);

    b2PolyAndCircleContact(b2Shape* shape1, b2Shape* shape2);
    void Evaluate() override;

    b2Manifold m_manifold;
};

class b2PolyContact : public b2Contact
{
public:
    static b2Contact* Create(b2Shape* shape1, b2Shape* shape2, b2BlockAllocator* allocator);
    static void Destroy(b2Contact* contact, b2BlockAllocator* allocator);

    b2PolyContact(b2Shape* shape1, b2Shape* shape2);
    // Carries the impulses of matching old points (by feature id) to the new ones.
    void Evaluate() override;

    b2Manifold m_manifold;
};
