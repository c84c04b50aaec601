#pragma once
// Helpers shared by the pop-up boxes. Every box derives from pindle::IPopUpWindow first and
// vosk::ui::CWidget second and is built the same way:
//   1. its widget is a child of the desktop at its shown rectangle, with its name and
//      background sprite file;
//   2. the widget takes a graphics record of the box's own (MakePopUpGraphics: depth offset
//      -40, screen space), so that the box's sprites lie over the game and ignore the camera;
//   3. SetWidgetPosition with the current position puts it at its hidden position at once;
//   4. its children (relative rectangles) and their signal connections follow.
// SetWidgetPosition of every box moves the widget to the position truncated toward zero
// (MovePopUpWidget). The box keeps its graphics record and deletes its children in its own
// destructor (DeletePopUpChildren), while the record still lives.
//
// Static texts and pictures of boxes are push buttons named "login_decoration" whose text
// sprite shows the text (AddDecoration); clicking them does nothing unless the box connects
// them. Main thread only.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/ui/ipopupwindow.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/checkboxwidget.h"
#include "vosk/ui/textinputwidget.h"
#include "vosk/ui/widgetgraphics.h"

namespace pindle {

// The place of the message-sized boxes (a message or question, the connecting box, the new
// star): over the title screen they stand below the game's name (its letters end at y 340) on
// the menu's button column, covering LEVEL EDITOR and OPTIONS whole and no button in part, with
// CONTINUE and NEW GAME dimmed above them. The same place everywhere else. The slide in stops
// less than a pixel short of the place: the box stands at y 473, where LEVEL EDITOR begins.
constexpr int kMessageBoxX = 261;
constexpr int kMessageBoxY = 474;
constexpr int kMessageBoxW = 524;
constexpr int kMessageBoxH = 171;
// Where the box waits above the screen while hidden.
constexpr int kMessageBoxHiddenY = -300;
// The place of the account boxes (the login box and the offline question that LOGIN's
// failure or PLAY OFFLINE opens): over the title screen they stand below the game's name on
// the menu's button column, as wide as the buttons' card, covering CONTINUE, NEW GAME, LEVEL
// EDITOR and OPTIONS whole (QUIT below them), the menu behind dimmed. The slide in stops less
// than a pixel short: the box stands at y 349, where CONTINUE begins. Their contents stand
// kAccountBoxInset to the right of where they stood in the boxes' narrower card (the title
// tab stays in the corner).
constexpr int kAccountBoxX = 261;
constexpr int kAccountBoxY = 350;
constexpr int kAccountBoxW = 524;
constexpr int kAccountBoxH = 261;
constexpr int kAccountBoxHiddenY = -300;
constexpr int kAccountBoxInset = 26;
std::unique_ptr<vosk::ui::CWidgetGraphics> MakePopUpGraphics();

// Gives the box widget its graphics record; its sprite is then drawn without the camera.
void SetPopUpGraphics(vosk::ui::CWidget* box, vosk::ui::CWidgetGraphics* graphics);

// A "login_decoration" button at the rectangle relative to the box, showing the text.
vosk::ui::CButtonWidget* AddDecoration(vosk::ui::CWidget* box, const vosk::CRect<int>& rect,
                                       const std::string& spriteFile, const std::string& text);

// A "login_decoration" button that only shows its picture (no text is set on it).
vosk::ui::CButtonWidget* AddPicture(vosk::ui::CWidget* box, const vosk::CRect<int>& rect, const std::string& spriteFile);

// A text row of a box: AddDecoration's rectangle, sprite file and text.
struct SPopUpTextRow
{
    vosk::CRect<int> rect;
    const char* spriteFile;
    const char* text;
};

// The box's title picture (AddPicture), then its text rows (AddDecoration), in that order,
// each kept in the decorations; one that could not be made is left out.
void AddTitleAndTextRows(vosk::ui::CWidget* box, const vosk::CRect<int>& titleRect, const std::string& titleFile,
                         std::initializer_list<SPopUpTextRow> rows,
                         std::vector<vosk::ui::CButtonWidget*>& decorations);

// A push button of that name at the rectangle relative to the box, showing the text.
vosk::ui::CButtonWidget* AddTextButton(vosk::ui::CWidget* box, const vosk::CRect<int>& rect, const std::string& name,
                                       const std::string& spriteFile, const std::string& text);

// A check box of that name at the rectangle relative to the box, showing the text (none when
// empty), in the given state.
vosk::ui::CCheckboxWidget* AddCheckbox(vosk::ui::CWidget* box, const vosk::CRect<int>& rect, const std::string& name,
                                       const std::string& spriteFile, const std::string& text, bool checked);

// A text input named "input" at the rectangle relative to the box, with the boxes' text
// cursor ("data/gfx/ui/login_box_text_cursor.xml"); a password input shows one "*" per
// character.
vosk::ui::CTextInputWidget* AddTextInput(vosk::ui::CWidget* box, const vosk::CRect<int>& rect,
                                         const std::string& spriteFile, bool singleLine, bool password);

// The text shown by a widget's text sprite; "" when it has none.
std::string GetWidgetText(const vosk::ui::CWidget* widget);

// Toward zero; coordinates are held within +-1000000 (not a number gives 0), so positions
// read from outside text never overflow.
int TruncatePopUpCoordinate(float value);

void MovePopUpWidget(vosk::ui::CWidget* box, const IPopUpWindow::Position& position);

void DeletePopUpChildren(vosk::ui::CWidget* box);

}  // namespace pindle
