// The graphics facade with and without a factory, the null surface, the CPU pixel buffer,
// the camera and the sheet operations (on CPU surfaces of the test's own).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vosk/gfx/camera.h"
#include "vosk/gfx/gfxglobals.h"
#include "vosk/gfx/pixel.h"
#include "vosk/tasks/log_test_support.h"

namespace {

using vosk::CPixelColor;
using vosk::CRect;
using vosk::IPixel;

// Returns a copy of the recorded lines as pairs of text and level, so one comparison checks
// wording, level, order and count together.
std::vector<std::pair<std::string, int>> Lines(const logtest::CRecordedLog& log) { return log.listener.lines; }

TEST(GfxFacade, WithoutAFactoryWarnsAndAnswersTheNullSurface)
{
    // The expected warnings hold only while no factory is installed, so a leftover one ends the
    // test here.
    ASSERT_EQ(Gfx::GetGfxFactory(), nullptr);
    IPixel* null = vosk::CPixelNull::GetInstance();
    logtest::CRecordedLog log;
    EXPECT_EQ(Gfx::NewBuffer(4, 4), null);
    EXPECT_EQ(Gfx::NewBuffer(4, 4), null);
    EXPECT_EQ(Gfx::NewBufferLike(null), null);
    EXPECT_EQ(Gfx::LoadImage("data/gui/none.png"), null);
    Gfx::PreloadImage("data/gui/none.png");
    Gfx::UnloadImage("data/gui/none.png");
    Gfx::FreeImage(null);
    EXPECT_EQ(Gfx::NewBufferWithColor(4, 4, 0xff0000ffu), null);  // no line for this one
    const int W = vosk::LOG_WARNING;
    // Repeated calls log again each time: the first two lines come from the two NewBuffer calls.
    // The third comes from NewBufferLike, which reports under NewBuffer's name. The texts are
    // compared literally, with their line ends.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Gfx::NewBuffer() - no GFXFactory given, cannot create graphics surface.\n", W},
        {"Gfx::NewBuffer() - no GFXFactory given, cannot create graphics surface.\n", W},
        {"Gfx::NewBuffer() - no GFXFactory given, cannot create graphics surface.\n", W},
        {"Gfx::LoadImage() - no GFXFactory given, cannot create graphics surface.\n", W},
        {"Gfx::PreloadImage() - no GFXFactory given, cannot preload graphics surface.\n", W},
        {"Gfx::UnloadImage() - no GFXFactory given, cannot preload graphics surface.\n", W},
        {"Gfx::FreeImage() - no GFXFactory given, cannot free graphics surface.\n", W}};
    EXPECT_EQ(Lines(log), expected);
    EXPECT_TRUE(null->IsNull());  // still intact
}

TEST(GfxFacade, TheNullSurfaceIsHarmless)
{
    IPixel* null = vosk::CPixelNull::GetInstance();
    EXPECT_TRUE(null->IsNull());
    EXPECT_TRUE(null->IsEmpty());
    EXPECT_EQ(null->GetType(), 0);
    EXPECT_EQ(null->GetPixel(3, 3), CPixelColor(255, 0, 255, 255));
    // Operations that hand back a surface answer the null surface itself, so a caller can chain
    // calls on the result without checking it.
    for (IPixel* made : {null->Resize(8, 8), null->Rotate(45), null->SetAlpha(3), null->Clone()})
        EXPECT_EQ(made, null);
    EXPECT_TRUE(null->GetPixelData().IsEmpty());
    EXPECT_FALSE(null->BlitTo(null));
    EXPECT_FALSE(null->BlitTo(null, CRect<int>(0, 0, 1, 1), CRect<int>(0, 0, 1, 1)));
    EXPECT_FALSE(null->BlitTo(null, CRect<int>(0, 0, 1, 1), CRect<int>(0, 0, 1, 1), vosk::math::CVector2<float>(0, 0)));
    EXPECT_EQ(null->GetBrushBlitter(), nullptr);
    EXPECT_EQ(null->GetPixelBuffer(true), nullptr);
    // The rectangle is dropped, not stored: the next two checks still see an empty one that counts
    // as unchanged.
    null->SetRect(CRect<int>(1, 2, 3, 4));
    EXPECT_EQ(null->GetRect(), CRect<int>(0, 0, 0, 0));
    EXPECT_FALSE(null->IsRectChanged());
    EXPECT_FALSE(null->SaveTo("never.png"));
    EXPECT_EQ(null->GetScale(), (vosk::math::CVector2<float>(1, 1)));
    EXPECT_TRUE(null->GetColor().empty());
    EXPECT_EQ(null->GetFilename(), "");
}

TEST(GfxGlobals, TheScreenSurfaceAndTheSwitches)
{
    vosk::CPixelNull* stand = vosk::CPixelNull::GetInstance();
    vosk::SetScreenSurface(stand);
    EXPECT_EQ(vosk::GetScreenSurface(), stand);
    // A null pointer is stored and returned as it is; it is not replaced by the null surface, so
    // users of the screen surface have to expect nullptr.
    vosk::SetScreenSurface(nullptr);  // after the graphics task stopped: none
    EXPECT_EQ(vosk::GetScreenSurface(), nullptr);

    EXPECT_FALSE(vosk::g_SpriteBackgrounds);
    vosk::SetSpriteBackgroundUsage(true);
    EXPECT_TRUE(vosk::g_SpriteBackgrounds);
    // Restores the value the test found, because the switch is a global that outlives this test.
    vosk::SetSpriteBackgroundUsage(false);
}

TEST(GfxFacade, TheFactoryIsInstalledDeletedAndReached)
{
    struct CCountingFactory : vosk::CGfxFactory
    {
        // The record lives outside the factory because the destructor writes to it too, and
        // "deleted" must still be readable once the factory is gone.
        std::vector<std::string>* calls;
        explicit CCountingFactory(std::vector<std::string>* calls) : calls(calls) {}
        ~CCountingFactory() override { calls->push_back("deleted"); }
        IPixel* NewBufferWithColor(int w, int h, const CPixelColor& c) override
        {
            calls->push_back("color " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(c.r) + "," +
                             std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a));
            return nullptr;
        }
        IPixel* NewBuffer(int, int) override { return nullptr; }
        IPixel* LoadImage(const std::string& f, const CPixelColor& key) override
        {
            calls->push_back("load " + f + " " + std::to_string(key.Get32()));
            return nullptr;
        }
        IPixel* NewBufferLike(IPixel*) override { return nullptr; }
        void FreeImage(IPixel*) override { calls->push_back("free"); }
    };
    std::vector<std::string> calls;
    // The facade takes ownership: DeleteGfxFactory destroys the factory, so the test must not
    // delete it or use the pointer afterwards.
    auto* factory = new CCountingFactory(&calls);
    EXPECT_EQ(Gfx::SetGfxFactory(factory), factory);
    // Shows the packing of a colour number, lowest byte first: 0x80402010 gives red 0x10 = 16,
    // green 0x20 = 32, blue 0x40 = 64 and alpha 0x80 = 128.
    Gfx::NewBufferWithColor(3, 2, 0x80402010u);
    // With no key given the factory receives 4294902015, which is 0xffff00ff: red, blue and alpha
    // 255 and green 0, the same opaque magenta the null surface answers for a pixel.
    Gfx::LoadImage("a.png");
    // The null pointer is passed on to the factory, which records "free"; a factory must therefore
    // cope with null here.
    Gfx::FreeImage(nullptr);
    Gfx::PreloadImage("a.png");  // the interface's defaults do nothing
    Gfx::DeleteGfxFactory();
    EXPECT_EQ(Gfx::GetGfxFactory(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"color 3x2 16,32,64,128", "load a.png 4294902015", "free", "deleted"}));
}

TEST(PixelBuffer, AllocatesZeroedPixelsAndAddressesThemWithItsOffsets)
{
    vosk::CPixelBuffer buffer(4, 3);
    ASSERT_NE(buffer.data, nullptr);
    // The pitch counts pixels, not bytes: 4 for a width of 4.
    EXPECT_EQ(buffer.pitch, 4);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(buffer.data[i], 0u);
    buffer.xOffset = 1;
    buffer.yOffset = 1;
    // Both offsets are added before the index is formed: row 1 + 1 = 2 and column 1 + 2 = 3 give 2
    // * 4 + 3 = 11, the last of the 12 pixels.
    buffer.Pixel(2, 1) = 7;
    EXPECT_EQ(buffer.data[(1 + 1) * 4 + 1 + 2], 7u);

    // Sizes that must be refused: 32768 x 32768 is 2^30 pixels, or 2^32 bytes at four bytes each,
    // and the others are zero or negative. A refused buffer reports width and height 0, so loops
    // over its size never touch the null data.
    for (auto size : {std::make_pair(1 << 15, 1 << 15), std::make_pair(0, 5), std::make_pair(-3, 4)}) {
        vosk::CPixelBuffer refused(size.first, size.second);
        EXPECT_EQ(refused.data, nullptr);
        EXPECT_EQ(refused.width, 0);
        EXPECT_EQ(refused.height, 0);
    }
}

TEST(Camera, TheIdentityCameraServesUntilTheGameStoresItsOwn)
{
    vosk::ICamera* identity = vosk::GetCamera();
    EXPECT_EQ(identity, vosk::CCameraNull::GetInstance());
    EXPECT_EQ(vosk::GetCamera(), identity);
    EXPECT_TRUE(identity->IsIdentity());

    const vosk::CTransformedRect r = identity->TransformRect(CRect<float>(10, 20, 30, 40), 15);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.w, 30);
    EXPECT_EQ(r.h, 40);
    EXPECT_EQ(r.angle, 15);
    EXPECT_EQ(r.flag, 1);

    // Coordinates from 0 up map to themselves, but negative ones come out one higher: -3 gives -2,
    // -10 gives -9 and -1 gives 0. The table fixes this, so a change of rounding shows up here.
    const struct
    {
        int x, y, wx, wy;
    } table[] = {{5, 7, 5, 7}, {-3, 0, -2, 0}, {0, -1, 0, 0}, {-1, -10, 0, -9}, {1023, 767, 1023, 767}};
    for (const auto& row : table) {
        const vosk::math::CVector2<int> w = identity->ScreenToWorld(vosk::math::CVector2<int>(row.x, row.y));
        EXPECT_EQ(w, vosk::math::CVector2<int>(row.wx, row.wy)) << row.x << "," << row.y;
    }

    // The factor one half stands only in TransformRect, while ScreenToWorld is inherited. That
    // 100, 40 becomes 50, 20 shows that the base class derives its answer from the overridden
    // TransformRect.
    struct CHalf : vosk::ICamera
    {
        bool IsIdentity() override { return false; }
        vosk::CTransformedRect TransformRect(const CRect<float>& r, float a) override
        {
            return vosk::CTransformedRect{r.x * 0.5f, r.y * 0.5f, r.w * 0.5f, r.h * 0.5f, a, 1};
        }
    } half;
    vosk::SetCamera(&half);
    EXPECT_EQ(vosk::GetCamera(), &half);
    EXPECT_EQ(half.ScreenToWorld(vosk::math::CVector2<int>(100, 40)), vosk::math::CVector2<int>(50, 20));
    // The camera is stored as a bare pointer to a local object, so it must be taken out before the
    // test returns. Null brings the identity camera back.
    vosk::SetCamera(nullptr);
    EXPECT_EQ(vosk::GetCamera(), identity);
}

// A CPU surface of the test: blits copy pixels one to one and are recorded.
class CSheet : public IPixel
{
public:
    // Starts fully transparent, so a pixel no blit has reached can be told by its alpha of 0.
    CSheet(int w, int h) : pixels(w, h) { pixels.Fill(CPixelColor(0, 0, 0, 0)); }
    bool IsNull() const override { return false; }
    int GetType() const override { return 7; }
    bool IsEmpty() const override { return false; }
    void PutPixel(int x, int y, const CPixelColor& c) override { pixels.Set(x, y, c); }
    CPixelColor GetPixel(int x, int y) const override { return pixels.Get(x, y); }
    void Clean(const CRect<int>&) override {}
    int GetWidth() const override { return pixels.GetWidth(); }
    int GetHeight() const override { return pixels.GetHeight(); }
    IPixel* Resize(int, int) override { return this; }
    IPixel* Rotate(float) override { return this; }
    IPixel* SetAlpha(unsigned char) override { return this; }
    IPixel* Clone() override { return this; }
    vosk::CPixelArray GetPixelData() override { return pixels; }
    using IPixel::BlitTo;
    // Copies without scaling, over the smaller of the two sizes, and drops what falls past the
    // target's right or bottom edge. The source rectangle must lie inside this sheet and the
    // target position must not be negative, as neither is checked. A target that is not a CSheet
    // gives false.
    bool BlitTo(IPixel* target, const CRect<int>& s, const CRect<int>& d) override
    {
        auto* sheet = dynamic_cast<CSheet*>(target);
        if (!sheet)
            return false;
        // Recorded on the source sheet, with the rectangles as asked for and before any cutting,
        // so tests see exactly what the sheet operation requested.
        blits.push_back({s, d});
        for (int y = 0; y < s.h && y < d.h; ++y)
            for (int x = 0; x < s.w && x < d.w; ++x)
                if (d.x + x < sheet->GetWidth() && d.y + y < sheet->GetHeight())
                    sheet->pixels.Set(d.x + x, d.y + y, pixels.Get(s.x + x, s.y + y));
        return true;
    }
    bool BlitTo(IPixel* target) override
    {
        // Both rectangles take this sheet's size, so the whole sheet lands at the target's top
        // left corner.
        return BlitTo(target, CRect<int>(0, 0, GetWidth(), GetHeight()), CRect<int>(0, 0, GetWidth(), GetHeight()));
    }
    vosk::IBrushBlittingInterface* GetBrushBlitter() override { return nullptr; }
    void SetRect(const CRect<int>&) override {}
    CRect<int> GetRect() const override { return CRect<int>(0, 0, GetWidth(), GetHeight()); }
    bool IsRectChanged() const override { return false; }
    int GetWholeWidth() const override { return GetWidth(); }
    int GetWholeHeight() const override { return GetHeight(); }
    int GetX() const override { return 0; }
    int GetY() const override { return 0; }
    void SetProperty(int, const vosk::CAnyContainer&) override {}
    bool SaveTo(const std::string&) override { return false; }
    void AddDirtyRect(const CRect<int>&) override {}

    vosk::CPixelArray pixels;
    std::vector<std::pair<CRect<int>, CRect<int>>> blits;
};

struct CSheetFactory : vosk::CGfxFactory
{
    // Owns every sheet the factory hands out. They are deleted only with the factory, and
    // FreeImage does nothing, so results stay valid until TearDown and none is deleted twice.
    std::vector<CSheet*> made;
    ~CSheetFactory() override
    {
        for (CSheet* s : made)
            delete s;
    }
    // The colour is ignored; the new sheet is transparent like the others.
    IPixel* NewBufferWithColor(int w, int h, const CPixelColor&) override { return NewBuffer(w, h); }
    IPixel* NewBuffer(int w, int h) override
    {
        made.push_back(new CSheet(w, h));
        return made.back();
    }
    IPixel* LoadImage(const std::string&, const CPixelColor&) override { return nullptr; }
    IPixel* NewBufferLike(IPixel*) override { return nullptr; }
    void FreeImage(IPixel*) override {}
};

class SheetTest : public ::testing::Test
{
protected:
    // Hands ownership to the facade; TearDown destroys the factory through it, and with it the
    // sheets. GoogleTest builds a new fixture for each test, so every test starts with a fresh
    // factory and an empty list.
    void SetUp() override { Gfx::SetGfxFactory(factory); }
    void TearDown() override { Gfx::DeleteGfxFactory(); }
    CSheetFactory* factory = new CSheetFactory;
};

TEST_F(SheetTest, RegridPutsEveryCellAtItsOwnSizeIntoTheCornerOfItsNewCell)
{
    CSheet source(64, 32);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 32; ++y)
            source.PutPixel(x, y, CPixelColor(x < 32 ? 10 : 20, 0, 0, 255));
    // The 64 x 32 source holds two 32 x 32 cells in one row, so new cells of 40 x 40 make 80 x 40.
    // The position 5, 5 in the old cell has no effect: the blits begin at 0, 0.
    auto* result = dynamic_cast<CSheet*>(Gfx::RegridImage(&source, CRect<int>(5, 5, 32, 32), CRect<int>(0, 0, 40, 40)));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetWidth(), 80);
    EXPECT_EQ(result->GetHeight(), 40);
    using B = std::pair<CRect<int>, CRect<int>>;
    EXPECT_EQ(source.blits, (std::vector<B>{{CRect<int>(0, 0, 32, 32), CRect<int>(0, 0, 32, 32)},
                                            {CRect<int>(32, 0, 32, 32), CRect<int>(40, 0, 32, 32)}}));
    // Column 31 is the last copied one, 32 to 39 are the first cell's gap, 40 starts the second
    // cell, and 72 = 40 + 32 starts its gap.
    EXPECT_EQ(result->GetPixel(31, 31).r, 10);
    EXPECT_EQ(result->GetPixel(32, 0).a, 0);  // the rest of the new cell stays clear
    EXPECT_EQ(result->GetPixel(40, 0).r, 20);
    EXPECT_EQ(result->GetPixel(72, 0).a, 0);
}

TEST_F(SheetTest, PackMovesTheUsedColumnsOfEachCellToItsLeftEdge)
{
    // Two 10 x 4 cells: the first uses columns 3..5 (column 4 only in its last row), the
    // second columns 12..19, wider than the cell less the margin.
    CSheet source(20, 4);
    for (int y = 0; y < 4; ++y) {
        source.PutPixel(3, y, CPixelColor(1, 0, 0, 200));
        source.PutPixel(5, y, CPixelColor(3, 0, 0, 200));
        for (int x = 12; x < 20; ++x)
            source.PutPixel(x, y, CPixelColor(9, 0, 0, 100));
    }
    // Alpha 1 in a single pixel is the faintest content column 4 can have; the range found still
    // runs from 3 to 5 in one piece.
    source.PutPixel(4, 3, CPixelColor(2, 0, 0, 1));
    // The answer keeps the cell's full height and narrows only x and width. A cell with no used
    // column, like columns 0 to 2 below, gives an all-zero rectangle.
    EXPECT_EQ(Gfx::FindUsedColumns(&source, CRect<int>(0, 0, 10, 4)), CRect<int>(3, 0, 3, 4));
    EXPECT_EQ(Gfx::FindUsedColumns(&source, CRect<int>(0, 0, 3, 4)), CRect<int>(0, 0, 0, 0));

    auto* packed = dynamic_cast<CSheet*>(Gfx::PackImageCells(&source, CRect<int>(0, 0, 10, 4), 3));
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->GetWidth(), 20);
    using B = std::pair<CRect<int>, CRect<int>>;
    // Each cell's content goes to the cell's left edge plus the margin of 3: 0 + 3 = 3 and 10 + 3
    // = 13. The second cell uses 8 columns but has room for 10 - 3 = 7, so column 19 is left out.
    EXPECT_EQ(source.blits, (std::vector<B>{{CRect<int>(3, 0, 3, 4), CRect<int>(3, 0, 3, 4)},
                                            {CRect<int>(12, 0, 7, 4), CRect<int>(13, 0, 7, 4)}}));
}

TEST_F(SheetTest, CellsWithoutSizeGiveTheNullSurface)
{
    CSheet source(8, 8);
    logtest::CRecordedLog log;
    EXPECT_TRUE(Gfx::RegridImage(&source, CRect<int>(0, 0, 0, 4), CRect<int>(0, 0, 4, 4))->IsNull());
    EXPECT_TRUE(Gfx::PackImageCells(&source, CRect<int>(0, 0, 4, -1), 0)->IsNull());
    // One line for each refused call, whether the size is zero or negative.
    EXPECT_EQ(log.listener.lines.size(), 2u);
    // The size is checked before a buffer is asked for, so a refusal leaves no surface behind.
    EXPECT_TRUE(factory->made.empty());
}

}  // namespace
