// Built-in test of the string utilities: the printable integer encoding, splitting and
// trimming.
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"
#include "vosk/utils/string/vosk_string.h"

namespace vosk {
namespace test {

namespace {

// The decoder closes every list with one extra entry: what the last "~" run adds to.
int IntegerTextTest()
{
    // (a) every printable character, blank to tilde
    std::string printable;
    for (int c = 32; c <= 126; ++c)
        printable += static_cast<char>(c);
    std::vector<int> decoded = DecodeIntegersFromText(printable);
    VOSK_TEST_CHECK(decoded.size() == 95u);
    for (int i = 0; i < 94; ++i)
        VOSK_TEST_CHECK(decoded[static_cast<std::size_t>(i)] == i);
    VOSK_TEST_CHECK(decoded[94] == 94);  // the closing "~" alone
    VOSK_TEST_CHECK(EncodeIntegersAsText(decoded) == printable + " ");

    // (b) numbers of exactly one "~"
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    std::vector<int> nineties(10, 94);
    std::string text = EncodeIntegersAsText(nineties);
    VOSK_TEST_CHECK(text.size() == 20u);
    decoded = DecodeIntegersFromText(text);
    VOSK_TEST_CHECK(decoded.size() == 11u && decoded.back() == 0);
    decoded.pop_back();
    VOSK_TEST_CHECK(decoded == nineties);

    // (c) random numbers: each number costs one "~" per 94, so they stay below 32768
    std::vector<int> randoms;
    for (int i = 0; i < 100; ++i)
        randoms.push_back(std::rand() % 32768);
    decoded = DecodeIntegersFromText(EncodeIntegersAsText(randoms));
    VOSK_TEST_CHECK(decoded.size() == 101u && decoded.back() == 0);
    decoded.pop_back();
    VOSK_TEST_CHECK(decoded == randoms);
    return 0;
}

std::vector<std::string> Numbers()
{
    std::vector<std::string> numbers;
    for (int i = 0; i < 100; ++i)
        numbers.push_back(CastToString(i));
    return numbers;
}

std::string JoinEachFollowedBy(const std::vector<std::string>& pieces, const std::string& separator)
{
    std::string text;
    for (const std::string& piece : pieces)
        text += piece + separator;
    return text;
}

// A split at most 50 pieces of the joined numbers: 49 numbers, then the rest as it stands.
int CheckLimitedSplit(const std::vector<std::string>& numbers, const std::string& separator)
{
    std::vector<std::string> pieces = SplitLimited(separator, JoinEachFollowedBy(numbers, separator), 50);
    VOSK_TEST_CHECK(pieces.size() == 50u);
    for (std::size_t i = 0; i < 49; ++i)
        VOSK_TEST_CHECK(pieces[i] == numbers[i]);
    std::vector<std::string> rest(numbers.begin() + 49, numbers.end());
    VOSK_TEST_CHECK(pieces[49] == JoinEachFollowedBy(rest, separator));
    return 0;
}

int SplitTest()
{
    const std::vector<std::string> numbers = Numbers();
    // (a), (b): the trailing separator makes no empty piece
    VOSK_TEST_CHECK(Split("|", JoinEachFollowedBy(numbers, "|")) == numbers);
    VOSK_TEST_CHECK(Split("foobar", JoinEachFollowedBy(numbers, "foobar")) == numbers);
    // (c), (d): "10212102" holds "12" once, after "102"
    const std::vector<std::string> halves = {"102", "102"};
    VOSK_TEST_CHECK(Split("12", "10212102") == halves);
    VOSK_TEST_CHECK(SplitLimited("12", "10212102", 2) == halves);
    // (e), (f)
    if (int failed = CheckLimitedSplit(Numbers(), "|"))
        return failed;
    return CheckLimitedSplit(Numbers(), "foobar");
}

// A run of 0 to 99 blanks and tabs.
std::string RandomWhitespace()
{
    std::string run;
    const int length = std::rand() % 100;
    for (int i = 0; i < length; ++i)
        run += (std::rand() % 2 == 0) ? '\t' : ' ';
    return run;
}

std::string Words()
{
    return "foo bar" + std::string("foo\tbar");
}

int TrimTest()
{
    // (a) nothing to trim
    const std::string path = "foo/bar/fucked/up/beoynd/regonization";
    VOSK_TEST_CHECK(TrimString(path) == path);

    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    // (b) leading whitespace
    std::string a, b;
    for (int i = 0; i < 100; ++i)
        a += RandomWhitespace();
    for (int i = 0; i < 100; ++i) {
        a += Words();
        b += Words();
    }
    VOSK_TEST_CHECK(TrimString(a) == b);

    // (c) trailing whitespace
    a.clear();
    b.clear();
    for (int i = 0; i < 100; ++i) {
        a += Words();
        b += Words();
    }
    for (int i = 0; i < 100; ++i)
        a += RandomWhitespace();
    VOSK_TEST_CHECK(TrimString(a) == b);

    // (d) both ends
    a.clear();
    b.clear();
    for (int i = 0; i < 100; ++i)
        a += RandomWhitespace();
    for (int i = 0; i < 100; ++i) {
        a += Words();
        b += Words();
    }
    for (int i = 0; i < 100; ++i)
        a += RandomWhitespace();
    VOSK_TEST_CHECK(TrimString(a) == b);
    return 0;
}

// Latin-1 letters are plain bytes: nothing treats them as blanks.
int Latin1Test()
{
    const std::string letters = "\"abcdefghiklmopqrstuvxyz\xE5\xE4\xF6\"";
    const std::string again = "\"abcdefghiklmopqrstuvxyz\xE5\xE4\xF6\"";
    VOSK_TEST_CHECK(letters.size() == 28u && letters == again);
    VOSK_TEST_CHECK(TrimString(letters) == letters);
    return 0;
}

int NumberTextTest()
{
    const std::string number = "-123456789.0";
    VOSK_TEST_CHECK(CastFromString<double>(number) == -123456789.0);
    return 0;
}

}  // namespace

int StringTest()
{
    int (*const parts[])() = {IntegerTextTest, SplitTest, TrimTest, Latin1Test, NumberTextTest};
    for (int (*part)() : parts)
        if (int failed = part())
            return failed;
    return 0;
}

}  // namespace test
}  // namespace vosk
