// CWidgetGraphics: what needs the sprite factory and the text and slider sprites.
// Interim: until those land, no sprite is loaded and the text and slider operations do nothing.
#include "vosk/ui/widgetgraphics.h"

namespace vosk {
namespace ui {

CWidgetGraphics::SpritePtr CWidgetGraphics::LoadSprite(const std::string& file)
{
    if (file.empty())
        return SpritePtr();
    return SpritePtr();
}

void CWidgetGraphics::SetSpriteSingleLine(const SpritePtr&, bool) {}

void CWidgetGraphics::SetSliderSpriteValue(const SpritePtr&, float) {}

void CWidgetGraphics::SetTextCursor(const SpritePtr&, int) {}

math::CVector2<int> CWidgetGraphics::GetTextCursorPosition(const SpritePtr&, int)
{
    return math::CVector2<int>();
}

int CWidgetGraphics::GetTextIndexAt(const SpritePtr&, const math::CVector2<int>&)
{
    return 0;
}

}  // namespace ui
}  // namespace vosk
