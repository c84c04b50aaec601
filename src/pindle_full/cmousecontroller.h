#pragma once
// pindle::CMouseController: the player's mouse in a level. While the left button is held it
// paints the stroke on its canvas and records it in its mouse path; on release it turns the
// finished stroke into a user pin, a box, a circle, a polygon, a line or a rope in the
// physics task. A left or right press on the ball kicks it (towards +x or -x, with the same
// spin) and starts the ball-kick bar, during which clicks on the ball are swallowed; the
// right button elsewhere erases; the wheel steps through the drawing colours. It keeps the
// sprite cursor in step: draw while it lives, kick or cannot-kick over the ball.
//
// The owner forwards mouse motion (MoveMouseTo, screen pixels of the 1024 x 768 internal
// screen) and buttons (1 left, 4 right, 8 wheel up, 16 wheel down) and calls Update once per
// fixed step. World points are the camera's PixelsToPhysics of the position truncated to
// whole pixels.
//
// A release ends a stroke when the mouse moved at least 3 times since the press, or when it
// was the second of two left releases within touchpadDoubleClickTime ms (a double click;
// with touchpad controls it erases at the pointer instead). Finishing a stroke: rope fixing
// (a stroke from one user pin to another reaches exactly from pin to pin), the listener's
// OnMousePath, the analysis, then in this order: nothing recognised; a small stroke becomes
// a user pin (when the task accepts it); a box or circle without a size becomes the box
// around the stroke; a stroke whose outline runs from pin to pin (or any stroke in rope
// mode) becomes a rope; otherwise the body of its kind gets the stroke as drawing data.
//
// The time gates (the kick bar, the double click) read the controller's clock: the
// application timer unless the owner sets another (the gameplay sets its step clock, so a
// replay that runs the steps faster or slower than play sees the same gates at the same
// steps).
//
// Without a physics task nothing is made and pins are refused. Main thread only.

#include <memory>
#include <string>

#include "pindle_full/cmousepath.h"
#include "pindle_full/cstrokecanvas.h"
#include "pindle_full/cstrokeshape.h"
#include "pindle_full/utils/ccolorcollection.h"
#include "vosk/utils/color/color.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

struct b2Vec2;

namespace pindle {

class CPhysicsTask;
class CUserPin;

// Hears finished strokes and clicks (the solution recorder).
class IMouseControllerListener
{
public:
    virtual ~IMouseControllerListener() = default;
    // A stroke was finished, before it is analysed.
    virtual void OnMousePath(const CMousePath& path, const vosk::CColor<unsigned char>& colour) = 0;
    // A right-click action happened at the point (screen pixels).
    virtual void OnRightClick(const vosk::math::CVector2<int>& point) = 0;
    // A left click kicked the ball.
    virtual void OnLeftClick(const vosk::math::CVector2<int>& point) = 0;
};

// The bar shown after a kick while clicks on the ball are swallowed: "data/gfx/ballkick_bar.xml"
// in screen space, fading in over 500 ms; a slider sprite shows the time left. Elapsed time
// grows by at most 50 ms per update; 350 ms before its end the bar fades out (the sprite
// lives 550 ms more). Measured on the given clock (null: the application timer).
class CBallKickBar : public vosk::CTimer
{
public:
    CBallKickBar(unsigned int duration, vosk::CTimer* clock);
    ~CBallKickBar() override;
    CBallKickBar(const CBallKickBar&) = delete;
    CBallKickBar& operator=(const CBallKickBar&) = delete;

    void Update();
    bool IsDone() const { return elapsed >= duration; }
    unsigned int GetElapsed() const { return elapsed; }
    bool IsFading() const { return fading; }
    vosk::CSprite* GetSprite() const { return sprite.Get(); }

private:
    unsigned int duration;
    unsigned int elapsed = 0;
    CSpriteHandle sprite;
    bool fading = false;
};

// The box (kind 0, angle 0) around the points, each side at least 0.05.
CStrokeShape GetBoundingBoxShape(const std::vector<vosk::math::CVector2<float>>& points);
// Inserts the point in front of the first one.
void InsertFrontPoint(std::vector<vosk::math::CVector2<float>>& points, const vosk::math::CVector2<float>& point);

class CMouseController
{
public:
    typedef vosk::math::CVector2<float> Vec2f;
    typedef vosk::math::CVector2<int> Vec2i;
    typedef vosk::CColor<unsigned char> Color;

    // Pushes the draw cursor.
    CMouseController();
    // Pops the draw cursor.
    virtual ~CMouseController();
    CMouseController(const CMouseController&) = delete;
    CMouseController& operator=(const CMouseController&) = delete;

    virtual int GetControllerKind() const { return 0; }
    virtual void OnMouseButtonDown(int button);
    virtual void OnMouseButtonUp(int button);
    virtual void OnMouseMove(const Vec2f& position);
    virtual bool IsBusy() const { return drawing; }
    virtual void SetDrawingColor(const Color& colour);
    virtual void LoadBrush(const std::string& fileName);
    virtual void NextColor();
    virtual void PrevColor();
    virtual void SetRopeMode(bool on) { ropeMode = on; }
    bool IsRopeMode() const { return ropeMode; }
    // Strokes become static bodies while set.
    void SetDrawingStatic(bool on) { drawStatic = on; }
    bool IsDrawingStatic() const { return drawStatic; }
    virtual bool IsEditorMode() const { return false; }
    // Kicks the ball when the point lies on it (true: the click is used).
    virtual bool OnBallClick(const Vec2i& point, const Vec2f& direction);
    // Erases at the point.
    virtual void OnRightClick(const Vec2i& point);
    // While drawing, x into [0, 1024] and y into [0, 768].
    virtual Vec2f ClampToScreen(const Vec2f& point) const;
    virtual void UpdateBallHover();
    // Takes a kick cursor of the ball's hover away; a pencil under it shows the drawing colour.
    void PopBallCursor(int kind);
    virtual bool PlacePinAt(const Vec2f& worldPoint, const CSpriteHandle& sprite);

    void SetPhysicsTask(CPhysicsTask* task) { physicsTask = task; }
    CPhysicsTask* GetPhysicsTask() const { return physicsTask; }
    void SetListener(IMouseControllerListener* newListener) { listener = newListener; }
    IMouseControllerListener* GetListener() const { return listener; }
    void SetRandomColorAfterObject(bool on) { randomColorAfterObject = on; }
    bool IsRandomColorAfterObject() const { return randomColorAfterObject; }
    void SetCursorFeedback(bool on) { cursorFeedback = on; }
    bool GetCursorFeedback() const { return cursorFeedback; }
    bool HasNoBallKickBar() const { return !kickBar; }
    CBallKickBar* GetBallKickBar() const { return kickBar.get(); }
    // The clock of the time gates (null: the application timer); not owned, it must outlive
    // the controller's kick bar.
    void SetClock(vosk::CTimer* newClock) { clock = newClock; }
    vosk::CTimer* GetClock() const;

    // ClampToScreen, then OnMouseMove.
    void MoveMouseTo(const Vec2f& point);
    // Once per fixed step: the hover test and the kick bar.
    void Update();
    void SetRandomColor();
    void SetCurrentColor(const Color& colour) { SetDrawingColor(colour); }
    Color GetDrawingColor() const;
    // Reads the colour collection from a colour scheme file.
    bool LoadColorScheme(const std::string& fileName);
    CColorCollection& GetColors() { return colors; }

    // Turns a stored stroke into an object as if it had just been drawn (from a copy of the
    // path). When the object has no picture of its own it takes the handle's sprite. An empty
    // path does nothing (false).
    bool ReplayMousePath(const CMousePath& path, const CSpriteHandle& sprite);
    // A finished path into an object; true when it became an object or a pin.
    bool FinishStroke(bool click, CMousePath& path, const CSpriteHandle& sprite);
    bool TryPlacePinFromStroke(const CStrokeShape& shape, const CSpriteHandle& sprite);

    Vec2i GetMousePosition() const;
    Vec2f GetMousePositionFloat() const { return mousePosition; }
    // A button pressed on the controller and not yet released.
    bool IsButtonDown() const { return buttonsDown != 0; }
    // Whether this button (one bit) went down here and has not been released yet.
    bool IsButtonDown(int button) const { return (buttonsDown & button) != 0; }
    bool IsDrawing() const { return drawing; }
    bool IsOverBall() const { return overBall; }
    int GetMoveCount() const { return moveCount; }
    CMousePath& GetPath() { return *path; }
    CStrokeCanvas& GetCanvas() { return *canvas; }

    // Set by the gameplay object after the first colour scheme was loaded.
    bool colorInitialised = false;

protected:
    // The stroke's analysis.
    virtual CStrokeShape Analyse(const CMousePath& stroke);
    Vec2f WorldPoint(const Vec2f& screenPoint) const;
    bool Feedback() const;

    CPhysicsTask* physicsTask = nullptr;  // not owned
    bool drawing = false;
    int moveCount = 0;
    Vec2f mousePosition;
    std::unique_ptr<CMousePath> path;
    std::unique_ptr<CStrokeCanvas> canvas;
    bool removableObjects = true;
    CColorCollection colors;
    bool randomColorAfterObject = false;
    unsigned int lastLeftRelease = 0;
    bool overBall = false;
    std::unique_ptr<CBallKickBar> kickBar;
    bool cursorFeedback = true;
    bool drawStatic = false;
    bool ropeMode = false;
    IMouseControllerListener* listener = nullptr;  // not owned
    int buttonsDown = 0;
    int dumpCounter = 0;
    vosk::CTimer* clock = nullptr;  // not owned

private:
    CUserPin* GetUserPinAt(const Vec2f& worldPoint) const;
    void PopOverBallCursor();
};

}  // namespace pindle
