#pragma once
// CXmlNode: one element of an XML tree: a name, one text content, ordered children (owned)
// and named attributes in the order they were added, each name once.
//
// Attribute values are CAnyContainer values. Attributes read by the parser are kept as text,
// and numbers and bools added with AddAttributeValue as the plain value; either is turned into
// a container only when one is asked for (the container AddAttribute would have made), and
// ReadAttribute reads them without that step. Content and attribute values are held as plain
// text: escaping belongs to the writer and the reader. Walking the children in order by index
// costs a step each (the thread remembers, for its most recent walks, the last child asked
// for). Freeing a node frees its whole subtree, at any depth.
//
// Where the memory lies: a node made alone (CreateNewNode) takes a slot of the node pool,
// with room after its fields for a few short attributes and its content; the nodes of a parse
// lie one after another in the chunks of the node arena (xml_node_arena.h), each with just the
// room its attributes take, and each text in a place of its own among them (its length, then
// its bytes: no heap memory a text, unless it is too long for a chunk or set after the parse).
// Attributes form one block (16-byte records, then their names and texts) in that room when
// it fits, otherwise in a pool slot or on the heap. The layout and the inline paths the
// parser takes are in xml_node_inline.h.
//
// Depends on the variant container, the memory pools and the node arena. Refuses nothing:
// asking for a missing attribute or an index beyond the count gives an empty value or null.
// Main thread only.

#include <algorithm>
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

// Final and not polymorphic: a subtree is freed by calling each node's destructor and handing
// its memory back directly. Freed only through FreeNode (the destructor is private), which
// knows where the memory came from.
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

    // A copy of the text.
    std::string GetContent() const { return std::string(GetContentView()); }
    // The text, valid until the content is set again or the node is freed.
    std::string_view GetContentView() const
    {
        return content ? std::string_view(ContentBytes(), content->size) : std::string_view();
    }
    void SetContent(std::string_view text);

    CXmlNode* GetFather() const { return father; }
    void SetFather(CXmlNode* node)
    {
        NoteChange();
        father = node;
    }

    // Appends the child and makes this node its parent (and owner). Null is ignored.
    void AddChild(CXmlNode* child);
    int GetChildCount() const { return static_cast<int>(childCount); }
    // Null when the index is not below the count.
    CXmlNode* GetChild(unsigned int index) const;

    // Adds the attribute when none of that name exists; an existing one stays unchanged.
    void AddAttribute(const std::string& attributeName, const CAnyContainer& value);
    // The same as AddAttribute(name, CAnyContainer(value)); a float, int, unsigned int or bool
    // is kept as the plain value, and a string as text, until a container is asked for.
    template <class T>
    void AddAttributeValue(std::string_view attributeName, const T& value);
    // The same with a text value, as the parser gives it.
    void AddAttributeText(std::string_view attributeName, std::string_view value);
    bool HasAttribute(const std::string& attributeName) const { return FindAttribute(attributeName) >= 0; }
    // Room for `count` attributes in all, so adding them one by one moves nothing.
    void ReserveAttributes(std::size_t count) { (void)Reserve(count, 0); }

    // The value of the attribute; an empty container when there is none.
    const CAnyContainer& GetAttributeValue(const std::string& attributeName) const;
    int GetAttributeCount() const;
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
    friend class CXmlHandler;        // builds nodes in the arena's chunks
    friend class CXmlStreamHandler;  // walks the children as a list

    ~CXmlNode()
    {
        if (lastChild)
            FreeChildren();
        if (attributes)
            FreeAttributes();
        if (content)
            FreeContent();
    }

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
    static constexpr EPlain PlainKind();
    // One attribute's record, and the block of a node's attributes (xml_node_inline.h).
    struct CAttribute;
    struct CAttributeBlock;

    // The room of a node made alone: what its pool slot holds beyond the fields.
    static constexpr std::size_t poolRoom = sizeof(CXmlNodePoolSlot) - 8 * 11;
    // The most room a parsed node is given; a larger block goes to the pool or the heap.
    static constexpr std::size_t maxRoom = 1024;
    // The room a first block is given in a node's room that holds it (see Reserve).
    static constexpr std::size_t firstCapacity = 4;
    static constexpr std::size_t firstTextCapacity = 32;
    // The longest name or text std::string holds in itself (every standard library does).
    static constexpr std::size_t shortName = 15;
    // A name of up to shortName bytes, where at least shortName bytes can be read from its
    // start: copied as one piece of that fixed size, without a call, then cut to its length.
    struct CShortName
    {
        const char* text;
        std::size_t length;
    };

    // A node of a parse: `room` bytes of room, in a chunk of 2^shift bytes, made as the last
    // child of `parent` (which LinkLastChild then links to it).
    CXmlNode(std::string_view nodeName, std::size_t room, unsigned shift, CXmlNode* parent);
    CXmlNode(CShortName nodeName, std::size_t room, unsigned shift, CXmlNode* parent);

    // A pool slot for a node made alone (from the thread's slot batch when one lives); null
    // when no memory is left.
    static void* NewSlot();
    // AddChild for a child made with this node as its father and no sibling after it, as the
    // tree builder makes them (its document stays as read).
    void LinkLastChild(CXmlNode* child);
    // Notes that the tree of the document this node was read into (none for a node made
    // alone) is no longer as read: its root is then freed node by node.
    void NoteChange() const;
    // Notes, in the document this node was read into, that the node may hold memory outside
    // the chunks (a long name or text, a content on the heap, attributes outside its room,
    // containers), to be ended when the document is freed whole.
    void NoteHeld() const;

    // Where a content lies: on the heap (owned), at the end of a pool slot's room, or in a
    // place of a chunk of the document (counted there as one place).
    enum EContentPlace : unsigned char
    {
        CONTENT_HEAP,
        CONTENT_ROOM,
        CONTENT_CHUNK
    };
    // A content's header; its bytes follow it.
    struct CContent
    {
        std::uint32_t size;
        std::uint32_t capacity;
        std::uint8_t shift;  // for a content in a chunk: the chunk's size as a power of two
    };
    // The room at the end of a pool slot's room for a content of a node made alone.
    static constexpr std::size_t contentRoom = 32;
    char* ContentBytes() const { return reinterpret_cast<char*>(content + 1); }
    // The bytes a content of `capacity` bytes takes in a chunk.
    static constexpr std::size_t ContentPlaceBytes(std::size_t capacity)
    {
        return (sizeof(CContent) + capacity + 7) & ~std::size_t{7};
    }
    // A new content holding `text` (there is none): a node made alone keeps it at the end of
    // its slot's room while its attributes leave that part free; otherwise it goes on the
    // heap. Left without one when no memory is left.
    void MakeContent(std::string_view text);
    // Ends a content on the heap; the fields stay as they were.
    void EndHeapContent() const;
    // Ends the content where it lies (its place in a chunk given back to the chunk, which a
    // freed document then no longer counts) and leaves the node without one.
    void DropContent();
    // For a node being freed node by node: ends the content and gives its place in a chunk
    // back; the fields stay as they were.
    void FreeContent() const;

    // The room a parsed node takes for `count` attributes with `textSize` bytes of text.
    static constexpr std::size_t RoomFor(std::size_t count, std::size_t textSize);
    unsigned char* Room() { return reinterpret_cast<unsigned char*>(this + 1); }
    const unsigned char* Room() const { return reinterpret_cast<const unsigned char*>(this + 1); }
    bool BlockInRoom() const { return static_cast<const void*>(attributes) == Room(); }
    // The bytes the node takes where it lies: its fields and its room.
    std::size_t PlaceBytes() const;

    // Appends attributes whose names ascend, each once (as the parser gives them), to a node
    // that has none yet. `TView` has the fields name and value, each with size() and data().
    template <class TView>
    void AddSortedAttributes(const TView* list, std::size_t count);
    // The same for attributes as a start tag holds them: one after another in the tag, each
    // value after its name and the two bytes =". `textSize` is the length from the first name
    // to the end of the last value: that text is copied as one piece, and the bytes between
    // one attribute and the next (a closing quote and a blank) are kept, unused.
    template <class TView>
    VOSK_XML_INLINE void AddTagAttributes(const TView* list, std::size_t count, std::size_t textSize);
    CXmlNode* FirstChild() const { return lastChild ? lastChild->nextSibling : nullptr; }
    // The child after `child` (one of this node's children), or null after the last.
    CXmlNode* ChildAfter(const CXmlNode* child) const { return child == lastChild ? nullptr : child->nextSibling; }
    // GetChild for an index that is neither the first nor the last: walks from the cursor of
    // this node's children when one is kept, and keeps one at the child found.
    CXmlNode* WalkToChild(unsigned int index) const;

    static void SetRecord(CAttribute& record, std::uint32_t offset, std::size_t nameLength, std::size_t valueLength,
                          std::uint8_t valueGap);
    // Where the value's bytes start in the text area.
    static std::size_t ValueOffset(const CAttribute& attribute);
    static constexpr std::size_t BlockBytes(std::size_t count, std::size_t textSize);
    const CAttribute& At(std::size_t index) const;
    const CAttribute& Last() const;
    std::string_view NameOf(const CAttribute& attribute) const;
    // The value when read as text (for an attribute with neither container nor plain value).
    std::string_view TextOf(const CAttribute& attribute) const;
    bool HasText(const CAttribute& attribute) const;
    // The plain value as T; only when plainKind is PlainKind<T>().
    template <class T>
    T PlainOf(const CAttribute& attribute) const;
    CAnyContainer* ContainerOf(const CAttribute& attribute) const;

    // Memory for a new block of `bytes`: in the node's room when it fits there and that room is
    // free, else a slot of the node pool when it fits one, else the heap. Null when none is left.
    VOSK_XML_INLINE void* BlockMemory(std::size_t bytes);
    void* PoolBlockMemory(std::size_t bytes);
    // Room for `count` records in all and `textSize` more bytes of text; false (and nothing
    // changed) when no memory is left.
    bool Reserve(std::size_t count, std::size_t textSize);
    // Reserve when the block lacks the room.
    bool ReserveMore(std::size_t count, std::size_t textSize);
    // Gives the block in the node's room that room where it lies, when the node's room holds it
    // (`capacity` at least the block's); false (nothing changed) otherwise.
    bool GrowInPlace(std::size_t capacity, std::size_t textCapacity);
    // Places a block of that room in `memory` (at least BlockBytes of it), empty or counting
    // `used` records and `usedText` bytes of text that the caller fills.
    void PlaceBlock(void* memory, std::size_t count, std::size_t textSize, std::size_t used = 0,
                    std::size_t usedText = 0);
    // Appends a record whose room was made; `text` holds `textLength` bytes.
    CAttribute& Push(std::string_view attributeName, const char* text, std::size_t textLength);
    // Whether the names still ascend with `attributeName` added last (false once they do not).
    bool Ascends(std::string_view attributeName) const;
    // Appends a new attribute, noting whether the names still ascend (`ascends`: what Ascends
    // said of it); null when no memory is left (the attribute is not added). Put in place, so
    // a plain value's fixed size is copied as such.
    VOSK_XML_INLINE CAttribute* Append(std::string_view attributeName, const char* text, std::size_t textLength,
                                       bool ascends);
    void AppendText(std::string_view attributeName, std::string_view text);
    template <class T>
    void AppendPlain(std::string_view attributeName, const T& plainValue, EPlain kind, bool ascends);

    const CAnyContainer& ValueOf(const CAttribute& attribute) const;
    // The text the attribute reads as (a container's text form): a view of its own text, or
    // of `buffer` (a plain value written there), or of `made` (a container's text).
    std::string_view TextForm(const CAttribute& attribute, char (&buffer)[32], std::string& made) const;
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
    // The children form a ring through nextSibling: the last one's leads to the first, so
    // one pointer finds both ends.
    CXmlNode* lastChild = nullptr;
    CXmlNode* nextSibling = nullptr;  // in the father's ring of children
    std::uint32_t childCount = 0;
    // Names the cursor GetChild keeps for this node's children, out of the node (see
    // WalkToChild); 0 for none. Ended with the children.
    mutable std::uint32_t cursorStamp = 0;
    CAttributeBlock* attributes = nullptr;
    // Null for none (an empty content). Lies where contentPlace says.
    CContent* content = nullptr;
    // True while the attributes were added in ascending name order (as the parser adds
    // them); lookups then use a binary search.
    bool attributesSorted = true;
    // True once the block has an array of containers (kept beside it).
    mutable bool attributeContainers = false;  // set by const lookups that make a container
    // Where the node's memory lies: 0 for a pool slot, else the chunk's size as a power of
    // two (the chunk starts at the node's address rounded down to that size).
    std::uint8_t chunkShift = 0;
    std::uint8_t contentPlace = CONTENT_HEAP;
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

}  // namespace vosk

#include "vosk/utils/xml/xml_node_inline.h"
