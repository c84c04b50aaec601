// Built-in test of signals and slots: values reach their slots in connection order, a
// cycle of signals ends where a value stops changing, and whichever of signal and receiver
// goes first takes the connections between them away.
#include <memory>
#include <utility>

#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"
#include "vosk/utils/signalslot/signal.h"

namespace vosk {
namespace test {

namespace {

// Counts every call of Foo::SetValue on any object, also those that change nothing. CycleSteps
// sets it to 0 just before the stretch it measures.
int setValueCalls = 0;
int storedA = 0;
int storedB = 0;

// A slot target without a receiver object: its connection goes only with the signal. It leaves the
// values in the two globals because it has no object to keep them in.
int StoreValues(int a, int b)
{
    storedA = a;
    storedB = b;
    return 0;
}

typedef std::pair<int, int> CPair;

// Both a source and a receiver of signals, so that two of them can be joined into a loop.
class Foo
{
public:
    Foo() : value(0) {}
    CSignalReceiver* GetSignalReceiver() { return &receivers; }

    void SetValue(int v)
    {
        ++setValueCalls;
        // This return is what ends a loop. Without it two objects connected both ways would call
        // each other until the stack ran out.
        if (v == value)
            return;
        // The value must be stored before Emit, because the emission can come back into this
        // method and has to find the new value to stop.
        value = v;
        changed.Emit(v);
    }

    CSignalReceiver receivers;
    CSignal changed;
    int value;
};

// Two separate pairs let a test see which of two signals reached the object; a value sent to the
// wrong slot shows up in the wrong pair.
class SignalTestObject
{
public:
    CSignalReceiver* GetSignalReceiver() { return &receivers; }
    void SetA(int x, int y) { a = CPair(x, y); }
    void SetB(int x, int y) { b = CPair(x, y); }

    CSignalReceiver receivers;
    CPair a;
    CPair b;
};

template <class T>
class CCoordinates
{
public:
    CCoordinates() : x(T()), y(T()) {}
    virtual ~CCoordinates() = default;
    CSignalReceiver* GetSignalReceiver() { return &receivers; }

    virtual void SetCoordinates(T newX, T newY)
    {
        // Only a repeat of both coordinates is silent; a change in one of them emits both.
        if (newX == x && newY == y)
            return;
        x = newX;
        y = newY;
        changed.Emit(x, y);
    }
    // A non-virtual way in for the event maker; SetCoordinates is still dispatched virtually from
    // here.
    void CallSetCoordinates(T newX, T newY) { SetCoordinates(newX, newY); }

    CSignalReceiver receivers;
    CSignal changed;
    T x;
    T y;
};

// Owns source through a raw pointer, so a copy would delete it twice. The destructor body runs
// before the members go, so the signal inside source is destroyed while receivers still exists.
class SignalInheritanceTest
{
public:
    SignalInheritanceTest() : source(nullptr) {}
    ~SignalInheritanceTest() { delete source; }
    CSignalReceiver* GetSignalReceiver() { return &receivers; }

    void DoNothing() {}
    void Setup()
    {
        // Lets Setup run more than once without a leak; on the first call the pointer is null and
        // delete does nothing.
        delete source;
        source = new Foo;
        source->changed.Connect(new CSlot(this, &SignalInheritanceTest::DoNothing));
    }

    CSignalReceiver receivers;
    Foo* source;
};

int CycleSteps()
{
    std::unique_ptr<Foo> a(new Foo);
    std::unique_ptr<Foo> b(new Foo);
    a->SetValue(0);
    b->SetValue(1);
    // Slots handed to Connect are never deleted by the test, unlike the unconnected ones in
    // SlotRecordSteps.
    a->changed.Connect(new CSlot(b.get(), &Foo::SetValue));
    // The connection runs from a to b only, so a change in b leaves a at 0.
    b->SetValue(11);
    VOSK_TEST_CHECK(a->value == 0 && b->value == 11);
    a->SetValue(79);
    VOSK_TEST_CHECK(a->value == 79 && b->value == 79);

    b->changed.Connect(new CSlot(a.get(), &Foo::SetValue));
    setValueCalls = 0;
    a->SetValue(0);
    // A takes 0 and emits, B takes 0 and emits, A already holds 0: three calls in all
    VOSK_TEST_CHECK(a->value == 0 && b->value == 0 && setValueCalls == 3);

    // b was at both ends: a's signal led to it, and its own signal led to a. Its destruction must
    // clear a's connection list and a's slot record alike.
    b.reset();
    VOSK_TEST_CHECK(a->changed.GetConnectionCount() == 0u && a->receivers.GetSlotCount() == 0u);
    return 0;
}

// The wiring is crossed: c1 feeds s->a, r->b and the free function, c2 feeds s->b and r->a. Each
// emission must change its own targets and leave the others alone.
int FanOutSteps()
{
    std::unique_ptr<CCoordinates<int>> c1(new CCoordinates<int>);
    std::unique_ptr<CCoordinates<int>> c2(new CCoordinates<int>);
    std::unique_ptr<SignalTestObject> s(new SignalTestObject);
    std::unique_ptr<SignalTestObject> r(new SignalTestObject);
    c1->changed.Connect(new CSlot(s.get(), &SignalTestObject::SetA));
    c1->changed.Connect(new CSlot(r.get(), &SignalTestObject::SetB));
    c1->changed.Connect(new CSlot(&StoreValues));
    c2->changed.Connect(new CSlot(s.get(), &SignalTestObject::SetB));
    c2->changed.Connect(new CSlot(r.get(), &SignalTestObject::SetA));

    storedA = storedB = 0;
    c1->SetCoordinates(5, 7);
    VOSK_TEST_CHECK(s->a == CPair(5, 7) && r->b == CPair(5, 7) && storedA == 5 && storedB == 7);
    VOSK_TEST_CHECK(s->b == CPair(0, 0) && r->a == CPair(0, 0));
    c2->SetCoordinates(1, 2);
    VOSK_TEST_CHECK(s->b == CPair(1, 2) && r->a == CPair(1, 2) && s->a == CPair(5, 7));
    c1->SetCoordinates(2, 3);
    c1->SetCoordinates(3, 4);
    VOSK_TEST_CHECK(s->a == CPair(3, 4) && r->b == CPair(3, 4) && storedA == 3 && storedB == 4);

    r.reset();
    s.reset();
    VOSK_TEST_CHECK(c1->changed.GetConnectionCount() == 1u);  // the free function stays
    VOSK_TEST_CHECK(c2->changed.GetConnectionCount() == 0u);
    c2.reset();
    c1.reset();
    return 0;
}

int LifetimeSteps()
{
    std::unique_ptr<CCoordinates<int>> c3(new CCoordinates<int>);
    std::unique_ptr<SignalTestObject> r(new SignalTestObject);
    c3->changed.Connect(new CSlot(r.get(), &SignalTestObject::SetA));
    // Does not own the object; it must not be used after c3.reset() below.
    CCoordinates<int>* virtualCall = c3.get();
    virtualCall->SetCoordinates(5, 7);
    VOSK_TEST_CHECK(r->a == CPair(5, 7));
    r.reset();
    VOSK_TEST_CHECK(c3->changed.GetConnectionCount() == 0u);
    virtualCall->SetCoordinates(4, 6);  // reaches no slot
    VOSK_TEST_CHECK(c3->x == 4 && c3->y == 6);

    std::unique_ptr<SignalTestObject> s(new SignalTestObject);
    c3->changed.Connect(new CSlot(s.get(), &SignalTestObject::SetA));
    // These values must differ from the (4, 6) set above, or SetCoordinates would return early and
    // s would receive nothing.
    virtualCall->SetCoordinates(5, 7);
    VOSK_TEST_CHECK(s->a == CPair(5, 7) && s->receivers.GetSlotCount() == 1u);
    // The opposite order to the one above: the signal goes first and the receiver must forget the
    // slot.
    c3.reset();
    VOSK_TEST_CHECK(s->receivers.GetSlotCount() == 0u);
    s.reset();
    return 0;
}

int SlotRecordSteps()
{
    std::unique_ptr<SignalInheritanceTest> receiver(new SignalInheritanceTest);
    // A slot enters itself in the receiver's records when it is built, before any signal is
    // involved, and deleting it takes the entry out again.
    CSlot* slot = new CSlot(receiver.get(), &SignalInheritanceTest::DoNothing);
    VOSK_TEST_CHECK(receiver->receivers.GetSlotCount() == 1u && slot->GetReceiver() == &receiver->receivers);
    delete slot;
    VOSK_TEST_CHECK(receiver->receivers.GetSlotCount() == 0u);
    // The cast gives the null pointer a class type, which a bare nullptr lacks.
    CSlot* unbound = new CSlot(static_cast<SignalInheritanceTest*>(nullptr), &SignalInheritanceTest::DoNothing);
    VOSK_TEST_CHECK(unbound->GetReceiver() == nullptr);
    delete unbound;
    receiver.reset();
    return 0;
}

int EventMakerSteps()
{
    // Both objects and coordinates are declared before events, so they outlive the events that
    // point at them.
    SignalInheritanceTest first;
    SignalInheritanceTest second;
    std::unique_ptr<CCoordinates<int>> coordinates(new CCoordinates<int>);
    std::unique_ptr<CGenericEventBase> events[] = {
        std::unique_ptr<CGenericEventBase>(CreateGenericEvent0(&first, &SignalInheritanceTest::DoNothing)),
        std::unique_ptr<CGenericEventBase>(CreateGenericEvent0(&second, &SignalInheritanceTest::DoNothing)),
        std::unique_ptr<CGenericEventBase>(CreateGenericEvent0(&second, &SignalInheritanceTest::Setup)),
        std::unique_ptr<CGenericEventBase>(
            CreateGenericEvent2(coordinates.get(), &CCoordinates<int>::CallSetCoordinates))};
    VOSK_TEST_CHECK(events[0]->GetTarget() == &first && events[0]->GetArgumentCount() == 0);
    // Equality follows the method and not the target: events 0 and 1 have different targets but
    // the same method, events 1 and 2 the same target but different methods.
    VOSK_TEST_CHECK(events[1]->IsEqual(events[0].get()) && !events[2]->IsEqual(events[1].get()));
    VOSK_TEST_CHECK(events[3]->GetTarget() == coordinates.get() && events[3]->GetArgumentCount() == 2);
    // Setup would have filled source, so a null here shows that making and comparing events calls
    // no method.
    VOSK_TEST_CHECK(second.source == nullptr);  // nothing was invoked
    return 0;
}

}  // namespace

int SignalSlotTest()
{
    // The groups share only the globals, and each group that reads one sets it first, so they do
    // not depend on their order.
    int (*const steps[])() = {CycleSteps, FanOutSteps, LifetimeSteps, SlotRecordSteps, EventMakerSteps};
    for (int (*step)() : steps)
        if (int failed = step())
            return failed;
    return 0;
}

}  // namespace test
}  // namespace vosk
