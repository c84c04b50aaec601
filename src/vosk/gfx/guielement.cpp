/*
 * Lets an inner sprite be dragged: a left press records its offset from the pointer and joins the
 * hub's listeners, moves reposition it, and the release leaves the listeners again.
 */
#include "vosk/gfx/guielement.h"

#include "vosk/input/mouse.h"

namespace vosk {
namespace vxgui {

CGuiElement::CGuiElement() = default;

CGuiElement::CGuiElement(CSprite* innerSprite) : inner(innerSprite), draggable(true)
{
    CMouse::GetSingleton()->AddMouseable(this);
}

CGuiElement::~CGuiElement()
{
    CMouse::GetSingleton()->RemoveMouseable(this);
    delete inner;
    inner = nullptr;
}

int CGuiElement::GetZ() const { return inner ? inner->GetZ() : 0; }

CRect<int> CGuiElement::GetRect() const { return inner ? inner->GetRect() : CRect<int>(0, 0, 0, 0); }

void CGuiElement::OnMouseButtonDown(int buttons)
{
    if (!draggable || buttons != 1 || !inner)
        return;
    CMouse* hub = CMouse::GetSingleton();
    // With the sprite at x 100 and the pointer at 130 the offset is -30, so a move to 150 puts the
    // sprite at 120 without a jump.
    offsetX = inner->GetX() - hub->GetX();
    offsetY = inner->GetY() - hub->GetY();
    // Listed once however many presses come before the release.
    if (!dragging)
        hub->AddMouseListener(this);
    // Set only after the check above, which relies on the old value.
    dragging = true;
}

void CGuiElement::OnMouseMove(int x, int y)
{
    if (dragging && inner)
        inner->SetPosition(x + offsetX, y + offsetY);
}

void CGuiElement::OnMouseButtonUp(int buttons)
{
    if (!draggable || buttons != 1)
        return;
    dragging = false;
    CMouse::GetSingleton()->RemoveMouseListener(this);
}

}  // namespace vxgui
}  // namespace vosk
