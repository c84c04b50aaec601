// Bodies from strokes: the add operations of the physics task, the hollow decision and the
// body builders around the shape definitions of strokebodies.h.
#include <algorithm>
#include <cmath>

#include "pindle_full/cphysicstask_impl.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/physicsqueries.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/tasks/log.h"

namespace pindle {

namespace {

// Turns strokes into physics bodies in two layers. The task's add operations refuse unusable
// input, note the stroke, let the implementation build and then offer the new body to the user
// pins. The implementation makes a graphics bridge first, chooses between a solid body and a
// hollow chain, and passes the bridge to a builder, which ties it to the body. When no body comes
// out, the bridge is deleted and null goes back to the caller. The task's own Create functions
// enter at the builders and so skip refusals, notes, hollow test and pins.
typedef vosk::math::CVector2<float> Vec2f;

// Both sides of a box or circle must be greater than this: 0.04 by 0.04 is built, 0.04 by 0.03 is
// refused.
const float kMinBoxSide = 0.03f;

bool IsFiniteOutlinePoint(const Vec2f& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void DropNonFinite(std::vector<Vec2f>& points)
{
    // remove_if moves the finite points to the front in their old order, and erase cuts off the
    // rest, so the outline keeps its direction.
    points.erase(std::remove_if(points.begin(), points.end(), [](const Vec2f& p) { return !IsFiniteOutlinePoint(p); }),
                 points.end());
}

// The outline itself when every point is finite, else a copy without the others.
const std::vector<Vec2f>& FiniteOutline(const std::vector<Vec2f>& outline, std::vector<Vec2f>& copy)
{
    // The result refers either to the outline or to the caller's copy, so both must live as long
    // as it is used. The usual case, all points finite, costs no copying.
    if (std::all_of(outline.begin(), outline.end(), IsFiniteOutlinePoint))
        return outline;
    copy = outline;
    DropNonFinite(copy);
    return copy;
}

bool RefusePose(const Vec2f& position, float angle)
{
    // True means refused. One NaN or infinite coordinate, or such an angle, is enough, and the
    // refusal is logged here so that callers just return null.
    if (IsFiniteOutlinePoint(position) && std::isfinite(angle))
        return false;
    vosk::CLog::GetSingleton()->Debug() << "No AddObject called, because the position or angle is not a number"
                                        << std::endl;
    return true;
}

// Every point turned about (0, 0) by the angle, as the body turns its shapes.
std::vector<Vec2f> Turned(const std::vector<Vec2f>& points, float angle)
{
    // The points are offsets from the body's position, so a pure rotation is enough. A quarter
    // turn, for instance, takes (1, 0) to (0, 1).
    const b2Mat22 rotation(angle);
    std::vector<Vec2f> turned;
    turned.reserve(points.size());
    for (const Vec2f& p : points) {
        const b2Vec2 q = b2Mul(rotation, b2Vec2(p.x, p.y));
        turned.push_back(Vec2f(q.x, q.y));
    }
    return turned;
}

// A new body joins the user pins lying on it while the task pins new bodies.
b2Body* JoinPins(CPhysicsTask& task, b2Body* body)
{
    // A null body passes straight through, so the add operations can wrap the build call without a
    // check of their own.
    if (body && task.pinNewBodies)
        task.GetUserPins()->AttachBodyToPins(body);
    return body;
}

}  // namespace

// The owner: refusals, then the implementation builds ------------------------------------------

b2Body* CPhysicsTask::AddBoxObject(const Vec2f& position, float angle, const Vec2f& extents, int kind,
                                   const CSpriteHandle& sprite, bool isStatic, bool removable,
                                   const std::vector<Vec2f>& outline)
{
    // This test comes before the note and the bridge, so a refusal for pair overflow changes
    // nothing in the level. It returns without a log line.
    if (b2GetPairOverflow())
        return nullptr;
    // The condition is written as a negated "greater than" so that a NaN side, for which every
    // comparison is false, is refused as well.
    if (!(extents.x > kMinBoxSide && extents.y > kMinBoxSide)) {
        if (extents.x == 0.0f && extents.y == 0.0f)
            vosk::CLog::GetSingleton()->Debug() << "Object from hell" << std::endl;
        vosk::CLog::GetSingleton()->Debug()
            << "No AddObject called, because: " << extents.x << ", " << extents.y << std::endl;
        return nullptr;
    }
    if (RefusePose(position, angle))
        return nullptr;
    // Declared here because FiniteOutline may return a reference to it, which has to stay valid
    // until the build call is done.
    std::vector<Vec2f> copy;
    // Noted after the last refusal but before the build, so a stroke counts here even if the
    // builder then gives no body.
    impl->NoteDrawnObject(kind, position);
    return JoinPins(*this, impl->AddBoxObject(position, angle, extents, kind, sprite, isStatic, removable,
                                              FiniteOutline(outline, copy)));
}

b2Body* CPhysicsTask::AddPolygonObject(const Vec2f& position, float angle, std::vector<Vec2f>& outline, int kind,
                                       const CSpriteHandle& sprite, bool isStatic, bool removable)
{
    if (b2GetPairOverflow())
        return nullptr;
    // This works on the caller's own vector, which stays shortened even after a refusal. The size
    // is tested afterwards: four points of which two are NaN leave two, too few for a polygon.
    DropNonFinite(outline);
    if (outline.size() < 3 || RefusePose(position, angle))
        return nullptr;
    impl->NoteDrawnObject(kind, position);
    return JoinPins(*this, impl->AddPolygonObject(position, angle, outline, kind, sprite, isStatic, removable));
}

b2Body* CPhysicsTask::AddLineObject(const Vec2f& position, float angle, const std::vector<Vec2f>& outline, int kind,
                                    const CSpriteHandle& sprite, bool isStatic, bool removable)
{
    if (b2GetPairOverflow())
        return nullptr;
    std::vector<Vec2f> copy;
    const std::vector<Vec2f>& points = FiniteOutline(outline, copy);
    // The count is taken after the filtering. Two points suffice here because a line needs no
    // area, unlike the polygon's three.
    if (points.size() < 2 || RefusePose(position, angle))
        return nullptr;
    impl->NoteDrawnObject(kind, position);
    return JoinPins(*this, impl->AddLineObject(position, angle, points, kind, sprite, isStatic, removable));
}

// The implementation's part ---------------------------------------------------------------------

b2Body* CPhysicsTask::CPhysicsTaskImpl::AddBoxObject(const Vec2f& position, float angle, const Vec2f& extents,
                                                     int kind, const CSpriteHandle& sprite, bool isStatic,
                                                     bool removable, const std::vector<Vec2f>& outline)
{
    // The bridge is made without a body, since the builder needs it to finish the body. Until a
    // body exists this function owns it.
    CPindleGraphicsBridge* bridge = bridgeFactory.CreateWithSprite(nullptr, sprite);
    b2Body* body = nullptr;
    // The hollow test must run before the body is created, as the new body would otherwise be in
    // the world that is searched. For a hollow drawing at a quarter turn, the offset (1, 0) is
    // stored as (0, -1), and the body's rotation brings it back to (1, 0).
    if (IsHollowDrawing(position, outline)) {
        vosk::CLog::GetSingleton()->Debug() << "There was something inside: doing a " << kind << std::endl;
        // The outline's offsets lie along the world's axes while the body turns by the angle:
        // turned back first, the chain lies where it was drawn.
        body = CreateLineBody(position, angle, angle == 0.0f ? outline : Turned(outline, -angle), kind, bridge,
                              isStatic, removable);
    } else {
        body = CreateBoxBody(position, angle, extents, kind, bridge, isStatic, removable);
    }
    // The builders tie the bridge only to a body that exists, so after a failure nothing else
    // refers to it and it is deleted here.
    if (!body) {
        delete bridge;
        return nullptr;
    }
    bridge->SetBody(body);
    // For a hollow drawing CreateLineBody has just recorded the line kind. This puts the drawn
    // kind back, so a hollow circle still counts as a circle.
    bridge->SetDrawingKind(kind);
    return body;
}

b2Body* CPhysicsTask::CPhysicsTaskImpl::AddPolygonObject(const Vec2f& position, float angle,
                                                         std::vector<Vec2f>& outline, int kind,
                                                         const CSpriteHandle& sprite, bool isStatic, bool removable)
{
    CPindleGraphicsBridge* bridge = bridgeFactory.CreateWithSprite(nullptr, sprite);
    b2Body* body = nullptr;
    // Unlike AddBoxObject, this function leaves the drawing kind as the builder set it: the line
    // kind for a hollow polygon, the given kind for a solid one.
    if (IsHollowDrawing(position, outline)) {
        vosk::CLog::GetSingleton()->Debug() << "There was something inside the polygon" << std::endl;
        body = CreateLineBody(position, angle, outline, kind, bridge, isStatic, removable);
    } else {
        body = CreatePolygonBody(position, angle, outline, kind, bridge, isStatic, removable);
    }
    if (!body) {
        delete bridge;
        return nullptr;
    }
    bridge->SetBody(body);
    return body;
}

b2Body* CPhysicsTask::CPhysicsTaskImpl::AddLineObject(const Vec2f& position, float angle,
                                                      const std::vector<Vec2f>& outline, int kind,
                                                      const CSpriteHandle& sprite, bool isStatic, bool removable)
{
    CPindleGraphicsBridge* bridge = bridgeFactory.CreateWithSprite(nullptr, sprite);
    // The given kind has no effect on the body: CreateLineBody ignores it, and the bridge records
    // the line kind.
    b2Body* body = CreateLineBody(position, angle, outline, kind, bridge, isStatic, removable);
    if (!body) {
        delete bridge;
        return nullptr;
    }
    bridge->SetBody(body);
    bridge->SetDrawingKind(CPindleGraphicsBridge::kKindLine);
    return body;
}

bool CPhysicsTask::CPhysicsTaskImpl::IsHollowDrawing(const Vec2f& position, const std::vector<Vec2f>& outline)
{
    const COptionsGameplay& options = CurrentGameplayOptions();
    // The editor and the game each have their own switch, and only the one for the current mode is
    // read.
    const bool wanted =
        editorMode ? options.physicsDoHollowObjectsInEditor : options.physicsDoHollowObjectsIfSomethingIsInside;
    // Fewer than three points enclose nothing. The test also guarantees that the closed outline
    // below has a first point to repeat.
    if (!wanted || outline.size() < 3)
        return false;
    // The point tests count the edges between neighbours only: the outline is closed for them.
    // A user pin inside keeps the drawing solid, so that the pin can hold it.
    std::vector<Vec2f> closed = TranslatePoints(position, outline);
    // Points A, B, C become A, B, C, A, so the edge from C back to A is counted too.
    closed.push_back(closed.front());
    // The pins are asked first: with one inside, the answer is already no and the search through
    // the bodies is skipped.
    return !userPins->IsAnyPinInsidePolygon(closed) && IsAnyBodyInsidePolygon(world.get(), closed);
}

// Builders ------------------------------------------------------------------------------------------

b2Body* CPhysicsTask::CreateBoxBody(const Vec2f& position, float angle, const Vec2f& extents, int kind,
                                    CPindleGraphicsBridge* bridge, bool isStatic, bool removable)
{
    // A null bridge is accepted: the body is then created without user data, drawing kind or id.
    return impl->CreateBoxBody(position, angle, extents, kind, bridge, isStatic, removable);
}

b2Body* CPhysicsTask::CreatePolygonBody(const Vec2f& position, float angle, std::vector<Vec2f>& outline, int kind,
                                        CPindleGraphicsBridge* bridge, bool isStatic, bool removable)
{
    return impl->CreatePolygonBody(position, angle, outline, kind, bridge, isStatic, removable);
}

b2Body* CPhysicsTask::CPhysicsTaskImpl::CreateBoxBody(const Vec2f& position, float angle, const Vec2f& extents,
                                                      int kind, CPindleGraphicsBridge* bridge, bool isStatic,
                                                      bool removable)
{
    const COptionsGameplay& options = CurrentGameplayOptions();
    // The body definition keeps only a pointer to its shape, so both candidates live at function
    // level, beyond the branches that fill them and until CreateBody returns.
    b2BoxDef box;
    b2CircleDef circle;
    b2ShapeDef* shape = nullptr;
    if (kind == CPindleGraphicsBridge::kKindBox) {
        // Extents are full side lengths while Box2D takes half of them: a box of 2 by 1 is set as
        // 1 by 0.5.
        box.extents.Set(extents.x / 2, extents.y / 2);
        shape = &box;
    } else if (kind == CPindleGraphicsBridge::kKindCircle) {
        // Only the width counts for a circle: extents of 1.5 by 1.2 give the radius 0.75.
        circle.radius = extents.x / 2;
        shape = &circle;
    } else {
        // Other kinds have no shape here. The null makes AddBoxObject delete its bridge.
        return nullptr;
    }
    shape->friction = defaultFriction;
    shape->restitution = options.physicsDefaultRestitution;
    // In Box2D a body whose shapes all have density 0 has no mass and stays fixed. This is how the
    // static flag takes effect, here and in the other builders.
    shape->density = isStatic ? 0.0f : options.physicsDefaultDensity;

    b2BodyDef definition;
    definition.position.Set(position.x, position.y);
    definition.rotation = angle;
    definition.AddShape(shape);
    b2Body* body = world->CreateBody(&definition);
    // The bridge's present kind is passed back to it, so this builder leaves the kind unchanged
    // and AddBoxObject sets it afterwards.
    if (body && bridge)
        FinishStrokeBody(body, bridge, removable, bridge->GetDrawingKind());
    return body;
}

b2Body* CPhysicsTask::CPhysicsTaskImpl::CreatePolygonBody(const Vec2f& position, float angle,
                                                          std::vector<Vec2f>& outline, int kind,
                                                          CPindleGraphicsBridge* bridge, bool isStatic, bool removable)
{
    const float density = isStatic ? 0.0f : CurrentGameplayOptions().physicsDefaultDensity;
    // The list must outlive the CreateStrokeBody call, because the body definition made there
    // points at the shape definitions in it.
    const CShapeDefList shapes = CreatePolygonShapes(outline, defaultFriction, density);
    b2Body* body = CreateStrokeBody(position, angle, shapes);
    if (body && bridge)
        FinishStrokeBody(body, bridge, removable, kind);
    return body;
}

b2Body* CPhysicsTask::CPhysicsTaskImpl::CreateLineBody(const Vec2f& position, float angle,
                                                       const std::vector<Vec2f>& outline, int /*kind*/,
                                                       CPindleGraphicsBridge* bridge, bool isStatic, bool removable)
{
    const float density = isStatic ? 0.0f : CurrentGameplayOptions().physicsDefaultDensity;
    // The shape builder gets a private copy, so the caller's outline stays untouched whatever
    // happens to the points.
    std::vector<Vec2f> points = outline;  // the chain stays open: nothing is added
    const CShapeDefList shapes = CreatePolygonLineShape(points, defaultFriction, density, false);
    b2Body* body = CreateStrokeBody(position, angle, shapes);
    if (body && bridge)
        FinishStrokeBody(body, bridge, removable, CPindleGraphicsBridge::kKindLine);
    return body;
}

b2Body* CPhysicsTask::CPhysicsTaskImpl::CreateStrokeBody(const Vec2f& position, float angle,
                                                         const CShapeDefList& shapes)
{
    // An outline may pass the refusals and still yield no shape. Stopping here avoids a body
    // without any, and the callers treat the null like any failed build.
    if (shapes.empty()) {
        vosk::CLog::GetSingleton()->Debug() << "No AddObject called, because the stroke gave no shapes" << std::endl;
        return nullptr;
    }
    b2BodyDef definition;
    definition.position.Set(position.x, position.y);
    definition.rotation = angle;
    // In order into the definition's slots, as AddShape would put them, without its search for
    // the first free slot each time.
    int32_t count = 0;
    // The definition has b2_maxShapesPerBody slots. The break keeps the loop from writing past
    // them, and a longer stroke loses the shapes at its end.
    for (b2ShapeDef* shape : shapes) {
        if (count == b2_maxShapesPerBody)
            break;
        definition.shapes[count++] = shape;
    }
    // The stroke builders keep only definitions that passed the engine's check, with the mass
    // data that check gave.
    definition.shapesChecked = true;
    definition.shapeMasses = shapes.Masses();
    return world->CreateBody(&definition);
}

void CPhysicsTask::CPhysicsTaskImpl::FinishStrokeBody(b2Body* body, CPindleGraphicsBridge* bridge, bool removable,
                                                      int drawingKind)
{
    // The bridge gets its body, kind and first position before it becomes user data, so whoever
    // reaches it through the body finds it filled.
    bridge->SetBody(body);
    bridge->SetDrawingKind(drawingKind);
    bridge->Update(body->GetCenterPosition(), body->GetRotation(), b2Vec2(0.0f, 0.0f));
    // The odd spelling is part of the id, and code that looks for it must match it exactly.
    // Without the flag the bridge keeps the id it has.
    if (removable)
        bridge->SetId("removeable");
    // The cast fixes which base pointer is stored. Code that reads the user data has to cast back
    // to this same type, and CreateBall stores it the same way.
    body->SetUserData(static_cast<vosk::physics::IGraphicsBridge*>(bridge));
}

}  // namespace pindle
