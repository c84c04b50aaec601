#pragma once
// The audio task's two players over SDL_mixer (through vosk::IAudioMixer).
//
// vosk::CSDLMixerMusicPlayer: one music stream. Pieces play once; the update restarts the
// next name of a repeating playlist (or the same piece when the playlist is empty) more
// than 2000 ms after it noticed the end, on the global application timer. Fades share one
// setting that starts on with 3000 ms: a fade-in start switches it off, a fade-out stop
// leaves it on. Pauses nest. A start asked for while the mixer fades the previous piece
// out waits for the first update after the fade (SDL_mixer would block the main loop until
// then), as does freeing the faded piece; the result is the same, without the stall.
//
// vosk::CSDLMixerEffectPlayer: effects on the first free mixing channel, played once.
//
// Loaded files are cached by exact name (vosk::CSDLMixerMusicData, vosk::CSDLMixerEffectData,
// each in its vosk::CAutoList); a failed load logs two error lines and caches nothing.
// Names that are not regular files are refused before SDL opens them, and so is a WAV whose
// sample data is cut short when it is to be music (SDL_mixer would stream it for ever).
// Preloaded entries live until their player is deleted; the others of the effect player
// are freed once no channel plays. Main thread only.

#include <cstdint>
#include <list>
#include <string>

namespace vosk {

class IAudioMixer;
class CSDLMixerMusicData;
class CSDLMixerEffectData;

// Fade times are kept in 0..kMaxFadeTime ms: SDL_mixer multiplies fade steps by the
// volume (at most 128) in int arithmetic.
const int kMaxFadeTime = 16777215;

// An int fade time in 0..kMaxFadeTime; false (and ms unchanged) for NaN.
bool ToFadeTime(double value, int& ms);
// A volume factor as a float (out-of-range values saturate); false for NaN.
bool ToVolumeFactor(double value, float& factor);
// SDL_mixer's volume for a factor: factor x 128 clamped into 0..128.
int ToMixerVolume(double factor);

class CSDLMixerMusicPlayer
{
public:
    enum EState
    {
        STATE_PAUSED = 0,
        STATE_PLAYING = 1,
        STATE_STOPPED = 2
    };

    explicit CSDLMixerMusicPlayer(IAudioMixer* mixer);
    // Halts the music, deletes the player's cached music and forgets the playlist.
    ~CSDLMixerMusicPlayer();
    CSDLMixerMusicPlayer(const CSDLMixerMusicPlayer&) = delete;
    CSDLMixerMusicPlayer& operator=(const CSDLMixerMusicPlayer&) = delete;

    void Play(const std::string& fileName);
    void PlayFadeIn(const std::string& fileName, int ms);
    void Stop();
    void StopFadeOut(int ms);
    void Pause();
    void Resume();
    void Toggle();
    // False, and nothing changes, for NaN.
    bool SetVolume(float volume);
    void AddToPlaylist(const std::string& fileName);
    void Preload(const std::string& fileName);
    // Once per task update.
    void Update();

    int GetState() const { return state; }
    int GetPauseCount() const { return pauseCount; }
    int GetFadeTime() const { return fadeTime; }
    bool IsFadeOn() const { return fadeOn; }
    float GetVolume() const { return volume; }
    const std::list<std::string>& GetPlaylist() const { return playlist; }
    // The file name of the music last started, "" when none.
    std::string GetCurrentName() const;
    // Whether a start waits for the mixer's fade-out to end.
    bool IsStartWaiting() const { return waiting.entry != nullptr; }

private:
    struct SWaitingStart
    {
        CSDLMixerMusicData* entry = nullptr;
        bool fade = false;
        int fadeTime = 0;
    };

    CSDLMixerMusicData* FindOrLoad(const std::string& fileName);
    void StartInMixer(CSDLMixerMusicData* entry, bool fade, int ms);
    void Release(CSDLMixerMusicData* entry);
    void Delete(CSDLMixerMusicData* entry);
    void FreeRetired();
    bool IsFadingOut() const;
    std::string NextName();

    IAudioMixer* mixer;
    CSDLMixerMusicData* current = nullptr;
    int state = STATE_STOPPED;
    int fadeTime = 3000;
    bool fadeOn = true;
    float volume = 1.0f;
    float volumeScale = 1.0f;
    int pauseCount = 0;
    std::uint32_t endTime = 0;
    std::list<std::string> playlist;

    // The piece the mixer got last, a start that waits for its fade-out to end and the
    // pieces to free once it has ended.
    CSDLMixerMusicData* inMixer = nullptr;
    SWaitingStart waiting;
    std::list<CSDLMixerMusicData*> retired;
};

class CSDLMixerEffectPlayer
{
public:
    explicit CSDLMixerEffectPlayer(IAudioMixer* mixer);
    // Halts every channel and deletes the player's cached effects.
    ~CSDLMixerEffectPlayer();
    CSDLMixerEffectPlayer(const CSDLMixerEffectPlayer&) = delete;
    CSDLMixerEffectPlayer& operator=(const CSDLMixerEffectPlayer&) = delete;

    void Play(const std::string& fileName);
    void Preload(const std::string& fileName);
    // False, and nothing changes, for NaN.
    bool SetVolume(float volume);
    void PauseAll();
    void ResumeAll();
    // Once per task update: after an effect was played and once no channel plays, frees
    // every cached effect that is not preloaded.
    void CleanUp();

    bool HasPlayed() const { return played; }
    float GetVolume() const { return volume; }

private:
    CSDLMixerEffectData* FindOrLoad(const std::string& fileName);

    IAudioMixer* mixer;
    bool played = false;
    float volume = 1.0f;
    float volumeScale = 1.0f;
};

}  // namespace vosk
