/*
 * Pins the exact results of the string helpers, from splitting, searching and trimming to
 * conversion between numbers and text. Small cases are compared with written-out results; the
 * harder ones with an independent answer, a plain quote-counting scan for the search and standard
 * streams for numbers. The random inputs come from generators with fixed seeds, so a failure comes
 * back on the next run. Plain stringstream means the engine's class here; the standard ones carry
 * their std:: prefix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "vosk/utils/string/vosk_string.h"

using vosk::stl::stringstream;
using Pieces = std::vector<std::string>;

// Empty pieces are dropped, so "|a||b|" gives just a and b, yet they use up the limit: ",a,b,c"
// with limit 3 is cut into an empty piece, a and "b,c", and the empty one then disappears. Limits
// 0 and 1 both leave the text whole, as does an empty separator.
TEST(StringSplit, Table)
{
    struct Case
    {
        const char* name;
        Pieces got;
        Pieces want;
    } cases[] = {
        {"pipes", vosk::Split("|", "|a||b|"), {"a", "b"}},
        {"two-byte separator", vosk::Split("xy", "axybxyxy"), {"a", "b"}},
        {"empty text", vosk::Split(",", ""), {}},
        {"no separator", vosk::Split(",", "abc"), {"abc"}},
        {"limited counts empty piece", vosk::SplitLimited(",", ",a,b,c", 3), {"a", "b,c"}},
        {"limit 1", vosk::SplitLimited(",", "a,b", 1), {"a,b"}},
        {"limit 0", vosk::SplitLimited(",", "a,b", 0), {"a,b"}},
        {"quoted", vosk::SplitQuoted(",", "a,\"b,c\",d"), {"a", "\"b,c\"", "d"}},
        {"unclosed quote", vosk::SplitQuoted(",", "a,\"b,c,d"), {"a", "\"b,c,d"}},
        {"quoted limited", vosk::SplitQuotedLimited(";", "a;\"x;y\";b;c", 3), {"a", "\"x;y\"", "b;c"}},
        {"empty separator", vosk::Split("", "abc"), {"abc"}},
        {"empty quoted separator", vosk::SplitQuoted("", "a,b"), {"a,b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(StringSplit, LongTextIsSplitWhole)
{
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "ab,";
    Pieces pieces = vosk::Split(",", text);
    // The text ends with a separator, and the empty piece after it is not counted. A wrong count
    // must stop the test, since front() and back() need a non-empty vector.
    ASSERT_EQ(pieces.size(), 200000u);
    EXPECT_EQ(pieces.front(), "ab");
    EXPECT_EQ(pieces.back(), "ab");
}

// Every piece starts its search where the last one ended: with a quote at the far end, a
// search that looked ahead for quotes from every piece took minutes here.
TEST(StringSplit, LongQuotedTextIsSplitWhole)
{
    std::string text;
    for (int i = 0; i < 1000000; ++i)
        text += "a,";
    text += "\"b,c\"";
    Pieces pieces = vosk::SplitQuoted(",", text);
    ASSERT_EQ(pieces.size(), 1000001u);
    EXPECT_EQ(pieces.front(), "a");
    EXPECT_EQ(pieces.back(), "\"b,c\"");
    EXPECT_EQ(vosk::SplitQuoted(";", std::string(2000000, ';')).size(), 0u);
}

// The search against the plainest reading of its rule: a match counts where an even number
// of quotes lies between the start and it, or where it begins at a quote.
TEST(StringSearch, FindOutsideQuotesMatchesAQuoteCountingScan)
{
    // The start counts as outside quotes, whatever stands before it, and a start beyond the end
    // skips the loop and gives npos.
    const auto reference = [](const std::string& separator, const std::string& text, std::size_t start) {
        bool quoted = false;
        for (std::size_t i = start; i < text.size(); ++i) {
            if ((!quoted || text[i] == '"') && text.compare(i, separator.size(), separator) == 0)
                return i;
            // Toggled after the test, so a quote is judged before it changes the state. With
            // separator ", in the text "a",b the scan skips a, tests the closing quote at 2
            // although still quoted, and returns 2.
            quoted ^= text[i] == '"';
        }
        return std::string::npos;
    };
    std::mt19937 random(5);
    const char alphabet[] = "a\",;:";
    const char* separators[] = {",", ";", "::", "\"", "\",", "a\""};
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 16, ' ');
        for (char& c : text)
            c = alphabet[random() % 5];
        const std::size_t start = random() % (text.size() + 2);
        for (const char* separator : separators)
            ASSERT_EQ(vosk::FindOutsideQuotes(separator, text, start), reference(separator, text, start))
                << "separator " << separator << " in " << text << " from " << start;
    }
}

// In the third case the first quoted part closes at 4 and the next opens at 5, so the comma at 7
// is still inside and the one at 10 is found. An unclosed quote hides all that follows it.
TEST(StringSearch, FindOutsideQuotes)
{
    const auto npos = std::string::npos;
    EXPECT_EQ(vosk::FindOutsideQuotes(",", "a,b"), 1u);
    EXPECT_EQ(vosk::FindOutsideQuotes(",", "\"a,b\",c"), 5u);
    EXPECT_EQ(vosk::FindOutsideQuotes(",", "\"a,b\"\"c,d\",e"), 10u);
    EXPECT_EQ(vosk::FindOutsideQuotes(",", "\"a,b,c"), npos);
    EXPECT_EQ(vosk::FindOutsideQuotes(",", "a,b", 2), npos);
    EXPECT_EQ(vosk::FindOutsideQuotes("", "a,b"), npos);
    // a separator that begins with a quote is not supported, but must not hang
    EXPECT_NE(vosk::FindOutsideQuotes("\"x", "\"a\"x"), 0u);
    // The first argument is a set of characters here, not one separator: the space at 3 is quoted,
    // so the = at 6 is the first hit.
    EXPECT_EQ(vosk::FindFirstOfOutsideQuotes("= ", "k\"a b\"=v"), 6u);
}

TEST(StringTests, Predicates)
{
    EXPECT_TRUE(vosk::ContainsString("", "abc"));
    EXPECT_TRUE(vosk::ContainsString("", ""));
    EXPECT_FALSE(vosk::ContainsString("a", ""));
    EXPECT_TRUE(vosk::ContainsStringInBuffer("ab", "aab", 3));
    // An empty text is not found in this non-empty buffer, whereas ContainsString finds it in
    // "abc", so one cannot simply replace the other.
    EXPECT_FALSE(vosk::ContainsStringInBuffer("", "a", 1));
    EXPECT_TRUE(vosk::ContainsStringInBuffer("", "", 0));
    EXPECT_FALSE(vosk::ContainsStringInBuffer("abcd", "abc", 3));
    EXPECT_FALSE(vosk::StartsWith("abc", "ab"));
    EXPECT_TRUE(vosk::StartsWith("", "x"));
    EXPECT_TRUE(vosk::StartsWith("ab", "ab"));
    EXPECT_TRUE(vosk::StartsWith("ab", "abc"));
    EXPECT_FALSE(vosk::IsNumeric(""));
    EXPECT_FALSE(vosk::IsNumeric("1e5"));
    EXPECT_FALSE(vosk::IsNumeric("1 2"));
    EXPECT_TRUE(vosk::IsNumeric("-123456789.0"));
    // The characters are judged, not their order, so a true result does not promise that the text
    // can be read as a number.
    EXPECT_TRUE(vosk::IsNumeric("+-.."));
    EXPECT_TRUE(vosk::IsAlphaNumericChar('z'));
    EXPECT_FALSE(vosk::IsAlphaNumericChar(0xE9));
}

// TrimString takes \r off the end but not off the front, and leaves a newline alone. StringReplace
// does not search the text it has just put in, otherwise replacing a by aa would never finish; -1
// sets no limit. RemoveBeginning cuts by the length of its first argument without comparing, so
// "xx" takes "ab" off "abcd".
TEST(StringTransform, Table)
{
    struct Case
    {
        std::string got, want;
    } cases[] = {
        {vosk::TrimString(" \tx y\t\r"), "x y"},
        {vosk::TrimString("\rab "), "\rab"},
        {vosk::TrimString("\n"), "\n"},
        {vosk::TrimString(" \t\r "), ""},
        {vosk::StripQuotes("\"abc'"), "abc"},
        {vosk::StripQuotes("\""), ""},
        {vosk::StripQuotes(""), ""},
        {vosk::StripQuotes("'a"), "a"},
        {vosk::StringToUpper("abZ1\xe9"), "ABZ1\xe9"},
        {vosk::StringToLower("ABz1\xc9\xff"), "abz1\xc9\xff"},
        {vosk::StringReplace("a", "aa", "aXa", -1), "aaXaa"},
        {vosk::StringReplace("a", "aa", "aXa", 1), "aaXa"},
        {vosk::StringReplace("&", "&amp;", "a&b&c", -1), "a&amp;b&amp;c"},
        {vosk::StringReplace("", "x", "abc", -1), "abc"},
        {vosk::RemoveBeginning("xx", "abcd"), "cd"},
        {vosk::KeepAlphaNumeric("a_b.c9!"), "abc9"},
        {vosk::MakeAlphaNumeric("a_b.c"), "aYbkc"},
        {vosk::MakeAlphaNumeric("temp_key"), "tempYkey"},
        {vosk::MakeAlphaNumeric("\xff"), "B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(StringTransform, ToAlphaNumericCharNeverGivesZ)
{
    for (int v = 0; v < 256; ++v) {
        char c = vosk::ToAlphaNumericChar(static_cast<unsigned char>(v));
        EXPECT_TRUE(vosk::IsAlphaNumericChar(static_cast<unsigned char>(c)));
        // z passes IsAlphaNumericChar, so the check above would not catch it.
        EXPECT_NE(c, 'z');
    }
}

TEST(StringIntegers, EncodeDecode)
{
    // Each value is a run of ~, worth 94 apiece, closed by one character worth its code minus 32.
    // So 94 is ~ and a space, 0 is a lone space, and 200 is ~~ and a comma, 94 + 94 + 12.
    EXPECT_EQ(vosk::EncodeIntegersAsText({94, 0, 200}), std::string("~  ~~,"));
    // The decoder also returns the value still open where the text ends, so there is one element
    // more than was encoded, and empty text gives a single 0.
    EXPECT_EQ(vosk::DecodeIntegersFromText("~  ~~,"), (std::vector<int>{94, 0, 200, 0}));
    EXPECT_EQ(vosk::DecodeIntegersFromText(""), (std::vector<int>{0}));
    EXPECT_EQ(vosk::DecodeIntegersFromText("!"), (std::vector<int>{1, 0}));
    EXPECT_EQ(vosk::DecodeIntegersFromText("~!"), (std::vector<int>{95, 0}));

    std::vector<int> values;
    for (int v = 0; v < 1000; v += 7)
        values.push_back(v);
    std::vector<int> back = vosk::DecodeIntegersFromText(vosk::EncodeIntegersAsText(values));
    ASSERT_EQ(back.size(), values.size() + 1);
    back.pop_back();
    EXPECT_EQ(back, values);
}

// Reading stops at the first character that does not belong to the number. Text without digits
// gives 0, so the result does not tell "x" from "0".
TEST(StringNumbers, Conversions)
{
    EXPECT_EQ(vosk::StringToInt(" 42x"), 42);
    EXPECT_EQ(vosk::StringToInt("-7"), -7);
    EXPECT_EQ(vosk::StringToInt("x"), 0);
    EXPECT_EQ(vosk::HexStringToUInt("ff"), 255u);
    EXPECT_EQ(vosk::HexStringToUInt("0A"), 10u);
}

TEST(StringStream, EngineConversionRules)
{
    std::string s = "old";
    stringstream("two words") >> s;
    EXPECT_EQ(s, "two words");

    int i = 5;
    stringstream(" 12abc") >> i;
    EXPECT_EQ(i, 12);
    // A failed read leaves 12 in place, where a standard stream since C++11 would store 0.
    stringstream("abc") >> i;
    EXPECT_EQ(i, 12);

    bool b = true;
    stringstream("true") >> b;
    EXPECT_TRUE(b);
    stringstream("0") >> b;
    EXPECT_FALSE(b);

    float f = 1.0f;
    stringstream("2.5e1") >> f;
    EXPECT_FLOAT_EQ(f, 25.0f);

    int* p = &i;
    stringstream("0") >> p;
    EXPECT_EQ(p, &i);

    // a type without a stream input reads nothing and keeps its value
    struct SNoText
    {
        int value;
    } plain{7};
    stringstream("3") >> plain;
    EXPECT_EQ(plain.value, 7);

    EXPECT_EQ(vosk::CastToString(true), "1");
    EXPECT_EQ(vosk::CastToString(1.0f / 3.0f), "0.333333");
    EXPECT_EQ(vosk::CastToString(-12), "-12");
    EXPECT_FLOAT_EQ(vosk::CastFromString<float>("0.5"), 0.5f);
    EXPECT_EQ(vosk::CastFromString<int>("x", 9), 9);
    EXPECT_EQ(vosk::CastFromString<std::string>(" a b "), " a b ");
}

namespace {

// Default stream formatting, with six significant digits for floating-point values; this is the
// text CastToString must match.
template <class T>
std::string StreamText(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// What `reads` reads in a row leave in a number: through a standard stream in the classic
// locale with the engine's rule (a failed read keeps the old value and fails the rest), and
// through the engine's stream. The second of two reads starts where the first ended.
template <class T>
std::pair<bool, T> StreamRead(const std::string& text, T old, int reads)
{
    std::istringstream in(text);
    bool ok = true;
    for (int i = 0; i < reads && ok; ++i) {
        // Read into a copy, because a failed standard extraction can overwrite its target, with 0
        // or, on overflow, with the type's limit.
        T read = old;
        ok = static_cast<bool>(in >> read);
        if (ok)
            old = read;
    }
    return {ok, old};
}

template <class T>
std::pair<bool, T> EngineRead(const std::string& text, T old, int reads)
{
    stringstream in(text);
    // No check between reads: the engine's stream itself must keep the old value and let a failure
    // carry over to the next read.
    for (int i = 0; i < reads; ++i)
        in >> old;
    return {!in.fail(), old};
}

template <class T>
void ExpectReadsLikeAStream(const std::string& text, int reads = 1)
{
    // Not 0, so a failed read that wrote 0 is told apart from one that kept the old value.
    const T old = T(7);
    const std::pair<bool, T> want = StreamRead<T>(text, old, reads);
    const std::pair<bool, T> got = EngineRead<T>(text, old, reads);
    EXPECT_EQ(got.first, want.first) << '"' << text << "\" read " << reads << " time(s)";
    // Compared by bytes, so -0 and 0 count as different, which == would miss.
    EXPECT_EQ(std::memcmp(&got.second, &want.second, sizeof(T)), 0)
        << '"' << text << "\" read " << reads << " time(s): " << got.second << " against " << want.second;
}

}  // namespace

// Numbers are read without setting up a stream; what is read, and what fails, must stay the
// stream's, for the odd texts and for every float's shortest and longest forms.
TEST(StringStream, NumbersReadAsAStreamReadsThem)
{
    // Beside malformed numbers the list holds values at the types' limits: 32768 is too big for
    // short but fine for int, 2147483648 too big for int but fine for long long.
    const char* texts[] = {"", " ", "\t\n 1.5\n", "+2", "-3", "+-1", "--1", "-", "+", ".", "-.", ".5", "5.",
                           "1.e3", "1e", "1e+", "1E-2", "1e5.5", "1.2.3", "0x1p3", "inf", "-inf", "nan", "1e39",
                           "-1e39", "1e-39", "1e-46", "1e-50", "3.4028235e38", "3.4028236e38", "1e308", "1e309",
                           "2.2250738585072014e-308", "4.9e-324", "1e-400", "007", "-0", "0.0000001", "12abc",
                           "9223372036854775807", "9223372036854775808", "-9223372036854775808", "2147483648",
                           "-2147483649", "32768", "1,5", "1 2", " 3 4 ", "\v5", "1e5e5", "1.5abc", "e5", "+.5e-1"};
    for (const char* text : texts) {
        ExpectReadsLikeAStream<float>(text);
        ExpectReadsLikeAStream<double>(text);
        ExpectReadsLikeAStream<int>(text);
        ExpectReadsLikeAStream<short>(text);
        ExpectReadsLikeAStream<long long>(text);
        // The second read shows where the first one stopped: "1.2.3" gives 1.2 and then .3 as
        // float, but as int it gives 1 and then fails at the point.
        ExpectReadsLikeAStream<float>(text, 2);
        ExpectReadsLikeAStream<int>(text, 2);
    }
    std::mt19937 random(11);
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t bits = random();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f))
            continue;
        char text[64];
        std::snprintf(text, sizeof text, i % 2 ? "%.9g" : "%.6g", double(f));
        ExpectReadsLikeAStream<float>(text);
        ExpectReadsLikeAStream<double>(text);
    }
}

// Numbers are formatted without a stream; the text must stay the stream's, bit pattern by bit
// pattern (subnormals, signed zeros, infinities, NaNs, the six-digit rounding edges).
TEST(StringNumbers, CastToStringWritesTheStreamsText)
{
    std::vector<float> floats = {0.0f, -0.0f, 1.0f, -1.5f, 0.1f, 1e-7f, 123456.7f, 999999.5f, 1234567.0f, 3.4e38f,
                                 1e-45f, 0.0001f, 0.00001f, 1e16f, 2.5f, 0.3333333f};
    floats.push_back(std::numeric_limits<float>::infinity());
    floats.push_back(-std::numeric_limits<float>::infinity());
    floats.push_back(std::numeric_limits<float>::quiet_NaN());
    floats.push_back(-std::numeric_limits<float>::quiet_NaN());
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        floats.push_back(value);
    }
    // The range written by integer arithmetic (0.0001 to 999999), both signs: random floats
    // of every binary exponent there, the edges, and values whose seventh digit is exactly 5.
    std::uniform_int_distribution<std::uint32_t> inRange(0x38d1b717u /* 0.0001f */, 0x49742400u /* 1e6f */);
    for (int i = 0; i < 200000; ++i) {
        // Bit patterns of positive floats sort like their values, so integers between the two
        // edges stand for the floats between them. The shift of -8 to 7 steps over both edges.
        const std::uint32_t bits = inRange(random) - 8 + static_cast<std::uint32_t>(i % 16);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        floats.push_back(i % 2 ? -value : value);
    }
    // 123456.5f is exact in binary, so cutting it to six digits is a true tie; 99999.95f rounds up
    // into one more digit before the point.
    for (const float value : {0.0001f, 0.00009999999f, 0.000123456f, 999999.0f, 999999.4f, 99999.95f, 9.999995f,
                              123456.5f, 123457.5f, 12345.25f, 1024.0625f, 0.5f, 100000.0f, 1e5f, 0.001f})
        floats.insert(floats.end(), {value, -value});
    for (const float value : floats) {
        ASSERT_EQ(vosk::CastToString(value), StreamText(value));
        // The factor moves ordinary values off the floats' grid, so the double form is tested on
        // digits a float cannot hold.
        const double wide = static_cast<double>(value) * 1.000000123;
        ASSERT_EQ(vosk::CastToString(wide), StreamText(wide));
    }
    for (const int value : {0, 1, -1, 42, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
        EXPECT_EQ(vosk::CastToString(value), StreamText(value));
    EXPECT_EQ(vosk::CastToString(std::numeric_limits<unsigned long long>::max()),
              StreamText(std::numeric_limits<unsigned long long>::max()));
    EXPECT_EQ(vosk::CastToString(std::numeric_limits<long long>::min()), StreamText(std::numeric_limits<long long>::min()));
    EXPECT_EQ(vosk::CastToString(static_cast<short>(-300)), "-300");
    // Characters and bools keep the stream's own forms.
    EXPECT_EQ(vosk::CastToString('x'), "x");
    EXPECT_EQ(vosk::CastToString(false), "0");
}
