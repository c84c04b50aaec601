#include "vosk/tasks/fakethread.h"

namespace vosk {

CFakeThread::CFakeThread() : stopped(true), interval(10), nextTime(0), finished(false)
{
    timer.Reset();
    timer.Pause();
}

CFakeThread::~CFakeThread() = default;

bool CFakeThread::IsBefore(const CFakeThread* other) const
{
    if (!other || other->finished)
        return true;
    if (finished)
        return false;
    if (other->stopped)
        return true;
    if (stopped)
        return false;
    unsigned int otherLeft = other->nextTime - other->GetTime();
    unsigned int ownLeft = nextTime - GetTime();
    return otherLeft < ownLeft;
}

void CFakeThread::Start()
{
    if (!stopped)
        return;
    stopped = false;
    timer.Reset();
    timer.Resume();
}

bool CFakeThread::Stop()
{
    stopped = true;
    finished = true;
    return true;
}

void CFakeThread::Pause()
{
    stopped = true;
    timer.Pause();
}

void CFakeThread::Resume()
{
    stopped = false;
    timer.Resume();
}

unsigned int CFakeThread::GetTime() const
{
    return timer.GetTime();
}

// The scheduler's access to the jobs' schedule.
class CFakeThreadScheduler
{
public:
    typedef CAutoList<CFakeThread>::CWalker CWalker;

    // One pass; false when the whole call has to end (no job left behind a deleted one).
    static bool RunPass()
    {
        CWalker walker;
        while (CFakeThread* job = walker.Get()) {
            if (job->finished) {
                if (!DeleteAndGoOn(job, walker))
                    return false;
                continue;
            }
            if (job->GetTime() < job->nextTime)
                return true;
            job->Update();
            if (walker.WasRemoved()) {
                // the job deleted itself, or something else deleted it
                if (!walker.Get())
                    return false;
                walker.Next();
                continue;
            }
            job->nextTime = job->GetTime() + job->interval;
            if (job->finished) {
                if (!DeleteAndGoOn(job, walker))
                    return false;
                continue;
            }
            walker.Next();
        }
        return true;
    }

private:
    // Deletes the job the walker stands on; false when no job follows it.
    static bool DeleteAndGoOn(CFakeThread* job, CWalker& walker)
    {
        delete job;
        if (!walker.Get())
            return false;
        walker.Next();  // only clears the walker's note: it already stands on the successor
        return true;
    }
};

void UpdateFakeThreads(unsigned int budget)
{
    if (!CAutoList<CFakeThread>::GetExistingList())
        return;
    CTimer stopwatch;
    do {
        if (!CFakeThreadScheduler::RunPass())
            return;
    } while (stopwatch.GetTime() < budget);
}

bool GetFakeThreadsWait(unsigned int& ms)
{
    const CAutoList<CFakeThread>::list_type* jobs = CAutoList<CFakeThread>::GetExistingList();
    if (!jobs || jobs->empty())
        return false;
    // A pass ends at the first job that is not due, so the first job decides.
    const CFakeThread* first = jobs->front();
    const unsigned int now = first->GetTime();
    if (first->IsFinished() || now >= first->GetNextTime()) {
        ms = 0;
        return true;
    }
    if (first->IsStopped())
        return false;
    ms = first->GetNextTime() - now;
    return true;
}

}  // namespace vosk
