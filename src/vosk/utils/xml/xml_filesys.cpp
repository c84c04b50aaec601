/*
 * Moves through a node tree while a record is read from it or written to it. Reading keeps a
 * cursor, nextChild, over the children of the current node, so keys asked for in the order of the
 * children match at the first comparison. Writing treats current as the open node: BeginNode goes
 * down into a new child and EndNode goes back up.
 */
#include "vosk/utils/xml/xml_filesys.h"

#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml_node.h"

namespace vosk {

CXmlFileSys::CXmlFileSys(CXmlNode* rootNode, int mode, bool warnings)
    : warnings(warnings), mode(mode), root(rootNode), current(rootNode)
{
}

void CXmlFileSys::Warn(const std::string& text) const
{
    CLog::GetSingleton()->Warning() << text << " in file: " << (file ? file : "") << " at line " << line
                                    << std::endl;
}

// Leaves the cursor where it is and logs nothing, so testing for a key does not disturb a later
// FindChild.
bool CXmlFileSys::HasChild(const std::string& name) const
{
    if (!current)
        return false;
    const int count = current->GetChildCount();
    if (nextChild >= 0 && nextChild < count && current->GetChild(nextChild)->GetName() == name)
        return true;
    for (int i = 0; i < count; ++i) {
        if (current->GetChild(i)->GetName() == name)
            return true;
    }
    return false;
}

CXmlNode* CXmlFileSys::FindChild(const std::string& name)
{
    if (!current)
        return nullptr;
    const int count = current->GetChildCount();
    // Only a warning: the search below still runs over the children from the first.
    if (warnings && !(nextChild < count))
        Warn("Xml warning, ain't no childs left in the current node: " + current->GetName());
    if (nextChild >= 0 && nextChild < count) {
        CXmlNode* expected = current->GetChild(nextChild);
        if (expected->GetName() == name) {
            ++nextChild;
            return expected;
        }
    }
    // Not in its place: the first child of that name, found in one pass.
    for (int i = 0; i < count; ++i) {
        CXmlNode* child = current->GetChild(i);
        if (child->GetName() == name) {
            if (warnings)
                Warn("Xml warning a child node wasn't in the place it should be, order fucked up in node: " +
                     current->GetName());
            // The cursor is set on the child found, while a match in place steps past it. With
            // children a, b, c and the cursor at 0, asking for c sets it to 2.
            nextChild = i;
            return child;
        }
    }
    return nullptr;
}

CXmlNode* CXmlFileSys::BeginNode(const std::string& name)
{
    if (!current)
        return nullptr;
    CXmlNode* node = CXmlNode::CreateNewNode(name);
    if (!node)
        return nullptr;
    current->AddChild(node);
    current = node;
    return node;
}

CXmlNode* CXmlFileSys::EndNode(const std::string& name)
{
    if (!current)
        return nullptr;
    if (warnings && name != current->GetName())
        Warn("Xml warning, trying to end a different node: " + name + " should end: " + current->GetName());
    current = current->GetFather();
    return current;
}

}  // namespace vosk

namespace vosk {
namespace xml_detail {

CXmlNode* NewNamedNode(const std::string& name) { return CXmlNode::CreateNewNode(name); }

}  // namespace xml_detail
}  // namespace vosk
