/*
 * Tests reference-counted handles and two kinds of singleton. The count belongs to the raw pointer
 * rather than to a handle, so handles made separately from one pointer still share it. Static
 * counters of constructions and destructions show when objects really come and go.
 */
#include <gtest/gtest.h>

#include "vosk/designpatterns/singleton.h"
#include "vosk/utils/smartptr/smartptr.h"

namespace {

struct CCounted
{
    static int alive;
    CCounted() { ++alive; }
    virtual ~CCounted() { --alive; }
};
int CCounted::alive = 0;

using Ptr = vosk::CSmartPtr<CCounted>;

struct SmartPtr : ::testing::Test
{
    // Every handle test must end with no object left, so a leak fails here even if the test body
    // missed it.
    void TearDown() override { EXPECT_EQ(CCounted::alive, 0); }
};

}  // namespace

TEST_F(SmartPtr, NullHandleDeletesNothing)
{
    {
        Ptr p;
        EXPECT_TRUE(p.IsNull());
        EXPECT_TRUE(p == nullptr);
    }
    EXPECT_EQ(CCounted::alive, 0);
}

TEST_F(SmartPtr, CopyKeepsObjectAlive)
{
    // Held on the heap so that it can be destroyed before its copy.
    Ptr* first = new Ptr(new CCounted);
    Ptr copy(*first);
    delete first;
    EXPECT_EQ(CCounted::alive, 1);
    copy.Release();
    EXPECT_EQ(CCounted::alive, 0);
    EXPECT_TRUE(copy.IsNull());
}

TEST_F(SmartPtr, AssignmentSequences)
{
    CCounted* raw = new CCounted;
    Ptr p(raw);
    // Releasing before taking hold would drop the count from 1 to 0 and delete the object that is
    // being assigned.
    p = raw;  // same pointer: nothing changes
    EXPECT_EQ(Ptr::manager_type::GetSingleton()->GetReferenceCount(raw), 1u);
    p = p;
    EXPECT_EQ(Ptr::manager_type::GetSingleton()->GetReferenceCount(raw), 1u);

    // reassigning deletes the old object before the new one gains its holder
    CCounted* other = new CCounted;
    p = other;
    EXPECT_EQ(CCounted::alive, 1);
    p = nullptr;
    EXPECT_EQ(CCounted::alive, 0);
    EXPECT_TRUE(p.IsNull());
}

TEST_F(SmartPtr, IndependentHandlesShareOneCount)
{
    CCounted* raw = new CCounted;
    {
        Ptr a(raw);
        {
            // Built from the raw pointer, not from a, yet it raises the same count to 2. Its end
            // therefore leaves the object alive.
            Ptr b(raw);
            EXPECT_TRUE(a == b);
        }
        EXPECT_EQ(CCounted::alive, 1);
    }
    EXPECT_EQ(CCounted::alive, 0);
}

TEST_F(SmartPtr, ManyHoldersReleaseToZero)
{
    // beyond ten thousand holders every release still counts
    CCounted* raw = new CCounted;
    std::vector<Ptr> handles(20000, Ptr(raw));
    while (!handles.empty())
        handles.pop_back();
    EXPECT_EQ(CCounted::alive, 0);
}

namespace {

struct CStatic : vosk::CStaticSingleton<CStatic>
{
    static int made;
    CStatic() { ++made; }
};
int CStatic::made = 0;

struct CNested;
struct CNested : vosk::CSingleton<CNested>
{
    static int made, destroyed, depth;
    CNested()
    {
        // The first construction asks for the singleton before it has finished, which creates a
        // second instance. depth is never lowered, so that happens once and the recursion ends.
        ++made;
        if (depth++ == 0)
            GetSingleton();
    }
    ~CNested() override { ++destroyed; }
};
int CNested::made = 0, CNested::destroyed = 0, CNested::depth = 0;

}  // namespace

TEST(Singleton, StaticSingletonRecreatedAfterDelete)
{
    CStatic* a = CStatic::GetSingleton();
    EXPECT_EQ(a, CStatic::GetSingleton());
    CStatic::Delete();
    EXPECT_EQ(CStatic::GetExisting(), nullptr);
    CStatic* b = CStatic::GetSingleton();
    // Compared with null rather than with the old address, which the allocator may hand out again.
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(CStatic::made, 2);
    delete b;  // deleting directly clears the pointer too
    EXPECT_EQ(CStatic::GetExisting(), nullptr);
}

TEST(Singleton, InnerInstanceFromConstructorIsDeleted)
{
    CNested* outer = CNested::GetSingleton();
    EXPECT_EQ(CNested::made, 2);
    // Of the two instances made, one is already gone, and later calls keep returning the one that
    // was handed out.
    EXPECT_EQ(CNested::destroyed, 1);
    EXPECT_EQ(CNested::GetSingleton(), outer);
    CNested::Delete();
    EXPECT_EQ(CNested::destroyed, 2);
}
