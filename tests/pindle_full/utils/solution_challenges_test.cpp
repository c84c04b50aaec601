// The solution challenges: the tests on one stored solution at the edges of their conditions,
// and the solution manager's level queries built on them.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "pindle_full/utils/clevelstats.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "pindle_full/utils/solutionchallenges.h"

namespace {

using pindle::CLevelStats;

// The braced lists below fill these members by position, and five of the six are plain ints, so a
// changed order would compile and quietly give the rows another meaning. {1, 0, 0, 1, 0, false} is
// one object and one pin.
struct SCounts
{
    int objects, ropes, clicks, pins, under;
    bool awesome;
};

// The edge table leaves the playback name empty; the manager test passes one so that the solutions
// of a level differ by name as well as by counts.
CLevelStats Stats(const SCounts& c, const std::string& playback = "")
{
    CLevelStats stats;
    stats.drawn_objects = c.objects;
    stats.drawn_ropes = c.ropes;
    stats.clicked_ball = c.clicks;
    stats.drawn_pins = c.pins;
    stats.drawing_under_the_ball = c.under;
    stats.has_awesome_solution = c.awesome;
    stats.erased_objects = 9;  // erasing never counts against a challenge
    stats.PlaybackFile = playback;
    return stats;
}

TEST(SolutionChallenges, EachTestAtTheEdgesOfItsCondition)
{
    struct SCase
    {
        const char* what;
        SCounts counts;
        bool elegant, oldSchool, awesome, noPins, noRopes;
    };
    // Read together, the rows ask for an exact count of one object or rope and no click for
    // elegant; no click, no pin and at most one drawing under the ball for old school; and a count
    // of zero for no pins and no ropes. INT_MIN + (INT_MIN + 1) is -4294967295, which is 1 modulo
    // 2^32, so a 32-bit sum would wrongly call it elegant.
    const SCase cases[] = {
        {"one object", {1, 0, 0, 0, 0, false}, true, true, false, true, true},
        {"one rope, no object", {0, 1, 0, 0, 0, false}, true, true, false, true, false},
        {"one object and one rope", {1, 1, 0, 0, 0, false}, false, true, false, true, false},
        {"nothing drawn", {0, 0, 0, 0, 0, false}, false, true, false, true, true},
        {"one object, the ball clicked", {1, 0, 1, 0, 0, false}, false, false, false, true, true},
        {"one object and a pin", {1, 0, 0, 1, 0, false}, true, false, false, false, true},
        {"one drawing under the ball", {3, 0, 0, 0, 1, false}, false, true, false, true, true},
        {"two drawings under the ball", {3, 0, 0, 0, 2, false}, false, false, false, true, true},
        {"marked awesome", {5, 2, 4, 3, 7, true}, false, false, true, false, false},
        // Counts read from a file can be anything; a sum that wraps in 32 bits to 1 is not one.
        {"counts whose 32-bit sum wraps to 1", {INT_MIN, INT_MIN + 1, 0, 0, 0, false}, false, true, false, true, false},
        {"counts at the top of the range", {INT_MAX, INT_MAX, 0, 0, INT_MIN, false}, false, true, false, true, false},
    };
    for (const SCase& c : cases) {
        // Names the row in a failure; the EXPECT checks go on after one, so a single run shows
        // which of the five answers differ.
        SCOPED_TRACE(c.what);
        const CLevelStats stats = Stats(c.counts);
        EXPECT_EQ(pindle::IsElegantSolution(stats), c.elegant);
        EXPECT_EQ(pindle::IsOldSchoolSolution(stats), c.oldSchool);
        EXPECT_EQ(pindle::IsAwesomeSolution(stats), c.awesome);
        EXPECT_EQ(pindle::IsNoPinsSolution(stats), c.noPins);
        EXPECT_EQ(pindle::IsNoRopesSolution(stats), c.noRopes);
    }
}

TEST(SolutionChallenges, ALevelHasAChallengeWhenAnyOfItsSolutionsMeetsIt)
{
    pindle::CSolutionManager manager;
    // Each solution meets a different challenge; none meets them all.
    manager.AddSolution("data/levels/Ramp.xml", Stats({2, 1, 1, 1, 0, false}, "none.xml"));
    // The pin keeps this one out of old school and no pins, so the level's elegant answer has to
    // come from here.
    manager.AddSolution("data/levels/Ramp.xml", Stats({1, 0, 0, 1, 0, false}, "elegant.xml"));
    // Two objects rule out elegant, while old school, awesome and no pins come from this solution
    // alone. Its key is in lower case, unlike the two above, so the level passes all five queries
    // only if the spellings share one entry.
    manager.AddSolution("data/levels/ramp.xml", Stats({2, 0, 0, 0, 0, true}, "old_school_awesome.xml"));
    // This level has a solution that meets no challenge: its false answers come from the
    // conditions and not from an empty list.
    manager.AddSolution("data/levels/gap.xml", Stats({2, 1, 1, 1, 0, false}, "none.xml"));

    // Looked up without regard to case, as the manager stores them.
    for (const std::string level : {"data/levels/ramp.xml", "DATA/LEVELS/RAMP.XML"}) {
        SCOPED_TRACE(level);
        EXPECT_TRUE(manager.HasElegantSolution(level));
        EXPECT_TRUE(manager.HasOldSchoolSolution(level));
        EXPECT_TRUE(manager.HasAwesomeSolution(level));
        EXPECT_TRUE(manager.HasNoPinsSolution(level));
        EXPECT_TRUE(manager.HasNoRopesSolution(level));
    }
    // The second name was never added, so a query for an unknown level has to answer false as
    // well.
    for (const std::string level : {"data/levels/gap.xml", "data/levels/unknown.xml"}) {
        SCOPED_TRACE(level);
        EXPECT_FALSE(manager.HasElegantSolution(level));
        EXPECT_FALSE(manager.HasOldSchoolSolution(level));
        EXPECT_FALSE(manager.HasAwesomeSolution(level));
        EXPECT_FALSE(manager.HasNoPinsSolution(level));
        EXPECT_FALSE(manager.HasNoRopesSolution(level));
    }
}

}  // namespace
