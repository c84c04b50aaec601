// The reader: events for the dialect's tag forms, line handling of files and texts, and the
// trees the tree builder makes from them.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml_entities.h"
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

// The same contents held in memory and read line by line.
Events LinesEvents(const std::string& contents)
{
    xmltest::CRecordingHandler handler;
    vosk::CXmlParser parser;
    parser.ParseLines(contents, handler);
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
    EXPECT_EQ(LinesEvents("<a>\r\n  hello  \r\n\tworld\r\n</a>\r\n"),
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

// The parser's events, kept to be replayed into another handler.
struct CEventLog : vosk::CXmlHandlerInterface
{
    std::vector<std::function<void(vosk::CXmlHandlerInterface&)>> events;
    void StartDocument() override
    {
        events.push_back([](vosk::CXmlHandlerInterface& h) { h.StartDocument(); });
    }
    void EndDocument() override
    {
        events.push_back([](vosk::CXmlHandlerInterface& h) { h.EndDocument(); });
    }
    void Characters(const std::string& text) override
    {
        events.push_back([text](vosk::CXmlHandlerInterface& h) { h.Characters(text); });
    }
    void StartElement(const std::string& name, const vosk::CXmlAttributeList& attributes) override
    {
        events.push_back([name, attributes](vosk::CXmlHandlerInterface& h) { h.StartElement(name, attributes); });
    }
    void EndElement(const std::string& name) override
    {
        events.push_back([name](vosk::CXmlHandlerInterface& h) { h.EndElement(name); });
    }
};

// Everything a tree holds, as one text.
std::string Dump(const vosk::CXmlNode* node)
{
    if (!node)
        return "null";
    std::string text = node->GetName() + "[";
    for (int i = 0; i < node->GetAttributeCount(); ++i) {
        const std::string name = node->GetAttributeName(i);
        text += name + "=" + node->GetAttributeText(i) + (node->FindAttribute(name) == i ? "," : "(not found),");
    }
    text += "]{" + node->GetContent() + "}(";
    for (int i = 0; i < node->GetChildCount(); ++i)
        text += (node->GetChild(i)->GetFather() == node ? "" : "(wrong father)") + Dump(node->GetChild(i));
    return text + ")";
}

// The tree the tree builder makes from the parser directly against the tree it makes from
// the same events handed to it as strings.
void ExpectSameTreeBothWays(const std::string& text, bool fromFile)
{
    logtest::CScratchFolder folder;
    const std::string file = folder.File("in.xml");
    std::ofstream(file, std::ios::binary) << text;
    CEventLog log;
    vosk::CXmlParser parser;
    vosk::CXmlHandler direct;
    if (fromFile) {
        parser.ParseFile(file, log);
        parser.ParseFile(file, direct);
    } else {
        parser.ParseString(text, log);
        parser.ParseString(text, direct);
    }
    vosk::CXmlHandler replayed;
    for (const auto& event : log.events)
        event(replayed);
    xmltest::CTree a(direct.GetRootNode());
    xmltest::CTree b(replayed.GetRootNode());
    EXPECT_EQ(Dump(a.get()), Dump(b.get())) << (fromFile ? "file: " : "text: ") << text;
}

// Start tags of the shape the writer writes are read in one pass; any other shape takes the
// general way. A line feed before the ">" sends a tag the general way without changing what
// it means, so both ways must give the same events and the same tree.
TEST(XmlParser, CommonTagsReadLikeAnyOtherShape)
{
    std::string many = "Many";
    for (int i = 19; i >= 0; --i)
        many += " a" + std::to_string(i % 17) + "=\"" + std::to_string(i) + "\"";
    // As many attributes in order as the one pass takes, and one more.
    std::string sixteen = "Sixteen";
    for (char c = 'a'; c < 'a' + 16; ++c)
        sixteen += std::string(" ") + c + "=\"" + c + "\"";
    const std::string seventeen = sixteen + " z=\"z\"";
    const std::string tags[] = {
        "Node a=\"1\"",
        "Node a=\"1\"/",
        "Node a=\"1\" /",
        "Node/",
        "Node /",
        "Node",
        "Sprite type=\"x\" name=\"a b\"",
        "N b=\"2\" a=\"1\" b=\"3\"",
        "a v=\"&lt;&amp;&quot;\" w=\"&#65;&#x42;&bogus;\" x=\"plain\"",
        "a v=\"\" w=\"it's / = <ok\"",
        "Gfx file=\"data/gfx/a rather long file name for a level.xml\"",
        "Node a<b=\"1\" ab=\"2\"",
        // bytes above 0x7F in names and values
        "N\xC3\xA9 \xC3\xA9t\xC3\xA9=\"\xE2\x82\xAC\" z\xFF=\"\x80\"",
        // tabs and carriage returns where the common shape has blanks
        "Node\ta=\"1\"",
        "Node a=\"1\"\t/",
        "Node a=\"1\"\r",
        "Node\r",
        many,
        sixteen,
        seventeen,
        // entities with names out of order and repeated; ampersands that start no entity
        "N b=\"&amp;\" a=\"x&lt;\" a=\"y\" c=\"&\"",
        "N a=\"&\" b=\"a & b;\" c=\"&amp\" d=\"&#;&\"",
    };
    for (const std::string& tag : tags) {
        EXPECT_EQ(StringEvents("<" + tag + ">"), StringEvents("<" + tag + "\n>")) << tag;
        for (const std::string& text : {"<" + tag + ">", "<r><" + tag + "></r>", "<r><" + tag + "\n></r>"}) {
            ExpectSameTreeBothWays(text, false);
            ExpectSameTreeBothWays(text, true);
        }
        // Cut anywhere: a name or a value that runs to the input's end.
        const std::string whole = "<r><" + tag + "/>";
        for (std::size_t length = 4; length < whole.size(); ++length) {
            ExpectSameTreeBothWays(whole.substr(0, length), false);
            ExpectSameTreeBothWays(whole.substr(0, length), true);
        }
    }
    const Events expected = {"start", "S:N[a=1,b=2]", "end"};
    EXPECT_EQ(StringEvents("<N b=\"2\" a=\"1\" b=\"3\">"), expected);
}

// A text is decoded straight into its place in the document's chunk when a file's reading
// finds it whole on its line (or between two tags), and goes the general way otherwise: every
// layout gives the text the events give, at every length around what a place or a string
// holds, with entities at its end (whole, cut short, or an encoded blank that trimming keeps),
// blanks and carriage returns at its end, runs split by a comment or by a child (the last run
// wins, shorter or longer than the first) and runs that go on over lines.
TEST(XmlParser, TextsReadAlikeOnEveryPathAndLayout)
{
    const std::string bodies[] = {
        "", " ", "\r", "a", "abc \r", std::string(15, 'x'), std::string(16, 'x'), std::string(17, 'x'),
        std::string(14, 'x') + "&amp;", std::string(15, 'x') + "&amp;", "x&lt;", "&amp;", "&", "x&", "x&amp",
        "x &#32;", "&#32; x \t", "&#x20AC;&#65;", "a &bogus; b", "tab\tin", "&apos;&quot;&gt;", std::string(300, 'y'),
    };
    const std::pair<const char*, const char*> layouts[] = {
        {"<r>\n  <t>\n    ", "\n  </t>\n</r>\n"},                 // a line of its own
        {"<r><t>", "</t></r>\n"},                                  // between two tags
        {"<r>\n<t>", "\n</t>\n</r>"},                              // after a tag, to the line's end
        {"<r><t>first<!-- c -->", "</t></r>"},                     // after a comment
        {"<r>\n<t>\nfirst run\n<c/>\n", "\n</t>\n</r>\n"},          // after a child
        {"<r>\n<t>\na run longer than the next one\n<c/>\n", "\n</t>\n</r>\n"},
        {"<r>\n<t>\n", "\nmore\n</t>\n</r>\n"},                    // over two lines
        {"<r>\n<t>\n", "\n\n</t>\n</r>\n"},                        // a blank line after it
    };
    for (const std::string& body : bodies) {
        for (const auto& [before, after] : layouts) {
            const std::string text = before + body + after;
            ExpectSameTreeBothWays(text, true);
            ExpectSameTreeBothWays(text, false);
        }
    }
    // What the texts read as, on a line of their own.
    const std::pair<std::string, std::string> read[] = {
        {std::string(15, 'x') + "&amp;", std::string(15, 'x') + "&"},
        {"x &#32;", "x  "},
        {"x&amp", "x&amp"},
        {"a b \t\r", "a b"},
        {"&#x20AC;&lt;", "\xE2\x82\xAC<"},
    };
    for (const auto& [body, content] : read) {
        xmltest::CTree tree = xmltest::ParseLinesText("<r>\n  <t>\n    " + body + "\n  </t>\n</r>\n");
        ASSERT_TRUE(tree && tree->GetChildCount() == 1);
        EXPECT_EQ(tree->GetChild(0)->GetContent(), content) << body;
    }
}

// A short element name is copied as a fixed-size piece when that much input follows its
// start, and as it is otherwise: names of every length around that size, at the input's end
// and away from it, read as the general way reads them.
TEST(XmlParser, ElementNamesOfEveryLengthReadAlikeNearTheEndAndAwayFromIt)
{
    for (std::size_t length = 1; length <= 20; ++length) {
        std::string name = "N";
        for (std::size_t i = 1; i < length; ++i)
            name += "a7-_.:bc"[i % 8];
        for (const std::string& tag : {name, name + "/", name + " a=\"1\""}) {
            SCOPED_TRACE(tag);
            for (const std::string& after : {std::string(), std::string(20, 'x')}) {
                EXPECT_EQ(StringEvents("<" + tag + ">" + after), StringEvents("<" + tag + "\n>" + after));
                ExpectSameTreeBothWays("<" + tag + ">" + after, false);
                ExpectSameTreeBothWays("<" + tag + ">" + after, true);
            }
        }
    }
}

// An end tag that names the open element is read by comparing it with that name; any other
// end tag closes the open element all the same. Names of every length around the sizes the
// comparison takes in pieces, with end tags that differ from the name anywhere, run on past
// it, stop short, hold a blank, a line feed or a NUL, or are cut anywhere, read as the
// general way reads them.
TEST(XmlParser, EndTagsCloseTheOpenElementWhateverTheyName)
{
    using namespace std::string_literals;
    for (std::size_t length = 1; length <= 20; ++length) {
        std::string name = "N";
        for (std::size_t i = 1; i < length; ++i)
            name += "a7-_.:bc"[i % 8];
        std::vector<std::string> ends = {name, name + "x", name.substr(0, length - 1), name + " ", name + "\n",
                                         name + "\0"s, " " + name};
        for (std::size_t at = 0; at < length; ++at) {
            std::string other = name;
            other[at] = 'Z';
            ends.push_back(other);
        }
        for (const std::string& end : ends) {
            const std::string text = "<r><" + name + " a=\"1\"><c/></" + end + "><d/></r>";
            SCOPED_TRACE(text);
            ExpectSameTreeBothWays(text, false);
            ExpectSameTreeBothWays(text, true);
            const std::string cut = "<r><" + name + "></" + end + ">";
            for (std::size_t size = cut.size() - end.size() - 3; size <= cut.size(); ++size) {
                ExpectSameTreeBothWays(cut.substr(0, size), false);
                ExpectSameTreeBothWays(cut.substr(0, size), true);
            }
        }
    }
    for (const std::string& text : {"<r><N\0x></N\0x><d/></r>"s, "<r><N\0x></N\0y><d/></r>"s}) {
        ExpectSameTreeBothWays(text, false);
        ExpectSameTreeBothWays(text, true);
    }
    // Whatever the end tag names, the next element is the open element's sibling.
    for (const char* end : {"ab", "ac", "a", "abc", ""}) {
        xmltest::CTree tree = xmltest::ParseText(std::string("<r><ab><c/></") + end + "><d/></r>");
        EXPECT_EQ(Dump(tree.get()), "r[]{}(ab[]{}(c[]{}())d[]{}())") << end;
    }
}

// The byte loops of the common tags and texts test for no end: they stop on the NUL that
// follows the input (a string's, or the file buffer's) and on any NUL inside it, which the
// general way reads as any other byte. NUL bytes anywhere, and tags and texts that run into
// the blanks trimmed off the input's end, read as the general way reads them.
TEST(XmlParser, NulBytesAndTrailingBlanksReadAsTheGeneralWayReadsThem)
{
    using namespace std::string_literals;
    const std::string texts[] = {
        "<r><N\0x a=\"1\"/></r>"s,
        "<r><N a\0=\"1\"/></r>"s,
        "<r><N a=\"1\0\" b=\"\02\"/></r>"s,
        "<r><N a=\"1\"\0/></r>"s,
        "<r><a>x\0y</a><b>\0</b><c>t&amp;\0</c></r>"s,
        "<r><a></a\0b><b></\0b></r>"s,
        "<r>\0<a/>\0</r>\0"s,
        "\0<r/>"s,
        "<r><a b=\"x   "s,
        "<r><a b   "s,
        "<r><a>t   "s,
        "<r></a  \t "s,
        "<r><a>t\r\r"s,
        // a start tag whose attributes stop where the trimmed blanks of a line or of the
        // input begin: its end lies past them, or nowhere
        "<r><a b=\"1\" "s,
        "<r><a b=\"1\" c=\"2\"\t\r"s,
        "<r><a b=\"1\" / "s,
        "<r><a b=\"1\" \n/><c d=\"2\" \r\n e=\"3\"/></r>"s,
        "<r><a b=\"1\" \t\n>t</a><c d=\"2\"\t\n/></r>"s,
    };
    for (const std::string& text : texts) {
        ExpectSameTreeBothWays(text, false);
        ExpectSameTreeBothWays(text, true);
    }
    // A NUL inside a name or a value belongs to it, as any other byte.
    const Events expected = {"start", "S:N\0x[a=1\0]"s, "T:t\0"s, "E:N\0x"s, "end"};
    EXPECT_EQ(StringEvents("<N\0x a=\"1\0\">t\0</N\0x>"s), expected);
}

// Lines of a file that hold a tag are read in one pass too; what else a line holds, and tags
// spread over lines, are read as before.
TEST(XmlParser, FileLinesWithTags)
{
    const SEventCase cases[] = {
        {"<a>\r\n  <b x=\"1\" />\r\n</a>\r\n", {"start", "S:a[]", "S:b[x=1]", "E:b", "E:a", "end"}},
        {"<a>tail\n</a>", {"start", "S:a[]", "T:tail", "E:a", "end"}},
        {"<a><b/>  <c/>\n</a>", {"start", "S:a[]", "S:b[]", "E:b", "S:c[]", "E:c", "E:a", "end"}},
        // only blanks and tabs are trimmed off the start of what follows a tag
        {"<a>\rx\n</a>", {"start", "S:a[]", "T:\rx", "E:a", "end"}},
        {"<a> \t \r\n<b/>", {"start", "S:a[]", "S:b[]", "E:b", "end"}},
        // lines of a tag are joined without a separator
        {"<a x=\"1\"\n  y=\"2\">\n</a>", {"start", "S:a[x=1\"y=\"2]", "E:a", "end"}},
        {"<a>\n</a\n>\n<b/>", {"start", "S:a[]", "E:a", "S:b[]", "E:b", "end"}},
        {"  <c x=\"a&amp;b\" y=\"2\"/>  \n<d z='1'/>", {"start", "S:c[x=a&b,y=2]", "E:c", "S:d[z=1]", "E:d", "end"}},
        {"<e x=\"1\">t1\n  t2 \n</e>", {"start", "S:e[x=1]", "T:t1t2", "E:e", "end"}},
        {"<f/>\n<!-- <g/> -->\n<h/>", {"start", "S:f[]", "E:f", "S:h[]", "E:h", "end"}},
        // a text run between tags on one line, trimmed of blanks and tabs; a carriage return
        // at its start stays, one at its end goes
        {"<a>\n  <b>text</b>\n</a>", {"start", "S:a[]", "S:b[]", "T:text", "E:b", "E:a", "end"}},
        {"<a><b> t \r<c/></b>\r\n</a>", {"start", "S:a[]", "S:b[]", "T:t", "S:c[]", "E:c", "E:b", "E:a", "end"}},
        {"<a>\r x\t<b/>\n</a>", {"start", "S:a[]", "T:\r x", "S:b[]", "E:b", "E:a", "end"}},
        {"<a>x &amp; y</a>\n<b>z</b>", {"start", "S:a[]", "T:x & y", "E:a", "S:b[]", "T:z", "E:b", "end"}},
        // the tag after the run is of another shape, or spread over lines
        {"<a>x<!-- c --></a>\n", {"start", "S:a[]", "T:x", "E:a", "end"}},
        {"<a>x<b\n/></a>", {"start", "S:a[]", "T:x", "S:b[]", "E:b", "E:a", "end"}},
        {"<a>x<\nb/></a>", {"start", "S:a[]", "T:x", "S:b[]", "E:b", "E:a", "end"}},
        // the run goes on to the next line
        {"<a><b/>t\nu<c/>\n</a>", {"start", "S:a[]", "S:b[]", "E:b", "T:tu", "S:c[]", "E:c", "E:a", "end"}},
    };
    for (const SEventCase& c : cases) {
        EXPECT_EQ(FileEvents(c.input), c.expected) << c.input;
        EXPECT_EQ(LinesEvents(c.input), c.expected) << c.input;
        ExpectSameTreeBothWays(c.input, true);
        ExpectSameTreeBothWays(c.input, false);
    }
}

namespace {

// A document of `count` empty elements under one root.
std::string ManyElements(int count)
{
    std::string text = "<r>";
    for (int i = 0; i < count; ++i)
        text += "<e i=\"" + std::to_string(i) + "\"/>";
    return text + "</r>";
}

}  // namespace

// The tree builder places its nodes in chunks of its own, not in pool slots; the places it
// does not use go back at the end of the document or when the builder goes away in the
// middle of one, and a chunk's places all come back with its nodes (700 nodes fill several
// chunks).
TEST(XmlParser, TreeTakesOnlyItsOwnPlaces)
{
    auto* pool = vosk::CXmlNode::GetMemoryPool();
    const long poolBefore = pool->GetUsedCount();
    const long before = vosk::CXmlNodeChunk::GetPlacesInUse();
    for (const auto& [text, nodes] : std::vector<std::pair<std::string, long>>{{"<a/>", 1}, {ManyElements(700), 701}}) {
        xmltest::CTree tree = xmltest::ParseText(text);
        EXPECT_EQ(vosk::CXmlNodeChunk::GetPlacesInUse(), before + nodes);
        EXPECT_EQ(pool->GetUsedCount(), poolBefore);
        tree.reset();
        EXPECT_EQ(vosk::CXmlNodeChunk::GetPlacesInUse(), before);
    }
    vosk::CXmlNode* root = nullptr;
    {
        vosk::CXmlHandler handler;
        handler.StartDocument();
        handler.StartElement("a", vosk::CXmlAttributeList());
        root = handler.GetRootNode();
    }
    EXPECT_EQ(vosk::CXmlNodeChunk::GetPlacesInUse(), before + 1);
    vosk::CXmlNode::FreeNode(root);
    EXPECT_EQ(vosk::CXmlNodeChunk::GetPlacesInUse(), before);
    // A further top-level element frees the tree before it, which shares its chunk.
    xmltest::CTree last = xmltest::ParseText("<a><b/><c/></a><d/>");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->GetName(), "d");
    EXPECT_EQ(vosk::CXmlNodeChunk::GetPlacesInUse(), before + 1);
    last.reset();
    EXPECT_EQ(vosk::CXmlNodeChunk::GetPlacesInUse(), before);
}

// Nodes of one document freed in parts, in every order, and moved into other trees (a
// parsed root under a node of another document, or under nodes made one by one, and such
// nodes under parsed ones): every node reads as it should until its own tree goes, and
// every place comes back, whichever tree goes first. The sanitizer tree sees any node or
// chunk used after it went back.
TEST(XmlParser, ParsedNodesAreFreedOrMovedInAnyOrder)
{
    const long before = vosk::CXmlNodeChunk::GetPlacesInUse();
    const long poolBefore = vosk::CXmlNode::GetMemoryPool()->GetUsedCount();
    // Which of the three trees goes first, second and last.
    const int orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders) {
        SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
        xmltest::CTree big = xmltest::ParseText(ManyElements(600));
        xmltest::CTree small = xmltest::ParseText("<s a=\"1\"><t>text of more than fifteen bytes</t></s>");
        xmltest::CTree made(vosk::CXmlNode::CreateNewNode());
        ASSERT_TRUE(big && small && made);
        // A parsed document under a node made alone, and a made node under a parsed one.
        xmltest::CTree moved = xmltest::ParseText(ManyElements(40));
        made->AddChild(moved.release());
        vosk::CXmlNode* loose = vosk::CXmlNode::CreateNewNode();
        loose->SetName("loose");
        small->GetChild(0)->AddChild(loose);
        // One document's root under a node in the middle of another.
        xmltest::CTree inner = xmltest::ParseText(ManyElements(300));
        big->GetChild(299)->AddChild(inner.release());
        // A subtree freed alone while the rest of its document lives.
        big->GetChild(299)->GetChild(0)->Clear();
        EXPECT_EQ(big->GetChild(299)->GetChild(0)->GetChildCount(), 0);
        // The nodes left, and the text of "t" (a place of its own).
        EXPECT_EQ(vosk::CXmlNodeChunk::GetPlacesInUse(), before + 601 + 301 + 2 + 1 + 41 - 300);
        xmltest::CTree* trees[] = {&big, &small, &made};
        for (int which : order) {
            // The trees still there read as they were made.
            EXPECT_TRUE(!big || (big->GetChildCount() == 600 && big->GetChild(599)->GetAttributeText(0) == "599"));
            EXPECT_TRUE(!small || small->GetChild(0)->GetChild(0)->GetName() == "loose");
            EXPECT_TRUE(!made || made->GetChild(0)->GetChild(39)->GetAttributeText(0) == "39");
            trees[which]->reset();
        }
        EXPECT_EQ(vosk::CXmlNodeChunk::GetPlacesInUse(), before);
        EXPECT_EQ(vosk::CXmlNode::GetMemoryPool()->GetUsedCount(), poolBefore);
    }
}

// A parsed node lies between its neighbours in the chunk with just the room its attributes
// took (none without attributes), and its text, when it has one, may lie right after it.
// Whatever is changed on a node afterwards (attributes past its room, a content set or
// replaced, a long name) goes elsewhere: every neighbour reads as it was, the node reads
// as changed; moved under another document, the changed one goes before the rest of that
// document or with it, and its nodes and memory go back either way.
TEST(XmlParser, ParsedNodesTakeChangesBeyondTheirRoom)
{
    const std::string text = "<r><n/><a k=\"v\"/><t>short</t><u x=\"1\">a text longer than fifteen</u>"
                             "<p><q/>text after a child</p><e></e></r>";
    const std::vector<std::string> names = {"n", "a", "t", "u", "p", "e"};
    for (const bool freeChangedFirst : {true, false}) {
        SCOPED_TRACE(freeChangedFirst);
        xmltest::CTree changed = xmltest::ParseText(text);
        xmltest::CTree other = xmltest::ParseText(text);
        ASSERT_TRUE(changed && other);
        ASSERT_EQ(changed->GetChildCount(), 6);
        // Each node in turn is changed; the nodes after it are read before they are changed.
        for (int i = 0; i < 6; ++i) {
            vosk::CXmlNode* node = changed->GetChild(static_cast<unsigned int>(i));
            for (int j = 0; j < 6; ++j) {
                const vosk::CXmlNode* neighbour = changed->GetChild(static_cast<unsigned int>(j));
                const vosk::CXmlNode* same = other->GetChild(static_cast<unsigned int>(j));
                if (j < i) {
                    EXPECT_EQ(neighbour->GetAttributeCount(), 21 + same->GetAttributeCount()) << j;
                    continue;
                }
                EXPECT_EQ(neighbour->GetName(), same->GetName()) << j;
                EXPECT_EQ(neighbour->GetContent(), same->GetContent()) << j;
                EXPECT_EQ(vosk::XmlTreeToString(neighbour, true), vosk::XmlTreeToString(same, true)) << j;
            }
            for (int k = 0; k < 20; ++k)
                node->AddAttributeText("w" + std::to_string(k + 10), std::string(static_cast<std::size_t>(k), 'x'));
            node->AddAttributeValue("z", 2.5f);
            node->SetContent(std::string(static_cast<std::size_t>(i) * 9, 'c'));
            node->SetName(names[static_cast<std::size_t>(i)] + " named at more than fifteen bytes");
        }
        for (int i = 0; i < 6; ++i) {
            const vosk::CXmlNode* node = changed->GetChild(static_cast<unsigned int>(i));
            EXPECT_EQ(node->GetName(), names[static_cast<std::size_t>(i)] + " named at more than fifteen bytes");
            EXPECT_EQ(node->GetContent(), std::string(static_cast<std::size_t>(i) * 9, 'c'));
            EXPECT_EQ(node->GetAttributeText(node->FindAttribute("w29")), std::string(19, 'x'));
            EXPECT_EQ(node->GetAttributeText(node->FindAttribute("z")), "2.5");
        }
        EXPECT_EQ(changed->GetChild(1)->GetAttributeText(changed->GetChild(1)->FindAttribute("k")), "v");
        EXPECT_EQ(changed->GetChild(4)->GetChild(0)->GetName(), "q");
        // The changed document under the other one, which goes first or last.
        vosk::CXmlNode* moved = changed.get();
        other->GetChild(4)->GetChild(0)->AddChild(changed.release());
        if (freeChangedFirst) {
            other->GetChild(4)->Clear();
            EXPECT_EQ(other->GetChild(5)->GetName(), "e");
            EXPECT_EQ(other->GetChild(3)->GetContent(), "a text longer than fifteen");
        } else {
            EXPECT_EQ(moved->GetChild(5)->GetContent(), std::string(45, 'c'));
        }
        other.reset();
    }
}

namespace {

// Places in chunks and slots of the node pool in use, to see that a test gives all back.
struct SInUse
{
    long places = vosk::CXmlNodeChunk::GetPlacesInUse();
    long slots = vosk::CXmlNode::GetMemoryPool()->GetUsedCount();
};

void ExpectAllBack(const SInUse& before)
{
    const SInUse now;
    EXPECT_EQ(now.places, before.places);
    EXPECT_EQ(now.slots, before.slots);
}

// `count` elements each holding a text longer than a string holds in itself.
std::string LongTexts(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "<t>a text longer than fifteen bytes</t>";
    return text;
}

}  // namespace

// Any change made to a parsed document through the node's interface, on its root, on a node
// in its first chunk or on one in its last: a document whose tree is as read is freed whole
// (after what its nodes hold outside the chunks), one whose tree changed node by node. Each
// changed document is freed alone, or moved under another document freed with it. Every place
// and pool slot comes back (a chunk given back whole while a node of it lives, or kept after its
// nodes went, shows there), and
// the sanitizer tree sees any memory a node held that was not freed and any use after free.
TEST(XmlParser, DocumentsChangedInAnyWayAreFreedWithAllTheyHold)
{
    typedef std::function<void(vosk::CXmlNode*)> Change;
    const std::vector<std::pair<const char*, Change>> changes = {
        {"nothing", [](vosk::CXmlNode*) {}},
        {"short name", [](vosk::CXmlNode* node) { node->SetName("x"); }},
        {"long name", [](vosk::CXmlNode* node) { node->SetName(std::string(40, 'n')); }},
        {"short content", [](vosk::CXmlNode* node) { node->SetContent("c"); }},
        {"long content", [](vosk::CXmlNode* node) { node->SetContent(std::string(40, 'c')); }},
        {"attributes past the room",
         [](vosk::CXmlNode* node) {
             for (int k = 0; k < 30; ++k)
                 node->AddAttributeText("w" + std::to_string(k + 10), std::string(static_cast<std::size_t>(k), 'x'));
         }},
        {"plain value", [](vosk::CXmlNode* node) { node->AddAttributeValue("z", 2.5f); }},
        {"container", [](vosk::CXmlNode* node) { node->AddAttribute("y", vosk::CAnyContainer(std::string(40, 'y'))); }},
        {"const lookups",
         [](vosk::CXmlNode* node) {
             const vosk::CXmlNode* read = node;
             EXPECT_EQ(read->GetAttributeValue("i").ToString(), read->GetAttributeText(0));
             EXPECT_FALSE(read->GetAttributeValueByIndex(0).IsEmpty());
         }},
        {"room reserved", [](vosk::CXmlNode* node) { node->ReserveAttributes(40); }},
        {"child made alone",
         [](vosk::CXmlNode* node) {
             vosk::CXmlNode* child = vosk::CXmlNode::CreateNewNode();
             child->SetName(std::string(40, 'm'));
             child->SetContent(std::string(40, 't'));
             node->AddChild(child);
         }},
        {"parsed document as child", [](vosk::CXmlNode* node) { node->AddChild(xmltest::ParseText(ManyElements(50)).release()); }},
        {"children freed", [](vosk::CXmlNode* node) { node->Clear(); }},
        {"father set again", [](vosk::CXmlNode* node) { node->SetFather(node->GetFather()); }},
        {"long contents on many nodes",
         [](vosk::CXmlNode* node) {
             vosk::CXmlNode* father = node->GetFather() ? node->GetFather() : node;
             for (unsigned int i = 0; i < 40; ++i)
                 father->GetChild(i * 17)->SetContent(std::string(40, 'c'));
         }},
    };
    // 700 children with an attribute and a text each fill several chunks.
    std::string text = "<r i=\"r\">";
    for (int i = 0; i < 700; ++i)
        text += "<e i=\"" + std::to_string(i) + "\">t</e>";
    text += "</r>";
    for (const auto& [what, change] : changes) {
        for (const int which : {-1, 0, 699}) {
            for (const bool moved : {false, true}) {
                SCOPED_TRACE(std::string(what) + " on " + std::to_string(which) + (moved ? ", moved" : ""));
                const SInUse before;
                xmltest::CTree tree = xmltest::ParseText(text);
                ASSERT_TRUE(tree && tree->GetChildCount() == 700);
                vosk::CXmlNode* node = which < 0 ? tree.get() : tree->GetChild(static_cast<unsigned int>(which));
                change(node);
                // Another node reads as it was (unless the root's children were freed).
                const int other = which == 0 ? 699 : 0;
                if (const vosk::CXmlNode* unchanged = tree->GetChild(static_cast<unsigned int>(other))) {
                    EXPECT_EQ(xmltest::AttributeText(*unchanged, "i"), std::to_string(other));
                }
                if (moved) {
                    xmltest::CTree into = xmltest::ParseText("<a><b/></a>");
                    into->GetChild(0)->AddChild(tree.release());
                    into.reset();
                } else {
                    tree.reset();
                }
                ExpectAllBack(before);
            }
        }
    }
}

// Documents whose nodes hold memory outside their chunks as read (long names and texts,
// texts read in several runs, attributes past a node's largest room), that hold trees freed
// while they were read (a further top-level element), or that a handler used without the
// document events reads into chunks of its next document: all of it goes back when the
// root is freed, before or after the handler goes.
TEST(XmlParser, DocumentsHoldingMoreThanTheirChunksFreeAllOfIt)
{
    const std::string longAttribute(2000, 'v');
    for (const std::string& text :
         {std::string("<a_name_longer_than_fifteen><b>a text longer than fifteen bytes</b></a_name_longer_than_fifteen>"),
          std::string("<a>first run<b/>a second run, longer than fifteen<c/>third</a>"), std::string("<a><b/>tail</a>"),
          "<a>" + LongTexts(30) + "</a>",
          "<a><b k=\"" + longAttribute + "\"/><c k=\"" + longAttribute + "\" l=\"1\"/></a>",
          ManyElements(300) + "<d>" + ManyElements(600) + "</d>", ManyElements(600) + ManyElements(2)}) {
        SCOPED_TRACE(text.substr(0, 60));
        const SInUse before;
        xmltest::CTree tree = xmltest::ParseText(text);
        ASSERT_TRUE(tree);
        tree.reset();
        ExpectAllBack(before);
    }
    for (const bool rootFirst : {true, false}) {
        SCOPED_TRACE(rootFirst);
        const SInUse before;
        vosk::CXmlNode* root = nullptr;
        {
            vosk::CXmlHandler handler;
            handler.StartElement("a", vosk::CXmlAttributeList());
            handler.StartElement("b", vosk::CXmlAttributeList());
            // The document ends with "a" and "b" open; the next element lies in a chunk of
            // the next document, under "b".
            handler.EndDocument();
            handler.StartElement("c", vosk::CXmlAttributeList());
            root = handler.GetRootNode();
            ASSERT_EQ(root->GetChild(0)->GetChild(0)->GetName(), "c");
            if (rootFirst) {
                vosk::CXmlNode::FreeNode(root);
                root = nullptr;
            }
        }
        vosk::CXmlNode::FreeNode(root);
        ExpectAllBack(before);
    }
}

// A node made alone keeps a short content at the end of its pool slot while its attributes
// leave that part free, and any other on the heap: contents set again, longer and shorter
// around the 20 bytes that part holds, before and after attributes, read back beside the
// attributes, and everything comes back when the node goes.
TEST(XmlParser, ContentsOfNodesMadeAloneReadBackAtEveryLength)
{
    const std::size_t lengths[] = {0, 1, 20, 21, 5, 0, 100, 3, 20};
    for (const int attributesFirst : {0, 2, 6}) {
        SCOPED_TRACE(attributesFirst);
        const SInUse before;
        xmltest::CTree node(vosk::CXmlNode::CreateNewNode("n"));
        for (int k = 0; k < attributesFirst; ++k)
            node->AddAttributeText("a" + std::to_string(k), "value " + std::to_string(k));
        for (const std::size_t length : lengths) {
            const std::string text(length, static_cast<char>('a' + length % 26));
            node->SetContent(text);
            EXPECT_EQ(node->GetContent(), text);
            node->AddAttributeValue("z" + std::to_string(length), static_cast<int>(length));
        }
        EXPECT_EQ(node->GetAttributeCount(), attributesFirst + 7);
        for (int k = 0; k < attributesFirst; ++k)
            EXPECT_EQ(AttributeText(*node, "a" + std::to_string(k)), "value " + std::to_string(k));
        for (const std::size_t length : lengths)
            EXPECT_EQ(AttributeText(*node, "z" + std::to_string(length)), std::to_string(length));
        node->Clear();
        EXPECT_EQ(node->GetContent(), "");
        node.reset();
        ExpectAllBack(before);
    }
}

// Texts take places in the chunks among the nodes: texts of every length up to past the
// longest place (which go to the heap) and past what the one pass reads before leaving a text
// to the general way, texts that no longer fit the chunk being filled, and texts that replace
// an element's earlier one from a later chunk. Each reads back whole; everything comes back
// when the tree is freed whole, or node by node once a text was set again (shorter, so in
// its place, or longer).
TEST(XmlParser, TextsOfAnyLengthTakePlacesInTheChunksAndComeBack)
{
    const std::size_t lengths[] = {1, 15, 16, 100, 1000, 4095, 4096, 5000, 16000, 16400, 70000};
    std::vector<std::string> texts;
    std::string document = "<r>\n";
    for (int round = 0; round < 3; ++round) {
        for (const std::size_t length : lengths) {
            std::string text(length, static_cast<char>('a' + texts.size() % 26));
            text.back() = '.';
            document += "  <t>\n    " + text + "\n  </t>\n  <s>" + text + "</s>\n";
            texts.push_back(text);
            texts.push_back(text);
        }
    }
    // An element's first text, then children enough to fill a chunk, then its last text.
    document += "  <m>\n    first\n" + ManyElements(600) + "\n    the last text, longer than the first\n  </m>\n";
    document += "  <n>\n    a first text, longer than the last\n" + ManyElements(600) + "\n    last\n  </n>\n";
    // An element's first text in the chunk being filled, then one too long for a chunk.
    const std::string huge(20000, 'h');
    document += "  <o>\n    first\n    <c/>\n    " + huge + "\n  </o>\n</r>\n";
    for (const int change : {0, 1, 2}) {
        SCOPED_TRACE(change);
        const SInUse before;
        {
            xmltest::CTree tree = xmltest::ParseLinesText(document);
            ASSERT_TRUE(tree);
            ASSERT_EQ(static_cast<std::size_t>(tree->GetChildCount()), texts.size() + 3);
            for (std::size_t i = 0; i < texts.size(); ++i)
                ASSERT_EQ(tree->GetChild(static_cast<unsigned int>(i))->GetContent(), texts[i]) << i;
            EXPECT_EQ(tree->GetChild(static_cast<unsigned int>(texts.size()))->GetContent(),
                      "the last text, longer than the first");
            EXPECT_EQ(tree->GetChild(static_cast<unsigned int>(texts.size() + 1))->GetContent(), "last");
            EXPECT_EQ(tree->GetChild(static_cast<unsigned int>(texts.size() + 2))->GetContent(), huge);
            for (std::size_t i = 0; change != 0 && i < texts.size(); i += 3) {
                vosk::CXmlNode* node = tree->GetChild(static_cast<unsigned int>(i));
                const std::string text = change == 1 ? "s" : texts[i] + "+";
                node->SetContent(text);
                EXPECT_EQ(node->GetContent(), text);
            }
        }
        ExpectAllBack(before);
    }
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

TEST(XmlParser, FoldersAndPipesAreNotRead)
{
    // A folder opens like a file and reports an absurd size; a pipe would block the reader.
    logtest::CScratchFolder folder;
    const std::string pipe = folder.File("pipe.xml");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {folder.path.string(), pipe}) {
        xmltest::CRecordingHandler handler;
        vosk::CXmlParser parser;
        EXPECT_FALSE(parser.ParseFile(path, handler)) << path;
        EXPECT_EQ(handler.events, (Events{"start", "end"}));
        EXPECT_EQ(xmltest::ParseFile(path), nullptr);
    }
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
    // Read nodes lie in the document's chunks, nodes made one by one in the pool's blocks.
    EXPECT_FALSE(vosk::CXmlNode::GetMemoryPool()->IsInBlocks(tree.get()));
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

// Children reached by index in any order, and attributes of every kind added one by one past
// what a node holds inside itself (long names, long texts, out of order): each reads back as
// added, and a container handed out earlier stays valid while more are added.
TEST(XmlParser, NodesKeepManyChildrenAndAttributesInAnyOrderOfUse)
{
    xmltest::CTree root(vosk::CXmlNode::CreateNewNode());
    std::vector<vosk::CXmlNode*> children;
    for (int i = 0; i < 40; ++i) {
        children.push_back(vosk::CXmlNode::CreateNewNode());
        children.back()->SetName("c" + std::to_string(i));
        root->AddChild(children.back());
    }
    ASSERT_EQ(root->GetChildCount(), 40);
    std::vector<unsigned int> order;
    for (unsigned int i = 0; i < 40; ++i)
        order.push_back(i);  // forwards
    for (unsigned int i = 40; i-- > 0;)
        order.push_back(i);  // backwards
    for (unsigned int i = 0; i < 40; ++i)
        order.push_back((i * 17u + 5u) % 40u);  // jumping about
    for (unsigned int index : order)
        EXPECT_EQ(root->GetChild(index), children[index]) << index;
    EXPECT_EQ(root->GetChild(40), nullptr);
    children[7]->AddChild(vosk::CXmlNode::CreateNewNode());
    EXPECT_EQ(children[7]->GetChild(0)->GetFather(), children[7]);

    vosk::CXmlNode& node = *children[3];
    node.AddAttribute("zeta", vosk::CAnyContainer(std::string("first")));
    const vosk::CAnyContainer& early = node.GetAttributeValue("zeta");
    std::vector<std::pair<std::string, std::string>> expected = {{"zeta", "first"}};
    for (int i = 0; i < 30; ++i) {
        const std::string name = (i % 2 ? "b" : "a") + std::string(static_cast<std::size_t>(i), 'n') + std::to_string(i);
        std::string text;
        switch (i % 4) {
        case 0:
            node.AddAttributeText(name, std::string(static_cast<std::size_t>(i) * 3, 'x'));
            text = std::string(static_cast<std::size_t>(i) * 3, 'x');
            break;
        case 1:
            node.AddAttributeValue(name, 0.25f * static_cast<float>(i));
            text = vosk::CastToString(0.25f * static_cast<float>(i));
            break;
        case 2:
            node.AddAttributeValue(name, -i);
            text = std::to_string(-i);
            break;
        default:
            node.AddAttribute(name, vosk::CAnyContainer(i % 8 == 3));
            text = i % 8 == 3 ? "1" : "0";
            break;
        }
        node.AddAttributeText(name, "a second value changes nothing");
        expected.emplace_back(name, text);
    }
    EXPECT_EQ(early.ToString(), "first");
    ASSERT_EQ(node.GetAttributeCount(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(node.GetAttributeName(static_cast<int>(i)), expected[i].first);
        EXPECT_EQ(node.GetAttributeText(static_cast<int>(i)), expected[i].second) << expected[i].first;
        EXPECT_EQ(node.FindAttribute(expected[i].first), static_cast<int>(i));
        EXPECT_EQ(node.GetAttributeValue(expected[i].first).ToString(), expected[i].second);
    }
    EXPECT_EQ(node.FindAttribute("missing"), -1);
    // Written in name order whatever the order of adding.
    std::sort(expected.begin(), expected.end());
    std::string tag = "<c3 ";
    for (const auto& [name, text] : expected)
        tag += name + "=\"" + text + "\" ";
    EXPECT_EQ(vosk::XmlTreeToString(&node, true), tag + "></c3>");

    // Emptied, a node is as new and takes children and attributes again.
    node.Clear();
    EXPECT_EQ(node.GetAttributeCount(), 0);
    node.AddAttributeText("k", "v");
    node.SetName("again");
    EXPECT_EQ(vosk::XmlTreeToString(&node, true), "<again k=\"v\" ></again>");
    EXPECT_EQ(root->GetChild(3), &node);
    EXPECT_EQ(root->GetChild(4), children[4]);
}

// Children by index while many nodes are walked at once (more than the walks a thread
// remembers), nested walks, and nodes emptied or freed mid-walk and made again in the same
// memory: every index gives its child, in trees made alone and in parsed ones.
TEST(XmlParser, ChildrenByIndexStayRightAcrossManyWalksAndNodesMadeAgain)
{
    constexpr int fathers = 300, perFather = 7;
    // Each father "f<i>" holds children "c<i>_<j>", each of those one child "g<i>_<j>".
    std::string text = "<root>";
    for (int i = 0; i < fathers; ++i) {
        text += "<f" + std::to_string(i) + ">";
        for (int j = 0; j < perFather; ++j)
            text += "<c" + std::to_string(i) + "_" + std::to_string(j) + "><g" + std::to_string(i) + "_" +
                    std::to_string(j) + "/></c" + std::to_string(i) + "_" + std::to_string(j) + ">";
        text += "</f" + std::to_string(i) + ">";
    }
    text += "</root>";
    auto made = [&] {
        vosk::CXmlNode* root = vosk::CXmlNode::CreateNewNode("root");
        for (int i = 0; i < fathers; ++i) {
            vosk::CXmlNode* father = vosk::CXmlNode::CreateNewNode("f" + std::to_string(i));
            root->AddChild(father);
            for (int j = 0; j < perFather; ++j) {
                const std::string id = std::to_string(i) + "_" + std::to_string(j);
                vosk::CXmlNode* child = vosk::CXmlNode::CreateNewNode("c" + id);
                child->AddChild(vosk::CXmlNode::CreateNewNode("g" + id));
                father->AddChild(child);
            }
        }
        return xmltest::CTree(root);
    };
    const std::pair<const char*, std::function<xmltest::CTree()>> trees[] = {
        {"made alone", made},
        {"parsed", [&] { return xmltest::ParseText(text); }},
        {"parsed by lines", [&] { return xmltest::ParseLinesText(text); }},
    };
    auto name = [](char kind, int i, int j) { return kind + std::to_string(i) + "_" + std::to_string(j); };
    for (const auto& [what, make] : trees) {
        SCOPED_TRACE(what);
        xmltest::CTree root = make();
        ASSERT_TRUE(root);
        ASSERT_EQ(root->GetChildCount(), fathers);
        // Every father walked a step at a time, all of them in turn: one walk each at once.
        for (int j = 0; j < perFather; ++j) {
            for (int i = 0; i < fathers; ++i) {
                const vosk::CXmlNode* child = root->GetChild(static_cast<unsigned int>(i))->GetChild(j);
                ASSERT_TRUE(child && child->GetName() == name('c', i, j)) << i << " " << j;
            }
        }
        // Nested walks, the inner ones backwards and from the middle.
        for (int i = 0; i < fathers; ++i) {
            const vosk::CXmlNode* father = root->GetChild(static_cast<unsigned int>(i));
            ASSERT_EQ(father->GetName(), "f" + std::to_string(i));
            for (int j = perFather; j-- > 0;)
                ASSERT_EQ(father->GetChild(j)->GetChild(0)->GetName(), name('g', i, j));
            ASSERT_EQ(father->GetChild(3)->GetName(), name('c', i, 3));
            ASSERT_EQ(father->GetChild(perFather), nullptr);
        }
        // Written in order, each element once.
        const std::string written = vosk::XmlTreeToString(root.get(), true);
        EXPECT_EQ(std::count(written.begin(), written.end(), '<'), 2 * (1 + fathers * (1 + 2 * perFather)));
        std::size_t at = 0;
        for (int i = 0; i < fathers && at != std::string::npos; ++i) {
            for (int j = 0; j < perFather && at != std::string::npos; ++j) {
                for (char kind : {'c', 'g'}) {
                    at = written.find("<" + name(kind, i, j), at);
                    ASSERT_NE(at, std::string::npos) << name(kind, i, j);
                }
            }
        }

        // Emptied mid-walk and given new children: the walk starts again.
        vosk::CXmlNode* emptied = root->GetChild(10);
        ASSERT_EQ(emptied->GetChild(5)->GetName(), name('c', 10, 5));
        emptied->Clear();
        EXPECT_EQ(emptied->GetChild(1), nullptr);
        for (int j = 0; j < 4; ++j)
            emptied->AddChild(vosk::CXmlNode::CreateNewNode("n" + std::to_string(j)));
        for (int j : {2, 1, 3, 0, 2})
            EXPECT_EQ(emptied->GetChild(j)->GetName(), "n" + std::to_string(j));

        // A father freed mid-walk, and nodes made again (the pool hands its memory out again).
        vosk::CXmlNode* loose = vosk::CXmlNode::CreateNewNode("loose");
        for (int j = 0; j < 6; ++j)
            loose->AddChild(vosk::CXmlNode::CreateNewNode("old" + std::to_string(j)));
        ASSERT_EQ(loose->GetChild(4)->GetName(), "old4");
        vosk::CXmlNode::FreeNode(loose);
        for (int round = 0; round < 3; ++round) {
            xmltest::CTree again(vosk::CXmlNode::CreateNewNode("again"));
            for (int j = 0; j < 6; ++j)
                again->AddChild(vosk::CXmlNode::CreateNewNode("new" + std::to_string(j)));
            for (int j : {1, 2, 4, 3, 5, 0})
                EXPECT_EQ(again->GetChild(j)->GetName(), "new" + std::to_string(j));
        }
    }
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

namespace {

// Admits elements until it has refused one: the first `limit`, or none named `refused`.
class CCountingWatcher : public vosk::CXmlElementWatcher
{
public:
    CCountingWatcher(int limit, std::string refused) : limit(limit), refused(std::move(refused)) {}
    bool Admit(const vosk::CXmlNode* father, std::string_view name) override
    {
        ++asked;
        fathers.push_back(father ? father->GetName() + "/" + std::to_string(father->GetChildCount()) : "-");
        return asked <= limit && name != refused;
    }
    int limit;
    std::string refused;
    int asked = 0;
    std::vector<std::string> fathers;
};

}  // namespace

// A watcher sees every element with its father as it stands, and the first element it refuses
// ends the tree and the reading: nothing after it is added or looked at, and the parse counts as
// incomplete. A new parse starts afresh.
TEST(XmlParser, AWatcherStopsTheTreeAtTheFirstElementItRefuses)
{
    const std::string text = "<a>\n<b/><c>t</c>\n<d/>\n<e/>\n</a>\n";
    struct
    {
        int limit;
        const char* refused;
        int asked;       // elements the watcher was asked about
        const char* tree;
        bool complete;
    } cases[] = {
        {100, "", 5, "<a><b></b><c>t</c><d></d><e></e></a>", true},
        {100, "c", 3, "<a><b></b></a>", false},
        {3, "", 4, "<a><b></b><c>t</c></a>", false},
        {0, "", 1, "", false},                    // no root at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + c.refused);
        CCountingWatcher watcher(c.limit, c.refused);
        vosk::CXmlHandler handler;
        handler.SetWatcher(&watcher);
        vosk::CXmlParser parser;
        parser.ParseLines(text, handler);
        EXPECT_EQ(watcher.asked, c.asked);
        vosk::CXmlNode* root = handler.GetRootNode();
        EXPECT_EQ(root ? vosk::XmlTreeToString(root, true) : std::string(), c.tree);
        EXPECT_EQ(handler.IsComplete(), c.complete);
        EXPECT_EQ(handler.IsStopped(), !c.complete);
        vosk::CXmlNode::FreeNode(root);
    }
    // Each element's father holds the elder siblings only.
    CCountingWatcher watcher(100, "");
    vosk::CXmlHandler handler;
    handler.SetWatcher(&watcher);
    vosk::CXmlParser parser;
    parser.ParseLines(text, handler);
    EXPECT_EQ(watcher.fathers, (std::vector<std::string>{"-", "a/0", "a/1", "a/2", "a/3"}));
    vosk::CXmlNode::FreeNode(handler.GetRootNode());
}

namespace {

// Holds the tree to the limits given and refuses the text "no"; notes the limit it is told of.
class CLimitsWatcher : public vosk::CXmlElementWatcher
{
public:
    explicit CLimitsWatcher(vosk::CXmlTreeLimits limits) : limits(limits) {}
    bool Admit(const vosk::CXmlNode*, std::string_view) override { return true; }
    bool AdmitText(const vosk::CXmlNode*, std::string_view text) override { return text != "no"; }
    vosk::CXmlTreeLimits GetTreeLimits() const override { return limits; }
    void OnTreeLimit(vosk::EXmlTreeLimit limit) override
    {
        told.push_back(limit == vosk::EXmlTreeLimit::kAttributes ? 'a' : 't');
    }
    vosk::CXmlTreeLimits limits;
    std::string told;
};

std::string ManyAttributesTag(int count)
{
    std::string tag = "<b";
    for (int i = 0; i < count; ++i)
        tag += " n" + std::to_string(i) + "=\"v\"";
    return tag + "/>";
}

}  // namespace

// The handler counts what it makes and holds a watcher's limits on attributes and text itself:
// the tree stops before the element, tag or text that would pass one (a tag of more attributes
// than are left is not read at all, on either reading path), the watcher is told which, and
// the counts say what was made up to there.
TEST(XmlParser, AWatchersLimitsStopTheTreeBeforeTheAttributesOrTextTooMany)
{
    const std::string wide = ManyAttributesTag(40);  // past the common start tag's 16
    struct
    {
        const char* name;
        std::string text;
        std::size_t attributes, textBytes;  // the limits
        const char* tree;
        const char* told;
        vosk::CXmlTreeCounts made;
    } cases[] = {
        // Up to the limit: names (end tags' too), values, texts and line feeds, 16 bytes.
        {"within", "<a x=\"1\">\n<b y=\"22\" z=\"3\">hi</b>\n</a>\n", 3, 16,
         "<a x=\"1\" ><b y=\"22\" z=\"3\" >hi</b></a>", "", {2, 3, 16}},
        {"common tag past the attributes", "<a x=\"1\">\n<b y=\"2\" z=\"3\"/>\n<c/>\n</a>\n", 2, 100, "<a x=\"1\" ></a>", "a",
         {1, 1, 4}},
        {"wide tag past the attributes", "<a>\n" + wide + "\n<c/>\n</a>\n", 39, 1000, "<a></a>", "a", {1, 0, 2}},
        // A tag of an uncommon shape (here, more attributes than the common one reads) counts
        // whole: its 312 bytes, blanks, quotes and signs too.
        {"wide tag within", "<a>\n" + wide + "\n</a>\n", 40, 1000, nullptr, "", {2, 40, 317}},
        {"text past the bytes", "<a><b>hello</b><c/></a>", 10, 4, "<a><b></b></a>", "t", {2, 0, 2}},
        {"attribute text past the bytes", "<a x=\"1\"><b y=\"hello\"/></a>", 10, 4, "<a x=\"1\" ></a>", "t", {1, 1, 3}},
        {"text refused", "<a><b>no</b><c/></a>", 10, 100, "<a><b></b></a>", "", {2, 0, 2}},
        // Text the tree does not keep counts too: comments, sections and declarations whole
        // (their tag's text), text outside any element, and a text or tag collected over
        // lines as soon as it passes the bytes.
        {"comment within", "<a><!--hi--><b>x</b></a>", 10, 100, nullptr, "", {2, 0, 12}},
        {"comment past the bytes", "<a><!-- twelve bytes --><c/></a>", 10, 10, "<a></a>", "t", {1, 0, 1}},
        {"comment over lines past the bytes", "<a>\n<!-- a > b\nc > d -->\n<c/>\n</a>\n", 10, 10, "<a></a>", "t",
         {1, 0, 2}},
        {"CDATA section over lines past the bytes", "<a>\n<![CDATA[\nabcdef\nghijkl\n]]>\n<c/>\n</a>\n", 10, 10,
         "<a></a>", "t", {1, 0, 3}},
        {"declaration past the bytes", "<?xml version=\"1.0\"?>\n<a/>\n", 10, 5, "", "t", {0, 0, 0}},
        {"text before the root past the bytes", "stray text\n<a/>\n", 10, 5, "", "t", {0, 0, 0}},
        {"text after the root past the bytes", "<a/>stray text<b/>", 10, 5, "<a></a>", "t", {1, 0, 1}},
        {"text over lines past the bytes", "<a><b>abc\ndef\nghi</b><c/></a>\n", 10, 5, "<a><b></b></a>", "t",
         {2, 0, 3}},
        // So do what the reader passes over or keeps outside texts: blank lines, blanks between
        // tags and indentation (scanned no further than the bytes left), the trimmed ends of a
        // text, blanks inside a tag of an uncommon shape, element names and end tags' names.
        {"blank lines past the bytes", "<a>\n\n\n\n\n\n<c/>\n</a>\n", 10, 5, "<a></a>", "t", {1, 0, 5}},
        {"blanks between tags past the bytes", "<a>          <c/></a>", 10, 5, "<a></a>", "t", {1, 0, 1}},
        {"indentation past the bytes", "<a>\n          <c/>\n</a>\n", 10, 5, "<a></a>", "t", {1, 0, 2}},
        {"trimmed ends of a text past the bytes", "<a><b>   x   </b><c/></a>", 10, 5, "<a><b>x</b></a>", "t",
         {2, 0, 3}},
        {"blanks inside a tag past the bytes", "<a>\n<b      x=\"1\"/>\n</a>\n", 10, 6, "<a></a>", "t", {1, 0, 2}},
        {"element name past the bytes", "<a><abcdef/></a>", 10, 5, "<a></a>", "t", {1, 0, 1}},
        {"end tag's name past the bytes", "<a><b></bcdef><c/></a>", 10, 5, "<a><b></b></a>", "t", {2, 0, 2}},
        // An entity counts whole (a text of 5 entities is kept as 5 bytes, and 20 more count).
        {"entities past the bytes", "<a><b>&lt;&lt;&lt;&lt;&lt;</b><c/></a>", 10, 10, "<a><b>&lt;&lt;&lt;&lt;&lt;</b></a>",
         "t", {2, 0, 7}},
        {"entities in a value past the bytes", "<a>\n<b x=\"&lt;&lt;&lt;\"/>\n<c/>\n</a>\n", 10, 10, "<a></a>", "t",
         {1, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vosk::CXmlTreeLimits limits;
        limits.attributes = c.attributes;
        limits.textBytes = c.textBytes;
        CLimitsWatcher watcher(limits);
        vosk::CXmlHandler handler;
        handler.SetWatcher(&watcher);
        vosk::CXmlParser parser;
        parser.ParseLines(c.text, handler);
        vosk::CXmlNode* root = handler.GetRootNode();
        if (c.tree) {
            EXPECT_EQ(root ? vosk::XmlTreeToString(root, true) : std::string(), c.tree);
        }
        EXPECT_EQ(watcher.told, c.told);
        EXPECT_EQ(handler.IsStopped(), std::string(c.name).find("within") == std::string::npos);
        EXPECT_EQ(handler.GetCounts().elements, c.made.elements);
        EXPECT_EQ(handler.GetCounts().attributes, c.made.attributes);
        EXPECT_EQ(handler.GetCounts().textBytes, c.made.textBytes);
        vosk::CXmlNode::FreeNode(root);
    }
}

// A file's lines read with room to spare under the watcher's limit of text bytes (the blanks
// of the lines that hold a tag alone counted together) count, build and stop exactly as when
// every line is held to the limit: here a limit a little above what the document counts (and
// what the refused tag would add), so that it is never passed. The watcher refuses the element "stop" wherever it stands: alone on
// its line, before more on the line, after a run of tag lines, or in a tag of another shape.
TEST(XmlParser, LinesReadWithRoomToSpareCountAsLinesHeldToTheLimit)
{
    class CRefuser : public CLimitsWatcher
    {
    public:
        using CLimitsWatcher::CLimitsWatcher;
        bool Admit(const vosk::CXmlNode*, std::string_view name) override { return name != "stop"; }
    };
    const std::string tagLines = "  <a x=\"1\" >\n  </a>\n\t<b/>\n    <c>\n    </c>\n";
    const std::string documents[] = {
        "<r>\n" + tagLines + "</r>\n",
        "<r>\n" + tagLines + "  <stop/>\n" + tagLines + "</r>\n",
        "<r>\n" + tagLines + "  <stop>text</stop>\n" + tagLines + "</r>\n",
        "<r>\n" + tagLines + "  <stop/>  <d/>\n</r>\n",
        "<r>\n" + tagLines + "  < stop/>\n" + tagLines + "</r>\n",
        "<r>\n" + tagLines + "  <e>some text</e>\n  <!-- a note -->\n\n  text\n" + tagLines + "  <stop y=\"&lt;\"/>\n</r>\n",
        "<r>\n  <a>\r\n  </a>   \n  <b/><c/>\n" + tagLines + "</r>",
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        struct CRead
        {
            std::string tree, told;
            bool stopped = false;
            vosk::CXmlTreeCounts counts;
        };
        const auto read = [&](std::size_t textBytes) {
            vosk::CXmlTreeLimits limits;
            limits.textBytes = textBytes;
            CRefuser watcher(limits);
            vosk::CXmlHandler handler;
            handler.SetWatcher(&watcher);
            vosk::CXmlParser parser;
            parser.ParseLines(text, handler);
            CRead made;
            made.tree = handler.GetRootNode() ? vosk::XmlTreeToString(handler.GetRootNode(), true) : "";
            made.told = watcher.told;
            made.stopped = handler.IsStopped();
            made.counts = handler.GetCounts();
            vosk::CXmlNode::FreeNode(handler.GetRootNode());
            return made;
        };
        const CRead roomy = read(SIZE_MAX);
        constexpr std::size_t above = 16;
        ASSERT_LT(roomy.counts.textBytes + above, text.size());
        const CRead held = read(roomy.counts.textBytes + above);
        EXPECT_EQ(roomy.tree, held.tree);
        EXPECT_EQ(roomy.told, "");
        EXPECT_EQ(held.told, "");
        EXPECT_EQ(roomy.stopped, text.find("stop") != std::string::npos);
        EXPECT_EQ(held.stopped, roomy.stopped);
        EXPECT_EQ(roomy.counts.elements, held.counts.elements);
        EXPECT_EQ(roomy.counts.attributes, held.counts.attributes);
        EXPECT_EQ(roomy.counts.textBytes, held.counts.textBytes);
    }
}

// A text too long for the tree's chunks is held to the limit by its decoded length: one whose
// entities bring it within the limit is kept whole, one past it (with or without entities)
// stops the tree; the length decoded without writing agrees with the text written out.
TEST(XmlParser, ALongTextIsHeldToTheLimitByItsDecodedLength)
{
    const std::size_t limit = 100000;
    const std::string plain(limit, 'x');
    std::string entities;
    while (entities.size() < limit)
        entities += "ab&amp;&#x4E2D;&lt;&unknown;";
    struct
    {
        const char* name;
        std::string text;
        bool kept;
    } cases[] = {
        {"plain at the limit", plain, true},
        {"plain past the limit", plain + "x", false},
        {"entities within the limit decoded", entities, true},
        {"entities past the limit decoded", entities + entities + entities + entities, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string decoded = vosk::XmlDecodeEntities(c.text);
        EXPECT_EQ(vosk::XmlDecodedSize(c.text), decoded.size());
        // The names "a" and "b" count before the text; after it, the end tag's name (and the
        // entities' own bytes) pass the limit either way.
        vosk::CXmlTreeLimits limits;
        limits.attributes = 10;
        limits.textBytes = limit + 2;
        CLimitsWatcher watcher(limits);
        vosk::CXmlHandler handler;
        handler.SetWatcher(&watcher);
        vosk::CXmlParser parser;
        parser.ParseLines("<a><b>" + c.text + "</b><c/></a>\n", handler);
        vosk::CXmlNode* root = handler.GetRootNode();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(watcher.told, "t");
        EXPECT_EQ(root->GetChildCount(), 1);
        EXPECT_EQ(root->GetChild(0)->GetContent(), c.kept ? decoded : std::string());
        EXPECT_EQ(handler.GetCounts().textBytes, 2 + (c.kept ? decoded.size() : 0u));
        vosk::CXmlNode::FreeNode(root);
    }
}
