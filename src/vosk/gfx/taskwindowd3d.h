#pragma once
// vosk::CTaskWindowD3D (task maker "window" of the task library "d3d"): the program's one
// window through SDL 1.2 and its video mode: size, depth, frame, resizability and the
// fullscreen modes 0 windowed, 1 exclusive fullscreen, 2 desktop-size window without frame
// at the screen's top left. It sets the caption and the BMP icon (at most 32 x 32) and lets
// files be dropped on the window.
//
// Every size change travels through the event bridge: the task's own resize handler is
// first in the bridge's list and sets the video mode; the listeners after it learn the
// size. Start answers false, so the kernel keeps the task paused; its namespace still
// reaches its console. When SDL cannot start its video (no display), Start asks the kernel
// to quit with status 1 and makes no window:
//   SetName(text)            caption
//   Resize(w [, h])          new size; a side missing or not a number keeps its value
//   SetIcon(file)            window icon from a BMP file
//   ToggleFullscreen         windowed <-> the last fullscreen mode (2 at first)
//   SetFullscreen([mode])    mode 0, 1 or 2 (1 without a number)
// Start parameters, each read only when present with its type: width, height, bits per
// pixel (0 any), fullscreen mode, resizable (0 no), caption, icon file, framed (0 no).
//
// Window sides are 1 to 8192: other sizes from commands, start parameters or the bridge
// are refused with one line. Depth 0 asks SDL with the desktop's depth, or 32 bits when the
// desktop has fewer than 16. Stop ends only SDL's video; the program's main ends SDL.
// Main thread only.

#include <cstdint>
#include <string>

#include "vosk/tasks/consolecommand.h"
#include "vosk/tasks/task.h"

struct SDL_Surface;

namespace vosk {

class CConsole;

class CTaskWindowD3D : public CTask
{
public:
    class CCommandSetName : public CConsoleCommand
    {
    public:
        std::string Execute(CConsoleParams* params) override;
        std::string Execute() override;
        CTaskWindowD3D* task = nullptr;
    };
    class CCommandResize : public CConsoleCommand
    {
    public:
        std::string Execute(CConsoleParams* params) override;
        std::string Execute() override;
        CTaskWindowD3D* task = nullptr;
    };
    class CCommandSetIcon : public CConsoleCommand
    {
    public:
        std::string Execute(CConsoleParams* params) override;
        std::string Execute() override;
        CTaskWindowD3D* task = nullptr;
    };
    class CCommandToggleFullscreen : public CConsoleCommand
    {
    public:
        std::string Execute(CConsoleParams* params) override;
        std::string Execute() override;
        CTaskWindowD3D* task = nullptr;
    };
    class CCommandSetFullscreen : public CConsoleCommand
    {
    public:
        std::string Execute(CConsoleParams* params) override;
        std::string Execute() override;
        CTaskWindowD3D* task = nullptr;
    };

    static constexpr int kMaxSide = 8192;

    explicit CTaskWindowD3D(int priority = 1000, const std::string& name = "window");
    ~CTaskWindowD3D() override;

    bool Start(CConsoleParams* params) override;
    bool Init() override;
    void Update() override;
    void Stop() override;
    bool ExecuteCommand(const std::string& line) override;

    // --- the steps of Start and the commands ---
    void ReadStartParameters(CConsoleParams* params);
    bool InitVideo();
    void CreateNewWindow();
    void RegisterCommands();
    // Sets the video mode of the current fields.
    void SetVideoMode();
    void SetCaption(const std::string& text);
    // True when the icon was set; a failure keeps the previous icon.
    bool WindowSetIcon(const std::string& file);
    // The bridge's resize: a new video mode, or in mode 2 a new saved size.
    void OnWindowResize(int width, int height);
    void SetFullscreenMode(int mode);
    void ToggleFullscreen();

    // True for sides the window can take (1 to kMaxSide); else one error line naming what.
    static bool CheckWindowSize(double width, double height, const char* what);

    SDL_Surface* GetVideoSurface() const { return videoSurface; }
    std::uint32_t GetVideoFlags() const { return videoFlags; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetBitsPerPixel() const { return bitsPerPixel; }
    int GetFullscreenMode() const { return fullscreenMode; }
    int GetLastFullscreenMode() const { return lastFullscreenMode; }
    int GetSavedWidth() const { return savedWidth; }
    int GetSavedHeight() const { return savedHeight; }
    bool IsResizable() const { return resizable; }
    bool IsFramed() const { return framed; }
    const std::string& GetCaption() const { return caption; }
    const std::string& GetIconFile() const { return iconFile; }
    CConsole* GetConsole() const { return console; }

private:
    // The bridge's resize to the current size, then a full redraw of the screen.
    void AnnounceSize();
    // The root screen layer draws everything again.
    void RedrawScreen();
    void UpdateDeviceInfo();
    void Unsubscribe();

    CConsole* console;
    CCommandSetName commandSetName;
    CCommandResize commandResize;
    CCommandSetIcon commandSetIcon;
    CCommandToggleFullscreen commandToggleFullscreen;
    CCommandSetFullscreen commandSetFullscreen;
    SDL_Surface* videoSurface;
    std::uint32_t videoFlags;
    int width;
    int height;
    int bitsPerPixel;
    int fullscreenMode;
    int lastFullscreenMode;
    int savedWidth;
    int savedHeight;
    bool resizable;
    bool framed;
    std::string caption;
    std::string iconFile;
};

}  // namespace vosk
