/*
 * Reaches past SDL to the X11 windows behind it for the desktop size, window moves, window loss
 * and file drops. Functions that need the display ask GetX11Info first and fall back or give up
 * when it fails; the desktop, move and drop calls then hold a CDisplayLock around their Xlib work.
 * Loss is recorded by X error handlers in one shared watch, which GetWindowLoss reads. A drop is a
 * conversation over several events: enter, position, drop, then a SelectionNotify carrying the
 * list, which FindDroppedFile turns into a path. The receiver keeps the state between those
 * events.
 */
#include "platform/sdl_window.h"

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "platform/x11_display.h"

namespace platform {

namespace {

// The desktop mode as SDL reported it; zeros mean that nothing has been noted.
struct SDesktop
{
    int width = 0;
    int height = 0;
    int depth = 0;
};

SDesktop noted;
int fakeWidth = 0;
int fakeHeight = 0;

const long kXdndVersion = 5;

// Gives 0 to 15 for a hex digit of either case and -1 for anything else, which the decoder uses to
// detect a bad escape.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only the text is lowered, so the prefix must be given in lower case. The cast keeps bytes above
// 127 from reaching tolower as negative values.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

bool IsLocalHost(const std::string& host)
{
    if (host.empty() || host == "localhost")
        return true;
    // One byte is held back from gethostname, so the zeroed buffer stays terminated even if the
    // name fills it.
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 && host == name;
}

// The watch over the window (see WatchForWindowLoss). Xlib calls the handlers on the thread
// that made the failing call: the main thread.
struct SWindowWatch
{
    Display* display = nullptr;
    Display* gfxDisplay = nullptr;
    Window windows[3] = {};
    XErrorHandler previous = nullptr;
    bool chaining = false;
    EWindowLoss loss = EWindowLoss::Intact;
};

SWindowWatch watch;

// Unused slots in the watch hold 0, so an id of 0 must be turned away before the search or it
// would match them.
bool IsWatchedWindow(XID id)
{
    return id != 0 && std::find(std::begin(watch.windows), std::end(watch.windows), Window(id)) != std::end(watch.windows);
}

// Sorts X protocol errors into three groups. After a loss they are all swallowed; a bad window or
// drawable that names a watched window records the loss; the rest go to the handler that was
// installed before this one.
int OnXError(Display* display, XErrorEvent* error)
{
    if (watch.loss != EWindowLoss::Intact)
        return 0;  // what the lost window still brings
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) && IsWatchedWindow(error->resourceid)) {
        watch.loss = EWindowLoss::Destroyed;
        return 0;
    }
    // A handler that hands back to this one would go round for ever.
    if (!watch.previous || watch.chaining)
        return 0;
    watch.chaining = true;
    const int result = watch.previous(display, error);
    watch.chaining = false;
    return result;
}

// Xlib calls this when the connection breaks and then runs the display's exit handler. Recording
// the loss here lets the program learn of it through GetWindowLoss.
int OnXIOError(Display*)
{
    watch.loss = EWindowLoss::Disconnected;
    return 0;
}

// Returning, instead of ending the process, leaves the display marked broken.
void OnXIOErrorExit(Display*, void*) {}

}  // namespace

// Must run after SDL's video starts and before the first SDL_SetVideoMode: until then current_w
// and current_h describe the desktop, afterwards the program's own mode. Without video information
// the earlier values stay.
void NoteDesktopMode()
{
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (!info)
        return;
    noted.width = info->current_w;
    noted.height = info->current_h;
    noted.depth = info->vfmt ? info->vfmt->BitsPerPixel : 0;
}

// Tries three sources in order: the fake size, the live X screen, then the noted mode. On false
// the outputs may be zero or partly set, so the result must be checked before they are used.
bool GetDesktopSize(int& width, int& height)
{
    width = height = 0;
    // Both sides must be positive for the fake size to count, so setting 0 by 0 goes back to the
    // real desktop.
    if (fakeWidth > 0 && fakeHeight > 0) {
        width = fakeWidth;
        height = fakeHeight;
        return true;
    }
    SDL_SysWMinfo info;
    if (GetX11Info(info)) {
        CDisplayLock lock(info);
        Display* display = info.info.x11.display;
        width = DisplayWidth(display, DefaultScreen(display));
        height = DisplayHeight(display, DefaultScreen(display));
        if (width > 0 && height > 0)
            return true;
    }
    width = noted.width;
    height = noted.height;
    return width > 0 && height > 0;
}

int GetDesktopDepth() { return noted.depth; }

void SetFakeDesktopSize(int width, int height)
{
    fakeWidth = width;
    fakeHeight = height;
}

bool MoveWindowTo(int x, int y)
{
    SDL_SysWMinfo info;
    if (!GetX11Info(info) || !info.info.x11.wmwindow)
        return false;
    CDisplayLock lock(info);
    XMoveWindow(info.info.x11.display, info.info.x11.wmwindow, x, y);
    // Xlib buffers requests; the flush sends the move now instead of at some later call.
    XFlush(info.info.x11.display);
    return true;
}

// Announces or withdraws the window as a drop target by setting or deleting its XdndAware
// property, which drag sources look for. False means that there is no X11 window to mark.
bool AcceptFileDrops(bool accept)
{
    SDL_SysWMinfo info;
    if (!GetX11Info(info) || !info.info.x11.wmwindow)
        return false;
    CDisplayLock lock(info);
    Display* display = info.info.x11.display;
    const Atom aware = XInternAtom(display, "XdndAware", False);
    // The managed window takes drops while windowed, the fullscreen window in fullscreen.
    for (Window window : {info.info.x11.wmwindow, info.info.x11.fswindow}) {
        if (!window)
            continue;
        if (accept) {
            // Xlib reads format 32 property data as an array of long, whatever the size of long,
            // so the version must be a long and not a 32-bit integer.
            const long version = kXdndVersion;
            XChangeProperty(display, window, aware, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&version), 1);
        } else {
            XDeleteProperty(display, window, aware);
        }
    }
    XFlush(display);
    return true;
}

// Can be called again after the windows change: it refreshes the watched ids and puts the handlers
// back if something replaced them. Without X11 information it leaves the watch as it was.
void WatchForWindowLoss()
{
    SDL_SysWMinfo info;
    if (!GetX11Info(info))
        return;
    // A recorded loss is cleared only when the display pointer changes. Calling this again on the
    // same connection keeps the loss.
    if (info.info.x11.display != watch.display) {
        watch.display = info.info.x11.display;
        watch.loss = EWindowLoss::Intact;
    }
    watch.gfxDisplay = info.info.x11.gfxdisplay;
    watch.windows[0] = info.info.x11.window;
    watch.windows[1] = info.info.x11.wmwindow;
    watch.windows[2] = info.info.x11.fswindow;
    // SDL puts its own handlers in when its video starts and restores the ones before when
    // it ends; its broken-connection handler forgets the display, which SDL then uses.
    const XErrorHandler before = XSetErrorHandler(OnXError);
    // On a repeated call the handler found is OnXError itself. Storing it as the previous one
    // would make it hand errors to itself.
    if (before != OnXError)
        watch.previous = before;
    XSetIOErrorHandler(OnXIOError);
    // The exit handler is set per display, unlike the two handlers above, so each connection needs
    // its own.
    for (Display* display : {watch.display, watch.gfxDisplay})
        if (display)
            XSetIOErrorExitHandler(display, OnXIOErrorExit, nullptr);
}

EWindowLoss GetWindowLoss() { return watch.loss; }

// Sets the same field as the real handlers, so a simulated loss also makes OnXError swallow later
// errors until the value is Intact again.
void SimulateWindowLoss(EWindowLoss loss) { watch.loss = loss; }

// Returns the first local file of a text/uri-list and ignores the entries after it. Comments,
// other schemes and files of other hosts are skipped, but a bad escape in the first local entry
// ends the search with a reason. On failure the path is empty; the reason is written only then.
bool FindDroppedFile(const std::string& uriList, std::string& path, std::string& reason)
{
    path.clear();
    if (uriList.size() > kMaxUriListBytes) {
        reason = "the file list is too long";
        return false;
    }
    if (uriList.find('\0') != std::string::npos) {
        reason = "the file list holds a NUL byte";
        return false;
    }
    std::size_t begin = 0;
    while (begin < uriList.size()) {
        std::size_t end = uriList.find('\n', begin);
        if (end == std::string::npos)
            end = uriList.size();
        std::string line = uriList.substr(begin, end - begin);
        begin = end + 1;
        // Lines of this format end in CR LF. The search splits at the line feed, so the carriage
        // return must go or it would become part of the file name.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || !StartsWithNoCase(line, "file://"))
            continue;
        const std::size_t slash = line.find('/', 7);
        if (slash == std::string::npos || !IsLocalHost(line.substr(7, slash - 7)))
            continue;
        std::string decoded;
        decoded.reserve(line.size() - slash);
        for (std::size_t i = slash; i < line.size(); ++i) {
            if (line[i] != '%') {
                decoded += line[i];
                continue;
            }
            // The bounds checks turn an escape cut off by the end of the line into -1, so "%4" at
            // the end is refused like "%zz".
            const int high = i + 1 < line.size() ? HexValue(line[i + 1]) : -1;
            const int low = i + 2 < line.size() ? HexValue(line[i + 2]) : -1;
            if (high < 0 || low < 0) {
                reason = "a bad escape in its file name";
                return false;
            }
            // For "%20" the digits 2 and 0 give 32, a space, so "/tmp/a%20b" becomes "/tmp/a b".
            const char byte = static_cast<char>(high * 16 + low);
            if (byte == '\0') {
                reason = "an escaped NUL in its file name";
                return false;
            }
            decoded += byte;
            // Skips the two digits; the loop's own step passes the percent sign.
            i += 2;
        }
        path = decoded;
        return true;
    }
    reason = "no local file in the drop";
    return false;
}

// --- XDND target ---

namespace {

// The atoms of the drag protocol. False in each XInternAtom call creates a name that the server
// does not know yet, so a valid atom comes back even before any drag source has used it.
struct SAtoms
{
    Atom enter = None, position = None, status = None, leave = None, drop = None, finished = None,
         selection = None, actionCopy = None, typeList = None, uriList = None, property = None, incr = None;

    SAtoms() = default;
    explicit SAtoms(Display* d)
    {
        enter = XInternAtom(d, "XdndEnter", False);
        position = XInternAtom(d, "XdndPosition", False);
        status = XInternAtom(d, "XdndStatus", False);
        leave = XInternAtom(d, "XdndLeave", False);
        drop = XInternAtom(d, "XdndDrop", False);
        finished = XInternAtom(d, "XdndFinished", False);
        selection = XInternAtom(d, "XdndSelection", False);
        actionCopy = XInternAtom(d, "XdndActionCopy", False);
        typeList = XInternAtom(d, "XdndTypeList", False);
        uriList = XInternAtom(d, "text/uri-list", False);
        property = XInternAtom(d, "DROPPED_URI_LIST", False);
        incr = XInternAtom(d, "INCR", False);
    }
};

}  // namespace

// What is remembered between the messages of one drag. A source of 0 means that no drag is in
// progress; awaitingData is true from the request for the list until its SelectionNotify, or until
// a new enter or a leave resets the state.
struct CFileDropReceiver::SState
{
    Window source = 0;
    Window target = 0;
    long version = 0;
    bool offersUriList = false;
    bool awaitingData = false;
    // Interned once per display connection.
    Display* atomsDisplay = nullptr;
    SAtoms atoms{};

    // Forgets the drag but keeps the atoms, which belong to the connection and not to one drag.
    void Reset()
    {
        source = target = 0;
        version = 0;
        offersUriList = awaitingData = false;
    }
    const SAtoms& AtomsOf(Display* d)
    {
        // Atom numbers hold only for the server that gave them, so another display needs the whole
        // set again.
        if (d != atomsDisplay) {
            atoms = SAtoms(d);
            atomsDisplay = d;
        }
        return atoms;
    }
};

namespace {

// Sends one protocol message to the drag source's window. With an empty event mask, X delivers it
// to the client that created that window. The flush matters because the source waits for the
// answer.
void SendToSource(Display* d, Window source, Atom type, const long (&data)[5])
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.display = d;
    event.xclient.window = source;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i)
        event.xclient.data.l[i] = data[i];
    XSendEvent(d, source, False, NoEventMask, &event);
    XFlush(d);
}

// Whether the source offers "text/uri-list": in the message, or in its type list.
bool OffersUriList(Display* d, const SAtoms& atoms, const XClientMessageEvent& enter)
{
    // Bit 0 of the second word says that the source has more than three types. When it is clear,
    // the types are in words 2 to 4 of the message itself; otherwise they are in a property on the
    // source's window.
    if (!(enter.data.l[1] & 1)) {
        for (int i = 2; i < 5; ++i)
            if (Atom(enter.data.l[i]) == atoms.uriList)
                return true;
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, Window(enter.data.l[0]), atoms.typeList, 0, 1024, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        type == XA_ATOM && format == 32 && data) {
        // Xlib returns format 32 items as longs, which take 8 bytes each on 64-bit Linux, so the
        // array must be walked as unsigned long.
        const unsigned long* types = reinterpret_cast<const unsigned long*>(data);
        found = std::find(types, types + count, atoms.uriList) != types + count;
    }
    if (data)
        XFree(data);
    return found;
}

}  // namespace

CFileDropReceiver::CFileDropReceiver() : state(new SState) {}

CFileDropReceiver::~CFileDropReceiver() { delete state; }

// True only when a path was found. False with a text in ignored means that a drop ended without a
// usable file; false with ignored empty covers unrelated events and the steps in between.
bool CFileDropReceiver::OnSystemMessage(const SDL_SysWMmsg& message, std::string& path, std::string& ignored)
{
    ignored.clear();
    if (message.subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& event = message.event.xevent;
    if (event.type != ClientMessage && event.type != SelectionNotify)
        return false;
    SDL_SysWMinfo info;
    if (!GetX11Info(info))
        return false;
    CDisplayLock lock(info);
    Display* d = info.info.x11.display;
    const SAtoms& atoms = state->AtomsOf(d);
    // Ends the conversation: tells the source whether the copy was done and clears the state. The
    // message needs source and target, so it must go out before Reset.
    const auto finish = [&](bool done) {
        const long data[5] = {long(state->target), done ? 1 : 0, done ? long(atoms.actionCopy) : 0, 0, 0};
        SendToSource(d, state->source, atoms.finished, data);
        state->Reset();
    };

    if (event.type == SelectionNotify) {
        const XSelectionEvent& selection = event.xselection;
        // A SelectionNotify can also answer some other request, such as a clipboard paste. It is
        // taken only while a list is awaited and when both window and selection match.
        if (!state->awaitingData || selection.requestor != state->target || selection.selection != atoms.selection)
            return false;
        if (selection.property == None) {
            ignored = "the drag source sent no file list";
            finish(false);
            return false;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is given in four-byte units and rounds up past the limit: a limit of 1000
        // would ask for 251 units, or 1004 bytes. A list at the limit thus arrives whole, and
        // FindDroppedFile applies the exact bound.
        const long words = long(kMaxUriListBytes / 4 + 1);
        std::string list;
        std::string reason;
        if (XGetWindowProperty(d, state->target, selection.property, 0, words, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) != Success) {
            // Each branch only sets a reason, so the free, the property removal and the answer to
            // the source below happen on every path.
            reason = "its file list could not be read";
        } else if (type == atoms.incr || after > 0) {
            // INCR means that the owner wants to send the data in pieces, which is not supported
            // here; a nonzero remainder means that the property is longer than was asked for.
            reason = "the file list is too long";
        } else if (format != 8 || !data) {
            reason = "the file list is not text";
        } else {
            list.assign(reinterpret_cast<const char*>(data), count);
        }
        if (data)
            XFree(data);
        XDeleteProperty(d, state->target, selection.property);
        const bool found = reason.empty() && FindDroppedFile(list, path, reason);
        if (!found)
            ignored = reason;
        finish(found);
        return found;
    }

    const XClientMessageEvent& client = event.xclient;
    if (client.format != 32)
        return false;
    const Window from = Window(client.data.l[0]);
    if (client.message_type == atoms.enter) {
        // The version is in the top byte: 0x05000001 gives version 5, and its lowest bit announces
        // a type list.
        const long version = (client.data.l[1] >> 24) & 0xff;
        if (version > kXdndVersion)
            return false;  // a newer protocol than ours: the source finds no target here
        // A new enter replaces whatever drag was in progress, so one that stopped without a leave
        // cannot block the next.
        state->Reset();
        state->source = from;
        state->target = client.window;
        state->version = version;
        state->offersUriList = OffersUriList(d, atoms, client);
    } else if (client.message_type == atoms.position && from == state->source && state->source) {
        // Every position message of the current drag gets an answer, even a refusal, because the
        // source waits for one. The two zeros between the flag and the action are an empty
        // rectangle, so no area is exempt from further position messages.
        const bool accept = state->offersUriList && !state->awaitingData;
        const long data[5] = {long(state->target), accept ? 1 : 0, 0, 0, accept ? long(atoms.actionCopy) : 0};
        SendToSource(d, state->source, atoms.status, data);
    } else if (client.message_type == atoms.leave && from == state->source) {
        state->Reset();
    } else if (client.message_type == atoms.drop && from == state->source && state->source &&
               !state->awaitingData) {
        // A refused drop is still answered with a finished message, so the source does not keep
        // waiting.
        if (!state->offersUriList) {
            ignored = "the drag source offers no file list";
            finish(false);
            return false;
        }
        const Time time = Time(client.data.l[2]);
        // Only asks for the list. The owner writes it into the named property on the target window
        // and the answer arrives later as a SelectionNotify. The drop's own timestamp ties the
        // request to the selection as it was at that moment.
        XConvertSelection(d, atoms.selection, atoms.uriList, atoms.property, state->target, time);
        XFlush(d);
        state->awaitingData = true;
    }
    return false;
}

}  // namespace platform
