/*
 * Implements console commands that swap the playback of one gameplay interface. Starting and
 * playing build a new recorder or player and hand it over through SetPlayback, while stopping
 * hands over null. Each command keeps only a borrowed pointer to the interface, so the interface
 * must outlive it. With a null interface the commands change nothing.
 */
#include "pindle_full/recordingcommands.h"

#include <string>

#include "pindle_full/cplaybackplayer.h"
#include "pindle_full/cplaybackrecorder.h"
#include "pindle_full/ipindlegameplayinterface.h"
#include "vosk/tasks/consolecommand.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/log.h"

namespace pindle {

namespace {

class CRecordingStartCommand : public vosk::CConsoleCommand
{
public:
    explicit CRecordingStartCommand(IPindleGameplayInterface* bound) : bound(bound) {}

    // Without parameters the recording still starts, just with no name set here; the form without
    // arguments relies on this by passing null.
    std::string Execute(vosk::CConsoleParams* params) override
    {
        // Checked before the recorder is created, because without an interface nobody would take
        // ownership of it.
        if (!bound)
            return "";
        CPlaybackRecorder* recorder = new CPlaybackRecorder;
        if (params && params->GetCount() > 0)
            recorder->SetRecordingName(params->GetString(0));
        // The name is set before this call, so the interface receives a recorder that is already
        // named. From here on the recorder belongs to the interface.
        bound->SetPlayback(recorder);
        return "";
    }
    std::string Execute() override { return Execute(nullptr); }

private:
    IPindleGameplayInterface* bound;  // not owned
};

class CRecordingStopCommand : public vosk::CConsoleCommand
{
public:
    explicit CRecordingStopCommand(IPindleGameplayInterface* bound) : bound(bound) {}

    std::string Execute() override
    {
        if (bound)
            bound->SetPlayback(nullptr);
        return "";
    }

private:
    IPindleGameplayInterface* bound;  // not owned
};

// A new player of the file, installed as the bound playback.
void PlayRecording(IPindleGameplayInterface* bound, const std::string& file)
{
    // Returns before a player is allocated, so none is left without an owner.
    if (!bound)
        return;
    CPlaybackPlayer* player = new CPlaybackPlayer;
    // The file is opened before the player is installed, so the interface does not receive a
    // player that has yet to be given its file.
    player->Open(file);
    bound->SetPlayback(player);
}

class CDebugOpenRecordingCommand : public vosk::CConsoleCommand
{
public:
    explicit CDebugOpenRecordingCommand(IPindleGameplayInterface* bound) : bound(bound) {}

    std::string Execute(vosk::CConsoleParams* params) override
    {
        // A missing list and an empty one both take the path without a file, which keeps
        // GetString(0) from being asked for a parameter that is not there.
        if (!params || params->GetCount() == 0)
            return Execute();
        PlayRecording(bound, params->GetString(0));
        return "";
    }
    std::string Execute() override
    {
        // There is no open-file dialog to ask: as a cancelled one, nothing is opened.
        vosk::CLog::GetSingleton()->Warning() << "DebugOpenRecording - no file given, nothing opened" << std::endl;
        return "";
    }

private:
    IPindleGameplayInterface* bound;  // not owned
};

class CRecordingPlayCommand : public vosk::CConsoleCommand
{
public:
    explicit CRecordingPlayCommand(IPindleGameplayInterface* bound) : bound(bound) {}

    std::string Execute(vosk::CConsoleParams* params) override
    {
        if (!params || params->GetCount() == 0)
            return Execute();
        // The answer is empty even when no interface is bound; the error text is kept for a
        // missing file name.
        PlayRecording(bound, params->GetString(0));
        return "";
    }
    std::string Execute() override { return "Error - RecordingPlay( filename ) requires at least one parameter."; }

private:
    IPindleGameplayInterface* bound;  // not owned
};

}  // namespace

vosk::CConsoleCommand* NewDebugOpenRecordingCommand(IPindleGameplayInterface* bound)
{
    return new CDebugOpenRecordingCommand(bound);
}

vosk::CConsoleCommand* NewRecordingPlayCommand(IPindleGameplayInterface* bound)
{
    return new CRecordingPlayCommand(bound);
}

vosk::CConsoleCommand* NewRecordingStartCommand(IPindleGameplayInterface* bound)
{
    return new CRecordingStartCommand(bound);
}

vosk::CConsoleCommand* NewRecordingStopCommand(IPindleGameplayInterface* bound)
{
    return new CRecordingStopCommand(bound);
}

}  // namespace pindle
