#pragma once
// pindle::CPindleGraphicsBridge: the game's graphics bridge, the user data of every body of
// the game world. It owns the pictures that show the body (entry 0 the main picture, then
// strokes drawn onto the body and a highlight overlay), the drawing data the main picture is
// painted from, the tint, the body's id ("da_ball", rope names, "removeable" for strokes the
// player may erase), its collision listener and its reset record.
//
// After every physics step the physics task hands the bridge its body's position and angle;
// the bridge turns and moves its pictures through the game camera. It does nothing when
// neither changed, and places its pictures on the first update even for a body at rest at
// the origin (the last angle starts at 1.0). Rope segments stretch their piece picture from
// the next segment (or their own far end) to their own near end, until a joint breaks.
// While the debug option to show wireframes is on, every update also queues the body's
// outline (bridges older than 500 ms of application time: that is only drawing).
//
// A bridge the physics task made carries its level creation time, the level's step clock
// when it was made: the scripted collision rules weight the hits of new bodies by it, and
// clear it once they have (cscriptedcollisions.h). Bridges made elsewhere carry none.
//
// pindle::CPindleGraphicsBridgeFactory makes bridges (a sprite handle, possibly empty, as the
// main picture), stamped with its level clock's time when it has one. The selection outline
// is a dashed stroke painted onto a canvas of its own by an outline painter: the stroke
// canvas's, unless the factory was given another.
//
// Deleting a bridge unlinks its rope neighbours from its body, deletes the drawing data, the
// listener and the reset record, and drops its pictures (fading them out over 1000 ms when
// fade on delete is set). Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pindle_full/cstrokecanvas.h"
#include "vosk/gfx/sprite.h"
#include "vosk/physics/graphicsbridge.h"
#include "vosk/utils/color/color.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/smartptr/smartptr.h"

class b2Shape;

namespace pindle {

struct CBodyReadGeometry;
class CPindleDrawingData;
class ICollisionListener;

// The state the physics task puts a body back to.
struct CResetRecord
{
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    b2Vec2 linearVelocity{0.0f, 0.0f};
    float angularVelocity = 0.0f;
};

// Paints a drawing's points as one stroke onto a new canvas sprite covering the two corners
// (screen pixels), with the brush read from the brush file, its radius and the colour.
class IOutlinePainter
{
public:
    virtual ~IOutlinePainter() = default;
    virtual CSpriteHandle PaintOutline(const CPindleDrawingData& drawing, const std::string& brushFile,
                                       const vosk::CColor<unsigned char>& colour,
                                       const vosk::math::CVector2<float>& corner1,
                                       const vosk::math::CVector2<float>& corner2) = 0;
};

// The stroke canvas's painter (CreateStrokeCanvas and PaintDrawingStroke).
IOutlinePainter* GetStrokeCanvasOutlinePainter();

class CPindleGraphicsBridge final : public vosk::physics::IGraphicsBridge
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    // Drawing kinds.
    enum
    {
        kKindNone = -1,
        kKindBox = 0,
        kKindCircle = 1,
        kKindPolygon = 2,
        kKindLine = 3,
        kKindRopeSegment = 4
    };

    explicit CPindleGraphicsBridge(const CSpriteHandle& sprite);
    ~CPindleGraphicsBridge() override;
    CPindleGraphicsBridge(const CPindleGraphicsBridge&) = delete;
    CPindleGraphicsBridge& operator=(const CPindleGraphicsBridge&) = delete;

    // vosk::physics::IGraphicsBridge
    void Update(const b2Vec2& position, float angle, const b2Vec2& extra) override;
    void SetDrawingKind(int kind) override { drawingKind = kind; }
    // The "Gfx" record (cpindlegraphicsbridge_xml.cpp): reading replaces the pictures, the
    // drawing data, the reset record, the tint and the collision listener from the element;
    // a loaded listener takes the next number of a process-wide count, which also goes
    // between "[UID]" and "[/UID]" in the id.
    void Serialize(vosk::CXmlFileSys& fs) override;
    int GetDrawingKind() const { return drawingKind; }

    std::string GetId() const { return id; }
    void SetId(const std::string& text) { id = text; }

    // Also hands the body to the collision listener.
    void SetBody(b2Body* newBody);
    b2Body* GetBody() const { return body; }
    // Deletes the current listener, then owns the new one (may be none).
    void SetCollisionListener(ICollisionListener* listener);
    ICollisionListener* GetCollisionListener() const { return collisionListener; }

    // Rope links; a body (not none) also sets the link flag, which stays.
    void SetNextBody(b2Body* next);
    void SetPreviousBody(b2Body* previous);
    b2Body* GetNextBody() const { return nextBody; }
    b2Body* GetPreviousBody() const { return previousBody; }
    bool IsInRopeChain() const { return nextBody || previousBody; }

    // Owns the record (deleting the current one when it differs); none removes it.
    void SetResetRecord(CResetRecord* record);
    CResetRecord* GetResetRecord() const { return resetRecord; }

    // What the level document held for the body (cphysicsserializer.h); none for bodies
    // that were not read.
    void SetReadGeometry(const std::shared_ptr<const CBodyReadGeometry>& geometry) { readGeometry = geometry; }
    const CBodyReadGeometry* GetReadGeometry() const { return readGeometry.get(); }
    const std::shared_ptr<const CBodyReadGeometry>& GetSharedReadGeometry() const { return readGeometry; }

    // Paints the main picture again from the drawing data (a picture from a file, or none,
    // stays); the new picture takes the old one's centre point, depth, tint and place.
    void RepaintFromDrawingData();

    void SetFadeOnDelete(bool fade) { fadeOnDelete = fade; }
    bool GetFadeOnDelete() const { return fadeOnDelete; }
    // Application ms at construction (the wireframe's delay).
    unsigned int GetCreationTime() const { return creationTime; }
    void SetCreationTime(unsigned int ms) { creationTime = ms; }
    // Level ms at which the physics task made the bridge; none when it did not, or once a
    // scripted collision rule has given the body its one doubled speed.
    std::optional<std::uint32_t> GetLevelCreationTime() const { return levelCreationTime; }
    void SetLevelCreationTime(std::optional<std::uint32_t> ms) { levelCreationTime = ms; }

    // None puts the stroke canvas's painter back.
    void SetOutlinePainter(IOutlinePainter* painter);

    // Pictures -----------------------------------------------------------------------------
    // Places every picture from the last position and angle.
    void SyncSprites();
    // Stores the tint and sets it on every picture's surface.
    void SetColor(const vosk::CColor<unsigned char>& colour);
    vosk::CColor<unsigned char> GetSpriteColor() const { return colour; }
    // A further picture turning with the body around the main picture's centre.
    void AddSprite(const CSpriteHandle& sprite, float initialRotation);
    void SetInitialRotation(int index, float angle);
    // Takes over a stroke drawn onto the body in screen pixels (none: nothing).
    void AddDrawingData(CPindleDrawingData* drawing);
    // Places the sprite exactly over the main picture.
    void PlaceLikeFirstSprite(const CSpriteHandle& sprite);
    // Replaces the highlight overlay (an empty handle removes it).
    void SetHighlightSprite(const CSpriteHandle& sprite);
    // 0 off, 1 on, 2 a short flash.
    void SetSelectionHighlight(int mode);

    const std::vector<CSpriteHandle>& GetSprites() const { return sprites; }
    CSpriteHandle GetHighlightSprite() const { return highlightSprite; }
    const std::vector<float>& GetInitialRotations() const { return initialRotations; }
    b2Vec2 GetLastPosition() const { return lastPosition; }
    float GetLastAngle() const { return lastAngle; }
    Vec2f GetReferenceCentre() const { return referenceCentre; }
    CPindleDrawingData* GetDrawingData() const { return drawingData; }

    // Drawings for other parts ------------------------------------------------------------
    // A copy of the drawing placed as the body is now on screen (the caller owns it), or none.
    CPindleDrawingData* CreateLevelPictureDrawing() const;
    // The bridge's own drawing data with its placement set, or none.
    CPindleDrawingData* GetPlacedDrawingData();

private:
    float InitialRotation(size_t index) const;
    void WriteXml(vosk::CXmlFileSys& fs);
    void ReadXml(vosk::CXmlFileSys& fs);
    // The main picture's centre point as a fraction of the picture (or of its drawing's
    // bounds); 0.5 on an axis without extent.
    Vec2f RelativeCentrePoint() const;

    std::vector<CSpriteHandle> sprites;
    CSpriteHandle highlightSprite;
    vosk::CColor<unsigned char> colour;
    b2Vec2 lastPosition;
    float lastAngle;
    std::vector<float> initialRotations;
    Vec2f referenceCentre;
    int drawingKind;
    unsigned int creationTime;
    std::optional<std::uint32_t> levelCreationTime;
    std::string id;
    bool fadeOnDelete;
    b2Body* body;
    bool linkFlag;
    b2Body* nextBody;
    b2Body* previousBody;
    CPindleDrawingData* drawingData;          // owned; a collection once strokes are added
    ICollisionListener* collisionListener;    // owned
    CResetRecord* resetRecord;                // owned
    IOutlinePainter* outlinePainter;          // not owned
    std::shared_ptr<const CBodyReadGeometry> readGeometry;
};

class CPindleGraphicsBridgeFactory : public vosk::physics::IGraphicsBridgeFactory
{
public:
    // A bridge without a picture.
    CPindleGraphicsBridge* Create(b2Body* body) override;
    // A bridge around the sprite, drawing kind -1, attached to the body (may be none).
    CPindleGraphicsBridge* CreateWithSprite(b2Body* body, const CSpriteHandle& sprite);

    // The painter of selection outlines of every bridge made from now on (none: the stroke
    // canvas's).
    void SetOutlinePainter(IOutlinePainter* painter) { outlinePainter = painter; }
    // The level's step clock (ms): every bridge made from now on takes its time as its level
    // creation time. None: bridges carry no level creation time.
    void SetLevelClock(std::function<std::uint32_t()> clock) { levelClock = std::move(clock); }

private:
    IOutlinePainter* outlinePainter = nullptr;
    std::function<std::uint32_t()> levelClock;
};

// The bridge of a body of the game world, or none.
CPindleGraphicsBridge* GetPindleBridge(b2Body* body);

// Stretches the sprite from a to b (screen pixels) plus extra in length, turned along a-b.
void StretchSpriteBetween(const CSpriteHandle& sprite, const vosk::math::CVector2<float>& a,
                          const vosk::math::CVector2<float>& b, float extra);
// Fades the sprite to alpha 0 over 1000 ms and keeps it alive for 1150 ms.
void FadeOutAndRelease(const CSpriteHandle& sprite);

// Outlines queued as closed polygons of camera pixels, drawn over the next frame.
// Every shape of the body, in shape-list order; the answer is an empty handle.
CSpriteHandle DrawBodyOutlines(b2Body* body, const vosk::CColor<unsigned char>& colour);
// A circle as 16 points, a polygon as its vertices; other shapes nothing.
void DrawShapeOutline(b2Shape* shape, const vosk::CColor<unsigned char>& colour);
// The box between two corners (physics units).
void DrawBoxOutline(const b2Vec2& corner1, const b2Vec2& corner2, const vosk::CColor<unsigned char>& colour);
// The physics points in order, not closed.
void DrawPointListOutline(const std::vector<b2Vec2>& points, const vosk::CColor<unsigned char>& colour);

}  // namespace pindle
