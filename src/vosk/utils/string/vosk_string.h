#pragma once
// Byte-string helpers used everywhere: quote-aware search and splitting, trimming, case,
// replacement, file-name-safe texts, the printable integer-list encoding, and the engine's
// input string stream through which every text-to-value conversion goes.
// Texts are byte strings; nothing here logs. Functions return new texts.

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vosk {

// Searching and testing
std::string::size_type FindOutsideQuotes(const std::string& separator, const std::string& text,
                                         std::string::size_type start = 0);
std::string::size_type FindFirstOfOutsideQuotes(const std::string& characters, const std::string& text,
                                                std::string::size_type start = 0);
bool ContainsString(const std::string& needle, const std::string& text);
bool ContainsStringInBuffer(const std::string& needle, const void* bytes, std::size_t count);
bool StartsWith(const std::string& prefix, const std::string& text);
bool IsNumeric(const std::string& text);
bool IsAlphaNumericChar(unsigned char c);

// Transformations
// Spaces and tabs cut from the front, spaces, tabs and carriage returns from the back.
std::string TrimString(const std::string& text);
// The same as a view into the text.
std::string_view TrimView(std::string_view text);
std::string StripQuotes(const std::string& text);
std::string StringToUpper(const std::string& text);
std::string StringToLower(const std::string& text);
// Replaces at most `count` occurrences from the left (-1: all); inserted text is never re-searched.
std::string StringReplace(const std::string& what, const std::string& with, const std::string& text,
                          int count = -1);
std::string RemoveBeginning(const std::string& prefix, const std::string& text);
std::string KeepAlphaNumeric(const std::string& text);
std::string MakeAlphaNumeric(const std::string& text);
char ToAlphaNumericChar(unsigned char c);

// Splitting; empty pieces are dropped. An empty separator gives the whole text as one piece.
std::vector<std::string> Split(const std::string& separator, const std::string& text);
std::vector<std::string> SplitLimited(const std::string& separator, const std::string& text, int pieceLimit);
std::vector<std::string> SplitQuoted(const std::string& separator, const std::string& text);
std::vector<std::string> SplitQuotedLimited(const std::string& separator, const std::string& text,
                                            int pieceLimit);

// Integer lists as printable text
std::string EncodeIntegerAsText(int n);
std::string EncodeIntegersAsText(const std::vector<int>& values);
std::vector<int> DecodeIntegersFromText(const std::string& text);

// Numbers from text (0 when the text does not begin with a number)
int StringToInt(const std::string& text);
unsigned int HexStringToUInt(const std::string& text);

// The float as printf's "%g" writes it (six significant digits, the classic locale) into
// `text`; returns the end of the text written (not terminated). Values from 0.0001 up to
// 999999 are formatted by integer arithmetic on the float's bits (the exact value rounded
// half to even, as printf rounds it); others through std::to_chars.
char* WriteFloatText(float value, char (&text)[32]);

namespace stl {

namespace detail {
template <class T, class = void>
struct HasInputForm : std::false_type
{
};
template <class T>
struct HasInputForm<T, std::void_t<decltype(std::declval<std::istream&>() >> std::declval<T&>())>>
    : std::true_type
{
};
}  // namespace detail

// Reads a number from text[position...] as a classic-locale input stream would (leading
// white space skipped, then the longest run of sign, digits, point and exponent the stream
// takes): kRead with the value and the position after the number, or kFailed when the stream
// would fail. kUnsure for texts the fast reading does not settle (out of range, a dangling
// point or exponent, no digits): the caller asks a real stream.
enum class ENumberRead { kRead, kFailed, kUnsure };
template <class T>
ENumberRead ReadNumberLikeStream(const std::string& text, std::size_t& position, T& value)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin + std::min(position, text.size());
    while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    if (p == end)
        return ENumberRead::kFailed;
    const char* const start = p;
    bool plus = false;
    if (*p == '+' || *p == '-') {
        plus = *p == '+';
        ++p;
    }
    const char* const digits = p;
    while (p != end && *p >= '0' && *p <= '9')
        ++p;
    bool mantissa = p != digits;
    if constexpr (std::is_floating_point_v<T>) {
        if (p != end && *p == '.') {
            const char* const fraction = ++p;
            while (p != end && *p >= '0' && *p <= '9')
                ++p;
            mantissa = mantissa || p != fraction;
        }
        if (mantissa && p != end && (*p == 'e' || *p == 'E')) {
            const char* q = p + 1;
            if (q != end && (*q == '+' || *q == '-'))
                ++q;
            const char* const exponent = q;
            while (q != end && *q >= '0' && *q <= '9')
                ++q;
            if (q == exponent)
                return ENumberRead::kUnsure;  // "1e": the stream takes the "e" and fails
            p = q;
        }
    }
    if (!mantissa)
        return ENumberRead::kUnsure;
    // std::from_chars takes no plus sign; it rounds as the stream's conversion does.
    T read{};
    const std::from_chars_result got = std::from_chars(plus ? start + 1 : start, p, read);
    if (got.ec != std::errc() || got.ptr != p)
        return ENumberRead::kUnsure;
    value = read;
    position = static_cast<std::size_t>(p - begin);
    return ENumberRead::kRead;
}

namespace detail {
// The types read without a stream: floats, doubles and the signed integers (not characters).
template <class T>
constexpr bool kReadsWithoutStream =
    std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, short> || std::is_same_v<T, int> ||
    std::is_same_v<T, long> || std::is_same_v<T, long long>;
}  // namespace detail

// Input string stream with the engine's conversion rules: a std::string receives the whole
// text, pointers and types without a stream input read nothing, bool reads only 1 and 0,
// and a failed read keeps the old value and fails every later read. Numbers (floats, doubles,
// signed integers) are read as a classic-locale stream reads them, without setting one up;
// other types, and numbers the fast reading leaves unsure, go through a standard stream
// made for that read.
class stringstream
{
public:
    explicit stringstream(const std::string& text) : text(text) {}

    const std::string& GetText() const { return text; }
    bool fail() const { return failed; }
    explicit operator bool() const { return !failed; }
    bool operator!() const { return failed; }

    template <class T>
    stringstream& operator>>(T& value)
    {
        if constexpr (std::is_same_v<T, std::string>) {
            value = text;
        } else if constexpr (std::is_pointer_v<T> || !detail::HasInputForm<T>::value) {
            // nothing is read into pointers or types without a text form
        } else if (!failed) {
            if constexpr (detail::kReadsWithoutStream<T>) {
                const ENumberRead read = ReadNumberLikeStream(text, position, value);
                if (read == ENumberRead::kFailed)
                    failed = true;
                if (read != ENumberRead::kUnsure)
                    return *this;
            }
            ReadThroughStream(value);
        }
        return *this;
    }

private:
    template <class T>
    void ReadThroughStream(T& value)
    {
        std::istringstream in(position < text.size() ? text.substr(position) : std::string());
        T read = value;
        if (in >> read) {
            value = read;
            const std::streampos at = in.tellg();
            position = at < 0 ? text.size() : position + static_cast<std::size_t>(at);
        } else {
            failed = true;
        }
    }

    std::string text;
    std::size_t position = 0;
    bool failed = false;
};

}  // namespace stl

// Value to text with the standard stream formatting (six significant digits, bools as 1/0).
// Floats, doubles and the integer types other than characters are formatted without a
// stream: the same text (the stream's "%.6g" and integer forms in the classic locale),
// without a stream's set-up for each value.
template <class T>
std::string CastToString(const T& value)
{
    if constexpr (std::is_same_v<T, float>) {
        char text[32];
        return std::string(text, WriteFloatText(value, text));
    } else if constexpr (std::is_floating_point_v<T> && !std::is_same_v<T, long double>) {
        char text[32];
        const std::to_chars_result end =
            std::to_chars(text, text + sizeof(text), static_cast<double>(value), std::chars_format::general, 6);
        return std::string(text, end.ptr);
    } else if constexpr (std::is_same_v<T, short> || std::is_same_v<T, unsigned short> || std::is_same_v<T, int> ||
                         std::is_same_v<T, unsigned int> || std::is_same_v<T, long> ||
                         std::is_same_v<T, unsigned long> || std::is_same_v<T, long long> ||
                         std::is_same_v<T, unsigned long long>) {
        char text[24];
        const std::to_chars_result end = std::to_chars(text, text + sizeof(text), value);
        return std::string(text, end.ptr);
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

inline std::string CastToString(const std::string& value) { return value; }

// Text to value through the engine's string stream; `fallback` when the text does not read.
template <class T>
T CastFromString(const std::string& text, const T& fallback = T())
{
    T value = fallback;
    stl::stringstream in(text);
    in >> value;
    return value;
}

}  // namespace vosk
