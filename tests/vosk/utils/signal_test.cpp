/*
 * Tests signals, the slots that connect them to member or free functions, and the clean-up when
 * either side goes away. Handlers append to one shared log, so a single comparison shows who was
 * called, in which order and with which converted arguments. Connected slots are created with new
 * and, unless a test deletes one by hand, left for the signal or the receiver to remove. A
 * receiver can also carry a hook that runs inside its handler, which is how the tests destroy
 * signals, receivers and slots in the middle of a delivery.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vosk/utils/signalslot/signal.h"

using vosk::CSignal;
using vosk::CSlot;

namespace {

// Shared by all tests here: the fixture clears it before each one, and longer tests clear it again
// between sections.
std::vector<std::string> calls;

struct CReceiver : vosk::CSignalReceiver
{
    std::string id;
    std::function<void()> hook;  // runs inside every handler; may delete this receiver

    explicit CReceiver(std::string id) : id(std::move(id)) {}

    // Logs before running the hook, because the hook may inspect the log's size and may delete
    // this object.
    void Run(const std::string& what)
    {
        calls.push_back(id + what);
        if (hook) {
            // The copy keeps the function alive while it runs, even if it clears the hook or
            // deletes this receiver. Nothing after the call may touch a member.
            auto h = hook;
            h();
        }
    }
    void Zero() { Run(""); }
    int One(int a) { Run("(" + std::to_string(a) + ")"); return a; }
    void Text(const std::string& s) { Run("[" + s + "]"); }
    // The float is logged as tenths without a decimal point, so 2.5 appears as 25.
    void Two(int a, float b) { Run("(" + std::to_string(a) + "," + std::to_string(int(b * 10)) + ")"); }
    void Three(int a, int b, int c)
    {
        Run("(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + ")");
    }
};

void FreeZero() { calls.push_back("free"); }
int FreeTwo(int a, int b) { calls.push_back("free" + std::to_string(a + b)); return a + b; }

struct Signal : ::testing::Test
{
    void SetUp() override { calls.clear(); }
};

}  // namespace

TEST_F(Signal, DeliversInConnectionOrderWithConvertedArguments)
{
    CSignal empty;
    empty.Emit();
    empty.Emit(1, 2);
    EXPECT_TRUE(calls.empty());

    CReceiver a("a"), b("b"), c("c");
    CSignal zero;
    // Connecting null adds nothing but still returns the signal, so calls can be chained.
    EXPECT_EQ(&zero.Connect(nullptr), &zero);
    zero.Connect(new CSlot(&a, &CReceiver::Zero)).Connect(new CSlot(&b, &CReceiver::Zero));
    zero.Connect(new CSlot(&c, &CReceiver::Zero)).Connect(new CSlot(&FreeZero));
    zero.Emit();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "free"}));

    // one, two and three arguments; a slot of another arity is skipped without a word
    calls.clear();
    CSignal one, two, three;
    one.Connect(new CSlot(&a, &CReceiver::One)).Connect(new CSlot(&b, &CReceiver::Text));
    one.Connect(new CSlot(&c, &CReceiver::Zero));
    // Arguments are converted to what each handler takes: the number 12 reaches Text as "12", and
    // the string "34" reaches One as 34. Zero takes no argument, so c is passed over.
    one.Emit(12);
    one.Emit(std::string("34"));
    two.Connect(new CSlot(&a, &CReceiver::Two)).Connect(new CSlot(&FreeTwo));
    // FreeTwo takes two ints, so 2.5 arrives as 2 and the log shows 5 + 2 = 7.
    two.Emit(5, 2.5f);
    three.Connect(new CSlot(&a, &CReceiver::Three)).Connect(new CSlot(&b, &CReceiver::Two));
    three.Emit(1, 2, 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a(12)", "b[12]", "a(34)", "b[34]", "a(5,25)", "free7", "a(1,2,3)"}));
}

TEST_F(Signal, AConnectionBelongsToOneSignal)
{
    CReceiver a("a");
    CSignal first, second;
    CSlot* slot = new CSlot(&a, &CReceiver::Zero);
    first.Connect(slot);
    // The refusal must leave the slot on the first signal, which still delivers through it below.
    second.Connect(slot);  // refused
    EXPECT_EQ(second.GetConnectionCount(), 0u);
    first.Connect(slot);  // refused too: no double entry
    first.Emit();
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
}

TEST_F(Signal, WhicheverSideDiesFirstTakesTheConnectionsAway)
{
    // receiver first: twice on one signal, once on another
    {
        auto r = std::make_unique<CReceiver>("r");
        CReceiver other("o");
        CSignal s1, s2;
        s1.Connect(new CSlot(r.get(), &CReceiver::Zero)).Connect(new CSlot(&other, &CReceiver::Zero));
        s1.Connect(new CSlot(r.get(), &CReceiver::One));
        s2.Connect(new CSlot(r.get(), &CReceiver::One)).Connect(new CSlot(&other, &CReceiver::One));
        EXPECT_EQ(r->GetSlotCount(), 3u);
        // Removes all three of r's connections, across both signals, and leaves those of the other
        // receiver alone.
        r.reset();
        EXPECT_EQ(s1.GetConnectionCount(), 1u);
        EXPECT_EQ(s2.GetConnectionCount(), 1u);
        s1.Emit();
        s2.Emit(7);
        EXPECT_EQ(calls, (std::vector<std::string>{"o", "o(7)"}));
    }  // the signals go after the receiver without touching it

    // signal first
    {
        CReceiver r("r");
        {
            CSignal s;
            s.Connect(new CSlot(&r, &CReceiver::Zero)).Connect(new CSlot(&r, &CReceiver::Zero));
            EXPECT_EQ(r.GetSlotCount(), 2u);
        }
        EXPECT_EQ(r.GetSlotCount(), 0u);
    }

    // an unconnected record outlives its receiver and is deleted afterwards
    CSlot* loose;
    {
        CReceiver r("r");
        loose = new CSlot(&r, &CReceiver::Zero);
    }
    // The dying receiver has cleared the pointer to itself, so deleting the slot does not reach
    // back into a destroyed object.
    EXPECT_EQ(loose->GetReceiver(), nullptr);
    delete loose;

    // a connected record deleted by hand leaves its signal
    CReceiver r("r");
    CSignal s;
    CSlot* manual = new CSlot(&r, &CReceiver::Zero);
    s.Connect(manual).Connect(new CSlot(&r, &CReceiver::One));
    // The slot has to leave both lists, the signal's and the receiver's, or one of them would keep
    // a dangling pointer.
    delete manual;
    EXPECT_EQ(s.GetConnectionCount(), 1u);
    EXPECT_EQ(r.GetSlotCount(), 1u);
}

TEST_F(Signal, ACopiedConnectionIsCutWhenItsTargetDies)
{
    auto r = std::make_unique<CReceiver>("r");
    CSignal s1, s2;
    CSlot* original = new CSlot(r.get(), &CReceiver::Zero);
    s1.Connect(original);
    // The copy keeps the target but not the signal, so it starts unconnected and s2 can accept it.
    CSlot* copy = new CSlot(*original);
    EXPECT_EQ(copy->GetSignal(), nullptr);
    s2.Connect(copy);
    s2.Emit();
    // The copy is known to the receiver just like the original. Otherwise the second emit on s2
    // would call a destroyed object.
    r.reset();
    s1.Emit();
    s2.Emit();
    EXPECT_EQ(calls, std::vector<std::string>{"r"});
    EXPECT_EQ(s2.GetConnectionCount(), 0u);
}

TEST_F(Signal, ExchangeBetweenTwoObjectsStopsWhenTheValueIsUnchanged)
{
    struct CValue : vosk::CSignalReceiver
    {
        int value = 0;
        int sets = 0;
        CSignal changed;
        void Set(int v)
        {
            ++sets;
            if (v == value)
                return;
            // The value is stored before emitting, so a call that comes back round finds it
            // unchanged and stops there.
            value = v;
            changed.Emit(v);
        }
    };
    auto first = std::make_unique<CValue>();
    auto second = std::make_unique<CValue>();
    first->changed.Connect(new CSlot(second.get(), &CValue::Set));
    second->changed.Connect(new CSlot(first.get(), &CValue::Set));
    // first stores 5 and emits, second stores 5 and emits back, and first sees no change. That
    // makes two calls of Set on first and one on second.
    first->Set(5);
    EXPECT_EQ(first->value, 5);
    EXPECT_EQ(second->value, 5);
    EXPECT_EQ(first->sets, 2);
    EXPECT_EQ(second->sets, 1);

    // first is both a sender and a receiver, so its end must remove the connections in both
    // directions.
    first.reset();
    EXPECT_EQ(second->changed.GetConnectionCount(), 0u);
    EXPECT_EQ(second->GetSlotCount(), 0u);
}

// Handlers that tear things down in the middle of a delivery.
TEST_F(Signal, DeliveryStaysSoundWhenHandlersDestroyThingsMidEmit)
{
    // the handler deletes the emitting signal (with its owner)
    {
        struct COwner
        {
            CSignal signal;
        };
        auto* owner = new COwner;
        CReceiver a("a"), b("b");
        owner->signal.Connect(new CSlot(&a, &CReceiver::Zero)).Connect(new CSlot(&b, &CReceiver::Zero));
        // The signal is destroyed while its own Emit is still running, so Emit must notice, skip b
        // and touch no member on the way out.
        a.hook = [&] { delete owner; };
        owner->signal.Emit();
        EXPECT_EQ(calls, std::vector<std::string>{"a"});
        EXPECT_EQ(a.GetSlotCount(), 0u);
        EXPECT_EQ(b.GetSlotCount(), 0u);
    }

    // the handler deletes its own receiver, and the receiver of the connection after it
    calls.clear();
    {
        CSignal s;
        auto* a = new CReceiver("a");
        auto* b = new CReceiver("b");
        CReceiver c("c");
        s.Connect(new CSlot(a, &CReceiver::One)).Connect(new CSlot(b, &CReceiver::One));
        s.Connect(new CSlot(&c, &CReceiver::One)).Connect(new CSlot(a, &CReceiver::One));
        // a holds the first and the fourth connection and b the second. Deleting both in the first
        // handler leaves only c to be reached.
        a->hook = [&] {
            delete b;
            delete a;
        };
        s.Emit(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"a(1)", "c(1)"}));
        EXPECT_EQ(s.GetConnectionCount(), 1u);
        calls.clear();
        s.Emit(2);
        EXPECT_EQ(calls, std::vector<std::string>{"c(2)"});
    }

    // the handler deletes its own connection record and connects a new one, which is
    // reached in the same delivery
    calls.clear();
    {
        CSignal s;
        CReceiver a("a"), b("b");
        CSlot* own = new CSlot(&a, &CReceiver::Zero);
        s.Connect(own);
        // Clearing the hook destroys the stored function in mid-call, which works only because
        // Run() calls a copy. The new slot is added at the end of the list, where the delivery
        // under way still finds it.
        a.hook = [&] {
            a.hook = nullptr;
            delete own;
            s.Connect(new CSlot(&b, &CReceiver::Zero));
        };
        s.Emit();
        EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(s.GetConnectionCount(), 1u);
    }

    // a nested delivery of the same signal destroys a receiver the outer one has not reached
    calls.clear();
    {
        CSignal s;
        CReceiver a("a");
        auto* b = new CReceiver("b");
        s.Connect(new CSlot(&a, &CReceiver::One)).Connect(new CSlot(b, &CReceiver::One));
        // The log's size tells the levels apart: it is 1 at a(1), which starts the inner delivery,
        // and 2 at a(2), which deletes b. Both deliveries must then pass over b's removed
        // connection.
        a.hook = [&] {
            if (calls.size() == 1) {
                s.Emit(2);  // inner: a(2), b(2)
            } else if (b) {
                delete b;  // inside the inner delivery, at a(2)
                b = nullptr;
            }
        };
        s.Emit(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"a(1)", "a(2)"}));
        EXPECT_EQ(s.GetConnectionCount(), 1u);
    }

    // the handler deletes the signal inside a nested delivery
    calls.clear();
    {
        auto* s = new CSignal;
        CReceiver a("a"), b("b");
        s->Connect(new CSlot(&a, &CReceiver::One)).Connect(new CSlot(&b, &CReceiver::One));
        a.hook = [&] {
            if (calls.size() == 1)
                s->Emit(2);
            else
                delete s;
        };
        // The signal dies at a(2), two levels deep, so the inner and the outer delivery both have
        // to stop before b.
        s->Emit(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"a(1)", "a(2)"}));
        EXPECT_EQ(a.GetSlotCount(), 0u);
        EXPECT_EQ(b.GetSlotCount(), 0u);
    }
}

TEST_F(Signal, FreeFunctionConnectionsHaveNoTargetAndAreNotSavable)
{
    // This slot may live on the stack because it is never connected, so nothing else will try to
    // delete it.
    CSlot free(&FreeTwo);
    EXPECT_EQ(free.GetEvent()->GetTarget(), nullptr);
    EXPECT_EQ(free.GetEvent()->GetArgumentCount(), 2);
    EXPECT_FALSE(free.IsSavable());
    EXPECT_EQ(free.GetReceiver(), nullptr);

    // equality compares kind and function, not the bound object
    CReceiver a("a"), b("b");
    std::unique_ptr<vosk::CGenericEventBase> ea(vosk::CreateGenericEvent0(&a, &CReceiver::Zero));
    std::unique_ptr<vosk::CGenericEventBase> eb(vosk::CreateGenericEvent0(&b, &CReceiver::Zero));
    std::unique_ptr<vosk::CGenericEventBase> ec(vosk::CreateGenericEvent1(&a, &CReceiver::One));
    // The first pair differs only in the bound object and counts as equal. The next two differ in
    // the function, and the last also compares a member with a free function.
    EXPECT_TRUE(ea->IsEqual(eb.get()));
    EXPECT_FALSE(ea->IsEqual(ec.get()));
    EXPECT_FALSE(ea->IsEqual(free.GetEvent()));
    std::unique_ptr<vosk::CGenericEventBase> clone(ec->Clone());
    EXPECT_TRUE(clone->IsEqual(ec.get()));
    EXPECT_EQ(clone->GetTarget(), static_cast<void*>(&a));
    // Redirecting the clone makes the same member function run on b, as the log entry shows.
    clone->SetTarget(&b);
    clone->Invoke1(vosk::CAnyContainer(9));
    EXPECT_EQ(calls, std::vector<std::string>{"b(9)"});
}
