#pragma once
// Helpers shared by the XML tests: a handler that records the parser's events as text, and
// parsing a text or a file straight into a tree that frees itself.

#include <memory>
#include <string>
#include <vector>

#include "vosk/utils/xml/xml.h"

namespace xmltest {

// Events as "start", "end", "S:name[a=1,b=2]", "T:text" and "E:name".
struct CRecordingHandler : vosk::CXmlHandlerInterface
{
    std::vector<std::string> events;
    void StartDocument() override { events.push_back("start"); }
    void EndDocument() override { events.push_back("end"); }
    void Characters(const std::string& text) override { events.push_back("T:" + text); }
    void StartElement(const std::string& name, const vosk::CXmlAttributeList& attributes) override
    {
        std::string event = "S:" + name + "[";
        for (std::size_t i = 0; i < attributes.size(); ++i)
            event += (i ? "," : "") + attributes[i].name + "=" + attributes[i].value;
        events.push_back(event + "]");
    }
    void EndElement(const std::string& name) override { events.push_back("E:" + name); }
};

inline std::vector<std::string> StringEvents(const std::string& text)
{
    CRecordingHandler handler;
    vosk::CXmlParser parser;
    parser.ParseString(text, handler);
    return handler.events;
}

struct CFreeNode
{
    void operator()(vosk::CXmlNode* node) const { vosk::CXmlNode::FreeNode(node); }
};
typedef std::unique_ptr<vosk::CXmlNode, CFreeNode> CTree;

inline CTree ParseText(const std::string& text)
{
    vosk::CXmlHandler handler;
    vosk::CXmlParser parser;
    parser.ParseString(text, handler);
    return CTree(handler.GetRootNode());
}

// The text read line by line, as a file's contents are.
inline CTree ParseLinesText(const std::string& text)
{
    vosk::CXmlHandler handler;
    vosk::CXmlParser parser;
    parser.ParseLines(text, handler);
    return CTree(handler.GetRootNode());
}

inline CTree ParseFile(const std::string& fileName)
{
    return CTree(vosk::XmlReadFile(fileName));
}

inline std::string AttributeText(const vosk::CXmlNode& node, const std::string& name)
{
    return node.GetAttributeText(node.FindAttribute(name));
}

}  // namespace xmltest
