#include "vosk/utils/xml/xml_entities.h"

#include <cstring>

#include "vosk/utils/xml/xml_text.h"

namespace vosk {

namespace {

const char* EntityFor(char c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    default: return nullptr;
    }
}

const char* EdgeBlankFor(char c)
{
    if (c == ' ')
        return "&#32;";
    if (c == '\t')
        return "&#9;";
    return nullptr;
}

// The bytes that are written as entities wherever they stand.
struct CEscapedBytes
{
    constexpr CEscapedBytes() : member()
    {
        for (const char c : {'&', '<', '>', '"', '\n', '\r'})
            member[static_cast<unsigned char>(c)] = true;
    }
    bool member[256];
};
constexpr CEscapedBytes escapedBytes;

inline bool IsEscaped(char c) { return escapedBytes.member[static_cast<unsigned char>(c)]; }

char* PutEntity(char* out, const char* entity)
{
    const std::size_t length = std::strlen(entity);
    std::memcpy(out, entity, length);
    return out + length;
}

// Copies runs of plain bytes in one go; with `escapeEdgeBlanks` a blank or tab at either end
// is escaped too (element text, which the reader trims).
char* WriteEscaped(char* out, std::string_view text, bool escapeEdgeBlanks)
{
    const char* from = text.data();
    const char* const end = from + text.size();
    if (from == end)
        return out;
    if (escapeEdgeBlanks) {
        if (const char* entity = EdgeBlankFor(*from)) {
            out = PutEntity(out, entity);
            ++from;
        }
    }
    // The last byte, when it is an edge blank to escape, is written after the run.
    const char* const last = escapeEdgeBlanks && from < end && EdgeBlankFor(end[-1]) ? end - 1 : end;
    for (;;) {
        const char* run = from;
        while (run < last && !IsEscaped(*run))
            ++run;
        xml_detail::CopyBytes(out, from, static_cast<std::size_t>(run - from));
        out += run - from;
        if (run == last)
            break;
        out = PutEntity(out, EntityFor(*run));
        from = run + 1;
    }
    if (last != end)
        out = PutEntity(out, EdgeBlankFor(*last));
    return out;
}

void AppendEscaped(std::string& out, std::string_view text, bool escapeEdgeBlanks)
{
    const std::size_t used = out.size();
    out.resize(used + text.size() * 6);
    char* const end = WriteEscaped(&out[used], text, escapeEdgeBlanks);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

char* PutUtf8(char* out, unsigned long code)
{
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Decodes "#123;" or "#x7B;" after an "&" at the start of `rest` into `out`; returns the
// length used (0 when it is no valid character reference). The character written is never
// longer than the reference.
std::size_t DecodeCharacterReference(char*& out, std::string_view rest)
{
    if (rest.size() < 3 || rest[0] != '#')
        return 0;
    std::size_t i = 1;
    int base = 10;
    if (rest[i] == 'x' || rest[i] == 'X') {
        base = 16;
        ++i;
    }
    const std::size_t digitsStart = i;
    unsigned long code = 0;
    for (; i < rest.size() && i - digitsStart < 8; ++i) {
        const char c = rest[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        code = code * base + digit;
    }
    if (i == digitsStart || i >= rest.size() || rest[i] != ';')
        return 0;
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    out = PutUtf8(out, code);
    return i + 1;
}

// The named entity at the start of `rest` (after its "&"): its length with the ";", and the
// character in `character`; 0 when none of the five stands there.
std::size_t NamedEntity(std::string_view rest, char& character)
{
    const auto is = [rest](const char* name, std::size_t length) {
        return rest.size() >= length && std::memcmp(rest.data(), name, length) == 0;
    };
    if (rest.empty())
        return 0;
    switch (rest[0]) {
    case 'l':
        character = '<';
        return is("lt;", 3) ? 3 : 0;
    case 'g':
        character = '>';
        return is("gt;", 3) ? 3 : 0;
    case 'a':
        if (is("amp;", 4)) {
            character = '&';
            return 4;
        }
        character = '\'';
        return is("apos;", 5) ? 5 : 0;
    case 'q':
        character = '"';
        return is("quot;", 5) ? 5 : 0;
    default:
        return 0;
    }
}

}  // namespace

char* AppendXmlEscaped(char* out, std::string_view text, bool edgeBlanks)
{
    return WriteEscaped(out, text, edgeBlanks);
}

void AppendXmlEscapedText(std::string& out, std::string_view text)
{
    AppendEscaped(out, text, true);
}

void AppendXmlEscapedAttribute(std::string& out, std::string_view value)
{
    AppendEscaped(out, value, false);
}

std::string XmlEscapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendXmlEscapedText(out, text);
    return out;
}

std::string XmlEscapeAttribute(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    AppendXmlEscapedAttribute(out, value);
    return out;
}

std::size_t DecodeXmlEntity(char*& out, std::string_view rest)
{
    char character;
    if (const std::size_t length = NamedEntity(rest, character)) {
        *out++ = character;
        return length;
    }
    return DecodeCharacterReference(out, rest);
}

namespace {

// Walks `text` from the left as decoding reads it: hands each run of bytes up to an "&" (or
// the end) to `run(from, bytes)`, then the character decoded from the reference after the
// "&" (or the "&" itself, when none stands there) to `character(bytes, count)`.
template <class Run, class Character>
void WalkDecoded(std::string_view text, Run&& run, Character&& character)
{
    const char* from = text.data();
    const char* const end = from + text.size();
    while (from != end) {
        const char* const amp = static_cast<const char*>(std::memchr(from, '&', static_cast<std::size_t>(end - from)));
        const char* const runEnd = amp ? amp : end;
        run(from, static_cast<std::size_t>(runEnd - from));
        if (!amp)
            break;
        char decoded[4];
        char* to = decoded;
        const std::size_t length = DecodeXmlEntity(to, std::string_view(amp + 1, static_cast<std::size_t>(end - amp - 1)));
        if (!length)
            *to++ = '&';
        character(decoded, static_cast<std::size_t>(to - decoded));
        from = amp + 1 + length;
    }
}

}  // namespace

char* WriteXmlDecoded(char* to, std::string_view text)
{
    const auto put = [&to](const char* bytes, std::size_t count) {
        std::memcpy(to, bytes, count);
        to += count;
    };
    WalkDecoded(text, put, put);
    return to;
}

std::size_t XmlDecodedSize(std::string_view text)
{
    std::size_t size = 0;
    const auto count = [&size](const char*, std::size_t bytes) { size += bytes; };
    WalkDecoded(text, count, count);
    return size;
}

void AppendXmlDecoded(std::string& out, std::string_view text)
{
    // Decoding never lengthens a text: written in room made for the whole of it, then cut to
    // what was written.
    const std::size_t used = out.size();
    out.resize(used + text.size());
    char* const end = WriteXmlDecoded(&out[used], text);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string XmlDecodeEntities(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendXmlDecoded(out, text);
    return out;
}

}  // namespace vosk
