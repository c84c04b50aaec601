#pragma once
// The records of the built-in XML test: vosk::test::CXmlTestObject with a number, a vector,
// a list and four vosk::test::CXmlTestChild records (each two attributes).

#include <list>
#include <string>
#include <vector>

#include "vosk/utils/xml/xml.h"

namespace vosk {
namespace test {

class CXmlTestChild
{
public:
    CXmlTestChild() : integer(0) {}
    // Attributes "integer" and "string"; reading keeps a field whose attribute is missing.
    void Serialize(CXmlFileSys& fs);

    int integer;
    std::string string;
};

class CXmlTestObject
{
public:
    CXmlTestObject() : integer(0), self(this) {}
    CXmlTestObject(const CXmlTestObject&) = delete;
    CXmlTestObject& operator=(const CXmlTestObject&) = delete;

    // Child elements "integer", "vector" (one per element), "list" (one per element) and
    // "attribute1" to "attribute4", in that order.
    void Serialize(CXmlFileSys& fs);

    int integer;
    CXmlTestObject* self;  // not stored
    std::vector<int> vector;
    std::list<std::string> list;
    CXmlTestChild attribute1;
    CXmlTestChild attribute2;
    CXmlTestChild attribute3;
    CXmlTestChild attribute4;
};

}  // namespace test
}  // namespace vosk
