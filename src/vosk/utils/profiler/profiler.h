#pragma once
// The scope profiler's hook. A vosk::CProfileScope reports its start to the installed sink
// (vosk::IProfileHandler) and, when it goes, the milliseconds it lived. No sink is
// installed by default; then scopes only run their own stopwatch.
//
//   void Step() { vosk::CProfileScope scope("Step"); ... }
//
// Scopes report the current location (file, line, function); a scope made with a function
// name stores it as the current function first. Scopes must close in reverse order of
// opening. Depends on CTimer. Main thread only: the sink and the location are plain globals.

#include <string>

#include "vosk/utils/timer/timer.h"

namespace vosk {

class IProfileHandler
{
public:
    virtual ~IProfileHandler() = default;
    // A scope opens; the answer is handed back to EndScope.
    virtual int BeginScope(const std::string& file, int line, const std::string& function,
                           const std::string& extra) = 0;
    // The scope opened with that id closes after the given milliseconds.
    virtual void EndScope(int scopeId, int milliseconds) = 0;
};

// The sink is not owned; null removes it.
void SetProfileHandler(IProfileHandler* handler);
IProfileHandler* GetProfileHandler();

// The location that scopes report.
const std::string& GetProfileFile();
int GetProfileLine();
const std::string& GetProfileFunction();

class CProfileScope
{
public:
    CProfileScope();
    explicit CProfileScope(const std::string& function);
    CProfileScope(const std::string& function, const std::string& extra);
    ~CProfileScope();

    CProfileScope(const CProfileScope&) = delete;
    CProfileScope& operator=(const CProfileScope&) = delete;

    int GetScopeId() const { return scopeId; }
    const CTimer& GetTimer() const { return timer; }

private:
    void Begin(const std::string& extra);

    int scopeId;
    CTimer timer;
};

}  // namespace vosk
