/*
 * Forwards the audio task's calls to SDL and to an SDL_mixer library that is loaded at run time.
 * The first call that needs SDL_mixer makes MixerFunctions open the library and fill a table of
 * function pointers; later calls reuse the table or the remembered failure. Every method fetches
 * the table and has a fallback result for when there is none, so callers need no separate check. A
 * replacement mixer, when set, is handed out by GetAudioMixer in place of the SDL one.
 */
#include "vosk/audio/audiomixer.h"

#include <SDL/SDL.h>
#include <dlfcn.h>

namespace vosk {

namespace {

// SDL_mixer is opened when the audio task first needs it, not with the program: it brings in
// the codec libraries of every music format it knows (some seventy shared libraries), which
// would otherwise be loaded and relocated before the game's first frame. The functions used
// are looked up once, all or none.
const char* const kMixerLibrary = "libSDL_mixer-1.2.so.0";

// The signatures must match SDL_mixer's own, since the lookup by name cannot check them. A
// function added here also needs its line in MixerFunctions, or its pointer stays null.
struct SMixerFunctions
{
    const SDL_version* (*linkedVersion)() = nullptr;
    int (*openAudio)(int, Uint16, int, int) = nullptr;
    void (*closeAudio)() = nullptr;
    int (*querySpec)(int*, Uint16*, int*) = nullptr;
    int (*allocateChannels)(int) = nullptr;
    Mix_Music* (*loadMusic)(const char*) = nullptr;
    void (*freeMusic)(Mix_Music*) = nullptr;
    int (*playMusic)(Mix_Music*, int) = nullptr;
    int (*fadeInMusicPos)(Mix_Music*, int, int, double) = nullptr;
    int (*fadeOutMusic)(int) = nullptr;
    int (*haltMusic)() = nullptr;
    void (*pauseMusic)() = nullptr;
    void (*resumeMusic)() = nullptr;
    int (*playingMusic)() = nullptr;
    int (*pausedMusic)() = nullptr;
    Mix_Fading (*fadingMusic)() = nullptr;
    int (*volumeMusic)(int) = nullptr;
    Mix_Chunk* (*loadWavRw)(SDL_RWops*, int) = nullptr;
    void (*freeChunk)(Mix_Chunk*) = nullptr;
    int (*playChannelTimed)(int, Mix_Chunk*, int, int) = nullptr;
    int (*haltChannel)(int) = nullptr;
    void (*pause)(int) = nullptr;
    void (*resume)(int) = nullptr;
    int (*playing)(int) = nullptr;
    int (*volume)(int, int) = nullptr;
};

// The type F is taken from the field passed in, so the cast follows the declaration in
// SMixerFunctions. Returning whether a pointer was found lets the caller chain the lookups with
// &&.
template <class F>
bool Resolve(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(::dlsym(library, name));
    return function != nullptr;
}

// The library's functions, opened on the first call; null (and SDL's error text saying why)
// when the library or one of its functions cannot be had. The library stays loaded.
const SMixerFunctions* MixerFunctions()
{
    // These live for the whole process. The flag tried is separate from loaded so that a failed
    // open is not repeated on each call; the saved text then explains every later failure. No lock
    // guards them, which relies on use from one thread.
    static SMixerFunctions functions;
    static bool tried = false, loaded = false;
    static std::string failure;
    if (!tried) {
        tried = true;
        // RTLD_LAZY puts off binding the library's functions until they are called, and RTLD_LOCAL
        // keeps its symbols from being used to resolve those of libraries loaded later.
        void* library = ::dlopen(kMixerLibrary, RTLD_LAZY | RTLD_LOCAL);
        if (!library) {
            const char* why = ::dlerror();
            // The text is copied at once because a later dl call may overwrite it. dlerror can
            // also answer null, which must not be put into a std::string.
            failure = why ? why : std::string("cannot open ") + kMixerLibrary;
        } else {
            // Filled in a local copy, so the shared table is either complete or untouched. The
            // chain below stops at the first name that is missing.
            SMixerFunctions f;
            const bool all =
                Resolve(library, "Mix_Linked_Version", f.linkedVersion) &&
                Resolve(library, "Mix_OpenAudio", f.openAudio) && Resolve(library, "Mix_CloseAudio", f.closeAudio) &&
                Resolve(library, "Mix_QuerySpec", f.querySpec) &&
                Resolve(library, "Mix_AllocateChannels", f.allocateChannels) &&
                Resolve(library, "Mix_LoadMUS", f.loadMusic) && Resolve(library, "Mix_FreeMusic", f.freeMusic) &&
                Resolve(library, "Mix_PlayMusic", f.playMusic) &&
                Resolve(library, "Mix_FadeInMusicPos", f.fadeInMusicPos) &&
                Resolve(library, "Mix_FadeOutMusic", f.fadeOutMusic) &&
                Resolve(library, "Mix_HaltMusic", f.haltMusic) && Resolve(library, "Mix_PauseMusic", f.pauseMusic) &&
                Resolve(library, "Mix_ResumeMusic", f.resumeMusic) &&
                Resolve(library, "Mix_PlayingMusic", f.playingMusic) &&
                Resolve(library, "Mix_PausedMusic", f.pausedMusic) &&
                Resolve(library, "Mix_FadingMusic", f.fadingMusic) &&
                Resolve(library, "Mix_VolumeMusic", f.volumeMusic) &&
                Resolve(library, "Mix_LoadWAV_RW", f.loadWavRw) && Resolve(library, "Mix_FreeChunk", f.freeChunk) &&
                Resolve(library, "Mix_PlayChannelTimed", f.playChannelTimed) &&
                Resolve(library, "Mix_HaltChannel", f.haltChannel) && Resolve(library, "Mix_Pause", f.pause) &&
                Resolve(library, "Mix_Resume", f.resume) && Resolve(library, "Mix_Playing", f.playing) &&
                Resolve(library, "Mix_Volume", f.volume);
            if (all) {
                functions = f;
                loaded = true;
            } else {
                failure = std::string(kMixerLibrary) + " lacks a function the game uses";
            }
        }
    }
    if (!loaded) {
        // Set again on every failed call, since other SDL calls may have replaced the error text
        // in between. The "%s" keeps a percent sign in the text from being read as a format.
        SDL_SetError("%s", failure.c_str());
        return nullptr;
    }
    return &functions;
}

// Each call goes to the library's function, or answers the failure SDL_mixer itself would
// (-1, 0 or null, SDL's error text telling why) while the library cannot be had.
class CSDLAudioMixer : public IAudioMixer
{
public:
    // This and the next three methods call SDL itself and work without the mixer library. Starting
    // the audio subsystem can therefore succeed while OpenAudio still answers -1.
    int InitAudioSubSystem() override { return SDL_InitSubSystem(SDL_INIT_AUDIO); }
    void QuitAudioSubSystem() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
    std::string GetError() override
    {
        const char* error = SDL_GetError();
        // A std::string must not be built from a null pointer.
        return error ? error : "";
    }
    std::string GetAudioDriverName() override
    {
        char name[256] = {};
        // SDL answers null while no audio driver is in use, which becomes an empty name.
        return SDL_AudioDriverName(name, sizeof name) ? name : "";
    }

    SMixerVersion GetLinkedVersion() override
    {
        SMixerVersion version;
        const SMixerFunctions* f = MixerFunctions();
        // Without the library the version stays 0.0.0, the defaults of SMixerVersion.
        if (const SDL_version* linked = f ? f->linkedVersion() : nullptr) {
            version.major = linked->major;
            version.minor = linked->minor;
            version.patch = linked->patch;
        }
        return version;
    }
    int OpenAudio(int frequency, Uint16 format, int channels, int chunkSize) override
    {
        const SMixerFunctions* f = MixerFunctions();
        return f ? f->openAudio(frequency, format, channels, chunkSize) : -1;
    }
    void CloseAudio() override
    {
        // Without the library no device can have been opened through this class, so there is
        // nothing to close.
        if (const SMixerFunctions* f = MixerFunctions())
            f->closeAudio();
    }
    int QuerySpec(int* frequency, Uint16* format, int* channels) override
    {
        const SMixerFunctions* f = MixerFunctions();
        // An answer of 0 means that no device is open. The three output values are then left as
        // the caller set them.
        return f ? f->querySpec(frequency, format, channels) : 0;
    }
    int AllocateChannels(int count) override
    {
        const SMixerFunctions* f = MixerFunctions();
        return f ? f->allocateChannels(count) : 0;
    }

    Mix_Music* LoadMusic(const std::string& fileName) override
    {
        const SMixerFunctions* f = MixerFunctions();
        // The null result is what the music player checks for; it then logs the text that
        // MixerFunctions has put into SDL's error.
        return f ? f->loadMusic(fileName.c_str()) : nullptr;
    }
    void FreeMusic(Mix_Music* music) override
    {
        if (const SMixerFunctions* f = MixerFunctions())
            f->freeMusic(music);
    }
    int PlayMusic(Mix_Music* music, int loops) override
    {
        const SMixerFunctions* f = MixerFunctions();
        return f ? f->playMusic(music, loops) : -1;
    }
    int FadeInMusicPos(Mix_Music* music, int loops, int ms, double position) override
    {
        const SMixerFunctions* f = MixerFunctions();
        // The same failure value as PlayMusic, so a caller can test both kinds of start with one
        // comparison below 0.
        return f ? f->fadeInMusicPos(music, loops, ms, position) : -1;
    }
    int FadeOutMusic(int ms) override
    {
        const SMixerFunctions* f = MixerFunctions();
        return f ? f->fadeOutMusic(ms) : 0;
    }
    int HaltMusic() override
    {
        const SMixerFunctions* f = MixerFunctions();
        return f ? f->haltMusic() : 0;
    }
    void PauseMusic() override
    {
        if (const SMixerFunctions* f = MixerFunctions())
            f->pauseMusic();
    }
    void ResumeMusic() override
    {
        if (const SMixerFunctions* f = MixerFunctions())
            f->resumeMusic();
    }
    int PlayingMusic() override
    {
        const SMixerFunctions* f = MixerFunctions();
        // Without the library nothing counts as playing.
        return f ? f->playingMusic() : 0;
    }
    int PausedMusic() override
    {
        const SMixerFunctions* f = MixerFunctions();
        return f ? f->pausedMusic() : 0;
    }
    Mix_Fading FadingMusic() override
    {
        const SMixerFunctions* f = MixerFunctions();
        // Answering that no fade runs keeps a caller from waiting for a fade-out that could never
        // end.
        return f ? f->fadingMusic() : MIX_NO_FADING;
    }
    int VolumeMusic(int volume) override
    {
        const SMixerFunctions* f = MixerFunctions();
        return f ? f->volumeMusic(volume) : 0;
    }

    Mix_Chunk* LoadEffect(const std::string& fileName) override
    {
        const SMixerFunctions* f = MixerFunctions();
        // The 1 tells SDL_mixer to close the reader, whether or not loading works. The file is
        // opened only when the library is there, so no reader is left over otherwise. A file that
        // cannot be opened gives a null reader, which SDL_mixer answers with null.
        return f ? f->loadWavRw(SDL_RWFromFile(fileName.c_str(), "rb"), 1) : nullptr;
    }
    void FreeChunk(Mix_Chunk* chunk) override
    {
        if (const SMixerFunctions* f = MixerFunctions())
            f->freeChunk(chunk);
    }
    int PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks) override
    {
        const SMixerFunctions* f = MixerFunctions();
        // Channel numbers start at 0, so -1 cannot be mistaken for a channel.
        return f ? f->playChannelTimed(channel, chunk, loops, ticks) : -1;
    }
    int HaltChannel(int channel) override
    {
        const SMixerFunctions* f = MixerFunctions();
        return f ? f->haltChannel(channel) : 0;
    }
    void Pause(int channel) override
    {
        if (const SMixerFunctions* f = MixerFunctions())
            f->pause(channel);
    }
    void Resume(int channel) override
    {
        if (const SMixerFunctions* f = MixerFunctions())
            f->resume(channel);
    }
    int Playing(int channel) override
    {
        const SMixerFunctions* f = MixerFunctions();
        return f ? f->playing(channel) : 0;
    }
    int Volume(int channel, int volume) override
    {
        const SMixerFunctions* f = MixerFunctions();
        return f ? f->volume(channel, volume) : 0;
    }
};

// Returns a reference so that SetAudioMixer can assign through it. As a static inside a function
// it is set up before its first use, even when that comes from another file's static
// initialisation.
IAudioMixer*& ReplacementMixer()
{
    static IAudioMixer* mixer = nullptr;
    return mixer;
}

}  // namespace

IAudioMixer* GetSDLAudioMixer()
{
    // Making this object does not open the library; that waits for the first method that needs it.
    static CSDLAudioMixer mixer;
    return &mixer;
}

IAudioMixer* GetAudioMixer()
{
    IAudioMixer* replacement = ReplacementMixer();
    return replacement ? replacement : GetSDLAudioMixer();
}

// Only the pointer is stored, so the mixer must stay alive for as long as it is set or a task
// still uses it.
void SetAudioMixer(IAudioMixer* mixer) { ReplacementMixer() = mixer; }

// Comes from the header's macros, so it answers without opening the library and can differ from
// GetLinkedVersion.
SMixerVersion GetCompiledMixerVersion()
{
    SMixerVersion version;
    version.major = SDL_MIXER_MAJOR_VERSION;
    version.minor = SDL_MIXER_MINOR_VERSION;
    version.patch = SDL_MIXER_PATCHLEVEL;
    return version;
}

}  // namespace vosk
