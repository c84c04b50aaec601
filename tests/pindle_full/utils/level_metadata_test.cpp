// The level's metadata in XML: order of its keys, free texts with markup characters kept
// exactly through a written file, missing keys.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pindle_full/ccamera.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/utils/clevelmetadata.h"
#include "support/temp_home.h"
#include "vosk/utils/xml/xml.h"

namespace {

using pindle::CLevelMetaData;

// Binary mode keeps the bytes as written, without translating line ends. A file that can't be
// opened gives an empty text.
std::string FileText(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads on top of what data already holds and clears nothing first, which the test of missing keys
// depends on. ASSERT_NE needs a function returning void, and it leaves only this helper, not the
// test that called it.
void ReadText(const std::string& text, CLevelMetaData& data)
{
    vosk::CXmlParser parser;
    vosk::CXmlHandler handler;
    parser.ParseString(text, handler);
    vosk::CXmlNode* node = handler.GetRootNode();
    ASSERT_NE(node, nullptr);
    vosk::XmlConvertTo(node, data);
    vosk::CXmlNode::FreeNode(node);
}

// The two free texts hold an ampersand, quotes, angle brackets, an apostrophe and a line break
// between them. They go through the node tree first and then through a file, to show which of the
// two does the escaping.
TEST(LevelMetaDataTest, FreeTextsSurviveTheFileExactlyAndAreEscapedOnce)
{
    CLevelMetaData data;
    data.uid = "u-17";
    data.author = "Quill O'Marrow";
    data.dateCreated = "2026-12-12";
    data.gameVersion = "1.8.0";
    data.levelName = "Brimble & \"Quodd\" <3";
    data.levelDescription = "Roll > drop;\nthen 'wait' & <see>";
    data.editable = false;

    vosk::CXmlNode* node = vosk::XmlConvertFrom(data, "MetaData");
    ASSERT_NE(node, nullptr);
    const char* order[] = {"UID", "Author", "DateCreated", "GameVersion", "LevelName", "LevelDescription"};
    // editable is not among the six children; it travels as the attribute is_editable. The count
    // is asserted because the loop below reads children by index.
    ASSERT_EQ(node->GetChildCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(node->GetChild(i)->GetName(), order[i]);
    EXPECT_EQ(node->GetChild(4)->GetContent(), data.levelName) << "the node holds the text; the writer escapes";
    vosk::CXmlNode::FreeNode(node);

    testsupport::CTempHome home;
    ASSERT_TRUE(vosk::SaveXmlFile(data, "meta.xml", "MetaData"));
    const std::string text = FileText("meta.xml");
    EXPECT_NE(text.find("Brimble &amp; &quot;Quodd&quot; &lt;3"), std::string::npos) << text;
    // Escaping twice would turn & into &amp; and that into &amp;amp;, so this text in the file
    // would give it away.
    EXPECT_EQ(text.find("&amp;amp;"), std::string::npos) << "escaped once";

    CLevelMetaData read;
    ASSERT_TRUE(vosk::LoadXmlFile(read, "meta.xml", "MetaData"));
    EXPECT_EQ(read.uid, data.uid);
    EXPECT_EQ(read.author, data.author);
    EXPECT_EQ(read.dateCreated, data.dateCreated);
    EXPECT_EQ(read.gameVersion, data.gameVersion);
    EXPECT_EQ(read.levelName, data.levelName);
    EXPECT_EQ(read.levelDescription, data.levelDescription);
    EXPECT_FALSE(read.editable);

    // Texts without markup characters are written as they are.
    read.author = "Quill";
    // The names and the description are replaced as well as the author, because the check below
    // looks for a single & anywhere in the file.
    read.levelName = "Plain hill";
    read.levelDescription = "Roll down";
    ASSERT_TRUE(vosk::SaveXmlFile(read, "plain.xml", "MetaData"));
    const std::string plain = FileText("plain.xml");
    EXPECT_NE(plain.find("Plain hill"), std::string::npos);
    EXPECT_EQ(plain.find('&'), std::string::npos) << plain;
}

// Reading lays the keys found over the present values. So author and the cleared editable flag
// survive the first read, and after Clear the default of true survives a file that doesn't mention
// it. The last read has just the attribute and keeps the author from the read before.
TEST(LevelMetaDataTest, MissingKeysLeaveFieldsAsTheyWere)
{
    CLevelMetaData data;
    data.author = "kept";
    data.editable = false;
    ReadText("<MetaData><LevelName>Only name</LevelName></MetaData>", data);
    EXPECT_EQ(data.levelName, "Only name");
    EXPECT_EQ(data.author, "kept");
    EXPECT_FALSE(data.editable);

    data.Clear();
    EXPECT_TRUE(data.editable);
    EXPECT_EQ(data.author, "");
    ReadText("<MetaData><Author>someone</Author></MetaData>", data);
    EXPECT_TRUE(data.editable) << "editable unless the file says otherwise";
    ReadText("<MetaData is_editable=\"0\"/>", data);
    EXPECT_FALSE(data.editable);
    EXPECT_EQ(data.author, "someone");
}

// The inner block ends the task's life before the camera is deleted. After ClearLevel the metadata
// is fetched from the task again, so the check doesn't lean on the reference taken earlier.
TEST(LevelMetaDataTest, ClearingTheLevelClearsItsMetaData)
{
    {
        pindle::CPhysicsTask task;
        CLevelMetaData& data = task.GetLevelMetaData();
        EXPECT_TRUE(data.editable);
        data.levelName = "Hill";
        data.editable = false;
        task.ClearLevel();
        EXPECT_EQ(task.GetLevelMetaData().levelName, "");
        EXPECT_TRUE(task.GetLevelMetaData().editable);
    }
    pindle::CCamera::Delete();
}

}  // namespace
