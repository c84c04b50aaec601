// The widgets on the program's own path, in one process: a start-up script opens the real
// window at 1024 x 768 (so back-buffer pixels are internal pixels) and starts the event,
// graphics and UI tasks on SDL's dummy driver; a desktop holds a button, a draggable
// button, a checkbox and a slider made from the widget looks under data/gui/. SDL events
// pushed into the queue click, drag and press them through the kernel's passes; the back
// buffer shows the result. "log.txt" holds no error line. A window widget's text field
// takes the clipboard's text from a bound Ctrl+V.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/gfx/device.h"
#include "platform/png/png_codec.h"
#include "support/kernel_pass_test.h"
#include "support/sdl_events.h"
#include "vosk/gfx/taskgfx.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/checkboxwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/sliderwidget.h"
#include "vosk/ui/textinputwidget.h"
#include "vosk/ui/uitask.h"
#include "vosk/ui/windowwidget.h"

namespace {

using testsupport::PushButton;
using testsupport::PushMotion;
using vosk::CRect;

const std::filesystem::path kGame = std::filesystem::path(PINDLE_GAME_DIR);

class CCounters : public vosk::CSignalReceiver
{
public:
    void Clicked() { ++clicks; }
    void Dragged(int dx, int dy)
    {
        ++drags;
        if (dragTarget)
            dragTarget->MoveByXY(dx, dy);
    }
    void Checked(bool state) { checks.push_back(state); }
    void Value(float) { ++values; }

    int clicks = 0;
    int drags = 0;
    int values = 0;
    std::vector<bool> checks;
    vosk::ui::CWidget* dragTarget = nullptr;
};

class UiKernelTest : public testsupport::KernelPassTest
{
protected:
    UiKernelTest() : KernelPassTest({"UI", "debug", "Gfx", "Event", "Window"}) {}

    // Copies of the game's widget looks (data/gui) and, when asked, of its green font.
    static void CopyGameFiles(bool font)
    {
        std::filesystem::create_directories("data/gui");
        for (const auto& entry : std::filesystem::directory_iterator(kGame / "data/gui"))
            std::filesystem::copy_file(entry.path(), std::filesystem::path("data/gui") / entry.path().filename());
        if (!font)
            return;
        std::filesystem::create_directories("data/gfx");
        for (const char* file : {"data/gfx/font_mirrel_green.ogf", "data/gfx/font_mirrel_green.png"})
            std::filesystem::copy_file(kGame / file, file);
    }

    // Moves to the point, presses and releases the left button there, a pass for each.
    void ClickAt(int x, int y)
    {
        PushMotion(x, y, 0, 0);
        Pass();
        PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
        Pass();
        PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
        Pass();
    }
    // Presses at the start, moves to the end in steps and releases there.
    void DragFromTo(int x0, int y0, int x1, int y1)
    {
        PushMotion(x0, y0, 0, 0);
        Pass();
        PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
        Pass();
        for (int step = 1; step <= 4; ++step) {
            PushMotion(x0 + (x1 - x0) * step / 4, y0 + (y1 - y0) * step / 4, (x1 - x0) / 4, (y1 - y0) / 4);
            Pass();
        }
        PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
        Pass();
    }

    void StopUiFromConsole(bool byRepeat);
};

// Back-buffer words are 0xAARRGGBB; picture texels (decoded RGBA) are compared where they
// are opaque.
bool SameColour(uint32_t pixel, const uint8_t* rgba)
{
    return std::abs(int((pixel >> 16) & 0xff) - rgba[0]) <= 2 && std::abs(int((pixel >> 8) & 0xff) - rgba[1]) <= 2 &&
           std::abs(int(pixel & 0xff) - rgba[2]) <= 2;
}

// How many opaque texels of the picture's part (frame) differ from the screen at (x, y).
int Mismatches(const std::vector<uint32_t>& screen, const platform::png::SImage& picture, const CRect<int>& frame, int x,
               int y, int* compared)
{
    int wrong = 0;
    *compared = 0;
    for (int j = 0; j < frame.h; ++j)
        for (int i = 0; i < frame.w; ++i) {
            const uint8_t* texel = &picture.rgba[(size_t(frame.y + j) * picture.width + size_t(frame.x + i)) * 4];
            if (texel[3] != 255)
                continue;
            ++*compared;
            wrong += !SameColour(screen[size_t(y + j) * 1024 + size_t(x + i)], texel);
        }
    return wrong;
}

}  // namespace

TEST_F(UiKernelTest, PushedEventsClickDragAndSetTheWidgetsOnTheScreen)
{
    CopyGameFiles(false);
    Start("starttask(ui, UI)\n");
    ASSERT_NE(dynamic_cast<vosk::CUiTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("UI")), nullptr);
    SDL_Surface* window = SDL_GetVideoSurface();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->w, 1024);
    ASSERT_EQ(window->h, 768);

    vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetSingleton();
    ASSERT_EQ(desktop->GetRect(), CRect<int>(0, 0, 1024, 768));
    CCounters counters;
    auto* button = new vosk::ui::CButtonWidget(desktop, CRect<int>(100, 100, 120, 36), false, "ok", "data/gui/button.xml");
    button->clicked.Connect(new vosk::CSlot(&counters, &CCounters::Clicked));
    auto* handle = new vosk::ui::CButtonWidget(desktop, CRect<int>(100, 200, 120, 36), false, "handle", "data/gui/button.xml");
    handle->SetDraggable(true);
    handle->dragged.Connect(new vosk::CSlot(&counters, &CCounters::Dragged));
    counters.dragTarget = handle;
    auto* box = new vosk::ui::CCheckboxWidget(desktop, CRect<int>(400, 100, 26, 26), false, "check", "data/gui/checkbox.xml", false);
    box->checkedChanged.Connect(new vosk::CSlot(&counters, &CCounters::Checked));
    auto* slider = new vosk::ui::CSliderWidget(desktop, CRect<int>(400, 300, 200, 24), false, "volume", "data/gui/slider.xml",
                                               CRect<int>(0, 0, 0, 0));
    slider->valueChanged.Connect(new vosk::CSlot(&counters, &CCounters::Value));
    for (vosk::ui::CWidget* w : std::vector<vosk::ui::CWidget*>{button, handle, box, slider})
        ASSERT_FALSE(w->GetSprite().IsNull()) << w->GetName();
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    ASSERT_TRUE(Pass());
    const uint32_t clear = ReadBack().at(0);

    ClickAt(150, 118);
    EXPECT_EQ(counters.clicks, 1);

    // The draggable button follows the pointer by its dragged signal.
    DragFromTo(110, 210, 310, 410);
    EXPECT_GT(counters.drags, 0);
    EXPECT_EQ(handle->GetRect(), CRect<int>(300, 400, 120, 36));

    // The slider from its left end to its middle.
    DragFromTo(400, 312, 500, 312);
    EXPECT_NEAR(slider->GetValue(), 0.5f, 0.02f);
    EXPECT_GT(counters.values, 0);

    ClickAt(413, 113);
    EXPECT_EQ(counters.checks, std::vector<bool>{true});
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(counters.clicks, 1);
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(Pass());

    const std::vector<uint32_t> screen = ReadBack();
    ASSERT_EQ(screen.size(), 1024u * 768u);

    // The knob (its middle travels the slider's width) stands in the middle: x = 500.
    platform::png::SImage knob;
    ASSERT_EQ(platform::png::DecodeFile("data/gui/slider_knob.png", knob), platform::png::kOk);
    int compared = 0;
    EXPECT_EQ(Mismatches(screen, knob, CRect<int>(0, 0, knob.width, knob.height), 500 - knob.width / 2, 300, &compared), 0);
    EXPECT_GT(compared, 100);
    // Nothing of it at the right end, where a new slider has it.
    const int middleRow = 300 + knob.height / 2;
    const uint8_t* knobMiddle = &knob.rgba[(size_t(knob.height / 2) * knob.width + size_t(knob.width / 2)) * 4];
    for (int x = 560; x < 620; ++x)
        EXPECT_FALSE(SameColour(screen[size_t(middleRow) * 1024 + size_t(x)], knobMiddle)) << x;

    // The checkbox shows its checked frame (the second of its picture).
    platform::png::SImage boxes;
    ASSERT_EQ(platform::png::DecodeFile("data/gui/checkbox.png", boxes), platform::png::kOk);
    EXPECT_EQ(Mismatches(screen, boxes, CRect<int>(26, 0, 26, 26), 400, 100, &compared), 0);
    EXPECT_GT(compared, 100);
    EXPECT_GT(Mismatches(screen, boxes, CRect<int>(0, 0, 26, 26), 400, 100, &compared), 20);
    EXPECT_NE(screen[size_t(118) * 1024 + 150], clear);  // the button is drawn too

    vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
    while (Pass()) {
    }
    EXPECT_EQ(vosk::ui::CDesktopWidget::GetExisting(), nullptr);  // the UI task's stop took the tree
    application.Shutdown();
    std::ifstream log("log.txt");
    int lines = 0;
    for (std::string line; std::getline(log, line); ++lines)
        EXPECT_EQ(line.find("<!> "), std::string::npos) << line;
    EXPECT_GT(lines, 5);
}

// Ctrl+V, bound to "ui::PasteText()" below the UI task's priority, pastes the clipboard's
// printable text into the text field of a window that a click gave the focus: the field
// takes exactly those characters (Ctrl+V's own character 22 is not one), and its text is
// drawn in the field.
TEST_F(UiKernelTest, CtrlVPastesTheClipboardIntoTheFocusedField)
{
    CopyGameFiles(true);
    Start("starttask(keyboard, Keyboard)\n"
          "starttask(ui, ui)\n"
          "Keyboard::BindOnDown(\"left_ctrl v\", \"ui::PasteText()\", 3)\n");
    vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetSingleton();
    auto* window = new vosk::ui::CWindowWidget(desktop, CRect<int>(10, 10, 400, 200), false, "Dev-tool",
                                               "data/gui/background.png");
    auto* field = new vosk::ui::CTextInputWidget(window->GetClientArea(), CRect<int>(10, 190, 400, 20), false,
                                                 "Dev-tool: input", "data/gui/text_input.xml",
                                                 "data/gui/text_cursor.png", false);
    field->SetLayout("parent.x", "parent.y + parent.h - 20", "parent.w", "20");
    const CRect<int> box = field->GetRect();
    ASSERT_EQ(box, CRect<int>(12, 188, 396, 20));
    ASSERT_TRUE(Pass());
    const auto greenInField = [&] {
        const std::vector<uint32_t> screen = ReadBack();
        int green = 0;
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x) {
                const uint32_t p = screen.at(size_t(y) * 1024 + size_t(x));
                const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
                green += g > r + 60 && g > b + 60;
            }
        return green;
    };
    EXPECT_EQ(greenInField(), 0);

    ClickAt(100, 197);
    EXPECT_EQ(vosk::ui::GetFocusedWidget(), field);
    std::string error;
    ASSERT_TRUE(platform::GetClipboard()->SetText("ab, cd\t\n\xC3\xA9\xE8", error));
    testsupport::PushKey(SDL_KEYDOWN, SDLK_LCTRL, 0);
    Pass();
    testsupport::PushKey(SDL_KEYDOWN, SDLK_v, 22);
    Pass();
    testsupport::PushKey(SDL_KEYUP, SDLK_v, 22);
    testsupport::PushKey(SDL_KEYUP, SDLK_LCTRL, 0);
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(Pass());
    EXPECT_EQ(field->GetText(), "ab, cd");
    EXPECT_EQ(field->GetCursorIndex(), 6);
    EXPECT_GT(greenInField(), 40);
    platform::GetClipboard()->SetText("", error);

    vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
    while (Pass()) {
    }
    application.Shutdown();
    std::ifstream log("log.txt");
    for (std::string line; std::getline(log, line);) {
        EXPECT_EQ(line.find("<!> "), std::string::npos) << line;
        EXPECT_EQ(line.find("[ERROR]"), std::string::npos) << line;
    }
}

// "stoptask(ui)" typed into the developer console and run by Return deletes the desktop
// while it is still passing the key on, whether the Return is a press or a repeat of a held
// key: the program goes on without the UI task and quits cleanly (the sanitizers watch
// the freed desktop).
void UiKernelTest::StopUiFromConsole(bool byRepeat)
{
    CopyGameFiles(true);
    Start("starttask(debug, debug)\n"
          "starttask(ui, ui)\n"
          "debug::ToggleConsole()\n");
    ASSERT_TRUE(Pass());
    ClickAt(100, 197);  // the console window's input line
    if (byRepeat) {
        testsupport::PushKey(SDL_KEYDOWN, SDLK_RETURN, 13);  // on an empty line: nothing runs
        Pass();
    }
    for (const char c : std::string("stoptask(ui)")) {
        testsupport::PushKey(SDL_KEYDOWN, c, Uint16(c));
        Pass();
        testsupport::PushKey(SDL_KEYUP, c, Uint16(c));
        Pass();
    }
    ASSERT_NE(vosk::ui::CDesktopWidget::GetExisting(), nullptr);
    if (byRepeat)
        clock.Advance(1000);  // the held Return repeats
    else
        testsupport::PushKey(SDL_KEYDOWN, SDLK_RETURN, 13);
    ASSERT_TRUE(Pass());
    EXPECT_EQ(vosk::ui::CDesktopWidget::GetExisting(), nullptr);
    testsupport::PushKey(SDL_KEYUP, SDLK_RETURN, 13);
    for (int frame = 0; frame < 5; ++frame)
        ASSERT_TRUE(Pass()) << frame;

    vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
    while (Pass()) {
    }
    application.Shutdown();
    std::ifstream log("log.txt");
    int echoed = 0;
    for (std::string line; std::getline(log, line);) {
        EXPECT_EQ(line.find("<!> "), std::string::npos) << line;
        EXPECT_EQ(line.find("[ERROR]"), std::string::npos) << line;
        echoed += line.find("stoptask(ui)") != std::string::npos;
    }
    EXPECT_GE(echoed, 1);
}

TEST_F(UiKernelTest, StoppingTheUiTaskByAPressedReturnLeavesTheProgramRunning)
{
    StopUiFromConsole(false);
}

TEST_F(UiKernelTest, StoppingTheUiTaskByARepeatedReturnLeavesTheProgramRunning)
{
    StopUiFromConsole(true);
}
