// The physics commands of the game's scripts.
#include <cstddef>

#include "pindle_full/cphysicsrelativeforce.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/gamescriptcommands.h"
#include "vosk/gfx/sprite.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/tasks/consoleparams.h"

namespace pindle {

namespace {

using namespace scriptargs;

// True when one of the parameters from `first` on is a number not finite as a float.
bool AnyBadNumber(const vosk::CConsoleParams* params, std::size_t first = 0)
{
    // With no parameters from `first` on the loop never runs and the answer is false. A text is
    // not a number at all, so it is not reported here; commands that need a number in a certain
    // place must test for that with IsNumber.
    for (std::size_t i = first; i < Count(params); ++i)
        if (IsBadNumber(params, i))
            return true;
    return false;
}

// The id is appended straight after this text, hence the space at its end.
const char* const kPhysicsNoBody = "Error - Couldn't find body with id: ";

// Writes one named property of a body straight into the b2Body. The parameters are checked first,
// then the body is looked up, and only then is the property name compared, so an unknown id is
// reported even when the property is unknown too.
class CPhysicsSetPropertyCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute(vosk::CConsoleParams* params) override
    {
        // This comes before the lookup, so a call with a number that is not finite leaves the body
        // as it was. Such a value in a velocity would otherwise spread into the body's position
        // with the next step.
        if (Count(params) < 3 || AnyBadNumber(params))
            return Execute();
        const std::string id = StringOrEmpty(params, 0);
        const std::string property = StringOrEmpty(params, 1);
        const float value = NumberOr0(params, 2);
        // Three parameters are enough to get here, so the fourth may be absent. Only
        // linearVelocity uses it, as the y component; x is the third.
        const float second = NumberOr0(params, 3);
        b2Body* body = FindBody(Physics(), id);
        if (!body)
            return kPhysicsNoBody + id;
        // The body keeps its damping as the factor its velocity is multiplied by each step.
        if (property == "linearDamping") {
            // A script value of 0.25 is stored as the factor 0.75. A value of 0 stores 1, which
            // takes nothing from the velocity, and a value of 1 stores 0, which stops the motion.
            body->m_linearDamping = 1.0f - value;
        } else if (property == "angularDamping") {
            body->m_angularDamping = 1.0f - value;
        } else if (property == "angularVelocity") {
            body->SetAngularVelocity(value);
            // The physics step does not move a sleeping body, so without this the new velocity
            // would have no effect until something else woke it. The damping branches need no such
            // call, since damping alone sets nothing in motion.
            body->WakeUp();
        } else if (property == "linearVelocity") {
            body->SetLinearVelocity(b2Vec2(value, second));
            body->WakeUp();
        } else {
            // Names are compared exactly, so "LinearVelocity" with a capital ends here as well.
            return "Error - Unknown property: " + property;
        }
        // An empty string means that there is no error to report; the failure texts of these
        // commands begin with "Error - ".
        return "";
    }
    std::string Execute() override
    {
        return "Error - PhysicsSetProperty( object_id, property, value ) requires at least couple of parameters.";
    }
};

// Looks up two bodies by id and hands the pair to the physics task with a yes or no. Nothing is
// changed unless both are found.
class CPhysicsSetCollisionBetweenCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute(vosk::CConsoleParams* params) override
    {
        if (Count(params) < 3 || AnyBadNumber(params))
            return Execute();
        // AnyBadNumber lets a text through, so a third parameter such as "yes" is caught here and
        // gets a message of its own.
        if (!IsNumber(params, 2))
            return "Error - PhysicsSetCollisionBetween( object_id1, object_id2, collide ) collide wasn't a boolean value";
        const std::string first = Text(params, 0);
        const std::string second = Text(params, 1);
        b2Body* a = FindBody(Physics(), first);
        // The ids are resolved one after the other, so when both are wrong only the first is
        // reported.
        if (!a)
            return "Error - PhysicsSetCollisionBetween( object1, object_id2, collide ) couldn't find object with id: " +
                   first;
        b2Body* b = FindBody(Physics(), second);
        if (!b)
            return "Error - PhysicsSetCollisionBetween( object_id1, object_id2, collide ) couldn't find object with "
                   "id: " +
                   second;
        // Each number but zero means yes: 1 and 0.5 both pass true, 0 passes false.
        Physics()->SetCollisionBetween(a, b, NumberOr0(params, 2) != 0.0f);
        return "";
    }
    std::string Execute() override
    {
        return "Error - PhysicsSetCollisionBetween( object_id1, object_id2, collide ) requires at least couple of "
               "parameters.";
    }
};

// PhysicsRemoveAllJoints and PhysicsRemoveAJoint.
class CJointsCommand : public CBoundScriptCommand
{
protected:
    // `all` selects both the call made on the physics task and the name used in the error texts,
    // so the two subclasses differ in nothing but the value they pass.
    CJointsCommand(IPindleGameplayInterface* bound, bool all) : CBoundScriptCommand(bound), all(all) {}

public:
    std::string Execute(vosk::CConsoleParams* params) override
    {
        if (Count(params) < 1)
            return Execute();
        const std::string id = Text(params, 0);
        b2Body* body = FindBody(Physics(), id);
        if (!body)
            return std::string("Error - ") + Name() + "( object_id ) couldn't find object with id: " + id;
        if (all)
            Physics()->RemoveAllJoints(body);
        else
            Physics()->RemoveAJoint(body);
        return "";
    }
    std::string Execute() override
    {
        return std::string("Error - ") + Name() + "( object_id ) requires at least one parameter.";
    }

private:
    // These texts must stay the same as the names given in AddPhysicsScriptCommands, or the errors
    // would name a command the script did not call.
    const char* Name() const { return all ? "PhysicsRemoveAllJoints" : "PhysicsRemoveAJoint"; }

    bool all;
};

class CPhysicsRemoveAllJointsCommand : public CJointsCommand
{
public:
    explicit CPhysicsRemoveAllJointsCommand(IPindleGameplayInterface* bound) : CJointsCommand(bound, true) {}
};

class CPhysicsRemoveAJointCommand : public CJointsCommand
{
public:
    explicit CPhysicsRemoveAJointCommand(IPindleGameplayInterface* bound) : CJointsCommand(bound, false) {}
};

// PhysicsRenameObject and PhysicsGfxPlayAnimation: the picture bridge of the body named by
// the first parameter, given the second as text.
class CBridgeCommand : public CBoundScriptCommand
{
protected:
    CBridgeCommand(IPindleGameplayInterface* bound, const char* usage) : CBoundScriptCommand(bound), usage(usage) {}

    // Called only after the bridge was found, so an implementation can use the reference without a
    // test. It has no way to report a failure: Execute returns the empty string after it.
    virtual void Apply(CPindleGraphicsBridge& bridge, const std::string& text) = 0;

public:
    std::string Execute(vosk::CConsoleParams* params) override
    {
        if (Count(params) < 2)
            return Execute();
        const std::string id = Text(params, 0);
        CPindleGraphicsBridge* bridge = GetPindleBridge(FindBody(Physics(), id));
        // This is the only check on the lookup, so one message covers whatever left the id without
        // a bridge.
        if (!bridge)
            return std::string("Error - ") + usage + " couldn't find an object with id: " + id;
        Apply(*bridge, Text(params, 1));
        return "";
    }
    std::string Execute() override { return std::string("Error - ") + usage + " requires at least two parameters."; }

private:
    // The pointer is kept and the text is not copied, so it must outlive the command. The
    // subclasses pass string literals, which last as long as the program.
    const char* usage;
};

class CPhysicsRenameObjectCommand : public CBridgeCommand
{
public:
    explicit CPhysicsRenameObjectCommand(IPindleGameplayInterface* bound)
        : CBridgeCommand(bound, "PhysicsRenameObject( object_id, object_new_id )")
    {
    }

private:
    void Apply(CPindleGraphicsBridge& bridge, const std::string& newId) override { bridge.SetId(newId); }
};

// Sets off an explosion at a point given by the script, with no body involved.
class CPhysicsAddExplosionCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute(vosk::CConsoleParams* params) override
    {
        if (Count(params) < 4)
            return Execute();
        // Each of the four must be a number, so a call such as ( 10, 20, 5, "x" ) ends in the
        // usage text and no explosion is made.
        for (std::size_t i = 0; i < 4; ++i)
            if (!IsNumber(params, i))
                return Execute();
        // With no physics task the command does nothing and still returns the empty string.
        if (CPhysicsTask* task = Physics())
            task->AddExplosion(b2Vec2(NumberOr0(params, 0), NumberOr0(params, 1)), NumberOr0(params, 2),
                               NumberOr0(params, 3));
        return "";
    }
    std::string Execute() override
    {
        return "Error - PhysicsAddExplosion( position.x, position.y, radius, force ) requires at least couple of "
               "parameters.";
    }
};

// Sets off an explosion at a body's centre and then has the physics task reset that body.
class CPhysicsExplodeObjectCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute(vosk::CConsoleParams* params) override
    {
        // The count is tested first, so the type tests only run on parameters that are there. The
        // id has to be a string here, while the joint commands read theirs through Text with no
        // type test.
        if (Count(params) < 3 || !IsString(params, 0) || !IsNumber(params, 1) || !IsNumber(params, 2))
            return Execute();
        const std::string id = params->GetString(0);
        b2Body* body = FindBody(Physics(), id);
        if (!body)
            return "Error - PhysicsExplodeObject(), couldn't find object with id: " + id;
        // The centre is read before ResetBody gets the body, so the explosion is placed where the
        // body was when the command ran.
        Physics()->AddExplosion(body->GetCenterPosition(), NumberOr0(params, 1), NumberOr0(params, 2));
        Physics()->ResetBody(body);
        return "";
    }
    std::string Execute() override
    {
        return "Error - PhysicsExplodeObject( object_id, radius, force ) requires at least couple of parameters.";
    }
};

// Overrides only the form without parameters; a call with parameters is left to the base class.
class PhysicsRemoveAllBodiesCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute() override
    {
        if (CPhysicsTask* task = Physics())
            task->RemoveAllBodies();
        return "";
    }
};

// Attaches a lasting force to a body. Only the id and the two linear components are required; the
// angular force, the point of application and the relative flag may be left out from the end.
class CPhysicsAddConstantForceCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute(vosk::CConsoleParams* params) override
    {
        if (Count(params) < 3 || AnyBadNumber(params))
            return Execute();
        // The force is relative unless a seventh parameter says otherwise: six parameters leave
        // this true, a seventh of 0 makes it false.
        bool relative = true;
        if (Count(params) >= 7) {
            if (!IsNumber(params, 6))
                return "Error - PhysicsAddConstantForce( object_id, linear_force.x, linear_force.y, angular_force, "
                       "apply_pos.x, apply_pos.y, is_relative ) is_relative wasn't a boolean value";
            relative = NumberOr0(params, 6) != 0.0f;
        }
        const std::string id = StringOrEmpty(params, 0);
        b2Body* body = FindBody(Physics(), id);
        if (!body)
            return kPhysicsNoBody + id;
        const b2Vec2 force(NumberOr0(params, 1), NumberOr0(params, 2));
        // With only three parameters, indexes 3 to 5 lie past the end of the list, and NumberOr0
        // is relied on to supply the value for them.
        const b2Vec2 point(NumberOr0(params, 4), NumberOr0(params, 5));
        // The new force is handed over to the physics task; the command keeps no pointer to it and
        // does not delete it. It is created last, so none of the error returns above has one to
        // free.
        Physics()->AddConstantForce(new CPhysicsRelativeForce(body, force, NumberOr0(params, 3), point, relative));
        return "";
    }
    std::string Execute() override
    {
        return "Error - PhysicsAddConstantForce( object_id, linear_force.x, linear_force.y, angular_force, "
               "apply_pos.x, apply_pos.y, is_relative ) requires at least couple of parameters.";
    }
};

class CPhysicsSetUseConstantForcesCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute(vosk::CConsoleParams* params) override
    {
        bool use = false;
        // `use` is passed on only when TruncatedFlag accepted the parameter; its starting value of
        // false never reaches the task.
        if (Count(params) < 1 || !TruncatedFlag(params, 0, use))
            return Execute();
        if (CPhysicsTask* task = Physics())
            task->SetUseConstantForces(use);
        return "";
    }
    std::string Execute() override
    {
        return "Error - PhysicsSetUseConstantForces( value ) requires at least one parameter.";
    }
};

class CPhysicsGfxPlayAnimationCommand : public CBridgeCommand
{
public:
    explicit CPhysicsGfxPlayAnimationCommand(IPindleGameplayInterface* bound)
        : CBridgeCommand(bound, "PhysicsGfxPlayAnimation( object_id, animation )")
    {
    }

private:
    void Apply(CPindleGraphicsBridge& bridge, const std::string& animation) override
    {
        // Plays the animation on each sprite the bridge holds and skips null handles, which could
        // not be dereferenced. A bridge with no sprites counts as success.
        for (const CSpriteHandle& sprite : bridge.GetSprites())
            if (!sprite.IsNull())
                sprite->PlayAnimation(animation);
    }
};

}  // namespace

// Adds one entry per command to the list, and all of them get the same gameplay interface.
void AddPhysicsScriptCommands(IPindleGameplayInterface* bound, CScriptCommandList& list)
{
    auto add = [&list](const char* name, vosk::CConsoleCommand* command) {
        // The raw pointer goes straight into a unique_ptr, so the list entry owns the command and
        // frees it with the list.
        list.emplace_back(name, std::unique_ptr<vosk::CConsoleCommand>(command));
    };
    add("PhysicsSetProperty", new CPhysicsSetPropertyCommand(bound));
    add("PhysicsSetCollisionBetween", new CPhysicsSetCollisionBetweenCommand(bound));
    add("PhysicsRemoveAllJoints", new CPhysicsRemoveAllJointsCommand(bound));
    add("PhysicsRemoveAJoint", new CPhysicsRemoveAJointCommand(bound));
    add("PhysicsRenameObject", new CPhysicsRenameObjectCommand(bound));
    add("PhysicsAddExplosion", new CPhysicsAddExplosionCommand(bound));
    add("PhysicsExplodeObject", new CPhysicsExplodeObjectCommand(bound));
    add("PhysicsRemoveAllBodies", new PhysicsRemoveAllBodiesCommand(bound));
    add("PhysicsAddConstantForce", new CPhysicsAddConstantForceCommand(bound));
    add("PhysicsSetUseConstantForces", new CPhysicsSetUseConstantForcesCommand(bound));
    add("PhysicsGfxPlayAnimation", new CPhysicsGfxPlayAnimationCommand(bound));
}

}  // namespace pindle
