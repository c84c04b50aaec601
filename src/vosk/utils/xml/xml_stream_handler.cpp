#include "vosk/utils/xml/xml_stream_handler.h"

#include <algorithm>

#include "vosk/utils/xml/xml_entities.h"

namespace vosk {

void CXmlStreamHandler::WriteLine(std::ostream& out)
{
    if (!oneLine && depth > 0)
        out << std::string(static_cast<std::size_t>(depth) * 2, ' ');
    if (!oneLine)
        line += '\n';
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

void CXmlStreamHandler::WriteText(const std::string& text, std::ostream& out)
{
    line.clear();
    AppendXmlEscapedText(line, text);
    WriteLine(out);
}

void CXmlStreamHandler::WriteStartTag(const std::string& name, const CXmlAttributeList& attributes,
                                      std::ostream& out)
{
    line.clear();
    line += '<';
    line += name;
    if (!attributes.empty()) {
        line += ' ';
        for (const CXmlAttribute& attribute : attributes) {
            line += attribute.name;
            line += "=\"";
            AppendXmlEscapedAttribute(line, attribute.value);
            line += "\" ";
        }
    }
    line += '>';
    WriteLine(out);
    ++depth;
}

void CXmlStreamHandler::WriteEndTag(const std::string& name, std::ostream& out)
{
    --depth;
    line.clear();
    line += "</";
    line += name;
    line += '>';
    WriteLine(out);
}

void CXmlStreamHandler::Indent(std::string& text) const
{
    if (!oneLine && depth > 0)
        text.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void CXmlStreamHandler::EndLine(std::string& text) const
{
    if (!oneLine)
        text += '\n';
}

void CXmlStreamHandler::WriteNodeTree(const CXmlNode* node, std::ostream& out)
{
    // Pieces of 32 KiB: large enough to make stream calls rare, small enough to stay in the
    // ordinary heap.
    const std::size_t pieceSize = 1 << 15;
    line.clear();
    line.reserve(pieceSize + pieceSize / 2);
    AppendNodeTree(node, line, &out, pieceSize);
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    line.clear();
}

void CXmlStreamHandler::WriteNodeTree(const CXmlNode* node, std::string& text)
{
    AppendNodeTree(node, text, nullptr, 0);
}

// The same text WriteStartTag, WriteText and WriteEndTag write, made in `text`; with a stream,
// `text` goes to it whenever it holds `pieceSize` bytes.
void CXmlStreamHandler::AppendNodeTree(const CXmlNode* node, std::string& text, std::ostream* out,
                                       std::size_t pieceSize)
{
    struct CFrame
    {
        const CXmlNode* node;
        int nextChild;
    };
    if (!node)
        return;
    std::vector<CFrame> open;
    open.push_back(CFrame{node, -1});
    while (!open.empty()) {
        CFrame& frame = open.back();
        const CXmlNode& current = *frame.node;
        if (frame.nextChild < 0) {
            Indent(text);
            text += '<';
            text += current.GetName();
            if (current.GetAttributeCount() > 0) {
                text += ' ';
                current.VisitAttributesByName([&text](std::string_view name, std::string_view value) {
                    text.append(name.data(), name.size());
                    text += "=\"";
                    AppendXmlEscapedAttribute(text, value);
                    text += "\" ";
                });
            }
            text += '>';
            EndLine(text);
            ++depth;
            if (!current.GetContent().empty()) {
                Indent(text);
                AppendXmlEscapedText(text, current.GetContent());
                EndLine(text);
            }
            frame.nextChild = 0;
        }
        if (frame.nextChild < current.GetChildCount()) {
            const CXmlNode* child = current.GetChild(static_cast<unsigned int>(frame.nextChild++));
            open.push_back(CFrame{child, -1});
        } else {
            --depth;
            Indent(text);
            text += "</";
            text += current.GetName();
            text += '>';
            EndLine(text);
            open.pop_back();
        }
        if (out && text.size() >= pieceSize) {
            out->write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    }
}

std::string XmlTreeToString(const CXmlNode* node, bool oneLine)
{
    std::string text;
    CXmlStreamHandler writer;
    writer.SetOneLine(oneLine);
    writer.WriteNodeTree(node, text);
    return text;
}

}  // namespace vosk
