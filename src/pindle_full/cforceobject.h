#pragma once
// pindle::CForceObject: a level item marking a constant push, a position in the world and a
// direction whose length is the strength. In play it has no picture; after a level load every
// wall pin inside its area hands 40 x direction (GetScaledForce) to the body at the pin as a
// rocket force (the physics task does that). In editor mode it shows an arrow sprite: first
// "data/gfx/forcearrow.xml", then, once stretched, the numbered arrow for its length
// (GetArrowFile), turned along the direction with its centre on the position's pixel.
//
// Area (HitTest): in the arrow's own frame, from the position along the direction for its
// length, and 0.5 either side of the line; lower edges inside, upper edges outside.
//
// XML (the element is named by the caller, "ForceObject" in levels): children "ForcePosition"
// and "ForceDirection", each with attributes "x" and "y". A coordinate that is missing or not
// a finite number keeps its value.
//
// FileExists: true when the file can be opened for reading. Main thread only.

#include <string>

#include "vosk/utils/math/vector2.h"
#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {
class CSprite;
class CXmlFileSys;
}  // namespace vosk

namespace pindle {

bool FileExists(const std::string& fileName);

class CForceObject
{
public:
    typedef vosk::math::CVector2<float> Vec2f;
    typedef vosk::math::CVector2<int> Vec2i;

    // Direction (0, -5) at the origin; in editor mode with the plain arrow.
    CForceObject();
    ~CForceObject();
    CForceObject(const CForceObject&) = delete;
    CForceObject& operator=(const CForceObject&) = delete;

    // The numbered arrow for a direction length: a = 40 x length - 10 pixels picks one of
    // "data/gfx/forcearrow_01.xml" .. "_10.xml".
    static std::string GetArrowFile(float length);

    // In editor mode loads the arrow when there is none; turns and places the arrow.
    void UpdateSprite();
    void SetPosition(const Vec2f& worldPoint);
    // Takes the other's direction.
    void SetDirection(const CForceObject& other);
    // Turns base and tip about the centre.
    void RotateAround(float radians, const Vec2f& centre);
    // Keeps the direction's unit vector, length pixelLength / 40; only with an arrow.
    void SetArrowLength(float pixelLength);
    bool HitTest(const Vec2f& worldPoint);

    // Each product and origin truncated separately; the float form untruncated.
    Vec2i GetPixelPosition() const;
    Vec2f GetPixelPositionFloat() const;
    // The arrow's tip on screen: the float pixel position + 40 x direction.
    Vec2f GetPixelTip() const;
    Vec2f GetScaledForce() const { return direction * 40.0f; }

    void Serialize(vosk::CXmlFileSys& fs);

    const Vec2f& GetDirection() const { return direction; }
    void SetDirectionVector(const Vec2f& d);
    const Vec2f& GetPosition() const { return position; }
    vosk::CSprite* GetArrowSprite() const { return arrowSprite.Get(); }
    const std::string& GetCurrentArrowFile() const { return arrowFile; }

private:
    Vec2f direction;
    Vec2f position;
    vosk::CSmartPtr<vosk::CSprite> arrowSprite;  // editor mode only
    std::string arrowFile;                        // the numbered arrow last chosen
};

}  // namespace pindle
