#pragma once
// vosk::CTaskAudioSDLMixer: the audio task. Loading the task library "sdl_mixer"
// ("taskload(sdl_mixer)") registers its maker "audio"; scripts start it as "Audio"
// ("starttask(audio, Audio)") and address it with "Audio::" lines, which its own console
// runs (eleven commands: AddToPlaylist, PlayMusic, PlayMusicFadeIn, StopMusic,
// StopMusicFadeOut, ToggleMusic, SetMusicVolume, PreloadMusic, PlayEffect, PreloadEffect,
// SetEffectVolume). It answers every such line as handled.
//
// Start parameters, by position: frequency (8000-192000 Hz, default 22050), format name
// (one of the six of audioformat.h, default "S16LSB"), channels (1-2, default 2), chunk size
// (256-16384, default 2048), mixing channels (1-64, default 8). A parameter of the wrong
// type or out of range logs one line and keeps the default. Init opens the device through
// SDL_mixer and logs what it got; when that fails the task holds no players and ignores
// every command. Started while a graphics task has its first frame still to draw, the task
// opens the device on its first update after that frame, and runs the lines that came
// meanwhile then, in order (the first 256). The kernel pauses it (music and every channel) while the window has no
// input focus. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vosk/tasks/task.h"

namespace vosk {

class IAudioMixer;
class CSDLMixerMusicPlayer;
class CSDLMixerEffectPlayer;

class CTaskAudioSDLMixer : public CTask
{
public:
    class CAudioConsoleImpl;

    // Uses the mixer that GetAudioMixer answers now.
    CTaskAudioSDLMixer();
    // Frees console, players and cached files as Stop does, but leaves the device open.
    ~CTaskAudioSDLMixer() override;

    bool Start(CConsoleParams* params) override;
    bool Init() override;
    void Update() override;
    // Frees console, players and cached files, then closes the device and SDL's audio.
    void Stop() override;
    void Pause() override;
    void Resume() override;
    // Runs the line in the task's console; always true.
    bool ExecuteCommand(const std::string& line) override;
    bool ShouldPauseOnFocusLose() const override;

    // What the commands do; each does nothing while its player does not exist.
    void PlayMusic(const std::string& fileName);
    void PlayMusicFadeIn(const std::string& fileName, int ms);
    void StopMusic();
    void StopMusicFadeOut(int ms);
    void ToggleMusic();
    void SetMusicVolume(float volume);
    void AddToPlaylist(const std::string& fileName);
    void PreloadMusic(const std::string& fileName);
    void PlayEffect(const std::string& fileName);
    void PreloadEffect(const std::string& fileName);
    void SetEffectVolume(float volume);

    int GetFrequency() const { return frequency; }
    std::uint16_t GetFormat() const { return format; }
    int GetChannels() const { return channels; }
    int GetChunkSize() const { return chunkSize; }
    int GetMixingChannels() const { return mixingChannels; }
    // Null before a successful Init and after Stop.
    const CSDLMixerMusicPlayer* GetMusicPlayer() const { return musicPlayer.get(); }
    const CSDLMixerEffectPlayer* GetEffectPlayer() const { return effectPlayer.get(); }

private:
    void ReadStartParameters(CConsoleParams& params);
    void OpenAfterFirstFrame();
    void FreeConsoleAndPlayers();

    IAudioMixer* mixer;
    std::unique_ptr<CSDLMixerMusicPlayer> musicPlayer;
    std::unique_ptr<CSDLMixerEffectPlayer> effectPlayer;
    std::unique_ptr<CAudioConsoleImpl> console;
    bool pauseOnFocusLose = true;
    int frequency = 22050;
    std::uint16_t format = 0x8010;
    int channels = 2;
    int chunkSize = 2048;
    int mixingChannels = 8;

    // Started before the first frame: the device opens after it; the lines that wait.
    bool openPending = false;
    std::vector<std::string> waitingLines;

    // What Init opened, so that Stop closes only that.
    bool audioInitialised = false;
    bool deviceOpen = false;
};

}  // namespace vosk
