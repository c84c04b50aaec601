// The X11 clipboard and pasting into a text field (run under Xvfb by scripts/xvfb_check.sh):
// the window and event tasks run in this process through the real console and kernel,
// and xclip, started and ended by its process id, holds or reads the CLIPBOARD selection.
// Reading gives the owner's text, at most 64 KiB of it; no owner gives nothing at once and
// quietly; an owner that does not answer (a stopped xclip) or sends its text in parts
// (INCR) gives nothing within the time-out with one warning. Text this program puts on
// the clipboard is served to xclip and let go when xclip takes the clipboard back.
// Argument: a scratch folder. Exit status 0 when every case holds.
#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/log_listener.h"

namespace {

int failures = 0;

void Expect(bool ok, const std::string& what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
    failures += ok ? 0 : 1;
}

// Warning and error lines, without their line feeds.
class CComplaints : public vosk::ILogListener
{
public:
    void OnLogMessage(const std::string& text, int level) override
    {
        if (level == vosk::LOG_WARNING)
            warnings.push_back(text.substr(0, text.size() - 1));
        else if (level == vosk::LOG_ERROR)
            errors.push_back(text.substr(0, text.size() - 1));
    }
    void Clear()
    {
        warnings.clear();
        errors.clear();
    }
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
};

long MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// Starts a program with its output into a file (or nowhere); its process id, or -1.
pid_t Start(const std::vector<std::string>& arguments, const std::string& output = "/dev/null")
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// Ends a process started here and reaps it.
void End(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGCONT);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A second connection that watches the CLIPBOARD selection's owner.
class COwnerWatch
{
public:
    COwnerWatch() : d(XOpenDisplay(nullptr)), clipboard(XInternAtom(d, "CLIPBOARD", False)) {}
    ~COwnerWatch() { XCloseDisplay(d); }
    Window Owner() { return XGetSelectionOwner(d, clipboard); }
    // Waits up to 5 s until the owner is neither none nor the given window.
    bool WaitForOtherOwner(Window mine)
    {
        for (int i = 0; i < 500; ++i) {
            const Window owner = Owner();
            if (owner != None && owner != mine)
                return true;
            usleep(10000);
        }
        return false;
    }
    bool WaitForNoOwner()
    {
        for (int i = 0; i < 500; ++i) {
            if (Owner() == None)
                return true;
            usleep(10000);
        }
        return false;
    }

private:
    Display* d;
    Atom clipboard;
};

// xclip holding the text (from a file of the scratch folder) on the CLIPBOARD selection, in
// the foreground so that its process id is the owner's.
class CXclipOwner
{
public:
    CXclipOwner(COwnerWatch& watch, Window mine, const std::string& text, const std::string& file)
    {
        std::ofstream(file, std::ios::binary) << text;
        pid = Start({"xclip", "-selection", "clipboard", "-quiet", file});
        owning = pid > 0 && watch.WaitForOtherOwner(mine);
    }
    ~CXclipOwner() { End(pid); }
    pid_t pid = -1;
    bool owning = false;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || ::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: paste_check <scratch folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    SDL_Init(SDL_INIT_NOPARACHUTE);
    vosk::CConsole* console = vosk::CApplicationFactory::GetSingleton()->GetConsole();
    vosk::CKernel* kernel = vosk::CKernel::GetSingleton();
    for (const char* line : {"taskload(d3d)", "starttask(window, Window, 1000, 1024, 768)", "starttask(event, Event)"})
        console->Execute(line, false);
    CComplaints complaints;
    vosk::CLog::GetSingleton()->AddListener(&complaints);

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) {
        std::fprintf(stderr, "not on X11: %s\n", SDL_GetError());
        return 2;
    }
    const Window mine = info.info.x11.window;
    platform::IClipboard* clipboard = platform::GetClipboard();
    Expect(clipboard != platform::GetLocalClipboard(), "on X11 the clipboard is the display's");
    COwnerWatch watch;
    const auto pump = [&] { kernel->Step(); };

    // Reading what another program holds.
    {
        const struct
        {
            const char* name;
            std::string held;
            std::string read;  // expected
            bool cut;
            int warnings;
        } cases[] = {
            {"a short text", "hello, world", "hello, world", false, 0},
            {"100 KiB", std::string(100 * 1024, 'k'), std::string(platform::IClipboard::kMaxTextBytes, 'k'), true, 0},
            {"2 MiB, sent in parts", std::string(2 * 1024 * 1024, 'm'), "", false, 1},
        };
        for (const auto& c : cases) {
            const std::string name = c.name;
            CXclipOwner xclip(watch, mine, c.held, folder + "/held.txt");
            Expect(xclip.owning, name + ": xclip holds the clipboard");
            complaints.Clear();
            bool cut = !c.cut;
            const auto start = std::chrono::steady_clock::now();
            const std::string read = clipboard->GetText(&cut);
            const long took = MillisecondsSince(start);
            Expect(read == c.read, name + ": read " + std::to_string(read.size()) + " bytes");
            Expect(cut == c.cut, name + ": the cut is told");
            Expect(int(complaints.warnings.size()) == c.warnings && complaints.errors.empty(),
                   name + ": " + std::to_string(c.warnings) + " warnings, no error");
            Expect(took < 1000, name + ": read in " + std::to_string(took) + " ms");
        }
    }

    // Nobody holds the clipboard: nothing, at once, quietly.
    {
        Expect(watch.WaitForNoOwner(), "no owner once xclip ended");
        complaints.Clear();
        const auto start = std::chrono::steady_clock::now();
        const std::string read = clipboard->GetText();
        const long took = MillisecondsSince(start);
        Expect(read.empty() && complaints.warnings.empty() && complaints.errors.empty() && took < 100,
               "no owner: nothing, quietly, in " + std::to_string(took) + " ms");
    }

    // An owner that never answers: nothing after the time-out, with one warning.
    {
        CXclipOwner xclip(watch, mine, "never sent", folder + "/held.txt");
        Expect(xclip.owning, "stopped owner: xclip holds the clipboard");
        ::kill(xclip.pid, SIGSTOP);
        complaints.Clear();
        const auto start = std::chrono::steady_clock::now();
        const std::string read = clipboard->GetText();
        const long took = MillisecondsSince(start);
        Expect(read.empty(), "stopped owner: nothing read");
        Expect(took >= platform::IClipboard::kTimeoutMs && took < 1000,
               "stopped owner: given up after " + std::to_string(took) + " ms");
        Expect(complaints.warnings.size() == 1 && complaints.errors.empty(), "stopped owner: one warning");
    }
    // Its late answer arrives through SDL's queue and changes nothing.
    for (int i = 0; i < 20; ++i)
        pump();

    // Text this program puts on the clipboard: another program reads it; taking the
    // clipboard back lets it go.
    {
        complaints.Clear();
        Expect(clipboard->SetText("zorbly, quenf"), "the program takes the clipboard");
        Expect(watch.Owner() == mine, "the program's window owns the clipboard");
        Expect(clipboard->GetText() == "zorbly, quenf", "the program reads its own text");
        const std::string out = folder + "/pasted.txt";
        const pid_t reader = Start({"xclip", "-selection", "clipboard", "-o"}, out);
        int status = -1;
        for (int i = 0; i < 500; ++i) {
            pump();
            if (::waitpid(reader, &status, WNOHANG) == reader)
                break;
            usleep(10000);
        }
        Expect(WIFEXITED(status) && WEXITSTATUS(status) == 0 && ReadFile(out) == "zorbly, quenf",
               "xclip reads the program's text");
        {
            CXclipOwner xclip(watch, mine, "taken back", folder + "/held.txt");
            for (int i = 0; i < 20; ++i)
                pump();
            Expect(xclip.owning && clipboard->GetText() == "taken back", "xclip takes the clipboard back");
        }
        Expect(complaints.warnings.empty() && complaints.errors.empty(), "serving: no complaint");
    }

    vosk::CLog::GetSingleton()->RemoveListener(&complaints);
    console->Execute("quit", false);
    kernel->Step();
    vosk::CApplication().Shutdown();
    SDL_Quit();
    std::printf("%d failures\n", failures);
    return failures == 0 ? 0 : 1;
}
