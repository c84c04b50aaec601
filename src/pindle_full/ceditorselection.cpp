/*
 * Holds a group of drag handles and makes them act as one: a drag or turn is passed to each
 * handle, then applied to the centre and rotate points, and the sprites are placed last. Adding or
 * reading handles ends in RefreshPointSprites, which works out the rotate point and the sprites
 * anew. Rotation by mouse needs IsOverRotatePoint first, since it stores the mouse point from
 * which RotateByMouse measures.
 */
#include "pindle_full/ceditorselection.h"

#include <cmath>
#include <string>

#include "pindle_full/cphysicstask.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml.h"

namespace pindle {

namespace {

const char* const kCentreSpriteFile = "data/gfx/editor/center_point.xml";
const char* const kRotateSpriteFile = "data/gfx/editor/rotation_point.xml";
// In pixels, and exclusive: a mouse exactly 10 away is not over the point.
constexpr float kRotatePointReach = 10.0f;
constexpr float kSmallestRotation = 0.05f;

typedef IDraggableInterface::Vec2f Vec2f;

float DistanceBetween(const Vec2f& a, const Vec2f& b) { return (a - b).Length(); }

// Scaling to length 1 keeps the direction. A zero vector skips the division and gives angle 0, so
// a mouse exactly on the centre is harmless.
float AngleOf(Vec2f v)
{
    const float length = v.Length();
    if (length > 0.0f)
        v = Vec2f(v.x / length, v.y / length);
    return std::atan2(v.y, v.x);
}

vosk::CSmartPtr<vosk::CSprite> LoadSprite(const char* file)
{
    return vosk::CSmartPtr<vosk::CSprite>(vosk::CSpriteFactory::GetSingleton()->LoadSprite(file));
}

}  // namespace

CEditorSelection::CEditorSelection(CPhysicsTask* physicsTask)
    : centrePoint(0.0f, 0.0f),
      rotatePoint(0.0f, 0.0f),
      task(physicsTask),
      handleDistanceMode(false),
      lastMouse(0.0f, 0.0f),
      factory(nullptr)
{
}

CEditorSelection::~CEditorSelection()
{
    // With a task this empties the list, so the loop below finds nothing and no handle is deleted
    // twice.
    ReleaseDraggable(false);
    // Without a task the handles could not be released through it; they go with the selection.
    for (IDraggableInterface* handle : selected)
        delete handle;
    selected.clear();
}

void CEditorSelection::DragTo(const Vec2f& screenPoint)
{
    // Taken before centrePoint changes. From centre (100, 50) to (120, 45) every handle and the
    // rotate point shift by (20, -5), which keeps their distances to each other.
    const Vec2f delta = screenPoint - centrePoint;
    for (IDraggableInterface* handle : selected)
        handle->MoveBy(delta);
    centrePoint = screenPoint;
    rotatePoint = rotatePoint + delta;
    PlaceSprites();
}

void CEditorSelection::EndDrag()
{
    for (IDraggableInterface* handle : selected)
        handle->EndDrag();
}

void CEditorSelection::RotateAround(const Vec2f& centre, float angle)
{
    for (IDraggableInterface* handle : selected)
        handle->RotateAround(centre, angle);
    // The centre point turns as well, because the pivot may lie elsewhere, such as at the mouse;
    // when the pivot is the centre itself it stays put.
    centrePoint.RotateAround(centre, angle);
    rotatePoint.RotateAround(centre, angle);
    PlaceSprites();
}

void CEditorSelection::Serialize(vosk::CXmlFileSys& fs)
{
    // A local copy, so a type read from the file is dropped and cannot change the kind.
    int type = GetType();
    VOSK_XML_ATTRIBUTE(fs, "type", type);
    VOSK_XML_ELEMENT(fs, "CenterPoint", centrePoint);
    VOSK_XML_ELEMENT(fs, "RotateSpritePoint", rotatePoint);
    if (fs.IsWriting()) {
        for (IDraggableInterface* handle : selected) {
            fs.BeginNode("Draggable");
            handle->Serialize(fs);
            fs.EndNode("Draggable");
        }
        return;
    }
    ReleaseDraggable(false);
    // Without a factory no handle is made. Handles read here skip AddDraggable: they are not
    // highlighted or checked for duplicates, and the centre stays as read.
    if (factory && fs.current) {
        vosk::CXmlNode* node = fs.current;
        for (int i = 0; i < node->GetChildCount(); ++i) {
            vosk::CXmlNode* child = node->GetChild(static_cast<unsigned int>(i));
            if (child && child->GetName() == "Draggable")
                if (IDraggableInterface* handle = factory->CreateFromXml(child))
                    selected.push_back(handle);
        }
    }
    RefreshPointSprites();
}

void CEditorSelection::AddDraggable(IDraggableInterface* handle)
{
    if (!handle)
        return;
    // Only the first handle sets the centre; later ones join without moving it.
    if (selected.empty())
        centrePoint = handle->GetScreenPosition();
    // The handle may be deleted here, so the caller must not use it after the call.
    if (Contains(handle)) {
        if (task)
            task->DeleteDraggable(handle);
        else
            delete handle;
        RefreshPointSprites();
        return;
    }
    selected.push_back(handle);
    handle->SetHighlight(true);
    RefreshPointSprites();
}

bool CEditorSelection::Contains(const IDraggableInterface* handle) const
{
    if (!handle)
        return false;
    // Compares the objects behind the handles and not the pointers, since two handles can stand
    // for one object.
    for (const IDraggableInterface* mine : selected)
        if (mine->IsSameObject(handle))
            return true;
    return false;
}

void CEditorSelection::ReleaseDraggable(bool clearHighlight)
{
    if (!task) {
        vosk::CLog::GetSingleton()->Error() << "CEditorSelection::ReleaseDraggable() - myPhysicsTask == NULL"
                                            << std::endl;
        return;
    }
    for (IDraggableInterface* handle : selected) {
        if (clearHighlight)
            handle->SetHighlight(false);
        task->DeleteDraggable(handle);
    }
    selected.clear();
    centreSprite.Release();
    rotateSprite.Release();
    handleDistanceMode = false;
}

// The rotate point comes from the first handle, in order of selection, that has a rotate handle.
// Sprites already loaded are kept and only moved, and an empty selection drops both.
void CEditorSelection::RefreshPointSprites()
{
    if (selected.empty()) {
        centreSprite.Release();
        rotateSprite.Release();
        handleDistanceMode = false;
        return;
    }
    bool hasRotateHandle = false, allUseDistance = true;
    for (IDraggableInterface* handle : selected) {
        if (!hasRotateHandle && handle->HasRotateHandle()) {
            hasRotateHandle = true;
            rotatePoint = handle->GetRotateHandlePosition();
        }
        allUseDistance = allUseDistance && handle->UsesHandleDistance();
    }
    if (centreSprite.IsNull())
        centreSprite = LoadSprite(kCentreSpriteFile);
    if (hasRotateHandle && rotateSprite.IsNull())
        rotateSprite = LoadSprite(kRotateSpriteFile);
    else if (!hasRotateHandle && !rotateSprite.IsNull())
        rotateSprite.Release();
    if (hasRotateHandle && allUseDistance)
        handleDistanceMode = true;
    PlaceSprites();
}

bool CEditorSelection::IsOverRotatePoint(const Vec2f& mouse)
{
    // Stored whether or not the point is hit, as the start for the next RotateByMouse.
    lastMouse = mouse;
    return DistanceBetween(mouse, rotatePoint) < kRotatePointReach;
}

void CEditorSelection::UpdateHover(const Vec2f& mouse)
{
    // An unmoved mouse does not start the animation again.
    if (mouse.x == lastMouse.x && mouse.y == lastMouse.y)
        return;
    lastMouse = mouse;
    if (!rotateSprite.IsNull())
        rotateSprite->PlayAnimation(DistanceBetween(mouse, rotatePoint) < kRotatePointReach ? "mouse_over"
                                                                                           : "mouse_out");
}

void CEditorSelection::RotateByMouse(const Vec2f& mouse)
{
    // A copy, because RotateAround takes its pivot by reference and changes centrePoint while
    // still using it.
    const Vec2f c = centrePoint;
    const float angle = AngleOf(mouse - c) - AngleOf(lastMouse - c);
    // lastMouse moves on only when a turn is made, so slow movement adds up. About a centre (0, 0)
    // from (10, 0), a mouse at (10, 0.4) has swept 0.04 and waits; at (10, 0.8) it has swept 0.08
    // and turns.
    if (std::fabs(angle) > kSmallestRotation) {
        lastMouse = mouse;
        RotateAround(c, angle);
    }
    // Runs on each call, even below the rotation threshold, since the mouse can change its
    // distance without changing its angle.
    if (handleDistanceMode)
        for (IDraggableInterface* handle : selected)
            handle->SetHandleDistance(c, mouse);
}

// Either sprite may be missing; the points are kept without them.
void CEditorSelection::PlaceSprites()
{
    if (!centreSprite.IsNull())
        centreSprite->SetCenterPosition(centrePoint);
    if (!rotateSprite.IsNull())
        rotateSprite->SetCenterPosition(rotatePoint);
}

}  // namespace pindle
