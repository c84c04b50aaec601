/*
 * Writes strokes, clicks and level changes to a temporary text file and turns that file into a
 * solution on request. Start opens the recording by setting recordingFileName; until then
 * WriteEvent drops what the handlers pass to it. The handlers all go through WriteEvent, which
 * stamps each line with stepCounter. Save works from the file, not from memory: it reads the lines
 * back through a CPlaybackPlayer, so both classes must agree on the line format.
 */
#include "pindle_full/cplaybackrecorder.h"

#include <cstdio>
#include <string>

#include "pindle_full/cmousepath.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cplaybackplayer.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cscriptedevents.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/savenotices.h"
#include "pindle_full/utils/clevelmetadata.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/files/fileutils.h"
#include "vosk/utils/files/userfolders.h"

namespace pindle {

namespace {

using playback::EAction;
using playback::kLeftClick;
using playback::kNextLevel;
using playback::kReset;
using playback::kRightClick;
using playback::kStroke;

// Expects a name that has been through FilterSolutionName, where whatever is not a blank is a
// letter or digit. On raw text a "?" would count as well.
bool HasLetterOrDigit(const std::string& name)
{
    for (char c : name)
        if (c != ' ')
            return true;
    return false;
}

}  // namespace

// OnMousePath appends its file name directly, so the closing slash is needed. Start creates this
// folder alone, so kRecordingFile has to lie in it.
const char* const CPlaybackRecorder::kRecordingFolder = "data/recordings/temp/";
const char* const CPlaybackRecorder::kRecordingFile = "data/recordings/temp/current_recording.tmp";
const char* const CPlaybackRecorder::kDefaultName = "solution";

// Plain range checks do not depend on the locale and drop every byte of a non-ASCII character.
// Slashes and dots go too, so a level name cannot add folders to the path Save builds: "a/b: 2"
// gives "ab 2".
std::string FilterSolutionName(const std::string& name)
{
    std::string kept;
    for (char c : name)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ')
            kept += c;
    return kept;
}

std::string PickSolutionName(const std::string& levelName, const std::string& listName,
                             const std::string& recordingName)
{
    for (const std::string* name : {&levelName, &listName, &recordingName}) {
        const std::string filtered = FilterSolutionName(*name);
        if (HasLetterOrDigit(filtered))
            return filtered;
    }
    return CPlaybackRecorder::kDefaultName;
}

// Minutes are the finest unit, so two saves within one minute get the same stamp; Save leaves it
// to GetUniqueFileName to tell them apart.
std::string FormatSolutionStamp(const std::tm& when)
{
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%y%m%d-%I%M", &when);
    return std::string(text, length);
}

CPlaybackRecorder::CPlaybackRecorder() : recordingName(kDefaultName) {}

// The controller is dereferenced here, so it must still exist or have been replaced through
// SetMouseController. A listener set by someone else meanwhile is left alone.
CPlaybackRecorder::~CPlaybackRecorder()
{
    if (mouseController && mouseController->GetListener() == this)
        mouseController->SetListener(nullptr);
}

void CPlaybackRecorder::ReportFailedWrite(const std::string& fileName)
{
    if (failureReported)
        return;
    // Start does not clear this flag, so a later recording by the same recorder stays silent too.
    failureReported = true;
    vosk::CLog::GetSingleton()->Error() << "Recording, cannot write " << LoggableName(fileName) << std::endl;
}

void CPlaybackRecorder::Start(const std::string& newLevelFileName)
{
    levelFileName = newLevelFileName;
    // From here on WriteEvent accepts events, even if creating the file below fails.
    recordingFileName = kRecordingFile;
    vosk::CreateFolders(kRecordingFolder);
    std::string error;
    if (!platform::ReplaceFileContents(recordingFileName, levelFileName + '\n', error))
        ReportFailedWrite(recordingFileName);
}

void CPlaybackRecorder::SetMouseController(CMouseController* controller)
{
    // Let go of the old controller before the base class takes the new one, or it would keep
    // calling this recorder.
    if (mouseController && mouseController != controller && mouseController->GetListener() == this)
        mouseController->SetListener(nullptr);
    IPlayback::SetMouseController(controller);
    if (controller)
        controller->SetListener(this);
}

void CPlaybackRecorder::WriteEvent(int action, const vosk::math::CVector2<int>& point, const std::string& text,
                                   const vosk::CColor<unsigned char>& colour)
{
    if (recordingFileName.empty())
        return;
    std::string line = std::to_string(action) + '|' + std::to_string(stepCounter) + '|' + std::to_string(point.x) +
                       '|' + std::to_string(point.y) + '|' + text;
    // Alpha 0 stands for "no colour", and the field is then left out. Alpha 255, blue 0, green
    // 128, red 255 gives "|ff0080ff". The casts come before the shifts because an unsigned char
    // promotes to int, where 255 << 24 does not fit.
    if (colour.a != 0) {
        const std::uint32_t value = (static_cast<std::uint32_t>(colour.a) << 24) |
                                    (static_cast<std::uint32_t>(colour.b) << 16) |
                                    (static_cast<std::uint32_t>(colour.g) << 8) | colour.r;
        char hex[16];
        std::snprintf(hex, sizeof hex, "|%x", static_cast<unsigned int>(value));
        line += hex;
    }
    line += '\n';
    if (!platform::AppendToFile(recordingFileName, line))
        ReportFailedWrite(recordingFileName);
}

// The stroke is saved before the line that names it. If saving fails the event is still written,
// so its place in the order of events is kept. The point (0, 0) only fills the x and y fields.
void CPlaybackRecorder::OnMousePath(const CMousePath& path, const vosk::CColor<unsigned char>& colour)
{
    ++pathCounter;
    const std::string fileName = std::string(kRecordingFolder) + "mouse_path_" + std::to_string(pathCounter) + ".xml";
    if (!vosk::SaveXmlFile(path, fileName, "MousePath"))
        ReportFailedWrite(fileName);
    WriteEvent(kStroke, vosk::math::CVector2<int>(0, 0), fileName, colour);
}

void CPlaybackRecorder::OnRightClick(const vosk::math::CVector2<int>& point)
{
    WriteEvent(kRightClick, point, std::string(), vosk::CColor<unsigned char>());
}

void CPlaybackRecorder::OnLeftClick(const vosk::math::CVector2<int>& point)
{
    WriteEvent(kLeftClick, point, std::string(), vosk::CColor<unsigned char>());
}

void CPlaybackRecorder::OnReset()
{
    WriteEvent(kReset, vosk::math::CVector2<int>(0, 0), std::string(), vosk::CColor<unsigned char>());
}

// Start leaves stepCounter alone, so it is set to 0 here for the new recording's times to begin
// again. Start gets a reference to the member it assigns, which is a harmless self-assignment.
void CPlaybackRecorder::OnNextLevel()
{
    if (!recordingFileName.empty())
        WriteEvent(kNextLevel, vosk::math::CVector2<int>(0, 0), std::string(), vosk::CColor<unsigned char>());
    stepCounter = 0;
    Start(levelFileName);
}

// Clearing the path first means that a failed save leaves it empty. Without a physics task the
// solution is still written, but without statistics, and it is not added to the solution manager.
void CPlaybackRecorder::Save(CPhysicsTask* physicsTask)
{
    lastSolutionPath.clear();
    const std::string levelName = physicsTask ? physicsTask->GetLevelMetaData().levelName : std::string();
    const std::string listName = CPindleLevelList::GetSingleton()->GetLevelName(levelFileName);
    const std::string name = PickSolutionName(levelName, listName, recordingName);

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string relative = "My Solutions/" + name + " - " + FormatSolutionStamp(local);
    const std::string path = vosk::GetUniqueFileName(vosk::GetMyDocumentsWritePath(relative), "xml") + ".xml";

    CPlaybackPlayer player;
    player.Open(recordingFileName);
    CLevelStats* stats = nullptr;
    if (physicsTask)
        if (CScriptedEvents* events = physicsTask->GetScriptedEvents())
            stats = events->GetLevelStats();
    player.SetLevelStats(stats);
    // Has to exist before SaveSolution runs, since it is what the failure notice is given
    // afterwards.
    platform::CSaveFailureWatch watch;
    if (!player.SaveSolution(path)) {
        TellAutomaticSaveFailed(watch);
        return;
    }
    lastSolutionPath = path;
    if (stats) {
        // Work on a copy, so that the path does not end up in the statistics of the level still
        // being played.
        CLevelStats record = *stats;
        record.PlaybackFile = path;
        CSolutionManager::GetSingleton()->AddSolution(levelFileName, record);
    }
}

}  // namespace pindle
