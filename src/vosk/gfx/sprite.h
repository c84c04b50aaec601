#pragma once
// vosk::CSprite: the base of everything the engine draws. A sprite is a rectangle on a target
// (position, size, depth z) showing an image surface. It keeps the image that was set (the
// base image) and the one it shows (the current image); resizing, rotating and fading replace
// the current image by the base image's transformed surface, which may be a new copy (owned
// and freed when replaced) or the base image itself (Direct3D surfaces change in place).
//
// A sprite draws itself only when a layer asks: Draw blits the current image onto the
// target sprite's image (through the camera when the use-camera flag is on), and the
// dirty-rectangle side (Erase, Redraw, SaveBackground, RestoreBackground) keeps a
// background buffer of the pixels under it. Changes report the sprite to its layer once
// (Invalidate) until its next Redraw. A smaller z is drawn later, in front.
//
// Layers: SetParent attaches, SetVisible hides and shows. The sprite remembers the layer
// that lists it even after SetParent(none) and leaves that layer when it is attached
// elsewhere or destroyed; a layer that dies is forgotten by every sprite, shown or hidden.
// Images and the background buffer are owned and freed through Gfx::FreeImage, except on a
// sprite made on the screen surface. Sprites come from the sprite pool. Bad numbers (not a
// number, beyond int, negative sizes) leave the sprite as it was; nothing is logged.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vosk/gfx/pixel.h"
#include "vosk/utils/math/rect.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/memorypool/memorypool.h"

namespace vosk {

class CSpriteLayer;
class CXmlFileSys;

class CSprite : public CMemoryPoolObject<CSprite, 150>
{
public:
    // The pivot for turning about a centre.
    class CRotationInfo
    {
    public:
        float angle = 0;    // absolute, radians
        float centerX = 0;  // relative to the top-left corner
        float centerY = 0;
        float anchorX = 0;  // the position when the pivot was set, moved along by centring and turning
        float anchorY = 0;
    };

    // Draw states: redrawing acts on kChanged and kErased.
    enum EDrawState
    {
        kDrawn = 0,
        kChanged = 1,
        kErased = 2,  // also newly attached
    };

    CSprite();
    // Takes the image over; the rect becomes the image's selected rectangle.
    explicit CSprite(IPixel* image);
    ~CSprite() override;
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    virtual int GetType() const;
    // No current image: nothing to draw.
    virtual bool IsEmpty() const;
    // The sprite record. Reading frees the images the sprite had and loads the named one.
    virtual void Serialize(CXmlFileSys& fs);
    virtual std::string GetFileName() const;
    virtual void SetFileName(const std::string& name);
    virtual void SetX(int x);
    virtual void SetY(int y);
    virtual void SetZ(int z);
    virtual void SetRect(const CRect<int>& r);
    virtual int GetX() const;
    virtual int GetY() const;
    virtual int GetZ() const;
    virtual CRect<int> GetRect() const;
    // Selects the part of the current image that is shown; w and h follow it.
    virtual void SetClipRect(const CRect<int>& r);
    virtual CRect<int> GetClipRect() const;
    // Drawing clip rectangle in the target's coordinates.
    virtual void SetScrollRect(const CRect<int>& r);
    virtual CRect<int> GetScrollRect() const;
    virtual bool DrawPart(CSprite* target, const CRect<int>& area);
    virtual bool Draw(CSprite* target);
    virtual bool RestoreBackground(CSprite* target);
    virtual bool SaveBackground(CSprite* target);
    virtual bool Erase(CSprite* target);
    virtual bool Redraw(CSprite* target);
    virtual void SetVisible(bool shown);
    virtual void Resize(int w, int h);
    // Resizes to the image's whole size times the factors, keeping the centre.
    virtual void Scale(float sx, float sy);
    virtual void SetAngle(float degrees);
    // Turns the sprite about its rotation centre (half its size when none was set).
    virtual void SetCenterRotation(float radians);
    virtual void SetAlpha(unsigned char alpha);
    virtual unsigned char GetAlpha() const;
    virtual std::vector<float> GetColorMultipliers() const;
    virtual void SetColorMultipliers(const std::vector<float>& multipliers);
    virtual void SetPosition(int x, int y);
    // Places the rotation centre (or, without one, the middle) on the point.
    virtual void SetCenterPosition(const math::CVector2<float>& point);
    virtual void SetCenterPosition(int x, int y);
    // The pivot, relative to the top-left corner.
    virtual void SetRotationCenter(float x, float y);
    virtual void SetRotationCenter(int x, int y);
    virtual CRotationInfo* GetRotationInfo() const;
    virtual void PlayAnimation(const std::string& name);
    virtual void SetText(const std::string& text);
    virtual std::string GetText() const;
    virtual void SetUseCamera(bool use);
    virtual bool GetUseCamera() const;
    virtual void Update();
    // Attaches to the layer. None only forgets the parent: the layer keeps listing the
    // sprite until the sprite is attached elsewhere or destroyed.
    virtual void SetParent(CSpriteLayer* layer);
    // Only the flag; the buffer is made by the next image change.
    virtual void SetBackgroundUsage(bool keep);
    // Reports the sprite to its layer, once until its next Redraw.
    virtual void Invalidate();
    virtual void SetImage(IPixel* image);
    virtual int GetDirtyRectCount() const;
    virtual CRect<int> GetDirtyRect(int index) const;
    // The current image of the sprite given (not of this one); none for none.
    virtual IPixel* GetImage(const CSprite* sprite) const;
    virtual void SetDrawAlpha(unsigned char alpha);

    math::CVector2<float> GetAbsoluteCenterPoint() const;
    float GetAngleInRadians() const;
    float GetAngle() const { return angle; }  // degrees of the last image rotation
    float GetScaleX() const { return scaleX; }
    float GetScaleY() const { return scaleY; }
    CSpriteLayer* GetParent() const { return parent; }
    CSpriteLayer* GetHiddenParent() const { return hiddenParent; }
    IPixel* GetCurrentImage() const { return current; }
    IPixel* GetBaseImage() const { return base; }
    IPixel* GetBackgroundBuffer() const { return background; }
    bool GetBackgroundUsage() const { return keepBackground; }
    int GetDrawState() const { return drawState; }
    CRect<int> GetLastDrawnRect() const { return lastDrawnRect; }
    bool IsReported() const { return reported; }

    // Names other parts of the game use.
    void SetSize(int w, int h) { Resize(w, h); }
    void SetScale(float sx, float sy) { Scale(sx, sy); }
    void SetCenterPoint(float x, float y) { SetRotationCenter(x, y); }
    void SetCenterPoint(int x, int y) { SetRotationCenter(x, y); }
    CRotationInfo* GetCenterPoint() const { return GetRotationInfo(); }
    void SetLayer(CSpriteLayer* layer) { SetParent(layer); }
    void SetSurface(IPixel* image) { SetImage(image); }
    IPixel* GetSurface() const { return current; }
    void SetDepth(int z) { SetZ(z); }
    int GetDepth() const { return GetZ(); }
    void MoveTo(int x, int y) { SetPosition(x, y); }
    void MoveCenterTo(const math::CVector2<float>& point) { SetCenterPosition(point); }
    void MoveCenterTo(int x, int y) { SetCenterPosition(x, y); }
    CRect<int> GetImageRect() const { return GetClipRect(); }
    void SetAngleInRadians(float radians) { SetCenterRotation(radians); }
    void SetRotation(float radians) { SetCenterRotation(radians); }

    // Kept by the layers: a layer that lists the sprite (AddChild, HideChild) becomes its
    // listing layer unless it has one; one that takes it out (RemoveChild) stops being it.
    void NoteListedBy(CSpriteLayer* layer);
    void ForgetListedBy(const CSpriteLayer* layer);

    // A layer is being destroyed: every live sprite drops its references to it (one whose
    // parent it is gets SetParent(none) first). Runs over all live sprites.
    static void ForgetLayerEverywhere(const CSpriteLayer* layer);

    // The graphics back end is going: every live sprite gives its images and background
    // buffer back (a sprite on the screen surface only forgets it) and is left empty.
    static void ReleaseImagesOfAllSprites();
    static int GetLiveCount();

protected:
    // Fields for derived classes that keep them without the base behaviour.
    void StorePosition(int x, int y)
    {
        rect.x = x;
        rect.y = y;
    }
    void StoreAngle(float degrees) { angle = degrees; }
    void StoreAlpha(unsigned char a) { alpha = a; }
    // For sprites that size themselves: the factors of their last scaling.
    void SetScaleFactors(float sx, float sy)
    {
        scaleX = sx;
        scaleY = sy;
    }

private:
    void FreeImages();
    // A magenta buffer of the image's size, or none for an image without size.
    void RemakeBackground(IPixel* sizeOf);
    // Destination and source of drawing the rect r onto the target, cut by the scroll rect;
    // zero-sized when the scroll rect leaves nothing.
    void DrawRects(const CSprite& target, const CRect<int>& r, bool testOverlap, CRect<int>& source,
                   CRect<int>& destination) const;
    void ClampToScrollRect(CRect<int>& source, CRect<int>& destination) const;
    // Leaves the layer that lists it while it has no parent.
    void LeaveListingLayer();
    void OnLayerDestroyed(const CSpriteLayer* layer);
    void Link();
    void Unlink();

    CSpriteLayer* parent = nullptr;
    CSpriteLayer* hiddenParent = nullptr;
    IPixel* current;
    IPixel* base;
    IPixel* background = nullptr;
    bool keepBackground = false;
    CRect<int> rect;
    std::unique_ptr<CRect<int>> scrollRect;
    int z = 100;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    unsigned char alpha = 255;
    float angle = 0;
    int drawState = kDrawn;
    CRect<int> lastDrawnRect;
    bool reported = false;
    std::string fileName;
    bool useCamera = true;
    std::unique_ptr<CRotationInfo> rotationInfo;

    // The layer whose shown or hidden list holds this sprite (after SetParent(none) too).
    CSpriteLayer* listedBy = nullptr;
    // The current image is the screen surface: it is never freed.
    bool onScreen = false;
    // Every live sprite, for the back end's shutdown.
    CSprite* previousLive = nullptr;
    CSprite* nextLive = nullptr;
};

// Positions and sizes read from sprite files are held to this magnitude (sizes to 0 and
// up), so that the sums the drawing makes of a few of them stay inside int.
constexpr int kMaxFileCoordinate = 1 << 24;
int ClampFileCoordinate(int value);
CRect<int> ClampFileRect(const CRect<int>& rect);

}  // namespace vosk
