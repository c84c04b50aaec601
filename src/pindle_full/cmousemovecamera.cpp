/*
 * Scrolls the game camera when the pointer is near a window edge, glides it to targets, and picks
 * the camera settings that fit an island and the player's star count. CMouseMoveCamera is either
 * off, gliding or steered by the mouse; a glide hands control back to the mouse when it ends.
 * CCameraManager owns one such camera, which stays off until Init finds an island to show. From
 * then on each manager Update first moves the camera and then checks whether the ball has reached
 * another level, which starts a glide and, on a new island, loads that island's settings.
 */
#include "pindle_full/cmousemovecamera.h"

#include <cmath>

#include "pindle_full/cballroller.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "vosk/input/mouse.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/math/mathutils.h"
#include "vosk/utils/xml/xml.h"

namespace pindle {

using vosk::math::Clamp;

namespace {

bool IsFinitePoint(const CMouseMoveCamera::Vec2f& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
// The finite test matters for infinity, which would pass the comparison with zero.
bool IsPositivePoint(const CMouseMoveCamera::Vec2f& p) { return IsFinitePoint(p) && p.x > 0.0f && p.y > 0.0f; }

// Depth of the pointer in the low band (a < b) or the high band (a > w - b); 0 outside both.
// low / high tell which band it is.
float BandDepth(float m, float b, float w, bool& low, bool& high)
{
    low = high = false;
    if (m < b) {
        low = true;
        // Depth grows from 0 at the inner border of the band to 1 at the window edge. With b = 80
        // and w = 1024, m = 20 gives 0.75, and so does m = 1004 in the high band.
        return 1.0f - m / b;
    }
    if (m > w - b) {
        high = true;
        return (m - (w - b)) / b;
    }
    return 0.0f;
}

}  // namespace

// Mouse-move camera ------------------------------------------------------------------------

CMouseMoveCamera::CMouseMoveCamera()
    : WindowSize(1024.0f, 768.0f), MoveBuffer(80.0f, 65.0f), MaxSpeed(3.0f, 3.0f), Acceleration(0.3f, 0.3f),
      CameraRectLow(0.0f, 0.0f), CameraRectHigh(1024.0f, 768.0f), CameraScale(1.0f), mode(kModeMouse),
      mousePosition(512.0f, 384.0f), velocity(0.0f, 0.0f), speedLimit(0.0f, 0.0f), mouseMoved(false)
{
    // The initial pointer position (512, 384) lies outside all bands, so nothing scrolls before
    // the first mouse event.
    vosk::CMouse::GetSingleton()->AddMouseListener(this);
}

CMouseMoveCamera::~CMouseMoveCamera()
{
    if (vosk::CMouse* hub = vosk::CMouse::GetExisting())
        hub->RemoveMouseListener(this);
}

void CMouseMoveCamera::OnMouseMove(int x, int y)
{
    // Only records the position. Update does the scrolling, so a pointer resting in a band keeps
    // the camera moving.
    const Vec2f point(static_cast<float>(x), static_cast<float>(y));
    if (point.x == mousePosition.x && point.y == mousePosition.y)
        return;
    mousePosition = point;
    mouseMoved = true;
}

void CMouseMoveCamera::Update()
{
    // Steps are paced by the clock and not by the number of calls; calls that come too early do
    // nothing.
    if (updateClock.GetDeltaTime() < kStepWait)
        return;
    updateClock.ResetDeltaTime();
    mouseMoved = false;
    if (mode == kModeOff)
        return;

    // The step in which a glide ends falls through to the mouse scrolling below.
    animator.Update();
    if (mode == kModeAnimation && animator.IsFinished())
        mode = kModeMouse;
    if (mode == kModeAnimation)
        return;

    bool left = false, right = false, top = false, bottom = false;
    const float a = BandDepth(mousePosition.x, MoveBuffer.x, WindowSize.x, left, right);
    const float d = BandDepth(mousePosition.y, MoveBuffer.y, WindowSize.y, top, bottom);
    // Squaring makes the scrolling gentle near the inner border: half way in, a maximum of 3 gives
    // a limit of 0.75. Outside the bands the limit is 0, which brakes the camera.
    speedLimit = Vec2f(MaxSpeed.x * a * a, MaxSpeed.y * d * d);

    if (left)
        velocity.x -= Acceleration.x;
    if (right)
        velocity.x += Acceleration.x;
    if (top)
        velocity.y -= Acceleration.y;
    if (bottom)
        velocity.y += Acceleration.y;

    // A speed within the limit passes unchanged, while the part above it shrinks to a quarter per
    // step. After the pointer leaves the band, a speed of 2 runs 0.5, 0.125 and so on, a soft
    // stop.
    velocity.x = 0.25f * velocity.x + 0.75f * Clamp(velocity.x, -speedLimit.x, speedLimit.x);
    velocity.y = 0.25f * velocity.y + 0.75f * Clamp(velocity.y, -speedLimit.y, speedLimit.y);
    // The blend lets a quarter of the excess through, so a hard cap follows: at the window edge 3
    // + 0.3 blends to 3.075 and is cut to 3.
    velocity.x = Clamp(velocity.x, -MaxSpeed.x, MaxSpeed.x);
    velocity.y = Clamp(velocity.y, -MaxSpeed.y, MaxSpeed.y);
    MoveBy(velocity);
}

CMouseMoveCamera::Vec2f CMouseMoveCamera::Clamped(const Vec2f& offset) const
{
    // Relies on low not exceeding high, which Serialize checks before it accepts a rectangle.
    return Vec2f(Clamp(offset.x, CameraRectLow.x, CameraRectHigh.x), Clamp(offset.y, CameraRectLow.y, CameraRectHigh.y));
}

void CMouseMoveCamera::SetPosition(const Vec2f& point) { CCamera::GetSingleton()->SetOffset(Clamped(point)); }

CMouseMoveCamera::Vec2f CMouseMoveCamera::PointToOffset(const Vec2f& point) const
{
    // Mirrors the point, since a larger x needs a smaller offset, and scales its distance from the
    // rectangle's centre. With the default values (200, 100) gives (824, 668); at scale 2 that
    // would be (1136, 952), which is clamped to (1024, 768).
    const Vec2f centre = CameraRectLow + (CameraRectHigh - CameraRectLow) * 0.5f;
    const Vec2f q = WindowSize - point;
    return Clamped(centre + (q - centre) * CameraScale);
}

CCameraTarget CMouseMoveCamera::GetTarget() const
{
    // Aims at the middle of the allowed rectangle; FollowLevel replaces the offset to aim at a
    // level instead.
    CCameraTarget target;
    target.angle_filter = target.scale_filter = target.offset_filter = 0;
    target.Angle = 0.0f;
    target.Scale = CameraScale;
    target.Offset = CameraRectLow + (CameraRectHigh - CameraRectLow) * 0.5f;
    return target;
}

void CMouseMoveCamera::AnimateTo(const CCameraTarget& target, unsigned int durationMs, bool islandChanged)
{
    (void)islandChanged;  // the glide is the same either way
    // Works from any mode, off included; Update returns to mouse mode once the animator has
    // finished.
    animator.AnimateTo(target, durationMs);
    mode = kModeAnimation;
}

void CMouseMoveCamera::MoveBy(const Vec2f& by)
{
    CCamera* camera = CCamera::GetSingleton();
    // Subtracted because the offset runs against the view: a pointer at the right edge gives a
    // positive speed and a falling offset. Clamping each move keeps the camera inside its
    // rectangle.
    camera->SetOffset(Clamped(camera->GetOffset() - by));
}

void CMouseMoveCamera::LoadSettings(const std::string& fileName)
{
    // GetCameraFile returns an empty name when no entry applies; the settings in use then stay.
    if (fileName.empty())
        return;
    if (!IsSafeDataPath(fileName)) {
        vosk::CLog::GetSingleton()->Warning() << "CMouseMoveCamera::LoadSettings - not a data path: "
                                              << LoggableName(fileName) << std::endl;
        return;
    }
    vosk::LoadXmlFile(*this, fileName, "MouseMoveCamera");
}

void CMouseMoveCamera::Serialize(vosk::CXmlFileSys& fs)
{
    // Writing takes the members directly; only reading needs the checks further down.
    if (!fs.IsReading()) {
        VOSK_XML_ELEMENT(fs, "WindowSize", WindowSize);
        VOSK_XML_ELEMENT(fs, "MoveBuffer", MoveBuffer);
        VOSK_XML_ELEMENT(fs, "MaxSpeed", MaxSpeed);
        VOSK_XML_ELEMENT(fs, "Acceleration", Acceleration);
        VOSK_XML_ELEMENT(fs, "CameraRectLow", CameraRectLow);
        VOSK_XML_ELEMENT(fs, "CameraRectHigh", CameraRectHigh);
        VOSK_XML_ELEMENT(fs, "CameraScale", CameraScale);
        return;
    }
    // Read into copies: a value that would divide by zero or poison the clamps is refused.
    Vec2f window = WindowSize, buffer = MoveBuffer, maxSpeed = MaxSpeed, acceleration = Acceleration;
    Vec2f low = CameraRectLow, high = CameraRectHigh;
    float scale = CameraScale;
    VOSK_XML_ELEMENT(fs, "WindowSize", window);
    VOSK_XML_ELEMENT(fs, "MoveBuffer", buffer);
    VOSK_XML_ELEMENT(fs, "MaxSpeed", maxSpeed);
    VOSK_XML_ELEMENT(fs, "Acceleration", acceleration);
    VOSK_XML_ELEMENT(fs, "CameraRectLow", low);
    VOSK_XML_ELEMENT(fs, "CameraRectHigh", high);
    VOSK_XML_ELEMENT(fs, "CameraScale", scale);

    // Collects the names of refused keys, such as "MaxSpeed, CameraScale", so that one warning
    // covers them all. Each value is judged on its own, and a bad one does not hold back the
    // others.
    std::string refused;
    auto refuse = [&refused](const char* key) { refused += refused.empty() ? key : std::string(", ") + key; };
    if (IsFinitePoint(window))
        WindowSize = window;
    else
        refuse("WindowSize");
    // BandDepth divides by the buffer, so zero is refused as well.
    if (IsPositivePoint(buffer))
        MoveBuffer = buffer;
    else
        refuse("MoveBuffer");
    // Zero is allowed and stops scrolling on that axis; a negative value would turn the bounds of
    // the speed clamps around.
    if (IsFinitePoint(maxSpeed) && maxSpeed.x >= 0.0f && maxSpeed.y >= 0.0f)
        MaxSpeed = maxSpeed;
    else
        refuse("MaxSpeed");
    if (IsFinitePoint(acceleration))
        Acceleration = acceleration;
    else
        refuse("Acceleration");
    // Both corners are taken or refused together, because one new corner beside an old one could
    // turn the rectangle inside out.
    if (IsFinitePoint(low) && IsFinitePoint(high) && low.x <= high.x && low.y <= high.y) {
        CameraRectLow = low;
        CameraRectHigh = high;
    } else {
        refuse("CameraRectLow/CameraRectHigh");
    }
    if (std::isfinite(scale) && scale > 0.0f)
        CameraScale = scale;
    else
        refuse("CameraScale");
    if (!refused.empty())
        vosk::CLog::GetSingleton()->Warning() << "CMouseMoveCamera - camera values refused, old ones kept: " << refused
                                              << std::endl;
}

// Camera manager ---------------------------------------------------------------------------

CCameraManager::CCameraManager(const std::vector<CLevelEntry>* levels)
    : levels(levels), currentLevel(-1), currentIsland(-1), enabled(!CurrentDebugOptions().mapEditing)
{
    // The camera ignores the mouse until Init or a level change switches it on. The level list is
    // held by pointer and must outlive the manager.
    camera.SetMode(CMouseMoveCamera::kModeOff);
}

void CCameraManager::Serialize(vosk::CXmlFileSys& fs)
{
    CIslandCameraList list;
    // The list starts from the current entries for both directions; only reading copies the result
    // back.
    list.cameras = cameraData;
    list.Serialize(fs);
    if (fs.IsReading())
        cameraData = list.cameras;
}

std::string CCameraManager::GetCameraFile(int island, int stars) const
{
    // The first entry that applies wins, so the order of the entries decides where several
    // overlap.
    for (const CIslandCameraData& entry : cameraData)
        if (entry.AppliesTo(island, stars))
            return entry.camera_filename;
    return std::string();
}

// A null list counts as empty, so the range checks in Init and FollowLevel also guard against
// dereferencing it.
int CCameraManager::LevelCount() const { return levels ? int(levels->size()) : 0; }

int CCameraManager::PlayerStars() { return CPindleLevelList::GetSingleton()->GetStarManager().GetStarCount(true); }

void CCameraManager::Init(int island)
{
    if (!enabled)
        return;
    // Stays -1 unless the ball is on a valid level. Only then is the camera placed at a level, and
    // only then can an island of -1 be filled in from it.
    int shown = -1;
    if (!ballRoller.IsNull()) {
        const int c = ballRoller->GetCurrentLevel();
        // Remembered here so that the next Update does not see the same level as a change and
        // start a glide.
        currentLevel = c;
        if (c >= 0 && c < LevelCount()) {
            shown = c;
            if (island == -1)
                island = (*levels)[std::size_t(c)].island_id;
        }
    }
    if (island == -1)
        return;
    currentIsland = island;
    // Settings come before the placement below, because PointToOffset uses their rectangle and
    // scale. The camera jumps there without a glide.
    camera.LoadSettings(GetCameraFile(island, PlayerStars()));
    camera.SetMode(CMouseMoveCamera::kModeMouse);
    if (shown >= 0) {
        const vosk::math::CVector2<int>& p = (*levels)[std::size_t(shown)].GfxPosition;
        camera.SetPosition(camera.PointToOffset(Vec2f(float(p.x), float(p.y))));
    }
}

void CCameraManager::SetIsland(int island, unsigned int durationMs)
{
    // The settings file is loaded only when the island changes.
    if (island == currentIsland)
        return;
    currentIsland = island;
    camera.LoadSettings(GetCameraFile(island, PlayerStars()));
    camera.SetMode(CMouseMoveCamera::kModeMouse);
    camera.AnimateTo(camera.GetTarget(), durationMs, true);
}

void CCameraManager::FollowLevel(int index)
{
    // Update calls this every time, so this test lets a glide start once per level change and not
    // restart at each step.
    if (!enabled || index == currentLevel)
        return;
    // Stored even when out of range: the camera then stays where it is, and a return to the
    // earlier level counts as a change again.
    currentLevel = index;
    if (index < 0 || index >= LevelCount())
        return;
    const CLevelEntry& entry = (*levels)[std::size_t(index)];
    bool islandChanged = false;
    // The new island's settings must be in place before the target is built from them. SetIsland
    // aims at the island's centre, and the AnimateTo at the end then aims at the level itself.
    if (entry.island_id != currentIsland) {
        SetIsland(entry.island_id, kGlideMs);
        islandChanged = true;
    }
    camera.SetMode(CMouseMoveCamera::kModeMouse);
    CCameraTarget target = camera.GetTarget();
    target.Offset = camera.PointToOffset(Vec2f(float(entry.GfxPosition.x), float(entry.GfxPosition.y)));
    camera.AnimateTo(target, kGlideMs, islandChanged);
}

void CCameraManager::Update()
{
    if (!enabled)
        return;
    // The camera steps before the level check, so a glide started below first moves in a later
    // Update.
    camera.Update();
    if (!ballRoller.IsNull())
        FollowLevel(ballRoller->GetCurrentLevel());
}

}  // namespace pindle
