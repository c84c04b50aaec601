#pragma once
// Signals and slots. A vosk::CSignal is a member of the emitting object and owns an ordered
// list of connections (vosk::CSlot); emitting calls them in connection order with the
// arguments wrapped in vosk::CAnyContainer. A connection's target carries a receiver part
// (vosk::CSignalReceiver), either as a base or reached through a member function
// GetSignalReceiver(); whichever of signal and receiver dies first takes the connections
// between them away.
//
//   button.clicked.Connect(new vosk::CSlot(menu, &CMenu::OnStart));
//   button.clicked.Emit();
//
// Delivery is synchronous and nests. A handler may connect, delete connections, destroy
// receivers or destroy the emitting signal itself: delivery stays sound, connections added
// behind the current one are reached, and every connection still connected when its turn
// comes is called. Main thread only; nothing is locked; nothing is reported.

#include <functional>
#include <list>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "vosk/utils/signalslot/genericevent.h"
#include "vosk/utils/signalslot/slottable.h"

namespace vosk {

class CSignal;
class CSlot;
class CXmlFileSys;

// The connections that call into an object. Not owned: destroying the receiver makes their
// signals destroy them.
class CSignalReceiver
{
public:
    CSignalReceiver() = default;
    // A copy is a different object: no connection points at it.
    CSignalReceiver(const CSignalReceiver&) {}
    CSignalReceiver& operator=(const CSignalReceiver&) { return *this; }
    virtual ~CSignalReceiver();

    // Records the connection as calling into this object (leaving any other receiver).
    void AddSlot(CSlot* slot);
    CSignalReceiver* GetSignalReceiver() { return this; }
    std::size_t GetSlotCount() const { return slots.size(); }

private:
    friend class CSlot;
    void RemoveSlot(CSlot* slot);

    std::vector<CSlot*> slots;
};

namespace signalslot_detail {

template <class T, class = void>
struct HasReceiverAccessor : std::false_type
{
};
template <class T>
struct HasReceiverAccessor<T, std::void_t<decltype(std::declval<T&>().GetSignalReceiver())>> : std::true_type
{
};

template <class T>
CSignalReceiver* ReceiverOf(T* target)
{
    static_assert(HasReceiverAccessor<T>::value,
                  "a slot's target needs a receiver part: derive from vosk::CSignalReceiver "
                  "or provide CSignalReceiver* GetSignalReceiver()");
    return target ? target->GetSignalReceiver() : nullptr;
}

}  // namespace signalslot_detail

// One connection: an owned call object, the target's receiver and the owning signal.
class CSlot
{
public:
    // On a member function of target (no to three arguments). A null target makes a
    // prototype for the named-slot registry.
    template <class T, class R>
    CSlot(T* target, R (T::*function)())
    {
        Bind(target, new (std::nothrow) CGenericEvent0<T, R>(target, function));
    }
    template <class T, class R, class A>
    CSlot(T* target, R (T::*function)(A))
    {
        Bind(target, new (std::nothrow) CGenericEvent1<T, R, A>(target, function));
    }
    template <class T, class R, class A, class B>
    CSlot(T* target, R (T::*function)(A, B))
    {
        Bind(target, new (std::nothrow) CGenericEvent2<T, R, A, B>(target, function));
    }
    template <class T, class R, class A, class B, class C>
    CSlot(T* target, R (T::*function)(A, B, C))
    {
        Bind(target, new (std::nothrow) CGenericEvent3<T, R, A, B, C>(target, function));
    }
    // On a free function (never savable, no target).
    template <class R>
    explicit CSlot(R (*function)()) : event(new (std::nothrow) CSGenericEvent0<R>(function))
    {
    }
    template <class R, class A, class B>
    explicit CSlot(R (*function)(A, B)) : event(new (std::nothrow) CSGenericEvent2<R, A, B>(function))
    {
    }
    // An unconnected copy with a clone of the call object. It calls into the same object,
    // so it is recorded with the same receiver.
    CSlot(const CSlot& prototype);
    CSlot& operator=(const CSlot&) = delete;
    // Leaves its signal's list and its receiver's list, and destroys the call object.
    ~CSlot();

    CGenericEventBase* GetEvent() const { return event; }
    CSignalReceiver* GetReceiver() const { return receiver; }
    CSignal* GetSignal() const { return signal; }
    bool IsSavable() const { return savable; }
    void SetSavable(bool value) { savable = value; }

private:
    friend class CSignal;
    friend class CSignalReceiver;

    template <class T>
    void Bind(T* target, CGenericEventBase* made)
    {
        event = made;
        if (css::CSSObject<T>* table = css::CSSObject<T>::GetSingleton())
            savable = table->HasNamedSlots();
        if (CSignalReceiver* r = signalslot_detail::ReceiverOf(target))
            r->AddSlot(this);
    }
    // Takes the record out of its receiver's list and forgets the receiver.
    void DetachFromReceiver();

    CGenericEventBase* event = nullptr;
    CSignalReceiver* receiverList = nullptr;  // the receiver whose list holds this record
    CSignalReceiver* receiver = nullptr;
    CSignal* signal = nullptr;
    bool savable = false;
};

class CSignal
{
public:
    CSignal() = default;
    // A copy is a different signal: it starts without connections.
    CSignal(const CSignal&) {}
    CSignal& operator=(const CSignal&) { return *this; }
    // Disconnects and destroys every connection.
    ~CSignal();

    // Takes ownership of slot and appends it. A null slot changes nothing; a slot that is
    // already connected is refused (with a log line).
    CSignal& Connect(CSlot* slot);

    void Emit();
    template <class A>
    void Emit(const A& a)
    {
        Deliver([&](CGenericEventBase* e) {
            CAnyContainer first(a);
            e->Invoke1(first);
        });
    }
    template <class A, class B>
    void Emit(const A& a, const B& b)
    {
        Deliver([&](CGenericEventBase* e) {
            CAnyContainer first(a);
            CAnyContainer second(b);
            e->Invoke2(first, second);
        });
    }
    template <class A, class B, class C>
    void Emit(const A& a, const B& b, const C& c)
    {
        Deliver([&](CGenericEventBase* e) {
            CAnyContainer first(a);
            CAnyContainer second(b);
            CAnyContainer third(c);
            e->Invoke3(first, second, third);
        });
    }

    // Writes one "Slot" child (attributes "target" and "function") per savable connection
    // to a named slot of a named object; reading connects, after the existing connections,
    // every "Slot" child whose object and slot can be found. What cannot be resolved is
    // skipped silently.
    void Serialize(CXmlFileSys& fs);

    // The connections in order (entries of connections dropped during a delivery read null
    // until it ends).
    const std::list<CSlot*>& GetSlots() const { return slots; }
    std::size_t GetConnectionCount() const;

private:
    friend class CSlot;
    friend class CSignalReceiver;

    // One running delivery. Records taken out while a delivery runs are parked in the
    // outermost frame and destroyed when it ends, so a call object is never destroyed
    // under its own call.
    struct CEmitFrame
    {
        CEmitFrame* outer;
        bool signalDestroyed;
        std::vector<CSlot*> parked;
    };

    void Deliver(const std::function<void(CGenericEventBase*)>& call);
    CEmitFrame* Outermost() const;
    // Disconnects and destroys (or parks) record and every connection whose receiver is r.
    void RemoveSlotsOf(CSignalReceiver* r, CSlot* record);
    // Removes the entry of a record that is being destroyed elsewhere.
    void Forget(CSlot* slot);
    // Disconnects the record at it and destroys or parks it; returns the next position.
    std::list<CSlot*>::iterator Discard(std::list<CSlot*>::iterator it);

    std::list<CSlot*> slots;
    CEmitFrame* frames = nullptr;
};

}  // namespace vosk
