/*
 * Records the mixer calls of the audio task and answers them from a few plain fields, so tests
 * need no sound device. Constructing the fake installs it as the current mixer and destroying it
 * removes it again, so it has to be made before a task and outlive it. A test sets the answers
 * first, runs commands, then reads and empties the journal with Take. Nothing advances by itself:
 * music, fades and effects last until the test ends them or the task halts them. Loaded music and
 * chunks are tracked by handle, which lets the journal show file names and lets tests count what
 * was not freed.
 */
#pragma once
// A stand-in for SDL_mixer that writes every call that changes something into a journal
// ("PlayMusic(z.ogg,0)", "FreeChunk(a.wav)" ...) and keeps the little state the audio task
// asks about: whether music plays, is paused or fades, and how many channels are busy.
// While it lives, audio tasks made after it use it.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "vosk/audio/audiomixer.h"

namespace audiotest {

class CFakeMixer : public vosk::IAudioMixer
{
public:
    CFakeMixer() { vosk::SetAudioMixer(this); }
    ~CFakeMixer() override
    {
        // Uninstalled before the handles go, so that no new task can pick up a mixer that is being
        // destroyed.
        vosk::SetAudioMixer(nullptr);
        // Frees what a test left loaded. The handles were made with new char, so they must be cast
        // back to that type before the delete.
        for (auto& music : musics)
            delete reinterpret_cast<char*>(music.first);
        for (auto& chunk : chunks)
            delete chunk.first;
    }
    // A copy would hold the same handles and delete them a second time.
    CFakeMixer(const CFakeMixer&) = delete;
    CFakeMixer& operator=(const CFakeMixer&) = delete;

    // The journal since the last call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        // The swap leaves the journal empty, so each check covers just the calls since the one
        // before.
        taken.swap(calls);
        return taken;
    }

    // The music ran out, or its fade-out ended.
    void EndMusic()
    {
        // musicPaused is left as it is, so a pause flag outlasts the end of the music until a
        // resume or a new start clears it.
        musicPlaying = false;
        fading = MIX_NO_FADING;
    }
    // Every effect has finished.
    void FinishEffects() { busyChannels = 0; }

    std::size_t LoadedMusic() const { return musics.size(); }
    std::size_t LoadedChunks() const { return chunks.size(); }

    // Answers the test sets.
    int initResult = 0;
    // A negative value makes OpenAudio fail, and the fields that QuerySpec reports then keep their
    // old values.
    int openResult = 0;
    int querySpecResult = 1;
    // A refused PlayChannelTimed overwrites this text, and it stays overwritten for later errors.
    std::string error = "fake says no";
    std::set<std::string> unloadable;

    // Mixer state.
    bool musicPlaying = false;
    // Independent of musicPlaying: paused music still counts as playing, as in SDL_mixer.
    bool musicPaused = false;
    Mix_Fading fading = MIX_NO_FADING;
    int allocatedChannels = 8;
    // A bare count; which channel plays which effect is not kept.
    int busyChannels = 0;
    int openFrequency = 0, openChannels = 0;
    Uint16 openFormat = 0;

    // The comma operator journals the call first and then yields the answer, which keeps this on
    // one line.
    int InitAudioSubSystem() override { return Note("InitAudioSubSystem"), initResult; }
    void QuitAudioSubSystem() override { Note("QuitAudioSubSystem"); }
    std::string GetError() override { return error; }
    std::string GetAudioDriverName() override { return "fake"; }

    vosk::SMixerVersion GetLinkedVersion() override
    {
        vosk::SMixerVersion version;
        version.major = 1;
        version.minor = 2;
        version.patch = 99;
        return version;
    }
    int OpenAudio(int frequency, Uint16 format, int channels, int chunkSize) override
    {
        // Join takes ints, so the format appears in decimal: S16LSB, 0x8010, is written as 32784.
        Note("OpenAudio(" + Join({frequency, format, channels, chunkSize}) + ")");
        if (openResult >= 0) {
            openFrequency = frequency;
            openFormat = format;
            openChannels = channels;
        }
        return openResult;
    }
    void CloseAudio() override { Note("CloseAudio"); }
    // Gives back what the last successful OpenAudio was asked for. The outputs are filled even
    // when the result is set to 0.
    int QuerySpec(int* frequency, Uint16* format, int* channels) override
    {
        *frequency = openFrequency;
        *format = openFormat;
        *channels = openChannels;
        return querySpecResult;
    }
    int AllocateChannels(int count) override
    {
        Note("AllocateChannels(" + std::to_string(count) + ")");
        return allocatedChannels = count;
    }

    Mix_Music* LoadMusic(const std::string& fileName) override
    {
        Note("LoadMusic(" + fileName + ")");
        if (unloadable.count(fileName))
            return nullptr;
        // Mix_Music is an opaque type that cannot be created here, so a one-byte allocation
        // supplies a unique address to stand for it. It must never be dereferenced as music.
        Mix_Music* music = reinterpret_cast<Mix_Music*>(new char);
        musics[music] = fileName;
        return music;
    }
    void FreeMusic(Mix_Music* music) override
    {
        // The name has to be read before the entry is erased.
        Note("FreeMusic(" + musics[music] + ")");
        musics.erase(music);
        delete reinterpret_cast<char*>(music);
    }
    int PlayMusic(Mix_Music* music, int loops) override
    {
        Note("PlayMusic(" + musics[music] + "," + std::to_string(loops) + ")");
        Start(MIX_NO_FADING);
        return 0;
    }
    int FadeInMusicPos(Mix_Music* music, int loops, int ms, double position) override
    {
        // The position is cut to a whole number for the journal.
        Note("FadeInMusicPos(" + musics[music] + "," + Join({loops, ms, int(position)}) + ")");
        Start(MIX_FADING_IN);
        return 0;
    }
    int FadeOutMusic(int ms) override
    {
        Note("FadeOutMusic(" + std::to_string(ms) + ")");
        // With nothing playing there is nothing to fade and the answer is 0. Otherwise the fade
        // goes on until EndMusic, however far the fake clock moves.
        if (!musicPlaying)
            return 0;
        fading = MIX_FADING_OUT;
        return 1;
    }
    int HaltMusic() override
    {
        Note("HaltMusic");
        EndMusic();
        return 0;
    }
    void PauseMusic() override
    {
        Note("PauseMusic");
        musicPaused = true;
    }
    void ResumeMusic() override
    {
        Note("ResumeMusic");
        musicPaused = false;
    }
    int PlayingMusic() override { return musicPlaying; }
    int PausedMusic() override { return musicPaused; }
    // A fade is reported only while music plays, so the task cannot wait on a stream that has
    // ended.
    Mix_Fading FadingMusic() override { return musicPlaying ? fading : MIX_NO_FADING; }
    int VolumeMusic(int volume) override { return Note("VolumeMusic(" + std::to_string(volume) + ")"), 0; }

    Mix_Chunk* LoadEffect(const std::string& fileName) override
    {
        Note("LoadEffect(" + fileName + ")");
        if (unloadable.count(fileName))
            return nullptr;
        Mix_Chunk* chunk = new Mix_Chunk();
        chunks[chunk] = fileName;
        return chunk;
    }
    void FreeChunk(Mix_Chunk* chunk) override
    {
        Note("FreeChunk(" + chunks[chunk] + ")");
        chunks.erase(chunk);
        delete chunk;
    }
    int PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks) override
    {
        Note("PlayChannelTimed(" + std::to_string(channel) + "," + chunks[chunk] + "," + Join({loops, ticks}) + ")");
        if (busyChannels >= allocatedChannels) {
            error = "No free channels available";
            return -1;
        }
        // Returns the count before raising it: with 8 channels the answers run from 0 to 7, and
        // the ninth call is refused above.
        return busyChannels++;
    }
    int HaltChannel(int channel) override
    {
        Note("HaltChannel(" + std::to_string(channel) + ")");
        // Silences everything, whatever channel was named; Playing likewise ignores its argument
        // and returns the total.
        busyChannels = 0;
        return 0;
    }
    void Pause(int channel) override { Note("Pause(" + std::to_string(channel) + ")"); }
    void Resume(int channel) override { Note("Resume(" + std::to_string(channel) + ")"); }
    int Playing(int) override { return busyChannels; }
    int Volume(int channel, int volume) override
    {
        Note("Volume(" + Join({channel, volume}) + ")");
        return 0;
    }

private:
    void Note(const std::string& call) { calls.push_back(call); }
    void Start(Mix_Fading how)
    {
        musicPlaying = true;
        musicPaused = false;  // SDL_mixer's starts also end a pause
        fading = how;
    }
    // Writes the values with commas and no blanks: {0, 3000, 0} becomes "0,3000,0".
    static std::string Join(std::initializer_list<int> values)
    {
        std::string out;
        for (int value : values)
            out += (out.empty() ? "" : ",") + std::to_string(value);
        return out;
    }

    std::vector<std::string> calls;
    // The keys own their allocations until the matching Free call or the destructor.
    std::map<Mix_Music*, std::string> musics;
    std::map<Mix_Chunk*, std::string> chunks;
};

}  // namespace audiotest
