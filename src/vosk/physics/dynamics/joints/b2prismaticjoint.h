/*
 * Holds the settings and solver state of a sliding constraint. The definition's world anchor and
 * axis are converted to body coordinates once, at construction, so later changes to the definition
 * have no effect. The impulses persist between steps for warm starting, while Jacobians and
 * effective masses are recomputed in each step's preparation.
 */
#pragma once
// Lets body 2 slide along an axis fixed in body 1 without relative rotation, with an optional
// translation limit and motor.

#include "vosk/physics/dynamics/joints/b2jacobian.h"
#include "vosk/physics/dynamics/joints/b2joint.h"
#include "vosk/physics/dynamics/joints/b2revolutejoint.h"

struct b2PrismaticJointDef : public b2JointDef
{
    b2PrismaticJointDef()
    {
        type = e_prismaticJoint;
        anchorPoint.Set(0.0f, 0.0f);
        axis.Set(1.0f, 0.0f);
        // Both limits default to zero, so enabling the limit without setting a range locks the
        // translation.
        lowerTranslation = 0.0f;
        upperTranslation = 0.0f;
        motorForce = 0.0f;
        motorSpeed = 0.0f;
        enableLimit = false;
        enableMotor = false;
    }

    b2Vec2 anchorPoint;  // world
    b2Vec2 axis;         // world, taken as given (not normalised)
    // Limits are measured from the pose at construction, where the translation is zero.
    float lowerTranslation;
    float upperTranslation;
    // A magnitude: the motor may use it in either direction to reach motorSpeed.
    float motorForce;
    float motorSpeed;
    bool enableLimit;
    bool enableMotor;
};

class b2PrismaticJoint : public b2Joint
{
public:
    explicit b2PrismaticJoint(const b2PrismaticJointDef* def);

    b2Vec2 GetAnchor1() const override;
    b2Vec2 GetAnchor2() const override;
    b2Vec2 GetReactionForce(float invTimeStep) const override;
    float GetReactionTorque(float invTimeStep) const override;

    float GetJointTranslation() const;
    float GetJointSpeed() const;
    float GetMotorForce(float invTimeStep) const;
    // Only stores the value; neither body is woken.
    void SetMotorSpeed(float speed) { m_motorSpeed = speed; }
    void SetMotorForce(float force) { m_maxMotorForce = force; }

    void PrepareVelocitySolver() override;
    void SolveVelocityConstraints(const b2TimeStep* step) override;
    bool SolvePositionConstraints() override;

    b2Vec2 m_localAnchor1;
    b2Vec2 m_localAnchor2;
    b2Vec2 m_localXAxis1;
    b2Vec2 m_localYAxis1;
    // Body 2's rotation minus body 1's at construction.
    float m_initialAngle;

    b2Jacobian m_linearJacobian;
    float m_linearMass;
    float m_linearImpulse;

    // The angular row needs no stored Jacobian, as its factors are simply -1 and +1.
    float m_angularMass;
    float m_angularImpulse;

    // Shared by motor and limit.
    b2Jacobian m_motorJacobian;
    float m_motorMass;
    float m_motorImpulse;
    // Not negative at the lower limit, not positive at the upper one, of either sign when the
    // limits are equal.
    float m_limitImpulse;
    float m_limitPositionImpulse;

    float m_lowerTranslation;
    float m_upperTranslation;
    float m_maxMotorForce;
    float m_motorSpeed;

    bool m_enableLimit;
    bool m_enableMotor;
    b2LimitState m_limitState;
};
