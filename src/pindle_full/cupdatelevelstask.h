#pragma once
// pindle::CUpdateLevelsTask (task maker "utils_updatelevels"): a maintenance task that only a
// console script starts. Its Start re-saves every level XML file of "data/levels" with the
// current level writer (ResaveLevels) and returns false, so the task then waits in the
// kernel's paused list. It has no console.
//
// ResaveLevels (folder): lists "<folder>/*.xml" (vosk::CDirectoryListing), makes one level
// editor on "data/editor/empty_level.xml" and, for each name in sorted order, loads
// "<folder>/<name>" into it and saves it back under the same path: the level is written by the
// current writer, with the metadata that saving sets (UID, author, dates, game version).
// A file that gives no level (broken, not XML, unreadable) is skipped with one warning line and
// left as it was; other files of the folder are not touched. Main thread only.

#include <string>

#include "vosk/tasks/task.h"

namespace pindle {

// The folder of the shipped levels.
extern const char* const kShippedLevelFolder;  // "data/levels"

class CUpdateLevelsTask : public vosk::CTask
{
public:
    CUpdateLevelsTask();
    ~CUpdateLevelsTask() override;

    bool Start(vosk::CConsoleParams* params) override;
    bool Init() override;
    void Update() override {}
    void Stop() override {}
    void Pause() override {}
    void Resume() override {}
    bool ExecuteCommand(const std::string& line) override;
    bool ShouldPauseOnFocusLose() const override { return false; }
};

// The number of files written again.
int ResaveLevels(const std::string& folder);

}  // namespace pindle
