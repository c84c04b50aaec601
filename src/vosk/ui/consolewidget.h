#pragma once
// vosk::ui::CConsoleWidget: the developer console's log view as a widget. It fills its
// parent but for the 20 pixels at the bottom (where the console window puts its input
// line) and shows a vosk::CLotsATextSprite that draws the console log listener's lines in
// the built-in font, which the widget owns and lends to the listener while it lives.
// It takes no mouse, keyboard or focus events: they go to the widgets behind it.
// Registered in the widget factory as "CConsoleWidget"; one made there has no font and no
// log view. Main thread only.

#include <string>

#include "vosk/ui/widget.h"

namespace vosk {

class CFont;
class CLotsATextSprite;

namespace ui {

class CConsoleWidget : public CWidget
{
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 180;

    CConsoleWidget(CWidget* parent, const std::string& name);
    // For the widget factory.
    CConsoleWidget();
    // Deletes the font; the listener is left without a font unless another has lent it one since.
    ~CConsoleWidget() override;

    CFont* GetFont() const { return font; }
    // The log view's sprite; null for a widget from the factory.
    CLotsATextSprite* GetTextSprite() const;

private:
    void IgnoreInput();

    CFont* font;
};

}  // namespace ui
}  // namespace vosk
