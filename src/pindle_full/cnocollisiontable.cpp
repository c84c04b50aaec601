/*
 * Keeps a counter for each pair of bodies and turns it into a yes or no for contact. Writers and
 * readers share one static map through KeyOf; CanCollide looks up without adding entries, and
 * ShouldShapesCollide asks it before the default filter. Entries lowered to 0 stay until
 * RemoveBodyEntries or Clear erases them.
 */
#include "pindle_full/cnocollisiontable.h"

#include <cstdint>
#include <limits>
#include <map>
#include <utility>

#include "vosk/physics/collision/b2shape.h"
#include "vosk/physics/dynamics/b2worldcallbacks.h"

namespace pindle {

namespace {

typedef std::pair<std::uintptr_t, std::uintptr_t> CPairKey;

std::map<CPairKey, int16_t>& Table()
{
    static std::map<CPairKey, int16_t> table;
    return table;
}

CPairKey KeyOf(b2Body* a, b2Body* b)
{
    const std::uintptr_t x = reinterpret_cast<std::uintptr_t>(a);
    const std::uintptr_t y = reinterpret_cast<std::uintptr_t>(b);
    // Bodies at addresses 16 and 32 give (32, 16) in either argument order.
    return x > y ? CPairKey(x, y) : CPairKey(y, x);
}

void Raise(b2Body* a, b2Body* b)
{
    // A new pair starts at 0, so its first raise gives 1; the cap stops a wrap to negative, which
    // CanCollide would read as allowed.
    int16_t& counter = Table()[KeyOf(a, b)];
    if (counter < std::numeric_limits<int16_t>::max())
        ++counter;
}

}  // namespace

void CNoCollisionTable::SetCollision(b2Body* a, b2Body* b, bool collide)
{
    // Allowing contact drops all raises at once, say from 3 to 0; a later ReleasePair then changes
    // nothing.
    if (collide)
        Table()[KeyOf(a, b)] = 0;
    else
        Raise(a, b);
}

void CNoCollisionTable::AddPair(b2Body* a, b2Body* b) { Raise(a, b); }

void CNoCollisionTable::ReleasePair(b2Body* a, b2Body* b)
{
    auto it = Table().find(KeyOf(a, b));
    if (it != Table().end() && it->second > 0)
        --it->second;
}

bool CNoCollisionTable::CanCollide(b2Body* a, b2Body* b)
{
    auto it = Table().find(KeyOf(a, b));
    return it == Table().end() || it->second < 1;
}

void CNoCollisionTable::RemoveBodyEntries(b2Body* body)
{
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(body);
    // The body may be either half of a key, so the whole map is scanned.
    for (auto it = Table().begin(); it != Table().end();) {
        if (it->first.first == key || it->first.second == key)
            it = Table().erase(it);
        else
            ++it;
    }
}

void CNoCollisionTable::Clear() { Table().clear(); }

std::size_t CNoCollisionTable::GetEntryCount() { return Table().size(); }

std::size_t CNoCollisionTable::GetEntryCount(b2Body* body)
{
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(body);
    std::size_t count = 0;
    for (const auto& entry : Table())
        count += entry.first.first == key || entry.first.second == key;
    return count;
}

bool ShouldShapesCollide(b2Shape* a, b2Shape* b)
{
    if (!CNoCollisionTable::CanCollide(a->GetBody(), b->GetBody()))
        return false;
    return b2_defaultFilter.ShouldCollide(a, b);
}

}  // namespace pindle
