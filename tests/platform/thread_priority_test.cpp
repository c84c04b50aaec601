// Background threads: the calling thread alone moves into the idle scheduling class.
#include <gtest/gtest.h>

#include <sched.h>

#include <string>
#include <thread>

#include "platform/thread_priority.h"

namespace thread_priority_test {

TEST(ThreadPriority, OnlyTheCallingThreadStepsBack)
{
    const int before = ::sched_getscheduler(0);
    bool moved = false;
    int policy = -1;
    std::string error;
    std::thread([&] {
        moved = platform::MoveCallingThreadToBackground(error);
        policy = ::sched_getscheduler(0);
    }).join();
    ASSERT_TRUE(moved) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(policy, SCHED_IDLE);
    EXPECT_EQ(::sched_getscheduler(0), before) << "the caller's own thread keeps its class";
}

}  // namespace thread_priority_test
