// CWidgetGraphics: what only text and slider sprites know, and loading through the sprite
// factory.
#include "vosk/gfx/font.h"
#include "vosk/gfx/slidersprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/ui/widgetgraphics.h"

namespace vosk {
namespace ui {

namespace {

// Null unless both the type number and the dynamic cast agree, so one null test in the callers
// covers null handles and other sprite kinds alike.
CTextSprite* AsTextSprite(const CWidgetGraphics::SpritePtr& sprite)
{
    if (sprite.IsNull() || sprite->GetType() != CWidgetGraphics::kTextSprite)
        return nullptr;
    return dynamic_cast<CTextSprite*>(sprite.Get());
}

}  // namespace

// An empty name is no file: widgets made without a picture get no sprite.
CWidgetGraphics::SpritePtr CWidgetGraphics::LoadSprite(const std::string& file)
{
    if (file.empty())
        return SpritePtr();
    CSpriteFactory* factory = CSpriteFactory::GetSingleton();
    // A null factory and a failed load both end as a null pointer, which skips the camera setting
    // below and is wrapped as it is.
    CSprite* sprite = factory ? factory->LoadSprite(file) : nullptr;
    // The flag is read at load time only: a later SetScreenSpace does not reach sprites that are
    // already loaded.
    if (sprite && screenSpace)
        sprite->SetUseCamera(false);
    return SpritePtr(sprite);
}

void CWidgetGraphics::SetSliderSpriteValue(const SpritePtr& sprite, float value)
{
    if (sprite.IsNull() || sprite->GetType() != kSliderSprite)
        return;
    // The type number alone does not prove the class, so the cast is tested too before the value
    // is set.
    if (CSliderSprite* slider = dynamic_cast<CSliderSprite*>(sprite.Get()))
        slider->SetValue(value);
}

void CWidgetGraphics::SetSpriteSingleLine(const SpritePtr& sprite, bool singleLine)
{
    CTextSprite* text = AsTextSprite(sprite);
    // The setting belongs to the font object rather than to the sprite, so a text sprite without a
    // font is left as it is.
    if (text && text->GetFont())
        text->GetFont()->SetSingleLine(singleLine);
}

void CWidgetGraphics::SetTextCursor(const SpritePtr& sprite, int index)
{
    if (CTextSprite* text = AsTextSprite(sprite))
        text->SetCursor(index);
}

math::CVector2<int> CWidgetGraphics::GetTextCursorPosition(const SpritePtr& sprite, int index)
{
    CTextSprite* text = AsTextSprite(sprite);
    return text ? text->GetCursorPosition(index) : math::CVector2<int>();
}

int CWidgetGraphics::GetTextIndexAt(const SpritePtr& sprite, const math::CVector2<int>& point)
{
    CTextSprite* text = AsTextSprite(sprite);
    return text ? text->GetCharIndexAt(point) : 0;
}

}  // namespace ui
}  // namespace vosk
