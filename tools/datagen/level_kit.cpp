// The level-building kit: geometry, pieces, ropes, decorations, hints and courses.
#include "level_kit.h"

#include <cmath>

#include "xml.h"

namespace datagen {
namespace levelkit {

// The centroid of a polygon (shoelace).
SPoint Centroid(const std::vector<SPoint>& p)
{
    double a = 0, cx = 0, cy = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const SPoint& u = p[i];
        const SPoint& v = p[(i + 1) % p.size()];
        const double cross = double(u.x) * v.y - double(v.x) * u.y;
        a += cross;
        cx += (u.x + v.x) * cross;
        cy += (u.y + v.y) * cross;
    }
    a *= 0.5;
    return {float(cx / (6 * a)), float(cy / (6 * a))};
}

double SignedArea(const std::vector<SPoint>& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i)
        a += double(p[i].x) * p[(i + 1) % p.size()].y - double(p[(i + 1) % p.size()].x) * p[i].y;
    return a * 0.5;
}

// A static piece of scenery from its corners in world units (any winding), centred on its
// centroid with the winding the world expects.
SBody Piece(const std::string& id, std::vector<SPoint> corners, const SRgb& colour)
{
    if (SignedArea(corners) < 0)
        corners.assign(corners.rbegin(), corners.rend());
    const SPoint c = Centroid(corners);
    const SPoint centre{std::round(c.x * 1024.0f) / 1024.0f, std::round(c.y * 1024.0f) / 1024.0f};
    SBody body;
    body.id = id;
    body.centre = centre;
    for (const SPoint& p : corners)
        body.vertices.push_back({p.x - centre.x, p.y - centre.y});
    body.colour = colour;
    return body;
}

SBody Block(const std::string& id, float x0, float y0, float x1, float y1, const SRgb& colour)
{
    return Piece(id, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, colour);
}

// A dynamic board (density 1) of the size, its centre at the point.
SBody Board(const std::string& id, float x, float y, float w, float h, const SRgb& colour)
{
    SBody body = Block(id, x - w / 2, y - h / 2, x + w / 2, y + h / 2, colour);
    body.density = 1;
    body.friction = 0.3f;
    body.restitution = 0.15f;
    return body;
}

SBody Ball(float x, float y)
{
    SBody ball;
    ball.id = "da_ball";
    ball.centre = {x, y};
    ball.radius = 0.75f;
    ball.density = 1;
    ball.friction = 0.3f;
    ball.restitution = 0;  // the game's ball restitution is applied on loading
    ball.ball = true;
    return ball;
}

// Walls at both sides of the screen.
void AddWalls(SLevel& level)
{
    level.bodies.push_back(Block("wall", -16, -17, -15, 5.5f, kStone));
    level.bodies.push_back(Block("wall", 15, -17, 16, 5.5f, kStone));
}

// Two shelves of the top `top` down to `bottom`, either side of a gap from -half to half,
// each with a ledge 0.5 lower and 2 wide at the gap on which a plank lies flush.
void AddNotchedGap(SLevel& level, float top, float bottom, float half)
{
    level.bodies.push_back(Block("shelf", -15, top, -half - 2, bottom, kEarth));
    level.bodies.push_back(Block("ledge", -half - 2, top + kGapDrop, -half, bottom, kStone));
    level.bodies.push_back(Block("shelf", half, top + kGapDrop, 15, bottom, kEarth));
}

// A point on the slope from a to b at x, lifted along the slope's upward normal.
SPoint OnSlope(SPoint a, SPoint b, float x, float lift)
{
    const float t = (x - a.x) / (b.x - a.x);
    const SPoint p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    float nx = b.y - a.y, ny = -(b.x - a.x);
    if (ny > 0) {
        nx = -nx;
        ny = -ny;
    }
    const float length = std::sqrt(nx * nx + ny * ny);
    return {p.x + lift * nx / length, p.y + lift * ny / length};
}

// A rope from a to b of `segments` links of length 1 hanging in a parabola.
SRope HangingRope(const std::string& id, SPoint a, SPoint b, int segments)
{
    auto chain = [&](float sag) {
        // Walk the parabola in fine steps, cutting a joint at every unit of chord.
        std::vector<SPoint> joints{a};
        SPoint last = a;
        const int fine = 20000;
        for (int i = 1; i <= fine; ++i) {
            const float t = float(i) / fine;
            const SPoint p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t + 4 * sag * t * (1 - t)};
            const float d = std::hypot(p.x - last.x, p.y - last.y);
            if (d >= 1.0f) {
                const float back = (d - 1.0f) / d;
                const SPoint cut{p.x - (p.x - last.x) * back, p.y - (p.y - last.y) * back};
                joints.push_back(cut);
                last = cut;
            }
        }
        return joints;
    };
    // The deepest sag at which all but the last link are whole: the last one, from the last
    // cut to b, is then a unit long too, to a hair.
    float low = 0, high = 10;
    for (int i = 0; i < 40; ++i) {
        const float mid = (low + high) / 2;
        if (int(chain(mid).size()) > segments)
            high = mid;
        else
            low = mid;
    }
    SRope rope;
    rope.id = id;
    rope.joints = chain(low);
    rope.joints.resize(size_t(segments));
    rope.joints.push_back(b);
    return rope;
}

SStroke Cloud(float x, float y, float w)
{
    std::vector<SPoint> points;
    for (int i = 0; i < 16; ++i) {
        const float a = float(i) / 16 * 6.2831853f;
        const float bump = 1.0f + 0.18f * std::sin(a * 5);
        points.push_back({x + 0.5f * w * bump * std::cos(a), y + 0.22f * w * bump * std::sin(a)});
    }
    return {points, true, kCloud};
}

SStroke Hill(float x0, float x1, float base, float height)
{
    std::vector<SPoint> points;
    for (int i = 0; i <= 12; ++i) {
        const float t = float(i) / 12;
        points.push_back({x0 + (x1 - x0) * t, base - height * std::sin(t * 3.14159265f)});
    }
    return {points, false, kHill};
}

SStroke Sun(float x, float y, float r)
{
    std::vector<SPoint> points;
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) / 12 * 6.2831853f;
        points.push_back({x + r * std::cos(a), y + r * std::sin(a)});
    }
    return {points, true, kSun};
}

// An arrow from a to b with a head at b.
std::vector<SStroke> Arrow(SPoint a, SPoint b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    const float ux = dx / l, uy = dy / l;
    const SPoint left{b.x - 0.8f * ux - 0.5f * uy, b.y - 0.8f * uy + 0.5f * ux};
    const SPoint right{b.x - 0.8f * ux + 0.5f * uy, b.y - 0.8f * uy - 0.5f * ux};
    return {{{a, b}, false, kHint}, {{left, b, right}, false, kHint}};
}

SStroke Outline(float x0, float y0, float x1, float y1) { return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, kHint}; }

// The hint: hidden strokes the start-up script shows after the delay.
void AddHint(SLevel& level, const std::vector<SStroke>& strokes, int delayMs)
{
    SBackgroundElement hint;
    hint.id = "hint";
    hint.type = "hidden";
    hint.strokes = strokes;
    level.elements.push_back(hint);
    // A level keeps one script per event: a start-up script already there (a tutorial) runs
    // first, then the hint's timer is set.
    AddEventLine(level, "event_startup", "SetTimeout(\"Game::BackgroundShowElement(hint)\", " + Num(delayMs) + ")");
}

void AddEventLine(SLevel& level, const std::string& event, const std::string& line)
{
    for (auto& [name, script] : level.events)
        if (name == event) {
            script += "; " + line;
            return;
        }
    level.events.push_back({event, line});
}

void PrependEventLine(SLevel& level, const std::string& event, const std::string& line)
{
    for (auto& [name, script] : level.events)
        if (name == event) {
            script = line + ";" + script;
            return;
        }
    level.events.push_back({event, line});
}

void HoldBall(SLevel& level)
{
    for (SBody& body : level.bodies)
        if (body.ball) {
            body.centre = {std::round(body.centre.x * 8) / 8, std::floor(body.centre.y * 8) / 8};
            level.wallPins.push_back({body.centre, 2});
            return;
        }
}

void HoldBallUntilDrawn(SLevel& level)
{
    HoldBall(level);
    AddEventLine(level, "event_drawanobject", kLetGoOfTheBall);
}

void HoldBallForTwoShapes(SLevel& level, SPoint slopeA, SPoint slopeB, const std::string& first, const std::string& second)
{
    HoldBall(level);
    const SPoint ball = level.bodies.back().centre;
    const float x0 = ball.x + 0.8f, x1 = x0 + 0.3f;
    // The gate reaches a little into the slope, so that no crack lies under it.
    SBody gate = Block("ball_gate", x0, -17, x1, OnSlope(slopeA, slopeB, x1, 0).y + 0.05f, kWood);
    level.bodies.insert(level.bodies.end() - 1, gate);
    for (SBody& body : level.bodies) {
        if (body.id == first)
            body.onTouch = kLetGoOfTheBall;
        else if (body.id == second)
            body.onTouch = "Game::PhysicsSetCollisionBetween(ball_gate, da_ball, 0)";
    }
}

// A small circle in the hint: where to draw a pin.
SStroke PinMark(SPoint at, float r)
{
    std::vector<SPoint> points;
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) / 12 * 6.2831853f;
        points.push_back({at.x + r * std::cos(a), at.y + r * std::sin(a)});
    }
    return {points, true, kHint};
}

// A level with its head, the background strokes and the walls at both sides.
SLevel NewLevel(const SLevelHead& head, const std::vector<SStroke>& background)
{
    SLevel level;
    level.file = head.file;
    level.uid = "pindle-level-" + std::string(head.number < 10 ? "0" : "") + Num(head.number);
    level.name = head.name;
    level.description = head.description;
    if (head.tutorial) {
        const std::string file = *head.tutorial ? "\"data/tutorials/" + std::string(head.tutorial) + ".xml\"" : "";
        level.events = {{"event_startup", "Game::TutorialStart(" + file + ")"}};
    }
    level.background = background;
    AddWalls(level);
    return level;
}

// The ball on the slope from a to b, at x.
void AddBallOnSlope(SLevel& level, SPoint a, SPoint b, float x)
{
    const SPoint ball = OnSlope(a, b, x, 0.8f);
    level.bodies.push_back(Ball(ball.x, ball.y));
}

float AddCourse(SLevel& level, float top, float startX, float height, const std::vector<SFeature>& features)
{
    level.bodies.push_back(Piece("ramp", {{-15, top}, {startX, height}, {startX, 6.5f}, {-15, 6.5f}}, kGrass));
    float x = startX, h = height;
    int rope = 0;
    for (const SFeature& f : features) {
        if (f.kind == 'p') {
            level.bodies.push_back(Block("floor", x, h, f.x0, 6.5f, kEarth));
            level.bodies.push_back(Block("pit", f.x0, h + f.depth, f.x1, 6.5f, kStone));
            x = f.x1;
            h += 0.5f;
        } else if (f.kind == 's') {
            level.bodies.push_back(Block("floor", x, h, f.x0, 6.5f, kEarth));
            x = f.x0;
            h -= f.depth;
        } else {
            level.bodies.push_back(Block("shelf", x, h, f.x0 - 2, 6.5f, kEarth));
            level.bodies.push_back(Block("ledge", f.x0 - 2, h + kGapDrop, f.x0, 6.5f, kStone));
            level.bodies.push_back(Block("pit", f.x0, 5, f.x1, 6.5f, kStone));
            if (f.kind == 'r') {
                const SPoint a{f.x0, h + 2}, b{f.x1, h + 2};
                level.ropes.push_back(HangingRope("da_rope_" + Num(++rope), a, b, int(std::lround(f.x1 - f.x0)) + 2));
                level.wallPins.push_back({a, 4});
                level.wallPins.push_back({b, 5});
            }
            x = f.x1;
            h += kGapDrop;
        }
    }
    level.bodies.push_back(Block("floor", x, h, 15, 6.5f, kEarth));
    AddBallOnSlope(level, {-15, top}, {startX, height});
    return h;
}


// The outlines of what to draw, where to draw it: a box over each pit with an arrow into it
// (it drops in and fills the pit), a plank over each gap, from 1.2 units onto its 2-unit ledge
// to 1.5 units onto the far floor (drawn half a unit off it still lies on both), and a wedge
// against each step, for a course whose floor starts at the height.
std::vector<SStroke> CourseHint(float height, const std::vector<SFeature>& features)
{
    std::vector<SStroke> strokes;
    float h = height;
    for (const SFeature& f : features) {
        if (f.kind == 'p') {
            strokes.push_back(Outline(f.x0 + 0.4f, h - 2.8f, f.x1 - 0.4f, h - 2.8f + f.depth));
            const float mid = (f.x0 + f.x1) / 2;
            for (const SStroke& arrow : Arrow({mid, h - 2.6f + f.depth}, {mid, h + f.depth - 0.3f}))
                strokes.push_back(arrow);
            h += 0.5f;
        } else if (f.kind == 's') {
            const float w = 2.2f * f.depth;
            strokes.push_back({{{f.x0 - 0.1f - w, h - 0.15f}, {f.x0 - 0.1f, h - f.depth - 0.2f}, {f.x0 - 0.1f, h - 0.15f}}, true, kHint});
            h -= f.depth;
        } else {
            strokes.push_back(Outline(f.x0 - 1.2f, h + kGapDrop - 0.86f, f.x1 + 1.5f, h + kGapDrop - 0.38f));
            h += kGapDrop;
        }
    }
    return strokes;
}

namespace {

// Around the corners and back towards the first, stopping an eighth of a unit short of it.
std::vector<SPoint> PolygonWay(std::vector<SPoint> corners)
{
    const SPoint first = corners.front(), last = corners.back();
    const float length = std::hypot(first.x - last.x, first.y - last.y);
    const float t = (length - 0.125f) / length;
    corners.push_back({last.x + (first.x - last.x) * t, last.y + (first.y - last.y) * t});
    return corners;
}

SAction Stroke(int step, std::vector<SPoint> way)
{
    SAction action;
    action.step = step;
    action.way = std::move(way);
    return action;
}

}  // namespace

SAction DrawBox(int step, float x0, float y0, float x1, float y1)
{
    return DrawPolygon(step, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

std::vector<SPoint> PlankCorners(SPoint a, SPoint b, float thickness)
{
    const float dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    const float nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
    return {{a.x - nx, a.y - ny}, {b.x - nx, b.y - ny}, {b.x + nx, b.y + ny}, {a.x + nx, a.y + ny}};
}

SAction DrawPlank(int step, SPoint a, SPoint b, float thickness) { return DrawPolygon(step, PlankCorners(a, b, thickness)); }

SAction DrawCircle(int step, SPoint centre, float r)
{
    std::vector<SPoint> way;
    for (int i = 0; i <= 48; ++i) {
        const float a = float(i) / 48 * 6.1f;
        way.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return Stroke(step, way);
}

SAction DrawPolygon(int step, const std::vector<SPoint>& corners) { return Stroke(step, PolygonWay(corners)); }

SAction DrawWedge(int step, float x0, float x1, float floor, float height)
{
    return DrawPolygon(step, {{x0, floor}, {x1, floor - height}, {x1, floor}});
}

SAction DrawPin(int step, SPoint at, float r) { return DrawCircle(step, at, r); }

SAction DrawRope(int step, const std::vector<SPoint>& way) { return Stroke(step, way); }

SAction Click(int step, SPoint at)
{
    SAction action;
    action.step = step;
    action.click = at;
    return action;
}

int PersonStep(int i) { return int(std::lround((5000.0 + 1000.0 + 1500.0 * i) / 17.0)); }

std::vector<SAction> HintSolution(const SLevel& level)
{
    std::vector<SAction> actions;
    for (const SBackgroundElement& element : level.elements)
        if (element.id == "hint")
            for (const SStroke& stroke : element.strokes)
                if (stroke.closed && stroke.points.size() >= 3)
                    actions.push_back(DrawPolygon(0, stroke.points));
    return actions;
}

SLevel Course(const SCourseLevel& c, int number)
{
    const float a = float(number % 7), b = float(number % 5);
    SLevel level = NewLevel({c.file, number, c.name, c.description, nullptr},
                            {Cloud(-9 + a, -14 + b * 0.4f, 4 + b * 0.5f), Cloud(5 + b, -16 + a * 0.3f, 5),
                             Hill(-2 + a, 12 + a * 0.3f, c.height, 2)});
    AddCourse(level, c.top, c.startX, c.height, c.features);
    if (c.rocket) {
        const SPoint ball = level.bodies.back().centre;
        level.wallPins.push_back({ball, 2});
        // The force object reaches from its position along its direction; the pin in the ball
        // must lie inside it for the engine to drive the ball.
        level.forces.push_back({{ball.x - 0.8f * c.push, ball.y}, {c.push, 0}});
    }
    level.stars = c.stars;
    AddHint(level, CourseHint(c.height, c.features), c.hintMs);
    return level;
}

SLevel ShippedCourse(int number, const SCourseLevel& c)
{
    SLevel level = Course(c, number);
    level.file += ".xml";
    return level;
}

}  // namespace levelkit
}  // namespace datagen
