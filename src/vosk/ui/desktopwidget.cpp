#include "vosk/ui/desktopwidget.h"

#include <algorithm>
#include <cstdint>

#include "vosk/ui/widgetfactory.h"
#include "vosk/ui/widgetmath.h"

namespace vosk {
namespace ui {

namespace {

const bool desktopWidgetRegistered =
    (CWidgetFactory::GetSingleton()->RegisterMaker("CDesktopWidget", new impl::CDesktopFactoryMaker), true);

}  // namespace

// Key repeat

CDesktopWidget::CKeyRepeat::CKeyRepeat()
    : lastRepeat(0), repeatInterval(25), repeatDelay(650), heldKeys(0), keepChildrenInside(true)
{
}

void CDesktopWidget::CKeyRepeat::KeyDown(int key, int character)
{
    if (key < 0 || key >= kKeyCount)
        return;
    if (!keys[key]) {
        keys[key].reset(new CKeyEntry);
        ++heldKeys;
    }
    keys[key]->downTime = static_cast<int>(repeatTimer.GetTime());
    keys[key]->character = character & 0xFF;
}

void CDesktopWidget::CKeyRepeat::KeyUp(int key)
{
    if (key < 0 || key >= kKeyCount || !keys[key])
        return;
    keys[key].reset();
    --heldKeys;
}

int CDesktopWidget::CKeyRepeat::RunRepeatPass()
{
    if (heldKeys <= 0)
        return 0;
    const std::int64_t now = repeatTimer.GetTime();
    if (now - lastRepeat <= repeatInterval)
        return 0;
    lastRepeat = static_cast<int>(now);
    int sent = 0;
    // A receiver may delete the desktop, and this with it, while it handles a repeat.
    std::unique_ptr<CWidgetWatch> ownerWatch(owner ? new CWidgetWatch(owner) : nullptr);
    for (int key = 0; key < kKeyCount; ++key) {
        // A receiver may release keys while it handles a repeat: read the entry each time.
        if (keys[key] && now - keys[key]->downTime > repeatDelay) {
            SendToKeyboardReceiver(CKeyboardEvent(IEvent::event_key_down, key, keys[key]->character));
            ++sent;
            if (ownerWatch && !ownerWatch->IsAlive())
                break;
        }
    }
    return sent;
}

const CDesktopWidget::CKeyRepeat::CKeyEntry* CDesktopWidget::CKeyRepeat::GetEntry(int key) const
{
    return key >= 0 && key < kKeyCount ? keys[key].get() : nullptr;
}

// Desktop

CDesktopWidget* CDesktopWidget::GetSingleton()
{
    return CStaticSingleton<CDesktopWidget>::GetSingleton();
}

CDesktopWidget::CDesktopWidget() : keyRepeat(new CKeyRepeat)
{
    keyRepeat->owner = this;
    if (!IsScreenSpace()) {
        const CRect<int> world = GetWorldRect();
        CWidget::Resize(Point(world.w, world.h));
        MoveToXY(world.x, world.y);
    }
}

CDesktopWidget::~CDesktopWidget()
{
    keyRepeat.reset();
    // The singleton base clears its pointer next; the widget base then deletes the tree.
}

void CDesktopWidget::HandleEvent(const IEvent& event)
{
    // Any handler called from here may delete the desktop (a console line that stops the
    // UI task): its life is checked after every call out.
    CWidgetWatch self(this);

    // Captured objects and the keyboard receiver first.
    const CMouseEvent* mouse = dynamic_cast<const CMouseEvent*>(&event);
    const CKeyboardEvent* key = dynamic_cast<const CKeyboardEvent*>(&event);
    switch (event.type) {
    case IEvent::event_mouse_move:
    case IEvent::event_mouse_button_down:
    case IEvent::event_mouse_button_up:
        if (mouse)
            SendToMouseCapture(*mouse);
        break;
    case IEvent::event_key_down:
        if (key) {
            keyRepeat->KeyDown(key->key, key->character);
            SendToKeyboardReceiver(*key);
        }
        break;
    case IEvent::event_key_up:
        if (key) {
            keyRepeat->KeyUp(key->key);
            SendToKeyboardReceiver(*key);
        }
        break;
    default:
        break;
    }

    if (!self.IsAlive())
        return;

    // The routing down the tree.
    CWidget::HandleEvent(event);
    if (!self.IsAlive())
        return;

    // A press of the first button moves the focus to the widget under it, or takes it away.
    if (event.type == IEvent::event_mouse_button_down && mouse && (mouse->buttons & 1) != 0) {
        const CFocusEvent request(IEvent::event_focus_gained, mouse->x, mouse->y);
        HandleEvent(request);
        if (!self.IsAlive())
            return;
        CWidget* focused = GetFocusedWidget();
        if (!request.IsHandled() && focused) {
            if (!focused->IsEventIgnored(IEvent::event_focus_lost))
                focused->OnFocusEvent(CFocusEvent(IEvent::event_focus_lost));
            SetFocusedWidget(nullptr);
        }
    }
}

void CDesktopWidget::Resize(const Point& size)
{
    if (IsScreenSpace())
        CWidget::Resize(size);
}

void CDesktopWidget::ResizeWH(int w, int h)
{
    Resize(Point(w, h));
}

CRect<int> CDesktopWidget::ClampChildRect(const CRect<int>& r) const
{
    if (!keyRepeat || !keyRepeat->keepChildrenInside)
        return r;
    const CRect<int> d = GetRect();
    CRect<int> out = r;
    out.x = std::max(out.x, d.x);
    out.y = std::max(out.y, d.y);
    if (std::int64_t(out.x) + out.w > std::int64_t(d.x) + d.w)
        out.x = impl::ClampToInt(std::int64_t(d.x) + d.w - out.w);
    if (std::int64_t(out.y) + out.h > std::int64_t(d.y) + d.h)
        out.y = impl::ClampToInt(std::int64_t(d.y) + d.h - out.h);
    return out;
}

void CDesktopWidget::SetKeepChildrenInside(bool keep)
{
    if (keyRepeat)
        keyRepeat->keepChildrenInside = keep;
}

bool CDesktopWidget::GetKeepChildrenInside() const
{
    return keyRepeat && keyRepeat->keepChildrenInside;
}

}  // namespace ui
}  // namespace vosk
