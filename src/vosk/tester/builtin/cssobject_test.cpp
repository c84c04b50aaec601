// Built-in tests of named slots: a named object is found by its name, makes the slot that
// its class published under a name, and a saved connection names the object and the slot,
// so that loading it connects whichever object bears that name then.
#include "vosk/tester/builtin/cssobject_test.h"

#include <memory>

#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"
#include "vosk/utils/xml/xml.h"

namespace vosk {
namespace test {

namespace {

const bool testSlotRegistered = [] {
    css::RegisterNamedSlot<CCSSObjectTester>(
        "CCSSObjectTester", "TestSlot",
        new CSlot(static_cast<CCSSObjectTester*>(nullptr), &CCSSObjectTester::TestSlot));
    return true;
}();

// Finds the tester by name, makes its "TestSlot" and calls it.
int CallThroughNamedSlot(const std::string& name, CCSSObjectTester& expected, std::unique_ptr<CSlot>& slot)
{
    ICCSSObject* found = ICCSSObject::FindByName(name);
    VOSK_TEST_CHECK(found == &expected);
    slot.reset(found->CreateSlot("TestSlot"));
    VOSK_TEST_CHECK(slot && slot->GetEvent());
    slot->GetEvent()->Invoke0();
    VOSK_TEST_CHECK(expected.called);
    return 0;
}

}  // namespace

int CSSObjectTest()
{
    VOSK_TEST_CHECK(testSlotRegistered);
    std::unique_ptr<CCSSObjectTester> test1(new CCSSObjectTester("test1"));
    std::unique_ptr<CCSSObjectTester> test2(new CCSSObjectTester("test2"));
    VOSK_TEST_CHECK(test1->GetClassName() == "CCSSObjectTester");

    std::unique_ptr<CSlot> slot1;
    std::unique_ptr<CSlot> slot2;
    if (int failed = CallThroughNamedSlot("test1", *test1, slot1))
        return failed;
    VOSK_TEST_CHECK(!test2->called);
    if (int failed = CallThroughNamedSlot("test2", *test2, slot2))
        return failed;

    typedef std::pair<std::string, std::string> CNames;
    VOSK_TEST_CHECK(css::GetSlotTargetAndFunction(slot1.get()) == CNames("test1", "TestSlot"));
    VOSK_TEST_CHECK(css::GetSlotTargetAndFunction(slot2.get()) == CNames("test2", "TestSlot"));

    VOSK_TEST_CHECK(test1->GetSignalReceiver()->GetSlotCount() == 1u);
    slot1.reset();
    slot2.reset();
    VOSK_TEST_CHECK(test1->GetSignalReceiver()->GetSlotCount() == 0u);
    VOSK_TEST_CHECK(test2->GetSignalReceiver()->GetSlotCount() == 0u);
    test2.reset();
    test1.reset();
    VOSK_TEST_CHECK(ICCSSObject::FindByName("test1") == nullptr);
    return 0;
}

namespace {

const char* const signalFile = "temp/signal_test.xml";

// The file holds one "Slot" naming test1's "TestSlot".
int CheckSavedSignal()
{
    std::unique_ptr<CXmlNode, void (*)(CXmlNode*)> root(XmlReadFile(signalFile), CXmlNode::FreeNode);
    VOSK_TEST_CHECK(root && root->GetName() == "rootelement" && root->GetChildCount() == 1);
    const CXmlNode* slot = root->GetChild(0);
    std::string target, function;
    VOSK_TEST_CHECK(slot->GetName() == "Slot");
    VOSK_TEST_CHECK(slot->ReadAttribute("target", target) && target == "test1");
    VOSK_TEST_CHECK(slot->ReadAttribute("function", function) && function == "TestSlot");
    return 0;
}

}  // namespace

int CSSObjectSerializeTest()
{
    VOSK_TEST_CHECK(testSlotRegistered);
    VOSK_TEST_CHECK(MakeTempFolder());
    {
        std::unique_ptr<CSignal> signal(new CSignal);
        std::unique_ptr<CCSSObjectTester> tester(new CCSSObjectTester("test1"));
        signal->Connect(new CSlot(tester.get(), &CCSSObjectTester::TestSlot));
        VOSK_TEST_CHECK(SaveXmlFile<CSignal>(*signal, signalFile, "rootelement"));
        tester.reset();
        VOSK_TEST_CHECK(signal->GetConnectionCount() == 0u);
    }
    if (int failed = CheckSavedSignal())
        return failed;
    {
        // no object of that name: nothing to connect
        CSignal signal;
        VOSK_TEST_CHECK(LoadXmlFile<CSignal>(signal, signalFile, "rootelement"));
        VOSK_TEST_CHECK(signal.GetConnectionCount() == 0u);
    }

    std::unique_ptr<CSignal> signal(new CSignal);
    std::unique_ptr<CCSSObjectTester> tester(new CCSSObjectTester("test1"));
    VOSK_TEST_CHECK(LoadXmlFile<CSignal>(*signal, signalFile, "rootelement"));
    VOSK_TEST_CHECK(signal->GetConnectionCount() == 1u);
    signal->Emit();
    VOSK_TEST_CHECK(tester->called);
    tester.reset();
    signal.reset();
    return 0;
}

}  // namespace test
}  // namespace vosk
