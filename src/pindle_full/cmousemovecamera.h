#pragma once
// The world map's camera.
//
// pindle::CMouseMoveCamera scrolls the game camera (pindle::CCamera) while the pointer rests
// in a band along an edge of the window: the deeper in the band, the faster (the per-axis
// limit grows with the square of the depth), building up by Acceleration per step and
// gliding to rest outside the bands. The offset is kept inside [CameraRectLow,
// CameraRectHigh]. It hears every pointer move through the mouse hub's capture list. Update
// runs at most one step per 16 ms of the application time. Modes: 0 off, 1 mouse scrolling,
// 3 an animation runs (the mouse is recorded but ignored until the animator has finished).
//
// Camera files (root "MouseMoveCamera"): "WindowSize", "MoveBuffer", "MaxSpeed",
// "Acceleration", "CameraRectLow", "CameraRectHigh" (float points) and "CameraScale" (a float).
// A missing key keeps the value; a value that would break the arithmetic (a band width or a
// scale that is not a positive finite number, a bound that is not finite, a low bound above
// its high bound) keeps the old value with one warning.
//
// pindle::CCameraManager owns the map's camera: it loads the camera file of the island shown
// (by the player's star count, from the list of "data/map/islands_and_cameras.xml") and
// glides the view to the level where the ball roller stands.
// Main thread only.

#include <string>
#include <vector>

#include "pindle_full/ccameraanimator.h"
#include "pindle_full/maprecords.h"
#include "vosk/gfx/mouseable.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
class CXmlFileSys;
}

namespace pindle {

class CBallRoller;

class CMouseMoveCamera : public vosk::CMouseableImpl
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    static const unsigned int kStepWait = 16;
    enum EMode
    {
        kModeOff = 0,
        kModeMouse = 1,
        kModeAnimation = 3
    };

    // Joins the mouse hub's capture list.
    CMouseMoveCamera();
    ~CMouseMoveCamera() override;
    CMouseMoveCamera(const CMouseMoveCamera&) = delete;
    CMouseMoveCamera& operator=(const CMouseMoveCamera&) = delete;

    void OnMouseMove(int x, int y) override;

    // One scrolling step (at most one per 16 ms).
    void Update();
    // The offset, clamped into the camera rectangle.
    void SetPosition(const Vec2f& point);
    // The offset that shows the map point.
    Vec2f PointToOffset(const Vec2f& point) const;
    // No filters, angle 0, this camera's scale, the centre of the camera rectangle.
    CCameraTarget GetTarget() const;
    // Starts the animation (replacing a running one); mode 3 either way.
    void AnimateTo(const CCameraTarget& target, unsigned int durationMs, bool islandChanged);
    // The offset less the velocity, clamped into the camera rectangle.
    void MoveBy(const Vec2f& velocity);
    // Reads the camera file (plain relative path); missing or empty: nothing changes.
    void LoadSettings(const std::string& fileName);
    void Serialize(vosk::CXmlFileSys& fs);

    void SetMode(int value) { mode = value; }
    int GetMode() const { return mode; }
    const Vec2f& GetVelocity() const { return velocity; }
    const Vec2f& GetSpeedLimit() const { return speedLimit; }
    const Vec2f& GetMousePosition() const { return mousePosition; }
    bool HasMouseMoved() const { return mouseMoved; }
    CCameraAnimator& GetAnimator() { return animator; }

    Vec2f WindowSize;
    Vec2f MoveBuffer;
    Vec2f MaxSpeed;
    Vec2f Acceleration;
    Vec2f CameraRectLow;
    Vec2f CameraRectHigh;
    float CameraScale;

private:
    Vec2f Clamped(const Vec2f& offset) const;

    int mode;
    Vec2f mousePosition;
    Vec2f velocity;
    Vec2f speedLimit;
    bool mouseMoved;
    vosk::CTimer updateClock;
    CCameraAnimator animator;
};

class CCameraManager
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    static const unsigned int kGlideMs = 1500;

    // The level list (may be null) is not owned and must outlive the manager.
    explicit CCameraManager(const std::vector<CLevelEntry>* levels);
    ~CCameraManager() = default;
    CCameraManager(const CCameraManager&) = delete;
    CCameraManager& operator=(const CCameraManager&) = delete;

    // Reads the camera-data list.
    void Serialize(vosk::CXmlFileSys& fs);
    void SetEnabled(bool value) { enabled = value; }
    bool IsEnabled() const { return enabled; }
    // The first entry of the island with stars_low <= stars < stars_high; "" when none.
    std::string GetCameraFile(int island, int stars) const;
    // First placing; -1: the island of the ball's level.
    void Init(int island);
    void SetIsland(int island, unsigned int durationMs);
    void FollowLevel(int index);
    void Update();

    void SetBallRoller(const vosk::CSmartPtr<CBallRoller>& roller) { ballRoller = roller; }
    const vosk::CSmartPtr<CBallRoller>& GetBallRoller() const { return ballRoller; }
    CMouseMoveCamera& GetCamera() { return camera; }
    int GetCurrentLevel() const { return currentLevel; }
    int GetCurrentIsland() const { return currentIsland; }
    std::vector<CIslandCameraData>& GetCameraData() { return cameraData; }

private:
    int LevelCount() const;
    static int PlayerStars();

    const std::vector<CLevelEntry>* levels;
    vosk::CSmartPtr<CBallRoller> ballRoller;
    CMouseMoveCamera camera;
    int currentLevel;
    int currentIsland;
    std::vector<CIslandCameraData> cameraData;
    bool enabled;
};

}  // namespace pindle
