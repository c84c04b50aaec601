#include "vosk/utils/xml/xml_handler.h"

#include <algorithm>
#include <new>

#include "vosk/utils/xml/xml_parser.h"

namespace vosk {

CXmlHandler::~CXmlHandler() { ReleaseSpareSlots(); }

void CXmlHandler::StartDocument()
{
    root = nullptr;
    current = nullptr;
    stopped = false;
}

void CXmlHandler::EndDocument() { ReleaseSpareSlots(); }

void CXmlHandler::Characters(const std::string& text) { TakeText(text); }

void CXmlHandler::TakeText(std::string_view text)
{
    if (current)
        current->content.assign(text.data(), text.size());
}

void CXmlHandler::StartElement(const std::string& name, const CXmlAttributeList& attributes)
{
    if (watcher && !Admitted(name))
        return;
    CXmlNode* node = NewNode(name);
    if (!node)
        return;
    node->ReserveAttributes(attributes.size());
    for (const CXmlAttribute& attribute : attributes)
        node->AddAttributeText(attribute.name, attribute.value);
    Attach(node);
}

void CXmlHandler::OpenElement(std::string_view name, const CXmlAttributeView* attributes, std::size_t count)
{
    if (watcher && !Admitted(name))
        return;
    CXmlNode* node = NewNode(name);
    if (!node)
        return;
    if (count > 0)
        node->AddSortedAttributes(attributes, count);
    Attach(node);
}

void CXmlHandler::EndElement(const std::string& name)
{
    (void)name;
    CloseElement();
}

bool CXmlHandler::Admitted(std::string_view name)
{
    if (!stopped && watcher->Admit(current, name))
        return true;
    // No open element: later text and end tags go nowhere, and the tree stays as it is.
    stopped = true;
    current = nullptr;
    return false;
}

void CXmlHandler::AttachRoot(CXmlNode* node)
{
    CXmlNode::FreeNode(root);
    root = node;
}

bool CXmlHandler::TakeSlots()
{
    spareCount = CXmlNode::GetMemoryPool()->AllocateSlots(spareSlots, batch);
    nextSpare = 0;
    batch = std::min(batch * 2, maxBatch);
    return spareCount != 0;
}

void CXmlHandler::ReleaseSpareSlots()
{
    // Last taken goes back first, so the pool's free slots end up as they were.
    std::reverse(spareSlots + nextSpare, spareSlots + spareCount);
    CXmlNode::GetMemoryPool()->FreeMany(spareSlots + nextSpare, spareCount - nextSpare);
    spareCount = 0;
    nextSpare = 0;
    batch = 1;
}

}  // namespace vosk
