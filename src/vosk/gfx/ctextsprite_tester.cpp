// The text sprite's built-in self-test: a new text sprite's record written to
// "temp/textsprite.xml" holds the text keys and reads back into a sprite as the defaults.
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

    // Without font and backdrop the record holds the four text keys.
    std::unique_ptr<CXmlNode, void (*)(CXmlNode*)> root(XmlReadFile(savedFile), CXmlNode::FreeNode);
    VOSK_TEST_CHECK(root && root->GetName() == "TextSprite");
    const std::vector<std::string> keys = {"FontStartPosition", "FontRect", "Text", "HackAnimation"};
    VOSK_TEST_CHECK(root->GetChildCount() == int(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
        VOSK_TEST_CHECK(root->GetChild(unsigned(i))->GetName() == keys[i]);

    // Read into a sprite that holds other values, it gives the new sprite's.
    CTextSprite readBack;
    readBack.SetFontRect(CRect<int>(1, 2, 3, 4));
    readBack.SetStartPosition(math::CVector2<int>(5, 6));
    readBack.SetText("Zorbel");
    readBack.SetHackAnimation(2);
    VOSK_TEST_CHECK(LoadXmlFile<CTextSprite>(readBack, savedFile, "TextSprite"));
    VOSK_TEST_CHECK(readBack.GetFontRect() == CRect<int>(0, 0, 0, 0));
    VOSK_TEST_CHECK(readBack.GetStartPosition() == math::CVector2<int>(0, 0));
    VOSK_TEST_CHECK(readBack.GetText().empty());
    VOSK_TEST_CHECK(readBack.GetHackAnimation() == 0);
    VOSK_TEST_CHECK(!readBack.GetFont() && !readBack.GetBackdrop() && readBack.IsEmpty());
    VOSK_TEST_CHECK(readBack.GetRect() == CRect<int>(0, 0, 0, 0));
    return 0;
}

tester::CTester registerTextSprite(CTextSpriteTest, "CTextSpriteTest", "..\\src\\vosk\\gfx\\tests\\ctextsprite_tester");

}  // namespace

}  // namespace vosk
