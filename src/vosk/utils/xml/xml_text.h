#pragma once
// Text helpers of the XML layer: the reader's trimming and searching, sets of bytes, and for
// the busiest paths, where texts are a few bytes long and a library call costs more than the
// work, a byte-order comparison and a copy done in place, and CXmlTextPair, which holds an
// attribute's name and value text together, inside the record when they are short and in
// one heap block otherwise.
// Depends on nothing; refuses nothing.

#include <cstddef>
#include <cstring>
#include <string_view>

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

// Blanks and tabs at the start, blanks, tabs and carriage returns at the end; line feeds stay.
inline std::string_view Trim(std::string_view text) { return TrimBack(TrimFront(text)); }

inline std::size_t Find(std::string_view text, char c)
{
    const void* hit = text.empty() ? nullptr : std::memchr(text.data(), c, text.size());
    return hit ? static_cast<const char*>(hit) - text.data() : npos;
}

// A set of bytes: every byte except the ones given.
class CByteSetExcept
{
public:
    constexpr explicit CByteSetExcept(const char* excluded) : member()
    {
        for (int c = 0; c < 256; ++c)
            member[c] = true;
        for (; *excluded; ++excluded)
            member[static_cast<unsigned char>(*excluded)] = false;
    }
    bool operator()(char c) const { return member[static_cast<unsigned char>(c)]; }

private:
    bool member[256];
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
inline void CopyBytes(char* to, const char* from, std::size_t n)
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

class CXmlTextPair
{
public:
    CXmlTextPair(std::string_view first, std::string_view second)
        : firstLength(first.size()), secondLength(second.size())
    {
        char* to = local;
        if (first.size() + second.size() > sizeof(local))
            to = heap = new char[first.size() + second.size()];
        CopyBytes(to, first.data(), first.size());
        CopyBytes(to + first.size(), second.data(), second.size());
    }
    CXmlTextPair(CXmlTextPair&& other) noexcept
        : heap(other.heap), firstLength(other.firstLength), secondLength(other.secondLength)
    {
        std::memcpy(local, other.local, sizeof(local));
        other.heap = nullptr;
    }
    ~CXmlTextPair() { delete[] heap; }
    CXmlTextPair(const CXmlTextPair&) = delete;
    CXmlTextPair& operator=(const CXmlTextPair&) = delete;
    CXmlTextPair& operator=(CXmlTextPair&&) = delete;

    std::string_view First() const { return std::string_view(Data(), firstLength); }
    std::string_view Second() const { return std::string_view(Data() + firstLength, secondLength); }

private:
    const char* Data() const { return heap ? heap : local; }

    char* heap = nullptr;  // both texts, when they do not fit in `local`
    std::size_t firstLength;
    std::size_t secondLength;
    char local[24];
};

}  // namespace vosk::xml_detail
