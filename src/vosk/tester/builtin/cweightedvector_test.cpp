// Built-in test of vosk::CWeightedVector: items cover [0, total) by weight; a position at
// an item's start belongs to that item.
#include <string>

#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"
#include "vosk/utils/containers/weightedvector.h"

namespace vosk {
namespace test {

namespace {

// Walks the entries from begin() and holds each start and the total against the expected numbers.
// The callers take any result other than 0 as a failure and pass it on.
int CheckStarts(CWeightedVector<std::string>& items, int first, int second, int third, int total)
{
    auto it = items.begin();
    VOSK_TEST_CHECK(it != items.end() && it->start == first);
    ++it;
    VOSK_TEST_CHECK(it != items.end() && it->start == second);
    ++it;
    VOSK_TEST_CHECK(it != items.end() && it->start == third);
    VOSK_TEST_CHECK(items.GetTotal() == total);
    return 0;
}

}  // namespace

int CWeightedVectorTest()
{
    CWeightedVector<std::string> items;
    items.Insert("Orvaskel", 5);
    items.Insert("ka", 1);
    items.Insert("Pendrusk", 5);
    // Weights 5, 1 and 5 give the ranges [0, 5), [5, 6) and [6, 11).
    if (int failed = CheckStarts(items, 0, 5, 6, 11))
        return failed;

    auto found = items.Find(5);
    VOSK_TEST_CHECK(found != items.end() && found->item == "ka");
    VOSK_TEST_CHECK(items.Find(4) != items.end() && items.Find(4)->item == "Orvaskel");
    VOSK_TEST_CHECK(items.Find(6) != items.end() && items.Find(6)->item == "Pendrusk");
    // 11 is the total, one past the last position covered, so no item owns it.
    VOSK_TEST_CHECK(items.Find(11) == items.end());

    // A weight written through the iterator leaves the starts as they were until RecountStarts.
    // With 5, 5, 5 they become 0, 5 and 10, total 15.
    found->weight = 5;
    items.RecountStarts();
    if (int failed = CheckStarts(items, 0, 5, 10, 15))
        return failed;
    // Position 9 lay in "Pendrusk" before the recount; "ka" now covers [5, 10).
    VOSK_TEST_CHECK(items.Find(9) != items.end() && items.Find(9)->item == "ka");

    // Clearing the entries directly goes round the total as well, so it needs a recount too.
    items.GetEntries().clear();
    items.RecountStarts();
    VOSK_TEST_CHECK(items.IsEmpty() && items.GetTotal() == 0);
    return 0;
}

}  // namespace test
}  // namespace vosk
