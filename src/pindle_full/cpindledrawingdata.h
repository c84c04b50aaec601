#pragma once
// Drawing data: what the player or a level designer drew, kept to be painted again.
//
// pindle::CPindleDrawingData is one stroke: its polyline in screen pixels (Points), the
// single brush stamp positions once the stroke has been erased at (UncompressedPoints), the
// colour, the brush file and the centre point its sprite turns about. A collection
// (pindle::CPindleDrawingDataCollection) holds a list of owned strokes behind the same
// interface, plus MoveBy, an offset stored with it that the painter applies once
// (ApplyMoveBy) before it paints.
//
// XML: a stroke is an element with attribute "version" ("1.3.1" when written; compared as
// text, character by character; a missing one is the oldest format, whose coordinates are
// moved by (112, 84) from the 800 x 600 screen into the middle of the 1024 x 768 one),
// "is_erasable", and children "Color", "BrushFile", "CenterPoint", "Points" and
// "UncompressedPoints". A collection is an element with "MoveBy" and one "DrawData" child per
// non-empty stroke; standalone drawing files use it as their root "DrawingData".
// Numbers that do not read as finite floats are skipped with their point.
//
// AddDrawing refuses strokes far outside the level (first x beyond -10000..11024) or with a
// coordinate that is not finite, and logs strokes that are merely suspicious (first x beyond
// -1024..2048). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "vosk/gfx/cbrush.h"
#include "vosk/utils/color/color.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/xml/xml_filesys.h"

namespace pindle {

// Where a stroke lies on its body's picture, set by the body's graphics: erase positions are
// moved by the offset and then turned about the reference centre by the rotation.
struct CDrawingPlacement
{
    float rotation = 0.0f;  // radians
    vosk::math::CVector2<float> referenceCentre;
    vosk::math::CVector2<float> offset;
};

class CPindleDrawingData
{
public:
    typedef vosk::math::CVector2<float> Vec2f;
    typedef vosk::math::CVector2<int> Vec2i;

    CPindleDrawingData();
    // Copies the points, colour and centre, then updates the bounds.
    CPindleDrawingData(const std::vector<Vec2f>& points, unsigned char r, unsigned char g, unsigned char b,
                       unsigned char a, const Vec2i& centre);
    // Every field except the placement, which the copy does not have (the brush shares
    // its images).
    CPindleDrawingData(const CPindleDrawingData& other);
    CPindleDrawingData& operator=(const CPindleDrawingData&) = delete;
    // Stops the progressive drawers of this drawing (they paint the rest at once).
    virtual ~CPindleDrawingData();

    // 1 for a stroke, 2 for a collection.
    virtual int GetType() const { return 1; }
    virtual bool IsEmpty() const { return Points.empty(); }
    virtual void Serialize(vosk::CXmlFileSys& fs);
    // Moves both point lists and the bounds by delta, the centre by delta truncated.
    virtual void Translate(const Vec2f& delta);
    // Bounds of Points; (1000000, 1000000) and (-1000000, -1000000) when there are none.
    virtual void UpdateBounds();
    // Smallest x and y of Points; (100000000, 10000000) when there are none.
    virtual Vec2f GetTopLeft() const;
    // Points p become (p - centre) * factors + centre; the bounds stay.
    virtual void Scale(const Vec2f& factors, const Vec2f& centre);
    // Points turn about the pivot (radians); the bounds stay.
    virtual void Rotate(float angle, const Vec2f& pivot);
    // Erases the stamps within the radius of the point; see the source for the rule. A
    // stroke erased for the first time gets its stamp positions from its brush.
    virtual void EraseAt(const Vec2f& point, float radius);

    std::vector<Vec2f> Points;
    std::vector<Vec2f> UncompressedPoints;
    bool erasable;
    vosk::CColor<unsigned char> color;
    Vec2i centerPoint;
    vosk::CBrush brush;  // read from the brush file when first needed (and when read from XML)
    std::string brushFile;
    Vec2f boundsMin;
    Vec2f boundsMax;
    std::unique_ptr<CDrawingPlacement> placement;  // never copied or stored
};

// Stops the slow drawers painting the drawing (cslowdrawer.h); its destructor calls it.
void StopSlowDrawersFor(const CPindleDrawingData* drawing);

class CPindleDrawingDataCollection : public CPindleDrawingData
{
public:
    CPindleDrawingDataCollection();
    // Deep copies of the strokes and the same MoveBy.
    CPindleDrawingDataCollection(const CPindleDrawingDataCollection& other);
    ~CPindleDrawingDataCollection() override;

    int GetType() const override { return 2; }
    bool IsEmpty() const override { return drawings.empty(); }
    void Serialize(vosk::CXmlFileSys& fs) override;
    void Translate(const Vec2f& delta) override;
    void UpdateBounds() override;
    // Smallest over the strokes; (1000000, 100000) when there are none.
    Vec2f GetTopLeft() const override;
    void Scale(const Vec2f& factors, const Vec2f& centre) override;
    void Rotate(float angle, const Vec2f& pivot) override;
    void EraseAt(const Vec2f& point, float radius) override;

    // Takes a stroke (true: the collection now owns it). Null, a stroke without points and a
    // refused stroke are not taken and stay the caller's. A collection's strokes are copied in
    // and the given collection is deleted (true); adding the collection to itself does nothing.
    bool AddDrawing(CPindleDrawingData* drawing);

    // Moves every stroke that has points (both lists, bounds and centre) by MoveBy and sets
    // MoveBy to (0, 0), so a drawing is placed once however often it is painted or saved.
    void ApplyMoveBy();

    std::vector<CPindleDrawingData*> drawings;  // owned, in order
    Vec2i MoveBy;
};

// A new deep copy by type (a collection or a stroke); null for null or another type.
CPindleDrawingData* CloneDrawingData(const CPindleDrawingData* drawing);

// Deletes every erasable stroke of the collection; the others keep their order.
void RemoveErasableDrawings(CPindleDrawingDataCollection* collection);

// Reverses both point lists; null is allowed.
void ReverseDrawingPoints(CPindleDrawingData* drawing);

// Moves every point by its own random offset within [-amount, amount]; the stamp positions
// drift by a running offset instead. Bounds stay.
void JitterDrawingData(CPindleDrawingData* drawing, float amount);

// Erases along the path, every `step` pixels of each segment (segments shorter than a step:
// at their start).
void EraseAlongPath(CPindleDrawingData* drawing, std::vector<vosk::math::CVector2<float>> path, float radius,
                    float step);

// A one-point stroke with the eraser brush (read from its file) and a transparent colour.
CPindleDrawingData* CreateEraserDot(const vosk::math::CVector2<int>& point);

// Field binders of the XML form ---------------------------------------------------------------

// Attributes "r", "g", "b", "a" (0 to 255) and, when writing, "_hex": eight upper-case hex
// digits for blue, green, red and alpha. Reading takes the channels present and in range.
struct CColorSerializer
{
    vosk::CColor<unsigned char>* color;
    void Serialize(vosk::CXmlFileSys& fs);
};

// Integer attributes "x" and "y"; reading adds the offset afterwards (also to missing ones).
struct CPointSerializer
{
    vosk::math::CVector2<int>* point;
    vosk::math::CVector2<int> offset;
    void Serialize(vosk::CXmlFileSys& fs);
};

// Points as one "DrawData" text, a point written only when at least 1 pixel from the last
// written one (starting from (0, 0)). Reading empties the list and takes every "DrawData"
// text and every older "P" element (attributes "x", "y"; one warning per list), in order,
// moved by the offset.
struct CDrawDataSerializer
{
    std::vector<vosk::math::CVector2<float>>* points;
    vosk::math::CVector2<float> offset;
    void Serialize(vosk::CXmlFileSys& fs);
};

}  // namespace pindle
