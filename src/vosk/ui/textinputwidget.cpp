/*
 * Edits a line or block of text in response to keys, with a cursor that exists only while the
 * field has the focus. A key press emits a signal, the connected slot changes a copy of the text,
 * and storing that copy refreshes the sprite. The cursor index is kept apart from the cursor
 * sprite, so editing works without one, and each edit ends by placing the cursor again. The index
 * may be out of range when an edit begins, so the editing methods limit it first.
 */
#include "vosk/ui/textinputwidget.h"

#include <algorithm>

#include "vosk/gfx/textsprite.h"
#include "vosk/tasks/log.h"
#include "vosk/ui/widgetfactory.h"
#include "vosk/ui/widgetmath.h"

namespace vosk {
namespace ui {

namespace {

const bool textInputWidgetRegistered =
    (CWidgetFactory::GetSingleton()->RegisterMaker<CTextInputWidget>("CTextInputWidget"), true);

}  // namespace

CTextInputWidget::CTextInputWidget(CWidget* parent, const CRect<int>& rect, bool relative, const std::string& name,
                                   const std::string& spriteFile, const std::string& cursorFile, bool singleLine)
    : CWidget(parent, rect, relative, name, spriteFile),
      cursorSpriteFile(cursorFile),
      cursorIndex(0),
      cursorShown(false),
      passwordMode(false)
{
    // Called by both constructors; the sprite is told about single-line layout separately, as only
    // this constructor can have one.
    ConnectKeySlots(singleLine);
    if (!GetSprite().IsNull())
        GetGraphics()->SetSpriteSingleLine(GetSprite(), singleLine);
}

CTextInputWidget::CTextInputWidget() : cursorIndex(0), cursorShown(false), passwordMode(false)
{
    ConnectKeySlots(false);
}

CTextInputWidget::~CTextInputWidget() = default;

void CTextInputWidget::ConnectKeySlots(bool singleLine)
{
    // Gaining and losing the focus shows and hides the cursor, so these two events must not be
    // ignored.
    SetEventIgnored(IEvent::event_focus_lost, false);
    SetEventIgnored(IEvent::event_focus_gained, false);
    onBackspace.Connect(new CSlot(this, &CTextInputWidget::Backspace));
    onDelete.Connect(new CSlot(this, &CTextInputWidget::Delete));
    onLeft.Connect(new CSlot(this, &CTextInputWidget::MoveCursorLeft));
    onRight.Connect(new CSlot(this, &CTextInputWidget::MoveCursorRight));
    onHome.Connect(new CSlot(this, &CTextInputWidget::MoveCursorHome));
    onEnd.Connect(new CSlot(this, &CTextInputWidget::MoveCursorEnd));
    // On a single-line field the Up and Down signals are still emitted, so the owner can connect
    // its own slots to them.
    if (!singleLine) {
        onDown.Connect(new CSlot(this, &CTextInputWidget::MoveCursorDown));
        onUp.Connect(new CSlot(this, &CTextInputWidget::MoveCursorUp));
    }
}

// Events

void CTextInputWidget::OnMouseEvent(const CMouseEvent& event)
{
    // Without the focus there is no cursor sprite and this does nothing; the focus event then
    // places the cursor from its own position.
    if (event.type == IEvent::event_mouse_button_down)
        SetCursorAt(event.GetPosition());
}

void CTextInputWidget::OnKeyboardEvent(const CKeyboardEvent& event)
{
    if (event.type != IEvent::event_key_down)
        return;
    switch (event.key) {
    case kKeyBackspace:
        onBackspace.Emit();
        break;
    case kKeyTab:
        onTab.Emit();
        break;
    case kKeyReturn:
        onReturn.Emit();
        break;
    case kKeyEscape:
        onEscape.Emit();
        break;
    case kKeyDelete:
        onDelete.Emit();
        break;
    case kKeyUp:
        onUp.Emit();
        break;
    case kKeyDown:
        onDown.Emit();
        break;
    case kKeyRight:
        onRight.Emit();
        break;
    case kKeyLeft:
        onLeft.Emit();
        break;
    case kKeyHome:
        onHome.Emit();
        break;
    case kKeyEnd:
        onEnd.Emit();
        break;
    // Reached only by keys without a case above, so the character that comes with Return or Tab is
    // never inserted.
    default:
        if ((event.character & 0xFF) != 0)
            InsertChar(event.character & 0xFF);
        break;
    }
}

void CTextInputWidget::OnFocusEvent(const CFocusEvent& event)
{
    if (event.type == IEvent::event_focus_gained) {
        // The cursor must be shown first, because SetCursorAt returns at once while there is no
        // cursor sprite.
        ShowCursor();
        SetCursorAt(event.GetPosition());
    } else if (event.type == IEvent::event_focus_lost) {
        HideCursor();
    } else {
        CLog::GetSingleton()->Error() << "CTextInputWidget::OnFocusEvent() - Received an impossible event."
                                      << std::endl;
    }
}

// Sprites

void CTextInputWidget::UpdateSpriteRect()
{
    // The base class goes first, since the cursor is placed from the field's rectangle and text
    // sprite.
    CWidget::UpdateSpriteRect();
    UpdateCursor();
}

void CTextInputWidget::UpdateSpriteDepth()
{
    // The field's own sprite first: a renumbered field must not fall behind its window.
    CWidget::UpdateSpriteDepth();
    // A lower z is nearer the viewer: a field at z 10 gets its cursor at z 9.
    if (!cursorSprite.IsNull())
        GetGraphics()->SetSpriteZ(cursorSprite, GetGraphics()->GetSpriteZ(GetSprite()) - 1);
}

// Text

void CTextInputWidget::SetText(std::string newText)
{
    if (newText == text)
        return;
    StoreText(newText);
    // Uses the length of the text just stored: with the index at 8, a new text of 3 characters
    // moves it to 3.
    const int clamped = std::max(0, std::min(cursorIndex, int(text.size())));
    if (clamped != cursorIndex) {
        cursorIndex = clamped;
        UpdateCursor();
    }
}

std::string CTextInputWidget::GetText()
{
    return text;
}

void CTextInputWidget::StoreText(std::string newText)
{
    if (newText == text)
        return;
    // Kept before the sprite test, so a field without a sprite still holds its text.
    text = newText;
    if (GetSprite().IsNull())
        return;
    std::string shown;
    // One star per character keeps the shown text as long as the real one, so cursor indexes fit
    // both.
    if (!text.empty())
        shown = passwordMode ? std::string(text.size(), '*') : text;
    // Typed text is no key of the localization table: it must not be collected into it.
    if (CTextSprite* field = dynamic_cast<CTextSprite*>(GetSprite().Get()))
        field->SetTranslating(false);
    GetGraphics()->SetSpriteText(GetSprite(), shown);
}

// Editing

void CTextInputWidget::InsertChar(int character)
{
    // Unsigned, so that the bytes 128 to 255 don't turn negative and fail the test for control
    // characters.
    const unsigned char c = static_cast<unsigned char>(character & 0xFF);
    if (c < 32 || c == 127)
        return;
    // std::string::insert throws when the position lies past the end.
    cursorIndex = std::max(0, std::min(cursorIndex, int(text.size())));
    // The edit is made on a copy because StoreText compares it with the held text; changing the
    // held text directly would look like no change and leave the sprite stale. Inserting "x" into
    // "abc" at index 1 stores "axbc" and moves the index to 2.
    std::string edited = text;
    edited.insert(std::size_t(cursorIndex), 1, static_cast<char>(c));
    StoreText(edited);
    ++cursorIndex;
    UpdateCursor();
}

void CTextInputWidget::Backspace()
{
    if (text.empty())
        return;
    // Limited to the length first, then tested for 0, where nothing stands before the cursor. In
    // "abc" with index 2 the "b" at position 1 goes, leaving "ac" and index 1.
    cursorIndex = std::min(cursorIndex, int(text.size()));
    if (cursorIndex < 1)
        return;
    std::string edited = text;
    edited.erase(std::size_t(cursorIndex - 1), 1);
    StoreText(edited);
    --cursorIndex;
    UpdateCursor();
}

void CTextInputWidget::Delete()
{
    if (text.empty())
        return;
    cursorIndex = std::max(cursorIndex, 0);
    // At the end there is no character after the cursor. Otherwise the index stays: "abc" with
    // index 1 becomes "ac", still at 1.
    if (cursorIndex >= int(text.size()))
        return;
    std::string edited = text;
    edited.erase(std::size_t(cursorIndex), 1);
    StoreText(edited);
    UpdateCursor();
}

// Cursor movement

void CTextInputWidget::MoveCursorLeft()
{
    if (cursorIndex > 0)
        --cursorIndex;
    // Runs even when the index is already 0, so the cursor sprite is placed again.
    UpdateCursor();
}

void CTextInputWidget::MoveCursorRight()
{
    if (cursorIndex < int(text.size()))
        ++cursorIndex;
    UpdateCursor();
}

void CTextInputWidget::MoveCursorHome()
{
    if (cursorIndex != 0)
        cursorIndex = 0;
    UpdateCursor();
}

void CTextInputWidget::MoveCursorEnd()
{
    if (cursorIndex != int(text.size()))
        cursorIndex = int(text.size());
    UpdateCursor();
}

void CTextInputWidget::MoveCursorDown()
{
    if (cursorIndex >= int(text.size()) || cursorSprite.IsNull())
        return;
    const CRect<int> r = GetGraphics()->GetSpriteRect(cursorSprite);
    // Aims at the middle of the next line, taking the cursor to be as high as a line: at y 100 and
    // height 20 the point is y 130, within 120 to 140.
    SetCursorAt(Point(r.x, impl::ClampToInt(r.y + static_cast<std::int64_t>(1.5 * r.h))));
}

void CTextInputWidget::MoveCursorUp()
{
    if (cursorIndex <= 0 || cursorSprite.IsNull())
        return;
    const CRect<int> r = GetGraphics()->GetSpriteRect(cursorSprite);
    // Half a height above the cursor's top is the middle of the previous line: at y 100 and height
    // 20 the point is y 90.
    SetCursorAt(Point(r.x, impl::ClampToInt(r.y - static_cast<std::int64_t>(0.5 * r.h))));
}

void CTextInputWidget::SetCursorAt(const Point& point)
{
    if (cursorSprite.IsNull())
        return;
    // The index is taken as the text sprite answers it, without a check against the text's length.
    cursorIndex = GetGraphics()->GetTextIndexAt(GetSprite(), point);
    UpdateCursor();
}

void CTextInputWidget::ShowCursor()
{
    if (cursorShown)
        return;
    cursorShown = true;
    // The flag is set whatever the load gives, so the other methods test the sprite and not the
    // flag.
    cursorSprite = GetGraphics()->LoadSprite(cursorSpriteFile);
    // The new sprite needs its depth and place at once; otherwise it would keep those it was
    // loaded with until the next change.
    UpdateSpriteDepth();
    UpdateCursor();
}

void CTextInputWidget::HideCursor()
{
    if (!cursorShown)
        return;
    cursorShown = false;
    // Once released, placing the cursor does nothing, but the index stays and still moves with
    // edits.
    cursorSprite.Release();
}

void CTextInputWidget::UpdateCursor()
{
    if (cursorSprite.IsNull())
        return;
    const CSmartPtr<CSprite> sprite = GetSprite();
    if (!sprite.IsNull())
        GetGraphics()->SetTextCursor(sprite, cursorIndex);
    const CRect<int> r = GetRect();
    // The field's top left corner serves as the position when the index lies outside the text.
    Point position(r.x, r.y);
    if (cursorIndex >= 0 && cursorIndex <= int(text.size()))
        position = GetGraphics()->GetTextCursorPosition(sprite, cursorIndex);
    // Keeps the cursor from running past the right edge when the text is wider than the field:
    // with x 100 and width 200, a position of 340 becomes 300.
    position.x = std::min(position.x, impl::ClampedAdd(r.x, r.w));
    GetGraphics()->MoveSprite(cursorSprite, position.x, position.y);
}

}  // namespace ui
}  // namespace vosk
