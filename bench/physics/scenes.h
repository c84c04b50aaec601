#pragma once
// The physics benchmark's scenes. A scene is described once, engine-neutrally (bodies with one
// shape each, pins between bodies), and each engine builds it from that description with the
// game's settings: y down, gravity (0, 10), time step 0.017 s, 15 iterations. The comparison
// engine (Chipmunk2D) multiplies the two shapes' friction and elasticity where ours mixes them
// into one value per contact, so its shapes get the square roots: every contact sees the same
// values in both engines.

#include <memory>
#include <string>
#include <vector>

namespace bench {

const float k_dt = 0.017f;
const int k_iterations = 15;
const float k_gravity = 10.0f;

struct Point
{
    float x, y;
};

struct BodyPlan
{
    enum Kind
    {
        Box,
        Circle,
        Polygon
    };

    Kind kind = Box;
    bool isStatic = false;
    Point position = {0.0f, 0.0f};  // centre of mass
    float angle = 0.0f;
    float halfWidth = 0.5f, halfHeight = 0.5f;  // box
    float radius = 0.5f;                        // circle
    std::vector<Point> vertices;                // polygon: convex, counter-clockwise, centroid at 0
    float density = 1.0f;
    float friction = 0.6f;
    float restitution = 0.0f;
    int group = 0;  // shapes of one non-zero group never collide with each other
    Point velocity = {0.0f, 0.0f};
    float angularVelocity = 0.0f;
    int spawnStep = 0;  // made just before this step (0: with the scene)
};

struct PinPlan
{
    int body1, body2;  // indices into the bodies; -1 is the static ground
    Point anchor;      // a pin's point; a tie's anchor on body 1
    // A tie keeps its two anchors at the distance they start at (our distance joint, the
    // comparison engine's pin joint) instead of pinning them together.
    bool tie = false;
    Point anchor2 = {0.0f, 0.0f};  // a tie's anchor on body 2
};

// What a scene's check column looks at once the run is over.
enum class Check
{
    Standing,  // the probe body stands where it started (pyramid, tower)
    InBox,     // every dynamic body lies in the keep-in box (piles, containers)
    Toppled,   // every thin box has fallen over (domino row)
    Pins       // every pin holds: largest anchor gap over the run (chains); in a container, in the box too;
               // a tie's gap is how far its anchors' distance is off its length
};

struct ScenePlan
{
    std::string name;
    std::vector<BodyPlan> bodies;
    std::vector<PinPlan> pins;
    int warmup = 0;  // untimed steps first
    int steps = 600;
    Check check = Check::InBox;
    Point keepMin = {-1e9f, -1e9f}, keepMax = {1e9f, 1e9f};
    int probe = -1;  // body whose pose the Standing check follows
    // The comparison engine's error bias of its pins (its fraction of joint error left after
    // one second); 0 keeps its default.
    double referencePinErrorBias = 0.0;
};

std::vector<ScenePlan> MakeScenes();

// One dynamic body's state, in the order of the scene's bodies.
struct BodyState
{
    float x, y, angle;
    float vx, vy, w;
};

class IScene
{
public:
    virtual ~IScene() = default;
    // Makes the bodies due at this step, then steps the world.
    virtual void Step() = 0;
    // Touching contacts (ours) or arbiters (the comparison engine).
    virtual int ContactCount() = 0;
    virtual void Bodies(std::vector<BodyState>* out) = 0;
    // The distance between the two anchors of every pin.
    virtual void PinGaps(std::vector<float>* out) = 0;
    // Dynamic bodies made so far that are not asleep.
    virtual int AwakeCount() = 0;
    // Anything that makes this engine's run void (empty when none).
    virtual std::string Fault() { return std::string(); }
};

std::unique_ptr<IScene> MakeOurScene(const ScenePlan& plan, bool sleep);
std::unique_ptr<IScene> MakeReferenceScene(const ScenePlan& plan, bool sleep);
// How the comparison engine was built: from source with our flags, or the installed fallback.
const char* ReferenceBuild();

}  // namespace bench
