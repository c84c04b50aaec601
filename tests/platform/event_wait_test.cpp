// Waiting for SDL's events with a time limit (dummy video driver): never over before the tick
// it aims at, over at once for an event, which stays queued.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include "platform/event_wait.h"

namespace {

class EventWaitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
        ASSERT_NE(SDL_SetVideoMode(64, 48, 32, SDL_SWSURFACE), nullptr) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }
};

// Waits of every length up to a frame, several times each (the later ones aim by where an
// earlier wait saw a tick begin): none returns before its tick.
TEST_F(EventWaitTest, AWaitWithoutEventsLastsUntilItsTick)
{
    EXPECT_FALSE(platform::WaitForEvents(0));
    for (int round = 0; round < 3; ++round)
        for (unsigned int ms : {1u, 2u, 3u, 7u, 16u}) {
            const Uint32 start = SDL_GetTicks();
            EXPECT_FALSE(platform::WaitForEvents(ms));
            EXPECT_GE(SDL_GetTicks() - start, ms) << "round " << round;
        }
}

TEST_F(EventWaitTest, AQueuedEventEndsTheWaitAndStaysQueued)
{
    SDL_Event event = {};
    event.type = SDL_USEREVENT;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
    const Uint32 start = SDL_GetTicks();
    EXPECT_TRUE(platform::WaitForEvents(5000));
    EXPECT_LT(SDL_GetTicks() - start, 5000u);
    SDL_Event polled;
    ASSERT_EQ(SDL_PollEvent(&polled), 1);
    EXPECT_EQ(polled.type, SDL_USEREVENT);
}

}  // namespace
