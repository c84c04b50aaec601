#pragma once
// Strokes into pictures.
//
// pindle::CStrokeCanvas paints the stroke the player is drawing straight into one
// preallocated 1124 x 868 surface, whose sprite sits at (-50, -50) (so it reaches 50 pixels
// beyond every side of the 1024 x 768 screen) at depth 100 and shows only a rectangle around
// the stroke, grown in 50-pixel steps. When the stroke ends, CreateSprite cuts the painted
// area out into a sprite of its own (depth 110) and clears the canvas.
//
// CreateDrawing paints stored drawing data (a stroke or a collection) into a new sprite of
// the screen layer: at once, or through progressive drawers (cslowdrawer.h) while slow
// drawing is on. A collection's MoveBy is applied to its strokes once, before painting.
//
// Brush files are read with ReadBrushFile. A name that IsSafeDataPath refuses, or a file
// that does not read, leaves the default brush (no images: it paints nothing) and logs one
// line; the brush keeps its colour either way.
//
// Refused: drawings without points (no sprite); coordinates that are not finite numbers, a
// scale that is not above 0, and drawings whose surface would be over kMaxDrawingSide
// pixels on a side (one line each, no sprite). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "vosk/gfx/cbrush.h"
#include "vosk/gfx/sprite.h"
#include "vosk/utils/color/color.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/smartptr/smartptr.h"

namespace pindle {

class CPindleDrawingData;

typedef vosk::CSmartPtr<vosk::CSprite> CSpriteHandle;

// Surfaces of painted drawings are at most this many pixels on a side.
constexpr int kMaxDrawingSide = 4096;

// Reads the brush from the file's root element "Brush". True when the file was read.
bool ReadBrushFile(vosk::CBrush& brush, const std::string& fileName);
bool ReadBrushFile(const std::string& fileName, vosk::CBrush& brush);

// Gives a brush that paints into pictures a drawing colour. Drawing colours are ordinary
// red, green and blue; a texel holds blue where a colour holds red, so the brush takes the
// colour with red and blue exchanged and the stroke shows in the colour the player chose.
void SetBrushPaintColor(vosk::CBrush& brush, const vosk::CColor<unsigned char>& color);

class CStrokeCanvas
{
public:
    // Reads "data/gfx/pindle_brush.xml" and makes the canvas sprite, drawn through the
    // camera when asked.
    explicit CStrokeCanvas(bool throughCamera);
    ~CStrokeCanvas();
    CStrokeCanvas(const CStrokeCanvas&) = delete;
    CStrokeCanvas& operator=(const CStrokeCanvas&) = delete;

    // Starts a stroke at the screen point (nothing more while one is begun).
    void BeginStroke(const vosk::math::CVector2<int>& point);
    // Paints from the last point to this one while a stroke is begun.
    void ContinueStroke(const vosk::math::CVector2<int>& point);
    // The painted area as a new sprite at its screen place (empty when no stroke was
    // begun); the canvas is hidden and cleared in any case.
    CSpriteHandle CreateSprite();

    // The brush takes the colour (alpha 0 as 255).
    void SetColor(const vosk::CColor<unsigned char>& color);
    vosk::CColor<unsigned char> GetColor() const;
    // Reads the brush from the file unless it is the current brush file.
    void LoadBrushFile(const std::string& fileName);
    vosk::CBrush& GetBrush();
    std::string GetBrushFile() const;
    void SetCanvasDepth(int depth);
    // The depth of the sprites cut out from now on.
    void SetResultDepth(int depth);

    bool IsStrokeBegun() const;
    // The sprite showing the live stroke; its scroll rectangle is the visible part.
    vosk::CSprite* GetCanvasSprite() const;

private:
    class CStrokeCanvasImpl;
    std::unique_ptr<CStrokeCanvasImpl> impl;
};

// Paints the drawing into a new sprite (see the header comment); the integer is not used.
// A stroke's sprite turns about its centre point, a collection's about the centre point of
// its last stroke that has one other than (0, 0).
CSpriteHandle CreateDrawing(CPindleDrawingData* drawing, int reserved, float scale);

// A new sprite at depth 110 in the screen layer, on a cleared surface covering the points
// with `radius` pixels to spare on each side; the surface is finer by 1 / scale and the
// sprite keeps the on-screen size. The brush takes the colour.
CSpriteHandle CreateStrokeCanvas(const std::vector<vosk::math::CVector2<float>>& points, vosk::CBrush& brush,
                                 const vosk::CColor<unsigned char>& color, int radius, float scale);

// Paints a stroke into the sprite with a copy of the brush, as a new brush stroke (the brush
// itself keeps its state, so painting again paints alike): brush lines between the points
// (whole pixels), or, when there are stamp positions, one stamp at each that lies more than
// the stamp limit from the position before it (erased stamps sit on their predecessors and
// paint nothing). Points that are not finite are skipped.
void PaintDrawingStroke(const std::vector<vosk::math::CVector2<float>>& points,
                        const std::vector<vosk::math::CVector2<float>>& uncompressed, vosk::CBrush& brush,
                        vosk::CSprite* sprite);

// The squared distance a stamp position must be from the one before it to be stamped:
// (Repeat * 0.33)^2 times the sprite's horizontal scale.
float GetStampLimit(const vosk::CBrush& brush, const vosk::CSprite* sprite);

}  // namespace pindle
