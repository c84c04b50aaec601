// The scene, camera, menu and cursor commands of the game's scripts.
#include "pindle_full/cbackgroundhandler.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cgameplaycommands.h"
#include "pindle_full/cmousecontroller.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/gamescriptcommands.h"
#include "pindle_full/ipindlegameplayinterface.h"
#include "pindle_full/options/cglobaloptions.h"
#include "vosk/tasks/consolecommand.h"
#include "vosk/tasks/consoleparams.h"

namespace pindle {

namespace {

using namespace scriptargs;

// Chooses between two forms by the number of parameters: none starts the default tutorial, one or
// more starts the tutorial named by the first.
class CTutorialStartCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute(vosk::CConsoleParams* params) override
    {
        if (Count(params) == 0)
            return Execute();
        // A first parameter that is not a string starts nothing, not even the default tutorial,
        // and gives no error.
        if (IsString(params, 0) && bound)
            bound->StartTutorial(params->GetString(0));
        return "";
    }
    std::string Execute() override
    {
        if (bound)
            bound->StartDefaultTutorial();
        return "";
    }
};

// Has the camera animator load the animation named by the first parameter.
class CCameraLoadAnimationCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute(vosk::CConsoleParams* params) override
    {
        if (Count(params) < 1)
            return Execute();
        // Only a missing parameter is an error; one of another type is passed over and the result
        // is still empty.
        if (IsString(params, 0))
            CCameraAnimator::GetSingleton()->LoadAnimation(params->GetString(0));
        return "";
    }
    std::string Execute() override { return "Error - CameraLoadAnimation requires at least one parameter."; }
};

class CMenuOpenCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute() override
    {
        // A command made without a gameplay interface does nothing here and reports no error. The
        // other commands that use `bound` test it in the same way.
        if (bound)
            bound->OpenMenu();
        return "";
    }
};

class COptionsReloadCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute() override
    {
        // The options are created in StartGameServices and destroyed in StopGameServices, so a
        // script command must be ready to find none.
        if (CGlobalOptions* options = CGlobalOptions::GetSingleton())
            options->Reload();
        return "";
    }
};

// Passes two strings to the level's background handler, in the order the script gave them.
class CBackgroundAddElementCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute(vosk::CConsoleParams* params) override
    {
        // Both must be strings, and here a wrong type gives the usage error, unlike in
        // CameraLoadAnimation, which ignores it.
        if (Count(params) < 2 || !IsString(params, 0) || !IsString(params, 1))
            return Execute();
        if (CBackgroundHandler* background = Background())
            background->AddElement(params->GetString(0), params->GetString(1));
        return "";
    }
    std::string Execute() override { return "Error - BackgroundAddElement requires at least two parameter."; }
};

// BackgroundShowElement and BackgroundHideElement.
class CBackgroundElementCommand : public CBoundScriptCommand
{
protected:
    // `show` selects both the call on the background handler and the error text, so one Execute
    // serves the two commands.
    CBackgroundElementCommand(IPindleGameplayInterface* bound, bool show) : CBoundScriptCommand(bound), show(show) {}

public:
    std::string Execute(vosk::CConsoleParams* params) override
    {
        if (Count(params) < 1 || !IsString(params, 0))
            return Execute();
        // With no background handler there is nothing to show or hide, and the command ends
        // without an error.
        if (CBackgroundHandler* background = Background()) {
            if (show)
                background->ShowElement(params->GetString(0));
            else
                background->HideElement(params->GetString(0));
        }
        return "";
    }
    std::string Execute() override
    {
        return show ? "Error - BackgroundShowElement requires at least one parameter."
                    : "Error - BackgroundHideElement requires at least one parameter.";
    }

private:
    bool show;
};

class CBackgroundHideElementCommand : public CBackgroundElementCommand
{
public:
    explicit CBackgroundHideElementCommand(IPindleGameplayInterface* bound) : CBackgroundElementCommand(bound, false) {}
};

class CBackgroundShowElementCommand : public CBackgroundElementCommand
{
public:
    explicit CBackgroundShowElementCommand(IPindleGameplayInterface* bound) : CBackgroundElementCommand(bound, true) {}
};

// Puts a cursor chosen by the script on top of the cursor stack. It is the counterpart of
// CMousePopCursorCommand, which takes back each of the three things done here.
class CMousePushCursorCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute(vosk::CConsoleParams* params) override
    {
        if (Count(params) < 1)
            return Execute();
        const int kind = CMouseCursor::GetKindByName(params->GetString(0));
        // An unknown name gives a negative kind and the normal arrow is pushed in its place.
        // Something is pushed either way, so the script's later MousePopCursor still has its own
        // entry to take off.
        CMouseCursor::GetSingleton()->PushCursor(kind < 0 ? CMouseCursor::kNormalArrow : kind);
        // Pushes report 1 and pops report -1, so after two pushes and one pop the sum is 1, the
        // number of script cursors still in place.
        if (bound)
            bound->CountPushedCursors(1);
        // Turned off so that the controller's own feedback does not compete with the cursor the
        // script has just set; the pop turns it on again.
        if (CMouseController* controller = Controller())
            controller->SetCursorFeedback(false);
        return "";
    }
    std::string Execute() override { return "Error - MousePushCursor( cursor_id ) requires at least one parameter."; }
};

class CMousePopCursorCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute() override
    {
        // The command takes no parameter and so cannot know which kind was pushed, which is why it
        // passes kAnything instead of a kind.
        CMouseCursor::GetSingleton()->PopCursor(CMouseCursor::kAnything);
        if (bound)
            bound->CountPushedCursors(-1);
        if (CMouseController* controller = Controller())
            controller->SetCursorFeedback(true);
        return "";
    }
};

// Tells the physics task whether the level counts as finished; the script can set the mark and
// also take it back.
class CGameSetLevelEndCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute(vosk::CConsoleParams* params) override
    {
        bool finished = false;
        // The count is tested before the parameter is read, and `finished` is used only when
        // TruncatedFlag accepted it.
        if (Count(params) < 1 || !TruncatedFlag(params, 0, finished))
            return Execute();
        if (CPhysicsTask* task = Physics())
            task->SetLevelFinished(finished);
        return "";
    }
    std::string Execute() override { return "Error - GameSetLevelEnd( value ) requires at least one parameter."; }
};

class CMovieBarsOpenCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute() override
    {
        if (bound)
            bound->OpenMovieBars();
        return "";
    }
};

class CMovieBarsCloseCommand : public CBoundScriptCommand
{
public:
    using CBoundScriptCommand::CBoundScriptCommand;

    std::string Execute() override
    {
        if (bound)
            bound->CloseMovieBars();
        return "";
    }
};

}  // namespace

// Fills the list with the scene commands. The commands keep `bound` and use it when they are run,
// so the interface has to live at least as long as they can be called.
void AddSceneScriptCommands(IPindleGameplayInterface* bound, CScriptCommandList& list)
{
    auto add = [&list](const char* name, vosk::CConsoleCommand* command) {
        // Wrapping the pointer here gives the list sole ownership; no command is deleted by hand.
        // Names are appended as they come, with no test for one already in the list.
        list.emplace_back(name, std::unique_ptr<vosk::CConsoleCommand>(command));
    };
    add("TutorialStart", new CTutorialStartCommand(bound));
    add("CameraLoadAnimation", new CCameraLoadAnimationCommand(bound));
    add("MenuOpen", new CMenuOpenCommand(bound));
    add("OptionsReload", new COptionsReloadCommand(bound));
    add("BackgroundAddElement", new CBackgroundAddElementCommand(bound));
    add("BackgroundHideElement", new CBackgroundHideElementCommand(bound));
    add("BackgroundShowElement", new CBackgroundShowElementCommand(bound));
    add("MousePushCursor", new CMousePushCursorCommand(bound));
    add("MousePopCursor", new CMousePopCursorCommand(bound));
    add("GameSetLevelEnd", new CGameSetLevelEndCommand(bound));
    add("MovieBarsOpen", new CMovieBarsOpenCommand(bound));
    add("MovieBarsClose", new CMovieBarsCloseCommand(bound));
}

}  // namespace pindle
