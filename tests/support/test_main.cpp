// Shared entry of every test executable. Tests run headless unless the environment names
// other SDL drivers (the Xvfb checks do). The HTTP library is set up before any test runs.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Once, before any test starts a thread that may transfer.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
