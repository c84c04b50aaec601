#pragma once
// CXmlStreamHandler: writes an element tree as text in the engine's XML dialect.
//
// Every start tag, text content and end tag is a line of its own, indented by two blanks per
// level. A start tag is "<" and the name, then, when there are attributes, a blank and each
// attribute (sorted by name) as name="value" followed by a blank, then ">". Every element has
// a start and an end tag; no declaration is written. Text and attribute values are escaped
// (see xml_entities.h), so whatever a node holds reads back unchanged.
// With the one-line flag set, lines get no indent and no line end: the whole tree is one line.
//
// Writing is not recursive, so a tree of any depth is safe. A tree is made as text in a
// buffer that goes to the stream in large pieces. Stream errors are left to the caller to
// check. Depends on the node and the entity helpers. Main thread only.

#include <ostream>
#include <string>
#include <vector>

#include "vosk/utils/xml/xml_node.h"
#include "vosk/utils/xml/xml_parser.h"

namespace vosk {

namespace xml_detail {
class CTextWriter;
}

class CXmlStreamHandler : public CXmlHandlerInterface
{
public:
    CXmlStreamHandler() = default;

    // Writes the node and its subtree; null writes nothing.
    void WriteNodeTree(const CXmlNode* node, std::ostream& out);
    // The same, appended to `text`.
    void WriteNodeTree(const CXmlNode* node, std::string& text);

    void WriteText(const std::string& text, std::ostream& out);
    // `attributes` are written in the order given.
    void WriteStartTag(const std::string& name, const CXmlAttributeList& attributes, std::ostream& out);
    void WriteEndTag(const std::string& name, std::ostream& out);

    void SetOneLine(bool value) { oneLine = value; }
    bool IsOneLine() const { return oneLine; }
    int GetDepth() const { return depth; }

private:
    void WriteLine(std::ostream& out);
    void AppendNodeTree(const CXmlNode* node, std::string& text, std::ostream* out, std::size_t pieceSize);
    void WriteStart(const CXmlNode& node, xml_detail::CTextWriter& writer);

    int depth = 0;
    bool oneLine = false;
    std::string line;
};

// The tree as text, the way the stream handler writes it.
std::string XmlTreeToString(const CXmlNode* node, bool oneLine = false);

}  // namespace vosk
