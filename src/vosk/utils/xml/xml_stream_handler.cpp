#include "vosk/utils/xml/xml_stream_handler.h"

#include <algorithm>
#include <sstream>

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

void CXmlStreamHandler::CollectAttributes(const CXmlNode& node)
{
    const int count = node.GetAttributeCount();
    sorted.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        sorted[i].name = node.GetAttributeName(i);
        sorted[i].value = node.GetAttributeText(i);
    }
    auto byName = [](const CXmlAttribute& a, const CXmlAttribute& b) { return a.name < b.name; };
    if (!std::is_sorted(sorted.begin(), sorted.end(), byName))
        std::sort(sorted.begin(), sorted.end(), byName);
}

void CXmlStreamHandler::WriteNodeTree(const CXmlNode* node, std::ostream& out)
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
        if (frame.nextChild < 0) {
            CollectAttributes(*frame.node);
            WriteStartTag(frame.node->GetName(), sorted, out);
            if (!frame.node->GetContent().empty())
                WriteText(frame.node->GetContent(), out);
            frame.nextChild = 0;
        }
        if (frame.nextChild < frame.node->GetChildCount()) {
            const CXmlNode* child = frame.node->GetChild(static_cast<unsigned int>(frame.nextChild++));
            open.push_back(CFrame{child, -1});
            continue;
        }
        WriteEndTag(frame.node->GetName(), out);
        open.pop_back();
    }
}

std::string XmlTreeToString(const CXmlNode* node, bool oneLine)
{
    std::ostringstream out;
    CXmlStreamHandler writer;
    writer.SetOneLine(oneLine);
    writer.WriteNodeTree(node, out);
    return out.str();
}

}  // namespace vosk
