// The XML form of a signal: one "Slot" element per saved connection.
#include "vosk/utils/signalslot/namedslots.h"
#include "vosk/utils/signalslot/signal.h"
#include "vosk/utils/xml/xml_filesys.h"
#include "vosk/utils/xml/xml_node.h"

namespace vosk {

namespace {

// Leaves out what reading could not restore. Savable connections are written in list order, and
// since Serialize appends as it reads, that order comes back.
void WriteSlots(CXmlFileSys& fs, const std::list<CSlot*>& slots)
{
    for (CSlot* record : slots) {
        // Entries dropped during a running delivery stay in the list as null until it ends.
        if (!record || !record->IsSavable())
            continue;
        std::pair<std::string, std::string> names = css::GetSlotTargetAndFunction(record);
        // Reading needs both names: the target finds the object, the function makes its slot.
        if (names.first.empty() || names.second.empty())
            continue;
        VOSK_XML_KEY(fs);
        CXmlNode* node = fs.BeginNode("Slot");
        // EndNode is called only for a node that BeginNode returned.
        if (node) {
            node->AddAttribute("target", CAnyContainer(names.first));
            node->AddAttribute("function", CAnyContainer(names.second));
            fs.EndNode("Slot");
        }
    }
}

}  // namespace

void CSignal::Serialize(CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    if (fs.IsWriting()) {
        WriteSlots(fs, slots);
        return;
    }
    if (!fs.IsReading())
        return;
    // Connect grows the signal's list, not the children walked here.
    const int count = fs.current->GetChildCount();
    for (int i = 0; i < count; ++i) {
        const CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (!child || child->GetName() != "Slot")
            continue;
        std::string target, function;
        if (!child->ReadAttribute("target", target) || !child->ReadAttribute("function", function))
            continue;
        ICCSSObject* object = ICCSSObject::FindByName(target);
        if (!object)
            continue;
        // Connect takes ownership of the new record; a null result adds nothing.
        if (CSlot* record = object->CreateSlot(function))
            Connect(record);
    }
}

}  // namespace vosk
