// The kit the shipped levels are built with: points and colours in world units (the play
// area is the 1024 x 768 screen at 32 pixels per world unit with the world's origin at pixel
// (512, 584), so x runs from -16 to 16 and y, down the screen, from -18.25 to 5.75), the
// level record the writer in levels.cpp turns into a level document, scenery pieces, boards,
// the ball, ropes, decorations, hints, and the courses (a slope onto a floor with pits, gaps
// and steps). Pebble Isle's levels live in levels.cpp, each later island's in a file of its
// own, which hands its levels over in playing order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "level_pages.h"

namespace datagen {
namespace levelkit {

struct SPoint
{
    float x, y;
};

struct SRgb
{
    int r, g, b;
};

inline const SRgb kEarth{132, 96, 64};
inline const SRgb kGrass{96, 150, 72};
inline const SRgb kStone{126, 130, 140};
inline const SRgb kWood{176, 120, 70};
inline const SRgb kRope{120, 60, 20};
inline const SRgb kCloud{150, 190, 220};
inline const SRgb kHill{170, 200, 140};
inline const SRgb kSun{240, 190, 60};
inline const SRgb kHint{221, 72, 60};

// A decoration stroke of a background.
struct SStroke
{
    std::vector<SPoint> points;
    bool closed;
    SRgb colour;
};

// A body: its shapes are one convex polygon (or a circle) around its centre.
struct SBody
{
    std::string id;
    SPoint centre;
    float angle = 0;
    std::vector<SPoint> vertices;  // relative to the centre, counter-clockwise with y up
    float radius = 0;              // a circle when above 0
    float density = 0;             // 0: static scenery
    float friction = 0.4f;
    float restitution = 0.1f;
    SRgb colour = kEarth;
    bool ball = false;
    // A level body that hears collisions: these lines run whenever a drawn shape touches it.
    std::string onTouch;
};

struct SWallPin
{
    SPoint at;
    int picture;  // 2..5
};

struct SForce
{
    SPoint at, direction;
};

struct SRope
{
    std::string id;
    std::vector<SPoint> joints;  // segment ends, one more than segments
};

struct SBackgroundElement
{
    std::string id, type;
    std::vector<SStroke> strokes;
};

// One action of a level's stored solution, finished at its fixed physics step (17 ms) after
// the level is shown: a stroke the hand draws along its way (world units), or a click.
struct SAction
{
    int step = 0;
    std::vector<SPoint> way;  // a stroke; empty for a click
    SPoint click{};
};

struct SLevel
{
    std::string file, name, description, uid;
    std::vector<std::pair<std::string, std::string>> events;  // event name, script
    std::vector<SStroke> background;
    std::vector<SBackgroundElement> elements;
    std::vector<SPoint> stars;
    std::vector<SWallPin> wallPins;
    std::vector<SPoint> userPins;  // held by the background when nothing lies under them at load
    std::vector<SForce> forces;
    std::vector<SBody> bodies;
    std::vector<SRope> ropes;
    // Its stored solution, written beside the level (tests/data/solutions/<level>/) in the same
    // run. A level given none is solved by drawing each closed outline of its hint at once.
    std::vector<SAction> solution;
    // The generic shapes ("plank", "box", "wedge") the level welcomes as an answer because
    // they are its idea; written beside its solution as "welcome_shortcuts.txt".
    std::vector<std::string> welcome;
    // Where the level tells which shape comes first, when the other order loses: the words,
    // which its description holds too, and where the player reads them in play ("page
    // <picture>": a page of its tutorial; "sign <picture>": a picture on the level); written
    // beside its solution as "order_told.txt", a line each.
    std::string orderWords, orderWhere;
    // Loose strokes drawn by hand, written beside the solution as "<name>.xml": shapes a test
    // draws into the level besides its solution.
    std::vector<std::pair<std::string, SAction>> looseStrokes;
};

// What a level says of itself: its file, the number of its id ("pindle-level-NN"), its name
// and line, and the tutorial its start-up script starts: none (null), the built-in draw-a-box
// tutorial (""), or the tutorial file of that name under data/tutorials/.
struct SLevelHead
{
    const char* file;
    int number;
    const char* name;
    const char* description;
    const char* tutorial;
};

struct SFeature
{
    char kind;     // 'p': a pit, 'g': a notched gap, 'r': a notched gap with a rope in it, 's': a step up
    float x0, x1;  // the opening (a step: where it stands)
    float depth;   // of a pit; the height of a step
};

struct SCourseLevel
{
    const char* file;
    const char* name;
    const char* description;
    float top, startX, height;
    std::vector<SFeature> features;
    std::vector<SPoint> stars;
    int hintMs;
    bool rocket = false;  // the ball has an engine that drives it to the right
    float push = 0.25f;   // how hard the engine drives it (and how fast it may go)
};

// Geometry and pieces.
// The centroid of a polygon (shoelace).
SPoint Centroid(const std::vector<SPoint>& p);
double SignedArea(const std::vector<SPoint>& p);
// A static piece of scenery from its corners in world units (any winding), centred on its
// centroid with the winding the world expects.
SBody Piece(const std::string& id, std::vector<SPoint> corners, const SRgb& colour);
SBody Block(const std::string& id, float x0, float y0, float x1, float y1, const SRgb& colour);
// A dynamic board (density 1) of the size, its centre at the point.
SBody Board(const std::string& id, float x, float y, float w, float h, const SRgb& colour);
SBody Ball(float x, float y);
// Walls at both sides of the screen.
void AddWalls(SLevel& level);
// How much lower the ledge before a gap, and the floor beyond it, lie than the floor before
// it: a plank over the gap lies on the ledge and the far floor, its top below the near floor
// and above the far one, so the ball drops onto it and off it and never meets a lip, wherever
// along the ledge the plank's end lies.
inline constexpr float kGapDrop = 1.0f;
// A gap from -half to half: the near shelf of the top `top` (down to `bottom`), a ledge 2 wide
// kGapDrop lower at the gap, and the far shelf kGapDrop lower than the near one.
void AddNotchedGap(SLevel& level, float top, float bottom, float half);
// A point on the slope from a to b at x, lifted along the slope's upward normal.
SPoint OnSlope(SPoint a, SPoint b, float x, float lift);
// A rope from a to b of `segments` links of length 1 hanging in a parabola.
SRope HangingRope(const std::string& id, SPoint a, SPoint b, int segments);

// Decorations.
SStroke Cloud(float x, float y, float w);
SStroke Hill(float x0, float x1, float base, float height);
SStroke Sun(float x, float y, float r);
// An arrow from a to b with a head at b.
std::vector<SStroke> Arrow(SPoint a, SPoint b);

// Hints and the level's head.
SStroke Outline(float x0, float y0, float x1, float y1);
// The hint: hidden strokes the start-up script shows after the delay. The level's clock, and
// its start-up script, start once the level is shown (its fade-in and draw-in ended), so a
// delay of 0 shows the hint with the level, when a person looks for it.
void AddHint(SLevel& level, const std::vector<SStroke>& strokes, int delayMs);
// A small circle in the hint: where to draw a pin.
SStroke PinMark(SPoint at, float r);
// Appends a line to the level's script for the event (a level keeps one script per event).
void AddEventLine(SLevel& level, const std::string& event, const std::string& line);
// Puts a line before the rest of the level's script for the event.
void PrependEventLine(SLevel& level, const std::string& event, const std::string& line);
// The line that lets the held ball go from one of its pins two seconds later.
inline const char* const kLetGoOfTheBall = "SetTimeout(\"Game::PhysicsRemoveAJoint(da_ball)\", 2000)";
// Holds the level's ball still on a wall pin at its centre, which is moved up and across onto
// the eighth-unit grid (the pin's picture stands on a whole pixel, and a level loaded and
// saved again keeps the pin where it was); kLetGoOfTheBall lets it go. One pin only: a body
// held by two wall pins alone is made static for good.
void HoldBall(SLevel& level);
// The ball held until the player has drawn a shape (a box, a polygon, a line; a pin or a rope
// raises no drawn-shape event): two seconds after the first, it goes. A level of several
// shapes leaves the ball a long way to the second one's place, so that a reader's pace wins.
void HoldBallUntilDrawn(SLevel& level);
// The ball held until two shapes are both in place, in either order and however long the
// player takes between them: its pin lets go two seconds after a drawn shape touches the first
// body, and a wooden gate standing just ahead of it on its slope (a wall from the top of the
// screen down to the slope) lets it through once a drawn shape touches the second. A ball let
// go first rolls against the gate and waits there on the slope, which starts it again once the
// gate opens. `slopeA` and `slopeB` are the slope the ball stands on; the ball is the level's
// last body.
void HoldBallForTwoShapes(SLevel& level, SPoint slopeA, SPoint slopeB, const std::string& first, const std::string& second);
// A level with its head, the background strokes and the walls at both sides.
SLevel NewLevel(const SLevelHead& head, const std::vector<SStroke>& background);
// The ball on the slope from a to b, at x (by default 1.5 units from the left wall).
void AddBallOnSlope(SLevel& level, SPoint a, SPoint b, float x = -13.5f);

// Courses: most levels are a slope at the left onto a floor running to the right, over pits
// (a box drawn into one fills it), notched gaps (a plank laid over one lies on its ledge and
// the far floor, kGapDrop lower), some with a sagging rope across, and steps up.
// The ball at the top of a slope from (-15, top) down to (startX, height), and the floor from
// there to the right wall, with the features in order; each rope feature has a rope of its
// own, numbered in order. Returns the floor's height at its end.
float AddCourse(SLevel& level, float top, float startX, float height, const std::vector<SFeature>& features);
// The outlines of what to draw, where to draw it, for a course whose floor starts at the height.
std::vector<SStroke> CourseHint(float height, const std::vector<SFeature>& features);
// The shapes of a stored solution, each finished at the step: what a player draws.
// A box drawn clockwise on screen from its top-left corner, back to near its start.
SAction DrawBox(int step, float x0, float y0, float x1, float y1);
// The corners of a plank of the thickness along the line from a to b.
std::vector<SPoint> PlankCorners(SPoint a, SPoint b, float thickness);
// A plank of the thickness along the line from a to b.
SAction DrawPlank(int step, SPoint a, SPoint b, float thickness = 0.8f);
// Round once, ending near the start.
SAction DrawCircle(int step, SPoint centre, float r);
// Around the corners, back to near the first.
SAction DrawPolygon(int step, const std::vector<SPoint>& corners);
// A wedge against a step: its foot on the floor at x0, its top at x1 `height` above.
SAction DrawWedge(int step, float x0, float x1, float floor, float height);
// A small circle: a pin on whatever lies under it.
SAction DrawPin(int step, SPoint at, float r = 0.3f);
// A line along the way: from one pin to another it is a rope.
SAction DrawRope(int step, const std::vector<SPoint>& way);
SAction Click(int step, SPoint at);
// The step at which a person who waits 5 s for the level and its hint, looks for a second and
// then draws a shape every 1.5 s finishes shape i (from 0), to the nearest step.
int PersonStep(int i);
// The solution of a level given none: each closed outline of its hint, drawn at the start.
std::vector<SAction> HintSolution(const SLevel& level);

// The course level with the number of its id ("pindle-level-NN"); its file has no extension.
SLevel Course(const SCourseLevel& c, int number);
// The same, its file named with ".xml", as shipped.
SLevel ShippedCourse(int number, const SCourseLevel& c);

// Notes that the level's page says which shape comes first (its description holds the same
// words): written beside its solution for the release check.
inline void TellTheOrderOnPage(SLevel& level, const SLevelPage& page)
{
    level.orderWords = page.words;
    level.orderWhere = std::string("page data/tutorials/") + page.picture + ".xml";
}

// The later islands' levels, in playing order.
std::vector<SLevel> WindyReefLevels();
std::vector<SLevel> LanternKeyLevels();
std::vector<SLevel> CloudAtollLevels();

}  // namespace levelkit
}  // namespace datagen
