// Background threads: the calling thread alone steps back, and a processor that ordinary
// threads keep busy still leaves it a share. The frame thread's long turns: its class and
// nice value stay, and the threads it starts inherit the turn.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

#include "platform/thread_priority.h"

namespace thread_priority_test {

int OwnNice()
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    EXPECT_EQ(errno, 0);
    return nice;
}

TEST(ThreadPriority, OnlyTheCallingThreadStepsBackTenNiceSteps)
{
    const int callerPolicy = ::sched_getscheduler(0);
    const int callerNice = OwnNice();
    // A thread may raise its own nice value, never lower it: the starters lie at or above the
    // test's own value (which may be raised already when the suite runs under `nice`).
    for (const int starter : {callerNice, callerNice + 3, 9, 12, 19}) {
        if (starter < callerNice || starter > 19)
            continue;
        SCOPED_TRACE("starter nice " + std::to_string(starter));
        bool moved = false;
        int policy = -1, nice = -100;
        std::string error;
        std::thread([&] {
            ASSERT_EQ(::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), starter), 0);
            moved = platform::MoveCallingThreadToBackground(error);
            policy = ::sched_getscheduler(0);
            nice = OwnNice();
        }).join();
        ASSERT_TRUE(moved) << error;
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(policy, SCHED_BATCH);
        EXPECT_EQ(nice, std::min(19, starter + 10));
    }
    EXPECT_EQ(::sched_getscheduler(0), callerPolicy) << "the caller's own thread keeps its class";
    EXPECT_EQ(OwnNice(), callerNice) << "and its nice value";
}

// The length of the calling thread's turn in nanoseconds, as the system shows it; 0 where it
// shows none, or on kernels before 6.12, which keep their own turns.
std::uint64_t OwnTurnNs()
{
    utsname system{};
    int major = 0, minor = 0;
    if (::uname(&system) != 0 || std::sscanf(system.release, "%d.%d", &major, &minor) != 2 ||
        major * 100 + minor < 612)
        return 0;
    std::ifstream sched("/proc/thread-self/sched");
    std::string line;
    while (std::getline(sched, line)) {
        if (line.rfind("se.slice", 0) == 0 && line.find(':') != std::string::npos)
            return std::stoull(line.substr(line.find(':') + 1));
    }
    return 0;
}

TEST(ThreadPriority, LongTurnsKeepTheClassAndPassToStartedThreads)
{
    // The class the test runs in (ordinary, or batch under a scheduler that starts it so).
    const int callerPolicy = ::sched_getscheduler(0);
    const int callerNice = OwnNice();
    const int nice = std::min(19, callerNice + 2);
    bool asked = false, moved = false;
    std::string error, backgroundError;
    int policy = -1, ownNice = -100, backgroundPolicy = -1, backgroundNice = -100;
    std::uint64_t turn = 0, backgroundTurn = 0;
    std::thread([&] {
        ASSERT_EQ(::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), nice), 0);
        asked = platform::AskForLongTurns(platform::kFrameTurnMicroseconds, error);
        policy = ::sched_getscheduler(0);
        ownNice = OwnNice();
        turn = OwnTurnNs();
        std::thread([&] {
            moved = platform::MoveCallingThreadToBackground(backgroundError);
            backgroundPolicy = ::sched_getscheduler(0);
            backgroundNice = OwnNice();
            backgroundTurn = OwnTurnNs();
        }).join();
    }).join();
    ASSERT_TRUE(asked) << error;
    EXPECT_EQ(policy, callerPolicy) << "the frame thread keeps the class it started in";
    EXPECT_EQ(ownNice, nice);
    ASSERT_TRUE(moved) << backgroundError;
    EXPECT_EQ(backgroundPolicy, SCHED_BATCH) << "a thread it starts still steps back";
    EXPECT_EQ(backgroundNice, std::min(19, nice + 10));
    if (turn != 0) {
        EXPECT_EQ(turn, std::uint64_t(platform::kFrameTurnMicroseconds) * 1000u);
        EXPECT_EQ(backgroundTurn, turn);
    }
    EXPECT_EQ(OwnNice(), callerNice) << "the caller's own thread keeps its nice value";
}

double ThreadSeconds(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The fault this guards against: a background thread that an ordinary one keeps from the
// processor, so that a login beside a long build takes tens of seconds.
TEST(ThreadPriority, ABusyProcessorStillLeavesTheBackgroundThreadAShare)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int processor = 0;
    while (!CPU_ISSET(processor, &allowed))
        ++processor;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);

    std::atomic<bool> stop{false};
    std::atomic<int> ready{0};
    auto spin = [&](bool background, clockid_t& clock) {
        EXPECT_EQ(::pthread_setaffinity_np(::pthread_self(), sizeof one, &one), 0);
        std::string error;
        if (background) {
            EXPECT_TRUE(platform::MoveCallingThreadToBackground(error)) << error;
        }
        EXPECT_EQ(::pthread_getcpuclockid(::pthread_self(), &clock), 0);
        ++ready;
        while (!stop.load(std::memory_order_relaxed)) {
        }
    };
    clockid_t ordinaryClock{}, backgroundClock{};
    std::thread ordinary(spin, false, std::ref(ordinaryClock));
    std::thread background(spin, true, std::ref(backgroundClock));
    while (ready.load() < 2)
        std::this_thread::yield();
    // Both spin on one processor until the ordinary thread has had half a second of it (or
    // ten seconds have passed on a machine too busy to give it that).
    const double ordinaryStart = ThreadSeconds(ordinaryClock), backgroundStart = ThreadSeconds(backgroundClock);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ThreadSeconds(ordinaryClock) - ordinaryStart < 0.5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double ordinaryTime = ThreadSeconds(ordinaryClock) - ordinaryStart;
    const double backgroundTime = ThreadSeconds(backgroundClock) - backgroundStart;
    stop = true;
    ordinary.join();
    background.join();

    // Ten nice steps give weights of about 9.3 to 1, so the background thread has about a
    // tenth of the ordinary one's time; the idle class would give it about a three-hundredth.
    ASSERT_GT(ordinaryTime, 0.1);
    EXPECT_GT(backgroundTime, ordinaryTime / 30) << "ordinary " << ordinaryTime << " s, background " << backgroundTime << " s";
    EXPECT_LT(backgroundTime, ordinaryTime / 2) << "the ordinary thread still comes first";
}

}  // namespace thread_priority_test
