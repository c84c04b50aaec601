// The no-collision table and the game's collision rule: counters that never go below 0, a
// reset on enabling, pairs in either order, entries dropped with their body, and the rule's
// table of cases (the physics task's tests see it decide contacts in a stepping world).
#include <gtest/gtest.h>

#include "physics_test_support.h"
#include "pindle_full/cnocollisiontable.h"

namespace {

using pindle::CNoCollisionTable;
using physicstest::MakeBox;

class NoCollisionTableTest : public ::testing::Test
{
protected:
    void SetUp() override { CNoCollisionTable::Clear(); }
    void TearDown() override { CNoCollisionTable::Clear(); }

    // Addresses only: the table never reads a body.
    b2Body* A() { return reinterpret_cast<b2Body*>(&cells[0]); }
    b2Body* B() { return reinterpret_cast<b2Body*>(&cells[1]); }
    b2Body* C() { return reinterpret_cast<b2Body*>(&cells[2]); }

    long cells[3] = {};
};

TEST_F(NoCollisionTableTest, CountersRiseFallAndResetPerUnorderedPair)
{
    EXPECT_TRUE(CNoCollisionTable::CanCollide(A(), B())) << "no entry";

    // Disabled twice, enabled once: the counter is reset, not lowered.
    CNoCollisionTable::SetCollision(A(), B(), false);
    CNoCollisionTable::SetCollision(B(), A(), false);
    EXPECT_FALSE(CNoCollisionTable::CanCollide(A(), B()));
    CNoCollisionTable::SetCollision(A(), B(), true);
    EXPECT_TRUE(CNoCollisionTable::CanCollide(B(), A()));
    EXPECT_EQ(CNoCollisionTable::GetEntryCount(), 1u);

    // Released far more often than raised: never below 0, so one raise forbids again.
    for (int i = 0; i < 5; ++i)
        CNoCollisionTable::ReleasePair(A(), B());
    CNoCollisionTable::RemovePair(B(), A());
    EXPECT_TRUE(CNoCollisionTable::CanCollide(A(), B()));
    CNoCollisionTable::AddPair(B(), A());
    EXPECT_FALSE(CNoCollisionTable::CanCollide(A(), B()));

    // Two pins on one pair: both must let go.
    CNoCollisionTable::AddPair(A(), B());
    CNoCollisionTable::ReleasePair(A(), B());
    EXPECT_FALSE(CNoCollisionTable::CanCollide(A(), B()));
    CNoCollisionTable::ReleasePair(B(), A());
    EXPECT_TRUE(CNoCollisionTable::CanCollide(A(), B()));

    // Releasing a pair without an entry makes none.
    CNoCollisionTable::ReleasePair(A(), C());
    EXPECT_EQ(CNoCollisionTable::GetEntryCount(A()), 1u);
}

TEST_F(NoCollisionTableTest, ABodysEntriesGoWithItAndClearEmptiesTheTable)
{
    CNoCollisionTable::AddPair(A(), B());
    CNoCollisionTable::AddPair(C(), A());
    CNoCollisionTable::AddPair(B(), C());
    CNoCollisionTable::RemoveBodyEntries(A());
    EXPECT_EQ(CNoCollisionTable::GetEntryCount(A()), 0u);
    EXPECT_TRUE(CNoCollisionTable::CanCollide(A(), B()));
    EXPECT_TRUE(CNoCollisionTable::CanCollide(C(), A()));
    EXPECT_FALSE(CNoCollisionTable::CanCollide(B(), C())) << "other pairs stay";
    CNoCollisionTable::Clear();
    EXPECT_EQ(CNoCollisionTable::GetEntryCount(), 0u);
}

TEST_F(NoCollisionTableTest, CountersStopAtTheirLargestValue)
{
    for (int i = 0; i < 40000; ++i)
        CNoCollisionTable::AddPair(A(), B());
    for (int i = 0; i < 32766; ++i)
        CNoCollisionTable::ReleasePair(A(), B());
    EXPECT_FALSE(CNoCollisionTable::CanCollide(A(), B())) << "one left of 32767, not a wrapped counter";
    CNoCollisionTable::ReleasePair(A(), B());
    EXPECT_TRUE(CNoCollisionTable::CanCollide(A(), B()));
}

class CollisionRuleTest : public NoCollisionTableTest
{
protected:
    b2World world{b2AABB{b2Vec2(-50, -50), b2Vec2(50, 50)}, b2Vec2(0, 10), true};
};

TEST_F(CollisionRuleTest, TableFirstThenGroupsThenBits)
{
    b2Body* a = MakeBox(&world, b2Vec2(0, 0), b2Vec2(1, 1));
    b2Body* b = MakeBox(&world, b2Vec2(0, 1), b2Vec2(1, 1));
    b2Shape* sa = a->GetShapeList();
    b2Shape* sb = b->GetShapeList();

    struct Case
    {
        const char* what;
        bool forbidden;
        int16_t groupA, groupB;
        uint16_t categoryA, maskA, categoryB, maskB;
        bool collide;
    };
    const Case cases[] = {
        {"defaults", false, 0, 0, 1, 0xFFFF, 1, 0xFFFF, true},
        {"table wins over a positive group", true, 5, 5, 1, 0xFFFF, 1, 0xFFFF, false},
        {"positive group ignores the bits", false, 5, 5, 1, 0, 1, 0, true},
        {"negative group never", false, -3, -3, 1, 0xFFFF, 1, 0xFFFF, false},
        {"different groups: bits decide", false, -3, 4, 1, 0xFFFF, 1, 0xFFFF, true},
        {"group 0: A's mask misses B", false, 0, 0, 1, 0x0002, 1, 0xFFFF, false},
        {"group 0: B's mask misses A", false, 0, 0, 1, 0xFFFF, 4, 0x0002, false},
        {"group 0: both ways match", false, 0, 0, 2, 0x0004, 4, 0x0002, true},
    };
    for (const Case& c : cases) {
        CNoCollisionTable::Clear();
        if (c.forbidden)
            CNoCollisionTable::SetCollision(a, b, false);
        sa->m_groupIndex = c.groupA;
        sb->m_groupIndex = c.groupB;
        sa->m_categoryBits = c.categoryA;
        sa->m_maskBits = c.maskA;
        sb->m_categoryBits = c.categoryB;
        sb->m_maskBits = c.maskB;
        EXPECT_EQ(pindle::ShouldShapesCollide(sa, sb), c.collide) << c.what;
        EXPECT_EQ(pindle::ShouldShapesCollide(sb, sa), c.collide) << c.what << " (swapped)";
    }
}

}  // namespace
