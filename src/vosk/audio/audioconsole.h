#pragma once
// vosk::CTaskAudioSDLMixer::CAudioConsoleImpl: the audio task's own plain console and its
// eleven commands, added in this order: AddToPlaylist, PlayMusic, PlayMusicFadeIn,
// StopMusic, StopMusicFadeOut, ToggleMusic, SetMusicVolume, PreloadMusic, PlayEffect,
// PreloadEffect, SetEffectVolume. Every command answers ""; a missing or mistyped parameter
// is one warning line and the command does nothing else. Made by the task's Init.

#include <memory>
#include <string>
#include <vector>

#include "vosk/audio/taskaudiosdlmixer.h"
#include "vosk/tasks/console.h"

namespace vosk {

class CTaskAudioSDLMixer::CAudioConsoleImpl
{
public:
    explicit CAudioConsoleImpl(CTaskAudioSDLMixer* task);
    ~CAudioConsoleImpl();
    CAudioConsoleImpl(const CAudioConsoleImpl&) = delete;
    CAudioConsoleImpl& operator=(const CAudioConsoleImpl&) = delete;

    std::string Execute(const std::string& line);
    CConsole& GetConsole() { return console; }

    class CAddToPlaylistCmd;
    class CPlayMusicCmd;
    class CPlayMusicFadeInCmd;
    class CStopMusicCmd;
    class CStopMusicFadeOutCmd;
    class CToggleMusicCmd;
    class CSetMusicVolumeCmd;
    class CPreloadMusicCmd;
    class CPlayEffectCmd;
    class CPreloadEffectCmd;
    class CSetEffectVolumeCmd;

private:
    template <class T>
    void Add(const char* name);

    CTaskAudioSDLMixer* task;
    CConsole console;
    std::vector<std::unique_ptr<CConsoleCommand>> commands;
};

}  // namespace vosk
