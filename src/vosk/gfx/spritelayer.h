#pragma once
// vosk::CSpriteLayer: a sprite that holds child sprites in ascending depth and redraws them
// on a target sprite by dirty rectangles. A child that changes is erased (its saved
// background put back), and so is every child in front of it; the layer's redraw depth
// then covers them, and Redraw draws, from the back to the front, every child at or in
// front of that depth with a fresh background save. After a frame the redraw depth sinks
// one below the front child, so an unchanged scene draws nothing.
//
// Children are attached with CSprite::SetParent and hidden with CSprite::SetVisible; the
// layer does not own them. Operations on sprites it does not list are harmless, and so are
// changes reported to an empty layer. Its destructor detaches its shown and hidden
// children. Main thread only.

#include <vector>

#include "vosk/gfx/sprite.h"

namespace vosk {

class CSpriteLayer : public CSprite
{
public:
    CSpriteLayer() = default;
    ~CSpriteLayer() override;

    int GetType() const override;
    // No shown children.
    bool IsEmpty() const override;
    // Draws what needs drawing; false without children.
    bool Redraw(CSprite* target) override;

    virtual void AddChild(CSprite* child);
    virtual void RemoveChild(CSprite* child);
    virtual void SortChildren();
    // Children at depth z and in front of it must be redrawn.
    virtual void InvalidateDepth(int z);
    // A child reports a change.
    virtual void InvalidateChild(CSprite* child);
    virtual void SetTarget(CSprite* target);
    virtual CSprite* GetTarget() const;
    virtual void HideChild(CSprite* child);
    virtual void ShowChild(CSprite* child);

    // Shown children, front (lowest z) first.
    const std::vector<CSprite*>& GetChildren() const { return children; }
    const std::vector<CSprite*>& GetHiddenChildren() const { return hiddenChildren; }
    int GetRedrawDepth() const { return redrawDepth; }

protected:
    void SetRedrawDepth(int z) { redrawDepth = z; }

private:
    // Inserts before the first child of equal or greater depth, erasing the children in
    // front of it, and raises the redraw depth to its depth.
    void InsertSorted(CSprite* child);
    void RaiseRedrawDepth(int z);
    void EraseChild(CSprite* child);

    std::vector<CSprite*> hiddenChildren;
    std::vector<CSprite*> children;
    CSprite* target = nullptr;
    int redrawDepth = 0;
};

}  // namespace vosk
