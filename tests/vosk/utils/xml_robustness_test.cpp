// The reader must end on any input without reading outside its buffers (run under the
// sanitizers); whatever tree it makes, the writer's text of it must read back as the same
// tree, and a cut document never holds more elements than the whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "vosk/tasks/log_test_support.h"
#include "xml_test_support.h"

using vosk::CXmlNode;

namespace {

const char sampleLevel[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- saved by the editor -->\n"
    "<Level version=\"1.3.0\" >\n"
    "  <MetaData is_editable=\"1\" >\n"
    "    <LevelName>\n      Plome &amp; &quot;Grisk&quot; &lt;3\n    </LevelName>\n"
    "    <Author>\n      someone&#10;else\n    </Author>\n"
    "  </MetaData>\n"
    "  <World gravity=\"-10\" >\n"
    "    <Body id=\"1\" shape='2' is_static=\"0\" >\n"
    "      <Position x=\"12.5\" y=\"-3\" />\n"
    "      <Points>\n        0 0 10 0 10 10 0 10\n      </Points>\n"
    "    </Body>\n"
    "    <Body id=\"2\"><Position x=\"1\" y=\"2\"/><!-- a > b --></Body>\n"
    "  </World>\n"
    "</Level>\n";

// Compares two trees node by node (without recursion: trees can be 100,000 deep).
void ExpectSameTree(const CXmlNode* a, const CXmlNode* b)
{
    ASSERT_TRUE(a && b);
    std::vector<std::pair<const CXmlNode*, const CXmlNode*>> work = {{a, b}};
    while (!work.empty()) {
        const CXmlNode* x = work.back().first;
        const CXmlNode* y = work.back().second;
        work.pop_back();
        ASSERT_EQ(x->GetName(), y->GetName());
        ASSERT_EQ(x->GetContent(), y->GetContent()) << x->GetName();
        ASSERT_EQ(x->GetAttributeCount(), y->GetAttributeCount()) << x->GetName();
        for (int i = 0; i < x->GetAttributeCount(); ++i) {
            const std::string name = x->GetAttributeName(i);
            ASSERT_EQ(x->GetAttributeText(i), xmltest::AttributeText(*y, name)) << x->GetName() << " " << name;
        }
        ASSERT_EQ(x->GetChildCount(), y->GetChildCount()) << x->GetName();
        for (int i = 0; i < x->GetChildCount(); ++i)
            work.emplace_back(x->GetChild(i), y->GetChild(i));
    }
}

// Reads everything a caller could read from the tree, and checks that the writer's text of
// it reads back as the same tree: in one line from memory, and indented through the given
// file (the way indented text is read). Returns the number of nodes.
int Exercise(const CXmlNode* root, const std::string& indentedFile = std::string())
{
    if (!root)
        return 0;
    int nodes = 0;
    std::vector<const CXmlNode*> work = {root};
    while (!work.empty()) {
        const CXmlNode* node = work.back();
        work.pop_back();
        ++nodes;
        for (int i = 0; i < node->GetAttributeCount(); ++i) {
            int number = 0;
            node->ReadAttribute(node->GetAttributeName(i), number);
            (void)vosk::CAnyContainerCast<float>(node->GetAttributeValueByIndex(i));
        }
        int number = 0;
        vosk::XmlConvertTo(const_cast<CXmlNode*>(node), number);
        for (int i = 0; i < node->GetChildCount(); ++i)
            work.push_back(node->GetChild(i));
    }
    ExpectSameTree(root, xmltest::ParseText(vosk::XmlTreeToString(root, true)).get());
    if (!indentedFile.empty()) {
        std::ofstream(indentedFile, std::ios::binary | std::ios::trunc) << vosk::XmlTreeToString(root);
        ExpectSameTree(root, xmltest::ParseFile(indentedFile).get());
    }
    return nodes;
}

int ParseAndExercise(const std::string& input)
{
    xmltest::CTree tree = xmltest::ParseText(input);
    return Exercise(tree.get());
}

std::string Mutate(std::string text, std::mt19937& random)
{
    static const char interesting[] = "<>/=\"'!?-&;# \t\r\nax1";
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = text.empty() ? 0 : random() % text.size();
        const char byte = random() % 2 ? interesting[random() % (sizeof(interesting) - 1)]
                                       : static_cast<char>(random() % 256);
        switch (random() % 4) {
        case 0:
            if (!text.empty())
                text[at] = byte;
            break;
        case 1:
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte);
            break;
        case 2:
            if (!text.empty())
                text.erase(at, 1 + random() % 16);
            break;
        default:
            if (!text.empty())
                text.insert(at, text.substr(random() % text.size(), random() % 64));
            break;
        }
    }
    return text;
}

// Printable form of an input for failure messages.
std::string Shown(const std::string& input)
{
    std::string shown;
    for (unsigned char c : input) {
        if (c >= 32 && c < 127 && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", c);
            shown += escaped;
        }
    }
    return shown;
}

// Parses the input from memory and, with `fromFile`, from a file too. The tree read from
// memory must read back unchanged in one line; the one read from a file also indented
// through a file. (Names are written as they are, so a name holding a line feed, which only
// a text read from memory can make, cannot cross into a file.) Returns the larger number of
// elements of the two reads.
int CheckInput(const std::string& input, const std::string& file, bool fromFile)
{
    int nodes = Exercise(xmltest::ParseText(input).get());
    if (fromFile) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << input;
        nodes = std::max(nodes, Exercise(xmltest::ParseFile(file).get(), file));
    }
    return nodes;
}

TEST(XmlRobustness, TruncatedMutatedAndRandomInputs)
{
    const std::string level = sampleLevel;
    logtest::CScratchFolder folder;
    const std::string file = folder.File("cut.xml");
    const int whole = CheckInput(level, file, true);
    ASSERT_FALSE(HasFailure()) << "the whole document";
    ASSERT_EQ(whole, 10);

    // every prefix, from memory and (for some) from a file: never more elements than the whole
    for (std::size_t n = 0; n <= level.size(); ++n) {
        const std::string cut = level.substr(0, n);
        EXPECT_LE(CheckInput(cut, file, n % 16 == 0), whole);
        if (HasFailure())
            FAIL() << "prefix of " << n << " bytes: " << Shown(cut);
    }

    std::mt19937 random(20240611);
    for (int i = 0; i < 4000; ++i) {
        const std::string input = Mutate(level, random);
        CheckInput(input, file, i % 50 == 0);
        if (HasFailure())
            FAIL() << "mutated input " << i << ": " << Shown(input);
    }
    static const char alphabet[] = "<<>>/=\"'!?-&;# \t\n\rabc";
    for (int i = 0; i < 2000; ++i) {
        std::string input(random() % 400, ' ');
        for (char& c : input)
            c = random() % 4 ? alphabet[random() % (sizeof(alphabet) - 1)] : static_cast<char>(random() % 256);
        CheckInput(input, file, false);
        if (HasFailure())
            FAIL() << "random input " << i << ": " << Shown(input);
    }
}

TEST(XmlRobustness, ExtremeShapes)
{
    // deep nesting: building, writing and freeing must not recurse
    const int depth = 100000;
    std::string deep;
    for (int i = 0; i < depth; ++i)
        deep += "<a>";
    xmltest::CTree tree = xmltest::ParseText(deep);
    ASSERT_TRUE(tree);
    EXPECT_EQ(Exercise(tree.get()), depth);

    // one tag with many attributes, one with many "=" and no names, and unclosed quotes
    std::string wide = "<w";
    for (int i = 0; i < 20000; ++i)
        wide += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    tree = xmltest::ParseText(wide + ">");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetAttributeCount(), 20000);
    EXPECT_EQ(xmltest::AttributeText(*tree, "a19999"), "19999");
    ParseAndExercise("<" + std::string(200000, '=') + ">");
    ParseAndExercise("<n a=\"" + std::string(200000, 'x') + ">" + "<m/>");
    ParseAndExercise(std::string(200000, '<'));
    ParseAndExercise("<!--" + std::string(200000, '>'));
    ParseAndExercise(std::string(200000, '&') + "<a/>");
}

// Random trees: names from a safe alphabet, contents and values from every byte.
std::string RandomBytes(std::mt19937& random, std::size_t maxLength)
{
    std::string text(random() % (maxLength + 1), ' ');
    for (char& c : text)
        c = static_cast<char>(random() % 256);
    return text;
}

CXmlNode* RandomTree(std::mt19937& random, int depth)
{
    static const char nameCharacters[] = "abcXYZ_-.0123";
    CXmlNode* node = CXmlNode::CreateNewNode();
    std::string name(1, 'n');
    for (std::size_t i = random() % 6; i > 0; --i)
        name += nameCharacters[random() % (sizeof(nameCharacters) - 1)];
    node->SetName(name);
    node->SetContent(RandomBytes(random, 24));
    for (std::size_t i = random() % 4; i > 0; --i)
        node->AddAttributeText("a" + std::to_string(random() % 8), RandomBytes(random, 24));
    if (depth > 0) {
        for (std::size_t i = random() % 4; i > 0; --i)
            node->AddChild(RandomTree(random, depth - 1));
    }
    return node;
}

TEST(XmlRobustness, RandomTreesReadBackUnchanged)
{
    logtest::CScratchFolder folder;
    const std::string file = folder.File("tree.xml");
    std::mt19937 random(77);
    for (int i = 0; i < 300; ++i) {
        xmltest::CTree tree(RandomTree(random, 3));
        xmltest::CTree line = xmltest::ParseText(vosk::XmlTreeToString(tree.get(), true));
        ExpectSameTree(tree.get(), line.get());
        ASSERT_TRUE(vosk::XmlWriteFile(tree.get(), file));
        xmltest::CTree fromFile = xmltest::ParseFile(file);
        ExpectSameTree(tree.get(), fromFile.get());
        if (HasFailure())
            FAIL() << "tree " << i << ":\n" << vosk::XmlTreeToString(tree.get());
    }
}

// Inputs found by fuzzing whose trees did not read back the same after writing, in one
// line from memory and indented through a file.
TEST(XmlRobustness, FuzzFoundTreesReadBackUnchanged)
{
    const std::string inputs[] = {
        std::string("<a<b>x</>< /c><=1><x =\"1\"><y a= \0\0\0// ></z>", 43),  // a name ending in "/"
        "<T>x<=\x03T</;1\"><y a= b= c>=><z/ ></z>",  // a name beginning with "/" after an attribute
        "<b><=1 c>t</c></b>",                        // an attribute without a name
        "<y><a 9y/p;quo\n   / ></y>",                 // a name ending in a line feed
        "<y><a\t\n></y>",                             // a name ending in a tab
    };
    logtest::CScratchFolder folder;
    const std::string file = folder.File("found.xml");
    for (const std::string& input : inputs) {
        xmltest::CTree tree = xmltest::ParseText(input);
        ASSERT_TRUE(tree);
        xmltest::CTree line = xmltest::ParseText(vosk::XmlTreeToString(tree.get(), true));
        ExpectSameTree(tree.get(), line.get());
        ASSERT_TRUE(vosk::XmlWriteFile(tree.get(), file));
        ExpectSameTree(tree.get(), xmltest::ParseFile(file).get());
    }
}

}  // namespace
