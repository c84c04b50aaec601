#pragma once
// vosk::test::CCSSObjectTester: a named object of the built-in signal tests whose class
// publishes the named slot "TestSlot" (class name "CCSSObjectTester"); the slot sets called.

#include <string>

#include "vosk/utils/signalslot/namedslots.h"

namespace vosk {
namespace test {

class CCSSObjectTester : public CCSSObject<CCSSObjectTester>
{
public:
    explicit CCSSObjectTester(const std::string& name) : name(name), called(false) {}

    std::string GetObjectName() const override { return name; }
    void TestSlot() { called = true; }

    std::string name;
    bool called;
};

}  // namespace test
}  // namespace vosk
