/*
 * Rolls a ball sprite and its shadow over the map, one time step per Update. RollTo fills the path
 * with level indices and sets the target; Update moves the position towards it, and NextWaypoint
 * drops each reached index until the path is empty and the arrival is flagged. Indices refer to
 * the copied level list, so SetMapData has to come before SetLevel or RollTo.
 */
#include "pindle_full/cballroller.h"

#include <algorithm>
#include <cmath>

#include "pindle_full/maproutes.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"

namespace pindle {

namespace {

const char* const kBallFile = "data/gfx/ui/map_ball.xml";
const char* const kShadowFile = "data/gfx/ui/map_ball_shadow.xml";

CBallRoller::SpriteHandle Load(const char* file)
{
    return CBallRoller::SpriteHandle(vosk::CSpriteFactory::GetSingleton()->LoadSprite(file));
}

}  // namespace

CBallRoller::CBallRoller()
    : ball(Load(kBallFile)), shadow(Load(kShadowFile)), currentLevel(0), position(0.0f, 0.0f), target(0.0f, 0.0f),
      moving(false), speedFactor(0.0f), pendingArrival(false), solutionsFlag(false)
{
    if (!ball.IsNull())
        ball->SetCenterPoint(28.0f, 42.0f);
}

CBallRoller::~CBallRoller() = default;

void CBallRoller::SetMapData(const std::vector<CLevelEntry>& newLevels, const std::vector<CLevelConnection>& newConnections,
                             int index)
{
    levels = newLevels;
    connections = newConnections;
    currentLevel = index;
}

// Both sprites follow the position field, which stays the truth even when a sprite failed to load.
void CBallRoller::PlaceSprites()
{
    if (!ball.IsNull())
        ball->MoveCenterTo(position);
    if (!shadow.IsNull())
        shadow->MoveCenterTo(position);
}

void CBallRoller::SetLevel(int index)
{
    currentLevel = index;
    if (index < 0 || index >= int(levels.size()))
        return;
    position = target = GetLevelPosition(index);
    moving = false;
    PlaceSprites();
}

// Position, target and current level are kept, so the ball stays where it stopped.
void CBallRoller::Reset()
{
    path.clear();
    moving = false;
    stepTimer.Restart();
    stepTimer.ResetDeltaTime();
    pendingArrival = false;
    speedFactor = 0.0f;
    solutionsFlag = false;
}

void CBallRoller::Update()
{
    if (pendingArrival)
        return;
    // A long pause between frames is cut short: 2 seconds count as 0.5, at most 75 pixels at full
    // speed.
    const float dt = std::min(float(stepTimer.GetDeltaTime()) * 0.001f, kLongestStep);
    // Reset even at rest, so that time spent waiting does not go into the first step of a trip.
    stepTimer.ResetDeltaTime();
    if (!moving)
        return;

    const Vec2f way = target - position;
    const float distance = std::sqrt(way.x * way.x + way.y * way.y);
    // Dividing by the distance makes the step independent of how far the target is. At full speed
    // and 0.02 s the step is 3 pixels: a way of (30, 40) moves the ball by (1.8, 2.4).
    if (distance > 0.0f)
        position += way * (speedFactor * kSpeed * dt / distance);
    if (!path.empty()) {
        if (speedFactor < 1.0f)
            speedFactor = std::min(1.0f, speedFactor + dt);
    } else {
        // Applied per call, not per second: ten calls leave about 35 percent of the speed.
        speedFactor *= 0.9f;
    }

    if (!ball.IsNull()) {
        const float turn = 0.05f * dt;
        const float angle = ball->GetAngleInRadians();
        ball->SetAngleInRadians(target.x > position.x ? angle - turn : angle + turn);
    }
    PlaceSprites();

    const Vec2f left = target - position;
    if (std::sqrt(left.x * left.x + left.y * left.y) < kArrivalDistance)
        NextWaypoint();
}

void CBallRoller::NextWaypoint()
{
    if (!path.empty())
        path.erase(path.begin());
    if (!path.empty()) {
        target = GetLevelPosition(path.front());
        // Set when the ball sets off for the waypoint, not on reaching it, so a new route planned
        // on the way starts from there.
        currentLevel = path.front();
        return;
    }
    // The moving flag stays set, so clearing the arrival alone lets the next Update near the
    // target raise it again; Reset or SetLevel ends the trip.
    if (!solutionsFlag)
        pendingArrival = true;
}

void CBallRoller::Hide()
{
    // The position field is untouched, so the next PlaceSprites brings the ball back.
    if (!ball.IsNull())
        ball->MoveCenterTo(Vec2f(-100000.0f, -100000.0f));
}

bool CBallRoller::RollTo(int level)
{
    if (level == currentLevel) {
        if (!solutionsFlag)
            pendingArrival = true;
        return true;
    }
    CBallRouteSearch search(level, levels, connections);
    search.FindRoute(currentLevel, level);
    if (search.GetRoute().empty())
        return false;
    path = search.GetRoute();
    moving = true;
    target = GetLevelPosition(path.front());
    speedFactor = 0.0f;
    return true;
}

CBallRoller::Vec2f CBallRoller::GetLevelPosition(int level) const
{
    if (level < 0 || level >= int(levels.size()))
        return Vec2f(0.0f, 0.0f);
    const vosk::math::CVector2<int>& p = levels[std::size_t(level)].GfxPosition;
    return Vec2f(float(p.x), float(p.y));
}

}  // namespace pindle
