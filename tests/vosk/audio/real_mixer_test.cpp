// The audio task on SDL_mixer itself, with SDL's dummy audio driver: bad files, a driver
// that does not exist, and a start during a real fade-out.
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/wav_writer.h"
#include "vosk/audio/sdlmixerplayers.h"
#include "vosk/audio/taskaudiosdlmixer.h"
#include "vosk/tasks/log_test_support.h"

namespace audiotest {
namespace {

// Sets an environment variable for the scope and puts the old value back.
class CScopedEnvironment
{
public:
    // The name pointer is kept, not copied, so it must outlive the object; the callers here pass
    // string literals. The old value is copied before setenv runs, because setenv may invalidate
    // what getenv returned.
    CScopedEnvironment(const char* name, const char* value) : name(name)
    {
        const char* old = std::getenv(name);
        // Tells an unset variable from one set to an empty text, so the destructor can unset the
        // first and put back the second.
        hadValue = old != nullptr;
        if (old)
            saved = old;
        ::setenv(name, value, 1);
    }
    ~CScopedEnvironment()
    {
        if (hadValue)
            ::setenv(name, saved.c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    const char* name;
    bool hadValue = false;
    std::string saved;
};

class RealMixerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::vector<unsigned char> tone = testsupport::ToneWav(22050, 6615, 440, 12000);
        ASSERT_TRUE(testsupport::WriteBytes(File("tone.wav"), tone));
        ASSERT_TRUE(testsupport::WriteBytes(File("long.wav"), testsupport::ToneWav(22050, 22050 * 4, 220, 3000)));
        // The third argument limits the bytes written: 30 ends inside the header of a plain WAV
        // file, half the size ends inside the samples, and 0 leaves an empty file.
        ASSERT_TRUE(testsupport::WriteBytes(File("headcut.wav"), tone, 30));
        ASSERT_TRUE(testsupport::WriteBytes(File("datacut.wav"), tone, tone.size() / 2));
        ASSERT_TRUE(testsupport::WriteBytes(File("empty.wav"), tone, 0));
        std::vector<unsigned char> noise(4000);
        // A fixed pattern, so each run tries the same bytes: it starts 0, 138, 25 and has no valid
        // file header.
        for (std::size_t i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<unsigned char>(i * 7919 % 251);
        ASSERT_TRUE(testsupport::WriteBytes(File("noise.ogg"), noise));
        // Starts with the marker of an Ogg page, so the file passes for Ogg at first sight; resize
        // keeps these six bytes and adds 294 of value 7.
        std::vector<unsigned char> badOgg = {'O', 'g', 'g', 'S', 0, 2};
        badOgg.resize(300, 7);
        ASSERT_TRUE(testsupport::WriteBytes(File("header.ogg"), badOgg));
    }

    std::string File(const std::string& name) const { return folder.File(name); }
    // Returns the texts logged at exactly this level, in the order they came.
    std::vector<std::string> Lines(int level) const
    {
        std::vector<std::string> texts;
        for (const auto& line : log.listener.lines)
            if (line.second == level)
                texts.push_back(line.first);
        return texts;
    }

    // Declared first, so it is set before any test body can open the mixer and is put back after
    // the folder and the log are gone.
    CScopedEnvironment driver{"SDL_AUDIODRIVER", "dummy"};
    logtest::CScratchFolder folder;
    logtest::CRecordedLog log;
};

TEST_F(RealMixerTest, BadFilesLogSDLsWordsCacheNothingAndTheMusicPlaysOn)
{
    vosk::CTaskAudioSDLMixer task;
    ASSERT_TRUE(task.Init());
    task.PlayMusic(File("long.wav"));
    ASSERT_EQ(1, Mix_PlayingMusic());
    const vosk::CSDLMixerMusicPlayer& player = *task.GetMusicPlayer();

    // SDL_mixer leaks its reader when an empty file or an Ogg stream with a valid first
    // page fails to open as music, so those two are tried as effects only.
    const std::vector<const char*> music = {"headcut.wav", "datacut.wav", "noise.ogg"};
    std::vector<const char*> effects = music;
    effects.push_back("empty.wav");
    effects.push_back("header.ogg");
    for (const char* kind : {"music", "effect"}) {
        for (const char* name : kind == std::string("music") ? music : effects) {
            for (int attempt = 0; attempt < 2; ++attempt) {  // nothing is cached: each attempt loads
                SCOPED_TRACE(std::string(kind) + " " + name);
                // Cleared before each attempt, so the two errors counted below belong to this load
                // alone.
                log.listener.lines.clear();
                if (kind == std::string("music"))
                    task.PlayMusic(File(name));
                else
                    task.PlayEffect(File(name));
                const std::vector<std::string> errors = Lines(vosk::LOG_ERROR);
                // An assertion that ends the test, because errors[1] is read below.
                ASSERT_EQ(2u, errors.size());
                EXPECT_EQ("Could not load " + std::string(kind) + "-file  " + File(name) + "\n", errors[0]);
                EXPECT_EQ(0u, errors[1].find("SDL_Mixer says: "));
                // Longer than the bare prefix and line end, so SDL's own text was not empty.
                EXPECT_GT(errors[1].size(), std::string("SDL_Mixer says: \n").size());
                EXPECT_EQ(1, Mix_PlayingMusic());
                EXPECT_EQ(File("long.wav"), player.GetCurrentName());
            }
        }
    }

    log.listener.lines.clear();
    task.PlayEffect(File("tone.wav"));
    // Channel -1 counts all playing channels, so 1 means the good effect plays and no failed one
    // holds a channel.
    EXPECT_EQ(1, Mix_Playing(-1));
    EXPECT_TRUE(Lines(vosk::LOG_ERROR).empty());
    EXPECT_TRUE(Lines(vosk::LOG_WARNING).empty());
    task.Stop();
}

TEST_F(RealMixerTest, AnUnknownDriverFailsInitAndLaterLinesDoNothing)
{
    // Overrides the fixture's "dummy" for this test only. Declared before the task, it is undone
    // after the task is gone, and the fixture then restores the outer value.
    CScopedEnvironment unknown("SDL_AUDIODRIVER", "nosuch");
    vosk::CTaskAudioSDLMixer task;
    EXPECT_FALSE(task.Init());
    // Searches lines of every level, so the test does not depend on the level of the "[failed]"
    // line.
    bool failed = false;
    for (const auto& line : log.listener.lines)
        failed = failed || line.first.find("[failed]\n") != std::string::npos;
    EXPECT_TRUE(failed);
    const std::vector<std::string> errors = Lines(vosk::LOG_ERROR);
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ(0u, errors[1].find("Error description: "));
    EXPECT_GT(errors[1].size(), std::string("Error description: \n").size());

    log.listener.lines.clear();
    // The commands still count as handled without a device: they return true and log nothing.
    EXPECT_TRUE(task.ExecuteCommand("PlayEffect(" + File("tone.wav") + ")"));
    EXPECT_TRUE(task.ExecuteCommand("PlayMusic(" + File("tone.wav") + ")"));
    task.Update();
    EXPECT_TRUE(log.listener.lines.empty());
    EXPECT_EQ(nullptr, task.GetEffectPlayer());
    task.Stop();
}

TEST_F(RealMixerTest, APlayDuringAFadeOutStartsOnceTheMixerHasEndedTheFade)
{
    vosk::CTaskAudioSDLMixer task;
    ASSERT_TRUE(task.Init());
    task.PlayMusic(File("long.wav"));
    task.PlayMusic(File("long.wav"));  // at once, no fade-in
    task.StopMusicFadeOut(300);
    ASSERT_EQ(MIX_FADING_OUT, Mix_FadingMusic());

    task.PlayMusicFadeIn(File("tone.wav"), 100);  // SDL_mixer would wait for the fade in here
    const vosk::CSDLMixerMusicPlayer& music = *task.GetMusicPlayer();
    // The new start is held back in the player while the old fade goes on, as the next check
    // shows.
    EXPECT_TRUE(music.IsStartWaiting());
    EXPECT_EQ(MIX_FADING_OUT, Mix_FadingMusic());

    // Polls for at most 500 x 10 ms = 5 s, far longer than the 300 ms fade, so a start that never
    // comes fails the test instead of hanging it. Update has to run in the loop, since it gives
    // the task its chance to make the waiting start.
    for (int i = 0; i < 500 && music.IsStartWaiting(); ++i) {
        SDL_Delay(10);
        task.Update();
    }
    EXPECT_FALSE(music.IsStartWaiting());
    EXPECT_EQ(1, Mix_PlayingMusic());
    EXPECT_EQ(File("tone.wav"), music.GetCurrentName());
    task.Stop();
}

}  // namespace
}  // namespace audiotest
