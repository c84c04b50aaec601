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
    if (!current)
        return;
    if (current->content) {
        current->content->assign(text.data(), text.size());
        return;
    }
    if (text.empty())
        return;
    // Right after the element when nothing follows it yet (as for an element holding only
    // text), so the content lies beside the node it belongs to.
    char* const after = reinterpret_cast<char*>(current) + current->PlaceBytes();
    if (after == nextPlace && static_cast<std::size_t>(placesEnd - nextPlace) >= sizeof(std::string)) {
        memorypool_detail::MarkInUse(nextPlace, sizeof(std::string));
        current->content = new (nextPlace) std::string(text);
        current->contentInPlace = true;
        nextPlace += sizeof(std::string);
        return;
    }
    current->content = new std::string(text);
}

void CXmlHandler::StartElement(const std::string& name, const CXmlAttributeList& attributes)
{
    if (watcher && !Admitted(name))
        return;
    std::size_t textSize = 0;
    for (const CXmlAttribute& attribute : attributes)
        textSize += attribute.name.size() + attribute.value.size();
    CXmlNode* node = NewNode(name, CXmlNode::RoomFor(attributes.size(), textSize));
    if (!node)
        return;
    if (!attributes.empty())
        node->Reserve(attributes.size(), textSize);
    for (const CXmlAttribute& attribute : attributes)
        node->AddAttributeText(attribute.name, attribute.value);
    Attach(node);
}

void CXmlHandler::OpenElement(std::string_view name, const CXmlAttributeView* attributes, std::size_t count)
{
    if (watcher && !Admitted(name))
        return;
    std::size_t textSize = 0;
    for (std::size_t i = 0; i < count; ++i)
        textSize += attributes[i].name.size() + attributes[i].value.size();
    CXmlNode* node = NewNode(name, CXmlNode::RoomFor(count, textSize));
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
    // The chunk left is the nodes' now: it goes back when the last of them is freed.
    const unsigned shift = chunk ? std::min(chunkShift + 1, CXmlNodeChunk::maxShift) : CXmlNodeChunk::minShift;
    ReleaseSpare();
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
    if (chunk)
        chunk->Release(CXmlNodeChunk::reserve - placed);
    chunk = nullptr;
    nextPlace = placesEnd = nullptr;
    placed = 0;
}

}  // namespace vosk
