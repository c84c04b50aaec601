#pragma once
// pindle::CMapDrawingTool: the pen and the eraser with which the player doodles on the world
// map. It collects the world points of the stroke being drawn (its CMousePath part) while its
// stroke canvas paints the live stroke at the screen points (canvas depth 58, finished
// strokes 59); the eraser wipes along its path over a target drawing and its sprites. While
// the tool is disabled every operation does nothing, except that the end of a stroke or an
// erase begun before still ends it, keeping nothing: a release always ends its gesture.
//
// TakeDoodle turns a released stroke into what the map keeps: the stroke's sprite moved from
// the screen into the world (top-left corner through the game camera, size divided by its
// zoom) and a new drawing of the stroke's world points in the canvas colour. A stroke that
// paints no sprite keeps nothing: its drawing is freed at once.
//
// The map's colours live in "data/map/map_colors.xml" (root "ColorScheme") in the map's XML
// resource manager: ReadMapColors takes them from there, StoreMapColors writes the collection
// back into that document and flags it, so that the manager's next save (the one safe-save
// path) writes it to the user data folder. Main thread only.

#include <memory>
#include <vector>

#include "pindle_full/cdrawingeraser.h"
#include "pindle_full/cmousepath.h"
#include "pindle_full/cstrokecanvas.h"
#include "pindle_full/utils/ccolorcollection.h"
#include "vosk/utils/math/vector2.h"

namespace pindle {

class CPindleDrawingData;
class CXmlResourceManager;

extern const char* const kMapColorsFile;  // "data/map/map_colors.xml"

class CMapDrawingTool : public CMousePath
{
public:
    typedef vosk::math::CVector2<int> Vec2i;
    typedef vosk::math::CVector2<float> Vec2f;

    static const int kCanvasDepth = 58;
    static const int kStrokeDepth = 59;

    // An empty path, a new stroke canvas (screen points), the eraser; enabled.
    CMapDrawingTool();
    ~CMapDrawingTool();
    CMapDrawingTool(const CMapDrawingTool&) = delete;
    CMapDrawingTool& operator=(const CMapDrawingTool&) = delete;

    void BeginStroke(const Vec2i& screen, const Vec2f& world);
    void ContinueStroke(const Vec2i& screen, const Vec2f& world);
    // The painted stroke's sprite (at its screen place); the path is cleared. Empty when no
    // stroke was being drawn.
    CSpriteHandle EndStroke();
    // Ends the stroke as a doodle: the sprite placed in the world, and the stroke's drawing
    // (the caller's). Both empty when the stroke painted nothing.
    std::unique_ptr<CPindleDrawingData> TakeDoodle(CSpriteHandle& sprite);

    void SetEraseTarget(const std::vector<CSpriteHandle>& sprites, CPindleDrawingData* drawing, float scale);
    void BeginErase(const Vec2f& world);
    void ContinueErase(const Vec2f& world);
    void EndErase();

    // The colour of the strokes from now on.
    void SetColor(const vosk::CColor<unsigned char>& color);
    vosk::CColor<unsigned char> GetColor() const;

    void SetEnabled(bool value) { enabled = value; }
    bool IsEnabled() const { return enabled; }
    bool IsDrawing() const { return drawing; }
    bool IsErasing() const { return erasing; }
    CStrokeCanvas& GetCanvas() { return *canvas; }
    CDrawingEraser& GetEraser() { return eraser; }

private:
    std::unique_ptr<CStrokeCanvas> canvas;
    bool drawing;
    bool erasing;
    CDrawingEraser eraser;
    bool enabled;
};

// Steps the colour for a mouse button of the map: middle (2) and wheel up (8) the next colour,
// wheel down (16) the previous one; true with the colour when the button steps colours.
bool StepMapColor(CColorCollection& colors, int button, CColorCollection::Color& color);

// The map's colours from the resource manager's "data/map/map_colors.xml"; an empty
// collection without a document.
void ReadMapColors(CXmlResourceManager* resources, CColorCollection& colors);
// Replaces that document's content by the collection (root "ColorScheme") and flags it.
void StoreMapColors(CXmlResourceManager* resources, const CColorCollection& colors);

}  // namespace pindle
