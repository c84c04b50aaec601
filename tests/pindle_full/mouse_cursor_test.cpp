// The sprite cursor: its stack of kinds, the system pointer shown and hidden through the
// mouse hub, the sprites of each kind at the pointer, tinting, hiding, and missing files.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pindle_full/cmousecursor.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "scene_test_support.h"
#include "vosk/gfx/animatedsprite.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/sprite.h"
#include "vosk/input/mouse.h"

namespace {

using pindle::CMouseCursor;
typedef CMouseCursor::Color Color;

// Each sprite is an xml and png pair. SetUp copies both halves, and the missing-file test removes
// one half of a pair to make a single sprite fail.
const char* const kCursorFiles[] = {
    "data/gfx/cursor_draw.xml",  "data/gfx/cursor_draw.png",       "data/gfx/cursor_color.xml",
    "data/gfx/cursor_color.png", "data/gfx/cursor_kickball.xml",   "data/gfx/cursor_kickball.png",
    "data/gfx/cursor_arrow.xml", "data/gfx/cursor_arrow.png",      "data/gfx/cursor_cantkickball.xml",
    "data/gfx/cursor_cantkickball.png", "data/gfx/cursor_rope.xml", "data/gfx/cursor_rope.png",
    "data/gfx/cursor_rope_color.xml", "data/gfx/cursor_rope_color.png"};

// The cursor is a singleton, so a kind, a colour or a stack left by one test would leak into the
// next. The fixture therefore deletes it on both sides of each test.
class MouseCursorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* file : kCursorFiles)
            scenetest::CGameFiles::Copy(file);
        // Deleted after the copying, so the cursor that the first Cursor() call makes finds its
        // files in place.
        CMouseCursor::Delete();
    }
    void TearDown() override
    {
        // Runs before the members below are destroyed, so the cursor goes while the graphics rig
        // and the counting hardware still exist.
        CMouseCursor::Delete();
        pindle::CGlobalOptions::Destroy();
    }

    // Makes the cursor when there is none, so the first call in a test also decides when the
    // cursor starts listening to the mouse.
    CMouseCursor& Cursor() { return *CMouseCursor::GetSingleton(); }

    // "push1 pop5 reset hide show"
    void Play(const std::string& script)
    {
        std::istringstream in(script);
        for (std::string word; in >> word;) {
            // rfind with start 0 matches only at the beginning of the word, so this is a prefix
            // test. What follows the prefix is the kind: "push5" gives 5 from offset 4, "pop5"
            // gives 5 from offset 3.
            if (word.rfind("push", 0) == 0)
                Cursor().PushCursor(std::stoi(word.substr(4)));
            else if (word.rfind("pop", 0) == 0)
                Cursor().PopCursor(std::stoi(word.substr(3)));
            else if (word == "reset")
                Cursor().Reset();
            else
                ADD_FAILURE() << "unknown step " << word;
        }
    }

    // Joins the stacked kinds front to back, most recent first. The current kind is not on the
    // stack: after "push5 push6" the text is "50" while GetKind() is 6. Joining without separators
    // is unambiguous because the kinds here have one digit.
    std::string StackKinds()
    {
        std::string out;
        for (const auto& entry : Cursor().GetStack())
            out += std::to_string(entry.first);
        return out;
    }

    scenetest::CGameFiles files;
    gfxengine::CGfxRig rig;
    scenetest::CCountingHardware hardware;
};

TEST_F(MouseCursorTest, StackTable)
{
    // A pop of a kind removes its most recent entry, wherever it is. In "push5 push6 pop5" the 5
    // leaves the stack and 6 stays current, while "push5 push6 pop6" brings 5 back and makes its
    // sprite again, which is the fourth hide. Kind 7 pops whatever is current, and a pop that
    // finds no match changes nothing.
    struct Case
    {
        const char* script;
        bool custom;
        int kind;
        const char* stack;  // kinds, most recent first
        int hides, shows;
    };
    const Case cases[] = {
        // From the pointer: hidden once for leaving kind 0, once more by the main sprite.
        {"push1 push1 pop1", true, 1, "0", 2, 0},
        {"push1 push1 pop1 pop1", true, 0, "", 2, 1},
        {"push5 push6 pop5", true, 6, "0", 3, 0},
        {"push5 push6 pop6", true, 5, "0", 4, 0},
        {"push5 push6 pop3", true, 6, "50", 3, 0},
        {"push2 push4 pop7", true, 2, "0", 3, 0},
        {"push2 push4 pop7 pop7", true, 0, "", 3, 1},
        {"pop1", true, 0, "", 0, 0},
        {"push2 pop3 pop5 pop9 pop2", true, 0, "", 2, 1},
        {"push4 pop2", true, 4, "0", 1, 0},
        {"push3 push1 reset", true, 0, "", 3, 1},
        // Without custom cursors only the stack moves: kind 0 stays, so pop 1 finds nothing.
        {"push1 push1 pop1", false, 0, "00", 0, 0},
        {"push5 push6 pop5 pop7", false, 0, "0", 0, 0},
    };
    for (const Case& c : cases) {
        // Both singletons go before each row, so a row starts with kind 0, an empty stack and no
        // options. The rows with custom cursors run without creating options at all.
        CMouseCursor::Delete();
        pindle::CGlobalOptions::Destroy();
        if (!c.custom) {
            pindle::CGlobalOptions::Create();
            pindle::CGlobalOptions::GetSingleton()->gameplay->customCursorsInUse = false;
        }
        // Zeroed after the old cursor is deleted, so that only the calls caused by this row's
        // script are counted.
        hardware.hides = hardware.shows = 0;
        Play(c.script);
        EXPECT_EQ(Cursor().GetKind(), c.kind) << c.script;
        EXPECT_EQ(StackKinds(), c.stack) << c.script;
        EXPECT_EQ(hardware.hides, c.hides) << c.script;
        EXPECT_EQ(hardware.shows, c.shows) << c.script;
        if (!c.custom) {
            EXPECT_EQ(Cursor().GetMainSprite(), nullptr) << c.script;
        }
    }
}

TEST_F(MouseCursorTest, KindsShowTheirSpritesAtThePointerInScreenSpace)
{
    // The position before the cursor exists differs from the one after, so a cursor that missed
    // the second move could not pass the checks against 301, 200.
    vosk::CMouse::GetSingleton()->OnMouseMove(300, 200);
    Cursor();  // made after the move: it learns the position at the next one
    vosk::CMouse::GetSingleton()->OnMouseMove(301, 200);

    struct Case
    {
        // hx and hy lead from the pointer to the sprite's position, so that the active spot of the
        // picture lies under the pointer. Kind 1 at pointer (301, 200) puts its sprite at (300,
        // 130). The last field tells whether the kind has a second sprite that carries the colour.
        int kind;
        int hx, hy;
        bool tinted;
    };
    const Case cases[] = {{1, -1, -70, true}, {2, -9, -10, false}, {3, -10, -15, false},
                          {5, -1, -1, false}, {6, -6, -10, true}};
    for (const Case& c : cases) {
        Cursor().SetCursor(c.kind);
        vosk::CSprite* main = Cursor().GetMainSprite();
        ASSERT_NE(main, nullptr) << c.kind;
        // The sprite ignores the camera and hangs in the screen layer, so a scrolled or zoomed
        // scene doesn't move it away from the pointer.
        EXPECT_FALSE(main->GetUseCamera()) << c.kind;
        EXPECT_EQ(main->GetParent(), vosk::CScreenLayer::GetSingleton()) << c.kind;
        EXPECT_EQ(main->GetX(), 301 + c.hx) << c.kind;
        EXPECT_EQ(main->GetY(), 200 + c.hy) << c.kind;
        EXPECT_EQ(Cursor().GetColorSprite() != nullptr, c.tinted) << c.kind;
    }
    // The loop above ended on kind 6, which has both sprites, so the first round also shows that
    // changing to a kind without sprites drops the old ones.
    for (int kind : {4, 0}) {
        Cursor().SetCursor(kind);
        EXPECT_EQ(Cursor().GetMainSprite(), nullptr) << kind;
        EXPECT_EQ(Cursor().GetColorSprite(), nullptr) << kind;
    }

    // Moves carry both sprites along.
    Cursor().SetCursor(1);
    // Kind 1 again: 40 - 1 = 39 and 500 - 70 = 430, the same for both sprites, or the colour would
    // slide off the picture.
    vosk::CMouse::GetSingleton()->OnMouseMove(40, 500);
    EXPECT_EQ(Cursor().GetMainSprite()->GetX(), 39);
    EXPECT_EQ(Cursor().GetMainSprite()->GetY(), 430);
    EXPECT_EQ(Cursor().GetColorSprite()->GetX(), 39);
    EXPECT_EQ(Cursor().GetColorSprite()->GetY(), 430);

    // Buttons play the press and release animations of both sprites.
    auto playing = [](vosk::CSprite* sprite) {
        // The cursor hands out plain sprites, so the cast finds the animated ones. A sprite that
        // is not animated or plays nothing gives an empty name, which fails the comparison instead
        // of crashing.
        auto* animated = dynamic_cast<vosk::CAnimatedSprite*>(sprite);
        return animated && animated->GetCurrentAnimation() ? animated->GetCurrentAnimation()->GetName() : "";
    };
    vosk::CMouse::GetSingleton()->OnMouseButtonDown(vosk::MOUSE_BUTTON_LEFT);
    EXPECT_EQ(playing(Cursor().GetMainSprite()), "mouse_down");
    EXPECT_EQ(playing(Cursor().GetColorSprite()), "mouse_down");
    vosk::CMouse::GetSingleton()->OnMouseButtonUp(vosk::MOUSE_BUTTON_LEFT);
    EXPECT_EQ(playing(Cursor().GetMainSprite()), "mouse_up");
    EXPECT_EQ(playing(Cursor().GetColorSprite()), "mouse_up");
}

TEST_F(MouseCursorTest, TheColourTintsTheOverlayAndReachesTheStackUnderTheHiddenKind)
{
    Cursor().PushCursor(1);
    // Channels of 0 to 255 become factors of 0 to 1 on the overlay's image: 255 gives 1, 0 gives 0
    // and 51 / 255 gives 0.2.
    Cursor().SetColor(Color(255, 0, 51, 255));
    vosk::IPixel* overlay = Cursor().GetColorSprite()->GetCurrentImage();
    ASSERT_NE(overlay, nullptr);
    const std::vector<float> tint = overlay->GetColor();
    ASSERT_GE(tint.size(), 3u);
    EXPECT_FLOAT_EQ(tint[0], 1.0f);
    EXPECT_FLOAT_EQ(tint[1], 0.0f);
    EXPECT_FLOAT_EQ(tint[2], 0.2f);

    // Kind 4 hides the cursor; a colour set meanwhile is what the pop restores.
    Cursor().PushCursor(4);
    EXPECT_EQ(Cursor().GetColorSprite(), nullptr);
    // The stack now holds kind 1 above kind 0. The colour has no sprite to go to, but it must
    // reach the entry of kind 1, or the pop would bring back the older (255, 0, 51).
    Cursor().SetColor(Color(0, 128, 0, 255));
    Cursor().PopCursor(4);
    EXPECT_EQ(Cursor().GetKind(), 1);
    EXPECT_TRUE(Cursor().GetColor() == Color(0, 128, 0, 255));
    const std::vector<float> restored = Cursor().GetColorSprite()->GetCurrentImage()->GetColor();
    ASSERT_GE(restored.size(), 3u);
    EXPECT_NEAR(restored[1], 128.0f / 255.0f, 1e-6f);
    // The kind-0 entry under it kept its own colour.
    ASSERT_EQ(Cursor().GetStack().size(), 1u);
    EXPECT_TRUE(Cursor().GetStack().front().second == Color(255, 255, 255, 255));
}

TEST_F(MouseCursorTest, HideAndShowCoverBothSpritesAndSpritesMadeWhileHidden)
{
    Cursor().SetCursor(1);
    Cursor().Hide();
    EXPECT_TRUE(Cursor().IsHidden());
    // Hiding takes the sprites out of the screen layer but keeps them alive, so both getters still
    // return them.
    EXPECT_EQ(Cursor().GetMainSprite()->GetParent(), nullptr);
    EXPECT_EQ(Cursor().GetColorSprite()->GetParent(), nullptr);
    // Kind 6 has both sprites as well, so the new pair has to take the hidden state over from the
    // cursor, not from the sprites it replaces.
    Cursor().SetCursor(6);  // made while hidden: invisible too
    EXPECT_EQ(Cursor().GetMainSprite()->GetParent(), nullptr);
    EXPECT_EQ(Cursor().GetColorSprite()->GetParent(), nullptr);
    Cursor().Show();
    EXPECT_FALSE(Cursor().IsHidden());
    EXPECT_EQ(Cursor().GetMainSprite()->GetParent(), vosk::CScreenLayer::GetSingleton());
    EXPECT_EQ(Cursor().GetColorSprite()->GetParent(), vosk::CScreenLayer::GetSingleton());
}

TEST_F(MouseCursorTest, AMissingCursorFileLeavesNoSpriteButTheKindChanges)
{
    // One file goes from the overlay of kind 1 and one from the main sprite of kind 5, so each
    // sprite is seen to fail on its own: kind 1 keeps its main sprite without the overlay.
    scenetest::CGameFiles::Remove("data/gfx/cursor_color.png");
    scenetest::CGameFiles::Remove("data/gfx/cursor_arrow.xml");
    Cursor().SetCursor(1);
    EXPECT_EQ(Cursor().GetKind(), 1);
    EXPECT_NE(Cursor().GetMainSprite(), nullptr);
    EXPECT_EQ(Cursor().GetColorSprite(), nullptr);
    Cursor().SetColor(Color(1, 2, 3, 4));  // nothing to tint: no harm
    Cursor().SetCursor(5);
    EXPECT_EQ(Cursor().GetKind(), 5);
    EXPECT_EQ(Cursor().GetMainSprite(), nullptr);
    // Kind 1 accounts for two hides, as in the stack table, and kind 5 for the third although its
    // sprite could not be made.
    EXPECT_EQ(hardware.hides, 3);  // the pointer stays hidden all the same
}

TEST_F(MouseCursorTest, TheCursorFollowsTheHubUntilItIsDeleted)
{
    Cursor().SetCursor(2);
    vosk::CMouse::GetSingleton()->OnMouseMove(100, 100);
    EXPECT_EQ(Cursor().GetMainSprite()->GetX(), 91);
    // The count covers all live sprites, so it is taken just before the deletion. A drop shows
    // that the cursor's own sprite was freed with it.
    const int before = vosk::CSprite::GetLiveCount();
    CMouseCursor::Delete();
    EXPECT_LT(vosk::CSprite::GetLiveCount(), before);
    vosk::CMouse::GetSingleton()->OnMouseMove(120, 100);  // reaches no dead listener
    // Unlike GetSingleton, this getter doesn't make a cursor. The name lookups below are static
    // and work without one.
    EXPECT_EQ(CMouseCursor::GetExisting(), nullptr);
    EXPECT_EQ(CMouseCursor::GetKindByName("cursor_draw_rope"), 6);
    // 7 is the kind that pops whatever is current. Names are matched with their case, and an
    // unknown name gives -1.
    EXPECT_EQ(CMouseCursor::GetKindByName("cursor_anything"), 7);
    EXPECT_EQ(CMouseCursor::GetKindByName("cursor_normal_arrow"), 0);
    EXPECT_EQ(CMouseCursor::GetKindByName("Cursor_Draw_Rope"), -1);
}

}  // namespace
