// Image files into pixels and textures: PNG and JPEG, images without alpha become opaque,
// colour-keyed palette entries transparent; missing, damaged, foreign and absurd files fail.
#include <sys/stat.h>
#include <unistd.h>

#include "../image_fixtures.h"
#include "gfx_test_support.h"
#include "platform/gfx/gfx_error.h"
#include "platform/gfx/image_file.h"

namespace {

using namespace gfxtest;

// These tests write small image files to temporary paths and read them back through a header read,
// a full load into 32-bit ARGB words, and a texture made from the file. The two builder functions
// supply the known good pictures. The tests of good files compare decoded words with values worked
// out by hand, and the last test damages the builders' bytes to see which stage refuses them.
// Texture contents are checked by locking level 0 and walking its rows by pitch.
std::string RgbaPng(const std::string& name)
{
    fixtures::SPngSpec s;
    s.width = 3;
    s.height = 2;
    // Two rows of three pixels, four bytes each in the order R, G, B, A. The six alphas all
    // differ, so a pixel that lands in the wrong place shows up in the comparison.
    s.rows = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    const std::string path = fixtures::TempPath(name);
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and so does not
    // compile in a function that returns a string.
    EXPECT_TRUE(fixtures::WritePng(path, s));
    return path;
}

// The colour changes at column 16, a multiple of both 8 and 16, so no JPEG block straddles the
// edge and each half stays nearly flat after compression. With one component a pixel is one grey
// byte, otherwise three bytes of RGB.
std::string HalvesJpeg(const std::string& name, int components)
{
    std::vector<uint8_t> px;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            if (components == 1) {
                px.push_back(x < 16 ? 40 : 200);
            } else {
                const uint8_t left[3] = {200, 40, 40}, right[3] = {30, 60, 220};
                // Both ends of the inserted range must come from the same array, which is why the
                // condition is repeated for the end pointer.
                px.insert(px.end(), x < 16 ? left : right, (x < 16 ? left : right) + 3);
            }
        }
    const std::string path = fixtures::TempPath(name);
    EXPECT_TRUE(fixtures::WriteJpeg(path, 32, 16, components, px));
    return path;
}

TEST(ImageFile, PngWithAlphaLoadsExactly)
{
    const std::string path = RgbaPng("rgba.png");
    SImageInfo info;
    ASSERT_EQ(GetImageInfoFromFile(path, info), EResult::Ok);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.format, EFormat::A8R8G8B8);
    EXPECT_EQ(info.fileType, EFileType::Png);
    std::vector<uint32_t> px;
    ASSERT_EQ(LoadImageFile(path, px, info), EResult::Ok) << LastErrorText();
    // Colours arrive as stored, not multiplied by alpha: the half transparent green keeps 255, and
    // the pixel of alpha 0 keeps its blue.
    EXPECT_EQ(px, (std::vector<uint32_t>{Argb(255, 255, 0, 0), Argb(128, 0, 255, 0), Argb(0, 0, 0, 255),
                                         Argb(40, 10, 20, 30), Argb(80, 50, 60, 70), Argb(120, 90, 100, 110)}));
}

TEST(ImageFile, ImagesWithoutAlphaAreOpaqueAndColourKeysTransparent)
{
    fixtures::SPngSpec rgb;
    rgb.width = 2;
    rgb.height = 1;
    rgb.colorType = PNG_COLOR_TYPE_RGB;
    rgb.rows = {1, 2, 3, 4, 5, 6};
    fixtures::SPngSpec keyed;
    keyed.width = 3;
    keyed.height = 1;
    keyed.colorType = PNG_COLOR_TYPE_PALETTE;
    keyed.palette = {{255, 0, 255}, {10, 20, 30}};
    keyed.trns = {0};  // entry 0 transparent, the rest opaque
    keyed.rows = {0, 1, 0};
    struct Case
    {
        const char* name;
        // A reference, so the specs have to outlive the cases; both are locals declared above the
        // loop.
        const fixtures::SPngSpec& spec;
        std::vector<uint32_t> expected;
    };
    for (const Case& c : {Case{"rgb.png", rgb, {Argb(255, 1, 2, 3), Argb(255, 4, 5, 6)}},
                          Case{"keyed.png", keyed, {0u, Argb(255, 10, 20, 30), 0u}}}) {
        const std::string path = fixtures::TempPath(c.name);
        ASSERT_TRUE(fixtures::WritePng(path, c.spec));
        std::vector<uint32_t> px;
        SImageInfo info;
        ASSERT_EQ(LoadImageFile(path, px, info), EResult::Ok) << c.name << ": " << LastErrorText();
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = ChA(px[i]) == 0 ? 0u : px[i];  // the colour of a transparent texel does not matter
        // The keyed file's indices 0, 1, 0 become transparent, (10, 20, 30), transparent. The
        // transparent words were set to 0 above, so the palette's magenta cannot make the
        // comparison fail.
        EXPECT_EQ(px, c.expected) << c.name;
    }
}

// Every PNG layout arrives as A8R8G8B8 words in the texture's rows: grey levels and grey
// with alpha, 16-bit channels of an interlaced file, a palette with translucent entries.
TEST(ImageFile, OtherPngLayoutsArriveAsArgbInTheTexture)
{
    const fixtures::SPngSpec grey = fixtures::GreyLevelsPng();
    fixtures::SPngSpec greyAlpha;
    greyAlpha.width = greyAlpha.height = 2;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    // Pairs of grey and alpha: 20, 128 becomes Argb(128, 20, 20, 20). Alphas 0 and 1 show that the
    // grey survives even where it is hardly visible.
    greyAlpha.rows = {10, 255, 20, 128, 30, 0, 40, 1};
    const fixtures::SPngSpec deep = fixtures::DeepInterlacedPng();
    fixtures::SPngSpec palette;
    palette.width = palette.height = 2;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 0, 255}, {1, 2, 3}};
    // One alpha for each palette entry, so index 2 gives Argb(100, 1, 2, 3).
    palette.trns = {0, 255, 100};
    palette.rows = {0, 1, 2, 1};
    struct Case
    {
        const char* name;
        const fixtures::SPngSpec& spec;
        std::vector<uint32_t> expected;
    };
    // The reading loop below takes two rows of two texels, so a case added here must be a 2x2
    // image with its four words listed row by row.
    const Case cases[] = {
        {"grey", grey, {Argb(255, 0, 0, 0), Argb(255, 85, 85, 85), Argb(255, 170, 170, 170), Argb(255, 255, 255, 255)}},
        {"grey with alpha", greyAlpha,
         {Argb(255, 10, 10, 10), Argb(128, 20, 20, 20), Argb(0, 30, 30, 30), Argb(1, 40, 40, 40)}},
        {"16-bit interlaced", deep,
         {Argb(255, 255, 0, 0), Argb(255, 0, 255, 0), Argb(255, 0, 0, 255), Argb(255, 128, 128, 128)}},
        {"palette with translucency", palette,
         {Argb(0, 255, 0, 0), Argb(255, 0, 0, 255), Argb(100, 1, 2, 3), Argb(255, 0, 0, 255)}},
    };
    Ref<CGfxSystem> sys;
    Ref<CDevice> dev;
    ASSERT_TRUE(CreateTestDevice(sys, dev, 64, 64));
    for (const Case& c : cases) {
        const std::string path = fixtures::TempPath(std::string("layout_") + c.name + ".png");
        ASSERT_TRUE(fixtures::WritePng(path, c.spec)) << c.name;
        std::vector<uint32_t> px;
        SImageInfo info;
        ASSERT_EQ(LoadImageFile(path, px, info), EResult::Ok) << c.name << ": " << LastErrorText();
        EXPECT_EQ(px, c.expected) << c.name;
        Ref<CTexture> tex;
        ASSERT_EQ(CreateTextureFromFile(dev.get(), path, &info, tex.out()), EResult::Ok) << c.name;
        SLockedRect lr;
        // The texture is read back as well as the plain load, and both are held to the same
        // expected words.
        ASSERT_EQ(tex->LockRect(0, lr, nullptr, kLockReadOnly), EResult::Ok);
        std::vector<uint32_t> texels;
        for (int y = 0; y < 2; ++y) {
            // The pitch counts bytes, so the row address is worked out on a char pointer before
            // the cast to words. Copying two words a row leaves out any padding after them.
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(lr.bits) + y * lr.pitch);
            texels.insert(texels.end(), row, row + 2);
        }
        tex->UnlockRect(0);
        EXPECT_EQ(texels, c.expected) << c.name;
    }
}

TEST(ImageFile, JpegLoadsOpaqueWithinCompressionError)
{
    for (int components : {3, 1}) {
        const std::string path = HalvesJpeg(components == 3 ? "halves.jpg" : "grey.jpg", components);
        SImageInfo info;
        ASSERT_EQ(GetImageInfoFromFile(path, info), EResult::Ok);
        EXPECT_EQ(info.width, 32);
        EXPECT_EQ(info.height, 16);
        EXPECT_EQ(info.fileType, EFileType::Jpeg);
        // The header read names the file's own layout, X8R8G8B8 or L8, while the load below yields
        // ARGB words of alpha 255 for both.
        EXPECT_EQ(info.format, components == 3 ? EFormat::X8R8G8B8 : EFormat::L8);
        std::vector<uint32_t> px;
        ASSERT_EQ(LoadImageFile(path, px, info), EResult::Ok) << LastErrorText();
        // A single grey component is expected in all three colour channels, so 40 becomes (40, 40,
        // 40).
        const uint32_t left = components == 3 ? Argb(255, 200, 40, 40) : Argb(255, 40, 40, 40);
        const uint32_t right = components == 3 ? Argb(255, 30, 60, 220) : Argb(255, 200, 200, 200);
        EXPECT_EQ(ChA(px[8 * 32 + 4]), 255);
        // Row 8, columns 4 and 28: both samples lie 12 columns from the colour edge, where its
        // ringing does not reach. The tolerance of 8 allows for lossy coding.
        EXPECT_LE(RgbDistance(px[8 * 32 + 4], left), 8);
        EXPECT_LE(RgbDistance(px[8 * 32 + 28], right), 8);
    }
}

TEST(ImageFile, TextureFromFileHoldsTheImage)
{
    Ref<CGfxSystem> sys;
    Ref<CDevice> dev;
    ASSERT_TRUE(CreateTestDevice(sys, dev, 64, 64));
    Ref<CTexture> tex;
    SImageInfo info;
    ASSERT_EQ(CreateTextureFromFile(dev.get(), RgbaPng("tex.png"), &info, tex.out()), EResult::Ok);
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(tex->Width(), 3);
    EXPECT_EQ(tex->Height(), 2);
    SLockedRect lr;
    ASSERT_EQ(tex->LockRect(0, lr, nullptr, kLockReadOnly), EResult::Ok);
    EXPECT_EQ(static_cast<const uint32_t*>(lr.bits)[1], Argb(128, 0, 255, 0));
    // The last texel of the second row, reached through the pitch in bytes; a row stored at the
    // wrong offset would fail here though the first row passed.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(static_cast<const char*>(lr.bits) + lr.pitch)[2], Argb(120, 90, 100, 110));
    tex->UnlockRect(0);
    EXPECT_EQ(CreateTextureFromFile(dev.get(), fixtures::TempPath("none.png"), &info, tex.out()), EResult::NotAvailable);
    // The reference held a texture before the failed call, and must be empty after it rather than
    // keep the old image.
    EXPECT_EQ(tex.get(), nullptr);
}

TEST(ImageFile, BadFilesFailWithAReason)
{
    const std::vector<uint8_t> png = fixtures::ReadBytes(RgbaPng("base.png"));
    const std::vector<uint8_t> jpg = fixtures::ReadBytes(HalvesJpeg("base.jpg", 3));
    auto write = [](const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = fixtures::TempPath(name);
        fixtures::WriteBytes(path, bytes);
        return path;
    };
    const size_t idat = fixtures::ChunkData(png, "IDAT");
    // Offset 0 is where the PNG signature starts, so it cannot be the data of a chunk; going on
    // with it would damage the wrong bytes.
    ASSERT_GT(idat, 0u);
    // Keeps the header and only four bytes of the compressed pixels, so the header read succeeds
    // and the load fails.
    std::vector<uint8_t> pngCut(png.begin(), png.begin() + long(idat + 4));
    std::vector<uint8_t> pngFlipped = png;
    // Inverts the byte after the two-byte zlib header, leaving the image header as it was.
    pngFlipped.at(idat + 2) ^= 0xff;
    std::vector<uint8_t> pngHuge = png;
    // 100000 x 100000 is ten thousand million pixels, 40 GB as 32-bit words, so the size has to be
    // refused from the header, before memory is taken for it.
    fixtures::PatchPngSize(pngHuge, 100000, 100000);
    std::vector<uint8_t> jpgCut(jpg.begin(), jpg.begin() + long(jpg.size() * 2 / 3));
    std::vector<uint8_t> jpgHuge = jpg;
    // Starts after the two-byte start marker. The bound keeps the furthest write, at i + 8, inside
    // the file.
    for (size_t i = 2; i + 9 < jpgHuge.size(); ++i)
        if (jpgHuge[i] == 0xff && jpgHuge[i + 1] == 0xc0) {  // frame header: height, width
            // After the marker come two bytes of length and one of precision, so height is at i +
            // 5 and width at i + 7. Both become 65535.
            jpgHuge[i + 5] = jpgHuge[i + 6] = jpgHuge[i + 7] = jpgHuge[i + 8] = 0xff;
            break;
        }
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    struct Case
    {
        std::string path;
        EResult info, load;  // results of the header read and of the whole load
    };
    // A FIFO (or a folder) is refused without waiting for a writer.
    const std::string fifo = fixtures::TempPath("fifo.png");
    ::unlink(fifo.c_str());
    // mkfifo fails on a path that exists, hence the unlink before it, which clears what an earlier
    // run may have left.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Where the damage lies behind the header, the header read is Ok and only the load fails. The
    // first 20 bytes of a JPEG end before its frame header, so there both fail.
    const Case cases[] = {
        {fixtures::TempPath("missing.png"), EResult::NotAvailable, EResult::NotAvailable},
        {fifo, EResult::NotAvailable, EResult::NotAvailable},
        {::testing::TempDir(), EResult::NotAvailable, EResult::NotAvailable},
        {write("empty.png", {}), EResult::InvalidData, EResult::InvalidData},
        {write("text.png", text), EResult::InvalidData, EResult::InvalidData},
        {write("cut.png", pngCut), EResult::Ok, EResult::InvalidData},
        {write("flipped.png", pngFlipped), EResult::Ok, EResult::InvalidData},
        {write("huge.png", pngHuge), EResult::TooLarge, EResult::TooLarge},
        {write("cut.jpg", jpgCut), EResult::Ok, EResult::InvalidData},
        {write("huge.jpg", jpgHuge), EResult::TooLarge, EResult::TooLarge},
        {write("header_only.jpg", std::vector<uint8_t>(jpg.begin(), jpg.begin() + 20)), EResult::InvalidData,
         EResult::InvalidData},
    };
    for (const Case& c : cases) {
        SImageInfo info;
        EXPECT_EQ(GetImageInfoFromFile(c.path, info), c.info) << c.path;
        std::vector<uint32_t> px;
        // Cleared between the two calls, so that the text checked below must come from the load
        // and not from the header read.
        ClearLastError();
        EXPECT_EQ(LoadImageFile(c.path, px, info), c.load) << c.path;
        // A load that fails partway, as with the cut files, must not hand out the rows it had
        // decoded.
        EXPECT_TRUE(px.empty()) << c.path;
        EXPECT_FALSE(LastErrorText().empty()) << c.path;
    }
}

}  // namespace
