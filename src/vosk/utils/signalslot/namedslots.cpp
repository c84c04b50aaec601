/*
 * Ties slot names to prototype records and searches them both ways: by name to get a prototype,
 * and by bound function to get the names back for saving. For a record with a target,
 * GetSlotTargetAndFunction then puts the object's name in place of the class name, and FindByName
 * leads from such a name back to a live object.
 */
#include "vosk/utils/signalslot/namedslots.h"

namespace vosk {
namespace css {

CCSSSlotFactory::~CCSSSlotFactory()
{
    for (auto& entry : classes)
        for (auto& slot : entry.second)
            delete slot.second;
}

void CCSSSlotFactory::RegisterSlot(const std::string& className, const std::string& slotName, CSlot* prototype)
{
    classes[className].emplace_back(slotName, prototype);
}

CSlot* CCSSSlotFactory::FindSlotPrototype(const std::string& className, const std::string& slotName) const
{
    auto found = classes.find(className);
    if (found == classes.end())
        return nullptr;
    const entry_list& entries = found->second;
    // A repeated registration is appended, not replaced, so the search runs from the back to meet
    // the latest one first.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->first == slotName)
            return it->second;
    return nullptr;
}

std::pair<std::string, std::string> CCSSSlotFactory::GetSlotName(const CSlot* record) const
{
    const CGenericEventBase* event = record ? record->GetEvent() : nullptr;
    if (!event)
        return {};
    for (const auto& entry : classes) {
        for (const auto& slot : entry.second) {
            const CGenericEventBase* prototype = slot.second ? slot.second->GetEvent() : nullptr;
            // IsEqual ignores the bound object, so a connected record matches its prototype on a
            // null target. The first match in class name order wins.
            if (prototype && prototype->IsEqual(event))
                return {entry.first, slot.first};
        }
    }
    return {};
}

std::pair<std::string, std::string> GetSlotTargetAndFunction(const CSlot* record)
{
    CCSSSlotFactory* factory = CCSSSlotFactory::GetSingleton();
    if (!factory)
        return {};
    std::pair<std::string, std::string> names = factory->GetSlotName(record);
    const CGenericEventBase* event = record ? record->GetEvent() : nullptr;
    // A function that is not registered leaves both names empty, and its target is then not asked.
    if (event && event->GetTarget() && !names.first.empty()) {
        // only a named object has a name to save
        ICCSSObject* target = event->GetNamedTarget();
        names.first = target ? target->GetObjectName() : std::string();
    }
    return names;
}

}  // namespace css

ICCSSObject* ICCSSObject::FindByName(const std::string& name)
{
    CAutoList<ICCSSObject>::list_type* objects = CAutoList<ICCSSObject>::GetExistingList();
    if (!objects)
        return nullptr;
    for (ICCSSObject* object : *objects)
        if (object->GetObjectName() == name)
            return object;
    return nullptr;
}

}  // namespace vosk
