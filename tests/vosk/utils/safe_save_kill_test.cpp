// Saves that are killed: a child process saves an XML file and a PNG file over and over and
// is killed with SIGKILL, half of the time at a random moment and half of the time while a
// temporary file is being written. Every file left must be whole, a 0600 file stays 0600,
// and the next save leaves nothing but the files themselves.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/png/png_codec.h"
#include "vosk/tasks/log_test_support.h"
#include "xml_test_support.h"

namespace {

const int kItems = 12000;  // about 800 KB of XML

// A level-like tree: many items and, last, a mark that each save changes.
xmltest::CTree MakeTree(vosk::CXmlNode*& mark)
{
    xmltest::CTree root(vosk::CXmlNode::CreateNewNode());
    root->SetName("Level");
    for (int i = 0; i < kItems; ++i) {
        vosk::CXmlNode* item = vosk::CXmlNode::CreateNewNode();
        item->SetName("Item");
        item->AddAttributeText("id", std::to_string(i));
        item->AddAttributeText("shape", "wobbly quarnel with a long trailing description");
        root->AddChild(item);
    }
    mark = vosk::CXmlNode::CreateNewNode();
    mark->SetName("Mark");
    root->AddChild(mark);
    return root;
}

platform::png::SImage MakeImage()
{
    std::mt19937 random(46);
    platform::png::SImage image;
    image.width = 160;
    image.height = 120;
    image.rgba.resize(std::size_t(image.width) * image.height * 4);
    for (uint8_t& b : image.rgba)
        b = static_cast<uint8_t>(random());
    image.texts = {{"Round", "start"}};
    return image;
}

// Saves both files until killed.
[[noreturn]] void SaveForever(vosk::CXmlNode* root, vosk::CXmlNode* mark, platform::png::SImage image,
                              const std::string& xml, const std::string& png)
{
    for (int i = 0;; ++i) {
        mark->SetContent(std::to_string(i));
        image.texts[0].text = std::to_string(i);
        if (!vosk::XmlWriteFile(root, xml) || platform::png::EncodeToFile(png, image, {}) != platform::png::kOk)
            ::_exit(3);
    }
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

bool HasTemporary(const std::string& folder)
{
    for (const std::string& name : Entries(folder))
        if (name.find(".tmp-") != std::string::npos)
            return true;
    return false;
}

unsigned Mode(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
}

void ExpectWhole(const std::string& xml, const std::string& png, const platform::png::SImage& image)
{
    xmltest::CTree read(vosk::XmlReadFile(xml));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetName(), "Level");
    ASSERT_EQ(read->GetChildCount(), kItems + 1);
    EXPECT_EQ(read->GetChild(kItems)->GetName(), "Mark");

    platform::png::SImage back;
    ASSERT_EQ(platform::png::DecodeFile(png, back), platform::png::kOk);
    EXPECT_TRUE(back.rgba == image.rgba);
    ASSERT_EQ(back.texts.size(), 1u);
    EXPECT_EQ(back.texts[0].key, "Round");

    EXPECT_EQ(Mode(xml), 0600u);
    EXPECT_EQ(Mode(png), 0600u);
}

}  // namespace

TEST(SafeSave, KilledSavesLeaveWholeFilesAndTheNextSaveCleansUp)
{
    logtest::CScratchFolder folder;
    const std::string xml = folder.File("level.xml");
    const std::string png = folder.File("level.png");
    vosk::CXmlNode* mark = nullptr;
    xmltest::CTree root = MakeTree(mark);
    const platform::png::SImage image = MakeImage();
    ASSERT_TRUE(vosk::XmlWriteFile(root.get(), xml));
    ASSERT_EQ(platform::png::EncodeToFile(png, image, {}), platform::png::kOk);
    ASSERT_EQ(::chmod(xml.c_str(), 0600), 0);
    ASSERT_EQ(::chmod(png.c_str(), 0600), 0);

    std::mt19937 random(7);
    int leftBehind = 0;
    for (int round = 0; round < 30; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveForever(root.get(), mark, image, xml, png);
        if (round % 2 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        } else {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!HasTemporary(folder.path.string()) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended on its own: " << status;

        ExpectWhole(xml, png, image);
        leftBehind += HasTemporary(folder.path.string());
    }
    // The kills did hit saves in the middle (on any file system a write takes some time).
    EXPECT_GT(leftBehind, 0);

    ASSERT_TRUE(vosk::XmlWriteFile(root.get(), xml));
    ASSERT_EQ(platform::png::EncodeToFile(png, image, {}), platform::png::kOk);
    ExpectWhole(xml, png, image);
    std::vector<std::string> entries = Entries(folder.path.string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"level.png", "level.xml"}));
}
