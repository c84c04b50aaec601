#pragma once
// pindle::CNoCollisionTable: the one process-wide table of body pairs that must not collide,
// read first by the physics task's collision filter. Each unordered pair of bodies has a
// signed 16-bit counter; a pair with no entry or a counter below 1 may collide. The pair is
// keyed by the two body addresses, the higher one first, so (A, B) and (B, A) are one entry.
// Nothing walks the table in key order where the order could reach the world: the only walks
// erase entries.
//
// Users: the script command that sets collision between two bodies (SetCollision), user pins
// holding two bodies (AddPair, given back through ReleasePair with the pin's token), and the
// physics task, which drops a body's entries whenever the body leaves the world (so a later
// body at the same address inherits nothing) and empties the table with every level clear.
// Counters stay within 0..32767. Main thread only; not guarded.

#include <cstddef>
#include <cstdint>

class b2Body;
class b2Shape;

namespace pindle {

// The two bodies of a pair whose counter a user pin raised; giving it back
// (ReleasePair) lowers the counter again.
struct CNoCollisionToken
{
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
};

class CNoCollisionTable
{
public:
    // true: the counter becomes 0 (the entry made when absent); false: raised by one.
    static void SetCollision(b2Body* a, b2Body* b, bool collide);
    // Raises the counter by one.
    static void AddPair(b2Body* a, b2Body* b);
    // Lowers the counter by one, not below 0.
    static void ReleasePair(b2Body* a, b2Body* b);
    static void RemovePair(b2Body* a, b2Body* b) { ReleasePair(a, b); }
    static bool CanCollide(b2Body* a, b2Body* b);
    // Erases every entry that names the body.
    static void RemoveBodyEntries(b2Body* body);
    static void Clear();

    // The number of entries, and of those naming the body.
    static std::size_t GetEntryCount();
    static std::size_t GetEntryCount(b2Body* body);
};

// The game's collision rule for two shapes: never when the table forbids their bodies;
// otherwise a shared non-zero group decides by its sign, else category and mask bits.
bool ShouldShapesCollide(b2Shape* a, b2Shape* b);

}  // namespace pindle
