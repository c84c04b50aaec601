#pragma once
// CXmlTagReader: the XML reader's start-tag part. Turns the text of a start tag into the
// element name, whether the tag closes itself, and the attributes: sorted by name (byte
// order), each name once (the first in the tag wins), values with entities decoded.
//
// ReadCommon reads the shape the writer writes straight from the input, in one pass; Read
// takes the general path for any tag text. Both give the same result for a tag both accept.
// The results are views into the input or into the reader, valid until the next read.
// Depends on the entity decoder. Never fails: a tag without a name gives no element.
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

class CXmlTagReader
{
public:
    CXmlTagReader() { views.reserve(16); }

    // `input` starts just after the "<" and blanks after it. When it holds the common shape
    // (a name, then attributes each after one blank as name="value", then maybe a blank, maybe
    // "/", then ">", all on one line), reads it and returns its length up to and with the ">";
    // otherwise 0. Never looks past the first line feed.
    std::size_t ReadCommon(std::string_view input);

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
