#pragma once
// vosk::CFakeThread: a cooperative job on the main thread. Each job has its own stopwatch
// on the global time (it runs on while the window has no focus) and an interval; the
// scheduler vosk::UpdateFakeThreads, which the kernel calls once per pass of its loop,
// updates each job when its interval has elapsed. A job ends itself with Stop; the
// scheduler then deletes it, so jobs must be made with new.
//
// A job made stopped: a derived job sets its interval and calls Start in its constructor.
// Jobs may make other jobs, stop or even delete themselves or others inside Update; the
// scheduler's walk stays valid.
// Depends on CTimer and CAutoList. Main thread only.

#include "vosk/tasks/autolist.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {

class CFakeThread : public CAutoList<CFakeThread>
{
public:
    CFakeThread();
    ~CFakeThread() override;
    CFakeThread(const CFakeThread&) = delete;
    CFakeThread& operator=(const CFakeThread&) = delete;

    // Ordering by urgency: finished jobs first, then stopped ones, then the job with the
    // least time left before it is due. The scheduler does not use it.
    virtual bool IsBefore(const CFakeThread* other) const;
    // One step of the job's work.
    virtual void Update() = 0;
    // A stopped job starts, its clock counting from 0; otherwise nothing.
    virtual void Start();
    // Marks the job stopped and finished; the scheduler deletes it. Returns true.
    virtual bool Stop();
    // Stops the job's clock (the job then stands at its position in the scheduler).
    virtual void Pause();
    virtual void Resume();
    // The job's clock in milliseconds.
    virtual unsigned int GetTime() const;

    void SetInterval(unsigned int ms) { interval = ms; }
    unsigned int GetInterval() const { return interval; }
    bool IsStopped() const { return stopped; }
    bool IsFinished() const { return finished; }
    // Time on the job's clock at which it is next due.
    unsigned int GetNextTime() const { return nextTime; }

private:
    friend class CFakeThreadScheduler;

    CTimer timer;
    bool stopped;
    unsigned int interval;
    unsigned int nextTime;
    bool finished;
};

// Runs the jobs: passes over them in construction order until budget milliseconds have
// gone by (exactly one pass for 0). In a pass a finished job is deleted, a due job is
// updated and its next time set to its clock after the update plus its interval, and the
// pass ends at the first job that is not due yet.
void UpdateFakeThreads(unsigned int budget);

// When the scheduler next has work, in milliseconds from now: 0 when the first job is due
// or finished, the time left on its clock when it is not due yet. False when there is no
// job, or the first one is stopped short of its time (its clock stands, so the scheduler's
// passes end there until someone starts it again).
bool GetFakeThreadsWait(unsigned int& ms);

}  // namespace vosk
