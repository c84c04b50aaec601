#include "pindle_full/recordingcommands.h"

#include <string>

#include "pindle_full/cplaybackrecorder.h"
#include "pindle_full/ipindlegameplayinterface.h"
#include "vosk/tasks/consolecommand.h"
#include "vosk/tasks/consoleparams.h"

namespace pindle {

namespace {

class CRecordingStartCommand : public vosk::CConsoleCommand
{
public:
    explicit CRecordingStartCommand(IPindleGameplayInterface* bound) : bound(bound) {}

    std::string Execute(vosk::CConsoleParams* params) override
    {
        if (!bound)
            return "";
        CPlaybackRecorder* recorder = new CPlaybackRecorder;
        if (params && params->GetCount() > 0)
            recorder->SetRecordingName(params->GetString(0));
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

}  // namespace

vosk::CConsoleCommand* NewRecordingStartCommand(IPindleGameplayInterface* bound)
{
    return new CRecordingStartCommand(bound);
}

vosk::CConsoleCommand* NewRecordingStopCommand(IPindleGameplayInterface* bound)
{
    return new CRecordingStopCommand(bound);
}

}  // namespace pindle
