#include "vosk/utils/xml/xml_node.h"

#include <algorithm>
#include <new>

namespace vosk {

namespace {

const CAnyContainer& EmptyContainer()
{
    static const CAnyContainer empty;
    return empty;
}

}  // namespace

CXmlNode::CXmlNode() = default;

CXmlNode::~CXmlNode() { FreeChildren(); }

CXmlNode* CXmlNode::CreateNewNode() { return new (std::nothrow) CXmlNode; }

void CXmlNode::FreeNode(CXmlNode* node) { delete node; }

void CXmlNode::AddAttribute(const std::string& attributeName, const CAnyContainer& value)
{
    if (HasAttribute(attributeName))
        return;
    Append(CAttribute(attributeName, std::make_unique<CAnyContainer>(value)));
}

void CXmlNode::AddAttributeTextOutOfOrder(std::string_view attributeName, std::string_view value)
{
    if (FindAttribute(attributeName) >= 0)
        return;
    attributesSorted = false;
    attributes.emplace_back(attributeName, value);
}

void CXmlNode::Append(CAttribute attribute)
{
    if (!attributes.empty() && attributes.back().Name() >= attribute.Name())
        attributesSorted = false;
    attributes.push_back(std::move(attribute));
}

int CXmlNode::FindAttribute(std::string_view attributeName) const
{
    if (attributesSorted && attributes.size() > 8) {
        auto found = std::lower_bound(attributes.begin(), attributes.end(), attributeName,
                                      [](const CAttribute& a, std::string_view n) { return a.Name() < n; });
        if (found != attributes.end() && found->Name() == attributeName)
            return static_cast<int>(found - attributes.begin());
        return -1;
    }
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (attributes[i].Name() == attributeName)
            return static_cast<int>(i);
    }
    return -1;
}

const CAnyContainer& CXmlNode::ValueOf(const CAttribute& attribute) const
{
    if (attribute.value)
        return *attribute.value;
    switch (attribute.plainKind) {
    case PLAIN_FLOAT:
        attribute.value = std::make_unique<CAnyContainer>(attribute.Plain<float>());
        break;
    case PLAIN_INT:
        attribute.value = std::make_unique<CAnyContainer>(attribute.Plain<int>());
        break;
    case PLAIN_UNSIGNED:
        attribute.value = std::make_unique<CAnyContainer>(attribute.Plain<unsigned int>());
        break;
    case PLAIN_BOOL:
        attribute.value = std::make_unique<CAnyContainer>(attribute.Plain<bool>());
        break;
    case PLAIN_NONE:
        attribute.value = std::make_unique<CAnyContainer>(std::string(attribute.Text()));
        break;
    }
    return *attribute.value;
}

const CAnyContainer& CXmlNode::GetAttributeValue(const std::string& attributeName) const
{
    const int index = FindAttribute(attributeName);
    return index < 0 ? EmptyContainer() : ValueOf(attributes[index]);
}

std::string CXmlNode::GetAttributeName(int index) const
{
    if (index < 0 || index >= GetAttributeCount())
        return std::string();
    return std::string(attributes[index].Name());
}

const CAnyContainer& CXmlNode::GetAttributeValueByIndex(int index) const
{
    if (index < 0 || index >= GetAttributeCount())
        return EmptyContainer();
    return ValueOf(attributes[index]);
}

std::string CXmlNode::GetAttributeText(int index) const
{
    if (index < 0 || index >= GetAttributeCount())
        return std::string();
    const CAttribute& attribute = attributes[index];
    if (attribute.value || attribute.plainKind != PLAIN_NONE)
        return ValueOf(attribute).ToString();
    return std::string(attribute.Text());
}

bool CXmlNode::SameAttribute(int index, const CXmlNode& other, int otherIndex) const
{
    if (index < 0 || index >= GetAttributeCount() || otherIndex < 0 || otherIndex >= other.GetAttributeCount())
        return false;
    const CAttribute& a = attributes[index];
    const CAttribute& b = other.attributes[otherIndex];
    if (a.Name() != b.Name())
        return false;
    if (!a.value && !b.value && a.plainKind == b.plainKind) {
        if (a.plainKind == PLAIN_NONE)
            return a.Text() == b.Text();
        // The same bits make the same text; different bits may still (six digits).
        if (std::memcmp(a.plain, b.plain, sizeof(a.plain)) == 0)
            return true;
    }
    return GetAttributeText(index) == other.GetAttributeText(otherIndex);
}

void CXmlNode::Clear()
{
    FreeChildren();
    father = nullptr;
    name.clear();
    content.clear();
    attributes.clear();
    attributesSorted = true;
}

void CXmlNode::FreeChildren()
{
    if (children.empty())
        return;
    // Frees the subtree with a work list instead of recursion: every node taken from the
    // list hands its children to the list first, so its own destructor has nothing to free.
    // The memory goes back to the pool a batch at a time, which takes its lock once a batch.
    std::vector<CXmlNode*> pending(children.begin(), children.end());
    children.clear();
    void* batch[256];
    std::size_t batchSize = 0;
    while (!pending.empty()) {
        CXmlNode* node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        if (!node->children.empty()) {
            pending.insert(pending.end(), node->children.begin(), node->children.end());
            node->children.clear();
        }
        node->~CXmlNode();  // what delete does before it hands the memory to the pool
        batch[batchSize++] = node;
        if (batchSize == sizeof(batch) / sizeof(batch[0])) {
            GetMemoryPool()->FreeMany(batch, batchSize);
            batchSize = 0;
        }
    }
    GetMemoryPool()->FreeMany(batch, batchSize);
}

}  // namespace vosk
