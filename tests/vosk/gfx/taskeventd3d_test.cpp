// The event task on SDL's dummy video driver: SDL events pushed into the queue reach the
// bridge's listeners through the kernel's pass, as a player's input would; the hardware
// cursor and its built-in pictures.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "support/sdl_events.h"
#include "vosk/gfx/cursors.h"
#include "vosk/gfx/d3d_tasks_support.h"
#include "vosk/gfx/mouseable.h"
#include "vosk/input/mouse.h"

namespace vosk {
namespace {

using d3dtest::CWindowSpy;
using testsupport::PushButton;
using testsupport::PushKey;
using testsupport::PushMotion;

// Hooks itself to the bridge on construction and writes each key call it gets into the journal as
// text. The journal is borrowed, so it has to outlive the spy; in the tests it is the fixture's
// member and the spy a local.
class CKeySpy : public IKeyboardListener
{
public:
    explicit CKeySpy(std::vector<std::string>* journal) : journal(journal)
    {
        CEventBridge::GetSingleton()->AddKeyboardListener(this);
    }
    void SetUnicode(char c) override
    {
        // The character goes in as its code, so 'a' reads "SetUnicode(97)" and a zero stays
        // visible as "SetUnicode(0)".
        journal->push_back("SetUnicode(" + std::to_string(int(c)) + ")");
        // The base version still runs, so the spy adds a record without replacing the base's own
        // handling.
        IKeyboardListener::SetUnicode(c);
    }
    void OnKeyDown(int key) override { journal->push_back("OnKeyDown(" + std::to_string(key) + ")"); }
    void OnKeyUp(int key) override { journal->push_back("OnKeyUp(" + std::to_string(key) + ")"); }

private:
    std::vector<std::string>* journal;
};

// The mouse counterpart of CKeySpy, writing to the same kind of borrowed journal. Entries stand in
// call order, so comparing the whole vector checks the order of the calls as well as their values.
class CMouseSpy : public IMouseListener
{
public:
    explicit CMouseSpy(std::vector<std::string>* journal) : journal(journal)
    {
        CEventBridge::GetSingleton()->AddMouseListener(this);
    }
    void OnMouseMove(int x, int y) override { Note("Move", x, y); }
    void OnMouseRelativeMove(int dx, int dy) override { Note("Rel", dx, dy); }
    void OnMouseButtonDown(int b) override { journal->push_back("Down(" + std::to_string(b) + ")"); }
    void OnMouseButtonUp(int b) override { journal->push_back("Up(" + std::to_string(b) + ")"); }

private:
    void Note(const char* what, int a, int b)
    {
        journal->push_back(std::string(what) + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
    }
    std::vector<std::string>* journal;
};

// Queues an SDL focus event. The state is a mask of SDL_APP... flags, and a gain of 0 means that
// the flags named were lost. Both are cut to a byte, as the SDL fields are.
void PushActive(int state, int gain)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_ACTIVEEVENT;
    e.active.state = Uint8(state);
    e.active.gain = Uint8(gain);
    SDL_PushEvent(&e);
}

class EventTask : public d3dtest::D3DTasks
{
protected:
    // Builds on the base fixture: the window task starts first, then the event task, both as
    // script commands.
    void SetUp() override
    {
        D3DTasks::SetUp();
        Run("starttask(window, Window)");
        Run("starttask(event, Event)");
        SDL_Event stale;
        // Whatever the start left in SDL's queue is thrown away, so the first pass of a test sees
        // just the events that the test pushes.
        while (SDL_PollEvent(&stale)) {
        }
    }
    // One kernel pass: the event task empties the queue.
    std::vector<std::string> Pass()
    {
        // Clearing first limits the result to the calls of this one pass. The journal is returned
        // as a copy, which the next pass cannot change.
        journal.clear();
        CKernel::GetSingleton()->Step();
        return journal;
    }
    // The spies keep a pointer to this vector, so it is cleared in place and must not move while a
    // spy is in use.
    std::vector<std::string> journal;
};

using Calls = std::vector<std::string>;

// A key event gives two calls, the character first and then the key. Codes 1 to 127 pass as they
// are and anything else becomes 0: 127 arrives as 127, while 128 and 0x00e9 arrive as 0. The key
// number comes from the symbol alone, so a capital 'A' gives character 65 but still key 97.
TEST_F(EventTask, KeysCarryTheirCharacterOnlyFrom1To127)
{
    CKeySpy keys(&journal);
    const struct
    {
        Uint8 type;
        int sym;
        Uint16 unicode;
        Calls calls;
    } cases[] = {
        {SDL_KEYDOWN, SDLK_a, 'a', {"SetUnicode(97)", "OnKeyDown(97)"}},
        {SDL_KEYUP, SDLK_a, 'a', {"SetUnicode(97)", "OnKeyUp(97)"}},
        {SDL_KEYDOWN, SDLK_a, 'A', {"SetUnicode(65)", "OnKeyDown(97)"}},
        {SDL_KEYDOWN, SDLK_LSHIFT, 0, {"SetUnicode(0)", "OnKeyDown(304)"}},
        {SDL_KEYDOWN, SDLK_DELETE, 127, {"SetUnicode(127)", "OnKeyDown(127)"}},
        {SDL_KEYDOWN, SDLK_WORLD_0, 128, {"SetUnicode(0)", "OnKeyDown(160)"}},
        {SDL_KEYDOWN, SDLK_e, 0x00e9, {"SetUnicode(0)", "OnKeyDown(101)"}},
        {SDL_KEYUP, SDLK_e, 0x263a, {"SetUnicode(0)", "OnKeyUp(101)"}},
    };
    // One event to a pass, so the two expected calls are the whole journal.
    for (const auto& c : cases) {
        PushKey(c.type, c.sym, c.unicode);
        EXPECT_EQ(Pass(), c.calls) << c.sym << " " << c.unicode;
    }
}

// The expected values fit a 640x480 window scaled to the 1024x768 drawing, a factor of 1.6 with
// the fraction cut towards zero. So 320,240 becomes 512,384; 639 gives 1022.4 and then 1022; the
// offset -2 gives -3.2 and then -3. The position is reported before the offset.
TEST_F(EventTask, MotionIsMappedToInternalPixels)
{
    CMouseSpy mouse(&journal);
    PushMotion(320, 240, -2, 3);
    EXPECT_EQ(Pass(), Calls({"Move(512,384)", "Rel(-3,4)"}));
    PushMotion(639, 479, -1, 1);
    EXPECT_EQ(Pass(), Calls({"Move(1022,766)", "Rel(-1,1)"}));
    // At the drawing size itself points pass unchanged.
    Run("Window::Resize(1024, 768)");
    PushMotion(1000, 700, -300, 200);
    EXPECT_EQ(Pass(), Calls({"Move(1000,700)", "Rel(-300,200)"}));
}

// Two targets tell the coordinate systems apart. One sits at the mapped point 512,384, the other
// at the raw window point 320,240, and a motion to that window point must find the first and miss
// the second.
TEST_F(EventTask, PushedMotionReachesAMouseableInInternalPixels)
{
    struct CTarget : CMouseableImpl
    {
        // A 5x5 square with the given point in its middle: for 512 it spans 510 to 514, far from
        // the other target at 320.
        CTarget(int x, int y) : rect(x - 2, y - 2, 5, 5) {}
        void OnMouseMove(int x, int y) override { moves.push_back(std::to_string(x) + "," + std::to_string(y)); }
        CRect<int> GetMouseRect() const override { return rect; }
        CRect<int> rect;
        std::vector<std::string> moves;
    };
    CTarget internal(512, 384), window(320, 240);
    CMouse::GetSingleton()->AddMouseable(&internal);
    CMouse::GetSingleton()->AddMouseable(&window);
    PushMotion(320, 240, 0, 0);
    // No spy is listening here, so the returned journal is of no use; the pass is run for its
    // effect on the mouse.
    Pass();
    EXPECT_EQ(internal.moves, std::vector<std::string>({"512,384"}));
    EXPECT_TRUE(window.moves.empty());
    EXPECT_EQ(CMouse::GetSingleton()->GetX(), 512);
    EXPECT_EQ(CMouse::GetSingleton()->GetY(), 384);
}

// SDL's button numbers 1 to 5 become single bits, 1 shifted left by the number less one: button 3
// gives 4 and button 5 gives 16. The wheel comes as buttons 4 and 5. Numbers outside that range
// give 0, and yet their presses and releases are still reported.
TEST_F(EventTask, ButtonsBecomeBits)
{
    CMouseSpy mouse(&journal);
    const struct
    {
        int sdl;
        int bit;
    } buttons[] = {{SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_MIDDLE, 2}, {SDL_BUTTON_RIGHT, 4}, {SDL_BUTTON_WHEELUP, 8},
                   {SDL_BUTTON_WHEELDOWN, 16}, {6, 0}, {0, 0}, {255, 0}};
    for (const auto& b : buttons) {
        EXPECT_EQ(MouseButtonBit(b.sdl), b.bit) << b.sdl;
        // Press and release are both queued before the pass, so a single pass has to deliver the
        // two in order.
        PushButton(SDL_MOUSEBUTTONDOWN, b.sdl);
        PushButton(SDL_MOUSEBUTTONUP, b.sdl);
        const std::string bit = std::to_string(b.bit);
        EXPECT_EQ(Pass(), Calls({"Down(" + bit + ")", "Up(" + bit + ")"})) << b.sdl;
    }
}

TEST_F(EventTask, QuitStopsTheKernel)
{
    CTaskEventD3D* task = Event();
    EXPECT_TRUE(CKernel::GetSingleton()->IsRunning(task));
    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Step answers false in the very pass that takes SDL_QUIT from the queue, and by then the task
    // is stopped and no longer the bridge's mouse hardware.
    EXPECT_FALSE(CKernel::GetSingleton()->Step());
    EXPECT_TRUE(task->IsStopped());
    EXPECT_EQ(CEventBridge::GetSingleton()->GetMouseHardware(), nullptr);
}

// A window the window system lost (destroyed by another client, or its connection to the
// X server broken) quits like SDL_QUIT, with one line however many passes follow.
TEST_F(EventTask, ALostWindowStopsTheKernelWithOneLine)
{
    const struct
    {
        platform::EWindowLoss loss;
        const char* line;
    } cases[] = {
        {platform::EWindowLoss::Destroyed, "The window was destroyed from outside: quitting"},
        {platform::EWindowLoss::Disconnected, "The connection to the window system broke: quitting"},
    };
    for (const auto& c : cases) {
        // Each case needs a running kernel, and the case before has stopped it. The first TearDown
        // undoes the SetUp that gtest ran, and the last SetUp is undone by gtest's own TearDown,
        // so the calls stay paired.
        TearDown();
        SetUp();
        CTaskEventD3D* task = Event();
        // A pass with the window intact keeps the kernel going, so the false below is due to the
        // loss.
        EXPECT_TRUE(CKernel::GetSingleton()->Step());
        platform::SimulateWindowLoss(c.loss);
        EXPECT_FALSE(CKernel::GetSingleton()->Step()) << c.line;
        EXPECT_TRUE(task->IsStopped());
        // An extra update while the window is still lost: the count must stay at one line.
        task->Update();
        EXPECT_EQ(Count(c.line), 1);
        // Put back before the next SetUp, which would otherwise start its tasks with the loss
        // still simulated.
        platform::SimulateWindowLoss(platform::EWindowLoss::Intact);
    }
}

TEST_F(EventTask, FocusFollowsSdlAndComesBackWithoutAnEvent)
{
    CWindowSpy window(&journal);
    // Losing mouse focus or the active state does not count as losing the focus; the input focus
    // flag decides, as the combined mask further down shows.
    PushActive(SDL_APPMOUSEFOCUS, 0);
    PushActive(SDL_APPACTIVE, 0);
    EXPECT_EQ(Pass(), Calls());
    EXPECT_TRUE(Event()->HasFocus());

    PushActive(SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS, 0);
    EXPECT_EQ(Pass(), Calls({"Focus(0)"}));
    EXPECT_FALSE(CKernel::GetSingleton()->HasFocus());
    // SDL's own state still has the focus: the next update says so.
    EXPECT_EQ(Pass(), Calls({"Focus(1)"}));
    EXPECT_TRUE(CKernel::GetSingleton()->HasFocus());
    // Listeners hear about changes, not about the state, so a third pass with nothing new is
    // silent.
    EXPECT_EQ(Pass(), Calls());
}

TEST_F(EventTask, ResizeEventsWithinBoundsReachTheWindow)
{
    CWindowSpy window(&journal);
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_VIDEORESIZE;
    e.resize.w = 1000;
    e.resize.h = 700;
    SDL_PushEvent(&e);
    EXPECT_EQ(Pass(), Calls({"Resize(1000,700)"}));
    EXPECT_EQ(Window()->GetWidth(), 1000);
    EXPECT_EQ(SDL_GetVideoSurface()->h, 700);

    // All three lie outside 1 to 8192. The height stays at the valid 700, so the width alone
    // causes the refusal, and the window keeps its 1000.
    for (int w : {0, -3, 9000}) {
        e.resize.w = w;
        SDL_PushEvent(&e);
        // Emptied for each width, so that the count of one belongs to this event.
        ClearLog();
        EXPECT_EQ(Pass(), Calls()) << w;
        EXPECT_EQ(CountContaining("window sides must be 1 to 8192"), 1) << w;
        EXPECT_EQ(Window()->GetWidth(), 1000);
    }
}

TEST_F(EventTask, IsTheMouseHardwareWhileItRuns)
{
    CEventBridge* bridge = CEventBridge::GetSingleton();
    EXPECT_EQ(bridge->GetMouseHardware(), Event());
    bridge->HideCursor();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    bridge->ShowCursor();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    // Stopping the task takes it off the bridge, while the task object itself can still be asked
    // for its count below.
    Run("stoptask(Event)");
    EXPECT_EQ(bridge->GetMouseHardware(), nullptr);
    bridge->SetCursor(3);  // ignored now
    EXPECT_EQ(Event()->GetCursorsMade(), 0);
}

TEST_F(EventTask, CursorTypesMakeOneSdlCursorEach)
{
    CEventBridge* bridge = CEventBridge::GetSingleton();
    CTaskEventD3D* task = Event();
    bridge->SetCursor(1);
    SDL_Cursor* arrow = SDL_GetCursor();
    bridge->SetCursor(1);
    // Asking again for the type already shown makes no second cursor, and SDL keeps the same
    // pointer.
    EXPECT_EQ(task->GetCursorsMade(), 1);
    EXPECT_EQ(SDL_GetCursor(), arrow);
    // Type 0 and unknown types leave the arrow on screen.
    bridge->SetCursor(0);
    bridge->SetCursor(42);
    EXPECT_EQ(task->GetCursorsMade(), 1);
    EXPECT_EQ(SDL_GetCursor(), arrow);
    // An unknown type is still remembered as the current one, though it changes nothing on screen.
    // The count at the end of this test depends on that.
    EXPECT_EQ(task->GetCursorType(), 42);

    // Indexed by cursor type. Entry 0 is a filler, since the loop starts at 1.
    const int hotSpots[10][2] = {{0, 0}, {0, 0}, {16, 16}, {3, 7}, {5, 0}, {0, 0}, {10, 4}, {6, 9}, {6, 7}, {6, 7}};
    for (int type = 1; type <= 9; ++type) {
        bridge->SetCursor(type);
        SDL_Cursor* shown = SDL_GetCursor();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->area.w, 32);
        EXPECT_EQ(shown->area.h, 32);
        EXPECT_EQ(shown->hot_x, hotSpots[type][0]) << type;
        EXPECT_EQ(shown->hot_y, hotSpots[type][1]) << type;
    }
    // One arrow from the start plus nine from the loop. The loop's type 1 counts again because 42
    // was the current type by then, so just a repeat of the current type is skipped.
    EXPECT_EQ(task->GetCursorsMade(), 10);
}

using EventTaskWithoutVideo = d3dtest::D3DTasks;

TEST_F(EventTaskWithoutVideo, CursorRequestsAndUpdatesDoNothingHarmful)
{
    // Video is closed before the event task starts, and no window task is there to open it again.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Run("starttask(event, Event)");
    CEventBridge* bridge = CEventBridge::GetSingleton();
    ClearLog();
    bridge->SetCursor(4);
    bridge->ShowCursor();
    bridge->HideCursor();
    bridge->GrabInput(true);
    CKernel::GetSingleton()->Step();
    EXPECT_EQ(Event()->GetCursorsMade(), 0);
    // Unlike the unknown type 42 above, a request refused for want of video is not remembered, so
    // the same type can be asked for again later.
    EXPECT_EQ(Event()->GetCursorType(), 0);
    EXPECT_EQ(CountContaining("there is no video to show cursor 4 on"), 1);

    // Once a window exists the same request is carried out.
    Run("starttask(window, Window)");
    bridge->SetCursor(4);
    EXPECT_EQ(Event()->GetCursorsMade(), 1);
    EXPECT_EQ(SDL_GetCursor()->hot_x, 5);
}

// Four bytes make a row, so a pixel lies in byte y * 4 + x / 8 under the bit 0x80 >> (x % 8). For
// 3,1 that is byte 4 and bit 0x10; for 31,31 it is byte 127 and bit 0x01. An 'X' sets data and
// mask, which SDL shows black, a '.' the mask alone, which it shows white, and a blank neither.
TEST(CursorPictures, PackingPutsTheLeftmostPixelInTheHighestBit)
{
    struct SCase
    {
        int x, y;
        char c;
        int byte;
        unsigned char data, mask;
    };
    const SCase cases[] = {
        {0, 0, 'X', 0, 0x80, 0x80}, {7, 0, 'X', 0, 0x01, 0x01},   {8, 0, '.', 1, 0x00, 0x80},
        {3, 1, '.', 4, 0x00, 0x10}, {31, 31, 'X', 127, 0x01, 0x01}, {20, 2, ' ', 10, 0x00, 0x00},
    };
    for (const SCase& c : cases) {
        std::vector<std::string> picture(32, std::string(32, ' '));
        picture[c.y][c.x] = c.c;
        // These pointers lead into the strings of the picture, which therefore must not change
        // until the packing is done.
        const char* rows[32];
        for (int i = 0; i < 32; ++i)
            rows[i] = picture[i].c_str();
        unsigned char data[impl::kCursorBytes], mask[impl::kCursorBytes];
        impl::PackCursorPicture(rows, data, mask);
        // Every byte is compared, so a stray bit anywhere else fails too.
        for (int i = 0; i < impl::kCursorBytes; ++i) {
            EXPECT_EQ(data[i], i == c.byte ? c.data : 0) << c.x << "," << c.y << " byte " << i;
            EXPECT_EQ(mask[i], i == c.byte ? c.mask : 0) << c.x << "," << c.y << " byte " << i;
        }
    }
    int x = -1, y = -1;
    EXPECT_TRUE(impl::ReadCursorHotSpot("16,16", x, y));
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 16);
    // A hot spot is two plain numbers from 0 to 31 with one comma between them: no sign, no blank,
    // nothing after the second.
    for (const char* bad : {"", "5", "5,", ",5", "5;0", "-1,0", "32,0", "0,99999", "1,2,3", "0, 0"})
        EXPECT_FALSE(impl::ReadCursorHotSpot(bad, x, y)) << bad;
}

// Measures the box around the non-blank pixels of each picture. For type 2 the columns run from 4
// to 26, a width of 26 - 4 + 1 = 23.
TEST(CursorPictures, KindsSizesAndHotSpots)
{
    const struct
    {
        int type;
        int left, top, width, height;
        int hotX, hotY;
    } cursors[] = {
        {1, 0, 0, 11, 19, 0, 0}, {2, 4, 4, 23, 23, 16, 16}, {3, 0, 0, 7, 16, 3, 7},  {4, 0, 0, 17, 21, 5, 0},
        {5, 0, 0, 13, 22, 0, 0}, {6, 0, 0, 22, 9, 10, 4},   {7, 0, 0, 11, 21, 6, 9}, {8, 0, 0, 15, 15, 6, 7},
        {9, 0, 0, 15, 15, 6, 7},
    };
    EXPECT_EQ(impl::GetCursorPicture(0), nullptr);
    EXPECT_EQ(impl::GetCursorPicture(10), nullptr);
    EXPECT_EQ(impl::GetCursorPicture(-1), nullptr);
    for (const auto& c : cursors) {
        const impl::SCursorPicture* picture = impl::GetCursorPicture(c.type);
        ASSERT_NE(picture, nullptr);
        // Started inside out, so that the first non-blank pixel sets all four sides.
        int left = 32, top = 32, right = -1, bottom = -1;
        bool hasBlack = false;
        for (int y = 0; y < 32; ++y) {
            // Asserted before the row is indexed, as a shorter row would be read past its end.
            ASSERT_EQ(std::strlen(picture->rows[y]), 32u) << c.type << " row " << y;
            for (int x = 0; x < 32; ++x) {
                const char p = picture->rows[y][x];
                ASSERT_TRUE(p == 'X' || p == '.' || p == ' ') << c.type;
                hasBlack |= p == 'X';
                if (p != ' ') {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        EXPECT_TRUE(hasBlack) << c.type;
        EXPECT_EQ(left, c.left) << c.type;
        EXPECT_EQ(top, c.top) << c.type;
        EXPECT_EQ(right - left + 1, c.width) << c.type;
        EXPECT_EQ(bottom - top + 1, c.height) << c.type;
        int x = -1, y = -1;
        ASSERT_TRUE(impl::ReadCursorHotSpot(picture->hotSpot, x, y)) << c.type;
        EXPECT_EQ(x, c.hotX) << c.type;
        EXPECT_EQ(y, c.hotY) << c.type;
    }
    // The I-beam is black only.
    for (int y = 0; y < 32; ++y)
        EXPECT_EQ(std::strchr(impl::GetCursorPicture(3)->rows[y], '.'), nullptr);
}

}  // namespace
}  // namespace vosk
