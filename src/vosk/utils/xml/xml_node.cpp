#include "vosk/utils/xml/xml_node.h"
#include "vosk/utils/xml/xml_node_arena.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <new>

namespace vosk {

namespace {

const CAnyContainer& EmptyContainer()
{
    static const CAnyContainer empty;
    return empty;
}

}  // namespace

CXmlNode::CXmlNode()
{
    static_assert(sizeof(CXmlNode) + poolRoom == sizeof(CXmlNodePoolSlot), "a pool slot's room is measured");
}

void CXmlNode::SetContent(std::string_view text)
{
    if (content && text.size() <= content->capacity) {
        // Written over the old text where it lies (which `text` may be part of).
        std::memmove(ContentBytes(), text.data(), text.size());
        content->size = static_cast<std::uint32_t>(text.size());
        return;
    }
    if (content)
        DropContent();
    if (!text.empty())
        MakeContent(text);
}

void CXmlNode::MakeContent(std::string_view text)
{
    constexpr std::size_t shrunk = poolRoom - contentRoom;
    static_assert(shrunk % alignof(CContent) == 0, "the content is aligned");
    const std::uint32_t size = static_cast<std::uint32_t>(text.size());
    if (chunkShift == 0 && roomBytes == poolRoom && sizeof(CContent) + text.size() <= contentRoom &&
        (!attributes || !BlockInRoom() || BlockBytes(attributes->capacity, attributes->textCapacity) <= shrunk)) {
        roomBytes = static_cast<std::uint16_t>(shrunk);
        content = new (Room() + shrunk) CContent{size, static_cast<std::uint32_t>(contentRoom - sizeof(CContent)), 0};
        contentPlace = CONTENT_ROOM;
    } else {
        void* const memory = std::malloc(sizeof(CContent) + text.size());
        if (!memory)
            return;
        NoteHeld();
        content = new (memory) CContent{size, size, 0};
        contentPlace = CONTENT_HEAP;
    }
    std::memcpy(ContentBytes(), text.data(), text.size());
}

void CXmlNode::EndHeapContent() const
{
    if (contentPlace == CONTENT_HEAP)
        std::free(content);
}

void CXmlNode::DropContent()
{
    if (contentPlace == CONTENT_CHUNK) {
        CXmlNodeChunk* const chunk = CXmlNodeChunk::Of(content, content->shift);
        memorypool_detail::MarkFree(content, ContentPlaceBytes(content->capacity));
        chunk->DropPlace();
    } else {
        EndHeapContent();
    }
    content = nullptr;
    contentPlace = CONTENT_HEAP;
}

void CXmlNode::FreeContent() const
{
    if (contentPlace == CONTENT_CHUNK) {
        CXmlNodeChunk* const chunk = CXmlNodeChunk::Of(content, content->shift);
        memorypool_detail::MarkFree(content, ContentPlaceBytes(content->capacity));
        chunk->Release(1);
    } else {
        EndHeapContent();
    }
}

void* CXmlNode::PoolBlockMemory(std::size_t bytes)
{
    NoteHeld();
    return GetMemoryPool()->Allocate(bytes);
}

void* CXmlNode::NewSlot()
{
    if (CXmlNodeSlotBatch* batch = CXmlNodeSlotBatch::Active())
        return batch->Take();
    return GetMemoryPool()->Allocate(sizeof(CXmlNodePoolSlot));
}

CXmlNode* CXmlNode::CreateNewNode()
{
    void* slot = NewSlot();
    return slot ? new (slot) CXmlNode : nullptr;
}

CXmlNode* CXmlNode::CreateNewNode(const std::string& nodeName)
{
    void* slot = NewSlot();
    if (!slot)
        return nullptr;
    // Made as a node alone is (a pool slot's room, no chunk, no father yet), its name made
    // with it rather than assigned after.
    return new (slot) CXmlNode(std::string_view(nodeName), poolRoom, 0, nullptr);
}

namespace {

thread_local CXmlNodeSlotBatch* activeSlotBatch = nullptr;

}  // namespace

CXmlNodeSlotBatch::CXmlNodeSlotBatch()
{
    if (activeSlotBatch)
        return;
    activeSlotBatch = this;
    active = true;
}

CXmlNodeSlotBatch::~CXmlNodeSlotBatch()
{
    if (!active)
        return;
    activeSlotBatch = nullptr;
    // Given back last given first: the pool hands them out again in the order it gave them.
    std::reverse(slots + next, slots + given);
    CXmlNode::GetMemoryPool()->FreeMany(slots + next, given - next);
}

CXmlNodeSlotBatch* CXmlNodeSlotBatch::Active() { return activeSlotBatch; }

void* CXmlNodeSlotBatch::Take()
{
    if (next == given) {
        given = CXmlNode::GetMemoryPool()->AllocateSlots(slots, batchSize);
        next = 0;
        if (given == 0)
            return nullptr;
    }
    return slots[next++];
}

void CXmlNode::FreeNode(CXmlNode* node)
{
    if (!node)
        return;
    const unsigned shift = node->chunkShift;
    if (shift != 0) {
        CXmlNodeChunk* const document = CXmlNodeChunk::Of(node, shift)->Document();
        if (document->IsWholeDocument(node) && !node->father) {
            for (std::size_t i = 0; i < document->GetHolderCount(); ++i)
                GetMemoryPool()->Free(document->GetHolder(i)->ReleaseHeld());
            document->FreeDocument();
            return;
        }
    }
    const std::size_t bytes = node->PlaceBytes();
    node->~CXmlNode();
    if (shift == 0) {
        GetMemoryPool()->Free(node);
        return;
    }
    memorypool_detail::MarkFree(node, bytes);
    CXmlNodeChunk::Of(node, shift)->Release(1);
}

// Out of line: rare, and kept out of the paths that build a tree.
void CXmlNode::NoteChange() const
{
    if (chunkShift != 0)
        CXmlNodeChunk::Of(this, chunkShift)->Document()->MarkChanged();
}

void CXmlNode::NoteHeld() const
{
    if (chunkShift != 0)
        CXmlNodeChunk::Of(this, chunkShift)->Document()->AddHolder(this);
}

bool CXmlNode::ReserveMore(std::size_t count, std::size_t textSize)
{
    const std::size_t usedText = attributes ? attributes->textSize : 0;
    std::size_t capacity = count;
    std::size_t textCapacity = usedText + textSize;
    // A first block that the node's room holds is given room for a few more short
    // attributes there, as a written element adds them one by one.
    if (!attributes &&
        BlockBytes(std::max(capacity, firstCapacity), std::max(textCapacity, firstTextCapacity)) <= roomBytes) {
        capacity = std::max(capacity, firstCapacity);
        textCapacity = std::max(textCapacity, firstTextCapacity);
    }
    if (attributes) {
        capacity = std::max<std::size_t>(capacity, attributes->capacity);
        // A block inside the node grows where it is while the room allows: the texts move up
        // past the new records (the doubled room first, then just what is asked).
        if (BlockInRoom() &&
            (GrowInPlace(std::max<std::size_t>(capacity, attributes->capacity * 2),
                         std::max<std::size_t>(textCapacity, attributes->textCapacity * 2)) ||
             GrowInPlace(capacity, textCapacity)))
            return true;
        // Grown one by one: double, so adding n attributes moves them O(log n) times.
        capacity = std::max<std::size_t>(capacity, attributes->capacity * 2);
        textCapacity = std::max<std::size_t>(textCapacity, attributes->textCapacity * 2);
    }
    void* memory = BlockMemory(BlockBytes(capacity, textCapacity));
    if (!memory)
        return false;
    CAttributeBlock* old = attributes;
    PlaceBlock(memory, capacity, textCapacity);
    if (old) {
        attributes->count = old->count;
        attributes->textSize = old->textSize;
        std::memcpy(attributes->Records(), old->Records(), old->count * sizeof(CAttribute));
        std::memcpy(attributes->Text(), old->Text(), old->textSize);
        if (old->containers) {
            attributes->containers = new CAnyContainer*[capacity]();
            std::copy(old->containers, old->containers + old->count, attributes->containers);
            delete[] old->containers;
        }
        if (static_cast<void*>(old) != Room())
            GetMemoryPool()->Free(old);
    }
    return true;
}

bool CXmlNode::GrowInPlace(std::size_t capacity, std::size_t textCapacity)
{
    if (BlockBytes(capacity, textCapacity) > roomBytes)
        return false;
    char* const text = attributes->Text();
    std::memmove(text + (capacity - attributes->capacity) * sizeof(CAttribute), text, attributes->textSize);
    if (attributes->containers) {
        CAnyContainer** containers = new CAnyContainer*[capacity]();
        std::copy(attributes->containers, attributes->containers + attributes->count, containers);
        delete[] attributes->containers;
        attributes->containers = containers;
    }
    attributes->capacity = static_cast<std::uint32_t>(capacity);
    attributes->textCapacity = static_cast<std::uint32_t>(textCapacity);
    return true;
}

void* CXmlNode::EndAttributeBlock() const
{
    const CAttributeBlock* block = attributes;
    // The block is only read when it holds containers: freeing a tree need not bring every
    // node's block into the cache.
    if (attributeContainers && block->containers) {
        for (std::size_t i = 0; i < block->count; ++i)
            delete block->containers[i];
        delete[] block->containers;
    }
    return static_cast<const void*>(block) == Room() ? nullptr : attributes;
}

void* CXmlNode::ReleaseAttributes()
{
    if (!attributes)
        return nullptr;
    void* const memory = EndAttributeBlock();
    attributes = nullptr;
    attributesSorted = true;
    attributeContainers = false;
    return memory;
}

void CXmlNode::FreeAttributes() { GetMemoryPool()->Free(ReleaseAttributes()); }

void* CXmlNode::ReleaseHeld()
{
    void* const block = attributes ? EndAttributeBlock() : nullptr;
    if (content)
        EndHeapContent();
    std::destroy_at(&name);
    return block;
}

void CXmlNode::AddAttribute(const std::string& attributeName, const CAnyContainer& value)
{
    if (HasAttribute(attributeName))
        return;
    // Made before the record, so a failure leaves no record without its value.
    std::unique_ptr<CAnyContainer> container(new CAnyContainer(value));
    CAttribute* added = Append(attributeName, nullptr, 0, Ascends(attributeName));
    if (!added)
        return;
    const CAttribute& attribute = *added;
    if (!attributes->containers) {
        NoteHeld();
        attributes->containers = new CAnyContainer*[attributes->capacity]();
        attributeContainers = true;
    }
    attributes->containers[&attribute - attributes->Records()] = container.release();
    const_cast<CAttribute&>(attribute).hasContainer = true;
}

void CXmlNode::AddAttributeTextOutOfOrder(std::string_view attributeName, std::string_view value)
{
    if (FindAttribute(attributeName) >= 0)
        return;
    attributesSorted = false;
    AppendText(attributeName, value);
}

int CXmlNode::FindAttribute(std::string_view attributeName) const
{
    if (!attributes)
        return -1;
    const CAttribute* records = attributes->Records();
    const std::size_t count = attributes->count;
    if (attributesSorted && count > 8) {
        const CAttribute* found = std::lower_bound(
            records, records + count, attributeName,
            [this](const CAttribute& a, std::string_view n) { return NameOf(a) < n; });
        if (found != records + count && NameOf(*found) == attributeName)
            return static_cast<int>(found - records);
        return -1;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (NameOf(records[i]) == attributeName)
            return static_cast<int>(i);
    }
    return -1;
}

const CAnyContainer& CXmlNode::ValueOf(const CAttribute& attribute) const
{
    if (CAnyContainer* container = ContainerOf(attribute))
        return *container;
    std::unique_ptr<CAnyContainer> made;
    switch (attribute.plainKind) {
    case PLAIN_FLOAT:
        made.reset(new CAnyContainer(PlainOf<float>(attribute)));
        break;
    case PLAIN_INT:
        made.reset(new CAnyContainer(PlainOf<int>(attribute)));
        break;
    case PLAIN_UNSIGNED:
        made.reset(new CAnyContainer(PlainOf<unsigned int>(attribute)));
        break;
    case PLAIN_BOOL:
        made.reset(new CAnyContainer(PlainOf<bool>(attribute)));
        break;
    case PLAIN_NONE:
        made.reset(new CAnyContainer(std::string(TextOf(attribute))));
        break;
    }
    // Kept with the node: callers hold the reference as long as the node lives.
    if (!attributes->containers) {
        NoteHeld();
        attributes->containers = new CAnyContainer*[attributes->capacity]();
        attributeContainers = true;
    }
    attributes->containers[&attribute - attributes->Records()] = made.get();
    const_cast<CAttribute&>(attribute).hasContainer = true;
    return *made.release();
}

// The same text CastToString gives the container of the plain value (the stream's "%.6g"
// and integer forms, bools as 1 and 0), without making the container.
std::string_view CXmlNode::MadeTextForm(const CAttribute& attribute, char (&buffer)[32], std::string& made) const
{
    if (const CAnyContainer* container = ContainerOf(attribute)) {
        made = container->ToString();
        return made;
    }
    std::to_chars_result end{buffer, std::errc()};
    switch (attribute.plainKind) {
    case PLAIN_NONE:
        return TextOf(attribute);
    case PLAIN_FLOAT:
        end = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(PlainOf<float>(attribute)),
                            std::chars_format::general, 6);
        break;
    case PLAIN_INT:
        end = std::to_chars(buffer, buffer + sizeof(buffer), PlainOf<int>(attribute));
        break;
    case PLAIN_UNSIGNED:
        end = std::to_chars(buffer, buffer + sizeof(buffer), PlainOf<unsigned int>(attribute));
        break;
    case PLAIN_BOOL:
        buffer[0] = PlainOf<bool>(attribute) ? '1' : '0';
        end.ptr = buffer + 1;
        break;
    }
    return std::string_view(buffer, static_cast<std::size_t>(end.ptr - buffer));
}

const CAnyContainer& CXmlNode::GetAttributeValue(const std::string& attributeName) const
{
    const int index = FindAttribute(attributeName);
    return index < 0 ? EmptyContainer() : ValueOf(At(static_cast<std::size_t>(index)));
}

std::string CXmlNode::GetAttributeName(int index) const
{
    if (index < 0 || index >= GetAttributeCount())
        return std::string();
    return std::string(NameOf(At(static_cast<std::size_t>(index))));
}

const CAnyContainer& CXmlNode::GetAttributeValueByIndex(int index) const
{
    if (index < 0 || index >= GetAttributeCount())
        return EmptyContainer();
    return ValueOf(At(static_cast<std::size_t>(index)));
}

std::string CXmlNode::GetAttributeText(int index) const
{
    if (index < 0 || index >= GetAttributeCount())
        return std::string();
    char buffer[32];
    std::string made;
    const std::string_view text = TextForm(At(static_cast<std::size_t>(index)), buffer, made);
    return made.empty() ? std::string(text) : made;
}

bool CXmlNode::SameAttribute(int index, const CXmlNode& other, int otherIndex) const
{
    if (index < 0 || index >= GetAttributeCount() || otherIndex < 0 || otherIndex >= other.GetAttributeCount())
        return false;
    const CAttribute& a = At(static_cast<std::size_t>(index));
    const CAttribute& b = other.At(static_cast<std::size_t>(otherIndex));
    if (NameOf(a) != other.NameOf(b))
        return false;
    if (!a.hasContainer && !b.hasContainer && a.plainKind == b.plainKind) {
        // Texts compare as they are; the same bits of a plain value make the same text, and
        // different bits may still (six digits).
        if (TextOf(a) == other.TextOf(b))
            return true;
        if (a.plainKind == PLAIN_NONE)
            return false;
    }
    char bufferA[32], bufferB[32];
    std::string madeA, madeB;
    return TextForm(a, bufferA, madeA) == other.TextForm(b, bufferB, madeB);
}

void CXmlNode::Clear()
{
    NoteChange();
    FreeChildren();
    FreeAttributes();
    father = nullptr;
    name.clear();
    if (content)
        content->size = 0;
}

namespace {

// The cursors of the thread's most recent walks by index, each found by its stamp (the
// stamps are handed out in turn, so a cursor stays until as many newer ones were made). A
// node names its cursor with its stamp, and ends it by forgetting the stamp (its children
// freed); a node made anew in a freed node's place starts with none, so an entry left by
// a freed node is never taken for a live one's.
struct CChildCursor
{
    const CXmlNode* parent = nullptr;
    CXmlNode* child = nullptr;
    std::uint32_t stamp = 0;
    std::uint32_t index = 0;
};
constexpr std::size_t cursorCount = 128;
thread_local CChildCursor childCursors[cursorCount];
// Shared by the threads: a stamp names one cursor in the whole program.
std::atomic<std::uint32_t> nextCursorStamp{1};

}  // namespace

CXmlNode* CXmlNode::WalkToChild(unsigned int index) const
{
    CChildCursor* cursor = &childCursors[cursorStamp % cursorCount];
    CXmlNode* child = lastChild->nextSibling;
    unsigned int at = 0;
    if (cursorStamp == 0 || cursor->stamp != cursorStamp || cursor->parent != this) {
        // None kept (or it gave its place to a newer one): a new stamp, and a new place.
        std::uint32_t stamp = nextCursorStamp.fetch_add(1, std::memory_order_relaxed);
        if (stamp == 0)
            stamp = nextCursorStamp.fetch_add(1, std::memory_order_relaxed);
        cursorStamp = stamp;
        cursor = &childCursors[stamp % cursorCount];
        cursor->parent = this;
        cursor->stamp = stamp;
    } else if (cursor->index <= index) {
        child = cursor->child;
        at = cursor->index;
    }
    for (; at < index; ++at)
        child = child->nextSibling;
    cursor->child = child;
    cursor->index = index;
    return child;
}

void CXmlNode::FreeChildren()
{
    // Frees the subtree without recursion and without a work list: the nodes waiting to be
    // freed form one list through their sibling links, and a node taken from it puts its
    // children in its place before it goes, so its own destructor has nothing to free.
    // Pool memory goes back a batch at a time, which takes the pool's lock once a batch;
    // nodes of a chunk, which follow each other in a tree as they were read, are given back
    // to their chunk a run at a time.
    if (!lastChild)
        return;
    CXmlNode* pending = lastChild->nextSibling;
    lastChild->nextSibling = nullptr;  // the ring cut after the last child
    lastChild = nullptr;
    childCount = 0;
    cursorStamp = 0;
    void* batch[256];
    std::size_t batchSize = 0;
    CXmlNodeChunk* run = nullptr;
    std::uint32_t runLength = 0;
    while (pending) {
        CXmlNode* node = pending;
        // The walk follows links from node to node: the next nodes' memory is asked for
        // ahead, so that waiting for one overlaps the work on another.
        __builtin_prefetch(node->nextSibling);
        if (CXmlNode* const last = node->lastChild) {
            // The ring of its children cut after the last, which leads on to the rest.
            CXmlNode* const first = last->nextSibling;
            __builtin_prefetch(first);
            last->nextSibling = node->nextSibling;
            pending = first;
        } else {
            pending = node->nextSibling;
        }
        const unsigned shift = node->chunkShift;
        const std::size_t bytes = node->PlaceBytes();
        // A text in a chunk is a place of its own there (most often the node's chunk).
        if (node->content && node->contentPlace == CONTENT_CHUNK) {
            CXmlNodeChunk* const chunk = CXmlNodeChunk::Of(node->content, node->content->shift);
            memorypool_detail::MarkFree(node->content, ContentPlaceBytes(node->content->capacity));
            if (chunk == run) {
                ++runLength;
            } else {
                if (run)
                    run->Release(runLength);
                run = chunk;
                runLength = 1;
            }
        }
        if (void* block = node->ReleaseHeld())
            batch[batchSize++] = block;
        if (shift == 0) {
            batch[batchSize++] = node;
        } else {
            memorypool_detail::MarkFree(node, bytes);
            CXmlNodeChunk* chunk = CXmlNodeChunk::Of(node, shift);
            if (chunk != run) {
                if (run)
                    run->Release(runLength);
                run = chunk;
                runLength = 0;
            }
            ++runLength;
        }
        if (batchSize + 2 > sizeof(batch) / sizeof(batch[0])) {
            GetMemoryPool()->FreeMany(batch, batchSize);
            batchSize = 0;
        }
    }
    if (batchSize > 0)
        GetMemoryPool()->FreeMany(batch, batchSize);
    if (run)
        run->Release(runLength);
}

}  // namespace vosk
