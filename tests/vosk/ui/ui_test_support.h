#pragma once
// Widgets for the widget library's tests: one with a settable resize mode and a clamp that
// keeps children inside it, and one that writes every event it receives into a journal.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "vosk/gfx/sprite_fakes.h"  // prints rectangles in failure messages
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/widget.h"

namespace uitest {

using vosk::CRect;
using vosk::ui::CWidget;

inline CRect<int> Rect(int x, int y, int w, int h)
{
    return CRect<int>(x, y, w, h);
}

class CTestWidget : public CWidget
{
public:
    CTestWidget(CWidget* parent, const CRect<int>& rect, bool relative = false, const std::string& name = "")
        : CWidget(parent, rect, relative, name, "")
    {
    }
    using CWidget::SetResizeMode;

    CRect<int> ClampChildRect(const CRect<int>& r) const override
    {
        if (!clampChildren)
            return r;
        const CRect<int> me = GetRect();
        CRect<int> out = r;
        if (out.x < me.x)
            out.x = me.x;
        if (out.y < me.y)
            out.y = me.y;
        if (out.w > me.w)
            out.w = me.w;
        if (out.h > me.h)
            out.h = me.h;
        return out;
    }

    void Relayout(const CRect<int>& oldParentRect) override
    {
        ++relayouts;
        CWidget::Relayout(oldParentRect);
    }

    bool clampChildren = false;
    int relayouts = 0;
};

struct CDelivery
{
    std::string widget;
    int type;
    bool operator==(const CDelivery& o) const { return widget == o.widget && type == o.type; }
};

inline std::ostream& operator<<(std::ostream& out, const CDelivery& d)
{
    return out << d.widget << ":" << d.type;
}

inline std::vector<CDelivery>& Journal()
{
    static std::vector<CDelivery> journal;
    return journal;
}

// Writes (name, type) of every mouse, keyboard and focus event it gets.
class CRecorder : public CWidget
{
public:
    CRecorder(CWidget* parent, const CRect<int>& rect, const std::string& name, bool takesFocus = false)
        : CWidget(parent, rect, false, name, "")
    {
        if (takesFocus) {
            SetEventIgnored(vosk::ui::IEvent::event_focus_gained, false);
            SetEventIgnored(vosk::ui::IEvent::event_focus_lost, false);
        }
    }
    void OnMouseEvent(const vosk::ui::CMouseEvent& e) override { Journal().push_back({GetName(), e.type}); }
    void OnKeyboardEvent(const vosk::ui::CKeyboardEvent& e) override
    {
        Journal().push_back({GetName(), e.type});
        keys.push_back(e.key);
    }
    void OnFocusEvent(const vosk::ui::CFocusEvent& e) override { Journal().push_back({GetName(), e.type}); }

    std::vector<int> keys;
};

inline vosk::ui::CMouseEvent Mouse(int type, int x, int y, int buttons = 0)
{
    return vosk::ui::CMouseEvent(type, x, y, buttons, nullptr);
}

// Every test starts with no hovered or focused widget and an empty journal, and ends
// without a desktop (each test that needs one gets a fresh one).
class UiTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        vosk::ui::CDesktopWidget::Delete();
        vosk::ui::SetScreenSpace(true);
        Reset();
    }
    static void Reset()
    {
        vosk::ui::SetHoveredWidget(nullptr);
        vosk::ui::SetFocusedWidget(nullptr);
        Journal().clear();
    }
};

}  // namespace uitest
