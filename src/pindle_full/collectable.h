#pragma once
// pindle::CCollectable: one star of a level, kept by value in the physics task's star list
// (its id is its place there). The ball picks it up once: its picture goes, and the one
// process-wide collectable listener (the world map, while it exists) hears the star's id and
// the pixel point of its centre. A collected star stays collected until the level goes.
//
// XML (element "Collectable"): attribute "gfx_file" (the picture's file), children
// "Position" (attributes "x", "y") and "Radius". Reading loads the picture, centres it on the
// star's pixel point and leaves the star uncollected with id -1; the list reader numbers it.
// A picture name outside "data/" loads nothing; a coordinate or radius that is not a finite
// number keeps the value the record had. Main thread only.

#include <string>

#include "pindle_full/cstrokecanvas.h"
#include "vosk/utils/math/vector2.h"

namespace vosk {
class CXmlFileSys;
}

namespace pindle {

class ICollectableListener
{
public:
    virtual ~ICollectableListener() = default;
    // The star of that id was picked up at the pixel point (x, y).
    virtual void OnCollected(int id, float x, float y) = 0;
};

// The one listener of picked-up stars (none: nobody hears them).
void SetCollectableListener(ICollectableListener* listener);
ICollectableListener* GetCollectableListener();

class CCollectable
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    static constexpr const char* kDefaultPicture = "data/gfx/collectable.xml";

    CCollectable();

    // The first call drops the picture and tells the listener; every call marks it collected.
    void Collect();
    void Serialize(vosk::CXmlFileSys& fs);

    // Loads the picture from the file and centres it on the star's pixel point.
    void LoadPicture(const std::string& file);
    // Centres the picture on the pixel point of the position.
    void PlacePicture();

    bool collected;
    int id;
    CSpriteHandle sprite;
    Vec2f position;
    float radius;
};

}  // namespace pindle
