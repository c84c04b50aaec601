#pragma once
// Trees for the XML fuzzers: reading a text or a file into a tree that frees itself,
// comparing two trees, and reading everything a caller could read from one.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "vosk/utils/xml/xml.h"

namespace fuzzsupport {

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

// Reads the text as the contents of a file.
inline CTree ParseAsFile(const std::string& text)
{
    static CMemoryFile file("pindle_fuzz_xml");
    file.Write(text);
    return CTree(vosk::XmlReadFile(file.Path()));
}

// Same names, contents, attributes (by name; the order they were added in may differ) and
// children in order; no recursion.
inline bool SameTree(const vosk::CXmlNode* a, const vosk::CXmlNode* b)
{
    std::vector<std::pair<const vosk::CXmlNode*, const vosk::CXmlNode*>> work = {{a, b}};
    while (!work.empty()) {
        const vosk::CXmlNode* x = work.back().first;
        const vosk::CXmlNode* y = work.back().second;
        work.pop_back();
        if (!x || !y) {
            if (x != y)
                return false;
            continue;
        }
        if (x->GetName() != y->GetName() || x->GetContent() != y->GetContent() ||
            x->GetAttributeCount() != y->GetAttributeCount() || x->GetChildCount() != y->GetChildCount())
            return false;
        for (int i = 0; i < x->GetAttributeCount(); ++i) {
            const int at = y->FindAttribute(x->GetAttributeName(i));
            if (at < 0 || x->GetAttributeText(i) != y->GetAttributeText(at))
                return false;
        }
        for (int i = 0; i < x->GetChildCount(); ++i)
            work.emplace_back(x->GetChild(i), y->GetChild(i));
    }
    return true;
}

// Reads every name, content and attribute in every form a caller uses; returns the node count.
inline int Exercise(const vosk::CXmlNode* root)
{
    int nodes = 0;
    std::vector<const vosk::CXmlNode*> work;
    if (root)
        work.push_back(root);
    while (!work.empty()) {
        const vosk::CXmlNode* node = work.back();
        work.pop_back();
        ++nodes;
        FUZZ_CHECK(!node->GetName().empty());
        for (int i = 0; i < node->GetAttributeCount(); ++i) {
            const std::string name = node->GetAttributeName(i);
            FUZZ_CHECK(node->FindAttribute(name) == i);
            FUZZ_CHECK(node->HasAttribute(name));
            int number = 0;
            node->ReadAttribute(name, number);
            float real = 0;
            node->ReadAttribute(name, real);
            std::string text;
            node->ReadAttribute(name, text);
            FUZZ_CHECK(text == node->GetAttributeText(i));
            (void)vosk::CAnyContainerCast<double>(node->GetAttributeValue(name));
        }
        FUZZ_CHECK(node->GetAttributeName(node->GetAttributeCount()).empty());
        int number = 0;
        vosk::XmlConvertTo(const_cast<vosk::CXmlNode*>(node), number);
        bool flag = false;
        vosk::XmlConvertTo(const_cast<vosk::CXmlNode*>(node), flag);
        for (int i = 0; i < node->GetChildCount(); ++i) {
            FUZZ_CHECK(node->GetChild(i)->GetFather() == node);
            work.push_back(node->GetChild(i));
        }
        FUZZ_CHECK(node->GetChild(static_cast<unsigned int>(node->GetChildCount())) == nullptr);
    }
    return nodes;
}

}  // namespace fuzzsupport
