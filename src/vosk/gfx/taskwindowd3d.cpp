/*
 * Runs the program's single SDL 1.2 window and the console commands that reshape it. Start reads
 * its parameters, brings up SDL's video, collects flags, caption and icon, registers the commands
 * and then sends a size through the event bridge. That size comes back to OnWindowResize, which
 * stores it and has SetVideoMode build the window from the fields. Resize takes the same round
 * trip, while a fullscreen change sets the video mode itself and announces the size afterwards.
 * SetVideoMode takes no arguments, so width, height, fullscreenMode and videoFlags must be right
 * before it runs.
 */
#include "vosk/gfx/taskwindowd3d.h"

#include <SDL/SDL.h>

#include <cstdio>

#include "platform/sdl_window.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/gfx/screenlayer.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log.h"

namespace vosk {

namespace {

const int kMaxIconSide = 32;

// A number that truncates to an int.
bool IsIntNumber(double value) { return value > -2147483649.0 && value < 2147483648.0; }

// Must hold before a parameter is cast to int: C++ leaves the cast of a double outside int's range
// undefined. 2147483647.9 passes and truncates to 2147483647, while 2147483648 and NaN fail. The
// checks run left to right, so a null list or a missing index ends them before GetNumber.
bool HasNumber(CConsoleParams* params, std::size_t index)
{
    return params && params->GetCount() > index && params->IsType(index, CVariable::TYPE_NUMBER) &&
           IsIntNumber(params->GetNumber(index));
}

bool HasString(CConsoleParams* params, std::size_t index)
{
    return params && params->GetCount() > index && params->IsType(index, CVariable::TYPE_STRING);
}

unsigned ReadLe16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

unsigned long ReadLe32(const unsigned char* p)
{
    return (unsigned long)p[0] | (unsigned long)p[1] << 8 | (unsigned long)p[2] << 16 | (unsigned long)p[3] << 24;
}

// The picture size a BMP file's headers declare; false when they are not those of a BMP.
bool ReadBmpSize(const std::string& file, long long& width, long long& height)
{
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        return false;
    // 26 bytes are just enough: the info header starts at 14, and the height of its 32-bit form
    // fills bytes 22 to 25.
    unsigned char header[26] = {};
    const std::size_t read = std::fread(header, 1, sizeof header, in);
    std::fclose(in);
    if (read < sizeof header || header[0] != 'B' || header[1] != 'M')
        return false;
    const unsigned long infoSize = ReadLe32(header + 14);
    if (infoSize == 12) {
        width = ReadLe16(header + 18);
        height = ReadLe16(header + 20);
    } else if (infoSize >= 40) {
        // Signed 32-bit sides; a negative height marks a top-down picture.
        width = static_cast<long long>(ReadLe32(header + 18) ^ 0x80000000ul) - 0x80000000ll;
        // Flipping the top bit and subtracting 2^31 restores the sign without a narrowing cast:
        // 0xFFFFFFE0 becomes 0x7FFFFFE0, or 2147483616, and less 2147483648 that is -32.
        height = static_cast<long long>(ReadLe32(header + 22) ^ 0x80000000ul) - 0x80000000ll;
    } else {
        return false;
    }
    // A top-down picture of 32 rows must compare as 32, not as -32, or the icon limit would let
    // tall ones through.
    if (height < 0)
        height = -height;
    return true;
}

void RefuseIcon(const std::string& file, const char* side)
{
    CLog::GetSingleton()->Warning() << " CApplicationSDL::WindowSetIcon() Image's (" << file << ") " << side
                                    << " is larger than 32 pixels \n";
}

}  // namespace

// --- commands ---

std::string CTaskWindowD3D::CCommandSetName::Execute(CConsoleParams* params)
{
    task->SetCaption(params && params->GetCount() > 0 ? params->GetString(0) : std::string());
    return "";
}

std::string CTaskWindowD3D::CCommandSetName::Execute()
{
    task->SetCaption(std::string());
    return "";
}

std::string CTaskWindowD3D::CCommandResize::Execute(CConsoleParams* params)
{
    // Only the type is checked here; range and NaN are left to CheckWindowSize, which sees the
    // doubles before they are cast. In a 640 x 480 window, Resize(800) asks for 800 x 480.
    const bool hasWidth = params && params->GetCount() > 0 && params->IsType(0, CVariable::TYPE_NUMBER);
    const bool hasHeight = params && params->GetCount() > 1 && params->IsType(1, CVariable::TYPE_NUMBER);
    const double w = hasWidth ? params->GetNumber(0) : task->width;
    const double h = hasHeight ? params->GetNumber(1) : task->height;
    if (!CheckWindowSize(w, h, "Resize"))
        return "";
    // Compared after truncation, so 640.7 in a 640 wide window counts as no change. The fields are
    // not set here: OnWindowResize does that when the bridge calls it.
    if (int(w) != task->width || int(h) != task->height)
        CEventBridge::GetSingleton()->Resize(int(w), int(h));
    return "";
}

std::string CTaskWindowD3D::CCommandResize::Execute() { return "[ERROR] You should give atleast two parameters"; }

std::string CTaskWindowD3D::CCommandSetIcon::Execute(CConsoleParams* params)
{
    task->WindowSetIcon(params && params->GetCount() > 0 ? params->GetString(0) : std::string());
    return "";
}

std::string CTaskWindowD3D::CCommandSetIcon::Execute() { return "[ERROR] You have to give atleast one parameter"; }

std::string CTaskWindowD3D::CCommandToggleFullscreen::Execute(CConsoleParams*) { return Execute(); }

std::string CTaskWindowD3D::CCommandToggleFullscreen::Execute()
{
    task->ToggleFullscreen();
    task->AnnounceSize();
    return "";
}

std::string CTaskWindowD3D::CCommandSetFullscreen::Execute(CConsoleParams* params)
{
    int mode = 1;
    if (params && params->GetCount() > 0 && params->IsType(0, CVariable::TYPE_NUMBER)) {
        if (!HasNumber(params, 0)) {
            CLog::GetSingleton()->Error() << "[ERROR] SetFullscreen: " << params->GetNumber(0)
                                          << " is no fullscreen mode" << std::endl;
            return "";
        }
        mode = int(params->GetNumber(0));
    }
    if (mode != task->fullscreenMode) {
        task->SetFullscreenMode(mode);
        task->AnnounceSize();
    }
    return "";
}

std::string CTaskWindowD3D::CCommandSetFullscreen::Execute() { return Execute(nullptr); }

// --- task ---

CTaskWindowD3D::CTaskWindowD3D(int priority, const std::string& name)
    : CTask(priority, name), console(nullptr), videoSurface(nullptr), videoFlags(0), width(640), height(480),
      bitsPerPixel(0), fullscreenMode(0), lastFullscreenMode(2), savedWidth(640), savedHeight(480), resizable(true),
      framed(true), caption("SDL Window")
{
}

CTaskWindowD3D::~CTaskWindowD3D()
{
    Unsubscribe();
    // The commands it was given are members of this task and still exist at this point, since
    // members are destroyed after the destructor's body.
    delete console;
}

bool CTaskWindowD3D::Start(CConsoleParams* params)
{
    ReadStartParameters(params);
    if (!InitVideo()) {
        // Nothing can be shown, nor heard from the player: the program ends, through its
        // exit-time saves, with a failing status (the window's own attempt below still logs
        // what failed).
        CKernel::GetSingleton()->RequestQuit(1);
    }
    CreateNewWindow();
    RegisterCommands();

    // Our handler goes before every other resize subscriber.
    CEventBridge* bridge = CEventBridge::GetSingleton();
    // Init calls Start again whenever there is no surface, so whatever an earlier run left with
    // the bridge is dropped before the task enters itself anew.
    Unsubscribe();
    bridge->QueueResizeFor(this, true);

    // A start in mode 2 makes its desktop-size window here: the resize below only saves.
    if (fullscreenMode == 2) {
        // SetFullscreenMode saves the window size and takes the desktop's only when the mode
        // changes, so the field goes back to 0 for the call. A start with 800 x 600 in mode 2 thus
        // saves 800 x 600 to return to.
        const int mode = fullscreenMode;
        fullscreenMode = 0;
        SetFullscreenMode(mode);
    }
    // In the other modes this makes the first window, by way of OnWindowResize and SetVideoMode.
    bridge->Resize(width, height);
    UpdateDeviceInfo();
    return false;
}

bool CTaskWindowD3D::Init()
{
    // Without a surface, as before the first Start or after Stop, the task starts with default
    // parameters; a window that is already up is left as it is.
    if (!videoSurface)
        return Start(nullptr);
    return false;
}

void CTaskWindowD3D::Update() {}

void CTaskWindowD3D::Stop()
{
    Unsubscribe();
    // Only the video: audio and the rest of SDL belong to others; main ends SDL.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SDL owns the display surface and frees it with its video, so the pointer is only cleared.
    // Null also lets a later Init start again.
    videoSurface = nullptr;
}

bool CTaskWindowD3D::ExecuteCommand(const std::string& line)
{
    if (!console)
        return false;
    console->Execute(line, false);
    return true;
}

void CTaskWindowD3D::ReadStartParameters(CConsoleParams* params)
{
    // Null puts back size, depth, mode, caption and flags; resizable, framed, iconFile and
    // lastFullscreenMode keep their values.
    if (!params) {
        width = 640;
        height = 480;
        bitsPerPixel = 0;
        fullscreenMode = 0;
        caption = "SDL Window";
        videoFlags = 0;
        return;
    }
    if (HasNumber(params, 0) || HasNumber(params, 1)) {
        const double w = HasNumber(params, 0) ? params->GetNumber(0) : width;
        const double h = HasNumber(params, 1) ? params->GetNumber(1) : height;
        // The two sides stand or fall together: 800 x 9000 is refused and leaves both fields as
        // they were.
        if (CheckWindowSize(w, h, "Window start")) {
            width = int(w);
            height = int(h);
        }
    }
    if (HasNumber(params, 2)) {
        const int bpp = int(params->GetNumber(2));
        if (bpp == 0 || (bpp >= 8 && bpp <= 32))
            bitsPerPixel = bpp;
        else
            CLog::GetSingleton()->Error() << "[ERROR] Window start: " << bpp << " bits per pixel is no depth"
                                          << std::endl;
    }
    if (HasNumber(params, 3))
        fullscreenMode = int(params->GetNumber(3));
    if (HasNumber(params, 4))
        resizable = int(params->GetNumber(4)) != 0;
    if (HasString(params, 5))
        caption = params->GetString(5);
    if (HasString(params, 6))
        iconFile = params->GetString(6);
    if (HasNumber(params, 7))
        framed = int(params->GetNumber(7)) != 0;
}

bool CTaskWindowD3D::InitVideo()
{
    CLog* log = CLog::GetSingleton();
    *log << "Initializing video ";
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) == -1) {
        *log << std::endl;
        log->Error() << "Error on initialing video or timer.\n SDL Says:\n" << SDL_GetError() << "\n";
        log->Error() << "Exiting on error \n";
        return false;
    }
    // No part of the program uses SDL's timers (its clock and delays work without them), and
    // SDL 1.2 keeps a thread for them that wakes every millisecond for as long as the
    // program runs: a resting program would not rest.
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    // The event task receives the window system's messages (file drops among them).
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // Once a surface is up, the screen may be in a mode the program set itself, so the desktop's
    // is noted only before that.
    if (!SDL_GetVideoSurface())
        platform::NoteDesktopMode();
    *log << "[OK]\n\n";
    return true;
}

// Makes no surface in spite of its name: it logs what SDL offers, stores videoFlags and hands SDL
// the caption and icon. The surface comes later, from SetVideoMode.
void CTaskWindowD3D::CreateNewWindow()
{
    CLog* log = CLog::GetSingleton();
    *log << "Creating new window" << std::endl;

    SDL_version compiled;
    SDL_VERSION(&compiled);
    const SDL_version* linked = SDL_Linked_Version();
    char driver[256] = {};
    if (!SDL_VideoDriverName(driver, sizeof driver))
        driver[0] = '\0';
    *log << "Compiled with SDL version: " << int(compiled.major) << "." << int(compiled.minor) << "."
         << int(compiled.patch) << std::endl;
    *log << "Running with SDL version: " << int(linked->major) << "." << int(linked->minor) << "."
         << int(linked->patch) << std::endl;
    *log << "Using driver: " << driver << "\n";

    std::uint32_t flags = 0;
    if (fullscreenMode == 0 && resizable) {
        flags |= SDL_RESIZABLE;
        *log << "Using resizable ( SDL_RESIZABLE )\n";
    }
    if (bitsPerPixel == 0 && fullscreenMode != 1) {
        flags |= SDL_ANYFORMAT;
        *log << "Using anyformat ( SDL_ANYFORMAT )\n";
    }
    if (!framed) {
        flags |= SDL_NOFRAME;
        *log << "Using no window frames,\n  ( oh my god our window doesn't have frames!? ) ( SDL_NOFRAME )\n";
    }

    *log << "Valid resolutions for current flags\n";
    // SDL's mode list reads its video device, which a failed start does not have.
    SDL_Rect** modes = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_ListModes(nullptr, flags) : nullptr;
    // SDL_ListModes answers -1 as a pointer when any size will do, which must be ruled out before
    // modes is read. Null means no modes, and a real list ends with a null entry.
    if (modes == reinterpret_cast<SDL_Rect**>(-1)) {
        *log << "All resolutions available\n";
    } else if (modes) {
        for (int i = 0; modes[i]; ++i)
            *log << "Width: " << modes[i]->w << "\tHeight:" << modes[i]->h << "\n";
    }
    // Holds the lasting flags only. SetVideoMode adds the flag of the fullscreen mode to a copy,
    // so leaving that mode drops it again.
    videoFlags = flags;

    if (!caption.empty())
        SetCaption(caption);
    // SDL 1.2 wants the icon before the first SDL_SetVideoMode, so this step must stay ahead of
    // the resize in Start.
    if (!iconFile.empty())
        WindowSetIcon(iconFile);
    platform::AcceptFileDrops(true);

    *log << "New window created succesfully" << std::endl;
    *log << std::endl;
}

void CTaskWindowD3D::RegisterCommands()
{
    delete console;
    console = CApplicationFactory::GetSingleton()->CreateConsole();
    // The back pointers are set before the commands are added, since the commands use task without
    // a null check.
    commandSetName.task = this;
    commandResize.task = this;
    commandSetIcon.task = this;
    commandToggleFullscreen.task = this;
    commandSetFullscreen.task = this;
    console->AddCommand("SetName", &commandSetName);
    console->AddCommand("Resize", &commandResize);
    console->AddCommand("SetIcon", &commandSetIcon);
    console->AddCommand("ToggleFullscreen", &commandToggleFullscreen);
    console->AddCommand("SetFullscreen", &commandSetFullscreen);
}

void CTaskWindowD3D::SetVideoMode()
{
    CLog* log = CLog::GetSingleton();
    std::uint32_t flags = videoFlags;
    if (fullscreenMode == 1)
        flags |= SDL_FULLSCREEN;
    else if (fullscreenMode == 2)
        flags |= SDL_NOFRAME;

    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        videoSurface = nullptr;
        log->Error() << "Error creating the new window" << std::endl;
        log->Error() << "  the video subsystem is not running" << std::endl;
        return;
    }

    // SDL knows no depth 0: ask with the desktop's, and never for a paletted surface.
    int wanted = bitsPerPixel;
    if (wanted == 0) {
        // Only wanted is replaced. bitsPerPixel stays 0, which keeps the depth comparison below
        // from reporting a mismatch when no depth was asked for.
        wanted = platform::GetDesktopDepth();
        if (wanted < 16)
            wanted = 32;
    }
    const int bpp = SDL_VideoModeOK(width, height, wanted, flags);
    // 0 means that SDL finds the size unusable at any depth. It is logged, yet SDL_SetVideoMode
    // still gets its try with the wanted depth.
    if (bpp == 0) {
        log->Error() << "Error the screen mode is not available" << std::endl;
        log->Error() << "Resolution: " << width << ", " << height << " @ " << bitsPerPixel << std::endl;
        log->Error() << "Flags: " << flags << std::endl;
    } else if (bitsPerPixel != 0 && bpp != bitsPerPixel) {
        log->Error() << "Error the screen mode is not available with the bpp " << bitsPerPixel << std::endl;
        log->Error() << "Using bpp " << bpp << std::endl;
    }

    videoSurface = SDL_SetVideoMode(width, height, bpp != 0 ? bpp : wanted, flags);
    // What is tied to the native window is set again after each mode change, as SDL may have made
    // a new one.
    platform::WatchForWindowLoss();
    if (fullscreenMode == 2)
        platform::MoveWindowTo(0, 0);
    platform::AcceptFileDrops(true);
    if (!videoSurface) {
        log->Error() << "Error creating the new window" << std::endl;
        log->Error() << "  " << SDL_GetError() << std::endl;
    }
    impl::CGlobalD3D::GetSingleton()->GetScreenCoordinates()->SetExternalCoordinates(width, height);
}

void CTaskWindowD3D::SetCaption(const std::string& text)
{
    caption = text;
    SDL_WM_SetCaption(text.c_str(), text.c_str());
}

bool CTaskWindowD3D::WindowSetIcon(const std::string& file)
{
    // The headers' size first: an oversized picture is never decoded.
    long long declaredWidth = 0, declaredHeight = 0;
    // False means the size could not be read from the headers, not that the file is bad; SDL's
    // loader decides then, and the picture it returns is measured again below.
    if (ReadBmpSize(file, declaredWidth, declaredHeight)) {
        if (declaredWidth > kMaxIconSide) {
            RefuseIcon(file, "width");
            return false;
        }
        if (declaredHeight > kMaxIconSide) {
            RefuseIcon(file, "height");
            return false;
        }
    }
    SDL_RWops* source = SDL_RWFromFile(file.c_str(), "rb");
    // The 1 makes SDL close source, even when loading fails, so it needs no closing here.
    SDL_Surface* image = source ? SDL_LoadBMP_RW(source, 1) : nullptr;
    bool set = false;
    if (!image)
        CLog::GetSingleton()->Warning() << " CApplicationSDL::WindowSetIcon() Could not load file: " << file << "\n";
    else if (image->w > kMaxIconSide)
        RefuseIcon(file, "width");
    else if (image->h > kMaxIconSide)
        RefuseIcon(file, "height");
    else {
        SDL_WM_SetIcon(image, nullptr);  // SDL copies the picture
        set = true;
    }
    if (image)
        SDL_FreeSurface(image);
    return set;
}

void CTaskWindowD3D::OnWindowResize(int newWidth, int newHeight)
{
    if (!CheckWindowSize(newWidth, newHeight, "Window resize"))
        return;
    if (fullscreenMode != 2) {
        width = newWidth;
        height = newHeight;
        SetVideoMode();
        return;
    }
    // The desktop-size window keeps its size; the windowed size to come back to changes.
    if (newWidth != width)
        savedWidth = newWidth;
    // The sides are compared one by one. With a 1920 x 1080 desktop and 640 x 480 saved,
    // Resize(800) arrives as 800 x 1080 and saves 800 x 480; the announced 1920 x 1080 itself
    // saves nothing.
    if (newHeight != height)
        savedHeight = newHeight;
}

void CTaskWindowD3D::SetFullscreenMode(int mode)
{
    if (mode != fullscreenMode) {
        if (mode == 2) {
            savedWidth = width;
            savedHeight = height;
            int desktopWidth = 0, desktopHeight = 0;
            if (!platform::GetDesktopSize(desktopWidth, desktopHeight)) {
                // A display that reports no size (a headless one) is no fault of the player's:
                // the game plays on in its window.
                CLog::GetSingleton()->Warning() << "SetFullscreen: the desktop's size is unknown, the window keeps its size"
                                                << std::endl;
            } else if (CheckWindowSize(desktopWidth, desktopHeight, "SetFullscreen (the desktop)")) {
                width = desktopWidth;
                height = desktopHeight;
            }
        } else if (fullscreenMode == 2 && mode == 0) {
            // Only the step from 2 to 0 brings the saved size back; from 2 to 1 the current size
            // stays.
            width = savedWidth;
            height = savedHeight;
        }
    }
    fullscreenMode = mode;
    if (mode != 0)
        lastFullscreenMode = mode;
    UpdateDeviceInfo();
    SetVideoMode();
    RedrawScreen();
}

// From a windowed start with no other mode used, the modes run 0, 2, 0; after SetFullscreen(1)
// they run 1, 0, 1.
void CTaskWindowD3D::ToggleFullscreen() { SetFullscreenMode(fullscreenMode != 0 ? 0 : lastFullscreenMode); }

// Takes doubles so that callers can check before casting: 8192.9 passes and becomes 8192, while
// 0.9 is refused because it would become 0.
bool CTaskWindowD3D::CheckWindowSize(double w, double h, const char* what)
{
    // Sides truncate to 1 .. kMaxSide; NaN fails every comparison.
    const bool ok = w >= 1 && w < kMaxSide + 1 && h >= 1 && h < kMaxSide + 1;
    if (!ok)
        CLog::GetSingleton()->Error() << "[ERROR] " << what << ": window sides must be 1 to " << kMaxSide << ", not "
                                      << w << " x " << h << std::endl;
    return ok;
}

void CTaskWindowD3D::AnnounceSize()
{
    // The bridge also reaches this task's own handler, so outside mode 2 the video mode is set
    // once more at the same size.
    CEventBridge::GetSingleton()->Resize(width, height);
    RedrawScreen();
}

void CTaskWindowD3D::RedrawScreen()
{
    // Without a root (no graphics task) there is nothing on screen to redraw.
    if (CScreenLayer* root = CScreenLayer::GetExisting())
        root->SetRedrawAll();
}

void CTaskWindowD3D::UpdateDeviceInfo()
{
    impl::CD3DDeviceInfo* info = impl::CGlobalD3D::GetSingleton()->GetDeviceInfo();
    info->exclusiveFullscreen = fullscreenMode == 1;
    info->fullscreenMode = fullscreenMode;
}

void CTaskWindowD3D::Unsubscribe()
{
    if (CEventBridge* bridge = CEventBridge::GetExisting())
        bridge->DropPendingEventsFor(this);
}

}  // namespace vosk
