#pragma once
// Sequential-impulse solver of an island's contacts: one constraint per manifold, normal and
// friction impulses accumulated and clamped, carried across steps through the manifold
// points; it also runs the island's joints, between its own sweeps, as the island order has
// them. It takes the contacts and joints of one island (or of several islands handed over
// together) with the island's bodies, each body's m_islandIndex being its place among them.
// Its data live on the world's stack allocator for the life of the solver, its lanes in
// memory the world keeps for the solvers.
//
// Running order: a velocity sweep gives the result of visiting the constraints one by one in
// colour order (each constraint takes the lowest colour after those of the earlier constraints
// in island order on either moving body, among the first few, else the lowest colour neither
// body has; a body out of colours puts its constraint in a last group; island order within a
// colour; see b2contactsolverorder.cpp), then the joints. A constraint or joint reads and writes only
// its two bodies (and itself), so ones without a moving body in common may run in either order:
// a colour's constraints share none, so the chains of constraints that must run one after
// another are short and the CPU works on many side by side; a velocity sweep may begin on bodies
// the sweep before has finished with. Every body still meets its constraints and joints in the
// same order, so the results are bit for bit those of the plain order. A body that does not move
// (no inverse mass and no inverse inertia: static bodies) lends each constraint a copy of its
// velocity and is never written, so it orders nothing. Where the order leaves enough constraints
// side by side, or the island has enough pins and distance joints to fill lanes (a chain's run
// side by side in overlapping sweeps), velocity sweeps run four constraints at a time in vector
// lanes that do for each lane exactly what the plain float code does; an island's joints then
// run among the batches, each after the batches of its phase: pins without a motor or a working
// limit four at a time in lanes, then distance joints four at a time, other joints one at a
// time. Velocity sweeps work on packed copies of the bodies' velocities; the bodies hold the
// velocities again after PreSolve and after every SolveVelocityConstraints.
//
// A position sweep visits the constraints by colour (the lowest colour that no earlier
// constraint in island order on either moving body has; see b2contactsolverpositions.cpp),
// then the joints; its corrections turn the bodies' matrices (b2Body::Turn). A colour's
// constraints share no moving body, so large islands run them side by side in vector lanes on
// packed poses, with the results of visiting them one by one. The joints' corrections then run
// on the same packed poses, by waves (a joint's wave comes after those of the earlier joints in
// island order on either moving body, so a wave's joints share no moving body and every body
// meets its joints in island order): pins between two moving bodies without a working limit
// side by side in lanes, then distance joints between two moving bodies, other joints one at a
// time on their bodies. One at a time, position sweeps pass over a constraint (or a pin without
// a working limit, or a distance joint) that moved nothing and whose bodies nothing has moved
// since: it would find the same and move nothing again. An island of such joints alone (no
// contact) whose latest position pass took many iterations runs its iterations ahead of one
// another: a joint's correction in one iteration runs, in lanes, beside corrections of earlier
// iterations on other bodies, each iteration on poses of its own; when an iteration finds every
// joint within tolerance, what later ones did is dropped. Its plan is kept from one step to the
// next with the solver's memory.

#include <cstdint>

#include "vosk/physics/common/b2math.h"
#include "vosk/physics/common/b2settings.h"
#include "vosk/physics/dynamics/b2solverlanes.h"
#include "vosk/physics/dynamics/b2solverordercache.h"

class b2Body;
class b2Contact;
struct b2Manifold;
class b2StackAllocator;
class b2SolverMemory;
class b2Joint;
struct b2TimeStep;

// Filled for position sweeps only.
struct b2ContactConstraintPoint
{
    b2Vec2 localAnchor1;
    b2Vec2 localAnchor2;
    float positionImpulse;
    float normalMass;
    float separation;
    float lastSeparation;  // of the latest position sweep
};

// Per-constraint fields first: a one-point constraint then fills fewer cache lines.
struct b2ContactConstraint
{
    b2Vec2 normal;
    b2Manifold* manifold;
    b2Body* body1;
    b2Body* body2;
    float friction;
    float restitution;
    int32_t pointCount;
    float invMass1, invMass2;
    float invI1, invI2;
    // Whether position sweeps move each body (it has mass or inertia).
    bool moves1, moves2;
    // The bodies' velocity rows.
    int32_t index1, index2;
    // Place of the manifold in the island's order.
    int32_t islandRank;
    // Position sweeps: whether the constraint's latest evaluation moved nothing, and the
    // bodies' move stamps after it. Evaluated again with the same stamps it would move nothing
    // again and find the same separations.
    bool rested;
    uint32_t stamp1, stamp2;
    b2ContactConstraintPoint points[b2_maxManifoldPoints];
};

// What velocity sweeps use of a constraint, made by PreSolve.
struct b2VelocityConstraintPoint
{
    // Change of each body's (vx, vy, w) per unit impulse along the normal and the tangent:
    // (inverse mass x direction, inverse inertia x cross(r, direction)), with the sign of
    // body 1 left to the solver. Fixed through the velocity pass (its matrices do not change).
    b2Float4 normalStep1, normalStep2;
    b2Float4 tangentStep1, tangentStep2;
    // cross(r, normal) and cross(r, tangent) of each body's anchor.
    float rn1, rn2, rt1, rt2;
    float normalImpulse;
    float tangentImpulse;
    float normalMass;
    float tangentMass;
    float velocityBias;
};

struct b2VelocityConstraint
{
    b2Float4 normal, tangent;  // (x, y, 0, 0)
    int32_t index1, index2;
    int32_t pointCount;
    float friction;
    b2VelocityConstraintPoint points[b2_maxManifoldPoints];
};

// Velocity sweeps of four constraints side by side, one to a lane, in an island whose order
// leaves enough constraints to run at once (lanes without a constraint, or without a second
// point, change nothing). The same data as b2VelocityConstraint, lane by lane.
struct b2VelocityBatchPoint
{
    b2Lanes rn1, rn2, rt1, rt2;
    b2Lanes normalAngular1, normalAngular2;  // inverse inertia x cross(r, normal)
    b2Lanes tangentAngular1, tangentAngular2;
    b2Lanes normalMass, tangentMass;
    b2Lanes velocityBias;
    b2Lanes normalImpulse, tangentImpulse;
};

struct b2VelocityBatch
{
    int32_t index1[b2_lanes], index2[b2_lanes];  // velocity rows
    b2LaneMask hasSecondPoint;
    b2LaneMask lead;  // each lane's window of its first run
    int32_t minLead, maxLead;
    int32_t pointCount;  // the most points of a lane
    b2Lanes normalX, normalY, tangentX, tangentY;
    b2Lanes friction;
    b2Lanes normalLinear1X, normalLinear1Y, normalLinear2X, normalLinear2Y;  // inverse mass x normal
    b2Lanes tangentLinear1X, tangentLinear1Y, tangentLinear2X, tangentLinear2Y;
    b2VelocityBatchPoint points[b2_maxManifoldPoints];
};

class b2ContactSolver
{
public:
    // The order cache, when given, saves working out the running order of an island laid out
    // as one before; the memory, when given, lets velocity sweeps run in lanes. Both must
    // outlive the solver and serve no other solver meanwhile. The island's joints, when given,
    // run their velocity sweeps and position corrections with the constraints'. Without colours
    // the constraints stay in island order: the order of a solver that only runs position sweeps.
    b2ContactSolver(b2Contact** contacts, int32_t contactCount, b2Joint** joints, int32_t jointCount,
                    b2Body** bodies, int32_t bodyCount, b2StackAllocator* allocator,
                    b2SolverOrderCache* orderCache = nullptr, b2SolverMemory* memory = nullptr, bool colours = true);
    ~b2ContactSolver();
    b2ContactSolver(const b2ContactSolver&) = delete;
    b2ContactSolver& operator=(const b2ContactSolver&) = delete;

    // Makes what velocity sweeps use and warm starts with the impulses of the last step.
    void PreSolve();
    // Runs sweeps velocity sweeps of the constraints and the joints (step is the joints').
    void SolveVelocityConstraints(int32_t sweeps, const b2TimeStep* step = nullptr);
    void StoreImpulses();
    // One position sweep; true when no point is deeper than the linear slop.
    bool SolvePositionConstraints();
    // The position iterations of the island: each a sweep, then each joint's correction (and
    // in the last allowed iteration its break check), until one finds every contact and joint
    // within tolerance. Returns the number of iterations before that one, or iterations.
    int32_t SolvePositions(int32_t iterations);

    // The points of a constraint as position sweeps use them.
    static void FillPoints(const b2ContactConstraint& c, b2ContactConstraintPoint* points);

    // Whether PreSolve chose to run the velocity sweeps in lanes.
    bool UsesLanes() const { return m_velocityBatches != nullptr; }
    // Whether position sweeps run in lanes (decided by the first).
    bool UsesPositionLanes() const { return m_positionBatches != nullptr; }
    // Whether the position iterations ran pipelined (an island of joints alone).
    bool PipelinedJoints() const { return m_jointsPipelined; }

    b2StackAllocator* m_allocator;
    b2ContactConstraint* m_constraints;
    int32_t m_constraintCount;
    b2Joint** m_joints;
    int32_t m_jointCount;
    int32_t m_itemCount;  // constraints and joints
    b2Body** m_bodies;
    int32_t m_bodyCount;

private:
    // Fewer constraints stay in island order: the CPU sees them all at once anyway.
    static const int32_t k_colouredConstraints = 8;
    // Colours a constraint may take after its bodies' latest: enough for a body's constraints
    // to keep island order along a stack of two dozen boxes, few enough to leave many
    // constraints side by side in a pile.
    static const int32_t k_chainColours = 24;
    // Smaller islands work their order out faster than they would look it up.
    static const int32_t k_cachedConstraints = 32;
    // Smaller islands run their velocity sweeps one after the other: too few constraints to
    // gain from overlapping them.
    static const int32_t k_overlappedConstraints = 16;

    // Islands whose order runs at least this many constraints at once on average, four at a
    // time, run their velocity sweeps in lanes.
    static const int32_t k_laneFill = 2;
    // How many contacts (or manifolds) ahead walks over them ask for their memory.
    static const int32_t k_prefetchAhead = 6;

    // Each constraint's place in colour order, from the bodies of each constraint (island order).
    void PlaceByColours(const int32_t* pairs, int32_t* places);
    // The bodies (moving ones; -1 for a body that does not move) of the constraints in wave
    // order, then of the joints.
    void WaveOrderPairs(int32_t* pairs) const;
    // The wave of each constraint's and joint's run within its window and the window of its
    // first run when sweeps overlap; returns the period of the waves (a window's length).
    int32_t OverlapSweeps(int32_t* phase, int32_t* lead) const;
    int32_t PlanSweeps(int32_t* plan, int32_t* phaseStarts, int32_t* period) const;
    // Lanes for the constraints (in wave order): each one's slot (batch x lanes + lane) and
    // the window of its first run (leads holds room for the joints' too); the joints' runs by
    // phase, four ints each: the joint, the window of its first run, the number of batches
    // that run before it in a window and its phase. Returns the number of batches, lastLead
    // the last window of a first run.
    int32_t PlaceInLanes(int32_t* slots, int32_t* leads, int32_t* joints, int32_t* lastLead) const;
    // Decides whether velocity sweeps run in lanes (the layout kept with the island's entry in
    // the order cache) and makes the empty batches.
    void PlanLanes();
    // PreSolve's work when velocity sweeps run in lanes: four constraints at a time, straight
    // into their batch.
    void PreSolveLanes();
    void SolveVelocityLanes(int32_t sweeps, const b2TimeStep* step);
    // A joint's velocity sweep for the lanes' loop (context: the solver and the time step).
    static void RunJoint(void* context, int32_t joint);
    void LoadVelocities();
    void SolveJoint(int32_t j, const b2TimeStep* step);
    void FillPoints();
    // The position sweeps' order and points, once.
    void PreparePositions();
    // A position sweep; in lanes it leaves the poses in the lanes' rows.
    bool SweepPositions();
    // The position sweeps' order: constraints by colour (see b2contactsolverpositions.cpp); in
    // lanes when the island allows, else one at a time.
    void OrderPositions();
    void PlanPositionLanes(const int32_t* order, const int32_t* colourStarts, int32_t colourCount);
    float SolvePositionLanes(bool* sawNaN);
    // The position iterations when the sweeps run in lanes and the island has joints: the
    // joints' corrections by waves on the packed poses.
    int32_t SolvePositionsInLanes(int32_t iterations);
    // The position iterations of an island without contacts whose joints all run in lanes
    // (pins without a working limit, distance joints; broken pins do nothing), when its latest
    // pass took many: several iterations in flight at once, on versions of the packed poses.
    // Answers what SolvePositions does, or -1 (nothing done).
    int32_t SolveJointsPipelined(int32_t iterations);
    // The pipelined pass with the island's plan (kept from an earlier step, or just made).
    int32_t RunPipeline(int32_t iterations, void* pipeline, bool kept);
    void PlanPipeline(void* pipeline, int32_t active) const;
    // The joints' waves: an entry per batch of pins in lanes (its index) or per joint run one at
    // a time (-1 - its index); returns the number of entries.
    int32_t PlanJointWaves(int32_t* schedule, void* pinBatches) const;
    // One pass of the joints' corrections in wave order; true when every joint is within
    // tolerance. In the last allowed iteration, each joint's break check follows its correction.
    // A joint run one at a time that moved nothing is passed over while its bodies' poses stay.
    struct JointRest;
    bool SolveJointWaves(const int32_t* schedule, int32_t entries, void* pinBatches, JointRest* rest,
                         bool lastIteration);
    // A body's pose from its rows, and back (joints one at a time work on the bodies).
    void SavePose(int32_t row) const;
    void LoadPose(int32_t row);
    // The latest separation of a constraint's point, in lanes.
    float LaneSeparation(int32_t k, int32_t point) const;
    void SavePoses() const;
    // A joint's position correction: whether the latest moved nothing (watched pins and
    // distance joints only), its answer then, and its bodies' poses (positions, angles and
    // matrices, bit for bit) after it.
    struct JointRest
    {
        bool rested;
        bool okay;
        bool watched;
        bool pause;  // the next correction goes unwatched
        float poses[10];
        // Before the joint's first correction of the step.
        void Start(const b2Joint* joint);
        void Take(const b2Joint* joint);
        bool Same(const b2Joint* joint) const;
        // Runs the joint's correction, watched when it may be; answers whether the joint is
        // within tolerance. Watching costs two copies of the poses, and a joint whose
        // correction moved something seldom rests the next time: after such a one, the next
        // goes unwatched.
        bool Correct(b2Joint* joint);
        // Whether the joint's correction may be watched: it reads and writes only the poses.
        static bool Watchable(const b2Joint* joint);
    };
    void SaveVelocities() const;
    float IslandOrderMinSeparation() const;

    b2VelocityConstraint* m_velocityConstraints;  // made by PreSolve
    // Rows of velocities: the island's bodies, then one for each constraint's side on a body
    // that does not move (it only lends its velocity, to each constraint a copy of its own, so
    // that it orders nothing and is never written).
    int32_t m_rowCount;
    b2Body** m_rowBodies;
    int32_t* m_jointRows;  // two per joint
    uint32_t* m_stamps;    // per row: how often position sweeps and joints moved its body
    bool m_pointsFilled;
    // Position sweeps watch which constraints rest (and pass over them) while enough do.
    bool m_watchRest;
    bool m_restDecided;
    char* m_rowBlock;      // rows' bodies, joints' rows, stamps
    b2Float4* m_velocities;  // (vx, vy, w, 0) of every row, made by PreSolve
    b2SolverOrderCache::Entry* m_orderCache;      // this island's entry, or none

    // Velocity sweeps in lanes, made by PreSolve when the island's order allows.
    b2VelocityBatch* m_velocityBatches;  // none: sweeps one constraint at a time
    int32_t m_velocityBatchCount;
    int32_t m_laneLastLead;
    int32_t* m_laneSlots;  // each velocity constraint's slot
    int32_t* m_laneConstraints;  // each slot's constraint (-1: none)
    // Each slot's warm start, by point: what body 1 loses and body 2 gains, (vx, vy, w, 0).
    b2Float4* m_laneWarm;
    int32_t* m_laneJoints;  // the joints' runs among the batches
    b2SolverMemory* m_memory;

    // Position sweeps: constraints in colour order one at a time, or batches in lanes working
    // on packed poses.
    int32_t* m_positionOrder;
    void* m_positionBatches;  // of m_positionLanes lanes each
    int32_t m_positionBatchCount;
    int32_t m_positionLanes;
    int32_t* m_positionSlots;  // each constraint's slot
    b2Float4* m_poses;         // per row: (x, y, cos, sin)
    float* m_rotations;        // per row
    bool m_jointsPipelined;
};
