#pragma once
// Shared helpers of the kernel and task tests: a task that records what the kernel does to
// it, a fake global clock, and a fixture that gives each test a fresh kernel.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/task.h"
#include "vosk/utils/timer/globaltime.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
namespace test {

using Journal = std::vector<std::string>;

// Records "<name>:<operation>" into a shared journal.
class CRecordingTask : public CTask
{
public:
    CRecordingTask(std::vector<std::string>* journal, const std::string& name, int priority = 10)
        : CTask(priority, name), journal(journal)
    {
    }

    bool Start(CConsoleParams*) override
    {
        Note("Start");
        return startResult;
    }
    bool Init() override
    {
        Note("Init");
        return initResult;
    }
    void Update() override
    {
        Note("Update");
        ++updates;
        if (!onUpdate)
            return;
        auto action = onUpdate;  // the task may delete itself inside: run a copy
        action(*this);
    }
    void Stop() override { Note("Stop"); }
    void Pause() override { Note("Pause"); }
    void Resume() override { Note("Resume"); }
    bool ShouldPauseOnFocusLose() const override { return pauseOnFocusLose; }

    bool startResult = true;
    bool initResult = true;
    bool pauseOnFocusLose = false;
    int updates = 0;
    std::function<void(CRecordingTask&)> onUpdate;

private:
    void Note(const char* what) { journal->push_back(GetName() + ":" + what); }

    std::vector<std::string>* journal;
};

// Replaces the global time source while it lives.
class CFakeClock
{
public:
    CFakeClock() : saved(globalTimeSource) { SetGlobalTimeSource(CSmartPtr<IGlobalTimerImpl>(new CSource(this))); }
    ~CFakeClock() { SetGlobalTimeSource(saved); }

    void Set(std::uint32_t ms) { now = ms; }

private:
    class CSource : public IGlobalTimerImpl
    {
    public:
        explicit CSource(CFakeClock* clock) : clock(clock) {}
        std::uint32_t GetTicks() override { return clock->now; }

    private:
        CFakeClock* clock;
    };

    std::uint32_t now = 0;
    CSmartPtr<IGlobalTimerImpl> saved;
};

// Collects the finished log lines while it lives.
class CLogCapture : public ILogListener
{
public:
    CLogCapture() { CLog::GetSingleton()->AddListener(this); }
    ~CLogCapture() override
    {
        if (CLog* log = CLog::GetExisting())
            log->RemoveListener(this);
    }

    void OnLogMessage(const std::string& text, int level) override
    {
        if (level >= 0)
            lines.push_back({text, level});
    }

    struct CLine
    {
        std::string text;
        int level;
    };
    std::vector<CLine> lines;

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const CLine& line : lines)
            texts.push_back(line.text);
        return texts;
    }
};

class KernelTest : public ::testing::Test
{
protected:
    void SetUp() override { CKernel::Delete(); }
    void TearDown() override { CKernel::Delete(); }

    CKernel* Kernel() { return CKernel::GetSingleton(); }

    std::vector<std::string> journal;
};

}  // namespace test
}  // namespace vosk
