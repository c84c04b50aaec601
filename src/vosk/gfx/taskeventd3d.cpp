/*
 * Links SDL's event queue and cursor to the event bridge and the kernel. Init hooks the task in as
 * the bridge's mouse hardware and the kernel's idle wait, Update drains the queue through
 * HandleEvent, and Stop takes both hooks out again. Input flows from SDL to the bridge, while
 * cursor and grab requests come back the other way through the mouse hardware methods.
 */
#include "vosk/gfx/taskeventd3d.h"

#include <SDL/SDL_syswm.h>

#include "platform/clipboard.h"
#include "platform/event_wait.h"
#include "platform/sdl_window.h"
#include "vosk/gfx/cursors.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/gfx/taskwindowd3d.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log.h"

namespace vosk {

namespace {

// The character of a key event: its Unicode value when that is 1 to 127, else 0.
char KeyCharacter(const SDL_keysym& key) { return key.unicode >= 1 && key.unicode <= 127 ? char(key.unicode) : 0; }

// The kernel's rest between passes: over as soon as an event is queued.
void WaitForInput(unsigned int ms) { platform::WaitForEvents(ms); }

}  // namespace

// The result is a bit, not the SDL number: the right button is 3 in SDL and gives 4. Buttons
// beyond the wheel give 0, which HandleEvent still passes to the bridge.
int MouseButtonBit(int sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return MOUSE_BUTTON_LEFT;
    case SDL_BUTTON_MIDDLE:
        return MOUSE_BUTTON_MIDDLE;
    case SDL_BUTTON_RIGHT:
        return MOUSE_BUTTON_RIGHT;
    case SDL_BUTTON_WHEELUP:
        return MOUSE_BUTTON_WHEEL_UP;
    case SDL_BUTTON_WHEELDOWN:
        return MOUSE_BUTTON_WHEEL_DOWN;
    default:
        return 0;
    }
}

CTaskEventD3D::CTaskEventD3D()
    : cursorType(0), cursor(nullptr), event(), bridge(CEventBridge::GetSingleton()), hasFocus(true),
      cursorsMade(0), drops(new platform::CFileDropReceiver), lossReported(false)
{
}

// Frees only what the task owns, the last cursor it made and the drop receiver. The bridge and the
// kernel are unhooked in Stop, which has to run first, or they keep pointers to a task that is
// gone.
CTaskEventD3D::~CTaskEventD3D()
{
    if (cursor)
        SDL_FreeCursor(cursor);
    delete drops;
}

bool CTaskEventD3D::Init()
{
    bridge->SetMouseHardware(this);
    // Without this SDL leaves the unicode field of key events at 0, and KeyCharacter would find no
    // character.
    SDL_EnableUNICODE(1);
    CKernel::GetSingleton()->SetIdleWait(&WaitForInput);
    return true;
}

void CTaskEventD3D::Stop()
{
    // Each hook is cleared only while it is still this task's own, so one that another owner has
    // set since stays in place.
    if (bridge->GetMouseHardware() == this)
        bridge->SetMouseHardware(nullptr);
    CKernel* kernel = CKernel::GetExisting();
    if (kernel && kernel->GetIdleWait() == &WaitForInput)
        kernel->SetIdleWait(nullptr);
}

void CTaskEventD3D::Update()
{
    // Focus that came back without an event.
    if (!hasFocus) {
        // Asked only while the focus is believed lost, so this can report a return but not a loss;
        // losses come through SDL_ACTIVEEVENT.
        const bool focus = (SDL_GetAppState() & SDL_APPINPUTFOCUS) != 0;
        if (focus != hasFocus) {
            hasFocus = focus;
            bridge->FocusChanged(hasFocus);
        }
    }
    bool handled = false;
    while (SDL_PollEvent(&event)) {
        HandleEvent(event);
        handled = true;
    }
    // Tasks that come before this one in the pass see what the events set off in the
    // next pass: it follows at once.
    if (handled)
        if (CKernel* kernel = CKernel::GetExisting())
            kernel->WorkNow();
    const platform::EWindowLoss loss = platform::GetWindowLoss();
    // The loss is a lasting state that each later update sees again; the flag keeps it to one log
    // line and one quit request.
    if (loss != platform::EWindowLoss::Intact && !lossReported) {
        lossReported = true;
        *CLog::GetSingleton() << (loss == platform::EWindowLoss::Destroyed
                                      ? "The window was destroyed from outside: quitting\n"
                                      : "The connection to the window system broke: quitting\n");
        CKernel::GetSingleton()->RequestQuit();
    }
}

void CTaskEventD3D::HandleEvent(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_ACTIVEEVENT:
        // The state is a set of bits. Events about the mouse entering or leaving, or the window
        // being minimised, lack this one and change nothing here.
        if (e.active.state & SDL_APPINPUTFOCUS) {
            hasFocus = e.active.gain != 0;
            bridge->FocusChanged(hasFocus);
        }
        break;
    case SDL_KEYDOWN:
        bridge->KeyDown(e.key.keysym.sym, KeyCharacter(e.key.keysym));
        break;
    case SDL_KEYUP:
        bridge->KeyUp(e.key.keysym.sym, KeyCharacter(e.key.keysym));
        break;
    case SDL_MOUSEMOTION: {
        const impl::CGlobalD3D* d3d = impl::CGlobalD3D::GetSingleton();
        const math::CVector2<int> at = d3d->MapToInternal(int(e.motion.x), int(e.motion.y));
        const math::CVector2<int> by = d3d->MapToInternal(int(e.motion.xrel), int(e.motion.yrel));
        bridge->MouseMove(at.x, at.y, by.x, by.y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        bridge->MouseButtonDown(MouseButtonBit(e.button.button));
        break;
    case SDL_MOUSEBUTTONUP:
        bridge->MouseButtonUp(MouseButtonBit(e.button.button));
        break;
    case SDL_QUIT:
        CKernel::GetSingleton()->RequestQuit();
        break;
    case SDL_SYSWMEVENT: {
        std::string path, ignored;
        // The clipboard gets the message first, and one it handles is not offered to the drop
        // receiver. Without a message both calls are skipped, ignored stays empty and nothing is
        // logged.
        if (e.syswm.msg && platform::OnClipboardMessage(*e.syswm.msg))
            break;
        if (e.syswm.msg && drops->OnSystemMessage(*e.syswm.msg, path, ignored))
            bridge->FileDropped(path);
        else if (!ignored.empty())
            CLog::GetSingleton()->Warning() << "[WARNING] File drop ignored: " << ignored << std::endl;
        break;
    }
    case SDL_VIDEORESIZE:
        if (CTaskWindowD3D::CheckWindowSize(e.resize.w, e.resize.h, "Window resize event"))
            bridge->Resize(e.resize.w, e.resize.h);
        break;
    default:
        break;
    }
}

void CTaskEventD3D::ShowCursor() { SDL_ShowCursor(SDL_ENABLE); }

void CTaskEventD3D::HideCursor() { SDL_ShowCursor(SDL_DISABLE); }

void CTaskEventD3D::GrabInput(bool grab) { SDL_WM_GrabInput(grab ? SDL_GRAB_ON : SDL_GRAB_OFF); }

void CTaskEventD3D::SetCursor(int type)
{
    // The type starts as 0, so asking for 0 on a new task returns here, before the check for
    // video. When video is missing the type is not recorded, and the same request can succeed
    // later.
    if (type == cursorType)
        return;
    // SDL's cursors need its video (the window task's start may have failed).
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        CLog::GetSingleton()->Error() << "[ERROR] SetCursor: there is no video to show cursor " << type << " on"
                                      << std::endl;
        return;
    }
    cursorType = type;
    // Type 0 leaves the shown cursor alone; unknown types change nothing more either.
    const impl::SCursorPicture* picture = impl::GetCursorPicture(type);
    if (!picture)
        return;
    unsigned char data[impl::kCursorBytes];
    unsigned char mask[impl::kCursorBytes];
    // Local buffers are enough, since SDL copies both into the cursor it makes.
    impl::PackCursorPicture(picture->rows, data, mask);
    int hotX = 0, hotY = 0;
    impl::ReadCursorHotSpot(picture->hotSpot, hotX, hotY);
    SDL_Cursor* made = SDL_CreateCursor(data, mask, impl::kCursorSide, impl::kCursorSide, hotX, hotY);
    if (!made) {
        CLog::GetSingleton()->Error() << "[ERROR] SetCursor: SDL made no cursor of type " << type << ": "
                                      << SDL_GetError() << std::endl;
        return;
    }
    ++cursorsMade;
    // The new cursor is set before the old one is freed: freeing the active cursor makes SDL fall
    // back to its default, which would show in between.
    SDL_SetCursor(made);
    if (cursor)
        SDL_FreeCursor(cursor);
    cursor = made;
}

}  // namespace vosk
