// Listener interfaces: each takes itself off the bridge when destroyed. The bridge is only
// looked up, never created here.
#include "vosk/gfx/eventlisteners.h"

#include "vosk/gfx/eventbridge.h"

namespace vosk {

IWindowListener::~IWindowListener()
{
    if (CEventBridge* bridge = CEventBridge::GetExisting())
        bridge->RemoveWindowListener(this);
}

void IWindowListener::OnFileDropped(const std::string&) {}

IKeyboardListener::~IKeyboardListener()
{
    if (CEventBridge* bridge = CEventBridge::GetExisting())
        bridge->RemoveKeyboardListener(this);
}

IMouseListener::~IMouseListener()
{
    if (CEventBridge* bridge = CEventBridge::GetExisting())
        bridge->RemoveMouseListener(this);
}

void IMouseListener::OnMouseRelativeMove(int, int) {}

IMouseHardware::~IMouseHardware()
{
    CEventBridge* bridge = CEventBridge::GetExisting();
    if (bridge && bridge->GetMouseHardware() == this)
        bridge->SetMouseHardware(nullptr);
}

}  // namespace vosk
