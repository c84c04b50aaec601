// The colour collection: stepping through the colours and the colour scheme file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pindle_full/utils/ccolorcollection.h"
#include "support/temp_home.h"
#include "vosk/utils/xml_test_support.h"

namespace {

using pindle::CColorCollection;
typedef CColorCollection::Color Color;

// The four channels differ within each of these three colours, so a mix-up of channels shows. Blue
// alone is not opaque, which also puts the alpha to the test.
const Color kRed(200, 10, 20, 255), kGreen(5, 180, 40, 255), kBlue(1, 2, 230, 128);
const Color kBlack(0, 0, 0, 255);

// The index is set as given, without being brought into the list. Tests use this to start outside
// it, with -3 for example.
CColorCollection Three(int current)
{
    CColorCollection colours;
    colours.AddColor(kRed);
    colours.AddColor(kGreen);
    colours.AddColor(kBlue);
    colours.SetCurrentIndex(current);
    return colours;
}

// Compares channel by channel, so a failure tells which channel is wrong.
void ExpectColor(const Color& expected, const Color& actual)
{
    EXPECT_EQ(expected.r, actual.r);
    EXPECT_EQ(expected.g, actual.g);
    EXPECT_EQ(expected.b, actual.b);
    EXPECT_EQ(expected.a, actual.a);
}

// With three colours the step forward from 2 goes to 0 and the step back from 0 goes to 2. Each
// step moves the current index as well as returning the colour, so the second part runs 0, 2, 1,
// 2.
TEST(ColorCollection, StepsWrapBothWaysAndNextThenPrevReturns)
{
    CColorCollection colours = Three(2);
    ExpectColor(kRed, colours.GetNextColor());
    EXPECT_EQ(0, colours.GetCurrentIndex());
    ExpectColor(kBlue, colours.GetPrevColor());
    EXPECT_EQ(2, colours.GetCurrentIndex());

    colours.SetCurrentIndex(0);
    ExpectColor(kBlue, colours.GetPrevColor());
    ExpectColor(kGreen, colours.GetPrevColor());
    ExpectColor(kBlue, colours.GetNextColor());
    EXPECT_EQ(2, colours.GetCurrentIndex());
}

// With one colour each step lands on index 0 again. An empty collection has no index to step to:
// it answers opaque black and leaves the index at 4, which also means no division by a size of 0.
TEST(ColorCollection, OneColourAndEmpty)
{
    CColorCollection one;
    one.AddColor(kGreen);
    ExpectColor(kGreen, one.GetNextColor());
    ExpectColor(kGreen, one.GetPrevColor());
    ExpectColor(kGreen, one.GetRandomColor());
    EXPECT_EQ(0, one.GetCurrentIndex());

    CColorCollection empty;
    empty.SetCurrentIndex(4);
    ExpectColor(kBlack, empty.GetNextColor());
    ExpectColor(kBlack, empty.GetPrevColor());
    ExpectColor(kBlack, empty.GetRandomColor());
    EXPECT_EQ(4, empty.GetCurrentIndex());
}

// A random pick also moves the current index, and the returned colour must be the one at that
// index. With an even choice, 300 draws miss a given colour with a chance of (2/3) to the power of
// 300, so the count check doesn't fail by bad luck.
TEST(ColorCollection, RandomReachesEveryColourAndStaysInside)
{
    CColorCollection colours = Three(0);
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 300; ++i) {
        const Color c = colours.GetRandomColor();
        const int index = colours.GetCurrentIndex();
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 3);
        ExpectColor(colours.GetColors()[static_cast<size_t>(index)], c);
        ++seen[static_cast<size_t>(index)];
    }
    for (int count : seen)
        EXPECT_GT(count, 0);
}

// A plain remainder would not explain the results: (7 - 1) mod 3 is 0, but the step back from 7
// gives the last colour. Forwards from -3 the next index is still below the list and the first
// colour comes out.
TEST(ColorCollection, IndexOutsideTheListStepsBackIn)
{
    CColorCollection colours = Three(-3);
    ExpectColor(kRed, colours.GetNextColor());
    colours.SetCurrentIndex(7);
    ExpectColor(kBlue, colours.GetPrevColor());
    colours.SetCurrentIndex(7);
    ExpectColor(kBlue, colours.GetNextColor());  // (7 + 1) mod 3
}

struct SchemeCase
{
    const char* text;
    int current;
    size_t count;
};

TEST(ColorCollection, ReadsSchemesAndBringsTheIndexIntoTheList)
{
    // An index past the end becomes the last one: 9 with three colours gives 2, not 9 mod 3 = 0. A
    // negative one becomes 0, as does any index when no colours are read. The last case shows that
    // the root's name doesn't matter and that other elements are skipped.
    const SchemeCase cases[] = {
        {"<ColorScheme><CurrentColor>1</CurrentColor><Color r='200' g='10' b='20' a='255'/>"
         "<Color r='5' g='180' b='40'/><Color r='1' g='2' b='230' a='128'/></ColorScheme>",
         1, 3},
        {"<ColorScheme><CurrentColor>9</CurrentColor><Color r='200'/><Color g='1'/><Color b='2'/></ColorScheme>", 2,
         3},
        {"<ColorScheme><CurrentColor>-4</CurrentColor><Color r='200'/></ColorScheme>", 0, 1},
        {"<ColorScheme><CurrentColor>3</CurrentColor></ColorScheme>", 0, 0},
        {"<Whatever><Color r='7'/><Other/><Color r='8'/></Whatever>", 0, 2},
    };
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from three colours shows that reading replaces the list: with appending, the
        // third case would end with 4 colours instead of 1.
        CColorCollection colours = Three(0);
        xmltest::CTree tree = xmltest::ParseText(c.text);
        vosk::XmlConvertTo(tree.get(), colours);
        EXPECT_EQ(c.current, colours.GetCurrentIndex());
        EXPECT_EQ(c.count, colours.GetColors().size());
    }

    // Colours start as opaque black: a missing channel reads as that channel of black.
    CColorCollection colours;
    xmltest::CTree tree = xmltest::ParseText("<ColorScheme><Color r='200'/></ColorScheme>");
    vosk::XmlConvertTo(tree.get(), colours);
    ExpectColor(Color(200, 0, 0, 255), colours.GetCurrentColor());
}

TEST(ColorCollection, FileRoundTripAndMissingFile)
{
    testsupport::CTempHome home;
    CColorCollection written = Three(1);
    ASSERT_TRUE(written.Save("colors.xml"));

    CColorCollection read;
    ASSERT_TRUE(read.Load("colors.xml"));
    EXPECT_EQ(1, read.GetCurrentIndex());
    ASSERT_EQ(3u, read.GetColors().size());
    // Blue is checked because its alpha of 128 would come back as 255 if the file left the alpha
    // out.
    ExpectColor(kBlue, read.GetColors()[2]);

    // A failed load must leave the collection as it was, both the colours and the index.
    EXPECT_FALSE(read.Load("no_such_scheme.xml"));
    EXPECT_EQ(3u, read.GetColors().size());
    EXPECT_EQ(1, read.GetCurrentIndex());
}

TEST(ColorCollection, TheGameSchemeReads)
{
    CColorCollection colours;
    // This reads the real game file, so the test asks only for a lower bound of colours and for
    // opaque ones; adding a colour to the scheme doesn't break it.
    ASSERT_TRUE(colours.Load((std::filesystem::path(PINDLE_GAME_DIR) / "data/gfx/game_colors.xml").string()));
    EXPECT_EQ(0, colours.GetCurrentIndex());
    ASSERT_GE(colours.GetColors().size(), 3u);
    for (const Color& c : colours.GetColors())
        EXPECT_EQ(255, c.a);
}

}  // namespace
