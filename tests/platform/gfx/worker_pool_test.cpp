// The drawing threads: every index runs once a job, job after job, and a process kept to fewer
// processors starts fewer threads.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/gfx/raster/worker_pool.h"

namespace worker_pool_test {

using platform::gfx::raster::CWorkerPool;
using platform::gfx::raster::DefaultRasterThreads;

TEST(WorkerPool, EveryIndexRunsOnceForEachJob)
{
    for (int size : {1, 2, 4}) {
        CWorkerPool pool(size);
        ASSERT_EQ(pool.Size(), size);
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(size));
        // Many short jobs back to back: a job returning before its last index finished, or a
        // wake-up lost between two jobs, shows as a wrong count or a hang.
        const int jobs = 2000;
        for (int job = 0; job < jobs; ++job)
            pool.Run([&](int index) { runs[static_cast<std::size_t>(index)].fetch_add(1); });
        for (int index = 0; index < size; ++index)
            EXPECT_EQ(runs[static_cast<std::size_t>(index)].load(), jobs) << "pool of " << size << ", index " << index;
    }
}

TEST(WorkerPool, DefaultThreadsFollowTheProcessorsAllowed)
{
    if (std::getenv("PINDLE_GFX_THREADS"))
        GTEST_SKIP() << "PINDLE_GFX_THREADS chooses the count here";
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    int first = 0;
    while (!CPU_ISSET(first, &allowed))
        ++first;
    const int everyAllowed = DefaultRasterThreads();
    EXPECT_EQ(everyAllowed, std::min(CPU_COUNT(&allowed), 4));

    // A thread kept to one processor (the mask is the calling thread's) gets one drawing thread.
    int keptToOne = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (::sched_setaffinity(0, sizeof(one), &one) == 0)
            keptToOne = DefaultRasterThreads();
    }).join();
    EXPECT_EQ(keptToOne, 1);
}

}  // namespace worker_pool_test
