#pragma once
// The physics benchmark's scenes, built the same way in our engine and in the comparison
// engine, with the game's settings: y down, gravity (0, 10), time step 0.017 s, 15 iterations.

#include <memory>
#include <string>

namespace bench {

const float k_dt = 0.017f;
const int k_iterations = 15;
const float k_gravity = 10.0f;
const float k_friction = 0.6f;

class IScene
{
public:
    virtual ~IScene() = default;
    virtual void Step() = 0;
    // Touching contacts (ours) or arbiters (the comparison engine).
    virtual int ContactCount() = 0;
    // Pyramid: position of the top box; chain: position of the last link's far end.
    virtual void Probe(float* x, float* y) = 0;
};

enum class Scene
{
    Pyramid,  // 20 rows of 1 x 1 boxes on static ground
    Circles,  // 300 circles of radius 0.5 dropped into a static box 30 wide
    Chain     // 50 boxes of 1 x 0.25 joined by pins, hanging straight down from a static body
};

const int k_pyramidRows = 20;
const int k_circleCount = 300;
const int k_chainLinks = 50;

std::unique_ptr<IScene> MakeOurScene(Scene scene, bool sleep);
std::unique_ptr<IScene> MakeChipmunkScene(Scene scene, bool sleep);

}  // namespace bench
