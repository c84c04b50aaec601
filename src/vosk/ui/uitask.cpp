/*
 * Passes input from the event bridge to the desktop widget as ui events. The task owns one mouse
 * object, updates it before each pointer event is handled and hands it along, so widgets can ask
 * for the held buttons and the last movement. Init connects the task; Stop and the destructor
 * disconnect it.
 */
#include "vosk/ui/uitask.h"

#include "vosk/gfx/eventbridge.h"
#include "vosk/input/keyboard.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/pastetext.h"

namespace vosk {

namespace {

CTaskMakerRegistration<CUiTask> registerUiTask("ui");

}  // namespace

void CVoskToUiMouse::HideCursor()
{
    CEventBridge::GetSingleton()->HideCursor();
}

void CVoskToUiMouse::ShowCursor()
{
    CEventBridge::GetSingleton()->ShowCursor();
}

void CVoskToUiMouse::SetCursor(int type)
{
    CEventBridge::GetSingleton()->SetCursor(type);
}

CUiTask::CUiTask() : mouse(new CVoskToUiMouse), keyboard(new CVoskToUiKeyboard) {}

CUiTask::~CUiTask()
{
    // Leaves the bridge and the keyboard device before anything is freed, so neither keeps a
    // pointer to a dead listener.
    Unregister();
    delete mouse;
    mouse = nullptr;
    delete keyboard;
    keyboard = nullptr;
}

bool CUiTask::Init()
{
    CEventBridge* bridge = CEventBridge::GetSingleton();
    bridge->AddKeyboardListener(this);
    bridge->AddMouseListener(this);
    bridge->AddWindowListener(this);
    CKeyboard* keys = CKeyboard::GetSingleton();
    keys->RemoveAllKeysListener(this);  // never listed twice
    keys->AddAllKeysListener(this, kKeyListenerPriority);
    ui::CDesktopWidget::GetSingleton()->ResizeWH(kScreenWidth, kScreenHeight);
    return true;
}

void CUiTask::Update()
{
    // Uses GetExisting so that an update never creates a desktop.
    if (ui::CDesktopWidget* desktop = ui::CDesktopWidget::GetExisting())
        desktop->GetKeyRepeat()->RunRepeatPass();
}

bool CUiTask::ExecuteCommand(const std::string& line)
{
    // The line must match exactly. A match counts as handled even if the clipboard gave no text.
    if (line != "PasteText()")
        return false;
    // Entering through the keyboard-listener base gives pasted characters the same path as real
    // keys, down to OnBridgeKeyDown and the desktop.
    ui::PasteClipboardText(static_cast<impl::CUiKeyboardListener&>(*this));
    return true;
}

void CUiTask::Stop()
{
    // Must come before the desktop is deleted: an input event arriving later would call
    // GetSingleton and make a new one.
    Unregister();
    ui::CDesktopWidget::Delete();
    CTask::Stop();
}

// Neither singleton is made again for this.
void CUiTask::Unregister()
{
    if (CKeyboard* keys = CKeyboard::GetExisting())
        keys->RemoveAllKeysListener(this);
    if (CEventBridge* bridge = CEventBridge::GetExisting()) {
        bridge->RemoveKeyboardListener(this);
        bridge->RemoveMouseListener(this);
        bridge->RemoveWindowListener(this);
    }
}

void CUiTask::OnBridgeKeyDown(int key)
{
    keyboard->KeyDown(key);
    ui::CDesktopWidget::GetSingleton()->HandleEvent(
        ui::CKeyboardEvent(ui::IEvent::event_key_down, key, GetUnicode()));
}

void CUiTask::OnBridgeKeyUp(int key)
{
    keyboard->KeyUp(key);
    ui::CDesktopWidget::GetSingleton()->HandleEvent(
        ui::CKeyboardEvent(ui::IEvent::event_key_up, key, GetUnicode()));
}

void CUiTask::OnMouseMove(int x, int y)
{
    // The old position is saved before it is overwritten. Moving from (10, 10) to (15, 12) makes
    // GetMovement answer (-5, -2).
    mouse->previousX = mouse->x;
    mouse->previousY = mouse->y;
    mouse->x = x;
    mouse->y = y;
    ui::CDesktopWidget::GetSingleton()->HandleEvent(
        ui::CMouseEvent(ui::IEvent::event_mouse_move, x, y, mouse->buttons, mouse));
}

void CUiTask::OnMouseButtonDown(int button)
{
    const ui::CMouseEvent event(ui::IEvent::event_mouse_button_down, mouse->x, mouse->y, button, mouse);
    // The event carries only the pressed button, the mouse object all held ones: with 1 held,
    // pressing 4 sends 4 while the mask becomes 5.
    mouse->buttons |= button;
    ui::CDesktopWidget::GetSingleton()->HandleEvent(event);
}

void CUiTask::OnMouseButtonUp(int button)
{
    const ui::CMouseEvent event(ui::IEvent::event_mouse_button_up, mouse->x, mouse->y, button, mouse);
    // Only the released bit is cleared: from 5, releasing 1 leaves 4.
    mouse->buttons &= ~button;
    ui::CDesktopWidget::GetSingleton()->HandleEvent(event);
}

void CUiTask::OnResize(int, int) {}

void CUiTask::OnFocus(bool) {}

void CUiTask::OnKey(int) {}

bool CUiTask::IsBlocking() const
{
    // True while some widget receives the keyboard, as a null receiver means that none does.
    return !ui::IsKeyboardReceiver(nullptr);
}

}  // namespace vosk
