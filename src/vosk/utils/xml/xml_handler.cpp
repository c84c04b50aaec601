#include "vosk/utils/xml/xml_handler.h"

namespace vosk {

void CXmlHandler::StartDocument()
{
    root = nullptr;
    current = nullptr;
}

void CXmlHandler::EndDocument() {}

void CXmlHandler::Characters(const std::string& text)
{
    if (current)
        current->SetContent(text);
}

void CXmlHandler::StartElement(const std::string& name, const CXmlAttributeList& attributes)
{
    CXmlNode* node = CXmlNode::CreateNewNode();
    if (!node)
        return;
    node->SetName(name);
    node->ReserveAttributes(attributes.size());
    for (const CXmlAttribute& attribute : attributes)
        node->AddAttributeText(attribute.name, attribute.value);
    if (current) {
        current->AddChild(node);
    } else {
        // A further top-level element replaces the earlier tree.
        CXmlNode::FreeNode(root);
        root = node;
    }
    current = node;
}

void CXmlHandler::EndElement(const std::string& name)
{
    (void)name;
    if (current)
        current = current->GetFather();
}

}  // namespace vosk
