// The graphics bridge on fake surfaces: pictures placed through the camera (on the first
// update even at the origin, never again while nothing moves), rope pieces stretched between
// segments, tints, extra pictures and the highlight overlay, the selection outline through an
// outline painter, drawings for the level picture and the eraser, rope neighbours unlinked on
// deletion, outlines queued for the wireframe view.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "physics_test_support.h"
#include "pindle_full/ccamera.h"
#include "pindle_full/cpindledrawingdata.h"
#include "pindle_full/cpindlegraphicsbridge.h"
#include "pindle_full/icollisionlistener.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"
#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/gfx/sprite_fakes.h"
#include "vosk/tasks/fakethread.h"

namespace {

using physicstest::MakeBox;
using physicstest::MakeCircle;
using pindle::CCamera;
using pindle::CPindleGraphicsBridge;
using pindle::CSpriteHandle;
using spritetest::CFakePixel;
typedef vosk::math::CVector2<float> Vec2f;
typedef vosk::math::CVector2<int> Vec2i;

const float kPi = 3.14159265f;

// Counts the placing calls the bridge makes.
class CCountingSprite : public vosk::CSprite
{
public:
    explicit CCountingSprite(vosk::IPixel* image) : vosk::CSprite(image) {}
    void SetCenterRotation(float radians) override
    {
        // Both overrides add to one counter and then forward, so the sprite really moves and its
        // centre and angle can be checked too.
        ++calls;
        vosk::CSprite::SetCenterRotation(radians);
    }
    void SetCenterPosition(const vosk::math::CVector2<float>& point) override
    {
        ++calls;
        vosk::CSprite::SetCenterPosition(point);
    }
    int calls = 0;
};

// Keeps the tint given to it.
class CTintedPixel : public CFakePixel
{
public:
    CTintedPixel(int w, int h) : CFakePixel(w, h) {}
    void SetProperty(int key, const vosk::CAnyContainer& value) override
    {
        // Only the colour key is recorded, and its value must hold a CPixelColor because the cast
        // result is dereferenced. Each property still reaches the fake, recorded or not.
        if (key == vosk::kPropertyColor)
            tints.push_back(*vosk::CAnyContainerPtrCast<vosk::CPixelColor>(value));
        CFakePixel::SetProperty(key, value);
    }
    std::vector<vosk::CPixelColor> tints;
};

// Records what it is asked to paint and answers a canvas sprite.
class CPainterSpy : public pindle::IOutlinePainter
{
public:
    // The arguments are copied into fields because they arrive as references and the tests read
    // them after the call. The canvas is as large as the box between the two corners, cut to whole
    // pixels.
    CSpriteHandle PaintOutline(const pindle::CPindleDrawingData& drawing, const std::string& brushFile,
                            const vosk::CColor<unsigned char>& colour, const Vec2f& corner1,
                            const Vec2f& corner2) override
    {
        points = drawing.Points;
        brush = brushFile;
        tint = colour;
        c1 = corner1;
        c2 = corner2;
        ++painted;
        last = new vosk::CSprite(new CFakePixel(int(corner2.x - corner1.x), int(corner2.y - corner1.y)));
        return CSpriteHandle(last);
    }
    std::vector<Vec2f> points;
    std::string brush;
    vosk::CColor<unsigned char> tint;
    Vec2f c1, c2;
    int painted = 0;
    // Not an owner: the returned handle keeps the sprite alive. Use this pointer only while some
    // handle still holds the sprite.
    vosk::CSprite* last = nullptr;
};

// The smallest listener that can be created, for tests of attaching and replacing one; its
// callbacks do nothing.
class CNoteListener : public pindle::ICollisionListener
{
public:
    std::string GetType() const override { return "note"; }
    void OnBodyRemoved() override {}
    void OnCollision(b2Body*, float, const b2Vec2&, std::uint32_t) override {}
    void Serialize(vosk::CXmlFileSys&) override {}
};

// The camera and the polygon queue are global, so they are reset around each test; otherwise
// leftover polygons would spoil the counts. No test steps the world: bodies stay where they were
// made and the tests pass positions to Update by hand.
class GraphicsBridgeTest : public spritetest::FakeSurfaceTest
{
protected:
    void SetUp() override
    {
        FakeSurfaceTest::SetUp();
        CCamera::Delete();
        Queue()->polygons.clear();
        Queue()->stale = false;
    }
    void TearDown() override
    {
        CCamera::Delete();
        Queue()->polygons.clear();
        FakeSurfaceTest::TearDown();
    }

    static vosk::impl::CPolygonQueue* Queue() { return vosk::impl::CGlobalD3D::GetSingleton()->GetPolygonQueue(); }
    // Expected points made with this follow the camera's own conversion, so they show agreement
    // with the camera and not its scale. The scale and origin are pinned by tests with plain
    // numbers such as (512, 584).
    static Vec2i Pixels(float x, float y) { return CCamera::GetSingleton()->PhysicsToPixels(b2Vec2(x, y)); }

    // The position is the top-left corner. With no centre point set, the absolute centre is the
    // middle: 40 x 40 at (100, 100) gives (120, 120).
    static CSpriteHandle Sprite(int w, int h, int x = 0, int y = 0)
    {
        CSpriteHandle s(new vosk::CSprite(new CFakePixel(w, h)));
        s->SetPosition(x, y);
        return s;
    }
    static Vec2f Centre(const CSpriteHandle& s) { return s->GetAbsoluteCenterPoint(); }

    // As a fixture member it outlives the bridges made in a test body. That order matters because
    // deleting a bridge can reach the bodies of its rope neighbours.
    b2World world{b2AABB{b2Vec2(-50, -50), b2Vec2(50, 50)}, b2Vec2(0, 10), true};
};

TEST_F(GraphicsBridgeTest, PicturesFollowTheBodyThroughTheCameraAndOnlyWhenItMoved)
{
    auto* counting = new CCountingSprite(new CFakePixel(64, 32));
    CSpriteHandle sprite(counting);
    CPindleGraphicsBridge bridge(sprite);
    // The remembered angle starts at 1, so a first update with angle 0 differs from it even when
    // the body rests at the origin.
    EXPECT_EQ(bridge.GetLastAngle(), 1.0f);
    EXPECT_EQ(bridge.GetReferenceCentre(), Vec2f(32, 16)) << "the main picture's centre when made";

    // At rest at the origin: still placed on the first update.
    bridge.Update(b2Vec2(0, 0), 0.0f, b2Vec2(0, 0));
    EXPECT_EQ(Centre(sprite), Vec2f(512, 584));
    // A baseline only: how many calls one placing takes is left open, while a skipped update must
    // add none.
    const int placed = counting->calls;
    EXPECT_GT(placed, 0);

    // Unchanged (the extra vector is ignored): no sprite work at all.
    bridge.Update(b2Vec2(0, 0), 0.0f, b2Vec2(7, 7));
    EXPECT_EQ(counting->calls, placed);

    bridge.Update(b2Vec2(1.3f, -2.7f), 0.5f, b2Vec2(0, 0));
    // The cast cuts toward zero before the origin is added: 41.6 becomes 41, giving 553, and -86.4
    // becomes -86, giving 498. Rounding down would give 497 for the second.
    EXPECT_EQ(Centre(sprite), Vec2f(553, 498)) << "(int)(32 * 1.3) + 512, (int)(32 * -2.7) + 584";
    EXPECT_NEAR(sprite->GetAngleInRadians(), 0.5f, 1e-5f);

    // A further picture turns around the same point from its own initial rotation.
    CSpriteHandle extra = Sprite(10, 10, 540, 490);
    bridge.AddSprite(extra, 0.25f);
    ASSERT_EQ(bridge.GetSprites().size(), 2u);
    EXPECT_EQ(bridge.GetInitialRotations(), (std::vector<float>{0.0f, 0.25f}));
    bridge.Update(b2Vec2(2, 0), 1.0f, b2Vec2(0, 0));
    // The absolute centre is the point the picture turns about, not its middle. When added, this
    // picture had its middle at (545, 495) while the body stood at (553, 498), yet from then on
    // its centre follows the body.
    EXPECT_EQ(Centre(extra), Vec2f(Pixels(2, 0).x, Pixels(2, 0).y));
    // A picture's angle is the body's angle less its initial rotation: 1.0 - 0.25 = 0.75.
    EXPECT_NEAR(extra->GetAngleInRadians(), 0.75f, 1e-5f);
    bridge.SetInitialRotation(1, 0.0f);
    // The body has not moved, so an Update with the same values would be skipped. SyncSprites
    // applies the new initial rotation regardless.
    bridge.SyncSprites();
    EXPECT_NEAR(extra->GetAngleInRadians(), 1.0f, 1e-5f);
}

TEST_F(GraphicsBridgeTest, TintIsSetOnEveryPictureEvenWhenWhite)
{
    auto* a = new CTintedPixel(8, 8);
    auto* b = new CTintedPixel(8, 8);
    CPindleGraphicsBridge bridge{CSpriteHandle(new vosk::CSprite(a))};
    bridge.AddSprite(CSpriteHandle(new vosk::CSprite(b)), 0);
    bridge.SetColor(vosk::CColor<unsigned char>(255, 255, 255, 255));
    bridge.SetColor(vosk::CColor<unsigned char>(10, 20, 30, 40));
    // Two entries on each picture show that white is passed on like any other colour. If it were
    // skipped as a default, a picture tinted earlier could not be set back to white.
    ASSERT_EQ(a->tints.size(), 2u);
    ASSERT_EQ(b->tints.size(), 2u);
    EXPECT_EQ(a->tints[0], vosk::CPixelColor(255, 255, 255, 255));
    EXPECT_EQ(b->tints[1], vosk::CPixelColor(10, 20, 30, 40));
    EXPECT_EQ(bridge.GetSpriteColor(), vosk::CPixelColor(10, 20, 30, 40));
}

// Each segment's picture is drawn between two points taken from its own body and, if there is one,
// the next body. The test covers a piece with a next segment, the last piece, a broken joint, and
// the unlinking in both directions.
TEST_F(GraphicsBridgeTest, RopePiecesStretchBetweenSegmentsUntilAJointBreaks)
{
    // Options' defaults: segment length 1 (h = 0.5), overlap 0.2.
    b2Body* first = MakeBox(&world, b2Vec2(0, 0), b2Vec2(0.5f, 0.1f));
    b2Body* last = MakeBox(&world, b2Vec2(1.2f, 0), b2Vec2(0.5f, 0.1f));
    CSpriteHandle firstPiece = Sprite(40, 8);
    CSpriteHandle lastPiece = Sprite(40, 8);
    auto* a = new CPindleGraphicsBridge(firstPiece);
    auto* b = new CPindleGraphicsBridge(lastPiece);
    a->SetBody(first);
    b->SetBody(last);
    // User data is a void pointer, so the cast to the interface has to come first: whoever reads
    // it back must cast to the very type that was stored.
    first->SetUserData(static_cast<vosk::physics::IGraphicsBridge*>(a));
    last->SetUserData(static_cast<vosk::physics::IGraphicsBridge*>(b));
    // The chain is linked from both sides, one call on each bridge; setting the next body on one
    // does not stand in for setting the previous body on the other.
    a->SetNextBody(last);
    b->SetPreviousBody(first);
    EXPECT_TRUE(a->IsInRopeChain());

    // With a next segment: from its (-h, 0) to the own (-(h + overlap), 0), 5 pixels longer.
    a->Update(first->GetCenterPosition(), 0.0f, b2Vec2(0, 0));
    // The next segment's left end is at 1.2 - 0.5 = 0.7 and the own far end at -0.7, so the
    // distance is 1.4 * 32 = 44.8 pixels. Adding 6 gives 50.8, cut to 50, and the 40 pixel picture
    // is scaled by 1.25.
    EXPECT_NEAR(firstPiece->GetScaleX() * 40.0f, 50.0f, 1e-4f) << "(int)(|(534.4, 584) - (489.6, 584)| + 5 + 1)";
    EXPECT_NEAR(Centre(firstPiece).x, 512.0f, 0.51f);
    EXPECT_NEAR(Centre(firstPiece).y, 584.0f, 0.51f);
    // The piece runs from the next segment back to its own far end, from right to left, hence half
    // a turn although the body's angle is 0.
    EXPECT_NEAR(firstPiece->GetAngleInRadians(), kPi, 1e-5f);

    // Without one: from its own (+h, 0).
    b->Update(last->GetCenterPosition(), 0.0f, b2Vec2(0, 0));
    EXPECT_NEAR(lastPiece->GetScaleX() * 40.0f, 44.0f, 1e-4f) << "(+0.5 - -0.7) * 32 = 38.4, + 5 + 1";
    // The ends lie at 1.2 + 0.5 = 1.7 and 1.2 - 0.7 = 0.5, so the middle is at 1.1.
    EXPECT_NEAR(Centre(lastPiece).x, 512 + 32 * 1.1f, 0.51f);

    // A broken joint: back to the plain size, placed like any picture.
    last->m_jointBroken = 1;
    a->SyncSprites();
    EXPECT_EQ(firstPiece->GetScaleX(), 1.0f);
    EXPECT_EQ(Centre(firstPiece), Vec2f(512, 584));

    // Deleting a segment's bridge unlinks its neighbours from its body.
    delete b;
    // The body lives on after its bridge, so its pointer is cleared before anything can follow it.
    last->SetUserData(nullptr);
    EXPECT_EQ(a->GetNextBody(), nullptr);
    EXPECT_TRUE(a->IsInRopeChain() == false);
    first->SetUserData(nullptr);
    // Now the other direction: a new bridge takes the last body with the first as its previous
    // one, and deleting the first body's bridge must clear that link.
    auto* c = new CPindleGraphicsBridge(CSpriteHandle());
    c->SetBody(last);
    last->SetUserData(static_cast<vosk::physics::IGraphicsBridge*>(c));
    a->SetNextBody(last);
    c->SetPreviousBody(first);
    first->SetUserData(static_cast<vosk::physics::IGraphicsBridge*>(a));
    delete a;
    first->SetUserData(nullptr);
    EXPECT_EQ(c->GetPreviousBody(), nullptr);
    delete c;
}

TEST_F(GraphicsBridgeTest, HighlightOverlayIsOneEntryAddedLast)
{
    CPindleGraphicsBridge bridge(Sprite(20, 20));
    bridge.AddSprite(Sprite(5, 5), 0.5f);
    CSpriteHandle glow = Sprite(30, 30);
    bridge.SetHighlightSprite(glow);
    bridge.AddSprite(Sprite(6, 6), 0.0f);
    bridge.SetHighlightSprite(glow);  // the same handle again: out, then in at the end
    // The main picture, the two added ones and a single glow. Setting the same handle twice must
    // not leave two entries, and the overlay has to end up behind the picture added after it in
    // the list.
    ASSERT_EQ(bridge.GetSprites().size(), 4u);
    EXPECT_EQ(bridge.GetSprites().back(), glow);
    EXPECT_EQ(bridge.GetHighlightSprite(), glow);

    CSpriteHandle other = Sprite(31, 31);
    bridge.SetHighlightSprite(other);
    EXPECT_EQ(std::count(bridge.GetSprites().begin(), bridge.GetSprites().end(), glow), 0);
    bridge.SetHighlightSprite(CSpriteHandle());
    // An empty handle takes the overlay out and puts nothing in its place, so only the three real
    // pictures remain.
    EXPECT_EQ(bridge.GetSprites().size(), 3u);
    EXPECT_TRUE(bridge.GetHighlightSprite().IsNull());
}

TEST_F(GraphicsBridgeTest, PlaceLikeFirstSpriteCarriesTheCentreProportionally)
{
    CSpriteHandle main = Sprite(64, 32);
    // A quarter of the way in on both axes, (16, 8) of 64 x 32, so a 40 x 20 overlay gets its
    // centre at (10, 5).
    main->SetCenterPoint(16, 8);
    CPindleGraphicsBridge bridge(main);
    bridge.Update(b2Vec2(1, 1), 0.0f, b2Vec2(0, 0));

    CSpriteHandle overlay = Sprite(40, 20);
    bridge.PlaceLikeFirstSprite(overlay);
    ASSERT_NE(overlay->GetCenterPoint(), nullptr);
    EXPECT_EQ(overlay->GetCenterPoint()->centerX, 10.0f);
    EXPECT_EQ(overlay->GetCenterPoint()->centerY, 5.0f);
    EXPECT_EQ(Centre(overlay), Vec2f(Pixels(1, 1).x, Pixels(1, 1).y));

    // A main picture of size 0 gives no proportions: its centre point is used as it is.
    CSpriteHandle flat = Sprite(0, 0);
    flat->SetCenterPoint(3, 4);
    CPindleGraphicsBridge flatBridge(flat);
    flatBridge.Update(b2Vec2(0, 0), 0.0f, b2Vec2(0, 0));
    CSpriteHandle onFlat = Sprite(40, 20);
    flatBridge.PlaceLikeFirstSprite(onFlat);
    EXPECT_EQ(onFlat->GetCenterPoint()->centerX, 3.0f);
    EXPECT_EQ(onFlat->GetCenterPoint()->centerY, 4.0f);
    EXPECT_EQ(Centre(onFlat), Vec2f(512, 584));

    // Nothing to copy from: nothing happens.
    CPindleGraphicsBridge empty{CSpriteHandle()};
    CSpriteHandle untouched = Sprite(10, 10, 7, 9);
    empty.PlaceLikeFirstSprite(untouched);
    EXPECT_EQ(untouched->GetX(), 7);
    // The overlay is left wholly alone: it keeps its position and does not even get a centre
    // point.
    EXPECT_EQ(untouched->GetCenterPoint(), nullptr);
}

TEST_F(GraphicsBridgeTest, SelectionOutlineIsPaintedWithTheKindsBrushOnTheInsetPicture)
{
    // Declared before the bridge because the factory is given only its address: locals are
    // destroyed in reverse order, so the painter outlives the bridge that may call it.
    CPainterSpy painter;
    pindle::CPindleGraphicsBridgeFactory factory;
    factory.SetOutlinePainter(&painter);

    CSpriteHandle main = Sprite(100, 60, 200, 300);
    std::unique_ptr<CPindleGraphicsBridge> bridge(factory.CreateWithSprite(nullptr, main));
    // A clockwise stroke (negative area in these coordinates) is turned round first.
    const std::vector<Vec2f> clockwise = {Vec2f(0, 0), Vec2f(0, 10), Vec2f(10, 10), Vec2f(10, 0)};
    // Added while the picture still stands at its reference centre (250, 330), so the points go in
    // unshifted. After a move they would be carried back by the distance moved.
    bridge->AddDrawingData(new pindle::CPindleDrawingData(clockwise, 1, 2, 3, 255, Vec2i(5, 5)));

    main->SetPosition(210, 300);  // moved since the bridge took its reference centre
    bridge->SetSelectionHighlight(1);
    ASSERT_EQ(painter.painted, 1);
    EXPECT_EQ(painter.brush, "data/gfx/dashed_brush.xml");
    // The outline has its own dark grey and ignores the stroke's colour (1, 2, 3).
    EXPECT_EQ(painter.tint, vosk::CPixelColor(45, 45, 45, 255));
    // The moved picture covers (210, 300) to (310, 360). Taking 5 off each side gives (215, 305)
    // to (305, 355), and the move of 10 is then subtracted from x, since the drawing's points
    // still lie in the frame from before the move.
    EXPECT_EQ(painter.c1, Vec2f(215 - 10, 305)) << "inset by 5, back into the drawing's frame";
    EXPECT_EQ(painter.c2, Vec2f(305 - 10, 355));
    EXPECT_EQ(painter.points, std::vector<Vec2f>(clockwise.rbegin(), clockwise.rend()));
    ASSERT_FALSE(bridge->GetHighlightSprite().IsNull());
    EXPECT_EQ(bridge->GetSprites().back(), bridge->GetHighlightSprite());

    bridge->SetSelectionHighlight(0);
    EXPECT_TRUE(bridge->GetHighlightSprite().IsNull());
    EXPECT_EQ(bridge->GetSprites().size(), 1u);

    bridge->SetDrawingKind(CPindleGraphicsBridge::kKindLine);
    bridge->SetSelectionHighlight(1);
    EXPECT_EQ(painter.brush, "data/gfx/dashed_double_brush.xml");
    // Turning the stroke at each highlight without looking at its area would bring the clockwise
    // order back here.
    EXPECT_EQ(painter.points, std::vector<Vec2f>(clockwise.rbegin(), clockwise.rend())) << "already turned";

    // Other modes, and a bridge without drawing data, paint nothing.
    bridge->SetSelectionHighlight(7);
    std::unique_ptr<CPindleGraphicsBridge> plain(factory.CreateWithSprite(nullptr, Sprite(10, 10)));
    plain->SetSelectionHighlight(1);
    plain->SetSelectionHighlight(2);
    // The count is still the two outlines from above. Mode 7 was tried on a bridge that has a
    // drawing, modes 1 and 2 on one that has none, so each reason for not painting is covered
    // apart from the other.
    EXPECT_EQ(painter.painted, 2);
}

TEST_F(GraphicsBridgeTest, DrawingsArePlacedAsTheBodyIsOnScreen)
{
    CSpriteHandle main = Sprite(40, 40, 100, 100);  // reference centre (120, 120)
    CPindleGraphicsBridge bridge(main);
    EXPECT_EQ(bridge.CreateLevelPictureDrawing(), nullptr) << "no drawing data";
    EXPECT_EQ(bridge.GetPlacedDrawingData(), nullptr);

    // A stroke drawn onto the body after the picture moved by (30, 0) goes into its frame.
    bridge.Update(b2Vec2(0, 0), 0.0f, b2Vec2(0, 0));  // centre at (512, 584)
    const std::vector<Vec2f> stroke = {Vec2f(500, 580), Vec2f(520, 590)};
    bridge.AddDrawingData(new pindle::CPindleDrawingData(stroke, 0, 0, 0, 255, Vec2i(510, 585)));
    // A single stroke is stored inside a collection, so later strokes can be added to the same
    // body.
    auto* collection = dynamic_cast<pindle::CPindleDrawingDataCollection*>(bridge.GetDrawingData());
    ASSERT_NE(collection, nullptr);
    ASSERT_EQ(collection->drawings.size(), 1u);
    // The picture's centre went from (120, 120) to (512, 584), a move of (392, 464). Subtracting
    // it takes the screen point (500, 580) to (108, 116) in the drawing's own frame.
    EXPECT_EQ(collection->drawings[0]->Points[0], Vec2f(500 - 392, 580 - 464));

    // The level picture copy lands on the pictures' top-left, less a margin of 5; empty
    // further pictures without an image are left out.
    bridge.AddSprite(CSpriteHandle(new vosk::CSprite), 0.0f);
    // The copy belongs to the caller, hence the unique_ptr, and shifting it must leave the
    // bridge's drawing as it was.
    std::unique_ptr<pindle::CPindleDrawingData> copy(bridge.CreateLevelPictureDrawing());
    ASSERT_NE(copy, nullptr);
    // The 40 x 40 picture centred on (512, 584) begins at (492, 564), and the stroke's top-left
    // lies 5 pixels further in on each axis.
    EXPECT_EQ(copy->GetTopLeft(), Vec2f(492 + 5, 564 + 5));
    EXPECT_EQ(collection->drawings[0]->Points[0], Vec2f(108, 116)) << "the bridge's own drawing stays";

    // For the eraser: the drawing itself with where it lies now.
    bridge.Update(b2Vec2(0, 0), 0.5f, b2Vec2(0, 0));
    pindle::CPindleDrawingData* placed = bridge.GetPlacedDrawingData();
    // Unlike the level picture copy this is the bridge's own object, so the caller must not delete
    // it.
    ASSERT_EQ(placed, bridge.GetDrawingData());
    ASSERT_NE(placed->placement, nullptr);
    EXPECT_EQ(placed->placement->rotation, -0.5f);
    EXPECT_EQ(placed->placement->referenceCentre, Vec2f(120, 120));
    // Rotation and offset lead from the screen back to the drawing: the body's turn of 0.5 is
    // negated, and the offset is the reference centre less the present centre, (-392, -464).
    EXPECT_EQ(placed->placement->offset, Vec2f(120 - 512, 120 - 584));
}

TEST_F(GraphicsBridgeTest, FactoryBodyListenerAndResetRecord)
{
    b2Body* body = MakeCircle(&world, b2Vec2(0, 0), 1.0f);
    pindle::CPindleGraphicsBridgeFactory factory;
    std::unique_ptr<CPindleGraphicsBridge> bare(factory.Create(body));
    // Even without a picture the list holds one entry, an empty handle. That keeps front() valid,
    // but code walking the list has to test for null.
    EXPECT_TRUE(bare->GetSprites().front().IsNull());
    EXPECT_EQ(bare->GetSprites().size(), 1u);
    EXPECT_EQ(bare->GetDrawingKind(), -1);
    EXPECT_EQ(bare->GetBody(), body);
    EXPECT_TRUE(bare->IsSaved());
    EXPECT_TRUE(bare->IsValid());
    EXPECT_EQ(bare->GetUserValue(), 0);

    auto* listener = new CNoteListener;
    bare->SetCollisionListener(listener);
    // The factory had already given the bridge this body before the listener was attached, so the
    // body is set again to have it passed on.
    bare->SetBody(body);
    EXPECT_EQ(listener->GetBody(), body) << "the listener hears of the body";
    bare->SetCollisionListener(listener);  // the same one again is kept, not deleted
    EXPECT_EQ(bare->GetCollisionListener(), listener);

    auto* record = new pindle::CResetRecord;
    bare->SetResetRecord(record);
    // As with the listener, setting the record that is already held must keep it in place; null
    // then empties the slot.
    bare->SetResetRecord(record);
    EXPECT_EQ(bare->GetResetRecord(), record);
    bare->SetResetRecord(nullptr);
    EXPECT_EQ(bare->GetResetRecord(), nullptr);
}

TEST_F(GraphicsBridgeTest, OutlinesAreClosedCameraPolygons)
{
    b2Body* wheel = MakeCircle(&world, b2Vec2(2, 1), 1.0f);
    pindle::DrawShapeOutline(wheel->GetShapeList(), vosk::CPixelColor(1, 2, 3, 4));
    ASSERT_EQ(Queue()->polygons.size(), 1u);
    const vosk::impl::CPolygon& circle = Queue()->polygons[0];
    // Sixteen steps of 22.5 degrees and the first point once more to close the ring. Point 0 is at
    // angle 0, (2 + 1, 1), and point 4 is a quarter turn on, at (2, 1 + 1).
    ASSERT_EQ(circle.points.size(), 17u);
    EXPECT_EQ(circle.points[0], Pixels(3, 1));
    EXPECT_EQ(circle.points[4], Pixels(2, 2));
    EXPECT_EQ(circle.points[16], circle.points[0]);
    EXPECT_EQ(circle.color, vosk::CPixelColor(1, 2, 3, 4));

    b2Body* box = MakeBox(&world, b2Vec2(-2, 0), b2Vec2(1, 0.5f), 1.0f, kPi / 2);
    pindle::DrawBodyOutlines(box, vosk::CPixelColor(255, 255, 255, 255));
    ASSERT_EQ(Queue()->polygons.size(), 2u);
    const std::vector<Vec2i>& corners = Queue()->polygons[1].points;
    ASSERT_EQ(corners.size(), 5u);
    // Turning (1, 0.5) by 90 degrees gives (-0.5, 1), and adding the body's position (-2, 0) gives
    // (-2.5, 1).
    EXPECT_EQ(corners[0], Pixels(-2.5f, 1)) << "(1, 0.5) turned by 90 degrees";
    EXPECT_EQ(corners[4], corners[0]);

    pindle::DrawBoxOutline(b2Vec2(0, 0), b2Vec2(1, 2), vosk::CPixelColor(9, 9, 9, 9));
    // The walk starts at the upper bound (1, 2), visits the other three corners and returns, so a
    // box gives five points.
    EXPECT_EQ(Queue()->polygons.back().points,
              (std::vector<Vec2i>{Pixels(1, 2), Pixels(0, 2), Pixels(0, 0), Pixels(1, 0), Pixels(1, 2)}));
    pindle::DrawPointListOutline({b2Vec2(0, 0), b2Vec2(1, 1)}, vosk::CPixelColor(9, 9, 9, 9));
    EXPECT_EQ(Queue()->polygons.back().points, (std::vector<Vec2i>{Pixels(0, 0), Pixels(1, 1)})) << "not closed";
}

TEST_F(GraphicsBridgeTest, WireframeViewQueuesOutlinesOfBridgesOlderThanHalfASecond)
{
    testsupport::CTempHome home;
    // The clock is set before the bridge is made, because the bridge notes its creation time and
    // its age is measured from that.
    testsupport::CFakeClock clock(10000000);
    pindle::CGlobalOptions::Create();
    pindle::CGlobalOptions::GetSingleton()->debug->physicsShowWireframeCollisions = true;

    b2Body* body = MakeCircle(&world, b2Vec2(0, 0), 1.0f);
    CPindleGraphicsBridge bridge(Sprite(8, 8));
    bridge.SetBody(body);
    const unsigned int made = bridge.GetCreationTime();
    clock.Set(10000000 + 500);
    bridge.Update(b2Vec2(0, 0), 0.0f, b2Vec2(0, 0));
    EXPECT_TRUE(Queue()->polygons.empty()) << "exactly 500 ms: not yet";
    clock.Set(10000000 + 501);
    bridge.Update(b2Vec2(0, 0), 0.0f, b2Vec2(0, 0));
    bridge.Update(b2Vec2(0, 0), 0.0f, b2Vec2(0, 0));
    // The body never moved between these updates, so queuing the outlines must not depend on the
    // check that skips unchanged positions.
    EXPECT_EQ(Queue()->polygons.size(), 2u) << "on every update, moved or not";
    EXPECT_EQ(made, bridge.GetCreationTime());

    CPindleGraphicsBridge noPicture{CSpriteHandle()};
    noPicture.SetBody(body);
    // Far beyond the half second, so age cannot be the reason why nothing is queued; only the
    // empty picture is.
    clock.Set(20000000);
    noPicture.Update(b2Vec2(0, 0), 0.0f, b2Vec2(0, 0));
    EXPECT_EQ(Queue()->polygons.size(), 2u) << "bodies without a picture are not outlined";
    pindle::CGlobalOptions::Destroy();
}

TEST_F(GraphicsBridgeTest, DeletedBridgesFadeTheirPicturesOutWhenAsked)
{
    testsupport::CFakeClock clock(10000000);
    vosk::CAnimationUpdator* animations = vosk::CAnimationUpdator::GetSingleton();
    // The updator takes absolute times. This call starts it at 0, so that 500 and 1000 below are
    // half of the fade and its end.
    animations->Update(0);
    auto* fading = new CFakePixel(8, 8);
    vosk::CSprite* faded = new vosk::CSprite(fading);
    vosk::CSprite* dropped = new vosk::CSprite(new CFakePixel(8, 8));
    // Taken with both sprites alive; each later check subtracts the sprites that must be gone by
    // then.
    const int live = vosk::CSprite::GetLiveCount();

    auto* plain = new CPindleGraphicsBridge(CSpriteHandle(dropped));
    delete plain;
    EXPECT_EQ(vosk::CSprite::GetLiveCount(), live - 1) << "gone with its last handle";

    auto* bridge = new CPindleGraphicsBridge(CSpriteHandle(faded));
    bridge->SetFadeOnDelete(true);
    delete bridge;
    EXPECT_EQ(vosk::CSprite::GetLiveCount(), live - 1) << "kept alive while it fades";
    vosk::UpdateFakeThreads(0);  // the kernel's next pass
    // Deleting the bridge only arranges the fade; the animator is looked for after a pass of the
    // fake threads.
    ASSERT_NE(animations->FindAnimator(faded), nullptr);
    animations->Update(500);
    EXPECT_NEAR(faded->GetAlpha(), 127, 1);
    animations->Update(1000);
    EXPECT_EQ(faded->GetAlpha(), 0);
    // The alpha must reach the image beneath the sprite as well, since that is what gets drawn.
    EXPECT_EQ(fading->alpha, 0);

    // The animation's time and the clock are moved separately. The fade was finished at 1000, yet
    // the sprite has to live until the clock passes 1150: at 1149 it is still there, at 1151 it is
    // gone.
    clock.Advance(1149);
    vosk::UpdateFakeThreads(0);
    EXPECT_EQ(vosk::CSprite::GetLiveCount(), live - 1);
    clock.Advance(2);
    vosk::UpdateFakeThreads(0);
    // Two passes are run before the count, so the release need not happen in the same pass that
    // sees the time expire.
    vosk::UpdateFakeThreads(0);
    EXPECT_EQ(vosk::CSprite::GetLiveCount(), live - 2) << "released after 1150 ms";
}

TEST_F(GraphicsBridgeTest, TheSelectionFlashFadesOnItsOwn)
{
    testsupport::CFakeClock clock(10000000);
    vosk::CAnimationUpdator* animations = vosk::CAnimationUpdator::GetSingleton();
    animations->Update(0);
    CPainterSpy painter;
    pindle::CPindleGraphicsBridgeFactory factory;
    factory.SetOutlinePainter(&painter);
    std::unique_ptr<CPindleGraphicsBridge> bridge(factory.CreateWithSprite(nullptr, Sprite(60, 60)));
    bridge->AddDrawingData(new pindle::CPindleDrawingData({Vec2f(0, 0), Vec2f(10, 0), Vec2f(10, 10)}, 1, 1, 1, 255,
                                                           Vec2i(5, 5)));
    // Counted before the flash is painted, so exactly one more sprite means the flash is alive
    // although the bridge has no handle to it.
    const int live = vosk::CSprite::GetLiveCount();
    bridge->SetSelectionHighlight(2);
    EXPECT_EQ(painter.painted, 1);
    EXPECT_TRUE(bridge->GetHighlightSprite().IsNull()) << "the bridge keeps no handle";
    EXPECT_EQ(bridge->GetSprites().size(), 1u);
    ASSERT_EQ(vosk::CSprite::GetLiveCount(), live + 1);
    vosk::UpdateFakeThreads(0);  // the kernel's next pass
    ASSERT_NE(animations->FindAnimator(painter.last), nullptr);
    animations->Update(1500);
    // The painter's raw pointer is read for the last time here, while the sprite is surely alive;
    // after the release below it would dangle.
    EXPECT_EQ(painter.last->GetAlpha(), 0);
    clock.Advance(1649);
    vosk::UpdateFakeThreads(0);
    // The flash fades over 1500 and stays for 150 ms more, the same margin as the 1150 after a
    // fade of 1000. At 1649 it must still exist.
    EXPECT_EQ(vosk::CSprite::GetLiveCount(), live + 1);
    clock.Advance(2);
    vosk::UpdateFakeThreads(0);
    vosk::UpdateFakeThreads(0);
    EXPECT_EQ(vosk::CSprite::GetLiveCount(), live) << "gone after 1650 ms";
}

}  // namespace
