// Built-in test of the cooperative jobs: a running job is updated when due, a paused one is
// not, and a job that stops itself is deleted by the scheduler. Every other live job runs as
// well: the program's own jobs, made earlier, come first in each pass and a pass ends at the
// first job not yet due, so the test waits (up to two seconds of the clock) for what it
// expects instead of assuming it comes within a fixed time.
#include <algorithm>

#include "vosk/tasks/fakethread.h"
#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
namespace test {

namespace {

bool alive = false;
bool stopEnabled = false;
int updateCount = 0;
unsigned int stopTime = 0;

class CFakeThreadTestThread : public CFakeThread
{
public:
    CFakeThreadTestThread()
    {
        alive = true;
        Start();
    }
    ~CFakeThreadTestThread() override { alive = false; }

    void Update() override
    {
        ++updateCount;
        if (GetTime() > stopTime && stopEnabled)
            Stop();
    }
};

// A job that is still alive when the test ends, passed or failed, is not left to the kernel.
struct CJobGuard
{
    CFakeThreadTestThread* job;
    ~CJobGuard()
    {
        if (alive)
            delete job;
    }
};

bool IsListed(const CFakeThread* job)
{
    const CAutoList<CFakeThread>::list_type* jobs = CAutoList<CFakeThread>::GetExistingList();
    return jobs && std::find(jobs->begin(), jobs->end(), job) != jobs->end();
}

// Runs the scheduler in short calls until the condition holds; false when it still does not
// after two seconds of the clock.
template <class Condition>
bool RunUntil(Condition done)
{
    CTimer waited;
    while (!done()) {
        if (waited.GetTime() > 2000)
            return false;
        UpdateFakeThreads(10);
    }
    return true;
}

}  // namespace

int CFakeThreadTest()
{
    stopEnabled = false;
    updateCount = 0;
    stopTime = 0;

    CFakeThreadTestThread* job = new CFakeThreadTestThread;
    CJobGuard guard{job};
    VOSK_TEST_CHECK(alive && IsListed(job) && !job->IsStopped());
    job->GetTime();

    VOSK_TEST_CHECK(RunUntil([] { return updateCount > 0; }));
    const int afterRunning = updateCount;

    job->Pause();
    const unsigned int atPause = job->GetTime();
    // a job paused while due still gets the update it was due for, and no more
    const int dueAtPause = atPause >= job->GetNextTime() ? 1 : 0;
    UpdateFakeThreads(100);
    VOSK_TEST_CHECK(job->GetTime() == atPause);
    VOSK_TEST_CHECK(updateCount - afterRunning <= dueAtPause);

    job->Resume();
    const int beforeResumed = updateCount;
    VOSK_TEST_CHECK(RunUntil([beforeResumed] { return updateCount > beforeResumed; }));

    stopTime = job->GetTime() + 100;
    stopEnabled = true;
    const bool ended = RunUntil([] { return !alive; });
    stopEnabled = false;
    VOSK_TEST_CHECK(ended);
    VOSK_TEST_CHECK(!IsListed(job));
    return 0;
}

}  // namespace test
}  // namespace vosk
