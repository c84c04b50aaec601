#include "vosk/audio/audiomixer.h"

#include <SDL/SDL.h>

namespace vosk {

namespace {

class CSDLAudioMixer : public IAudioMixer
{
public:
    int InitAudioSubSystem() override { return SDL_InitSubSystem(SDL_INIT_AUDIO); }
    void QuitAudioSubSystem() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
    std::string GetError() override
    {
        const char* error = SDL_GetError();
        return error ? error : "";
    }
    std::string GetAudioDriverName() override
    {
        char name[256] = {};
        return SDL_AudioDriverName(name, sizeof name) ? name : "";
    }

    SMixerVersion GetLinkedVersion() override
    {
        SMixerVersion version;
        if (const SDL_version* linked = Mix_Linked_Version()) {
            version.major = linked->major;
            version.minor = linked->minor;
            version.patch = linked->patch;
        }
        return version;
    }
    int OpenAudio(int frequency, Uint16 format, int channels, int chunkSize) override
    {
        return Mix_OpenAudio(frequency, format, channels, chunkSize);
    }
    void CloseAudio() override { Mix_CloseAudio(); }
    int QuerySpec(int* frequency, Uint16* format, int* channels) override
    {
        return Mix_QuerySpec(frequency, format, channels);
    }
    int AllocateChannels(int count) override { return Mix_AllocateChannels(count); }

    Mix_Music* LoadMusic(const std::string& fileName) override { return Mix_LoadMUS(fileName.c_str()); }
    void FreeMusic(Mix_Music* music) override { Mix_FreeMusic(music); }
    int PlayMusic(Mix_Music* music, int loops) override { return Mix_PlayMusic(music, loops); }
    int FadeInMusicPos(Mix_Music* music, int loops, int ms, double position) override
    {
        return Mix_FadeInMusicPos(music, loops, ms, position);
    }
    int FadeOutMusic(int ms) override { return Mix_FadeOutMusic(ms); }
    int HaltMusic() override { return Mix_HaltMusic(); }
    void PauseMusic() override { Mix_PauseMusic(); }
    void ResumeMusic() override { Mix_ResumeMusic(); }
    int PlayingMusic() override { return Mix_PlayingMusic(); }
    int PausedMusic() override { return Mix_PausedMusic(); }
    Mix_Fading FadingMusic() override { return Mix_FadingMusic(); }
    int VolumeMusic(int volume) override { return Mix_VolumeMusic(volume); }

    Mix_Chunk* LoadEffect(const std::string& fileName) override
    {
        return Mix_LoadWAV_RW(SDL_RWFromFile(fileName.c_str(), "rb"), 1);
    }
    void FreeChunk(Mix_Chunk* chunk) override { Mix_FreeChunk(chunk); }
    int PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks) override
    {
        return Mix_PlayChannelTimed(channel, chunk, loops, ticks);
    }
    int HaltChannel(int channel) override { return Mix_HaltChannel(channel); }
    void Pause(int channel) override { Mix_Pause(channel); }
    void Resume(int channel) override { Mix_Resume(channel); }
    int Playing(int channel) override { return Mix_Playing(channel); }
    int Volume(int channel, int volume) override { return Mix_Volume(channel, volume); }
};

IAudioMixer*& ReplacementMixer()
{
    static IAudioMixer* mixer = nullptr;
    return mixer;
}

}  // namespace

IAudioMixer* GetSDLAudioMixer()
{
    static CSDLAudioMixer mixer;
    return &mixer;
}

IAudioMixer* GetAudioMixer()
{
    IAudioMixer* replacement = ReplacementMixer();
    return replacement ? replacement : GetSDLAudioMixer();
}

void SetAudioMixer(IAudioMixer* mixer) { ReplacementMixer() = mixer; }

SMixerVersion GetCompiledMixerVersion()
{
    SMixerVersion version;
    version.major = SDL_MIXER_MAJOR_VERSION;
    version.minor = SDL_MIXER_MINOR_VERSION;
    version.patch = SDL_MIXER_PATCHLEVEL;
    return version;
}

}  // namespace vosk
