/*
 * Keeps an image with a place, depth, angle and opacity, and draws it on the image of another
 * sprite. The base image is the one given or loaded; the current image is what is drawn, either
 * base itself or one that Resize, SetAngle or SetAlpha derived from it. Setters that move or
 * reshape the sprite call Invalidate before the change, which reports it to the parent layer;
 * Erase then puts the saved background back, and Redraw saves the new background, draws and allows
 * the next report. The parent, hiddenParent and listedBy pointers track the layer relations, so
 * that a dying sprite or layer leaves no pointer behind. All live sprites form one linked list
 * without a lock.
 */
#include "vosk/gfx/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/gfxglobals.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/gfx/spritelayer.h"
#include "vosk/utils/anycontainer/anycontainer.h"
#include "vosk/utils/xml/xml_filesys.h"

namespace vosk {

namespace {

// Head of the list through nextLive and previousLive. It lets images be released, or a dying layer
// be forgotten, in sprites that no layer knows of.
CSprite* firstLive = nullptr;
int liveCount = 0;

constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;

// Truncates toward zero; false for values that are not numbers or lie beyond int.
bool TruncToInt(double value, int& out)
{
    // The bounds are one beyond int on both sides and excluded, because truncation brings
    // fractions back in: 2147483647.9 still gives 2147483647, while 2147483648.0 is refused.
    // Converting without this test would be undefined.
    if (!std::isfinite(value) || value <= double(INT32_MIN) - 1.0 || value >= double(INT32_MAX) + 1.0)
        return false;
    out = int(value);
    return true;
}

bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

void Free(IPixel* image)
{
    // Null images are left alone, so the instance from CPixelNull that a default sprite holds is
    // not freed with it.
    if (image && !image->IsNull())
        Gfx::FreeImage(image);
}

bool IsScreenSurface(const IPixel* image) { return image && !image->IsNull() && image == GetScreenSurface(); }

// a.x - b.w < b.x < a.x + a.w (and the same vertically) in 64 bits: b overlaps a with area.
bool Overlaps(const CRect<int>& a, const CRect<int>& b)
{
    // Touching edges do not count: with a from 0 to 10, a b starting at 10 is outside. An empty b
    // strictly inside a does count.
    const int64_t ax = a.x, ay = a.y, aw = a.w, ah = a.h;
    return ax - b.w < b.x && b.x < ax + aw && ay - b.h < b.y && b.y < ay + ah;
}

// Sums and differences that stay in int (coordinates far apart give the nearest int).
int ToInt(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int Sub(int a, int b) { return ToInt(int64_t(a) - int64_t(b)); }
int Add(int a, int b) { return ToInt(int64_t(a) + int64_t(b)); }

}  // namespace

CSprite::CSprite() : current(CPixelNull::GetInstance()), base(CPixelNull::GetInstance()) { Link(); }

// The sprite takes the image over and frees it later, unless it is the screen surface.
CSprite::CSprite(IPixel* image) : current(image), base(image)
{
    // Linked before the early return, since the destructor unlinks in every case.
    Link();
    if (!image)
        return;
    rect = image->GetRect();
    onScreen = IsScreenSurface(image);
    if (g_SpriteBackgrounds && !onScreen) {
        RemakeBackground(image);
        keepBackground = true;
    }
}

CSprite::~CSprite()
{
    // No animator outlives its sprite.
    if (CAnimationUpdator* manager = CAnimationUpdator::GetExisting())
        manager->RemoveAnimatorsOfSprite(this);
    // A sprite without a parent may still stand in a layer's list, for instance while hidden, and
    // that layer would be left with a dangling pointer.
    if (parent)
        parent->RemoveChild(this);
    else
        LeaveListingLayer();
    FreeImages();
    Unlink();
}

void CSprite::Link()
{
    nextLive = firstLive;
    if (firstLive)
        firstLive->previousLive = this;
    firstLive = this;
    ++liveCount;
}

void CSprite::Unlink()
{
    if (previousLive)
        previousLive->nextLive = nextLive;
    else
        firstLive = nextLive;
    if (nextLive)
        nextLive->previousLive = previousLive;
    previousLive = nextLive = nullptr;
    --liveCount;
}

int CSprite::GetLiveCount() { return liveCount; }

void CSprite::FreeImages()
{
    // The screen surface is not the sprite's to free. Base and current are often the same image,
    // and the test keeps it from being freed twice.
    if (!onScreen) {
        if (base != current)
            Free(base);
        Free(current);
        Free(background);
    }
    // With the pointers cleared a second call does nothing, and IsEmpty is true, so the drawing
    // methods return early.
    current = base = background = nullptr;
}

void CSprite::ReleaseImagesOfAllSprites()
{
    // The sprites themselves stay alive and linked, only without images.
    for (CSprite* s = firstLive; s; s = s->nextLive)
        s->FreeImages();
}

void CSprite::RemakeBackground(IPixel* sizeOf)
{
    // An image without a size leaves the sprite with no buffer; SaveBackground makes one when it
    // needs it.
    Free(background);
    background = nullptr;
    if (sizeOf && sizeOf->GetWidth() > 0 && sizeOf->GetHeight() > 0)
        background = Gfx::NewBufferWithColor(sizeOf->GetWidth(), sizeOf->GetHeight(), kColorKeyMagenta.Get32());
}

void CSprite::LeaveListingLayer()
{
    // Copied first, because the field is cleared before the layer is called; a nested call of this
    // method would then return at once.
    CSpriteLayer* layer = listedBy;
    if (!layer)
        return;
    listedBy = nullptr;
    if (hiddenParent == layer)
        hiddenParent = nullptr;
    // Out of either list through the layer's own operations: a hidden sprite is shown first.
    layer->ShowChild(this);
    layer->RemoveChild(this);
}

void CSprite::NoteListedBy(CSpriteLayer* layer)
{
    // The first layer noted stays until it is forgotten; a later note does not replace it.
    if (!listedBy)
        listedBy = layer;
}

void CSprite::ForgetListedBy(const CSpriteLayer* layer)
{
    // Only the layer that is noted can clear the note, so another layer dropping the sprite does
    // not disturb it.
    if (listedBy == layer)
        listedBy = nullptr;
}

void CSprite::OnLayerDestroyed(const CSpriteLayer* layer)
{
    // The layer serves only as an address to compare here. SetParent with none calls no layer, so
    // nothing reaches the one that is dying.
    if (parent == layer)
        SetParent(nullptr);
    if (hiddenParent == layer)
        hiddenParent = nullptr;
    if (listedBy == layer)
        listedBy = nullptr;
}

void CSprite::ForgetLayerEverywhere(const CSpriteLayer* layer)
{
    if (!layer)
        return;
    // Goes over all live sprites, not the layer's own lists, so it also finds sprites that point
    // at the layer without being listed there.
    for (CSprite* s = firstLive; s; s = s->nextLive)
        s->OnLayerDestroyed(layer);
}

int CSprite::GetType() const { return 0; }

bool CSprite::IsEmpty() const { return current == nullptr; }

void CSprite::Serialize(CXmlFileSys& fs)
{
    if (fs.IsWriting()) {
        std::string type = CSpriteFactory::GetSpriteTypeName(GetType());
        VOSK_XML_ATTRIBUTE(fs, "type", type);
        if (current) {
            // The name comes from base, because the current image may be a derived one.
            std::string image = base ? base->GetFilename() : std::string();
            VOSK_XML_ELEMENT(fs, "ImageFilename", image);
        }
        if (scrollRect)
            VOSK_XML_ELEMENT(fs, "ScrollRect", *scrollRect);
        if (rotationInfo) {
            math::CVector2<float> centre(rotationInfo->centerX, rotationInfo->centerY);
            VOSK_XML_ELEMENT(fs, "CenterPoint", centre);
        }
        VOSK_XML_ELEMENT(fs, "ImageRect", rect);
        // Also a selection of the sprite's own size away from the image's corner, which
        // would otherwise be lost.
        if (current) {
            CRect<int> clip = current->GetRect();
            if (clip.w != rect.w || clip.h != rect.h || clip.x != 0 || clip.y != 0)
                VOSK_XML_ELEMENT(fs, "ClipRect", clip);
        }
        VOSK_XML_ELEMENT(fs, "Z", z);
        int a = alpha;
        VOSK_XML_ELEMENT(fs, "Alpha", a);
        return;
    }
    if (!fs.IsReading())
        return;

    std::string image;
    VOSK_XML_ELEMENT(fs, "ImageFilename", image);
    // A record read into a sprite that shows images replaces them.
    FreeImages();
    current = base = Gfx::LoadImage(image, kColorKeyMagenta);
    onScreen = IsScreenSurface(current);

    bool useBackground = true;
    VOSK_XML_ELEMENT(fs, "BackgroundUsage", useBackground);
    if (g_SpriteBackgrounds && current && !onScreen && useBackground) {
        RemakeBackground(current);
        keepBackground = true;
    }

    CRect<int> scroll;
    VOSK_XML_ELEMENT(fs, "ScrollRect", scroll);
    scroll = ClampFileRect(scroll);
    // A rectangle with neither width nor height sets no scroll rectangle; if one side is non-zero
    // it is taken.
    if (scroll.w != 0 || scroll.h != 0)
        scrollRect.reset(new CRect<int>(scroll));

    const bool hasCentre = fs.HasChild("CenterPoint");
    math::CVector2<float> centre(0, 0);
    VOSK_XML_ELEMENT(fs, "CenterPoint", centre);

    VOSK_XML_ELEMENT(fs, "ImageRect", rect);
    rect = ClampFileRect(rect);

    // Applied after ImageRect, because SetClipRect overwrites the sprite's width and height with
    // those of the selected part.
    if (fs.HasChild("ClipRect")) {
        CRect<int> clip;
        VOSK_XML_ELEMENT(fs, "ClipRect", clip);
        SetClipRect(ClampFileRect(clip));
    }

    VOSK_XML_ELEMENT(fs, "Z", z);

    int a = alpha;
    VOSK_XML_ELEMENT(fs, "Alpha", a);
    // Clamped before narrowing: 300 becomes 255, where the bare cast would give 44.
    SetAlpha(static_cast<unsigned char>(std::clamp(a, 0, 255)));

    // The centre comes after the rectangle because SetRotationCenter takes the sprite's corner as
    // its anchor.
    if (hasCentre) {
        int x = 0, y = 0;
        if (TruncToInt(double(centre.x), x) && TruncToInt(double(centre.y), y))
            SetRotationCenter(x, y);
        else
            SetRotationCenter(centre.x, centre.y);
        // Restores the fraction that the integer call dropped: 10.5 was passed as 10 and becomes
        // 10.5 again.
        if (rotationInfo && Finite(centre.x, centre.y)) {
            rotationInfo->centerX = centre.x;
            rotationInfo->centerY = centre.y;
        }
    }
}

std::string CSprite::GetFileName() const { return fileName; }

void CSprite::SetFileName(const std::string& name) { fileName = name; }

void CSprite::SetX(int x) { SetPosition(x, rect.y); }

void CSprite::SetY(int y) { SetPosition(rect.x, y); }

void CSprite::SetZ(int newZ)
{
    if (newZ == z)
        return;
    if (!parent) {
        z = newZ;
        return;
    }
    // Greater z lies further back, so the deeper of the two depths covers everything the move can
    // affect: going from 5 to 2, or from 2 to 5, invalidates from 5. The layer is told once with
    // the old order and once with the sorted one.
    const int deepest = std::max(z, newZ);
    Invalidate();
    parent->InvalidateDepth(deepest);
    z = newZ;
    parent->SortChildren();
    parent->InvalidateDepth(deepest);
}

void CSprite::SetRect(const CRect<int>& r)
{
    if (r == rect)
        return;
    // Reported before the change, so the layer is called while the sprite still has its old
    // rectangle. The other setters keep the same order.
    Invalidate();
    rect = r;
}

int CSprite::GetX() const { return rect.x; }

int CSprite::GetY() const { return rect.y; }

int CSprite::GetZ() const { return z; }

CRect<int> CSprite::GetRect() const { return rect; }

void CSprite::SetClipRect(const CRect<int>& r)
{
    if (!current || r == current->GetRect())
        return;
    Invalidate();
    // The selection is kept in the image, not in the sprite; the sprite takes only the size from
    // it and keeps its position.
    current->SetRect(r);
    rect.w = current->GetWidth();
    rect.h = current->GetHeight();
}

CRect<int> CSprite::GetClipRect() const { return current ? current->GetRect() : CRect<int>(); }

void CSprite::SetScrollRect(const CRect<int>& r)
{
    if (!scrollRect)
        scrollRect.reset(new CRect<int>());
    if (*scrollRect == r)
        return;
    Invalidate();
    *scrollRect = r;
}

CRect<int> CSprite::GetScrollRect() const { return scrollRect ? *scrollRect : CRect<int>(); }

void CSprite::ClampToScrollRect(CRect<int>& source, CRect<int>& destination) const
{
    // Without a scroll rectangle nothing is cut.
    if (!scrollRect)
        return;
    const CRect<int>& s = *scrollRect;
    // A cut at the left or top edge takes the same amount off both sizes, so the part
    // shown keeps its scale.
    if (destination.x < s.x) {
        // With the scroll rectangle at x 100, a destination at 90 and 30 wide is cut by 10: the
        // source starts 10 further right, both widths become 20, and the destination starts at
        // 100.
        const int cut = Sub(s.x, destination.x);
        source.x = Add(source.x, cut);
        source.w = Sub(source.w, cut);
        destination.w = Sub(destination.w, cut);
        destination.x = s.x;
    }
    if (destination.y < s.y) {
        const int cut = Sub(s.y, destination.y);
        source.y = Add(source.y, cut);
        source.h = Sub(source.h, cut);
        destination.h = Sub(destination.h, cut);
        destination.y = s.y;
    }
    // Runs after the left cut, as it relies on the corrected x. With a right edge at 150, a
    // destination at 130 and 30 wide is shortened to 20.
    if (int64_t(destination.x) + destination.w > int64_t(s.x) + s.w)
        source.w = destination.w = Sub(Add(s.x, s.w), destination.x);
    if (int64_t(destination.y) + destination.h > int64_t(s.y) + s.h)
        source.h = destination.h = Sub(Add(s.y, s.h), destination.y);
    // A cut larger than the part leaves a negative size, which becomes 0 here.
    source.w = std::max(source.w, 0);
    source.h = std::max(source.h, 0);
    destination.w = std::max(destination.w, 0);
    destination.h = std::max(destination.h, 0);
}

void CSprite::DrawRects(const CSprite& target, const CRect<int>& r, bool testOverlap, CRect<int>& source,
                        CRect<int>& destination) const
{
    // Negative sizes draw nothing.
    const int w = std::max(r.w, 0), h = std::max(r.h, 0);
    // Layer coordinates become target coordinates: x 130 on a target at x 100 is drawn at 30. The
    // source starts at the image's own corner.
    destination = CRect<int>(Sub(r.x, target.GetX()), Sub(r.y, target.GetY()), w, h);
    source = CRect<int>(0, 0, w, h);
    if (!scrollRect)
        return;
    // A part wholly outside the scroll rectangle gets empty rectangles at once and skips the
    // clamping.
    if (testOverlap && !Overlaps(*scrollRect, CRect<int>(r.x, r.y, w, h))) {
        destination.w = destination.h = 0;
        source = CRect<int>();
        return;
    }
    ClampToScrollRect(source, destination);
}

bool CSprite::Draw(CSprite* target)
{
    if (IsEmpty())
        return false;
    // Set for this one blit and put back to 255 below, also when there is no target and nothing is
    // drawn.
    SetDrawAlpha(alpha);
    bool result = false;
    IPixel* onto = target ? target->current : nullptr;
    if (current && onto) {
        CRect<int> source, destination;
        DrawRects(*target, rect, true, source, destination);
        // The centre is passed in the sprite's own coordinate space, with its position added, not
        // relative to its corner.
        result = rotationInfo ? current->BlitTo(onto, source, destination, GetAbsoluteCenterPoint())
                              : current->BlitTo(onto, source, destination);
    }
    SetDrawAlpha(255);
    return result;
}

bool CSprite::DrawPart(CSprite* target, const CRect<int>& area)
{
    if (IsEmpty())
        return false;
    SetDrawAlpha(alpha);
    bool result = false;
    IPixel* onto = target ? target->current : nullptr;
    if (current && onto) {
        const int w = std::max(rect.w, 0), h = std::max(rect.h, 0);
        CRect<int> part;
        // The area is in the same coordinates as rect. A sprite at (10, 10) of size 20 by 20 and
        // an area (0, 0, 15, 15) share (10, 10, 5, 5), so the source is (0, 0, 5, 5).
        if (Overlaps(area, CRect<int>(rect.x, rect.y, w, h))) {
            part.x = std::max(area.x, rect.x);
            part.y = std::max(area.y, rect.y);
            part.w = int(std::min(int64_t(area.x) + area.w, int64_t(rect.x) + w) - part.x);
            part.h = int(std::min(int64_t(area.y) + area.h, int64_t(rect.y) + h) - part.y);
        }
        CRect<int> destination(Sub(part.x, target->GetX()), Sub(part.y, target->GetY()), part.w, part.h);
        CRect<int> source(Sub(part.x, rect.x), Sub(part.y, rect.y), part.w, part.h);
        // Without an overlap the part is empty, and subtracting the sprite's position would leave
        // a meaningless source offset.
        if (part.w == 0 && part.h == 0)
            source = CRect<int>();
        ClampToScrollRect(source, destination);
        result = rotationInfo ? current->BlitTo(onto, source, destination, GetAbsoluteCenterPoint())
                              : current->BlitTo(onto, source, destination);
    }
    SetDrawAlpha(255);
    return result;
}

bool CSprite::RestoreBackground(CSprite* target)
{
    if (IsEmpty() || !background)
        return false;
    IPixel* onto = target ? target->current : nullptr;
    if (!onto)
        return false;
    CRect<int> source, destination;
    // Uses the rectangle of the last save, not rect, because the sprite may have moved since and
    // the saved pixels belong to the old place.
    DrawRects(*target, lastDrawnRect, true, source, destination);
    return background->BlitTo(onto, source, destination);
}

bool CSprite::SaveBackground(CSprite* target)
{
    if (IsEmpty() || !keepBackground)
        return false;
    // Recorded before the tests below, so the place is known even when the sprite lies off the
    // target and no pixels are saved.
    lastDrawnRect = rect;
    if (!target || lastDrawnRect.w <= 0 || lastDrawnRect.h <= 0 || !Overlaps(target->GetRect(), rect))
        return false;
    CRect<int> source, destination;
    DrawRects(*target, rect, true, source, destination);
    // The buffer is remade when it is too small, or more than 20 pixels too large.
    const bool refit = !background || background->GetWidth() < lastDrawnRect.w ||
                       background->GetHeight() < lastDrawnRect.h ||
                       int64_t(background->GetWidth()) > int64_t(lastDrawnRect.w) + 20 ||
                       int64_t(background->GetHeight()) > int64_t(lastDrawnRect.h) + 20;
    // Small changes of size keep the buffer: one 40 pixels wide serves widths from 20 to 40 and is
    // remade at 19 or 41.
    if (refit) {
        Free(background);
        background = Gfx::NewBufferWithColor(lastDrawnRect.w, lastDrawnRect.h, kColorKeyMagenta.Get32());
    }
    IPixel* from = target->current;
    if (!from || !background)
        return false;
    // The pixels under the sprite: the target's destination area into the buffer's corner.
    return from->BlitTo(background, destination, source);
}

bool CSprite::Erase(CSprite* target)
{
    // A second call must not put the background back again: the target may have been drawn on
    // since, and old pixels would cover it.
    if (drawState == kErased)
        return true;
    if (IsEmpty())
        return false;
    // Marked erased even when there is no background to restore, so Redraw will draw the sprite
    // again.
    drawState = kErased;
    return RestoreBackground(target);
}

bool CSprite::Redraw(CSprite* target)
{
    if (IsEmpty() || (drawState != kChanged && drawState != kErased))
        return false;
    // The background has to be saved before drawing, or the buffer would hold the sprite's own
    // pixels and Erase would leave them standing.
    SaveBackground(target);
    Draw(target);
    drawState = kDrawn;
    // From here on the next Invalidate reaches the layer again. The result is true even when the
    // blit itself failed.
    reported = false;
    return true;
}

void CSprite::SetVisible(bool shown)
{
    if (shown) {
        Invalidate();
        if (hiddenParent) {
            CSpriteLayer* layer = hiddenParent;
            hiddenParent = nullptr;
            layer->ShowChild(this);
            // Set directly, not through SetParent, which would take the sprite out of the layer
            // and add it anew.
            parent = layer;
            Invalidate();
        }
        return;
    }
    // Hiding a sprite that is already hidden, or was never attached, does nothing.
    if (!parent)
        return;
    Invalidate();
    CSpriteLayer* layer = parent;
    // The layer is called while parent still points at it; afterwards hiddenParent remembers where
    // SetVisible(true) has to return the sprite.
    layer->HideChild(this);
    hiddenParent = layer;
    parent = nullptr;
}

void CSprite::Resize(int w, int h)
{
    // An image that scales itself keeps its size: only an unscaled sprite of that size is
    // already as asked.
    const bool unchanged = w == rect.w && h == rect.h && scaleX == 1.0f && scaleY == 1.0f;
    if (unchanged || IsEmpty() || w < 0 || h < 0)
        return;
    Invalidate();
    // The new image is made from base, so base must survive; only a derived image is freed.
    if (current != base)
        Free(current);
    IPixel* resized = base->Resize(w, h);
    current = resized ? resized : base;
    if (keepBackground)
        RemakeBackground(current);
    const int newW = current->GetWidth(), newH = current->GetHeight();
    // The scale holds what the image did not do itself: asked for 200, an image that stays 100
    // wide gives 2, one that became 200 wide gives 1. A width of 0 leaves the old scale, as it
    // cannot divide.
    if (newW > 0)
        scaleX = float(w) / float(newW);
    if (newH > 0)
        scaleY = float(h) / float(newH);
    // The rectangle follows the image's real size, not the size asked for.
    rect.w = newW;
    rect.h = newH;
}

void CSprite::Scale(float sx, float sy)
{
    if (!current)
        return;
    int w = 0, h = 0;
    // The factors apply to the current image's size, so they multiply from call to call: halving
    // 100 gives 50, and halving again 25. Results that are negative or beyond int are ignored.
    if (!TruncToInt(double(float(current->GetWidth()) * sx), w) ||
        !TruncToInt(double(float(current->GetHeight()) * sy), h) || w < 0 || h < 0)
        return;
    // Taken before Resize changes the size it is computed from.
    const math::CVector2<float> centre = GetAbsoluteCenterPoint();
    Resize(w, h);
    SetCenterPosition(centre);
}

void CSprite::SetAngle(float degrees)
{
    if (IsEmpty() || !std::isfinite(degrees) || std::fabs(angle - degrees) <= 0.00001f)
        return;
    Invalidate();
    if (current != base)
        Free(current);
    // Turned from base by the full angle, so successive turns do not stack. If no turned image
    // comes back, base is shown and the angle is stored all the same.
    IPixel* rotated = base->Rotate(degrees);
    current = rotated ? rotated : base;
    if (keepBackground)
        RemakeBackground(current);
    angle = degrees;
}

void CSprite::SetCenterRotation(float radians)
{
    if (IsEmpty() || !std::isfinite(radians))
        return;
    // Without a centre yet, the middle of the sprite is used, in whole pixels: a width of 21 gives
    // 11.
    if (!rotationInfo) {
        int cx = 0, cy = 0;
        if (!TruncToInt(double(float(rect.w) * 0.5f + 0.5f), cx) || !TruncToInt(double(float(rect.h) * 0.5f + 0.5f), cy))
            return;
        SetRotationCenter(cx, cy);
        if (!rotationInfo)
            return;
    }
    CRotationInfo& r = *rotationInfo;
    if (std::fabs(r.angle - radians) <= 0.000075f)
        return;
    Invalidate();
    // The centre is kept relative to the sprite's corner. It is made absolute for the turn and
    // relative again at the end, so it stays at the same point while the sprite moves around it.
    r.centerX += float(GetX());
    r.centerY += float(GetY());
    const float halfW = float(rect.w) * 0.5f, halfH = float(rect.h) * 0.5f;
    // The sprite's middle is turned about the centre. A 20 by 20 sprite at (100, 100) with centre
    // (30, 10) has its middle at (110, 110) and its centre at (130, 110); half a turn puts the
    // middle at (150, 110), the corner at (140, 100) and the relative centre at (-10, 10).
    math::CVector2<float> p(r.anchorX + halfW, r.anchorY + halfH);
    p.RotateAround(math::CVector2<float>(r.centerX, r.centerY), double(radians - r.angle));
    SetAngle(360.0f - radians * kDegreesPerRadian);
    r.angle = radians;
    // The anchor keeps the corner with its fraction, and the next turn starts from it, so cutting
    // the position to whole pixels does not add up over many small turns.
    r.anchorX = p.x - halfW;
    r.anchorY = p.y - halfH;
    int x = 0, y = 0;
    if (TruncToInt(double(r.anchorX + 0.5f), x) && TruncToInt(double(r.anchorY + 0.5f), y))
        SetPosition(x, y);
    r.centerX -= float(GetX());
    r.centerY -= float(GetY());
}

void CSprite::SetAlpha(unsigned char a)
{
    if (IsEmpty() || a == alpha)
        return;
    Invalidate();
    alpha = a;
    if (current != base)
        Free(current);
    // Made from base, like the images of Resize and SetAngle; when none comes back, base is shown.
    IPixel* faded = base->SetAlpha(a);
    current = faded ? faded : base;
}

unsigned char CSprite::GetAlpha() const { return alpha; }

std::vector<float> CSprite::GetColorMultipliers() const
{
    return current ? current->GetColor() : std::vector<float>();
}

void CSprite::SetColorMultipliers(const std::vector<float>& multipliers)
{
    if (current)
        current->SetColor(multipliers);
}

void CSprite::SetPosition(int x, int y)
{
    if (x == rect.x && y == rect.y)
        return;
    Invalidate();
    rect.x = x;
    rect.y = y;
}

void CSprite::SetCenterPosition(const math::CVector2<float>& point)
{
    if (!Finite(point.x, point.y))
        return;
    int x = 0, y = 0;
    if (!rotationInfo) {
        if (TruncToInt(double(point.x - (float(rect.w) * 0.5f + 0.5f)), x) &&
            TruncToInt(double(point.y - (float(rect.h) * 0.5f + 0.5f)), y))
            SetPosition(x, y);
        return;
    }
    CRotationInfo& r = *rotationInfo;
    if (!TruncToInt(double(point.x - r.centerX + 0.5f), x) || !TruncToInt(double(point.y - r.centerY + 0.5f), y))
        return;
    // The anchor moves by the same whole-pixel step as the sprite, which keeps its fraction for
    // later turns.
    r.anchorX += float(Sub(x, GetX()));
    r.anchorY += float(Sub(y, GetY()));
    SetPosition(x, y);
}

void CSprite::SetCenterPosition(int x, int y) { SetCenterPosition(math::CVector2<float>(float(x), float(y))); }

void CSprite::SetRotationCenter(float x, float y)
{
    if (!Finite(x, y))
        return;
    if (!rotationInfo)
        rotationInfo.reset(new CRotationInfo);
    CRotationInfo& r = *rotationInfo;
    r.centerX = x;
    r.centerY = y;
    // The centre is relative to the sprite's corner, and the anchor starts at that corner.
    r.anchorX = float(rect.x);
    r.anchorY = float(rect.y);
    // Degrees and radians run in opposite directions: 90 degrees is kept as about 4.712, and 0
    // degrees as a full turn, about 6.283.
    r.angle = (360.0f - angle) / kDegreesPerRadian;
}

void CSprite::SetRotationCenter(int x, int y) { SetRotationCenter(float(x), float(y)); }

// The sprite keeps ownership; the pointer is null until a rotation centre is set.
CSprite::CRotationInfo* CSprite::GetRotationInfo() const { return rotationInfo.get(); }

void CSprite::PlayAnimation(const std::string&) {}

void CSprite::SetText(const std::string&) {}

std::string CSprite::GetText() const { return std::string(); }

void CSprite::SetUseCamera(bool use)
{
    useCamera = use;
    if (current)
        current->SetProperty(kPropertyUseCamera, CAnyContainer(use));
}

bool CSprite::GetUseCamera() const { return useCamera; }

void CSprite::Update() {}

void CSprite::SetParent(CSpriteLayer* layer)
{
    // Detaching with none does not take the sprite out of the layer's list. listedBy stays set, so
    // the destructor or the next attachment can still do that.
    if (layer) {
        if (parent)
            parent->RemoveChild(this);
        else
            LeaveListingLayer();  // listed without a parent: hidden, or after SetParent(none)
        hiddenParent = nullptr;
    }
    parent = layer;
    // Counts as erased, so the next Redraw draws it and Erase does not put a background from the
    // former layer on the new one.
    drawState = kErased;
    if (layer) {
        // Both pointers are set before AddChild, so the layer receives a sprite that already
        // points at it.
        listedBy = layer;
        layer->AddChild(this);
    }
}

void CSprite::SetBackgroundUsage(bool keep) { keepBackground = keep; }

void CSprite::Invalidate()
{
    // Several changes between two redraws give one report. The flag is set before the call, so a
    // nested Invalidate returns at once. Without a parent the flag stays unset.
    if (!parent || reported)
        return;
    reported = true;
    parent->InvalidateChild(this);
}

void CSprite::SetImage(IPixel* image)
{
    if (image == current)
        return;
    Invalidate();
    if (image == base) {
        // Back to the base image from a transformed one.
        if (!onScreen)
            Free(current);
        current = image;
        return;
    }
    if (!onScreen) {
        if (base != current)
            Free(base);
        Free(current);
    }
    const bool screen = IsScreenSurface(image);
    if (keepBackground) {
        if (!screen) {
            RemakeBackground(image);
        } else {
            // A sprite showing the screen surface keeps no background, and the setting stays off
            // for later images until SetBackgroundUsage turns it on.
            Free(background);
            background = nullptr;
            keepBackground = false;
        }
    }
    current = base = image;
    onScreen = screen;
    rect.w = image ? image->GetWidth() : 0;
    rect.h = image ? image->GetHeight() : 0;
}

int CSprite::GetDirtyRectCount() const
{
    if (!reported)
        return 0;
    // After a move from x 10 to x 30 there are two: index 0 is the new place, index 1 the one last
    // drawn. An unmoved sprite has one.
    return lastDrawnRect == rect ? 1 : 2;
}

CRect<int> CSprite::GetDirtyRect(int index) const { return index == 1 ? lastDrawnRect : rect; }

IPixel* CSprite::GetImage(const CSprite* sprite) const { return sprite ? sprite->current : nullptr; }

void CSprite::SetDrawAlpha(unsigned char) {}

math::CVector2<float> CSprite::GetAbsoluteCenterPoint() const
{
    // A 20 by 20 sprite at (100, 100) gives (110, 110); with a rotation centre of (30, 10) it
    // gives (130, 110).
    math::CVector2<float> c(float(rect.w) * 0.5f, float(rect.h) * 0.5f);
    if (const CRotationInfo* r = GetRotationInfo())
        c = math::CVector2<float>(r->centerX, r->centerY);
    return math::CVector2<float>(c.x + float(GetX()), c.y + float(GetY()));
}

float CSprite::GetAngleInRadians() const
{
    if (rotationInfo)
        return rotationInfo->angle;
    // Without this case an unturned sprite would give a full turn instead of 0.
    if (angle == 0.0f)
        return 0.0f;
    return (360.0f - angle) * kRadiansPerDegree;
}

int ClampFileCoordinate(int value) { return std::clamp(value, -kMaxFileCoordinate, kMaxFileCoordinate); }

CRect<int> ClampFileRect(const CRect<int>& rect)
{
    // Positions may be negative down to the limit, while negative sizes become 0.
    return CRect<int>(ClampFileCoordinate(rect.x), ClampFileCoordinate(rect.y), std::clamp(rect.w, 0, kMaxFileCoordinate),
                      std::clamp(rect.h, 0, kMaxFileCoordinate));
}

}  // namespace vosk
