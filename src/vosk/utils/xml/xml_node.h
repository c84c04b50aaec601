#pragma once
// CXmlNode: one element of an XML tree: a name, one text content, ordered children (owned)
// and named attributes in the order they were added, each name once.
//
// Attribute values are CAnyContainer values. Attributes read by the parser are kept as text,
// and numbers and bools added with AddAttributeValue as the plain value; either is turned into
// a container only when one is asked for (the container AddAttribute would have made), and
// ReadAttribute reads them without that step. Content and attribute values are held as plain text: escaping
// belongs to the writer and the reader.
//
// A node is about half the size it was when it held arrays: its children form a list through
// the nodes themselves, and its attributes make one block (16-byte records, then all their
// names and texts), placed in room that follows the node's fields when it fits there and
// otherwise in a pool slot or on the heap; the parser's attributes make it in one piece. A
// node made alone has a pool slot's room (a few short attributes, as most elements have); a
// node the parser made has just the room its attributes take, none without attributes. The
// content is kept apart, where the node has one (most have none): a node made alone keeps it
// at the end of its room while its attributes leave that free. Walking the children in order by index costs a
// step each (the node remembers the last one asked for). Plain values are written as text
// without a container. Freeing a node frees its whole subtree (without recursion, so any
// depth is safe), giving the nodes' memory back to the pool in batches.
//
// The nodes a parse builds do not take pool slots one by one: they are placed one after
// another in chunks of memory the tree builder takes for its document (CXmlNodeChunk), and
// a chunk goes back when the last node in it is freed, whatever tree that node is in by then
// (a subtree of one document may be added to another, or freed alone, in any order).
// Freeing the root of a document whose tree is as it was read gives back its chunks whole,
// without a visit to each node (see CXmlNodeChunk).
// Depends on the variant container and the memory pools. Refuses nothing: asking for a
// missing attribute or an index beyond the count gives an empty value or null.
// Main thread only.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "vosk/utils/anycontainer/anycontainer.h"
#include "vosk/utils/containers/smallvector.h"
#include "vosk/utils/memorypool/memorypool.h"
#include "vosk/utils/string/vosk_string.h"
#include "vosk/utils/xml/xml_text.h"

namespace vosk {

class CXmlNodeChunk;

// The pool slot of a node made alone: the node's fields and the room after them.
struct CXmlNodePoolSlot
{
    alignas(8) unsigned char bytes[256];
};

// Nodes made one at a time take their memory from a pool of 5000-slot blocks; the nodes of a
// parse lie in chunks (above). Final and not polymorphic: a subtree is freed by calling each
// node's destructor and handing its memory back directly. Freed only through FreeNode (the
// destructor is private), which knows where the memory came from.
class CXmlNode final : public CMemoryPooled<CXmlNodePoolSlot, 5000>
{
public:
    CXmlNode();
    CXmlNode(const CXmlNode&) = delete;
    CXmlNode& operator=(const CXmlNode&) = delete;

    // A new empty node, or null when no memory is left.
    static CXmlNode* CreateNewNode();
    // The same named `nodeName` (as SetName would name it).
    static CXmlNode* CreateNewNode(const std::string& nodeName);
    // Frees the node and its whole subtree; null is allowed.
    static void FreeNode(CXmlNode* node);

    const std::string& GetName() const { return name; }
    void SetName(const std::string& newName)
    {
        NoteHeld();
        name = newName;
    }

    const std::string& GetContent() const { return content ? *content : EmptyText(); }
    // Taken by value: a text made for the call (a number's) is moved in, not copied again.
    void SetContent(std::string text)
    {
        NoteHeld();
        if (content)
            *content = std::move(text);
        else if (!text.empty())
            MakeContent(std::move(text));
    }

    CXmlNode* GetFather() const { return father; }
    void SetFather(CXmlNode* node)
    {
        NoteChange();
        father = node;
    }

    // Appends the child and makes this node its parent (and owner). Null is ignored.
    void AddChild(CXmlNode* child)
    {
        if (!child)
            return;
        NoteChange();
        child->father = this;
        child->nextSibling = nullptr;
        LinkLastChild(child);
    }
    int GetChildCount() const { return static_cast<int>(childCount); }
    // Null when the index is not below the count.
    CXmlNode* GetChild(unsigned int index) const
    {
        if (index >= childCount)
            return nullptr;
        if (index + 1 == childCount)
            return lastChild;
        CXmlNode* child = firstChild;
        unsigned int at = 0;
        if (cursor && cursorIndex <= index) {
            child = cursor;
            at = cursorIndex;
        }
        for (; at < index; ++at)
            child = child->nextSibling;
        cursor = child;
        cursorIndex = index;
        return child;
    }

    // Adds the attribute when none of that name exists; an existing one stays unchanged.
    void AddAttribute(const std::string& attributeName, const CAnyContainer& value);
    // The same as AddAttribute(name, CAnyContainer(value)); a float, int, unsigned int or bool
    // is kept as the plain value, and a string as text, until a container is asked for.
    template <class T>
    void AddAttributeValue(std::string_view attributeName, const T& value);
    // The same with a text value, as the parser gives it.
    void AddAttributeText(std::string_view attributeName, std::string_view value)
    {
        // Names arriving in ascending order (as the parser gives them) cannot be present yet.
        if (Ascends(attributeName))
            AppendText(attributeName, value);
        else
            AddAttributeTextOutOfOrder(attributeName, value);
    }
    bool HasAttribute(const std::string& attributeName) const { return FindAttribute(attributeName) >= 0; }
    // Room for `count` attributes in all, so adding them one by one moves nothing.
    void ReserveAttributes(std::size_t count) { (void)Reserve(count, 0); }

    // The value of the attribute; an empty container when there is none.
    const CAnyContainer& GetAttributeValue(const std::string& attributeName) const;
    int GetAttributeCount() const { return attributes ? static_cast<int>(attributes->count) : 0; }
    // The name at that position, or "" when none.
    std::string GetAttributeName(int index) const;
    // The value at that position; an empty container when none.
    const CAnyContainer& GetAttributeValueByIndex(int index) const;
    // The value at that position as text (the container's text form); "" when none.
    std::string GetAttributeText(int index) const;
    // Whether the attribute at `index` and `other`'s at `otherIndex` have the same name and
    // read as the same text; false when either position holds none. Plain values of one type
    // with the same bits, and texts, are compared as they are: neither is turned into a
    // container or text unless the two differ in type or bits.
    bool SameAttribute(int index, const CXmlNode& other, int otherIndex) const;
    // Calls visit(name, text) for every attribute in name order (byte order), with the text
    // the attribute reads as (a container's text form); the views are valid during the call.
    template <class TVisit>
    void VisitAttributesByName(TVisit&& visit) const;

    // Position of the attribute, or -1.
    int FindAttribute(std::string_view attributeName) const;

    // Reads the attribute into `value` when it exists: a container holding exactly T gives its
    // value, anything else its text read through vosk::stl::stringstream (short integers in
    // their plain form are converted in place, to the same result), so text that does not
    // read as T leaves `value` unchanged. True when the attribute exists.
    template <class T>
    bool ReadAttribute(std::string_view attributeName, T& value) const;

    // Frees the children and empties everything, the parent pointer included.
    void Clear();

private:
    friend class CXmlHandler;           // builds nodes in chunks it takes for its document
    friend class CXmlStreamHandler;     // walks the children as a list

    ~CXmlNode()
    {
        if (firstChild)
            FreeChildren();
        if (attributes)
            FreeAttributes();
        if (content)
            FreeContent();
    }

    static const std::string& EmptyText();
    // A pool slot for a node made alone (from the thread's slot batch when one lives); null
    // when no memory is left.
    static void* NewSlot();
    // AddChild for a child made with this node as its father and no sibling after it, as the
    // tree builder makes them (its document stays as read).
    void LinkLastChild(CXmlNode* child)
    {
        if (lastChild)
            lastChild->nextSibling = child;
        else
            firstChild = child;
        lastChild = child;
        ++childCount;
    }
    // Notes that the tree of the document this node was read into (none for a node made
    // alone) is no longer as read: its root is then freed node by node.
    void NoteChange() const;
    // Notes, in the document this node was read into, that the node may hold memory outside
    // the chunks (a long name or text, a content on the heap, attributes outside its room,
    // containers), to be ended when the document is freed whole.
    void NoteHeld() const;
    // Ends the content's string, in the chunk or on the heap; the fields stay as they were.
    void EndContent() const
    {
        if (contentInPlace)
            std::destroy_at(content);
        else
            delete content;
    }
    // A new content: a node made alone keeps it at the end of its slot's room while its
    // attributes leave that part free (a written element's text needs no heap memory); else
    // it goes on the heap.
    void MakeContent(std::string&& text)
    {
        constexpr std::size_t shrunk = poolRoom - sizeof(std::string);
        static_assert(shrunk % alignof(std::string) == 0, "the content is aligned");
        if (chunkShift == 0 && roomBytes == poolRoom &&
            (!attributes || !BlockInRoom() || BlockBytes(attributes->capacity, attributes->textCapacity) <= shrunk)) {
            roomBytes = static_cast<std::uint16_t>(shrunk);
            content = new (Room() + shrunk) std::string(std::move(text));
            contentInPlace = true;
        } else {
            content = new std::string(std::move(text));
        }
    }
    void FreeContent()
    {
        EndContent();
        content = nullptr;
        contentInPlace = false;
    }

    // The room of a node made alone: what its pool slot holds beyond the fields.
    static constexpr std::size_t poolRoom = sizeof(CXmlNodePoolSlot) - 8 * 13;
    // The most room a parsed node is given; a larger block goes to the pool or the heap.
    static constexpr std::size_t maxRoom = 1024;
    // The room a first block is given in a node's room that holds it (see Reserve).
    static constexpr std::size_t firstCapacity = 4;
    static constexpr std::size_t firstTextCapacity = 32;
    // The room a parsed node takes for `count` attributes with `textSize` bytes of text.
    static constexpr std::size_t RoomFor(std::size_t count, std::size_t textSize)
    {
        const std::size_t bytes = (BlockBytes(count, textSize) + 7) & ~std::size_t{7};
        return count == 0 || bytes > maxRoom ? 0 : bytes;
    }
    unsigned char* Room() { return reinterpret_cast<unsigned char*>(this + 1); }
    const unsigned char* Room() const { return reinterpret_cast<const unsigned char*>(this + 1); }
    bool BlockInRoom() const { return static_cast<const void*>(attributes) == Room(); }
    // The bytes the node takes where it lies: its fields, its room, and a content placed
    // after them.
    std::size_t PlaceBytes() const
    {
        return sizeof(CXmlNode) + roomBytes + (contentInPlace ? sizeof(std::string) : 0);
    }

    // A node of a parse: `room` bytes of room, in a chunk of 2^shift bytes, made as the last
    // child of `parent` (which LinkLastChild then links to it).
    CXmlNode(std::string_view nodeName, std::size_t room, unsigned shift, CXmlNode* parent)
        : father(parent), chunkShift(static_cast<std::uint8_t>(shift)), roomBytes(static_cast<std::uint16_t>(room)),
          name(nodeName)
    {
        // A name up to shortName bytes is held in the string itself (by every standard
        // library); a longer one lies on the heap.
        if (nodeName.size() > shortName)
            NoteHeld();
    }
    // A name that std::string holds in place (up to shortName bytes), given where at least
    // shortName bytes can be read from its start: copied as one piece of that fixed size,
    // without a call, then cut to its length.
    static constexpr std::size_t shortName = 15;
    struct CShortName
    {
        const char* text;
        std::size_t length;
    };
    CXmlNode(CShortName nodeName, std::size_t room, unsigned shift, CXmlNode* parent)
        : father(parent), chunkShift(static_cast<std::uint8_t>(shift)), roomBytes(static_cast<std::uint16_t>(room)),
          name(nodeName.text, shortName)
    {
        name.erase(nodeName.length);
    }
    // Appends attributes whose names ascend, each once (as the parser gives them), to a node
    // that has none yet. `TView` has the fields name and value, each with size() and data().
    template <class TView>
    void AddSortedAttributes(const TView* list, std::size_t count)
    {
        std::size_t textSize = 0;
        for (std::size_t i = 0; i < count; ++i)
            textSize += list[i].name.size() + list[i].value.size();
        void* memory = BlockMemory(BlockBytes(count, textSize));
        if (!memory)
            return;
        PlaceBlock(memory, count, textSize, count, textSize);
        // Through local pointers: the compiler need not read the block's fields again after
        // every byte written.
        CAttribute* record = attributes->Records();
        char* const text = attributes->Text();
        std::uint32_t offset = 0;
        for (std::size_t i = 0; i < count; ++i, ++record) {
            const std::string_view attributeName = list[i].name;
            const std::string_view value = list[i].value;
            SetRecord(*record, offset, attributeName.size(), value.size(), 0);
            xml_detail::CopyBytes(text + offset, attributeName.data(), attributeName.size());
            offset += static_cast<std::uint32_t>(attributeName.size());
            xml_detail::CopyBytes(text + offset, value.data(), value.size());
            offset += static_cast<std::uint32_t>(value.size());
        }
    }
    // The same for attributes as a start tag holds them: one after another in the tag, each
    // value after its name and the two bytes =". `textSize` is the length from the first name
    // to the end of the last value: that text is copied as one piece, and the bytes between
    // one attribute and the next (a closing quote and a blank) are kept, unused.
    template <class TView>
    VOSK_XML_INLINE void AddTagAttributes(const TView* list, std::size_t count, std::size_t textSize)
    {
        void* memory = BlockMemory(BlockBytes(count, textSize));
        if (!memory)
            return;
        PlaceBlock(memory, count, textSize, count, textSize);
        CAttribute* record = attributes->Records();
        const char* const first = list[0].name.data();
        for (std::size_t i = 0; i < count; ++i, ++record)
            SetRecord(*record, static_cast<std::uint32_t>(list[i].name.data() - first), list[i].name.size(),
                      list[i].value.size(), 2);
        xml_detail::CopyBytes(attributes->Text(), first, textSize);
    }
    CXmlNode* FirstChild() const { return firstChild; }
    CXmlNode* NextSibling() const { return nextSibling; }

    // The types an attribute keeps as a plain value.
    enum EPlain : unsigned char
    {
        PLAIN_NONE,
        PLAIN_FLOAT,
        PLAIN_INT,
        PLAIN_UNSIGNED,
        PLAIN_BOOL
    };
    template <class T>
    static constexpr EPlain PlainKind()
    {
        if constexpr (std::is_same_v<T, float>)
            return PLAIN_FLOAT;
        else if constexpr (std::is_same_v<T, int>)
            return PLAIN_INT;
        else if constexpr (std::is_same_v<T, unsigned int>)
            return PLAIN_UNSIGNED;
        else if constexpr (std::is_same_v<T, bool>)
            return PLAIN_BOOL;
        else
            return PLAIN_NONE;
    }

    // One attribute, 16 bytes. Its name lies in the block's text area at `textOffset`, and
    // `valueGap` bytes after it its text (`valueLength` bytes) or, for a plain value, the
    // value's bytes.
    struct CAttribute
    {
        std::uint32_t textOffset;
        std::uint32_t nameLength;
        std::uint32_t valueLength;
        EPlain plainKind;  // PLAIN_NONE: the bytes are text
        bool hasContainer; // a container was made or given (then it holds the value)
        std::uint8_t valueGap;
    };
    static_assert(sizeof(CAttribute) == 16, "records stay 16 bytes");
    static void SetRecord(CAttribute& record, std::uint32_t offset, std::size_t nameLength, std::size_t valueLength,
                          std::uint8_t valueGap)
    {
        record.textOffset = offset;
        record.nameLength = static_cast<std::uint32_t>(nameLength);
        record.valueLength = static_cast<std::uint32_t>(valueLength);
        record.plainKind = PLAIN_NONE;
        record.hasContainer = false;
        record.valueGap = valueGap;
    }
    // Where the value's bytes start in the text area.
    static std::size_t ValueOffset(const CAttribute& attribute)
    {
        return std::size_t{attribute.textOffset} + attribute.nameLength + attribute.valueGap;
    }

    // The attributes of a node: this header, then `capacity` records, then `textCapacity`
    // bytes of names and texts, of which `textSize` are used; one piece of memory, inside the
    // node when it fits there. Containers, when any is made, are kept in an array of
    // `capacity` pointers beside it.
    struct CAttributeBlock
    {
        std::uint32_t count;
        std::uint32_t capacity;
        std::uint32_t textSize;
        std::uint32_t textCapacity;
        CAnyContainer** containers;

        CAttribute* Records() { return reinterpret_cast<CAttribute*>(this + 1); }
        const CAttribute* Records() const { return reinterpret_cast<const CAttribute*>(this + 1); }
        char* Text() { return reinterpret_cast<char*>(Records() + capacity); }
        const char* Text() const { return reinterpret_cast<const char*>(Records() + capacity); }
    };
    static_assert(sizeof(CAttributeBlock) % alignof(CAttribute) == 0, "records follow the header aligned");
    static constexpr std::size_t BlockBytes(std::size_t count, std::size_t textSize)
    {
        return sizeof(CAttributeBlock) + count * sizeof(CAttribute) + textSize;
    }

    const CAttribute& At(std::size_t index) const { return attributes->Records()[index]; }
    const CAttribute& Last() const { return At(attributes->count - 1); }
    std::string_view NameOf(const CAttribute& attribute) const
    {
        return std::string_view(attributes->Text() + attribute.textOffset, attribute.nameLength);
    }
    // The value when read as text (for an attribute with neither container nor plain value).
    std::string_view TextOf(const CAttribute& attribute) const
    {
        return std::string_view(attributes->Text() + ValueOffset(attribute), attribute.valueLength);
    }
    bool HasText(const CAttribute& attribute) const { return !attribute.hasContainer && attribute.plainKind == PLAIN_NONE; }
    // The plain value as T; only when plainKind is PlainKind<T>().
    template <class T>
    T PlainOf(const CAttribute& attribute) const
    {
        T result;
        std::memcpy(&result, attributes->Text() + ValueOffset(attribute), sizeof(T));
        return result;
    }
    CAnyContainer* ContainerOf(const CAttribute& attribute) const
    {
        return attribute.hasContainer ? attributes->containers[&attribute - attributes->Records()] : nullptr;
    }

    // Memory for a new block of `bytes`: in the node's room when it fits there and that room is
    // free, else a slot of the node pool when it fits one, else the heap. Null when none is left.
    VOSK_XML_INLINE void* BlockMemory(std::size_t bytes)
    {
        if (bytes <= roomBytes && !BlockInRoom())
            return Room();
        return PoolBlockMemory(bytes);
    }
    void* PoolBlockMemory(std::size_t bytes);
    // Room for `count` records in all and `textSize` more bytes of text; false (and nothing
    // changed) when no memory is left.
    bool Reserve(std::size_t count, std::size_t textSize)
    {
        // Most calls find the room made (a block grows by doubling): tested without a call.
        if (attributes && count <= attributes->capacity && attributes->textSize + textSize <= attributes->textCapacity)
            return true;
        // So is a node's first block that fits the first room in the node (as ReserveMore
        // would place it).
        if (!attributes && count <= firstCapacity && textSize <= firstTextCapacity &&
            BlockBytes(firstCapacity, firstTextCapacity) <= roomBytes) {
            PlaceBlock(Room(), firstCapacity, firstTextCapacity);
            return true;
        }
        return ReserveMore(count, textSize);
    }
    // Reserve when the block lacks the room.
    bool ReserveMore(std::size_t count, std::size_t textSize);
    // Gives the block in the node's room that room where it lies, when the node's room holds it
    // (`capacity` at least the block's); false (nothing changed) otherwise.
    bool GrowInPlace(std::size_t capacity, std::size_t textCapacity);
    // Places a block of that room in `memory` (at least BlockBytes of it), empty or counting
    // `used` records and `usedText` bytes of text that the caller fills.
    void PlaceBlock(void* memory, std::size_t count, std::size_t textSize, std::size_t used = 0,
                    std::size_t usedText = 0)
    {
        attributes = static_cast<CAttributeBlock*>(memory);
        attributes->count = static_cast<std::uint32_t>(used);
        attributes->capacity = static_cast<std::uint32_t>(count);
        attributes->textSize = static_cast<std::uint32_t>(usedText);
        attributes->textCapacity = static_cast<std::uint32_t>(textSize);
        attributes->containers = nullptr;
    }
    // Appends a record whose room was made; `text` holds `textLength` bytes.
    CAttribute& Push(std::string_view attributeName, const char* text, std::size_t textLength)
    {
        CAttribute& attribute = attributes->Records()[attributes->count++];
        SetRecord(attribute, attributes->textSize, attributeName.size(), textLength, 0);
        char* to = attributes->Text() + attributes->textSize;
        xml_detail::CopyBytes(to, attributeName.data(), attributeName.size());
        xml_detail::CopyBytes(to + attributeName.size(), text, textLength);
        attributes->textSize += static_cast<std::uint32_t>(attributeName.size() + textLength);
        return attribute;
    }
    // Whether the names still ascend with `attributeName` added last (false once they do not).
    bool Ascends(std::string_view attributeName) const
    {
        return GetAttributeCount() == 0 || (attributesSorted && xml_detail::TextLess(NameOf(Last()), attributeName));
    }
    // Appends a new attribute, noting whether the names still ascend (`ascends`: what Ascends
    // said of it); null when no memory is left (the attribute is not added). Put in place, so
    // a plain value's fixed size is copied as such.
    VOSK_XML_INLINE CAttribute* Append(std::string_view attributeName, const char* text, std::size_t textLength,
                                       bool ascends)
    {
        if (!Reserve(GetAttributeCount() + 1, attributeName.size() + textLength))
            return nullptr;
        if (!ascends)
            attributesSorted = false;
        return &Push(attributeName, text, textLength);
    }
    void AppendText(std::string_view attributeName, std::string_view text)
    {
        if (Reserve(GetAttributeCount() + 1, attributeName.size() + text.size()))
            Push(attributeName, text.data(), text.size());
    }
    template <class T>
    void AppendPlain(std::string_view attributeName, const T& plainValue, EPlain kind, bool ascends)
    {
        static_assert(sizeof(T) <= 4, "a plain value fits its field");
        char bytes[sizeof(T)];
        std::memcpy(bytes, &plainValue, sizeof(T));
        if (CAttribute* attribute = Append(attributeName, bytes, sizeof(T), ascends))
            attribute->plainKind = kind;
    }

    const CAnyContainer& ValueOf(const CAttribute& attribute) const;
    // The text the attribute reads as (a container's text form): a view of its own text, or
    // of `buffer` (a plain value written there), or of `made` (a container's text).
    std::string_view TextForm(const CAttribute& attribute, char (&buffer)[32], std::string& made) const
    {
        return HasText(attribute) ? TextOf(attribute) : MadeTextForm(attribute, buffer, made);
    }
    std::string_view MadeTextForm(const CAttribute& attribute, char (&buffer)[32], std::string& made) const;
    void AddAttributeTextOutOfOrder(std::string_view attributeName, std::string_view value);
    void FreeChildren();
    // Deletes the containers and gives the block's memory back to the pool.
    void FreeAttributes();
    // Deletes the (present) block's containers and hands over its memory for the caller to
    // give back to the pool (null when it lies in the node's room); the fields stay as they were.
    VOSK_XML_INLINE void* EndAttributeBlock() const;  // defined beside its callers
    // EndAttributeBlock for a node that keeps living: it is left with no attributes (null when
    // there were none).
    VOSK_XML_INLINE void* ReleaseAttributes();  // defined beside its caller
    // For a node of a subtree being freed whose children were taken over by the walk: ends
    // what the node holds (containers, content, name) in place of its destructor, without
    // writing to the node, whose place is given back next, and hands over its attribute
    // block's memory as EndAttributeBlock does.
    VOSK_XML_INLINE void* ReleaseHeld();  // defined beside its caller

    CXmlNode* father = nullptr;
    CXmlNode* firstChild = nullptr;
    CXmlNode* lastChild = nullptr;
    CXmlNode* nextSibling = nullptr;  // in the father's list of children
    mutable CXmlNode* cursor = nullptr;  // the child GetChild gave last, at cursorIndex
    mutable std::uint32_t cursorIndex = 0;
    std::uint32_t childCount = 0;
    CAttributeBlock* attributes = nullptr;
    // Null for an empty content. A parsed node's content may lie right after its room, in
    // the chunk (contentInPlace), else it is on the heap.
    std::string* content = nullptr;
    // True while the attributes were added in ascending name order (as the parser adds
    // them); lookups then use a binary search.
    bool attributesSorted = true;
    // True once the block has an array of containers (kept beside it).
    mutable bool attributeContainers = false;  // set by const lookups that make a container
    // Where the node's memory lies: 0 for a pool slot, else the chunk's size as a power of
    // two (the chunk starts at the node's address rounded down to that size).
    std::uint8_t chunkShift = 0;
    bool contentInPlace = false;
    // Bytes of room after the fields (Room()), for the attribute block.
    std::uint16_t roomBytes = poolRoom;
    std::string name;
    // The room follows.
};
static_assert(sizeof(CXmlNode) % alignof(CXmlNode) == 0 && alignof(CXmlNode) == 8, "rooms are aligned to 8");

// While one lives on a thread, the nodes made alone there (CreateNewNode) take pool slots
// it takes from the pool a batch at a time, under one lock a batch rather than one a node; the
// slots it did not hand out go back when it ends, so the pool is left as if they had not been
// taken. A writer making a whole tree holds one. One made while another lives on the same
// thread does nothing.
class CXmlNodeSlotBatch
{
public:
    CXmlNodeSlotBatch();
    ~CXmlNodeSlotBatch();
    CXmlNodeSlotBatch(const CXmlNodeSlotBatch&) = delete;
    CXmlNodeSlotBatch& operator=(const CXmlNodeSlotBatch&) = delete;

private:
    friend class CXmlNode;
    // The batch CreateNewNode takes from on this thread; null for none.
    static CXmlNodeSlotBatch* Active();
    // The next slot; null when no memory is left.
    void* Take();

    static constexpr std::size_t batchSize = 32;
    // The slots the pool gave, in its order; slots[next .. given) are not handed out yet.
    void* slots[batchSize];
    std::size_t next = 0;
    std::size_t given = 0;
    bool active = false;
};

// Memory for the nodes of one parse: 2^shift bytes starting at a multiple of that size (so a
// node finds its chunk from its own address), holding this header first and nodes after it,
// each taking its own size, placed one after another. The chunk counts its nodes in use: it
// starts with a reserve larger than any chunk holds, the tree builder gives back the part
// it did not use when it leaves the chunk, and each node freed gives back one. The chunk
// goes back when none is left:
// to a small store kept for the next parse (under a lock, as parses may run on other
// threads), or to the system.
//
// The chunks of one parse form its document: the first (the head) keeps the list of the
// others, each of which counts one more in use in the head, so the head outlives them; the
// tree builder counts one more there while it adds to the document. The head notes whether
// the document's tree is still as read: no node of it freed, none added to it. Then its
// root's tree is exactly the nodes placed in its chunks, each of which counts just those
// nodes, and freeing that root ends what the few nodes the head lists hold outside the
// chunks (a long name or text, attributes beyond the node's room, containers) and gives
// every chunk back whole, visiting no other node. A change to the tree, or a node more to
// list than the head has room for, notes that the document is no longer as read (it cannot
// become so again), and its root is freed node by node.
class CXmlNodeChunk
{
public:
    static constexpr unsigned minShift = 13;  // 8 KiB, for the many small files
    static constexpr unsigned maxShift = 16;  // 64 KiB
    static constexpr std::size_t headerBytes = 256;
    // The nodes holding memory outside the chunks that a head lists.
    static constexpr std::size_t maxHolders = 24;
    // What a new chunk counts in use until its tree builder leaves it.
    static constexpr std::uint32_t reserve = std::uint32_t{1} << 30;

    // A new chunk of 2^shift bytes holding the reserve; null when no memory is left.
    static CXmlNodeChunk* Take(unsigned shift);
    // The nodes in all chunks, as the pool's count of slots in use (while a tree builder
    // holds a chunk, its reserve less the nodes it placed there counts too).
    static long GetPlacesInUse() { return placesInUse.load(std::memory_order_relaxed); }
    static CXmlNodeChunk* Of(const void* place, unsigned shift)
    {
        return reinterpret_cast<CXmlNodeChunk*>(reinterpret_cast<std::uintptr_t>(place) &
                                                ~((std::uintptr_t{1} << shift) - 1));
    }
    char* FirstPlace() { return reinterpret_cast<char*>(this) + headerBytes; }
    char* EndOfPlaces() { return reinterpret_cast<char*>(this) + (std::size_t{1} << shift); }
    // Gives back `count` of its count in use (at least one); the chunk goes when none is left.
    void Release(std::uint32_t count)
    {
        placesInUse.fetch_sub(count, std::memory_order_relaxed);
        Drop(count);
    }

    // The document's head for the chunks of a parse; null for none.
    CXmlNodeChunk* Document() const { return document; }
    // Makes this chunk the head of a new document, held by its tree builder (LeaveDocument
    // ends that hold).
    void StartDocument()
    {
        document = this;
        Hold();
    }
    // Adds `next` (just taken) to the document this chunk heads.
    void AddToDocument(CXmlNodeChunk* next)
    {
        Hold();
        next->document = this;
        next->nextOfDocument = nextOfDocument;
        nextOfDocument = next;
    }
    // For the tree builder leaving this chunk with `nodes` placed in it: gives back the rest
    // of the reserve.
    void LeavePlaces(std::uint32_t nodes)
    {
        this->nodes = nodes;
        // A chunk without nodes would go at once, while still in its document's list.
        if (nodes == 0)
            document->MarkChanged();
        Release(reserve - nodes);
    }
    // For the tree builder leaving the document this chunk heads, whose root is `root`.
    void LeaveDocument(const CXmlNode* root)
    {
        documentRoot = root;
        Drop(1);
    }
    // The document is no longer as read.
    void MarkChanged() { asRead = false; }
    // Lists `node`, of this document, among the nodes that may hold memory outside the chunks.
    void AddHolder(const CXmlNode* node);
    std::size_t GetHolderCount() const { return holderCount; }
    CXmlNode* GetHolder(std::size_t index) const { return holders[index]; }
    // Whether `node` is the root of the document this chunk heads, which is as read.
    bool IsWholeDocument(const CXmlNode* node) const { return asRead && documentRoot == node; }
    // Gives back every chunk of the document this chunk heads, with all its nodes, once what
    // its listed nodes hold was ended (IsWholeDocument of its root): the rest of the chunks'
    // memory holds nothing to end.
    void FreeDocument();

private:
    friend class CXmlNodeChunkStore;
    CXmlNodeChunk(unsigned chunkShift)
        : inUse(reserve), shift(chunkShift)
    {
    }
    void Hold() { inUse.fetch_add(1, std::memory_order_relaxed); }
    // Gives back `count` of its count in use, not counted as places.
    void Drop(std::uint32_t count)
    {
        if (inUse.fetch_sub(count, std::memory_order_acq_rel) == count)
            GiveBack();
    }
    // Gives the chunk back, and its hold on its document's head.
    void GiveBack();
    // Gives back the chunk's nodes, all at once.
    void FreePlaces();

    static std::atomic<long> placesInUse;

    std::atomic<std::uint32_t> inUse;
    unsigned shift;
    CXmlNodeChunk* nextStored = nullptr;  // in the store's list of chunks of its size
    CXmlNodeChunk* document = nullptr;    // the head of its document
    CXmlNodeChunk* nextOfDocument = nullptr;  // in the head's list of the other chunks
    const CXmlNode* documentRoot = nullptr;   // set in the head when the builder leaves
    std::uint32_t nodes = 0;              // placed in the chunk, once the builder left it
    // In the head:
    bool asRead = true;
    std::uint32_t holderCount = 0;
    CXmlNode* holders[maxHolders] = {};
};
static_assert(sizeof(CXmlNodeChunk) <= CXmlNodeChunk::headerBytes, "the header fits before the nodes");

template <class TVisit>
void CXmlNode::VisitAttributesByName(TVisit&& visit) const
{
    if (!attributes)
        return;
    char buffer[32];
    std::string made;
    if (attributesSorted) {
        for (std::size_t i = 0; i < attributes->count; ++i) {
            const CAttribute& attribute = At(i);
            visit(NameOf(attribute), TextForm(attribute, buffer, made));
        }
        return;
    }
    CSmallVector<const CAttribute*, 16> order;
    for (std::size_t i = 0; i < attributes->count; ++i)
        order.push_back(&At(i));
    std::sort(order.begin(), order.end(),
              [this](const CAttribute* a, const CAttribute* b) { return NameOf(*a) < NameOf(*b); });
    for (const CAttribute* attribute : order)
        visit(NameOf(*attribute), TextForm(*attribute, buffer, made));
}

template <class T>
void CXmlNode::AddAttributeValue(std::string_view attributeName, const T& value)
{
    constexpr EPlain kind = PlainKind<T>();
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
        // Kept as text: it reads back, and is written, as the string container would be.
        AddAttributeText(attributeName, value);
    } else if constexpr (kind == PLAIN_NONE) {
        AddAttribute(std::string(attributeName), CAnyContainer(value));
    } else {
        // Names arriving in ascending order cannot be present yet (as for texts).
        const bool ascends = Ascends(attributeName);
        if (!ascends && FindAttribute(attributeName) >= 0)
            return;
        AppendPlain(attributeName, value, kind, ascends);
    }
}

template <class T>
bool CXmlNode::ReadAttribute(std::string_view attributeName, T& value) const
{
    const int index = FindAttribute(attributeName);
    if (index < 0)
        return false;
    const CAttribute& attribute = At(static_cast<std::size_t>(index));
    if constexpr (PlainKind<T>() != PLAIN_NONE) {
        if (!attribute.hasContainer && attribute.plainKind == PlainKind<T>()) {
            value = PlainOf<T>(attribute);
            return true;
        }
    }
    if (const CAnyContainer* container = ContainerOf(attribute)) {
        if (const T* exact = CAnyContainerPtrCast<T>(*container)) {
            value = *exact;
            return true;
        }
        stl::stringstream in(container->ToString());
        in >> value;
    } else if (attribute.plainKind != PLAIN_NONE) {
        // Another type than the one held: read from the text the container would give.
        char buffer[32];
        std::string made;
        stl::stringstream in{std::string(TextForm(attribute, buffer, made))};
        in >> value;
    } else {
        const std::string_view text = TextOf(attribute);
        // Ints, unsigned ints and bools in their plain form are read without a stream, as it
        // reads them (a negative unsigned, a bool other than 0 or 1 are left to the stream).
        if constexpr (std::is_same_v<T, int> || std::is_same_v<T, unsigned int> || std::is_same_v<T, bool>) {
            long read;
            if (xml_detail::ReadShortInteger(text, read) &&
                (std::is_same_v<T, int> || (std::is_same_v<T, unsigned int> && read >= 0) || read == 0 || read == 1)) {
                value = static_cast<T>(read);
                return true;
            }
        }
        stl::stringstream in{std::string(text)};
        in >> value;
    }
    return true;
}

}  // namespace vosk
