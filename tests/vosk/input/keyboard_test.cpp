/*
 * Tests the keyboard device end to end: key events enter through the event bridge, wait in the
 * device, and reach the bindings when its update runs. Probes append every recorded call to one
 * shared journal, so comparing that string with the expected text checks order, repetition and
 * silence together. The device is a singleton, so the fixture deletes it before and after each
 * test to keep bindings and held keys from leaking into the next one. Bindings and events are
 * written as short text specs that the fixture parses.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "vosk/gfx/eventbridge.h"
#include "vosk/input/keyboard.h"

using vosk::CKeyboard;
using vosk::CSmartPtr;
using vosk::IKeyEvent;

namespace {

// Shared by the probes so that calls to different bindings land in one sequence. Tests with two
// phases clear it in between.
std::string journal;

// The keys held, as "[97,98]".
std::string HeldKeys()
{
    std::string held;
    // Walks the codes upwards, so the list is sorted whatever the order of the presses. It asks
    // the device at the moment of the call and thus shows what a handler sees in the middle of a
    // dispatch.
    for (int key = 0; key < CKeyboard::KEY_COUNT; ++key)
        if (CKeyboard::GetSingleton()->IsKeyDown(key))
            held += (held.empty() ? "" : ",") + std::to_string(key);
    return "[" + held + "]";
}

// A binding that writes "<id>d<key><held keys> " on a press and "<id>u..." on a release,
// then runs its hook.
class CProbe : public IKeyEvent
{
public:
    CProbe(std::string id, bool down, bool up, bool blocking)
        : id(std::move(id)), down(down), up(up), blocking(blocking)
    {
    }

    // Plain bindings are recorded through the two calls that know the direction; the combination
    // probe below uses OnKey instead.
    void OnKey(int) override {}
    void OnKeyDown(int key) override { Note("d", key); }
    void OnKeyUp(int key) override { Note("u", key); }
    bool IsDownEvent() const override { return down; }
    bool IsUpEvent() const override { return up; }
    bool IsBlocking() const override { return blocking; }

    // Runs on releases as well as presses. A test sets it after Add; left empty, it does nothing.
    std::function<void()> hook;

private:
    void Note(const char* what, int key)
    {
        // Written before the hook runs, because id is gone if the hook deletes this probe.
        journal += id + what + std::to_string(key) + HeldKeys() + " ";
        if (hook) {
            // The copy also lets a hook reset this member while it is running, as the removal test
            // does.
            auto h = hook;  // the hook may delete this probe
            h();
        }
    }

    std::string id;
    bool down, up, blocking;
};

// A combination binding that writes "<id>d<key>*" when all its keys are down.
class CComboProbe : public vosk::CMultiKeyEvent
{
public:
    CComboProbe(std::string id, const std::vector<int>& keys) : CMultiKeyEvent(keys), id(std::move(id)) {}
    // The star is decided at the time of the call: for 306+115, pressing 115 first gives "Md115",
    // and 306 after it gives "Md306*".
    void OnKey(int key) override { journal += id + "d" + std::to_string(key) + (AreAllKeysDown() ? "*" : "") + " "; }

private:
    std::string id;
};

struct Keyboard : ::testing::Test
{
    void SetUp() override
    {
        // Table tests call SetUp and TearDown again for each row, inside the calls gtest makes, so
        // both must stand being run twice in a row.
        CKeyboard::Delete();
        journal.clear();
        bridge = vosk::CEventBridge::GetSingleton();
        keyboard = CKeyboard::GetSingleton();
    }
    void TearDown() override
    {
        // The device goes first, since it holds raw pointers to the probes in listeners.
        CKeyboard::Delete();
        listeners.clear();
    }

    // "+97" presses, "-97" releases, "|" runs the device's update.
    void Play(const std::string& events)
    {
        std::istringstream in(events);
        std::string event;
        // Only the first character is the direction, so "+-1" presses code -1 and "--1" releases
        // it.
        while (in >> event) {
            if (event == "|")
                keyboard->Update();
            else if (event[0] == '+')
                bridge->KeyDown(std::stoi(event.substr(1)), 0);
            else
                bridge->KeyUp(std::stoi(event.substr(1)), 0);
        }
    }

    // The probe as "<id> <where> <priority> [d][u][b]" where is a key code, "all", or codes joined
    // by "+" for a combination; d and u choose the dispatches it takes part in, b blocks.
    CProbe* Add(const std::string& spec)
    {
        std::istringstream in(spec);
        std::string id, where, flags;
        int priority = 10;
        in >> id >> where >> priority >> flags;
        const bool down = flags.find('d') != std::string::npos, up = flags.find('u') != std::string::npos;
        const bool blocking = flags.find('b') != std::string::npos;
        if (where == "all") {
            // The device gets a raw pointer only; the fixture must keep the probe alive while it
            // is registered.
            listeners.emplace_back(new CProbe(id, down, up, blocking));
            keyboard->AddAllKeysListener(listeners.back().get(), priority);
            return listeners.back().get();
        }
        // The key list is needed twice: the device files the binding under each key, and the probe
        // uses it to tell whether all are down. The result is null because this is no CProbe and
        // has no hook.
        if (where.find('+') != std::string::npos) {
            std::vector<int> keys;
            std::istringstream codes(where);
            for (std::string code; std::getline(codes, code, '+');)
                keys.push_back(std::stoi(code));
            keyboard->AddMultiKeyListener(keys, CSmartPtr<IKeyEvent>(new CComboProbe(id, keys)), priority);
            return nullptr;
        }
        // The smart pointer owns the probe, so the returned pointer is good only while the device
        // keeps the binding.
        CProbe* probe = new CProbe(id, down, up, blocking);
        keyboard->AddKeyListener(std::stoi(where), CSmartPtr<IKeyEvent>(probe), priority);
        return probe;
    }

    vosk::CEventBridge* bridge = nullptr;
    CKeyboard* keyboard = nullptr;
    std::vector<std::unique_ptr<CProbe>> listeners;  // all-keys listeners are not owned
};

TEST_F(Keyboard, DispatchOrderTable)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> bindings;
        const char* events;
        const char* expected;
    };
    // The held keys change as each event is dispatched, not when it arrives. For "+97 -97 +98" the
    // press of 98 still sees [97,98], because the release of 97 comes after both presses. Likewise
    // "+306 +115" in one frame gives "Md306" without a star, then "Md115*".
    const Case cases[] = {
        {"a press and release in one frame see the table set, then cleared",
         {"X 97 10 du"}, "+97 -97 |", "Xd97[97] Xu97[] "},
        {"all presses come before all releases",
         {"X 97 10 du", "Y 98 10 d"}, "+97 -97 +98 |", "Xd97[97] Yd98[97,98] Xu97[98] "},
        {"equal priorities: the newest binding first",
         {"X 97 10 d", "Y 97 10 d", "Z 97 10 d"}, "+97 |", "Zd97[97] Yd97[97] Xd97[97] "},
        {"a smaller priority number goes first",
         {"X 97 10 d", "Y 97 3 d"}, "+97 |", "Yd97[97] Xd97[97] "},
        {"a blocking binding stops later bindings, not an all-keys listener behind them",
         {"W 97 10 d", "X 97 10 db", "L all 20 d"}, "+97 |", "Xd97[97] Ld97[97] "},
        {"a key without bindings reaches nobody, not even all-keys listeners",
         {"L all 5 du", "X 98 10 d"}, "+97 -97 |", ""},
        {"on equal priority the all-keys listener goes first",
         {"A 97 3 d", "B 97 5 d", "C 97 10 d", "L all 5 d"}, "+97 |", "Ad97[97] Ld97[97] Bd97[97] Cd97[97] "},
        {"a blocking all-keys listener at 5 lets only bindings below 5 run, before it",
         {"A 97 3 d", "B 97 5 d", "C 97 10 d", "L all 5 db", "M all 20 d"}, "+97 |", "Ad97[97] Ld97[97] "},
        {"all-keys listeners behind the last binding run after it",
         {"X 97 10 d", "L all 50 d", "M all 40 d"}, "+97 |", "Xd97[97] Md97[97] Ld97[97] "},
        {"presses reach only down bindings, releases only up bindings",
         {"X 97 10 d", "Y 97 10 u", "L all 5 u"}, "+97 -97 |", "Xd97[97] Lu97[] Yu97[] "},
        {"a combination is called for each of its keys and sees the key just pressed",
         {"M 306+115 10"}, "+115 | +306 | -115 -306 | +306 +115 |", "Md115 Md306* Md306 Md115* "},
        {"a held combination consumes its key",
         {"S 115 10 d", "M 306+115 10"}, "+115 | -115 | +306 +115 |", "Md115 Sd115[115] Md306 Md115* "},
    };
    for (const Case& c : cases) {
        SetUp();
        for (const char* binding : c.bindings)
            Add(binding);
        Play(c.events);
        EXPECT_EQ(journal, c.expected) << c.what;
        TearDown();
    }
}

TEST_F(Keyboard, CodesOutsideTheTableAreNeverQueuedListedOrDispatched)
{
    Add("L all 5 du");
    Add("Z 0 10 du");
    Add("T 322 10 du");
    // A binding for an impossible code, alone or in a combination, is refused whole.
    Add("X 323 10 du");
    Add("Y -1 10 du");
    // Had the valid half been kept, the press of 97 below would reach M and L and fill the
    // journal.
    Add("M 97+400 10");
    Play("+323 +-1 +2147483647 +-2147483648 +97 -323 --1 |");
    EXPECT_EQ(journal, "");
    EXPECT_FALSE(keyboard->IsKeyDown(323));
    EXPECT_FALSE(keyboard->IsKeyDown(-1));
    EXPECT_FALSE(keyboard->IsKeyDown(INT_MIN));
    // A key counts as held even when nothing is bound to it.
    EXPECT_TRUE(keyboard->IsKeyDown(97));

    // The lowest and highest valid codes work. 97 was never released, so it shows in both lists,
    // while 322 is missing from the first because its press is dispatched second.
    Play("+0 +322 |");
    EXPECT_EQ(journal, "Ld0[0,97] Zd0[0,97] Ld322[0,97,322] Td322[0,97,322] ");
}

TEST_F(Keyboard, EmptyBindingsAndNullListenersAreIgnored)
{
    // The empty entries use the same key and priority as X, so a stored one would be met in the
    // same dispatch.
    keyboard->AddKeyListener(97, CSmartPtr<IKeyEvent>(), 10);
    keyboard->AddMultiKeyListener({97, 98}, CSmartPtr<IKeyEvent>(), 10);
    keyboard->AddAllKeysListener(nullptr, 10);
    Add("X 97 10 d");
    Play("+97 |");
    EXPECT_EQ(journal, "Xd97[97] ");
}

TEST_F(Keyboard, BindingMadeDuringADispatchWaitsForTheNextKey)
{
    // As a bound "Bind" line does: every press of 97 adds another binding for 97 in front.
    int made = 0;
    std::function<void()> addMore;
    addMore = [&] {
        // Not blocking, so X still runs after it. The number shows which press made it: the second
        // press calls N1 and X, while the N2 made by X stays silent.
        CProbe* more = new CProbe("N" + std::to_string(++made), true, false, false);
        keyboard->AddKeyListener(97, CSmartPtr<IKeyEvent>(more), 10);
    };
    Add("X 97 10 d")->hook = addMore;
    Play("+97 |");
    EXPECT_EQ(journal, "Xd97[97] ");
    journal.clear();
    Play("-97 +97 |");
    EXPECT_EQ(journal, "N1d97[97] Xd97[97] ");
}

TEST_F(Keyboard, AllKeysListenerRemovedDuringADispatchIsNotCalled)
{
    // X removes and deletes L before L's turn. M would block, but it leaves during its own
    // call, so it is not asked and the dispatch goes on.
    CProbe* x = Add("X 97 10 d");
    CProbe* l = Add("L all 20 d");
    CProbe* m = Add("M all 5 db");
    x->hook = [&] {
        keyboard->RemoveAllKeysListener(l);
        // L was the first all-keys probe added, so it is the first element; X belongs to the
        // device and is not in this list.
        listeners.erase(listeners.begin());
        // A second run would use the deleted L.
        x->hook = nullptr;
    };
    // Only unregistered, not deleted: the fixture keeps M until TearDown.
    m->hook = [&] { keyboard->RemoveAllKeysListener(m); };
    Play("+97 |");
    EXPECT_EQ(journal, "Md97[97] Xd97[97] ");
    journal.clear();
    Play("-97 +97 |");
    EXPECT_EQ(journal, "Xd97[97] ");
}

TEST_F(Keyboard, DestroyedDeviceLeavesTheBridge)
{
    // The old bindings die with the device; the bridge keeps no dead listener.
    Add("X 97 10 d");
    CKeyboard::Delete();
    bridge->KeyDown(97, 'a');
    // The pointer from SetUp is dead by now. The new device lacks X, yet records 97 as held, so it
    // did join the bridge.
    keyboard = CKeyboard::GetSingleton();
    Play("+97 |");
    EXPECT_EQ(journal, "");
    EXPECT_TRUE(keyboard->IsKeyDown(97));
}

}  // namespace
