#include "pindle_full/cslowdrawer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pindle_full/cpindledrawingdata.h"
#include "vosk/utils/math/mathutils.h"

namespace pindle {

namespace {

typedef vosk::math::CVector2<float> Vec2f;
typedef vosk::math::CVector2<int> Vec2i;

using vosk::math::TruncateToInt;

const char* const kFallbackBrushFile = "data/gfx/pindle_brush.xml";
const unsigned int kRunInterval = 25;  // ms
const int kMostStartDelay = 650;       // ms
// Pictures meant to take less than kShortDuration ms move at least kLeastSpeed px per run.
const unsigned int kShortDuration = 1500;
const float kLeastSpeed = 25.0f;

bool slowDrawing = false;
unsigned int slowDuration = 1000;
bool drawersRunning = true;

// Never destroyed: drawers may outlive the statics of this file at exit.
std::vector<CSlowDrawer*>& Drawers()
{
    static std::vector<CSlowDrawer*>* drawers = new std::vector<CSlowDrawer*>;
    return *drawers;
}

Vec2i Offset(const Vec2f& p, int x0, int y0) { return Vec2i(TruncateToInt(p.x) + x0, TruncateToInt(p.y) + y0); }

// A stroke's own variety (its start delay, its speed): a hash of its points, so that strokes
// differ from one another as if at random, yet a picture draws itself in the same way
// whenever its level starts. The process-wide generators would make a level's draw-in, and
// with it the moment the level is fully shown and starts to play, depend on whatever ran
// before in the process (and on the clock that seeds them).
std::uint32_t StrokeHash(const std::vector<Vec2f>& points)
{
    std::uint32_t hash = 2166136261u;  // 32-bit FNV-1a over the coordinates' bits
    for (const Vec2f& p : points) {
        for (const float v : {p.x, p.y}) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            for (int shift = 0; shift < 32; shift += 8) {
                hash ^= (bits >> shift) & 0xffu;
                hash *= 16777619u;
            }
        }
    }
    return hash;
}

// Spreads every bit of the hash over the whole word (a 32-bit finaliser): FNV-1a's low bits
// are weak (its lowest is the parity of the bytes' lowest bits).
std::uint32_t Mix(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

// 0 .. kMostStartDelay ms.
int StartDelayOf(const std::vector<Vec2f>& points)
{
    return static_cast<int>(Mix(StrokeHash(points)) % static_cast<std::uint32_t>(kMostStartDelay + 1));
}

// 1 .. 1.25.
float SpeedFactorOf(const std::vector<Vec2f>& points)
{
    const std::uint32_t bits = Mix(StrokeHash(points) ^ 0x9e3779b9u) & 0xffffu;
    return 1.0f + 0.25f * static_cast<float>(bits) / 65535.0f;
}

}  // namespace

// Drawers ------------------------------------------------------------------------------------

CSlowDrawer::CSlowDrawer(CPindleDrawingData* d, const std::vector<Vec2f>& relative, const CSpriteHandle& target,
                         const vosk::CBrush& strokeBrush, float pixelsPerRun, bool stamps)
    : startDelay(StartDelayOf(relative)), drawing(d), points(relative), sprite(target), nextIndex(0),
      speed(pixelsPerRun), brush(strokeBrush), stampMode(stamps)
{
    if (drawing && !points.empty()) {
        current = points.front();
        nextIndex = 1;
    }
    brush.ResetStroke();
    // The screen origin, in the sprite's frame, as an immediate paint starts its stamps.
    if (!sprite.IsNull())
        lastStamp = Vec2f(-static_cast<float>(sprite->GetX()), -static_cast<float>(sprite->GetY()));
    Drawers().push_back(this);
    SetInterval(kRunInterval);
    Start();
}

CSlowDrawer::~CSlowDrawer()
{
    std::vector<CSlowDrawer*>& drawers = Drawers();
    auto found = std::find(drawers.begin(), drawers.end(), this);
    if (found != drawers.end()) {
        *found = drawers.back();
        drawers.pop_back();
    }
}

const std::vector<CSlowDrawer*>& CSlowDrawer::GetAll() { return Drawers(); }

void CSlowDrawer::Run()
{
    if (brush.IsEmpty() && !brushRead) {
        brushRead = true;
        ReadBrushFile(brush, kFallbackBrushFile);
    }
    if (!drawersRunning || !drawing || sprite.IsNull() || GetTime() <= static_cast<unsigned int>(startDelay))
        return;
    if (nextIndex >= points.size()) {
        // The last stamp, then the end.
        Stop();
        return;
    }

    // Along the stroke by `speed` pixels: whole segments, the last one in part (stamps are
    // never split).
    float budget = speed;
    while (budget > 0.0f && nextIndex < points.size()) {
        const Vec2f target = points[nextIndex];
        const Vec2f d = target - current;
        const float length = d.Length();
        const Vec2f previous = current;
        if (budget < length && !stampMode) {
            current = current + d * (budget / length);
            budget = 0.0f;
        } else {
            ++nextIndex;
            current = target;
            budget -= length;
        }
        if (stampMode)
            StampAt(previous);
        else
            LineTo(previous, current);
    }
}

bool CSlowDrawer::Stop()
{
    if (!sprite.IsNull()) {
        if (stampMode) {
            if (nextIndex > 0)
                StampAt(current);
            for (std::size_t i = nextIndex; i < points.size(); ++i)
                StampAt(points[i]);
        } else {
            Vec2f from = current;
            for (std::size_t i = nextIndex; i < points.size(); ++i) {
                LineTo(from, points[i]);
                from = points[i];
            }
        }
        nextIndex = static_cast<unsigned int>(points.size());
        sprite.Release();
    }
    drawing = nullptr;
    return CFakeThread::Stop();
}

void CSlowDrawer::StampAt(const Vec2f& point)
{
    const Vec2f d = point - lastStamp;
    lastStamp = point;
    if (vosk::math::Dot(d, d) <= GetStampLimit(brush, sprite.Get()))
        return;
    vosk::DrawBrushStamp(Offset(point, sprite->GetX(), sprite->GetY()), &brush, sprite.Get());
}

void CSlowDrawer::LineTo(const Vec2f& from, const Vec2f& to)
{
    const int x0 = sprite->GetX(), y0 = sprite->GetY();
    vosk::DrawBrushLine(Offset(from, x0, y0), Offset(to, x0, y0), &brush, sprite.Get());
}

// Switches ----------------------------------------------------------------------------------

void SetSlowDrawing(bool on, unsigned int duration)
{
    slowDrawing = on;
    slowDuration = duration;
}

bool IsSlowDrawingOn() { return slowDrawing; }

unsigned int GetSlowDrawingDuration() { return slowDuration; }

void SetSlowDrawersRunning(bool running) { drawersRunning = running; }

bool AreSlowDrawersRunning() { return drawersRunning; }

bool IsSlowDrawingActive()
{
    for (const CSlowDrawer* drawer : Drawers())
        if (!drawer->IsFinished())
            return true;
    return false;
}

void StopSlowDrawersFor(const CPindleDrawingData* drawing)
{
    if (!drawing)
        return;
    // Stop does not change the list; the scheduler deletes the drawers later.
    for (CSlowDrawer* drawer : Drawers())
        if (drawer->GetDrawing() == drawing)
            drawer->Stop();
}

void StopAllSlowDrawers()
{
    for (CSlowDrawer* drawer : Drawers())
        if (!drawer->IsFinished())
            drawer->Stop();
}

// Starting ---------------------------------------------------------------------------------

void StartSlowDrawer(CPindleDrawingData* drawing, unsigned int duration, const CSpriteHandle& sprite)
{
    if (sprite.IsNull() || !drawing || (drawing->Points.empty() && drawing->UncompressedPoints.empty()))
        return;
    const int x0 = sprite->GetX(), y0 = sprite->GetY();
    const bool stampMode = !drawing->UncompressedPoints.empty();
    const std::vector<Vec2f>& source = stampMode ? drawing->UncompressedPoints : drawing->Points;

    // The stroke relative to the sprite, and its length.
    std::vector<Vec2f> relative;
    relative.reserve(source.size());
    float total = 0.0f;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (i > 0)
            total += (source[i] - source[i - 1]).Length();
        relative.push_back(source[i] - Vec2f(static_cast<float>(x0), static_cast<float>(y0)));
    }

    // About `duration` ms at 30 runs a second (a run is 25 ms, so a little faster); a
    // stroke without length still has to come to its end.
    float speed = SpeedFactorOf(relative) * total / (static_cast<float>(duration) / 1000.0f * 30.0f);
    if (duration < kShortDuration && speed < kLeastSpeed)
        speed = kLeastSpeed;
    if (!(speed > 0.0f))
        speed = kLeastSpeed;

    new CSlowDrawer(drawing, relative, sprite, drawing->brush, speed, stampMode);
    sprite->SetRotationCenter(drawing->centerPoint.x - x0, drawing->centerPoint.y - y0);
}

CSpriteHandle CreateSlowDrawing(CPindleDrawingData* drawing, unsigned int duration)
{
    if (!drawing)
        return CSpriteHandle();
    if (drawing->brush.IsEmpty())
        ReadBrushFile(drawing->brush, drawing->brushFile);
    if (drawing->Points.empty())
        return CSpriteHandle();
    CSpriteHandle sprite =
        CreateStrokeCanvas(drawing->Points, drawing->brush, drawing->color, drawing->brush.GetRadius(), 1.0f);
    StartSlowDrawer(drawing, duration, sprite);
    return sprite;
}

}  // namespace pindle
