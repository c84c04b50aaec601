#pragma once
// vosk::IAudioMixer: the thin seam between the audio task and SDL_mixer 1.2. Each operation
// is one SDL or SDL_mixer call with that call's arguments and results, so the task's rules
// read as they would against the library, and a recording mixer can stand in for it.
//
// The audio task takes the mixer that GetAudioMixer answers when it is made: SDL_mixer,
// unless SetAudioMixer put another in place (tests do; the program never does).
// Main thread only; SDL_mixer mixes on SDL's audio thread inside the library.

#include <SDL/SDL_mixer.h>

#include <string>

namespace vosk {

struct SMixerVersion
{
    int major = 0;
    int minor = 0;
    int patch = 0;
};

class IAudioMixer
{
public:
    virtual ~IAudioMixer() = default;

    // SDL_InitSubSystem / SDL_QuitSubSystem with the audio flag, SDL_GetError, and
    // SDL_AudioDriverName ("" while no device is open).
    virtual int InitAudioSubSystem() = 0;
    virtual void QuitAudioSubSystem() = 0;
    virtual std::string GetError() = 0;
    virtual std::string GetAudioDriverName() = 0;

    // The device: Mix_Linked_Version, Mix_OpenAudio, Mix_CloseAudio, Mix_QuerySpec,
    // Mix_AllocateChannels.
    virtual SMixerVersion GetLinkedVersion() = 0;
    virtual int OpenAudio(int frequency, Uint16 format, int channels, int chunkSize) = 0;
    virtual void CloseAudio() = 0;
    virtual int QuerySpec(int* frequency, Uint16* format, int* channels) = 0;
    virtual int AllocateChannels(int count) = 0;

    // The music stream: Mix_LoadMUS, Mix_FreeMusic, Mix_PlayMusic, Mix_FadeInMusicPos,
    // Mix_FadeOutMusic, Mix_HaltMusic, Mix_PauseMusic, Mix_ResumeMusic, Mix_PlayingMusic,
    // Mix_PausedMusic, Mix_FadingMusic, Mix_VolumeMusic.
    virtual Mix_Music* LoadMusic(const std::string& fileName) = 0;
    virtual void FreeMusic(Mix_Music* music) = 0;
    virtual int PlayMusic(Mix_Music* music, int loops) = 0;
    virtual int FadeInMusicPos(Mix_Music* music, int loops, int ms, double position) = 0;
    virtual int FadeOutMusic(int ms) = 0;
    virtual int HaltMusic() = 0;
    virtual void PauseMusic() = 0;
    virtual void ResumeMusic() = 0;
    virtual int PlayingMusic() = 0;
    virtual int PausedMusic() = 0;
    virtual Mix_Fading FadingMusic() = 0;
    virtual int VolumeMusic(int volume) = 0;

    // Effects on mixing channels: Mix_LoadWAV_RW on SDL_RWFromFile (name, "rb") with the
    // reader freed by the mixer, Mix_FreeChunk, Mix_PlayChannelTimed, Mix_HaltChannel,
    // Mix_Pause, Mix_Resume, Mix_Playing, Mix_Volume.
    virtual Mix_Chunk* LoadEffect(const std::string& fileName) = 0;
    virtual void FreeChunk(Mix_Chunk* chunk) = 0;
    virtual int PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks) = 0;
    virtual int HaltChannel(int channel) = 0;
    virtual void Pause(int channel) = 0;
    virtual void Resume(int channel) = 0;
    virtual int Playing(int channel) = 0;
    virtual int Volume(int channel, int volume) = 0;
};

// The mixer that calls SDL_mixer (one per process). The library is opened on the first call
// that needs it; while it cannot be had, each call fails as SDL_mixer's own failures do, with
// the reason in GetError.
IAudioMixer* GetSDLAudioMixer();

// The mixer audio tasks made from now on use.
IAudioMixer* GetAudioMixer();
// Not owned; null puts SDL_mixer back.
void SetAudioMixer(IAudioMixer* mixer);

// The SDL_mixer version the program was built against.
SMixerVersion GetCompiledMixerVersion();

}  // namespace vosk
