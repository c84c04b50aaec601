#pragma once
// CXmlHandler: builds an element tree from the parser's events.
//
// Each start tag makes a node under the open element (the first one becomes the root); text
// replaces the open element's content (the last run inside an element wins); an end tag
// closes the open element whatever name it carries. When a document holds several top-level
// elements the last one is the root and the earlier trees are freed.
//
// The handler never frees the tree it hands out: the caller takes the root with GetRootNode
// and frees it with CXmlNode::FreeNode. Depends on the parser and the node. Main thread only.

#include <string>

#include "vosk/utils/xml/xml_node.h"
#include "vosk/utils/xml/xml_parser.h"

namespace vosk {

class CXmlHandler : public CXmlHandlerInterface
{
public:
    CXmlHandler() = default;
    ~CXmlHandler() override = default;
    CXmlHandler(const CXmlHandler&) = delete;
    CXmlHandler& operator=(const CXmlHandler&) = delete;

    void StartDocument() override;
    void EndDocument() override;
    void Characters(const std::string& text) override;
    void StartElement(const std::string& name, const CXmlAttributeList& attributes) override;
    void EndElement(const std::string& name) override;

    // The root of the last parse, or null when it found no element.
    CXmlNode* GetRootNode() const { return root; }

private:
    CXmlNode* root = nullptr;
    CXmlNode* current = nullptr;
};

}  // namespace vosk
