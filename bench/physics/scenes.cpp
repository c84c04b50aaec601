// The benchmark's scenes: the kinds of things a level holds, and what players draw into them.

#include <cmath>
#include <cstdint>
#include <string>

#include "physics/scenes.h"

namespace bench {
namespace {

const float k_pi = 3.14159265f;

// A small generator of our own, so every build places the same bodies.
class CRandom
{
public:
    explicit CRandom(uint32_t seed) : m_state(seed) {}
    float Uniform(float low, float high)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(m_state >> 8) / 16777216.0f;
    }

private:
    uint32_t m_state;
};

BodyPlan StaticBox(float x, float y, float hx, float hy)
{
    BodyPlan b;
    b.isStatic = true;
    b.position = {x, y};
    b.halfWidth = hx;
    b.halfHeight = hy;
    return b;
}

BodyPlan Box(float x, float y, float hx, float hy, float angle = 0.0f)
{
    BodyPlan b;
    b.position = {x, y};
    b.halfWidth = hx;
    b.halfHeight = hy;
    b.angle = angle;
    return b;
}

BodyPlan Circle(float x, float y, float r)
{
    BodyPlan b;
    b.kind = BodyPlan::Circle;
    b.position = {x, y};
    b.radius = r;
    return b;
}

// An open container: floor with its top at y = 0 between -halfWidth and halfWidth, walls of the
// given height (y points down, so the walls reach up to y = -height).
void AddContainer(ScenePlan* s, float halfWidth, float height)
{
    s->bodies.push_back(StaticBox(0.0f, 1.0f, halfWidth + 2.0f, 1.0f));
    s->bodies.push_back(StaticBox(-halfWidth - 1.0f, -0.5f * height, 1.0f, 0.5f * height));
    s->bodies.push_back(StaticBox(halfWidth + 1.0f, -0.5f * height, 1.0f, 0.5f * height));
    s->keepMin = {-halfWidth, -1e9f};
    s->keepMax = {halfWidth, 0.0f};
}

// A convex polygon of n corners on an ellipse (so no corner is reflex or flat), with its
// centroid moved to the origin.
std::vector<Point> RandomPolygon(CRandom* random, int n, float radius)
{
    const float stretch = random->Uniform(0.6f, 1.0f);
    const float turn = random->Uniform(0.0f, 2.0f * k_pi);
    std::vector<Point> v;
    for (int i = 0; i < n; ++i)
    {
        float a = 2.0f * k_pi * (i + random->Uniform(-0.25f, 0.25f)) / n;
        float x = radius * std::cos(a), y = stretch * radius * std::sin(a);
        v.push_back({x * std::cos(turn) - y * std::sin(turn), x * std::sin(turn) + y * std::cos(turn)});
    }
    float area = 0.0f, cx = 0.0f, cy = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const Point& p = v[static_cast<size_t>(i)];
        const Point& q = v[static_cast<size_t>((i + 1) % n)];
        float d = p.x * q.y - p.y * q.x;
        area += 0.5f * d;
        cx += d * (p.x + q.x) / 6.0f;
        cy += d * (p.y + q.y) / 6.0f;
    }
    cx /= area;
    cy /= area;
    for (Point& p : v)
    {
        p.x -= cx;
        p.y -= cy;
    }
    return v;
}

ScenePlan Pyramid()
{
    ScenePlan s;
    s.name = "pyramid";
    s.warmup = 60;
    s.steps = 600;
    s.check = Check::Standing;
    s.bodies.push_back(StaticBox(0.0f, 1.0f, 40.0f, 1.0f));
    const int rows = 20;
    for (int row = 0; row < rows; ++row)
    {
        int count = rows - row;
        for (int i = 0; i < count; ++i)
            s.bodies.push_back(Box((i - 0.5f * (count - 1)) * 1.0f, -0.5f - 1.0f * row, 0.5f, 0.5f));
    }
    s.probe = static_cast<int>(s.bodies.size()) - 1;
    s.keepMax = {1e9f, 0.0f};
    return s;
}

ScenePlan Circles()
{
    ScenePlan s;
    s.name = "circles";
    s.steps = 600;
    AddContainer(&s, 15.0f, 40.0f);
    for (int i = 0; i < 300; ++i)
    {
        int col = i % 20, row = i / 20;
        s.bodies.push_back(Circle(-13.3f + 1.4f * col + 0.1f * (row % 2), -3.0f - 1.4f * row, 0.5f));
    }
    return s;
}

// Links of 0.25 x 1 hang straight down from the ground at the origin; none collides with
// another. The comparison engine's pins need a slower error correction to keep a long chain
// together at this time step (with its default the chain explodes; with this one its largest
// pin gap is about ours).
ScenePlan Chain(const char* name, int links)
{
    ScenePlan s;
    s.name = name;
    s.steps = 1000;
    s.check = Check::Pins;
    for (int i = 0; i < links; ++i)
    {
        BodyPlan link = Box(0.0f, 0.5f + i, 0.125f, 0.5f);
        link.group = 1;
        s.bodies.push_back(link);
        s.pins.push_back({i - 1, i, {0.0f, static_cast<float>(i)}});
    }
    s.referencePinErrorBias = 0.6;
    return s;
}

// A row of thin boxes on the ground, knocked over one after the other by a ball rolling in.
ScenePlan Dominoes()
{
    ScenePlan s;
    s.name = "dominoes";
    s.steps = 1500;
    s.check = Check::Toppled;
    s.bodies.push_back(StaticBox(0.0f, 1.0f, 100.0f, 1.0f));
    for (int i = 0; i < 100; ++i)
        s.bodies.push_back(Box(-45.0f + 0.9f * i, -1.0f, 0.1f, 1.0f));
    // Thrown at the first box's upper half.
    BodyPlan ball = Circle(-47.0f, -1.7f, 0.4f);
    ball.density = 4.0f;
    ball.velocity = {8.0f, 0.0f};
    s.bodies.push_back(ball);
    s.keepMin = {-55.0f, -5.0f};
    s.keepMax = {55.0f, 0.0f};
    return s;
}

// Circles and boxes poured into an open container, a few at a time.
ScenePlan Pour()
{
    ScenePlan s;
    s.name = "pour";
    s.steps = 900;
    AddContainer(&s, 8.0f, 26.0f);
    // Ten steps apart a batch has fallen clear of the next.
    CRandom random(7);
    for (int i = 0; i < 400; ++i)
    {
        const int batch = i / 8, place = i % 8;
        const float x = -5.6f + 1.6f * place + random.Uniform(-0.2f, 0.2f);
        const float y = -30.0f + random.Uniform(-0.2f, 0.2f);
        BodyPlan b = (i + batch) % 2 ? Circle(x, y, random.Uniform(0.3f, 0.45f))
                                     : Box(x, y, random.Uniform(0.25f, 0.4f), random.Uniform(0.25f, 0.4f),
                                           random.Uniform(0.0f, k_pi));
        b.velocity = {0.0f, 6.0f};
        b.spawnStep = 10 * batch;
        s.bodies.push_back(b);
    }
    return s;
}

// Short chains hanging side by side from pins 1.5 apart, all swung the same way but not
// equally hard, so that they soon swing out of step and knock into each other; each chain is
// one group.
ScenePlan Chains()
{
    ScenePlan s;
    s.name = "chains";
    s.steps = 800;
    s.check = Check::Pins;
    for (int c = 0; c < 20; ++c)
    {
        const float x = -14.25f + 1.5f * c;
        const float swing = c % 2 ? 0.6f : 0.25f;  // angular velocity about the top pin
        int previous = -1;
        for (int i = 0; i < 10; ++i)
        {
            BodyPlan link = Box(x, 0.5f + i, 0.1f, 0.5f);
            link.group = c + 1;
            link.velocity = {-swing * (0.5f + i), 0.0f};
            link.angularVelocity = swing;
            s.bodies.push_back(link);
            const int index = static_cast<int>(s.bodies.size()) - 1;
            s.pins.push_back({previous, index, {x, static_cast<float>(i)}});
            previous = index;
        }
    }
    return s;
}

// Joints among contacts: short chains hanging from pins under the top of an open container,
// with circles and boxes resting on its floor below them and more falling through them from
// above; each chain is one group, and links knock into the other chains and the bodies. With
// ties, each link hangs from the one above by a tie 0.1 long, end to end, instead of a pin.
ScenePlan HangingChains(bool ties)
{
    ScenePlan s;
    s.name = ties ? "ties" : "hanging";
    s.steps = 800;
    s.check = Check::Pins;
    AddContainer(&s, 8.0f, 20.0f);
    CRandom random(5);
    for (int c = 0; c < 24; ++c)
    {
        const float x = -7.2f + 0.625f * c;
        int previous = -1;
        for (int i = 0; i < 6; ++i)
        {
            const float top = -14.0f + 0.7f * i;
            BodyPlan link = Box(x, top + 0.35f, 0.08f, 0.35f);
            link.group = c + 1;
            s.bodies.push_back(link);
            const int index = static_cast<int>(s.bodies.size()) - 1;
            if (ties)
                s.pins.push_back({previous, index, {x, top - 0.05f}, true, {x, top + 0.05f}});
            else
                s.pins.push_back({previous, index, {x, top}});
            previous = index;
        }
    }
    for (int i = 0; i < 200; ++i)
    {
        // 120 on the floor, 80 above the chains.
        const bool above = i >= 120;
        const int j = above ? i - 120 : i;
        const float x = -7.2f + 0.9f * (j % 17) + random.Uniform(-0.05f, 0.05f);
        const float y = above ? -16.0f - 0.9f * (j / 17) : -0.45f - 0.9f * (j / 17);
        BodyPlan b = i % 2 ? Circle(x, y, random.Uniform(0.3f, 0.4f))
                           : Box(x, y, random.Uniform(0.25f, 0.4f), random.Uniform(0.25f, 0.4f));
        s.bodies.push_back(b);
    }
    return s;
}

// Boxes stacked with small offsets on the ground: it has to stand.
ScenePlan Tower()
{
    ScenePlan s;
    s.name = "tower";
    s.steps = 900;
    s.check = Check::Standing;
    s.bodies.push_back(StaticBox(0.0f, 1.0f, 20.0f, 1.0f));
    CRandom random(3);
    for (int i = 0; i < 20; ++i)
        s.bodies.push_back(Box(random.Uniform(-0.1f, 0.1f), -0.5f - 1.0f * i, 1.5f, 0.5f));
    s.probe = static_cast<int>(s.bodies.size()) - 1;
    s.keepMax = {1e9f, 0.0f};
    return s;
}

// A heap: boxes and circles of mixed sizes let go at once from a loose grid above the floor of
// an open container twice as wide as the heap is high, falling onto each other and settling.
ScenePlan Heap(int count)
{
    ScenePlan s;
    s.name = "heap" + std::to_string(count);
    s.steps = 600;
    const int columns = static_cast<int>(std::lround(2.0 * std::sqrt(static_cast<double>(count))));
    AddContainer(&s, 0.5f * columns + 0.5f, 0.5f * count / columns + 6.0f);
    CRandom random(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const int column = i % columns, row = i / columns;
        const float x = -0.5f * (columns - 1) + column + random.Uniform(-0.1f, 0.1f);
        const float y = -1.0f - 1.1f * row + random.Uniform(-0.1f, 0.1f);
        BodyPlan b = (i + row) % 3 == 0 ? Circle(x, y, random.Uniform(0.25f, 0.45f))
                                        : Box(x, y, random.Uniform(0.2f, 0.35f), random.Uniform(0.2f, 0.35f),
                                              random.Uniform(0.0f, k_pi));
        s.bodies.push_back(b);
    }
    return s;
}

// Random convex polygons of 3 to 8 corners dropped into a box.
ScenePlan Polygons()
{
    ScenePlan s;
    s.name = "polygons";
    s.steps = 900;
    AddContainer(&s, 6.0f, 20.0f);
    CRandom random(11);
    for (int i = 0; i < 50; ++i)
    {
        BodyPlan b;
        b.kind = BodyPlan::Polygon;
        const int corners = 3 + i % 6;
        b.vertices = RandomPolygon(&random, corners, random.Uniform(0.5f, 1.0f));
        b.position = {-4.6f + 2.3f * (i % 5) + random.Uniform(-0.1f, 0.1f), -3.0f - 2.2f * (i / 5)};
        b.angle = random.Uniform(0.0f, 2.0f * k_pi);
        s.bodies.push_back(b);
    }
    return s;
}

}  // namespace

std::vector<ScenePlan> MakeScenes()
{
    return {Pyramid(),  Circles(),           Chain("chain", 50), Chain("longchain", 100), Dominoes(), Pour(),   Heap(100),
            Heap(400),  Chains(),            HangingChains(false),      HangingChains(true),   Tower(), Polygons()};
}

}  // namespace bench
