#pragma once
// pindle::CWallPin: a pin fixed to the background of a level. Bodies over it are pinned to the
// world there: the physics task joins them with revolute joints, keeps those joints in the
// pin's attachment list (each joint's user data is the pin) and moves the pin with them.
//
// The picture is one of "data/gfx/pin_02.xml" .. "pin_05.xml" at random (animations "normal"
// and "on_drag"), or the single-axis or cross picture the physics task chooses; it is placed
// with its centre on the pin's pixel once the pin is positioned, dragged or read. Dragging
// shows "on_drag" above the level (depth -10) and puts the depth back at the end.
//
// XML (the element is named by the caller, "WallPin" in levels): attribute "gfx_file", children
// "Position" (attributes "x", "y") and "Radius". Values that are absent or not finite keep the
// pin's. A picture name that is not a safe data path loads
// nothing (one log line); an empty one goes to the sprite factory like any other.
//
// A pin without a picture skips every picture operation; positions, hit tests and the XML
// still work. Main thread only.

#include <string>
#include <vector>

#include "vosk/utils/math/vector2.h"
#include "vosk/utils/smartptr/smartptr.h"

class b2Joint;

namespace vosk {
class CSprite;
class CXmlFileSys;
}  // namespace vosk

namespace pindle {

class CPhysicsTask;

class CWallPin
{
public:
    typedef vosk::math::CVector2<float> Vec2f;
    typedef vosk::math::CVector2<int> Vec2i;

    // Picture "data/gfx/pin_0" + 2..5 + ".xml", not yet placed; radius wallPinInGameRadius.
    CWallPin();
    ~CWallPin();
    CWallPin(const CWallPin&) = delete;
    CWallPin& operator=(const CWallPin&) = delete;

    // A new pin with picture number n placed at the screen point (the editor's).
    static CWallPin* CWallPinAt(const Vec2i& screenPoint, int graphic);

    // The first call of a drag lifts the picture; every call moves pin and picture.
    void DragTo(const Vec2i& screenPoint);
    // Only while dragging: the picture back to "normal" at its own depth.
    void EndDrag();
    void SetPosition(const Vec2f& worldPoint);
    // Squared distance strictly below (radius + extra) squared.
    bool HitTest(const Vec2f& worldPoint, float extraRadius) const;
    // 1: the single-axis picture; 0: no picture; other values keep the picture.
    void SetSingleAxisGraphic(int flag);
    void SetCrossGraphic();
    void Serialize(vosk::CXmlFileSys& fs);

    std::vector<b2Joint*>& GetJoints() { return attachments; }
    CPhysicsTask* GetTask() const { return task; }
    void SetTask(CPhysicsTask* owner) { task = owner; }

    bool attached;                      // joined (or made a force) by the physics task
    Vec2f position;                     // world units
    Vec2i screenPosition;               // pixel of the picture
    vosk::CSmartPtr<vosk::CSprite> sprite;
    bool singleAxis;
    std::vector<b2Joint*> attachments;  // joints the physics task made at this pin
    bool dragging;
    float radius;
    int savedDepth;

private:
    explicit CWallPin(int graphic);
    void LoadPicture(const std::string& file);
    // Centres the picture on the screen position.
    void PlacePicture();

    CPhysicsTask* task;  // set by the list that holds the pin; not owned
};

}  // namespace pindle
