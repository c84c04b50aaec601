// Cloud Atoll, the fourth island: rockets the player lights and scripted events. Its levels
// hold still until the player acts: a ball's rocket is switched off by the level's start-up
// line and lit by an orange button (a level body whose collision rule runs lines when a drawn
// shape touches it) or by the first shape drawn; buttons also turn collisions off (a hook
// lets a drawbridge fall, a gate lets the ball through) and remove a pin's joint (a trapdoor
// drops). Its scenery: low clouds and a balloon.
#include "level_kit.h"

#include <cmath>
#include <string>
#include <vector>

namespace datagen {
namespace levelkit {

namespace {

const SRgb kButton{236, 140, 30};
const SRgb kGhost{170, 176, 204};
const SRgb kBalloon{226, 110, 80};

// The island's sky: two low clouds and a balloon drifting over the sea.
std::vector<SStroke> AtollSky(float balloonX, float balloonY, float cloudX)
{
    std::vector<SStroke> sky = {Cloud(cloudX, -12.5f, 6), Cloud(cloudX + 13, -15, 4)};
    std::vector<SPoint> envelope;
    for (int i = 0; i < 14; ++i) {
        const float a = float(i) / 14 * 6.2831853f;
        envelope.push_back({balloonX + 1.1f * std::cos(a), balloonY + 1.3f * std::sin(a)});
    }
    sky.push_back({envelope, true, kBalloon});
    sky.push_back({{{balloonX - 0.7f, balloonY + 1.0f}, {balloonX - 0.35f, balloonY + 2.1f}}, false, kRope});
    sky.push_back({{{balloonX + 0.7f, balloonY + 1.0f}, {balloonX + 0.35f, balloonY + 2.1f}}, false, kRope});
    sky.push_back({{{balloonX - 0.4f, balloonY + 2.1f}, {balloonX + 0.4f, balloonY + 2.1f}, {balloonX + 0.4f, balloonY + 2.6f},
                    {balloonX - 0.4f, balloonY + 2.6f}},
                   true,
                   kWood});
    return sky;
}

// The ball at rest with a rocket in it that pushes along x (right for a push above 0), and
// the start-up line that keeps every rocket of the level unlit until a script lights it.
void AddRocketBall(SLevel& level, float x, float y, float push)
{
    level.bodies.push_back(Ball(x, y));
    level.wallPins.push_back({{x, y}, 2});
    // The force object reaches from its position along its direction: the pin lies inside it.
    level.forces.push_back({{x - 0.8f * push, y}, {push, 0}});
    PrependEventLine(level, "event_startup", "Game::PhysicsSetUseConstantForces(0)");
}

const char* const kLightRockets = "Game::PhysicsSetUseConstantForces(1)";

// An orange button: a static plate whose lines run when a drawn shape touches it.
SBody Button(const std::string& id, float x0, float y0, float x1, float y1, const std::string& lines)
{
    SBody button = Block(id, x0, y0, x1, y1, kButton);
    button.onTouch = lines;
    return button;
}

// A box outline with an arrow under it down to where it lands.
std::vector<SStroke> DropHint(float x0, float y0, float x1, float y1, float landY)
{
    std::vector<SStroke> hint = {Outline(x0, y0, x1, y1)};
    for (const SStroke& arrow : Arrow({(x0 + x1) / 2, y1 + 0.2f}, {(x0 + x1) / 2, landY}))
        hint.push_back(arrow);
    return hint;
}

// The lesson: the ball waits on the floor with its rocket unlit; a box dropped on the red
// button at the left lights it, and the rocket drives the ball along the floor and up the
// ramp to the shelf.
SLevel LightTheRocket()
{
    SLevel level = NewLevel({"light_the_rocket.xml", 71, "Light the Rocket",
                             "The ball's rocket waits. Drop a box on the orange button to light it.",
                             "tutorial_light_the_rocket"},
                            AtollSky(9, -11, -6));
    level.bodies.push_back(Block("floor", -15, 4, 2, 6.5f, kEarth));
    level.bodies.push_back(Piece("ramp", {{2, 4}, {9, 1}, {9, 6.5f}, {2, 6.5f}}, kGrass));
    level.bodies.push_back(Block("shelf", 9, 1, 15, 6.5f, kEarth));
    level.bodies.push_back(Block("pedestal", -15, 1.5f, -11.5f, 4, kStone));
    level.bodies.push_back(Button("button", -14.9f, 1.2f, -11.6f, 1.5f, kLightRockets));
    AddRocketBall(level, -8, 3.25f, 0.25f);
    level.stars = {{-1, 3.1f}, {6, 1.4f}, {12.5f, 0.1f}};
    AddHint(level, DropHint(-14.2f, -1.4f, -12.3f, 0.2f, 1.0f), 1000);
    // A box dropped on the button lights the ball's rocket.
    level.solution = {DrawBox(PersonStep(0), -14.2f, -1.4f, -12.3f, 0.2f)};
    return level;
}

// A drawbridge stands upright at the near edge of a chasm, pinned at its foot and held by a
// stone hook at its top, and the ball waits against it. The button turns off the collisions
// between the hook and the bridge and lights the ball's rocket: the bridge falls across the
// chasm and the ball drives over it, and on to a pit that a box must fill: before the button
// or just after, either way the box is there when the ball arrives.
SLevel Drawbridge()
{
    SLevel level = NewLevel({"drawbridge.xml", 72, "Drawbridge",
                             "The button unhooks the bridge and lights the rocket. A pit waits beyond the bridge: fill it.", nullptr},
                            AtollSky(-3, -14, 4));
    level.bodies.push_back(Block("shelf", -15, 0, -4, 6.5f, kEarth));
    level.bodies.push_back(Block("rocks", -4, 5.5f, 4, 6.5f, kStone));
    level.bodies.push_back(Block("shelf", 4, 0.55f, 8, 6.5f, kEarth));
    level.bodies.push_back(Block("pit", 8, 2.55f, 13, 6.5f, kStone));
    level.bodies.push_back(Block("shelf", 13, 0.55f, 15, 6.5f, kEarth));
    level.bodies.push_back(Block("pedestal", -15, -2.5f, -11, 0, kStone));
    level.bodies.push_back(Button("button", -14.9f, -2.8f, -11.1f, -2.5f,
                                  "Game::PhysicsSetCollisionBetween(hook, bridge, 0);"
                                  "Game::PhysicsSetProperty(bridge, angularVelocity, 0.8);" + std::string(kLightRockets)));
    level.bodies.push_back(Board("bridge", -3.7f, 0.55f - 4.5f, 0.5f, 9, kWood));
    level.bodies.push_back(Block("hook", -3.42f, -8.45f, -2.6f, -7.5f, kStone));
    AddRocketBall(level, -4.8f, -0.75f, 0.25f);
    level.wallPins.push_back({{-3.7f, 0.3f}, 4});
    level.stars = {{0, -0.6f}, {14, -0.3f}};
    std::vector<SStroke> hint = DropHint(-14, -5.2f, -12, -3.6f, -3);
    for (const SStroke& s : DropHint(8.5f, -2.0f, 12.5f, 0.0f, 1.2f))
        hint.push_back(s);
    AddHint(level, hint, 1000);
    // A box into the pit beyond the chasm, then one on the button: the bridge falls and the
    // rocket lights.
    level.solution = {DrawBox(PersonStep(0), 8.5f, -2.0f, 12.5f, 0.0f), DrawBox(PersonStep(1), -14.0f, -5.2f, -12.0f, -3.6f)};
    return level;
}

// A gate of cloud-stone holds the ball on its slope; beyond it a drop to a low ledge, a chasm,
// and at the far side an orange ledge. A plank laid from the low ledge across the chasm with
// its end on the orange ledge does two jobs: it is the bridge, and it makes the gate let the
// ball (and only the ball) through.
SLevel GhostGate()
{
    SLevel level = NewLevel({"ghost_gate.xml", 73, "Ghost Gate",
                             "The gate lets the ball through once a shape lies on the orange ledge.", nullptr},
                            AtollSky(11, -12, -9));
    const SPoint top{-15, -1.8f}, foot{-3.6f, -0.35f};
    level.bodies.push_back(Piece("shelf", {top, foot, {-3.6f, 6.5f}, {-15, 6.5f}}, kGrass));
    level.bodies.push_back(Block("ledge", -3.6f, foot.y + 1.0f, -1.5f, 6.5f, kStone));
    level.bodies.push_back(Block("gate", -5.6f, -16, -4.6f, OnSlope(top, foot, -4.6f, 0).y + 0.05f, kGhost));
    level.bodies.push_back(Block("rocks", -1.5f, 5.5f, 6, 6.5f, kStone));
    level.bodies.push_back(Button("key", 6, 0.85f, 8, 6.5f, "Game::PhysicsSetCollisionBetween(gate, da_ball, 0)"));
    level.bodies.push_back(Block("shelf", 8, 0.85f, 15, 6.5f, kEarth));
    const SPoint ball = OnSlope(top, foot, -6.4f, 0.76f);
    level.bodies.push_back(Ball(ball.x, ball.y));
    level.stars = {{2.2f, -0.4f}, {11.5f, 0.1f}};
    AddHint(level, {Outline(-3.2f, -0.8f, 7.7f, -0.35f)}, 1000);
    // A plank across the chasm with its far end on the orange ledge: the gate lets the ball by.
    level.solution = {DrawBox(PersonStep(0), -3.2f, -0.8f, 7.7f, -0.35f)};
    return level;
}

// Two floors: the ball waits on a trapdoor in the upper one, which rests on a ledge at its left
// end and is pinned at its right. The button removes the pin's joint and the trapdoor drops
// open; the ball falls to the lower floor and rolls down it to a pit, which a box must fill:
// before the button or just after, either way in time.
SLevel Trapdoor()
{
    SLevel level = NewLevel({"trapdoor.xml", 74, "Trapdoor",
                             "The button opens the trapdoor. A pit waits on the floor below: fill it.", nullptr},
                            AtollSky(3, -15, -8));
    level.bodies.push_back(Block("upper", -15, -6, -9.5f, -4.5f, kEarth));
    level.bodies.push_back(Block("ledge", -9.5f, -5.5f, -9, -4.5f, kStone));
    level.bodies.push_back(Block("upper", -6, -6, 15, -4.5f, kEarth));
    level.bodies.push_back(Button("button", 8, -6.3f, 13, -6, "Game::PhysicsRemoveAJoint(trapdoor);Game::PhysicsSetProperty(trapdoor, angularVelocity, 0.5)"));
    level.bodies.push_back(Board("trapdoor", -7.8f, -5.75f, 3.4f, 0.5f, kWood));
    level.bodies.push_back(Ball(-7.5f, -6.76f));
    level.wallPins.push_back({{-6.45f, -5.75f}, 2});
    level.bodies.push_back(Piece("lower", {{-15, -1.5f}, {1, 0.5f}, {1, 6.5f}, {-15, 6.5f}}, kGrass));
    level.bodies.push_back(Block("pit", 1, 2, 4.6f, 6.5f, kStone));
    level.bodies.push_back(Block("lower", 4.6f, 1, 15, 6.5f, kEarth));
    level.stars = {{-7.5f, -2.5f}, {8.5f, 0}, {13, 0}};
    std::vector<SStroke> hint = DropHint(1.5f, -1.6f, 4.1f, 0.0f, 1.3f);
    for (const SStroke& s : DropHint(9.5f, -8.6f, 11.5f, -7.0f, -6.5f))
        hint.push_back(s);
    AddHint(level, hint, 1000);
    // A box into the lower floor's pit, then one on the button that opens the trapdoor.
    level.solution = {DrawBox(PersonStep(0), 1.5f, -1.6f, 4.1f, 0.0f), DrawBox(PersonStep(1), 9.5f, -8.6f, 11.5f, -7.0f)};
    return level;
}

// The twist: the ball's rocket points the wrong way, and the first shape drawn lights it for
// two and a half seconds. It drives the ball back along the upper floor and down the hole at
// the left end; then, burnt out, the ball rolls down the lower floor to the right, over the
// chasm on the plank that lit the fuse.
SLevel Backfire()
{
    SLevel level = NewLevel({"backfire.xml", 75, "Backfire",
                             "Your first shape lights a short fuse, and the rocket points back.", nullptr},
                            AtollSky(10, -15, -3));
    level.bodies.push_back(Block("upper", -10, -6, 15, -4.5f, kEarth));
    level.bodies.push_back(Piece("lower", {{-15, -0.5f}, {0, 1}, {0, 6.5f}, {-15, 6.5f}}, kGrass));
    level.bodies.push_back(Block("ledge", 0, 1.45f, 2, 6.5f, kStone));
    level.bodies.push_back(Block("rocks", 2, 5.5f, 7, 6.5f, kStone));
    level.bodies.push_back(Block("ledge", 7, 1.6f, 9, 6.5f, kStone));
    level.bodies.push_back(Block("lower", 9, 1.15f, 15, 6.5f, kEarth));
    AddRocketBall(level, -6, -6.75f, -0.25f);
    level.events.push_back({"event_drawanobject", std::string(kLightRockets) +
                                                      ";SetTimeout(\"Game::PhysicsSetUseConstantForces(0)\", 2500);"
                                                      "Game::ClearEvent(event_drawanobject)"});
    level.stars = {{-12.5f, -5.5f}, {4.5f, 0.3f}, {12, 0.4f}};
    AddHint(level, {Outline(0.3f, 0.6f, 8.7f, 1.05f)}, 1000);
    // The plank over the lower chasm, which also lights the short fuse.
    level.solution = {DrawBox(PersonStep(0), 0.3f, 0.6f, 8.7f, 1.05f)};
    return level;
}

// A step too high for the rocket, a pit before it, and an orange plate on the floor in front of
// the step: a box fills the pit, and a ramp drawn from the plate up to the step both lights
// the rocket and takes the ball up.
SLevel RampAndKey()
{
    SLevel level = NewLevel({"ramp_key.xml", 76, "Ramp and Key",
                             "Fill the pit, then lay a ramp up the step with its foot on the orange plate.", nullptr},
                            AtollSky(-10, -14, 2));
    level.bodies.push_back(Block("floor", -15, 4, -7.8f, 6.5f, kEarth));
    level.bodies.push_back(Block("pit", -7.8f, 5.5f, -4.2f, 6.5f, kStone));
    level.bodies.push_back(Block("floor", -4.2f, 4, -2, 6.5f, kEarth));
    level.bodies.push_back(Button("plate", -2, 4, 4, 6.5f, kLightRockets));
    level.bodies.push_back(Block("step", 4, 1.5f, 15, 6.5f, kStone));
    AddRocketBall(level, -12, 3.25f, 0.25f);
    level.stars = {{-6, 2.6f}, {2.5f, 1.3f}, {12, 0.2f}};
    std::vector<SStroke> hint = DropHint(-7.3f, 1.8f, -4.7f, 3.4f, 4.3f);
    hint.push_back({{{-2.0f, 3.9f}, {3.4f, 1.3f}, {3.4f, 3.9f}}, true, kHint});
    AddHint(level, hint, 1000);
    // A box into the pit, then a ramp up the step standing on the plate.
    level.solution = {DrawBox(PersonStep(0), -7.3f, 1.8f, -4.7f, 3.4f), DrawWedge(PersonStep(1), -2.0f, 3.4f, 3.9f, 2.6f)};
    return level;
}

// Everything the islands taught about holding the ball up, with the rocket that drives it:
// a box fills a pit, a plank hangs on two pins in the air over a chasm, and a box on the
// button lights the rocket last.
SLevel TheLastAtoll()
{
    SLevel level = NewLevel({"last_atoll.xml", 77, "The Last Atoll",
                             "A box for the pit, a plank on the pins, then the button for the rocket.", nullptr},
                            AtollSky(-2, -15, 8));
    level.bodies.push_back(Block("floor", -15, 0, -6, 6.5f, kEarth));
    level.bodies.push_back(Block("pit", -6, 1.5f, -2.4f, 6.5f, kStone));
    level.bodies.push_back(Block("floor", -2.4f, 0.5f, 2, 6.5f, kEarth));
    level.bodies.push_back(Block("rocks", 2, 5.5f, 9, 6.5f, kStone));
    level.bodies.push_back(Block("shelf", 9, 1, 15, 6.5f, kEarth));
    level.bodies.push_back(Block("pedestal", -15, -2.5f, -12.5f, 0, kStone));
    level.bodies.push_back(Button("button", -14.9f, -2.8f, -12.6f, -2.5f, kLightRockets));
    AddRocketBall(level, -9.5f, -0.75f, 0.25f);
    level.userPins = {{3.8f, 0.9f}, {7.2f, 0.9f}};
    level.stars = {{-4.2f, -0.6f}, {5.5f, -0.3f}, {13, 0.2f}};
    std::vector<SStroke> hint = DropHint(-5.5f, -2.4f, -2.9f, -0.8f, 0.3f);
    hint.push_back(Outline(2.4f, 0.45f, 8.6f, 1.35f));
    for (const SStroke& s : DropHint(-14.6f, -5.3f, -12.9f, -3.6f, -3))
        hint.push_back(s);
    AddHint(level, hint, 1000);
    // A box into the pit, a plank over the two pins, then a box on the button.
    level.solution = {DrawBox(PersonStep(0), -5.5f, -2.4f, -2.9f, -0.8f), DrawBox(PersonStep(1), 2.4f, 0.45f, 8.6f, 1.35f),
                      DrawBox(PersonStep(2), -14.6f, -5.3f, -12.9f, -3.6f)};
    return level;
}

}  // namespace

std::vector<SLevel> CloudAtollLevels()
{
    return {LightTheRocket(), Drawbridge(), GhostGate(), Trapdoor(), Backfire(), RampAndKey(), TheLastAtoll()};
}

}  // namespace levelkit
}  // namespace datagen
