// The audio task on the fake mixer: opening and closing the device, start parameters,
// effects and their clean-up, files that are refused before SDL sees them.
#include <sys/stat.h>

#include <cmath>
#include <limits>

#include "audio_fixtures.h"
#include "support/wav_writer.h"
#include "vosk/audio/audioformat.h"
#include "vosk/tasks/consoleparams.h"

namespace audiotest {
namespace {

using vosk::CTaskAudioSDLMixer;

// Log lines as text; indentation steps as ">>" and "<<", warnings and errors marked.
std::vector<std::string> Listing(const logtest::CRecordingListener& listener)
{
    // The text of an indent step is dropped here, so a test compares its direction and its place
    // among the other lines.
    std::vector<std::string> out;
    for (const auto& line : listener.lines) {
        switch (line.second) {
        case vosk::LOG_INDENT_IN: out.push_back(">>"); break;
        case vosk::LOG_INDENT_OUT: out.push_back("<<"); break;
        case vosk::LOG_WARNING: out.push_back("(!) " + line.first); break;
        case vosk::LOG_ERROR: out.push_back("<!> " + line.first); break;
        default: out.push_back(line.first); break;
        }
    }
    return out;
}

// Built from the header macros, so the expected "Compiled with" line follows whichever SDL_mixer
// headers the test is built against. The "Running with" line is fixed at 1.2.99, because that
// number comes from the fake's GetLinkedVersion.
std::string CompiledVersion()
{
    return std::to_string(SDL_MIXER_MAJOR_VERSION) + "." + std::to_string(SDL_MIXER_MINOR_VERSION) + "." +
           std::to_string(SDL_MIXER_PATCHLEVEL);
}

using InitTest = AudioFakeTest;

TEST_F(InitTest, OpensTheDeviceLogsWhatItGotAndBuildsThePlayers)
{
    // The task is made inside the test, not in the fixture, so that Init runs under the test's
    // control and its log lines and mixer calls can still be seen.
    CTaskAudioSDLMixer task;
    EXPECT_TRUE(task.ShouldPauseOnFocusLose());
    EXPECT_EQ(10, task.GetPriority());
    ASSERT_TRUE(task.Init());
    // 32784 is 0x8010, the code for S16LSB. The version, driver and QuerySpec queries also reach
    // the fake, but it journals none of them, which leaves three calls.
    EXPECT_EQ((Calls{"InitAudioSubSystem", "OpenAudio(22050,32784,2,2048)", "AllocateChannels(8)"}), mixer.Take());
    // The second parameter line repeats what QuerySpec reports, and "1 times" is the fake's
    // querySpecResult of 1. The order matters too: the closing "<<" must come before the success
    // line, or later output would stay indented.
    EXPECT_EQ((std::vector<std::string>{
                  "Initializing audio [OK]\n",
                  "Initializing mixer API\n",
                  ">>",
                  "Compiled with SDL_mixer version: " + CompiledVersion() + "\n",
                  "Running with SDL_mixer version: 1.2.99\n",
                  "Opening audio device with frequency: 22050Hz, format: S16LSB, channels: 2, chunksize: 2048\t[OK]\n",
                  "Audio device opened 1 times  with parameters frequency: 22050Hz, format: S16LSB, channels: 2\n",
                  "Using audiodriver: fake\n",
                  "Number of audio channels allocated 8\n",
                  "<<",
                  "Mixer API initialized succesfully\n",
                  "\n",
              }),
              Listing(log.listener));
    EXPECT_NE(nullptr, task.GetMusicPlayer());
    EXPECT_NE(nullptr, task.GetEffectPlayer());
}

TEST_F(InitTest, AFailedQueryIsAWarning)
{
    // Mix_QuerySpec returns 0 on error and otherwise the number of times the device was opened.
    // Init has to carry on after a 0, since the device itself is already open.
    mixer.querySpecResult = 0;
    CTaskAudioSDLMixer task;
    ASSERT_TRUE(task.Init());
    EXPECT_EQ(std::vector<std::string>{"Error in executing Mix_QuerySpec: fake says no\n"}, Lines(vosk::LOG_WARNING));
}

TEST_F(InitTest, FailuresReturnFalseAndLeaveATaskThatIgnoresEveryCommand)
{
    // Each case holds which step fails, the full log of Init, and the calls that a later Stop must
    // make.
    struct SCase
    {
        bool initFails;
        std::vector<std::string> listing;
        Calls stop;
    };
    // If the sub-system does not start, Stop has nothing to undo. If only the device fails to
    // open, the sub-system is already running, so Stop must quit it but must not call CloseAudio.
    // Both listings have as many "<<" as ">>", so a failure does not leave the log indented.
    const SCase cases[] = {
        {true,
         {"Initializing audio [failed]\n", ">>", "<!> Initializing SDL_Audio didn't seem to work.\n",
          "<!> Error description: fake says no\n", "<<"},
         {}},
        {false,
         {"Initializing audio [OK]\n", "Initializing mixer API\n", ">>",
          "Compiled with SDL_mixer version: " + CompiledVersion() + "\n", "Running with SDL_mixer version: 1.2.99\n",
          "Opening audio device with frequency: 22050Hz, format: S16LSB, channels: 2, chunksize: 2048\t[failed]\n",
          ">>",
          "<!> Mix_OpenAudio failed with parameters frequency: 22050Hz, format: S16LSB, channels: 2, chunksize: 2048\n",
          "<!> Error description: fake says no\n", "<<", "<<"},
         {"QuitAudioSubSystem"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.initFails ? "init fails" : "open fails");
        log.listener.lines.clear();
        // The answers must be set before Init, which is where they are read. Exactly one of the
        // two is negative in each case, so the failure has a single cause.
        mixer.initResult = c.initFails ? -1 : 0;
        mixer.openResult = c.initFails ? 0 : -1;
        CTaskAudioSDLMixer task;
        EXPECT_FALSE(task.Init());
        EXPECT_EQ(c.listing, Listing(log.listener));
        EXPECT_EQ(nullptr, task.GetMusicPlayer());
        // Drops what Init itself did, so that the checks below see the ignored commands alone.
        mixer.Take();
        log.listener.lines.clear();

        // A PlayMusic without a file name and a volume that is not a number are in the list on
        // purpose: even these return true and log nothing, so the commands are not being judged at
        // all.
        for (const char* line : {"PlayMusic(z.ogg)", "PlayEffect(a.wav)", "PlayMusic", "SetMusicVolume(x)"})
            EXPECT_TRUE(task.ExecuteCommand(line));
        task.Update();
        task.Pause();
        task.Resume();
        EXPECT_EQ(Calls{}, mixer.Take());
        EXPECT_TRUE(log.listener.lines.empty());
        task.Stop();  // closes only what was opened
        EXPECT_EQ(c.stop, mixer.Take());
    }
}

TEST_F(InitTest, StopFreesEverythingThenClosesTheDeviceTheDestructorLeavesItOpen)
{
    for (bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stop" : "destructor");
        {
            // The inner scope ends the task's life before the journal is read. In the stop case
            // the destructor therefore runs after Stop, and a second halt or free by it would show
            // up as extra calls.
            CTaskAudioSDLMixer task;
            ASSERT_TRUE(task.Init());
            task.ExecuteCommand("PlayMusic(z.ogg)");
            task.ExecuteCommand("PlayEffect(a.wav)");
            task.ExecuteCommand("PreloadEffect(p.wav)");
            mixer.Take();
            if (stop) {
                task.Stop();
                EXPECT_TRUE(task.ExecuteCommand("PlayEffect(a.wav)"));  // no console left: ignored
                EXPECT_EQ(nullptr, task.GetEffectPlayer());
            }
        }
        // Playback is halted before the data behind it is freed, for the music and for the
        // effects, because the mixer must not be left reading freed samples. The preloaded p.wav
        // is freed here as well; preloading protects it from the clean-up between effects, not
        // from the end of the task.
        Calls expected = {"HaltMusic", "FreeMusic(z.ogg)", "HaltChannel(-1)", "FreeChunk(a.wav)", "FreeChunk(p.wav)"};
        if (stop) {
            expected.push_back("CloseAudio");
            expected.push_back("QuitAudioSubSystem");
        }
        EXPECT_EQ(expected, mixer.Take());
        // Both counts are unsigned, so their sum is zero only if no music and no chunk is left.
        EXPECT_EQ(0u, mixer.LoadedMusic() + mixer.LoadedChunks());
    }
}

// Start parameters -------------------------------------------------------------------------

struct SParam
{
    // Chooses which of the two values below is passed on; the other is a filler.
    bool isNumber;
    double number;
    std::string text;
};
// N and S keep the table rows short: N makes a number parameter, S a string parameter.
SParam N(double number) { return {true, number, ""}; }
SParam S(const std::string& text) { return {false, 0, text}; }

TEST_F(InitTest, StartParametersOutsideTheirRangesKeepTheDefaults)
{
    // The same message serves for a value of the wrong type and for one of the right type that is
    // out of range, so the rows below expect it in both situations.
    const std::string m1 = "Audio 1st start-up parameter (frequency) is of wrong type, should be a number\n";
    const std::string m2 = "Audio 2nd start-up parameter (format) is of wrong type, should be a string\n";
    const std::string m3 = "Audio 3rd start-up parameter (num_of_channels) is of wrong type, should be a number "
                           "(1 = mono, 2 = stereo)\n";
    const std::string m4 = "Audio 4th start-up parameter (chunk_size) is of wrong type, should be a number\n";
    const std::string m5 = "Audio 5th start-up parameter (number_of_audio_channels) is of wrong type, should be a "
                           "number\n";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct SCase
    {
        std::vector<SParam> params;
        std::string open;  // OpenAudio's arguments
        int mixing;
        std::vector<std::string> lines;
    };
    // Each parameter is judged by itself, and a refused one falls back to its own default without
    // touching its neighbours: the last row keeps U16MSB (4112) and mono between a refused
    // frequency and a refused chunk size. Fractions are cut off, so 44100.7 opens at 44100. The
    // rows probe the edges: 8000 and 192000 pass while 7999 and 192001 do not, a chunk of 16384
    // passes and 16385 does not, 64 channels pass and 65 do not. Parameters that are not given
    // take their defaults without a message.
    const SCase cases[] = {
        {{}, "22050,32784,2,2048", 8, {}},
        {{N(44100.7), S("s16msb"), N(1), N(1024), N(16)}, "44100,36880,1,1024", 16, {}},
        {{N(8000), S("U8"), N(2), N(256), N(1)}, "8000,8,2,256", 1, {}},
        {{N(192000), S("S8"), N(1), N(16384), N(64)}, "192000,32776,1,16384", 64, {}},
        {{N(48000)}, "48000,32784,2,2048", 8, {}},
        {{S("fast"), N(7), S("two"), S("big"), S("many")}, "22050,32784,2,2048", 8, {m1, m2, m3, m4, m5}},
        {{N(7999), S("S24"), N(3), N(0), N(1e9)}, "22050,32784,2,2048", 8, {m1, m2, m3, m4, m5}},
        {{N(192001), S(""), N(0), N(16385), N(65)}, "22050,32784,2,2048", 8, {m1, m2, m3, m4, m5}},
        {{N(nan), S("U16LSB"), N(-2), N(nan), N(-1)}, "22050,16,2,2048", 8, {m1, m3, m4, m5}},
        {{N(1e300), S("u16msb"), N(1), N(-1e300)}, "22050,4112,1,2048", 8, {m1, m4}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.open);
        // The log and the mixer outlive each case's task, so both are emptied before the next
        // start; otherwise the count of three calls and the message list could include the
        // previous case.
        log.listener.lines.clear();
        mixer.Take();
        vosk::CConsoleParams params;
        // The order of adding is the position of the parameter: frequency, format, channels, chunk
        // size, mixing channels.
        for (const SParam& p : c.params) {
            if (p.isNumber)
                params.AddNumber(p.number);
            else
                params.AddString(p.text);
        }
        // Declared after params, so it is destroyed first and the parameters outlive the task that
        // was given a pointer to them.
        CTaskAudioSDLMixer task;
        task.SetName("Audio");
        ASSERT_TRUE(task.Start(&params));
        const Calls calls = mixer.Take();
        // An assertion, not an expectation, because the lines below index calls[1] and calls[2].
        // calls[0] is InitAudioSubSystem.
        ASSERT_EQ(3u, calls.size());
        EXPECT_EQ("OpenAudio(" + c.open + ")", calls[1]);
        EXPECT_EQ("AllocateChannels(" + std::to_string(c.mixing) + ")", calls[2]);
        // Start logs the usual opening lines too. Filtering on the words shared by all five
        // messages leaves just the complaints, in parameter order.
        std::vector<std::string> messages;
        for (const auto& line : log.listener.lines)
            if (line.first.find("start-up parameter") != std::string::npos)
                messages.push_back(line.first);
        EXPECT_EQ(c.lines, messages);
    }
}

TEST(AudioFormats, SixNamesEitherWayUpperCasedWithS16LSBForAnyOtherName)
{
    const struct
    {
        const char* name;
        std::uint16_t code;
    } table[] = {{"U8", 0x0008},     {"S8", 0x8008},     {"U16LSB", 0x0010},
                 {"S16LSB", 0x8010}, {"U16MSB", 0x1010}, {"S16MSB", 0x9010}};
    // Each row is checked in both directions, and the lower-case spelling must give the same code,
    // so case plays no part in the lookup.
    for (const auto& row : table) {
        EXPECT_EQ(row.name, vosk::AudioFormatToName(row.code));
        EXPECT_EQ(row.code, vosk::AudioFormatFromName(row.name));
        std::string lower = row.name;
        // The cast is needed because std::tolower is undefined for negative values, which a plain
        // char can have.
        for (char& ch : lower)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(row.code, vosk::AudioFormatFromName(lower));
        EXPECT_TRUE(vosk::IsAudioFormatName(lower));
    }
    // An unknown name still yields a usable code, 0x8010, so a caller that must tell a real S16LSB
    // from the fallback has to ask IsAudioFormatName. The trailing blank in the last name shows
    // that names are not trimmed.
    for (const char* other : {"", "S16", "F32LSB", "S16LSB "}) {
        EXPECT_EQ(0x8010, vosk::AudioFormatFromName(other)) << other;
        EXPECT_FALSE(vosk::IsAudioFormatName(other)) << other;
    }
    // The way back has no fallback: a code outside the table gives an empty name.
    EXPECT_EQ("", vosk::AudioFormatToName(0x8020));
    EXPECT_EQ("", vosk::AudioFormatToName(0));
}

// Effects ----------------------------------------------------------------------------------

using EffectTest = AudioTaskTest;

TEST_F(EffectTest, TheSameEffectTwiceUsesTwoChannelsAndOneLoad)
{
    Run("PlayEffect(a.wav)");
    Run("PlayEffect(a.wav)");
    // The arguments are channel, chunk, loops and time limit. Channel -1 lets the mixer pick a
    // free one, 0 loops plays the effect once and -1 ticks sets no limit. The second command finds
    // the chunk already loaded.
    EXPECT_EQ((Calls{"LoadEffect(a.wav)", "PlayChannelTimed(-1,a.wav,0,-1)", "PlayChannelTimed(-1,a.wav,0,-1)"}),
              mixer.Take());
    EXPECT_EQ(2, mixer.busyChannels);
}

TEST_F(EffectTest, TheNinthSimultaneousEffectIsRefusedWithAWarning)
{
    // Fills all 8 allocated channels. The fake hands out 0 to 7, then answers -1 and changes its
    // error text to the one expected below.
    for (int i = 0; i < 8; ++i)
        Run("PlayEffect(a.wav)");
    EXPECT_TRUE(Lines(vosk::LOG_WARNING).empty());
    Run("PlayEffect(b.wav)");
    EXPECT_EQ((std::vector<std::string>{"Could not play the effect: b.wav\n",
                                        "SDL_Mixer says: No free channels available\n"}),
              Lines(vosk::LOG_WARNING));
    // The refused effect does not undo the mark left by the eight that did play, so the clean-up
    // will still happen later.
    EXPECT_TRUE(task.GetEffectPlayer()->HasPlayed());
}

TEST_F(EffectTest, CleanUpFreesTheEffectsThatAreNotPreloadedOnceEverythingIsQuiet)
{
    Run("PreloadEffect(p.wav)");
    Run("PlayEffect(a.wav)");
    Run("PlayEffect(b.wav)");
    Run("PlayEffect(p.wav)");
    mixer.Take();
    // Three channels are busy, and a chunk in use must not be freed, so the update has to leave
    // everything alone.
    Tick(16);  // still playing
    EXPECT_EQ(Calls{}, mixer.Take());

    mixer.FinishEffects();
    Tick(16);
    EXPECT_EQ((Calls{"FreeChunk(a.wav)", "FreeChunk(b.wav)"}), mixer.Take());
    // The mark is cleared together with the clean-up, so quiet updates after it have nothing to do
    // until another effect plays.
    EXPECT_FALSE(task.GetEffectPlayer()->HasPlayed());

    // p.wav plays without a load because it survived the clean-up, while a.wav was freed and has
    // to be loaded again.
    Run("PlayEffect(p.wav)");
    Run("PlayEffect(a.wav)");
    EXPECT_EQ((Calls{"PlayChannelTimed(-1,p.wav,0,-1)", "LoadEffect(a.wav)", "PlayChannelTimed(-1,a.wav,0,-1)"}),
              mixer.Take());
}

TEST_F(EffectTest, NothingIsFreedWhenNothingWasPlayed)
{
    Run("PreloadEffect(p.wav)");
    Run("PlayEffect(gone.wav)");  // loads fail before anything plays
    mixer.Take();
    mixer.unloadable = {"late.wav"};
    Run("PlayEffect(late.wav)");
    Tick(16);
    EXPECT_EQ(Calls{"LoadEffect(late.wav)"}, mixer.Take());
    EXPECT_EQ(2u, mixer.LoadedChunks());
}

TEST_F(EffectTest, PauseAndResumeReachEveryChannel)
{
    task.Pause();
    task.Resume();
    // Channel -1 means all effect channels. No music was started, so neither PauseMusic nor
    // ResumeMusic is sent.
    EXPECT_EQ((Calls{"Pause(-1)", "Resume(-1)"}), mixer.Take());
}

// Files that SDL is not asked to open -------------------------------------------------------

TEST_F(EffectTest, NamesThatAreNotRegularFilesAreRefusedBeforeSDLOpensThem)
{
    logtest::CScratchFolder folder;
    const std::string fifo = folder.File("pipe.wav");
    // Opening a pipe for reading blocks until something opens it for writing. If the task passed
    // this name on to a real open, the program would hang instead of reporting an error.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string dir = folder.path.string();
    const std::string cut = folder.File("cut.wav");
    const std::vector<unsigned char> tone = testsupport::ToneWav(22050, 2000, 440, 8000);
    // Leaves off the last 100 bytes, so the header promises more sample data than the file holds.
    ASSERT_TRUE(testsupport::WriteBytes(cut, tone, tone.size() - 100));
    const std::string whole = folder.File("whole.wav");
    ASSERT_TRUE(testsupport::WriteBytes(whole, tone));

    struct SCase
    {
        std::string line;
        std::string file;
        const char* kind;
        std::string reason;
    };
    // Folders and pipes share this reason, and it is the same for music and effects, played or
    // preloaded.
    const std::string notRegular = ": not a regular file\n";
    const SCase cases[] = {
        {"PlayMusic(" + fifo + ")", fifo, "music", "Couldn't open " + fifo + notRegular},
        {"PreloadMusic(" + dir + ")", dir, "music", "Couldn't open " + dir + notRegular},
        {"PlayEffect(" + fifo + ")", fifo, "effect", "Couldn't open " + fifo + notRegular},
        {"PreloadEffect(" + dir + ")", dir, "effect", "Couldn't open " + dir + notRegular},
        {"PlayMusic(" + cut + ")", cut, "music", "Couldn't load " + cut + ": the WAV sample data is cut short\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.line);
        log.listener.lines.clear();
        Run(c.line);
        // An empty journal proves that the refusal came before LoadMusic or LoadEffect was called.
        EXPECT_EQ(Calls{}, mixer.Take());
        EXPECT_EQ((std::vector<std::string>{std::string("Could not load ") + c.kind + "-file  " + c.file + "\n",
                                            "SDL_Mixer says: " + c.reason}),
                  Lines(vosk::LOG_ERROR));
    }
    // As an effect, SDL judges the cut file itself; a whole file is music as usual.
    Run("PlayEffect(" + cut + ")");
    // The fake never reads files, so it accepts the cut one as an effect. The whole file still
    // gets the 3000 ms fade of a first start: the refused PlayMusic commands above did not use it
    // up.
    Run("PlayMusic(" + whole + ")");
    EXPECT_EQ((Calls{"LoadEffect(" + cut + ")", "PlayChannelTimed(-1," + cut + ",0,-1)", "LoadMusic(" + whole + ")",
                     "FadeInMusicPos(" + whole + ",0,3000,0)"}),
              mixer.Take());
}

}  // namespace
}  // namespace audiotest
