/*
 * Links signals to receivers through connection records and undoes the links from whichever side
 * goes first. A connected record is owned by its signal and may also be listed at a receiver.
 * While Deliver runs, list entries are set to null instead of erased, and discarded records are
 * parked on the outermost frame, so neither the iteration nor a running call object loses its
 * ground. Nested deliveries form a chain of stack frames through the frames member.
 */
#include "vosk/utils/signalslot/signal.h"

#include <algorithm>

#include "vosk/tasks/log.h"

namespace vosk {

// --- receiver ---

CSignalReceiver::~CSignalReceiver()
{
    // RemoveSlotsOf detaches further records from this same list, so each pass takes the front
    // entry afresh instead of holding an iterator.
    while (!slots.empty()) {
        CSlot* record = slots.front();
        slots.erase(slots.begin());
        record->receiverList = nullptr;
        if (CSignal* signal = record->signal) {
            // this record and every other connection from that signal to this receiver go
            signal->RemoveSlotsOf(this, record);
        } else {
            record->receiver = nullptr;  // unconnected: it stays with its owner
        }
    }
}

void CSignalReceiver::AddSlot(CSlot* slot)
{
    if (!slot)
        return;
    if (slot->receiverList && slot->receiverList != this)
        slot->receiverList->RemoveSlot(slot);
    slot->receiver = this;
    slot->receiverList = this;
    slots.push_back(slot);
}

void CSignalReceiver::RemoveSlot(CSlot* slot)
{
    slots.erase(std::remove(slots.begin(), slots.end(), slot), slots.end());
}

// --- connection record ---

CSlot::CSlot(const CSlot& prototype)
{
    if (!prototype.event)
        return;
    // The copy gets its own call object, since each record deletes its own, and it starts without
    // a signal.
    event = prototype.event->Clone();
    savable = prototype.savable;
    if (prototype.receiver)
        prototype.receiver->AddSlot(this);
}

CSlot::~CSlot()
{
    if (CSignal* owner = signal) {
        // Forget only drops the list entry; it must not delete the record, whose destruction is
        // already under way.
        signal = nullptr;
        owner->Forget(this);
    }
    DetachFromReceiver();
    delete event;
}

void CSlot::DetachFromReceiver()
{
    if (receiverList)
        receiverList->RemoveSlot(this);
    receiverList = nullptr;
    receiver = nullptr;
}

// --- signal ---

CSignal::~CSignal()
{
    CEmitFrame* outermost = Outermost();
    // Each running delivery tests only its own frame, so all of them have to be told.
    for (CEmitFrame* frame = frames; frame; frame = frame->outer)
        frame->signalDestroyed = true;
    for (CSlot* record : slots) {
        if (!record)
            continue;
        record->signal = nullptr;
        record->DetachFromReceiver();
        // An outer delivery may still be inside this record's call, so deletion waits until the
        // outermost one ends.
        if (outermost)
            outermost->parked.push_back(record);
        else
            delete record;
    }
    slots.clear();
}

CSignal& CSignal::Connect(CSlot* slot)
{
    if (!slot)
        return *this;
    // A second owner would delete the record twice.
    if (slot->signal) {
        CLog::GetSingleton()->Warning() << "CSignal::Connect() - the slot is already connected to a signal"
                                        << std::endl;
        return *this;
    }
    slot->signal = this;
    slots.push_back(slot);
    return *this;
}

void CSignal::Emit()
{
    Deliver([](CGenericEventBase* e) { e->Invoke0(); });
}

std::size_t CSignal::GetConnectionCount() const
{
    return static_cast<std::size_t>(std::count_if(slots.begin(), slots.end(), [](CSlot* s) { return s != nullptr; }));
}

void CSignal::Deliver(const std::function<void(CGenericEventBase*)>& call)
{
    CEmitFrame frame{frames, false, {}};
    frames = &frame;
    // The end is tested before each step, so connections appended meanwhile are reached;
    // entries are never erased while a delivery runs.
    for (auto it = slots.begin(); it != slots.end(); ++it) {
        CSlot* record = *it;
        if (!record || !record->event)
            continue;
        call(record->event);
        // The list and its iterator are gone now; only the frame, which lives on this stack, may
        // still be used.
        if (frame.signalDestroyed)
            break;
    }
    if (!frame.signalDestroyed) {
        frames = frame.outer;
        // An outer delivery may be standing on a null entry, so the sweep waits for the last
        // frame.
        if (!frames)
            slots.remove(nullptr);
    }
    for (CSlot* record : frame.parked)
        delete record;
}

CSignal::CEmitFrame* CSignal::Outermost() const
{
    CEmitFrame* frame = frames;
    while (frame && frame->outer)
        frame = frame->outer;
    return frame;
}

void CSignal::RemoveSlotsOf(CSignalReceiver* r, CSlot* record)
{
    for (auto it = slots.begin(); it != slots.end();) {
        // Entries emptied during a delivery are null and must be skipped before they are read.
        if (*it && ((r && (*it)->receiver == r) || *it == record))
            it = Discard(it);
        else
            ++it;
    }
}

void CSignal::Forget(CSlot* slot)
{
    auto it = std::find(slots.begin(), slots.end(), slot);
    if (it == slots.end())
        return;
    if (frames)
        *it = nullptr;
    else
        slots.erase(it);
}

std::list<CSlot*>::iterator CSignal::Discard(std::list<CSlot*>::iterator it)
{
    CSlot* record = *it;
    // Cleared first so that the record's destructor does not call back into Forget.
    record->signal = nullptr;
    record->DetachFromReceiver();
    if (CEmitFrame* outermost = Outermost()) {
        *it = nullptr;
        outermost->parked.push_back(record);
        return ++it;
    }
    it = slots.erase(it);
    delete record;
    return it;
}

}  // namespace vosk
