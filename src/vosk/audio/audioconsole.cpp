/*
 * Turns console lines into calls on the audio task. Each command is a small object that points at
 * the task; the shared base classes check the parameters and print the warnings, so that most
 * commands only add a Run method with the one task call. Numbers go through ToFadeTime or
 * ToVolumeFactor first, so a NaN is refused here and does not reach the task. The constructor
 * makes the commands and registers them with the console, and Execute then hands each line to that
 * console.
 */
#include "vosk/audio/audioconsole.h"

#include "vosk/audio/sdlmixerplayers.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/log.h"

namespace vosk {

namespace {

void Warn(const char* text) { CLog::GetSingleton()->Warning() << text << std::endl; }

// The null and count checks come first, so IsType is only asked about a parameter that exists.
bool HasType(CConsoleParams* params, std::size_t index, int type)
{
    return params && params->GetCount() > index && params->IsType(index, type);
}

// Holds the task pointer for all commands. The task is not owned and must outlive them.
class CAudioCommand : public CConsoleCommand
{
public:
    explicit CAudioCommand(CTaskAudioSDLMixer* task) : task(task) {}

protected:
    CTaskAudioSDLMixer* task;
};

// A command whose one parameter is a file name.
class CFileNameCommand : public CAudioCommand
{
public:
    // Both texts are kept as bare pointers and not copied. Pass string literals, or text that
    // lives as long as the command.
    CFileNameCommand(CTaskAudioSDLMixer* task, const char* missing, const char* wrongType)
        : CAudioCommand(task), missing(missing), wrongType(wrongType)
    {
    }

    // Checks the first parameter here, so Run can rely on having a string. Further parameters are
    // ignored without a warning.
    std::string Execute(CConsoleParams* params) override
    {
        if (HasType(params, 0, CVariable::TYPE_STRING))
            Run(params->GetString(0));
        else
            Warn(wrongType);
        return std::string();
    }
    // There is no file name to pass on in this form, so it warns and Run is not called.
    std::string Execute() override
    {
        Warn(missing);
        return std::string();
    }

protected:
    // Called only after the type check in Execute has passed.
    virtual void Run(const std::string& fileName) = 0;

private:
    const char* missing;
    const char* wrongType;
};

// A command whose one parameter is a volume factor.
class CVolumeCommand : public CAudioCommand
{
public:
    // One text serves every failure: no parameter, one of another type, or a NaN.
    CVolumeCommand(CTaskAudioSDLMixer* task, const char* warning) : CAudioCommand(task), warning(warning) {}

    std::string Execute(CConsoleParams* params) override
    {
        float factor = 0;
        // ToVolumeFactor fails only for NaN. Other values are limited to the range of a float, so
        // 1e300 still reaches Run, as FLT_MAX.
        if (HasType(params, 0, CVariable::TYPE_NUMBER) && ToVolumeFactor(params->GetNumber(0), factor))
            Run(factor);
        else
            Warn(warning);
        return std::string();
    }
    std::string Execute() override
    {
        Warn(warning);
        return std::string();
    }

protected:
    virtual void Run(float factor) = 0;

private:
    const char* warning;
};

}  // namespace

// Supplies just the two texts and the task call; the parameter check is in
// CFileNameCommand::Execute. The other file name commands below follow the same pattern.
class CTaskAudioSDLMixer::CAudioConsoleImpl::CAddToPlaylistCmd : public CFileNameCommand
{
public:
    explicit CAddToPlaylistCmd(CTaskAudioSDLMixer* task)
        : CFileNameCommand(task, "AddToPlaylist -command requires atleast one parameter",
                           "AddToPlaylist -command the 1st parameter is of wrong type, should be string")
    {
    }

protected:
    void Run(const std::string& fileName) override { task->AddToPlaylist(fileName); }
};

class CTaskAudioSDLMixer::CAudioConsoleImpl::CPlayMusicCmd : public CFileNameCommand
{
public:
    explicit CPlayMusicCmd(CTaskAudioSDLMixer* task)
        : CFileNameCommand(task, "PlayMusic -command requires atleast one parameter",
                           "PlayMusic -command the 1st parameter is of wrong type, should be string")
    {
    }

protected:
    void Run(const std::string& fileName) override { task->PlayMusic(fileName); }
};

// Takes two parameters, so it does its own checks and does not use CFileNameCommand. A bad file
// name ends the command, while a bad fade time only costs a warning and the music still starts.
class CTaskAudioSDLMixer::CAudioConsoleImpl::CPlayMusicFadeInCmd : public CAudioCommand
{
public:
    using CAudioCommand::CAudioCommand;

    std::string Execute(CConsoleParams* params) override
    {
        if (!HasType(params, 0, CVariable::TYPE_STRING)) {
            Warn("PlayMusicFadeIn -command the 1st parameter is of wrong type, should be string");
            return std::string();
        }
        // The fade time falls back to 1000 ms when the second parameter is missing, is not a
        // number or is NaN. A negative one is accepted and becomes 0.
        int ms = 1000;
        if (!HasType(params, 1, CVariable::TYPE_NUMBER) || !ToFadeTime(params->GetNumber(1), ms)) {
            Warn("PlayMusicFadeIn -command the 2nd parameter is of wrong type, should be a number");
            ms = 1000;
        }
        task->PlayMusicFadeIn(params->GetString(0), ms);
        return std::string();
    }
    std::string Execute() override
    {
        Warn("PlayMusicFadeIn -command requires atleast one parameter");
        return std::string();
    }
};

class CTaskAudioSDLMixer::CAudioConsoleImpl::CStopMusicCmd : public CAudioCommand
{
public:
    using CAudioCommand::CAudioCommand;

    // Parameters earn a warning, but the music is stopped all the same.
    std::string Execute(CConsoleParams*) override
    {
        Warn("StopMusic -command, no parameters needed");
        return Execute();
    }
    std::string Execute() override
    {
        task->StopMusic();
        return std::string();
    }
};

class CTaskAudioSDLMixer::CAudioConsoleImpl::CStopMusicFadeOutCmd : public CAudioCommand
{
public:
    using CAudioCommand::CAudioCommand;

    std::string Execute(CConsoleParams* params) override
    {
        int ms = 0;
        // Here a bad fade time leaves the music alone, unlike in PlayMusicFadeIn, where a default
        // takes its place. A value of -50 passes the check and fades over 0 ms.
        if (HasType(params, 0, CVariable::TYPE_NUMBER) && ToFadeTime(params->GetNumber(0), ms))
            task->StopMusicFadeOut(ms);
        else
            Warn("StopMusicFadeOut -command the 1st parameter is of wrong type, should be number");
        return std::string();
    }
    std::string Execute() override
    {
        Warn("StopMusicFadeOut -command requires atleast one parameter");
        return std::string();
    }
};

class CTaskAudioSDLMixer::CAudioConsoleImpl::CToggleMusicCmd : public CAudioCommand
{
public:
    using CAudioCommand::CAudioCommand;

    // Parameters are ignored without a warning, unlike in StopMusic.
    std::string Execute(CConsoleParams*) override { return Execute(); }
    std::string Execute() override
    {
        task->ToggleMusic();
        return std::string();
    }
};

// The range check and the warning come from CVolumeCommand. The factor may still be negative or
// above 1 when it reaches the task.
class CTaskAudioSDLMixer::CAudioConsoleImpl::CSetMusicVolumeCmd : public CVolumeCommand
{
public:
    explicit CSetMusicVolumeCmd(CTaskAudioSDLMixer* task)
        : CVolumeCommand(task, "SetMusicVolume -command requires at least one parameter")
    {
    }

protected:
    void Run(float factor) override { task->SetMusicVolume(factor); }
};

class CTaskAudioSDLMixer::CAudioConsoleImpl::CPreloadMusicCmd : public CFileNameCommand
{
public:
    explicit CPreloadMusicCmd(CTaskAudioSDLMixer* task)
        : CFileNameCommand(task, "PreloadMusic -command requires atleast one parameter",
                           "PreloadMusic -command the 1st parameter is of wrong type, should be string")
    {
    }

protected:
    void Run(const std::string& fileName) override { task->PreloadMusic(fileName); }
};

class CTaskAudioSDLMixer::CAudioConsoleImpl::CPlayEffectCmd : public CFileNameCommand
{
public:
    explicit CPlayEffectCmd(CTaskAudioSDLMixer* task)
        : CFileNameCommand(task, "PlayEffect -command requires atleast one parameter",
                           "PlayEffect -command the 1st parameter is of wrong type, should be string")
    {
    }

protected:
    void Run(const std::string& fileName) override { task->PlayEffect(fileName); }
};

class CTaskAudioSDLMixer::CAudioConsoleImpl::CPreloadEffectCmd : public CFileNameCommand
{
public:
    explicit CPreloadEffectCmd(CTaskAudioSDLMixer* task)
        : CFileNameCommand(task, "PreloadEffect -command requires atleast one parameter",
                           "PreloadEffect -command the 1st parameter is of wrong type, should be string")
    {
    }

protected:
    void Run(const std::string& fileName) override { task->PreloadEffect(fileName); }
};

class CTaskAudioSDLMixer::CAudioConsoleImpl::CSetEffectVolumeCmd : public CVolumeCommand
{
public:
    explicit CSetEffectVolumeCmd(CTaskAudioSDLMixer* task)
        : CVolumeCommand(task, "SetEffectVolume -command requires at least one parameter")
    {
    }

protected:
    void Run(float factor) override { task->SetEffectVolume(factor); }
};

// The task member has to be set before the first Add, because Add passes it to each command it
// makes.
CTaskAudioSDLMixer::CAudioConsoleImpl::CAudioConsoleImpl(CTaskAudioSDLMixer* task) : task(task)
{
    Add<CAddToPlaylistCmd>("AddToPlaylist");
    Add<CPlayMusicCmd>("PlayMusic");
    Add<CPlayMusicFadeInCmd>("PlayMusicFadeIn");
    Add<CStopMusicCmd>("StopMusic");
    Add<CStopMusicFadeOutCmd>("StopMusicFadeOut");
    Add<CToggleMusicCmd>("ToggleMusic");
    Add<CSetMusicVolumeCmd>("SetMusicVolume");
    Add<CPreloadMusicCmd>("PreloadMusic");
    Add<CPlayEffectCmd>("PlayEffect");
    Add<CPreloadEffectCmd>("PreloadEffect");
    Add<CSetEffectVolumeCmd>("SetEffectVolume");
}

CTaskAudioSDLMixer::CAudioConsoleImpl::~CAudioConsoleImpl() = default;

// The vector owns the command and the console gets a plain pointer to it. When the vector grows it
// moves the owning pointers and not the commands, so the pointers given out earlier stay good.
template <class T>
void CTaskAudioSDLMixer::CAudioConsoleImpl::Add(const char* name)
{
    commands.emplace_back(new T(task));
    console.AddCommand(name, commands.back().get());
}

std::string CTaskAudioSDLMixer::CAudioConsoleImpl::Execute(const std::string& line)
{
    return console.Execute(line, false);
}

}  // namespace vosk
