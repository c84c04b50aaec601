#pragma once
// vosk::CLotsATextSprite: a sprite that shows the visible part of a long text (a
// vosk::ILotsATextDrawer, not owned) in an image of its own size. A cooperative job asks
// the drawer every 100 ms to draw the view into the image and flags the image for upload
// when it drew. The view is x 0 and the sprite's size, at y = (total height - sprite height)
// times the scroll position (truncated) when the text is taller than the sprite, else 0:
// at 1.0 the newest lines stand at the bottom.
//
// Resizing makes a new image of the new size (the text is drawn again, never stretched).
// The sprite is drawn without the camera. It comes from the sprite pool; whoever holds it
// deletes it (its job is never stopped by itself). Main thread only.

#include "vosk/gfx/sprite.h"
#include "vosk/tasks/fakethread.h"

namespace vosk {

class ILotsATextDrawer;

class CLotsATextSprite : public CSprite, public CFakeThread
{
public:
    static constexpr unsigned int kInterval = 100;

    CLotsATextSprite(int w, int h);
    ~CLotsATextSprite() override;

    // The job (and the sprite's update): draws the view when the drawer says it changed.
    void Update() override;
    void Resize(int w, int h) override;

    void SetTextDrawer(ILotsATextDrawer* newDrawer) { drawer = newDrawer; }
    ILotsATextDrawer* GetTextDrawer() const { return drawer; }
    // 0 shows the oldest lines, 1 the newest; clamped to that range.
    void SetScrollPosition(float position);
    float GetScrollPosition() const { return scrollPosition; }
    // The part of the text the sprite shows.
    CRect<int> GetVisibleRect();

private:
    ILotsATextDrawer* drawer;
    float scrollPosition;
    bool forceDraw;  // a new image shows nothing until drawn
};

}  // namespace vosk
