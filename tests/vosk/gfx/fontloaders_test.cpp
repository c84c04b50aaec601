// Font loaders on the software device: OGF files (layout, the character list with ";",
// widths, the three colour forms, resizing, every refusal with its log line), the built-in
// font (glyph table, pixels, drawing, surviving a device reset), the fonts the build
// renders into the game's folder, and clones drawing what their original draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "font_fakes.h"
#include "gfx_engine_support.h"
#include "support/in_game_folder.h"
#include "vosk/gfx/font.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/string/vosk_string.h"

namespace {

using gfxengine::CGfxRig;
using vosk::CFont;
using vosk::CPixelColor;
using vosk::CRect;
using vosk::IPixel;
typedef vosk::math::CVector2<int> Point;

// The whole word is compared, alpha included, so a pixel of any other value counts as lit.
const uint32_t kBlack = 0xff000000u;

// Checks both halves of a refused load: no character has a glyph and no image is attached.
bool IsEmptyFont(const CFont& font)
{
    // An int counter is needed here, because an unsigned char would wrap from 255 to 0 and the
    // loop would not end.
    for (int c = 0; c < 256; ++c)
        if (font.HasGlyph(static_cast<unsigned char>(c)))
            return false;
    return font.GetImage() == nullptr;
}

// Pixels of the read-back that are not black inside (or, with `outside`, around) a box.
int LitPixels(const std::vector<uint32_t>& pixels, const CRect<int>& box, int margin = 0, bool outside = false)
{
    // The walk covers the box grown by the margin and clipped to the 1024 x 768 back buffer, so At
    // is not asked for a pixel beyond it. Counting around the box needs a margin above 0, since
    // otherwise the walk does not leave the box.
    int lit = 0;
    for (int y = std::max(0, box.y - margin); y < std::min(768, box.y + box.h + margin); ++y)
        for (int x = std::max(0, box.x - margin); x < std::min(1024, box.x + box.w + margin); ++x) {
            // The inequality picks the side: with outside false it keeps points in the box, with
            // outside true it keeps those around it.
            const bool inside = box.IsPointInside(x, y);
            if (inside != outside && CGfxRig::At(pixels, x, y) != kBlack)
                ++lit;
        }
    return lit;
}

// Each test writes small font files into a scratch folder, loads them on a real device set-up and
// compares the glyph table, the image and the exact log lines.
class OgfTest : public ::testing::Test
{
protected:
    OgfTest()
    {
        // Four cells of 8 x 10: each cell's pixel (x, y) is white when x < its column + 2.
        image = folder.Png("cells.png", 16, 20, [](int x, int) { return x % 8 < 2 + x / 8 ? 0xffffffffu : 0u; });
    }

    // Writes the line as the first of a new file and answers its path. The counter gives each call
    // its own name, so a test can load several fonts. The extra second line would disturb the
    // results if a loader read past the first.
    std::string Ogf(const std::string& line)
    {
        const std::string file = folder.File("font" + std::to_string(++count) + ".ogf");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a loader opens the file.
        std::ofstream(file, std::ios::binary) << line << "\nsecond line is not read\n";
        return file;
    }
    // A valid line for the four characters "a;bc". The list itself holds the separator, so a
    // loader cannot just split at ";" and has to use the count 4 to find where the list ends. The
    // widths follow as two digits for each character: 64, 32, 16, 08.
    std::string Line(const std::string& color = "888", const std::string& layout = "2;2;8;10")
    {
        return "OGF;" + layout + ";4;" + color + ";a;bc;64321608;" + image;
    }
    std::vector<std::string> Lines() const { return gfxengine::AllLines(log); }

    // Declared first, so the device exists before the recorded log and is torn down after it.
    // Fonts local to a test end earlier still, while the factory can take their images back.
    CGfxRig rig;
    gfxengine::CImageFolder folder;
    logtest::CRecordedLog log;
    std::string image;
    int count = 0;
};

TEST_F(OgfTest, ReadsLayoutCharactersWithSemicolonsAndWidths)
{
    CFont font;
    const std::string file = Ogf(Line());
    vosk::COgfFontLoader loader(&font, file);
    EXPECT_EQ(loader.GetType(), "ogf");
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(font.GetFileName(), file);
    // Characters fill the cells row by row, so the third, 'b', starts the second row at (0, 10).
    // The widths are in 64ths of the cell, with a half added before truncation: 32 gives 32 * 8 /
    // 64 + 0.5 = 4.5, so 4.
    EXPECT_EQ(font.GetGlyph('a'), CRect<int>(0, 0, 8, 10));   // 64: the whole cell
    EXPECT_EQ(font.GetGlyph(';'), CRect<int>(8, 0, 4, 10));   // 32
    EXPECT_EQ(font.GetGlyph('b'), CRect<int>(0, 10, 2, 10));  // 16
    EXPECT_EQ(font.GetGlyph('c'), CRect<int>(8, 10, 1, 10));  // 08: trunc(1.5)
    EXPECT_FALSE(font.HasGlyph('d'));
    EXPECT_EQ(font.GetLineHeight(), 10);
    EXPECT_EQ(font.GetSpacing(), 0);
    EXPECT_EQ(font.GetSpaceWidth(), 0);  // no blank in the list
    ASSERT_NE(font.GetImage(), nullptr);
    EXPECT_EQ(font.GetImage()->GetScale(), (vosk::math::CVector2<float>(1, 1)));  // already the declared size
    EXPECT_EQ(font.GetImage()->GetColor(), (std::vector<float>{1, 1, 1, 1}));

    // A line ended by CR LF reads the same.
    CFont crlf;
    // The image path is the last field, so a carriage return left on the line would become part of
    // the file name and the image would not be found.
    std::ofstream(folder.File("crlf.ogf"), std::ios::binary) << Line() << "\r\n";
    // The loader is a temporary that is gone after this statement, so the font must be complete
    // once the constructor returns and must not depend on the loader afterwards.
    vosk::COgfFontLoader(&crlf, folder.File("crlf.ogf"));
    EXPECT_EQ(crlf.GetGlyph('c'), CRect<int>(8, 10, 1, 10));
    EXPECT_TRUE(Lines().empty());
}

TEST_F(OgfTest, TheColourFieldTintsTheTexture)
{
    // Field forms and the tint expected from them, as fractions of 255. In the digit form each
    // digit counts eighths: 9 would give 286 and is held at 255, which is 1.
    const struct
    {
        std::string field;
        float r, g, b;
    } cases[] = {
        {"0xFF", 1, 0, 0},            // red in the lowest byte
        {"0xff00ff00", 0, 1, 0},
        {"888", 1, 1, 1},             // 8 is the highest intensity
        {"480", 127 / 255.0f, 1, 0},  // trunc(4 * 0.125 * 255)
        {"255,0,0", 1, 0, 0},
        {"0, 128 ,255", 0, 128 / 255.0f, 1},
        {"255,255", 0, 0, 0},         // fewer than three pieces: black
        {"9z8", 1, 0, 1},             // a digit above 8 is held at 255, a non-digit is 0
    };
    for (const auto& c : cases) {
        CFont font;
        vosk::COgfFontLoader(&font, Ogf(Line(c.field)));
        ASSERT_NE(font.GetImage(), nullptr) << c.field;
        const std::vector<float> color = font.GetImage()->GetColor();
        // The expected fractions are floats from a division, hence the small tolerance. Alpha is
        // not compared here.
        EXPECT_NEAR(color[0], c.r, 1e-6) << c.field;
        EXPECT_NEAR(color[1], c.g, 1e-6) << c.field;
        EXPECT_NEAR(color[2], c.b, 1e-6) << c.field;
    }
    EXPECT_TRUE(Lines().empty());
}

TEST_F(OgfTest, AnImageOfAnotherSizeIsShownAtTheDeclaredCellSize)
{
    CFont font;
    // Declares cells of 16 x 15 for an image whose cells are 8 x 10.
    vosk::COgfFontLoader(&font, Ogf(Line("888", "2;2;16;15")));
    ASSERT_NE(font.GetImage(), nullptr);
    // The declared sheet is 2 * 16 by 2 * 15 pixels and the image is 16 x 20, so the scale is 32 /
    // 16 = 2 across and 30 / 20 = 1.5 down. Glyph rectangles stay in image pixels, while line
    // height and text width are in scaled ones.
    EXPECT_EQ(font.GetImage()->GetScale(), (vosk::math::CVector2<float>(2, 1.5f)));
    EXPECT_EQ(font.GetGlyph('b'), CRect<int>(0, 10, 2, 10));  // still the loaded pixels
    EXPECT_EQ(font.GetLineHeight(), 15);
    EXPECT_EQ(font.GetTextWidth("ab"), 20);  // trunc((8 + 2) * 2 + 0.5)
}

TEST_F(OgfTest, BadFilesWriteOneLineAndLeaveTheFontEmpty)
{
    const std::string missing = folder.File("none.ogf");
    // The counts in the messages come from how the line is cut. With a count of 5 the list runs to
    // the first ";" at or after five characters, which makes "a;bc;64321608", 13 long; with -1 it
    // stops after "a". The field totals count every piece between separators, so the ";" in the
    // list adds one and a line without its image has 10.
    const struct
    {
        std::string line;
        // Compared exactly, so spelling and spacing here have to match the loader's text to the
        // letter.
        std::string message;  // after the file name
    } cases[] = {
        {"XYZ;2;2;8;10;4;888;a;bc;64321608;x.png", " is probably not a ogf file"},
        {";;;", " is probably not a ogf file"},
        {"OGF;2;2;8;10;5;888;a;bc;64321608;x.png",
         "Error, the char count (5) and numbers of charachters (13) don't match"},
        {"OGF;2;2;8;10;9;888;a;bc", "Error, the char count (9) and numbers of charachters (4) don't match"},
        {"OGF;2;2;8;10;-1;888;a;bc;64321608;x.png",
         "Error, the char count (-1) and numbers of charachters (1) don't match"},
        {"OGF;2;2;8;10;4;888;a;bc;643216;x.png",
         " Error, the number of character width's ( 6) doesn't match the number of characters (4) times two"},
        {"OGF;2;2;8", " Error, the font line ends after 4 fields"},
        {"OGF;2;2;8;10;4;888;a;bc;64321608", " Error, the font line ends after 10 fields"},
        {"OGF;0;2;8;10;4;888;a;bc;64321608;" + image, " Error, the layout of 0 x 2 cells of 8 x 10 pixels is not usable"},
        {"OGF;2;0;8;10;4;888;a;bc;64321608;" + image, " Error, the layout of 2 x 0 cells of 8 x 10 pixels is not usable"},
        {"OGF;2;2;8;0;4;888;a;bc;64321608;" + image, " Error, the layout of 2 x 2 cells of 8 x 0 pixels is not usable"},
        {"OGF;x;y;z;w;4;u;a;bc;64321608;" + image, " Error, the layout of 0 x 0 cells of 0 x 0 pixels is not usable"},
        {"OGF;2000000000;2;8;10;4;888;a;bc;64321608;" + image,
         " Error, the layout of 2000000000 x 2 cells of 8 x 10 pixels is not usable"},
        {"OGF;2;2;5000;10;4;888;a;bc;64321608;" + image,
         " Error, the layout of 2 x 2 cells of 5000 x 10 pixels is not usable"},
        {"OGF;17;2;8;10;4;888;a;bc;64321608;" + image,
         " Error, the image " + image + " of 16 x 20 pixels has no room for 17 x 2 cells"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the comparison below proves exactly one line per refused file.
        log.listener.lines.clear();
        CFont font;
        const std::string file = Ogf(c.line);
        vosk::COgfFontLoader(&font, file);
        EXPECT_EQ(Lines(), std::vector<std::string>{file + c.message}) << c.line;
        EXPECT_TRUE(IsEmptyFont(font)) << c.line;
        // The file name is set even when the load is refused.
        EXPECT_EQ(font.GetFileName(), file);
    }

    // A missing file, and a missing image (at warning level, after the loader's own line).
    log.listener.lines.clear();
    CFont font;
    vosk::COgfFontLoader(&font, missing);
    // The same font is used again, so the check for emptiness covers both failures.
    vosk::COgfFontLoader(&font, Ogf("OGF;2;2;8;10;4;888;a;bc;64321608;" + folder.File("none.png")));
    EXPECT_TRUE(IsEmptyFont(font));
    const std::vector<std::string> lines = Lines();
    // One line comes from the missing file and two from the missing image.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Could not open ogf file: " + missing + " for loading");
    EXPECT_EQ(gfxengine::LinesOf(log, vosk::LOG_WARNING),
              std::vector<std::string>{"Could not load image" + folder.File("none.png")});

    // An empty first line, or a folder: nothing is read.
    log.listener.lines.clear();
    vosk::COgfFontLoader(&font, Ogf(""));
    EXPECT_TRUE(Lines().empty());
    vosk::COgfFontLoader(&font, folder.path.string());
    EXPECT_EQ(Lines(), std::vector<std::string>{"Could not open ogf file: " + folder.path.string() + " for loading"});
    EXPECT_TRUE(IsEmptyFont(font));
}

TEST_F(OgfTest, WidthsThatAreNotDigitsReadAsWhatTheirDigitsSay)
{
    CFont font;
    // The pairs are "6x", "-3", "zz" and "08". The first reads 6, and 6 * 8 / 64 + 0.5 = 1.25
    // truncates to a width of 1.
    vosk::COgfFontLoader(&font, Ogf("OGF;2;2;8;10;4;888;a;bc;6x-3zz08;" + image));
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(font.GetGlyph('a').w, 1);  // "6x" reads 6
    EXPECT_EQ(font.GetGlyph(';'), CRect<int>(8, 0, 0, 10));  // a sign is no digit: no width
    EXPECT_EQ(font.GetGlyph('b'), CRect<int>(0, 10, 0, 10));
    // A width of 0 does not remove the character: it still has a glyph.
    EXPECT_TRUE(font.HasGlyph('b'));
}

TEST(OgfTint, SurfacesThatAreNotTexturesAreTintedInTheirPixels)
{
    fonttest::CFakeFactory factory;
    // The factory lives on this test's stack, so it has to be uninstalled before the test returns.
    // The inner block ends the font first, while the factory that made its image is still
    // installed.
    Gfx::SetGfxFactory(&factory);
    factory.AddFile("grey.png", 16, 20, 0xff808080u);
    logtest::CScratchFolder folder;
    std::ofstream(folder.File("grey.ogf"), std::ios::binary) << "OGF;2;2;8;10;4;480;a;bc;64321608;grey.png\n";
    {
        CFont font;
        vosk::COgfFontLoader(&font, folder.File("grey.ogf"));
        auto* image = dynamic_cast<fonttest::CFakeSurface*>(font.GetImage());
        ASSERT_NE(image, nullptr);
        for (int y : {0, 19})
            for (int x : {0, 15})
                EXPECT_EQ(image->GetPixel(x, y), CPixelColor(63, 128, 0, 255));
        // The tint went into the pixels alone; no property was set on the surface as well.
        EXPECT_TRUE(image->properties.empty());
    }
    Gfx::SetGfxFactory(nullptr);
}

// The built-in font

// The picture decoded independently: true where a pixel is white.
std::vector<bool> DecodePicture(const std::string& text)
{
    std::vector<bool> white;
    const std::vector<int> runs = vosk::DecodeIntegersFromText(text);
    bool on = false;
    // Runs alternate between black and white, black first. The first number is a plain length and
    // may be 0, for a picture that starts white; each later run covers at least one pixel and is
    // kept as its length less one. So 5, 2, 0 means five black, three white, one black.
    for (size_t i = 0; i < runs.size(); ++i) {
        white.insert(white.end(), size_t(i == 0 ? runs[i] : runs[i] + 1), on);
        on = !on;
    }
    // The decoder's closing 0 adds one pixel too many in the loop above; this cuts the list to the
    // size of the strip.
    white.resize(size_t(vosk::kSystemFontWidth) * vosk::kSystemFontHeight);
    return white;
}

TEST(SystemFont, TheKeptPictureIsWhatTheGeneratorRendersNow)
{
    std::ifstream in(PINDLE_FONT_PICTURE, std::ios::binary);
    ASSERT_TRUE(in) << PINDLE_FONT_PICTURE;
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string rendered((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rendered, vosk::kSystemFontPicture);
    // It covers the strip exactly: the runs add up to its pixels (the last number is the
    // decoder's closing 0).
    std::vector<int> runs = vosk::DecodeIntegersFromText(vosk::kSystemFontPicture);
    ASSERT_EQ(runs.back(), 0);
    // Left in, the closing 0 would count as a run of one pixel and make the total one too large.
    runs.pop_back();
    long total = runs[0];
    for (size_t i = 1; i < runs.size(); ++i)
        total += runs[i] + 1;
    EXPECT_EQ(total, long(vosk::kSystemFontWidth) * vosk::kSystemFontHeight);
}

TEST(SystemFont, BuildsGlyphs33To254OfEightByFifteen)
{
    CGfxRig rig;
    logtest::CRecordedLog log;
    CFont font;
    vosk::CSystemFontLoader loader(&font, "ignored");
    EXPECT_EQ(loader.GetType(), "system");
    EXPECT_FALSE(font.HasGlyph(' '));
    EXPECT_EQ(font.GetGlyph(33), CRect<int>(6, 0, 8, 15));
    // Glyph c starts at 6 + 8 * (c - 33). 'A' is 65, which gives 6 + 8 * 32 = 262, and 254 gives 6
    // + 8 * 221 = 1774, its right edge at 1782 within the 1789 pixels of the strip.
    EXPECT_EQ(font.GetGlyph('A'), CRect<int>(6 + 8 * 32, 0, 8, 15));
    EXPECT_EQ(font.GetGlyph(254), CRect<int>(1774, 0, 8, 15));
    EXPECT_FALSE(font.HasGlyph(255));
    EXPECT_EQ(font.GetSpaceWidth(), 8);
    EXPECT_EQ(font.GetLineHeight(), 15);
    EXPECT_EQ(font.GetSpacing(), 0);
    EXPECT_EQ(font.GetAlignment(), nullptr);
    // 'A', the blank and 'b' take 8 pixels each; character 255 has no glyph and adds nothing.
    EXPECT_EQ(font.GetTextWidth("A b\xff"), 24);

    // The texture holds the picture: white glyph pixels on transparent black.
    ASSERT_NE(font.GetImage(), nullptr);
    EXPECT_EQ(font.GetImage()->GetWidth(), 1789);
    EXPECT_EQ(font.GetImage()->GetHeight(), 15);
    const std::vector<uint32_t> texels = CGfxRig::Texels(font.GetImage());
    const std::vector<bool> white = DecodePicture(vosk::kSystemFontPicture);
    ASSERT_EQ(texels.size(), white.size());
    // Differences are counted rather than expected one by one, so a wrong picture fails with one
    // number and not with a message for each of 26835 pixels.
    size_t mismatches = 0, lit = 0;
    for (size_t i = 0; i < texels.size(); ++i) {
        mismatches += texels[i] != (white[i] ? 0xffffffffu : 0u);
        lit += white[i];
    }
    EXPECT_EQ(mismatches, 0u);
    // Guards the comparison above, which two entirely black pictures would also pass.
    EXPECT_GT(lit, 2000u);
    EXPECT_TRUE(log.listener.lines.empty());
}

TEST(SystemFont, DrawsOnTheScreenBeforeAndAfterADeviceReset)
{
    CGfxRig rig;
    CFont font;
    // Loaded once, outside the loop, so the second pass draws with a texture that the reset itself
    // had to bring back.
    vosk::CSystemFontLoader(&font, "");
    const CRect<int> box(100, 200, 8 * 5, 15);
    for (int pass = 0; pass < 2; ++pass) {
        vosk::D3D_UpdateDrawingHelpers();  // as the graphics task does before each frame
        rig.Frame([&] {
            Point end;
            font.DrawText(end, rig.screen, "Hg{}@", box.x, box.y);
            // Five characters of 8 pixels move the end from x 100 to 140 and leave y on the same
            // line.
            EXPECT_EQ(end, Point(140, 200));
        });
        const std::vector<uint32_t> pixels = rig.ReadBack();
        EXPECT_GT(LitPixels(pixels, box), 60) << pass;
        // Nothing may be lit in the 30 pixels around the text, which would show a wrong position
        // or size.
        EXPECT_EQ(LitPixels(pixels, box, 30, true), 0) << pass;
        rig.LoseAndReset();
    }
}

// The fonts the build renders

class GeneratedFontTest : public ::testing::Test
{
protected:
    CGfxRig rig;
    logtest::CRecordedLog log;
    testsupport::CInGameFolder inGame;
};

TEST_F(GeneratedFontTest, LoadWholeWithoutALogLine)
{
    // The paths are relative, so they are looked up from the working directory and the fixture's
    // members have to be in place first.
    for (const char* file : {"data/gfx/font_mirrel_green.ogf", "data/temp/font_arial.ogf"}) {
        CFont font;
        vosk::COgfFontLoader(&font, file);
        // The message part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(log.listener.lines.empty()) << file << ": " << log.listener.lines.front().first;
        ASSERT_NE(font.GetImage(), nullptr) << file;
        EXPECT_EQ(font.GetImage()->GetScale(), (vosk::math::CVector2<float>(1, 1))) << file;
        int glyphs = 0;
        for (int c = 0; c < 256; ++c)
            if (font.HasGlyph(static_cast<unsigned char>(c))) {
                ++glyphs;
                const CRect<int> g = font.GetGlyph(static_cast<unsigned char>(c));
                // Glyph heights are in image pixels and the line height in scaled ones; they can
                // be compared because the scale was just found to be 1.
                EXPECT_EQ(g.h, font.GetLineHeight()) << file << " " << c;
                EXPECT_LE(g.x + g.w, font.GetImage()->GetWidth()) << file << " " << c;
                EXPECT_LE(g.y + g.h, font.GetImage()->GetHeight()) << file << " " << c;
                EXPECT_TRUE((c >= 32 && c <= 126) || c >= 160) << file << " " << c;
            }
        // 95 characters from 32 to 126 and 96 from 160 to 255. As the loop accepts no others, this
        // total means that none of them is missing.
        EXPECT_EQ(glyphs, 95 + 96) << file;
        EXPECT_GT(font.GetSpaceWidth(), 2) << file;
        // Shows that the widths differ by letter and are not simply the cell's.
        EXPECT_GT(font.GetGlyph('W').w, font.GetGlyph('i').w) << file;
        EXPECT_GT(font.GetLineHeight(), 15) << file;
        EXPECT_LE(font.GetLineHeight(), 30) << file;
    }

    // The text sprites' default font is green; the demo's is white.
    CFont green, white;
    vosk::COgfFontLoader(&green, "data/gfx/font_mirrel_green.ogf");
    vosk::COgfFontLoader(&white, "data/temp/font_arial.ogf");
    const std::vector<float> g = green.GetImage()->GetColor(), w = white.GetImage()->GetColor();
    // A dark green that reads on the cream paper of the boxes.
    EXPECT_GT(g[1], 0.35f);
    EXPECT_GT(g[1], 2 * g[0]);
    EXPECT_GT(g[1], 2 * g[2]);
    EXPECT_EQ(w, (std::vector<float>{1, 1, 1, 1}));
}

TEST_F(GeneratedFontTest, AFontClonedManyTimesDrawsWhatTheOriginalDraws)
{
    CFont font;
    vosk::COgfFontLoader(&font, "data/temp/font_arial.ogf");
    // Set before cloning and not on the clones, so the strategy has to be carried over by each
    // copy.
    font.SetAlignment(0);
    CFont* clone = font.Clone();
    // Each clone is made from the one before, which is then deleted. A copy that still leaned on
    // its source, or changed a little each time, would show in the final picture.
    for (int i = 0; i < 200; ++i) {
        CFont* next = clone->Clone();
        delete clone;
        clone = next;
    }
    const CRect<int> box(320, 200, 275, 30);
    std::vector<uint32_t> pictures[2];
    CFont* fonts[2] = {&font, clone};
    for (int i = 0; i < 2; ++i) {
        rig.Frame([&] {
            Point end;
            fonts[i]->Print(end, rig.screen, "Diipa daapa daa", box, Point(0, 0));
        });
        // Read back before the second font's frame is drawn.
        pictures[i] = rig.ReadBack();
    }
    // Without this check, two blank pictures would count as equal below.
    EXPECT_GT(LitPixels(pictures[0], box), 200);
    EXPECT_EQ(LitPixels(pictures[0], box, 40, true), 0);
    // The whole back buffer is compared, not just the box.
    EXPECT_TRUE(pictures[0] == pictures[1]);
    EXPECT_TRUE(log.listener.lines.empty());
    // The caller owns what Clone answers.
    delete clone;
}

}  // namespace
