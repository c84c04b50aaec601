/*
 * Collects ball positions and drawing events, then condenses them into two counters that persist
 * between evaluations. RecordDrawnObject measures against the position RecordPosition stored last
 * and stamps the current frame counter, which the caller has to advance. Evaluate consumes the
 * position window but leaves the log, which only Reset empties.
 */
#include "pindle_full/cballtracker.h"

#include <algorithm>

#include "vosk/utils/math/mathutils.h"

namespace pindle {

namespace {

const int kWindowFrames = 300;
const float kNearDistance = 20.0f;

void DecreaseToZero(int& counter) { counter = std::max(0, counter - 1); }

}  // namespace

CBallTracker::CBallTracker() { Reset(); }

void CBallTracker::Reset()
{
    frameCounter = 0;
    lastPosition.Set(0.0f, 0.0f);
    netDisplacement.Set(0.0f, 0.0f);
    drawnObjects.clear();
    greatestY.Set(0.0f, -1000.0f);
    leastY.Set(0.0f, 1000.0f);
    liftCounter = 0;
    nearCounter = 0;
    ballVelocity.Set(0.0f, 0.0f);
}

void CBallTracker::RecordPosition(const b2Vec2& position)
{
    if (position.y > greatestY.y)
        greatestY = position;
    if (position.y < leastY.y)
        leastY = position;
    netDisplacement += position - lastPosition;
    lastPosition = position;
}

void CBallTracker::RecordDrawnObject(int kind, const b2Vec2& position)
{
    drawnObjects.push_back({kind, frameCounter, (position - lastPosition).Length()});
}

void CBallTracker::Evaluate()
{
    // Straight-line distance between the two extreme positions, x included.
    const float span = (greatestY - leastY).Length();
    const bool rose = netDisplacement.y < 0.0f;

    float weight = 0.0f;
    // Entries are logged in frame order, so the walk from the newest can stop at the first one
    // that is too old.
    for (auto it = drawnObjects.rbegin(); it != drawnObjects.rend(); ++it) {
        if (it->frame < frameCounter - kWindowFrames)
            break;
        if (it->distance < kNearDistance) {
            const float h = (kNearDistance - it->distance) / kNearDistance;
            // At distance 10, h is 0.5 and adds 0.75; at distance 0 the object adds 2, the most
            // one can give.
            weight += h * h + h;
        }
    }

    const float threshold = liftCounter <= 1 ? 7.5f : 5.0f;
    const bool heavy = weight > threshold;

    if (weight > 20.0f)
        ++nearCounter;
    else
        DecreaseToZero(nearCounter);

    if (rose) {
        if (heavy) {
            ++liftCounter;
            if (weight > 12.0f)
                ++liftCounter;
        } else {
            DecreaseToZero(liftCounter);
        }
    } else {
        const float v = vosk::math::Clamp<float>(span, 0.01f, 0.99f) * weight;
        // With weight 21 and span 0.5, v is 10.5, which raises the counter once, not twice.
        if (nearCounter > 2 && weight > 20.0f && v > 10.0f) {
            ++liftCounter;
            if (v > 12.0f)
                ++liftCounter;
        } else {
            DecreaseToZero(liftCounter);
        }
    }

    greatestY.Set(0.0f, -1000.0f);
    leastY.Set(0.0f, 1000.0f);
    netDisplacement.Set(0.0f, 0.0f);
}

}  // namespace pindle
