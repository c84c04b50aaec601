#pragma once
// Fixtures of the audio task tests: a fake clock, the fake mixer and the log, and a task
// made with them (opened by Open).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_mixer.h"
#include "support/fake_clock.h"
#include "vosk/audio/sdlmixerplayers.h"
#include "vosk/audio/taskaudiosdlmixer.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace audiotest {

using Calls = std::vector<std::string>;

class AudioFakeTest : public ::testing::Test
{
protected:
    void SetUp() override { vosk::CGlobalAppTimer::GetSingleton()->SetTime(100000); }

    // Lines of the given level (warning 2, error 3) since the test began.
    std::vector<std::string> Lines(int level) const
    {
        std::vector<std::string> texts;
        for (const auto& line : log.listener.lines)
            if (line.second == level)
                texts.push_back(line.first);
        return texts;
    }

    testsupport::CFakeClock clock{5000000};
    CFakeMixer mixer;
    logtest::CRecordedLog log;
};

// A task opened on the fake mixer; the journal and the log start empty.
class AudioTaskTest : public AudioFakeTest
{
protected:
    void SetUp() override
    {
        AudioFakeTest::SetUp();
        ASSERT_TRUE(task.Init());
        mixer.Take();
        log.listener.lines.clear();
    }

    void Run(const std::string& line) { EXPECT_TRUE(task.ExecuteCommand(line)); }
    // Advances the clock by ms, then one task update.
    void Tick(std::uint32_t ms = 0)
    {
        clock.Advance(ms);
        task.Update();
    }
    const vosk::CSDLMixerMusicPlayer& Music() const { return *task.GetMusicPlayer(); }

    vosk::CTaskAudioSDLMixer task;  // made after the mixer, so it uses it
};

}  // namespace audiotest
