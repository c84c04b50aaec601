/*
 * Drives sprite animations from a list of runners: the list's Update calls Advance on each running
 * entry, which turns its time into t and passes it to the animation with the sprite. The finished
 * flag is the link between the two: Advance or FinishSpriteAnimations sets it, and a later visit
 * by Update removes the entry. Ownership runs from list to runner to animation and follow-up, so a
 * runner pointer held outside is good only until its entry is removed or the list cleared.
 */
#include "pindle_full/csimpleupdatable.h"

#include <algorithm>
#include <new>

#include "pindle_full/csimpleanimations.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/math/mathutils.h"

namespace pindle {

// Runner ---------------------------------------------------------------------------------

CSimpleUpdatable::CSimpleUpdatable(const SpriteHandle& sprite)
    : finished(false), reverse(false), pingPong(false), sprite(sprite), duration(0), time(0), next(nullptr),
      animation(nullptr)
{
}

CSimpleUpdatable::~CSimpleUpdatable()
{
    // A follow-up deletes its own follow-up in turn, so the whole chain goes with its head.
    delete next;
    delete animation;
    sprite.Release();
}

void CSimpleUpdatable::Start(ISimpleAnimation* newAnimation, std::uint32_t durationMs)
{
    // Restarting with the animation already held must not delete it, since it is about to run
    // again.
    if (newAnimation != animation)
        delete animation;
    animation = newAnimation;
    duration = durationMs;
    time = 0;
    finished = reverse = pingPong = false;
    SetNext(nullptr);
}

void CSimpleUpdatable::Advance(int ms)
{
    // 64 bits keep the sum from overflowing; the result is limited to the 32-bit range when
    // stored.
    std::int64_t now = time;
    if (reverse) {
        now -= ms;
        if (now < 0) {
            if (pingPong)
                reverse = false;
            else
                finished = true;
        }
    } else {
        now += ms;
        // Strictly above: with duration 100 and steps of 20, time 100 still runs on, 120 turns or
        // finishes, and a ping-pong then goes back through 100 and 80. Time is not pulled back to
        // the end, so t needs its clamp below.
        if (now > std::int64_t(duration)) {
            if (pingPong)
                reverse = true;
            else
                finished = true;
        }
    }
    time = std::int32_t(std::clamp<std::int64_t>(now, INT32_MIN, INT32_MAX));

    // A runner without length is at its end at once (no division by zero).
    float t = 1.0f;
    if (duration > 0)
        t = vosk::math::Clamp(float(time) / float(duration), 0.0f, 1.0f);
    if (animation && !sprite.IsNull())
        animation->Update(t, sprite.Get());
}

void CSimpleUpdatable::SetNext(CSimpleUpdatable* follow)
{
    // Setting the same follow-up again would otherwise delete the one just stored.
    if (follow == next)
        return;
    CSimpleUpdatable* old = next;
    next = follow;
    delete old;
}

CSimpleUpdatable* CSimpleUpdatable::ReleaseNext()
{
    CSimpleUpdatable* follow = next;
    // Cleared so that the destructor does not delete what the caller now owns.
    next = nullptr;
    return follow;
}

// List -----------------------------------------------------------------------------------

CSimpleUpdatableList::~CSimpleUpdatableList() { Clear(); }

void CSimpleUpdatableList::Update(int elapsedMs)
{
    const int step = std::min(elapsedMs, int(kMaxStep));
    if (step < 0)
        return;
    for (auto it = entries.begin(); it != entries.end();) {
        CSimpleUpdatable* entry = *it;
        // An entry that finishes in this walk stays listed until the next one.
        if (!entry->IsFinished()) {
            entry->Advance(step);
            ++it;
            continue;
        }
        // Appended before the unlinking, so that the walk goes on to it even when the
        // finished entry was the last.
        if (CSimpleUpdatable* follow = entry->ReleaseNext())
            entries.push_back(follow);
        it = entries.erase(it);
        delete entry;
    }
}

bool CSimpleUpdatableList::FinishSpriteAnimations(const CSimpleUpdatable::SpriteHandle& sprite)
{
    if (sprite.IsNull())
        return false;
    bool any = false;
    // Only the flag is set: the animation is not moved to its end, and a follow-up still takes
    // over at the next Update.
    for (CSimpleUpdatable* entry : entries)
        if (entry->GetSprite() == sprite) {
            entry->SetFinished(true);
            any = true;
        }
    return any;
}

CSimpleUpdatable* CSimpleUpdatableList::GetUpdatable(const CSimpleUpdatable::SpriteHandle& sprite)
{
    // The entry found may be finished already; Start clears that flag, which keeps the next Update
    // from deleting it.
    if (!sprite.IsNull())
        for (CSimpleUpdatable* entry : entries)
            if (entry->GetSprite().Get() == sprite.Get())
                return entry;
    return AddSimpleUpdatable(*this, sprite);
}

void CSimpleUpdatableList::Clear()
{
    // Taken out first: a deleted entry's sprite may be the last handle of anything.
    std::list<CSimpleUpdatable*> gone;
    gone.swap(entries);
    for (CSimpleUpdatable* entry : gone)
        delete entry;
}

void CSimpleUpdatableList::Add(CSimpleUpdatable* entry)
{
    // An entry must be added only once, as each listed pointer gets deleted.
    if (entry)
        entries.push_back(entry);
}

CSimpleUpdatable* AddSimpleUpdatable(CSimpleUpdatableList& list, const CSimpleUpdatable::SpriteHandle& sprite)
{
    CSimpleUpdatable* entry = new (std::nothrow) CSimpleUpdatable(sprite);
    if (!entry) {
        vosk::CLog::GetSingleton()->Error() << "AddSimpleUpdatable - out of memory" << std::endl;
        return nullptr;
    }
    list.Add(entry);
    return entry;
}

CSimpleUpdatable* AddSimpleUpdatable(CSimpleUpdatableList& list, const CSimpleUpdatable::SpriteHandle& sprite, int)
{
    return AddSimpleUpdatable(list, sprite);
}

}  // namespace pindle
