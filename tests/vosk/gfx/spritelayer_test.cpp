// Sprite layers and the root screen layer on fake CPU surfaces: drawing order, the
// immediate-mode and null strategies, dirty rectangles with background buffers, and what
// happens to sprites and layers that leave or die in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "sprite_fakes.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/gfx/gfxglobals.h"
#include "vosk/gfx/screenlayer.h"

namespace {

using spritetest::CFakePixel;
using spritetest::Journal;
using vosk::CRect;
using vosk::CScreenLayer;
using vosk::CScreenLayerImmediateMode;
using vosk::CSprite;
using vosk::CSpriteLayer;

CSprite* Labelled(const std::string& label, int z, uint32_t color = 0xff00ff00u)
{
    CSprite* s = new CSprite(new CFakePixel(10, 10, color, spritetest::ETransforms::InPlace, label));
    s->SetZ(z);
    return s;
}

// The labels of the images blitted since the journal was cleared, in order.
std::string DrawOrder()
{
    std::string order;
    for (const spritetest::CBlit& b : Journal())
        order += (order.empty() ? "" : " ") + b.from->label;
    return order;
}

long Count(const std::vector<CSprite*>& list, const CSprite* s) { return std::count(list.begin(), list.end(), s); }
bool Lists(const std::vector<CSprite*>& list, const CSprite* s) { return Count(list, s) > 0; }

// The engine's screen surface is a fake; the root has no children left at the end.
class LayerTest : public spritetest::FakeSurfaceTest
{
protected:
    void SetUp() override
    {
        FakeSurfaceTest::SetUp();
        previous = vosk::GetScreenSurface();
        screen = new CFakePixel(200, 150, 0xff000000u, spritetest::ETransforms::InPlace, "screen");
        vosk::SetScreenSurface(screen);
    }
    void TearDown() override
    {
        CScreenLayer::Delete();
        vosk::SetScreenSurface(previous);
        delete screen;
        FakeSurfaceTest::TearDown();
    }

    CScreenLayer* ImmediateRoot()
    {
        CScreenLayer* root = CScreenLayer::GetSingleton();
        root->SetScreenLayer(new CScreenLayerImmediateMode);
        return root;
    }
    CScreenLayerImmediateMode* Immediate()
    {
        return dynamic_cast<CScreenLayerImmediateMode*>(CScreenLayer::GetSingleton()->GetScreenLayer());
    }

    vosk::IPixel* previous = nullptr;
    CFakePixel* screen = nullptr;
};

TEST_F(LayerTest, TheRootDrawsFromTheBackToTheFront)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, int>> sprites;  // label, z, in the order attached
        std::string order;
    };
    const Case cases[] = {
        {"z 100, 90, 110", {{"a100", 100}, {"b90", 90}, {"c110", 110}}, "c110 a100 b90"},
        {"equal depths: the older first, the newer in front", {{"old", 100}, {"new", 100}}, "old new"},
    };
    for (const Case& c : cases) {
        CScreenLayer* root = ImmediateRoot();
        std::vector<CSprite*> sprites;
        for (const auto& [label, z] : c.sprites) {
            sprites.push_back(Labelled(label, z));
            sprites.back()->SetParent(root);
        }
        Journal().clear();
        root->Update();
        EXPECT_EQ(DrawOrder(), c.order) << c.what;
        for (CSprite* s : sprites)
            delete s;
    }

    // SetZ on an attached child re-sorts the root's children.
    CScreenLayer* root = ImmediateRoot();
    CSprite* a = Labelled("a", 100);
    CSprite* b = Labelled("b", 90);
    a->SetParent(root);
    b->SetParent(root);
    b->SetDepth(120);
    Journal().clear();
    root->Update();
    EXPECT_EQ(DrawOrder(), "b a");
    EXPECT_EQ(root->GetType(), 2);
    EXPECT_EQ(root->GetTarget()->GetSurface(), screen);
    delete a;
    delete b;
}

TEST_F(LayerTest, ImmediateModeDrawsEverythingEveryFrameOnceAnythingChanged)
{
    CScreenLayer* root = ImmediateRoot();
    Journal().clear();
    root->Update();
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(root->RedrawAll(root->GetTarget()));  // no children

    CSprite* s = Labelled("s", 100);
    s->SetParent(root);
    for (int frame = 0; frame < 3; ++frame)
        root->Update();
    EXPECT_EQ(DrawOrder(), "s s s");
    EXPECT_EQ(screen->dirtyRects, std::vector<CRect<int>>(3, CRect<int>(0, 0, 200, 150)));
    EXPECT_FALSE(root->IsEmpty());

    // Drawing is on the screen sprite, at the sprite's place.
    ASSERT_EQ(Journal().size(), 3u);
    EXPECT_EQ(Journal()[0].to, screen);
    s->SetPosition(30, 40);
    root->Update();
    EXPECT_EQ(screen->At(35, 45), 0xff00ff00u);

    // Removed again: nothing to draw, the redraw answers false.
    s->SetParent(nullptr);
    root->RemoveChild(s);
    Journal().clear();
    root->Update();
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(root->Redraw(root->GetTarget()));
    EXPECT_TRUE(root->IsEmpty());
    delete s;
}

TEST_F(LayerTest, AChangedScreenRectangleIsTakenOverAndRedrawn)
{
    CScreenLayer* root = ImmediateRoot();
    CSprite* s = Labelled("s", 100);
    s->SetParent(root);
    root->Update();
    screen->SetRect(CRect<int>(0, 0, 120, 90));
    Journal().clear();
    root->Update();
    EXPECT_EQ(root->GetTarget()->GetRect(), CRect<int>(0, 0, 120, 90));
    EXPECT_EQ(DrawOrder(), "s");

    // Another screen surface: the screen sprite shows it and never frees the old one.
    auto* other = new CFakePixel(64, 48, 0, spritetest::ETransforms::InPlace, "other");
    vosk::SetScreenSurface(other);
    root->Update();
    EXPECT_EQ(root->GetTarget()->GetSurface(), other);
    EXPECT_TRUE(factory->freed.empty());
    delete s;
    CScreenLayer::Delete();
    vosk::SetScreenSurface(screen);
    delete other;
}

TEST_F(LayerTest, HiddenSpritesAreNotDrawnAndComeBackInOrder)
{
    CScreenLayer* root = ImmediateRoot();
    CSprite* back = Labelled("back", 110);
    CSprite* front = Labelled("front", 90);
    back->SetParent(root);
    front->SetParent(root);
    back->SetVisible(false);
    back->SetVisible(false);  // hiding twice changes nothing
    EXPECT_EQ(back->GetParent(), nullptr);
    EXPECT_EQ(back->GetHiddenParent(), root);
    Journal().clear();
    root->Update();
    EXPECT_EQ(DrawOrder(), "front");
    back->SetVisible(true);
    Journal().clear();
    root->Update();
    EXPECT_EQ(DrawOrder(), "back front");
    EXPECT_EQ(back->GetParent(), root);

    // A sprite that is not attached is listed as hidden anyway; showing one that is not
    // hidden only marks the layer changed.
    CSprite* stray = Labelled("stray", 100);
    root->HideChild(stray);
    EXPECT_TRUE(Lists(Immediate()->GetHiddenChildren(), stray));
    root->ShowChild(back);
    EXPECT_EQ(Immediate()->GetChildren().size(), 2u);
    EXPECT_TRUE(Immediate()->IsDirty());
    delete stray;
    delete back;
    delete front;
}

TEST_F(LayerTest, TheNullStrategyDoesNothing)
{
    CScreenLayer* root = CScreenLayer::GetSingleton();
    CSprite* s = Labelled("s", 100);
    s->SetParent(root);
    s->SetVisible(false);
    s->SetVisible(true);
    root->Update();
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(root->GetTarget(), nullptr);
    EXPECT_TRUE(root->IsEmpty());
    EXPECT_FALSE(root->RedrawAll(nullptr));
    delete s;
}

// A target with a gradient: pixel (x, y) is 0xff000000 + y * 100 + x.
CSprite* GradientTarget()
{
    auto* image = new CFakePixel(100, 100, 0, spritetest::ETransforms::InPlace, "target");
    for (size_t i = 0; i < image->pixels.size(); ++i)
        image->pixels[i] = 0xff000000u + uint32_t(i);
    return new CSprite(image);
}

uint32_t Gradient(int x, int y) { return 0xff000000u + uint32_t(y * 100 + x); }

TEST_F(LayerTest, DirtyRectanglesRedrawOnlyWhatChangedAndRestoreTheBackground)
{
    const uint32_t red = 0xffff0000u, blue = 0xff0000ffu;
    CSprite* target = GradientTarget();
    CFakePixel* pixels = dynamic_cast<CFakePixel*>(target->GetSurface());
    vosk::SetSpriteBackgroundUsage(true);
    CSprite* front = new CSprite(new CFakePixel(10, 10, red, spritetest::ETransforms::InPlace, "front"));
    CSprite* back = new CSprite(new CFakePixel(20, 20, blue, spritetest::ETransforms::InPlace, "back"));
    vosk::SetSpriteBackgroundUsage(false);
    front->SetRect(CRect<int>(10, 10, 10, 10));
    front->SetZ(90);
    back->SetRect(CRect<int>(15, 15, 20, 20));
    CSpriteLayer* layer = new CSpriteLayer;
    layer->SetTarget(target);
    back->SetParent(layer);
    front->SetParent(layer);

    EXPECT_TRUE(layer->Redraw(target));
    EXPECT_EQ(pixels->At(12, 12), red);
    EXPECT_EQ(pixels->At(19, 19), red);
    EXPECT_EQ(pixels->At(20, 20), blue);
    EXPECT_EQ(pixels->At(5, 5), Gradient(5, 5));
    EXPECT_EQ(layer->GetRedrawDepth(), 89);

    Journal().clear();
    EXPECT_TRUE(layer->Redraw(target));
    EXPECT_TRUE(Journal().empty()) << "an unchanged scene draws nothing";

    // The front sprite moves: its old place gets back what it covered, the back sprite
    // stays as it was.
    front->SetPosition(60, 60);
    Journal().clear();
    layer->Redraw(target);
    EXPECT_EQ(pixels->At(12, 12), Gradient(12, 12));
    EXPECT_EQ(pixels->At(17, 17), blue);
    EXPECT_EQ(pixels->At(62, 62), red);
    for (const spritetest::CBlit& b : Journal())
        EXPECT_NE(b.from->label, "back");

    // The back sprite moves under the front one: both are erased front first and redrawn
    // back first.
    back->SetPosition(55, 55);
    Journal().clear();
    layer->Redraw(target);
    EXPECT_EQ(pixels->At(16, 16), Gradient(16, 16));
    EXPECT_EQ(pixels->At(57, 57), blue);
    EXPECT_EQ(pixels->At(62, 62), red);
    EXPECT_EQ(pixels->At(72, 72), blue);

    delete layer;
    delete front;
    delete back;
    delete target;
}

TEST_F(LayerTest, TheBackgroundBufferIsRemadeOnlyBeyondItsSlack)
{
    struct Case
    {
        CRect<int> rect;
        int bufferWidth;
    };
    // Starting from 30 x 30: smaller by up to 20 keeps it, larger or smaller by more remakes it.
    const Case cases[] = {{CRect<int>(0, 0, 12, 12), 30}, {CRect<int>(0, 0, 10, 10), 30},
                          {CRect<int>(0, 0, 9, 9), 9},    {CRect<int>(0, 0, 12, 9), 12}};
    CSprite* target = GradientTarget();
    for (const Case& c : cases) {
        CSprite* s = new CSprite(new CFakePixel(30, 30));
        s->SetBackgroundUsage(true);  // no buffer yet: the first save makes one
        s->SaveBackground(target);
        ASSERT_NE(s->GetBackgroundBuffer(), nullptr);
        s->SetRect(c.rect);
        s->SaveBackground(target);
        EXPECT_EQ(s->GetBackgroundBuffer()->GetWidth(), c.bufferWidth);
        EXPECT_EQ(s->GetLastDrawnRect(), c.rect);
        delete s;
    }
    delete target;
}

TEST_F(LayerTest, ChangesReportedToAnEmptyLayerAreHarmless)
{
    CSpriteLayer* layer = new CSpriteLayer;
    CSprite* s = Labelled("s", 40);
    layer->InvalidateChild(s);
    EXPECT_EQ(layer->GetRedrawDepth(), 0);
    layer->InvalidateDepth(50);
    EXPECT_EQ(layer->GetRedrawDepth(), 50);
    layer->HideChild(s);
    EXPECT_TRUE(Lists(layer->GetHiddenChildren(), s));
    EXPECT_FALSE(layer->Redraw(nullptr));
    EXPECT_EQ(layer->GetType(), 1);
    EXPECT_TRUE(layer->IsEmpty());
    delete layer;  // forgets the stray sprite it listed
    delete s;
}

// What lists a sprite, for either kind of layer.
struct CLayerKind
{
    const char* name;
    CSpriteLayer* (*make)();
    std::vector<CSprite*> (*shown)(CSpriteLayer*);
    std::vector<CSprite*> (*hidden)(CSpriteLayer*);
};

const CLayerKind kLayerKinds[] = {
    {"sprite layer", [] { return new CSpriteLayer; }, [](CSpriteLayer* l) { return l->GetChildren(); },
     [](CSpriteLayer* l) { return l->GetHiddenChildren(); }},
    {"root in immediate mode",
     [] {
         CScreenLayer* root = CScreenLayer::GetSingleton();
         root->SetScreenLayer(new CScreenLayerImmediateMode);
         return static_cast<CSpriteLayer*>(root);
     },
     [](CSpriteLayer* l) {
         return dynamic_cast<CScreenLayerImmediateMode*>(static_cast<CScreenLayer*>(l)->GetScreenLayer())->GetChildren();
     },
     [](CSpriteLayer* l) {
         return dynamic_cast<CScreenLayerImmediateMode*>(static_cast<CScreenLayer*>(l)->GetScreenLayer())
             ->GetHiddenChildren();
     }},
};

void DeleteLayer(CSpriteLayer* layer)
{
    if (layer == CScreenLayer::GetExisting())
        CScreenLayer::Delete();
    else
        delete layer;
}

TEST_F(LayerTest, ASpriteLeavesTheLayerThatListsItWhenItDies)
{
    for (const CLayerKind& kind : kLayerKinds) {
        CSpriteLayer* layer = kind.make();
        CSprite* detached = Labelled("detached", 100);
        CSprite* hidden = Labelled("hidden", 100);
        detached->SetParent(layer);
        hidden->SetParent(layer);
        detached->SetParent(nullptr);  // still listed, as before
        hidden->SetVisible(false);
        EXPECT_TRUE(Lists(kind.shown(layer), detached)) << kind.name;
        EXPECT_TRUE(Lists(kind.hidden(layer), hidden)) << kind.name;
        delete detached;
        delete hidden;
        EXPECT_TRUE(kind.shown(layer).empty()) << kind.name;
        EXPECT_TRUE(kind.hidden(layer).empty()) << kind.name;
        DeleteLayer(layer);
    }
}

TEST_F(LayerTest, AttachingElsewhereLeavesTheOldLayer)
{
    for (const CLayerKind& kind : kLayerKinds) {
        CSpriteLayer* layer = kind.make();
        CSpriteLayer* other = new CSpriteLayer;
        CSprite* s = Labelled("s", 100);
        CSprite* t = Labelled("t", 100);
        s->SetParent(layer);
        s->SetParent(nullptr);
        s->SetParent(layer);  // back into the same layer: listed once
        EXPECT_EQ(Count(kind.shown(layer), s), 1) << kind.name;
        s->SetParent(nullptr);
        s->SetParent(other);
        t->SetParent(layer);
        t->SetVisible(false);
        t->SetParent(other);  // from the hidden list into another layer
        EXPECT_TRUE(kind.shown(layer).empty()) << kind.name;
        EXPECT_TRUE(kind.hidden(layer).empty()) << kind.name;
        EXPECT_EQ(other->GetChildren().size(), 2u) << kind.name;
        t->SetVisible(true);
        EXPECT_EQ(t->GetParent(), other) << kind.name;
        delete s;
        delete t;
        EXPECT_TRUE(other->GetChildren().empty()) << kind.name;
        delete other;
        DeleteLayer(layer);
    }
}

TEST_F(LayerTest, ADyingLayerDetachesItsShownAndHiddenChildren)
{
    for (const CLayerKind& kind : kLayerKinds) {
        CSpriteLayer* layer = kind.make();
        CSprite* shown = Labelled("shown", 100);
        CSprite* hidden = Labelled("hidden", 90);
        CSprite* dropped = Labelled("dropped", 80);
        shown->SetParent(layer);
        hidden->SetParent(layer);
        hidden->SetVisible(false);
        dropped->SetParent(layer);
        dropped->SetParent(nullptr);
        DeleteLayer(layer);
        EXPECT_EQ(shown->GetParent(), nullptr) << kind.name;
        EXPECT_EQ(hidden->GetHiddenParent(), nullptr) << kind.name;
        // Nothing of the dead layer is touched from here on (the sanitizer watches).
        shown->SetPosition(5, 5);
        shown->SetVisible(false);
        hidden->SetVisible(true);
        hidden->SetZ(3);
        delete shown;
        delete hidden;
        delete dropped;
    }
}

TEST_F(LayerTest, SpritesAttachedBeforeTheBackEndForgetTheRootToo)
{
    // Under the null strategy the root lists nothing, yet the sprite points at it.
    CSprite* early = Labelled("early", 100);
    early->SetParent(CScreenLayer::GetSingleton());
    CScreenLayer::GetSingleton()->SetScreenLayer(new CScreenLayerImmediateMode);
    CScreenLayer::Delete();
    EXPECT_EQ(early->GetParent(), nullptr);
    early->SetPosition(1, 1);
    delete early;
}

TEST_F(LayerTest, TheDirtyRectangleRootRedrawsOnlyWhatChangedAndReportsWhere)
{
    // The screen shows a gradient: pixel (x, y) is 0xff000000 + y * 200 + x.
    for (size_t i = 0; i < screen->pixels.size(); ++i)
        screen->pixels[i] = 0xff000000u + uint32_t(i);
    auto background = [](int x, int y) { return 0xff000000u + uint32_t(y * 200 + x); };
    const uint32_t red = 0xffff0000u, blue = 0xff0000ffu;
    vosk::SetSpriteBackgroundUsage(true);
    CSprite* front = new CSprite(new CFakePixel(10, 10, red, spritetest::ETransforms::InPlace, "front"));
    CSprite* back = new CSprite(new CFakePixel(20, 20, blue, spritetest::ETransforms::InPlace, "back"));
    vosk::SetSpriteBackgroundUsage(false);
    front->SetRect(CRect<int>(10, 10, 10, 10));
    front->SetZ(90);
    back->SetRect(CRect<int>(15, 15, 20, 20));

    // The sprites drawn on the screen, in order (background saves and restores left out).
    auto drawn = [&] {
        std::string order;
        for (const spritetest::CBlit& b : Journal())
            if (b.to == screen && b.from->label != "buffer")
                order += (order.empty() ? "" : " ") + b.from->label;
        return order;
    };
    CScreenLayer* root = CScreenLayer::GetSingleton();
    auto* strategy = new vosk::CScreenLayerDirtyRects;
    root->SetScreenLayer(strategy);
    EXPECT_EQ(root->GetTarget()->GetSurface(), screen);
    back->SetParent(root);
    front->SetParent(root);
    root->Update();
    EXPECT_EQ(screen->At(12, 12), red);
    EXPECT_EQ(screen->At(30, 30), blue);
    EXPECT_EQ(screen->At(5, 5), background(5, 5));
    EXPECT_EQ(strategy->GetRedrawDepth(), 89) << "one below the front child";
    EXPECT_EQ(drawn(), "back front");

    Journal().clear();
    screen->dirtyRects.clear();
    root->Update();
    EXPECT_TRUE(Journal().empty()) << "an unchanged frame draws nothing";
    EXPECT_TRUE(screen->dirtyRects.empty());

    // The front sprite moves: what it covered comes back, only it is drawn again, and both
    // its places are reported.
    front->SetPosition(60, 60);
    Journal().clear();
    root->Update();
    EXPECT_EQ(screen->At(12, 12), background(12, 12));
    EXPECT_EQ(screen->At(17, 17), blue);
    EXPECT_EQ(screen->At(62, 62), red);
    EXPECT_EQ(drawn(), "front");
    EXPECT_EQ(screen->dirtyRects, (std::vector<CRect<int>>{CRect<int>(60, 60, 10, 10), CRect<int>(10, 10, 10, 10)}));

    // Hiding reports the whole screen and takes the sprite away.
    screen->dirtyRects.clear();
    back->SetVisible(false);
    root->Update();
    EXPECT_EQ(screen->dirtyRects.front(), CRect<int>(0, 0, 200, 150));
    EXPECT_EQ(screen->At(30, 30), background(30, 30));
    EXPECT_EQ(screen->At(62, 62), red);

    // Asked to, or when the screen's rectangle changes, it draws everything.
    for (const auto& change : std::vector<std::function<void()>>{
             [&] { root->SetRedrawAll(); }, [&] { screen->SetRect(CRect<int>(0, 0, 150, 100)); }}) {
        logtest::CRecordedLog log;
        change();
        Journal().clear();
        root->Update();
        EXPECT_EQ(drawn(), "front");
        ASSERT_FALSE(log.listener.lines.empty());
        EXPECT_EQ(log.listener.lines.back().first, "drawing all\n");
        EXPECT_EQ(root->GetTarget()->GetRect(), screen->GetRect());
        EXPECT_EQ(screen->At(62, 62), red);
    }

    // Seen as a sprite it stays where it is.
    CSpriteLayer* layer = new CSpriteLayer;
    strategy->SetParent(layer);
    EXPECT_EQ(strategy->GetParent(), nullptr);
    EXPECT_TRUE(layer->IsEmpty());
    EXPECT_EQ(strategy->GetType(), 2);
    delete layer;
    delete front;
    delete back;
    EXPECT_FALSE(strategy->Redraw(root->GetTarget()));
}

}  // namespace
