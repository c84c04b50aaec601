// Built-in test of vosk::CStaticArray: elements live inline, as many as the array holds,
// and Clear resets their values without making or losing objects.
#include <memory>

#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"
#include "vosk/utils/containers/staticarray.h"

namespace vosk {
namespace test {

namespace {
// Every constructor of the test object raises this and the destructor lowers it, so it shows when
// an array makes or loses elements.
int liveStaticArrayTestObjects = 0;
}  // namespace

class CStaticArrayTestObject
{
public:
    CStaticArrayTestObject() : value(0) { ++liveStaticArrayTestObjects; }
    explicit CStaticArrayTestObject(int value) : value(value) { ++liveStaticArrayTestObjects; }
    // Written out because an implicit copy constructor would not count, and the destructor would
    // then lower the count once too often.
    CStaticArrayTestObject(const CStaticArrayTestObject& other) : value(other.value) { ++liveStaticArrayTestObjects; }
    // Assignment copies the value into an existing object, so the live count must not move.
    CStaticArrayTestObject& operator=(const CStaticArrayTestObject&) = default;
    ~CStaticArrayTestObject() { --liveStaticArrayTestObjects; }

    int value;
};

int GetStaticArrayTestObjectCount()
{
    return liveStaticArrayTestObjects;
}

namespace {

typedef CStaticArray<CStaticArrayTestObject, 5> CTestArray;

// With counting set, element i must hold i (0 to 4); otherwise all five must hold 0.
int CheckValues(const CTestArray& array, bool counting)
{
    for (int i = 0; i < 5; ++i)
        VOSK_TEST_CHECK(array[i].value == (counting ? i : 0));
    return 0;
}

}  // namespace

int CStaticArrayTester()
{
    const int before = liveStaticArrayTestObjects;
    std::unique_ptr<CTestArray> first(new CTestArray);
    VOSK_TEST_CHECK(liveStaticArrayTestObjects == before + 5 && first->GetSize() == 5);
    for (int i = 0; i < 5; ++i)
        (*first)[i].value = i;

    std::unique_ptr<CTestArray> second(new CTestArray);
    VOSK_TEST_CHECK(liveStaticArrayTestObjects == before + 10);
    // Assigns element by element, which leaves second with values of its own; the count stays at
    // before + 10.
    for (int i = 0; i < 5; ++i)
        (*second)[i] = (*first)[i];
    if (int failed = CheckValues(*second, true))
        return failed;

    std::unique_ptr<CTestArray> third(new CTestArray);
    VOSK_TEST_CHECK(liveStaticArrayTestObjects == before + 15);
    // third is cleared while its values are still 0, first while it holds 0 to 4. Neither may
    // change the count of 15.
    third->Clear();
    first->Clear();
    VOSK_TEST_CHECK(liveStaticArrayTestObjects == before + 15);
    if (int failed = CheckValues(*first, false))
        return failed;
    // Clearing first must not reach the values copied into second.
    if (int failed = CheckValues(*second, true))
        return failed;

    // Destroying an array, unlike clearing it, ends its five elements: 15 becomes 10.
    third.reset();
    VOSK_TEST_CHECK(liveStaticArrayTestObjects == before + 10);
    // Copies back the other way, to show that a cleared array still takes new values.
    for (int i = 0; i < 5; ++i)
        (*first)[i] = (*second)[i];
    if (int failed = CheckValues(*first, true))
        return failed;
    second.reset();
    first.reset();
    VOSK_TEST_CHECK(liveStaticArrayTestObjects == before);
    return 0;
}

}  // namespace test
}  // namespace vosk
