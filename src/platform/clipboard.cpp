/*
 * Keeps the program's clipboard text in one of two static objects: one trades it with other
 * programs through X11's CLIPBOARD selection, the other holds it in a string. Which one serves is
 * decided anew at each GetClipboard call. On X11 nothing is sent when a text is set; the program
 * only claims the selection and keeps a copy, which later SelectionRequest messages draw on.
 * Reading goes the other way: it asks the owner to store the text in a property on SDL's window,
 * waits for the notice, then fetches the property. Ownership flag, owner window and text copy are
 * shared by both directions, so a read of the program's own text never goes through the server.
 */
#include "platform/clipboard.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/x11_display.h"

namespace platform {

namespace {

std::string TooLong(const std::string& text)
{
    return "a text of " + std::to_string(text.size()) + " bytes is too long to hold";
}

// At most kMaxTextBytes of the text.
std::string Capped(const std::string& text, bool* cut)
{
    // A text of exactly 65536 bytes passes whole with cut false; one of 65537 loses its last byte
    // and sets cut.
    const bool over = text.size() > IClipboard::kMaxTextBytes;
    if (cut)
        *cut = over;
    return over ? text.substr(0, IClipboard::kMaxTextBytes) : text;
}

class CLocalClipboard : public IClipboard
{
public:
    std::string GetText(std::string& error, bool* cut) override
    {
        error.clear();
        return Capped(text, cut);
    }

    bool SetText(const std::string& newText, std::string& error) override
    {
        error.clear();
        if (newText.size() > kMaxTextBytes) {
            error = TooLong(newText);
            return false;
        }
        text = newText;
        return true;
    }

private:
    std::string text;
};

CLocalClipboard localClipboard;

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Swallows the X errors of the calls made while it lives: a requestor's window may be gone
// before it is answered, and the error must not end the program.
class CXErrorTrap
{
public:
    explicit CXErrorTrap(Display* d) : d(d)
    {
        // Errors of requests made before the trap still reach the previous handler, because the
        // sync brings them in before the handler changes.
        XSync(d, False);
        previous = XSetErrorHandler(IgnoreXError);
    }
    ~CXErrorTrap()
    {
        // X errors arrive asynchronously. Without this sync, an error from a trapped request could
        // come in after the old handler is back, and Xlib's default handler ends the program.
        XSync(d, False);
        XSetErrorHandler(previous);
    }
    CXErrorTrap(const CXErrorTrap&) = delete;
    CXErrorTrap& operator=(const CXErrorTrap&) = delete;

private:
    Display* d;
    XErrorHandler previous;
};

struct SAtoms
{
    Atom clipboard = None, utf8 = None, text = None, targets = None, incr = None, property = None;

    SAtoms() = default;
    explicit SAtoms(Display* d)
    {
        clipboard = XInternAtom(d, "CLIPBOARD", False);
        utf8 = XInternAtom(d, "UTF8_STRING", False);
        text = XInternAtom(d, "TEXT", False);
        targets = XInternAtom(d, "TARGETS", False);
        incr = XInternAtom(d, "INCR", False);
        property = XInternAtom(d, "PINDLE_CLIPBOARD", False);
    }
};

// The X11 CLIPBOARD selection, seen from SDL's window.
class CX11Clipboard : public IClipboard
{
public:
    std::string GetText(std::string& error, bool* cut) override;
    bool SetText(const std::string& text, std::string& error) override;
    bool OnMessage(const XEvent& event);

private:
    const SAtoms& AtomsOf(Display* d)
    {
        // Atoms are numbers given out by one server, so they are fetched again whenever the
        // display pointer differs from the one they were read for.
        if (d != atomsDisplay) {
            atoms = SAtoms(d);
            atomsDisplay = d;
            owned = false;  // a new connection: whatever was owned went with the old one
        }
        return atoms;
    }
    // Waits for the answer to a conversion; false when none came before the deadline.
    static bool WaitForAnswer(Display* d, Window window, Atom selection,
                              std::chrono::steady_clock::time_point deadline, XSelectionEvent& answer);
    // Reads and deletes the answer's property; false for an incremental transfer.
    bool ReadProperty(Display* d, Window window, std::string& text, bool* cut);
    void Answer(Display* d, const XSelectionRequestEvent& request);

    Display* atomsDisplay = nullptr;
    SAtoms atoms;
    bool owned = false;
    Window ownerWindow = None;
    std::string ownedText;
};

CX11Clipboard x11Clipboard;

// Takes matching events straight from Xlib's queue, so SDL's event queue is not pumped. On false,
// `answer` is left unset.
bool CX11Clipboard::WaitForAnswer(Display* d, Window window, Atom selection,
                                  std::chrono::steady_clock::time_point deadline, XSelectionEvent& answer)
{
    // Other selection answers to the window (a file drop's) go back into the queue.
    std::vector<XEvent> others;
    bool found = false;
    for (;;) {
        XEvent event;
        // The check removes the event it returns. Answers for another selection are therefore held
        // aside until the loop ends; put back at once, they would be found again endlessly.
        while (!found && XCheckTypedWindowEvent(d, window, SelectionNotify, &event)) {
            if (event.xselection.selection == selection) {
                answer = event.xselection;
                found = true;
            } else {
                others.push_back(event);
            }
        }
        if (found)
            break;
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        // Rounded up to whole milliseconds, so the last 1 to 999 microseconds sleep 1 ms instead
        // of spinning with a zero timeout. A long wait is cut into 10 ms slices: 25400
        // microseconds give 26, then 10.
        pollfd connection = {ConnectionNumber(d), POLLIN, 0};
        ::poll(&connection, 1, int(std::min<long long>((left + 999) / 1000, 10)));
    }
    // XPutBackEvent pushes onto the head of the queue, so going backwards restores the order: for
    // A, B it puts back B, then A.
    for (auto it = others.rbegin(); it != others.rend(); ++it)
        XPutBackEvent(d, &*it);
    return found;
}

bool CX11Clipboard::ReadProperty(Display* d, Window window, std::string& text, bool* cut)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Xlib counts the length to read in 32-bit units: 65536 bytes are 16384 units. What lies
    // beyond is reported in `after`, which sets cut.
    const long words = long(kMaxTextBytes / 4);
    const int status = XGetWindowProperty(d, window, atoms.property, 0, words, False, AnyPropertyType, &type,
                                          &format, &count, &after, &data);
    bool whole = true;
    if (status == Success && type == atoms.incr) {
        whole = false;
    } else if (status == Success && format == 8 && data) {
        text.assign(reinterpret_cast<const char*>(data), count);
        if (cut)
            *cut = after > 0;
    }
    if (data)
        XFree(data);
    // Deleted by hand because XGetWindowProperty's own delete flag acts only when nothing is left
    // unread, which would leave a cut text's property on the window.
    XDeleteProperty(d, window, atoms.property);
    return whole;
}

std::string CX11Clipboard::GetText(std::string& error, bool* cut)
{
    error.clear();
    if (cut)
        *cut = false;
    SDL_SysWMinfo info;
    if (!GetX11Info(info) || !info.info.x11.window)
        return std::string();
    CDisplayLock lock(info);
    Display* d = info.info.x11.display;
    const Window window = info.info.x11.window;
    const SAtoms& a = AtomsOf(d);
    const Window owner = XGetSelectionOwner(d, a.clipboard);
    if (owner == None)
        return std::string();
    // Asking the server here would send the request to this very window, and the wait below does
    // not answer requests, so it would run to its timeout.
    if (owned && owner == ownerWindow)
        return Capped(ownedText, cut);

    // One deadline covers both attempts: if the UTF8_STRING refusal takes 200 ms, 300 ms remain
    // for STRING.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    for (Atom target : {a.utf8, Atom(XA_STRING)}) {
        // Clears what an earlier transfer may have left, so that old data is not taken for this
        // answer.
        XDeleteProperty(d, window, a.property);
        XConvertSelection(d, a.clipboard, target, a.property, window, CurrentTime);
        XFlush(d);
        XSelectionEvent answer;
        if (!WaitForAnswer(d, window, a.clipboard, deadline, answer)) {
            error = "the clipboard's owner did not answer within " + std::to_string(kTimeoutMs) + " ms";
            return std::string();
        }
        if (answer.property == None)
            continue;  // the owner has no text of this kind
        std::string text;
        if (!ReadProperty(d, window, text, cut)) {
            error = "the clipboard's text comes in parts (INCR), which is not read";
            return std::string();
        }
        return text;
    }
    return std::string();
}

bool CX11Clipboard::SetText(const std::string& text, std::string& error)
{
    error.clear();
    // Checked before anything is claimed, so a refused text leaves the earlier one owned and
    // served.
    if (text.size() > kMaxTextBytes) {
        error = TooLong(text);
        return false;
    }
    SDL_SysWMinfo info;
    if (!GetX11Info(info) || !info.info.x11.window) {
        error = "the window system's window is gone";
        return false;
    }
    CDisplayLock lock(info);
    Display* d = info.info.x11.display;
    const SAtoms& a = AtomsOf(d);
    const Window window = info.info.x11.window;
    XSetSelectionOwner(d, a.clipboard, window, CurrentTime);
    // XSetSelectionOwner reports no result; asking the server who owns the selection now is how a
    // failed claim is noticed.
    if (XGetSelectionOwner(d, a.clipboard) != window) {
        error = "the clipboard could not be taken";
        return false;
    }
    XFlush(d);
    owned = true;
    ownerWindow = window;
    ownedText = text;
    return true;
}

void CX11Clipboard::Answer(Display* d, const XSelectionRequestEvent& request)
{
    XEvent reply;
    std::memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = d;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // None tells the requestor it was refused. It stays so unless a branch below has stored data,
    // hence an unknown target or a lost selection still gets an answer.
    reply.xselection.property = None;
    // Lives to the end of the function, so it covers the XSendEvent too.
    CXErrorTrap trap(d);
    // Old clients name no property: the target's name serves.
    const Atom property = request.property != None ? request.property : request.target;
    if (owned && request.selection == atoms.clipboard) {
        if (request.target == atoms.targets) {
            // Format 32 data is passed to Xlib as an array of longs, which Atom matches even where
            // a long has 64 bits.
            const Atom offered[] = {atoms.targets, atoms.utf8, XA_STRING, atoms.text};
            XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), int(sizeof offered / sizeof offered[0]));
            reply.xselection.property = property;
        } else if (request.target == atoms.utf8 || request.target == XA_STRING || request.target == atoms.text) {
            // A request for TEXT leaves the encoding to the owner, so its reply is typed
            // UTF8_STRING; a STRING request gets the same bytes typed STRING.
            const Atom type = request.target == XA_STRING ? Atom(XA_STRING) : atoms.utf8;
            XChangeProperty(d, request.requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(ownedText.data()), int(ownedText.size()));
            reply.xselection.property = property;
        }
    }
    XSendEvent(d, request.requestor, False, NoEventMask, &reply);
}

bool CX11Clipboard::OnMessage(const XEvent& event)
{
    if (event.type != SelectionRequest && event.type != SelectionClear)
        return false;
    SDL_SysWMinfo info;
    if (!GetX11Info(info))
        return false;
    CDisplayLock lock(info);
    Display* d = info.info.x11.display;
    // Answer reads `atoms` directly, so they must be brought up to date for this display first.
    const SAtoms& a = AtomsOf(d);
    if (event.type == SelectionClear) {
        if (event.xselectionclear.selection != a.clipboard)
            return false;
        owned = false;
        ownedText.clear();
        return true;
    }
    Answer(d, event.xselectionrequest);
    return true;
}

}  // namespace

IClipboard* GetClipboard()
{
    SDL_SysWMinfo info;
    if (GetX11Info(info))
        return &x11Clipboard;
    return &localClipboard;
}

IClipboard* GetLocalClipboard() { return &localClipboard; }

bool OnClipboardMessage(const SDL_SysWMmsg& message)
{
    // The event union holds an X event only for this subsystem, so the check comes before the
    // read.
    if (message.subsystem != SDL_SYSWM_X11)
        return false;
    return x11Clipboard.OnMessage(message.event.xevent);
}

}  // namespace platform
