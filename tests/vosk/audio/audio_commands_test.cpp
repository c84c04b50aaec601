// The "Audio::" commands through the global console, on the fake mixer: what each line
// does and the warning it logs.
#include <string>

#include "audio_fixtures.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"

namespace audiotest {
namespace {

// Drives the audio task by console text alone and checks three results of each line: the text the
// console answers, the calls that reach the fake mixer, and the warnings and errors logged. The
// fixture starts each test with the audio maker registered but no audio task running, so a test
// has to run "starttask" before the task can be looked up. The table test pushes its lines through
// one loop that starts a new task for every case, while the other tests cover registration, the
// delayed opening, the start parameters and the answer when no task runs.
class AudioCommandsTest : public AudioFakeTest
{
protected:
    void SetUp() override
    {
        AudioFakeTest::SetUp();
        // Drops any kernel left from before, so no task of an earlier run is still in it when this
        // test starts its own.
        vosk::CKernel::Delete();
        console = vosk::CApplicationFactory::GetSingleton()->GetConsole();
        Run("taskload(sdl_mixer)");
    }
    void TearDown() override
    {
        // Has to come before the kernel is deleted, because StopAudio asks the kernel to remove
        // the task before freeing it.
        StopAudio();
        vosk::CKernel::Delete();
    }

    // Returns the console's own answer only. Warnings do not show up in it: they are read from the
    // log through Lines().
    std::string Run(const std::string& line) { return console->Execute(line, false); }
    // Looks the task up afresh on each call, so no pointer is kept past StopAudio. Null when no
    // task of that name is started or when it is of another type, which is why the tests assert on
    // it before using it.
    vosk::CTaskAudioSDLMixer* Audio()
    {
        return dynamic_cast<vosk::CTaskAudioSDLMixer*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Audio"));
    }
    // Stops and deletes the started audio task, so the name is free again.
    void StopAudio()
    {
        // Finding no task is fine, so this can run at the end of a table case and again in
        // TearDown. The task leaves the kernel first and is deleted after, so the kernel is not
        // left with a freed task.
        if (vosk::CTask* task = vosk::CTaskFactory::GetSingleton()->FindStartedTask("Audio")) {
            vosk::CKernel::GetSingleton()->RemoveTask(task);
            delete task;
        }
    }

    // Belongs to the application factory; the fixture only borrows it and must not delete it.
    vosk::CConsole* console = nullptr;
};

TEST_F(AudioCommandsTest, TaskLoadRegistersTheAudioMakerAndScriptsStartItAsAudio)
{
    EXPECT_TRUE(Lines(vosk::LOG_ERROR).empty());
    EXPECT_EQ("audio started", Run("starttask(audio, Audio)"));
    ASSERT_NE(nullptr, Audio());
    EXPECT_TRUE(vosk::CKernel::GetSingleton()->IsRunning(Audio()));
    EXPECT_NE(nullptr, Audio()->GetMusicPlayer());
    Run("taskload(sdl_mixer)");  // again: nothing new, nothing said
    EXPECT_TRUE(Lines(vosk::LOG_ERROR).empty());
    EXPECT_TRUE(Lines(vosk::LOG_WARNING).empty());
}

// Started while the graphics task has its first frame to draw (as the start-up script does),
// the task opens SDL_mixer only on its first update after that frame; the lines it was
// given meanwhile run then, in their order.
TEST_F(AudioCommandsTest, StartedBeforeTheFirstFrameItOpensAfterItAndRunsTheLinesThatWaited)
{
    // Updated by hand and not by a kernel loop, so the test itself decides when the first frame is
    // drawn.
    vosk::CTaskGfx gfx;
    ASSERT_TRUE(gfx.Init());
    EXPECT_EQ("audio started", Run("starttask(audio, Audio)"));
    ASSERT_NE(nullptr, Audio());
    Run("Audio::SetMusicVolume(0.5)");
    Run("Audio::PlayMusic(z.ogg)");
    Audio()->Update();
    // An update before the first frame must leave the mixer untouched, and there is no music
    // player yet either.
    EXPECT_EQ(Calls{}, mixer.Take());
    EXPECT_EQ(nullptr, Audio()->GetMusicPlayer());

    gfx.Update();  // the first frame
    Audio()->Update();
    // The volume comes before the music because the lines waited in that order. 0.5 of SDL_mixer's
    // full volume of 128 gives 64.
    EXPECT_EQ((Calls{"InitAudioSubSystem", "OpenAudio(22050,32784,2,2048)", "AllocateChannels(8)",
                     "VolumeMusic(64)", "LoadMusic(z.ogg)", "FadeInMusicPos(z.ogg,0,3000,0)"}),
              mixer.Take());
    EXPECT_NE(nullptr, Audio()->GetMusicPlayer());
    // A second update must neither open the mixer again nor repeat the waiting lines; any such
    // call would appear ahead of HaltMusic in the next check.
    Audio()->Update();
    Run("Audio::StopMusic()");
    EXPECT_EQ(Calls{"HaltMusic"}, mixer.Take());
    gfx.Stop();
}

TEST_F(AudioCommandsTest, StartParametersFollowTheTaskNameAndPriority)
{
    // After the priority 10 come frequency, format, channels, chunk size and mixing channels. Each
    // differs from the value used when none is given (22050, 32784, 2, 2048, 8), so a parameter
    // that was dropped or swapped would be noticed.
    Run("starttask(audio, Audio, 10, 44100, S16MSB, 1, 1024, 16)");
    ASSERT_NE(nullptr, Audio());
    EXPECT_EQ(44100, Audio()->GetFrequency());
    EXPECT_EQ(0x9010, Audio()->GetFormat());
    EXPECT_EQ(1, Audio()->GetChannels());
    EXPECT_EQ(1024, Audio()->GetChunkSize());
    EXPECT_EQ(16, Audio()->GetMixingChannels());
}

TEST_F(AudioCommandsTest, EveryCommandWithItsArgumentsAndWarnings)
{
    // Thirty nines are far beyond any 64-bit integer, so they reach the upper limits: 16777215 for
    // fade times and 128 for the music volume.
    const std::string huge(30, '9');
    struct SCase
    {
        // Stopping, fading out or pausing reaches the mixer only with music playing, so those
        // cases play a file here first. ToggleMusic() without it expects no call.
        std::string before;  // run first, its effects not checked
        std::string line;
        // Compared as a whole and in order, so an empty list means the line must not reach the
        // mixer at all.
        Calls calls;
        std::string warning;  // "" for none
    };
    // Volumes are fractions of 128: SetEffectVolume(0.25) gives Volume(-1,32), where channel -1
    // stands for all channels. In PlayChannelTimed(-1,a.wav,0,-1) the first -1 takes the first
    // free channel, 0 means no repeats and the last -1 sets no time limit.
    const SCase cases[] = {
        // AddToPlaylist: the name goes to the playlist; checked below.
        {"", "Audio::AddToPlaylist(x.ogg)", {}, ""},
        {"", "Audio::AddToPlaylist", {}, "AddToPlaylist -command requires atleast one parameter"},
        {"", "Audio::AddToPlaylist()", {}, "AddToPlaylist -command the 1st parameter is of wrong type, should be string"},
        {"", "Audio::AddToPlaylist(5)", {}, "AddToPlaylist -command the 1st parameter is of wrong type, should be string"},
        // PlayMusic: bare words and quoted texts are names.
        {"", "Audio::PlayMusic(z.ogg)", {"LoadMusic(z.ogg)", "FadeInMusicPos(z.ogg,0,3000,0)"}, ""},
        {"", "Audio::playmusic(\"data/a b.ogg\")", {"LoadMusic(data/a b.ogg)", "FadeInMusicPos(data/a b.ogg,0,3000,0)"}, ""},
        {"", "Audio::PlayMusic", {}, "PlayMusic -command requires atleast one parameter"},
        {"", "Audio::PlayMusic(3)", {}, "PlayMusic -command the 1st parameter is of wrong type, should be string"},
        // PlayMusicFadeIn: the time is truncated, clamped, or 1000 after the warning.
        {"", "Audio::PlayMusicFadeIn(z.ogg, 250.9)", {"LoadMusic(z.ogg)", "FadeInMusicPos(z.ogg,0,250,0)"}, ""},
        {"", "Audio::PlayMusicFadeIn(z.ogg)", {"LoadMusic(z.ogg)", "FadeInMusicPos(z.ogg,0,1000,0)"},
         "PlayMusicFadeIn -command the 2nd parameter is of wrong type, should be a number"},
        {"", "Audio::PlayMusicFadeIn(z.ogg, soon)", {"LoadMusic(z.ogg)", "FadeInMusicPos(z.ogg,0,1000,0)"},
         "PlayMusicFadeIn -command the 2nd parameter is of wrong type, should be a number"},
        {"", "Audio::PlayMusicFadeIn(z.ogg, " + huge + ")", {"LoadMusic(z.ogg)", "FadeInMusicPos(z.ogg,0,16777215,0)"}, ""},
        {"", "Audio::PlayMusicFadeIn(z.ogg, -40)", {"LoadMusic(z.ogg)", "FadeInMusicPos(z.ogg,0,0,0)"}, ""},
        {"", "Audio::PlayMusicFadeIn(7, 250)", {}, "PlayMusicFadeIn -command the 1st parameter is of wrong type, should be string"},
        {"", "Audio::PlayMusicFadeIn", {}, "PlayMusicFadeIn -command requires atleast one parameter"},
        // StopMusic: silent without parentheses, a warning with them; both stop.
        {"Audio::PlayMusic(z.ogg)", "Audio::StopMusic", {"HaltMusic"}, ""},
        {"Audio::PlayMusic(z.ogg)", "Audio::StopMusic()", {"HaltMusic"}, "StopMusic -command, no parameters needed"},
        {"Audio::PlayMusic(z.ogg)", "Audio::StopMusic(now)", {"HaltMusic"}, "StopMusic -command, no parameters needed"},
        // StopMusicFadeOut
        {"Audio::PlayMusic(z.ogg)", "Audio::StopMusicFadeOut(1500)", {"FadeOutMusic(1500)"}, ""},
        {"Audio::PlayMusic(z.ogg)", "Audio::StopMusicFadeOut(" + huge + ")", {"FadeOutMusic(16777215)"}, ""},
        {"Audio::PlayMusic(z.ogg)", "Audio::StopMusicFadeOut(-5)", {"FadeOutMusic(0)"}, ""},
        {"Audio::PlayMusic(z.ogg)", "Audio::StopMusicFadeOut", {}, "StopMusicFadeOut -command requires atleast one parameter"},
        {"Audio::PlayMusic(z.ogg)", "Audio::StopMusicFadeOut(later)", {},
         "StopMusicFadeOut -command the 1st parameter is of wrong type, should be number"},
        // ToggleMusic ignores any parameters.
        {"Audio::PlayMusic(z.ogg)", "Audio::ToggleMusic", {"PauseMusic"}, ""},
        {"Audio::PlayMusic(z.ogg)", "Audio::ToggleMusic(1, x)", {"PauseMusic"}, ""},
        {"", "Audio::ToggleMusic()", {}, ""},
        // SetMusicVolume: "at least", and the same text for a word.
        {"", "Audio::SetMusicVolume(0.5)", {"VolumeMusic(64)"}, ""},
        {"", "Audio::SetMusicVolume(" + huge + ")", {"VolumeMusic(128)"}, ""},
        {"", "Audio::SetMusicVolume(-1)", {"VolumeMusic(0)"}, ""},
        {"", "Audio::SetMusicVolume(loud)", {}, "SetMusicVolume -command requires at least one parameter"},
        {"", "Audio::SetMusicVolume", {}, "SetMusicVolume -command requires at least one parameter"},
        // PreloadMusic
        {"", "Audio::PreloadMusic(z.ogg)", {"LoadMusic(z.ogg)"}, ""},
        {"", "Audio::PreloadMusic", {}, "PreloadMusic -command requires atleast one parameter"},
        {"", "Audio::PreloadMusic(1)", {}, "PreloadMusic -command the 1st parameter is of wrong type, should be string"},
        // PlayEffect
        {"", "Audio::PlayEffect(a.wav)", {"LoadEffect(a.wav)", "PlayChannelTimed(-1,a.wav,0,-1)"}, ""},
        {"", "Audio::PLAYEFFECT( a.wav )", {"LoadEffect(a.wav)", "PlayChannelTimed(-1,a.wav,0,-1)"}, ""},
        {"", "Audio::PlayEffect", {}, "PlayEffect -command requires atleast one parameter"},
        {"", "Audio::PlayEffect(2)", {}, "PlayEffect -command the 1st parameter is of wrong type, should be string"},
        // PreloadEffect
        {"", "Audio::PreloadEffect(a.wav)", {"LoadEffect(a.wav)"}, ""},
        {"", "Audio::PreloadEffect", {}, "PreloadEffect -command requires atleast one parameter"},
        {"", "Audio::PreloadEffect(2)", {}, "PreloadEffect -command the 1st parameter is of wrong type, should be string"},
        // SetEffectVolume: all channels at once.
        {"", "Audio::SetEffectVolume(0.25)", {"Volume(-1,32)"}, ""},
        {"", "Audio::SetEffectVolume(\"x\")", {}, "SetEffectVolume -command requires at least one parameter"},
        {"", "Audio::SetEffectVolume", {}, "SetEffectVolume -command requires at least one parameter"},
        // Lines the console has no command for are still taken by the task.
        {"", "Audio::Shuffle(1)", {}, ""},
    };
    // Each case gets a new task, so music or effects loaded by one line cannot hide a load call
    // expected from the next.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.line);
        Run("starttask(audio, Audio)");
        ASSERT_NE(nullptr, Audio());
        if (!c.before.empty())
            Run(c.before);
        // Throws away the calls made by starting the task and by the preparing line, leaving only
        // those of the line under test.
        mixer.Take();
        log.listener.lines.clear();

        // The answer is empty even for lines that log a warning and for the unknown Shuffle, since
        // the task takes them all.
        EXPECT_EQ("", Run(c.line));
        EXPECT_EQ(c.calls, mixer.Take());
        // The logged text ends in a newline that the table leaves out. Comparing whole lists also
        // catches a second warning.
        const std::vector<std::string> expected =
            c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning + "\n"};
        EXPECT_EQ(expected, Lines(vosk::LOG_WARNING));
        EXPECT_TRUE(Lines(vosk::LOG_ERROR).empty());
        // This line makes no mixer call and logs nothing, so the playlist is the only place where
        // its effect can be seen.
        if (c.line == "Audio::AddToPlaylist(x.ogg)") {
            EXPECT_EQ(std::list<std::string>{"x.ogg"}, Audio()->GetMusicPlayer()->GetPlaylist());
        }
        StopAudio();
    }
}

TEST_F(AudioCommandsTest, NothingPlaysWhenNoTaskNamedAudioRuns)
{
    // SetUp has registered the maker, but that alone does not make "Audio::" known to the console:
    // the answer is an error text, unlike the empty one a running task gives.
    EXPECT_EQ("No namespace named space\n", Run("Audio::PlayEffect(a.wav)"));
    EXPECT_EQ(Calls{}, mixer.Take());
}

}  // namespace
}  // namespace audiotest
