// The text sprite's built-in self-test: a new text sprite's record written to
// "temp/textsprite.xml" holds the sprite's keys and the text keys. (Reading a record loads
// the sprite's image, which needs the graphics back end; the unit tests read records back.)
#include <memory>
#include <string>
#include <vector>

#include "vosk/gfx/textsprite.h"
#include "vosk/tester/builtin/builtin_tests.h"
#include "vosk/tester/testcheck.h"
#include "vosk/tester/tester.h"
#include "vosk/utils/xml/xml_file.h"
#include "vosk/utils/xml/xml_node.h"

namespace vosk {

namespace {

const char* const savedFile = "temp/textsprite.xml";

int CTextSpriteTest()
{
    VOSK_TEST_CHECK(test::MakeTempFolder());
    bool saved = false;
    {
        CTextSprite sprite;
        saved = SaveXmlFile<CTextSprite>(sprite, savedFile, "TextSprite");
    }
    VOSK_TEST_CHECK(saved);

    // Without font and backdrop the record holds the sprite's keys and the four text keys.
    std::unique_ptr<CXmlNode, void (*)(CXmlNode*)> root(XmlReadFile(savedFile), CXmlNode::FreeNode);
    VOSK_TEST_CHECK(root && root->GetName() == "TextSprite");
    std::string type;
    VOSK_TEST_CHECK(root->ReadAttribute("type", type) && type == "sprite_text");
    const std::vector<std::string> keys = {"ImageFilename",     "ImageRect", "Z",    "Alpha",
                                           "FontStartPosition", "FontRect",  "Text", "HackAnimation"};
    VOSK_TEST_CHECK(root->GetChildCount() == int(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
        VOSK_TEST_CHECK(root->GetChild(unsigned(i))->GetName() == keys[i]);
    return 0;
}

tester::CTester registerTextSprite(CTextSpriteTest, "CTextSpriteTest", "..\\src\\vosk\\gfx\\tests\\ctextsprite_tester");

}  // namespace

}  // namespace vosk
