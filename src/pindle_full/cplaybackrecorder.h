#pragma once
// pindle::CPlaybackRecorder: writes down what the player does in a level so that the attempt
// can be kept as a solution file. It is the mouse controller's listener (strokes and clicks)
// and a playback of the gameplay (Update once per fixed step: the step counter is the time of
// every event).
//
// Start (level file name) empties "data/recordings/temp/current_recording.tmp" (program
// folder; the folder is created when missing) and writes the level file name as its first
// line. Every event then appends one line "action|time|x|y|text", plus "|" and the colour
// as lower-case hexadecimal (alpha in bits 24-31, red in bits 0-7) only when the colour's
// alpha is not 0: 1 right click, 2 stroke (text: its mouse-path file), 3 next level, 4 left
// click, 5 reset. Each stroke goes to "data/recordings/temp/mouse_path_N.xml", N counting up
// from 1 over the recorder's whole life. Before any Start nothing is written. The first write
// that fails logs one error line; later ones are silent, and counting goes on.
//
// OnNextLevel writes event 3 (while a recording is open), sets the counter to 0 and starts
// the same level again; the gameplay then starts the new level. So a saved solution holds
// what was done since the last level load or reset.
//
// Save (physics task, may be null) keeps the solution: "My Solutions/<name> - <%y%m%d-%I%M>"
// under the documents write path, made unique, with ".xml". The name is the level's own name
// (its metadata), else the level list's name for the level file, else the recording name,
// else "solution"; of each only 0-9, A-Z, a-z and blanks are kept, and a name left without
// any letter or digit does not count. The temporary recording is read back by a playback
// player, given the level statistics of the physics task and written; only a written
// solution is added to the solution manager (under the level file name, its PlaybackFile the
// path). Main thread only.

#include <cstdint>
#include <ctime>
#include <string>

#include "pindle_full/cmousecontroller.h"
#include "pindle_full/iplayback.h"

namespace pindle {

class CPlaybackRecorder : public IPlayback, public IMouseControllerListener
{
public:
    static const char* const kRecordingFolder;  // "data/recordings/temp/"
    static const char* const kRecordingFile;    // "data/recordings/temp/current_recording.tmp"
    static const char* const kDefaultName;      // "solution"

    CPlaybackRecorder();
    // Clears the controller's listener when it is this recorder.
    ~CPlaybackRecorder() override;

    bool IsRecorder() override { return true; }
    void Start(const std::string& levelFileName) override;
    void SetMouseController(CMouseController* controller) override;
    void OnNextLevel() override;
    void Save(CPhysicsTask* physicsTask) override;
    void OnReset() override;

    void OnMousePath(const CMousePath& path, const vosk::CColor<unsigned char>& colour) override;
    void OnRightClick(const vosk::math::CVector2<int>& point) override;
    void OnLeftClick(const vosk::math::CVector2<int>& point) override;

    void SetRecordingName(const std::string& name) { recordingName = name; }
    const std::string& GetRecordingName() const { return recordingName; }
    const std::string& GetLevelFileName() const { return levelFileName; }
    const std::string& GetRecordingFileName() const { return recordingFileName; }
    std::uint32_t GetPathCounter() const { return pathCounter; }
    // The solution file the last Save wrote; "" when it wrote none.
    const std::string& GetLastSolutionPath() const { return lastSolutionPath; }

private:
    void WriteEvent(int action, const vosk::math::CVector2<int>& point, const std::string& text,
                    const vosk::CColor<unsigned char>& colour);
    void ReportFailedWrite(const std::string& fileName);

    std::uint32_t pathCounter = 0;
    std::string levelFileName;
    std::string recordingFileName;
    std::string recordingName;
    std::string lastSolutionPath;
    bool failureReported = false;
};

// Only 0-9, A-Z, a-z and blanks of the name, in order.
std::string FilterSolutionName(const std::string& name);
// The first of the names that keeps a letter or digit after FilterSolutionName, filtered;
// "solution" when none does.
std::string PickSolutionName(const std::string& levelName, const std::string& listName,
                             const std::string& recordingName);
// The time as "%y%m%d-%I%M": 15:07 and 03:07 both end in "0307".
std::string FormatSolutionStamp(const std::tm& when);

}  // namespace pindle
