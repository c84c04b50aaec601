/*
 * Paints the visible window of a long text into the sprite's own image. Each run of the job works
 * out that window from the scroll position, lets the drawer paint it and uploads the image only if
 * something was painted.
 */
#include "vosk/ui/lotsatextsprite.h"

#include <cmath>

#include "vosk/gfx/pixel.h"
#include "vosk/tasks/log_listener_console.h"

namespace vosk {

CLotsATextSprite::CLotsATextSprite(int w, int h)
    : CSprite(Gfx::NewBuffer(w, h)), drawer(nullptr), scrollPosition(1.0f), forceDraw(true)
{
    SetInterval(kInterval);
    Start();
    SetUseCamera(false);
}

CLotsATextSprite::~CLotsATextSprite() = default;

void CLotsATextSprite::SetScrollPosition(float position)
{
    // NaN would fail both comparisons below and be stored as the position.
    if (std::isnan(position))
        return;
    scrollPosition = position < 0.0f ? 0.0f : (position > 1.0f ? 1.0f : position);
}

CRect<int> CLotsATextSprite::GetVisibleRect()
{
    const CRect<int> r = GetRect();
    int y = 0;
    if (drawer) {
        // A text 1000 high in a sprite 200 high at position 0.5 gives over = 800 and y = 400.
        const int64_t over = int64_t(drawer->GetTotalHeight()) - r.h;
        if (over > 0)
            y = int(double(over) * double(scrollPosition));
    }
    return CRect<int>(0, y, r.w, r.h);
}

void CLotsATextSprite::Update()
{
    IPixel* image = GetCurrentImage();
    if (!drawer || !image || image->IsNull())
        return;
    const CRect<int> view = GetVisibleRect();
    if (!drawer->Draw(image, view.x, view.y, view.w, view.h, forceDraw))
        return;
    // Cleared only after a successful draw, so a forced draw that was refused is asked for again
    // on the next run.
    forceDraw = false;
    image->GetPixelBuffer(true);  // the whole image goes to its texture again
    Invalidate();
}

void CLotsATextSprite::Resize(int w, int h)
{
    const CRect<int> r = GetRect();
    if (w < 1 || h < 1 || (w == r.w && h == r.h && GetCurrentImage()))
        return;
    SetImage(Gfx::NewBuffer(w, h));
    SetUseCamera(false);
    forceDraw = true;
}

}  // namespace vosk
