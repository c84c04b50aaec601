#pragma once
// The program's outer layer.
//
// vosk::CApplication: main drives it through Init (the start-up script, "autoexec.txt" or
// the first argument, runs in the global console), Run (the kernel loop) and Shutdown
// (deletes the kernel, then the application factory with the global console and the log).
// The program's own services join through two hooks: the start hook runs in Init once the
// kernel and the global console exist, before the start-up script; the end hook runs in
// Shutdown before anything of the engine is taken down.
//
// vosk::CApplicationFactory (a static singleton): owns the one global console, a console
// bridge made on first use with the "basic" command library attached, and makes further
// bridges for tasks that keep a console of their own (those get no library).
//
// vosk::ApplicationMain: the body of main, for the executable and for tests.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vosk/designpatterns/singleton.h"

namespace vosk {

class CConsole;
class CKernel;
class CLog;

struct SApplicationHooks
{
    std::function<void()> start;  // the engine is up, the start-up script has not run
    std::function<void()> end;    // the kernel loop is over, the engine is still up
};

class CApplication
{
public:
    void SetHooks(const SApplicationHooks& hooks);
    CApplication& Init(const std::vector<std::string>& arguments);
    int Run();
    // One kernel pass, for a host that owns the loop; true while tasks are running.
    bool Step();
    void Shutdown();

    const std::string& GetScriptName() const;

private:
    CKernel* kernel = nullptr;
    std::string scriptName;
    SApplicationHooks hooks;
    bool started = false;  // the start hook ran and the end hook has not
};

class CApplicationFactory : public CStaticSingleton<CApplicationFactory>
{
public:
    template <class Base>
    class CTemplateMaker
    {
    public:
        virtual ~CTemplateMaker() = default;
        virtual Base* Create() = 0;
    };

    template <class T>
    class CConsoleMaker : public CTemplateMaker<CConsole>
    {
    public:
        CConsole* Create() override { return new T; }
    };

    // Deletes the console maker, the global console and the log.
    ~CApplicationFactory() override;

    // The global console, created (with the "basic" library) on the first call.
    CConsole* GetConsole();
    // A new console bridge without libraries; the caller owns it.
    CConsole* CreateConsole();
    CLog* GetLog();

private:
    friend class CStaticSingleton<CApplicationFactory>;
    CApplicationFactory();

    CConsole* console = nullptr;
    std::unique_ptr<CTemplateMaker<CConsole>> consoleMaker;
};

// Catches the termination signals (platform::CatchTerminationSignals), then Init with the
// arguments after the program name, Run, Shutdown. Returns what Run returns (0, or the status
// of a task that could not go on); returns 1 at once, with one line on standard error and in
// the log, when the start-up script cannot be opened.
int ApplicationMain(const std::vector<std::string>& arguments, const SApplicationHooks& hooks = {});

}  // namespace vosk
