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
// Up to four attributes and eight children live inside the node, so the common element needs
// no heap memory beyond its pool slot. Freeing a node frees its whole subtree (without recursion, so any
// depth is safe), giving the nodes' memory back to the pool in batches.
// Depends on the variant container and the memory pools. Refuses nothing: asking for a
// missing attribute or an index beyond the count gives an empty value or null.
// Main thread only.

#include <algorithm>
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

// Nodes take their memory from a pool of 5000-node blocks. Final: a subtree is freed by
// calling each node's destructor and handing its slot to the pool directly.
class CXmlNode final : public CMemoryPoolObject<CXmlNode, 5000>
{
public:
    CXmlNode();
    ~CXmlNode() override;
    CXmlNode(const CXmlNode&) = delete;
    CXmlNode& operator=(const CXmlNode&) = delete;

    // A new empty node, or null when no memory is left.
    static CXmlNode* CreateNewNode();
    // Frees the node and its whole subtree; null is allowed.
    static void FreeNode(CXmlNode* node);

    const std::string& GetName() const { return name; }
    void SetName(const std::string& newName) { name = newName; }

    const std::string& GetContent() const { return content; }
    void SetContent(const std::string& text) { content = text; }

    CXmlNode* GetFather() const { return father; }
    void SetFather(CXmlNode* node) { father = node; }

    // Appends the child and makes this node its parent (and owner). Null is ignored.
    void AddChild(CXmlNode* child)
    {
        if (!child)
            return;
        child->father = this;
        children.push_back(child);
    }
    int GetChildCount() const { return static_cast<int>(children.size()); }
    // Null when the index is not below the count.
    CXmlNode* GetChild(unsigned int index) const { return index < children.size() ? children[index] : nullptr; }

    // Adds the attribute when none of that name exists; an existing one stays unchanged.
    void AddAttribute(const std::string& attributeName, const CAnyContainer& value);
    // The same as AddAttribute(name, CAnyContainer(value)); a float, int, unsigned int or bool
    // is kept as the plain value until a container is asked for.
    template <class T>
    void AddAttributeValue(std::string_view attributeName, const T& value);
    // The same with a text value, as the parser gives it.
    void AddAttributeText(std::string_view attributeName, std::string_view value)
    {
        // Names arriving in ascending order (as the parser gives them) cannot be present yet.
        if (attributes.empty() || (attributesSorted && xml_detail::TextLess(attributes.back().Name(), attributeName)))
            attributes.emplace_back(attributeName, value);
        else
            AddAttributeTextOutOfOrder(attributeName, value);
    }
    bool HasAttribute(const std::string& attributeName) const { return FindAttribute(attributeName) >= 0; }
    void ReserveAttributes(std::size_t count) { attributes.reserve(count); }

    // The value of the attribute; an empty container when there is none.
    const CAnyContainer& GetAttributeValue(const std::string& attributeName) const;
    int GetAttributeCount() const { return static_cast<int>(attributes.size()); }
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
    friend class CXmlHandler;  // builds nodes in slots it took from the pool in advance

    explicit CXmlNode(std::string_view nodeName) : name(nodeName) {}
    // Appends attributes whose names ascend, each once (as the parser gives them), to a node
    // that has none yet. `TView` has the fields name and value.
    template <class TView>
    void AddSortedAttributes(const TView* list, std::size_t count)
    {
        attributes.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            attributes.emplace_back(list[i].name, list[i].value);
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

    struct CAttribute
    {
        CAttribute(std::string_view attributeName, std::string_view valueText) : nameAndText(attributeName, valueText)
        {
        }
        CAttribute(std::string_view attributeName, std::unique_ptr<CAnyContainer> container)
            : nameAndText(attributeName, std::string_view()), value(std::move(container))
        {
        }
        template <class T>
        CAttribute(std::string_view attributeName, const T& plainValue, EPlain kind)
            : nameAndText(attributeName, std::string_view()), plainKind(kind)
        {
            static_assert(sizeof(T) <= sizeof(plain), "a plain value fits its field");
            std::memcpy(plain, &plainValue, sizeof(T));
        }

        std::string_view Name() const { return nameAndText.First(); }
        // The value when read as text (for an attribute with neither container nor plain value).
        std::string_view Text() const { return nameAndText.Second(); }
        // The plain value as T; only when plainKind is PlainKind<T>().
        template <class T>
        T Plain() const
        {
            T result;
            std::memcpy(&result, plain, sizeof(T));
            return result;
        }

        xml_detail::CXmlTextPair nameAndText;
        mutable std::unique_ptr<CAnyContainer> value;  // the value as a container, when made
        EPlain plainKind = PLAIN_NONE;                 // while not PLAIN_NONE and no container made
        alignas(4) unsigned char plain[4] = {};
    };

    const CAnyContainer& ValueOf(const CAttribute& attribute) const;
    void AddAttributeTextOutOfOrder(std::string_view attributeName, std::string_view value);
    void FreeChildren();
    void Append(CAttribute attribute);

    CXmlNode* father = nullptr;
    std::string name;
    std::string content;
    CSmallVector<CXmlNode*, 8> children;
    CSmallVector<CAttribute, 4> attributes;
    // True while the attributes were added in ascending name order (as the parser adds
    // them); lookups then use a binary search.
    bool attributesSorted = true;
};

template <class TVisit>
void CXmlNode::VisitAttributesByName(TVisit&& visit) const
{
    auto visitOne = [this, &visit](const CAttribute& attribute) {
        if (attribute.value || attribute.plainKind != PLAIN_NONE) {
            const std::string text = ValueOf(attribute).ToString();
            visit(attribute.Name(), std::string_view(text));
        } else {
            visit(attribute.Name(), attribute.Text());
        }
    };
    if (attributesSorted) {
        for (const CAttribute& attribute : attributes)
            visitOne(attribute);
        return;
    }
    CSmallVector<const CAttribute*, 16> order;
    for (const CAttribute& attribute : attributes)
        order.push_back(&attribute);
    std::sort(order.begin(), order.end(),
              [](const CAttribute* a, const CAttribute* b) { return a->Name() < b->Name(); });
    for (const CAttribute* attribute : order)
        visitOne(*attribute);
}

template <class T>
void CXmlNode::AddAttributeValue(std::string_view attributeName, const T& value)
{
    constexpr EPlain kind = PlainKind<T>();
    if constexpr (kind == PLAIN_NONE) {
        AddAttribute(std::string(attributeName), CAnyContainer(value));
    } else {
        if (FindAttribute(attributeName) >= 0)
            return;
        Append(CAttribute(attributeName, value, kind));
    }
}

template <class T>
bool CXmlNode::ReadAttribute(std::string_view attributeName, T& value) const
{
    const int index = FindAttribute(attributeName);
    if (index < 0)
        return false;
    const CAttribute& attribute = attributes[index];
    if constexpr (PlainKind<T>() != PLAIN_NONE) {
        if (!attribute.value && attribute.plainKind == PlainKind<T>()) {
            value = attribute.Plain<T>();
            return true;
        }
    }
    if (!attribute.value && attribute.plainKind != PLAIN_NONE)
        ValueOf(attribute);
    if (attribute.value) {
        if (const T* exact = CAnyContainerPtrCast<T>(*attribute.value)) {
            value = *exact;
            return true;
        }
        stl::stringstream in(attribute.value->ToString());
        in >> value;
    } else {
        // Ints, unsigned ints and bools in their plain form are read without a stream, as it
        // reads them (a negative unsigned, a bool other than 0 or 1 are left to the stream).
        if constexpr (std::is_same_v<T, int> || std::is_same_v<T, unsigned int> || std::is_same_v<T, bool>) {
            long read;
            if (xml_detail::ReadShortInteger(attribute.Text(), read) &&
                (std::is_same_v<T, int> || (std::is_same_v<T, unsigned int> && read >= 0) || read == 0 || read == 1)) {
                value = static_cast<T>(read);
                return true;
            }
        }
        stl::stringstream in(std::string(attribute.Text()));
        in >> value;
    }
    return true;
}

}  // namespace vosk
