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
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/gfx/sprite.h"
#include "vosk/input/mouse.h"

namespace {

using pindle::CMouseCursor;
typedef CMouseCursor::Color Color;

const char* const kCursorFiles[] = {
    "data/gfx/cursor_draw.xml",  "data/gfx/cursor_draw.png",       "data/gfx/cursor_color.xml",
    "data/gfx/cursor_color.png", "data/gfx/cursor_kickball.xml",   "data/gfx/cursor_kickball.png",
    "data/gfx/cursor_arrow.xml", "data/gfx/cursor_arrow.png",      "data/gfx/cursor_cantkickball.xml",
    "data/gfx/cursor_cantkickball.png", "data/gfx/cursor_rope.xml", "data/gfx/cursor_rope.png",
    "data/gfx/cursor_rope_color.xml", "data/gfx/cursor_rope_color.png"};

class MouseCursorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* file : kCursorFiles)
            scenetest::CGameFiles::Copy(file);
        CMouseCursor::Delete();
    }
    void TearDown() override
    {
        CMouseCursor::Delete();
        pindle::CGlobalOptions::Destroy();
    }

    CMouseCursor& Cursor() { return *CMouseCursor::GetSingleton(); }

    // "push1 pop5 reset hide show"
    void Play(const std::string& script)
    {
        std::istringstream in(script);
        for (std::string word; in >> word;) {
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
        CMouseCursor::Delete();
        pindle::CGlobalOptions::Destroy();
        if (!c.custom) {
            pindle::CGlobalOptions::Create();
            pindle::CGlobalOptions::GetSingleton()->gameplay->customCursorsInUse = false;
        }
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

}  // namespace
