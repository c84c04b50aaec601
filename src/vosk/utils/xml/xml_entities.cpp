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

void AppendUtf8(std::string& out, unsigned long code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Decodes "#123;" or "#x7B;" after an "&" at the start of `rest`; returns the length used
// (0 when it is no valid character reference).
std::size_t DecodeCharacterReference(std::string& out, std::string_view rest)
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
    AppendUtf8(out, code);
    return i + 1;
}

struct SNamedEntity
{
    const char* name;  // without the leading "&"
    std::size_t length;
    char character;
};

const SNamedEntity namedEntities[] = {
    {"lt;", 3, '<'}, {"gt;", 3, '>'}, {"amp;", 4, '&'}, {"apos;", 5, '\''}, {"quot;", 5, '"'},
};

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

void AppendXmlDecoded(std::string& out, std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const void* hit = std::memchr(text.data() + pos, '&', text.size() - pos);
        if (!hit) {
            out.append(text.data() + pos, text.size() - pos);
            return;
        }
        const std::size_t amp = static_cast<const char*>(hit) - text.data();
        out.append(text.data() + pos, amp - pos);
        const std::string_view rest = text.substr(amp + 1);
        std::size_t used = 0;
        for (const SNamedEntity& entity : namedEntities) {
            if (rest.compare(0, entity.length, entity.name) == 0) {
                out += entity.character;
                used = entity.length;
                break;
            }
        }
        if (!used)
            used = DecodeCharacterReference(out, rest);
        if (!used)
            out += '&';
        pos = amp + 1 + used;
    }
}

std::string XmlDecodeEntities(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendXmlDecoded(out, text);
    return out;
}

}  // namespace vosk
