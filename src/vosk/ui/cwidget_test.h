#pragma once
// The widget library's built-in self-test (CWidgetTest, registered with the tester) and its
// test widget. CWidgetTest builds widget trees of testers, lays a child out by expressions,
// moves and resizes widgets and routes mouse events through them and through the desktop,
// checking lifetimes, rectangles, depths and where each event landed. It leaves the
// desktop's size, the image-error switch and the live-tester count as they were.

#include "vosk/ui/widget.h"

namespace vosk {
namespace ui {
namespace test {

// A widget that records the types of the last two mouse or focus events it received.
class CWidgetTester : public CWidget
{
public:
    // No name, no sprite.
    CWidgetTester(CWidget* parent, const CRect<int>& rect, bool relative, int value);
    ~CWidgetTester() override;

    void OnMouseEvent(const CMouseEvent& event) override;
    void OnFocusEvent(const CFocusEvent& event) override;

    // Testers alive now.
    static int GetLiveCount();

    int value;
    int lastEvent = 0;
    int previousEvent = 0;
};

int CWidgetTest();

}  // namespace test
}  // namespace ui
}  // namespace vosk
