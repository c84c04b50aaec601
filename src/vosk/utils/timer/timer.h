#pragma once
// vosk::CTimer: a pausable millisecond stopwatch measured against a parent timer, so that
// timers form a tree and pausing one stops every timer below it. The root is the shared
// derived global timer (vosk::GetDerivedGlobalTimer), which shows vosk::GetGlobalTime.
// Times are unsigned 32-bit milliseconds and never below 0.
//
// A parent does not own its children, but it knows them: when a parent is destroyed, each
// child moves to the parent's own parent (the global time at the root) and keeps showing
// the time it showed, so no timer is left reading a dead parent.
// Depends on the global time source. Main thread only.

#include <cstdint>

#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {

class CXmlFileSys;
class IGlobalTimerImpl;

class CTimer
{
public:
    // Measured against the derived global timer, starting now at 0, running.
    CTimer();
    // Measured against parent (null: the global time), starting now at 0, running.
    explicit CTimer(CTimer* parent);
    // Same parent and state as other.
    CTimer(const CTimer& other);
    virtual ~CTimer();

    // Copies start, stored time, paused flag and delta base; keeps this timer's parent.
    virtual CTimer& operator=(const CTimer& other);
    // A timer on the same parent that shows this one's time less ms (or less other's time).
    virtual CTimer operator-(std::uint32_t ms) const;
    virtual CTimer operator-(const CTimer& other) const;
    // The shown time drops by ms, running or paused; it stays at 0 until the parent has
    // caught up.
    virtual CTimer& operator-=(std::uint32_t ms);
    virtual CTimer& operator-=(const CTimer& other);

    virtual std::uint32_t GetTime() const;
    virtual float GetSeconds() const;
    // Time since the delta base that UpdateDelta last recorded.
    virtual std::uint32_t GetDeltaTime() const;
    virtual float GetDeltaSeconds() const;
    // Records the current time as the delta base and returns it.
    virtual std::uint32_t UpdateDelta();
    virtual void Pause();
    // Continues from the time shown at the pause.
    virtual void Resume();
    // Shows 0 from now (paused state unchanged), clears the delta base; returns the
    // parent's time.
    virtual std::uint32_t Reset();
    // Shows ms from now on; the paused state is unchanged.
    virtual void SetTime(std::uint32_t ms);
    virtual bool IsPaused() const;
    // Writes the children "time" (the shown time) and, when paused, "pause" (1); reading
    // them makes the timer show that time from now on, paused or running as stored.
    virtual void Serialize(CXmlFileSys& fs);

    // Reset and run.
    void Restart();
    std::uint32_t ResetDeltaTime() { return UpdateDelta(); }
    void SubtractTime(std::uint32_t ms) { *this -= ms; }

    CTimer* GetParent() const { return parent; }

    friend void SetGlobalTimeSource(const CSmartPtr<IGlobalTimerImpl>& source);

protected:
    struct CRootTag {};
    // A root timer: no parent (the global time), start 0, running.
    explicit CTimer(CRootTag);

private:
    std::uint32_t GetParentTime() const;
    // start = parent time - shown, stored = shown.
    void SetTimeSigned(std::int64_t shown);
    void Attach(CTimer* newParent);
    void Detach();

    CTimer* parent;
    std::int64_t start;
    std::int64_t stored;
    bool paused;
    std::uint32_t deltaBase;

    // Children of this timer, so that they can be moved when it dies.
    CTimer* firstChild;
    CTimer* prevSibling;
    CTimer* nextSibling;
};

// The root of the timer tree: shows vosk::GetGlobalTime, whatever its own state.
class CDerivedGlobalTimer : public CTimer
{
public:
    CDerivedGlobalTimer();
    std::uint32_t GetTime() const override;
};

// The shared root timer, created on first call and destroyed at exit (null afterwards).
CDerivedGlobalTimer* GetDerivedGlobalTimer();

// Puts another source in place of the global time (vosk::globalTimeSource: input playback's
// recorded clock, and back) so that every timer goes on from the time it shows: the running
// timers measured against the root are set again on the new source (their children follow
// them). A source that reads lower than the one it replaces would otherwise hold every
// long-lived timer (the application timer and all below it) at 0 until it caught up.
void SetGlobalTimeSource(const CSmartPtr<IGlobalTimerImpl>& source);

}  // namespace vosk
