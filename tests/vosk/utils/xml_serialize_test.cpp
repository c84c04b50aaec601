// Record serialization: one Serialize both reads and writes; records through files, keys out
// of order or missing, repeated elements, points and rectangles, the warnings, and saving;
// plain attribute values read exactly like containers.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <string>
#include <type_traits>
#include <vector>

#include "vosk/tasks/log_test_support.h"
#include "xml_test_support.h"

using vosk::CXmlFileSys;
using vosk::CXmlNode;

namespace {

struct CChildRecord
{
    int integer = 0;
    std::string text;
    void Serialize(CXmlFileSys& fs)
    {
        VOSK_XML_ATTRIBUTE(fs, "integer", integer);
        VOSK_XML_ATTRIBUTE(fs, "string", text);
    }
    bool operator==(const CChildRecord& o) const { return integer == o.integer && text == o.text; }
};

struct CRecord
{
    std::string id = "none";
    bool editable = true;
    int integer = 0;
    float speed = 1.5f;
    double precise = 0;
    unsigned int count = 0;
    std::string name = "default";
    vosk::math::CVector2<float> position;
    vosk::math::CVector2<int> cell;
    vosk::CRect<int> clip;
    std::vector<int> numbers;
    std::list<std::string> words;
    CChildRecord child;

    void Serialize(CXmlFileSys& fs)
    {
        VOSK_XML_ATTRIBUTE(fs, "id", id);
        VOSK_XML_ATTRIBUTE(fs, "is_editable", editable);
        VOSK_XML_ELEMENT(fs, "Integer", integer);
        VOSK_XML_ELEMENT(fs, "Speed", speed);
        VOSK_XML_ELEMENT(fs, "Precise", precise);
        VOSK_XML_ELEMENT(fs, "Count", count);
        VOSK_XML_ELEMENT(fs, "Name", name);
        VOSK_XML_ELEMENT(fs, "Position", position);
        VOSK_XML_ELEMENT(fs, "Cell", cell);
        VOSK_XML_ELEMENT(fs, "ClipRect", clip);
        VOSK_XML_KEY(fs);
        if (fs.IsReading()) {
            vosk::XmlNodesToContainer(fs, numbers, "Number");
            vosk::XmlNodesToContainer(fs, words, "Word");
        } else {
            vosk::XmlContainerToNodes(fs, numbers, "Number");
            vosk::XmlContainerToNodes(fs, words, "Word");
        }
        VOSK_XML_ELEMENT(fs, "Child", child);
    }

    bool operator==(const CRecord& o) const
    {
        return id == o.id && editable == o.editable && integer == o.integer && speed == o.speed &&
               precise == o.precise && count == o.count && name == o.name && position == o.position &&
               cell == o.cell && clip == o.clip && numbers == o.numbers && words == o.words && child == o.child;
    }
};

CRecord FilledRecord()
{
    CRecord r;
    r.id = "Plome & \"Grisk\" <3";
    r.editable = false;
    r.integer = -42;
    r.speed = 0.25f;
    r.precise = 12345.5;
    r.count = 4000000000u;
    r.name = "Plome & \"Grisk\" <3";
    r.position = {1.5f, -2.25f};
    r.cell = {3, -4};
    r.clip = vosk::CRect<int>(10, 20, 300, 400);
    r.numbers = {5, 0, -7};
    r.words = {"first word", "<second>", ""};
    r.child = CChildRecord{8, "a > b"};
    return r;
}

TEST(XmlSerialize, RecordThroughFile)
{
    logtest::CScratchFolder folder;
    const std::string file = folder.File("record.xml");
    const CRecord saved = FilledRecord();
    ASSERT_TRUE(vosk::SaveXmlFile(saved, file, "Record"));
    CRecord loaded;
    ASSERT_TRUE(vosk::LoadXmlFile(loaded, file, "Record"));
    EXPECT_EQ(loaded, saved);
    // the other argument order loads the same, and the root's name is not compared
    CRecord other;
    ASSERT_TRUE(vosk::LoadXmlFile(file, "SomethingElse", other));
    EXPECT_EQ(other, saved);
    // a missing file leaves the record unchanged
    CRecord untouched;
    EXPECT_FALSE(vosk::LoadXmlFile(untouched, folder.File("missing.xml"), "Record"));
    EXPECT_EQ(untouched, CRecord());
}

TEST(XmlSerialize, FileText)
{
    CRecord r;
    r.clip = vosk::CRect<int>(1, 2, 3, 4);
    r.words = {"w"};
    xmltest::CTree tree(vosk::XmlConvertFrom(r, "Record"));
    EXPECT_EQ(vosk::XmlTreeToString(tree.get()),
              "<Record id=\"none\" is_editable=\"1\" >\n"
              "  <Integer>\n    0\n  </Integer>\n"
              "  <Speed>\n    1.5\n  </Speed>\n"
              "  <Precise>\n    0\n  </Precise>\n"
              "  <Count>\n    0\n  </Count>\n"
              "  <Name>\n    default\n  </Name>\n"
              "  <Position x=\"0\" y=\"0\" >\n  </Position>\n"
              "  <Cell x=\"0\" y=\"0\" >\n  </Cell>\n"
              "  <ClipRect h=\"4\" w=\"3\" x=\"1\" y=\"2\" >\n  </ClipRect>\n"
              "  <Word>\n    w\n  </Word>\n"
              "  <Child integer=\"0\" string=\"\" >\n  </Child>\n"
              "</Record>\n");
}

TEST(XmlSerialize, ReversedOrderAndMissingKeys)
{
    const CRecord saved = FilledRecord();
    xmltest::CTree tree(vosk::XmlConvertFrom(saved, "Record"));
    // the same element with its children in reverse order
    std::string reversed = "<Record id=\"" + vosk::XmlEscapeAttribute(saved.id) + "\" is_editable=\"0\">";
    for (int i = tree->GetChildCount() - 1; i >= 0; --i)
        reversed += vosk::XmlTreeToString(tree->GetChild(i), true);
    reversed += "</Record>";
    xmltest::CTree parsed = xmltest::ParseText(reversed);
    CRecord loaded;
    vosk::XmlConvertTo(parsed.get(), loaded);
    // repeated elements keep their document order, which reversal turned around
    CRecord expected = saved;
    std::reverse(expected.numbers.begin(), expected.numbers.end());
    expected.words.reverse();
    EXPECT_EQ(loaded, expected);

    // keys that are missing leave their members alone; extra elements are never looked at
    xmltest::CTree partial = xmltest::ParseText("<R><Extra>1</Extra><Speed>oops</Speed><Integer>12abc</Integer></R>");
    CRecord defaults;
    vosk::XmlConvertTo(partial.get(), defaults);
    CRecord expectedDefaults;
    expectedDefaults.integer = 12;  // the read stops at the first character that does not fit
    EXPECT_EQ(defaults, expectedDefaults);
    // a null node does nothing
    vosk::XmlConvertTo<CRecord>(nullptr, defaults);
    EXPECT_EQ(defaults, expectedDefaults);
}

TEST(XmlSerialize, ChildLookupOrder)
{
    xmltest::CTree tree = xmltest::ParseText("<R><a>1</a><b>2</b><c>3</c></R>");
    CXmlFileSys fs(tree.get(), CXmlFileSys::MODE_READ);
    EXPECT_EQ(fs.FindChild("a"), tree->GetChild(0));
    EXPECT_EQ(fs.nextChild, 1);
    // a key read twice: the second read finds the same child by the search
    EXPECT_EQ(fs.FindChild("a"), tree->GetChild(0));
    EXPECT_EQ(fs.nextChild, 0);  // the position of the child found, not the one after it
    EXPECT_EQ(fs.FindChild("b"), tree->GetChild(1));
    EXPECT_EQ(fs.FindChild("b"), tree->GetChild(1));
    EXPECT_EQ(fs.FindChild("c"), tree->GetChild(2));
    EXPECT_EQ(fs.nextChild, 3);
    // past the last child the search starts from the first
    EXPECT_EQ(fs.FindChild("a"), tree->GetChild(0));
    EXPECT_EQ(fs.FindChild("missing"), nullptr);
    EXPECT_TRUE(fs.HasChild("c"));
    EXPECT_FALSE(fs.HasChild("missing"));
    int value = 0;
    fs.ReadValue(value, "c");
    EXPECT_EQ(value, 3);
    fs.ReadValue(value, "missing");
    EXPECT_EQ(value, 3);
}

TEST(XmlSerialize, RepeatedElements)
{
    xmltest::CTree tree = xmltest::ParseText("<R><v>1</v><x>9</x><v>two</v><v> 3 </v><l>a b</l><l></l></R>");
    CXmlFileSys fs(tree.get(), CXmlFileSys::MODE_READ);
    std::vector<int> numbers = {7};
    vosk::XmlNodesToContainer(fs, numbers, "v");
    // appended after what was there; other names skipped; no number gives 0
    EXPECT_EQ(numbers, (std::vector<int>{7, 1, 0, 3}));
    std::list<std::string> texts;
    vosk::XmlNodesToContainer(&fs, texts, "l");
    EXPECT_EQ(texts, (std::list<std::string>{"a b", ""}));
    EXPECT_EQ(fs.nextChild, 0);

    xmltest::CTree out(CXmlNode::CreateNewNode());
    CXmlFileSys writer(out.get(), CXmlFileSys::MODE_WRITE);
    vosk::XmlContainerToNodes(writer, std::vector<int>{4, 5}, "n");
    ASSERT_EQ(out->GetChildCount(), 2);
    EXPECT_EQ(out->GetChild(1)->GetName(), "n");
    EXPECT_EQ(out->GetChild(1)->GetContent(), "5");
}

TEST(XmlSerialize, BasicValueConversions)
{
    struct SCase
    {
        const char* content;
        int asInt;
        bool asBool;
        float asFloat;
    };
    // starting values: int 5, bool true, float 2.5; a failed read keeps them
    const SCase cases[] = {
        {"12", 12, true, 12.0f},  {" 12abc", 12, true, 12.0f}, {"abc", 5, true, 2.5f},
        {"0", 0, false, 0.0f},    {"true", 5, true, 2.5f},     {"-1.75", -1, true, -1.75f},
        {"", 5, true, 2.5f},
    };
    for (const SCase& c : cases) {
        xmltest::CTree node(vosk::XmlConvertFrom<std::string>(c.content, "v"));
        int i = 5;
        bool b = true;
        float f = 2.5f;
        vosk::XmlConvertTo(node.get(), i);
        vosk::XmlConvertTo(node.get(), b);
        vosk::XmlConvertTo(node.get(), f);
        EXPECT_EQ(i, c.asInt) << c.content;
        EXPECT_EQ(b, c.asBool) << c.content;
        EXPECT_EQ(f, c.asFloat) << c.content;
        std::string s = "old";
        vosk::XmlConvertTo(node.get(), s);
        EXPECT_EQ(s, c.content);
    }
    EXPECT_EQ(xmltest::CTree(vosk::XmlConvertFrom(true, "b"))->GetContent(), "1");
    EXPECT_EQ(xmltest::CTree(vosk::XmlConvertFrom(1.0f / 3.0f, "f"))->GetContent(), "0.333333");
    EXPECT_EQ(xmltest::CTree(vosk::XmlConvertFrom(1e7, "d"))->GetContent(), "1e+07");
    EXPECT_EQ(xmltest::CTree(vosk::XmlConvertFrom<short>(-3, "s"))->GetContent(), "-3");
    // content is held as given: entity-like text is not decoded
    EXPECT_EQ(xmltest::CTree(vosk::XmlConvertFrom<std::string>("&amp;", "s"))->GetContent(), "&amp;");

    // attributes that do not read as the member's type leave it unchanged too
    xmltest::CTree tagged = xmltest::ParseText("<R x=\"abc\" y=\"7\" w=\"8\"/>");
    vosk::CRect<int> rect(1, 2, 3, 4);
    CXmlFileSys fs(tagged.get(), CXmlFileSys::MODE_READ);
    vosk::XmlReadAttributes(&fs, rect);
    EXPECT_EQ(rect, vosk::CRect<int>(1, 7, 8, 4));
    vosk::XmlReadAttributes<vosk::CRect<int>>(nullptr, rect);
}

// Found by fuzzing: an enum element holding a number outside the enum's values was cast into
// it (undefined behaviour), and a char element wrapped numbers that do not fit.
TEST(XmlSerialize, EnumsAndCharsKeepTheirValueForNumbersThatDoNotFit)
{
    enum EKind : unsigned char
    {
        KIND_A = 1,
        KIND_B = 2
    };
    enum class EMode : short
    {
        Off,
        On
    };
    struct SCase
    {
        const char* content;
        int kind;
        int mode;
        int byte;
        int signedByte;
    };
    // starting values: KIND_B, EMode::On, 200, -5
    const SCase cases[] = {
        {"1", 1, 1, 1, 1},           {"0", 0, 0, 0, 0},
        {"255", 255, 255, 255, -5},  {"256", 2, 256, 200, -5},
        {"-1", 2, -1, 200, -1},      {"-129", 2, -129, 200, -5},
        {"40000", 2, 1, 200, -5},    {"99999999999999999999", 2, 1, 200, -5},
        {"x", 2, 1, 200, -5},
    };
    for (const SCase& c : cases) {
        xmltest::CTree node(vosk::XmlConvertFrom<std::string>(c.content, "v"));
        EKind kind = KIND_B;
        EMode mode = EMode::On;
        unsigned char byte = 200;
        signed char signedByte = -5;
        vosk::XmlConvertTo(node.get(), kind);
        vosk::XmlConvertTo(node.get(), mode);
        vosk::XmlConvertTo(node.get(), byte);
        vosk::XmlConvertTo(node.get(), signedByte);
        EXPECT_EQ(static_cast<int>(kind), c.kind) << c.content;
        EXPECT_EQ(static_cast<int>(mode), c.mode) << c.content;
        EXPECT_EQ(static_cast<int>(byte), c.byte) << c.content;
        EXPECT_EQ(static_cast<int>(signedByte), c.signedByte) << c.content;
    }
    EXPECT_EQ(xmltest::CTree(vosk::XmlConvertFrom(KIND_B, "k"))->GetContent(), "2");
    EXPECT_EQ(xmltest::CTree(vosk::XmlConvertFrom(EMode::On, "m"))->GetContent(), "1");
}

TEST(XmlSerialize, WarningsNameTheSourceLine)
{
    xmltest::CTree tree = xmltest::ParseText("<R><a/><b/></R>");
    logtest::CRecordedLog log;
    CXmlFileSys fs(tree.get(), CXmlFileSys::MODE_READ, true);
    fs.SetSource("thing.cpp", 7);
    fs.FindChild("b");  // out of place
    fs.FindChild("b");  // the search moved the position to b: found in place
    fs.FindChild("a");  // past the last child, then out of place
    fs.SetSource("thing.cpp", 9);
    fs.EndNode("S");
    std::vector<std::string> lines;
    for (const auto& line : log.listener.lines)
        lines.push_back(line.first);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Xml warning a child node wasn't in the place it should be, order fucked up in node: R in "
                         "file: thing.cpp at line 7\n",
                         "Xml warning, ain't no childs left in the current node: R in file: thing.cpp at line 7\n",
                         "Xml warning a child node wasn't in the place it should be, order fucked up in node: R in "
                         "file: thing.cpp at line 7\n",
                         "Xml warning, trying to end a different node: S should end: R in file: thing.cpp at line 9\n",
                     }));
    EXPECT_EQ(fs.current, nullptr);

    // converters make their contexts without warnings
    log.listener.lines.clear();
    CRecord r;
    xmltest::CTree reversed = xmltest::ParseText("<R><Name>n</Name><Integer>1</Integer></R>");
    vosk::XmlConvertTo(reversed.get(), r);
    EXPECT_TRUE(log.listener.lines.empty());
}

TEST(XmlSerialize, WriteModeNodes)
{
    xmltest::CTree root(CXmlNode::CreateNewNode());
    root->SetName("Root");
    CXmlFileSys fs(root.get(), CXmlFileSys::MODE_WRITE);
    CXmlNode* inner = fs.BeginNode("Inner");
    fs.WriteValue(3, "Three");
    EXPECT_EQ(fs.EndNode("Inner"), root.get());
    fs.WriteValue(vosk::math::CVector2<float>(1.5f, 2), "P");
    fs.WriteValue("literal", "L");
    ASSERT_EQ(root->GetChildCount(), 3);
    EXPECT_EQ(root->GetChild(2)->GetContent(), "literal");
    EXPECT_EQ(root->GetChild(0), inner);
    EXPECT_EQ(inner->GetChild(0)->GetContent(), "3");
    EXPECT_EQ(xmltest::AttributeText(*root->GetChild(1), "x"), "1.5");
    // a context that has left the root does nothing more
    fs.EndNode("Root");
    EXPECT_EQ(fs.BeginNode("Lost"), nullptr);
    fs.WriteValue(1, "Lost");
    EXPECT_EQ(root->GetChildCount(), 3);
}

// A written element takes its name whole, whatever its length and wherever the string keeps
// its bytes (a short name held on the heap, with other bytes after it, reads as itself).
TEST(XmlSerialize, WrittenNodesTakeTheirNamesWhole)
{
    std::string cut(40, 'x');
    cut.resize(3);
    std::string reserved("Ab");
    reserved.reserve(100);
    const std::string names[] = {"", "P", std::string(15, 'n'), std::string(16, 'n'), std::string(40, 'l'), cut,
                                 reserved};
    xmltest::CTree root(CXmlNode::CreateNewNode("Root"));
    CXmlFileSys fs(root.get(), CXmlFileSys::MODE_WRITE);
    for (const std::string& name : names) {
        fs.BeginNode(name);
        fs.WriteValue(1, name);
        fs.EndNode(name);
    }
    EXPECT_EQ(root->GetName(), "Root");
    ASSERT_EQ(root->GetChildCount(), 7);
    for (int i = 0; i < 7; ++i) {
        const CXmlNode* node = root->GetChild(static_cast<unsigned int>(i));
        EXPECT_EQ(node->GetName(), names[i]) << i;
        ASSERT_EQ(node->GetChildCount(), 1);
        EXPECT_EQ(node->GetChild(0)->GetName(), names[i]) << i;
        EXPECT_EQ(node->GetChild(0)->GetContent(), "1");
    }
}

// A node made alone shares its room between its attributes and its content: whichever comes
// first, and attributes added after the content, every value reads back as written.
TEST(XmlSerialize, NodeKeepsContentBesideAttributesInAnyOrder)
{
    const std::string content(15, 'c');
    for (const int before : {0, 2, 12}) {
        SCOPED_TRACE(before);
        xmltest::CTree node(CXmlNode::CreateNewNode());
        for (int i = 0; i < 12; ++i) {
            if (i == before)
                node->SetContent(content);
            node->AddAttributeValue("a" + std::to_string(10 + i), i * 1.5f);
            node->AddAttributeValue("a" + std::to_string(10 + i), -1.0f);  // present: unchanged
        }
        if (before == 12)
            node->SetContent(content);
        EXPECT_EQ(node->GetContent(), content);
        ASSERT_EQ(node->GetAttributeCount(), 12);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(xmltest::AttributeText(*node, "a" + std::to_string(10 + i)), vosk::CastToString(i * 1.5f));
        node->SetContent(std::string(40, 'd'));
        EXPECT_EQ(node->GetContent(), std::string(40, 'd'));
    }
}

// A record's nodes take their pool slots in batches; what a batch did not hand out goes back
// when the record is written, and freeing the tree leaves the pool as it was.
TEST(XmlSerialize, WrittenRecordLeavesThePoolAsItWas)
{
    auto* pool = CXmlNode::GetMemoryPool();
    const long before = pool->GetUsedCount();
    {
        xmltest::CTree tree(vosk::XmlConvertFrom(FilledRecord(), "R"));
        ASSERT_NE(tree, nullptr);
        // a slot for each node (the attributes fit in the nodes' room), none left over
        long nodes = 0;
        std::vector<const CXmlNode*> open{tree.get()};
        while (!open.empty()) {
            const CXmlNode* node = open.back();
            open.pop_back();
            ++nodes;
            for (int i = 0; i < node->GetChildCount(); ++i)
                open.push_back(node->GetChild(static_cast<unsigned int>(i)));
        }
        EXPECT_EQ(nodes, 16);
        EXPECT_EQ(pool->GetUsedCount(), before + nodes);
        CRecord read;
        vosk::XmlConvertTo(tree.get(), read);
        EXPECT_EQ(read, FilledRecord());
    }
    EXPECT_EQ(pool->GetUsedCount(), before);
}

// Saving -----------------------------------------------------------------------------------

std::vector<std::string> FolderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(XmlSerialize, SaveReplacesTheFileInOneStep)
{
    logtest::CScratchFolder folder;
    const std::string file = folder.File("level.xml");
    std::ofstream(file) << "old contents";
    ASSERT_TRUE(vosk::SaveXmlFile(FilledRecord(), file, "Level"));
    EXPECT_NE(logtest::ReadFile(file), "old contents");
    EXPECT_EQ(FolderEntries(folder.path), (std::vector<std::string>{"level.xml"}));
}

TEST(XmlSerialize, FailedSaveKeepsTheOldFileAndSaysSo)
{
    logtest::CScratchFolder folder;
    const std::string file = folder.File("level.xml");
    const std::string old = "<Level>\n</Level>\n";
    std::ofstream(file) << old;
    CRecord big = FilledRecord();
    big.numbers.assign(5000, 123456);

    // the disk "fills up" in the middle of writing
    logtest::CRecordedLog log;
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved1 = vosk::SaveXmlFile(big, file, "Level");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved1);
    EXPECT_EQ(logtest::ReadFile(file), old);
    EXPECT_EQ(FolderEntries(folder.path), (std::vector<std::string>{"level.xml"}));
    ASSERT_EQ(log.listener.lines.size(), 1u);
    EXPECT_EQ(log.listener.lines[0].first.rfind("[ERROR] ", 0), 0u) << log.listener.lines[0].first;

    // a folder that does not exist, and a target that is a folder
    log.listener.lines.clear();
    EXPECT_FALSE(vosk::SaveXmlFile(big, folder.File("missing/level.xml"), "Level"));
    std::filesystem::create_directories(folder.path / "taken" / "inside");
    EXPECT_FALSE(vosk::SaveXmlFile(big, folder.File("taken"), "Level"));
    EXPECT_EQ(log.listener.lines.size(), 2u);
    EXPECT_EQ(FolderEntries(folder.path), (std::vector<std::string>{"level.xml", "taken"}));
}

}  // namespace

namespace {

// Everything a reader can see of one attribute, by every way of reading it.
template <class T>
std::vector<std::string> AttributeViews(const CXmlNode& node, const std::string& name)
{
    std::vector<std::string> views;
    T exact{};
    views.push_back(node.ReadAttribute(name, exact) ? vosk::CastToString(exact) : "absent");
    float asFloat = -7.0f;
    int asInt = -7;
    bool asBool = false;
    std::string asString = "unset";
    node.ReadAttribute(name, asFloat);
    node.ReadAttribute(name, asInt);
    node.ReadAttribute(name, asBool);
    node.ReadAttribute(name, asString);
    views.push_back(vosk::CastToString(asFloat) + "|" + vosk::CastToString(asInt) + "|" +
                    vosk::CastToString(asBool) + "|" + asString);
    const int index = node.FindAttribute(name);
    views.push_back(node.GetAttributeText(index));
    views.push_back(node.GetAttributeValue(name).ToString());
    views.push_back(node.GetAttributeValue(name).GetTypeName());
    views.push_back(node.GetAttributeValueByIndex(index).GetTypeInfo().name());
    views.push_back(vosk::XmlTreeToString(&node, true));
    return views;
}

// A node given the value as a container and one given it through AddAttributeValue (read
// in every way, in both orders of first use) must be indistinguishable.
template <class T>
void ExpectSameAsContainer(const T& value)
{
    for (int order = 0; order < 2; ++order) {
        xmltest::CTree byContainer(CXmlNode::CreateNewNode());
        xmltest::CTree byValue(CXmlNode::CreateNewNode());
        byContainer->SetName("N");
        byValue->SetName("N");
        byContainer->AddAttribute("b", vosk::CAnyContainer(std::string("first")));
        byValue->AddAttribute("b", vosk::CAnyContainer(std::string("first")));
        byContainer->AddAttribute("a", vosk::CAnyContainer(value));
        byValue->AddAttributeValue("a", value);
        // A second value under the same name changes nothing.
        byContainer->AddAttribute("a", vosk::CAnyContainer(std::string("second")));
        byValue->AddAttributeValue("a", value);
        if (order == 1) {
            // Text first, then the container-making reads.
            EXPECT_EQ(byContainer->GetAttributeText(1), byValue->GetAttributeText(1));
        }
        EXPECT_EQ(AttributeViews<T>(*byContainer, "a"), AttributeViews<T>(*byValue, "a")) << vosk::CastToString(value);
        T exact{};
        ASSERT_TRUE(byValue->ReadAttribute("a", exact));
        if constexpr (std::is_arithmetic_v<T>)
            EXPECT_EQ(std::memcmp(&exact, &value, sizeof(T)), 0) << "the value comes back bit for bit";
        else
            EXPECT_EQ(exact, value);
        EXPECT_EQ(byValue->GetAttributeCount(), 2);
    }
}

}  // namespace

TEST(XmlSerialize, PlainAttributeValuesReadLikeContainers)
{
    std::vector<float> floats = {0.0f, -0.0f, 1.0f, -1.5f, 0.1f, 1e-7f, 123456.7f, 1234567.0f, 3.4e38f, -1.17549435e-38f,
                                 1e-45f, 16777217.0f, 2.5f, 0.3333333f};
    unsigned int seed = 12345u;
    for (int i = 0; i < 200; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::uint32_t bits = seed;
        if ((bits & 0x7f800000u) == 0x7f800000u)
            bits &= ~0x00800000u;  // no infinities or NaNs: a stream cannot write them back
        float value;
        std::memcpy(&value, &bits, sizeof value);
        floats.push_back(value);
    }
    for (const float value : floats)
        ExpectSameAsContainer(value);
    for (const int value : {0, 1, -1, 42, 2147483647, -2147483647 - 1})
        ExpectSameAsContainer(value);
    for (const unsigned int value : {0u, 7u, 4294967295u})
        ExpectSameAsContainer(value);
    ExpectSameAsContainer(true);
    ExpectSameAsContainer(false);
    // Doubles keep going into a container; strings are kept as text and read the same.
    ExpectSameAsContainer(2.25);
    ExpectSameAsContainer(std::string("two words"));
    ExpectSameAsContainer(std::string());
}

// Attribute text read as an int, an unsigned int or a bool gives what the engine's string
// stream gives, start value kept on failure included, whatever path the reading takes.
TEST(XmlSerialize, AttributeTextReadsAsTheStringStreamReadsIt)
{
    const char* const texts[] = {"0",          "7",          "-7",          "+7",          " \t\n12",      "12abc",
                                 "12.75",      "-0",         "1",           "01",          "2",             "-1",
                                 "+1",         "999999999",  "-999999999",  "1234567890",  "2147483647",    "2147483648",
                                 "-2147483649", "4294967295", "4294967296", "99999999999", "",              "abc",
                                 "-",          "+",          "- 5",         "0x10",        "1e3",           " "};
    for (const char* text : texts) {
        xmltest::CTree node(CXmlNode::CreateNewNode());
        node->AddAttributeText("a", text);
        for (const int start : {-5, 0, 1}) {
            int asInt = start, streamInt = start;
            unsigned int asUnsigned = static_cast<unsigned int>(start), streamUnsigned = asUnsigned;
            bool asBool = start != 0, streamBool = asBool;
            ASSERT_TRUE(node->ReadAttribute("a", asInt));
            node->ReadAttribute("a", asUnsigned);
            node->ReadAttribute("a", asBool);
            vosk::stl::stringstream(text) >> streamInt;
            vosk::stl::stringstream(text) >> streamUnsigned;
            vosk::stl::stringstream(text) >> streamBool;
            EXPECT_EQ(asInt, streamInt) << '"' << text << '"';
            EXPECT_EQ(asUnsigned, streamUnsigned) << '"' << text << '"';
            EXPECT_EQ(asBool, streamBool) << '"' << text << '"';
        }
    }
}

TEST(XmlSerialize, WrittenRecordKeepsExactFloatsAndWritesTheSameText)
{
    CRecord record;
    record.speed = 0.1f + 0.2f;
    record.position = vosk::math::CVector2<float>(1.0f / 3.0f, -2.0e-7f);
    record.cell = vosk::math::CVector2<int>(-3, 9);
    record.clip = vosk::CRect<int>(1, 2, 3, 4);
    record.count = 4000000000u;
    record.child.integer = -12;
    xmltest::CTree tree(vosk::XmlConvertFrom(record, "Record"));
    CRecord back;
    vosk::XmlConvertTo(tree.get(), back);
    EXPECT_EQ(std::memcmp(&back.speed, &record.speed, sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(&back.position.x, &record.position.x, sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(&back.position.y, &record.position.y, sizeof(float)), 0);
    EXPECT_EQ(back.cell.x, -3);
    EXPECT_EQ(back.clip.h, 4);
    EXPECT_EQ(back.count, 4000000000u);
    EXPECT_EQ(back.child, record.child);
    // The text is the containers' text: six significant digits.
    const std::string text = vosk::XmlTreeToString(tree.get(), true);
    EXPECT_NE(text.find("x=\"0.333333\""), std::string::npos) << text;
    EXPECT_NE(text.find("y=\"-2e-07\""), std::string::npos) << text;
}

// SameAttribute compares two attributes as their texts, whatever holds them (text, plain value
// or container), without making a text for plain values of one type with the same bits.
TEST(XmlSerialize, SameAttributeComparesNamesAndTexts)
{
    const float nextToOne = std::nextafter(1.0f, 2.0f);  // a different float written as "1"
    struct SCase
    {
        const char* what;
        std::function<void(CXmlNode&)> left, right;
        bool same;
    };
    const std::vector<SCase> cases = {
        {"plain floats, same bits", [](CXmlNode& n) { n.AddAttributeValue("a", 0.1f); },
         [](CXmlNode& n) { n.AddAttributeValue("a", 0.1f); }, true},
        {"plain floats, same text", [](CXmlNode& n) { n.AddAttributeValue("a", 1.0f); },
         [nextToOne](CXmlNode& n) { n.AddAttributeValue("a", nextToOne); }, true},
        {"plain floats, other text", [](CXmlNode& n) { n.AddAttributeValue("a", 1.0f); },
         [](CXmlNode& n) { n.AddAttributeValue("a", 1.5f); }, false},
        {"signed zeros", [](CXmlNode& n) { n.AddAttributeValue("a", 0.0f); },
         [](CXmlNode& n) { n.AddAttributeValue("a", -0.0f); }, false},
        {"plain float and text", [](CXmlNode& n) { n.AddAttributeValue("a", 2.5f); },
         [](CXmlNode& n) { n.AddAttributeText("a", "2.5"); }, true},
        {"plain int and plain float", [](CXmlNode& n) { n.AddAttributeValue("a", 3); },
         [](CXmlNode& n) { n.AddAttributeValue("a", 3.0f); }, true},
        {"plain bool and container", [](CXmlNode& n) { n.AddAttributeValue("a", true); },
         [](CXmlNode& n) { n.AddAttribute("a", vosk::CAnyContainer(1)); }, true},
        {"texts", [](CXmlNode& n) { n.AddAttributeText("a", "x y"); },
         [](CXmlNode& n) { n.AddAttributeText("a", "x y"); }, true},
        {"other texts", [](CXmlNode& n) { n.AddAttributeText("a", "x"); },
         [](CXmlNode& n) { n.AddAttributeText("a", "y"); }, false},
        {"other names", [](CXmlNode& n) { n.AddAttributeValue("a", 1); },
         [](CXmlNode& n) { n.AddAttributeValue("b", 1); }, false},
    };
    for (const SCase& c : cases) {
        xmltest::CTree left(CXmlNode::CreateNewNode()), right(CXmlNode::CreateNewNode());
        c.left(*left);
        c.right(*right);
        EXPECT_EQ(left->SameAttribute(0, *right, 0), c.same) << c.what;
        EXPECT_EQ(right->SameAttribute(0, *left, 0), c.same) << c.what;
        // The answer is the texts' and changes nothing a reader sees.
        EXPECT_EQ(left->GetAttributeText(0) == right->GetAttributeText(0) && left->GetAttributeName(0) == right->GetAttributeName(0),
                  c.same)
            << c.what;
        EXPECT_EQ(left->SameAttribute(0, *right, 0), c.same) << c.what << " (after the texts were made)";
    }
    xmltest::CTree node(CXmlNode::CreateNewNode());
    node->AddAttributeValue("a", 1);
    EXPECT_TRUE(node->SameAttribute(0, *node, 0));
    EXPECT_FALSE(node->SameAttribute(1, *node, 0)) << "no attribute at that position";
    EXPECT_FALSE(node->SameAttribute(0, *node, -1));
}
