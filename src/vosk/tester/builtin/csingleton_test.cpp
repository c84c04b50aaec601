// Built-in tests of the two singleton templates: made on first use, deleted through the
// template, made fresh again.
#include "vosk/designpatterns/singleton.h"
#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"

namespace vosk {
namespace test {

// The test functions share these classes' names; the aliases name the classes.
typedef class CSingletonTest SingletonType;
typedef class CStaticSingletonTest StaticSingletonType;

class CSingletonTest : public CSingleton<SingletonType>
{
public:
    CSingletonTest() : counter(1) {}
    ~CSingletonTest() override = default;
    int counter;
};

class CStaticSingletonTest : public CStaticSingleton<StaticSingletonType>
{
public:
    CStaticSingletonTest() : counter(1) {}
    ~CStaticSingletonTest() override = default;
    int counter;
};

namespace {

// Get, count up, delete through the template, get again: the second instance is new.
template <class T>
int RunSingletonSequence()
{
    T* first = T::GetSingleton();
    VOSK_TEST_CHECK(first != nullptr);
    VOSK_TEST_CHECK(T::GetSingleton() == first);
    first->counter += 1;
    VOSK_TEST_CHECK(T::GetSingleton()->counter == 2);

    T::Delete();
    VOSK_TEST_CHECK(T::GetExisting() == nullptr);

    T* second = T::GetSingleton();
    VOSK_TEST_CHECK(second != nullptr);
    VOSK_TEST_CHECK(second->counter == 1);
    second->counter += 1;
    VOSK_TEST_CHECK(T::GetSingleton()->counter == 2);
    return 0;
}

}  // namespace

int CSingletonTest()
{
    // A rerun starts from nothing, as the first run of the program does.
    SingletonType::Delete();
    return RunSingletonSequence<SingletonType>();
}

int CStaticSingletonTest()
{
    StaticSingletonType::Delete();
    return RunSingletonSequence<StaticSingletonType>();
}

}  // namespace test
}  // namespace vosk
