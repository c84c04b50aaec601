#pragma once
// pindle::CBallTracker: the physics task's watch on drawings that lift the ball. Every world
// step records the ball's position (the task then raises the frame counter and evaluates
// every 60 frames); every object drawn outside the editor is logged with its distance from
// the ball. An evaluation weighs the objects drawn within 20 units of the ball during the
// last 300 frames, (h² + h) each with h = (20 - distance) / 20, against the ball's rise since
// the previous evaluation, and moves the lift counter: a rising ball under heavy drawing
// (weight above 7.5, or 5.0 once the counter is above 1) raises it (by 2 above 12); a ball
// that does not rise raises it only after more than two evaluations of very heavy drawing
// (weight above 20) when its span of y, clamped to 0.01..0.99, times the weight exceeds 10
// (by 2 above 12); otherwise it falls by one, never below 0. The physics task acts on a lift
// counter above 2. Main thread only.

#include <vector>

#include "vosk/physics/common/b2math.h"

namespace pindle {

class CBallTracker
{
public:
    struct CDrawnObject
    {
        int kind;
        int frame;       // the frame counter when it was drawn
        float distance;  // from the ball's last recorded position
    };

    CBallTracker();

    // Everything back to its start: counters 0, the window and the log emptied.
    void Reset();
    // The ball's position after a step: the window's extremes and the net displacement.
    void RecordPosition(const b2Vec2& position);
    void AddPoint(const b2Vec2& position) { RecordPosition(position); }
    void RecordDrawnObject(int kind, const b2Vec2& position);
    // Weighs the recent drawings, moves the counters and starts a new window.
    void Evaluate();

    int frameCounter;
    b2Vec2 lastPosition;
    b2Vec2 netDisplacement;
    std::vector<CDrawnObject> drawnObjects;  // oldest first
    b2Vec2 greatestY;                         // the recorded position with the largest y
    b2Vec2 leastY;                            // ... and with the smallest y
    int liftCounter;
    int nearCounter;
    b2Vec2 ballVelocity;  // the ball's velocity at the last step
};

}  // namespace pindle
