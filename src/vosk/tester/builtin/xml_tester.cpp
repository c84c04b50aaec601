// Built-in test of XML serialization: a record saved to a file and loaded back is the same
// record, whatever root name the loader is given.
#include "vosk/tester/builtin/xml_tester.h"

#include <memory>

#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"

namespace vosk {
namespace test {

namespace {

// Only passed to SetSource as the origin of a key; the test never opens this path.
const char* const sourceFile = "..\\src\\vosk\\utils\\xml\\tests\\xml_tester";
const char* const savedFile = "temp/test_xml.xml";

// One routine serves both directions, so a key's name is written once for loading and saving. On
// reading, a missing child leaves the member as it was; on writing, nothing is added when there is
// no current node.
template <class T>
void ChildKey(CXmlFileSys& fs, const char* name, unsigned int line, T& member)
{
    fs.SetSource(sourceFile, line);
    if (fs.IsReading()) {
        if (fs.HasChild(name))
            XmlConvertTo<T>(fs.FindChild(name), member);
    } else if (fs.IsWriting() && fs.current) {
        fs.current->AddChild(XmlConvertFrom<T>(member, name));
    }
}

// The container counterpart of ChildKey. An empty container writes no node at all, as the child
// count in CheckSavedFile shows.
template <class C>
void RepeatedKey(CXmlFileSys& fs, const char* name, unsigned int line, C& container)
{
    fs.SetSource(sourceFile, line);
    if (fs.IsReading())
        XmlNodesToContainer<C>(fs, container, name);
    else if (fs.IsWriting())
        XmlContainerToNodes<C>(fs, container, name);
}

bool IsDefault(const CXmlTestChild& child)
{
    return child.integer == 0 && child.string.empty();
}

// What the test saved: integer 5 and nothing else.
int CheckLoaded(const CXmlTestObject& object)
{
    VOSK_TEST_CHECK(object.integer == 5);
    VOSK_TEST_CHECK(object.vector.empty() && object.list.empty());
    VOSK_TEST_CHECK(IsDefault(object.attribute1) && IsDefault(object.attribute2));
    VOSK_TEST_CHECK(IsDefault(object.attribute3) && IsDefault(object.attribute4));
    // self must still point at this very object; a load that copied another object over it,
    // pointer included, would be caught here.
    VOSK_TEST_CHECK(object.self == &object);
    return 0;
}

// The file: "Sprite" holding "integer" (5) and "attribute1" to "attribute4", each with
// the attributes integer 0 and string "".
int CheckSavedFile()
{
    // The node is released through FreeNode on every way out, also when a check below returns
    // early.
    std::unique_ptr<CXmlNode, void (*)(CXmlNode*)> root(XmlReadFile(savedFile), CXmlNode::FreeNode);
    VOSK_TEST_CHECK(root && root->GetName() == "Sprite");
    // "integer" and the four attribute children make five; the empty vector and list add none.
    VOSK_TEST_CHECK(root->GetChildCount() == 5);
    VOSK_TEST_CHECK(root->GetChild(0)->GetName() == "integer" && root->GetChild(0)->GetContent() == "5");
    const char* const names[] = {"attribute1", "attribute2", "attribute3", "attribute4"};
    for (unsigned int i = 0; i < 4; ++i) {
        // Child 0 is "integer", so names[i] belongs to child i + 1.
        const CXmlNode* child = root->GetChild(i + 1);
        VOSK_TEST_CHECK(child->GetName() == names[i] && child->GetChildCount() == 0);
        VOSK_TEST_CHECK(child->GetAttributeCount() == 2);
        // Start values that the file does not hold, so a read that reports success without storing
        // anything is noticed.
        std::string text = "unset";
        int number = -1;
        VOSK_TEST_CHECK(child->ReadAttribute("integer", number) && number == 0);
        VOSK_TEST_CHECK(child->ReadAttribute("string", text) && text.empty());
    }
    return 0;
}

}  // namespace

// Keeps its data as attributes of the current node, not as child nodes, which is why the saved
// children have a child count of 0.
void CXmlTestChild::Serialize(CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    if (fs.IsReading()) {
        // A missing attribute leaves the member unchanged.
        if (fs.current->HasAttribute("integer"))
            integer = CAnyContainerCastTo<int>(fs.current->GetAttributeValue("integer"), integer);
        if (fs.current->HasAttribute("string"))
            string = fs.current->GetAttributeValue("string").ToString();
    } else if (fs.IsWriting()) {
        // Both attributes are written even at their defaults, so 0 and "" appear in the file.
        fs.current->AddAttribute("integer", CAnyContainer(integer));
        fs.current->AddAttribute("string", CAnyContainer(string));
    }
}

// The order of these calls is the order of the children in the file, and CheckSavedFile reads them
// by index. Loading looks keys up by name.
void CXmlTestObject::Serialize(CXmlFileSys& fs)
{
    ChildKey(fs, "integer", 34, integer);
    RepeatedKey(fs, "vector", 36, vector);
    RepeatedKey(fs, "list", 37, list);
    ChildKey(fs, "attribute1", 39, attribute1);
    ChildKey(fs, "attribute2", 40, attribute2);
    ChildKey(fs, "attribute3", 41, attribute3);
    ChildKey(fs, "attribute4", 42, attribute4);
}

// The steps build on each other: the folder must exist before the save, and the save must come
// before the file check and both loads. Each block uses a new object, so no value can be left over
// from an earlier one.
int CXmlTest()
{
    VOSK_TEST_CHECK(MakeTempFolder());
    {
        // read only when someone put it there; a missing file changes nothing
        CXmlTestObject object;
        // The result is ignored because the file may be absent; only the object's state is
        // checked.
        LoadXmlFile<CXmlTestObject>(object, "temp/test_sprite.xml", "Sprite");
        VOSK_TEST_CHECK(object.self == &object);
    }
    {
        CXmlTestObject object;
        object.integer = 5;
        VOSK_TEST_CHECK(SaveXmlFile<CXmlTestObject>(object, savedFile, "Sprite"));
    }
    if (int failed = CheckSavedFile())
        return failed;
    {
        CXmlTestObject object;
        VOSK_TEST_CHECK(LoadXmlFile<CXmlTestObject>(object, savedFile, "Sprite"));
        if (int failed = CheckLoaded(object))
            return failed;
    }
    {
        CXmlTestObject object;
        VOSK_TEST_CHECK(LoadXmlFile<CXmlTestObject>(object, savedFile, "gprite"));  // the name is not checked
        if (int failed = CheckLoaded(object))
            return failed;
    }
    return 0;
}

}  // namespace test
}  // namespace vosk
