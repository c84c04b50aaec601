#pragma once
// Text helpers of the XML layer: the reader's trimming and searching, sets of bytes, and for
// the busiest paths, where texts are a few bytes long and a library call costs more than the
// work, a byte-order comparison and a copy done in place.
// Depends on nothing; refuses nothing.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The helpers of the reader's and writer's inner loops are put in place wherever they are
// used: a call costs as much as their work on a short name or value (VOSK_XML_INLINE_LAMBDA
// for a lambda's body). VOSK_XML_APART keeps a busy loop apart from its caller's many paths,
// so that its few values stay in registers.
#if defined(__GNUC__)
#define VOSK_XML_INLINE __attribute__((always_inline)) inline
#define VOSK_XML_INLINE_LAMBDA __attribute__((always_inline))
#define VOSK_XML_APART __attribute__((noinline))
#else
#define VOSK_XML_INLINE inline
#define VOSK_XML_INLINE_LAMBDA
#define VOSK_XML_APART
#endif

namespace vosk::xml_detail {

constexpr std::size_t npos = std::string_view::npos;

inline bool IsLeadingBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsTrailingBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

inline std::string_view TrimFront(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsLeadingBlank(text[i]))
        ++i;
    return text.substr(i);
}

inline std::string_view TrimBack(std::string_view text)
{
    std::size_t n = text.size();
    while (n > 0 && IsTrailingBlank(text[n - 1]))
        --n;
    return text.substr(0, n);
}

// The position of the first byte at or after `i` that is not a blank or tab. A byte at a
// time: runs of blanks are short (indentation), and a loop whose exit the processor predicts
// lets it go on to the next tag at once, where a word scan's exit position (a bit count) would
// hold back every load that follows until the word is read.
VOSK_XML_INLINE std::size_t SkipBlanks(std::string_view text, std::size_t i)
{
    while (i < text.size() && IsLeadingBlank(text[i]))
        ++i;
    return i;
}

// SkipBlanks for the indentation at the start of a line, which deep elements make long: a
// byte at a time up to eight, then eight blanks at a time while eight follow.
VOSK_XML_INLINE std::size_t SkipIndent(std::string_view text, std::size_t i)
{
    const std::size_t size = text.size();
    const std::size_t first = size - i < 8 ? size : i + 8;
    while (i < first && IsLeadingBlank(text[i]))
        ++i;
    if (i < first)
        return i;
    constexpr std::uint64_t eightBlanks = 0x2020202020202020u;
    std::uint64_t word;
    while (i + 8 <= size && (std::memcpy(&word, text.data() + i, 8), word == eightBlanks))
        i += 8;
    return SkipBlanks(text, i);
}

// The same for text that a NUL byte follows (see CByteSetExcept::FindStop), without a test of
// the end: the result may lie past the caller's range, which the caller tests.
VOSK_XML_INLINE const char* SkipBlanksToStop(const char* p)
{
    while (IsLeadingBlank(*p))
        ++p;
    return p;
}

// Blanks and tabs at the start, blanks, tabs and carriage returns at the end; line feeds stay.
inline std::string_view Trim(std::string_view text) { return TrimBack(TrimFront(text)); }

inline std::size_t Find(std::string_view text, char c)
{
    const void* hit = text.empty() ? nullptr : std::memchr(text.data(), c, text.size());
    return hit ? static_cast<const char*>(hit) - text.data() : npos;
}

// Reads the integer at the start of `text` when it has the form the standard stream reads
// without any doubt: white space, an optional sign, one to nine digits (so no overflow),
// then the end or anything but a digit. `value` is then what the stream would read. False
// for every other form, which is left to the stream.
inline bool ReadShortInteger(std::string_view text, long& value)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t digits = i;
    long read = 0;
    while (i < text.size() && i - digits < 10 && text[i] >= '0' && text[i] <= '9')
        read = read * 10 + (text[i++] - '0');
    if (i == digits || i - digits > 9)
        return false;
    value = negative ? -read : read;
    return true;
}

// A set of bytes: every byte except the ones given.
class CByteSetExcept
{
public:
    constexpr explicit CByteSetExcept(const char* excluded) : member(), passed()
    {
        for (int c = 0; c < 256; ++c)
            member[c] = true;
        for (; *excluded; ++excluded)
            member[static_cast<unsigned char>(*excluded)] = false;
        for (int c = 0; c < 256; ++c)
            passed[c] = member[c] && c != 0;
    }
    bool operator()(char c) const { return member[static_cast<unsigned char>(c)]; }

    // The first byte from `p` on that is not in the set, or `end`. Four bytes a round, with
    // one test of the end for the four. A test of each byte, not a word at a time: names and
    // values are short, and the exit of a loop like this one is predicted, so the reading of
    // what follows the run starts at once instead of waiting on a bit count of the word.
    VOSK_XML_INLINE const char* Skip(const char* p, const char* end) const
    {
        while (end - p >= 4) {
            if (!(*this)(p[0]))
                return p;
            if (!(*this)(p[1]))
                return p + 1;
            if (!(*this)(p[2]))
                return p + 2;
            if (!(*this)(p[3]))
                return p + 3;
            p += 4;
        }
        while (p < end && (*this)(*p))
            ++p;
        return p;
    }

    // The first byte from `p` on that is not in the set or is a NUL, for text that a NUL byte
    // follows (the terminator of the std::string or file buffer it lies in) with nothing but
    // readable bytes before it: the loop tests no end. The caller tests for its range's end
    // (the result may lie past it) and, as each set holds the NUL, for a NUL inside its range,
    // where Skip would go on: when the byte found is not the one it looks for, it leaves the
    // text to a path that tests every byte. Only where what lies past the range up to the next
    // stop is short (a line's trailing blanks), or the scan costs that much more.
    VOSK_XML_INLINE const char* FindStop(const char* p) const
    {
        for (;; p += 4) {
            if (!passed[static_cast<unsigned char>(p[0])])
                return p;
            if (!passed[static_cast<unsigned char>(p[1])])
                return p + 1;
            if (!passed[static_cast<unsigned char>(p[2])])
                return p + 2;
            if (!passed[static_cast<unsigned char>(p[3])])
                return p + 3;
        }
    }

private:
    bool member[256];
    bool passed[256];  // the members less the NUL byte: where FindStop goes on
};

// a < b in byte order (unsigned bytes, as std::string compares).
inline bool TextLess(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

// Copies `n` bytes with a few fixed-size moves (the pieces may overlap) instead of a call.
VOSK_XML_INLINE void CopyBytes(char* to, const char* from, std::size_t n)
{
    if (n >= 8) {
        std::size_t i = 0;
        for (; i + 8 < n; i += 8)
            std::memcpy(to + i, from + i, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// Whether the `n` bytes at `a` and at `b` are the same, with a few fixed-size loads (the
// pieces may overlap) instead of a call.
VOSK_XML_INLINE bool SameBytes(const char* a, const char* b, std::size_t n)
{
    if (n >= 8) {
        std::uint64_t x, y;
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y)
                return false;
        }
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        return x == y;
    }
    if (n >= 4) {
        std::uint32_t x0, y0, x1, y1;
        std::memcpy(&x0, a, 4);
        std::memcpy(&y0, b, 4);
        std::memcpy(&x1, a + n - 4, 4);
        std::memcpy(&y1, b + n - 4, 4);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

}  // namespace vosk::xml_detail
