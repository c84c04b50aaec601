#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/fake_clock.h"
#include "vosk/tasks/fakethread.h"

using testsupport::CFakeClock;
using vosk::CFakeThread;
using vosk::UpdateFakeThreads;

namespace {

std::vector<std::string> runs;
int liveJobs = 0;

// A job that logs its updates and runs an optional hook inside them.
struct CJob : CFakeThread
{
    std::string name;
    std::function<void(CJob*)> hook;

    CJob(std::string name, unsigned int interval, bool start = true) : name(std::move(name))
    {
        ++liveJobs;
        SetInterval(interval);
        if (start)
            Start();
    }
    ~CJob() override { --liveJobs; }

    void Update() override
    {
        runs.push_back(name);
        if (hook) {
            auto h = hook;  // the hook may delete this job
            h(this);
        }
    }
};

std::size_t JobCount()
{
    auto* list = vosk::CAutoList<CFakeThread>::GetExistingList();
    return list ? list->size() : 0;
}

struct FakeThread : ::testing::Test
{
    CFakeClock clock{5000};
    void SetUp() override { runs.clear(); }
    void TearDown() override
    {
        // finish whatever a test left behind
        while (auto* list = vosk::CAutoList<CFakeThread>::GetExistingList())
            delete list->front();
        EXPECT_EQ(liveJobs, 0);
    }
};

}  // namespace

TEST_F(FakeThread, FirstPassThenEveryIntervalAfterTheUpdate)
{
    new CJob("a", 10);
    UpdateFakeThreads(0);
    EXPECT_EQ(runs, std::vector<std::string>{"a"});
    clock.Advance(9);
    UpdateFakeThreads(0);
    EXPECT_EQ(runs.size(), 1u);
    clock.Advance(1);
    UpdateFakeThreads(0);
    EXPECT_EQ(runs.size(), 2u);

    // next time counts from the end of the update: an update that takes 5 ms
    static_cast<CJob*>(vosk::CAutoList<CFakeThread>::GetList()->front())->hook = [this](CJob*) {
        clock.Advance(5);
    };
    clock.Advance(10);
    UpdateFakeThreads(0);  // runs, clock now 5 ms later
    clock.Advance(9);
    UpdateFakeThreads(0);
    EXPECT_EQ(runs.size(), 3u);
    clock.Advance(1);
    UpdateFakeThreads(0);
    EXPECT_EQ(runs.size(), 4u);

    // a job overdue by many intervals runs once
    clock.Advance(1000);
    UpdateFakeThreads(0);
    EXPECT_EQ(runs.size(), 5u);
}

TEST_F(FakeThread, AJobThatIsNotDueHoldsBackTheJobsBehindIt)
{
    new CJob("A", 1000);
    new CJob("B", 10);
    UpdateFakeThreads(0);
    EXPECT_EQ(runs, (std::vector<std::string>{"A", "B"}));
    for (int i = 0; i < 99; ++i) {
        clock.Advance(10);
        UpdateFakeThreads(0);
    }
    EXPECT_EQ(runs.size(), 2u);
    clock.Advance(10);
    UpdateFakeThreads(0);
    EXPECT_EQ(runs, (std::vector<std::string>{"A", "B", "A", "B"}));

    // A paused (or never started) job shows a frozen time and blocks the same way.
    runs.clear();
    auto* list = vosk::CAutoList<CFakeThread>::GetList();
    list->front()->Pause();
    clock.Advance(5000);
    UpdateFakeThreads(0);
    EXPECT_TRUE(runs.empty());
}

TEST_F(FakeThread, NeverStartedJobGetsOnlyItsFirstUpdate)
{
    new CJob("idle", 10, false);
    UpdateFakeThreads(0);
    clock.Advance(100);
    UpdateFakeThreads(0);
    EXPECT_EQ(runs, std::vector<std::string>{"idle"});
}

TEST_F(FakeThread, StoppedJobsAreDeletedAndTheWalkGoesOn)
{
    // A stops itself in its update: deleted at once, B examined in the same pass.
    auto* a = new CJob("A", 10);
    new CJob("B", 10);
    a->hook = [](CJob* self) { self->Stop(); };
    UpdateFakeThreads(0);
    EXPECT_EQ(runs, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(JobCount(), 1u);

    // Two finished jobs side by side go in one pass without an update; C behind them runs.
    runs.clear();
    auto* d = new CJob("D", 10);
    auto* e = new CJob("E", 10);
    new CJob("C", 10);
    d->Stop();
    e->Stop();
    clock.Advance(10);
    UpdateFakeThreads(0);
    EXPECT_EQ(runs, (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(JobCount(), 2u);
}

TEST_F(FakeThread, TheListGoesWithTheLastJob)
{
    UpdateFakeThreads(0);  // no job: nothing, and no list is made
    EXPECT_EQ(vosk::CAutoList<CFakeThread>::GetExistingList(), nullptr);
    auto* only = new CJob("only", 10);
    EXPECT_NE(vosk::CAutoList<CFakeThread>::GetExistingList(), nullptr);
    delete only;
    EXPECT_EQ(vosk::CAutoList<CFakeThread>::GetExistingList(), nullptr);
    UpdateFakeThreads(0);

    // the last job stopping itself ends the call and the list
    auto* last = new CJob("last", 10);
    last->hook = [](CJob* self) { self->Stop(); };
    UpdateFakeThreads(0);
    EXPECT_EQ(vosk::CAutoList<CFakeThread>::GetExistingList(), nullptr);
    EXPECT_EQ(runs, std::vector<std::string>{"last"});
}

TEST_F(FakeThread, JobsMayDeleteThemselvesOrOthersAndMakeNewOnesDuringTheirUpdate)
{
    auto* a = new CJob("A", 10);
    auto* b = new CJob("B", 10);
    auto* c = new CJob("C", 10);
    auto* d = new CJob("D", 10);
    a->hook = [](CJob* self) { delete self; };    // deletes itself
    b->hook = [&](CJob*) { delete c; };           // deletes the job behind it
    d->hook = [&](CJob*) {                        // deletes a job before it, makes a new one
        delete b;
        d->hook = nullptr;
        new CJob("E", 10);
    };
    UpdateFakeThreads(0);
    EXPECT_EQ(runs, (std::vector<std::string>{"A", "B", "D", "E"}));
    EXPECT_EQ(JobCount(), 2u);

    // the only job deleting itself ends the call cleanly
    delete d;
    runs.clear();
    auto* e = vosk::CAutoList<CFakeThread>::GetList()->front();
    static_cast<CJob*>(e)->hook = [](CJob* self) { delete self; };
    clock.Advance(10);
    UpdateFakeThreads(0);
    EXPECT_EQ(runs, std::vector<std::string>{"E"});
    EXPECT_EQ(vosk::CAutoList<CFakeThread>::GetExistingList(), nullptr);
}

TEST_F(FakeThread, BudgetMakesPassesUntilItsTimeHasGone)
{
    auto* a = new CJob("A", 0);  // due in every pass
    a->hook = [this](CJob*) { clock.Advance(30); };
    UpdateFakeThreads(100);
    // passes end at 30, 60, 90 and 120 ms
    EXPECT_EQ(runs.size(), 4u);
}

TEST_F(FakeThread, IsBeforeOrdersFinishedThenStoppedThenByTimeLeft)
{
    auto* soon = new CJob("n", 10);
    auto* late = new CJob("l", 50);
    auto* stopped = new CJob("s", 10, false);
    UpdateFakeThreads(0);  // sets their next times: 10 and 50 ms ahead
    auto* finished = new CJob("f", 10);
    finished->Stop();

    EXPECT_TRUE(soon->IsBefore(finished));
    EXPECT_FALSE(finished->IsBefore(soon));
    EXPECT_TRUE(soon->IsBefore(stopped));
    EXPECT_FALSE(stopped->IsBefore(soon));
    // true when the other job has less time left than this one
    EXPECT_TRUE(late->IsBefore(soon));
    EXPECT_FALSE(soon->IsBefore(late));
}
