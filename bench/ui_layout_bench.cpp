// Widget layout: a 200-widget screen (a root, 10 windows of 19 children each) laid out by
// layout expressions such as "parent.x + parent.w / 2 - this.w / 2", resized every frame so
// that every expression is evaluated again; beside it the same tree placed by hand-written
// C++ (the same double operations) through the same move and resize calls. The expression
// tree runs twice: with compiled programs (the default) and on the literal path (text
// replacement and the calculator).
// Prints medians of repeated runs and the ratios to the hand-written tree.
// The repetitions of all three are interleaved. Goal: the compiled layout at most 3 times the
// hand-written tree ("GOAL NOT MET" when missed, the exit status stays 0).
// Exit status 1 when the trees' rectangles differ after any frame of a check run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "goals.h"
#include "vosk/ui/layoutexpression.h"
#include "vosk/ui/widget.h"
#include "interleaved_runs.h"

namespace {

using vosk::CRect;
using vosk::ui::CWidget;

const int kWindows = 10;
const int kChildren = 19;

struct CLayoutTexts
{
    std::string x, y, w, h;
};

std::string N(int n)
{
    return std::to_string(n);
}

// Window i: a 5 x 2 grid over the root.
CLayoutTexts WindowTexts(int i)
{
    return {"parent.x + parent.w * " + N(i % 5) + " / 5 + 4", "parent.y + parent.h * " + N(i / 5) + " / 2 + 4",
            "parent.w / 5 - 8", "parent.h / 2 - 8"};
}

CRect<int> PlaceWindow(int i, const CRect<int>& p)
{
    return CRect<int>(static_cast<int>(p.x + p.w * double(i % 5) / 5.0 + 4.0),
                      static_cast<int>(p.y + p.h * double(i / 5) / 2.0 + 4.0), static_cast<int>(p.w / 5.0 - 8.0),
                      static_cast<int>(p.h / 2.0 - 8.0));
}

// Child k of a window: six kinds of placement.
CLayoutTexts ChildTexts(int k)
{
    switch (k % 6) {
    case 0:
        return {"parent.x + 4", "parent.y + 4 + " + N(k) + " * 12", "parent.w - 8", "10"};
    case 1:
        return {"parent.x + parent.w / 2 - this.w / 2", "parent.y + 4 + " + N(k) + " * 12", "parent.w / 3", "10"};
    case 2:
        return {"parent.x + parent.w - this.w - 4", "parent.y + parent.h - this.h - " + N(k), "parent.w * 0.25",
                "parent.h / 20"};
    case 3:
        return {"parent.x + ( parent.w - this.w ) / 2", "parent.y + parent.h * 0.5 - this.h / 2", "parent.w * 0.8",
                "parent.h * 0.1"};
    case 4:
        return {"parent.x + " + N(k) + " * 3", "parent.y + " + N(k) + " * 5", "sqrt ( parent.w * parent.h ) / 4",
                "12"};
    default:
        return {"parent.x + parent.w / 2 - this.w / 2", "parent.y + parent.h / 2 - this.h / 2", "this.w", "this.h"};
    }
}

CRect<int> PlaceChild(int k, const CRect<int>& p, const CRect<int>& t)
{
    const double px = p.x, py = p.y, pw = p.w, ph = p.h, tx = t.x, ty = t.y, tw = t.w, th = t.h;
    (void)tx;
    (void)ty;
    double x, y, w, h;
    switch (k % 6) {
    case 0:
        x = px + 4.0, y = py + 4.0 + k * 12.0, w = pw - 8.0, h = 10.0;
        break;
    case 1:
        x = px + pw / 2.0 - tw / 2.0, y = py + 4.0 + k * 12.0, w = pw / 3.0, h = 10.0;
        break;
    case 2:
        x = px + pw - tw - 4.0, y = py + ph - th - k, w = pw * 0.25, h = ph / 20.0;
        break;
    case 3:
        x = px + (pw - tw) / 2.0, y = py + ph * 0.5 - th / 2.0, w = pw * 0.8, h = ph * 0.1;
        break;
    case 4:
        x = px + k * 3.0, y = py + k * 5.0, w = std::sqrt(pw * ph) / 4.0, h = 12.0;
        break;
    default:
        x = px + pw / 2.0 - tw / 2.0, y = py + ph / 2.0 - th / 2.0, w = tw, h = th;
        break;
    }
    return CRect<int>(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
}

// Placed by C++: computes its rectangle, then the same calls as a layout's relayout.
class CHandPlaced : public CWidget
{
public:
    CHandPlaced(CWidget* parent, int window, int child)
        : CWidget(parent, CRect<int>(0, 0, 20, 10), false, "", ""), window(window), child(child)
    {
        Place();
    }

    void Relayout(const CRect<int>&) override { Place(); }

private:
    void Place()
    {
        CWidget* parent = GetParent();
        if (!parent)
            return;
        const CRect<int> r = GetRect();
        const CRect<int> target =
            child < 0 ? PlaceWindow(window, parent->GetRect()) : PlaceChild(child, parent->GetRect(), r);
        MoveByXY(target.x - r.x, target.y - r.y);
        ResizeWH(target.w, target.h);
    }

    int window, child;
};

struct CScreen
{
    std::unique_ptr<CWidget> root;
    std::vector<CWidget*> widgets;  // root first, then each window and its children
};

CScreen MakeScreen(bool byExpressions)
{
    CScreen screen;
    screen.root.reset(new CWidget(nullptr, CRect<int>(0, 0, 1024, 768), false, "root", ""));
    screen.widgets.push_back(screen.root.get());
    for (int i = 0; i < kWindows; ++i) {
        CWidget* window;
        if (byExpressions) {
            window = new CWidget(screen.root.get(), CRect<int>(0, 0, 20, 10), false, "", "");
            const CLayoutTexts t = WindowTexts(i);
            window->SetLayout(t.x, t.y, t.w, t.h);
        } else {
            window = new CHandPlaced(screen.root.get(), i, -1);
        }
        screen.widgets.push_back(window);
        for (int k = 0; k < kChildren; ++k) {
            CWidget* child;
            if (byExpressions) {
                child = new CWidget(window, CRect<int>(0, 0, 20, 10), false, "", "");
                const CLayoutTexts t = ChildTexts(k);
                child->SetLayout(t.x, t.y, t.w, t.h);
            } else {
                child = new CHandPlaced(window, i, k);
            }
            screen.widgets.push_back(child);
        }
    }
    return screen;
}

// Every frame has a new root size.
void Frame(CScreen& screen, int frame)
{
    screen.root->ResizeWH(800 + (frame * 37) % 600, 600 + (frame * 23) % 400);
}

bool SameRectangles(const CScreen& a, const CScreen& b)
{
    if (a.widgets.size() != b.widgets.size())
        return false;
    for (std::size_t i = 0; i < a.widgets.size(); ++i)
        if (a.widgets[i]->GetRect() != b.widgets[i]->GetRect())
            return false;
    return true;
}

void RunFrames(benchmark::State& state, bool byExpressions, bool compiled)
{
    vosk::ui::impl::SetLayoutCompilation(compiled);
    CScreen screen = MakeScreen(byExpressions);
    int frame = 0;
    for (auto _ : state) {
        Frame(screen, frame++);
        benchmark::DoNotOptimize(screen.widgets.back()->GetRect());
    }
    vosk::ui::impl::SetLayoutCompilation(true);
    state.counters["widgets"] = static_cast<double>(screen.widgets.size());
}

void BM_Layout_Compiled(benchmark::State& state)
{
    RunFrames(state, true, true);
}

void BM_Layout_Literal(benchmark::State& state)
{
    RunFrames(state, true, false);
}

void BM_HandPlaced(benchmark::State& state)
{
    RunFrames(state, false, true);
}

BENCHMARK(BM_Layout_Compiled)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Layout_Literal)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_HandPlaced)->Repetitions(9)->ReportAggregatesOnly(true);

// Keeps the median CPU time of every benchmark for the summary.
}  // namespace

int main(int argc, char** argv)
{
    // The two sides' repetitions interleaved: the machine's other load weighs on both alike.
    bench::CInterleavedArguments arguments(argc, argv);
    if (!bench::Initialize(arguments))
        return 1;

    // The work must be what it claims: the same rectangles on every path, frame after frame.
    for (bool compiled : {true, false}) {
        vosk::ui::impl::SetLayoutCompilation(compiled);
        CScreen expressions = MakeScreen(true);
        CScreen hand = MakeScreen(false);
        for (int frame = 0; frame <= 200; ++frame) {
            if (!SameRectangles(expressions, hand)) {
                std::printf("FAILED: the %s layout and the hand-written tree differ at frame %d\n",
                            compiled ? "compiled" : "literal", frame);
                return 1;
            }
            Frame(expressions, frame);
            Frame(hand, frame);
        }
    }
    vosk::ui::impl::SetLayoutCompilation(true);
    std::printf("Screen: %d widgets; rectangles identical on both expression paths and by hand over 200 frames\n",
                1 + kWindows * (1 + kChildren));

    bench::CAggregateMedianReporter reporter;  // medians in nanoseconds
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double compiled = reporter.Median("BM_Layout_Compiled");
    const double literal = reporter.Median("BM_Layout_Literal");
    const double hand = reporter.Median("BM_HandPlaced");
    std::printf("\nMedians per resized frame:\n");
    if (compiled > 0 && hand > 0)
        std::printf("  compiled layout / hand-written  %8.2f us / %.2f us\n", compiled / 1e3, hand / 1e3);
    if (literal > 0 && hand > 0)
        std::printf("  literal layout / hand-written   %8.2f us / %.2f us = %.2f\n", literal / 1e3, hand / 1e3,
                    literal / hand);
    bench::PrintRatioGoal("compiled layout / hand-written", compiled, hand, bench::EGoal::kAtMost, 3);
    benchmark::Shutdown();
    return 0;
}
