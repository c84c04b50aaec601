#pragma once
// The inline part of CXmlNode (xml_node.h): the layout of a node's attributes and the paths
// the parser and lookups take without a call. Included by xml_node.h only.
//
// A node's attributes make one block: a header, `capacity` records of 16 bytes, then
// `textCapacity` bytes of names and texts, of which `textSize` are used; one piece of memory,
// in the node's room when it fits there. Containers, when any is made, are kept in an array of
// `capacity` pointers beside it. A record's name lies in the text area at `textOffset`, and
// `valueGap` bytes after it its text (`valueLength` bytes) or, for a plain value, the value's
// bytes.

namespace vosk {

struct CXmlNode::CAttribute
{
    std::uint32_t textOffset;
    std::uint32_t nameLength;
    std::uint32_t valueLength;
    EPlain plainKind;   // PLAIN_NONE: the bytes are text
    bool hasContainer;  // a container was made or given (then it holds the value)
    std::uint8_t valueGap;
};

struct CXmlNode::CAttributeBlock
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

template <class T>
constexpr CXmlNode::EPlain CXmlNode::PlainKind()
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

constexpr std::size_t CXmlNode::BlockBytes(std::size_t count, std::size_t textSize)
{
    static_assert(sizeof(CAttribute) == 16, "records stay 16 bytes");
    static_assert(sizeof(CAttributeBlock) % alignof(CAttribute) == 0, "records follow the header aligned");
    return sizeof(CAttributeBlock) + count * sizeof(CAttribute) + textSize;
}

constexpr std::size_t CXmlNode::RoomFor(std::size_t count, std::size_t textSize)
{
    const std::size_t bytes = (BlockBytes(count, textSize) + 7) & ~std::size_t{7};
    return count == 0 || bytes > maxRoom ? 0 : bytes;
}

inline CXmlNode::CXmlNode(std::string_view nodeName, std::size_t room, unsigned shift, CXmlNode* parent)
    : father(parent), chunkShift(static_cast<std::uint8_t>(shift)), roomBytes(static_cast<std::uint16_t>(room)),
      name(nodeName)
{
    // A longer name than the string holds in itself lies on the heap.
    if (nodeName.size() > shortName)
        NoteHeld();
}

VOSK_XML_INLINE CXmlNode::CXmlNode(CShortName nodeName, std::size_t room, unsigned shift, CXmlNode* parent)
    : father(parent), chunkShift(static_cast<std::uint8_t>(shift)), roomBytes(static_cast<std::uint16_t>(room)),
      name(nodeName.text, shortName)
{
    name.erase(nodeName.length);
}

inline int CXmlNode::GetAttributeCount() const
{
    return attributes ? static_cast<int>(attributes->count) : 0;
}

inline const CXmlNode::CAttribute& CXmlNode::At(std::size_t index) const { return attributes->Records()[index]; }

inline const CXmlNode::CAttribute& CXmlNode::Last() const { return At(attributes->count - 1); }

inline bool CXmlNode::HasText(const CAttribute& attribute) const
{
    return !attribute.hasContainer && attribute.plainKind == PLAIN_NONE;
}

inline void CXmlNode::AddChild(CXmlNode* child)
{
    if (!child)
        return;
    NoteChange();
    child->father = this;
    LinkLastChild(child);
}

inline CXmlNode* CXmlNode::GetChild(unsigned int index) const
{
    if (index >= childCount)
        return nullptr;
    if (index + 1 == childCount)
        return lastChild;
    if (index == 0)
        return lastChild->nextSibling;
    return WalkToChild(index);
}

inline void CXmlNode::AddAttributeText(std::string_view attributeName, std::string_view value)
{
    // Names arriving in ascending order (as the parser gives them) cannot be present yet.
    if (Ascends(attributeName))
        AppendText(attributeName, value);
    else
        AddAttributeTextOutOfOrder(attributeName, value);
}

inline void CXmlNode::LinkLastChild(CXmlNode* child)
{
    if (lastChild) {
        child->nextSibling = lastChild->nextSibling;
        lastChild->nextSibling = child;
    } else {
        child->nextSibling = child;
    }
    lastChild = child;
    ++childCount;
}

inline std::size_t CXmlNode::PlaceBytes() const { return sizeof(CXmlNode) + roomBytes; }

template <class TView>
inline void CXmlNode::AddSortedAttributes(const TView* list, std::size_t count)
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

template <class TView>
VOSK_XML_INLINE void CXmlNode::AddTagAttributes(const TView* list, std::size_t count, std::size_t textSize)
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

inline void CXmlNode::SetRecord(CAttribute& record, std::uint32_t offset, std::size_t nameLength,
                                 std::size_t valueLength, std::uint8_t valueGap)
{
    record.textOffset = offset;
    record.nameLength = static_cast<std::uint32_t>(nameLength);
    record.valueLength = static_cast<std::uint32_t>(valueLength);
    record.plainKind = PLAIN_NONE;
    record.hasContainer = false;
    record.valueGap = valueGap;
}

inline std::size_t CXmlNode::ValueOffset(const CAttribute& attribute)
{
    return std::size_t{attribute.textOffset} + attribute.nameLength + attribute.valueGap;
}

inline std::string_view CXmlNode::NameOf(const CAttribute& attribute) const
{
    return std::string_view(attributes->Text() + attribute.textOffset, attribute.nameLength);
}

inline std::string_view CXmlNode::TextOf(const CAttribute& attribute) const
{
    return std::string_view(attributes->Text() + ValueOffset(attribute), attribute.valueLength);
}

template <class T>
inline T CXmlNode::PlainOf(const CAttribute& attribute) const
{
    T result;
    std::memcpy(&result, attributes->Text() + ValueOffset(attribute), sizeof(T));
    return result;
}

inline CAnyContainer* CXmlNode::ContainerOf(const CAttribute& attribute) const
{
    return attribute.hasContainer ? attributes->containers[&attribute - attributes->Records()] : nullptr;
}

VOSK_XML_INLINE void* CXmlNode::BlockMemory(std::size_t bytes)
{
    if (bytes <= roomBytes && !BlockInRoom())
        return Room();
    return PoolBlockMemory(bytes);
}

inline bool CXmlNode::Reserve(std::size_t count, std::size_t textSize)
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

inline void CXmlNode::PlaceBlock(void* memory, std::size_t count, std::size_t textSize, std::size_t used,
                                  std::size_t usedText)
{
    attributes = static_cast<CAttributeBlock*>(memory);
    attributes->count = static_cast<std::uint32_t>(used);
    attributes->capacity = static_cast<std::uint32_t>(count);
    attributes->textSize = static_cast<std::uint32_t>(usedText);
    attributes->textCapacity = static_cast<std::uint32_t>(textSize);
    attributes->containers = nullptr;
}

inline CXmlNode::CAttribute& CXmlNode::Push(std::string_view attributeName, const char* text, std::size_t textLength)
{
    CAttribute& attribute = attributes->Records()[attributes->count++];
    SetRecord(attribute, attributes->textSize, attributeName.size(), textLength, 0);
    char* to = attributes->Text() + attributes->textSize;
    xml_detail::CopyBytes(to, attributeName.data(), attributeName.size());
    xml_detail::CopyBytes(to + attributeName.size(), text, textLength);
    attributes->textSize += static_cast<std::uint32_t>(attributeName.size() + textLength);
    return attribute;
}

inline bool CXmlNode::Ascends(std::string_view attributeName) const
{
    return GetAttributeCount() == 0 || (attributesSorted && xml_detail::TextLess(NameOf(Last()), attributeName));
}

VOSK_XML_INLINE CXmlNode::CAttribute* CXmlNode::Append(std::string_view attributeName, const char* text,
                                                      std::size_t textLength, bool ascends)
{
    if (!Reserve(GetAttributeCount() + 1, attributeName.size() + textLength))
        return nullptr;
    if (!ascends)
        attributesSorted = false;
    return &Push(attributeName, text, textLength);
}

inline void CXmlNode::AppendText(std::string_view attributeName, std::string_view text)
{
    if (Reserve(GetAttributeCount() + 1, attributeName.size() + text.size()))
        Push(attributeName, text.data(), text.size());
}

template <class T>
inline void CXmlNode::AppendPlain(std::string_view attributeName, const T& plainValue, EPlain kind, bool ascends)
{
    static_assert(sizeof(T) <= 4, "a plain value fits its field");
    char bytes[sizeof(T)];
    std::memcpy(bytes, &plainValue, sizeof(T));
    if (CAttribute* attribute = Append(attributeName, bytes, sizeof(T), ascends))
        attribute->plainKind = kind;
}

inline std::string_view CXmlNode::TextForm(const CAttribute& attribute, char (&buffer)[32], std::string& made) const
{
    return HasText(attribute) ? TextOf(attribute) : MadeTextForm(attribute, buffer, made);
}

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
