#pragma once
// A tree the game's XML reader made, walked by the tests: the first child of a node by a name,
// every child by a name, an attribute's text; and a file's whole tree, freed with its owner.
// A null node has no children and no attributes.

#include <memory>
#include <string>
#include <vector>

#include "vosk/utils/xml/xml_file.h"

namespace testsupport {

inline const vosk::CXmlNode* XmlChild(const vosk::CXmlNode* node, const std::string& name)
{
    for (int i = 0; node && i < node->GetChildCount(); ++i)
        if (node->GetChild(unsigned(i))->GetName() == name)
            return node->GetChild(unsigned(i));
    return nullptr;
}

inline std::vector<const vosk::CXmlNode*> XmlChildren(const vosk::CXmlNode* node, const std::string& name)
{
    std::vector<const vosk::CXmlNode*> found;
    for (int i = 0; node && i < node->GetChildCount(); ++i)
        if (node->GetChild(unsigned(i))->GetName() == name)
            found.push_back(node->GetChild(unsigned(i)));
    return found;
}

// "" when the attribute is missing.
inline std::string XmlAttribute(const vosk::CXmlNode* node, const std::string& name)
{
    std::string text;
    if (node)
        node->ReadAttribute(name, text);
    return text;
}

using XmlTree = std::unique_ptr<vosk::CXmlNode, void (*)(vosk::CXmlNode*)>;

// Null when the file cannot be read.
inline XmlTree ReadXmlTree(const std::string& file) { return XmlTree(vosk::XmlReadFile(file), &vosk::CXmlNode::FreeNode); }

}  // namespace testsupport
