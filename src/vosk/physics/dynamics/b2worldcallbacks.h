#pragma once
// The world's listener (implicit joint destruction, bodies that left the world box) and its
// collision filter. The default filter uses group indices first, then category and mask bits.

class b2Joint;
class b2Body;
class b2Shape;

enum b2BoundaryResponse
{
    b2_freezeBody = 0,
    b2_destroyBody = 1
};

class b2WorldListener
{
public:
    virtual ~b2WorldListener() {}
    // A joint is about to be destroyed because one of its bodies is.
    virtual void NotifyJointDestroyed(b2Joint* joint) = 0;
    // A frozen body; answering b2_destroyBody destroys it.
    virtual b2BoundaryResponse NotifyBoundaryViolated(b2Body* body)
    {
        (void)body;
        return b2_freezeBody;
    }
};

class b2CollisionFilter
{
public:
    virtual ~b2CollisionFilter() {}
    virtual bool ShouldCollide(b2Shape* shape1, b2Shape* shape2);
};

// The one global default filter.
extern b2CollisionFilter b2_defaultFilter;
