// The sprite factory, sprite files, collections, sliders and delayed release, on fake CPU
// surfaces: which names are files, the type table, what files attach, resizing, the
// collection's and slider's placement, the sprite record, and files that are broken,
// absurd or include themselves.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx_engine_support.h"
#include "sprite_fakes.h"
#include "support/fake_clock.h"
#include "vosk/gfx/gfxglobals.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/slidersprite.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritecollection.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml.h"

namespace {

using spritetest::CFakePixel;
using spritetest::ETransforms;
using vosk::CRect;
using vosk::CSliderSprite;
using vosk::CSprite;
using vosk::CSpriteCollection;
using vosk::CSpriteFactory;
using Vec = vosk::math::CVector2<float>;
using Handle = vosk::CSmartPtr<CSprite>;

// An image that knows the name it was loaded under.
class CNamedPixel : public CFakePixel
{
public:
    // The label doubles as the file name. Copies made by the transforms are plain CFakePixel
    // objects without this override, so the tests ask the base image for its name and not the
    // surface on show.
    CNamedPixel(int w, int h, ETransforms mode, const std::string& name) : CFakePixel(w, h, 0xff00ff00u, mode, name) {}
    std::string GetFilename() const override { return label; }
};

// Loads "<w>x<h>..." names as images of that size (anything else as the null surface) and
// records every name asked for.
class CImageFactory : public spritetest::CFakeFactory
{
public:
    // The name is recorded before it is read, so names that give no image are in the list too.
    // Only the start has to match: "40x12.png" gives 40 x 12 and the rest is ignored. The mode is
    // taken at loading, so a test sets it before it loads.
    vosk::IPixel* LoadImage(const std::string& name, const vosk::CPixelColor&) override
    {
        loaded.push_back(name);
        int w = 0, h = 0;
        if (std::sscanf(name.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0)
            return vosk::CPixelNull::GetInstance();
        return new CNamedPixel(w, h, mode, name);
    }
    std::vector<std::string> loaded;
    ETransforms mode = ETransforms::InPlace;
};

// Installs the image factory for each test and checks at the end that neither surfaces nor sprites
// are left. It stands apart from FakeSurfaceTest because it needs a factory that can load images
// by name and a count of the sprites.
class SpriteFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override { Gfx::SetGfxFactory(images); }
    // Runs after the test body has ended, so its local handles and unique pointers have let go of
    // their sprites by then. Whatever is still counted here was leaked.
    void TearDown() override
    {
        Gfx::DeleteGfxFactory();
        spritetest::Journal().clear();
        EXPECT_EQ(spritetest::LiveFakes(), 0) << "a fake surface was not freed";
        EXPECT_EQ(CSprite::GetLiveCount(), liveAtStart) << "a sprite was not deleted";
    }

    // Writes a sprite file into the scratch folder and answers its path.
    std::string File(const std::string& name, const std::string& text)
    {
        const std::string path = folder.File(name);
        // Binary mode keeps the bytes as given, which the garbage case needs. The temporary stream
        // closes at the end of this statement, so the file is complete before the path is
        // returned. Writing the same name again replaces the old text, as the loops rely on.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    CSpriteFactory* Factory() { return CSpriteFactory::GetSingleton(); }
    static vosk::CScreenLayer* Root() { return vosk::CScreenLayer::GetSingleton(); }
    // Counts the recorded lines of level LOG_DEBUG and above; lower levels are left out, so
    // chatter there does not upset the tests that expect an exact number.
    static int Lines(const logtest::CRecordedLog& log)
    {
        int count = 0;
        for (const auto& line : log.listener.lines)
            count += line.second >= vosk::LOG_DEBUG ? 1 : 0;
        return count;
    }

    CImageFactory* images = new CImageFactory;
    logtest::CScratchFolder folder;
    // The comma makes the root layer exist before the sprites are counted. Otherwise the first
    // test to touch it would seem to leave one sprite behind.
    int liveAtStart = (Root(), CSprite::GetLiveCount());
};

TEST_F(SpriteFactoryTest, NamesEndingInLowerCaseXmlAreSpriteFilesAndEverythingElseAnImage)
{
    const std::string file = File("plain.xml", "<Sprite><ImageFilename>8x8.png</ImageFilename></Sprite>");
    struct Case
    {
        std::string name;
        bool isFile;
    };
    // Only the last three characters decide: "xml" alone is a file name, while "a.XML" and the
    // two-letter "xm" go to the image loader. Nothing is stored under "xml", so that load asks for
    // no image and still answers a sprite.
    const Case cases[] = {{file, true}, {"xml", true}, {"a.XML", false}, {"a.Xml", false}, {"xm", false}, {"", false}};
    for (const Case& c : cases) {
        images->loaded.clear();
        // The sprite hangs on the root layer, but the caller owns it and deletes it at the end of
        // each round.
        std::unique_ptr<CSprite> s(Factory()->LoadSprite(c.name));
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->GetFileName(), c.name);
        EXPECT_EQ(s->GetParent(), Root()) << c.name;
        EXPECT_EQ(s->GetType(), vosk::kSpriteBase);
        // An image name goes to the image loader as it is; a file loads what it names.
        const std::vector<std::string> expected =
            !c.isFile ? std::vector<std::string>{c.name}
                      : c.name == file ? std::vector<std::string>{"8x8.png"} : std::vector<std::string>{};
        EXPECT_EQ(images->loaded, expected) << c.name;
    }
}

TEST_F(SpriteFactoryTest, TheTypeTableBothWaysAndTheClassesItMakes)
{
    // The position in this array is the type number, so the order must follow the type constants.
    // The loop below runs up to kSpriteTypeCount, and a type added there needs its name here or
    // the loop reads past the end.
    const char* names[] = {"sprite_base", "sprite_layer", "sprite_screenlayer", "sprite_text",
                           "sprite_animated", "sprite_slider", "sprite_collection"};
    for (int type = 0; type < vosk::kSpriteTypeCount; ++type) {
        EXPECT_EQ(CSpriteFactory::GetSpriteType(names[type]), type);
        EXPECT_EQ(CSpriteFactory::GetSpriteTypeName(type), names[type]);
    }
    // Names are compared exactly: another case, a trailing blank or a number in place of a name
    // all fall back to the base type.
    for (const char* other : {"Sprite_Base", "sprite_base ", "", "5", "sprite"})
        EXPECT_EQ(CSpriteFactory::GetSpriteType(other), vosk::kSpriteBase) << other;
    // The table ends at 6, so 7 is the first number behind it and -1 the last before it.
    for (int outside : {-1, 7, 1000})
        EXPECT_EQ(CSpriteFactory::GetSpriteTypeName(outside), "");

    // Type 2 is missing here because it answers the one root layer. Held in a unique_ptr, that
    // layer would be deleted at the end of the round.
    for (int type : {0, 1, 3, 4, 5, 6}) {
        std::unique_ptr<CSprite> s(Factory()->CreateSpriteOfType(type));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetType(), type);
        EXPECT_EQ(s->GetParent(), nullptr);  // made, not attached
    }
    EXPECT_EQ(Factory()->CreateSpriteOfType(2), Root());
    EXPECT_EQ(Factory()->CreateSpriteOfType(-1), nullptr);
    EXPECT_EQ(Factory()->CreateSpriteOfType(7), nullptr);

    // Slots already filled, the root's and those outside the table are refused.
    auto maker = []() -> CSprite* { return new CSprite; };
    // Covers both reasons for refusal: 0 to 6 are taken or reserved, and -1 and 7 lie outside the
    // table. The check after the loop adds an empty maker.
    for (int type : {0, 1, 2, 3, 4, 5, 6, -1, 7})
        EXPECT_FALSE(CSpriteFactory::RegisterSpriteMaker(type, maker)) << type;
    EXPECT_FALSE(CSpriteFactory::RegisterSpriteMaker(vosk::kSpriteText, nullptr));
}

TEST_F(SpriteFactoryTest, AFileSpriteReadsItsRecordAndIsResizedOnlyWhenBothSizesAreGiven)
{
    images->mode = ETransforms::Copies;  // a resized image has the new size
    // The resize element to put into the file and the size that the sprite must then have.
    struct Case
    {
        const char* resize;
        int w, h;
    };
    const Case cases[] = {
        {"<Resize size_x=\"64\" size_y=\"48\"/>", 64, 48},
        {"<Resize size_x=\"64\"/>", 32, 16},
        {"<Resize size_y=\"48\"/>", 32, 16},
        {"<Resize/>", 32, 16},
        {"", 32, 16},
    };
    for (const Case& c : cases) {
        // The root element is called "Anything" on purpose: the type attribute chooses the class
        // and the element's name does not matter.
        const std::string file =
            File("sized.xml", std::string("<Anything type=\"sprite_base\"><ImageFilename>32x16.png</ImageFilename>"
                                          "<ImageRect x=\"7\" y=\"9\" w=\"32\" h=\"16\"/><Z>40</Z>") +
                                  c.resize + "</Anything>");
        std::unique_ptr<CSprite> s(Factory()->LoadSprite(file));
        ASSERT_NE(s, nullptr);
        // Resizing changes the size only, and the position (7, 9) from the record stays. With one
        // of the two sizes missing the record's 32 x 16 stays as well, and the given one is not
        // applied alone.
        EXPECT_EQ(s->GetRect(), CRect<int>(7, 9, c.w, c.h)) << c.resize;
        EXPECT_EQ(s->GetZ(), 40);
        EXPECT_EQ(s->GetParent(), Root());
        // The resized copy is what gets shown, but the base image must still be the loaded one,
        // since its name is what identifies the picture.
        EXPECT_EQ(s->GetBaseImage()->GetFilename(), "32x16.png");
    }

    // A layer from a file is attached like a plain sprite.
    std::unique_ptr<CSprite> layer(Factory()->LoadSprite(File("layer.xml", "<L type=\"sprite_layer\"><Z>3</Z></L>")));
    // Checked with ASSERT because the lines after it use the sprite as a layer that was really
    // made.
    ASSERT_NE(dynamic_cast<vosk::CSpriteLayer*>(layer.get()), nullptr);
    EXPECT_EQ(layer->GetParent(), Root());
    EXPECT_EQ(layer->GetZ(), 3);
}

TEST_F(SpriteFactoryTest, ACollectionAttachesItsEntriesNotItself)
{
    const std::string star = File("star.xml", "<S><ImageFilename>10x10.png</ImageFilename>"
                                              "<ImageRect x=\"100\" y=\"0\" w=\"10\" h=\"10\"/></S>");
    // The first entry names a file and the second holds its sprite inline, with the offset before
    // the sprite to show that their order is free. The unknown element is skipped, and the Resize
    // to 1 x 1 has no effect: the sizes checked below are still 10 x 10 and 4 x 2.
    const std::string file = File("pair.xml", "<C type=\"sprite_collection\">"
                                              "<SpriteEntry><SpriteFile>" + star + "</SpriteFile>"
                                              "<CenterPos x=\"5\" y=\"5\"/></SpriteEntry>"
                                              "<Other/>"
                                              "<SpriteEntry><CenterPos x=\"-20\" y=\"4\"/>"
                                              "<Sprite type=\"sprite_base\"><ImageFilename>4x2.png</ImageFilename>"
                                              "<ImageRect w=\"4\" h=\"2\"/></Sprite></SpriteEntry>"
                                              "<Resize size_x=\"1\" size_y=\"1\"/>"
                                              "</C>");
    std::unique_ptr<CSprite> made(Factory()->LoadSprite(file));
    auto* collection = dynamic_cast<CSpriteCollection*>(made.get());
    ASSERT_NE(collection, nullptr);
    // The collection itself has no parent. Its entries hang on the root layer one by one, so
    // attaching the collection too would give them a second way to be drawn.
    EXPECT_EQ(collection->GetParent(), nullptr);
    EXPECT_EQ(collection->GetFileName(), file);
    ASSERT_EQ(collection->GetEntries().size(), 2u);
    const CSprite* first = collection->GetEntries()[0].sprite.Get();
    const CSprite* second = collection->GetEntries()[1].sprite.Get();
    EXPECT_EQ(first->GetFileName(), star);
    EXPECT_EQ(first->GetParent(), Root());
    EXPECT_EQ(second->GetParent(), Root());
    EXPECT_EQ(collection->GetEntries()[0].offset, Vec(5, 5));
    EXPECT_EQ(collection->GetEntries()[1].offset, Vec(-20, 4));
    EXPECT_FALSE(collection->IsEmpty());

    // Moving centres each entry at the position plus its offset; the same position again
    // moves nothing.
    // (SetCenterPosition places a 10 x 10 sprite centred at (15, 25) at (9, 19).)
    collection->SetPosition(10, 20);
    EXPECT_EQ(first->GetRect(), CRect<int>(9, 19, 10, 10));
    // The second centre is (10 - 20, 20 + 4) = (-10, 24). For 4 x 2 that gives -10 - 2 - 0.5 =
    // -12.5 and 24 - 1 - 0.5 = 22.5, cut toward zero to (-12, 22).
    EXPECT_EQ(second->GetRect(), CRect<int>(-12, 22, 4, 2));
    EXPECT_EQ(collection->GetX(), 10);
    // Moves the entry behind the collection's back. If the repeated position below were applied
    // again, x would return to 9 instead of staying 0.
    collection->GetEntries()[0].sprite->SetPosition(0, 0);
    collection->SetPosition(10, 20);
    EXPECT_EQ(first->GetRect().x, 0);

    // Passed on to every entry; the collection keeps its own.
    collection->SetAlpha(100);
    EXPECT_EQ(first->GetAlpha(), 100);
    EXPECT_EQ(second->GetAlpha(), 100);
    EXPECT_EQ(collection->GetAlpha(), 255);
    collection->SetVisible(false);
    // Hiding takes the entry off the root layer and remembers that layer as the hidden parent, so
    // that showing it again can put it back in the same place.
    EXPECT_EQ(first->GetHiddenParent(), Root());
    collection->SetVisible(true);
    EXPECT_EQ(first->GetParent(), Root());
    collection->SetCenterRotation(1.0f);
    EXPECT_NEAR(first->GetRotationInfo()->angle, 1.0f, 1e-6f);
    // Unlike the alpha, the turn is kept by the collection too. GetAngle answers degrees counted
    // back from 360, so one radian reads as about 302.7.
    EXPECT_NEAR(collection->GetAngle(), 360.0f - 57.29578f, 1e-3f);

    // The entries live as long as any holder.
    Handle kept(collection->GetEntries()[1].sprite);
    // Deletes the collection while one handle to its second entry is still held. That sprite must
    // stay alive and attached to the root layer.
    made.reset();
    EXPECT_EQ(kept->GetParent(), Root());
}

TEST_F(SpriteFactoryTest, CollectionsAddRemoveAndWriteTheirEntries)
{
    auto* collection = new CSpriteCollection;
    collection->SetPosition(100, 50);
    Handle a(new CSprite(new CNamedPixel(10, 10, ETransforms::InPlace, "10x10.png")));
    a->SetPosition(100, 50);
    Handle b(new CSprite(new CNamedPixel(4, 4, ETransforms::InPlace, "4x4.png")));
    // The offset runs from the collection's position to the sprite's middle. For the first it is
    // (100 + 5, 50 + 5) - (100, 50) = (5, 5); the second stands at the origin with its middle at
    // (2, 2), which gives (-98, -48).
    collection->AddSprite(a);
    collection->AddSprite(Handle());
    collection->AddSprite(b);
    collection->AddSprite(a);
    // Four calls leave three entries: the empty handle is ignored, and the same sprite may be
    // added twice.
    ASSERT_EQ(collection->GetEntries().size(), 3u);
    EXPECT_EQ(collection->GetEntries()[0].offset, Vec(5, 5));
    EXPECT_EQ(collection->GetEntries()[1].offset, Vec(-98, -48));

    // Written and read back as a sprite file: inline sprites at the same offsets.
    vosk::CXmlNode* tree = vosk::XmlConvertFrom(*collection, "Collection");
    // The tree belongs to the test, which frees it once it is written to the file.
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(vosk::XmlWriteFile(tree, folder.File("written.xml")));
    vosk::CXmlNode::FreeNode(tree);
    std::unique_ptr<CSprite> read(Factory()->LoadSprite(folder.File("written.xml")));
    auto* again = dynamic_cast<CSpriteCollection*>(read.get());
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetEntries().size(), 3u);
    // The sprite that was added twice comes back as two sprites of its own, so the comparison goes
    // by offset, rectangle and image name and not by pointer.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again->GetEntries()[i].offset, collection->GetEntries()[i].offset);
        EXPECT_EQ(again->GetEntries()[i].sprite->GetRect(), collection->GetEntries()[i].sprite->GetRect());
        EXPECT_EQ(again->GetEntries()[i].sprite->GetBaseImage()->GetFilename(),
                  collection->GetEntries()[i].sprite->GetBaseImage()->GetFilename());
    }

    // One call removes both entries of the sprite, which leaves only the other one.
    collection->RemoveSprite(a);
    ASSERT_EQ(collection->GetEntries().size(), 1u);
    EXPECT_EQ(collection->GetEntries()[0].sprite, b);
    collection->RemoveSprite(Handle());
    EXPECT_EQ(collection->GetEntries().size(), 1u);
    // Both sprites still have their handles in this test, so deleting the collection does not end
    // them; they go when the handles leave scope.
    delete collection;
}

TEST_F(SpriteFactoryTest, SliderPartsFollowTheValue)
{
    // The top rect is the way the knob travels, from x 0 to 100, and the bottom rect is the place
    // of the track. With resize off the knob keeps its own width of 20.
    const std::string file = File("slider.xml", "<S type=\"sprite_slider\" resize_rect=\"0\">"
                                                "<BottomRect x=\"0\" y=\"20\" w=\"120\" h=\"6\"/>"
                                                "<TopRect x=\"0\" y=\"0\" w=\"100\" h=\"10\"/>"
                                                "<TopSprite>20x10.png</TopSprite>"
                                                "<BottomSprite>120x6.png</BottomSprite>"
                                                "<Value>0</Value></S>");
    std::unique_ptr<CSprite> made(Factory()->LoadSprite(file));
    auto* slider = dynamic_cast<CSliderSprite*>(made.get());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetParent(), nullptr);
    ASSERT_NE(slider->GetTop(), nullptr);
    ASSERT_NE(slider->GetBottom(), nullptr);
    EXPECT_EQ(slider->GetTop()->GetParent(), Root());
    EXPECT_EQ(slider->GetBottom()->GetRect(), CRect<int>(0, 20, 120, 6));
    EXPECT_EQ(slider->GetTop()->GetRect().x, -10);  // the middle on the value's point

    struct Case
    {
        float value;
        int x;
    };
    // The value is held between 0 and 1. At 0.5 the knob's middle is at 50, so its left edge is at
    // 50 - 10 = 40. A value of 2.0 counts as 1 and gives 90, and -1.0 counts as 0 and gives -10.
    for (const Case& c : {Case{0.5f, 40}, Case{2.0f, 90}, Case{-1.0f, -10}}) {
        slider->SetValue(c.value);
        EXPECT_EQ(slider->GetTop()->GetRect(), CRect<int>(c.x, 0, 20, 10)) << c.value;
    }
    EXPECT_EQ(slider->GetValue(), 0.0f);

    // Position moves the track there and the top rect along; depth and alpha go to the parts.
    slider->SetValue(1.0f);
    // The track goes from (0, 20) to (10, 30), a step of (10, 10), and the top rect takes the same
    // step. At value 1 the knob's left edge is then 10 + 100 - 10 = 100.
    slider->SetPosition(10, 30);
    EXPECT_EQ(slider->GetBottom()->GetRect(), CRect<int>(10, 30, 120, 6));
    EXPECT_EQ(slider->GetTopRect(), CRect<int>(10, 10, 100, 10));
    EXPECT_EQ(slider->GetTop()->GetRect(), CRect<int>(100, 10, 20, 10));
    // The top part gets a depth one lower than the bottom part. The slider's own depth stays at
    // 100, whereas the alpha set below is kept by the slider as well as passed on.
    slider->SetZ(50);
    EXPECT_EQ(slider->GetBottom()->GetZ(), 50);
    EXPECT_EQ(slider->GetTop()->GetZ(), 49);
    EXPECT_EQ(slider->GetZ(), 100);
    slider->SetAlpha(70);
    EXPECT_EQ(slider->GetTop()->GetAlpha(), 70);
    EXPECT_EQ(slider->GetAlpha(), 70);

    // With resize the top part's width grows with the value.
    const std::string growing = File("grow.xml", "<S type=\"sprite_slider\" resize_rect=\"1\">"
                                                 "<TopRect x=\"0\" y=\"0\" w=\"100\" h=\"10\"/>"
                                                 "<TopSprite>20x10.png</TopSprite></S>");
    std::unique_ptr<CSprite> grown(Factory()->LoadSprite(growing));
    auto* bar = dynamic_cast<CSliderSprite*>(grown.get());
    ASSERT_NE(bar, nullptr);
    // The file gives no value, and the bar starts at its full width of 100.
    EXPECT_EQ(bar->GetTop()->GetRect(), CRect<int>(0, 0, 100, 10));
    // The width is the value's share of the top rect: 0.25 * 100 = 25. The left edge stays where
    // it is.
    bar->SetValue(0.25f);
    EXPECT_EQ(bar->GetTop()->GetRect(), CRect<int>(0, 0, 25, 10));

    // Written back: the parts' names, the rects and the value.
    vosk::CXmlNode* tree = vosk::XmlConvertFrom(*slider, "S");
    // A second slider filled from the written tree. The record holds the parts by name, so it
    // loads its own pair and shares none with the first slider. The track's rectangle is the moved
    // one, (10, 30), not the one from the file.
    CSliderSprite copy;
    vosk::XmlConvertTo(tree, copy);
    vosk::CXmlNode::FreeNode(tree);
    EXPECT_EQ(copy.GetTop()->GetFileName(), "20x10.png");
    EXPECT_EQ(copy.GetBottom()->GetFileName(), "120x6.png");
    EXPECT_EQ(copy.GetBottomRect(), CRect<int>(10, 30, 120, 6));
    EXPECT_FALSE(copy.GetResize());
    EXPECT_EQ(copy.GetValue(), 1.0f);
}

TEST_F(SpriteFactoryTest, KillSpriteAfterReleasesTheHandleOnTheJobsOwnClock)
{
    testsupport::CFakeClock clock(5000);
    const int before = CSprite::GetLiveCount();

    // Even a delay of zero does not release the sprite inside the call. The count drops only when
    // the jobs are next run.
    vosk::KillSpriteAfter(Handle(new CSprite), 0);
    EXPECT_EQ(CSprite::GetLiveCount(), before + 1);
    vosk::UpdateFakeThreads(0);
    EXPECT_EQ(CSprite::GetLiveCount(), before);

    // The kernel runs the jobs every pass, from the start.
    Handle held(new CSprite);
    vosk::KillSpriteAfter(held, 500);
    // The test gives up its own handle, which leaves the timer as the last holder. Otherwise the
    // count could not drop when the time is over.
    held.Release();
    vosk::UpdateFakeThreads(0);
    // Stops one millisecond short of the delay to fix the limit: after 499 the sprite is still
    // there, and after one more, at exactly 500, it is released.
    clock.Advance(499);
    vosk::UpdateFakeThreads(0);
    EXPECT_EQ(CSprite::GetLiveCount(), before + 1);
    clock.Advance(1);
    vosk::UpdateFakeThreads(0);
    EXPECT_EQ(CSprite::GetLiveCount(), before);

    // Another holder keeps the sprite.
    Handle other(new CSprite);
    // The timer drops only its own handle, so the sprite outlives it for as long as the test's
    // handle exists.
    vosk::KillSpriteAfter(other, 0);
    vosk::UpdateFakeThreads(0);
    EXPECT_EQ(CSprite::GetLiveCount(), before + 1);
}

// The graphics going (the graphics task's stop) ends every kill timer at once: its sprite goes,
// and no timer is left to hold a picture past the graphics, nor to stand in the way of the
// jobs made after it (a pass of the scheduler ends at the first job that is not due).
TEST_F(SpriteFactoryTest, KillTimersEndWithTheGraphics)
{
    testsupport::CFakeClock clock(5000);
    // A job that counts how often it runs. With interval 0 it is due in each pass, so a count that
    // stands still means the pass ended before reaching it.
    struct CCounting : vosk::CFakeThread
    {
        explicit CCounting(int& runs) : runs(runs)
        {
            SetInterval(0);
            Start();
        }
        void Update() override { ++runs; }
        // Refers to a variable of the test, which must outlive the job; the job is therefore
        // deleted before the test ends.
        int& runs;
    };
    const int before = CSprite::GetLiveCount();
    // Two timers of a minute each: the first is the only holder of its sprite, and the second
    // shares its sprite with the test. Ending the timers must delete one and spare the other.
    vosk::KillSpriteAfter(Handle(new CSprite), 60000);
    Handle kept(new CSprite);
    vosk::KillSpriteAfter(kept, 60000);
    vosk::UpdateFakeThreads(0);  // the timers are due once, then not for a minute
    int runs = 0;
    // Made after the timers, so it stands behind them in the list of jobs, and a timer that is not
    // yet due keeps it from running.
    auto* later = new CCounting(runs);
    vosk::UpdateFakeThreads(0);
    EXPECT_EQ(runs, 0) << "a waiting timer stands before the later job";
    EXPECT_EQ(CSprite::GetLiveCount(), before + 2);

    // The clock has not moved, so the timers are far from due. They end because of this call
    // alone.
    vosk::ReleaseSpritesAwaitingKill();
    EXPECT_EQ(CSprite::GetLiveCount(), before + 1) << "the sprite only a timer held has gone";
    vosk::UpdateFakeThreads(0);
    EXPECT_EQ(runs, 1);
    const auto* jobs = vosk::CAutoList<vosk::CFakeThread>::GetExistingList();
    ASSERT_NE(jobs, nullptr);
    // Looks at the list itself, because a finished timer left in it would show neither in the
    // sprite count nor always in the number of runs.
    EXPECT_EQ(jobs->size(), 1u) << "only the later job is left";
    delete later;
}

TEST_F(SpriteFactoryTest, TheSpriteRecordRoundTrips)
{
    // Starts from a named image, because the record stores the image by name and reading it back
    // loads that name again.
    CSprite* s = new CSprite(new CNamedPixel(40, 30, ETransforms::InPlace, "40x30.png"));
    s->SetPosition(12, -7);
    s->SetClipRect(CRect<int>(2, 3, 20, 10));
    s->SetScrollRect(CRect<int>(0, 0, 300, 200));
    s->SetZ(55);
    s->SetAlpha(128);
    s->SetRotationCenter(2.5f, 4.25f);

    vosk::CXmlNode* tree = vosk::XmlConvertFrom(*s, "Sprite");
    ASSERT_NE(tree, nullptr);
    std::string type;
    tree->ReadAttribute("type", type);
    EXPECT_EQ(type, "sprite_base");
    std::vector<std::string> order;
    for (int i = 0; i < tree->GetChildCount(); ++i)
        order.push_back(tree->GetChild(unsigned(i))->GetName());
    // The order of the elements is part of the format and is compared as a whole, so an extra key
    // would fail here as much as a missing one.
    EXPECT_EQ(order, (std::vector<std::string>{"ImageFilename", "ScrollRect", "CenterPoint", "ImageRect", "ClipRect",
                                                "Z", "Alpha"}));

    CSprite* read = new CSprite;
    vosk::XmlConvertTo(tree, *read);
    vosk::CXmlNode::FreeNode(tree);
    EXPECT_EQ(read->GetBaseImage()->GetFilename(), "40x30.png");
    // Position and size come back together. The size is the clip's 20 x 10 and not the 40 x 30 of
    // the image.
    EXPECT_EQ(read->GetRect(), CRect<int>(12, -7, 20, 10));
    EXPECT_EQ(read->GetClipRect(), CRect<int>(2, 3, 20, 10));
    EXPECT_EQ(read->GetScrollRect(), CRect<int>(0, 0, 300, 200));
    EXPECT_EQ(read->GetZ(), 55);
    EXPECT_EQ(read->GetAlpha(), 128);
    ASSERT_NE(read->GetRotationInfo(), nullptr);
    EXPECT_EQ(read->GetRotationInfo()->centerX, 2.5f);
    EXPECT_EQ(read->GetRotationInfo()->centerY, 4.25f);
    delete s;
    delete read;

    // The selection is written when its size differs from the sprite's, or when it lies away
    // from the image's corner; a sprite showing its whole image writes none.
    struct Case
    {
        CRect<int> clip, rect;
        bool written;
    };
    // The second case differs in width, 25 against 40. The third shows only a part of the image
    // and still writes nothing, since the sprite's own size says enough. The fourth has the same
    // sizes but starts at x 20, and that would be lost if it were not written.
    for (const Case& c : {Case{CRect<int>(0, 0, 40, 30), CRect<int>(0, 0, 40, 30), false},
                          Case{CRect<int>(0, 0, 40, 30), CRect<int>(0, 0, 25, 30), true},
                          Case{CRect<int>(0, 0, 20, 10), CRect<int>(0, 0, 20, 10), false},
                          Case{CRect<int>(20, 0, 20, 10), CRect<int>(0, 0, 20, 10), true}}) {
        CSprite sprite(new CNamedPixel(40, 30, ETransforms::InPlace, "40x30.png"));
        sprite.SetClipRect(c.clip);
        // Comes after the clip rectangle on purpose, because setting the clip also sets the
        // sprite's size. The other way round the width of 25 in the second case would be
        // overwritten with 40.
        sprite.SetRect(c.rect);
        vosk::CXmlNode* written = vosk::XmlConvertFrom(sprite, "Sprite");
        vosk::CXmlFileSys fs(written, vosk::CXmlFileSys::MODE_READ);
        EXPECT_EQ(fs.HasChild("ClipRect"), c.written);
        vosk::CXmlNode::FreeNode(written);
    }
}

TEST_F(SpriteFactoryTest, RecordValuesOutOfRangeAndMissingKeys)
{
    // The text put into the record after the image name, and what the sprite must hold afterwards.
    // The last field tells whether a scroll rect counts as set.
    struct Case
    {
        const char* body;
        int alpha;
        CRect<int> rect;
        bool scroll;
    };
    // Alpha is held between 0 and 255, and a word in its place leaves the default. Without an
    // ImageRect the rectangle stays empty although the image is 8 x 8. A scroll rect counts as
    // none when both of its sizes are zero, whatever its position; one size other than zero is
    // enough to keep it.
    const Case cases[] = {
        {"<Alpha>300</Alpha>", 255, CRect<int>(), false},
        {"<Alpha>-5</Alpha>", 0, CRect<int>(), false},
        {"<Alpha>soft</Alpha>", 255, CRect<int>(), false},
        {"<ImageRect x=\"1\" y=\"2\" w=\"3\" h=\"4\"/>", 255, CRect<int>(1, 2, 3, 4), false},
        {"<ScrollRect x=\"5\" y=\"5\" w=\"0\" h=\"0\"/>", 255, CRect<int>(), false},
        {"<ScrollRect x=\"5\" y=\"5\" w=\"0\" h=\"1\"/>", 255, CRect<int>(), true},
    };
    for (const Case& c : cases) {
        vosk::CXmlHandler handler;
        vosk::CXmlParser parser;
        parser.ParseString(std::string("<S><ImageFilename>8x8.png</ImageFilename>") + c.body + "</S>", handler);
        CSprite s;
        vosk::CXmlFileSys fs(handler.GetRootNode(), vosk::CXmlFileSys::MODE_READ);
        s.Serialize(fs);
        // The tree is freed before the checks, so the sprite must have taken its own copies of the
        // values.
        vosk::CXmlNode::FreeNode(handler.GetRootNode());
        EXPECT_EQ(s.GetAlpha(), c.alpha) << c.body;
        EXPECT_EQ(s.GetRect(), c.rect) << c.body;
        EXPECT_EQ(s.GetScrollRect() != CRect<int>(), c.scroll) << c.body;
    }
}

TEST_F(SpriteFactoryTest, ReadingARecordReplacesTheImagesTheSpriteHad)
{
    images->mode = ETransforms::Copies;
    vosk::SetSpriteBackgroundUsage(true);
    CSprite* s = new CSprite(new CNamedPixel(16, 16, ETransforms::Copies, "16x16.png"));
    s->SetAlpha(10);  // a transformed copy beside the base image, and a background buffer
    const int before = spritetest::LiveFakes();
    // The three surfaces are the base image, its faded copy and the background buffer. Reading a
    // record has to release all of them.
    EXPECT_EQ(before, 3);

    vosk::CXmlHandler handler;
    vosk::CXmlParser parser;
    parser.ParseString("<S><ImageFilename>4x4.png</ImageFilename><BackgroundUsage>0</BackgroundUsage></S>", handler);
    vosk::CXmlFileSys fs(handler.GetRootNode(), vosk::CXmlFileSys::MODE_READ);
    // Reads into a sprite that is already in use. The record's own BackgroundUsage of 0 goes
    // before the switch, which is still on at this point.
    s->Serialize(fs);
    vosk::CXmlNode::FreeNode(handler.GetRootNode());
    // Turned off again for the tests that follow; the switch is global and would give their
    // sprites buffers they do not count on.
    vosk::SetSpriteBackgroundUsage(false);
    EXPECT_EQ(spritetest::LiveFakes(), 1);  // only the new image
    EXPECT_EQ(s->GetBackgroundBuffer(), nullptr);
    EXPECT_EQ(s->GetBaseImage()->GetFilename(), "4x4.png");
    delete s;
}

TEST_F(SpriteFactoryTest, FilesIncludingThemselvesStopWithOneErrorLine)
{
    // A collection naming itself once, a slider naming itself as both parts, and a
    // collection naming itself eight times (which would be 8^16 loads without a bound).
    const std::string once = folder.File("once.xml");
    File("once.xml", "<C type=\"sprite_collection\"><SpriteEntry><SpriteFile>" + once + "</SpriteFile>"
                     "<CenterPos x=\"1\" y=\"1\"/></SpriteEntry></C>");
    const std::string slider = folder.File("slider.xml");
    File("slider.xml", "<S type=\"sprite_slider\"><TopSprite>" + slider + "</TopSprite><BottomSprite>" + slider +
                           "</BottomSprite></S>");
    const std::string wide = folder.File("wide.xml");
    std::string entries;
    for (int i = 0; i < 8; ++i)
        entries += "<SpriteEntry><SpriteFile>" + wide + "</SpriteFile></SpriteEntry>";
    File("wide.xml", "<C type=\"sprite_collection\">" + entries + "</C>");

    for (const std::string& file : {once, slider, wide}) {
        logtest::CRecordedLog log;
        const int before = CSprite::GetLiveCount();
        std::unique_ptr<CSprite> s(Factory()->LoadSprite(file));
        ASSERT_NE(s, nullptr);
        // The nesting limit alone is not enough, as a file naming itself several times multiplies
        // with each level. The number of sprites made in one read is therefore bounded as well.
        EXPECT_LE(CSprite::GetLiveCount() - before, CSpriteFactory::kMaxSpritesPerRead) << file;
        // One line for the whole read, however many references were refused. It must be an error
        // and name the file, so that the culprit can be found.
        ASSERT_EQ(Lines(log), 1) << file;
        EXPECT_EQ(log.listener.lines[0].second, vosk::LOG_ERROR);
        EXPECT_NE(log.listener.lines[0].first.find(file), std::string::npos);
        // Deleting the topmost sprite must release the whole chain below it, back to the count
        // from before the load.
        s.reset();
        EXPECT_EQ(CSprite::GetLiveCount(), before) << file;
    }

    // Sixteen levels are read; the sixteenth goes without its entry.
    std::unique_ptr<CSprite> top(Factory()->LoadSprite(once));
    const auto* level = dynamic_cast<const CSpriteCollection*>(top.get());
    // Starts at 1 for the topmost collection and adds one for each step down. The loop ends at the
    // first collection without entries; if an entry were no collection, the pointer would be null
    // and the ASSERT below would catch it.
    int depth = 1;
    while (level && !level->GetEntries().empty()) {
        ASSERT_EQ(level->GetEntries().size(), 1u);
        level = dynamic_cast<const CSpriteCollection*>(level->GetEntries()[0].sprite.Get());
        ++depth;
    }
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(depth, CSpriteFactory::kMaxNesting);
}

TEST_F(SpriteFactoryTest, TextSpritesReadTheSpriteRecordAndTheirBackdropThroughTheFactory)
{
    // The backdrop is given as a sprite file and not as an image name, so the text sprite has to
    // go through the factory to load it.
    const std::string backdrop = File("backdrop.xml", "<B><ImageFilename>40x12.png</ImageFilename>"
                                                      "<ImageRect w=\"40\" h=\"12\"/></B>");
    const std::string file = File("label.xml", "<T type=\"sprite_text\"><ImageRect x=\"5\" y=\"6\" w=\"40\" "
                                               "h=\"12\"/><Z>7</Z><Text>Oskar</Text><BackdropFile>" +
                                                   backdrop + "</BackdropFile></T>");
    std::unique_ptr<CSprite> made(Factory()->LoadSprite(file));
    auto* label = dynamic_cast<vosk::CTextSprite*>(made.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetParent(), Root());
    EXPECT_EQ(label->GetZ(), 7);
    EXPECT_EQ(label->GetRect().x, 5);
    ASSERT_NE(label->GetBackdrop(), nullptr);
    EXPECT_EQ(label->GetBackdrop()->GetFileName(), backdrop);
    // Like a collection's entries, the backdrop hangs on the root layer itself and not on the
    // label.
    EXPECT_EQ(label->GetBackdrop()->GetParent(), Root());

    // A text sprite that is its own backdrop stops like any file including itself.
    const std::string self = folder.File("self.xml");
    File("self.xml", "<T type=\"sprite_text\"><BackdropFile>" + self + "</BackdropFile></T>");
    logtest::CRecordedLog log;
    std::unique_ptr<CSprite> looped(Factory()->LoadSprite(self));
    ASSERT_NE(looped, nullptr);
    EXPECT_EQ(Lines(log), 1);
}

TEST_F(SpriteFactoryTest, DeepInlineNestingEndsWithoutRecursionTrouble)
{
    // All levels are inline in a single file, so no second file is ever opened. The limit must
    // therefore count nested elements as well as nested files, or 20000 levels of reading would
    // use up the stack.
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "<SpriteEntry><Sprite type=\"sprite_collection\">";
    for (int i = 0; i < 20000; ++i)
        text += "</Sprite></SpriteEntry>";
    logtest::CRecordedLog log;
    std::unique_ptr<CSprite> s(Factory()->LoadSprite(File("deep.xml", "<C type=\"sprite_collection\">" + text + "</C>")));
    ASSERT_NE(s, nullptr);
    // The refusal is reported where the limit is met and not again on each level on the way out.
    EXPECT_EQ(Lines(log), 1);
}

TEST_F(SpriteFactoryTest, BrokenFilesGiveADefaultSpriteAndAtMostOneLine)
{
    // A type of -1 means that no file is written and the load meets a missing one; the sprite must
    // then be of the base type 0. The number of lines is exact and not a limit.
    struct Case
    {
        const char* what;
        std::string text;
        int type;
        int lines;
    };
    // Bad content falls back to a plain sprite without a word, while two cases cost a line: asking
    // for the root layer, and a collection with entries that hold no sprite. The two empty entries
    // share one line, and the third entry is kept. Several numbers are the limits of int or beyond
    // them, such as 99999999999.
    const Case cases[] = {
        {"missing", "", -1, 0},
        {"empty", "", 0, 0},
        {"garbage", "\x01\xff<<<>>>&&;", 0, 0},
        {"truncated", "<Sprite type=\"sprite_base\"><ImageFilename>8x8.png</Image", 0, 0},
        {"unknown type", "<S type=\"sprite_nothing\"><ImageFilename>8x8.png</ImageFilename></S>", 0, 0},
        {"absurd numbers",
         "<S><ImageFilename>8x8.png</ImageFilename><ImageRect x=\"2147483647\" y=\"-2147483648\" w=\"-5\" "
         "h=\"99999999999\"/><ClipRect x=\"-2147483648\" y=\"2147483647\" w=\"2147483647\" h=\"-1\"/>"
         "<CenterPoint x=\"1e38\" y=\"-3e38\"/><Z>-2147483648</Z><Resize size_x=\"-7\" size_y=\"2147483647\"/></S>",
         0, 0},
        {"the root layer", "<S type=\"sprite_screenlayer\"><Z>5</Z></S>", 0, 1},
        {"empty entries",
         "<C type=\"sprite_collection\"><SpriteEntry/><SpriteEntry><CenterPos x=\"1\" y=\"2\"/></SpriteEntry>"
         "<SpriteEntry><Sprite><ImageFilename>8x8.png</ImageFilename></Sprite></SpriteEntry></C>",
         6, 1},
        {"absurd slider",
         "<S type=\"sprite_slider\" resize_rect=\"0\"><TopRect x=\"2147483647\" y=\"0\" w=\"2147483647\" h=\"1\"/>"
         "<BottomRect x=\"-2147483648\" w=\"-3\"/><TopSprite>8x8.png</TopSprite><BottomSprite>8x8.png</BottomSprite>"
         "<Value>3.4e38</Value></S>",
         5, 0},
    };
    for (const Case& c : cases) {
        const std::string file = c.type < 0 ? folder.File("none.xml") : File("broken.xml", c.text);
        logtest::CRecordedLog log;
        std::unique_ptr<CSprite> s(Factory()->LoadSprite(file));
        ASSERT_NE(s, nullptr) << c.what;
        EXPECT_EQ(s->GetType(), std::max(c.type, 0)) << c.what;
        // The root layer must not be handed out for a file, because the caller deletes what it
        // gets.
        EXPECT_NE(s.get(), static_cast<CSprite*>(Root())) << c.what;
        EXPECT_EQ(s->GetFileName(), file) << c.what;
        EXPECT_EQ(Lines(log), c.lines) << c.what;
        // Only plain sprites hang on the root layer themselves. Collections and sliders have no
        // parent, as their parts are attached instead.
        if (c.type <= 0) {
            EXPECT_EQ(s->GetParent(), Root()) << c.what;
        }
        if (auto* collection = dynamic_cast<CSpriteCollection*>(s.get())) {
            EXPECT_EQ(collection->GetEntries().size(), 1u);
        }
        // Whatever was read moves and turns without trouble.
        s->SetPosition(-2147483647, 2147483647);
        // Turning after the move makes the sprite work out its middle from a corner near the
        // limits of int. Nothing is compared here; what counts is that the calls return, and that
        // sanitized builds have something to watch.
        s->SetCenterRotation(2.0f);
        if (auto* slider = dynamic_cast<CSliderSprite*>(s.get()))
            slider->SetValue(0.5f);
    }
}

}  // namespace

namespace {

// The same absurd files on the real surfaces, drawn on the real device: nothing overflows,
// and each file costs at most one line.
TEST(SpriteFactoryOnTheDevice, AbsurdFilesLoadAndDrawQuietly)
{
    gfxengine::CGfxRig rig;
    gfxengine::CImageFolder folder;
    // Each of the 256 pixels gets its own low byte, x * 16 + y, which runs from 0 to 255, and all
    // share the alpha 0x80, so that drawing has to blend.
    const std::string image = folder.Png("soft.png", 16, 16, [](int x, int y) { return 0x80ff0000u | uint32_t(x * 16 + y); });
    // Puts a layer of the immediate mode in place of the present one before anything is loaded, so
    // the sprites below are drawn through it.
    vosk::CScreenLayer::GetSingleton()->SetScreenLayer(new vosk::CScreenLayerImmediateMode);
    // The rectangles combine the largest and smallest int, so that adding a width to a position or
    // changing a sign would leave the range of int. The third body names an image that does not
    // exist, and the last does the same to a slider's parts.
    const std::string bodies[] = {
        "<S><ImageFilename>" + image +
            "</ImageFilename><ImageRect x=\"2147483647\" y=\"-2147483648\" w=\"2147483647\" h=\"2147483647\"/>"
            "<ClipRect x=\"-2147483648\" y=\"2147483647\" w=\"2147483647\" h=\"-2147483648\"/><Alpha>7</Alpha></S>",
        "<S><ImageFilename>" + image +
            "</ImageFilename><ImageRect x=\"-2147483648\" y=\"0\" w=\"-2147483648\" h=\"5\"/>"
            "<ScrollRect x=\"2147483647\" y=\"2147483647\" w=\"2147483647\" h=\"2147483647\"/>"
            "<CenterPoint x=\"3e38\" y=\"-3e38\"/><Resize size_x=\"2147483647\" size_y=\"2147483647\"/></S>",
        "<S><ImageFilename>" + folder.File("missing.png") + "</ImageFilename><ImageRect w=\"9\" h=\"9\"/></S>",
        "<S type=\"sprite_slider\" resize_rect=\"0\"><TopRect x=\"2147483647\" w=\"2147483647\" h=\"3\"/>"
        "<TopSprite>" + image + "</TopSprite><BottomSprite>" + image + "</BottomSprite><Value>0.7</Value></S>",
    };
    int index = 0;
    for (const std::string& body : bodies) {
        const std::string file = folder.File("absurd" + std::to_string(index++) + ".xml");
        std::ofstream(file) << body;
        logtest::CRecordedLog log;
        std::unique_ptr<CSprite> s(CSpriteFactory::GetSingleton()->LoadSprite(file));
        ASSERT_NE(s, nullptr) << body;
        s->SetCenterRotation(1.0f);
        // Updates the layer and then runs a frame with no drawing of its own, so the loaded sprite
        // really passes through the device and is not only stored.
        vosk::CScreenLayer::GetSingleton()->Update();
        rig.Frame([] {});
        // The second round repeats this with the sprite moved almost to the limits of int, now
        // with the turn from above still in force.
        s->SetPosition(-2147483647, 2147483647);
        vosk::CScreenLayer::GetSingleton()->Update();
        rig.Frame([] {});
        // The same count as the fixture's Lines, written out here because this plain TEST has no
        // fixture to borrow it from.
        int lines = 0;
        for (const auto& line : log.listener.lines)
            lines += line.second >= vosk::LOG_DEBUG ? 1 : 0;
        EXPECT_LE(lines, 1) << body;
    }
    // The sprites of the loop are gone by now, each at the end of its round, and the rig is still
    // alive. The layer thus goes after what hung on it and before the device.
    vosk::CScreenLayer::Delete();
}

}  // namespace
