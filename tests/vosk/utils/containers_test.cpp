/*
 * Exercises the container templates at their edges: clamped and empty grids, duplicate keys, zero
 * weights, wrapping pushes and storage that outgrows its inline part. The tests are independent
 * and use small data whose expected layout can be followed by hand. Element lifetime is observed
 * from outside, through the use count of a shared pointer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vosk/utils/containers/array2d.h"
#include "vosk/utils/containers/maphelper.h"
#include "vosk/utils/containers/smallvector.h"
#include "vosk/utils/containers/staticarray.h"
#include "vosk/utils/containers/weightedvector.h"

TEST(Array2D, ClampedAccess)
{
    vosk::CArray2D<int> a(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            a.Set(x, y, 10 * y + x);
    // Both coordinates clamp on their own: -5 becomes 0 and 9 becomes 1. Comparing addresses
    // proves it is the same cell, not just an equal value.
    EXPECT_EQ(&a.Get(-5, 9), &a.Get(0, 1));
    a.Set(3, 0, 99);
    EXPECT_EQ(a.Get(2, 0), 99);
}

TEST(Array2D, EmptyArrayIsSafe)
{
    vosk::CArray2D<int> a;
    a.Set(1, 1, 5);
    EXPECT_EQ(a.Get(0, 0), 0);
    EXPECT_EQ(a.Get(-3, 7), 0);
    vosk::CArray2D<int> b(0, 4);
    EXPECT_EQ(b.Get(0, 2), 0);
}

TEST(Array2D, ResizeKeepsCellsAtTheirCoordinates)
{
    vosk::CArray2D<int> a(2, 2);
    a.Set(0, 0, 1);  // a
    a.Set(1, 0, 2);  // b
    a.Set(0, 1, 3);  // c
    a.Set(1, 1, 4);  // d
    // Storage is row by row, so 1, 2, 3, 4 sit at positions 0 to 3. With width 3, row 1 starts at
    // position 3: the 3 moves there and the 4 moves to position 4. Position 2 keeps its old
    // content and position 5 is new.
    a.Resize(3, 2);
    EXPECT_EQ(a.Get(0, 0), 1);
    EXPECT_EQ(a.Get(1, 0), 2);
    EXPECT_EQ(a.Get(0, 1), 3);
    EXPECT_EQ(a.Get(1, 1), 4);
    EXPECT_EQ(a.Get(2, 0), 3);  // storage position 2 held c
    EXPECT_EQ(a.Get(2, 1), 0);  // new storage

    vosk::CArray2D<int> big(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            big.Set(x, y, x * 100 + y);
    vosk::CArray2D<int> same = big;
    same.Resize(10, 10);
    EXPECT_EQ(same.GetElements(), big.GetElements());
    // Shrinking the width moves cell (x, y) from position 10y + x to 5y + x. Values differ in all
    // cells, so one overwritten before it was moved would show up.
    big.Resize(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(big.Get(x, y), x * 100 + y);
}

TEST(MapHelper, InsertRemove)
{
    int x = 7;
    vosk::CMapHelper<int, int*> m;
    m.Insert(1, &x);
    m.Insert(1, &x);
    m.Insert(2, &x);
    // The pair went in twice, yet one Remove must leave no trace of key 1, not even an empty list.
    m.Remove(1, &x);
    EXPECT_FALSE(m.HasKey(1));
    EXPECT_TRUE(m.HasKey(2));
    m.RemoveValue(&x);
    EXPECT_TRUE(m.IsEmpty());
}

TEST(MapHelper, SortedKeepsAscendingNewestFirst)
{
    int five = 5, one = 1, threeA = 3, threeB = 3;
    vosk::CMapHelperSorted<int, int*> m;
    for (int* p : {&five, &one, &threeA, &threeB})
        m.Insert(0, p);
    std::vector<int*> got(m.Find(0)->begin(), m.Find(0)->end());
    // Order follows the pointed-to numbers, not the addresses; of the two threes, the later insert
    // comes first.
    EXPECT_EQ(got, (std::vector<int*>{&one, &threeB, &threeA, &five}));
}

TEST(WeightedVector, Find)
{
    vosk::CWeightedVector<std::string> w;
    w.Insert("a", 2);
    w.Insert("zero", 0);
    w.Insert("b", 3);
    // Weights 2, 0 and 3 give "a" positions 0 and 1 and "b" positions 2 to 4; "zero" covers no
    // position and can't be found.
    const char* want[] = {"a", "a", "b", "b", "b"};
    for (int pos = 0; pos < 5; ++pos)
        EXPECT_EQ(w.Find(pos)->item, want[pos]) << pos;
    EXPECT_EQ(w.Find(5), w.end());
    EXPECT_EQ(w.Find(-1), w.end());

    w.GetEntries().pop_front();
    // Editing the entries directly leaves starts and total stale until this recount; "b" then
    // starts at 0.
    w.RecountStarts();
    EXPECT_EQ(w.GetTotal(), 3);
    EXPECT_EQ(w.Find(0)->item, "b");
}

TEST(StaticArray, ClearAndPushWrap)
{
    vosk::CStaticArrayWithPush<int, 3> a;
    for (int v = 1; v <= 4; ++v)
        a.Push(v);
    // The fourth push wraps round to slot 0 and overwrites the 1, which leaves the count at 1.
    EXPECT_EQ(a[0], 4);
    EXPECT_EQ(a[1], 2);
    EXPECT_EQ(a[2], 3);
    EXPECT_EQ(a.GetCount(), 1);
    vosk::CStaticArray<int, 3>& base = a;
    base.Clear();  // virtual: resets the count too
    EXPECT_EQ(a.GetCount(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a[i], 0);
}

TEST(SmallVector, GrowsPastTheInlineElementsKeepingThemInOrder)
{
    vosk::CSmallVector<std::string, 2> v;
    const auto* object = reinterpret_cast<const char*>(&v);
    v.emplace_back("short");
    v.push_back(std::string(40, 'x'));  // a long one, with memory of its own
    EXPECT_TRUE(reinterpret_cast<const char*>(v.begin()) >= object &&
                reinterpret_cast<const char*>(v.begin()) < object + sizeof(v))
        << "the first two live inside the object";
    // The argument is an element that moves while the storage grows.
    v.emplace_back(v[1]);
    v.push_back("fourth");
    v.reserve(9);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_GE(v.capacity(), 9u);
    EXPECT_EQ(v[0], "short");
    EXPECT_EQ(v[1], std::string(40, 'x'));
    EXPECT_EQ(v[2], v[1]);
    EXPECT_EQ(v.back(), "fourth");
}

TEST(SmallVector, ClearAndDestructionDestroyEveryElement)
{
    auto counted = std::make_shared<int>(7);
    {
        vosk::CSmallVector<std::shared_ptr<int>, 3> v;
        for (int i = 0; i < 5; ++i)
            v.push_back(counted);
        // Five copies plus the local pointer.
        EXPECT_EQ(counted.use_count(), 6);
        const std::size_t room = v.capacity();
        v.clear();
        EXPECT_EQ(counted.use_count(), 1);
        EXPECT_TRUE(v.empty());
        EXPECT_EQ(v.capacity(), room) << "clearing keeps the storage";
        v.push_back(counted);
        v.push_back(counted);
        // Leaving the scope must now destroy exactly these two elements: the slots emptied by
        // clear() must not be released a second time.
        EXPECT_EQ(counted.use_count(), 3);
    }
    EXPECT_EQ(counted.use_count(), 1);
}
