/*
 * Keeps the pictures of one physics body in step with it. Update stores the pose it is given, and
 * SyncSprites carries that pose over to the sprite list, whose first entry is the main picture.
 * Strokes are held in an unrotated frame around referenceCentre, the main picture's centre at
 * construction: AddDrawingData converts into that frame, CreateLevelPictureDrawing and
 * GetPlacedDrawingData supply the way back to the current pose. Selection outlines are painted in
 * the same frame and then join the sprite list or fade out. The outline functions at the end only
 * queue polygons for drawing and change no bridge.
 */
#include "pindle_full/cpindlegraphicsbridge.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "pindle_full/ccamera.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/icollisionlistener.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/polygonmath.h"
#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/physics/collision/b2shape.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace pindle {

namespace {

typedef vosk::math::CVector2<float> Vec2f;

const unsigned int kWireframeDelay = 500;  // ms of application time
const float kStretchExtra = 5.0f;          // pixels added to a rope piece
const float kHighlightInset = 5.0f;        // pixels inside the main picture
const vosk::CColor<unsigned char> kHighlightColour(45, 45, 45, 255);

unsigned int ApplicationTime() { return vosk::CGlobalAppTimer::GetSingleton()->GetTime(); }

CCamera* Camera() { return CCamera::GetSingleton(); }

// The sprite's centre point relative to its top-left corner (its middle when it has none).
Vec2f CentrePointOf(const vosk::CSprite& sprite)
{
    if (const vosk::CSprite::CRotationInfo* r = sprite.GetRotationInfo())
        return Vec2f(r->centerX, r->centerY);
    const vosk::CRect<int> rect = sprite.GetRect();
    return Vec2f(float(rect.w) * 0.5f, float(rect.h) * 0.5f);
}

// A picture that shows something: a handle to a sprite with a real image.
bool ShowsAnImage(const CSpriteHandle& sprite)
{
    // Each test guards the next one: the handle must hold a sprite before it is dereferenced, and
    // the sprite must not be empty before its surface is asked.
    return !sprite.IsNull() && !sprite->IsEmpty() && !sprite->GetSurface()->IsNull();
}

// The drawing whose outline the selection shows: the first stroke of a collection.
CPindleDrawingData* OutlinedDrawing(CPindleDrawingData* drawing)
{
    // An empty collection falls through and is returned itself, so a non-null argument never gives
    // null.
    if (auto* collection = dynamic_cast<CPindleDrawingDataCollection*>(drawing))
        if (!collection->drawings.empty())
            return collection->drawings.front();
    return drawing;
}

// Fades the sprite to alpha 0 over the time and keeps it alive a while longer.
void FadeOutSprite(const CSpriteHandle& sprite, uint32_t fadeMs, uint32_t keepMs)
{
    if (sprite.IsNull())
        return;
    new vosk::CExternalAnimator(new vosk::CSpriteSetAlphaUpdator(sprite.Get(), 0), fadeMs, "t");
    // The keep time has to outlast the fade, or the sprite would vanish while still visible. Both
    // callers leave 150 ms: 1000 and 1150, 1500 and 1650.
    vosk::KillSpriteAfter(sprite, keepMs);
}

void QueueOutline(std::vector<vosk::math::CVector2<int>> points, const vosk::CColor<unsigned char>& colour)
{
    vosk::impl::CGlobalD3D::GetSingleton()->AddPolygon(points, colour);
}

class CStrokeCanvasOutlinePainter : public IOutlinePainter
{
public:
    CSpriteHandle PaintOutline(const CPindleDrawingData& drawing, const std::string& brushFile,
                               const vosk::CColor<unsigned char>& colour, const Vec2f& corner1,
                               const Vec2f& corner2) override
    {
        vosk::CBrush brush;
        ReadBrushFile(brush, brushFile);
        // The canvas is laid out from the two corners, not from the stroke's points, so its extent
        // follows the picture the outline belongs to.
        const CSpriteHandle canvas = CreateStrokeCanvas({corner1, corner2}, brush, colour, brush.GetRadius(), 1.0f);
        if (!canvas.IsNull())
            PaintDrawingStroke(drawing.Points, std::vector<Vec2f>(), brush, canvas.Get());
        return canvas;
    }
};

}  // namespace

IOutlinePainter* GetStrokeCanvasOutlinePainter()
{
    // One painter, made on the first call, serves every bridge that has none of its own. Bridges
    // therefore hold a plain pointer and do not delete it.
    static CStrokeCanvasOutlinePainter painter;
    return &painter;
}

// Construction and links ---------------------------------------------------------------------

CPindleGraphicsBridge::CPindleGraphicsBridge(const CSpriteHandle& sprite)
    : sprites(1, sprite),
      colour(255, 255, 255, 255),
      lastPosition(0.0f, 0.0f),
      lastAngle(1.0f),
      initialRotations(1, 0.0f),
      referenceCentre(0.0f, 0.0f),
      drawingKind(kKindNone),
      creationTime(ApplicationTime()),
      fadeOnDelete(false),
      body(nullptr),
      linkFlag(false),
      nextBody(nullptr),
      previousBody(nullptr),
      drawingData(nullptr),
      collisionListener(nullptr),
      resetRecord(nullptr),
      outlinePainter(GetStrokeCanvasOutlinePainter())
{
    // Later code subtracts the picture's current centre from this one to learn how far the body
    // has moved since. Without a sprite it stays at (0, 0).
    if (!sprite.IsNull())
        referenceCentre = sprite->GetAbsoluteCenterPoint();
}

CPindleGraphicsBridge::~CPindleGraphicsBridge()
{
    // Neighbours must not keep reading this body once it is gone.
    if (CPindleGraphicsBridge* next = GetPindleBridge(nextBody))
        if (body && next->previousBody == body)
            next->previousBody = nullptr;
    // A neighbour's link is cleared only if it still names this body; one that has since been
    // linked to another body keeps its new link.
    if (CPindleGraphicsBridge* previous = GetPindleBridge(previousBody))
        if (body && previous->nextBody == body)
            previous->nextBody = nullptr;

    delete drawingData;
    delete collisionListener;
    // Without the flag the handles are simply dropped. With it each sprite outlives the bridge for
    // the length of its fade.
    if (fadeOnDelete)
        for (const CSpriteHandle& sprite : sprites)
            FadeOutAndRelease(sprite);
    delete resetRecord;
}

void CPindleGraphicsBridge::SetBody(b2Body* newBody)
{
    body = newBody;
    if (collisionListener)
        collisionListener->SetBody(body);
}

// Takes ownership: the listener held before is deleted, and null just clears it. The comparison
// keeps a repeated call with the same listener from deleting the object that is about to be
// stored.
void CPindleGraphicsBridge::SetCollisionListener(ICollisionListener* listener)
{
    if (listener != collisionListener)
        delete collisionListener;
    collisionListener = listener;
}

// Setting a link raises linkFlag, but clearing one does not lower it. SyncSprites relies on this
// to undo the stretching of a rope piece whose neighbours are both gone.
void CPindleGraphicsBridge::SetNextBody(b2Body* next)
{
    nextBody = next;
    if (next)
        linkFlag = true;
}

void CPindleGraphicsBridge::SetPreviousBody(b2Body* previous)
{
    previousBody = previous;
    if (previous)
        linkFlag = true;
}

void CPindleGraphicsBridge::SetOutlinePainter(IOutlinePainter* painter)
{
    // Null selects the shared painter, so outlinePainter is never null and SetSelectionHighlight
    // can call it unchecked.
    outlinePainter = painter ? painter : GetStrokeCanvasOutlinePainter();
}

void CPindleGraphicsBridge::SetResetRecord(CResetRecord* record)
{
    if (record != resetRecord)
        delete resetRecord;
    resetRecord = record;
}

float CPindleGraphicsBridge::InitialRotation(size_t index) const
{
    // A sprite without a recorded start angle counts as 0 and turns by the full body angle.
    return index < initialRotations.size() ? initialRotations[index] : 0.0f;
}

// Pictures -------------------------------------------------------------------------------------

void CPindleGraphicsBridge::Update(const b2Vec2& position, float angle, const b2Vec2&)
{
    // Wireframe debug view, repeated on every update while it is on.
    if (CurrentDebugOptions().physicsShowWireframeCollisions && body && !sprites.front().IsNull() &&
        ApplicationTime() - creationTime > kWireframeDelay)
        DrawBodyOutlines(body, vosk::CColor<unsigned char>(255, 255, 255, 255));

    // The comparison is exact, so a body at rest costs no sprite work; code that changes the
    // sprites in between has to call SyncSprites itself. The constructor's starting angle of 1
    // lets a first update at (0, 0) with angle 0 through.
    if (position.x == lastPosition.x && position.y == lastPosition.y && angle == lastAngle)
        return;
    lastPosition = position;
    lastAngle = angle;
    SyncSprites();
}

void CPindleGraphicsBridge::SyncSprites()
{
    const vosk::math::CVector2<int> s = Camera()->PhysicsToPixels(lastPosition);
    const bool mainValid = !sprites.empty() && !sprites.front().IsNull();

    // A rope segment stretches its pieces to the next segment while no joint broke.
    if (mainValid && (nextBody || previousBody)) {
        // The last segment of a rope has no next body and stretches along itself, so a can be
        // body. That is why body is tested for null before a is used.
        b2Body* a = nextBody ? nextBody : body;
        if (body && !a->IsJointBroken() && !body->IsJointBroken()) {
            const COptionsGameplay& options = CurrentGameplayOptions();
            const float h = options.ropeExtents.x / 2.0f;
            const b2Vec2 start = a == body ? a->GetWorldPoint(b2Vec2(h, 0.0f)) : a->GetWorldPoint(b2Vec2(-h, 0.0f));
            // The piece runs from this segment's rear end, lengthened by the overlap, to the near
            // end of the next segment or to its own front end. With ropeExtents.x 2 and
            // ropeOverlap 0.5, h is 1 and a last segment spans local x from -1.5 to 1.
            const b2Vec2 end = body->GetWorldPoint(b2Vec2(-(h + options.ropeOverlap), 0.0f));
            const Vec2f from = Camera()->PhysicsToPixelsFloat(start);
            const Vec2f to = Camera()->PhysicsToPixelsFloat(end);
            for (const CSpriteHandle& sprite : sprites)
                StretchSpriteBetween(sprite, from, to, kStretchExtra);
            // StretchSpriteBetween has already set size, angle and centre; the ordinary placement
            // below would overwrite them.
            return;
        }
        // With a broken joint the pieces are no longer stretched: they return to scale 1 and are
        // placed below like ordinary pictures.
        for (const CSpriteHandle& sprite : sprites)
            if (!sprite.IsNull())
                sprite->SetScale(1.0f, 1.0f);
    }

    // Reached also when both links are null and the block above was skipped; linkFlag remembers
    // that this was once a rope segment.
    if (linkFlag && mainValid)
        sprites.front()->SetScale(1.0f, 1.0f);

    for (size_t i = 0; i < sprites.size(); ++i) {
        if (sprites[i].IsNull())
            continue;
        // Only the turn since the sprite's start angle is shown: with an initial rotation of 0.5
        // it stands upright at body angle 0.5 and is turned by 0.2 at 0.7.
        sprites[i]->SetCenterRotation(lastAngle - InitialRotation(i));
        sprites[i]->SetCenterPosition(s.x, s.y);
    }
}

void CPindleGraphicsBridge::RepaintFromDrawingData()
{
    if (!drawingData || sprites.empty() || sprites.front().IsNull())
        return;
    CSpriteHandle painted = CreateDrawing(drawingData, 0, 1.0f);
    if (painted.IsNull())
        return;
    // This refers to the sprite behind the first handle, so its pivot and depth must be read
    // before that handle is overwritten.
    const vosk::CSprite& old = *sprites.front();
    if (const vosk::CSprite::CRotationInfo* pivot = old.GetRotationInfo())
        painted->SetCenterPoint(pivot->centerX, pivot->centerY);
    painted->SetZ(old.GetZ());
    sprites.front() = painted;
    if (colour.r != 255 || colour.g != 255 || colour.b != 255 || colour.a != 255)
        SetColor(colour);
    // The new picture needs the pose now: Update would return early as long as the body does not
    // move.
    SyncSprites();
}

// The colour is remembered as well as applied, so that RepaintFromDrawingData can give it to a new
// main picture. Sprites added afterwards are not tinted by AddSprite.
void CPindleGraphicsBridge::SetColor(const vosk::CColor<unsigned char>& newColour)
{
    colour = newColour;
    for (const CSpriteHandle& sprite : sprites)
        if (!sprite.IsNull() && sprite->GetSurface())
            sprite->GetSurface()->SetParameter(vosk::kPropertyColor, vosk::CAnyContainer(colour));
}

void CPindleGraphicsBridge::AddSprite(const CSpriteHandle& sprite, float initialRotation)
{
    if (sprite.IsNull())
        return;
    const size_t i = sprites.size();
    sprites.push_back(sprite);

    // Turn around the same screen point as the main picture.
    const vosk::CSprite& main = sprites.front().IsNull() ? *sprite : *sprites.front();
    const Vec2f c = main.GetAbsoluteCenterPoint();
    // The pivot is counted from the new sprite's own top-left corner, so the sprite must already
    // stand at its place on the screen. With the main centre at (100, 80) and the sprite at (90,
    // 70) it becomes (10, 10); adding 0.5 rounds to the nearest pixel.
    sprite->SetCenterPoint(int(c.x - float(sprite->GetX()) + 0.5f), int(c.y - float(sprite->GetY()) + 0.5f));

    if (initialRotations.size() == i)
        initialRotations.push_back(initialRotation);
    else {
        // The angles can outnumber the sprites, because SetHighlightSprite removes only the
        // handle. With one sprite and two angles left, i is 1, the list keeps two entries and the
        // stale second one is overwritten. A list that is too short is filled with 0.
        initialRotations.resize(i + 1);
        initialRotations[i] = initialRotation;
    }
}

void CPindleGraphicsBridge::SetInitialRotation(int index, float angle)
{
    if (index >= 0 && size_t(index) < initialRotations.size())
        initialRotations[size_t(index)] = angle;
}

// Takes the stroke over, given in its current place on the screen. The first extra stroke turns a
// single drawing into a collection, which then owns both.
void CPindleGraphicsBridge::AddDrawingData(CPindleDrawingData* drawing)
{
    if (!drawing)
        return;
    auto* collection = dynamic_cast<CPindleDrawingDataCollection*>(drawingData);
    if (!collection) {
        collection = new CPindleDrawingDataCollection;
        if (drawingData && !collection->AddDrawing(drawingData))
            delete drawingData;
        drawingData = collection;
    }
    if (!sprites.front().IsNull()) {
        const vosk::CSprite& main = *sprites.front();
        // Undoes the body's movement and then its turn. With the reference at (100, 100) and the
        // centre now at (130, 90), the shift is (-30, 10) and a point at (140, 90) goes to (110,
        // 100). The shift must come first, because the rotation pivots on referenceCentre.
        drawing->Translate(referenceCentre - main.GetAbsoluteCenterPoint());
        if (main.GetAngle() != 0.0f)
            drawing->Rotate(-(lastAngle - InitialRotation(0)), referenceCentre);
    }
    if (!collection->AddDrawing(drawing))
        delete drawing;  // taken over: a refused stroke goes
}

void CPindleGraphicsBridge::PlaceLikeFirstSprite(const CSpriteHandle& sprite)
{
    if (sprite.IsNull() || sprites.empty() || sprites.front().IsNull())
        return;
    const vosk::CSprite& main = *sprites.front();
    const Vec2f c = CentrePointOf(main);
    const vosk::CRect<int> mainRect = main.GetRect();
    const vosk::CRect<int> rect = sprite->GetRect();
    if (mainRect.w > 0 && mainRect.h > 0) {
        // The pivot is carried over as a proportion, since the two pictures may differ in size: a
        // centre of (50, 50) in 200 x 100 gives (0.25, 0.5), which is (20, 20) in a sprite of 80 x
        // 40.
        const Vec2f r(c.x / float(mainRect.w), c.y / float(mainRect.h));
        sprite->SetCenterPoint(int(float(rect.w) * r.x), int(float(rect.h) * r.y));
    } else {
        // A main picture without size has no proportions to carry over.
        sprite->SetCenterPoint(int(c.x), int(c.y));
    }
    const vosk::math::CVector2<int> p = Camera()->PhysicsToPixels(lastPosition);
    sprite->SetCenterRotation(lastAngle);
    sprite->SetCenterPosition(p.x, p.y);
}

// At most one highlight is held: the old one leaves the sprite list before the new one joins it,
// and a null handle only removes.
void CPindleGraphicsBridge::SetHighlightSprite(const CSpriteHandle& sprite)
{
    if (!highlightSprite.IsNull()) {
        // The index stays put after a removal, because the handle moved in from the back has not
        // been tested yet.
        for (size_t i = 0; i < sprites.size();) {
            if (sprites[i] == highlightSprite) {
                sprites[i] = sprites.back();
                sprites.pop_back();
            } else
                ++i;
        }
    }
    highlightSprite = sprite;
    if (!highlightSprite.IsNull()) {
        AddSprite(highlightSprite, 0.0f);
        SyncSprites();
    }
}

// Mode 0 removes the highlight, 1 shows one that stays, 2 flashes an outline that fades away;
// other values do nothing beyond the log line. A body without drawing data has no stroke to
// outline, so it plays an animation of its main picture for mode 1 and ignores mode 2.
void CPindleGraphicsBridge::SetSelectionHighlight(int mode)
{
    *vosk::CLog::GetSingleton() << "SetSelectionHighlight: " << mode << std::endl;
    const bool mainValid = !sprites.empty() && !sprites.front().IsNull();

    if (mode == 0) {
        SetHighlightSprite(CSpriteHandle());
        if (mainValid)
            sprites.front()->PlayAnimation("default");
        return;
    }
    if (mode != 1 && mode != 2)
        return;
    if (!drawingData) {
        if (mode == 1 && mainValid)
            sprites.front()->PlayAnimation("highlight");
        return;
    }
    if (!mainValid)
        return;

    const char* brushFile = drawingKind == kKindLine ? "data/gfx/dashed_double_brush.xml" : "data/gfx/dashed_brush.xml";
    CPindleDrawingData* drawing = OutlinedDrawing(drawingData);

    // The main picture's rectangle, inset, in the drawing's own frame.
    const vosk::CSprite& main = *sprites.front();
    const vosk::CRect<int> rect = main.GetRect();
    const Vec2f shift = referenceCentre - main.GetAbsoluteCenterPoint();
    // For a rectangle at (100, 50) of 60 x 40 the corners are (105, 55) and (155, 85) before the
    // shift, which moves them to where the stroke's points are kept.
    const Vec2f corner1 = Vec2f(float(rect.x) + kHighlightInset, float(rect.y) + kHighlightInset) + shift;
    const Vec2f corner2 =
        Vec2f(float(rect.x + rect.w) - kHighlightInset, float(rect.y + rect.h) - kHighlightInset) + shift;

    // Gives the painter one winding direction whichever way the stroke was drawn. The stored
    // points themselves are reversed, not a copy, so the new order remains after the call.
    if (!IsPolygonAreaPositive(drawing->Points))
        std::reverse(drawing->Points.begin(), drawing->Points.end());

    const CSpriteHandle canvas = outlinePainter->PaintOutline(*drawing, brushFile, kHighlightColour, corner1, corner2);
    if (canvas.IsNull())
        return;
    // Must come before SetHighlightSprite, because AddSprite works out the pivot from where the
    // sprite stands.
    PlaceLikeFirstSprite(canvas);
    // In mode 1 the outline joins the sprite list and follows the body. In mode 2 it stays outside
    // the list, so it fades where it was placed.
    if (mode == 1)
        SetHighlightSprite(canvas);
    else
        FadeOutSprite(canvas, 1500, 1650);
}

// Drawings for other parts ---------------------------------------------------------------------

CPindleDrawingData* CPindleGraphicsBridge::CreateLevelPictureDrawing() const
{
    if (!drawingData)
        return nullptr;
    // The caller gets a separate copy to own; the moves below leave the bridge's drawing
    // untouched.
    CPindleDrawingData* copy = CloneDrawingData(drawingData);
    if (!copy)
        return nullptr;

    // Stands for the picture's corner, 5 pixels up and left of the stroke's. A stroke corner at
    // (25, 35) gives (20, 30); with the sprites' corner at (220, 130) the copy moves by (200, 100)
    // and starts at (225, 135).
    const Vec2f m = copy->GetTopLeft() - Vec2f(5.0f, 5.0f);
    const bool mainValid = !sprites.front().IsNull();
    Vec2f r(0.0f, 0.0f);
    if (mainValid)
        r = Vec2f(float(sprites.front()->GetX()), float(sprites.front()->GetY()));
    for (size_t i = 1; i < sprites.size(); ++i) {
        if (!ShowsAnImage(sprites[i]))
            continue;
        r.x = std::min(r.x, float(sprites[i]->GetX()));
        r.y = std::min(r.y, float(sprites[i]->GetY()));
    }
    copy->Translate(r - m);
    // The reverse of AddDrawingData: the copy is moved into place first and then turned forward
    // around the picture's present centre.
    if (lastAngle != 0.0f && mainValid)
        copy->Rotate(lastAngle - InitialRotation(0), sprites.front()->GetAbsoluteCenterPoint());
    return copy;
}

// Returns the bridge's own drawing, not a copy, so the caller must not delete it. The placement
// attached to it describes the pose at this call and replaces the one before; ask again after the
// body has moved.
CPindleDrawingData* CPindleGraphicsBridge::GetPlacedDrawingData()
{
    if (!drawingData)
        return nullptr;
    if (sprites.front().IsNull())
        return drawingData;
    std::unique_ptr<CDrawingPlacement> placement(new CDrawingPlacement);
    // Rotation and offset have the same signs as in AddDrawingData: they lead from the screen into
    // the drawing's frame, not out of it.
    placement->rotation = -(lastAngle - InitialRotation(0));
    placement->referenceCentre = referenceCentre;
    placement->offset = referenceCentre - sprites.front()->GetAbsoluteCenterPoint();
    drawingData->placement = std::move(placement);
    return drawingData;
}

// Factory --------------------------------------------------------------------------------------

CPindleGraphicsBridge* CPindleGraphicsBridgeFactory::Create(b2Body* body) { return CreateWithSprite(body, CSpriteHandle()); }

CPindleGraphicsBridge* CPindleGraphicsBridgeFactory::CreateWithSprite(b2Body* body, const CSpriteHandle& sprite)
{
    // The constructor stores one handle even when it is null, so code that reads sprites.front()
    // finds an entry on a bridge made without a picture.
    auto* bridge = new CPindleGraphicsBridge(sprite);
    bridge->SetDrawingKind(CPindleGraphicsBridge::kKindNone);
    bridge->SetBody(body);
    if (outlinePainter)
        bridge->SetOutlinePainter(outlinePainter);
    if (levelClock)
        bridge->SetLevelCreationTime(levelClock());
    return bridge;
}

CPindleGraphicsBridge* GetPindleBridge(b2Body* body)
{
    // Asked for every contact of every step: the class is final, so comparing the object's type
    // answers what a cast's search through the class hierarchy would, at a fraction of its cost.
    vosk::physics::IGraphicsBridge* bridge = vosk::physics::GetGraphicsBridge(body);
    // The null test has to come first: typeid on a dereferenced null pointer throws.
    return bridge && typeid(*bridge) == typeid(CPindleGraphicsBridge) ? static_cast<CPindleGraphicsBridge*>(bridge)
                                                                       : nullptr;
}

// Free operations ------------------------------------------------------------------------------

void StretchSpriteBetween(const CSpriteHandle& sprite, const Vec2f& a, const Vec2f& b, float extra)
{
    if (sprite.IsNull())
        return;
    const b2Vec2 d(b.x - a.x, b.y - a.y);
    const Vec2f m(a.x + d.x / 2.0f, a.y + d.y / 2.0f);
    const float length = d.Length() + extra;
    // Only the width is stretched. From (10, 20) to (40, 60) the distance is 50; with 5 extra
    // pixels the width becomes 56, centred on (25, 40).
    sprite->SetSize(int(length + 1.0f), sprite->GetRect().h);
    b2Vec2 direction = d;
    direction.Normalize();
    sprite->SetCenterRotation(std::atan2(direction.y, direction.x));
    sprite->SetCenterPosition(m);
}

void FadeOutAndRelease(const CSpriteHandle& sprite) { FadeOutSprite(sprite, 1000, 1150); }

CSpriteHandle DrawBodyOutlines(b2Body* body, const vosk::CColor<unsigned char>& colour)
{
    if (body)
        for (b2Shape* shape = body->GetShapeList(); shape; shape = shape->GetNext())
            DrawShapeOutline(shape, colour);
    // The outlines are queued as polygons and no sprite is made, so the handle returned is always
    // null.
    return CSpriteHandle();
}

void DrawShapeOutline(b2Shape* shape, const vosk::CColor<unsigned char>& colour)
{
    if (!shape)
        return;
    std::vector<vosk::math::CVector2<int>> points;
    if (shape->GetType() == e_circleShape) {
        const b2CircleShape* circle = static_cast<const b2CircleShape*>(shape);
        // A sixteenth of a full turn in radians: 16 steps add up to about 6.2832, and i = 4 gives
        // the point a quarter turn on.
        const float step = 0.3926991f;
        for (int i = 0; i < 16; ++i) {
            const float a = float(i) * step;
            const b2Vec2 p = circle->m_position + circle->m_radius * b2Vec2(std::cos(a), std::sin(a));
            points.push_back(Camera()->PhysicsToPixels(p));
        }
    } else if (shape->GetType() == e_polyShape) {
        const b2PolyShape* poly = static_cast<const b2PolyShape*>(shape);
        for (int32_t i = 0; i < poly->m_vertexCount; ++i)
            points.push_back(Camera()->PhysicsToPixels(poly->m_position + b2Mul(poly->m_R, poly->m_vertices[i])));
    } else
        return;
    // Repeats the first point to close the contour: a circle queues 17 points, a triangle 4. Other
    // shape types have returned by now, so they never reach front() with an empty list.
    points.push_back(points.front());
    QueueOutline(points, colour);
}

void DrawBoxOutline(const b2Vec2& c1, const b2Vec2& c2, const vosk::CColor<unsigned char>& colour)
{
    std::vector<vosk::math::CVector2<int>> points;
    // Walks the four corners and ends where it began. For c1 (0, 0) and c2 (2, 1) the order is (2,
    // 1), (0, 1), (0, 0), (2, 0), (2, 1).
    for (const b2Vec2& p : {b2Vec2(c2.x, c2.y), b2Vec2(c1.x, c2.y), b2Vec2(c1.x, c1.y), b2Vec2(c2.x, c1.y),
                            b2Vec2(c2.x, c2.y)})
        points.push_back(Camera()->PhysicsToPixels(p));
    QueueOutline(points, colour);
}

// Queues the points just as they are listed; unlike the two functions above, it does not repeat
// the first one at the end.
void DrawPointListOutline(const std::vector<b2Vec2>& list, const vosk::CColor<unsigned char>& colour)
{
    std::vector<vosk::math::CVector2<int>> points;
    for (const b2Vec2& p : list)
        points.push_back(Camera()->PhysicsToPixels(p));
    QueueOutline(points, colour);
}

}  // namespace pindle
