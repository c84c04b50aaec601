#pragma once
// pindle::CBallRoller: the ball of the world map's island view, rolling from level box to
// level box along the level graph.
//
// RollTo plans a route (pindle::CBallRouteSearch) and the ball then rolls through its
// waypoints, each trip starting at rest and speeding up to 150 pixels per second over one
// second, slowing once the last waypoint is reached (3.5 pixels count as there). Arriving at
// the level it was sent to raises the pending-arrival flag, which freezes the ball until its
// owner acts, unless the solutions flag says that the level's solutions pop-up is already
// open. The ball turns slowly as it rolls. Shared through vosk::CSmartPtr. Main thread only.

#include <vector>

#include "pindle_full/maprecords.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
class CSprite;
}

namespace pindle {

class CBallRoller
{
public:
    typedef vosk::CSmartPtr<vosk::CSprite> SpriteHandle;
    typedef vosk::math::CVector2<float> Vec2f;

    static constexpr float kSpeed = 150.0f;        // pixels per second at full speed
    static constexpr float kArrivalDistance = 3.5f;
    static constexpr float kLongestStep = 0.5f;    // seconds

    // Loads "data/gfx/ui/map_ball.xml" (centre point (28, 42)) and its shadow.
    CBallRoller();
    ~CBallRoller();
    CBallRoller(const CBallRoller&) = delete;
    CBallRoller& operator=(const CBallRoller&) = delete;

    // Copies both lists; the index becomes the current level (the sprites stay where they are).
    void SetMapData(const std::vector<CLevelEntry>& levels, const std::vector<CLevelConnection>& connections, int index);
    // Puts the ball on the level at rest (an invalid index only becomes the current level).
    void SetLevel(int index);
    // Forgets the trip: no waypoints, at rest, flags cleared.
    void Reset();
    // One step of rolling; call every frame.
    void Update();
    // Drops the reached waypoint and heads for the next one (or arrives).
    void NextWaypoint();
    // Moves the ball far off the screen.
    void Hide();
    // Plans the route to the level; false when there is none (nothing changes then). Already
    // there: arrives at once (unless the solutions flag is set).
    bool RollTo(int level);
    // The level's map position; (0, 0) for an invalid index.
    Vec2f GetLevelPosition(int level) const;

    int GetCurrentLevel() const { return currentLevel; }
    const Vec2f& GetPosition() const { return position; }
    const Vec2f& GetTarget() const { return target; }
    const std::vector<int>& GetPath() const { return path; }
    bool IsMoving() const { return moving; }
    float GetSpeedFactor() const { return speedFactor; }
    bool HasPendingArrival() const { return pendingArrival; }
    void SetPendingArrival(bool value) { pendingArrival = value; }
    bool GetSolutionsFlag() const { return solutionsFlag; }
    void SetSolutionsFlag(bool value) { solutionsFlag = value; }
    const SpriteHandle& GetBallSprite() const { return ball; }
    const SpriteHandle& GetShadowSprite() const { return shadow; }
    const std::vector<CLevelEntry>& GetLevels() const { return levels; }

private:
    void PlaceSprites();

    SpriteHandle ball;
    SpriteHandle shadow;
    std::vector<CLevelEntry> levels;
    std::vector<CLevelConnection> connections;
    std::vector<int> path;
    int currentLevel;
    Vec2f position;
    Vec2f target;
    bool moving;
    vosk::CTimer stepTimer;
    float speedFactor;
    bool pendingArrival;
    bool solutionsFlag;
};

}  // namespace pindle
