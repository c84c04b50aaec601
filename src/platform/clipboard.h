#pragma once
// The clipboard's text. When SDL draws on X11 the clipboard is the display's CLIPBOARD
// selection: reading asks its owner for UTF8_STRING (then STRING) text and waits at most
// kTimeoutMs for the answer, without pumping SDL's event queue; writing makes SDL's window
// the owner, and the event task hands the window system's messages to
// OnClipboardMessage, which answers the requests of other programs. On any other video
// driver (dummy, headless) the clipboard is an in-process text.
//
// At most kMaxTextBytes are read or held. An owner that does not answer in time and an
// incremental (INCR) transfer give an empty text and the reason in `error` (the caller logs
// it); no owner, or an owner without text, gives an empty text and no reason. Xlib calls run
// under SDL's display lock. Main thread only.

#include <cstddef>
#include <string>

struct SDL_SysWMmsg;

namespace platform {

class IClipboard
{
public:
    static constexpr std::size_t kMaxTextBytes = 64 * 1024;
    static constexpr int kTimeoutMs = 500;

    virtual ~IClipboard() = default;
    // The clipboard's text, at most kMaxTextBytes of it; cut (when given) tells whether
    // there was more. Empty when the clipboard holds no text; `error` names why a text there
    // could not be read (empty otherwise).
    virtual std::string GetText(std::string& error, bool* cut = nullptr) = 0;
    // Puts the text on the clipboard. False, with the reason in `error`, for a text over
    // kMaxTextBytes or when the clipboard cannot be taken.
    virtual bool SetText(const std::string& text, std::string& error) = 0;
};

// The clipboard of the window system SDL draws on now.
IClipboard* GetClipboard();
// The in-process clipboard, which GetClipboard answers when SDL is not on X11.
IClipboard* GetLocalClipboard();

// Answers a selection request for the text this program put on the X11 clipboard, and
// lets the text go when another program takes the clipboard. True when the message was
// one of these.
bool OnClipboardMessage(const SDL_SysWMmsg& message);

}  // namespace platform
