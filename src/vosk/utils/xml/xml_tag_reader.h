#pragma once
// The XML reader's start-tag part. ScanCommonStartTag reads the shape the writer writes
// straight from the input, in one pass, into raw pieces that lie in the input; the tree
// builder takes them as they lie when they need no more work. CXmlTagReader turns a start
// tag into the element name, whether the tag closes itself, and the attributes: sorted by
// name (byte order), each name once (the first in the tag wins), values with entities
// decoded; from those raw pieces (TakeCommon) or, on the general path, from any tag text
// (Read). Both give the same result for a tag both accept.
// The reader's results are views into the input or into the reader, valid until the next
// read. Depends on the entity decoder. Never fails: a tag without a name gives no element.
// Main thread only (one reader per parser).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vosk/utils/xml/xml_parser.h"
#include "vosk/utils/xml/xml_text.h"

namespace vosk::xml_detail {

// Bytes of names in the common shape: what ends a name in the general path ends it there
// too, and so does the ">" that ends the tag.
inline constexpr CByteSetExcept IsNameByte(" \t=\"'/\r\n>");
// Bytes of a value in the common shape that need no second look: not its closing quote, the
// tag's end, an "&", nor a line feed (the common shape never spans lines).
inline constexpr CByteSetExcept IsPlainValueByte("\">&\n");

// A text in the input, as a view without the view's setting to empty on construction (a
// raw start tag holds an array of them, of which only the first entries are used).
struct CRawText
{
    const char* at;
    std::size_t length;

    std::size_t size() const { return length; }
    const char* data() const { return at; }
    operator std::string_view() const { return std::string_view(at, length); }
};

// The length of a value that follows its name and the two bytes =" in the tag.
struct CRawLength
{
    std::size_t length;

    std::size_t size() const { return length; }
};

// An attribute as the start tag holds it: the shape the node's attribute list takes. The
// value lies two bytes after its name, so where it starts need not be kept.
struct CRawAttribute
{
    CRawText name;
    CRawLength value;

    const char* ValueData() const { return name.at + name.length + 2; }
};

// A start tag of the common shape as it lies in the input (ScanCommonStartTag).
struct CRawStartTag
{
    static constexpr std::size_t maxAttributes = 16;
    // The attributes' array, apart from the fields below so that those can be kept in
    // registers where the tag is read.
    typedef CRawAttribute CList[maxAttributes];

    CRawText name;
    bool emptyElement;
    // The names ascend (byte order), each once, and no value holds an entity: the attributes
    // read as they lie.
    bool asLaid;
    std::size_t count;
    const CRawAttribute* attributes;  // left unset past `count`

    // The attributes' text, from the first name to the end of the last value.
    std::size_t TextSize() const
    {
        if (count == 0)
            return 0;
        const CRawAttribute& last = attributes[count - 1];
        return static_cast<std::size_t>(last.ValueData() - attributes[0].name.at) + last.value.length;
    }
};

// Reads a start tag of the common shape (a name, then at most maxAttributes attributes each
// after one blank as name="value", then maybe a blank, maybe "/", then ">", all on one line)
// from `input`, which starts just after the "<" and the blanks after it, into `tag` and
// `list` (which `tag` then points to). Returns its length up to and with the ">", or 0 for
// any other shape, left to the general path (CXmlTagReader::Read): so is a tag with a NUL
// byte in it, or with more attributes.
// `input` must be followed, up to its line's end, by nothing but blanks, tabs and carriage
// returns, and then by a line feed or a NUL byte (a line of the input, or its end, trimmed):
// the scans stop at a NUL and pass no line feed, so they read nothing past the input nor past
// the line, and the input's end is tested once, where the tag ends (no ">" follows it on its
// line). With `asLaidOnly`, a tag whose attributes would not read as they lie is refused
// too (for a caller that takes only those, without the flag to test). Put in place in the
// parser's loops that read tag after tag.
template <bool asLaidOnly>
VOSK_XML_INLINE std::size_t ScanCommonStartTag(std::string_view input, CRawStartTag::CList& list,
                                               CRawStartTag& tag)
{
    const char* const begin = input.data();
    // "!" and "?" start comments and declarations, not elements: told before the name is
    // looked for, since a comment's text reads as a name and may run for megabytes.
    if (*begin == '!' || *begin == '?')
        return 0;
    const char* p = IsNameByte.FindStop(begin);
    if (p == begin)
        return 0;
    tag.name = CRawText{begin, static_cast<std::size_t>(p - begin)};
    std::size_t count = 0;
    bool asLaid = true;
    while (p[0] == ' ' && IsNameByte(p[1])) {
        // An attribute: name="value".
        const char* const attributeName = ++p;
        p = IsNameByte.FindStop(p);
        if (p[0] != '=' || p[1] != '"')
            return 0;
        const std::size_t nameLength = static_cast<std::size_t>(p - attributeName);
        const char* const value = p + 2;
        p = IsPlainValueByte.FindStop(value);
        if (*p != '"') {
            // Entities are decoded by the tag reader; the general path cuts the tag at a ">".
            for (;;) {
                if (*p != '&' || asLaidOnly)
                    return 0;
                asLaid = false;
                p = IsPlainValueByte.FindStop(p + 1);
                if (*p == '"')
                    break;
            }
        }
        // The names ascend, most of them told apart by their first bytes.
        if (count > 0) {
            const CRawText& before = list[count - 1].name;
            const unsigned char first = static_cast<unsigned char>(*attributeName);
            const unsigned char firstBefore = static_cast<unsigned char>(*before.at);
            if (count == CRawStartTag::maxAttributes)
                return 0;
            if (first < firstBefore ||
                (first == firstBefore && !TextLess(before, std::string_view(attributeName, nameLength)))) {
                if (asLaidOnly)
                    return 0;
                asLaid = false;
            }
        }
        CRawAttribute& raw = list[count++];
        raw.name = CRawText{attributeName, nameLength};
        raw.value.length = static_cast<std::size_t>(p - value);
        ++p;
    }
    // The end: ">", "/>", " >" or " />".
    if (*p == ' ')
        ++p;
    const bool emptyElement = *p == '/';
    if (emptyElement)
        ++p;
    if (*p != '>' || p >= begin + input.size())
        return 0;
    tag.emptyElement = emptyElement;
    tag.asLaid = asLaid;
    tag.count = count;
    tag.attributes = list;
    return static_cast<std::size_t>(p + 1 - begin);
}

class CXmlTagReader
{
public:
    CXmlTagReader() = default;

    // A start tag ScanCommonStartTag read.
    void TakeCommon(const CRawStartTag& tag);

    // The text between "<" and ">", trimmed, not starting with "/", "!" or "?". False when
    // it names no element.
    bool Read(std::string_view tag);

    std::string_view GetName() const { return name; }
    bool IsEmptyElement() const { return emptyElement; }
    const CXmlAttributeView* GetAttributes() const { return views.data(); }
    std::size_t GetAttributeCount() const { return views.size(); }

private:
    void Start();
    // Points the views of decoded values into `scratch`, sorts them and drops repeated names.
    void Finish();
    void ParseAttributes(std::string_view rest);
    void SortViews();

    // A value decoded into `scratch`: which attribute, and where.
    struct CDecodedValue
    {
        std::size_t index;
        std::size_t offset;
        std::size_t length;
    };

    std::string_view name;
    bool emptyElement = false;
    std::vector<CXmlAttributeView> views;
    bool sorted = true;  // the views are known to be in ascending order, each name once
    std::string scratch;
    std::vector<CDecodedValue> decodedValues;
    // Texts made by the general path.
    CXmlAttributeList pending;
    std::string nameText;
};

}  // namespace vosk::xml_detail
