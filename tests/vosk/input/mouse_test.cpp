/*
 * Tests how the mouse hub hands moves, presses and releases to objects on the screen. Text events
 * go through the event bridge to the hub, which serves two lists: capture objects, which hear
 * everything, and hit-tested objects, which hear what happens under the pointer. Probes write each
 * call to a shared journal, and the tests compare it, together with the hovered and pressed
 * objects, with the expected text. A probe can also run a hook inside its call, so that objects
 * are deleted or unlisted while the hub is still walking its lists.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vosk/gfx/eventbridge.h"
#include "vosk/gfx/mouseable.h"
#include "vosk/input/mouse.h"

namespace mouse_test {

using vosk::CMouse;
using vosk::CRect;

namespace {

// Global so that all probes write into one sequence; SetUp clears it for each case.
std::string journal;

// A mouseable that writes "<id>:<event> " for each call and then runs the hook set for
// that event ("move", "rel", "out", "down", "up").
class CProbe : public vosk::CMouseableImpl
{
public:
    CProbe(std::string id, CRect<int> rect, bool blocking, std::map<std::string, CProbe*>* alive)
        : id(std::move(id)), rect(rect), blocking(blocking), alive(alive)
    {
        // The parameter was moved from, hence this->id. The map is the fixture's record of living
        // probes, so ids must be unique within a case. A null map keeps a probe out of it, which
        // one on the stack needs.
        if (alive)
            (*alive)[this->id] = this;
    }
    ~CProbe() override
    {
        // TearDown's loop relies on this to come to an end, and Name relies on it to find living
        // probes only.
        if (alive)
            alive->erase(id);
    }

    void OnMouseMove(int, int) override { Note("move"); }
    void OnMouseRelativeMove(int, int) override { Note("rel"); }
    void OnMouseOut(int, int) override { Note("out"); }
    void OnMouseButtonDown(int b) override { Note("down" + std::to_string(b)); }
    void OnMouseButtonUp(int b) override { Note("up" + std::to_string(b)); }
    bool IsMouseBlocking() const override { return blocking; }
    CRect<int> GetMouseRect() const override { return rect; }

    // The key carries no button number, so a "down" hook runs for any button.
    std::map<std::string, std::function<void()>> hooks;
    std::string id;
    CRect<int> rect;
    bool blocking;

private:
    void Note(const std::string& what)
    {
        // Written first, because the hook may delete this probe and its id.
        journal += id + ":" + what + " ";
        // Cuts the button number off: "down1" becomes "down". For "move" no digit is found, and
        // substr takes the whole string.
        const std::string kind = what.substr(0, what.find_first_of("0123456789"));
        auto hook = hooks.find(kind);
        if (hook != hooks.end()) {
            auto run = hook->second;  // the hook may delete this probe
            run();
        }
    }

    std::map<std::string, CProbe*>* alive;
};

struct Mouse : ::testing::Test
{
    void SetUp() override
    {
        // Starts from a hub with empty lists, nothing hovered or pressed and the position at (0,
        // 0). The table tests call this again for each row.
        CMouse::Delete();
        journal.clear();
        bridge = vosk::CEventBridge::GetSingleton();
        hub = CMouse::GetSingleton();
    }
    void TearDown() override
    {
        // Each delete erases the probe's own entry, so the loop starts from the beginning every
        // time instead of holding an iterator. The probes go while the hub still exists; the
        // opposite order has its own test below.
        while (!alive.empty())
            delete alive.begin()->second;
        CMouse::Delete();
    }

    // "<id> <x> <y> <w> <h> [b][h][c]": b blocking, h in the hit-tested list, c in the
    // capture list (h when neither is given).
    CProbe* Add(const std::string& spec)
    {
        std::istringstream in(spec);
        std::string id, flags;
        CRect<int> r;
        in >> id >> r.x >> r.y >> r.w >> r.h >> flags;
        // Owned through the alive map, which the constructor fills in; no other owner is kept.
        CProbe* probe = new CProbe(id, r, flags.find('b') != std::string::npos, &alive);
        const bool capture = flags.find('c') != std::string::npos;
        // No flag or "b" alone means hit-tested, "c" alone means capture only, and "hc" puts the
        // probe in both lists.
        if (!capture || flags.find('h') != std::string::npos)
            hub->AddMouseable(probe);
        if (capture)
            hub->AddMouseListener(probe);
        return probe;
    }

    // "m x y" moves (relative motion 1, 1), "d b" presses, "u b" releases, through the bridge.
    void Play(const std::string& events)
    {
        std::istringstream in(events);
        std::string kind;
        while (in >> kind) {
            int a = 0, b = 0;
            if (kind == "m") {
                in >> a >> b;
                // The relative motion is never zero here, so each "m" also brings the capture
                // objects a "rel".
                bridge->MouseMove(a, b, 1, 1);
            } else if (kind == "d") {
                in >> a;
                bridge->MouseButtonDown(a);
            } else if (kind == "u") {
                in >> a;
                bridge->MouseButtonUp(a);
            }
        }
    }

    std::string Name(vosk::IMouseable* object) const
    {
        // Compares addresses and never follows object, so a pointer to a probe no longer alive
        // prints as "?".
        for (const auto& entry : alive)
            if (entry.second == object)
                return entry.first;
        return object ? "?" : "-";
    }
    // "hovered/pressed", "-" for none.
    std::string State() const { return Name(hub->GetHovered()) + "/" + Name(hub->GetPressed()); }

    vosk::CEventBridge* bridge = nullptr;
    CMouse* hub = nullptr;
    std::map<std::string, CProbe*> alive;
};

struct Case
{
    const char* what;
    std::vector<const char*> objects;
    const char* events;
    const char* expected;
    const char* state;  // hovered/pressed afterwards
};

// Gives each row a fresh hub and fresh probes. The state is read before TearDown, which deletes
// the probes it names.
void RunCases(Mouse& fixture, const std::vector<Case>& cases,
              const std::function<void(Mouse&)>& arrange = nullptr)
{
    for (const Case& c : cases) {
        fixture.SetUp();
        for (const char* object : c.objects)
            fixture.Add(object);
        if (arrange)
            arrange(fixture);
        fixture.Play(c.events);
        EXPECT_EQ(journal, c.expected) << c.what;
        EXPECT_EQ(fixture.State(), c.state) << c.what;
        fixture.TearDown();
    }
}

// For a move the order is: capture objects, hit-tested objects up to the first blocker, mouse-out
// to the blocker left behind, then the relative move to the capture objects. So going from A to B
// gives "B:move" before "A:out". A release goes to the capture objects, then to what lies under
// the pointer, and last to the pressed object if it has not heard it yet.
TEST_F(Mouse, DispatchTable)
{
    // For the edge case, a rectangle at 10 with size 20 covers 10 to 29: the moves to (30, 15) and
    // (15, 30) miss, while (10, 10) and (29, 29) hit. In the case without a move, A covers (0, 0)
    // and still hears no press, because the pointer's place is not known yet.
    RunCases(*this, {
        {"overlapping blockers: only the earlier one gets move, press and release",
         {"A 0 0 50 50 b", "B 0 0 50 50 b"}, "m 10 10 d 1 u 1", "A:move A:down1 A:up1 ", "A/-"},
        {"a non-blocking object before a blocking one: both, in list order",
         {"N 0 0 50 50", "B 0 0 50 50 b"}, "m 10 10", "N:move B:move ", "B/-"},
        {"non-blocking objects never become hovered nor hear mouse-out",
         {"N 0 0 50 50"}, "m 10 10 m 90 90", "N:move ", "-/-"},
        {"from blocker A to blocker B, then to empty space",
         {"A 0 0 50 50 b", "B 60 0 50 50 b"}, "m 10 10 m 70 10 m 200 200", "A:move B:move A:out B:out ", "-/-"},
        {"a move within the hovered blocker sends no mouse-out",
         {"A 0 0 50 50 b"}, "m 10 10 m 20 20", "A:move A:move ", "A/-"},
        {"the right and bottom edges lie outside, the left and top inside",
         {"A 10 10 20 20 b"}, "m 30 15 m 15 30 m 10 10 m 29 29", "A:move A:move ", "A/-"},
        {"press on a blocker, move away, release: one release, from the pressed pointer",
         {"A 0 0 50 50 b"}, "m 10 10 d 1 m 90 90 u 1", "A:move A:down1 A:out A:up1 ", "-/-"},
        {"press and release on one blocker, then a release elsewhere: no second release",
         {"A 0 0 50 50 b"}, "m 10 10 d 1 u 1 m 90 90 u 1", "A:move A:down1 A:up1 A:out ", "-/-"},
        {"a later press on another blocker replaces the pressed object",
         {"A 0 0 50 50 b", "B 60 0 50 50 b"}, "m 10 10 d 1 m 70 10 d 4", "A:move A:down1 B:move A:out B:down4 ", "B/B"},
        {"a press on a non-blocking object leaves nothing pressed",
         {"N 0 0 50 50"}, "m 10 10 d 1 m 90 90 u 1", "N:move N:down1 ", "-/-"},
        {"a capture object also hit-tested gets each event twice, capture pass first",
         {"C 0 0 50 50 hc", "D 0 0 50 50"}, "m 10 10 d 2 u 2",
         "C:move C:move D:move C:rel C:down2 C:down2 D:down2 C:up2 C:up2 D:up2 ", "-/-"},
        {"capture objects get everything wherever the pointer is; relative moves go nowhere else",
         {"C 0 0 0 0 c", "A 0 0 50 50 b"}, "m 90 90 d 8 u 8", "C:move C:rel C:down8 C:up8 ", "-/-"},
        {"before any move the position is (0, 0) and presses skip the hit-tested pass",
         {"A 0 0 50 50 b", "C 0 0 0 0 c"}, "d 1 u 1", "C:down1 C:up1 ", "-/-"},
        {"buttons other than the five bits change nothing",
         {"A 0 0 50 50 b", "C 0 0 0 0 c"}, "m 10 10 d 0 d 3 d 32 d -1 u 0 u 6 u 1024", "C:move A:move C:rel ", "A/-"},
    });
}

TEST_F(Mouse, ExtremePositionsAndRectanglesDoNotOverflow)
{
    // In the first case x + w is 2147483600 + 2147483647, which does not fit an int, although the
    // point lies only 47 from the left edge. A hit test must not form that sum in int. In the
    // second, N is one pixel wide, so a single step to -2147483647 leaves it. In the third, (8, 8)
    // would be inside F if its negative size were taken as reaching back from 10.
    RunCases(*this, {
        {"a rectangle reaching past INT_MAX still holds its points",
         {"W 2147483600 0 2147483647 10 b"}, "m 2147483647 5 d 1 u 1", "W:move W:down1 W:up1 ", "W/-"},
        {"the most negative position hits only a rectangle that starts there",
         {"N -2147483648 -2147483648 1 1 b", "A 0 0 50 50 b"}, "m -2147483648 -2147483648 m -2147483647 -2147483648",
         "N:move N:out ", "-/-"},
        {"empty and negative rectangles are hit nowhere",
         {"E 0 0 0 0 b", "F 10 10 -5 -5 b", "G 10 10 5 0 b"}, "m 0 0 m 8 8 m 10 10", "", "-/-"},
    });
}

TEST_F(Mouse, PositionIsTheLastMove)
{
    // A new hub reports the origin until the first move arrives.
    EXPECT_EQ(hub->GetX(), 0);
    EXPECT_EQ(hub->GetY(), 0);
    Play("m 12 34 m 56 78");
    EXPECT_EQ(hub->GetX(), 56);
    EXPECT_EQ(hub->GetY(), 78);
}

// The object left hears its mouse-out before the hub changes anything: the hub still holds
// it as hovered at the last position; the new blocker (or none) is hovered after.
TEST_F(Mouse, MouseOutComesBeforeTheHoveredObjectAndPositionChange)
{
    CProbe* a = Add("A 0 0 50 50 b");
    Add("B 60 0 50 50 b");
    std::vector<std::string> seen;
    // Runs inside the hub's move handling, so it records what a handler sees when it queries the
    // hub at that point.
    a->hooks["out"] = [&] {
        seen.push_back(State() + " " + std::to_string(hub->GetX()) + "," + std::to_string(hub->GetY()));
    };
    Play("m 10 10 m 70 10 m 10 20 m 200 200");
    // Two entries for four moves: A is left when going to (70, 10) and again when going to (200,
    // 200). The third move leaves B, which has no hook. Each entry shows the position before the
    // move that caused it.
    EXPECT_EQ(seen, (std::vector<std::string>{"A/- 10,10", "A/- 10,20"}));
    EXPECT_EQ(State(), "-/-");
    EXPECT_EQ(hub->GetX(), 200);
}

// Objects that remove or delete themselves or others from their handlers. Every object
// covers the pointer at (10, 10). The hook runs on the first call of the event named.
struct RemovalCase
{
    const char* what;
    std::vector<const char*> objects;
    const char* hookOwner;
    const char* hookEvent;
    const char* action;  // "delete X", "remove X" (RemoveMouseable), "unlisten X", "add X"
    const char* events;
    const char* expected;
    const char* state;
};

TEST_F(Mouse, HandlersRemovingOrDeletingObjectsTable)
{
    // An object that leaves the hub during its own call ends the pass it was called in, while one
    // removed by somebody else is merely skipped. Ending one pass does not end the event: when C
    // deletes itself in the capture press, D misses "down1" but A still gets it. Leaving only the
    // capture list does not end the pass either. A deleted object is also forgotten as hovered and
    // pressed, hence the "-" in those states.
    const RemovalCase cases[] = {
        {"deleted by its own move handler: the pass ends there, no hover",
         {"A 0 0 50 50", "B 0 0 50 50 b"}, "A", "move", "delete A", "m 10 10", "A:move ", "-/-"},
        {"a later object deleted by a move handler is skipped",
         {"A 0 0 50 50", "B 0 0 50 50 b", "C 0 0 50 50 b"}, "A", "move", "delete B", "m 10 10", "A:move C:move ", "C/-"},
        {"the hovered object deleted in the capture pass hears no mouse-out",
         {"C 0 0 0 0 c", "H 0 0 50 50 b"}, "C", "rel", "delete H", "m 10 10 m 90 90", "C:move H:move C:rel C:move C:rel ",
         "-/-"},
        {"the new blocker deleted by the old one's mouse-out is not hovered",
         {"A 0 0 50 50 b", "B 60 0 50 50 b"}, "A", "out", "delete B", "m 10 10 m 70 10", "A:move B:move A:out ", "-/-"},
        {"deleted by its own capture press handler: that capture pass ends",
         {"C 0 0 0 0 c", "D 0 0 0 0 c", "A 0 0 50 50 b"}, "C", "down", "delete C", "m 10 10 d 1",
         "C:move D:move A:move C:rel D:rel C:down1 A:down1 ", "A/A"},
        {"removing itself from the capture list only: the capture pass goes on",
         {"C 0 0 0 0 c", "D 0 0 0 0 c", "A 0 0 50 50 b"}, "C", "up", "unlisten C", "m 10 10 d 1 u 1",
         "C:move D:move A:move C:rel D:rel C:down1 D:down1 A:down1 C:up1 D:up1 A:up1 ", "A/-"},
        {"another capture object deleted during a capture pass is skipped",
         {"C 0 0 0 0 c", "D 0 0 0 0 c", "E 0 0 0 0 c"}, "C", "down", "delete D", "d 1 u 1",
         "C:down1 E:down1 C:up1 E:up1 ", "-/-"},
        {"deleted by its own hit-tested press handler: the press ends, pressed as it was",
         {"A 0 0 50 50", "B 0 0 50 50 b"}, "A", "down", "delete A", "m 10 10 d 1", "A:move B:move A:down1 ", "B/-"},
        {"a blocker deleted by an earlier object's press handler is not pressed",
         {"A 0 0 50 50", "B 0 0 50 50 b", "C 0 0 50 50 b"}, "A", "down", "delete B", "m 10 10 d 1",
         "A:move B:move A:down1 C:down1 ", "-/C"},
        {"the pressed object deleted before its release gets none",
         {"C 0 0 0 0 c", "A 0 0 50 50 b"}, "C", "up", "delete A", "m 10 10 d 1 m 90 90 u 1",
         "C:move A:move C:rel C:down1 A:down1 C:move A:out C:rel C:up1 ", "-/-"},
        {"deleted by its own hit-tested release handler: the pass ends, the pressed one still gets its release",
         {"P 0 0 50 50 b", "A 60 0 50 50", "B 60 0 50 50"}, "A", "up", "delete A", "m 10 10 d 1 m 70 10 u 1",
         "P:move P:down1 A:move B:move P:out A:up1 P:up1 ", "-/-"},
        {"the pressed object deleting itself in its release gets exactly one",
         {"A 0 0 50 50 b"}, "A", "up", "delete A", "m 10 10 d 1 u 1 u 1", "A:move A:down1 A:up1 ", "-/-"},
        {"RemoveMouseable on itself in a press handler: same as deletion, the object lives on unlisted",
         {"A 0 0 50 50", "B 0 0 50 50 b"}, "A", "down", "remove A", "m 10 10 d 1 m 11 11", "A:move B:move A:down1 B:move ",
         "B/-"},
        {"an object added during a pass waits for the next event",
         {"A 0 0 50 50"}, "A", "move", "add N", "m 10 10 m 11 11", "A:move A:move N:move ", "N/-"},
    };
    for (const RemovalCase& c : cases) {
        SetUp();
        for (const char* object : c.objects)
            Add(object);
        const std::string action = c.action;
        // The part after the space: "delete A" gives "A".
        const std::string target = action.substr(action.find(' ') + 1);
        // Keeps the action to one run although the handler may be called again. After a deletion,
        // alive[target] would insert a null entry, which TearDown's loop could never get rid of.
        bool done = false;
        // The flag is captured by reference because the probe runs a copy of the hook: a flag
        // stored in the closure would be set in that copy and lost. It outlives the hook's last
        // use, since Play ends within the same iteration.
        alive[c.hookOwner]->hooks[c.hookEvent] = [this, action, target, &done] {
            if (done)
                return;
            done = true;
            // rfind with position 0 tests for a prefix.
            if (action.rfind("delete", 0) == 0)
                delete alive[target];
            else if (action.rfind("remove", 0) == 0)
                hub->RemoveMouseable(alive[target]);
            else if (action.rfind("unlisten", 0) == 0)
                hub->RemoveMouseListener(alive[target]);
            else
                Add(target + " 0 0 50 50 b");
        };
        Play(c.events);
        EXPECT_EQ(journal, c.expected) << c.what;
        EXPECT_EQ(State(), c.state) << c.what;
        TearDown();
    }
}

TEST_F(Mouse, ObjectListedTwiceLeavesEveryListWhenDeleted)
{
    // With the two calls below, A stands twice in the hit-tested list and twice in the capture
    // list.
    CProbe* a = Add("A 0 0 50 50 bhc");
    hub->AddMouseable(a);
    hub->AddMouseListener(a);
    // RemoveMouseable takes one entry of each list.
    hub->RemoveMouseable(a);
    // One entry is left in each list: the capture entry gives the first move and the "rel", the
    // hit-tested entry the second move.
    Play("m 10 10");
    EXPECT_EQ(journal, "A:move A:move A:rel ");
    delete a;
    journal.clear();
    // A was hovered when it died, so silence here, without a mouse-out, shows that the hub dropped
    // it from both lists and as hovered.
    Play("m 11 11 d 1 u 1");
    EXPECT_EQ(journal, "");
    EXPECT_EQ(State(), "-/-");
}

TEST_F(Mouse, RemovingUnknownObjectsChangesNothing)
{
    // Lives on the stack, so it gets no map; otherwise TearDown would try to delete it.
    CProbe stranger("S", CRect<int>(0, 0, 50, 50), true, nullptr);
    Add("A 0 0 50 50 b");
    Play("m 10 10 d 1");
    EXPECT_EQ(hub->RemoveMouseable(&stranger), 0);
    hub->RemoveMouseListener(&stranger);
    hub->RemoveMouseable(nullptr);
    hub->AddMouseable(nullptr);
    hub->AddMouseListener(nullptr);
    EXPECT_EQ(State(), "A/A");
    // The release still reaches A, so the calls above took neither its list entry nor its pressed
    // state.
    Play("u 1");
    EXPECT_EQ(journal, "A:move A:down1 A:up1 ");
}

TEST_F(Mouse, DeletedHubLeavesTheBridgeAndLetsObjectsDieLater)
{
    // In both lists, so its destructor would have two entries to remove if a hub were there.
    CProbe* a = Add("A 0 0 50 50 bc");
    CMouse::Delete();
    bridge->MouseMove(10, 10, 0, 0);  // reaches no dead hub
    // Unlike GetSingleton, GetExisting makes no hub, so it can show that none was created.
    EXPECT_EQ(CMouse::GetExisting(), nullptr);
    delete a;  // no hub to leave: none is made
    EXPECT_EQ(CMouse::GetExisting(), nullptr);
    EXPECT_EQ(journal, "");
    // The pointer from SetUp died with the old hub; the fixture gets a live one again.
    hub = CMouse::GetSingleton();
}

// Records what reaches the platform cursor.
struct CRecordingHardware : vosk::IMouseHardware
{
    std::string calls;
    void ShowCursor() override { calls += "show "; }
    void HideCursor() override { calls += "hide "; }
    void SetCursor(int type) override { calls += "set" + std::to_string(type) + " "; }
    void GrabInput(bool grab) override { calls += grab ? "grab " : "release "; }
};

TEST_F(Mouse, CursorVisibilityGoesToTheHardware)
{
    hub->HideCursor();  // no hardware: nothing happens
    CRecordingHardware hardware;
    // The hub reaches the cursor through the bridge, so the hardware is set there and may come
    // after the hub was made.
    bridge->SetMouseHardware(&hardware);
    hub->HideCursor();
    hub->ShowCursor();
    // A single "hide" shows that the call made without hardware was dropped, not kept for later.
    EXPECT_EQ(hardware.calls, "hide show ");
}

}  // namespace

}  // namespace mouse_test
