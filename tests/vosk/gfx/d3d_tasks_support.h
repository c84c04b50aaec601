/*
 * Puts each test between a SetUp that loads the task library through a console command and a
 * TearDown that takes the tasks and global objects down again. Tests send further commands with
 * Run, reach the live tasks through Window and Event, and check results in the captured log or in
 * a journal filled by CWindowSpy. The tasks, kernel and application are process-wide, so the order
 * of setup and teardown matters.
 */
#pragma once
// Fixture of the window and event task tests: the real global console loads the task
// library "d3d" and starts the tasks on SDL's dummy video driver, with a faked
// 1280 x 1024 desktop; the log is captured; everything is stopped and deleted afterwards.

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl_window.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/gfx/taskeventd3d.h"
#include "vosk/gfx/taskwindowd3d.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/task_fixtures.h"
#include "vosk/tasks/taskfactory.h"

namespace vosk {
namespace d3dtest {

// Records window events as text.
class CWindowSpy : public IWindowListener
{
public:
    // The journal is borrowed and must outlive the spy; several spies given the same vector record
    // their events in one common order.
    explicit CWindowSpy(std::vector<std::string>* journal) : journal(journal)
    {
        CEventBridge::GetSingleton()->AddWindowListener(this);
    }
    void OnResize(int w, int h) override { Note("Resize(" + std::to_string(w) + "," + std::to_string(h) + ")"); }
    void OnFocus(bool gained) override { Note(gained ? "Focus(1)" : "Focus(0)"); }
    void OnFileDropped(const std::string& path) override { Note("Drop(" + path + ")"); }

private:
    void Note(const std::string& text) { journal->push_back(text); }
    std::vector<std::string>* journal;
};

class D3DTasks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CKernel::Delete();
        platform::SetFakeDesktopSize(1280, 1024);
        console = CApplicationFactory::GetSingleton()->GetConsole();
        // Capture starts before the library loads, so messages logged during loading count too
        // unless a test calls ClearLog first.
        log.reset(new test::CLogCapture);
        Run("taskload(d3d)");
    }

    void TearDown() override
    {
        for (const char* name : {"Event", "Window"}) {
            CTask* task = CTaskFactory::GetSingleton()->FindStartedTask(name);
            // A test may have stopped or removed the task itself: Stop is skipped then, and
            // deleting a null pointer does nothing.
            if (task && !task->IsStopped())
                task->Stop();
            delete task;
        }
        CKernel::Delete();
        log.reset();
        CApplicationFactory::Delete();
        platform::SetFakeDesktopSize(0, 0);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    std::string Run(const std::string& line) { return console->Execute(line, false); }

    // Looked up afresh on each call, so no pointer is kept across a restart; null if the started
    // task has another type.
    CTaskWindowD3D* Window() const
    {
        return dynamic_cast<CTaskWindowD3D*>(CTaskFactory::GetSingleton()->FindStartedTask("Window"));
    }
    CTaskEventD3D* Event() const
    {
        return dynamic_cast<CTaskEventD3D*>(CTaskFactory::GetSingleton()->FindStartedTask("Event"));
    }

    // Log lines without their line feeds.
    std::vector<std::string> Lines(int minimumLevel = LOG_DEBUG) const
    {
        std::vector<std::string> out;
        // The last character is cut unchecked, so "abc\n" gives "abc"; for an empty text the
        // length wraps round and the result stays empty.
        for (const auto& line : log->lines)
            if (line.level >= minimumLevel)
                out.push_back(line.text.substr(0, line.text.size() - 1));
        return out;
    }
    // Matches whole lines at LOG_DEBUG or above, without the line feed.
    int Count(const std::string& text) const
    {
        const std::vector<std::string> lines = Lines();
        return int(std::count(lines.begin(), lines.end(), text));
    }
    int CountContaining(const std::string& part) const
    {
        int n = 0;
        // Adds at most 1 per line, however often the part occurs in it.
        for (const std::string& line : Lines())
            n += line.find(part) != std::string::npos;
        return n;
    }
    void ClearLog() { log->lines.clear(); }

    CConsole* console = nullptr;
    std::unique_ptr<test::CLogCapture> log;
};

}  // namespace d3dtest
}  // namespace vosk
