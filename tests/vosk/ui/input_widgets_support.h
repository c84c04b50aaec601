#pragma once
// Fixture of the button, checkbox and slider tests: a 1024 x 768 desktop whose widgets get
// plain sprites from a graphics that writes every animation and slider value it is asked
// to show into one journal of calls, together with the UI sound hook and the slots of
// CSlots. Pointer events go through the desktop, with its mouse capture and routing, on a
// fake clock.

#include <functional>
#include <string>
#include <vector>

#include "support/fake_clock.h"
#include "ui_test_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/widgetgraphics.h"
#include "vosk/utils/signalslot/signal.h"

namespace uitest {

inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

inline void Note(const std::string& text)
{
    Calls().push_back(text);
}

// Any non-empty file name gives a plain sprite; animations and slider values are noted.
class CLookRecorder : public vosk::ui::CWidgetGraphics
{
public:
    CLookRecorder() : CWidgetGraphics(0, true) {}
    SpritePtr LoadSprite(const std::string& file) override
    {
        return file.empty() ? SpritePtr() : SpritePtr(new vosk::CSprite);
    }
    void PlaySpriteAnimation(const SpritePtr& sprite, const std::string& name) override
    {
        Note(sprite.IsNull() ? "no sprite: " + name : name);
    }
    void SetSliderSpriteValue(const SpritePtr&, float value) override { Note("knob " + Number(value)); }

    static std::string Number(float v)
    {
        std::string text = std::to_string(v);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    }
};

// Slots that note their calls; `then` runs after the note (a slot that closes a pop-up).
class CSlots : public vosk::CSignalReceiver
{
public:
    void Clicked() { Run("clicked"); }
    void ClickedWith(int v) { Run("clicked " + std::to_string(v)); }
    void Dragged(int dx, int dy) { Run("dragged " + std::to_string(dx) + " " + std::to_string(dy)); }
    void DraggedWith(int dx, int dy, int v)
    {
        Run("dragged " + std::to_string(dx) + " " + std::to_string(dy) + " " + std::to_string(v));
    }
    void DragEnded() { Run("dragEnded"); }
    void DoubleClicked() { Run("doubleClicked"); }
    void DoubleClickedWith(int v) { Run("doubleClicked " + std::to_string(v)); }
    void Over(int v) { Run("mouseOver " + std::to_string(v)); }
    void Out(int v) { Run("mouseOut " + std::to_string(v)); }
    void Down(int v) { Run("buttonDown " + std::to_string(v)); }
    void Up(int v) { Run("buttonUp " + std::to_string(v)); }
    void Checked(bool state) { Run(std::string("checkedChanged ") + (state ? "true" : "false")); }
    void Value(float v) { Run("valueChanged " + CLookRecorder::Number(v)); }

    std::function<void()> then;

private:
    void Run(const std::string& text)
    {
        Note(text);
        if (then) {
            // The action may delete these slots' widget, and with it this call's signal.
            const std::function<void()> action = then;
            action();
        }
    }
};

class InputWidgetTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Calls().clear();
        desktop = vosk::ui::CDesktopWidget::GetSingleton();
        desktop->ResizeWH(1024, 768);
        desktop->SetGraphics(&looks);
        vosk::ui::SetUiSoundHook([](int n) { Note("sound " + std::to_string(n)); });
    }
    void TearDown() override
    {
        vosk::ui::SetUiSoundHook(nullptr);
        UiTest::TearDown();
        Calls().clear();
    }

public:  // for the steps of case tables
    void Send(int type, int x, int y, int buttons)
    {
        desktop->HandleEvent(vosk::ui::CMouseEvent(type, x, y, buttons, nullptr));
    }
    void Move(int x, int y, int held = 0) { Send(vosk::ui::IEvent::event_mouse_move, x, y, held); }
    void Down(int x, int y, int buttons = 1) { Send(vosk::ui::IEvent::event_mouse_button_down, x, y, buttons); }
    void Up(int x, int y, int buttons = 1) { Send(vosk::ui::IEvent::event_mouse_button_up, x, y, buttons); }
    void Click(int x, int y)
    {
        Move(x, y);
        Down(x, y);
        Up(x, y);
    }

    testsupport::CFakeClock clock{5000};
    CLookRecorder looks;
    CSlots slots;
    vosk::ui::CDesktopWidget* desktop = nullptr;
};

typedef std::vector<std::string> Texts;

}  // namespace uitest
