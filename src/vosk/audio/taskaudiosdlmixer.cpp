/*
 * Runs the audio task from start-up parameters to shutdown. Start reads the parameters and either
 * calls Init at once or sets openPending, in which case Update finishes the opening later and
 * replays the queued lines. Init builds the two players and the console only after the device is
 * open, so a null pointer means there is no usable device, and the forwarding methods test for it.
 * Script lines enter through ExecuteCommand, and the console was given this task to act on. Stop
 * undoes Init in reverse, guided by two flags that record what was opened.
 */
#include "vosk/audio/taskaudiosdlmixer.h"

#include "vosk/audio/audioconsole.h"
#include "vosk/audio/audioformat.h"
#include "vosk/audio/audiomixer.h"
#include "vosk/audio/sdlmixerplayers.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/tasks/taskload.h"

namespace vosk {

namespace {

// Registers the makers of the task library "sdl_mixer".
void RegisterSDLMixerTasks()
{
    CTaskFactory::GetSingleton()->GetMakers().Register<CTaskAudioSDLMixer>("audio");
}

// A namespace-scope object: its constructor receives the library name and the function during
// static initialization, without a call from other code.
CTaskLibraryRegistration registerSDLMixer("sdl_mixer", &RegisterSDLMixerTasks);

// Lines kept for a device that opens after the first frame; more are dropped.
const std::size_t kMaxWaitingLines = 256;

std::string VersionText(const SMixerVersion& version)
{
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.patch);
}

}  // namespace

CTaskAudioSDLMixer::CTaskAudioSDLMixer() : mixer(GetAudioMixer()) {}

// Defined here, where the player and console types are complete, because the unique_ptr members
// need that to delete them.
CTaskAudioSDLMixer::~CTaskAudioSDLMixer() { FreeConsoleAndPlayers(); }

bool CTaskAudioSDLMixer::Start(CConsoleParams* params)
{
    if (params)
        ReadStartParameters(*params);
    // Opening SDL_mixer loads its libraries and starts the device: while the graphics task
    // has its first frame to draw, that waits for the first update after the frame, and the
    // lines that arrive meanwhile wait with it.
    if (CTaskGfx::IsFirstFramePending()) {
        openPending = true;
        // True here means only that the start was accepted; if the later Init fails, that shows in
        // the log and in the absent players.
        return true;
    }
    return Init();
}

void CTaskAudioSDLMixer::OpenAfterFirstFrame()
{
    // Must be cleared before the lines run: while it is set, ExecuteCommand queues a line instead
    // of executing it. It also means a failed Init is not retried on the next update.
    openPending = false;
    std::vector<std::string> lines;
    // Iterating over a local vector keeps the loop valid even if one of the lines leads to Stop,
    // which clears waitingLines.
    lines.swap(waitingLines);
    if (!Init())
        return;
    for (const std::string& line : lines)
        ExecuteCommand(line);
}

void CTaskAudioSDLMixer::ReadStartParameters(CConsoleParams& params)
{
    CLog* log = CLog::GetSingleton();
    // A number in [low, high] after truncation, else the message and the default.
    auto readNumber = [&](std::size_t index, int low, int high, int& field, const char* message) {
        // An absent parameter keeps its default silently; only a present but unusable one is
        // logged.
        if (params.GetCount() <= index)
            return;
        const double value = params.GetNumber(index);
        // The upper test uses high + 1.0 because the cast truncates: with the range 1 to 2, 2.9
        // passes and becomes 2, while 3.0 and 0.9 are refused. NaN fails both comparisons, so the
        // cast only sees values that fit an int.
        if (params.IsType(index, CVariable::TYPE_NUMBER) && value >= low && value < high + 1.0)
            field = int(value);
        else
            *log << GetName() << message << std::endl;
    };

    readNumber(0, 8000, 192000, frequency,
               " 1st start-up parameter (frequency) is of wrong type, should be a number");
    if (params.GetCount() > 1) {
        if (params.IsType(1, CVariable::TYPE_STRING) && IsAudioFormatName(params.GetString(1)))
            format = AudioFormatFromName(params.GetString(1));
        else
            *log << GetName() << " 2nd start-up parameter (format) is of wrong type, should be a string"
                 << std::endl;
    }
    readNumber(2, 1, 2, channels,
               " 3rd start-up parameter (num_of_channels) is of wrong type, should be a number (1 = mono, "
               "2 = stereo)");
    readNumber(3, 256, 16384, chunkSize,
               " 4th start-up parameter (chunk_size) is of wrong type, should be a number");
    readNumber(4, 1, 64, mixingChannels,
               " 5th start-up parameter (number_of_audio_channels) is of wrong type, should be a number");
}

bool CTaskAudioSDLMixer::Init()
{
    CLog& log = *CLog::GetSingleton();

    // SDL's audio.
    log << "Initializing audio ";
    if (mixer->InitAudioSubSystem() < 0) {
        log << "[failed]" << std::endl;
        log.IncreaseIndent();
        log.Error() << "Initializing SDL_Audio didn't seem to work." << std::endl;
        log.Error() << "Error description: " << mixer->GetError() << std::endl;
        log.DecreaseIndent();
        return false;
    }
    // Set as soon as this step succeeds, so that Stop still quits SDL's audio when opening the
    // device fails below.
    audioInitialised = true;
    log << "[OK]" << std::endl;

    // The mixer and its device.
    log << "Initializing mixer API" << std::endl;
    log.IncreaseIndent();
    log << "Compiled with SDL_mixer version: " << VersionText(GetCompiledMixerVersion()) << std::endl;
    log << "Running with SDL_mixer version: " << VersionText(mixer->GetLinkedVersion()) << std::endl;

    const std::string parameters = "frequency: " + std::to_string(frequency) + "Hz, format: " +
                                   AudioFormatToName(format) + ", channels: " + std::to_string(channels) +
                                   ", chunksize: " + std::to_string(chunkSize);
    log << "Opening audio device with " << parameters << "\t";
    if (mixer->OpenAudio(frequency, format, channels, chunkSize) < 0) {
        log << "[failed]" << std::endl;
        log.IncreaseIndent();
        log.Error() << "Mix_OpenAudio failed with parameters " << parameters << std::endl;
        log.Error() << "Error description: " << mixer->GetError() << std::endl;
        // Two decreases: one for the error lines, one for the mixer block opened above.
        log.DecreaseIndent();
        log.DecreaseIndent();
        return false;
    }
    deviceOpen = true;
    log << "[OK]" << std::endl;

    int openFrequency = 0;
    Uint16 openFormat = 0;
    int openChannels = 0;
    // Zero means the query failed, which is only a warning. The values obtained are just logged;
    // the members keep what was requested.
    if (const int times = mixer->QuerySpec(&openFrequency, &openFormat, &openChannels))
        log << "Audio device opened " << times << " times  with parameters frequency: " << openFrequency
            << "Hz, format: " << AudioFormatToName(openFormat) << ", channels: " << openChannels << std::endl;
    else
        log.Warning() << "Error in executing Mix_QuerySpec: " << mixer->GetError() << std::endl;
    log << "Using audiodriver: " << mixer->GetAudioDriverName() << std::endl;
    log << "Number of audio channels allocated " << mixingChannels << std::endl;
    // This bounds how many effects can sound at once; it is unrelated to channels, the mono or
    // stereo layout of the output.
    mixer->AllocateChannels(mixingChannels);
    log.DecreaseIndent();
    log << "Mixer API initialized succesfully" << std::endl << std::endl;

    musicPlayer.reset(new CSDLMixerMusicPlayer(mixer));
    effectPlayer.reset(new CSDLMixerEffectPlayer(mixer));
    console.reset(new CAudioConsoleImpl(this));
    return true;
}

void CTaskAudioSDLMixer::Update()
{
    if (openPending) {
        if (CTaskGfx::IsFirstFramePending())
            return;
        // Falls through to the players, so music started by a replayed line gets its first update
        // in this same call.
        OpenAfterFirstFrame();
    }
    if (musicPlayer)
        musicPlayer->Update();
    if (effectPlayer)
        effectPlayer->CleanUp();
}

void CTaskAudioSDLMixer::Stop()
{
    // Without this, a task stopped before its device was opened would open it on a later Update.
    openPending = false;
    waitingLines.clear();
    // The players halt and free their sounds through the mixer, so they have to go before the
    // device is closed.
    FreeConsoleAndPlayers();
    if (deviceOpen)
        mixer->CloseAudio();
    if (audioInitialised)
        mixer->QuitAudioSubSystem();
    // Cleared so that a second Stop closes nothing twice.
    deviceOpen = audioInitialised = false;
}

void CTaskAudioSDLMixer::FreeConsoleAndPlayers()
{
    // The console goes first because its commands act on the players. Resetting an empty pointer
    // does nothing, so the destructor may run this again after Stop.
    console.reset();
    musicPlayer.reset();
    effectPlayer.reset();
}

void CTaskAudioSDLMixer::Pause()
{
    if (musicPlayer)
        musicPlayer->Pause();
    if (effectPlayer)
        effectPlayer->PauseAll();
}

void CTaskAudioSDLMixer::Resume()
{
    if (musicPlayer)
        musicPlayer->Resume();
    if (effectPlayer)
        effectPlayer->ResumeAll();
}

bool CTaskAudioSDLMixer::ExecuteCommand(const std::string& line)
{
    if (openPending) {
        if (waitingLines.size() < kMaxWaitingLines)
            waitingLines.push_back(line);
        return true;
    }
    if (console)
        console->Execute(line);
    return true;
}

bool CTaskAudioSDLMixer::ShouldPauseOnFocusLose() const { return pauseOnFocusLose; }

void CTaskAudioSDLMixer::PlayMusic(const std::string& fileName)
{
    if (musicPlayer)
        musicPlayer->Play(fileName);
}

void CTaskAudioSDLMixer::PlayMusicFadeIn(const std::string& fileName, int ms)
{
    if (musicPlayer)
        musicPlayer->PlayFadeIn(fileName, ms);
}

void CTaskAudioSDLMixer::StopMusic()
{
    if (musicPlayer)
        musicPlayer->Stop();
}

void CTaskAudioSDLMixer::StopMusicFadeOut(int ms)
{
    if (musicPlayer)
        musicPlayer->StopFadeOut(ms);
}

void CTaskAudioSDLMixer::ToggleMusic()
{
    if (musicPlayer)
        musicPlayer->Toggle();
}

void CTaskAudioSDLMixer::SetMusicVolume(float volume)
{
    // The player refuses NaN and keeps its old volume; its false result is dropped here.
    if (musicPlayer)
        musicPlayer->SetVolume(volume);
}

void CTaskAudioSDLMixer::AddToPlaylist(const std::string& fileName)
{
    if (musicPlayer)
        musicPlayer->AddToPlaylist(fileName);
}

void CTaskAudioSDLMixer::PreloadMusic(const std::string& fileName)
{
    if (musicPlayer)
        musicPlayer->Preload(fileName);
}

void CTaskAudioSDLMixer::PlayEffect(const std::string& fileName)
{
    if (effectPlayer)
        effectPlayer->Play(fileName);
}

void CTaskAudioSDLMixer::PreloadEffect(const std::string& fileName)
{
    // A preloaded effect survives the CleanUp in Update, whereas one cached only by PlayEffect is
    // freed once no channel plays.
    if (effectPlayer)
        effectPlayer->Preload(fileName);
}

void CTaskAudioSDLMixer::SetEffectVolume(float volume)
{
    if (effectPlayer)
        effectPlayer->SetVolume(volume);
}

}  // namespace vosk
