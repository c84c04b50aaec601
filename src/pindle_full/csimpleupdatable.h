#pragma once
// Fire-and-forget sprite animations over time.
//
// pindle::CSimpleUpdatable runs one animation (pindle::ISimpleAnimation, owned) on one sprite
// (a handle of its own) for a duration in milliseconds. Each Advance moves its time forwards,
// or backwards while reversed, and hands the animation t = time / duration limited to
// [0, 1]; a runner of duration 0 hands t = 1. Past the end (time above the duration, or below
// 0 when reversed) it finishes, or turns round when it ping-pongs, so a ping-pong runner only
// ends when its owner finishes it. The step in which it finishes still shows the last frame.
// A finished runner may carry a follow-up runner (owned), which then takes its place.
//
// pindle::CSimpleUpdatableList holds the runners in order of addition (owned). Update
// advances each running entry by the elapsed time, at most 20 ms a call; finished entries are
// deleted and their follow-ups appended, so the same walk reaches them. Entries are added
// with pindle::AddSimpleUpdatable and started with Start:
//
//   pindle::AddSimpleUpdatable(list, sprite)->Start(new pindle::animations::CMover(...), 175);
//
// Animations never touch the list, so a walk is never changed under it. Main thread only.

#include <cstdint>
#include <list>

#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {
class CSprite;
}

namespace pindle {

class ISimpleAnimation;

class CSimpleUpdatable
{
public:
    typedef vosk::CSmartPtr<vosk::CSprite> SpriteHandle;

    // Idle: no animation, duration and time 0, no flags.
    explicit CSimpleUpdatable(const SpriteHandle& sprite);
    // Deletes the follow-up, then the animation, then lets the sprite go.
    virtual ~CSimpleUpdatable();
    CSimpleUpdatable(const CSimpleUpdatable&) = delete;
    CSimpleUpdatable& operator=(const CSimpleUpdatable&) = delete;

    // Takes the animation (owned from now on; null runs nothing), sets the duration, time 0,
    // clears the three flags and deletes the follow-up. Set a follow-up, ping-pong or reverse
    // after this.
    virtual void Start(ISimpleAnimation* animation, std::uint32_t durationMs);

    // One step of ms milliseconds (a negative step runs the other way).
    void Advance(int ms);

    // The follow-up is owned from now on; the old one is deleted. Null clears it.
    void SetNext(CSimpleUpdatable* follow);
    // Hands the follow-up over (the runner no longer owns it).
    CSimpleUpdatable* ReleaseNext();
    CSimpleUpdatable* GetNext() const { return next; }

    void SetFinished(bool value) { finished = value; }
    bool IsFinished() const { return finished; }
    void SetReverse(bool value) { reverse = value; }
    bool IsReverse() const { return reverse; }
    void SetPingPong(bool value) { pingPong = value; }
    bool IsPingPong() const { return pingPong; }

    const SpriteHandle& GetSprite() const { return sprite; }
    std::uint32_t GetDuration() const { return duration; }
    std::int32_t GetTime() const { return time; }
    ISimpleAnimation* GetAnimation() const { return animation; }

private:
    bool finished;
    bool reverse;
    bool pingPong;
    SpriteHandle sprite;
    std::uint32_t duration;
    std::int32_t time;
    CSimpleUpdatable* next;
    ISimpleAnimation* animation;
};

class CSimpleUpdatableList
{
public:
    // The longest step of one Update, in milliseconds.
    static const int kMaxStep = 20;

    CSimpleUpdatableList() = default;
    ~CSimpleUpdatableList();  // Clear
    CSimpleUpdatableList(const CSimpleUpdatableList&) = delete;
    CSimpleUpdatableList& operator=(const CSimpleUpdatableList&) = delete;

    // One walk from the front with min(elapsed, 20) ms: a finished entry is taken out, its
    // follow-up appended (and reached by this walk), then it is deleted; a running entry
    // advances. A negative elapsed time advances nothing.
    void Update(int elapsedMs);
    // Marks every entry of that sprite finished (the next Update removes them); true when
    // there was one. A null handle matches nothing.
    bool FinishSpriteAnimations(const CSimpleUpdatable::SpriteHandle& sprite);
    // Deletes every entry.
    void Clear();

    // Appends an entry (owned from now on); null is ignored.
    void Add(CSimpleUpdatable* entry);
    // The first entry of the same sprite, or a new idle one for it appended at the end (null
    // only when none could be made). A null handle matches nothing and gets a new entry.
    CSimpleUpdatable* GetUpdatable(const CSimpleUpdatable::SpriteHandle& sprite);
    std::size_t GetCount() const { return entries.size(); }
    const std::list<CSimpleUpdatable*>& GetEntries() const { return entries; }

private:
    std::list<CSimpleUpdatable*> entries;
};

// A new idle runner for the sprite at the end of the list, or null when none could be made
// (one log line). The second form takes a duration that is not stored: Start sets it.
CSimpleUpdatable* AddSimpleUpdatable(CSimpleUpdatableList& list, const CSimpleUpdatable::SpriteHandle& sprite);
CSimpleUpdatable* AddSimpleUpdatable(CSimpleUpdatableList& list, const CSimpleUpdatable::SpriteHandle& sprite,
                                     int unusedDuration);

}  // namespace pindle
