#pragma once
// Camera animations: zoom, rotation and pan of the game camera (pindle::CCamera) over time.
//
// An animation is a list of steps played front to back; the tracks of one step run side by
// side and the next step begins (takes its start values from the camera) on the update after
// every track of the current one has finished. A track moves one camera value from its start
// to its target by the progress elapsed / length, eased by an optional filter (not owned; the
// shared filters of GetNumericFilter). With allow-extras off the eased progress is clamped to
// [0, 1], so an overshooting filter stops at the target.
//
// pindle::CCameraAnimator plays a main animation and an override animation; while the override
// exists, Update advances it instead of the main one. Updates run at most every 17 ms of the
// animator's stopwatch (on the application timer) and advance at most 350 ms at once.
// Clear and the destructor delete both and put the camera back to neutral (angle 0, zoom 1,
// offset (512, 384)).
//
// Camera-animation files (root "CameraAnimation"): "Animation" children are steps, their
// "Translate" children tracks with attributes "type" ("scale", "angle", "offset"), "length"
// (ms; absent: 0, the track jumps), "allow_extras" (absent: true) and a child "Target" (a float
// text, or attributes "x", "y" for the offset). Tracks from files are linear. A track of an
// unknown type is skipped; one whose length is negative or whose target is not a finite number
// is skipped with one log line. A file that cannot be read, or whose name is not a safe data
// path, gives an animation without steps.
//
// pindle::CCameraTarget: a camera pose with the filter ids used to reach it (camera target
// files, root "CameraTarget").
// Main thread only.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "vosk/utils/math/vector2.h"
#include "vosk/utils/timer/timer.h"
#include "vosk/utils/xml/xml_filesys.h"

namespace pindle {

class CCamera;
class INumericFilter;

class CCameraTarget
{
public:
    void Serialize(vosk::CXmlFileSys& fs);

    int angle_filter = 0;
    int scale_filter = 0;
    int offset_filter = 0;
    float Angle = 0.0f;
    float Scale = 1.0f;
    vosk::math::CVector2<float> Offset = vosk::math::CVector2<float>(512.0f, 384.0f);
};

// One track: moves one camera value.
class ICameraAnimationUpdator
{
public:
    enum EType
    {
        kNone = 0,
        kScale = 1,
        kAngle = 2,
        kOffset = 3
    };

    virtual ~ICameraAnimationUpdator() = default;
    // Advances by elapsed ms and applies the value to the camera.
    virtual void Update(unsigned int elapsed, CCamera* camera) = 0;
    // Takes the start value from the camera.
    virtual void Begin(CCamera* camera) = 0;
    virtual bool IsFinished() { return true; }
    virtual int GetType() = 0;
    virtual void Serialize(vosk::CXmlFileSys& fs) = 0;
};

// "none", "scale", "angle", "offset"; "" for other numbers.
std::string GetCameraTrackTypeName(int type);

class CCameraAnimationBasics : public ICameraAnimationUpdator
{
public:
    bool IsFinished() override { return finished; }
    // "type", "length", "allow_extras"; the tracks add "Target".
    void Serialize(vosk::CXmlFileSys& fs) override;
    // Adds the time and gives the eased progress (1 and finished once the length is reached).
    float Advance(unsigned int elapsed);

    unsigned int length = 0;
    unsigned int elapsed = 0;
    bool finished = false;
    INumericFilter* filter = nullptr;  // not owned; null: linear
    bool allowExtras = true;
};

class CCameraAnimScale : public CCameraAnimationBasics
{
public:
    void Update(unsigned int elapsed, CCamera* camera) override;
    void Begin(CCamera* camera) override;
    int GetType() override { return kScale; }
    void Serialize(vosk::CXmlFileSys& fs) override;

    float target = 1.0f;
    float start = 1.0f;
};

class CCameraAnimAngle : public CCameraAnimationBasics
{
public:
    void Update(unsigned int elapsed, CCamera* camera) override;
    // The start is moved by a whole turn when that makes the way to the target shorter.
    void Begin(CCamera* camera) override;
    int GetType() override { return kAngle; }
    void Serialize(vosk::CXmlFileSys& fs) override;

    float target = 0.0f;
    float start = 0.0f;
};

class CCameraAnimOffset : public CCameraAnimationBasics
{
public:
    void Update(unsigned int elapsed, CCamera* camera) override;
    void Begin(CCamera* camera) override;
    int GetType() override { return kOffset; }
    void Serialize(vosk::CXmlFileSys& fs) override;

    vosk::math::CVector2<float> target = vosk::math::CVector2<float>(512.0f, 384.0f);
    vosk::math::CVector2<float> start = vosk::math::CVector2<float>(512.0f, 384.0f);
};

// A new track of the named type with its defaults; null for any other name.
ICameraAnimationUpdator* CreateCameraTrackByName(const std::string& typeName);
// A new track of type 1 (scale, target value.x), 2 (angle, target value.x) or 3 (offset,
// target value) with the length and the shared filter of the id; null for other types.
ICameraAnimationUpdator* CreateCameraTrack(int type, const vosk::math::CVector2<float>& value, unsigned int length,
                                           int filterId);

// The tracks that run side by side; owned.
class CCameraAnimationStep
{
public:
    CCameraAnimationStep() = default;
    ~CCameraAnimationStep();
    CCameraAnimationStep(const CCameraAnimationStep&) = delete;
    CCameraAnimationStep& operator=(const CCameraAnimationStep&) = delete;

    // Takes the track over; null is ignored.
    void AddTrack(ICameraAnimationUpdator* track);
    // Every track once; finished ones are deleted (the last moves into their place).
    void Update(unsigned int elapsed, CCamera* camera);
    void Begin(CCamera* camera);
    bool IsEmpty() const { return tracks.empty(); }
    const std::vector<ICameraAnimationUpdator*>& GetTracks() const { return tracks; }

    // "Translate" children; unknown and refused tracks are skipped.
    void Serialize(vosk::CXmlFileSys& fs);

private:
    std::vector<ICameraAnimationUpdator*> tracks;
};

class CCameraAnimation
{
public:
    CCameraAnimation() = default;
    ~CCameraAnimation();
    CCameraAnimation(const CCameraAnimation&) = delete;
    CCameraAnimation& operator=(const CCameraAnimation&) = delete;

    // Takes the step over; null is ignored.
    void AddStep(CCameraAnimationStep* step);
    // Begins the first step when due, updates it, drops it once it has no track left.
    void Update(unsigned int elapsed, CCamera* camera);
    bool IsEmpty() const { return steps.empty(); }
    const std::list<CCameraAnimationStep*>& GetSteps() const { return steps; }

    // "Animation" children, one per step.
    void Serialize(vosk::CXmlFileSys& fs);

private:
    bool needsBegin = true;
    std::list<CCameraAnimationStep*> steps;
};

class CCameraAnimator
{
public:
    CCameraAnimator();
    // Deletes both animations and resets the camera.
    ~CCameraAnimator();
    CCameraAnimator(const CCameraAnimator&) = delete;
    CCameraAnimator& operator=(const CCameraAnimator&) = delete;

    // The shared animator, made on first use.
    static CCameraAnimator* GetSingleton();
    // Deletes the shared animator (the next GetSingleton makes a new one).
    static void DeleteSingleton();

    void Update();
    // Deletes both animations; the camera goes back to angle 0, zoom 1, offset (512, 384).
    void Clear();
    // Replaces the main animation by one step moving zoom, angle and offset to the target.
    void AnimateTo(const CCameraTarget& target, unsigned int duration);
    // Replaces the main animation by the file's (see the header comment for bad files).
    void LoadAnimation(const std::string& fileName);
    // Replaces the override animation (taken over; null removes it).
    void SetOverrideAnimation(CCameraAnimation* animation);
    // True when neither animation is left.
    bool IsFinished() const;
    void Pause();
    void Resume();

    CCameraAnimation* GetAnimation() const { return animation.get(); }
    CCameraAnimation* GetOverrideAnimation() const { return overrideAnimation.get(); }

private:
    vosk::CTimer stopwatch;
    unsigned int lastUpdate = 0;
    std::unique_ptr<CCameraAnimation> animation;
    std::unique_ptr<CCameraAnimation> overrideAnimation;
};

}  // namespace pindle
