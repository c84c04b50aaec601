#pragma once
// Animated sprites and their frames.
//
// vosk::CAnimatedSprite (sprite type 4, "sprite_animated" in sprite files, made by the sprite
// factory): a sprite with named animations, each an ordered list of frames. A rectangle
// frame shows one rectangle of the sprite's own image; a sound frame plays a sound effect
// through the global console ("Audio::PlayEffect" of the running task named "Audio"). PlayAnimation(name) starts or restarts an animation and hands the
// sprite to the animation manager (vosk::CAnimationUpdator), which visits it whenever its
// next frame change is due; a non-looping animation ends on its last frame and leaves the
// manager.
//
// Timing: when an animation moves to frame k at time T, the sprite is next visited at
// T + length(k); that visit applies frame k and moves on at once, so a rectangle stays on
// screen for the length of the frame after it. The first visit after PlayAnimation applies
// the first frame. A sound frame has length 0: it plays in the manager's next pass.
// An animation without frames counts as no animation: the sprite is revisited every
// minimum update time and nothing changes.
//
// The sprite's clock follows the manager's time; a time multiplier other than 1 scales the
// manager time elapsed since the last visit (the next visit is planned in manager time).
//
// Sprite files: the sprite record, then "CurrentAnimation", "CurrentFrame",
// "MiniumUpdateTime" (spelled so), "Play", "TimeMultiply" and one "Animation" (attributes
// "name", "loop") per animation, holding its "Frame" elements (attribute "type":
// "frame_rect" with "Rect", "FrameLength" and an optional "Wrapped" frame, or "frame_sound"
// with attribute "sound_file"). A read sprite whose "CurrentAnimation" names an animation
// plays it from frame 0. Unknown frame types read as rectangle frames, a "Frame" without
// "type" is skipped, and wrapped frames nest at most 16 deep (one warning line beyond).
//
// Frames are made by type through the frame factory, vosk::CFrameFactory, with which both
// frame classes register before main. A sound file name that cannot be quoted as a console
// argument plays nothing (the quoting helper logs one warning). Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "vosk/designpatterns/singletonfactory.h"
#include "vosk/gfx/sprite.h"
#include "vosk/utils/math/rect.h"

namespace vosk {

class CXmlFileSys;

class IFrame
{
public:
    enum frame_type : int
    {
        frame_rect = 0,
        frame_sound = 1,
    };

    IFrame() = default;
    virtual ~IFrame() = default;
    IFrame(const IFrame&) = delete;
    IFrame& operator=(const IFrame&) = delete;

    virtual frame_type GetType() const = 0;
    // Applies the frame to the sprite; elapsed is the sprite's clock since the animation's
    // last update. True when the frame is done.
    virtual bool Update(CSprite* sprite, uint32_t elapsed) = 0;
    // How long after the animation points at this frame the sprite must be visited again.
    virtual uint32_t GetUpdateDelay() const = 0;
    virtual uint32_t GetLength() const = 0;
    virtual void Serialize(CXmlFileSys& fs) = 0;

    // "frame_rect", "frame_sound", or "" for any other number.
    static std::string GetTypeName(int type);
    // Any name but "frame_sound" is a rectangle frame.
    static frame_type GetTypeOfName(const std::string& name);
};

using CFrameFactory = CSingletonFactory<IFrame::frame_type, IFrame>;

class CFrameRect : public IFrame
{
public:
    CFrameRect() = default;
    // Takes the wrapped frame over.
    explicit CFrameRect(IFrame* wrapped);
    CFrameRect(IFrame* wrapped, uint32_t length, const CRect<int>& rect);
    CFrameRect(uint32_t length, const CRect<int>& rect);
    ~CFrameRect() override;

    frame_type GetType() const override { return frame_rect; }
    // Shows the rectangle; done as the wrapped frame says, or once elapsed reaches the length.
    bool Update(CSprite* sprite, uint32_t elapsed) override;
    uint32_t GetUpdateDelay() const override;
    uint32_t GetLength() const override;
    void Serialize(CXmlFileSys& fs) override;

    const CRect<int>& GetRect() const { return rect; }
    uint32_t GetFrameLength() const { return frameLength; }
    IFrame* GetWrapped() const { return wrapped; }

private:
    CRect<int> rect;
    uint32_t frameLength = 0;
    IFrame* wrapped = nullptr;
};

class CFrameSound : public IFrame
{
public:
    CFrameSound() = default;
    // Takes the wrapped frame over; it only lends its delay and length.
    explicit CFrameSound(IFrame* wrapped);
    ~CFrameSound() override;

    frame_type GetType() const override { return frame_sound; }
    // Plays the sound once; always done.
    bool Update(CSprite* sprite, uint32_t elapsed) override;
    uint32_t GetUpdateDelay() const override;
    uint32_t GetLength() const override;
    void Serialize(CXmlFileSys& fs) override;

    const std::string& GetSoundFile() const { return soundFile; }
    void SetSoundFile(const std::string& file) { soundFile = file; }
    IFrame* GetWrapped() const { return wrapped; }

private:
    std::string soundFile;
    IFrame* wrapped = nullptr;
};

class CAnimatedSprite : public CSprite
{
public:
    class CAnimation
    {
    public:
        CAnimation() = default;
        explicit CAnimation(const std::string& name, bool loop = true) : name(name), loop(loop) {}
        ~CAnimation();
        CAnimation(const CAnimation&) = delete;
        CAnimation& operator=(const CAnimation&) = delete;

        // One step at the sprite's clock `time` from the frame `at`; the frame it points at
        // afterwards. Ends a non-looping animation of an animated sprite with Stop.
        uint32_t Update(CSprite* sprite, uint32_t at, uint32_t time);
        void Serialize(CXmlFileSys& fs);

        // Takes the frame over.
        void AddFrame(IFrame* frame);

        const std::string& GetName() const { return name; }
        bool GetLoop() const { return loop; }
        const std::vector<IFrame*>& GetFrames() const { return frames; }
        uint32_t GetIndex() const { return index; }
        uint32_t GetFrameStart() const { return frameStart; }
        uint32_t GetLastUpdate() const { return lastUpdate; }

    private:
        std::string name;
        std::vector<IFrame*> frames;
        uint32_t index = 0;
        uint32_t frameStart = 0;
        uint32_t lastUpdate = 0;
        bool loop = true;
    };

    CAnimatedSprite() = default;
    // Takes the image over, as a plain sprite does.
    explicit CAnimatedSprite(IPixel* image);
    // Leaves the manager, then deletes the animations.
    ~CAnimatedSprite() override;

    int GetType() const override { return 4; }
    void Resize(int w, int h) override;
    void SetAngle(float degrees) override;
    // (Re)starts the animation of that name from frame 0 unless it is the one playing; a
    // name no animation has keeps the current one. Either way the sprite plays.
    void PlayAnimation(const std::string& name) override;
    // Advances the current animation while playing.
    void Update() override;
    // The sprite record, then the animations.
    void Serialize(CXmlFileSys& fs) override;

    // Plays from where it stands and joins the manager.
    void Start();
    // Stops and leaves the manager.
    void Stop();
    // Stop, frame 0, clock 0.
    void Rewind();
    // Takes the animation over; the first one becomes current.
    void AddAnimation(CAnimation* animation);
    // Next visit, in the manager's time.
    uint32_t GetNextUpdateTime() const;
    // Advances the clock to the manager's time `now`; called right before Update.
    void UpdateClock(uint32_t now);

    const std::vector<CAnimation*>& GetAnimations() const { return animations; }
    CAnimation* GetCurrentAnimation() const { return current; }
    uint32_t GetCurrentFrame() const { return currentFrame; }
    uint32_t GetClock() const { return clock; }
    bool IsPlaying() const { return playing; }
    uint32_t GetMinimumUpdateTime() const { return minimumUpdateTime; }
    void SetMinimumUpdateTime(uint32_t ms) { minimumUpdateTime = ms; }
    float GetTimeMultiplier() const { return timeMultiplier; }
    void SetTimeMultiplier(float multiplier) { timeMultiplier = multiplier; }

private:
    // The current animation when it has frames.
    const CAnimation* Playable() const;

    std::vector<CAnimation*> animations;
    CAnimation* current = nullptr;
    uint32_t currentFrame = 0;
    uint32_t clock = 0;  // 0: not started
    uint32_t lastClock = 0;
    uint32_t minimumUpdateTime = 250;
    bool playing = false;
    float timeMultiplier = 1.0f;
    uint32_t lastManagerTime = 0;  // the manager's time at the last clock update
};

}  // namespace vosk
