// Every sprite file of the data set loads through the sprite factory on the software graphics
// device, in the program's working folder, with every picture it names (its own, its slider
// parts', its backdrop's and its font's) loaded at the picture's size, and without a line
// in the log.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/png/png_codec.h"
#include "support/in_game_folder.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/gfx/texturemanager.h"
#include "vosk/utils/xml/xml.h"

namespace sprite_files_test {

namespace fs = std::filesystem;

namespace {

using vosk::CSprite;
using vosk::CSpriteFactory;

const fs::path kGame = fs::path(PINDLE_SOURCE_DIR) / "game";

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void Walk(const vosk::CXmlNode* node, const std::function<void(const vosk::CXmlNode&)>& visit)
{
    if (!node)
        return;
    visit(*node);
    for (int i = 0; i < node->GetChildCount(); ++i)
        Walk(node->GetChild(unsigned(i)), visit);
}

std::string TypeOf(const vosk::CXmlNode& root)
{
    std::string type;
    root.ReadAttribute("type", type);
    return type;
}

// The picture an OGF font file draws from: its last field.
std::string FontImage(const std::string& ogf)
{
    std::ifstream in(ogf, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string field, last;
    while (std::getline(text, field, ';'))
        if (!Trim(field).empty())
            last = Trim(field);
    return last;
}

// The pictures a sprite file makes the factory load: its own and those of the files it
// names, followed as the factory follows them.
void CollectImages(const std::string& file, std::set<std::string>& images, int depth = 0)
{
    vosk::CXmlNode* root = vosk::XmlReadFile(file);
    if (!root || depth > 4) {
        vosk::CXmlNode::FreeNode(root);
        return;
    }
    Walk(root, [&](const vosk::CXmlNode& node) {
        const std::string& tag = node.GetName();
        const std::string value = Trim(node.GetContent());
        if (value.empty())
            return;
        if (tag == "ImageFilename")
            images.insert(value);
        else if (tag == "TopSprite" || tag == "BottomSprite" || tag == "BackdropFile" || tag == "SpriteFile") {
            if (EndsWith(value, "xml"))
                CollectImages(value, images, depth + 1);
            else
                images.insert(value);
        } else if (tag == "FontFile" && EndsWith(value, ".ogf")) {
            images.insert(FontImage(value));
        }
    });
    vosk::CXmlNode::FreeNode(root);
}

}  // namespace

TEST(GameDataSprites, EverySpriteFileLoadsWithAllItsPictures)
{
    testsupport::CInGameFolder inGame;
    gfxengine::CGfxRig rig;
    logtest::CRecordedLog log;
    auto* textures = vosk::CD3DTextureManager::GetSingleton();

    int files = 0, pictures = 0;
    std::set<std::string> typesSeen;
    for (const auto& entry : fs::recursive_directory_iterator("data")) {
        const std::string file = entry.path().generic_string();
        if (!entry.is_regular_file() || !EndsWith(file, ".xml"))
            continue;
        vosk::CXmlNode* root = vosk::XmlReadFile(file);
        ASSERT_NE(root, nullptr) << file;
        const bool isSprite = root->GetName() == "Sprite";
        const std::string type = TypeOf(*root);
        vosk::CXmlNode::FreeNode(root);
        if (!isSprite)
            continue;
        SCOPED_TRACE(file);
        ++files;
        typesSeen.insert(type);

        std::set<std::string> images;
        CollectImages(file, images);
        std::unique_ptr<CSprite> sprite(CSpriteFactory::GetSingleton()->LoadSprite(file));
        EXPECT_NE(sprite, nullptr);
        if (sprite) {
            EXPECT_EQ(sprite->GetType(), CSpriteFactory::GetSpriteType(type));
        }

        for (const std::string& image : images) {
            SCOPED_TRACE(image);
            ++pictures;
            platform::png::SImage png;
            EXPECT_EQ(platform::png::DecodeFile(image, png), platform::png::kOk) << "not a picture";
            const auto* loaded = textures->Find(image);
            EXPECT_TRUE(loaded && loaded->pointer && loaded->pointer->texture) << "not loaded";
            if (loaded && loaded->pointer) {
                EXPECT_EQ(loaded->pointer->width, png.width);
                EXPECT_EQ(loaded->pointer->height, png.height);
            }
        }
        EXPECT_TRUE(gfxengine::AllLines(log).empty()) << ::testing::PrintToString(gfxengine::AllLines(log));
        log.listener.lines.clear();
    }
    EXPECT_GT(files, 200);
    EXPECT_GT(pictures, 200);
    // The kinds of sprite file the data set holds.
    EXPECT_EQ(typesSeen, (std::set<std::string>{"sprite_animated", "sprite_base", "sprite_slider", "sprite_text"}));
}

}  // namespace sprite_files_test
