#pragma once
// vosk::vxgui::CGuiElement: a sprite-shaped mouseable that shows an inner sprite (owned)
// and lets the user drag it with the left mouse button. The element is hit where the inner
// sprite stands (nowhere without one) and blocks the objects behind it. While dragged it
// is also in the mouse hub's capture list, so it follows every move until the release.
// The element's own sprite part draws nothing; the inner sprite is attached wherever its
// maker put it. Depends on the sprites and the mouse hub. Main thread only.

#include "vosk/gfx/mouseable.h"
#include "vosk/gfx/sprite.h"

namespace vosk {
namespace vxgui {

class CGuiElement : public CSprite, public CMouseableImpl
{
public:
    // Not draggable, no inner sprite, not registered with the mouse hub.
    CGuiElement();
    // Takes the sprite over; draggable; registered with the mouse hub as hit-tested.
    explicit CGuiElement(CSprite* inner);
    // Leaves the mouse hub, then deletes the inner sprite.
    ~CGuiElement() override;
    CGuiElement(const CGuiElement&) = delete;
    CGuiElement& operator=(const CGuiElement&) = delete;

    // The inner sprite's depth and rectangle (0 and an empty rectangle without one).
    int GetZ() const override;
    CRect<int> GetRect() const override;

    bool IsMouseBlocking() const override { return true; }
    CRect<int> GetMouseRect() const override { return GetRect(); }
    void OnMouseOut(int, int) override {}
    // Dragging: a left press (buttons exactly 1) starts it, moves carry the inner sprite
    // along at the offset of the press, a left release ends it.
    void OnMouseButtonDown(int buttons) override;
    void OnMouseMove(int x, int y) override;
    void OnMouseButtonUp(int buttons) override;

    CSprite* GetInnerSprite() const { return inner; }
    bool IsDragging() const { return dragging; }
    bool IsDraggable() const { return draggable; }
    void SetDraggable(bool value) { draggable = value; }

private:
    CSprite* inner = nullptr;
    bool dragging = false;
    int offsetX = 0;
    int offsetY = 0;
    bool draggable = false;
};

}  // namespace vxgui
}  // namespace vosk
