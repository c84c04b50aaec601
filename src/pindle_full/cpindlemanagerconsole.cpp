/*
 * Turns text lines into calls on the manager. Each command class is a thin adapter that takes its
 * parameters from the parsed line, calls the host, the web interface or a free function, and
 * answers an empty string. The constructor registers the commands and binds option fields as
 * variables; HandleLine then runs a line and tells the caller whether it was consumed or should
 * travel on to the sub-task. The console holds bare pointers to commands and option fields, so
 * both must exist as long as it does.
 */
#include "pindle_full/cpindlemanagerconsole.h"
#include "pindle_full/ui/cpopuphandler.h"

#include <sstream>

#include "pindle_full/cwebinterface.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/levelthumbnails.h"
#include "pindle_full/mapdatabuilder.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/options/coptionsgame.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/gfx/texturemanager.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/consolecommand.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/string/vosk_string.h"
#include "vosk/utils/xml/xml_node.h"

namespace pindle {

namespace {

struct SPopUpName
{
    const char* name;
    int id;
};

// Names are compared exactly, case included. Because popup_login has id 0, a caller of GetPopUpId
// cannot tell it from an unknown name. The ids are not consecutive, so they must not be taken for
// positions in this table.
const SPopUpName kPopUpNames[] = {{"popup_login", 0},      {"popup_connecting", 1},     {"popup_messagebox", 2},
                                  {"popup_upload", 3},     {"popup_timeplayed", 4},     {"popup_slideshow", 5},
                                  {"popup_options", 6},    {"popup_register", 7},       {"popup_offline", 10},
                                  {"popup_levelsolutions", 11}, {"popup_newstarbox", 12}};

// Stream output drops trailing zeros: 0.5 becomes "0.5", where std::to_string would give
// "0.500000".
std::string VolumeText(float volume)
{
    std::ostringstream out;
    out << volume;
    return out.str();
}

// The named widths give the same heights as the general formula, which truncates: 1366 * 0.75 is
// 1024.5 and becomes 1024.
int DerivedHeight(int width)
{
    switch (width) {
    case 640:
        return 480;
    case 800:
        return 600;
    case 1024:
        return 768;
    default:
        return int(double(width) * 0.75);
    }
}

// The texts of the parameters after the first.
std::vector<std::string> ArgumentsAfterFirst(vosk::CConsoleParams* params)
{
    std::vector<std::string> args;
    // Index 0 holds the pop-up name and is left out. Null params end the loop at once, which
    // yields an empty list.
    for (std::size_t i = 1; params && i < params->GetCount(); ++i)
        args.push_back(params->GetString(i));
    return args;
}

int PopUpIdOf(vosk::CConsoleParams* params)
{
    return params && params->IsType(0, vosk::CVariable::TYPE_STRING) ? GetPopUpId(params->GetString(0)) : 0;
}

}  // namespace

int GetPopUpId(const std::string& name)
{
    for (const SPopUpName& entry : kPopUpNames)
        if (name == entry.name)
            return entry.id;
    return 0;
}

std::vector<std::string> GetApplyGameOptionsLines(const COptionsGame& options)
{
    const int width = options.resolution;
    // A stored height wins over the derived one: width 800 with resolutionY 0 gives
    // "Window::Resize(800,600)", with resolutionY 500 "Window::Resize(800,500)".
    const int height = options.resolutionY != 0 ? options.resolutionY : DerivedHeight(width);
    std::vector<std::string> lines = {"Window::Resize(" + std::to_string(width) + "," + std::to_string(height) + ")",
                                      "Window::SetFullscreen(" + std::to_string(options.fullscreen) + ")",
                                      "Audio::SetEffectVolume(" + VolumeText(options.soundFxVolume) + ")",
                                      "Audio::SetMusicVolume(" + VolumeText(options.musicVolume) + ")"};
    if (options.automaticUpdates)
        lines.push_back(kStartUpdateDownloaderLine);
    return lines;
}

class CPindleManagerConsole::CStartNewSubTaskCmd : public vosk::CConsoleCommand
{
public:
    explicit CStartNewSubTaskCmd(IManagerConsoleHost* task) : task(task) {}

    std::string Execute(vosk::CConsoleParams* params) override
    {
        // SwitchByStartParams takes the sub-task name out of params, so the parameter set is
        // changed when this returns.
        task->SwitchByStartParams(params);
        return "";
    }
    std::string Execute() override { return ""; }

private:
    IManagerConsoleHost* task;
};

class CPindleManagerConsole::CApplyGameOptionsCmd : public vosk::CConsoleCommand
{
public:
    explicit CApplyGameOptionsCmd(IManagerConsoleHost* task) : task(task) {}

    std::string Execute(vosk::CConsoleParams*) override { return Execute(); }
    std::string Execute() override
    {
        const CGlobalOptions* options = CGlobalOptions::GetSingleton();
        // A stopping manager issues no further lines, and the game options are dereferenced below,
        // so both pointers have to be there.
        if (task->IsStopping() || !options || !options->game)
            return "";
        // The lines address the window, the audio and the task starter, so they go through the
        // global console entry rather than this console's HandleLine.
        for (const std::string& line : GetApplyGameOptionsLines(*options->game))
            ExecuteConsoleLine(line);
        return "";
    }

private:
    IManagerConsoleHost* task;
};

class CPindleManagerConsole::COpenPopUpCmd : public vosk::CConsoleCommand
{
public:
    // The modal flag is fixed per command object; COpenPopUpSoftCmd reuses this Execute and
    // differs only in passing false.
    explicit COpenPopUpCmd(IManagerConsoleHost* task, bool modal = true) : task(task), modal(modal) {}

    std::string Execute(vosk::CConsoleParams* params) override
    {
        task->OpenPopUp(PopUpIdOf(params), ArgumentsAfterFirst(params), modal);
        return "";
    }
    std::string Execute() override { return ""; }

private:
    IManagerConsoleHost* task;
    bool modal;
};

class CPindleManagerConsole::COpenPopUpSoftCmd : public COpenPopUpCmd
{
public:
    explicit COpenPopUpSoftCmd(IManagerConsoleHost* task) : COpenPopUpCmd(task, false) {}
};

class CPindleManagerConsole::CClosePopUpCmd : public vosk::CConsoleCommand
{
public:
    explicit CClosePopUpCmd(IManagerConsoleHost* task) : task(task) {}

    std::string Execute(vosk::CConsoleParams*) override { return Execute(); }
    std::string Execute() override
    {
        // The handler is null while no pop-up layer exists; closing then does nothing and the line
        // still counts as taken.
        if (CPopUpHandler* popUps = task->GetPopUpHandler())
            popUps->CloseWhenStill();
        return "";
    }

private:
    IManagerConsoleHost* task;
};

class CPindleManagerConsole::CDragNDropFileCmd : public vosk::CConsoleCommand
{
public:
    explicit CDragNDropFileCmd(IManagerConsoleHost* task) : task(task) {}

    std::string Execute(vosk::CConsoleParams* params) override
    {
        const bool text = params && params->IsType(0, vosk::CVariable::TYPE_STRING);
        // A missing or non-text parameter is handed on as an empty path instead of being dropped,
        // so the host decides what becomes of it.
        task->OnFileDropped(text ? params->GetString(0) : std::string());
        return "";
    }
    std::string Execute() override { return ""; }

private:
    IManagerConsoleHost* task;
};

class CPindleManagerConsole::CDownloadAndPlayLevelCmd : public vosk::CConsoleCommand
{
public:
    std::string Execute(vosk::CConsoleParams* params) override
    {
        // Only the count is tested, not the type as in DragNDropFile, so an id written as a bare
        // number is passed on through GetString too.
        const bool text = params && params->GetCount() > 0;
        if (CWebInterface* web = CWebInterface::GetSingleton())
            web->DownloadAndPlayLevel(text ? params->GetString(0) : std::string());
        return "";
    }
    std::string Execute() override { return ""; }
};

class CPindleManagerConsole::CDevCreateThumbnailsCmd : public vosk::CConsoleCommand
{
public:
    std::string Execute(vosk::CConsoleParams*) override { return Execute(); }
    std::string Execute() override
    {
        CreateLevelThumbnails();
        return "";
    }
};

class CPindleManagerConsole::CDevUpdateLevelMapCmd : public vosk::CConsoleCommand
{
public:
    std::string Execute(vosk::CConsoleParams*) override { return Execute(); }
    std::string Execute() override
    {
        UpdateLevelMapData();
        return "";
    }
};

// The console gets the address of the field, so an assignment in a line changes the option itself.
// The name is also kept in lower case, because HandleLine has to recognise option lines without
// regard to case. A variable added to the console directly would miss that, and its answer would
// be treated like any other non-empty result.
template <class T>
void CPindleManagerConsole::BindOption(const std::string& name, T* field)
{
    console->AddVar<T>(name, field);
    optionNames.insert(vosk::StringToLower(name));
}

CPindleManagerConsole::CPindleManagerConsole(IManagerConsoleHost* task)
    : task(task), startCommand(new CStartNewSubTaskCmd(task)), optionsCommand(new CApplyGameOptionsCmd(task)),
      console(new vosk::CConsole), openCommand(new COpenPopUpCmd(task)), softOpenCommand(new COpenPopUpSoftCmd(task)),
      closeCommand(new CClosePopUpCmd(task)), dropCommand(new CDragNDropFileCmd(task)),
      downloadCommand(new CDownloadAndPlayLevelCmd), thumbnailsCommand(new CDevCreateThumbnailsCmd),
      mapDataCommand(new CDevUpdateLevelMapCmd)
{
    // The console receives plain pointers; the unique_ptr members keep ownership of the commands.
    console->AddCommand("StartSubTask", startCommand.get());
    console->AddCommand("ApplyGameOptions", optionsCommand.get());
    console->AddCommand("OpenPopUp", openCommand.get());
    console->AddCommand("OpenPopUpSoft", softOpenCommand.get());
    console->AddCommand("ClosePopUp", closeCommand.get());
    console->AddCommand("DragNDropFile", dropCommand.get());
    console->AddCommand("DownloadAndPlayLevel", downloadCommand.get());
    console->AddCommand("DevCreateThumbnails", thumbnailsCommand.get());
    console->AddCommand("DevUpdateLevelMap", mapDataCommand.get());

    CGlobalOptions* options = CGlobalOptions::GetSingleton();
    // If one of the option groups is absent no variable is bound at all, but the commands
    // registered above work all the same.
    if (!options || !options->debug || !options->gameplay || !options->game)
        return;
    COptionsDebug* debug = options->debug;
    COptionsGameplay* gameplay = options->gameplay;
    BindOption<bool>("debug_physicsShowCollisions", &debug->physicsShowCollisions);
    BindOption<bool>("debug_physicsShowWireframeCollisions", &debug->physicsShowWireframeCollisions);
    BindOption<bool>("debug_showScriptedLinesInLog", &debug->showScriptedLinesInLog);
    BindOption<int>("gameplay_mouseOnlyMenu", &gameplay->mouseOnlyMenu);
    // Despite its gameplay_ prefix this variable lives in the game options, not in the gameplay
    // ones.
    BindOption<bool>("gameplay_touchpadControlsInUse", &options->game->touchpadControlsInUse);
    BindOption<unsigned int>("gameplay_touchpadDoubleClickTime", &gameplay->touchpadDoubleClickTime);
    BindOption<bool>("gameplay_ballClickForceInUse", &gameplay->ballClickForceInUse);
    BindOption<float>("gameplay_ballClickForceAngular", &gameplay->ballClickForceAngular);
    BindOption<unsigned int>("gameplay_ballClickTimeout", &gameplay->ballClickTimeout);
    BindOption<bool>("gameplay_customCursorsInUse", &gameplay->customCursorsInUse);
    BindOption<bool>("gameplay_userPinsCanBeAttachedToTheBall", &gameplay->userPinsCanBeAttachedToTheBall);
    BindOption<float>("gameplay_rocketImpactThreshold", &gameplay->rocketImpactThreshold);
    BindOption<bool>("gameplay_ropeInUse", &gameplay->ropeInUse);
    BindOption<float>("gameplay_ropeUserPinExtraRadius", &gameplay->ropeUserPinExtraRadius);
    BindOption<bool>("debug_runAutomatedTests", &debug->runAutomatedTests);
}

// Members are destroyed in reverse order of declaration, so without the explicit reset the
// commands declared after the console would be deleted while it still pointed at them.
CPindleManagerConsole::~CPindleManagerConsole()
{
    // The console only points at the commands; it goes first.
    console.reset();
}

bool CPindleManagerConsole::HandleLine(const std::string& text)
{
    // The line may end this console set (a line that stops the manager): only locals are
    // used after it ran.
    IManagerConsoleHost* owner = task;
    const std::string line = text;
    // A line that reads or sets one of the option variables bound here is this console's
    // alone: its answer (the value) is no line for the sub-task.
    const std::string::size_type equals = line.find('=');
    // Worked out before the line runs, since optionNames may be gone afterwards. The part before
    // '=' is trimmed and lowered: "Debug_RunAutomatedTests = 1" is looked up as
    // "debug_runautomatedtests". Without '=' the position is npos and substr returns the whole
    // line, so a plain read is recognised too.
    const bool optionLine = optionNames.count(vosk::StringToLower(vosk::TrimString(line.substr(0, equals)))) != 0;
    const std::string result = console->Execute(line);
    if (optionLine)
        return true;
    // The dump only adds log output; whether the line counts as taken is still decided by the
    // result at the end.
    if (line == "DebugMemoryDump()") {
        vosk::CLog* log = vosk::CLog::GetSingleton();
        auto* pool = vosk::CXmlNode::GetMemoryPool();
        log->Debug() << "CMemoryPool Dump: " << (pool ? pool->GetBlockCount() : 0) << " / "
                     << (pool ? pool->GetUsedCount() : 0) << std::endl;
        const auto* textures = vosk::CAutoList<vosk::CD3DTexture>::GetExistingList();
        log->Debug() << "Number o textures: " << (textures ? textures->size() : 0) << " / "
                     << vosk::CD3DDrawingHelper::GetLiveCount() << std::endl;
    }
    // The key lines are matched as exact text and only while a pop-up layer is open. Without a
    // layer they fall through to the last return.
    if (line == "EscPressed()" && owner->GetPopUpHandler()) {
        owner->ClosePopUp();
        return true;
    }
    if (line == "EnterPressed()" && owner->GetPopUpHandler()) {
        owner->EnterPopUp();
        return true;
    }
    // A non-empty answer returns false, upon which the manager's ExecuteCommand offers the same
    // line to the sub-task.
    return result.empty();
}

}  // namespace pindle
