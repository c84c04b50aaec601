/*
 * Shows the log listener's lines in a widget by lending the listener a font and making it the text
 * drawer of the widget's sprite. The constructor with a parent sets up font, drawer and layout,
 * and the destructor ends the loan. The default constructor leaves the font null, which tells the
 * destructor that there is nothing to undo.
 */
#include "vosk/ui/consolewidget.h"

#include "vosk/gfx/font.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/tasks/log_listener_console.h"
#include "vosk/ui/lotsatextsprite.h"
#include "vosk/ui/widgetfactory.h"

namespace vosk {
namespace ui {

namespace {

const bool consoleWidgetRegistered = (CWidgetFactory::GetSingleton()->RegisterMaker<CConsoleWidget>("CConsoleWidget"), true);

}  // namespace

CConsoleWidget::CConsoleWidget(CWidget* parent, const std::string& name)
    : CWidget(parent, CRect<int>(0, 0, kWidth, kHeight), false, name, ""), font(new CFont)
{
    IgnoreInput();
    CSystemFontLoader loader(font, "");
    CLogListenerForConsole* listener = CLogListenerForConsole::GetSingleton();
    if (listener)
        listener->SetFont(font);
    CLotsATextSprite* view = new CLotsATextSprite(kWidth, kHeight);
    view->SetTextDrawer(listener);
    view->SetParent(CScreenLayer::GetSingleton());
    SetSprite(CSmartPtr<CSprite>(view));
    SetLayout("parent.x", "parent.y", "parent.w", "parent.h - 20");
}

CConsoleWidget::CConsoleWidget() : font(nullptr)
{
    IgnoreInput();
}

CConsoleWidget::~CConsoleWidget()
{
    if (!font)
        return;
    CLogListenerForConsole* listener = CLogListenerForConsole::GetSingleton();
    // The loan ends before the font is deleted, or the listener would keep a dangling pointer; a
    // font lent by someone else stays in place.
    if (listener && listener->GetFont() == font)
        listener->SetFont(nullptr);
    delete font;
    font = nullptr;
}

void CConsoleWidget::IgnoreInput()
{
    for (int type = IEvent::event_mouse_move; type <= IEvent::event_focus_lost; ++type)
        SetEventIgnored(type, true);
}

CLotsATextSprite* CConsoleWidget::GetTextSprite() const
{
    return dynamic_cast<CLotsATextSprite*>(GetSprite().Get());
}

}  // namespace ui
}  // namespace vosk
