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

// Adds a line to the level's start-up script, before any other.
void AddStartupLine(SLevel& level, const std::string& line)
{
    for (auto& [event, script] : level.events)
        if (event == "event_startup") {
            script = line + ";" + script;
            return;
        }
    level.events.push_back({"event_startup", line});
}

// The ball at rest with a rocket in it that pushes along x (right for a push above 0), and
// the start-up line that keeps every rocket of the level unlit until a script lights it.
void AddRocketBall(SLevel& level, float x, float y, float push)
{
    level.bodies.push_back(Ball(x, y));
    level.wallPins.push_back({{x, y}, 2});
    // The force object reaches from its position along its direction: the pin lies inside it.
    level.forces.push_back({{x - 0.8f * push, y}, {push, 0}});
    AddStartupLine(level, "Game::PhysicsSetUseConstantForces(0)");
}

const char* const kLightRockets = "Game::PhysicsSetUseConstantForces(1)";

// An orange button: a static plate whose lines run when a drawn shape touches it.
SBody Button(const std::string& id, float x0, float y0, float x1, float y1, const std::string& lines)
{
    SBody button = Block(id, x0, y0, x1, y1, kButton);
    button.onTouch = lines;
    return button;
}

// An orange button at the bottom of a stone slot from x0 to x1, its plate's top at `bottom`,
// its posts rising `depth` above it: a shape narrower than the slot drops onto the plate,
// a wider one rests on the posts, and a shape that falls anywhere else never touches it. The
// slot's base reaches down to `base`.
void AddSlotButton(SLevel& level, float x0, float x1, float bottom, float depth, float base, const std::string& lines)
{
    level.bodies.push_back(Block("post", x0 - 0.6f, bottom - depth, x0, base, kStone));
    level.bodies.push_back(Block("post", x1, bottom - depth, x1 + 0.6f, base, kStone));
    level.bodies.push_back(Block("slot", x0, bottom, x1, base, kStone));
    level.bodies.push_back(Button("button", x0 + 0.05f, bottom - 0.3f, x1 - 0.05f, bottom, lines));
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
                             "The ball's rocket waits. Drop a small box into the slot onto the orange button to light it.",
                             "tutorial_light_the_rocket"},
                            AtollSky(9, -11, -6));
    level.bodies.push_back(Block("floor", -15, 4, 2, 6.5f, kEarth));
    level.bodies.push_back(Piece("ramp", {{2, 4}, {9, 1}, {9, 6.5f}, {2, 6.5f}}, kGrass));
    level.bodies.push_back(Block("shelf", 9, 1, 15, 6.5f, kEarth));
    AddSlotButton(level, -14.4f, -12.0f, 1.5f, 2.0f, 4, kLightRockets);
    AddRocketBall(level, -8, 3.25f, 0.25f);
    level.stars = {{-1, 3.1f}, {6, 1.4f}, {12.5f, 0.1f}};
    AddHint(level, DropHint(-13.8f, -1.2f, -12.6f, 0.0f, 1.0f), 1000);
    // A box dropped into the slot onto the button lights the ball's rocket.
    level.solution = {DrawBox(PersonStep(0), -13.8f, -1.2f, -12.6f, 0.0f)};
    return level;
}

// A drawbridge stands upright at the near edge of a chasm, pinned at its foot and held by a
// stone hook at its top, and the ball waits against it. The button turns off the collisions
// between the hook and the bridge and lights the ball's rocket: the bridge falls across the
// chasm and the ball drives over it, and on to a pit that a box must fill first.
SLevel Drawbridge()
{
    SLevel level = NewLevel({"drawbridge.xml", 72, "Drawbridge",
                             "The button unhooks the bridge and lights the rocket, and the pit beyond needs a box.", nullptr},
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
    // A box into the pit beyond the chasm and one on the button: the bridge falls and the
    // rocket lights. Either order wins: the ball reaches the pit long after the next shape.
    level.solution = {DrawBox(PersonStep(0), 8.5f, -2.0f, 12.5f, 0.0f), DrawBox(PersonStep(1), -14.0f, -5.2f, -12.0f, -3.6f)};
    return level;
}

// A gate of cloud-stone holds the ball on its steep slope; beyond the slope's foot a wide
// chasm. The key, a button in a slot above the ball, behind the gate, makes the gate let the
// ball (and only the ball) through: the ball rolls at once, so a reader lays the bridge over
// the chasm before touching the key (a quick hand may draw it while the ball rolls). A plank
// alone leaves the gate shut; the key alone drops the ball into the chasm.
SLevel GhostGate()
{
    SLevel level = NewLevel({"ghost_gate.xml", 73, "Ghost Gate", levelpages::kBridgeFirst.words,
                             levelpages::kBridgeFirst.tutorial},
                            AtollSky(11, -12, -9));
    const SPoint top{-15, -5.2f}, foot{0, -0.7f};
    level.bodies.push_back(Piece("slope", {top, foot, {0, 6.5f}, {-15, 6.5f}}, kGrass));
    level.bodies.push_back(Block("ledge", 0, 0.3f, 2, 6.5f, kStone));
    level.bodies.push_back(Block("rocks", 2, 5.5f, 10, 6.5f, kStone));
    level.bodies.push_back(Block("shelf", 10, 0.3f, 15, 6.5f, kEarth));
    level.bodies.push_back(Block("gate", -7.6f, -16, -6.6f, OnSlope(top, foot, -6.6f, 0).y + 0.05f, kGhost));
    AddSlotButton(level, -11.6f, -9.2f, -7.0f, 1.5f, -6.5f, "Game::PhysicsSetCollisionBetween(gate, da_ball, 0)");
    const SPoint ball = OnSlope(top, foot, -8.4f, 0.76f);
    level.bodies.push_back(Ball(ball.x, ball.y));
    level.stars = {{6, -1.3f}, {13, -0.6f}};
    std::vector<SStroke> hint = {Outline(0.8f, -0.15f, 11.5f, 0.3f)};
    for (const SStroke& s : DropHint(-11.0f, -9.1f, -9.8f, -7.9f, -7.5f))
        hint.push_back(s);
    AddHint(level, hint, 1000);
    // The bridge from the ledge over the chasm, then a box dropped onto the key.
    level.solution = {DrawBox(PersonStep(0), 0.8f, -0.15f, 11.5f, 0.3f), DrawBox(PersonStep(1), -11.0f, -9.1f, -9.8f, -7.9f)};
    TellTheOrderOnPage(level, levelpages::kBridgeFirst);
    return level;
}

// Two floors: the ball waits on a trapdoor in the upper one, which rests on a ledge at its left
// end and is pinned at its right. The button in the slot at the right removes the pin's joint
// and the trapdoor drops open; the ball falls to the lower floor, which runs down to the left
// into a pit by the wall. A slope drawn under the trapdoor first, falling to the right, turns
// the fall into a run to the right along the lower floor.
SLevel Trapdoor()
{
    SLevel level = NewLevel({"trapdoor.xml", 74, "Trapdoor", levelpages::kSlopeFirst.words, levelpages::kSlopeFirst.tutorial},
                            AtollSky(3, -15, -8));
    level.bodies.push_back(Block("upper", -15, -6, -9.5f, -4.5f, kEarth));
    level.bodies.push_back(Block("ledge", -9.5f, -5.5f, -9, -4.5f, kStone));
    level.bodies.push_back(Block("upper", -6, -6, 9.2f, -4.5f, kEarth));
    AddSlotButton(level, 9.8f, 12.2f, -6, 1.5f, -4.5f,
                  "Game::PhysicsRemoveAJoint(trapdoor);Game::PhysicsSetProperty(trapdoor, angularVelocity, 0.5)");
    level.bodies.push_back(Block("upper", 12.8f, -6, 15, -4.5f, kEarth));
    level.bodies.push_back(Board("trapdoor", -7.8f, -5.75f, 3.4f, 0.5f, kWood));
    level.bodies.push_back(Ball(-7.5f, -6.76f));
    level.wallPins.push_back({{-6.45f, -5.75f}, 2});
    level.bodies.push_back(Block("pit", -15, 2, -12, 6.5f, kStone));
    level.bodies.push_back(Piece("lower", {{-12, 0.5f}, {-3, -0.5f}, {-3, 6.5f}, {-12, 6.5f}}, kGrass));
    level.bodies.push_back(Block("lower", -3, -0.5f, 15, 6.5f, kEarth));
    level.stars = {{0, -1.4f}, {6, -1.4f}, {12, -1.4f}};
    const std::vector<SPoint> slope = {{-10.5f, 0.333f}, {-10.5f, -2.6f}, {-3.2f, -0.52f}};
    std::vector<SStroke> hint = {{slope, true, kHint}};
    for (const SStroke& s : DropHint(10.4f, -8.6f, 11.6f, -7.4f, -6.5f))
        hint.push_back(s);
    AddHint(level, hint, 1000);
    // The slope under the trapdoor, then a box into the slot onto the button.
    level.solution = {DrawPolygon(PersonStep(0), slope), DrawBox(PersonStep(1), 10.4f, -8.6f, 11.6f, -7.4f)};
    TellTheOrderOnPage(level, levelpages::kSlopeFirst);
    return level;
}

// The twist: the ball's rocket points the wrong way, and the first shape drawn lights it for
// two and a half seconds. It drives the ball back along the upper floor and down the hole at
// the left end; then, burnt out, the ball rolls down the lower floor to the right, over the
// chasm on the plank that lit the fuse.
SLevel Backfire()
{
    SLevel level = NewLevel({"backfire.xml", 75, "Backfire", levelpages::kBackfire.words, levelpages::kBackfire.tutorial},
                            AtollSky(10, -15, -3));
    level.bodies.push_back(Block("upper", -10, -6, 15, -4.5f, kEarth));
    level.bodies.push_back(Piece("lower", {{-15, -0.5f}, {0, 1}, {0, 6.5f}, {-15, 6.5f}}, kGrass));
    level.bodies.push_back(Block("ledge", 0, 1.45f, 2, 6.5f, kStone));
    level.bodies.push_back(Block("rocks", 2, 5.5f, 7, 6.5f, kStone));
    level.bodies.push_back(Block("ledge", 7, 1.6f, 9, 6.5f, kStone));
    // Past the chasm the floor lies level with the ledge's top: a ball rolling over a line drawn
    // across (much thinner than the hint's plank) climbs no step there.
    level.bodies.push_back(Block("lower", 9, 1.55f, 15, 6.5f, kEarth));
    AddRocketBall(level, -6, -6.75f, -0.25f);
    level.events.push_back({"event_drawanobject", std::string(kLightRockets) +
                                                      ";SetTimeout(\"Game::PhysicsSetUseConstantForces(0)\", 2500);"
                                                      "Game::ClearEvent(event_drawanobject)"});
    // Over the chasm, high enough that only a ball rolling over a plank there takes it.
    level.stars = {{4.5f, -0.7f}, {12, 0.8f}};
    AddHint(level, {Outline(0.3f, 0.6f, 8.7f, 1.05f)}, 1000);
    // The plank over the lower chasm, which also lights the short fuse.
    level.solution = {DrawBox(PersonStep(0), 0.3f, 0.6f, 8.7f, 1.05f)};
    // The same plank drawn as one straight line, and half a unit higher and lower.
    level.looseStrokes = {{"line_along_hint", DrawRope(PersonStep(0), {{0.3f, 0.825f}, {8.7f, 0.825f}})},
                          {"line_along_hint_up", DrawRope(PersonStep(0), {{0.3f, 0.325f}, {8.7f, 0.325f}})},
                          {"line_along_hint_down", DrawRope(PersonStep(0), {{0.3f, 1.3f}, {8.7f, 1.3f}})}};
    return level;
}

// A step too high for the rocket, a pit before it, and an orange plate on the floor in front of
// the step: a box fills the pit, and a ramp drawn from the plate up to the step both lights
// the rocket and takes the ball up.
SLevel RampAndKey()
{
    SLevel level = NewLevel({"ramp_key.xml", 76, "Ramp and Key", levelpages::kPitFirst.words, levelpages::kPitFirst.tutorial},
                            AtollSky(-10, -14, 2));
    level.bodies.push_back(Block("floor", -15, 4, -3.8f, 6.5f, kEarth));
    level.bodies.push_back(Block("pit", -3.8f, 5.5f, -0.2f, 6.5f, kStone));
    level.bodies.push_back(Block("floor", -0.2f, 4, 2, 6.5f, kEarth));
    level.bodies.push_back(Button("plate", 2, 4, 8, 6.5f, kLightRockets));
    level.bodies.push_back(Block("step", 8, 1.5f, 15, 6.5f, kStone));
    AddRocketBall(level, -8, 3.25f, 0.25f);
    level.stars = {{6.5f, 1.3f}, {12.5f, 0.2f}};
    std::vector<SStroke> hint = DropHint(-3.3f, 2.1f, -0.7f, 3.7f, 4.4f);
    hint.push_back({{{2.0f, 3.9f}, {7.4f, 1.3f}, {7.4f, 3.9f}}, true, kHint});
    AddHint(level, hint, 1000);
    // A box into the pit, then a ramp up the step standing on the plate.
    level.solution = {DrawBox(PersonStep(0), -3.3f, 2.1f, -0.7f, 3.7f), DrawWedge(PersonStep(1), 2.0f, 7.4f, 3.9f, 2.6f)};
    TellTheOrderOnPage(level, levelpages::kPitFirst);
    return level;
}

// Everything the islands taught, for the rocket to drive over: a ramp up a step too high for
// it (Pebble Isle), a plank hung on two pins in the air over a chasm (the pins of the reef
// and the key), and a box dropped into the well at the left, onto the button that lights the
// rocket. In any order: a ball lit early waits at the foot of the step for its ramp.
SLevel TheLastAtoll()
{
    SLevel level = NewLevel({"last_atoll.xml", 77, "The Last Atoll",
                             "A ramp up the step, a plank on the pins, and a box in the well to light the rocket.",
                             nullptr},
                            AtollSky(-2, -15, 8));
    AddSlotButton(level, -14.4f, -12.0f, -1.1f, 1.5f, 6.5f, kLightRockets);
    level.bodies.push_back(Block("floor", -11.4f, -2.6f, -5.6f, 6.5f, kEarth));
    level.bodies.push_back(Block("step", -5.6f, -4.1f, -1, 6.5f, kStone));
    level.bodies.push_back(Block("rocks", -1, 5.5f, 8, 6.5f, kStone));
    level.bodies.push_back(Block("shelf", 8, -3.1f, 15, 6.5f, kEarth));
    AddRocketBall(level, -9.5f, -3.35f, 0.25f);
    level.userPins = {{0.5f, -3.7f}, {6.5f, -3.7f}};
    level.stars = {{-3, -5.2f}, {3.5f, -5.2f}, {12.5f, -4.0f}};
    const std::vector<SPoint> ramp = {{-8.6f, -2.6f}, {-5.6f, -4.1f}, {-5.6f, -2.6f}};
    std::vector<SStroke> hint = {{ramp, true, kHint}, Outline(-0.9f, -4.1f, 7.6f, -3.3f)};
    for (const SStroke& s : DropHint(-13.8f, -7.1f, -12.6f, -5.9f, -1.4f))
        hint.push_back(s);
    AddHint(level, hint, 1000);
    // A ramp up the step, a plank over the two pins, then a box into the well.
    level.solution = {DrawPolygon(PersonStep(0), ramp), DrawBox(PersonStep(1), -0.9f, -4.1f, 7.6f, -3.3f),
                      DrawBox(PersonStep(2), -13.8f, -7.1f, -12.6f, -5.9f)};
    return level;
}

}  // namespace

std::vector<SLevel> CloudAtollLevels()
{
    return {LightTheRocket(), Drawbridge(), GhostGate(), Trapdoor(), Backfire(), RampAndKey(), TheLastAtoll()};
}

}  // namespace levelkit
}  // namespace datagen
