// Level document versions: text order, the version of a root without one, the old layout.
#include <gtest/gtest.h>

#include "pindle_full/levelversion.h"
#include "vosk/utils/xml/xml_node.h"

namespace {

// The table fixes the comparison as plain text, character by character: "1.10.0" differs from
// "1.3.0" at the third character, so it counts as old although ten is more than three. A string
// that is the beginning of a longer one sorts below it, which is why "1.3" is old and "1.3.0" is
// not, and why the empty version is old.
TEST(LevelVersionTest, VersionsCompareAsTextAndTheOldLayoutIsBelowOneThree)
{
    struct Case
    {
        const char* version;
        bool legacy;
    } cases[] = {
        {"1.10.0", true},  // text order: '1' < '3'
        {"1.1", true},     {"1.2.9", true}, {"1.2.3", true},  {"0.9", true},   {"", true},
        {"1.3.0", false},  {"1.3", true},   {"1.5.4", false}, {"1.8.0", false}, {"2.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pindle::IsLegacyLevelVersion(c.version), c.legacy) << '"' << c.version << '"';
    EXPECT_TRUE(pindle::IsVersionBelow("1.2.0", "1.2.1"));
    EXPECT_FALSE(pindle::IsVersionBelow("1.2.1", "1.2.1"));
}

TEST(LevelVersionTest, ARootWithoutVersionIsTheCurrentOne)
{
    EXPECT_EQ(pindle::GetLevelVersion(nullptr), "1.8.0");
    vosk::CXmlNode* root = vosk::CXmlNode::CreateNewNode();
    root->SetName("Level");
    EXPECT_EQ(pindle::GetLevelVersion(root), "1.8.0");
    // A version that is present comes back as written.
    root->AddAttributeText("version", "1.10.0");
    EXPECT_EQ(pindle::GetLevelVersion(root), "1.10.0");
    EXPECT_TRUE(pindle::IsLegacyLevelVersion(pindle::GetLevelVersion(root)));
    vosk::CXmlNode::FreeNode(root);
    EXPECT_STREQ(pindle::kLevelVersion, "1.8.0");
}

}  // namespace
