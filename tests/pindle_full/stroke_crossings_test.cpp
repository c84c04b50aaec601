/*
 * Checks the fast search for crossings in a stroke against plain loops that test each pair of
 * segments. Seeded strokes of several shapes and lengths go through both, and the answers must
 * match exactly: the first crossing segment, the crossing point, the number of crossings and the
 * loop cut out of the stroke. The plain loops use the same SegmentIntersection from the maths
 * library, so a difference points to the search and not to the geometry. A last part repeats the
 * search with coordinates that are not finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "pindle_full/cstrokeanalysis.h"
#include "pindle_full/strokecrossings.h"
#include "vosk/utils/math/geometry.h"

using Vec2f = vosk::math::CVector2<float>;

namespace {

// Seeded strokes: a wandering hand (short steps, whole pixels), chords across a circle (long
// segments, crossings everywhere), and a spiral that never crosses itself (fractional points).
std::vector<Vec2f> MakeStroke(int kind, int count, std::mt19937& random)
{
    // The strokes draw from one shared generator, so adding or reordering strokes changes those
    // made later.
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Vec2f> points;
    float x = 400, y = 300, heading = 0;
    for (int i = 0; i < count; ++i) {
        if (kind == 0) {
            heading += (unit(random) - 0.5f) * 1.2f;
            x = std::min(700.0f, std::max(100.0f, x + 6 * std::cos(heading)));
            y = std::min(500.0f, std::max(100.0f, y + 6 * std::sin(heading)));
            // Whole pixels and the clamp at the borders can put two points in a row on the same
            // spot, which gives segments of length zero.
            points.push_back(Vec2f(std::trunc(x), std::trunc(y)));
        } else if (kind == 1) {
            const float a = unit(random) * 6.2831853f;
            points.push_back(Vec2f(std::trunc(400 + 150 * std::cos(a)), std::trunc(300 + 150 * std::sin(a))));
        } else {
            const float a = 0.05f * static_cast<float>(i);
            // The radius grows by 0.4 per radian, about 2.5 px per turn, which keeps neighbouring
            // turns apart.
            points.push_back(Vec2f(400 + (5 + 0.4f * a) * std::cos(a), 300 + (5 + 0.4f * a) * std::sin(a)));
        }
    }
    return points;
}

// Returns the lowest segment from 0 to `last` that meets segment s, or -1. With a negative `last`
// the loop does not run. Segment s itself and its neighbours are tested too when `last` reaches
// them.
int FirstCrossingOfEveryPair(const std::vector<Vec2f>& p, int s, int last, Vec2f& at)
{
    for (int d = 0; d <= last; ++d)
        if (vosk::math::SegmentIntersection(p[d], p[d + 1], p[s], p[s + 1], at))
            return d;
    return -1;
}

int CrossingsOfEveryPair(const std::vector<Vec2f>& p)
{
    int count = 0;
    const int segments = static_cast<int>(p.size()) - 1;
    for (int i = 0; i < segments; ++i) {
        // Segments fewer than three apart are not counted; with five points only segments 0 and 3
        // form a pair.
        for (int k = i + 3; k < segments; ++k) {
            Vec2f at;
            count += vosk::math::SegmentIntersection(p[i], p[i + 1], p[k], p[k + 1], at) ? 1 : 0;
        }
    }
    return count;
}

// The loop cut as described: the latest segment first, against the earliest segments first.
std::vector<Vec2f> CloseLoopOfEveryPair(const std::vector<Vec2f>& p)
{
    const int n = static_cast<int>(p.size());
    for (int j = 0; j <= n - 2; ++j) {
        const int end = n - j;
        // Here the later segment is end - 2, so the conditions keep d at least three segments
        // before it, the same gap as in the count above.
        for (int d = 0; end != d + 3 && (end - 1) - d >= 4 && d + 1 < n - 1; ++d) {
            Vec2f at;
            if (vosk::math::SegmentIntersection(p[d], p[d + 1], p[end - 2], p[end - 1], at)) {
                std::vector<Vec2f> loop{at};
                loop.insert(loop.end(), p.begin() + d + 1, p.begin() + end - 2);
                return loop;
            }
        }
    }
    return p;
}

// Short strokes test their pairs by boxes, long ones go through the grid: both must answer
// exactly as testing every pair does.
TEST(StrokeCrossings, AnswerAsEveryPairDoes)
{
    std::mt19937 random(1234);
    for (int count : {5, 40, 96, 97, 98, 250, 700}) {
        for (int kind = 0; kind < 3; ++kind) {
            const std::vector<Vec2f> p = MakeStroke(kind, count, random);
            SCOPED_TRACE("kind " + std::to_string(kind) + ", " + std::to_string(count) + " points");
            pindle::CStrokeCrossings crossings(p);
            const int segments = count - 1;
            // Long strokes are sampled: 699 segments give a step of 11, while 39 segments give 1
            // and each one is tested.
            const int step = std::max(1, segments / 60);
            for (int s = 0; s < segments; s += step) {
                // For the first segments s - 3 is negative, which must give -1. The last value
                // searches the whole stroke, s included.
                for (int last : {s - 3, s / 2, segments - 1}) {
                    Vec2f expectedAt, at;
                    const int expected = FirstCrossingOfEveryPair(p, s, last, expectedAt);
                    ASSERT_EQ(crossings.FirstCrossing(s, last, at), expected) << "segment " << s << " last " << last;
                    if (expected >= 0) {
                        ASSERT_EQ(at, expectedAt) << "segment " << s;
                    }
                }
            }
            const int total = CrossingsOfEveryPair(p);
            // Tests both sides of the exact count: more than total - 1, but not more than total. A
            // stroke without crossings skips the first half, which would ask about -1.
            EXPECT_TRUE(total == 0 || crossings.MoreCrossingsThan(total - 1));
            EXPECT_FALSE(crossings.MoreCrossingsThan(total));
            EXPECT_EQ(crossings.MoreCrossingsThan(total / 2), total / 2 < total);

            pindle::CStrokeAnalysis analysis(pindle::CStrokeInput::FromPoints(p, p));
            EXPECT_EQ(analysis.CloseLoop(), CloseLoopOfEveryPair(p));
        }
    }

    // A point not a number and one at infinity: the segments beside them are never passed over
    // by their boxes.
    for (int kind = 0; kind < 2; ++kind) {
        std::vector<Vec2f> p = MakeStroke(kind, 60, random);
        // Each bad point spoils the two segments that share it: 12 and 13 here, 37 and 38 for the
        // infinite one.
        p[13] = Vec2f(std::nanf(""), 200);
        p[38].x = std::numeric_limits<float>::infinity();
        pindle::CStrokeCrossings crossings(p);
        for (int s = 0; s < 59; ++s) {
            for (int last : {s - 3, s / 2, 58}) {
                Vec2f expectedAt, at;
                const int expected = FirstCrossingOfEveryPair(p, s, last, expectedAt);
                ASSERT_EQ(crossings.FirstCrossing(s, last, at), expected) << "kind " << kind << " segment " << s;
                if (expected >= 0) {
                    // Compared as bytes because a NaN is unequal to itself, so == would fail even
                    // on identical results.
                    ASSERT_EQ(std::memcmp(&at, &expectedAt, sizeof at), 0) << "segment " << s;  // NaN included
                }
            }
        }
    }
}

}  // namespace
