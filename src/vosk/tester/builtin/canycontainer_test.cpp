// Built-in test of vosk::CAnyContainer: values of any type, their text, and the casts that
// read a value back as another type through its text.
#include <string>
#include <vector>

#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"
#include "vosk/utils/anycontainer/anycontainer.h"

namespace vosk {
namespace test {

namespace {

// A plain value without a text form.
struct CAnyFucker
{
    int value;
};

int CheckEmpty(const CAnyContainer& c)
{
    VOSK_TEST_CHECK(c.GetTypeName().empty());
    VOSK_TEST_CHECK(c.ToString().empty());
    VOSK_TEST_CHECK(c.GetTypeInfo() == typeid(void));
    return 0;
}

// A container holding 1, as an int or as the text "1", reads as 1 in every number form;
// it has no CAnyFucker, which then comes out value-initialised.
int CheckReadsAsOne(const CAnyContainer& c)
{
    VOSK_TEST_CHECK(CAnyContainerCast<int>(c) == 1);
    VOSK_TEST_CHECK(CAnyContainerCast<unsigned int>(c) == 1u);
    VOSK_TEST_CHECK(CAnyContainerCast<float>(c) == 1.0f);
    VOSK_TEST_CHECK(CAnyContainerCast<double>(c) == 1.0);
    VOSK_TEST_CHECK(CAnyContainerCast<short>(c) == 1);
    VOSK_TEST_CHECK(CAnyContainerCast<long>(c) == 1L);
    VOSK_TEST_CHECK(CAnyContainerCast<bool>(c) == true);
    VOSK_TEST_CHECK(CAnyContainerCast<std::string>(c) == "1");
    VOSK_TEST_CHECK(CAnyContainerCast<CAnyFucker>(c).value == 0);
    return 0;
}

}  // namespace

int CAnyContainerTest()
{
    CAnyContainer c;
    if (int failed = CheckEmpty(c))
        return failed;

    c = 1;
    VOSK_TEST_CHECK(CAnyContainerCast<int>(c) == 1 && c.GetTypeInfo() == typeid(int));
    c = 2u;
    VOSK_TEST_CHECK(CAnyContainerCast<unsigned int>(c) == 2u && c.GetTypeInfo() == typeid(unsigned int));
    c = std::string("Zibbet");
    VOSK_TEST_CHECK(CAnyContainerCast<std::string>(c) == "Zibbet" && c.ToString() == "Zibbet");

    c = CAnyContainer();
    if (int failed = CheckEmpty(c))
        return failed;

    c = CAnyFucker{5};
    VOSK_TEST_CHECK(CAnyContainerCast<CAnyFucker>(c).value == 5);
    VOSK_TEST_CHECK(c.ToString().empty());  // no text form

    c = CAnyContainer();
    c = 1;
    VOSK_TEST_CHECK(c.ToString() == "1");
    if (int failed = CheckReadsAsOne(c))
        return failed;
    c = std::string("1");
    VOSK_TEST_CHECK(c.GetTypeInfo() == typeid(std::string));
    if (int failed = CheckReadsAsOne(c))
        return failed;

    {
        CAnyContainer fromInt(1);
        CAnyContainer fromText(std::string("2"));
        VOSK_TEST_CHECK(fromInt.ToString() == "1" && fromText.ToString() == "2");
        VOSK_TEST_CHECK(!fromInt.GetTypeName().empty() && fromInt.GetTypeName() != fromText.GetTypeName());
    }

    std::vector<CAnyContainer> values;
    values.push_back(CAnyContainer(0));
    values.push_back(CAnyContainer(std::string("1")));
    values.push_back(CAnyContainer(2));
    values.push_back(CAnyContainer(CAnyFucker{3}));
    VOSK_TEST_CHECK(values[0].ToString() == "0" && values[1].ToString() == "1" && values[2].ToString() == "2");
    VOSK_TEST_CHECK(CAnyContainerCast<CAnyFucker>(values[3]).value == 3);
    return 0;
}

}  // namespace test
}  // namespace vosk
