#pragma once
// vosk::ui::CTextInputWidget: a one-field text editor. Its sprite is a text sprite that
// shows the text (one "*" per character in password mode); while the field holds the
// keyboard focus a second sprite, the cursor, is loaded from its own file and placed at
// the character position of the cursor index.
//
// Key-down events from the keyboard receiver drive it: each editing key emits its signal
// (Backspace 8, Tab 9, Return 13, Escape 27, Delete 127, Up 273, Down 274, Right 275,
// Left 276, Home 278, End 279), any other key with a character inserts that character.
// The field connects its own editing operations to every key signal but Return, Tab and
// Escape, which are its owner's, and to Up and Down only when it is not single-line.
// Control characters (below 32, and 127) are never inserted.
//
// The cursor sprite lies one step in front of the field's sprite, and both follow the
// field's depth. A field without a sprite edits its text and shows nothing. Main thread only.

#include <string>

#include "vosk/ui/widget.h"
#include "vosk/utils/signalslot/signal.h"

namespace vosk {
namespace ui {

class CTextInputWidget : public CWidget
{
public:
    enum
    {
        kKeyBackspace = 8,
        kKeyTab = 9,
        kKeyReturn = 13,
        kKeyEscape = 27,
        kKeyDelete = 127,
        kKeyUp = 273,
        kKeyDown = 274,
        kKeyRight = 275,
        kKeyLeft = 276,
        kKeyHome = 278,
        kKeyEnd = 279
    };

    // The widget's five arguments, the file of the cursor sprite, and whether the field is
    // one line (its font lays the text out without wrapping, and Up and Down stay unbound).
    CTextInputWidget(CWidget* parent, const CRect<int>& rect, bool relative, const std::string& name,
                     const std::string& spriteFile, const std::string& cursorSpriteFile, bool singleLine);
    // For the widget factory: no sprite, no cursor file, not single-line.
    CTextInputWidget();
    ~CTextInputWidget() override;

    void OnMouseEvent(const CMouseEvent& event) override;
    void OnKeyboardEvent(const CKeyboardEvent& event) override;
    void OnFocusEvent(const CFocusEvent& event) override;
    void UpdateSpriteRect() override;
    // The field's sprite at its depth, then the cursor one step in front of it.
    void UpdateSpriteDepth() override;

    // A different text is stored, and the cursor index is clamped to its length.
    virtual void SetText(std::string newText);
    virtual std::string GetText();
    virtual void Backspace();
    virtual void Delete();
    // Inserts the low byte of the character at the cursor; control characters are ignored.
    virtual void InsertChar(int character);
    virtual void MoveCursorLeft();
    virtual void MoveCursorRight();
    // To the character one line below or above, as the text sprite lays out the lines.
    virtual void MoveCursorDown();
    virtual void MoveCursorUp();
    virtual void MoveCursorHome();
    virtual void MoveCursorEnd();
    // The cursor index becomes that of the character under the point (0 outside the text);
    // only while the cursor is shown.
    virtual void SetCursorAt(const Point& point);
    // Keeps the text and hands the shown text to the sprite, when it differs from the text held.
    virtual void StoreText(std::string newText);

    // Takes effect at the next text stored.
    void SetPasswordMode(bool password) { passwordMode = password; }
    bool IsPasswordMode() const { return passwordMode; }
    int GetCursorIndex() const { return cursorIndex; }
    bool IsCursorShown() const { return cursorShown; }
    CSmartPtr<CSprite> GetCursorSprite() const { return cursorSprite; }
    const std::string& GetCursorSpriteFile() const { return cursorSpriteFile; }

    CSignal onBackspace;
    CSignal onReturn;
    CSignal onTab;
    CSignal onUp;
    CSignal onDown;
    CSignal onLeft;
    CSignal onRight;
    CSignal onDelete;
    CSignal onHome;
    CSignal onEnd;
    CSignal onEscape;

private:
    void ConnectKeySlots(bool singleLine);
    void ShowCursor();
    void HideCursor();
    void UpdateCursor();

    std::string text;
    std::string cursorSpriteFile;
    CSmartPtr<CSprite> cursorSprite;
    int cursorIndex;
    bool cursorShown;
    bool passwordMode;
};

}  // namespace ui
}  // namespace vosk
