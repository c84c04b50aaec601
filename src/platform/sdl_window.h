#pragma once
// The window system under SDL 1.2's window: the desktop's size and depth, moving the
// window, and letting files be dropped on it. On X11 (SDL's x11 driver) the desktop is the
// X display's default screen and drops arrive by the XDND protocol, version 5; on any other
// driver (dummy, headless) the desktop is what SDL reported before the first video mode,
// and moving and drops do nothing.
//
// Xlib calls run under SDL's own display lock functions. Main thread only.

#include <cstddef>
#include <string>

struct SDL_SysWMmsg;

namespace platform {

// Records the desktop mode SDL reports (size and bits per pixel). Call once the video
// subsystem is up and before the first video mode is set: afterwards SDL reports the
// window's mode instead.
void NoteDesktopMode();

// The desktop's size: a faked size when one is set, else the X display's, else the size
// NoteDesktopMode saw. False (and 0 x 0) when none is known.
bool GetDesktopSize(int& width, int& height);
// Bits per pixel of the desktop as NoteDesktopMode saw it, 0 before.
int GetDesktopDepth();

// Test hook: GetDesktopSize answers width x height from now on; 0 x 0 ends the fake.
void SetFakeDesktopSize(int width, int height);

// Moves the window's top-level frame to (x, y) of the screen. False when the window
// system is not X11 or there is no window.
bool MoveWindowTo(int x, int y);

// Marks the window as a drop target (XdndAware) or takes the mark away. False when the
// window system is not X11 or there is no window.
bool AcceptFileDrops(bool accept);

// What became of the window, as the window system reported it.
enum class EWindowLoss
{
    Intact,
    Destroyed,     // another client destroyed the window
    Disconnected,  // the connection to the X server broke (server gone, client killed)
};

// Keeps a lost window from ending the process. Left to itself, Xlib ends the process (exit
// status 1, nothing shut down or saved) when drawing into a window that another client
// destroyed fails, or when the connection to the X server breaks. Watched, such a loss is
// noted for GetWindowLoss instead, later errors about the lost window are ignored and Xlib
// calls on a broken connection do nothing, so the program can quit in its own way. Other
// errors still go to the handlers there were. Call after each video mode is set; nothing
// happens when the window system is not X11.
void WatchForWindowLoss();
// The loss noted since the window's display was first watched; EWindowLoss::Intact while the
// window is there.
EWindowLoss GetWindowLoss();
// Test hook: notes a loss as the window system would (Intact forgets it).
void SimulateWindowLoss(EWindowLoss loss);

// Takes dropped data in "text/uri-list" form and finds the first local "file://" URI,
// percent-decoded and whole. Lines end with CR LF or LF; lines starting with '#' are
// comments. False, with the reason, for data holding a NUL byte, data over kMaxUriListBytes,
// a bad escape or an escaped NUL in the chosen URI, or no local file URI at all.
constexpr std::size_t kMaxUriListBytes = 1 << 20;
bool FindDroppedFile(const std::string& uriList, std::string& path, std::string& reason);

// One drop at a time, received from the window system's messages (SDL_SYSWMEVENT). It
// answers the drag source as a copy target for "text/uri-list" data and, when the drop
// completes, hands back the first dropped file. Malformed data ends the drop with no file
// and the reason for the caller to log.
class CFileDropReceiver
{
public:
    CFileDropReceiver();
    ~CFileDropReceiver();
    CFileDropReceiver(const CFileDropReceiver&) = delete;
    CFileDropReceiver& operator=(const CFileDropReceiver&) = delete;

    // True with the dropped file's path when this message completed a drop; false with the
    // reason in `ignored` when it ended a drop without a file (else `ignored` is empty).
    bool OnSystemMessage(const SDL_SysWMmsg& message, std::string& path, std::string& ignored);

private:
    struct SState;
    SState* state;
};

}  // namespace platform
