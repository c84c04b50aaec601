// From a drawn stroke to a body: the stroke analysis of a seeded 64-point concave closed
// stroke about 300 px across (one the analysis calls a polygon), the triangulation of its
// outline beside GLU's tessellator on the same outline (plain triangles through its edge-flag
// callback; benchmark only), the physics task's AddPolygonObject of the analysed stroke
// (triangulation, hollow decision, shapes, bridge) into a world with a ground and 50 bodies
// beside the same body made straight through b2World::CreateBody from precomputed triangles,
// the whole stroke (analysis and AddPolygonObject), and the analysis of a 5,000-point scribble
// and of a 5,000-point spiral that never crosses itself (the crossing search's worst case).
// Bodies are made and destroyed in turn; only the making is timed.
// Prints medians of repeated runs and the ratios ours / GLU and ours / raw.
// All repetitions are interleaved. Goals: the whole stroke under 50 us; our triangulation no
// slower than GLU's; AddPolygonObject within 2x of the raw CreateBody; the scribble under 5 ms;
// a missed goal is printed as "GOAL NOT MET" (the exit status stays 0). Exit status 1 when the concave
// stroke is not analysed as a polygon, its triangles do not cover its outline, or the two
// bodies differ in their shapes.

#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "goals.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cstrokeanalysis.h"
#include "pindle_full/strokebodies.h"
#include "pindle_full/triangulateoutline.h"
#include "vosk/gfx/sprite.h"
#include "vosk/physics/collision/b2broadphase.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/physics/dynamics/b2world.h"
#include "interleaved_runs.h"

namespace {

using Vec2f = vosk::math::CVector2<float>;

// Whole-pixel points without repeats.
void AddPixel(std::vector<Vec2f>& points, double x, double y)
{
    const Vec2f p(static_cast<float>(std::trunc(x)), static_cast<float>(std::trunc(y)));
    if (points.empty() || points.back() != p)
        points.push_back(p);
}

// A three-lobed blob of 64 points around (512, 384), radius 70 to 150, with seeded wobble.
pindle::CStrokeInput ConcaveStroke()
{
    std::mt19937 random(42);
    std::uniform_real_distribution<double> wobble(-6.0, 6.0);
    std::vector<Vec2f> points;
    for (int k = 0; k < 64; ++k) {
        const double a = 6.283185307179586 * k / 64;
        const double r = 110 + 40 * std::sin(3 * a + 0.4) + wobble(random);
        AddPixel(points, 512 + r * std::cos(a), 384 + r * std::sin(a));
    }
    return pindle::CStrokeInput::FromPoints(points, points);
}

// Hatching back and forth across 300 px while drifting down and back up, about 5,000 points.
pindle::CStrokeInput Scribble()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-1.5, 1.5);
    std::vector<Vec2f> points;
    double x = 360, y = 240;
    const int strokes = 100;
    for (int s = 0; s < strokes && points.size() < 5000; ++s) {
        const double targetX = s % 2 ? 360 : 660;
        const double targetY = 240 + 300 * std::sin(3.14159265 * s / strokes) + jitter(random) * 10;
        const int steps = 50;
        const double x0 = x, y0 = y;
        for (int k = 1; k <= steps; ++k) {
            x = x0 + (targetX - x0) * k / steps + jitter(random);
            y = y0 + (targetY - y0) * k / steps + jitter(random);
            AddPixel(points, x, y);
        }
    }
    points.resize(std::min<std::size_t>(points.size(), 5000));
    std::vector<Vec2f> simplified;
    for (std::size_t i = 0; i < points.size(); i += 10)
        simplified.push_back(points[i]);
    return pindle::CStrokeInput::FromPoints(points, simplified);
}

// A spiral of 5,000 points that never crosses itself: every segment is looked at for the loop
// cut, the worst case of the crossing search.
pindle::CStrokeInput Spiral()
{
    std::vector<Vec2f> points;
    for (int i = 0; points.size() < 5000; ++i) {
        const double a = 0.02 * i;
        AddPixel(points, 512 + (4 + 0.8 * a) * std::cos(a), 384 + (4 + 0.8 * a) * std::sin(a));
    }
    std::vector<Vec2f> simplified;
    for (std::size_t i = 0; i < points.size(); i += 10)
        simplified.push_back(points[i]);
    return pindle::CStrokeInput::FromPoints(points, simplified);
}

const pindle::CStrokeInput& Concave()
{
    static const pindle::CStrokeInput stroke = ConcaveStroke();
    return stroke;
}

// The polygon's outline as the body builder hands it over: the shape's points, closed.
const std::vector<Vec2f>& Outline()
{
    static const std::vector<Vec2f> outline = [] {
        pindle::CStrokeShape shape = pindle::AnalyseStroke(Concave());
        std::vector<Vec2f> points = shape.points;
        points.push_back(points.front());
        return points;
    }();
    return outline;
}

// Twice the area of a closed outline.
double TwiceArea(const std::vector<Vec2f>& v)
{
    double sum = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Vec2f& a = v[i];
        const Vec2f& b = v[(i + 1) % v.size()];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return sum;
}

// Twice the area of the triangles, each counted with its sign.
double TwiceArea(const std::vector<Vec2f>& points, const ZOLT_TriangleData& triangles)
{
    double sum = 0;
    for (int k = 0; k < triangles.count; ++k) {
        const ZOLT_TriangleHelper& t = triangles.triangles[k];
        sum += TwiceArea({points[static_cast<std::size_t>(t[0])], points[static_cast<std::size_t>(t[1])],
                          points[static_cast<std::size_t>(t[2])]});
    }
    return sum;
}

void BM_AnalyseStroke_Concave64(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(pindle::AnalyseStroke(Concave()));
}

void BM_Triangulate_Ours(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(pindle::TriangulateOutline(Outline()));
}

// GLU's tessellator, kept between runs, collecting plain triangles as index triples.
struct CGluTriangles
{
    std::vector<int> indices;
    static void Begin(GLenum) {}
    static void End() {}
    static void EdgeFlag(GLboolean) {}
    static void Vertex(void* vertex, void* self)
    {
        static_cast<CGluTriangles*>(self)->indices.push_back(*static_cast<int*>(vertex));
    }
};

void BM_Triangulate_Glu(benchmark::State& state)
{
    const std::vector<Vec2f>& outline = Outline();
    const int count = static_cast<int>(std::min<std::size_t>(outline.size(), 64));
    std::vector<GLdouble> coords;
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) {
        coords.insert(coords.end(), {outline[static_cast<std::size_t>(i)].x, outline[static_cast<std::size_t>(i)].y, 0.0});
        ids.push_back(i);
    }
    GLUtesselator* tess = gluNewTess();
    typedef void (*Callback)();
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Callback>(&CGluTriangles::Begin));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Callback>(&CGluTriangles::End));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<Callback>(&CGluTriangles::EdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&CGluTriangles::Vertex));
    gluTessNormal(tess, 0, 0, 1);
    CGluTriangles triangles;
    for (auto _ : state) {
        triangles.indices.clear();
        gluTessBeginPolygon(tess, &triangles);
        gluTessBeginContour(tess);
        for (int i = 0; i < count; ++i)
            gluTessVertex(tess, &coords[static_cast<std::size_t>(3 * i)], &ids[static_cast<std::size_t>(i)]);
        gluTessEndContour(tess);
        gluTessEndPolygon(tess);
        benchmark::DoNotOptimize(triangles.indices.data());
    }
    state.counters["triangles"] = static_cast<double>(triangles.indices.size() / 3);
    gluDeleteTess(tess);
}

// The level the bodies go into: a static 30 x 1 ground at (0, 3), 46 small boxes in rows on
// and above it, and four more at the corners of the stroke's bounds (overlapping its bounding
// box, outside its outline), so the hollow decision has bodies to look at.
struct CLevel
{
    pindle::CPhysicsTask task;
    pindle::CStrokeShape shape = pindle::AnalyseStroke(Concave());

    CLevel()
    {
        b2World* world = task.GetWorld();
        Box(world, b2Vec2(0, 3), b2Vec2(15, 0.5f), 0.0f);
        for (int k = 0; k < 46; ++k)
            Box(world, b2Vec2(-13.5f + 1.2f * static_cast<float>(k % 23), 2.0f - 1.0f * static_cast<float>(k / 23)),
                b2Vec2(0.25f, 0.25f), 1.0f);
        for (const Vec2f& corner : {shape.boundsMin, shape.boundsMax, Vec2f(shape.boundsMin.x, shape.boundsMax.y),
                                    Vec2f(shape.boundsMax.x, shape.boundsMin.y)})
            Box(world, b2Vec2(corner.x, corner.y), b2Vec2(0.25f, 0.25f), 1.0f);
    }

    static void Box(b2World* world, const b2Vec2& at, const b2Vec2& half, float density)
    {
        b2BoxDef box;
        box.extents = half;
        box.density = density;
        b2BodyDef body;
        body.position = at;
        body.AddShape(&box);
        world->CreateBody(&body);
    }

    // The body goes with its bridge; the broad phase forgets its pairs.
    void Remove(b2Body* body)
    {
        task.RemoveBody(body, true);
        task.GetWorld()->CleanBodyList();
        task.GetWorld()->m_broadPhase->Commit();
    }
};

// Made on first use, dropped at the end of main (before the engine's singletons go).
std::unique_ptr<CLevel>& LevelHolder()
{
    static std::unique_ptr<CLevel> level;
    return level;
}

CLevel& Level()
{
    if (!LevelHolder())
        LevelHolder().reset(new CLevel);
    return *LevelHolder();
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

b2Body* AddStroke(const pindle::CStrokeShape& shape)
{
    std::vector<Vec2f> outline = shape.points;
    return Level().task.AddPolygonObject(shape.position, shape.angle, outline, shape.kind,
                                         vosk::CSmartPtr<vosk::CSprite>(), false, true);
}

void BM_AddPolygonObject(benchmark::State& state)
{
    CLevel& level = Level();
    int shapes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        b2Body* body = AddStroke(level.shape);
        state.SetIterationTime(Seconds(start));
        shapes = body ? body->m_shapeCount : 0;
        level.Remove(body);
    }
    state.counters["shapes"] = shapes;
}

// The same triangles made once, as the engine's definitions with the same material.
struct CRawBody
{
    pindle::CShapeDefList shapes;
    b2BodyDef definition;

    CRawBody()
    {
        std::vector<Vec2f> outline = Level().shape.points;
        shapes = pindle::CreatePolygonShapes(outline, 0.3f, 1.0f);
        definition.position.Set(Level().shape.position.x, Level().shape.position.y);
        for (b2ShapeDef* shape : shapes)
            definition.AddShape(shape);
    }
};

void BM_CreateBody_Raw(benchmark::State& state)
{
    CLevel& level = Level();
    static const CRawBody raw;
    int shapes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        b2Body* body = level.task.GetWorld()->CreateBody(&raw.definition);
        state.SetIterationTime(Seconds(start));
        shapes = body ? body->m_shapeCount : 0;
        level.Remove(body);
    }
    state.counters["shapes"] = shapes;
}

void BM_WholeStroke(benchmark::State& state)
{
    CLevel& level = Level();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        b2Body* body = AddStroke(pindle::AnalyseStroke(Concave()));
        state.SetIterationTime(Seconds(start));
        level.Remove(body);
    }
}

void BM_AnalyseStroke_Scribble5000(benchmark::State& state)
{
    static const pindle::CStrokeInput scribble = Scribble();
    for (auto _ : state)
        benchmark::DoNotOptimize(pindle::AnalyseStroke(scribble));
    state.counters["points"] = static_cast<double>(scribble.PathPoints.size());
}

void BM_AnalyseStroke_Spiral5000(benchmark::State& state)
{
    static const pindle::CStrokeInput spiral = Spiral();
    for (auto _ : state)
        benchmark::DoNotOptimize(pindle::AnalyseStroke(spiral));
    state.counters["points"] = static_cast<double>(spiral.PathPoints.size());
}

BENCHMARK(BM_AnalyseStroke_Concave64)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Triangulate_Ours)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Triangulate_Glu)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_AddPolygonObject)->UseManualTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_CreateBody_Raw)->UseManualTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_WholeStroke)->UseManualTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_AnalyseStroke_Scribble5000)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_AnalyseStroke_Spiral5000)->Repetitions(9)->ReportAggregatesOnly(true);

// Keeps the median CPU time of every benchmark for the summary.
}  // namespace

int main(int argc, char** argv)
{
    // The two sides' repetitions interleaved: the machine's other load weighs on both alike.
    bench::CInterleavedArguments arguments(argc, argv);
    if (!bench::Initialize(arguments))
        return 1;

    // The work must be what it claims: a polygon whose triangles cover its outline.
    const pindle::CStrokeShape shape = pindle::AnalyseStroke(Concave());
    const ZOLT_TriangleData triangles = pindle::TriangulateOutline(Outline());
    std::printf("Concave stroke: %zu points, kind %d (2 = polygon), outline of %zu points, %d triangles\n",
                Concave().PathPoints.size(), shape.kind, Outline().size(), triangles.count);
    const std::vector<Vec2f> first64(Outline().begin(), Outline().begin() + std::min<std::size_t>(Outline().size(), 64));
    const double covered = TwiceArea(Outline(), triangles);
    const double outline = std::fabs(TwiceArea(first64));
    if (shape.kind != pindle::STROKE_POLYGON || triangles.count == 0 || std::fabs(covered - outline) > 1e-4 * outline) {
        std::printf("FAILED: the concave stroke must be a polygon whose triangles cover its outline "
                    "(twice the areas: triangles %.4f, outline %.4f)\n",
                    covered, outline);
        return 1;
    }

    // Both ways make the same solid body.
    b2Body* added = AddStroke(shape);
    const CRawBody raw;
    b2Body* made = Level().task.GetWorld()->CreateBody(&raw.definition);
    const bool same = added && made && added->m_shapeCount == triangles.count &&
                      made->m_shapeCount == added->m_shapeCount && made->GetMass() == added->GetMass();
    std::printf("AddPolygonObject: %d shapes, mass %.4f; raw CreateBody: %d shapes, mass %.4f\n",
                added ? added->m_shapeCount : 0, added ? added->GetMass() : 0.0f, made ? made->m_shapeCount : 0,
                made ? made->GetMass() : 0.0f);
    Level().Remove(added);
    Level().Remove(made);
    if (!same) {
        std::printf("FAILED: both ways must make the stroke's solid body of its triangles\n");
        LevelHolder().reset();
        return 1;
    }

    bench::CAggregateMedianReporter reporter;  // medians in nanoseconds
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double analyse = reporter.Median("BM_AnalyseStroke_Concave64");
    const double ours = reporter.Median("BM_Triangulate_Ours");
    const double glu = reporter.Median("BM_Triangulate_Glu");
    const double add = reporter.Median("BM_AddPolygonObject");
    const double rawBody = reporter.Median("BM_CreateBody_Raw");
    const double whole = reporter.Median("BM_WholeStroke");
    const double scribble = reporter.Median("BM_AnalyseStroke_Scribble5000");
    const double spiral = reporter.Median("BM_AnalyseStroke_Spiral5000");
    std::printf("\nMedians:\n");
    if (analyse > 0)
        std::printf("  concave stroke analysis      %8.2f us\n", analyse / 1e3);
    if (ours > 0 && glu > 0)
        std::printf("  triangulation ours / GLU     %8.2f us / %.2f us\n", ours / 1e3, glu / 1e3);
    if (add > 0 && rawBody > 0)
        std::printf("  AddPolygonObject / raw body  %8.2f us / %.2f us\n", add / 1e3, rawBody / 1e3);
    if (spiral > 0)
        std::printf("  5,000-point spiral           %8.3f ms (no crossing anywhere)\n", spiral / 1e6);
    std::printf("Goals:\n");
    bench::PrintRatioGoal("triangulation ours / GLU", ours, glu, bench::EGoal::kAtMost, 1);
    bench::PrintRatioGoal("AddPolygonObject / raw CreateBody", add, rawBody, bench::EGoal::kAtMost, 2);
    bench::PrintGoal("whole stroke (analysis and AddPolygonObject)", whole > 0 ? whole / 1e3 : bench::kNotMeasured,
                     bench::EGoal::kUnder, 50, " us");
    bench::PrintGoal("5,000-point scribble", scribble > 0 ? scribble / 1e6 : bench::kNotMeasured,
                     bench::EGoal::kUnder, 5, " ms");
    LevelHolder().reset();
    benchmark::Shutdown();
    return 0;
}
