/*
 * Set or SetZero must fill the row before Compute, since the struct gives its fields no defaults.
 */
#pragma once
// A constraint row over two bodies: linear and angular parts for each.

#include "vosk/physics/common/b2math.h"

struct b2Jacobian
{
    void SetZero()
    {
        linear1.SetZero();
        angular1 = 0.0f;
        linear2.SetZero();
        angular2 = 0.0f;
    }

    void Set(const b2Vec2& x1, float a1, const b2Vec2& x2, float a2)
    {
        linear1 = x1;
        angular1 = a1;
        linear2 = x2;
        angular2 = a2;
    }

    // With linear1 (1, 0), linear2 (-1, 0), zero angular parts and velocities (3, 0) and (1, 0),
    // the result is 3 - 1 = 2.
    float Compute(const b2Vec2& x1, float a1, const b2Vec2& x2, float a2) const
    {
        return b2Dot(linear1, x1) + angular1 * a1 + b2Dot(linear2, x2) + angular2 * a2;
    }

    b2Vec2 linear1;
    float angular1;
    b2Vec2 linear2;
    float angular2;
};
