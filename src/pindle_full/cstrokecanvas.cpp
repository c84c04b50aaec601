// The live stroke canvas and the reading of brush files.
#include "pindle_full/cstrokecanvas.h"
#include "pindle_full/logicalscreen.h"

#include <algorithm>

#include "pindle_full/gameutils.h"
#include "vosk/gfx/pixel.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

namespace {

typedef vosk::math::CVector2<int> Vec2i;

const char* const kDefaultBrushFile = "data/gfx/pindle_brush.xml";

// The canvas surface reaches this far beyond each side of the logical screen.
const int kCanvasMargin = 50;
// The margin counts on both sides: 1024 + 2 * 50 = 1124. A screen coordinate becomes a surface
// coordinate by adding 50, so screen x -50 is column 0 and x 1074 lies just past the last column.
const int kCanvasWidth = kLogicalScreenWidth + 2 * kCanvasMargin;
const int kCanvasHeight = kLogicalScreenHeight + 2 * kCanvasMargin;
// The visible rectangle grows by this much on each side the brush reaches.
const int kVisibleStep = 50;

// The smallest rectangle holding both.
vosk::CRect<int> Union(const vosk::CRect<int>& a, int left, int top, int right, int bottom)
{
    // The second rectangle comes as edges, not as a size. Right and bottom are exclusive, so both
    // are turned into edges before the sizes are taken: x 10, w 20 joined with left 5, right 25
    // gives x 5, w 25.
    const int x0 = std::min(a.x, left), y0 = std::min(a.y, top);
    const int x1 = std::max(a.x + a.w, right), y1 = std::max(a.y + a.h, bottom);
    return vosk::CRect<int>(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

// Brush files ----------------------------------------------------------------------------------

void SetBrushPaintColor(vosk::CBrush& brush, const vosk::CColor<unsigned char>& color)
{
    brush.SetColor(color.b, color.g, color.r, color.a);
}

bool ReadBrushFile(vosk::CBrush& brush, const std::string& fileName)
{
    // Saved before the load, because the failure path replaces the whole brush and has to put this
    // colour back.
    const vosk::CPixelColor color = brush.GetColor();
    const char* problem = nullptr;
    // The name is checked first, so a refused name never reaches the XML loader.
    if (!IsSafeDataPath(fileName))
        problem = "refused brush file name";
    else if (!vosk::LoadXmlFile<vosk::CBrush>(brush, fileName, "Brush"))
        problem = "couldn't read brush file";
    if (!problem)
        return true;
    vosk::CLog::GetSingleton()->Warning() << "ReadBrushFile() - " << problem << ": \"" << LoggableName(fileName)
                                          << "\", the default brush is used" << std::endl;
    // A load that fails part way may have changed some fields, so the brush starts again from a
    // default one.
    brush = vosk::CBrush();
    brush.SetColor(color);
    return false;
}

bool ReadBrushFile(const std::string& fileName, vosk::CBrush& brush) { return ReadBrushFile(brush, fileName); }

// The canvas ---------------------------------------------------------------------------------

class CStrokeCanvas::CStrokeCanvasImpl
{
public:
    explicit CStrokeCanvasImpl(bool throughCamera);

    void BeginStroke(const Vec2i& p);
    void ContinueStroke(const Vec2i& p);
    CSpriteHandle CreateSprite();
    // The canvas sprite's image; none once the graphics back end took the images back.
    vosk::IPixel* Surface() const { return canvasSprite->GetCurrentImage(); }

    vosk::CBrush brush;
    std::string brushFile = kDefaultBrushFile;
    CSpriteHandle canvasSprite;
    vosk::CColor<unsigned char> color{55, 68, 223, 0};
    Vec2i lastPoint;
    // Both rectangles use the same coordinates as the stroke points. This one is what the sprite
    // shows and grows in coarse steps; painted follows the brush closely and decides what
    // CreateSprite cuts out.
    vosk::CRect<int> visible;
    vosk::CRect<int> painted;
    bool strokeBegun = false;
    bool throughCamera;
    int canvasDepth = 100;
    int resultDepth = 110;
};

CStrokeCanvas::CStrokeCanvasImpl::CStrokeCanvasImpl(bool camera) : throughCamera(camera)
{
    // Read first, coloured second: reading can replace the brush, and its colour must end up
    // matching the color field.
    ReadBrushFile(brush, brushFile);
    SetBrushPaintColor(brush, color);

    vosk::IPixel* surface = Gfx::NewBuffer(kCanvasWidth, kCanvasHeight);
    surface->Clean(vosk::CRect<int>(0, 0, kCanvasWidth, kCanvasHeight));
    vosk::CSprite* sprite = new vosk::CSprite(surface);
    sprite->SetUseCamera(throughCamera);
    sprite->SetZ(canvasDepth);
    sprite->SetParent(vosk::CScreenLayer::GetSingleton());
    sprite->SetPosition(-kCanvasMargin, -kCanvasMargin);
    canvasSprite = sprite;
}

void CStrokeCanvas::CStrokeCanvasImpl::BeginStroke(const Vec2i& p)
{
    // Set even when a stroke is already begun: a second call moves the pen, and the next line
    // starts from the new point.
    lastPoint = p;
    if (strokeBegun)
        return;
    // A new stroke starts its own spacing and dash pattern.
    brush.ResetStroke();
    const Vec2i half = brush.GetHalfSize();
    // Nothing is painted yet; the area starts at the brush's own extent, so a half size of 8 gives
    // 16 x 16 around the point.
    painted = vosk::CRect<int>(p.x - half.x, p.y - half.y, 2 * half.x, 2 * half.y);

    // Never beyond the canvas' right and bottom edges (x 1074, y 818).
    visible = vosk::CRect<int>(p.x - 100, p.y - 100, 200, 200);
    // At p.x 1000 the right edge would be 1100, so the width becomes 1074 + 100 - 1000 = 174 and
    // the rectangle ends at 1074. The lower bound of 0 serves points more than 100 past the edge.
    const int right = kCanvasWidth - kCanvasMargin, bottom = kCanvasHeight - kCanvasMargin;
    if (p.x + 100 > right)
        visible.w = std::max(0, right + 100 - p.x);
    if (p.y + 100 > bottom)
        visible.h = std::max(0, bottom + 100 - p.y);
    canvasSprite->SetScrollRect(visible);
    strokeBegun = true;
}

void CStrokeCanvas::CStrokeCanvasImpl::ContinueStroke(const Vec2i& p)
{
    if (!strokeBegun) {
        lastPoint = p;
        return;
    }

    // The area the brush may touch around the point.
    const Vec2i size = brush.GetSize();
    // A whole brush size on each side, twice what a centred brush covers, which leaves room to
    // spare.
    const int left = p.x - size.x, right = p.x + size.x, top = p.y - size.y, bottom = p.y + size.y;
    painted = Union(painted, left, top, right, bottom);

    // One step on each side that the area reaches.
    if (right >= visible.x + visible.w)
        visible.w += kVisibleStep;
    // Moving the left edge must also widen the rectangle, or the right edge would move along: x
    // 300, w 200 becomes x 250, w 250, still ending at 500. The top works alike.
    if (visible.x >= left) {
        visible.x -= kVisibleStep;
        visible.w += kVisibleStep;
    }
    if (bottom >= visible.y + visible.h)
        visible.h += kVisibleStep;
    if (visible.y >= top) {
        visible.y -= kVisibleStep;
        visible.h += kVisibleStep;
    }
    if (canvasSprite->GetScrollRect() != visible)
        canvasSprite->SetScrollRect(visible);

    // The canvas's own brush is passed, not a copy, so spacing and dashes run on from one segment
    // to the next. lastPoint may change only after this call.
    vosk::DrawBrushLine(lastPoint, p, &brush, canvasSprite.Get());
    lastPoint = p;
}

CSpriteHandle CStrokeCanvas::CStrokeCanvasImpl::CreateSprite()
{
    CSpriteHandle result;
    vosk::IPixel* canvasSurface = Surface();
    if (strokeBegun && canvasSurface) {
        // Only what lies on the canvas was painted.
        const int x0 = std::max(painted.x, -kCanvasMargin), y0 = std::max(painted.y, -kCanvasMargin);
        // Clipped to the surface in screen coordinates: painted x -80, w 200 gives x0 -50 and x1
        // 120, so 170 columns are copied from column 0.
        const int x1 = std::min(painted.x + painted.w, kCanvasWidth - kCanvasMargin);
        const int y1 = std::min(painted.y + painted.h, kCanvasHeight - kCanvasMargin);
        // False for a stroke wholly outside the canvas or a brush without extent; the result then
        // stays empty.
        if (x1 > x0 && y1 > y0) {
            const int w = x1 - x0, h = y1 - y0;
            vosk::IPixel* surface = Gfx::NewBuffer(w, h);
            if (!surface->IsNull()) {
                canvasSurface->BlitTo(surface, vosk::CRect<int>(x0 + kCanvasMargin, y0 + kCanvasMargin, w, h),
                                      vosk::CRect<int>(0, 0, w, h));
                vosk::CSprite* sprite = new vosk::CSprite(surface);
                // The clipped corner, not painted's, so the cut-out picture appears exactly where
                // it was drawn.
                sprite->SetPosition(x0, y0);
                sprite->SetZ(resultDepth);
                sprite->SetParent(vosk::CScreenLayer::GetSingleton());
                result = sprite;
            }
        }
    }

    // Hide and clear the canvas for the next stroke.
    strokeBegun = false;
    // Clearing comes after the copy above, which reads the same surface. The old rectangles may
    // stay, since the next BeginStroke sets both anew.
    canvasSprite->SetScrollRect(vosk::CRect<int>(0, 0, 1, 1));
    if (canvasSurface)
        canvasSurface->Clean(vosk::CRect<int>(0, 0, kCanvasWidth, kCanvasHeight));
    return result;
}

CStrokeCanvas::CStrokeCanvas(bool throughCamera) : impl(new CStrokeCanvasImpl(throughCamera)) {}

// Defined here, where CStrokeCanvasImpl is complete; unique_ptr cannot delete it from the header.
CStrokeCanvas::~CStrokeCanvas() = default;

void CStrokeCanvas::BeginStroke(const Vec2i& point) { impl->BeginStroke(point); }

void CStrokeCanvas::ContinueStroke(const Vec2i& point) { impl->ContinueStroke(point); }

CSpriteHandle CStrokeCanvas::CreateSprite() { return impl->CreateSprite(); }

void CStrokeCanvas::SetColor(const vosk::CColor<unsigned char>& color)
{
    // Kept in ordinary channel order for GetColor; only the brush holds red and blue exchanged.
    impl->color = color;
    SetBrushPaintColor(impl->brush, color);
}

vosk::CColor<unsigned char> CStrokeCanvas::GetColor() const { return impl->color; }

void CStrokeCanvas::LoadBrushFile(const std::string& fileName)
{
    if (fileName == impl->brushFile)
        return;
    // The name is stored before the read and kept even if that fails, so asking for the same file
    // again does not retry it.
    impl->brushFile = fileName;
    ReadBrushFile(impl->brush, fileName);
}

// The live brush, not a copy: changes made through it affect the next painted segment.
vosk::CBrush& CStrokeCanvas::GetBrush() { return impl->brush; }

std::string CStrokeCanvas::GetBrushFile() const { return impl->brushFile; }

void CStrokeCanvas::SetCanvasDepth(int depth)
{
    impl->canvasDepth = depth;
    impl->canvasSprite->SetZ(depth);
}

void CStrokeCanvas::SetResultDepth(int depth) { impl->resultDepth = depth; }

bool CStrokeCanvas::IsStrokeBegun() const { return impl->strokeBegun; }

vosk::CSprite* CStrokeCanvas::GetCanvasSprite() const { return impl->canvasSprite.Get(); }

}  // namespace pindle
