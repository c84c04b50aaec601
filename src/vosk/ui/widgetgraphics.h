#pragma once
// vosk::ui::CWidgetGraphics: the bridge from a widget to its sprite. It adds a depth offset
// to the widget's depth when it sets the sprite's z, and in screen space draws the sprites
// it loads without the camera. Widgets made without a parent share one default instance
// (offset 0, screen space as the flag was when it was first used), which lives until the
// program ends; a widget with a parent shares its parent's. Game pop-ups give their
// widgets an own instance with offset -40 (CWidget::SetGraphics); whoever makes one keeps
// it alive while widgets use it.
//
// The sprite operations take the widget's handle and do nothing for a null one. What only
// some sprites know (text, animations, slider values, text cursors) the others ignore.
// Main thread only.

#include <string>

#include "vosk/gfx/sprite.h"
#include "vosk/utils/math/rect.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {
namespace ui {

class CWidgetGraphics
{
public:
    typedef CSmartPtr<CSprite> SpritePtr;

    // Sprite type numbers (CSprite::GetType).
    enum
    {
        kTextSprite = 3,
        kAnimatedSprite = 4,
        kSliderSprite = 5
    };

    CWidgetGraphics(int zOffset, bool screenSpace) : zOffset(zOffset), screenSpace(screenSpace) {}
    virtual ~CWidgetGraphics() = default;

    // The shared default, made on first use.
    static CWidgetGraphics* GetDefault();
    // Puts the shared default back to how a fresh one starts (offset 0, screen space as the
    // flag is now), in place: widgets that use it keep a valid setting.
    static void ResetDefault();

    // A sprite from the sprite factory; none for an empty name or a file that cannot be
    // loaded. In screen space it is drawn without the camera.
    virtual SpritePtr LoadSprite(const std::string& file);
    virtual void MoveSprite(const SpritePtr& sprite, int x, int y);
    // Animated sprites keep their size.
    virtual void ResizeSprite(const SpritePtr& sprite, int w, int h);
    // z plus the offset.
    virtual void SetSpriteZ(const SpritePtr& sprite, int z);
    virtual int GetSpriteZ(const SpritePtr& sprite);
    virtual CRect<int> GetSpriteRect(const SpritePtr& sprite);
    virtual void SetSpriteText(const SpritePtr& sprite, const std::string& text);
    // Single-line layout of a text sprite's font.
    virtual void SetSpriteSingleLine(const SpritePtr& sprite, bool singleLine);
    virtual void PlaySpriteAnimation(const SpritePtr& sprite, const std::string& name);
    virtual void SetSliderSpriteValue(const SpritePtr& sprite, float value);
    virtual void SetTextCursor(const SpritePtr& sprite, int index);
    // The screen position of a character index of a text sprite; (0, 0) for other sprites.
    virtual math::CVector2<int> GetTextCursorPosition(const SpritePtr& sprite, int index);
    // The character index under the point in a text sprite; 0 for other sprites.
    virtual int GetTextIndexAt(const SpritePtr& sprite, const math::CVector2<int>& point);

    int GetZOffset() const { return zOffset; }
    void SetZOffset(int offset) { zOffset = offset; }
    bool IsScreenSpace() const { return screenSpace; }
    void SetScreenSpace(bool flag) { screenSpace = flag; }

private:
    int zOffset;
    bool screenSpace;
};

}  // namespace ui
}  // namespace vosk
