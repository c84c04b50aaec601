// CWidgetGraphics: what only text and slider sprites know, and loading through the sprite
// factory.
#include "vosk/gfx/font.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/ui/widgetgraphics.h"

namespace vosk {
namespace ui {

namespace {

CTextSprite* AsTextSprite(const CWidgetGraphics::SpritePtr& sprite)
{
    if (sprite.IsNull() || sprite->GetType() != CWidgetGraphics::kTextSprite)
        return nullptr;
    return dynamic_cast<CTextSprite*>(sprite.Get());
}

}  // namespace

// Interim until the sprite factory lands: no sprite is loaded, slider values are not shown.
CWidgetGraphics::SpritePtr CWidgetGraphics::LoadSprite(const std::string& file)
{
    if (file.empty())
        return SpritePtr();
    return SpritePtr();
}

void CWidgetGraphics::SetSliderSpriteValue(const SpritePtr&, float) {}

void CWidgetGraphics::SetSpriteSingleLine(const SpritePtr& sprite, bool singleLine)
{
    CTextSprite* text = AsTextSprite(sprite);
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
