/*
 * Builds the node tree from the parser's events, placing nodes and texts one after another in
 * chunks. A start tag goes through OpenNode, which asks the watcher, takes a place and links the
 * node under current; a text is written into a room at nextPlace, then kept or given up. The
 * fields nextPlace, placesEnd and placed describe the chunk being filled and change together,
 * since placed is what the chunk is told when it is left. StartDocument resets this state before a
 * parse, and EndDocument lets go of the chunks.
 */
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
    skipLimit = limits.textBytes;
}

void CXmlHandler::StartDocument()
{
    // Comes before root is cleared, because a parse that never reached EndDocument still holds its
    // chunks and has to pass its root on to them.
    LeaveDocument();
    root = nullptr;
    current = nullptr;
    stopped = false;
    skipLimit = limits.textBytes;
    counts = CXmlTreeCounts();
    firstShift = CXmlNodeChunk::minShift;
}

void CXmlHandler::EndDocument() { LeaveDocument(); }

void CXmlHandler::Characters(const std::string& text) { TakeText(text); }

void CXmlHandler::TakeText(std::string_view text)
{
    if (!current) {
        SkipText(text.size());
        return;
    }
    const CTextRoom room = OpenTextRoom(text.size());
    if (room.begin) {
        std::memcpy(room.begin, text.data(), text.size());
        KeepText(text.size());
        return;
    }
    // Too long for a chunk: on the heap. An earlier text in the chunk being filled is given
    // back here, where that chunk's count is kept.
    if (!AdmitsText(text))
        return;
    if (current->content && text.size() > current->content->capacity)
        DropContent();
    current->SetContent(text);
}

bool CXmlHandler::AdmitsTextBytes(std::size_t bytes)
{
    if (watcher && counts.textBytes + bytes > limits.textBytes)
        return StopAt(EXmlTreeLimit::kTextBytes);
    return true;
}

bool CXmlHandler::AdmitsText(std::string_view text)
{
    if (watcher) {
        if (counts.textBytes + text.size() > limits.textBytes)
            return StopAt(EXmlTreeLimit::kTextBytes);
        if (!watcher->AdmitText(current, text)) {
            Stop();
            return false;
        }
    }
    // Counts a text even if a later run replaces it: runs of 10 and 5 bytes in one element add 15.
    counts.textBytes += text.size();
    return true;
}

CXmlHandler::CTextRoom CXmlHandler::OpenTextRoom(std::size_t least)
{
    const std::size_t bytes = CXmlNode::ContentPlaceBytes(least);
    if (bytes > maxTextPlace)
        return CTextRoom();
    if (static_cast<std::size_t>(placesEnd - nextPlace) < bytes && !TakeChunk(bytes))
        return CTextRoom();
    // The room reaches textWindow bytes past the place asked for, cut at the chunk's end: for a
    // 40-byte place it is 4136 bytes long with 10000 left, and 1000 with 1000 left. nextPlace
    // stays put, so a room that is given up uses no space.
    roomEnd = nextPlace + std::min(static_cast<std::size_t>(placesEnd - nextPlace), bytes + textWindow);
    memorypool_detail::MarkInUse(nextPlace, static_cast<std::size_t>(roomEnd - nextPlace));
    CTextRoom room;
    room.begin = nextPlace + sizeof(CXmlNode::CContent);
    room.end = roomEnd;
    return room;
}

void CXmlHandler::CloseTextRoom()
{
    // After a kept text nextPlace has already moved past it, so only the unused rest of the room
    // is marked free.
    memorypool_detail::MarkFree(nextPlace, static_cast<std::size_t>(roomEnd - nextPlace));
    roomEnd = nullptr;
}

void CXmlHandler::KeepText(std::size_t size)
{
    char* const text = nextPlace + sizeof(CXmlNode::CContent);
    if (!current || !AdmitsText(std::string_view(text, size))) {
        CloseTextRoom();
        return;
    }
    CXmlNode::CContent* const content = current->content;
    // A text that fits the old place is copied there and the room is given up: 12 bytes over a
    // capacity of 20 leave size 12 and capacity 20.
    if (content && size <= content->capacity) {
        std::memcpy(current->ContentBytes(), text, size);
        content->size = static_cast<std::uint32_t>(size);
        CloseTextRoom();
        return;
    }
    if (content)
        DropContent();
    if (size == 0) {
        CloseTextRoom();
        return;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(size);
    current->content = new (nextPlace) CXmlNode::CContent{length, length, static_cast<std::uint8_t>(chunkShift)};
    current->contentPlace = CXmlNode::CONTENT_CHUNK;
    nextPlace += CXmlNode::ContentPlaceBytes(size);
    // A text counts as a place beside the nodes, which is why DropContent takes one off again.
    ++placed;
    CloseTextRoom();
}

void CXmlHandler::DropContent()
{
    const CXmlNode::CContent* const content = current->content;
    // The shift stored with the content leads from its address to its chunk. Only a place in the
    // chunk being filled is still counted in placed; content elsewhere is left to the node.
    if (current->contentPlace == CXmlNode::CONTENT_CHUNK &&
        CXmlNodeChunk::Of(content, content->shift) == chunk) {
        // A place of the chunk being filled: not counted when the builder leaves it.
        memorypool_detail::MarkFree(current->content, CXmlNode::ContentPlaceBytes(content->capacity));
        --placed;
        current->content = nullptr;
        return;
    }
    current->DropContent();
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
    // The min keeps the subtraction from wrapping below zero. With a limit of 10 and 8 counted, 2
    // are left, and the third equals sign stops the tree.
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

// Called only with a watcher set, so it is used here without a test. The limits come first: the
// watcher is not asked about an element that would pass them.
bool CXmlHandler::Admitted(std::string_view name, std::size_t count, std::size_t bytes)
{
    if (stopped)
        return false;
    if (counts.attributes + count > limits.attributes)
        return StopAt(EXmlTreeLimit::kAttributes);
    if (counts.textBytes + bytes > limits.textBytes)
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
    skipLimit = 0;
    current = nullptr;
}

bool CXmlHandler::PassedSkipLimit(std::size_t bytes)
{
    counts.textBytes -= bytes;
    return stopped ? false : StopAt(EXmlTreeLimit::kTextBytes);
}

bool CXmlHandler::StopAt(EXmlTreeLimit limit)
{
    // Stops first, so that the watcher finds the handler already stopped when it is told.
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

bool CXmlHandler::TakeChunk(std::size_t least)
{
    // The chunk left is the nodes' now: it goes back when the last of them is freed.
    unsigned shift = chunk ? std::min(chunkShift + 1, CXmlNodeChunk::maxShift) : firstShift;
    // A chunk's header takes part of its size, so the shift grows until what remains holds the
    // place asked for, or the largest size is reached.
    while (shift < CXmlNodeChunk::maxShift && (std::size_t{1} << shift) - CXmlNodeChunk::headerBytes < least)
        ++shift;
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
    // Runs before chunk is replaced, as it reports placed to the old one, and also when none was
    // taken: the handler then has no free places, and the next node tries again from firstShift.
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
    // While the first chunk is still being filled, it is both the document's head and the current
    // chunk, and one call leaves it in both roles. Otherwise the current chunk is left first and
    // the head after it. Both pointers end up null, so calling this again does nothing.
    if (chunk && chunk == document) {
        chunk->LeaveDocument(placed, root);
        chunk = nullptr;
        nextPlace = placesEnd = nullptr;
        placed = 0;
        document = nullptr;
        return;
    }
    ReleaseSpare();
    if (document)
        document->LeaveDocument(root);
    document = nullptr;
}

}  // namespace vosk
