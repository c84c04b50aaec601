/*
 * Works out a timer's time on demand as the parent's time minus start, so a reading climbs the
 * parent chain towards the global time and nothing needs ticking. A paused timer answers from
 * stored instead, which also freezes its running children, because their parent time stands still.
 * Setting, resuming and re-parenting go through SetTimeSigned, which rebuilds start so that the
 * shown time carries on. Children hang in a linked sibling list kept by Attach and Detach.
 */
#include "vosk/utils/timer/timer.h"

#include <utility>
#include <vector>

#include "vosk/utils/timer/globaltime.h"

namespace vosk {

CTimer::CTimer() : CTimer(GetDerivedGlobalTimer()) {}

CTimer::CTimer(CTimer* parent)
    : parent(nullptr), start(0), stored(0), paused(false), deltaBase(0),
      firstChild(nullptr), prevSibling(nullptr), nextSibling(nullptr)
{
    Attach(parent);
    // Needs the link made above, as without a parent the reading comes from the global time.
    start = GetParentTime();
}

CTimer::CTimer(CRootTag)
    : parent(nullptr), start(0), stored(0), paused(false), deltaBase(0),
      firstChild(nullptr), prevSibling(nullptr), nextSibling(nullptr)
{
}

CTimer::CTimer(const CTimer& other)
    : parent(nullptr), start(other.start), stored(other.stored), paused(other.paused),
      deltaBase(other.deltaBase), firstChild(nullptr), prevSibling(nullptr), nextSibling(nullptr)
{
    Attach(other.parent);
}

CTimer::~CTimer()
{
    // Hand every child to our parent, each keeping the time it shows now.
    while (CTimer* child = firstChild) {
        // Read before Detach, which clears the parent that a running child's time depends on.
        std::uint32_t shown = child->GetTime();
        child->Detach();
        child->Attach(parent);
        // A paused child shows stored, which no parent affects; Resume rebuilds start from it
        // later.
        if (!child->paused)
            child->SetTimeSigned(shown);
    }
    Detach();
}

CTimer& CTimer::operator=(const CTimer& other)
{
    start = other.start;
    stored = other.stored;
    paused = other.paused;
    deltaBase = other.deltaBase;
    return *this;
}

CTimer CTimer::operator-(std::uint32_t ms) const
{
    CTimer result(*this);
    result -= ms;
    return result;
}

CTimer CTimer::operator-(const CTimer& other) const
{
    return *this - other.GetTime();
}

CTimer& CTimer::operator-=(std::uint32_t ms)
{
    // Running timers read start and paused ones stored, so both move: with the parent at 1000 and
    // start 400, taking off 100 makes start 500 and the time drops from 600 to 500.
    start += ms;
    stored -= ms;
    return *this;
}

CTimer& CTimer::operator-=(const CTimer& other)
{
    return *this -= other.GetTime();
}

std::uint32_t CTimer::GetTime() const
{
    if (paused)
        return stored < 0 ? 0 : static_cast<std::uint32_t>(stored);
    // Signed, so that a start ahead of the parent shows 0 and a time set beyond the
    // parent's own time shows that time.
    std::int64_t shown = static_cast<std::int64_t>(GetParentTime()) - start;
    return shown < 0 ? 0 : static_cast<std::uint32_t>(shown);
}

float CTimer::GetSeconds() const
{
    return static_cast<float>(GetTime() / 1000.0);
}

std::uint32_t CTimer::GetDeltaTime() const
{
    return GetTime() - deltaBase;
}

float CTimer::GetDeltaSeconds() const
{
    return static_cast<float>(GetDeltaTime() / 1000.0);
}

std::uint32_t CTimer::UpdateDelta()
{
    deltaBase = GetTime();
    return deltaBase;
}

void CTimer::Pause()
{
    if (paused)
        return;
    // Taken before the flag is set, since a paused GetTime would return the old stored value.
    stored = GetTime();
    paused = true;
}

void CTimer::Resume()
{
    if (!paused)
        return;
    paused = false;
    // Leaves the paused stretch out: stored 600 with the parent at 5000 gives start 4400.
    SetTimeSigned(stored);
}

std::uint32_t CTimer::Reset()
{
    std::uint32_t now = GetParentTime();
    stored = 0;
    start = now;
    deltaBase = 0;
    return now;
}

void CTimer::SetTime(std::uint32_t ms)
{
    SetTimeSigned(ms);
}

bool CTimer::IsPaused() const
{
    return paused;
}

void CTimer::Restart()
{
    // Reset goes first because Resume continues from stored, which must be 0 by then.
    Reset();
    Resume();
}

std::uint32_t CTimer::GetParentTime() const
{
    return parent ? parent->GetTime() : GetGlobalTime();
}

void CTimer::SetTimeSigned(std::int64_t shown)
{
    stored = shown;
    // May go negative: showing 500 while the parent is at 200 gives start -300.
    start = static_cast<std::int64_t>(GetParentTime()) - shown;
}

void CTimer::Attach(CTimer* newParent)
{
    parent = newParent;
    if (!parent)
        return;
    nextSibling = parent->firstChild;
    prevSibling = nullptr;
    if (nextSibling)
        nextSibling->prevSibling = this;
    parent->firstChild = this;
}

void CTimer::Detach()
{
    if (!parent)
        return;
    // With no previous sibling this timer heads the list, so the parent's firstChild has to move
    // on.
    if (prevSibling)
        prevSibling->nextSibling = nextSibling;
    else
        parent->firstChild = nextSibling;
    if (nextSibling)
        nextSibling->prevSibling = prevSibling;
    parent = nullptr;
    prevSibling = nextSibling = nullptr;
}

CDerivedGlobalTimer::CDerivedGlobalTimer() : CTimer(CRootTag()) {}

std::uint32_t CDerivedGlobalTimer::GetTime() const
{
    return GetGlobalTime();
}

namespace {

bool rootDestroyed = false;

struct CRootHolder
{
    CDerivedGlobalTimer timer;
    // The body runs before the timer member is destroyed, so the flag is already set while the
    // root hands on its children.
    ~CRootHolder() { rootDestroyed = true; }
};

}  // namespace

CDerivedGlobalTimer* GetDerivedGlobalTimer()
{
    // Timers made while the program exits, after the root is gone, measure against the
    // global time directly.
    if (rootDestroyed)
        return nullptr;
    static CRootHolder holder;
    return &holder.timer;
}

void SetGlobalTimeSource(const CSmartPtr<IGlobalTimerImpl>& source)
{
    std::vector<std::pair<CTimer*, std::uint32_t>> shown;
    if (CDerivedGlobalTimer* root = GetDerivedGlobalTimer()) {
        for (CTimer* timer = root->firstChild; timer; timer = timer->nextSibling) {
            if (!timer->paused)
                shown.emplace_back(timer, timer->GetTime());
        }
    }
    // Times are read before this swap and starts rebuilt after it, because both use the current
    // source.
    globalTimeSource = source;
    for (const auto& timerShown : shown)
        timerShown.first->SetTimeSigned(timerShown.second);
}

}  // namespace vosk
