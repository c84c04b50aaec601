#pragma once
// Progressive drawing: pictures that appear to be drawn in front of the player.
//
// While slow drawing is on (SetSlowDrawing), CreateDrawing paints each stroke through a
// pindle::CSlowDrawer: a cooperative job (every 25 ms, after a start delay of up to 650 ms)
// that moves along the stroke by `speed` pixels per run, painting brush lines, or
// stamping the stroke's stamp positions when it has them (skipping those that sit on the
// position before them, as an immediate paint does). Stopping a drawer paints the rest of
// its stroke at once, so a stopped drawer leaves the picture an immediate paint gives.
// While SetSlowDrawersRunning(false), drawers wait. The start delay and the speed's margin
// (1 to 1.25 times what the duration asks) vary from stroke to stroke but come from the
// stroke's points alone, never from a process-wide generator: a level's pictures draw
// themselves in, and the level is fully shown, at the same moments whatever ran before.
//
// A drawer is identified by its drawing (not owned); the drawing's destructor stops the
// drawers of that drawing (StopSlowDrawersFor, declared beside the drawing in
// cpindledrawingdata.h and defined here). A drawer holds its sprite until it ends. All live drawers are in
// one global list. Main thread only.

#include <vector>

#include "pindle_full/cstrokecanvas.h"
#include "vosk/gfx/cbrush.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/utils/math/vector2.h"

namespace pindle {

class CPindleDrawingData;

class CSlowDrawer : public vosk::CFakeThread
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    // Points relative to the sprite's top-left corner. Joins the global list and starts.
    CSlowDrawer(CPindleDrawingData* drawing, const std::vector<Vec2f>& points, const CSpriteHandle& sprite,
                const vosk::CBrush& brush, float speed, bool stampMode);
    ~CSlowDrawer() override;

    // One run of the job: paints the next `speed` pixels of the stroke; at its end the
    // drawer lets go of the sprite and stops.
    void Run();
    void Update() override { Run(); }
    // Paints what is left of the stroke at once, lets go of the sprite and the drawing, and
    // stops (the scheduler deletes the job).
    bool Stop() override;

    const CPindleDrawingData* GetDrawing() const { return drawing; }
    const CSpriteHandle& GetSprite() const { return sprite; }
    int GetStartDelay() const { return startDelay; }
    float GetSpeed() const { return speed; }
    bool IsStampMode() const { return stampMode; }
    // Index of the next point to reach; the number of points once done.
    unsigned int GetNextIndex() const { return nextIndex; }

    // Every live drawer, in no particular order.
    static const std::vector<CSlowDrawer*>& GetAll();

private:
    // One stamp at a point relative to the sprite, unless it lies within the stamp limit of
    // the point stamped or skipped before it.
    void StampAt(const Vec2f& point);
    // A brush line between two points relative to the sprite, each truncated.
    void LineTo(const Vec2f& from, const Vec2f& to);

    int startDelay;
    CPindleDrawingData* drawing;
    std::vector<Vec2f> points;
    CSpriteHandle sprite;
    unsigned int nextIndex;
    Vec2f current;
    float speed;
    vosk::CBrush brush;
    bool stampMode;
    Vec2f lastStamp;         // relative; starts at the screen origin, as an immediate paint
    bool brushRead = false;  // the fallback brush file is read once
};

// Slow drawing on or off, and how long a picture takes (ms).
void SetSlowDrawing(bool on, unsigned int duration = 1000);
bool IsSlowDrawingOn();
unsigned int GetSlowDrawingDuration();
void SetSlowDrawersRunning(bool running);
bool AreSlowDrawersRunning();
// True while some drawer has not finished.
bool IsSlowDrawingActive();
void StopAllSlowDrawers();

// A drawer painting the drawing into the sprite within about `duration` ms (at least 25 px
// per run below 1500 ms); the sprite turns about the drawing's centre point. Nothing for an
// empty sprite or a drawing without points.
void StartSlowDrawer(CPindleDrawingData* drawing, unsigned int duration, const CSpriteHandle& sprite);
// The drawing's sprite, still empty, with a drawer started on it; empty without points.
CSpriteHandle CreateSlowDrawing(CPindleDrawingData* drawing, unsigned int duration);

}  // namespace pindle
