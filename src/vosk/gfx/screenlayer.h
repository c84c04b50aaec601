#pragma once
// The root of the sprite tree and its drawing strategies.
//
// vosk::CScreenLayer is the root layer singleton: the graphics task calls its Update once
// per frame, and sprites join it with SetParent. It keeps no children itself; its layer
// operations go to an exchangeable strategy (vosk::IScreenLayer), which it owns:
//   vosk::CScreenLayerNull           does nothing (the root starts with it);
//   vosk::CScreenLayerImmediateMode  keeps the children by depth and, once anything has
//                                    changed, draws every child on the screen sprite each
//                                    frame (the graphics task installs it);
//   vosk::CScreenLayerDirtyRects     redraws only what changed, as a vosk::CSpriteLayer
//                                    does, on the screen sprite, reporting the changed
//                                    areas to the screen surface (nothing installs it).
// Sprites attached to the root point at the root; when it dies (the graphics task deletes
// it when it stops) every sprite forgets it, whatever the strategy knew of them. The next
// GetSingleton makes a fresh root with the null strategy. Main thread only.

#include <vector>

#include "vosk/designpatterns/singleton.h"
#include "vosk/gfx/spritelayer.h"

namespace vosk {

class IScreenLayer
{
public:
    virtual ~IScreenLayer() = default;

    virtual int GetType() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual void AddChild(CSprite* child) = 0;
    virtual void RemoveChild(CSprite* child) = 0;
    virtual void SortChildren() = 0;
    virtual void InvalidateDepth(int z) = 0;
    virtual void InvalidateChild(CSprite* child) = 0;
    virtual void SetTarget(CSprite* target) = 0;
    virtual CSprite* GetTarget() const = 0;
    virtual bool Redraw(CSprite* target) = 0;
    virtual bool RedrawAll(CSprite* target) = 0;
    virtual void ShowChild(CSprite* child) = 0;
    virtual void HideChild(CSprite* child) = 0;
    // Draws one frame.
    virtual void Update() = 0;
    virtual void Invalidate() = 0;
    virtual void SetRedrawAll() = 0;
};

class CScreenLayerNull : public IScreenLayer
{
public:
    int GetType() const override { return 2; }
    bool IsEmpty() const override { return true; }
    void AddChild(CSprite*) override {}
    void RemoveChild(CSprite*) override {}
    void SortChildren() override {}
    void InvalidateDepth(int) override {}
    void InvalidateChild(CSprite*) override {}
    void SetTarget(CSprite*) override {}
    CSprite* GetTarget() const override { return nullptr; }
    bool Redraw(CSprite*) override { return false; }
    bool RedrawAll(CSprite*) override { return false; }
    void ShowChild(CSprite*) override {}
    void HideChild(CSprite*) override {}
    void Update() override {}
    void Invalidate() override {}
    void SetRedrawAll() override {}
};

class CScreenLayerImmediateMode : public IScreenLayer
{
public:
    // The screen sprite is made on the current screen surface.
    CScreenLayerImmediateMode();
    ~CScreenLayerImmediateMode() override;
    CScreenLayerImmediateMode(const CScreenLayerImmediateMode&) = delete;
    CScreenLayerImmediateMode& operator=(const CScreenLayerImmediateMode&) = delete;

    int GetType() const override { return 2; }
    bool IsEmpty() const override { return children.empty(); }
    // Before the first child of equal or greater depth: the newest of equal depths is in front.
    void AddChild(CSprite* child) override;
    void RemoveChild(CSprite* child) override;
    void SortChildren() override;
    void InvalidateDepth(int z) override;
    void InvalidateChild(CSprite* child) override;
    void SetTarget(CSprite*) override {}
    // The screen sprite.
    CSprite* GetTarget() const override { return target; }
    bool Redraw(CSprite* target) override;
    // Every child from the back to the front with Draw; false without children. A child
    // that is a layer draws only its own image.
    bool RedrawAll(CSprite* target) override;
    void ShowChild(CSprite* child) override;
    // Lists the sprite as hidden even when it is not a child.
    void HideChild(CSprite* child) override;
    // Follows a changed screen rectangle, then draws everything once anything changed.
    void Update() override;
    void Invalidate() override { dirty = true; }
    void SetRedrawAll() override { dirty = true; }

    bool IsDirty() const { return dirty; }
    const std::vector<CSprite*>& GetChildren() const { return children; }
    const std::vector<CSprite*>& GetHiddenChildren() const { return hiddenChildren; }

private:
    bool dirty = false;  // never cleared once set
    IPixel* screen;
    std::vector<CSprite*> hiddenChildren;
    std::vector<CSprite*> children;
    CSprite* target;  // owned
};

// The root's children are this layer's: a changed child is erased (its background put back)
// with every child in front of it, and the next frame redraws them back to front, handing
// each one's dirty rectangles to the screen surface's AddDirtyRect. A frame with no change
// draws nothing; a changed screen rectangle (or SetRedrawAll) redraws everything and logs
// "drawing all". Seen as a sprite it cannot be attached anywhere.
class CScreenLayerDirtyRects : public IScreenLayer, public CSpriteLayer
{
public:
    // The screen sprite is made on the current screen surface.
    CScreenLayerDirtyRects();
    ~CScreenLayerDirtyRects() override;

    int GetType() const override { return 2; }
    bool IsEmpty() const override { return CSpriteLayer::IsEmpty(); }
    void AddChild(CSprite* child) override { CSpriteLayer::AddChild(child); }
    // The whole screen is reported dirty first.
    void RemoveChild(CSprite* child) override;
    void SortChildren() override { CSpriteLayer::SortChildren(); }
    void InvalidateDepth(int z) override { CSpriteLayer::InvalidateDepth(z); }
    void InvalidateChild(CSprite* child) override { CSpriteLayer::InvalidateChild(child); }
    void SetTarget(CSprite*) override {}
    // The screen sprite.
    CSprite* GetTarget() const override { return CSpriteLayer::GetTarget(); }
    // The children at or in front of the redraw depth; false without children or when the
    // front child lies behind it.
    bool Redraw(CSprite* target) override;
    bool RedrawAll(CSprite* target) override;
    void ShowChild(CSprite* child) override { CSpriteLayer::ShowChild(child); }
    // The whole screen is reported dirty first.
    void HideChild(CSprite* child) override;
    void Update() override;
    void Invalidate() override {}
    void SetRedrawAll() override { drawAll = true; }
    void SetParent(CSpriteLayer*) override {}

private:
    // Each of the child's dirty rectangles to the screen surface.
    void ReportDirtyRects(const CSprite* child);

    bool drawAll = false;
    IPixel* screen;
    CSprite* screenSprite;  // owned
};

class CScreenLayer : public CSpriteLayer, public CStaticSingleton<CScreenLayer>
{
public:
    // Deletes the strategy; then no sprite keeps pointing at the root.
    ~CScreenLayer() override;

    // Takes the strategy over; a different old one is deleted. None installs the null one.
    void SetScreenLayer(IScreenLayer* strategy);
    IScreenLayer* GetScreenLayer() const { return strategy; }

    int GetType() const override { return 2; }
    bool IsEmpty() const override;
    bool Redraw(CSprite* target) override;
    void Update() override;
    void Invalidate() override;
    void AddChild(CSprite* child) override;
    void RemoveChild(CSprite* child) override;
    void SortChildren() override;
    void InvalidateDepth(int z) override;
    void InvalidateChild(CSprite* child) override;
    void SetTarget(CSprite* target) override;
    CSprite* GetTarget() const override;
    void HideChild(CSprite* child) override;
    void ShowChild(CSprite* child) override;
    virtual bool RedrawAll(CSprite* target);
    virtual void SetRedrawAll();

private:
    friend class CStaticSingleton<CScreenLayer>;
    CScreenLayer();

    IScreenLayer* strategy;
};

}  // namespace vosk
