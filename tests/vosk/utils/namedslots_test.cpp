/*
 * Exercises slots looked up by name: registering them for a class, creating them from an object,
 * getting the names back, and storing a signal's connections as XML. Prototypes are registered
 * once during static initialisation; an object then makes a slot of its own from a name, and a
 * signal takes it over. Restoring finds its targets by object name, so they must be alive at that
 * moment. The probes append to one shared list, emptied before a test, whose order shows the order
 * of the calls.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vosk/utils/signalslot/namedslots.h"
#include "vosk/utils/xml/xml_file.h"
#include "vosk/utils/xml/xml_node.h"

namespace namedslots_test {

using vosk::CSignal;
using vosk::CSlot;
using vosk::ICCSSObject;

namespace {

std::vector<std::string> calls;

// Its methods write the object's name and their own into calls, so a test sees which object was
// reached, by which slot and with which value.
class CNamedProbe : public vosk::CCSSObject<CNamedProbe>
{
public:
    explicit CNamedProbe(std::string name) : name(std::move(name)) {}
    std::string GetObjectName() const override { return name; }

    void Touch() { calls.push_back(name + ".Touch"); }
    void TouchAgain() { calls.push_back(name + ".TouchAgain"); }
    void Take(int v) { calls.push_back(name + ".Take" + std::to_string(v)); }

private:
    std::string name;
};

// A named class that publishes no slots.
class CUnpublished : public vosk::CCSSObject<CUnpublished>
{
public:
    // Having an object name is not enough for CreateSlot; the class would also need registered
    // slots.
    std::string GetObjectName() const override { return "unpublished"; }
    void Touch() {}
};

// The initialiser runs the registrations before main starts the tests, and only once, since the
// registry is shared by them all.
const bool registered = [] {
    using vosk::css::RegisterNamedSlot;
    // The prototype has no receiver; the typed null pointer only tells the constructor the class.
    RegisterNamedSlot<CNamedProbe>("CNamedProbe", "Touch",
                                   new CSlot(static_cast<CNamedProbe*>(nullptr), &CNamedProbe::Touch));
    RegisterNamedSlot<CNamedProbe>("CNamedProbe", "Take",
                                   new CSlot(static_cast<CNamedProbe*>(nullptr), &CNamedProbe::Take));
    // the same slot name again: the later prototype wins
    RegisterNamedSlot<CNamedProbe>("CNamedProbe", "Again",
                                   new CSlot(static_cast<CNamedProbe*>(nullptr), &CNamedProbe::Touch));
    RegisterNamedSlot<CNamedProbe>("CNamedProbe", "Again",
                                   new CSlot(static_cast<CNamedProbe*>(nullptr), &CNamedProbe::TouchAgain));
    return true;
}();

struct NamedSlots : ::testing::Test
{
    void SetUp() override { calls.clear(); }
};

}  // namespace

TEST_F(NamedSlots, CreateSlotByName)
{
    ASSERT_TRUE(registered);
    CNamedProbe probe("p");
    EXPECT_EQ(probe.GetClassName(), "CNamedProbe");

    // CreateSlot returns a new slot that belongs to the caller until it is handed to a signal.
    std::unique_ptr<CSlot> touch(probe.CreateSlot("Touch"));
    ASSERT_TRUE(touch);
    EXPECT_TRUE(touch->IsSavable());
    // The receiver is set from the start, the signal only by Connect.
    EXPECT_EQ(touch->GetSignal(), nullptr);
    EXPECT_EQ(touch->GetReceiver(), probe.GetSignalReceiver());
    EXPECT_EQ(probe.CreateSlot("touch"), nullptr);  // exact names only
    EXPECT_EQ(probe.CreateSlot("Missing"), nullptr);

    CUnpublished unpublished;
    // The method exists in C++, but the lookup goes by registered names and finds none for this
    // class.
    EXPECT_EQ(unpublished.CreateSlot("Touch"), nullptr);
    EXPECT_EQ(unpublished.GetClassName(), "");
    CSlot plain(&unpublished, &CUnpublished::Touch);
    EXPECT_FALSE(plain.IsSavable());

    CSignal signal;
    // release() gives up ownership because the signal takes the slot over; Connect returns the
    // signal, which allows the chain.
    signal.Connect(touch.release()).Connect(probe.CreateSlot("Again")).Connect(probe.CreateSlot("Take"));
    // An emission reaches the slots whose parameters fit: without arguments Touch and TouchAgain
    // run, with 3 only Take does.
    signal.Emit();
    signal.Emit(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Touch", "p.TouchAgain", "p.Take3"}));
}

TEST_F(NamedSlots, FindByNameReturnsTheFirstLiveObject)
{
    auto first = std::make_unique<CNamedProbe>("twin");
    CNamedProbe second("twin");
    CNamedProbe other("other");
    // Both twins are alive, and the one constructed first is found; once it is destroyed the
    // search goes on to the second.
    EXPECT_EQ(ICCSSObject::FindByName("twin"), first.get());
    EXPECT_EQ(ICCSSObject::FindByName("other"), &other);
    EXPECT_EQ(ICCSSObject::FindByName("Twin"), nullptr);
    first.reset();
    EXPECT_EQ(ICCSSObject::FindByName("twin"), &second);
}

TEST_F(NamedSlots, NamesOfAConnection)
{
    CNamedProbe probe("button7");
    std::unique_ptr<CSlot> take(probe.CreateSlot("Take"));
    // The target is the name of the object, not of its class, because this slot has a receiver.
    EXPECT_EQ(vosk::css::GetSlotTargetAndFunction(take.get()),
              (std::pair<std::string, std::string>("button7", "Take")));
    // the registry answers with the first registration of the same function
    std::unique_ptr<CSlot> again(probe.CreateSlot("Again"));
    // The registry itself knows classes, not objects, so it answers with the class name where the
    // call above gives "button7".
    EXPECT_EQ(vosk::css::CCSSSlotFactory::GetSingleton()->GetSlotName(again.get()),
              (std::pair<std::string, std::string>("CNamedProbe", "Again")));
    // a record without a target reports its class name
    CSlot prototype(static_cast<CNamedProbe*>(nullptr), &CNamedProbe::Take);
    EXPECT_EQ(vosk::css::GetSlotTargetAndFunction(&prototype),
              (std::pair<std::string, std::string>("CNamedProbe", "Take")));
    // unregistered functions and free functions have no names
    CUnpublished unpublished;
    CSlot plain(&unpublished, &CUnpublished::Touch);
    EXPECT_EQ(vosk::css::GetSlotTargetAndFunction(&plain), (std::pair<std::string, std::string>()));
    // Null is accepted and gives two empty names, like a slot that is not registered.
    EXPECT_EQ(vosk::css::GetSlotTargetAndFunction(nullptr), (std::pair<std::string, std::string>()));
}

TEST_F(NamedSlots, DestroyingANamedObjectCutsItsConnections)
{
    CSignal signal;
    auto probe = std::make_unique<CNamedProbe>("gone");
    CNamedProbe stays("stays");
    signal.Connect(probe->CreateSlot("Touch")).Connect(stays.CreateSlot("Touch"));
    // The signal still exists and must drop the slot of the dead object; the connection to the
    // other probe remains and is the only one to run.
    probe.reset();
    EXPECT_EQ(ICCSSObject::FindByName("gone"), nullptr);
    signal.Emit();
    EXPECT_EQ(calls, std::vector<std::string>{"stays.Touch"});
}

namespace {

// Connections written by one signal and restored into another.
struct NamedSlotsXml : NamedSlots
{
    // The probes live as long as the test, so their names can be resolved when connections are
    // restored.
    CNamedProbe left{"left"};
    CNamedProbe right{"right"};
    CUnpublished unpublished;
};

int freeCalls = 0;
int FreeTwo(int, int) { return ++freeCalls; }

}  // namespace

TEST_F(NamedSlotsXml, OnlyNamedConnectionsAreSavedAndRestoredAfterExistingOnes)
{
    CSignal source;
    source.Connect(left.CreateSlot("Touch"));
    source.Connect(new CSlot(&unpublished, &CUnpublished::Touch));  // class without names
    source.Connect(new CSlot(&FreeTwo));                            // free function
    source.Connect(right.CreateSlot("Again"));

    vosk::CXmlNode* node = vosk::XmlConvertFrom(source, "clicked");
    ASSERT_NE(node, nullptr);
    // Four connections went in, but only the two with registered names come out, in the order they
    // were connected.
    ASSERT_EQ(node->GetChildCount(), 2);
    const std::vector<std::pair<std::string, std::string>> expected = {{"left", "Touch"}, {"right", "Again"}};
    for (int i = 0; i < 2; ++i) {
        vosk::CXmlNode* slot = node->GetChild(static_cast<unsigned int>(i));
        EXPECT_EQ(slot->GetName(), "Slot");
        std::string target, function;
        EXPECT_TRUE(slot->ReadAttribute("target", target));
        EXPECT_TRUE(slot->ReadAttribute("function", function));
        EXPECT_EQ(std::make_pair(target, function), expected[i]);
    }
    // entries that cannot be resolved, and a foreign element, are skipped without a word
    const char* broken[][2] = {{"nobody", "Touch"}, {"left", "NoSuchSlot"}, {"unpublished", "Touch"}};
    // In turn: no live object has the name, the object has no such slot, and the object's class
    // publishes none.
    for (auto& pair : broken) {
        vosk::CXmlNode* slot = vosk::CXmlNode::CreateNewNode();
        slot->SetName("Slot");
        slot->AddAttribute("target", vosk::CAnyContainer(std::string(pair[0])));
        slot->AddAttribute("function", vosk::CAnyContainer(std::string(pair[1])));
        node->AddChild(slot);
    }
    // This one lacks the function attribute, so the target alone must not lead to a connection.
    vosk::CXmlNode* incomplete = vosk::CXmlNode::CreateNewNode();
    incomplete->SetName("Slot");
    incomplete->AddAttribute("target", vosk::CAnyContainer(std::string("left")));
    node->AddChild(incomplete);
    vosk::CXmlNode* other = vosk::CXmlNode::CreateNewNode();
    other->SetName("Other");
    node->AddChild(other);

    CSignal restored;
    restored.Connect(right.CreateSlot("Touch"));
    vosk::XmlConvertTo(node, restored);
    // The caller owns the node made by XmlConvertFrom; the restored connections do not depend on
    // it, as the emission below shows.
    vosk::CXmlNode::FreeNode(node);
    // One connection made beforehand plus the two that could be resolved; the five entries added
    // by hand give none.
    EXPECT_EQ(restored.GetConnectionCount(), 3u);
    restored.Emit();
    EXPECT_EQ(calls, (std::vector<std::string>{"right.Touch", "left.Touch", "right.TouchAgain"}));
}

TEST_F(NamedSlotsXml, SignalThroughAFile)
{
    const std::string file = ::testing::TempDir() + "signal_slots.xml";
    CSignal source;
    // Right comes before left, so the calls after loading show that the file keeps the order of
    // connection.
    source.Connect(right.CreateSlot("Take")).Connect(left.CreateSlot("Take"));
    ASSERT_TRUE(vosk::SaveXmlFile(source, file, "Signal"));
    CSignal loaded;
    // The root name must be the one used for saving.
    ASSERT_TRUE(vosk::LoadXmlFile(loaded, file, "Signal"));
    loaded.Emit(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"right.Take4", "left.Take4"}));
    std::remove(file.c_str());
}

}  // namespace namedslots_test
