// The reader: events for the dialect's tag forms, line handling of files and texts, and the
// trees the tree builder makes from them.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "vosk/tasks/log_test_support.h"
#include "xml_test_support.h"

using xmltest::AttributeText;
using xmltest::StringEvents;

namespace {

typedef std::vector<std::string> Events;

Events FileEvents(const std::string& contents)
{
    logtest::CScratchFolder folder;
    const std::string file = folder.File("in.xml");
    std::ofstream(file, std::ios::binary) << contents;
    xmltest::CRecordingHandler handler;
    vosk::CXmlParser parser;
    EXPECT_TRUE(parser.ParseFile(file, handler));
    return handler.events;
}

struct SEventCase
{
    const char* input;
    Events expected;
};

TEST(XmlParser, TagForms)
{
    const SEventCase cases[] = {
        // empty element, "/" right after the quote or after a blank
        {"<Node a=\"1\"/>", {"start", "S:Node[a=1]", "E:Node", "end"}},
        {"<Node a=\"1\" />", {"start", "S:Node[a=1]", "E:Node", "end"}},
        {"<Node/>", {"start", "S:Node[]", "E:Node", "end"}},
        // double quotes protect blanks; attributes arrive sorted by name
        {"<Sprite type=\"x\" name=\"a b\">", {"start", "S:Sprite[name=a b,type=x]", "end"}},
        // single quotes do not protect a blank: the value is cut there
        {"<Node a='x y'>", {"start", "S:Node y'[a=x]", "end"}},
        // two blanks before the last attribute leave one at the end of the name
        {"<Node  a=\"1\">", {"start", "S:Node [a=1]", "end"}},
        // a repeated attribute keeps its first value
        {"<N b=\"2\" a=\"1\" b=\"3\">", {"start", "S:N[a=1,b=2]", "end"}},
        // blanks around "=" and after "<"
        {"< N a = \"1\" >", {"start", "S:N[a=1]", "end"}},
        // the end tag's name is passed on, not checked
        {"<a></b>", {"start", "S:a[]", "E:b", "end"}},
        // a ">" inside a value ends the tag (the writer escapes it)
        {"<a v=\"x>y\"><b/>", {"start", "S:a[v=x]", "T:y\">", "S:b[]", "E:b", "end"}},
        // text is trimmed; the run before a tag goes to the open element
        {"<a>  hello  </a>", {"start", "S:a[]", "T:hello", "E:a", "end"}},
        // entities in text and attribute values, decoded once from the left
        {"<a v=\"&lt;&amp;&quot;\">&amp;lt; &apos;&#65;&#x42;&bogus;</a>",
         {"start", "S:a[v=<&\"]", "T:&lt; 'AB&bogus;", "E:a", "end"}},
        // declarations, processing instructions and comments are skipped
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", {"start", "S:r[]", "E:r", "end"}},
        {"<!DOCTYPE r><r/>", {"start", "S:r[]", "E:r", "end"}},
        {"<!-- a > b --><r><!-- <x/> -->t</r>", {"start", "S:r[]", "T:t", "E:r", "end"}},
        {"<!---->x<r/>", {"start", "T:x", "S:r[]", "E:r", "end"}},
        // a tag that starts with an attribute has no element; it must still end
        {"<a=\"1\" b=\"2\"><r/>", {"start", "S:r[]", "E:r", "end"}},
        {"<=><==/><r/>", {"start", "S:r[]", "E:r", "end"}},
        {"<a=\"1\"/><r/>", {"start", "S:r[]", "E:r", "end"}},
        // a name never ends in "/": slashes before the empty-element mark go with it
        {"<y//>", {"start", "S:y[]", "E:y", "end"}},
        {"<y a= x// >", {"start", "S:y[a=x]", "E:y", "end"}},
        {"<y/ / />", {"start", "S:y[]", "E:y", "end"}},
        {"<x=1 //>", {"start", "end"}},
        // an attribute without a name is dropped; a name that would read back as an end tag,
        // a comment or a declaration makes no element
        {"<=1 b c=2>", {"start", "S:b[c=2]", "end"}},
        {"<=1 /x><=1 !x/><=1 ?x a=2><r/>", {"start", "S:r[]", "E:r", "end"}},
        // a name without attributes keeps no blank or line feed at its end
        {"<a\t\n><b/ \n/><c d=1 e\n \n>", {"start", "S:a[]", "S:b[]", "E:b", "S:c e\n[d=1]", "end"}},
        // empty tags and unfinished input
        {"<><r/><", {"start", "S:r[]", "E:r", "end"}},
        {"", {"start", "end"}},
        {"plain text", {"start", "end"}},
    };
    for (const SEventCase& c : cases)
        EXPECT_EQ(StringEvents(c.input), c.expected) << c.input;
}

TEST(XmlParser, StringKeepsLineFeedsAsText)
{
    // A line feed between two tags is the text of the enclosing element.
    EXPECT_EQ(StringEvents("<a>\n<b></b>\n</a>"),
              (Events{"start", "S:a[]", "T:\n", "S:b[]", "E:b", "T:\n", "E:a", "end"}));
    xmltest::CTree tree = xmltest::ParseText("<a>\n<b>5</b>\n</a>");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetContent(), "\n");
    EXPECT_EQ(tree->GetChild(0)->GetContent(), "5");
}

TEST(XmlParser, FileLinesAreTrimmedAndJoined)
{
    // Lines of one text run are joined without a separator; carriage returns are trimmed.
    EXPECT_EQ(FileEvents("<a>\r\n  hello  \r\n\tworld\r\n</a>\r\n"),
              (Events{"start", "S:a[]", "T:helloworld", "E:a", "end"}));
    // A tag spread over lines is joined the same way.
    EXPECT_EQ(FileEvents("<a x=\"1\"\n  />"), (Events{"start", "S:a[x=1]", "E:a", "end"}));
    EXPECT_EQ(FileEvents("<a\nb>"), (Events{"start", "S:ab[]", "end"}));
    // A long line of text is read as it is: nothing is added to it.
    const std::string longText(300, 'x');
    EXPECT_EQ(FileEvents("<a>\n" + longText + "\n</a>"), (Events{"start", "S:a[]", "T:" + longText, "E:a", "end"}));
    // A long line of tags reads like a short one.
    std::string manyTags = "<r>";
    for (int i = 0; i < 40; ++i)
        manyTags += "<e i=\"" + std::to_string(i) + "\" />";
    manyTags += "</r>";
    xmltest::CTree tree = xmltest::ParseText(manyTags);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetChildCount(), 40);
    EXPECT_EQ(FileEvents(manyTags).size(), 2u + 2u + 80u);
}

TEST(XmlParser, FileThatCannotBeOpenedGivesOnlyDocumentEvents)
{
    xmltest::CRecordingHandler handler;
    vosk::CXmlParser parser;
    EXPECT_FALSE(parser.ParseFile("no/such/file.xml", handler));
    EXPECT_EQ(handler.events, (Events{"start", "end"}));
    EXPECT_FALSE(parser.ParseFile("", &handler));
    EXPECT_EQ(xmltest::ParseFile("no/such/file.xml"), nullptr);
}

TEST(XmlParser, TreeBuilding)
{
    xmltest::CTree tree = xmltest::ParseText(
        "<?xml version=\"1.0\"?>\n"
        "<!-- level -->\n"
        "<Level version=\"1.3.0\" >\n"
        "  <Body z=\"1\" a=\"2\" >first<Shape/>last</Body>\n"
        "  <Body/>\n"
        "</Level>\n");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetName(), "Level");
    EXPECT_EQ(tree->GetFather(), nullptr);
    EXPECT_TRUE(vosk::CXmlNode::GetMemoryPool()->IsInBlocks(tree.get()));
    ASSERT_EQ(tree->GetChildCount(), 2);
    vosk::CXmlNode* body = tree->GetChild(0);
    EXPECT_EQ(body->GetFather(), tree.get());
    // the last text run inside an element wins
    EXPECT_EQ(body->GetContent(), "last");
    // a read node's attribute positions follow name order
    EXPECT_EQ(body->GetAttributeName(0), "a");
    EXPECT_EQ(body->GetAttributeName(1), "z");
    EXPECT_EQ(vosk::CAnyContainerCast<int>(body->GetAttributeValue("z")), 1);
    EXPECT_EQ(body->GetChild(0)->GetName(), "Shape");
    EXPECT_EQ(tree->GetChild(1)->GetChildCount(), 0);
    EXPECT_EQ(tree->GetChild(2), nullptr);
}

TEST(XmlParser, LastTopLevelElementIsTheRoot)
{
    // The earlier tree is freed (the sanitizer would report it otherwise).
    xmltest::CTree tree = xmltest::ParseText("<first><x/></first><second a=\"1\"/></stray>");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetName(), "second");
    EXPECT_EQ(AttributeText(*tree, "a"), "1");
}

TEST(XmlParser, ParserCanBeReused)
{
    vosk::CXmlParser parser;
    xmltest::CRecordingHandler first;
    parser.ParseString("<a><b attr=\"1\"", first);  // left in the middle of a tag
    xmltest::CRecordingHandler second;
    parser.ParseString("<c/>", second);
    EXPECT_EQ(second.events, (Events{"start", "S:c[]", "E:c", "end"}));
}

}  // namespace
