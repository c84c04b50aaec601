/*
 * Creates the parts of pop-up boxes as children of the box widget, and moves and clears them. The
 * Add functions allocate without throwing and return a raw pointer, null on failure. The caller
 * may keep that pointer but does not own it, since DeletePopUpChildren deletes whatever children
 * the box still has. Button and check box texts are set through the widget's graphics record, so a
 * widget without one is returned without its text.
 */
#include "pindle_full/ui/popupbox.h"

#include <cmath>
#include <new>

#include "vosk/gfx/sprite.h"

namespace pindle {

std::unique_ptr<vosk::ui::CWidgetGraphics> MakePopUpGraphics()
{
    return std::unique_ptr<vosk::ui::CWidgetGraphics>(new (std::nothrow) vosk::ui::CWidgetGraphics(-40, true));
}

// The record stays the caller's: CUpload holds it in a unique_ptr and passes the bare pointer, so
// it has to outlive the box's use of it.
void SetPopUpGraphics(vosk::ui::CWidget* box, vosk::ui::CWidgetGraphics* graphics)
{
    if (!box || !graphics)
        return;
    box->SetGraphics(graphics);
    if (vosk::CSprite* sprite = box->GetSprite().Get())
        sprite->SetUseCamera(false);
}

vosk::ui::CButtonWidget* AddDecoration(vosk::ui::CWidget* box, const vosk::CRect<int>& rect,
                                       const std::string& spriteFile, const std::string& text)
{
    auto* button = new (std::nothrow) vosk::ui::CButtonWidget(box, rect, true, "login_decoration", spriteFile);
    if (button && button->GetGraphics())
        button->GetGraphics()->SetSpriteText(button->GetSprite(), text);
    return button;
}

vosk::ui::CButtonWidget* AddPicture(vosk::ui::CWidget* box, const vosk::CRect<int>& rect, const std::string& spriteFile)
{
    return new (std::nothrow) vosk::ui::CButtonWidget(box, rect, true, "login_decoration", spriteFile);
}

void AddTitleAndTextRows(vosk::ui::CWidget* box, const vosk::CRect<int>& titleRect, const std::string& titleFile,
                         std::initializer_list<SPopUpTextRow> rows,
                         std::vector<vosk::ui::CButtonWidget*>& decorations)
{
    if (auto* title = AddPicture(box, titleRect, titleFile))
        decorations.push_back(title);
    // A row that fails is skipped, so an index into decorations matches the row order only when
    // everything was made: for the upload box, the title at 0 and its five rows at 1 to 5.
    for (const SPopUpTextRow& row : rows)
        if (auto* decoration = AddDecoration(box, row.rect, row.spriteFile, row.text))
            decorations.push_back(decoration);
}

vosk::ui::CButtonWidget* AddTextButton(vosk::ui::CWidget* box, const vosk::CRect<int>& rect, const std::string& name,
                                       const std::string& spriteFile, const std::string& text)
{
    auto* button = new (std::nothrow) vosk::ui::CButtonWidget(box, rect, true, name, spriteFile);
    if (button && button->GetGraphics())
        button->GetGraphics()->SetSpriteText(button->GetSprite(), text);
    return button;
}

vosk::ui::CCheckboxWidget* AddCheckbox(vosk::ui::CWidget* box, const vosk::CRect<int>& rect, const std::string& name,
                                       const std::string& spriteFile, const std::string& text, bool checked)
{
    auto* checkbox = new (std::nothrow) vosk::ui::CCheckboxWidget(box, rect, true, name, spriteFile, checked);
    // An empty text leaves the sprite's text untouched, whereas AddDecoration and AddTextButton
    // set even an empty one.
    if (checkbox && !text.empty() && checkbox->GetGraphics())
        checkbox->GetGraphics()->SetSpriteText(checkbox->GetSprite(), text);
    return checkbox;
}

vosk::ui::CTextInputWidget* AddTextInput(vosk::ui::CWidget* box, const vosk::CRect<int>& rect,
                                         const std::string& spriteFile, bool singleLine, bool password)
{
    auto* input = new (std::nothrow) vosk::ui::CTextInputWidget(
        box, rect, true, "input", spriteFile, "data/gfx/ui/login_box_text_cursor.xml", singleLine);
    if (input)
        input->SetPasswordMode(password);
    return input;
}

std::string GetWidgetText(const vosk::ui::CWidget* widget)
{
    if (!widget || widget->GetSprite().IsNull())
        return std::string();
    return widget->GetSprite()->GetText();
}

int TruncatePopUpCoordinate(float value)
{
    const float limit = 1000000.0f;
    // Casting a float that does not fit an int is undefined in C++, so such values are caught
    // before the cast. Infinities go to the limit of their sign; a NaN fails both comparisons and
    // gives 0.
    if (!std::isfinite(value))
        return value > 0 ? int(limit) : value < 0 ? -int(limit) : 0;
    if (value > limit)
        return int(limit);
    if (value < -limit)
        return -int(limit);
    // 275.3 becomes 275 and -297.6 becomes -297.
    return int(value);
}

void MovePopUpWidget(vosk::ui::CWidget* box, const IPopUpWindow::Position& position)
{
    if (box)
        box->MoveTo(vosk::ui::CWidget::Point(TruncatePopUpCoordinate(position.x), TruncatePopUpCoordinate(position.y)));
}

void DeletePopUpChildren(vosk::ui::CWidget* box)
{
    if (!box)
        return;
    // The first child is fetched anew each time because its deletion changes the list, which could
    // invalidate a running iterator.
    while (!box->GetChildren().empty())
        delete box->GetChildren().front();  // leaves the list by itself
}

}  // namespace pindle
