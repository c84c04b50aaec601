// The PNG codec: pixels and text chunks survive a round trip; texts are stored raw, in
// order, before the image data, with the chosen deflate window; other PNG layouts decode
// to RGBA; bad input fails with its error number.
#include <gtest/gtest.h>

#include <random>

#include "../image_fixtures.h"
#include "platform/png/png_codec.h"

namespace {

using namespace platform::png;

// The generator starts from the same seed on every call, so two calls with one size return the
// same picture and a failing test repeats exactly.
SImage RandomImage(int w, int h)
{
    std::mt19937 rng(3);
    SImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * size_t(h) * 4);
    // The remainder is taken first, so each byte is one of seven values: 0, 40, 80 and so on to
    // 240. Alpha is drawn the same way, so some pixels can be fully transparent and still have
    // colour.
    for (uint8_t& b : img.rgba)
        b = uint8_t(rng() % 7 * 40);  // some repetition, so the deflate stream matters
    return img;
}

// Builds 2000 body lines of 23 to 28 bytes each, over 46000 bytes in all, so the text is longer
// than the largest deflate window, 32768. The x values wrap at 1000: body 143 gets 1001 % 1000 =
// 1.
std::string LevelText()
{
    std::string xml = "<Level version=\"3\">\n";
    for (int i = 0; i < 2000; ++i)
        xml += "  <Body id=\"" + std::to_string(i) + "\" x=\"" + std::to_string(i * 7 % 1000) + "\"/>\n";
    return xml + "</Level>\n";
}

TEST(PngCodec, RoundTripKeepsPixelsAndTextsInOrder)
{
    SImage img = RandomImage(256, 192);
    // The repeated Checksum key must come back as two entries in their places, not merged. The
    // empty text must survive too, and so must the bytes 0xe9 and 0xa9, which lie outside ASCII.
    img.texts = {{"PindleLevel", LevelText()}, {"Checksum", "abc"}, {"Version", "1.0.0"},
                 {"Empty", ""}, {"Latin", "caf\xe9 \xa9"}, {"Checksum", "second"}};
    const std::string path = fixtures::TempPath("roundtrip.png");
    ASSERT_EQ(EncodeToFile(path, img, {2048}), kOk);
    SImage back;
    ASSERT_EQ(DecodeFile(path, back), kOk) << LastErrorDetail();
    EXPECT_EQ(back.width, 256);
    EXPECT_EQ(back.height, 192);
    EXPECT_TRUE(back.rgba == img.rgba);
    // The loop below indexes both lists by the same i, so a difference in count has to stop the
    // test here.
    ASSERT_EQ(back.texts.size(), img.texts.size());
    for (size_t i = 0; i < img.texts.size(); ++i) {
        EXPECT_EQ(back.texts[i].key, img.texts[i].key);
        EXPECT_EQ(back.texts[i].text, img.texts[i].text);
    }
}

TEST(PngCodec, TextsAreRawChunksBeforeTheImageDataWithTheChosenWindow)
{
    SImage img = RandomImage(256, 192);
    const std::string level = LevelText();
    img.texts = {{"PindleLevel", level}, {"Version", "1.0.0"}};
    // Deflate windows are powers of two: 2048 is 2^11, so the field holds 11 - 8 = 3, and 32768 is
    // 2^15, which gives 7.
    for (int window : {2048, 32768}) {
        std::vector<uint8_t> bytes;
        ASSERT_EQ(Encode(img, {window}, bytes), kOk);
        // ChunkData answers 0 for a chunk it cannot find. Real chunk data starts at 16 at the
        // earliest, after the 8-byte signature and the 8-byte chunk header, so 0 can't be mistaken
        // for a position.
        const size_t text = fixtures::ChunkData(bytes, "tEXt"), idat = fixtures::ChunkData(bytes, "IDAT");
        ASSERT_NE(text, 0u);
        ASSERT_NE(idat, 0u);
        EXPECT_LT(text, idat);
        // The 12 is the key's 11 letters plus the zero byte that separates key from text in a tEXt
        // chunk.
        const std::string raw(bytes.begin() + long(text), bytes.begin() + long(text + 12 + level.size()));
        EXPECT_EQ(raw, std::string("PindleLevel") + '\0' + level);
        // The zlib header's window field: log2(window) - 8 in the high nibble.
        EXPECT_EQ(bytes[idat] >> 4, window == 2048 ? 3 : 7) << window;
        EXPECT_EQ(fixtures::ChunkData(bytes, "zTXt"), 0u);
    }
}

TEST(PngCodec, DecodesOtherLayoutsToRgbaAndReadsTextsWhereverTheyAre)
{
    struct Case
    {
        const char* name;
        fixtures::SPngSpec spec;
        std::vector<uint8_t> expected;  // RGBA of the 2 x 2 picture
    };
    fixtures::SPngSpec grey = fixtures::GreyLevelsPng();
    grey.textBefore = {{"First", "one"}};
    // This text follows the pixels in the file, so a decoder that stopped after the image data
    // would miss it.
    grey.zTextAfter = {{"Late", "compressed after the image"}};
    const fixtures::SPngSpec deep = fixtures::DeepInterlacedPng();
    fixtures::SPngSpec palette;
    palette.width = palette.height = 2;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 0, 255}};
    // One alpha value per palette entry: entry 0, red, is transparent and entry 1, blue, is
    // opaque. Indices 0, 1, 1, 0 therefore decode to red with alpha 0, blue, blue, red with alpha
    // 0, the hidden red being kept.
    palette.trns = {0, 255};
    palette.rows = {0, 1, 1, 0};
    const Case cases[] = {
        {"grey", grey, {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}},
        {"16-bit interlaced", deep, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 128, 128, 128, 255}},
        {"palette with alpha", palette, {255, 0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::string path = fixtures::TempPath(std::string("layout_") + c.name + ".png");
        ASSERT_TRUE(fixtures::WritePng(path, c.spec)) << c.name;
        SImage img;
        ASSERT_EQ(DecodeFile(path, img), kOk) << c.name << ": " << LastErrorDetail();
        EXPECT_EQ(img.rgba, c.expected) << c.name;
    }
    SImage img;
    // Reads the grey file the loop above left on disk, the one layout here that carries texts.
    DecodeFile(fixtures::TempPath("layout_grey.png"), img);
    ASSERT_EQ(img.texts.size(), 2u);
    EXPECT_EQ(img.texts[0].key, "First");
    EXPECT_EQ(img.texts[1].key, "Late");
    EXPECT_EQ(img.texts[1].text, "compressed after the image");
}

TEST(PngCodec, EncodingRefusesWhatPngCannotHold)
{
    struct Case
    {
        const char* what;
        SImage image;
        int window;
        unsigned error;
    };
    const SImage ok = RandomImage(4, 4);
    auto withText = [&](const std::string& key, const std::string& text) {
        SImage i = ok;
        i.texts = {{key, text}};
        return i;
    };
    // A 4 x 4 picture needs 64 bytes; this one has 63.
    SImage shortData = ok;
    shortData.rgba.pop_back();
    // It has no pixels either, yet kTooLarge is expected rather than kBadImage, so the side limit
    // has to be tested before the pixel count.
    SImage huge;
    huge.width = kMaxImageSide + 1;
    huge.height = 1;
    const Case cases[] = {
        {"empty key", withText("", "x"), 32768, kBadKey},
        {"key of 80 bytes", withText(std::string(80, 'k'), "x"), 32768, kBadKey},
        {"leading space", withText(" key", "x"), 32768, kBadKey},
        {"double space", withText("a  b", "x"), 32768, kBadKey},
        {"control character", withText("tab\tkey", "x"), 32768, kBadKey},
        {"zero byte in text", withText("key", std::string("a\0b", 3)), 32768, kBadText},
        {"window 3000", ok, 3000, kBadWindow},
        {"window 64k", ok, 65536, kBadWindow},
        {"pixels short", shortData, 32768, kBadImage},
        {"too wide", huge, 32768, kTooLarge},
    };
    for (const Case& c : cases) {
        // The buffer starts with bytes in it, so finding it empty shows that a refused Encode
        // clears its output.
        std::vector<uint8_t> out{1, 2, 3};
        EXPECT_EQ(Encode(c.image, {c.window}, out), c.error) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
    std::vector<uint8_t> out;
    // The accepted side of the limits: a key of 79 bytes, one less than the refused 80, and a
    // window of 256.
    EXPECT_EQ(Encode(withText(std::string(79, 'k'), "fine"), {256}, out), kOk);
}

TEST(PngCodec, DecodingFailsCleanlyOnBadFiles)
{
    std::vector<uint8_t> good;
    ASSERT_EQ(Encode(RandomImage(64, 64), {}, good), kOk);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> flipped = good;
    // Every value changes under a non-zero XOR, so the chunk's stored CRC no longer matches its
    // data.
    flipped[fixtures::ChunkData(flipped, "IDAT") + 20] ^= 0x55;
    std::vector<uint8_t> huge = good;
    // The header's CRC is recomputed as well, so the size alone must cause the refusal. At four
    // bytes a pixel it would need 40 GB.
    fixtures::PatchPngSize(huge, 100000, 100000);
    // Eleven bytes, longer than the 8-byte PNG signature, so the content and not the length gives
    // it away.
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    struct Case
    {
        const char* what;
        const std::vector<uint8_t>& bytes;
        unsigned error;
    };
    for (const Case& c : {Case{"text", text, kNotPng}, Case{"truncated", truncated, kCorrupt},
                          Case{"flipped byte", flipped, kCorrupt}, Case{"absurd size", huge, kTooLarge}}) {
        SImage img;
        // A stale width shows that a failed Decode resets the image it was handed.
        img.width = 5;
        EXPECT_EQ(Decode(c.bytes.data(), c.bytes.size(), img), c.error) << c.what;
        EXPECT_EQ(img.width, 0) << c.what;
        EXPECT_TRUE(img.rgba.empty()) << c.what;
    }
    SImage img;
    EXPECT_EQ(Decode(nullptr, 0, img), kNotPng);
    EXPECT_EQ(DecodeFile(fixtures::TempPath("no_such_file.png"), img), kCannotOpen);
}

// A text chunk whose length field claims far more than the file holds is refused by the
// codec's own look at the chunks, before libpng allocates (and clears) a buffer of that size.
TEST(PngCodec, AChunkClaimingMoreThanTheFileHoldsIsRefusedBeforeAnyAllocation)
{
    SImage image = RandomImage(16, 16);
    image.texts = {{"PindleLevel", LevelText()}, {"Checksum", "abc"}};
    std::vector<uint8_t> good;
    ASSERT_EQ(Encode(image, {}, good), kOk);
    // The largest length PNG allows, the first with the top bit set, the largest 32 bits hold, and
    // the file's own size, which cannot fit because the chunk starts after the signature.
    for (const uint32_t claim : {0x7fffffffu, 0x80000000u, 0xffffffffu, uint32_t(good.size())}) {
        std::vector<uint8_t> bytes = good;
        // The length field sits 8 bytes before the data: four bytes of length, then four of type.
        const size_t length = fixtures::ChunkData(bytes, "tEXt") - 8;
        for (int i = 0; i < 4; ++i)
            bytes[length + size_t(i)] = uint8_t(claim >> (24 - 8 * i));
        SImage img;
        EXPECT_EQ(Decode(bytes.data(), bytes.size(), img), kCorrupt) << claim;
        EXPECT_EQ(LastErrorDetail(), "a chunk claims " + std::to_string(claim) + " bytes, more than the file holds");
        EXPECT_TRUE(img.texts.empty() && img.rgba.empty());
    }
    SImage img;
    EXPECT_EQ(Decode(good.data(), good.size(), img), kOk) << "the chunks of a good file all fit";
    EXPECT_EQ(img.texts.size(), 2u);
}

TEST(PngCodec, SavingReplacesTheFileThroughATemporaryName)
{
    const std::string path = fixtures::TempPath("replace.png");
    fixtures::WriteBytes(path, {'o', 'l', 'd'});
    const std::vector<uint8_t> bytes = {1, 2, 3, 4};
    ASSERT_EQ(SaveFile(path, bytes), kOk);
    EXPECT_EQ(fixtures::ReadBytes(path), bytes);
    // ReadBytes returns nothing for a missing file as well as an empty one, so this shows that no
    // content stays under the temporary name.
    EXPECT_TRUE(fixtures::ReadBytes(path + ".tmp").empty());
    EXPECT_EQ(SaveFile(fixtures::TempPath("missing_folder/x.png"), bytes), kCannotWrite);
}

}  // namespace
