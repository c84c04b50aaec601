/*
 * Passes a widget's position, size, depth, text and animation calls on to its sprite, and keeps
 * the one default instance, built on first request and reset in place.
 */
#include "vosk/ui/widgetgraphics.h"

#include "vosk/ui/eventbase.h"

namespace vosk {
namespace ui {

namespace {

CWidgetGraphics* defaultGraphics = nullptr;  // never freed: widgets may use it until the end

}  // namespace

CWidgetGraphics* CWidgetGraphics::GetDefault()
{
    if (!defaultGraphics)
        defaultGraphics = new CWidgetGraphics(0, ui::IsScreenSpace());
    return defaultGraphics;
}

void CWidgetGraphics::ResetDefault()
{
    // With no default made yet there is nothing to reset; GetDefault reads the screen space flag
    // when it makes one.
    if (!defaultGraphics)
        return;
    defaultGraphics->zOffset = 0;
    defaultGraphics->screenSpace = ui::IsScreenSpace();
}

void CWidgetGraphics::MoveSprite(const SpritePtr& sprite, int x, int y)
{
    if (!sprite.IsNull())
        sprite->SetPosition(x, y);
}

void CWidgetGraphics::ResizeSprite(const SpritePtr& sprite, int w, int h)
{
    if (!sprite.IsNull() && sprite->GetType() != kAnimatedSprite)
        sprite->SetSize(w, h);
}

// GetSpriteZ does not take the offset off again: at offset -40 a depth given as 10 goes to the
// sprite as -30, and the getter hands back the sprite's own z.
void CWidgetGraphics::SetSpriteZ(const SpritePtr& sprite, int z)
{
    if (!sprite.IsNull())
        sprite->SetZ(z + zOffset);
}

int CWidgetGraphics::GetSpriteZ(const SpritePtr& sprite)
{
    return sprite.IsNull() ? 0 : sprite->GetZ();
}

CRect<int> CWidgetGraphics::GetSpriteRect(const SpritePtr& sprite)
{
    return sprite.IsNull() ? CRect<int>() : sprite->GetRect();
}

void CWidgetGraphics::SetSpriteText(const SpritePtr& sprite, const std::string& text)
{
    if (!sprite.IsNull())
        sprite->SetText(text);
}

void CWidgetGraphics::PlaySpriteAnimation(const SpritePtr& sprite, const std::string& name)
{
    if (!sprite.IsNull())
        sprite->PlayAnimation(name);
}

}  // namespace ui
}  // namespace vosk
