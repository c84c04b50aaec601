#include <gtest/gtest.h>

#include <vector>

#include "vosk/physics/dynamics/b2solverordercache.h"

namespace {

// A layout of n constraints between bodies 0..n, each place filled with a marker.
struct Layout
{
    Layout(int32_t n, int32_t marker) : pairs(2 * n), places(n, marker)
    {
        for (int32_t k = 0; k < n; ++k)
        {
            pairs[2 * k] = k;
            pairs[2 * k + 1] = k + 1;
        }
    }
    int32_t Count() const { return static_cast<int32_t>(places.size()); }
    std::vector<int32_t> pairs;
    std::vector<int32_t> places;
};

b2SolverOrderCache::Entry* Add(b2SolverOrderCache& cache, const Layout& layout)
{
    b2SolverOrderCache::Entry* e = cache.Add(layout.pairs.data(), layout.Count(), layout.Count() + 1);
    for (int32_t k = 0; k < layout.Count(); ++k)
        e->places[k] = layout.places[k];
    return e;
}

}  // namespace

TEST(SolverOrderCache, FindsOnlyTheSameLayout)
{
    b2SolverOrderCache cache;
    Layout layout(40, 7);
    b2SolverOrderCache::Entry* added = Add(cache, layout);
    EXPECT_EQ(added->planSweeps, 0);

    b2SolverOrderCache::Entry* found = cache.Find(layout.pairs.data(), 40, 41);
    ASSERT_EQ(found, added);
    EXPECT_EQ(found->places[39], 7);

    Layout other = layout;
    other.pairs[57] = 3;
    EXPECT_EQ(cache.Find(other.pairs.data(), 40, 41), nullptr);
    EXPECT_EQ(cache.Find(layout.pairs.data(), 40, 42), nullptr);  // another body count
    EXPECT_EQ(cache.Find(layout.pairs.data(), 39, 41), nullptr);  // a prefix is not the layout
}

TEST(SolverOrderCache, EvictsTheLeastRecentlyUsedAndGrows)
{
    b2SolverOrderCache cache;
    std::vector<Layout> layouts;
    for (int32_t i = 0; i < 5; ++i)
        layouts.emplace_back(32 + 16 * i, i);  // the later ones need more room
    for (int32_t i = 0; i < 4; ++i)
        Add(cache, layouts[i]);

    // Using the first makes the second the least recently used; the fifth takes its room.
    ASSERT_NE(cache.Find(layouts[0].pairs.data(), layouts[0].Count(), layouts[0].Count() + 1), nullptr);
    Add(cache, layouts[4]);
    EXPECT_EQ(cache.Find(layouts[1].pairs.data(), layouts[1].Count(), layouts[1].Count() + 1), nullptr);
    for (int32_t i : {0, 2, 3, 4})
    {
        const Layout& l = layouts[i];
        b2SolverOrderCache::Entry* e = cache.Find(l.pairs.data(), l.Count(), l.Count() + 1);
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->places[0], i);
        EXPECT_EQ(e->places[l.Count() - 1], i);
    }
}
