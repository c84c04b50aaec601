#pragma once
// Shared handle types of the game layer.
//
// types::CXmlNodePtr: a reference-counted XML node tree; the last holder frees the whole tree
// (vosk::CXmlNode::FreeNode). The options' gameplay snapshot, the level editor and the world
// map keep their trees this way.

#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/xml/xml_node.h"

namespace pindle {
namespace types {

struct CXmlNodeDeletor
{
    void operator()(vosk::CXmlNode* node) const { vosk::CXmlNode::FreeNode(node); }
};

typedef vosk::CSmartPtr<vosk::CXmlNode, CXmlNodeDeletor> CXmlNodePtr;

}  // namespace types
}  // namespace pindle
