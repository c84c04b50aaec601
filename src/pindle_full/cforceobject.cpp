/*
 * Keeps a force arrow as a base point and a direction vector in world units, and shows it as a
 * sprite in editor mode. The methods that move, turn or load the arrow change those two values and
 * then call UpdateSprite, which places the picture through the camera. The direction's length also
 * selects the arrow picture and the clickable area.
 */
#include "pindle_full/cforceobject.h"

#include <unistd.h>

#include <cmath>

#include "pindle_full/ccamera.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/xmlfinite.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"

namespace pindle {

namespace {

const char* const kPlainArrow = "data/gfx/forcearrow.xml";
const float kPixelsPerUnit = 40.0f;
const float kHalfWidth = 0.5f;

struct CArrowStep
{
    float below;  // pixel length a under which the file is chosen
    const char* file;
};

// Must stay in ascending order, because the first limit above the length wins.
const CArrowStep kArrows[] = {
    {117.0f, "data/gfx/forcearrow_01.xml"}, {137.0f, "data/gfx/forcearrow_02.xml"},
    {159.0f, "data/gfx/forcearrow_03.xml"}, {178.0f, "data/gfx/forcearrow_04.xml"},
    {200.0f, "data/gfx/forcearrow_05.xml"}, {217.0f, "data/gfx/forcearrow_06.xml"},
    {236.0f, "data/gfx/forcearrow_07.xml"}, {252.0f, "data/gfx/forcearrow_08.xml"},
    {270.0f, "data/gfx/forcearrow_09.xml"},
};
const char* const kLongestArrow = "data/gfx/forcearrow_10.xml";

vosk::CSprite* LoadArrow(const std::string& file) { return vosk::CSpriteFactory::GetSingleton()->LoadSprite(file); }

}  // namespace

// Tests for read permission: an existing but unreadable file gives false, a readable directory
// true.
bool FileExists(const std::string& fileName) { return ::access(fileName.c_str(), R_OK) == 0; }

CForceObject::CForceObject() : direction(0.0f, -5.0f), position(0.0f, 0.0f)
{
    if (IsGlobalEditorMode())
        arrowSprite = LoadArrow(kPlainArrow);
    UpdateSprite();
}

CForceObject::~CForceObject() { arrowSprite.Release(); }

// Length 5 gives 40 * 5 - 10 = 190, the first limit above it is 200, and so file 05 is chosen.
// Length 7 gives exactly 270 and falls through to the longest arrow.
std::string CForceObject::GetArrowFile(float length)
{
    const float a = kPixelsPerUnit * length - 10.0f;
    for (const CArrowStep& step : kArrows)
        if (a < step.below)
            return step.file;
    return kLongestArrow;
}

void CForceObject::UpdateSprite()
{
    // Picks a file only when there is no sprite; a changed direction alone keeps the current
    // picture.
    if (IsGlobalEditorMode() && arrowSprite.IsNull())
        arrowSprite = LoadArrow(GetArrowFile(direction.Length()));
    if (arrowSprite.IsNull())
        return;
    const Vec2i pixel = GetPixelPosition();
    arrowSprite->SetCenterRotation(std::atan2(direction.y, direction.x));
    arrowSprite->SetCenterPosition(pixel.x, pixel.y);
}

void CForceObject::SetPosition(const Vec2f& worldPoint)
{
    position = worldPoint;
    UpdateSprite();
}

void CForceObject::SetDirection(const CForceObject& other)
{
    direction = other.direction;
    UpdateSprite();
}

void CForceObject::SetDirectionVector(const Vec2f& d)
{
    direction = d;
    UpdateSprite();
}

// Turns both ends and rebuilds the direction from them, so the length is kept. A half turn about
// the origin takes base (1, 0) and tip (3, 0) to (-1, 0) and (-3, 0), giving direction (-2, 0).
void CForceObject::RotateAround(float radians, const Vec2f& centre)
{
    Vec2f base = position;
    Vec2f tip = position + direction;
    base.RotateAround(centre, radians);
    tip.RotateAround(centre, radians);
    position = base;
    direction = tip - base;
    UpdateSprite();
}

void CForceObject::SetArrowLength(float pixelLength)
{
    // Without a sprite the direction stays unchanged too.
    if (arrowSprite.IsNull())
        return;
    direction = direction.GetNormalized() * (pixelLength / kPixelsPerUnit);
    const std::string file = GetArrowFile(direction.Length());
    if (file != arrowFile) {
        arrowFile = file;
        arrowSprite = LoadArrow(file);
    }
    UpdateSprite();
}

// Turns the point back by the arrow's angle, so a plain rectangle along x suffices. With base (0,
// 0) and direction (0, -5), the point (0, -2) becomes (2, 0) and hits. A zero-length arrow is
// never hit.
bool CForceObject::HitTest(const Vec2f& worldPoint)
{
    const float length = direction.Length();
    const float minX = position.x;
    const float maxX = position.x + length;
    const float minY = position.y - kHalfWidth;
    const float maxY = position.y + kHalfWidth;

    UpdateSprite();

    const Vec2f unit = direction.GetNormalized();
    const float angle = (unit.x == 0.0f && unit.y == 0.0f) ? 0.0f : std::atan2(unit.y, unit.x);
    Vec2f q = worldPoint;
    q.RotateAround(position, -angle);
    return minX <= q.x && q.x < maxX && minY <= q.y && q.y < maxY;
}

CForceObject::Vec2i CForceObject::GetPixelPosition() const { return CCamera::GetSingleton()->PhysicsToPixels(position); }

CForceObject::Vec2f CForceObject::GetPixelPositionFloat() const
{
    return CCamera::GetSingleton()->PhysicsToPixelsFloat(position);
}

CForceObject::Vec2f CForceObject::GetPixelTip() const { return GetPixelPositionFloat() + direction * kPixelsPerUnit; }

void CForceObject::Serialize(vosk::CXmlFileSys& fs)
{
    SerializeFinite(fs, "ForcePosition", position);
    SerializeFinite(fs, "ForceDirection", direction);
    if (fs.IsReading()) {
        // Dropping the old sprite makes UpdateSprite choose one for the length just read.
        arrowSprite.Release();
        UpdateSprite();
    }
}

}  // namespace pindle
