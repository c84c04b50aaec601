#pragma once
// pindle::CPindleTask (task maker "game", the manager's "Game" sub-task, priority 10): plays
// levels from a level's load to the next level. The task is thin: Start makes one
// implementation (CPindleTaskImpl, cpindletaskimpl.h) that holds everything of the play
// period, Stop and the destructor delete it.
//
// Start (parameters): the first text parameter is the argument (a level file, "?open_map?",
// or a solution file), the second text parameter the mode; parameters that are not texts
// count as absent. Mode "playback" makes the implementation with "?playback?" and has it
// play the argument as a solution file (PlaySolution, no level file). Init is Start
// without parameters. Pause and Resume move the implementation's pause count (Resume never
// below 0); Pause also puts an open menu where its slide ends (a box over the level).
//
// ExecuteCommand (always true): nothing without an implementation; "Reset()" is ignored
// during playback; otherwise the implementation's line commands, then the gameplay's game
// script commands.
//
// Update: the implementation's frame; then, when it asks to leave play, the implementation is
// deleted and "Game::StartSubTask( Menu )" or "Game::StartSubTask( Editor, "<level file>", 1 )"
// runs through the global console as the very last act: the manager deletes this task while
// that line runs. Main thread only.

#include <memory>
#include <string>

#include "vosk/tasks/task.h"

namespace pindle {

class CPindleTask : public vosk::CTask
{
public:
    class CPindleTaskImpl;

    CPindleTask();
    ~CPindleTask() override;

    bool Start(vosk::CConsoleParams* params) override;
    bool Init() override;
    void Update() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    bool ExecuteCommand(const std::string& line) override;
    bool ShouldPauseOnFocusLose() const override { return true; }

    CPindleTaskImpl* GetImpl() const { return impl.get(); }

private:
    std::unique_ptr<CPindleTaskImpl> impl;
};

}  // namespace pindle
