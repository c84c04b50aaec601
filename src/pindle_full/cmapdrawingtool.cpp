/*
 * Turns mouse gestures, given in screen and world points, into painted strokes and wipes on the
 * map, and carries the map's colours between their XML document and a collection. The flags
 * drawing and erasing gate the gestures: a begin sets one, a continue needs it, and the end clears
 * it even after the tool was disabled. A stroke feeds two records at once, the canvas in screen
 * points and the inherited path in world points, and TakeDoodle joins them again at the end.
 */
#include "pindle_full/cmapdrawingtool.h"

#include "pindle_full/ccamera.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cxmlresourcemanager.h"
#include "vosk/gfx/sprite.h"
#include "vosk/utils/math/mathutils.h"
#include "vosk/utils/xml/xml_serialize.h"

namespace pindle {

const char* const kMapColorsFile = "data/map/map_colors.xml";

CMapDrawingTool::CMapDrawingTool() : canvas(new CStrokeCanvas(false)), drawing(false), erasing(false), enabled(true)
{
    canvas->SetCanvasDepth(kCanvasDepth);
    canvas->SetResultDepth(kStrokeDepth);
}

CMapDrawingTool::~CMapDrawingTool() = default;

// A second press during a stroke is ignored, so the running stroke keeps its points.
void CMapDrawingTool::BeginStroke(const Vec2i& screen, const Vec2f& world)
{
    if (!enabled || drawing)
        return;
    drawing = true;
    AddPoint(world);
    canvas->BeginStroke(screen);
}

void CMapDrawingTool::ContinueStroke(const Vec2i& screen, const Vec2f& world)
{
    if (!enabled || !drawing)
        return;
    canvas->ContinueStroke(screen);
    AddPoint(world);
}

CSpriteHandle CMapDrawingTool::EndStroke()
{
    if (!drawing)
        return CSpriteHandle();
    drawing = false;
    Clear();
    CSpriteHandle sprite = canvas->CreateSprite();
    // Input switched off mid-stroke: the release still ends the stroke, which keeps nothing.
    return enabled ? sprite : CSpriteHandle();
}

std::unique_ptr<CPindleDrawingData> CMapDrawingTool::TakeDoodle(CSpriteHandle& sprite)
{
    // Emptied first, so that each early return below leaves the caller without an old sprite.
    sprite = CSpriteHandle();
    if (!drawing)
        return nullptr;
    if (!enabled) {
        EndStroke();
        return nullptr;
    }
    // The drawing must be built before EndStroke, which clears PathPoints. The zeros are only a
    // placeholder colour, replaced by the canvas colour on the next line.
    std::unique_ptr<CPindleDrawingData> data(
        new CPindleDrawingData(PathPoints, 0, 0, 0, 255, vosk::math::CVector2<int>(0, 0)));
    data->color = canvas->GetColor();
    data->brushFile = canvas->GetBrushFile();  // so that the map paints it again next time
    sprite = EndStroke();
    if (sprite.IsNull())
        return nullptr;  // a stroke without a picture keeps nothing

    // The sprite was painted in screen pixels, so its drawn size is divided by the zoom to look
    // the same in the world. Adding 0.5 before truncating rounds to the nearest pixel: a width of
    // 101 at zoom 2 gives 50.5, then 51. Without a camera the corner stays at its screen place and
    // the zoom at 1; a zoom of zero or less also counts as 1, which avoids a division by zero.
    const vosk::CRect<int> rect = sprite->GetRect();
    const float width = float(rect.w) * sprite->GetScaleX(), height = float(rect.h) * sprite->GetScaleY();
    float zoom = 1.0f;
    vosk::math::CVector2<float> corner(float(rect.x), float(rect.y));
    if (const CCamera* camera = CCamera::GetExisting()) {
        corner = camera->ScreenToWorld(vosk::math::CVector2<int>(rect.x, rect.y));
        if (camera->GetZoom() > 0.0f)
            zoom = camera->GetZoom();
    }
    sprite->SetPosition(vosk::math::TruncateToInt(corner.x), vosk::math::TruncateToInt(corner.y));
    sprite->Resize(vosk::math::TruncateToInt(width / zoom + 0.5f), vosk::math::TruncateToInt(height / zoom + 0.5f));
    return data;
}

// While the tool is disabled the call is ignored and the eraser keeps its earlier target.
void CMapDrawingTool::SetEraseTarget(const std::vector<CSpriteHandle>& sprites, CPindleDrawingData* target, float scale)
{
    if (!enabled)
        return;
    eraser.SetTouchedSprites(sprites);
    eraser.SetTarget(target);
    eraser.SetScale(scale);
}

void CMapDrawingTool::BeginErase(const Vec2f& world)
{
    if (!enabled || erasing)
        return;
    erasing = true;  // the eraser's path is empty: its last Apply forgot it
    eraser.AddPoint(world);
}

void CMapDrawingTool::ContinueErase(const Vec2f& world)
{
    if (!enabled || !erasing)
        return;
    eraser.AddPoint(world);
}

void CMapDrawingTool::EndErase()
{
    if (!erasing)
        return;
    erasing = false;
    // Input switched off mid-erase: the release still ends the erase, which wipes nothing.
    if (enabled)
        eraser.Apply();
    else
        eraser.DropPath();
}

void CMapDrawingTool::SetColor(const vosk::CColor<unsigned char>& color) { canvas->SetColor(color); }

vosk::CColor<unsigned char> CMapDrawingTool::GetColor() const { return canvas->GetColor(); }

// For a button that steps nothing, color keeps the value the caller passed in.
bool StepMapColor(CColorCollection& colors, int button, CColorCollection::Color& color)
{
    switch (button) {
    case 2:
    case 8:
        color = colors.GetNextColor();
        return true;
    case 16:
        color = colors.GetPrevColor();
        return true;
    default:
        return false;
    }
}

void ReadMapColors(CXmlResourceManager* resources, CColorCollection& colors)
{
    if (!resources)
        return;
    CXmlResourceManager::CXmlResource* document = resources->GetResource(kMapColorsFile, true);
    if (document && !document->document.IsNull())
        vosk::XmlConvertTo<CColorCollection>(document->document.Get(), colors);
}

void StoreMapColors(CXmlResourceManager* resources, const CColorCollection& colors)
{
    if (!resources)
        return;
    CXmlResourceManager::CXmlResource* document = resources->GetResource(kMapColorsFile, true);
    if (!document)
        return;
    // The tree is built before the document is touched, so a failed conversion leaves the old
    // content and its changed flag as they were.
    vosk::CXmlNode* tree = vosk::XmlConvertFrom<CColorCollection>(colors, "ColorScheme");
    if (!tree)
        return;
    document->document = types::CXmlNodePtr(tree);
    document->changed = true;
}

}  // namespace pindle
