// Level PNG files: the chunks a level file carries and their order, the uncompressed level
// text among the raw bytes, the checksum and version checks of the reader, files from other
// players that do not decode or are too large, the upload copy and its thumbnail, and the
// level element picked out of a file's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pindle_full/integrityconstants.h"
#include "pindle_full/levelpng.h"
#include "platform/png/png_codec.h"
#include "support/temp_home.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/crypt/checksum.h"
#include "vosk/utils/xml/xml.h"

namespace {

namespace png = platform::png;

// The name holds an escaped ampersand and sits between line feeds and indentation, so one text
// tests both the byte-exact read and the parsed one, which gives "Brimwold & Tess". The checksum
// test also needs the word "Tess" in it.
const std::string kLevelText =
    "<Level version=\"1.8.0\" >\n  <MetaData>\n    <Name>\n      Brimwold &amp; Tess\n    </Name>\n"
    "  </MetaData>\n  <World>\n  </World>\n</Level>\n";

// A 256 x 192 picture whose pixel (x, y) encodes its coordinates.
std::vector<uint8_t> CoordinatePicture(int w = 256, int h = 192)
{
    // Widening w first makes the whole product size_t. The default picture takes 256 * 192 * 4 =
    // 196608 bytes.
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows follow each other without padding, four bytes a pixel: at width 256, pixel (3,
            // 2) starts at byte (2 * 256 + 3) * 4 = 2060.
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            // A byte holds 0 to 255, so columns and rows stay distinct up to 256 of each; a larger
            // picture would repeat its values.
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x ^ y);
            // Opaque everywhere, so an alpha of 0 in a thumbnail can only mean a pixel that was
            // not copied from here.
            p[3] = 255;
        }
    return rgba;
}

// Reads in binary mode, so carriage returns and line feeds come back unchanged. An empty file and
// one that cannot be opened both give an empty string.
std::string FileBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Keeps file order and duplicates, so comparing the result with a list checks order, count and
// repeated chunks at once.
std::vector<std::string> Keys(const png::SImage& image)
{
    std::vector<std::string> keys;
    for (const png::STextChunk& chunk : image.texts)
        keys.push_back(chunk.key);
    return keys;
}

// Writes a PNG with exactly these chunks (for files made by other programs).
void WriteRawLevel(const std::string& file, const std::vector<png::STextChunk>& texts, int w = 256, int h = 192)
{
    png::SImage image;
    image.width = w;
    image.height = h;
    image.rgba = CoordinatePicture(w, h);
    image.texts = texts;
    // A failed assertion leaves only this helper, not the calling test, which then goes on with
    // whatever file is there.
    ASSERT_EQ(png::EncodeToFile(file, image, png::SEncodeOptions()), png::kOk);
}

// The version argument goes into "PindleVersion"; "Version" stays "1.0.0". The checksum is taken
// as given, so a caller can pair a text with the wrong one.
std::vector<png::STextChunk> Chunks(const std::string& text, const std::string& checksum, const std::string& version)
{
    return {{"PindleLevel", text}, {"Checksum", checksum}, {"Version", "1.0.0"}, {"PindleVersion", version}};
}

class LevelPngTest : public ::testing::Test
{
protected:
    // Covers the lines recorded since the test began or since log.listener.lines was last cleared;
    // tests that count the lines of one step clear it first.
    std::vector<std::string> ErrorLines() const { return gfxengine::LinesOf(log, vosk::LOG_ERROR); }

    testsupport::CTempHome home;
    logtest::CRecordedLog log;
};

TEST_F(LevelPngTest, WritesTheFourChunksInOrderUncompressedWithTheSmallWindowAndNothingElse)
{
    ASSERT_TRUE(pindle::WriteLevelPng("l1.png", kLevelText, CoordinatePicture()));

    png::SImage image;
    ASSERT_EQ(png::DecodeFile("l1.png", image), png::kOk);
    EXPECT_EQ(image.width, 256);
    EXPECT_EQ(image.height, 192);
    EXPECT_EQ(image.rgba, CoordinatePicture());
    // Must stop the test on a mismatch, because the lines below index texts 0 to 3.
    ASSERT_EQ(Keys(image), (std::vector<std::string>{"PindleLevel", "Checksum", "Version", "PindleVersion"}));
    EXPECT_EQ(image.texts[0].text, kLevelText);
    EXPECT_EQ(image.texts[1].text, vosk::GetStringChecksum(kLevelText, 32));
    EXPECT_EQ(image.texts[1].text.size(), 32u);
    EXPECT_EQ(image.texts[2].text, "1.0.0");
    EXPECT_EQ(image.texts[3].text, pindle::integrity::kBuildVersion);

    // The decoded image gives only keys and texts, so the kind of chunk has to be checked in the
    // raw bytes.
    const std::string bytes = FileBytes("l1.png");
    // In a PNG the chunk type is directly followed by its data, which for tEXt begins with the
    // key.
    EXPECT_NE(bytes.find("tEXtPindleLevel"), std::string::npos) << "an uncompressed text chunk";
    EXPECT_NE(bytes.find("<Level version=\""), std::string::npos);
    EXPECT_EQ(bytes.find("zTXt"), std::string::npos);
    EXPECT_EQ(bytes.find("iTXt"), std::string::npos);
    // The zlib header of the image data names the window: 2048 bytes is CINFO 3.
    const size_t idat = bytes.find("IDAT");
    // Without this stop, npos + 4 would wrap round to 3 and the next check would read an unrelated
    // byte.
    ASSERT_NE(idat, std::string::npos);
    // The zlib header follows the four type letters. The high half of its first byte is CINFO, and
    // the window is 2^(CINFO + 8), so 3 gives 2^11 = 2048.
    EXPECT_EQ(uint8_t(bytes[idat + 4]) >> 4, 3);
    EXPECT_GT(idat, bytes.find("tEXtPindleVersion")) << "the texts come before the image data";
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(LevelPngTest, APictureOfTheWrongSizeWritesNothing)
{
    // The writer gets no width or height, only the bytes: 128 * 96 * 4 = 49152 instead of 196608.
    EXPECT_FALSE(pindle::WriteLevelPng("l1.png", kLevelText, CoordinatePicture(128, 96)));
    EXPECT_FALSE(std::ifstream("l1.png").good());
    EXPECT_EQ(ErrorLines().size(), 1u);
}

TEST_F(LevelPngTest, ReadsTheLevelTextBackAndAsATree)
{
    ASSERT_TRUE(pindle::WriteLevelPng("l1.png", kLevelText, CoordinatePicture()));
    EXPECT_EQ(pindle::ReadLevelPngXml("l1.png"), kLevelText);

    vosk::CXmlNode* root = pindle::LoadLevelFromPng("l1.png");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "Level");
    // Texts without the writer's line feeds and indentation around them.
    ASSERT_EQ(root->GetChildCount(), 2);
    ASSERT_EQ(root->GetChild(0)->GetChildCount(), 1);
    EXPECT_EQ(root->GetChild(0)->GetChild(0)->GetContent(), "Brimwold & Tess");
    // The same tree the level loader gets from the whole file's bytes, read line by line.
    vosk::CXmlHandler handler;
    vosk::CXmlParser parser;
    parser.ParseLines(pindle::FindLevelElementText(FileBytes("l1.png")), handler);
    ASSERT_NE(handler.GetRootNode(), nullptr);
    // Comparing the serialized trees covers names, nesting and contents without walking both by
    // hand.
    EXPECT_EQ(vosk::XmlTreeToString(handler.GetRootNode()), vosk::XmlTreeToString(root));
    // Both trees belong to the caller, and each is freed once, after the last comparison.
    vosk::CXmlNode::FreeNode(handler.GetRootNode());
    vosk::CXmlNode::FreeNode(root);
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(LevelPngTest, OneChangedCharacterFailsTheChecksum)
{
    std::string changed = kLevelText;
    // "Tess" becomes "Bess": the length stays the same, so only the checksum can reveal the
    // change.
    changed[changed.find("Tess")] = 'B';
    WriteRawLevel("l1.png", Chunks(changed, vosk::GetStringChecksum(kLevelText, 32), pindle::integrity::kBuildVersion));

    EXPECT_EQ(pindle::ReadLevelPngXml("l1.png"), "");
    EXPECT_EQ(pindle::LoadLevelFromPng("l1.png"), nullptr);
    // One line for each of the two calls, since loading the tree checks the sum as well.
    EXPECT_EQ(ErrorLines(), (std::vector<std::string>{"error: checksum didn't match!",
                                                      "error: checksum didn't match!"}));
}

TEST_F(LevelPngTest, FilesOfNewerProgramsLogAndLoadUnlessTheCallerRefusesThem)
{
    const std::string sum = vosk::GetStringChecksum(kLevelText, 32);
    // The build's own version has to sort between "00.99.999" and "01.00.01" for these cases to
    // hold. "1" counts as newer because '1' sorts after '0', and the empty text sorts before
    // everything.
    struct Case
    {
        const char* version;
        bool newer;
    };
    // Compared as text: "00.99.999" is older although its last number is longer.
    const Case cases[] = {{"99.00.00", true}, {"01.00.01", true},  {pindle::integrity::kBuildVersion, false},
                          {"00.99.999", false}, {"", false}, {"1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        log.listener.lines.clear();
        WriteRawLevel("l1.png", Chunks(kLevelText, sum, c.version));
        // Starts as the opposite of the expected answer, so a reader that never sets the flag
        // fails the test.
        bool newer = !c.newer;
        EXPECT_EQ(pindle::ReadLevelPngXml("l1.png", false, &newer), kLevelText);
        EXPECT_EQ(newer, c.newer);
        const std::vector<std::string> expected =
            c.newer ? std::vector<std::string>{std::string("error: The level requires newer version of the game: ") +
                                               c.version}
                    : std::vector<std::string>{};
        EXPECT_EQ(ErrorLines(), expected);
        // Runs after the log comparison, so lines from this refusing read are not counted; the
        // next round clears them. It also shows that the flag pointer may be null.
        EXPECT_EQ(pindle::ReadLevelPngXml("l1.png", true, nullptr), c.newer ? "" : kLevelText);
    }
}

TEST_F(LevelPngTest, FilesThatDoNotDecodeGiveNothingAndOneLine)
{
    ASSERT_TRUE(pindle::WriteLevelPng("good.png", kLevelText, CoordinatePicture()));
    const std::string good = FileBytes("good.png");
    std::ofstream("truncated.png", std::ios::binary) << good.substr(0, good.size() / 2);
    std::ofstream("text.png", std::ios::binary) << kLevelText;
    std::ofstream("empty.png", std::ios::binary);
    // Starts with a complete, valid level picture, so its size alone is the reason for refusal.
    std::ofstream("huge.png", std::ios::binary) << good;
    std::filesystem::resize_file("huge.png", pindle::kMaxLevelFileSize + 1);  // sparse: not read

    // Each reader's one line names the file and says why in words.
    const std::pair<const char*, const char*> cases[] = {
        {"truncated.png", "corrupt or truncated PNG data"},
        {"text.png", "not a PNG file"},
        {"empty.png", "not a PNG file"},
        {"missing.png", "cannot open the file: cannot read missing.png"},
        {"huge.png", "it has 67108865 bytes, more than the 67108864 a level file may have"}};
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file);
        log.listener.lines.clear();
        EXPECT_EQ(pindle::ReadLevelPngXml(file), "");
        EXPECT_EQ(pindle::ReadLevelPngWebId(file), "");
        EXPECT_EQ(pindle::LoadLevelFromPng(file), nullptr);
        const std::vector<std::string> lines = ErrorLines();
        // Three readers ran on the file, each leaving exactly one line.
        ASSERT_EQ(lines.size(), 3u);
        // rfind from position 0 tests for a prefix, so a line may carry more detail after the
        // reason.
        for (const std::string& line : lines)
            EXPECT_EQ(line.rfind("Cannot read the level picture \"" + std::string(file) + "\": " + reason, 0), 0u)
                << line;
    }
}

TEST_F(LevelPngTest, APictureWithoutTheLevelChunksGivesNothing)
{
    WriteRawLevel("plain.png", {});
    EXPECT_EQ(pindle::ReadLevelPngXml("plain.png"), "");
    EXPECT_EQ(pindle::LoadLevelFromPng("plain.png"), nullptr);
    EXPECT_EQ(ErrorLines().size(), 2u);
}

TEST_F(LevelPngTest, ALevelTextOverTheCapIsRefusedEvenWithAMatchingChecksum)
{
    // The two tags add 7 + 8 characters, so the text is 15 over the cap.
    std::string huge = "<Level>" + std::string(pindle::kMaxLevelTextSize, 'a') + "</Level>";
    WriteRawLevel("huge.png", Chunks(huge, vosk::GetStringChecksum(huge, 32), pindle::integrity::kBuildVersion), 8, 8);
    EXPECT_EQ(pindle::ReadLevelPngXml("huge.png"), "");
    ASSERT_EQ(ErrorLines().size(), 1u);
    // Checks the reason too, so a refusal on other grounds, such as the 8 x 8 picture, would not
    // pass.
    EXPECT_NE(ErrorLines()[0].find("too long"), std::string::npos);
    // The search in raw bytes keeps to the same cap as the PNG reader.
    EXPECT_EQ(pindle::FindLevelElementText(huge), "");
}

TEST_F(LevelPngTest, PreparingForUploadTwiceKeepsOneOfEachSiteChunkAndTheThumbnailTakesEvenPixels)
{
    const std::string sum = vosk::GetStringChecksum(kLevelText, 32);
    std::vector<png::STextChunk> texts = Chunks(kLevelText, sum, pindle::integrity::kBuildVersion);
    // Dropped when the file is rewritten, while the unknown chunk after it survives.
    texts.push_back({"LodePNG", "encoder 1"});  // another encoder's identification
    texts.push_back({"Zorvane", "kept"});
    WriteRawLevel("l1.png", texts);

    ASSERT_TRUE(pindle::PrepareLevelPngForUpload("l1.png", "w17", "th.png", "Quill Hollow", "first"));
    // The second call must replace the three site chunks of the first rather than add to them.
    ASSERT_TRUE(pindle::PrepareLevelPngForUpload("l1.png", "w18", "th.png", "Quill Hollow 2", "second"));

    png::SImage level;
    ASSERT_EQ(png::DecodeFile("l1.png", level), png::kOk);
    // The five kept chunks come first, which puts the site's own at indexes 5 to 7.
    EXPECT_EQ(Keys(level), (std::vector<std::string>{"PindleLevel", "Checksum", "Version", "PindleVersion", "Zorvane",
                                                     "WebId", "LevelName", "LevelDesc"}));
    EXPECT_EQ(level.texts[5].text, "w18");
    EXPECT_EQ(level.texts[6].text, "Quill Hollow 2");
    EXPECT_EQ(level.texts[7].text, "second");
    EXPECT_EQ(level.rgba, CoordinatePicture());
    EXPECT_EQ(pindle::ReadLevelPngWebId("l1.png"), "w18");
    EXPECT_EQ(pindle::ReadLevelPngXml("l1.png"), kLevelText) << "the level still reads";

    png::SImage thumbnail;
    ASSERT_EQ(png::DecodeFile("th.png", thumbnail), png::kOk);
    ASSERT_EQ(thumbnail.width, 128);
    ASSERT_EQ(thumbnail.height, 96);
    EXPECT_EQ(Keys(thumbnail), (std::vector<std::string>{"WebId"}));
    EXPECT_EQ(thumbnail.texts[0].text, "w18");
    const std::vector<uint8_t> source = CoordinatePicture();
    // Thumbnail pixel (x, y) must equal source pixel (2x, 2y), so (127, 95) comes from (254, 190).
    // Counting mismatches gives one failure instead of up to 49152.
    int wrong = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x)
            for (int c = 0; c < 4; ++c)
                wrong += thumbnail.rgba[(size_t(y) * 128 + x) * 4 + c] != source[(size_t(2 * y) * 256 + 2 * x) * 4 + c];
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(LevelPngTest, ASmallSourceLeavesTheRestOfTheThumbnailClearAndABrokenOneWritesNothing)
{
    // At every second pixel, a 10 x 6 source fills only 5 x 3 thumbnail pixels.
    WriteRawLevel("small.png", {}, 10, 6);
    ASSERT_TRUE(pindle::PrepareLevelPngForUpload("small.png", "w1", "th.png", "n", "d"));
    png::SImage thumbnail;
    ASSERT_EQ(png::DecodeFile("th.png", thumbnail), png::kOk);
    const auto at = [&](int x, int y) { return &thumbnail.rgba[(size_t(y) * 128 + x) * 4]; };
    EXPECT_EQ(at(4, 2)[0], 8);  // source (8, 4)
    EXPECT_EQ(at(4, 2)[1], 4);
    EXPECT_EQ(at(5, 0)[3], 0) << "source x 10 lies beyond the picture";
    // Row 3 would need source row 6, but the last one is 5.
    EXPECT_EQ(at(0, 3)[3], 0);

    // A correct PNG signature followed by garbage, so the file fails after the signature check.
    std::ofstream("broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\n broken";
    log.listener.lines.clear();
    EXPECT_FALSE(pindle::PrepareLevelPngForUpload("broken.png", "w1", "th2.png", "n", "d"));
    EXPECT_FALSE(std::ifstream("th2.png").good());
    // A failed upload copy must leave the source file byte for byte as it was.
    EXPECT_EQ(FileBytes("broken.png"), std::string("\x89PNG\r\n\x1a\n broken"));
    EXPECT_EQ(ErrorLines().size(), 1u);
}

TEST(LevelElementText, FindsTheLevelElementAmongOtherBytes)
{
    const std::string level = "<Level version=\"1.8.0\" >\n<World>\n</World>\n</Level>";
    // The first case passes explicit lengths because its literals contain zero bytes, which would
    // otherwise end them early. It also shows that the element ends at the first closing tag.
    // "<LevelName>" does not count as a start, and an element without its closing tag runs to the
    // end of the bytes.
    struct Case
    {
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {std::string("\x89PNG\0\0tEXtPindleLevel\0", 22) + level + std::string("\0\x13\xff IEND </Level>", 17), level},
        {"<LevelName>x</LevelName>" + level, level},
        {"xx<Level>\n<World>", "<Level>\n<World>"},
        {"<Level", "<Level"},
        {"no level here </Level>", ""},
        {"<LevelName>only</LevelName>", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pindle::FindLevelElementText(c.bytes), c.expected) << c.bytes;
}

}  // namespace
