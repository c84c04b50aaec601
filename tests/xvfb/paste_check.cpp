// The X11 clipboard and pasting into a text field (run under Xvfb by scripts/xvfb_check.sh):
// the window and event tasks run in this process through the real console and kernel,
// and xclip, started and ended by its process id, holds or reads the CLIPBOARD selection.
// Reading gives the owner's text, at most 64 KiB of it; no owner gives nothing at once and
// quietly; an owner that does not answer (a stopped xclip) or sends its text in parts
// (INCR) gives nothing within the time-out with one warning. Text this program puts on
// the clipboard is served to xclip and let go when xclip takes the clipboard back, and a
// request from a window that is gone is no harm.
// Then the graphics, keyboard and UI tasks join, with Ctrl+V bound to "ui::PasteText()" at
// priority 3, and a window widget holding a text field: a click into the field and Ctrl+V,
// pushed as SDL events, type xclip's "hello, world" into it and the back buffer shows the
// text there; with no owner the field stays empty, within the time-out, without an error.
// Arguments: a scratch folder, the game's folder. Exit status 0 when every case holds.
#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <filesystem>

#include "platform/clipboard.h"
#include "platform/gfx/device.h"
#include "support/sdl_events.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/log_listener.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/textinputwidget.h"
#include "vosk/ui/windowwidget.h"

namespace {

// The longest wait for another X client, in steps of 10 ms: a minute, for a machine loaded
// several times over.
const int kWaitSteps = 6000;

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
    // A request for the clipboard's text from a window that no longer exists.
    void RequestFromAGoneWindow(Window owner)
    {
        const Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow(d, gone);
        XEvent e;
        std::memset(&e, 0, sizeof e);
        e.xselectionrequest.type = SelectionRequest;
        e.xselectionrequest.owner = owner;
        e.xselectionrequest.requestor = gone;
        e.xselectionrequest.selection = clipboard;
        e.xselectionrequest.target = XInternAtom(d, "UTF8_STRING", False);
        e.xselectionrequest.property = XInternAtom(d, "GONE_PROPERTY", False);
        e.xselectionrequest.time = CurrentTime;
        XSendEvent(d, owner, False, NoEventMask, &e);
        XFlush(d);
    }
    // Waits up to a minute (a busy machine) until the owner is neither none nor the given
    // window.
    bool WaitForOtherOwner(Window mine)
    {
        for (int i = 0; i < kWaitSteps; ++i) {
            const Window owner = Owner();
            if (owner != None && owner != mine)
                return true;
            usleep(10000);
        }
        return false;
    }
    // Waits up to a minute until nothing owns the clipboard.
    bool WaitForNoOwner()
    {
        for (int i = 0; i < kWaitSteps; ++i) {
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
    if (argc < 3 || ::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: paste_check <scratch folder> <game folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The window's pictures and the field's font.
    const std::filesystem::path game = argv[2];
    std::filesystem::create_directories("data/gui");
    std::filesystem::create_directories("data/gfx");
    for (const auto& entry : std::filesystem::directory_iterator(game / "data/gui"))
        std::filesystem::copy_file(entry.path(), std::filesystem::path("data/gui") / entry.path().filename());
    for (const char* file : {"data/gfx/font_mirrel_green.ogf", "data/gfx/font_mirrel_green.png"})
        std::filesystem::copy_file(game / file, file);
    SDL_Init(SDL_INIT_NOPARACHUTE);
    vosk::CConsole* console = vosk::CApplicationFactory::GetSingleton()->GetConsole();
    vosk::CKernel* kernel = vosk::CKernel::GetSingleton();
    for (const char* line : {"taskload(d3d)", "starttask(window, Window, 1000, 1024, 768)", "starttask(event, Event)"})
        console->Execute(line, false);
    std::fflush(stdout);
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
            bool told;  // the reader is told why it got nothing
        } cases[] = {
            {"a short text", "hello, world", "hello, world", false, false},
            {"100 KiB", std::string(100 * 1024, 'k'), std::string(platform::IClipboard::kMaxTextBytes, 'k'), true, false},
            {"2 MiB, sent in parts", std::string(2 * 1024 * 1024, 'm'), "", false, true},
        };
        for (const auto& c : cases) {
            const std::string name = c.name;
            CXclipOwner xclip(watch, mine, c.held, folder + "/held.txt");
            Expect(xclip.owning, name + ": xclip holds the clipboard");
            complaints.Clear();
            bool cut = !c.cut;
            const auto start = std::chrono::steady_clock::now();
            std::string error;
            const std::string read = clipboard->GetText(error, &cut);
            const long took = MillisecondsSince(start);
            Expect(read == c.read, name + ": read " + std::to_string(read.size()) + " bytes");
            Expect(cut == c.cut, name + ": the cut is told");
            Expect(error.empty() != c.told, name + ": the reason told: \"" + error + "\"");
            Expect(complaints.warnings.empty() && complaints.errors.empty(), name + ": the clipboard logs nothing");
            Expect(took < 1000, name + ": read in " + std::to_string(took) + " ms");
        }
    }

    // Nobody holds the clipboard: nothing, at once, quietly.
    {
        Expect(watch.WaitForNoOwner(), "no owner once xclip ended");
        complaints.Clear();
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        const std::string read = clipboard->GetText(error);
        const long took = MillisecondsSince(start);
        Expect(read.empty() && error.empty() && complaints.warnings.empty() && complaints.errors.empty() && took < 100,
               "no owner: nothing, quietly, in " + std::to_string(took) + " ms");
    }

    // An owner that never answers: nothing after the time-out, with the reason told.
    {
        CXclipOwner xclip(watch, mine, "never sent", folder + "/held.txt");
        Expect(xclip.owning, "stopped owner: xclip holds the clipboard");
        ::kill(xclip.pid, SIGSTOP);
        complaints.Clear();
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        const std::string read = clipboard->GetText(error);
        const long took = MillisecondsSince(start);
        Expect(read.empty(), "stopped owner: nothing read");
        Expect(took >= platform::IClipboard::kTimeoutMs && took < 1000,
               "stopped owner: given up after " + std::to_string(took) + " ms");
        Expect(error == "the clipboard's owner did not answer within 500 ms", "stopped owner: told \"" + error + "\"");
        Expect(complaints.warnings.empty() && complaints.errors.empty(), "stopped owner: the clipboard logs nothing");
    }
    // Its late answer arrives through SDL's queue and changes nothing.
    for (int i = 0; i < 20; ++i)
        pump();

    // Text this program puts on the clipboard: another program reads it; taking the
    // clipboard back lets it go.
    {
        complaints.Clear();
        std::string error;
        Expect(clipboard->SetText("zorbly, quenf", error), "the program takes the clipboard");
        Expect(watch.Owner() == mine, "the program's window owns the clipboard");
        Expect(clipboard->GetText(error) == "zorbly, quenf", "the program reads its own text");
        const std::string out = folder + "/pasted.txt";
        const pid_t reader = Start({"xclip", "-selection", "clipboard", "-o"}, out);
        int status = -1;
        for (int i = 0; i < kWaitSteps; ++i) {
            pump();
            if (::waitpid(reader, &status, WNOHANG) == reader)
                break;
            usleep(10000);
        }
        Expect(WIFEXITED(status) && WEXITSTATUS(status) == 0 && ReadFile(out) == "zorbly, quenf",
               "xclip reads the program's text");
        watch.RequestFromAGoneWindow(mine);
        for (int i = 0; i < 20; ++i)
            pump();
        Expect(clipboard->GetText(error) == "zorbly, quenf", "a request from a window that is gone is no harm");
        {
            CXclipOwner xclip(watch, mine, "taken back", folder + "/held.txt");
            for (int i = 0; i < 20; ++i)
                pump();
            Expect(xclip.owning && clipboard->GetText(error) == "taken back", "xclip takes the clipboard back");
        }
        Expect(complaints.warnings.empty() && complaints.errors.empty(), "serving: no complaint");
    }

    // Pasting into a text field of a window widget, through the real tasks.
    for (const char* line : {"starttask(gfx, Gfx, 900)", "d3d_use_sprite_device = 0", "starttask(keyboard, Keyboard)",
                             "starttask(ui, ui)", "Keyboard::BindOnDown(\"left_ctrl v\", \"ui::PasteText()\", 3)"})
        console->Execute(line, false);
    vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetSingleton();
    auto* window = new vosk::ui::CWindowWidget(desktop, vosk::CRect<int>(10, 10, 400, 200), false, "Dev-tool",
                                               "data/gui/background.png");
    auto* field = new vosk::ui::CTextInputWidget(window->GetClientArea(), vosk::CRect<int>(10, 190, 400, 20), false,
                                                 "Dev-tool: input", "data/gui/text_input.xml",
                                                 "data/gui/text_cursor.png", false);
    field->SetLayout("parent.x", "parent.y + parent.h - 20", "parent.w", "20");
    const vosk::CRect<int> box = field->GetRect();
    Expect(box == vosk::CRect<int>(12, 188, 396, 20), "the field lies at the foot of the window");
    // Pixels of the field's green text in the back buffer.
    const auto greenInField = [&] {
        auto* gfx = dynamic_cast<vosk::CTaskGfxD3D*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Gfx"));
        std::vector<uint32_t> screen;
        int w = 0, h = 0;
        if (!gfx || gfx->GetDevice()->ReadBackBuffer(screen, w, h) != platform::gfx::EResult::Ok || w != 1024)
            return -1;
        int green = 0;
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x) {
                const uint32_t p = screen[size_t(y) * 1024 + size_t(x)];
                const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
                green += g > r + 60 && g > b + 60;
            }
        return green;
    };
    const auto pumpFor = [&](int ms) {
        const auto start = std::chrono::steady_clock::now();
        while (MillisecondsSince(start) < ms) {
            pump();
            usleep(5000);
        }
    };
    // Ctrl+V: the V key carries character 22 with Ctrl held. Answers the milliseconds the
    // passes took that handled it.
    const auto pressCtrlV = [&] {
        testsupport::PushKey(SDL_KEYDOWN, SDLK_LCTRL, 0);
        testsupport::PushKey(SDL_KEYDOWN, SDLK_v, 22);
        testsupport::PushKey(SDL_KEYUP, SDLK_v, 22);
        testsupport::PushKey(SDL_KEYUP, SDLK_LCTRL, 0);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 3; ++i)
            pump();
        return MillisecondsSince(start);
    };
    pumpFor(200);
    Expect(greenInField() == 0, "the field shows nothing at first");
    testsupport::PushMotion(100, 197, 0, 0);
    testsupport::PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    testsupport::PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    pumpFor(100);
    Expect(vosk::ui::GetFocusedWidget() == field && field->IsCursorShown(), "a click gives the field the focus");
    {
        CXclipOwner xclip(watch, mine, "hello, world", folder + "/held.txt");
        Expect(xclip.owning, "paste: xclip holds the clipboard");
        complaints.Clear();
        pressCtrlV();
        Expect(field->GetText() == "hello, world", "Ctrl+V types \"" + field->GetText() + "\"");
        pumpFor(200);
        const int green = greenInField();
        Expect(green > 40, "the back buffer shows the text in the field (" + std::to_string(green) + " pixels)");
        Expect(complaints.warnings.empty() && complaints.errors.empty(), "paste: no complaint");
    }
    {
        Expect(watch.WaitForNoOwner(), "paste: no owner once xclip ended");
        field->SetText("");
        complaints.Clear();
        const long took = pressCtrlV();
        Expect(field->GetText().empty(), "no owner: the field stays empty");
        Expect(took < platform::IClipboard::kTimeoutMs, "no owner: handled in " + std::to_string(took) + " ms");
        Expect(complaints.errors.empty() && complaints.warnings.empty(), "no owner: no error line");
    }

    vosk::CLog::GetSingleton()->RemoveListener(&complaints);
    console->Execute("quit", false);
    while (kernel->Step()) {
    }
    vosk::CApplication().Shutdown();
    SDL_Quit();
    std::printf("%d failures\n", failures);
    return failures == 0 ? 0 : 1;
}
