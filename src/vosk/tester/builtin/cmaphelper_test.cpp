// Built-in tests of the one-to-many maps vosk::CMapHelper and vosk::CMapHelperSorted:
// removing what a key does not hold changes nothing, removing a key's last value drops the
// key, and the sorted kind orders pointers by what they point to.
#include <list>

#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"
#include "vosk/utils/containers/maphelper.h"

namespace vosk {
namespace test {

namespace {

template <class Map, class V>
bool Holds(const Map& map, int key, const std::list<V>& expected)
{
    const auto* values = map.Find(key);
    if (!values)
        return expected.empty() && !map.HasKey(key);
    return map.HasKey(key) && *values == expected;
}

// Steps 1 to 5 on one kind of map.
template <class PointerMap, class ValueMap>
int RunMapSequence()
{
    int z = 0, o = 1, t = 3;
    PointerMap pointers;
    pointers.Insert(1, &o);
    pointers.Insert(2, &z);
    pointers.Insert(1, &t);
    // o (1) and t (3) are in insertion order and in value order alike
    VOSK_TEST_CHECK(Holds(pointers, 1, std::list<int*>{&o, &t}));
    VOSK_TEST_CHECK(Holds(pointers, 2, std::list<int*>{&z}));

    pointers.Remove(1, &o);
    VOSK_TEST_CHECK(Holds(pointers, 1, std::list<int*>{&t}));
    VOSK_TEST_CHECK(Holds(pointers, 2, std::list<int*>{&z}));
    pointers.Remove(1, &z);  // key 1 does not hold z
    VOSK_TEST_CHECK(Holds(pointers, 1, std::list<int*>{&t}));
    VOSK_TEST_CHECK(Holds(pointers, 2, std::list<int*>{&z}));
    pointers.Remove(1, &t);
    VOSK_TEST_CHECK(Holds(pointers, 1, std::list<int*>{}));
    VOSK_TEST_CHECK(pointers.KeyCount() == 1u);
    pointers.Remove(2, &z);
    VOSK_TEST_CHECK(pointers.IsEmpty());

    pointers.Remove(2, &z);
    pointers.Remove(1, &o);
    pointers.Remove(2, &t);
    VOSK_TEST_CHECK(pointers.IsEmpty());
    pointers.Clear();

    ValueMap values;
    values.Insert(1, 1);
    values.Remove(1, 1);  // the key's only value: the key goes with it
    VOSK_TEST_CHECK(values.IsEmpty());
    values.Insert(1, 1);
    values.RemoveValue(1);
    VOSK_TEST_CHECK(values.IsEmpty());
    for (int v = 2; v <= 5; ++v)
        values.RemoveValue(v);
    VOSK_TEST_CHECK(values.IsEmpty());
    values.Clear();
    return 0;
}

}  // namespace

int CMapHelperTest()
{
    return RunMapSequence<CMapHelper<int, int*>, CMapHelper<int, int>>();
}

int CMapHelperSortedTest()
{
    if (int failed = RunMapSequence<CMapHelperSorted<int, int*>, CMapHelperSorted<int, int>>())
        return failed;

    int a = 10, b = 15, c = 5;
    CMapHelperSorted<int, int*> sorted;
    sorted.Insert(0, &a);
    sorted.Insert(0, &b);
    sorted.Insert(0, &c);
    VOSK_TEST_CHECK(Holds(sorted, 0, std::list<int*>{&c, &a, &b}));
    sorted.Clear();
    VOSK_TEST_CHECK(sorted.IsEmpty());
    return 0;
}

}  // namespace test
}  // namespace vosk
