#pragma once
// Helpers of the level-play tests: a task started as "Audio" that keeps the lines the
// console hands it (the sounds the game asks for), with the kernel and console around it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vosk/tasks/application.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/task.h"
#include "vosk/tasks/taskfactory.h"
#include "task_spy.h"

namespace playtest {

class CAudioSpy : public tasktest::CLineSpy<CAudioSpy>
{
public:
    CAudioSpy() : CLineSpy("Audio") {}
};

// Starts the spy for the scope; the lines start empty.
struct CAudioSpyScope
{
    CAudioSpyScope()
    {
        vosk::CKernel::Delete();
        vosk::CTaskFactory::GetSingleton()->GetMakers().Register<CAudioSpy>("level_play_audio_spy");
        EXPECT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("level_play_audio_spy", "Audio", 10, nullptr));
        CAudioSpy::Lines().clear();
    }
    ~CAudioSpyScope()
    {
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Audio");
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
    }
    CAudioSpyScope(const CAudioSpyScope&) = delete;
    CAudioSpyScope& operator=(const CAudioSpyScope&) = delete;

    const std::vector<std::string>& Lines() const { return CAudioSpy::Lines(); }
};

}  // namespace playtest
