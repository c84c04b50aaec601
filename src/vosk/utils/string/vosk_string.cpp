/*
 * Searches, splits, trims, rewrites and converts byte strings, and formats floats without a
 * stream. The split functions share one loop that takes its search as a callable: the plain ones
 * pass std::string::find, the quoted ones the quote-aware search that the two public
 * FindOutsideQuotes functions also use. The integer-list encoding and its decoder are a pair built
 * on base 94, so a change to one must be matched in the other. Nothing is kept between calls; the
 * static tables are constant.
 */
#include "vosk/utils/string/vosk_string.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vosk {

namespace {

const std::string::size_type npos = std::string::npos;

// Quote-aware search; `find` gives the next match at or after a position. A match counts when
// an even number of double quotes lies between `start` and it, or when it begins at a quote.
// Every byte is looked at a bounded number of times, so a split made of successive searches
// stays linear in the text's length.
template <class Find>
std::string::size_type FindOutsideQuotesImpl(const std::string& text, std::string::size_type start, Find find)
{
    // With the separator "," and the text a "b,c" d,e the first match is 4, inside the quotes at 2
    // and 6. The search resumes at 6 and finds 9, no quote lies between 7 and 9, and 9 is
    // returned.
    std::string::size_type p = find(start);
    std::string::size_type from = start;  // the unquoted stretch not yet checked for quotes
    while (p != npos) {
        // After a search resumed at a closing quote, p can be that quote itself and so lie before
        // from. The comparison keeps the length from wrapping around and lets such a match
        // through.
        const void* quote = (p > from) ? std::memchr(text.data() + from, '"', p - from) : nullptr;
        if (!quote)
            return p;
        const std::string::size_type open = static_cast<const char*>(quote) - text.data();
        const std::string::size_type close = text.find('"', open + 1);
        if (close == npos)
            return npos;  // p and everything after it lie inside an unclosed quote
        // The match begins at the closing quote, which counts as outside.
        if (close == p)
            return p;
        if (close > p)
            p = find(close);  // p lay inside the quotes: the next match from the closing quote on
        from = close + 1;
    }
    return npos;
}

// A negative pieceLimit means no limit. The limit counts separators passed, not pieces stored, so
// a dropped empty piece uses it up too: ",a,b" with a limit of 2 passes the leading comma and
// gives the single piece "a,b".
template <class Find>
std::vector<std::string> SplitImpl(const std::string& text, std::string::size_type separatorLength,
                                   int pieceLimit, Find find)
{
    std::vector<std::string> pieces;
    std::string::size_type pos = 0;
    int passes = 0;
    // An empty separator would match at pos again and again without moving on; skipping the loop
    // leaves the whole text as one piece.
    if (separatorLength > 0) {
        while (pieceLimit < 0 || passes < pieceLimit - 1) {
            std::string::size_type p = find(pos);
            if (p == npos)
                break;
            if (p > pos)
                pieces.push_back(text.substr(pos, p - pos));
            pos = p + separatorLength;
            ++passes;
        }
    }
    // The rest after the last separator passed, with any further separators still in it. A text
    // that is empty or ends in a separator adds nothing here.
    if (pos < text.size())
        pieces.push_back(text.substr(pos));
    return pieces;
}

std::vector<std::string> SplitPlain(const std::string& separator, const std::string& text, int pieceLimit)
{
    return SplitImpl(text, separator.size(), pieceLimit,
                     [&](std::string::size_type from) { return text.find(separator, from); });
}

std::vector<std::string> SplitQuotes(const std::string& separator, const std::string& text, int pieceLimit)
{
    return SplitImpl(text, separator.size(), pieceLimit, [&](std::string::size_type from) {
        return FindOutsideQuotes(separator, text, from);
    });
}

}  // namespace

std::string::size_type FindOutsideQuotes(const std::string& separator, const std::string& text,
                                         std::string::size_type start)
{
    if (separator.empty())
        return npos;
    return FindOutsideQuotesImpl(text, start, [&](std::string::size_type from) { return text.find(separator, from); });
}

std::string::size_type FindFirstOfOutsideQuotes(const std::string& characters, const std::string& text,
                                                std::string::size_type start)
{
    if (characters.empty())
        return npos;
    return FindOutsideQuotesImpl(text, start,
                                 [&](std::string::size_type from) { return text.find_first_of(characters, from); });
}

bool ContainsString(const std::string& needle, const std::string& text)
{
    return text.find(needle) != npos;
}

// The buffer needs no terminator and may hold zero bytes. Unlike in ContainsString, an empty
// needle is found only in an empty buffer.
bool ContainsStringInBuffer(const std::string& needle, const void* bytes, std::size_t count)
{
    if (needle.empty())
        return count == 0;
    if (!bytes || needle.size() > count)
        return false;
    const char* data = static_cast<const char*>(bytes);
    const char* end = data + count;
    return std::search(data, end, needle.begin(), needle.end()) != end;
}

bool StartsWith(const std::string& prefix, const std::string& text)
{
    if (prefix.size() >= text.size())
        return prefix == text;
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Tests which characters occur, not their order: "-1.5" passes and so does "1-2", while "1e5" is
// refused for its letter.
bool IsNumeric(const std::string& text)
{
    if (text.empty())
        return false;
    return text.find_first_not_of("0123456789.+-") == npos;
}

bool IsAlphaNumericChar(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The result points into the caller's characters and is valid only as long as they are. Carriage
// returns are cut at the back only, so a line read with a "\r\n" ending loses its "\r" but a
// leading one stays.
std::string_view TrimView(std::string_view text)
{
    const std::string_view::size_type first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::string_view();
    const std::string_view::size_type last = text.find_last_not_of(" \t\r");
    if (last == std::string_view::npos || last < first)
        return std::string_view();
    return text.substr(first, last - first + 1);
}

std::string TrimString(const std::string& text)
{
    return std::string(TrimView(text));
}

// Takes at most one quote from each end, and the ends are judged separately: a single quote in
// front and a double one behind both go. The second emptiness test covers a text that was just one
// quote.
std::string StripQuotes(const std::string& text)
{
    std::string out = text;
    if (!out.empty() && (out[0] == '"' || out[0] == '\''))
        out.erase(0, 1);
    if (!out.empty() && (out.back() == '"' || out.back() == '\''))
        out.pop_back();
    return out;
}

std::string StringToUpper(const std::string& text)
{
    std::string out = text;
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF, which bytes above 127 become where char is signed.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string StringToLower(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Matches are sought in the source text only and do not overlap: replacing "aa" by "b" in "aaa"
// gives "ba".
std::string StringReplace(const std::string& what, const std::string& with, const std::string& text, int count)
{
    if (what.empty() || count == 0)
        return text;
    std::string out;
    out.reserve(text.size());
    std::string::size_type pos = 0;
    int done = 0;
    while (count < 0 || done < count) {
        std::string::size_type p = text.find(what, pos);
        if (p == npos)
            break;
        out.append(text, pos, p - pos);
        out += with;
        pos = p + what.size();
        ++done;
    }
    out.append(text, pos, npos);
    return out;
}

// Cuts by the prefix's length without comparing its bytes, so callers test with StartsWith first
// if the text may begin differently. A text no longer than the prefix gives an empty result.
std::string RemoveBeginning(const std::string& prefix, const std::string& text)
{
    if (prefix.size() >= text.size())
        return std::string();
    return text.substr(prefix.size());
}

std::string KeepAlphaNumeric(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (IsAlphaNumericChar(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

// Folds the byte to 0..60 and maps that to digits, then capitals, then 'a' to 'y'. A space (32)
// becomes 'W' and '_' (95, remainder 34) becomes 'Y'.
char ToAlphaNumericChar(unsigned char c)
{
    int r = c % 61;
    if (r < 10)
        return static_cast<char>('0' + r);
    if (r < 36)
        return static_cast<char>('A' + (r - 10));
    return static_cast<char>('a' + (r - 36));
}

// Keeps the length and the alphanumeric bytes, so equal texts give equal results, but different
// texts can meet: "a b" and "aWb" both give "aWb".
std::string MakeAlphaNumeric(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (!IsAlphaNumericChar(static_cast<unsigned char>(c)))
            c = ToAlphaNumericChar(static_cast<unsigned char>(c));
    return out;
}

std::vector<std::string> Split(const std::string& separator, const std::string& text)
{
    return SplitPlain(separator, text, -1);
}

// Limits below 1 are raised to 1, because SplitImpl would take a negative one as no limit. With 1
// the text comes back unsplit.
std::vector<std::string> SplitLimited(const std::string& separator, const std::string& text, int pieceLimit)
{
    return SplitPlain(separator, text, pieceLimit < 1 ? 1 : pieceLimit);
}

std::vector<std::string> SplitQuoted(const std::string& separator, const std::string& text)
{
    return SplitQuotes(separator, text, -1);
}

std::vector<std::string> SplitQuotedLimited(const std::string& separator, const std::string& text, int pieceLimit)
{
    return SplitQuotes(separator, text, pieceLimit < 1 ? 1 : pieceLimit);
}

// Each '~' stands for 94 and means that the number goes on; the last character adds 0 to 93 and is
// therefore never '~' itself. 200 becomes "~~" followed by ',' (32 + 12). Negative numbers take
// one byte, which the decoder reads back correctly down to -160.
std::string EncodeIntegerAsText(int n)
{
    if (n >= 94)
        return std::string(static_cast<std::size_t>(n / 94), '~') + static_cast<char>(32 + n % 94);
    return std::string(1, static_cast<char>((n + 32) & 0xff));
}

std::string EncodeIntegersAsText(const std::vector<int>& values)
{
    std::string out;
    for (int v : values)
        out += EncodeIntegerAsText(v);
    return out;
}

// Adds up characters until one that is not '~' closes the number. The element opened after it
// stays in the result, so the encoded form of {1, 2} decodes to {1, 2, 0} and an empty text to
// {0}.
std::vector<int> DecodeIntegersFromText(const std::string& text)
{
    std::vector<int> out(1, 0);
    for (char ch : text) {
        // Read as signed so that the bytes of negative numbers come back: -33 is stored as 0xff,
        // which is -1 here, and -1 - 32 is -33.
        int c = static_cast<signed char>(ch);
        out.back() += c - 32;
        if (ch != '~')
            out.push_back(0);
    }
    return out;
}

// Text after the number is ignored: "12abc" gives 12. The stream's state is tested because an
// out-of-range number leaves the type's limit in v; it gives 0 instead.
int StringToInt(const std::string& text)
{
    std::istringstream in(text);
    int v = 0;
    if (!(in >> v))
        return 0;
    return v;
}

// Accepts the digits with or without a "0x" in front: "1F" and "0x1F" both give 31.
unsigned int HexStringToUInt(const std::string& text)
{
    std::istringstream in(text);
    unsigned int v = 0;
    if (!(in >> std::hex >> v))
        return 0;
    return v;
}

char* WriteFloatText(float value, char (&text)[32])
{
    // Copying the bytes is the defined way to see a float's bits; reading them through a cast
    // pointer would break the aliasing rules.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // Zero, the value written most often: "0" or "-0".
    if ((bits & 0x7fffffffu) == 0) {
        char* out = text;
        if (bits != 0)
            *out++ = '-';
        *out++ = '0';
        return out;
    }
    const double magnitude = std::fabs(static_cast<double>(value));
    // Also refuses NaN.
    if (!(magnitude >= 1e-4 && magnitude < 1e6))
        return std::to_chars(text, text + sizeof(text), static_cast<double>(value), std::chars_format::general, 6).ptr;
    // The decimal exponent: 10^exponent <= magnitude < 10^(exponent + 1). No float lies between
    // a power of ten and the double nearest to it, so the comparisons are exact. With the
    // binary exponent b (2^b <= magnitude < 2^(b + 1)) it is floor(b log10 2) or one more;
    // 1233 / 2^12 gives that floor for every b of this range.
    static const double kPowers[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5};
    static const std::uint64_t kScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                            1000000000};
    const int binary = static_cast<int>((bits >> 23) & 0xffu) - 127;
    // The shift rounds down, so the estimate can be one too low: for 0.0001, b is -14 and the
    // result -5. The clamp lifts that to -4, the lowest exponent possible here, and keeps the
    // table indexes valid. The next step compares with 10^(exponent + 1) and corrects the other
    // low estimates.
    int exponent = std::max((binary * 1233) >> 12, -4);
    if (exponent < 5 && magnitude >= kPowers[exponent + 5])
        ++exponent;
    // magnitude = mantissa * 2^-shift (a normal float in this range: 4 <= shift <= 37), and
    // the six digits are mantissa * 10^(5 - exponent) / 2^shift (below 2^54) rounded half to
    // even.
    const std::uint64_t mantissa = (bits & 0x7fffffu) | 0x800000u;
    // For 1.5 the mantissa is 12582912, the shift 23 and the exponent 0, so scaled >> 23 is 150000
    // with no rest, and the text becomes "1.5".
    const int shift = 150 - static_cast<int>((bits >> 23) & 0xffu);
    const std::uint64_t scaled = mantissa * kScales[5 - exponent];
    std::uint64_t digits = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (digits & 1) != 0))
        ++digits;
    // Rounding up can carry into a seventh digit: 9.999996 gives 1000000, which becomes 100000
    // with the exponent one higher, and the text is "10".
    if (digits == 1000000) {
        digits = 100000;
        if (++exponent == 6)  // 999999.5 and above: "1e+06"
            return std::to_chars(text, text + sizeof(text), static_cast<double>(value), std::chars_format::general,
                                 6).ptr;
    }
    // Two figures at a time.
    static const char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char figures[6];
    std::uint32_t remaining = static_cast<std::uint32_t>(digits);
    // Fills the six figures from the right. digits is at least 100000 here, so the first figure is
    // never '0'; the loop that drops trailing zeros relies on this to stop.
    for (int i = 4; i >= 0; i -= 2, remaining /= 100)
        std::memcpy(figures + i, kPairs + 2 * (remaining % 100), 2);
    int significant = 6;  // without the trailing zeros
    while (figures[significant - 1] == '0')
        --significant;
    char* out = text;
    if (std::signbit(value))
        *out++ = '-';
    // The whole part is copied at full width even where it ends in dropped zeros: 1200 has two
    // significant figures but four before the point. The point is written only if significant
    // figures follow it.
    if (exponent >= 0) {
        const int whole = exponent + 1;
        std::memcpy(out, figures, static_cast<std::size_t>(whole));
        out += whole;
        if (significant > whole) {
            *out++ = '.';
            std::memcpy(out, figures + whole, static_cast<std::size_t>(significant - whole));
            out += significant - whole;
        }
    } else {
        *out++ = '0';
        *out++ = '.';
        // One zero for each place between the point and the first figure: 0.05 has the exponent -2
        // and gets one.
        for (int i = -1; i > exponent; --i)
            *out++ = '0';
        std::memcpy(out, figures, static_cast<std::size_t>(significant));
        out += significant;
    }
    return out;
}

}  // namespace vosk
