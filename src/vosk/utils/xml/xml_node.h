#pragma once
// CXmlNode: one element of an XML tree: a name, one text content, ordered children (owned)
// and named attributes in the order they were added, each name once.
//
// Attribute values are CAnyContainer values. Attributes read by the parser are kept as text
// and turned into a container only when one is asked for; GetAttributeText and ReadAttribute
// read them without that step. Content and attribute values are held as plain text: escaping
// belongs to the writer and the reader.
//
// Freeing a node frees its whole subtree (without recursion, so any depth is safe).
// Depends on the variant container and the memory pools. Refuses nothing: asking for a
// missing attribute or an index beyond the count gives an empty value or null.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "vosk/utils/anycontainer/anycontainer.h"
#include "vosk/utils/memorypool/memorypool.h"
#include "vosk/utils/string/vosk_string.h"

namespace vosk {

// Nodes take their memory from a pool of 5000-node blocks.
class CXmlNode : public CMemoryPoolObject<CXmlNode, 5000>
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
    void AddChild(CXmlNode* child);
    int GetChildCount() const { return static_cast<int>(children.size()); }
    // Null when the index is not below the count.
    CXmlNode* GetChild(unsigned int index) const { return index < children.size() ? children[index] : nullptr; }

    // Adds the attribute when none of that name exists; an existing one stays unchanged.
    void AddAttribute(const std::string& attributeName, const CAnyContainer& value);
    // The same with a text value, as the parser gives it.
    void AddAttributeText(const std::string& attributeName, const std::string& value);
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
    // Position of the attribute, or -1.
    int FindAttribute(const std::string& attributeName) const;

    // Reads the attribute into `value` when it exists: a container holding exactly T gives its
    // value, anything else its text read through vosk::stl::stringstream, so text that does not
    // read as T leaves `value` unchanged. True when the attribute exists.
    template <class T>
    bool ReadAttribute(const std::string& attributeName, T& value) const;

    // Frees the children and empties everything, the parent pointer included.
    void Clear();

private:
    struct CAttribute
    {
        std::string name;
        std::string text;                              // the value when read as text
        mutable std::unique_ptr<CAnyContainer> value;  // the value as a container, when made
    };

    const CAnyContainer& ValueOf(const CAttribute& attribute) const;
    void Append(CAttribute attribute);

    CXmlNode* father = nullptr;
    std::string name;
    std::string content;
    std::vector<CXmlNode*> children;
    std::vector<CAttribute> attributes;
    // True while the attributes were added in ascending name order (as the parser adds
    // them); lookups then use a binary search.
    bool attributesSorted = true;
};

template <class T>
bool CXmlNode::ReadAttribute(const std::string& attributeName, T& value) const
{
    const int index = FindAttribute(attributeName);
    if (index < 0)
        return false;
    const CAttribute& attribute = attributes[index];
    if (attribute.value) {
        if (const T* exact = CAnyContainerPtrCast<T>(*attribute.value)) {
            value = *exact;
            return true;
        }
        stl::stringstream in(attribute.value->ToString());
        in >> value;
    } else {
        stl::stringstream in(attribute.text);
        in >> value;
    }
    return true;
}

}  // namespace vosk
