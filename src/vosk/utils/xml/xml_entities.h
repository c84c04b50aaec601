#pragma once
// Escaping for the XML writer and decoding for the reader, so that every text and attribute
// value survives a write and a read unchanged.
//
// Writing escapes "&", "<", ">" and the double quote as named entities, and line breaks as
// character references. Element text also escapes blanks and tabs at its two ends, because
// the reader trims those. A text without any of these characters is written as it is.
// Reading decodes "&lt;", "&gt;", "&amp;", "&apos;", "&quot;" and decimal or hexadecimal
// character references (as UTF-8) in one pass from the left; anything else that starts with
// "&" stays as it is. Depends on nothing; never fails.

#include <string>
#include <string_view>

namespace vosk {

// Appends element text, escaped, to `out`.
void AppendXmlEscapedText(std::string& out, std::string_view text);
// Appends an attribute value, escaped for use between double quotes, to `out`.
void AppendXmlEscapedAttribute(std::string& out, std::string_view value);

// Writes `text` escaped at `out` (element text with `edgeBlanks`, else an attribute value)
// and returns the end of what was written. `out` must have room for six bytes a byte.
char* AppendXmlEscaped(char* out, std::string_view text, bool edgeBlanks);

std::string XmlEscapeText(std::string_view text);
std::string XmlEscapeAttribute(std::string_view value);

// Appends `text` with its entities decoded to `out`.
void AppendXmlDecoded(std::string& out, std::string_view text);
// Writes `text` with its entities decoded at `out`, which has room for text.size() bytes
// (decoding never lengthens a text), and returns the end of what was written.
char* WriteXmlDecoded(char* out, std::string_view text);
// The length of `text` with its entities decoded, written nowhere.
std::size_t XmlDecodedSize(std::string_view text);
// Decodes the entity or character reference that `rest` (what follows an "&") starts with:
// writes its character at `out`, moved past it (at most four bytes, never more than the
// reference with its "&"), and returns the length of `rest` it took; 0, and nothing written,
// when none stands there.
std::size_t DecodeXmlEntity(char*& out, std::string_view rest);
std::string XmlDecodeEntities(std::string_view text);

}  // namespace vosk
