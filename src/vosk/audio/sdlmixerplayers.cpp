/*
 * Plays music and effects through an IAudioMixer and keeps the files it has loaded. Each player
 * looks up an entry by file name in a list shared by all entries of that type, where the owner
 * field tells the players apart, and loads the file when there is none. The music player adds
 * states, nested pauses, fades and a playlist. A piece asked for during a fade-out waits until
 * Update starts it, so Update has to be called regularly. Load and play failures are logged and do
 * not reach the caller.
 */
#include "vosk/audio/sdlmixerplayers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/file_system.h"
#include "vosk/audio/audiomixer.h"
#include "vosk/tasks/autolist.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace vosk {

// A loaded music file of one player; the music is null when loading failed.
class CSDLMixerMusicData : public CAutoList<CSDLMixerMusicData>
{
public:
    CSDLMixerMusicData(IAudioMixer* mixer, const CSDLMixerMusicPlayer* owner, const std::string& fileName);
    ~CSDLMixerMusicData() override;
    CSDLMixerMusicData(const CSDLMixerMusicData&) = delete;
    CSDLMixerMusicData& operator=(const CSDLMixerMusicData&) = delete;

    // Not owned. The mixer that loaded the music also frees it, so it must outlive the entry.
    IAudioMixer* mixer;
    // Only compared, to find the entries of one player in the shared list.
    const CSDLMixerMusicPlayer* owner;
    Mix_Music* music = nullptr;
    std::string fileName;
    // Set by Preload. It keeps the entry loaded when another piece takes over, until the player
    // itself is destroyed.
    bool preloaded = false;
};

// A loaded effect file of one player; the chunk is null when loading failed.
class CSDLMixerEffectData : public CAutoList<CSDLMixerEffectData>
{
public:
    CSDLMixerEffectData(IAudioMixer* mixer, const CSDLMixerEffectPlayer* owner, const std::string& fileName);
    ~CSDLMixerEffectData() override;
    CSDLMixerEffectData(const CSDLMixerEffectData&) = delete;
    CSDLMixerEffectData& operator=(const CSDLMixerEffectData&) = delete;

    IAudioMixer* mixer;
    const CSDLMixerEffectPlayer* owner;
    Mix_Chunk* chunk = nullptr;
    std::string fileName;
    // Keeps the entry through CleanUp; only the player's destructor frees it then.
    bool preloaded = false;
};

namespace {

const int kRestartDelay = 2000;  // ms after the end of a piece is noticed

// Built byte by byte, so neither the host's byte order nor the alignment matters. The bytes 24 08
// 00 00 (hex) give 0x0824, which is 2084.
std::uint32_t ReadLE32(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) | (std::uint32_t(bytes[2]) << 16) |
           (std::uint32_t(bytes[3]) << 24);
}

// A RIFF WAVE file whose "data" chunk claims more bytes than the file holds. Chunks are
// walked as SDL_mixer's WAV stream walks them; anything else is left to SDL to judge.
bool IsCutShortWav(const std::string& fileName)
{
    std::ifstream in(fileName.c_str(), std::ios::binary);
    if (!in.seekg(0, std::ios::end))
        return false;
    // Sizes are kept in 64 bits because a chunk may claim almost 4 GiB, and adding that to a
    // 32-bit position could wrap around.
    const std::uint64_t size = std::uint64_t(in.tellg());
    in.seekg(0);
    unsigned char header[12];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) ||
        !std::equal(header, header + 4, "RIFF") || !std::equal(header + 8, header + 12, "WAVE"))
        return false;
    std::uint64_t at = sizeof header;
    // Each turn moves on by at least the 8 bytes of a chunk header, so the walk ends at a "data"
    // chunk, at a chunk that runs past the end or at a failed read.
    for (;;) {
        unsigned char chunk[8];
        if (!in.seekg(std::streamoff(at)) || !in.read(reinterpret_cast<char*>(chunk), sizeof chunk))
            return false;
        const std::uint64_t end = at + sizeof chunk + ReadLE32(chunk + 4);
        // A chunk that ends exactly at the end of the file is whole. In a file of 1000 bytes with
        // "data" at 36, a claimed length of 956 ends at 1000 and passes, while 957 counts as cut
        // short.
        if (std::equal(chunk, chunk + 4, "data"))
            return end > size;
        if (end > size)
            return false;
        at = end;
    }
}

// Why SDL must not be asked to open the file, "" when it may.
std::string RefusalOf(const std::string& fileName, bool asMusic)
{
    // A FIFO would block the open for ever; a folder opens and reads as garbage.
    if (platform::PathHasAttributes(fileName) && !platform::IsRegularFile(fileName))
        return "Couldn't open " + fileName + ": not a regular file";
    if (asMusic && IsCutShortWav(fileName))
        return "Couldn't load " + fileName + ": the WAV sample data is cut short";
    return std::string();
}

void LogLoadFailure(const char* what, const std::string& fileName, const std::string& reason)
{
    CLog* log = CLog::GetSingleton();
    log->Error() << "Could not load " << what << "-file  " << fileName << std::endl;
    log->Error() << "SDL_Mixer says: " << reason << std::endl;
}

// Gathers the pointers in a separate vector, so callers can delete entries while they walk the
// result and not the shared list.
template <class T>
std::vector<T*> EntriesOf(const void* owner)
{
    std::vector<T*> entries;
    if (typename CAutoList<T>::list_type* list = CAutoList<T>::GetExistingList())
        for (T* entry : *list)
            if (entry->owner == owner)
                entries.push_back(entry);
    return entries;
}

// Names are compared as written, so "a.ogg" and "./a.ogg" are loaded as two entries.
template <class T>
T* FindEntry(const void* owner, const std::string& fileName)
{
    if (typename CAutoList<T>::list_type* list = CAutoList<T>::GetExistingList())
        for (T* entry : *list)
            if (entry->owner == owner && entry->fileName == fileName)
                return entry;
    return nullptr;
}

}  // namespace

// Limits the value before converting it, because converting a double that does not fit an int is
// undefined. 250.9 gives 250 and -5 gives 0. For NaN it returns false and leaves ms as it was.
bool ToFadeTime(double value, int& ms)
{
    if (std::isnan(value))
        return false;
    ms = int(std::min(std::max(value, 0.0), double(kMaxFadeTime)));
    return true;
}

// Infinities and doubles too large for a float become the largest float of the same sign; NaN is
// refused and leaves factor unchanged.
bool ToVolumeFactor(double value, float& factor)
{
    if (std::isnan(value))
        return false;
    factor = float(std::min(std::max(value, double(-FLT_MAX)), double(FLT_MAX)));
    return true;
}

// Maps a factor to SDL_mixer's 0 to 128 and drops the fraction: 0.5 gives 64, 2.0 is held at 128
// and a negative factor gives 0. NaN is treated as silence.
int ToMixerVolume(double factor)
{
    if (std::isnan(factor))
        return 0;
    return int(std::min(std::max(factor * MIX_MAX_VOLUME, 0.0), double(MIX_MAX_VOLUME)));
}

// Cache entries ------------------------------------------------------------------------

CSDLMixerMusicData::CSDLMixerMusicData(IAudioMixer* mixer, const CSDLMixerMusicPlayer* owner,
                                       const std::string& fileName)
    : mixer(mixer), owner(owner), fileName(fileName)
{
    const std::string refusal = RefusalOf(fileName, true);
    if (refusal.empty())
        music = mixer->LoadMusic(fileName);
    // The mixer's error text is read only if the mixer was asked to load. After a refusal it could
    // still hold the text of some older failure.
    if (!music)
        LogLoadFailure("music", fileName, refusal.empty() ? mixer->GetError() : refusal);
}

CSDLMixerMusicData::~CSDLMixerMusicData()
{
    if (music)
        mixer->FreeMusic(music);
}

CSDLMixerEffectData::CSDLMixerEffectData(IAudioMixer* mixer, const CSDLMixerEffectPlayer* owner,
                                         const std::string& fileName)
    : mixer(mixer), owner(owner), fileName(fileName)
{
    const std::string refusal = RefusalOf(fileName, false);
    if (refusal.empty())
        chunk = mixer->LoadEffect(fileName);
    if (!chunk)
        LogLoadFailure("effect", fileName, refusal.empty() ? mixer->GetError() : refusal);
}

CSDLMixerEffectData::~CSDLMixerEffectData()
{
    if (chunk)
        mixer->FreeChunk(chunk);
}

// Music ----------------------------------------------------------------------------------

CSDLMixerMusicPlayer::CSDLMixerMusicPlayer(IAudioMixer* mixer) : mixer(mixer) {}

CSDLMixerMusicPlayer::~CSDLMixerMusicPlayer()
{
    waiting = SWaitingStart();
    // Halting comes before the entries are freed, since the mixer may still be reading one of
    // them, and freeing a piece that is fading out would make SDL_mixer wait for the fade.
    mixer->HaltMusic();
    for (CSDLMixerMusicData* entry : EntriesOf<CSDLMixerMusicData>(this))
        delete entry;
    // Only the pointers are dropped; the entries themselves were deleted in the loop above.
    retired.clear();
    current = inMixer = nullptr;
    playlist.clear();
}

void CSDLMixerMusicPlayer::Play(const std::string& fileName)
{
    // Undoes a single Pause. After nested ones the mixer is still paused at this point.
    if (state == STATE_PAUSED)
        Resume();

    // Loading comes before any change to the music, so when it fails the current piece and a
    // waiting start are kept.
    CSDLMixerMusicData* entry = FindOrLoad(fileName);
    if (!entry)
        return;

    // A fade-out that is paused in the mixer never ends: stop it now.
    if (IsFadingOut() && mixer->PausedMusic())
        mixer->HaltMusic();

    // Starting a piece during a fade-out would block inside SDL_mixer until the fade is over. The
    // start is noted instead, and Update carries it out. A second Play during the same fade
    // replaces the first.
    if (IsFadingOut()) {
        waiting.entry = entry;
        waiting.fade = fadeOn;
        waiting.fadeTime = fadeTime;
    } else {
        waiting = SWaitingStart();
        StartInMixer(entry, fadeOn, fadeTime);
    }
    // The start has taken over its fade settings. Left set, the flag would make the next plain
    // Stop fade out.
    fadeOn = false;
    state = STATE_PLAYING;

    // The previous piece is released only after current has moved on. If B waits for a fade-out
    // and C is asked for, waiting already holds C here and B is deleted at once, because it never
    // reached the mixer.
    CSDLMixerMusicData* previous = current;
    current = entry;
    retired.remove(entry);
    if (previous && previous != entry && !previous->preloaded)
        Release(previous);
}

void CSDLMixerMusicPlayer::PlayFadeIn(const std::string& fileName, int ms)
{
    fadeOn = true;
    // The time is handed to Play through the members, limited to 0 up to kMaxFadeTime.
    fadeTime = std::min(std::max(ms, 0), kMaxFadeTime);
    Play(fileName);
}

void CSDLMixerMusicPlayer::Stop()
{
    waiting = SWaitingStart();  // a start waiting for the fade-out is dropped with it
    if (state == STATE_PLAYING) {
        if (fadeOn)
            mixer->FadeOutMusic(fadeTime);
        else
            mixer->HaltMusic();
    }
    state = STATE_STOPPED;
}

void CSDLMixerMusicPlayer::StopFadeOut(int ms)
{
    fadeOn = true;
    fadeTime = std::min(std::max(ms, 0), kMaxFadeTime);
    Stop();
}

// Pauses nest: the first one reaches the mixer and further ones are only counted. It does nothing
// while stopped.
void CSDLMixerMusicPlayer::Pause()
{
    if (state == STATE_PLAYING) {
        pauseCount = 1;
        state = STATE_PAUSED;
        mixer->PauseMusic();
    } else if (state == STATE_PAUSED) {
        ++pauseCount;
    }
}

void CSDLMixerMusicPlayer::Resume()
{
    if (state != STATE_PAUSED)
        return;
    // After two calls of Pause the first Resume brings the count from 2 to 1 and the music stays
    // paused; the second brings it to 0 and resumes.
    if (--pauseCount < 1) {
        state = STATE_PLAYING;
        mixer->ResumeMusic();
    }
}

void CSDLMixerMusicPlayer::Toggle()
{
    if (state == STATE_PLAYING)
        Pause();
    else if (state == STATE_PAUSED)
        Resume();
}

bool CSDLMixerMusicPlayer::SetVolume(float newVolume)
{
    if (std::isnan(newVolume))
        return false;
    volume = newVolume;
    // The volume is stored as given and limited only on its way to the mixer. The product is
    // formed in double, where two large floats cannot overflow.
    mixer->VolumeMusic(ToMixerVolume(double(volume) * volumeScale));
    return true;
}

void CSDLMixerMusicPlayer::AddToPlaylist(const std::string& fileName) { playlist.push_back(fileName); }

void CSDLMixerMusicPlayer::Preload(const std::string& fileName)
{
    // Also marks a piece that is already loaded, for example the one playing now.
    if (CSDLMixerMusicData* entry = FindOrLoad(fileName))
        entry->preloaded = true;
}

void CSDLMixerMusicPlayer::Update()
{
    // Start what waited for the fade-out, then free what it faded.
    if (!IsFadingOut()) {
        // A waiting start stays put while the player is paused and is carried out by an Update
        // after it resumes.
        if (waiting.entry && state == STATE_PLAYING) {
            const SWaitingStart start = waiting;
            waiting = SWaitingStart();
            StartInMixer(start.entry, start.fade, start.fadeTime);
        }
        FreeRetired();
    }
    if (waiting.entry)
        return;

    // Restart once the music has been over for more than the restart delay.
    if (state != STATE_PLAYING || mixer->PlayingMusic())
        return;
    const std::uint32_t now = CGlobalAppTimer::GetSingleton()->GetTime();
    // An endTime of 0 means that the end has not been noticed yet; the first Update that finds the
    // mixer silent records the time.
    if (endTime == 0)
        endTime = now;
    // An end noticed at 5000 still waits at 7000 and restarts from 7001. The signed 64-bit
    // difference goes negative if the clock is behind endTime, where an unsigned one would become
    // huge.
    if (std::int64_t(now) - std::int64_t(endTime) <= kRestartDelay)
        return;
    endTime = 0;
    // With an empty playlist this is the current piece again, so a single piece repeats.
    Play(NextName());
}

std::string CSDLMixerMusicPlayer::GetCurrentName() const
{
    return current ? current->fileName : std::string();
}

// A failed entry is deleted at once and not remembered, so the next request for the same file
// tries again and logs again.
CSDLMixerMusicData* CSDLMixerMusicPlayer::FindOrLoad(const std::string& fileName)
{
    if (CSDLMixerMusicData* found = FindEntry<CSDLMixerMusicData>(this, fileName))
        return found;
    CSDLMixerMusicData* entry = new CSDLMixerMusicData(mixer, this, fileName);
    if (entry->music)
        return entry;
    delete entry;
    return nullptr;
}

void CSDLMixerMusicPlayer::StartInMixer(CSDLMixerMusicData* entry, bool fade, int ms)
{
    // The mixer is not asked to repeat the piece; Update does the restarting, which lets the
    // playlist move on.
    const int result = fade ? mixer->FadeInMusicPos(entry->music, 0, ms, 0) : mixer->PlayMusic(entry->music, 0);
    inMixer = entry;  // the mixer has let go of the previous piece, even when this failed
    // A failure is only logged. The player still counts as playing, so Update finds the mixer
    // silent and tries again after the delay.
    if (result < 0) {
        CLog* log = CLog::GetSingleton();
        log->Warning() << "Could not play music: " << entry->fileName << std::endl;
        log->Warning() << "SDL_Mixer says: " << mixer->GetError() << std::endl;
    }
    FreeRetired();
}

// Frees a piece the player no longer needs; one that the mixer still fades out is freed
// once the fade has ended (SDL_mixer would wait for it).
void CSDLMixerMusicPlayer::Release(CSDLMixerMusicData* entry)
{
    if (entry == inMixer && IsFadingOut())
        retired.push_back(entry);
    else
        Delete(entry);
}

// Clears the pointers to the entry in inMixer, waiting and retired before freeing it. It does not
// touch current, so callers must make sure that the entry is no longer the current one.
void CSDLMixerMusicPlayer::Delete(CSDLMixerMusicData* entry)
{
    if (entry == inMixer)
        inMixer = nullptr;
    if (entry == waiting.entry)
        waiting = SWaitingStart();
    retired.remove(entry);
    delete entry;
}

void CSDLMixerMusicPlayer::FreeRetired()
{
    std::list<CSDLMixerMusicData*> done;
    // The list is emptied before the walk because Delete also removes entries from retired and
    // would change it underfoot.
    done.swap(retired);
    for (CSDLMixerMusicData* entry : done)
        if (!entry->preloaded && entry != current)
            Delete(entry);
}

bool CSDLMixerMusicPlayer::IsFadingOut() const { return mixer->FadingMusic() == MIX_FADING_OUT; }

std::string CSDLMixerMusicPlayer::NextName()
{
    if (playlist.empty())
        return current ? current->fileName : std::string();
    // The name taken from the front goes to the back, so the list goes round: a, b, c answers a
    // and becomes b, c, a.
    std::string name = playlist.front();
    playlist.pop_front();
    playlist.push_back(name);
    return name;
}

// Effects --------------------------------------------------------------------------------

CSDLMixerEffectPlayer::CSDLMixerEffectPlayer(IAudioMixer* mixer) : mixer(mixer) {}

CSDLMixerEffectPlayer::~CSDLMixerEffectPlayer()
{
    // Channel -1 means all channels. They are halted first because a playing channel still reads
    // its chunk.
    mixer->HaltChannel(-1);
    for (CSDLMixerEffectData* entry : EntriesOf<CSDLMixerEffectData>(this))
        delete entry;
}

void CSDLMixerEffectPlayer::Play(const std::string& fileName)
{
    CSDLMixerEffectData* entry = FindOrLoad(fileName);
    if (!entry)
        return;
    // The first -1 picks any free channel, 0 asks for no repeats and the last -1 sets no time
    // limit. It fails when every channel is busy, and the effect is then dropped with a warning.
    if (mixer->PlayChannelTimed(-1, entry->chunk, 0, -1) == -1) {
        CLog* log = CLog::GetSingleton();
        log->Warning() << "Could not play the effect: " << fileName << std::endl;
        log->Warning() << "SDL_Mixer says: " << mixer->GetError() << std::endl;
    }
    // Set even when playing failed, because the file was loaded and CleanUp should free it.
    played = true;
}

void CSDLMixerEffectPlayer::Preload(const std::string& fileName)
{
    if (CSDLMixerEffectData* entry = FindOrLoad(fileName))
        entry->preloaded = true;
}

bool CSDLMixerEffectPlayer::SetVolume(float newVolume)
{
    if (std::isnan(newVolume))
        return false;
    volume = newVolume;
    // Sets all channels at once, with the volume worked out as for music.
    mixer->Volume(-1, ToMixerVolume(double(volume) * volumeScale));
    return true;
}

void CSDLMixerEffectPlayer::PauseAll() { mixer->Pause(-1); }

void CSDLMixerEffectPlayer::ResumeAll() { mixer->Resume(-1); }

void CSDLMixerEffectPlayer::CleanUp()
{
    // Nothing is freed while any channel plays, since its chunk may be one of these entries. The
    // played flag saves asking the mixer when no effect was started since the last clean-up.
    if (!played || mixer->Playing(-1) != 0)
        return;
    for (CSDLMixerEffectData* entry : EntriesOf<CSDLMixerEffectData>(this))
        if (!entry->preloaded)
            delete entry;
    played = false;
}

CSDLMixerEffectData* CSDLMixerEffectPlayer::FindOrLoad(const std::string& fileName)
{
    if (CSDLMixerEffectData* found = FindEntry<CSDLMixerEffectData>(this, fileName))
        return found;
    CSDLMixerEffectData* entry = new CSDLMixerEffectData(mixer, this, fileName);
    if (entry->chunk)
        return entry;
    delete entry;
    return nullptr;
}

}  // namespace vosk
