/*
 * Exercises the event bridge through probes that register as listeners and write what they receive
 * into one shared log. A test registers its probes, fires an event on the bridge and compares the
 * log with the exact order it expects. Hooks run from inside the handlers, so a test can add,
 * remove or destroy listeners, or start another event, while the bridge is still walking its
 * listeners. The fixture gives each test a fresh singleton and an empty log, as both would
 * otherwise carry over from the test before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "vosk/gfx/eventbridge.h"

using vosk::CEventBridge;

namespace {

// Shared by the probes and the window task, so the relative order of their calls is visible. Tests
// clear it between events to compare one event at a time.
std::vector<std::string> calls;

// One object that is all three kinds of listener; each handler logs "<id>:<event>" and
// then runs the listener's hook, which tests use to add, remove or delete listeners.
struct CProbe : vosk::IWindowListener, vosk::IKeyboardListener, vosk::IMouseListener
{
    std::string id;
    std::function<void()> hook;

    explicit CProbe(std::string id = "") : id(std::move(id)) {}

    // The entry is written before the hook runs, so a probe that destroys itself still leaves its
    // record. Nothing may touch a member after h(), because the probe may be gone by then.
    void Log(const std::string& what)
    {
        calls.push_back(id + ":" + what);
        if (hook) {
            auto h = hook;  // the hook may delete this probe
            h();
        }
    }
    void OnResize(int w, int h) override { Log("resize" + std::to_string(w) + "x" + std::to_string(h)); }
    void OnFocus(bool gained) override { Log(gained ? "focus1" : "focus0"); }
    void OnFileDropped(const std::string& path) override { Log("drop " + path); }
    void OnKeyDown(int key) override { Log("down" + std::to_string(key) + GetUnicode()); }
    void OnKeyUp(int key) override { Log("up" + std::to_string(key)); }
    // Logs without running the hook, so a key event adds two entries per probe but runs the hook
    // once, in the key handler. Passing the character to the base class is what lets GetUnicode()
    // return it in OnKeyDown.
    void SetUnicode(char c) override
    {
        calls.push_back(id + ":char" + std::string(1, c));
        vosk::IKeyboardListener::SetUnicode(c);
    }
    void OnMouseMove(int x, int y) override { Log("move" + std::to_string(x) + "," + std::to_string(y)); }
    void OnMouseRelativeMove(int dx, int dy) override
    {
        Log("rel" + std::to_string(dx) + "," + std::to_string(dy));
    }
    void OnMouseButtonDown(int b) override { Log("bdown" + std::to_string(b)); }
    void OnMouseButtonUp(int b) override { Log("bup" + std::to_string(b)); }
};

// Each call converts p to a different base subobject. The offset is the same in every probe, so
// probes that lie in ascending order in memory are in ascending order for each kind of listener
// too.
void RegisterAll(CEventBridge* bridge, CProbe* p)
{
    bridge->AddWindowListener(p);
    bridge->AddKeyboardListener(p);
    bridge->AddMouseListener(p);
}

struct EventBridge : ::testing::Test
{
    CEventBridge* bridge = nullptr;
    void SetUp() override
    {
        // Also runs when no bridge exists, so Delete() has to accept that; the same holds for
        // TearDown after a test that deleted the bridge itself.
        CEventBridge::Delete();
        bridge = CEventBridge::GetSingleton();
        calls.clear();
    }
    void TearDown() override { CEventBridge::Delete(); }
};

}  // namespace

TEST_F(EventBridge, DispatchVisitsListenersInAddressOrder)
{
    CProbe probes[3] = {CProbe("a"), CProbe("b"), CProbe("c")};
    for (int i = 2; i >= 0; --i)  // registration order does not matter
        RegisterAll(bridge, &probes[i]);

    bridge->KeyDown(97, 'a');
    // One listener gets both the character and the key before the next listener gets either.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:chara", "a:down97a", "b:chara", "b:down97a", "c:chara",
                                               "c:down97a"}));
    calls.clear();
    bridge->MouseMove(10, 20, -1, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:move10,20", "a:rel-1,2", "b:move10,20", "b:rel-1,2",
                                               "c:move10,20", "c:rel-1,2"}));
    calls.clear();
    bridge->FocusChanged(false);
    bridge->MouseButtonDown(vosk::MOUSE_BUTTON_WHEEL_UP);
    bridge->FileDropped("x.txt");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:focus0", "b:focus0", "c:focus0", "a:bdown8", "b:bdown8",
                                               "c:bdown8", "a:drop x.txt", "b:drop x.txt", "c:drop x.txt"}));

    // Registering twice changes no set; removing unknown listeners does nothing.
    calls.clear();
    bridge->AddKeyboardListener(&probes[0]);
    CProbe stranger("s");
    bridge->RemoveKeyboardListener(&stranger);
    bridge->RemoveMouseListener(&stranger);
    bridge->KeyUp(8, 0);
    // Three probes with two entries each, the character and the key-up. A double registration of
    // the first probe or a call to the stranger would give more.
    EXPECT_EQ(calls.size(), 6u);
}

// Every dispatch kind, with a listener that deletes itself, one that deletes a listener
// behind it, and one that removes everything.
TEST_F(EventBridge, ListenersMayRemoveOrDeleteThemselvesAndOthersDuringAnyDispatch)
{
    const std::vector<std::pair<std::string, std::function<void(CEventBridge*)>>> dispatches = {
        {"KeyDown", [](CEventBridge* b) { b->KeyDown(1, 'x'); }},
        {"KeyUp", [](CEventBridge* b) { b->KeyUp(1, 'x'); }},
        {"MouseMove", [](CEventBridge* b) { b->MouseMove(1, 2, 3, 4); }},
        {"MouseButtonDown", [](CEventBridge* b) { b->MouseButtonDown(1); }},
        {"MouseButtonUp", [](CEventBridge* b) { b->MouseButtonUp(1); }},
        {"FocusChanged", [](CEventBridge* b) { b->FocusChanged(true); }},
        {"FileDropped", [](CEventBridge* b) { b->FileDropped("f"); }},
        {"Resize", [](CEventBridge* b) { b->Resize(800, 600); }},
    };
    for (const auto& dispatch : dispatches) {
        SCOPED_TRACE(dispatch.first);
        // Allocate in one block so the address order is known: p[0] < p[1] < p[2] < p[3].
        std::vector<CProbe*> p;
        // Raw storage lets each probe be destroyed on its own while the memory stays allocated
        // until the end of the round.
        CProbe* block = static_cast<CProbe*>(::operator new(sizeof(CProbe) * 4));
        for (int i = 0; i < 4; ++i)
            p.push_back(new (block + i) CProbe(std::string(1, char('0' + i))));
        for (CProbe* probe : p)
            RegisterAll(bridge, probe);
        bool alive[4] = {true, true, true, true};
        // Runs the destructor without freeing memory. The flag makes repeated calls harmless: in
        // MouseMove, probe 1 runs its hook for the absolute and again for the relative move, and
        // would otherwise destroy probe 2 twice.
        auto kill = [&](int i) {
            if (alive[i]) {
                alive[i] = false;
                p[i]->~CProbe();
            }
        };

        // 0 deletes itself (a second call of the same event must not reach it),
        // 1 deletes 2 (behind it), 3 runs normally.
        p[0]->hook = [&] { kill(0); };
        p[1]->hook = [&] { kill(2); };
        calls.clear();
        dispatch.second(bridge);
        for (const std::string& c : calls) {
            EXPECT_NE(c[0], '2') << c;
        }
        // A key event logs the character before the handler destroys probe 0, hence 2. MouseMove
        // gives 1, because the relative move must not reach the probe destroyed in the absolute
        // one.
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c[0] == '0'; }),
                  dispatch.first == "KeyDown" || dispatch.first == "KeyUp" ? 2 : 1);
        EXPECT_FALSE(calls.empty());
        EXPECT_EQ(calls.back()[0], '3');

        // 1 now removes every listener from inside its handler: 3 gets nothing.
        p[1]->hook = [&] {
            // Only 1 and 3 are still alive here. The check below accepts any number of calls to 1,
            // so it leaves open whether 1 still gets the relative move after removing itself.
            for (int i = 0; i < 4; ++i) {
                if (alive[i]) {
                    bridge->RemoveWindowListener(p[i]);
                    bridge->RemoveKeyboardListener(p[i]);
                    bridge->RemoveMouseListener(p[i]);
                }
            }
        };
        calls.clear();
        dispatch.second(bridge);
        for (const std::string& c : calls)
            EXPECT_EQ(c[0], '1') << c;
        // Resize subscriptions count as pending, so this shows that both destruction (0 and 2) and
        // explicit removal (1 and 3) dropped them.
        EXPECT_EQ(bridge->GetPendingCount(), 0);

        // Destroys the remaining probes, 1 and 3, which has to happen before their storage is
        // released.
        for (int i = 0; i < 4; ++i)
            kill(i);
        ::operator delete(block);
    }
}

TEST_F(EventBridge, ListenerAddedBehindTheCurrentOneIsReachedInTheSameDispatch)
{
    CProbe* block = static_cast<CProbe*>(::operator new(sizeof(CProbe) * 2));
    CProbe* first = new (block) CProbe("a");
    CProbe* second = new (block + 1) CProbe("b");
    bridge->AddMouseListener(first);
    // The second probe has the higher address, so it is inserted after the position the walk has
    // reached.
    first->hook = [&] { bridge->AddMouseListener(second); };
    bridge->MouseButtonUp(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:bup4", "b:bup4"}));
    second->~CProbe();
    first->~CProbe();
    ::operator delete(block);
}

namespace {

// Not derived from any listener interface: the bridge is given a plain object and calls its
// OnWindowResize.
struct CWindowTask
{
    std::vector<std::string>* log;
    void OnWindowResize(int w, int h) { log->push_back("task:" + std::to_string(w) + "x" + std::to_string(h)); }
};

}  // namespace

TEST_F(EventBridge, ResizeOrderAndSubscriptions)
{
    vosk::CRect<int> windowRect(5, 6, 0, 0);
    CProbe listener("l");
    CWindowTask task{&calls};
    // A queued rectangle takes the new width and height and keeps its position: (5, 6, 0, 0)
    // becomes (5, 6, 640, 480) below.
    bridge->QueueResizeFor(&windowRect);
    bridge->AddWindowListener(&listener);
    bridge->QueueResizeFor(&task, true);  // the window task goes first

    bridge->Resize(640, 480);
    EXPECT_EQ(calls, (std::vector<std::string>{"task:640x480", "l:resize640x480"}));
    EXPECT_EQ(windowRect, vosk::CRect<int>(5, 6, 640, 480));

    // added twice: two notifications per resize, one removal drops both
    bridge->AddWindowListener(&listener);
    calls.clear();
    bridge->Resize(800, 600);
    EXPECT_EQ(calls, (std::vector<std::string>{"task:800x600", "l:resize800x600", "l:resize800x600"}));
    bridge->RemoveWindowListener(&listener);
    EXPECT_FALSE(bridge->HasWindowListener(&listener));
    bridge->DropPendingEventsFor(&task);
    calls.clear();
    bridge->Resize(1, 2);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(windowRect.w, 1);
    // What remains is the subscription of windowRect, which the resize to 1x2 has just updated.
    // Being called does not use a subscription up.
    EXPECT_EQ(bridge->GetPendingCount(), 1);
}

TEST_F(EventBridge, ResizeSubscriptionsAddedDuringAResizeAreReached)
{
    CProbe first("a");
    CProbe* late = new CProbe("b");
    bridge->AddWindowListener(&first);
    first.hook = [&] {
        // Keeps the late listener from being subscribed a second time should this hook run again.
        if (!bridge->HasWindowListener(late))
            bridge->AddWindowListener(late);
    };
    bridge->Resize(3, 4);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:resize3x4", "b:resize3x4"}));
    // the late listener deletes itself in a nested resize: both walks stay sound
    late->hook = [&] {
        // The pointer is cleared first so that no one can reach the dying probe through it. The
        // closure itself survives the delete because Log runs a copy of the hook.
        CProbe* dying = late;
        late = nullptr;
        delete dying;
    };
    bool nested = false;
    first.hook = [&] {
        if (!nested) {
            // Must be set before the inner Resize, which calls this same hook again and would
            // otherwise recurse without end.
            nested = true;
            bridge->Resize(5, 6);
        }
    };
    calls.clear();
    bridge->Resize(7, 8);
    // The outer 7x8 reaches a, whose hook starts 5x6; that one visits a, then b, which deletes
    // itself. Back in the outer walk b is gone, so there is no "b:resize7x8".
    EXPECT_EQ(calls, (std::vector<std::string>{"a:resize7x8", "a:resize5x6", "b:resize5x6"}));
    EXPECT_EQ(bridge->GetPendingCount(), 1);
    // The hook refers to locals that are destroyed before the probe is.
    first.hook = nullptr;
}

namespace {

// Keeps its own log, so cursor requests are checked apart from the listener calls.
struct CHardware : vosk::IMouseHardware
{
    std::vector<std::string> log;
    void ShowCursor() override { log.push_back("show"); }
    void HideCursor() override { log.push_back("hide"); }
    void SetCursor(int type) override { log.push_back("cursor" + std::to_string(type)); }
    void GrabInput(bool grab) override { log.push_back(grab ? "grab" : "free"); }
};

}  // namespace

TEST_F(EventBridge, CursorRequestsGoToTheMouseHardwareWhenSet)
{
    bridge->HideCursor();  // none set: ignored
    auto* hardware = new CHardware;
    bridge->SetMouseHardware(hardware);
    bridge->HideCursor();
    bridge->ShowCursor();
    bridge->SetCursor(4);
    bridge->GrabInput(true);
    EXPECT_EQ(hardware->log, (std::vector<std::string>{"hide", "show", "cursor4", "grab"}));
    delete hardware;  // takes itself off the bridge
    EXPECT_EQ(bridge->GetMouseHardware(), nullptr);
    // Has no expectation of its own: the request must simply be ignored again now that the
    // hardware is gone.
    bridge->SetCursor(1);
}

TEST_F(EventBridge, ListenersOutlivingTheBridgeDoNotRecreateIt)
{
    auto* listener = new CProbe("x");
    RegisterAll(bridge, listener);
    CEventBridge::Delete();
    // The listener's destructor runs with no bridge left. It must not create a new one just to
    // unregister, which GetExisting() can tell because it does not create one either.
    delete listener;
    EXPECT_EQ(CEventBridge::GetExisting(), nullptr);
}
