// The graphics bridge with real pictures: a body picture painted from its drawing data, and
// the selection outline painted with the game's dashed brushes on the graphics device.
#include <gtest/gtest.h>

#include <filesystem>

#include "paint_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cpindlegraphicsbridge.h"

namespace {

using namespace painttest;
using pindle::CPindleGraphicsBridge;

// Both dashed brushes are copied under the same relative paths that the bridge asks for, so
// painting an outline finds them in the test's working folder. The camera is dropped before and
// after each test, which keeps the fixed pixel numbers below free of an earlier test's view.
class GraphicsBridgePaintTest : public PaintTest
{
protected:
    void SetUp() override
    {
        PaintTest::SetUp();
        std::filesystem::copy_file(GameFolder() / "data/gfx/dashed_double_brush.xml", "data/gfx/dashed_double_brush.xml");
        std::filesystem::copy_file(GameFolder() / "data/gfx/dashed_double_brush.png", "data/gfx/dashed_double_brush.png");
        pindle::CCamera::Delete();
    }
    void TearDown() override
    {
        pindle::CCamera::Delete();
        PaintTest::TearDown();
    }

    // A square stroke of the game's brush, 100 pixels a side, turning about its middle.
    static pindle::CPindleDrawingDataCollection* Square()
    {
        // The first corner is repeated at the end: five points give four sides and a closed
        // stroke.
        const Points square = {Vec2f(100, 100), Vec2f(200, 100), Vec2f(200, 200), Vec2f(100, 200), Vec2f(100, 100)};
        auto* stroke = new pindle::CPindleDrawingData(square, 200, 30, 30, 255, Vec2i(150, 150));
        stroke->brushFile = "data/gfx/pindle_brush.xml";
        auto* collection = new pindle::CPindleDrawingDataCollection;
        collection->AddDrawing(stroke);
        return collection;
    }
};

TEST_F(GraphicsBridgePaintTest, TheSelectionOutlineIsADashedStrokeOverThePicture)
{
    std::unique_ptr<pindle::CPindleDrawingDataCollection> drawing(Square());
    pindle::CSpriteHandle picture = pindle::CreateDrawing(drawing.get(), 0, 1.0f);
    ASSERT_FALSE(picture.IsNull());

    pindle::CPindleGraphicsBridgeFactory factory;
    std::unique_ptr<CPindleGraphicsBridge> bridge(factory.CreateWithSprite(nullptr, picture));
    // The bridge gets a square of its own, because the first one still belongs to the unique_ptr
    // above.
    bridge->AddDrawingData(Square());
    bridge->Update(b2Vec2(-2, 1), 0.0f, b2Vec2(0, 0));

    bridge->SetSelectionHighlight(1);
    const pindle::CSpriteHandle outline = bridge->GetHighlightSprite();
    ASSERT_FALSE(outline.IsNull());
    EXPECT_GT(CountPainted(PixelsOf(outline.Get())), 100);
    EXPECT_EQ(outline->GetAbsoluteCenterPoint(), picture->GetAbsoluteCenterPoint()) << "over the picture";
    // At 32 pixels per unit, body position (-2, 1) is 64 left of and 32 below the origin's pixel
    // (512, 584).
    EXPECT_EQ(picture->GetAbsoluteCenterPoint(), Vec2f(512 - 64, 584 + 32));
    // Copied now, since the highlight is removed before the second outline is painted for
    // comparison.
    const vosk::CPixelArray single = PixelsOf(outline.Get());

    // A line's outline uses the double dashed brush.
    bridge->SetSelectionHighlight(0);
    EXPECT_TRUE(bridge->GetHighlightSprite().IsNull());
    bridge->SetDrawingKind(CPindleGraphicsBridge::kKindLine);
    bridge->SetSelectionHighlight(1);
    ASSERT_FALSE(bridge->GetHighlightSprite().IsNull());
    // Same square and same place, so the differing pixels come from the brush.
    EXPECT_GT(CountDifferent(PixelsOf(bridge->GetHighlightSprite().Get()), single), 100);
    bridge->SetSelectionHighlight(0);
}

}  // namespace
