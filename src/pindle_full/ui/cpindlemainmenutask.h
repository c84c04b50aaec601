#pragma once
// pindle::CPindleMainMenuTask (task maker "menu", the manager's "Menu" sub-task, priority 10):
// the title screen. The task is thin: Start makes one implementation (CPindleMainMenuTaskImpl,
// cmainmenutaskimpl.h) that holds the intro, the menu scene and the choice being made; Stop
// and the destructor delete it.
//
// Start (parameters): the intro (welcome screen or logo screen) runs only when the first
// parameter is a number whose value truncated to an integer is not 0; anything else (none, a
// text, 0, 0.5) shows the menu scene at once. Init is Start without parameters.
//
// Update: the implementation's frame; then, once it is leaving and more than 1100 ms have
// passed on its clock since its fade began, the hand-over: the pending line is copied, the
// implementation deleted, the line (when not empty) run in the global console, a fade from
// black of 3000 ms started and the hand-over music sent. Running the line usually makes the
// manager delete this very task, so nothing of the task is touched after it.
// A line other than "Quit()" that leaves the menu in place (the manager refused its sub-task)
// would leave a black screen: the next Update finds the task still there and starts the menu
// scene again without intro, with one warning line. After an empty line the task waits for
// the manager's next switch.
//
// ExecuteCommand passes the line to the implementation when there is one; always true.
// Pause and Resume do nothing. Main thread only.

#include <memory>
#include <string>

#include "vosk/tasks/task.h"

namespace pindle {

class CPindleMainMenuTask : public vosk::CTask
{
public:
    class CPindleMainMenuTaskImpl;

    // A hand-over waits for more than this many ms after the fade to black began.
    static const unsigned int kHandOverWait = 1100;
    static const unsigned int kHandOverFadeMs = 3000;
    // The music of the hand-over.
    static const char* const kHandOverMusicLine;

    CPindleMainMenuTask();
    ~CPindleMainMenuTask() override;

    bool Start(vosk::CConsoleParams* params) override;
    bool Init() override;
    void Update() override;
    void Stop() override;
    void Pause() override {}
    void Resume() override {}
    bool ExecuteCommand(const std::string& line) override;
    bool ShouldPauseOnFocusLose() const override { return true; }

    CPindleMainMenuTaskImpl* GetImpl() const { return impl.get(); }

    // Whether the first start parameter asks for the intro.
    static bool WantsIntro(vosk::CConsoleParams* params);

private:
    std::unique_ptr<CPindleMainMenuTaskImpl> impl;
    // A line was handed over that should have replaced the menu.
    bool expectingSwitch = false;
};

}  // namespace pindle
