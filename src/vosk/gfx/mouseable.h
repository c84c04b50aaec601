#pragma once
// vosk::IMouseable: an object that receives pointer events from the mouse hub
// (vosk::CMouse). The hub hit-tests it against GetMouseRect when it is registered with
// AddMouseable, or hands it every event when it is registered with AddMouseListener.
// Destroying a mouseable takes every one of its entries out of the hub, so the hub never
// keeps a dead object. vosk::CMouseableImpl gives empty defaults: no handlers, not
// blocking, an empty rectangle (never hit), depth 0.
// Positions are internal pixels; buttons are the bits of vosk::EMouseButton.
// Main thread only.

#include "vosk/utils/math/rect.h"

namespace vosk {

class IMouseable
{
public:
    virtual ~IMouseable();  // leaves the mouse hub

    virtual void OnMouseMove(int x, int y) = 0;
    virtual void OnMouseRelativeMove(int dx, int dy) = 0;
    // The pointer left this object, which was the hovered blocking object.
    virtual void OnMouseOut(int x, int y) = 0;
    virtual void OnMouseButtonDown(int buttons) = 0;
    virtual void OnMouseButtonUp(int buttons) = 0;
    // True: objects behind this one get nothing where it is hit.
    virtual bool IsMouseBlocking() const = 0;
    virtual CRect<int> GetMouseRect() const = 0;
    virtual int GetZ() const = 0;
};

class CMouseableImpl : public IMouseable
{
public:
    void OnMouseMove(int, int) override {}
    void OnMouseRelativeMove(int, int) override {}
    void OnMouseOut(int, int) override {}
    void OnMouseButtonDown(int) override {}
    void OnMouseButtonUp(int) override {}
    bool IsMouseBlocking() const override { return false; }
    CRect<int> GetMouseRect() const override { return CRect<int>(0, 0, 0, 0); }
    int GetZ() const override { return 0; }
};

}  // namespace vosk
