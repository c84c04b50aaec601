#pragma once
// The manager console (pindle::CPindleManagerConsole, the manager task's CConsoleImpl): the
// first stop of every line addressed to "Game::"; it acts on the task through
// IManagerConsoleHost. A plain console (no namespace dispatch, names without regard to
// case) with the manager's commands, in this order:
//   StartSubTask(name, ...)   the sub-task switch; a first parameter that is not a text
//                             switches to the empty name (refused, one line); further
//                             parameters go to the sub-task's Start (none: null)
//   ApplyGameOptions()        the game options to the window and the audio (lines below)
//   OpenPopUp(name, ...)      pop-up GetPopUpId(name) (0 when the name is not a text), modal,
//                             the further parameters as texts
//   OpenPopUpSoft(name, ...)  the same without pausing the sub-task
//   ClosePopUp()              the layer's Close, once the open pop-up stands when it is
//                             still sliding in (CPopUpHandler::CloseWhenStill)
//   DragNDropFile(path)       as a file dropped on the window ("" when not a text)
//   DownloadAndPlayLevel(id)  pindle::CWebInterface::DownloadAndPlayLevel with the first
//                             parameter's text ("" when there is none)
//   DevCreateThumbnails()     the level thumbnails of the level list (levelthumbnails.h)
//   DevUpdateLevelMap()       the map data builder (mapdatabuilder.h)
// Every command answers "" (the line is taken); a command without parentheses, other than
// ClosePopUp and ApplyGameOptions, does nothing.
// Fifteen variables are bound to option fields (reading gives the value, "name=value" sets
// the field in memory only); such a line is taken here and goes no further. Options that do
// not exist (no global options) bind nothing.
//
// HandleLine: runs the line here; "DebugMemoryDump()" logs the XML node pool and the
// texture and image counts; "EscPressed()" and "EnterPressed()" go to the open pop-up layer
// (taken); otherwise the line is taken when the answer is "". Main thread only.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pindle_full/imanagerconsolehost.h"

namespace vosk {
class CConsole;
}

namespace pindle {

class COptionsGame;

// Pop-up ids by exact name: "popup_login" 0, "popup_connecting" 1, "popup_messagebox" 2,
// "popup_upload" 3, "popup_timeplayed" 4, "popup_slideshow" 5, "popup_options" 6,
// "popup_register" 7, "popup_offline" 10, "popup_levelsolutions" 11, "popup_newstarbox" 12;
// any other name 0.
int GetPopUpId(const std::string& name);

// The lines of "ApplyGameOptions", in order: "Window::Resize(w,h)" (h from resolutionY, or
// when that is 0 from the width: 640 480, 800 600, 1024 768, else three quarters of the width
// truncated), "Window::SetFullscreen(f)", "Audio::SetEffectVolume(v)" and
// "Audio::SetMusicVolume(v)" (volumes in the default stream format: "1", "0.5"), and when the
// option automaticUpdates is set kStartUpdateDownloaderLine.
std::vector<std::string> GetApplyGameOptionsLines(const COptionsGame& options);

// Starts the update downloader (it checks for an update once per run, while logged in).
inline const char* const kStartUpdateDownloaderLine = "StartTask( \"updatedownloader\", \"UpdateDownloader\" )";

class CPindleManagerConsole
{
public:
    class CStartNewSubTaskCmd;
    class CApplyGameOptionsCmd;
    class COpenPopUpCmd;
    class COpenPopUpSoftCmd;
    class CClosePopUpCmd;
    class CDragNDropFileCmd;
    class CDownloadAndPlayLevelCmd;
    class CDevCreateThumbnailsCmd;
    class CDevUpdateLevelMapCmd;

    explicit CPindleManagerConsole(IManagerConsoleHost* task);
    // Deletes the console and the commands.
    ~CPindleManagerConsole();
    CPindleManagerConsole(const CPindleManagerConsole&) = delete;
    CPindleManagerConsole& operator=(const CPindleManagerConsole&) = delete;

    bool HandleLine(const std::string& line);

    vosk::CConsole* GetConsole() const { return console.get(); }

private:
    // Binds the option field under the name and notes the name.
    template <class T>
    void BindOption(const std::string& name, T* field);

    IManagerConsoleHost* task;
    std::unique_ptr<CStartNewSubTaskCmd> startCommand;
    std::unique_ptr<CApplyGameOptionsCmd> optionsCommand;
    std::unique_ptr<vosk::CConsole> console;
    std::unique_ptr<COpenPopUpCmd> openCommand;
    std::unique_ptr<COpenPopUpSoftCmd> softOpenCommand;
    std::unique_ptr<CClosePopUpCmd> closeCommand;
    std::unique_ptr<CDragNDropFileCmd> dropCommand;
    std::unique_ptr<CDownloadAndPlayLevelCmd> downloadCommand;
    std::unique_ptr<CDevCreateThumbnailsCmd> thumbnailsCommand;
    std::unique_ptr<CDevUpdateLevelMapCmd> mapDataCommand;
    std::set<std::string> optionNames;  // the bound option variables, in lower case
};

}  // namespace pindle
