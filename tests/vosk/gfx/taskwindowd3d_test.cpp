// The window task through the real console on SDL's dummy video driver, with a faked
// 1280 x 1024 desktop: start parameters, the five commands and their answers, fullscreen
// modes, refused sizes, icons, the order of a resize through the bridge, and Stop.
#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "vosk/gfx/d3d_tasks_support.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/gfx/screenlayer.h"

namespace vosk {
namespace {

using d3dtest::CWindowSpy;

// Sends console lines to a started window task and compares what the task, SDL, the listeners and
// the log each report afterwards. State() joins the task's own size, mode and saved size with the
// size of SDL's surface in one string, so a task and a surface that disagree fail a single
// comparison. Several tests hang a CWindowSpy on the bridge to record the announced sizes. The log
// keeps growing during a test, so counts taken after a particular command need a ClearLog() before
// it. The icon tests derive from this fixture and add a temporary folder for picture files.
class WindowTask : public d3dtest::D3DTasks
{
protected:
    // Size, mode and saved size of the task, and the size of SDL's video surface.
    std::string State() const
    {
        // The task must have been started before State() is called, because w is used unchecked.
        // The surface may be missing and then reads "none".
        CTaskWindowD3D* w = Window();
        SDL_Surface* s = SDL_GetVideoSurface();
        return std::to_string(w->GetWidth()) + "x" + std::to_string(w->GetHeight()) + " mode " +
               std::to_string(w->GetFullscreenMode()) + " saved " + std::to_string(w->GetSavedWidth()) + "x" +
               std::to_string(w->GetSavedHeight()) + " surface " +
               (s ? std::to_string(s->w) + "x" + std::to_string(s->h) : std::string("none"));
    }
    std::string Caption() const
    {
        // SDL hands out pointers to strings it keeps itself, so nothing is freed here. A null
        // title has to become "" because a std::string must not be built from a null pointer.
        char* title = nullptr;
        char* icon = nullptr;
        SDL_WM_GetCaption(&title, &icon);
        return title ? title : "";
    }
};

TEST_F(WindowTask, StartsWithoutParametersAsA640x480ResizableFramedWindow)
{
    Run("starttask(window, Window)");
    CTaskWindowD3D* window = Window();
    ASSERT_NE(window, nullptr);
    // The task is paused as soon as it has started. Its commands and the bridge's resizes still
    // have to work in that state, as the other tests start it the same way.
    EXPECT_TRUE(CKernel::GetSingleton()->IsPaused(window));
    EXPECT_EQ(State(), "640x480 mode 0 saved 640x480 surface 640x480");
    // Compared for equality and not bit by bit, so a stray SDL_FULLSCREEN or SDL_NOFRAME would
    // fail here too.
    EXPECT_EQ(window->GetVideoFlags(), std::uint32_t(SDL_RESIZABLE | SDL_ANYFORMAT));
    EXPECT_TRUE(window->IsFramed());
    EXPECT_EQ(Caption(), "SDL Window");
    // The dummy driver's desktop has 8 bits: the window asks for 32, not a palette.
    ASSERT_NE(window->GetVideoSurface(), nullptr);
    EXPECT_EQ(window->GetVideoSurface()->format->BitsPerPixel, 32);
    EXPECT_EQ(impl::CGlobalD3D::GetSingleton()->GetScreenCoordinates()->externalWidth, 640);
    EXPECT_EQ(impl::CGlobalD3D::GetSingleton()->GetDeviceInfo()->fullscreenMode, 0);

    // Built from the header's macros, so it follows the SDL the test is compiled with. The
    // "Running with" line below is fixed text and needs a library that reports 1.2.15.
    const std::string compiled = "Compiled with SDL version: " + std::to_string(SDL_MAJOR_VERSION) + "." +
                                 std::to_string(SDL_MINOR_VERSION) + "." + std::to_string(SDL_PATCHLEVEL);
    const std::vector<std::string> expected = {"Initializing video [OK]",
                                               "",
                                               "Creating new window",
                                               compiled,
                                               "Running with SDL version: 1.2.15",
                                               "Using driver: dummy",
                                               "Using resizable ( SDL_RESIZABLE )",
                                               "Using anyformat ( SDL_ANYFORMAT )",
                                               "Valid resolutions for current flags",
                                               "All resolutions available",
                                               "New window created succesfully",
                                               ""};
    // The whole log is compared in order, empty lines included, so one more line logged during the
    // start breaks this test.
    EXPECT_EQ(Lines(), expected);
}

TEST_F(WindowTask, CommandsChangeSizeAndModeAsTheTableSays)
{
    std::vector<std::string> resizes;
    // The spy writes into resizes through the pointer, so the vector is declared first and
    // outlives it.
    CWindowSpy spy(&resizes);
    Run("starttask(window, Window)");
    resizes.clear();

    struct SStep
    {
        const char* line;
        const char* state;
        const char* resize;  // what the listeners were told, "" for nothing
    };
    // The rows form one sequence: each starts from the state the row before it left, so a row
    // can't be moved or dropped alone. A missing or non-numeric side keeps its value, and 480.9 is
    // cut to 480. The saved size stays 640x480 through the windowed resizes and becomes 800x480
    // only when the toggle leaves the window. Later toggles return to the fullscreen mode used
    // last, which is 1 after SetFullscreen without a parameter.
    const SStep steps[] = {
        {"Window::Resize(800)", "800x480 mode 0 saved 640x480 surface 800x480", "Resize(800,480)"},
        {"Window::Resize(800, 480)", "800x480 mode 0 saved 640x480 surface 800x480", ""},
        {"Window::Resize(text, 500)", "800x500 mode 0 saved 640x480 surface 800x500", "Resize(800,500)"},
        {"Window::Resize(800, 480.9)", "800x480 mode 0 saved 640x480 surface 800x480", "Resize(800,480)"},
        // No fullscreen before: the desktop-size window.
        {"Window::ToggleFullscreen", "1280x1024 mode 2 saved 800x480 surface 1280x1024", "Resize(1280,1024)"},
        // In mode 2 a resize only changes the size to come back to.
        {"Window::Resize(1000, 700)", "1280x1024 mode 2 saved 1000x700 surface 1280x1024", "Resize(1000,700)"},
        {"Window::ToggleFullscreen", "1000x700 mode 0 saved 1000x700 surface 1000x700", "Resize(1000,700)"},
        {"Window::SetFullscreen", "1000x700 mode 1 saved 1000x700 surface 1000x700", "Resize(1000,700)"},
        {"Window::SetFullscreen(0)", "1000x700 mode 0 saved 1000x700 surface 1000x700", "Resize(1000,700)"},
        {"Window::SetFullscreen(0)", "1000x700 mode 0 saved 1000x700 surface 1000x700", ""},
        {"Window::ToggleFullscreen", "1000x700 mode 1 saved 1000x700 surface 1000x700", "Resize(1000,700)"},
        {"Window::ToggleFullscreen", "1000x700 mode 0 saved 1000x700 surface 1000x700", "Resize(1000,700)"},
        {"Window::SetFullscreen(2)", "1280x1024 mode 2 saved 1000x700 surface 1280x1024", "Resize(1280,1024)"},
        {"Window::SetFullscreen(0)", "1000x700 mode 0 saved 1000x700 surface 1000x700", "Resize(1000,700)"},
    };
    for (const SStep& step : steps) {
        resizes.clear();
        ClearLog();
        Run(step.line);
        EXPECT_EQ(State(), step.state) << step.line;
        // Only the last announcement is compared, so a command may announce more than once as long
        // as it ends with the right size.
        EXPECT_EQ(resizes.empty() ? "" : resizes.back(), std::string(step.resize)) << step.line;
        EXPECT_EQ(CountContaining("screen mode is not available"), 0) << step.line;
    }
    // The task is back in mode 0 here, yet remembers mode 2 from the last but one row for the next
    // toggle.
    EXPECT_EQ(Window()->GetLastFullscreenMode(), 2);
}

TEST_F(WindowTask, FullscreenChangesRedrawTheWholeScreen)
{
    // Stands in as the root layer and counts redraw requests. It writes through a pointer to the
    // test's local counter, so it must be out of use before the test returns.
    struct CCountingLayer : CScreenLayerNull
    {
        explicit CCountingLayer(int* count) : count(count) {}
        void SetRedrawAll() override { ++*count; }
        int* count;
    };
    int redraws = 0;
    CScreenLayer::GetSingleton()->SetScreenLayer(new CCountingLayer(&redraws));
    Run("starttask(window, Window)");
    // Only a real change of mode costs redraws. The second SetFullscreen(1) and the SetFullscreen
    // without a parameter both ask for the mode already set and give 0, and so does a resize
    // within mode 1.
    const struct
    {
        const char* line;
        int redraws;  // the mode change, then the command after the resize it announces
    } steps[] = {
        {"Window::ToggleFullscreen", 2}, {"Window::SetFullscreen(1)", 2}, {"Window::SetFullscreen(1)", 0},
        {"Window::Resize(800, 600)", 0}, {"Window::SetFullscreen", 0},    {"Window::SetFullscreen(0)", 2},
    };
    for (const auto& step : steps) {
        redraws = 0;
        Run(step.line);
        EXPECT_EQ(redraws, step.redraws) << step.line;
    }
    // Takes the counting layer out while redraws still exists, and sets up the case without a
    // root.
    CScreenLayer::Delete();
    Run("Window::ToggleFullscreen");  // without a root nothing is made to redraw
    // The toggle must not create a root layer merely to mark it for redrawing.
    EXPECT_EQ(CScreenLayer::GetExisting(), nullptr);
}

TEST_F(WindowTask, FullscreenModesReachSdlAndTheDeviceRecord)
{
    Run("starttask(window, Window)");
    // Fetched once and read after each mode change, so the task has to update this record in
    // place; a replaced record would leave the pointer stale.
    impl::CD3DDeviceInfo* info = impl::CGlobalD3D::GetSingleton()->GetDeviceInfo();
    Run("Window::SetFullscreen(1)");
    EXPECT_TRUE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
    EXPECT_TRUE(info->exclusiveFullscreen);
    EXPECT_EQ(info->fullscreenMode, 1);
    Run("Window::SetFullscreen(2)");
    // Mode 2 is an ordinary window as large as the desktop, so neither SDL's fullscreen flag nor
    // the exclusive mark may be set.
    EXPECT_FALSE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
    EXPECT_FALSE(info->exclusiveFullscreen);
    EXPECT_EQ(info->fullscreenMode, 2);
    // Other numbers are kept and set a window.
    Run("Window::SetFullscreen(7)");
    EXPECT_EQ(Window()->GetFullscreenMode(), 7);
    EXPECT_FALSE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
    // Mode 7 keeps the 1280x1024 left by mode 2, with 640x480 still saved. Going to mode 0 is what
    // brings the saved size back.
    EXPECT_EQ(State(), "1280x1024 mode 7 saved 640x480 surface 1280x1024");
}

TEST_F(WindowTask, CommandAnswersWithoutTheirParameters)
{
    Run("starttask(window, Window)");
    // The task's own console takes the commands without the "Window::" prefix and returns the
    // answer as a string, which can be compared directly.
    CConsole* own = Window()->GetConsole();
    EXPECT_EQ(own->Execute("Resize", false), "[ERROR] You should give atleast two parameters");
    EXPECT_EQ(own->Execute("SetIcon", false), "[ERROR] You have to give atleast one parameter");
    // One parameter is enough: it sets the width, and the empty answer means there was no
    // complaint.
    EXPECT_EQ(own->Execute("Resize(700)", false), "");
    EXPECT_EQ(Window()->GetWidth(), 700);

    // The command takes a number as text, so 12 becomes the caption "12", whereas a number as the
    // start parameter is ignored. Without a parameter, with or without brackets, the caption is
    // emptied.
    const struct
    {
        const char* line;
        const char* caption;
    } names[] = {{"Window::SetName(Kelvaro)", "Kelvaro"}, {"Window::SetName(12)", "12"}, {"Window::SetName", ""},
                 {"Window::SetName(\"Ost mira\")", "Ost mira"}, {"Window::SetName()", ""}};
    for (const auto& name : names) {
        Run(name.line);
        EXPECT_EQ(Caption(), name.caption) << name.line;
        EXPECT_EQ(Window()->GetCaption(), name.caption) << name.line;
    }
}

TEST_F(WindowTask, SizesOutsideOneTo8192AreRefusedWithOneLine)
{
    std::vector<std::string> resizes;
    CWindowSpy spy(&resizes);
    Run("starttask(window, Window)");
    // Each line breaks the range with one side only, so width and height are both checked at both
    // ends. 8193 is the first side too large, 0.5 is cut to 0, and 99999999999 doesn't fit a
    // 32-bit int yet must end in the same refusal.
    for (const char* line : {"Window::Resize(800, 0)", "Window::Resize(-5, 300)", "Window::Resize(9000, 300)",
                             "Window::Resize(300, 8193)", "Window::Resize(99999999999)", "Window::Resize(0.5, 300)"}) {
        resizes.clear();
        ClearLog();
        Run(line);
        EXPECT_EQ(State(), "640x480 mode 0 saved 640x480 surface 640x480") << line;
        // A refused size must not reach the listeners, or they would lay themselves out for a
        // window that doesn't exist.
        EXPECT_TRUE(resizes.empty()) << line;
        // One error in all, and the next check finds the expected text once: together they rule
        // out a second complaint with other words.
        EXPECT_EQ(Lines(LOG_ERROR).size(), 1u) << line;
        EXPECT_EQ(CountContaining("window sides must be 1 to 8192"), 1) << line;
    }
    // The largest side is taken.
    Run("Window::Resize(8192, 16)");
    EXPECT_EQ(State(), "8192x16 mode 0 saved 640x480 surface 8192x16");

    // A size from elsewhere through the bridge stops at the window task, too.
    ClearLog();
    // The log was cleared just before because it still held the refusal of the loop's last line,
    // which would make the count below 2.
    CEventBridge::GetSingleton()->Resize(0, 480);
    EXPECT_EQ(Window()->GetWidth(), 8192);
    EXPECT_EQ(CountContaining("window sides must be 1 to 8192"), 1);
}

TEST_F(WindowTask, StartParametersFollowThePriority)
{
    // After the priority come width, height, bits per pixel, fullscreen mode, a flag, the caption,
    // the icon file and a second flag. The two zeros around the caption and icon turn off resizing
    // and the frame.
    Run("starttask(window, Window, 1000, 800, 600, 16, 0, 0, Kelvaro, \"\", 0)");
    CTaskWindowD3D* window = Window();
    EXPECT_EQ(window->GetPriority(), 1000);
    // Starting as a window leaves the saved size at its default 640x480, although the window
    // itself is 800x600.
    EXPECT_EQ(State(), "800x600 mode 0 saved 640x480 surface 800x600");
    EXPECT_EQ(window->GetBitsPerPixel(), 16);
    EXPECT_EQ(window->GetVideoSurface()->format->BitsPerPixel, 16);
    EXPECT_FALSE(window->IsResizable());
    EXPECT_FALSE(window->IsFramed());
    // SDL_ANYFORMAT is gone as well. Without it SDL has to deliver the 16 bits asked for, even if
    // the display has another depth, instead of handing back the display's own.
    EXPECT_EQ(window->GetVideoFlags(), std::uint32_t(SDL_NOFRAME));
    EXPECT_EQ(Caption(), "Kelvaro");
    EXPECT_EQ(Count("Using no window frames,"), 1);
    EXPECT_EQ(Count("  ( oh my god our window doesn't have frames!? ) ( SDL_NOFRAME )"), 1);
    EXPECT_EQ(Count("Using resizable ( SDL_RESIZABLE )"), 0);
}

TEST_F(WindowTask, BadStartParametersKeepTheirFields)
{
    // Bad values are reported but don't stop the start: the window is still made from the
    // defaults. Width 0 also discards the valid height 600, since the two sides are taken or
    // refused as a pair.
    Run("starttask(window, Window, 1000, 0, 600, 3, 0, 1, 5, 6)");
    CTaskWindowD3D* window = Window();
    EXPECT_EQ(State(), "640x480 mode 0 saved 640x480 surface 640x480");
    EXPECT_EQ(window->GetBitsPerPixel(), 0);
    EXPECT_EQ(window->GetCaption(), "SDL Window");  // a number is no caption
    EXPECT_EQ(CountContaining("window sides must be 1 to 8192"), 1);
    EXPECT_EQ(CountContaining("bits per pixel is no depth"), 1);
}

TEST_F(WindowTask, StartInMode2MakesTheDesktopSizeWindow)
{
    Run("starttask(window, Window, 1000, 800, 600, 0, 2)");
    // The 800x600 asked for becomes the saved size, not the current one, so leaving mode 2 gives
    // the window the script wanted.
    EXPECT_EQ(State(), "1280x1024 mode 2 saved 800x600 surface 1280x1024");
    EXPECT_EQ(impl::CGlobalD3D::GetSingleton()->GetDeviceInfo()->fullscreenMode, 2);
    Run("Window::SetFullscreen(0)");
    EXPECT_EQ(State(), "800x600 mode 0 saved 800x600 surface 800x600");
}

TEST_F(WindowTask, WithoutAUsableDesktopSizeMode2KeepsTheSize)
{
    // In the second row only the width breaks the limit: 11520 is above 8192, while 2160 would
    // fit.
    const struct
    {
        int width, height;
        const char* line;
        int level;  // of the one line it logs
    } desktops[] = {
        // The dummy driver reports none: a warning, as the game plays on in its window.
        {0, 0, "the desktop's size is unknown", LOG_WARNING},
        {11520, 2160, "SetFullscreen (the desktop): window sides must be 1 to 8192", LOG_ERROR},
    };
    for (const auto& desktop : desktops) {
        // Set before the task starts, so the start and the toggle both see the same desktop.
        platform::SetFakeDesktopSize(desktop.width, desktop.height);
        Run("starttask(window, Window)");
        ClearLog();
        Run("Window::ToggleFullscreen");
        // The mode still becomes 2 although the size can't follow.
        EXPECT_EQ(State(), "640x480 mode 2 saved 640x480 surface 640x480") << desktop.width;
        // The first row must log no error at all. The next check then finds its single line at the
        // level the row names.
        EXPECT_EQ(Lines(LOG_ERROR).size(), desktop.level == LOG_ERROR ? 1u : 0u) << desktop.width;
        EXPECT_EQ(Lines(desktop.level).size(), 1u) << desktop.width;
        EXPECT_EQ(CountContaining(desktop.line), 1) << desktop.width;
        Run("stoptask(Window)");
        // stoptask ends the task but leaves the object, so it is deleted here. The next desktop
        // then gets a new task with the default size and mode.
        delete Window();
    }
}

TEST_F(WindowTask, TheWindowTaskResizesBeforeEveryOtherListener)
{
    // Subscribed before the window task starts, yet told after the new mode is set.
    struct CSizeCheck : IWindowListener
    {
        void OnResize(int w, int h) override
        {
            // Notes for each announcement whether SDL's surface already has the announced size;
            // false would mean this listener was told before the window task had set the mode.
            SDL_Surface* s = SDL_GetVideoSurface();
            seen.push_back(s && s->w == w && s->h == h);
        }
        void OnFocus(bool) override {}
        std::vector<bool> seen;
    } check;
    CEventBridge::GetSingleton()->AddWindowListener(&check);
    Run("starttask(window, Window)");
    Run("Window::Resize(1024, 768)");
    Run("Window::SetFullscreen(1)");
    // One entry each for the start, the resize and the mode change. SetFullscreen(1) is announced
    // although the size stays 1024x768.
    EXPECT_EQ(check.seen, std::vector<bool>({true, true, true}));
}

TEST_F(WindowTask, StopEndsOnlyTheVideoAndLeavesTheBridge)
{
    // Audio is opened beside the video to show that Stop ends one subsystem. Ending all of SDL
    // would close the audio too and fail the check after stoptask.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    CEventBridge* bridge = CEventBridge::GetSingleton();
    CKernel::GetSingleton();  // the kernel's own focus handler is subscribed, too
    // Counted after the kernel exists. If starttask were the first to create it, the kernel's own
    // subscription would be added to the window task's and the difference would be 2.
    const int before = bridge->GetPendingCount();
    Run("starttask(window, Window)");
    EXPECT_EQ(bridge->GetPendingCount(), before + 1);
    Run("stoptask(Window)");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(bridge->GetPendingCount(), before);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);

    // A window task deleted without Stop leaves no subscription behind either.
    CTaskWindowD3D* second = new CTaskWindowD3D;
    // Started directly, without factory, kernel or parameters, so that deleting the object is the
    // only thing that can end its subscription.
    second->Start(nullptr);
    EXPECT_EQ(bridge->GetPendingCount(), before + 1);
    delete second;
    EXPECT_EQ(bridge->GetPendingCount(), before);
    // If the destructor had left its subscription, this call would go through a pointer to the
    // deleted task.
    bridge->Resize(800, 600);  // reaches no dead task
}

TEST_F(WindowTask, AFailingVideoStartIsLoggedAndLeavesNoWindow)
{
    const char* saved = std::getenv("SDL_VIDEODRIVER");
    // Copied, because setenv may invalidate the string getenv returned.
    const std::string driver = saved ? saved : "";
    ::setenv("SDL_VIDEODRIVER", "nonesuch", 1);
    Run("starttask(window, Window)");
    // Put back before the checks, so later tests in this process find their driver again. A
    // variable that was unset is removed and not set to an empty string.
    if (driver.empty())
        ::unsetenv("SDL_VIDEODRIVER");
    else
        ::setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    // The task object exists even after the failed start; what is missing is its surface.
    EXPECT_EQ(Window()->GetVideoSurface(), nullptr);
    // The log texts are matched letter for letter, so their spelling and the trailing space of the
    // next one belong to the expectation.
    EXPECT_EQ(CountContaining("Error on initialing video or timer."), 1);
    EXPECT_EQ(Count("Exiting on error "), 1);
    EXPECT_EQ(Count("Error creating the new window"), 1);
}

class WindowIcon : public WindowTask
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the folder lives entirely within
        // its span.
        WindowTask::SetUp();
        // The process id keeps test programs running side by side from deleting each other's
        // files.
        folder = std::filesystem::temp_directory_path() / ("vosk_icon_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // The overload with an error code doesn't throw on a file system error, so the base
        // TearDown() still runs if something can't be deleted.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        WindowTask::TearDown();
    }
    // Writes a one-coloured 24-bit picture. The tests depend on its sides alone; the colour has no
    // meaning.
    std::string Bmp(const std::string& name, int w, int h)
    {
        const std::string path = (folder / name).string();
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xff0000, 0xff00, 0xff, 0);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 40, 90));
        SDL_SaveBMP(s, path.c_str());
        SDL_FreeSurface(s);
        return path;
    }
    std::string File(const std::string& name, const std::string& bytes)
    {
        const std::string path = (folder / name).string();
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path folder;
};

TEST_F(WindowIcon, SmallBmpIsSetOthersWarnAndKeepTheOldIcon)
{
    Run("starttask(window, Window)");
    CTaskWindowD3D* window = Window();
    // 32 is the largest side allowed. The two pictures after it exceed the limit by one pixel in
    // one direction each, so width and height are tested apart.
    const std::string ok = Bmp("ok.bmp", 32, 32);
    const std::string wide = Bmp("wide.bmp", 33, 32);
    const std::string tall = Bmp("tall.bmp", 32, 33);
    // Headers that declare a huge picture with no pixels behind them: never decoded.
    std::string huge = "BM" + std::string(12, '\0') + std::string("\x28\0\0\0", 4) + std::string("\xa0\x86\x01\0", 4) +
                       std::string("\x10\0\0\0", 4) + std::string("\x01\0\x18\0", 4) + std::string(24, '\0');
    // The header's pieces are given with explicit lengths because a std::string made from a bare
    // literal would end at its first zero byte.
    const std::string hugeWide = File("huge.bmp", huge);
    const std::string notBmp = File("icon.png", "\x89PNG\r\n\x1a\n not really");
    const std::string missing = (folder / "missing.bmp").string();

    // A file that is no BMP, a missing file and a folder all end in the same "Could not load file"
    // warning, while a picture that is too large names the side at fault.
    const struct
    {
        std::string file;
        bool set;
        std::string warning;
    } cases[] = {
        {ok, true, ""},
        {wide, false, " CApplicationSDL::WindowSetIcon() Image's (" + wide + ") width is larger than 32 pixels "},
        {tall, false, " CApplicationSDL::WindowSetIcon() Image's (" + tall + ") height is larger than 32 pixels "},
        {hugeWide, false, " CApplicationSDL::WindowSetIcon() Image's (" + hugeWide + ") width is larger than 32 pixels "},
        {notBmp, false, " CApplicationSDL::WindowSetIcon() Could not load file: " + notBmp},
        {missing, false, " CApplicationSDL::WindowSetIcon() Could not load file: " + missing},
        {folder.string(), false, " CApplicationSDL::WindowSetIcon() Could not load file: " + folder.string()},
    };
    for (const auto& c : cases) {
        ClearLog();
        EXPECT_EQ(window->WindowSetIcon(c.file), c.set) << c.file;
        const std::vector<std::string> warnings = Lines(LOG_WARNING);
        if (c.warning.empty())
            EXPECT_TRUE(warnings.empty()) << c.file;
        else
            EXPECT_EQ(warnings, std::vector<std::string>({c.warning})) << c.file;
    }

    // Through the namespace, and as a start parameter.
    ClearLog();
    // The path is quoted so that the console passes it on as one text.
    Run("Window::SetIcon(\"" + wide + "\")");
    EXPECT_EQ(Lines(LOG_WARNING).size(), 1u);
}

TEST_F(WindowIcon, IconStartParameterIsLoadedWhenTheWindowIsMade)
{
    const std::string tall = Bmp("tall.bmp", 32, 33);
    // No SetIcon is sent here, so the one warning must come from the start itself. The file name
    // is kept even though the picture is refused.
    Run("starttask(window, Window, 1000, 640, 480, 0, 0, 1, Kelvaro, \"" + tall + "\")");
    EXPECT_EQ(Window()->GetIconFile(), tall);
    EXPECT_EQ(CountContaining("height is larger than 32 pixels"), 1);
}

}  // namespace
}  // namespace vosk
