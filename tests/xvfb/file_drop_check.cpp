// Files dropped on the window (run under Xvfb by scripts/xvfb_check.sh): the window and
// event tasks run in this process through the real console and kernel; a drag source of
// our own, on a second X connection, drops "text/uri-list" data by the XDND protocol.
// A local file URI reaches a window listener as its decoded path; an "http://" URI, a bad
// escape, a source without a file list or an endless list give nothing, a warning line and
// a failed finish.
// Argument: a scratch folder. Exit status 0 when every case holds.
#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/sdl_window.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/log_listener.h"

namespace {

int failures = 0;

// A failed case is only counted and the run goes on, so one run reports every broken case; main
// turns the count into the exit status at the end.
void Expect(bool ok, const std::string& what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
    failures += ok ? 0 : 1;
}

class CDropSpy : public vosk::IWindowListener
{
public:
    // The bridge is given this object's own address, so the spy must stay where it is while
    // windows can report to it; main holds it as a local for the whole run.
    CDropSpy() { vosk::CEventBridge::GetSingleton()->AddWindowListener(this); }
    void OnResize(int, int) override {}
    void OnFocus(bool) override {}
    void OnFileDropped(const std::string& path) override { drops.push_back(path); }
    std::vector<std::string> drops;
};

class CWarnings : public vosk::ILogListener
{
public:
    void OnLogMessage(const std::string& text, int level) override
    {
        // Other levels are left out because main counts the kept lines exactly: none for a good
        // drop, one for a refused one.
        if (level == vosk::LOG_WARNING)
            lines.push_back(text);
    }
    std::vector<std::string> lines;
};

// A drag source on its own connection: offers one uri-list and answers the target.
class CDragSource
{
public:
    // The connection has to be opened first, since the window and every Intern call use it. The 1
    // x 1 window is never mapped: it serves as the source's identity in the messages, as owner of
    // the selection and as holder of the type list.
    explicit CDragSource(Window target) : target(target)
    {
        d = XOpenDisplay(nullptr);
        window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        aware = Intern("XdndAware");
        enter = Intern("XdndEnter");
        position = Intern("XdndPosition");
        status = Intern("XdndStatus");
        drop = Intern("XdndDrop");
        finished = Intern("XdndFinished");
        selection = Intern("XdndSelection");
        copy = Intern("XdndActionCopy");
        typeList = Intern("XdndTypeList");
        uriList = Intern("text/uri-list");
        plain = Intern("text/plain");
    }
    ~CDragSource()
    {
        XDestroyWindow(d, window);
        XCloseDisplay(d);
    }

    // Reads a single item of the target's XdndAware property, whose value is the protocol version.
    // Xlib hands out format 32 items as longs whatever their size on the wire, hence the cast. A
    // window without the property leaves the answer at -1.
    long TargetVersion()
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long version = -1;
        if (XGetWindowProperty(d, target, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) ==
                Success &&
            data && count == 1)
            version = *reinterpret_cast<long*>(data);
        if (data)
            XFree(data);
        return version;
    }

    // One drop of the data with the offered types; pump runs the program between steps.
    // Answers the finish flag (-1 when none came).
    int Drop(const std::string& data, const std::vector<Atom>& types, const std::function<void()>& pump)
    {
        offered = data;
        // Cleared before anything is sent, so that an answer to the previous case can't end this
        // case's waits.
        statusSeen = finishSeen = false;
        accepted = false;
        finishFlag = -1;
        // The selection must be owned before the target hears of the drag: its request for the
        // data goes to the owner, where Handle serves it.
        XSetSelectionOwner(d, selection, window, CurrentTime);
        // The top byte of the flags carries the protocol version, so 5 gives 0x05000000; bit 0
        // says that there are more types than the message can hold.
        long flags = 5L << 24;
        long listed[3] = {0, 0, 0};
        // An enter message has room for three types. With four, the flags become 0x05000001, the
        // three slots stay 0 and the target has to read the whole list from the property on the
        // source window.
        if (types.size() > 3) {
            flags |= 1;
            std::vector<long> all(types.begin(), types.end());
            XChangeProperty(d, window, typeList, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(all.data()), int(all.size()));
        } else {
            for (std::size_t i = 0; i < types.size(); ++i)
                listed[i] = long(types[i]);
        }
        Send(enter, {long(window), flags, listed[0], listed[1], listed[2]});
        // The pointer's place is packed with x in the upper 16 bits and y in the lower, here (100,
        // 100) on the root window.
        Send(position, {long(window), 0, (100L << 16) | 100L, CurrentTime, long(copy)});
        Run(pump, [&] { return statusSeen; });
        // Sent whatever the status said, even after a refusal, so the case without a file list
        // also shows how the target finishes an unwanted drop.
        Send(drop, {long(window), 0, CurrentTime, 0, 0});
        Run(pump, [&] { return finishSeen; });
        // Still -1 if the wait ran out, which equals neither 1 nor 0 and so fails the caller's
        // check in both kinds of case.
        return finishFlag;
    }

    bool accepted = false;
    bool statusSeen = false;
    Atom statusAction = None;
    Atom finishAction = None;
    Atom uriList, plain, copy;

private:
    Atom Intern(const char* name) { return XInternAtom(d, name, False); }

    // The list must hold at least five values, as all five slots of the message are filled from
    // it. An empty event mask makes the server deliver the event to the client that created the
    // target window.
    void Send(Atom type, std::vector<long> data)
    {
        XEvent e;
        std::memset(&e, 0, sizeof e);
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = type;
        e.xclient.format = 32;
        for (int i = 0; i < 5; ++i)
            e.xclient.data.l[i] = data[i];
        XSendEvent(d, target, False, NoEventMask, &e);
        XFlush(d);
    }

    // Pumps and answers until done, for up to a minute (12000 steps of 5 ms; a busy machine).
    void Run(const std::function<void()>& pump, const std::function<bool()>& done)
    {
        for (int i = 0; i < 12000 && !done(); ++i) {
            // Target and source share this one thread, so they take turns: the kernel step lets
            // the target react, then Handle answers what it asked. The flags that end the wait
            // change only in Handle.
            pump();
            Handle();
            usleep(5000);
        }
    }

    void Handle()
    {
        // XNextEvent blocks on an empty queue, which would stop the target too, so it is called
        // only while something is pending.
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                XEvent reply;
                std::memset(&reply, 0, sizeof reply);
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.time = r.time;
                // A reply with no property tells the requestor that the conversion was refused;
                // this stands for any target other than the uri-list.
                reply.xselection.property = None;
                if (r.target == uriList) {
                    // The data is stored on the requestor's window before the notify goes out,
                    // because the notify is its sign to read the property.
                    XChangeProperty(d, r.requestor, r.property, uriList, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(offered.data()), int(offered.size()));
                    reply.xselection.property = r.property;
                }
                XSendEvent(d, r.requestor, False, NoEventMask, &reply);
                XFlush(d);
            } else if (e.type == ClientMessage && e.xclient.message_type == status) {
                statusSeen = true;
                // Bit 0 of the second value is the target's yes or no, and the fifth value is the
                // action it agrees to.
                accepted = e.xclient.data.l[1] & 1;
                statusAction = Atom(e.xclient.data.l[4]);
            } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
                finishSeen = true;
                // The finish message has the same bit for success, but carries the action
                // performed in its third value.
                finishFlag = int(e.xclient.data.l[1] & 1);
                finishAction = Atom(e.xclient.data.l[2]);
            }
        }
    }

    Display* d;
    Window window;
    Window target;
    Atom aware, enter, position, status, drop, finished, selection, typeList;
    std::string offered;
    bool finishSeen = false;
    int finishFlag = -1;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || ::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: file_drop_check <scratch folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    SDL_Init(SDL_INIT_NOPARACHUTE);
    vosk::CConsole* console = vosk::CApplicationFactory::GetSingleton()->GetConsole();
    vosk::CKernel* kernel = vosk::CKernel::GetSingleton();
    for (const char* line : {"taskload(d3d)", "starttask(window, Window)", "starttask(event, Event)"})
        console->Execute(line, false);
    CDropSpy spy;
    CWarnings warnings;
    vosk::CLog::GetSingleton()->AddListener(&warnings);

    SDL_SysWMinfo info;
    // SDL compares this version before it fills the structure, so it must be set before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) {
        std::fprintf(stderr, "not on X11: %s\n", SDL_GetError());
        return 2;
    }
    const auto pump = [&] { kernel->Step(); };
    {
        // The inner block ends the source's connection before the program is shut down.
        CDragSource source(info.info.x11.wmwindow);
        std::string endless;
        // Each line is a well-formed local URI, so only the total length, just past the limit, can
        // be the ground for refusal.
        while (endless.size() <= platform::kMaxUriListBytes)
            endless += "file://" + folder + "/many.png\r\n";
        Expect(source.TargetVersion() == 5, "the window is an XDND version 5 target");

        const struct
        {
            std::string name;
            std::string data;
            std::vector<Atom> types;
            std::string path;  // empty: no drop reaches the listener
        } cases[] = {
            {"local file", "file://" + folder + "/level%20one.png\r\n", {source.uriList}, folder + "/level one.png"},
            {"local file among four types", "file://" + folder + "/level%20two.png\r\n",
             {source.plain, source.plain, source.plain, source.uriList}, folder + "/level two.png"},
            {"http URI", "http://example.invalid/level%20one.png\r\n", {source.uriList}, ""},
            {"bad escape", "file://" + folder + "/level%zz.png\r\n", {source.uriList}, ""},
            {"no file list offered", "file://" + folder + "/plain.png\r\n", {source.plain}, ""},
            {"endless list", endless, {source.uriList}, ""},
        };
        for (const auto& c : cases) {
            spy.drops.clear();
            warnings.lines.clear();
            const int finish = source.Drop(c.data, c.types, pump);
            const bool wanted = !c.path.empty();
            // The uri-list stands last wherever it is offered. The target judges only the types at
            // this point, so the http, bad escape and endless cases are accepted here and refused
            // at the finish, once their data has been read.
            Expect(source.statusSeen && source.accepted == (c.types.back() == source.uriList),
                   c.name + ": the status answers the offer");
            Expect(finish == (wanted ? 1 : 0), c.name + ": the drop finishes " + (wanted ? "done" : "refused"));
            if (wanted) {
                Expect(source.statusAction == source.copy && source.finishAction == source.copy,
                       c.name + ": accepted and finished as a copy");
                // Comparing whole lists also catches a path that is reported twice.
                Expect(spy.drops == std::vector<std::string>({c.path}), c.name + ": the listener gets " + c.path);
                Expect(warnings.lines.empty(), c.name + ": no warning");
            } else {
                Expect(spy.drops.empty(), c.name + ": the listener gets nothing");
                Expect(warnings.lines.size() == 1, c.name + ": one warning line");
            }
        }
    }

    // No window manager gives the window the input focus, yet it never lost it.
    Expect(kernel->HasFocus(), "the kernel still has the focus");

    // Taken off before the shutdown, so that the log keeps no pointer to this local.
    vosk::CLog::GetSingleton()->RemoveListener(&warnings);
    console->Execute("quit", false);
    kernel->Step();
    vosk::CApplication().Shutdown();
    SDL_Quit();
    std::printf("%d failures\n", failures);
    return failures == 0 ? 0 : 1;
}
