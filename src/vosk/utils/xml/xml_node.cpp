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

CXmlNode::~CXmlNode() { Clear(); }

CXmlNode* CXmlNode::CreateNewNode() { return new (std::nothrow) CXmlNode; }

void CXmlNode::FreeNode(CXmlNode* node) { delete node; }

void CXmlNode::AddChild(CXmlNode* child)
{
    if (!child)
        return;
    child->father = this;
    if (children.empty())
        children.reserve(4);
    children.push_back(child);
}

void CXmlNode::AddAttribute(const std::string& attributeName, const CAnyContainer& value)
{
    if (HasAttribute(attributeName))
        return;
    Append(CAttribute{attributeName, std::string(), std::make_unique<CAnyContainer>(value)});
}

void CXmlNode::AddAttributeText(const std::string& attributeName, const std::string& value)
{
    // Names arriving in ascending order (as the parser gives them) cannot be present yet.
    const bool ascending = attributes.empty() || (attributesSorted && attributes.back().name.compare(attributeName) < 0);
    if (!ascending && HasAttribute(attributeName))
        return;
    attributesSorted = attributesSorted && ascending;
    attributes.emplace_back();
    attributes.back().name = attributeName;
    attributes.back().text = value;
}

void CXmlNode::Append(CAttribute attribute)
{
    if (!attributes.empty() && attributes.back().name.compare(attribute.name) >= 0)
        attributesSorted = false;
    attributes.push_back(std::move(attribute));
}

int CXmlNode::FindAttribute(const std::string& attributeName) const
{
    if (attributesSorted && attributes.size() > 8) {
        auto found = std::lower_bound(attributes.begin(), attributes.end(), attributeName,
                                      [](const CAttribute& a, const std::string& n) { return a.name < n; });
        if (found != attributes.end() && found->name == attributeName)
            return static_cast<int>(found - attributes.begin());
        return -1;
    }
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (attributes[i].name == attributeName)
            return static_cast<int>(i);
    }
    return -1;
}

const CAnyContainer& CXmlNode::ValueOf(const CAttribute& attribute) const
{
    if (!attribute.value)
        attribute.value = std::make_unique<CAnyContainer>(attribute.text);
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
    return attributes[index].name;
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
    return attribute.value ? attribute.value->ToString() : attribute.text;
}

void CXmlNode::Clear()
{
    // Frees the subtree with a work list instead of recursion: every node taken from the
    // list hands its children to the list first, so its own destructor has nothing to free.
    std::vector<CXmlNode*> pending;
    pending.swap(children);
    while (!pending.empty()) {
        CXmlNode* node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        pending.insert(pending.end(), node->children.begin(), node->children.end());
        node->children.clear();
        delete node;
    }
    father = nullptr;
    name.clear();
    content.clear();
    attributes.clear();
    attributesSorted = true;
}

}  // namespace vosk
