#pragma once
// The naming layer of the signals: a class may publish member functions under slot names
// (vosk::css::RegisterNamedSlot, from static initialisers), and a named object
// (vosk::ICCSSObject, usually through vosk::CCSSObject<T>) carries an object name. A
// connection to a named slot of a named object can be saved as a "Slot" record (target =
// object name, function = slot name) and restored by finding the object by name and
// creating the slot by name.
// Registry and tables live until the end of the program. Main thread only.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vosk/designpatterns/singleton.h"
#include "vosk/tasks/autolist.h"
#include "vosk/utils/signalslot/signal.h"

namespace vosk {

namespace css {

// Registry of named slots: per class name, (slot name, prototype) in registration order.
class CCSSSlotFactory : public CStaticSingleton<CCSSSlotFactory>
{
public:
    typedef std::vector<std::pair<std::string, CSlot*>> entry_list;

    ~CCSSSlotFactory() override;

    // Takes ownership of prototype (a record on a null target).
    void RegisterSlot(const std::string& className, const std::string& slotName, CSlot* prototype);
    // The last prototype registered under the names, or null.
    CSlot* FindSlotPrototype(const std::string& className, const std::string& slotName) const;
    // (class name, slot name) under which the record's function is registered, or two
    // empty texts.
    std::pair<std::string, std::string> GetSlotName(const CSlot* record) const;

private:
    std::map<std::string, entry_list> classes;
};

// Publishes prototype's function of class T as slotName; T's table gets the class name.
template <class T>
void RegisterNamedSlot(const std::string& className, const std::string& slotName, CSlot* prototype)
{
    if (CSSObject<T>* table = CSSObject<T>::GetSingleton())
        table->SetNamed(className);
    // A prototype made before the class was marked (the first one) is savable as well.
    if (prototype)
        prototype->SetSavable(true);
    if (CCSSSlotFactory* factory = CCSSSlotFactory::GetSingleton())
        factory->RegisterSlot(className, slotName, prototype);
}

// (object name, slot name) to be saved for a connection; a record without a target gives
// its class name in place of an object name.
std::pair<std::string, std::string> GetSlotTargetAndFunction(const CSlot* record);

}  // namespace css

// A named object. Every live instance is listed, in construction order.
class ICCSSObject : public CAutoList<ICCSSObject>
{
public:
    ICCSSObject() = default;
    ICCSSObject(const ICCSSObject& other) : CAutoList<ICCSSObject>(other) {}
    ICCSSObject& operator=(const ICCSSObject&) { return *this; }
    // Cuts the connections into this object, then leaves the list of named objects.
    ~ICCSSObject() override = default;

    // A new, unconnected record on the named slot bound to this object, or null.
    virtual CSlot* CreateSlot(const std::string& slotName) = 0;
    virtual std::string GetClassName() const = 0;
    virtual std::string GetObjectName() const = 0;

    CSignalReceiver* GetSignalReceiver() { return &receiver; }

    // The first live named object, in construction order, with exactly this name; or null.
    static ICCSSObject* FindByName(const std::string& name);

private:
    CSignalReceiver receiver;
};

// Gives class T its named slots; T supplies GetObjectName.
template <class T>
class CCSSObject : public ICCSSObject
{
public:
    CSlot* CreateSlot(const std::string& slotName) override
    {
        css::CSSObject<T>* table = css::CSSObject<T>::GetSingleton();
        css::CCSSSlotFactory* factory = css::CCSSSlotFactory::GetSingleton();
        if (!table || !factory)
            return nullptr;
        CSlot* prototype = factory->FindSlotPrototype(table->GetClassName(), slotName);
        if (!prototype || !prototype->GetEvent() || prototype->GetEvent()->GetTargetTypeInfo() != typeid(T))
            return nullptr;
        CSlot* record = new (std::nothrow) CSlot(*prototype);
        if (!record || !record->GetEvent()) {
            delete record;
            return nullptr;
        }
        record->GetEvent()->SetTarget(static_cast<void*>(static_cast<T*>(this)));
        record->SetSavable(table->HasNamedSlots());
        GetSignalReceiver()->AddSlot(record);
        return record;
    }

    std::string GetClassName() const override
    {
        css::CSSObject<T>* table = css::CSSObject<T>::GetSingleton();
        return table ? table->GetClassName() : std::string();
    }
};

}  // namespace vosk
