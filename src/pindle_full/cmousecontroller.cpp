/*
 * Turns mouse input into strokes, and finished strokes into pins, ropes or bodies of the physics
 * task. A left press begins a stroke on both the path, which keeps the points for analysis, and
 * the canvas, which makes the picture; moves extend both, and the release passes them to
 * FinishStroke. ReplayMousePath sends a stored path through the same function. A press on the ball
 * can kick it instead, and while the kick bar exists further kicks are held back. The hover flag
 * overBall decides when kick cursors are pushed on and popped off the shared cursor stack.
 */
#include "pindle_full/cmousecontroller.h"
#include "pindle_full/logicalscreen.h"

#include <algorithm>
#include <cmath>

#include "pindle_full/ccamera.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/cstrokeanalysis.h"
#include "pindle_full/cuserpin.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/options/coptionsgame.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/slidersprite.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/physics/dynamics/b2body.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace pindle {

namespace {

typedef vosk::math::CVector2<float> Vec2f;
typedef vosk::math::CVector2<int> Vec2i;

const int kButtonLeft = 1;
const int kButtonMiddle = 2;
const int kButtonRight = 4;
const int kWheelUp = 8;
const int kWheelDown = 16;
const float kScreenWidth = float(kLogicalScreenWidth);
const float kScreenHeight = float(kLogicalScreenHeight);
// Compared with squared lengths, which saves the root: a gap of 0.2 world units counts as 0.04.
const float kPinSnapSquared = 0.2f * 0.2f;

// The casts cut towards zero, so (10.9, -0.5) becomes (10, 0).
Vec2i WholePixels(const Vec2f& p) { return Vec2i(static_cast<int>(p.x), static_cast<int>(p.y)); }

Vec2f ToVec2f(const b2Vec2& v) { return Vec2f(v.x, v.y); }

b2Vec2 ToB2(const Vec2f& v) { return b2Vec2(v.x, v.y); }

float SquaredLength(const Vec2f& v) { return v.x * v.x + v.y * v.y; }

const COptionsGame& GameOptions()
{
    // Stands in while no global options exist. It is static because the function returns a
    // reference.
    static const COptionsGame defaults;
    const CGlobalOptions* options = CGlobalOptions::GetSingleton();
    return options ? *options->game : defaults;
}

bool RunningDebugAtStart()
{
    const CGlobalOptions* options = CGlobalOptions::GetSingleton();
    return options && options->RunningDebugAtStart();
}

bool SaveDrawnDrawingsAtStart()
{
    const CGlobalOptions* options = CGlobalOptions::GetSingleton();
    return options && options->SaveDrawnDrawingsAtStart();
}

CMouseCursor* Cursor() { return CMouseCursor::GetSingleton(); }

}  // namespace

// Helpers ----------------------------------------------------------------------------------------

CStrokeShape GetBoundingBoxShape(const std::vector<Vec2f>& points)
{
    float minX = 100000.0f, minY = 100000.0f, maxX = -100000.0f, maxY = -100000.0f;
    for (const Vec2f& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    float width = maxX - minX;
    float height = maxY - minY;
    // Flat strokes get a minimum thickness, measured from the lower limit. Points from (1, 2) to
    // (3, 2) have height 0, which becomes 0.05, so the box is centred at (2, 2.025).
    if (!(width >= 0.05f))
        width = 0.05f;
    if (!(height >= 0.05f))
        height = 0.05f;
    CStrokeShape shape;
    shape.kind = STROKE_BOX;
    shape.position = Vec2f(minX + 0.5f * width, minY + 0.5f * height);
    shape.angle = 0.0f;
    shape.size = Vec2f(width, height);
    if (RunningDebugAtStart())
        vosk::CLog::GetSingleton()->Error() << "GetBoundingBoxShape() - probably caused the boxing" << std::endl;
    return shape;
}

void InsertFrontPoint(std::vector<Vec2f>& points, const Vec2f& point) { points.insert(points.begin(), point); }

// The ball-kick bar ---------------------------------------------------------------------------

CBallKickBar::CBallKickBar(unsigned int duration, vosk::CTimer* clock)
    : vosk::CTimer(clock ? clock : vosk::CGlobalAppTimer::GetSingleton()),
      duration(duration),
      sprite(vosk::CSpriteFactory::GetSingleton()->LoadSprite("data/gfx/ballkick_bar.xml"))
{
    if (sprite.IsNull())
        return;
    sprite->SetUseCamera(false);
    sprite->SetAlpha(0);
    new vosk::CExternalAnimator(new vosk::CSpriteSetAlphaUpdator(sprite.Get(), 255), 500, "t");
}

CBallKickBar::~CBallKickBar() { sprite.Release(); }

void CBallKickBar::Update()
{
    // The timer is read and restarted on each call, so elapsed is a sum of frame times, each
    // capped at 50 ms. A stall of 400 ms takes just 50 ms off the bar.
    const unsigned int d = GetTime();
    Restart();
    elapsed += std::min(d, 50u);
    // The type is checked first because the cast itself checks nothing. The value falls from 1
    // towards 0: at 750 of 3000 ms it is 0.75. A duration of 0 divides by 1 instead.
    if (!sprite.IsNull() && sprite->GetType() == vosk::kSpriteSlider)
        static_cast<vosk::CSliderSprite*>(sprite.Get())->SetValue(
            1.0f - static_cast<float>(elapsed) / static_cast<float>(duration ? duration : 1));
    // With a duration of 3000 the fade begins once elapsed passes 2650. The sprite is killed after
    // 550 ms, when the 500 ms fade is over, and the handle is let go at once, so the picture can
    // finish fading after this bar has been deleted.
    if (!fading && duration - elapsed < 350u) {
        fading = true;
        if (!sprite.IsNull()) {
            new vosk::CExternalAnimator(new vosk::CSpriteSetAlphaUpdator(sprite.Get(), 0), 500, "t");
            vosk::KillSpriteAfter(sprite, 550);
            sprite.Release();
        }
    }
}

// The controller --------------------------------------------------------------------------------

CMouseController::CMouseController() : path(new CMousePath), canvas(new CStrokeCanvas(true))
{
    // Paired with the PopCursor in the destructor. Neither call tests the singleton, so the cursor
    // has to exist for the controller's whole life.
    Cursor()->PushCursor(CMouseCursor::kDrawIcon);
}

CMouseController::~CMouseController()
{
    Cursor()->PopCursor(CMouseCursor::kDrawIcon);
    kickBar.reset();
}

// Double-click timing and the kick bar both run on this clock, so they follow the same time when
// one has been set.
vosk::CTimer* CMouseController::GetClock() const
{
    return clock ? clock : vosk::CGlobalAppTimer::GetSingleton();
}

CStrokeShape CMouseController::Analyse(const CMousePath& stroke) { return CStrokeAnalyser().Analyse(stroke); }

// The point is cut to whole pixels before the conversion, so positions inside one pixel give the
// same world point.
Vec2f CMouseController::WorldPoint(const Vec2f& screenPoint) const
{
    return ToVec2f(CCamera::GetSingleton()->PixelsToPhysics(WholePixels(screenPoint)));
}

bool CMouseController::Feedback() const { return cursorFeedback && CurrentGameplayOptions().customCursorsInUse; }

CMouseController::Vec2i CMouseController::GetMousePosition() const { return WholePixels(mousePosition); }

CMouseController::Color CMouseController::GetDrawingColor() const { return canvas->GetColor(); }

CUserPin* CMouseController::GetUserPinAt(const Vec2f& worldPoint) const
{
    if (!physicsTask)
        return nullptr;
    return physicsTask->GetUserPinAt(ToB2(worldPoint), CurrentGameplayOptions().ropeUserPinExtraRadius);
}

void CMouseController::MoveMouseTo(const Vec2f& point) { OnMouseMove(ClampToScreen(point)); }

// Limits the point just while a stroke is being drawn; the right and lower edges themselves are
// allowed. OnMouseMove does not clamp, so callers that need it go through MoveMouseTo.
CMouseController::Vec2f CMouseController::ClampToScreen(const Vec2f& point) const
{
    Vec2f p = point;
    if (drawing) {
        p.x = std::min(std::max(p.x, 0.0f), kScreenWidth);
        p.y = std::min(std::max(p.y, 0.0f), kScreenHeight);
    }
    return p;
}

void CMouseController::OnMouseMove(const Vec2f& position)
{
    // A repeated event at the same place neither counts as a move nor adds a duplicate point. The
    // hover test still runs, since the ball may have moved under a resting pointer; Update relies
    // on this when it sends the old position again.
    const bool changed = position.x != mousePosition.x || position.y != mousePosition.y;
    if (changed)
        ++moveCount;
    mousePosition = position;
    if (changed && drawing) {
        canvas->ContinueStroke(WholePixels(position));
        path->AddPoint(position);
    }
    UpdateBallHover();
}

void CMouseController::OnMouseButtonDown(int button)
{
    // The mask keeps the wheel values 8 and 16 out of the held buttons.
    buttonsDown |= button & (kButtonLeft | kButtonMiddle | kButtonRight);
    // The release judges the stroke by the moves made since this press.
    if (button == kButtonLeft)
        moveCount = 0;
    const Vec2f w = WorldPoint(mousePosition);
    // The ball is asked first. When OnBallClick returns true the press is used up, so a kick does
    // not also begin a stroke or erase something. The direction is +x for the left button and -x
    // for the right.
    if ((button == kButtonLeft || button == kButtonRight) && overBall &&
        OnBallClick(GetMousePosition(), button == kButtonLeft ? Vec2f(1, 0) : Vec2f(-1, 0)))
        return;
    // A hidden cursor blocks drawing and erasing, but not the ball click above.
    if (Cursor()->GetKind() == CMouseCursor::kHiddenCursor)
        return;
    if (button == kButtonLeft && !drawing) {
        drawing = true;
        // The first point is added here because OnMouseMove adds points only when the position
        // changes. The pin under it is remembered for the rope fixing in FinishStroke.
        path->AddPoint(mousePosition);
        canvas->BeginStroke(GetMousePosition());
        path->SetStartPin(GetUserPinAt(w));
    } else if (button == kButtonRight && CurrentGameplayOptions().useTheRightMouseButton) {
        OnRightClick(GetMousePosition());
        if (listener)
            listener->OnRightClick(GetMousePosition());
    }
}

void CMouseController::OnMouseButtonUp(int button)
{
    buttonsDown &= ~button;
    bool click = false;
    if (button == kButtonLeft) {
        const unsigned int now = GetClock()->GetTime();
        // Times the gap between two left releases, not two presses. With a limit of 300 ms,
        // releases at 1000 and 1200 form a click if the pointer moved fewer than three times since
        // the last press.
        click = now - lastLeftRelease < CurrentGameplayOptions().touchpadDoubleClickTime && moveCount < 3;
        lastLeftRelease = now;
    } else if (button == kWheelUp) {
        NextColor();
    } else if (button == kWheelDown) {
        PrevColor();
    }
    if (!drawing || button != kButtonLeft)
        return;
    drawing = false;
    // Three moves make a stroke. Two or fewer are dropped as a dot, unless the release completes a
    // double click.
    if (moveCount > 2 || click) {
        const bool ok = FinishStroke(click, *path, CSpriteHandle());
        if (moveCount != 0 && ok && randomColorAfterObject)
            SetRandomColor();
    } else {
        path->Clear();
        // The canvas lets the dot go too: a stroke left begun would swallow the next press.
        canvas->CreateSprite();
    }
}

bool CMouseController::ReplayMousePath(const CMousePath& stored, const CSpriteHandle& sprite)
{
    if (stored.IsEmpty())
        return false;
    // Works on a copy, so the stored path stays as it is. Without a start pin the rope fixing is
    // skipped, and as the copy is not the controller's own path it is not dumped to a debug file
    // either.
    CMousePath copy(stored);
    copy.SetStartPin(nullptr);
    return FinishStroke(false, copy, sprite);
}

// Takes a finished stroke through analysis and then tries, in this order, a touchpad click, a pin,
// a rope and a body. Each way out clears the stroke. False means it was a touchpad click or no
// shape at all; true means it was handled as a shape, even if no body came of it.
bool CMouseController::FinishStroke(bool click, CMousePath& stroke, const CSpriteHandle& givenSprite)
{
    const COptionsGameplay& options = CurrentGameplayOptions();

    // Rope fixing: a stroke from one pin to another reaches exactly from pin to pin.
    if (!click && options.ropeAllowRopeFixing && stroke.GetStartPin() && stroke.PathPoints.size() >= 2 &&
        stroke.SimplifiedPathPoints.size() >= 2) {
        std::vector<Vec2f>& simplified = stroke.SimplifiedPathPoints;
        const Vec2f s = WorldPoint(simplified.front());
        const Vec2f e = WorldPoint(simplified.back());
        CUserPin* startPin = stroke.GetStartPin();
        CUserPin* endPin = GetUserPinAt(e);
        // A stroke that ends on no pin, or on the pin it began at, keeps its points.
        if (endPin && endPin != startPin) {
            const Vec2f a = startPin->GetWorldPosition();
            // An end within 0.2 of the pin's position is left alone. A gap of 0.3 gives 0.09,
            // above 0.04, so the pin's position is added as an extra point, turned back into
            // pixels because the path is kept in screen coordinates. Only the simplified points
            // change; PathPoints stay as drawn.
            if (SquaredLength(s - a) > kPinSnapSquared) {
                const Vec2i pixel = CCamera::GetSingleton()->PhysicsToPixels(a);
                InsertFrontPoint(simplified, Vec2f(static_cast<float>(pixel.x), static_cast<float>(pixel.y)));
            }
            const Vec2f b = endPin->GetWorldPosition();
            if (SquaredLength(e - b) > kPinSnapSquared) {
                const Vec2i pixel = CCamera::GetSingleton()->PhysicsToPixels(b);
                simplified.push_back(Vec2f(static_cast<float>(pixel.x), static_cast<float>(pixel.y)));
            }
        }
    }

    if (SaveDrawnDrawingsAtStart() && &stroke == path.get()) {
        ++dumpCounter;
        vosk::SaveXmlFile(stroke, "temp/debug/mouse_path_" + std::to_string(dumpCounter) + ".xml", "MousePath");
    }

    // The listener is told before the analysis, so it also hears of strokes that turn out to be
    // clicks or nothing.
    if (listener)
        listener->OnMousePath(stroke, canvas->GetColor());

    const bool touchpad = GameOptions().touchpadControlsInUse;
    // A copy, because the stroke is cleared below while the drawing data still needs its points.
    const std::vector<Vec2f> points = stroke.PathPoints;
    CStrokeShape shape = Analyse(stroke);

    // Called on each path through here, as it also ends the canvas stroke. The canvas picture is
    // preferred, then the caller's sprite, and last a picture drawn anew from the points.
    CSpriteHandle sprite = canvas->CreateSprite();
    if (sprite.IsNull())
        sprite = givenSprite;
    if (sprite.IsNull() && !points.empty()) {
        const Vec2f middle = stroke.RectMin + (stroke.RectMax - stroke.RectMin) * 0.5f;
        CPindleDrawingData drawing(points, canvas->GetColor().r, canvas->GetColor().g, canvas->GetColor().b,
                                   canvas->GetColor().a, WholePixels(middle));
        sprite = CreateDrawing(&drawing, 0, 1.0f);
    }

    // On a touchpad the double click does the work of the right button: it erases at the pointer
    // and tells the listener.
    if (touchpad && click) {
        stroke.Clear();
        OnRightClick(GetMousePosition());
        if (listener)
            listener->OnRightClick(GetMousePosition());
        return false;
    }
    if (shape.kind == STROKE_NOTHING) {
        stroke.Clear();
        return false;
    }
    // Tried before the box fallback, which would replace the bounds that the pin test reads. A
    // stroke small enough for a pin therefore becomes one rather than a small body, provided the
    // pin can be placed.
    if (points.size() >= 3 && TryPlacePinFromStroke(shape, sprite)) {
        stroke.Clear();
        return true;
    }

    // Box fallback.
    if (shape.kind != STROKE_POLYGON && shape.kind != STROKE_LINE && shape.size == Vec2f(0, 0)) {
        std::vector<Vec2f> world;
        world.reserve(points.size() + 2);
        for (const Vec2f& p : points)
            world.push_back(WorldPoint(p));
        // The corners of the stroke's rectangle join the points, so the list is not empty even for
        // a path without points.
        world.push_back(WorldPoint(stroke.RectMin));
        world.push_back(WorldPoint(stroke.RectMax));
        shape = GetBoundingBoxShape(world);
    } else if (shape.kind == STROKE_POLYGON && shape.points.size() < 3) {
        shape = GetBoundingBoxShape(shape.points);
    }
    // Cleared no earlier than this, since RectMin and RectMax are read just above.
    stroke.Clear();

    // Rope test.
    if (options.ropeInUse && shape.points.size() >= 2) {
        // Shape points are relative to shape.position, so the sum gives the world point. Both ends
        // must lie on pins, and on different ones unless one-pin ropes are allowed.
        CUserPin* pinA = GetUserPinAt(shape.points.front() + shape.position);
        CUserPin* pinB = GetUserPinAt(shape.points.back() + shape.position);
        if (pinA && pinB && (options.ropeOnePinRopesInUse || pinA != pinB))
            shape.kind = STROKE_ROPE;
        // Rope mode makes a rope of any shape with two or more points, with or without pins.
        if (ropeMode)
            shape.kind = STROKE_ROPE;
    }

    // Remembers where the picture was drawn, before creating the body can move it. The
    // re-anchoring at the end needs both places.
    const vosk::CRect<int> rect = sprite.IsNull() ? vosk::CRect<int>(0, 0, 0, 0) : sprite->GetRect();
    if (!physicsTask)
        return true;
    b2Body* body = nullptr;
    switch (shape.kind) {
    case STROKE_BOX:
    case STROKE_CIRCLE:
        body = physicsTask->AddBoxObject(shape.position, shape.angle, shape.size, shape.kind, sprite, drawStatic,
                                         removableObjects, shape.points);
        if (CPindleGraphicsBridge* bridge = GetPindleBridge(body)) {
            if (shape.angle != 0.0f) {
                bridge->SetInitialRotation(0, shape.angle);
                bridge->SyncSprites();
            }
        }
        break;
    case STROKE_POLYGON:
        body = physicsTask->AddPolygonObject(shape.position, shape.angle, shape.points, shape.kind, sprite, drawStatic,
                                             removableObjects);
        break;
    case STROKE_LINE:
        body = physicsTask->AddLineObject(shape.position, shape.angle, shape.points, shape.kind, sprite, drawStatic,
                                          removableObjects);
        break;
    case STROKE_ROPE: {
        // The drawing data lives on the stack and is gone after this case, so it may be used only
        // during the call. A rope is drawn with alpha 255 whatever the canvas colour has, and it
        // leaves here without the bridge data and re-anchoring that bodies get.
        const Color c = canvas->GetColor();
        CPindleDrawingData drawing(points, c.r, c.g, c.b, 255, Vec2i(0, 0));
        physicsTask->AddRope(shape.position, shape.angle, shape.points, nullptr, drawStatic, removableObjects,
                             &drawing);
        return true;
    }
    default:
        return true;
    }

    if (CPindleGraphicsBridge* bridge = GetPindleBridge(body)) {
        const Color c = canvas->GetColor();
        const Vec2i centre = CCamera::GetSingleton()->PhysicsToPixels(shape.position);
        CPindleDrawingData* drawing = new CPindleDrawingData(points, c.r, c.g, c.b, c.a, centre);
        drawing->brush = canvas->GetBrush();
        drawing->brushFile = canvas->GetBrushFile();
        bridge->AddDrawingData(drawing);
        if (IsEditorMode())
            bridge->SetSelectionHighlight(2);
    }

    // Also after a refused stroke, as the other finished strokes do.
    physicsTask->UpdateUndoState();

    if (!sprite.IsNull()) {
        // Re-anchor the picture about its middle where the body put it. The pivot is set
        // once the picture stands at its new place: a turn later starts from there, and the
        // picture does not jump by half its size when the body first turns.
        const int x1 = sprite->GetX();
        const int y1 = sprite->GetY();
        // The offset is the body's shift plus half the size. With rect.x 100, width 40 and the
        // sprite now at 103, dx is 3 + 20 = 23, so the sprite goes to 123 and its pivot is 23. The
        // cast cuts the half of an odd width: 41 gives 20.
        const int dx = x1 - rect.x - static_cast<int>(-0.5f * static_cast<float>(rect.w));
        const int dy = y1 - rect.y - static_cast<int>(-0.5f * static_cast<float>(rect.h));
        sprite->SetPosition(rect.x + dx, rect.y + dy);
        sprite->SetRotationCenter(dx, dy);
        // The body stands still until it is stepped (in the editor, until play begins):
        // place the picture about its new centre on the body now, where it was drawn.
        if (CPindleGraphicsBridge* bridge = GetPindleBridge(body))
            bridge->SyncSprites();
    }
    return true;
}

bool CMouseController::TryPlacePinFromStroke(const CStrokeShape& shape, const CSpriteHandle& sprite)
{
    if (!physicsTask)
        return false;
    // Both sides must be strictly below the limits. With limits of 0.5 by 0.5, a stroke of 0.4 by
    // 0.3 becomes a pin at its middle, while 0.6 by 0.1 does not. Inverted bounds give a negative
    // size and are refused.
    const Vec2f s = CurrentGameplayOptions().userPinMaxWidths;
    const float w = shape.boundsMax.x - shape.boundsMin.x;
    const float h = shape.boundsMax.y - shape.boundsMin.y;
    if (!(w >= 0.0f && w < s.x && h >= 0.0f && h < s.y))
        return false;
    return PlacePinAt(shape.boundsMin + Vec2f(w, h) * 0.5f, sprite);
}

bool CMouseController::PlacePinAt(const Vec2f& worldPoint, const CSpriteHandle& sprite)
{
    if (!physicsTask)
        return false;
    const Color colour = canvas ? canvas->GetColor() : Color(0, 0, 0, 255);
    // When the task refuses the pin, the false result lets FinishStroke go on and make a body of
    // the stroke.
    return physicsTask->AddUserPinAt(ToB2(worldPoint), sprite, colour);
}

void CMouseController::OnRightClick(const Vec2i& point)
{
    if (!physicsTask)
        return;
    const b2Vec2 w = CCamera::GetSingleton()->PixelsToPhysics(point);
    physicsTask->EraseAt(w);
}

bool CMouseController::OnBallClick(const Vec2i& point, const Vec2f& direction)
{
    const COptionsGameplay& options = CurrentGameplayOptions();
    const Vec2f w = ToVec2f(CCamera::GetSingleton()->PixelsToPhysics(point));
    if (!options.ballClickForceInUse || !physicsTask)
        return false;
    // While the bar exists the press is swallowed: no kick, no word to the listener, and no stroke
    // begun on the ball.
    if (kickBar)
        return true;
    const Vec2f ball = ToVec2f(physicsTask->GetBallPosition());
    // Measured afresh, because overBall dates from the last hover test and the ball may have
    // rolled away since.
    if (!(SquaredLength(ball - w) < options.pindleBallRadius * options.pindleBallRadius))
        return false;
    const float length = std::sqrt(SquaredLength(direction));
    // A zero direction stays zero instead of being divided by its length.
    const Vec2f n = length > 0.0f ? direction * (1.0f / length) : Vec2f(0, 0);
    // The angle is 0 for (1, 0) and pi for (-1, 0), so both buttons spin the ball with sign +1; a
    // direction with negative y gives -1.
    const float sign = std::atan2(n.y, n.x) >= 0.0f ? 1.0f : -1.0f;
    physicsTask->KickBall(b2Vec2(options.ballClickForceLinear * n.x, options.ballClickForceLinear * n.y),
                          options.ballClickForceAngular * sign);
    if (listener) {
        if (direction.x > 0.0f)
            listener->OnLeftClick(point);
        else
            listener->OnRightClick(point);
    }
    // A timeout of 0 makes no bar, so the ball can be kicked again at once.
    if (options.ballClickTimeout != 0)
        kickBar.reset(new CBallKickBar(options.ballClickTimeout, GetClock()));
    // Dropping the flag and moving the mouse to where it already is runs the hover test again. The
    // bar has to exist by now, as the test then pushes the cursor that refuses a kick.
    if (overBall && Feedback()) {
        overBall = false;
        PopBallCursor(CMouseCursor::kAnything);
        MoveMouseTo(mousePosition);
    }
    return true;
}

void CMouseController::UpdateBallHover()
{
    const bool feedback = Feedback();
    // These cases leave overBall as it was, so a stroke drawn across the ball pushes and pops
    // nothing.
    if (drawing || IsEditorMode() || Cursor()->GetKind() == CMouseCursor::kHiddenCursor || !physicsTask)
        return;
    const COptionsGameplay& options = CurrentGameplayOptions();
    const Vec2f ball = ToVec2f(physicsTask->GetBallPosition());
    const bool over = SquaredLength(ball - WorldPoint(mousePosition)) < options.pindleBallRadius * options.pindleBallRadius;
    // Acts just on entering and leaving, which keeps to one push and one pop for each visit to the
    // ball.
    if (over && !overBall) {
        overBall = true;
        if (feedback)
            Cursor()->PushCursor(kickBar ? CMouseCursor::kCantKickballIcon : CMouseCursor::kKickballIcon);
    } else if (!over && overBall) {
        overBall = false;
        if (feedback)
            PopBallCursor(CMouseCursor::kAnything);
    }
}

void CMouseController::PopBallCursor(int kind)
{
    Cursor()->PopCursor(kind);
    // The cursor under it comes back in the colour it had at the push; the wheel may have
    // turned meanwhile (the kick cursors show no colour), and the pencil shows what it draws.
    const int shown = Cursor()->GetKind();
    if (shown == CMouseCursor::kDrawIcon || shown == CMouseCursor::kDrawRope)
        Cursor()->SetColor(canvas->GetColor());
}

void CMouseController::Update()
{
    const bool feedback = Feedback();
    // Repeats the hover test each frame, since the ball can roll under or away from a resting
    // pointer.
    if (feedback && !drawing)
        MoveMouseTo(mousePosition);
    if (!kickBar)
        return;
    kickBar->Update();
    if (kickBar->IsDone()) {
        // The bar goes before the hover test is repeated, so that test pushes the kick cursor
        // again.
        kickBar.reset();
        if (overBall && feedback && Cursor()->GetKind() == CMouseCursor::kCantKickballIcon) {
            overBall = false;
            PopBallCursor(CMouseCursor::kCantKickballIcon);
            MoveMouseTo(mousePosition);
        }
        return;
    }
    // While the bar runs, another cursor over the ball is popped, and the repeated hover test
    // picks the refusing one.
    if (overBall && feedback && Cursor()->GetKind() != CMouseCursor::kCantKickballIcon) {
        overBall = false;
        PopBallCursor(CMouseCursor::kAnything);
        MoveMouseTo(mousePosition);
    }
}

// Colours ------------------------------------------------------------------------------------------

void CMouseController::SetDrawingColor(const Color& colour)
{
    // The wheel and the random choice come through here too, so canvas and cursor change colour
    // together. Without cursor feedback just the canvas changes.
    canvas->SetColor(colour);
    if (Feedback())
        Cursor()->SetColor(colour);
}

void CMouseController::LoadBrush(const std::string& fileName) { canvas->LoadBrushFile(fileName); }

void CMouseController::NextColor() { SetDrawingColor(colors.GetNextColor()); }

void CMouseController::PrevColor() { SetDrawingColor(colors.GetPrevColor()); }

void CMouseController::SetRandomColor() { SetDrawingColor(colors.GetRandomColor()); }

bool CMouseController::LoadColorScheme(const std::string& fileName) { return colors.Load(fileName); }

}  // namespace pindle
