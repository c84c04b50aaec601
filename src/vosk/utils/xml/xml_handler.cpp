#include "vosk/utils/xml/xml_handler.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "vosk/utils/xml/xml_parser.h"

namespace vosk {

CXmlHandler::~CXmlHandler() { LeaveDocument(); }

void CXmlHandler::SetWatcher(CXmlElementWatcher* newWatcher)
{
    watcher = newWatcher;
    limits = watcher ? watcher->GetTreeLimits() : CXmlTreeLimits();
}

void CXmlHandler::StartDocument()
{
    LeaveDocument();
    root = nullptr;
    current = nullptr;
    stopped = false;
    counts = CXmlTreeCounts();
}

void CXmlHandler::EndDocument() { LeaveDocument(); }

void CXmlHandler::Characters(const std::string& text) { TakeText(text); }

void CXmlHandler::TakeText(std::string_view text)
{
    if (!current)
        return;
    if (watcher) {
        if (counts.textBytes + text.size() > limits.textBytes) {
            StopAt(EXmlTreeLimit::kTextBytes);
            return;
        }
        if (!watcher->AdmitText(current, text)) {
            Stop();
            return;
        }
    }
    counts.textBytes += text.size();
    if (current->content) {
        current->NoteHeld();
        current->content->assign(text.data(), text.size());
        return;
    }
    if (text.empty())
        return;
    // Right after the element when nothing follows it yet (as for an element holding only
    // text), so the content lies beside the node it belongs to.
    char* const after = reinterpret_cast<char*>(current) + current->PlaceBytes();
    if (after == nextPlace && static_cast<std::size_t>(placesEnd - nextPlace) >= sizeof(std::string)) {
        // A text up to that length is held in the string itself; a longer one on the heap.
        if (text.size() > CXmlNode::shortName)
            current->NoteHeld();
        memorypool_detail::MarkInUse(nextPlace, sizeof(std::string));
        current->content = new (nextPlace) std::string(text);
        current->contentInPlace = true;
        nextPlace += sizeof(std::string);
        return;
    }
    current->NoteHeld();
    current->content = new std::string(text);
}

void CXmlHandler::StartElement(const std::string& name, const CXmlAttributeList& attributes)
{
    // Added one by one: a list from elsewhere than the parser may be in any order.
    const std::size_t textSize = TextSizeOf(attributes.data(), attributes.size());
    OpenNode(name, name.size(), attributes.size(), textSize, textSize, [&](CXmlNode& node, std::size_t) {
        node.Reserve(attributes.size(), textSize);
        for (const CXmlAttribute& attribute : attributes)
            node.AddAttributeText(attribute.name, attribute.value);
    });
}

void CXmlHandler::EndElement(const std::string& name)
{
    (void)name;
    CloseElement();
}

bool CXmlHandler::AdmitsTag(std::string_view tag)
{
    if (!watcher || stopped)
        return true;
    const std::size_t left = limits.attributes - std::min(limits.attributes, counts.attributes);
    std::size_t equals = 0;
    const char* const end = tag.data() + tag.size();
    for (const char* p = tag.data(); p != end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '=', static_cast<std::size_t>(end - p)));
        if (!p)
            break;
        if (++equals > left)
            return StopAt(EXmlTreeLimit::kAttributes);
    }
    return true;
}

bool CXmlHandler::Admitted(std::string_view name, std::size_t count, std::size_t attributeBytes)
{
    if (stopped)
        return false;
    if (counts.attributes + count > limits.attributes)
        return StopAt(EXmlTreeLimit::kAttributes);
    if (counts.textBytes + attributeBytes > limits.textBytes)
        return StopAt(EXmlTreeLimit::kTextBytes);
    if (watcher->Admit(current, name))
        return true;
    Stop();
    return false;
}

void CXmlHandler::Stop()
{
    // No open element: later text and end tags go nowhere, and the tree stays as it is.
    stopped = true;
    current = nullptr;
}

bool CXmlHandler::StopAt(EXmlTreeLimit limit)
{
    Stop();
    watcher->OnTreeLimit(limit);
    return false;
}

void CXmlHandler::AttachRoot(CXmlNode* node)
{
    // The earlier tree may share the chunks of the new one, which then holds freed places.
    if (root)
        node->NoteChange();
    CXmlNode::FreeNode(root);
    root = node;
}

bool CXmlHandler::TakeChunk()
{
    // The chunk left is the nodes' now: it goes back when the last of them is freed.
    const unsigned shift = chunk ? std::min(chunkShift + 1, CXmlNodeChunk::maxShift) : CXmlNodeChunk::minShift;
    CXmlNodeChunk* const taken = CXmlNodeArena::Shared().Take(shift);
    if (taken) {
        if (document) {
            document->AddToDocument(taken);
        } else {
            taken->StartDocument();
            document = taken;
            // Nodes of this document under an open element of an earlier one.
            if (current)
                current->NoteChange();
        }
    }
    ReleaseSpare();
    chunk = taken;
    if (!chunk)
        return false;
    chunkShift = shift;
    nextPlace = chunk->FirstPlace();
    placesEnd = chunk->EndOfPlaces();
    return true;
}

void CXmlHandler::ReleaseSpare()
{
    if (chunk)
        chunk->LeavePlaces(placed);
    chunk = nullptr;
    nextPlace = placesEnd = nullptr;
    placed = 0;
}

void CXmlHandler::LeaveDocument()
{
    ReleaseSpare();
    if (document)
        document->LeaveDocument(root);
    document = nullptr;
}

}  // namespace vosk
