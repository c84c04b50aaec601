// The writer: the exact text it produces, escaping, and values that read back unchanged.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "vosk/tasks/log_test_support.h"
#include "xml_test_support.h"

using vosk::CAnyContainer;
using vosk::CXmlNode;

namespace {

CXmlNode* NewNode(const std::string& name, const std::string& content = std::string())
{
    CXmlNode* node = CXmlNode::CreateNewNode();
    node->SetName(name);
    node->SetContent(content);
    return node;
}

// Root with attributes added as z, a; text; two children, the first with an attribute.
xmltest::CTree SampleTree()
{
    xmltest::CTree root(NewNode("Root", "hello"));
    root->AddAttribute("z", CAnyContainer(2));
    root->AddAttribute("a", CAnyContainer(std::string("x y")));
    root->AddAttribute("a", CAnyContainer(99));  // an existing name stays unchanged
    CXmlNode* child = NewNode("Child");
    child->AddAttribute("f", CAnyContainer(2.5f));
    child->AddAttribute("b", CAnyContainer(true));
    root->AddChild(child);
    root->AddChild(NewNode("Leaf", "7"));
    return root;
}

TEST(XmlWriter, IndentedForm)
{
    xmltest::CTree root = SampleTree();
    EXPECT_EQ(vosk::XmlTreeToString(root.get()),
              "<Root a=\"x y\" z=\"2\" >\n"
              "  hello\n"
              "  <Child b=\"1\" f=\"2.5\" >\n"
              "  </Child>\n"
              "  <Leaf>\n"
              "    7\n"
              "  </Leaf>\n"
              "</Root>\n");
    // attribute positions keep the order they were added in; only the writer sorts
    EXPECT_EQ(root->GetAttributeName(0), "z");
    EXPECT_EQ(root->GetAttributeCount(), 2);
}

TEST(XmlWriter, OneLineForm)
{
    xmltest::CTree root = SampleTree();
    EXPECT_EQ(vosk::XmlTreeToString(root.get(), true),
              "<Root a=\"x y\" z=\"2\" >hello<Child b=\"1\" f=\"2.5\" ></Child><Leaf>7</Leaf></Root>");
    std::ostringstream out;
    vosk::CXmlStreamHandler writer;
    writer.WriteNodeTree(nullptr, out);
    EXPECT_EQ(out.str(), "");
}

TEST(XmlWriter, EscapesMarkupCharacters)
{
    const std::string name = "Plome & \"Grisk\" <3";
    xmltest::CTree root(NewNode("Level", name));
    root->AddAttribute("name", CAnyContainer(name));
    EXPECT_EQ(vosk::XmlTreeToString(root.get()),
              "<Level name=\"Plome &amp; &quot;Grisk&quot; &lt;3\" >\n"
              "  Plome &amp; &quot;Grisk&quot; &lt;3\n"
              "</Level>\n");
}

TEST(XmlWriter, ValuesReadBackUnchanged)
{
    const std::string values[] = {
        "Plome & \"Grisk\" <3",
        "a > b",
        "&amp; stays &amp;, &lt;tag&gt; stays &lt;tag&gt;, &quot; and &apos; too",
        "&#65; is not A",
        "  blanks and\ttabs at both ends\t ",
        "two\nlines\r\nand a carriage return\r",
        "'single' quotes and / slashes = signs",
        " ",
        "\xc3\xa9t\xc3\xa9",
    };
    for (const std::string& value : values) {
        xmltest::CTree root(NewNode("R", value));
        root->AddAttribute("v", CAnyContainer(value));
        root->AddChild(NewNode("C", value));
        // one line, as level pictures keep it, read from memory
        xmltest::CTree line = xmltest::ParseText(vosk::XmlTreeToString(root.get(), true));
        ASSERT_TRUE(line) << value;
        ASSERT_EQ(line->GetChildCount(), 1) << value;
        EXPECT_EQ(line->GetContent(), value);
        EXPECT_EQ(xmltest::AttributeText(*line, "v"), value);
        EXPECT_EQ(line->GetChild(0)->GetContent(), value);
        // indented, through a file, which is read line by line
        logtest::CScratchFolder folder;
        const std::string file = folder.File("v.xml");
        ASSERT_TRUE(vosk::XmlWriteFile(root.get(), file));
        xmltest::CTree back = xmltest::ParseFile(file);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->GetChildCount(), 1) << value;
        EXPECT_EQ(back->GetContent(), value);
        EXPECT_EQ(xmltest::AttributeText(*back, "v"), value);
        EXPECT_EQ(back->GetChild(0)->GetContent(), value);
    }
}

// A stream is given the text in large pieces; what it gets is the text made in one string.
TEST(XmlWriter, StreamGetsTheSameTextInPieces)
{
    xmltest::CTree root(NewNode("Level", "  text with\nescapes & blanks "));
    for (int i = 0; i < 1500; ++i) {
        CXmlNode* body = NewNode("Body");
        body->AddAttribute("z", CAnyContainer(i));
        body->AddAttribute("a", CAnyContainer(std::string("\"quoted\" & long enough to take memory of its own")));
        body->AddAttributeText("m", "text");
        body->AddChild(NewNode("Leaf", std::to_string(i)));
        root->AddChild(body);
    }
    // Texts far longer than a piece, escaped to four times their length, in the middle.
    CXmlNode* big = NewNode("Big", std::string(40000, '<') + "middle" + std::string(30000, '&'));
    big->AddAttributeText("v", std::string(50000, '"'));
    root->AddChild(big);
    for (int i = 0; i < 300; ++i)
        root->AddChild(NewNode("After", std::to_string(i)));
    for (bool oneLine : {false, true}) {
        const std::string text = vosk::XmlTreeToString(root.get(), oneLine);
        EXPECT_GT(text.size(), 100000u);
        std::ostringstream out;
        vosk::CXmlStreamHandler writer;
        writer.SetOneLine(oneLine);
        writer.WriteNodeTree(root.get(), out);
        EXPECT_EQ(out.str(), text);
        EXPECT_EQ(writer.GetDepth(), 0);
        EXPECT_NE(text.find("<Body a=\"&quot;quoted&quot; &amp; long enough to take memory of its own\" m=\"text\" "
                            "z=\"1499\" >"),
                  std::string::npos);
    }
}

TEST(XmlWriter, EntityHelpers)
{
    EXPECT_EQ(vosk::XmlEscapeText("plain text"), "plain text");
    EXPECT_EQ(vosk::XmlEscapeText(" a\tb "), "&#32;a\tb&#32;");
    EXPECT_EQ(vosk::XmlEscapeAttribute(" a<b>&\" "), " a&lt;b&gt;&amp;&quot; ");
    // decoding is one pass: an encoded ampersand never takes part in a second entity
    EXPECT_EQ(vosk::XmlDecodeEntities("&amp;lt; &amp;quot; &lt;&gt;&apos;"), "&lt; &quot; <>'");
    // character references become UTF-8; invalid ones stay as they are
    EXPECT_EQ(vosk::XmlDecodeEntities("&#233;&#x1F600;&#0;&#xD800;&#;&#12"), "\xc3\xa9\xf0\x9f\x98\x80&#0;&#xD800;&#;&#12");
    EXPECT_EQ(vosk::XmlDecodeEntities("a & b &"), "a & b &");
}

}  // namespace
