#include "vosk/utils/xml/xml_handler.h"

#include <algorithm>
#include <new>

#include "vosk/utils/xml/xml_parser.h"

namespace vosk {

CXmlHandler::~CXmlHandler() { ReleaseSpare(); }

void CXmlHandler::StartDocument()
{
    root = nullptr;
    current = nullptr;
    stopped = false;
}

void CXmlHandler::EndDocument() { ReleaseSpare(); }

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

bool CXmlHandler::TakeChunk()
{
    // The full chunk is the nodes' now: it goes back when the last of them is freed.
    const unsigned shift = chunk ? std::min(chunkShift + 1, CXmlNodeChunk::maxShift) : CXmlNodeChunk::minShift;
    chunk = CXmlNodeChunk::Take(shift);
    if (!chunk) {
        nextPlace = placesEnd = nullptr;
        return false;
    }
    chunkShift = shift;
    nextPlace = chunk->FirstPlace();
    placesEnd = chunk->EndOfPlaces();
    return true;
}

void CXmlHandler::ReleaseSpare()
{
    // With no place left the chunk is wholly the nodes' (and may be gone already).
    if (chunk && nextPlace != placesEnd)
        chunk->Release(static_cast<std::uint32_t>((placesEnd - nextPlace) / CXmlNodeChunk::placeBytes));
    chunk = nullptr;
    nextPlace = placesEnd = nullptr;
}

}  // namespace vosk
