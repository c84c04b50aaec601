// The pencil's colour in level play, in the program's own loop: a copy of game/ runs the
// shipped start-up script (its tasks and every key binding it makes) with level play started
// on the first level in place of the title screen, on SDL's dummy drivers and a fake clock,
// the game services as the program's hooks. Pushed SDL key events press every key the script
// binds, alone, while the pause menu is open, and with the pointer on the ball; the pencil
// (the cursor's colour swatch) and the strokes (the mouse controller's colour) keep the colour
// the level started with, and no new level-play task starts. The wheel changes the colour,
// also while the pointer rests on the ball, and the pencil shows the new one when the pointer
// leaves the ball. And every bound key, pressed in a level, on the map, in the editor and on
// the menus, reaches no place that logs it as an unknown command.
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pindle_full/ccamera.h"
#include "pindle_full/cgameplaycommands.h"
#include "pindle_full/cleveleditortask.h"
#include "pindle_full/cmousecontroller.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlelevelmap.h"
#include "pindle_full/cpindlemanagertask.h"
#include "pindle_full/cpindletask.h"
#include "pindle_full/cpindletaskimpl.h"
#include "pindle_full/cslowdrawer.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/gameservices.h"
#include "pindle_full/ui/cmessagebox.h"
#include "pindle_full/ui/cpindlemainmenutask.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "vosk/gfx/textsprite.h"
#include "vosk/ui/buttonwidget.h"
#include "scene_test_support.h"
#include "support/fake_clock.h"
#include "support/sdl_events.h"
#include "support/temp_home.h"
#include "vosk/input/keynames.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/taskfactory.h"

namespace level_play_keys_kernel_test {

namespace {

namespace fs = std::filesystem;
using pindle::CMouseCursor;
using Color = pindle::CMouseController::Color;

const char* const kFirstLevel = "data/levels/tutorial_draw_a_box.xml";
const char* const kTitleLine = "starttask(pindle, Game, \"Menu\", 1)";

// A key binding of the start-up script: its keys (held in turn, the last one pressed while
// the others are down) and its line.
struct SBinding
{
    std::vector<int> keys;
    std::string line;
};

std::string Trim(const std::string& text)
{
    const std::size_t from = text.find_first_not_of(" \t\"");
    const std::size_t to = text.find_last_not_of(" \t\"");
    return from == std::string::npos ? std::string() : text.substr(from, to - from + 1);
}

// keyboard::Bind(key, "line") lines of the script.
std::vector<SBinding> Bindings(const std::string& script)
{
    std::vector<SBinding> bindings;
    std::istringstream in(script);
    const std::string head = "keyboard::Bind(";
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, head.size(), head) != 0)
            continue;
        const std::size_t comma = line.find(',');
        const std::size_t close = line.rfind(')');
        EXPECT_NE(comma, std::string::npos) << line;
        if (comma == std::string::npos || close == std::string::npos)
            continue;
        SBinding binding;
        std::istringstream names(Trim(line.substr(head.size(), comma - head.size())));
        for (std::string name; names >> name;) {
            const int code = vosk::GetKeyCodeFromName(name);
            EXPECT_NE(code, 0) << name;
            binding.keys.push_back(code);
        }
        binding.line = Trim(line.substr(comma + 1, close - comma - 1));
        bindings.push_back(binding);
    }
    return bindings;
}

// The game in a private copy of game/, started from its own script with level play in place
// of the title screen (the player's stored options are not applied: the window stays 1024 x
// 768).
class CGameRun
{
public:
    explicit CGameRun(const std::string& startLine) : clock(1000)
    {
        scenetest::CopyGameFolderHere();
        std::ifstream in("autoexec.txt");
        std::ostringstream script;
        bool replaced = false;
        for (std::string line; std::getline(in, line);) {
            if (line == "Game::ApplyGameOptions()")
                continue;
            if (line == kTitleLine) {
                line = startLine;
                replaced = true;
            }
            script << line << "\n";
        }
        EXPECT_TRUE(replaced) << "the script starts the title screen with: " << kTitleLine;
        text = script.str();
        testsupport::CTempHome::WriteFile("start.txt", text);
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();  // the log starts afresh in this folder
        vosk::SApplicationHooks hooks;
        hooks.start = pindle::StartGameServices;
        hooks.end = pindle::StopGameServices;
        application.reset(new vosk::CApplication);
        application->SetHooks(hooks);
        application->Init({"start.txt"});
    }
    ~CGameRun()
    {
        vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("quit");
        for (int pass = 0; pass < 200 && Pass(); ++pass) {
        }
        application->Shutdown();
        application.reset();
        for (const char* name : {"Audio", "Gfx", "Event", "Window"})
            delete vosk::CTaskFactory::GetSingleton()->FindStartedTask(name);
        pindle::StopAllSlowDrawers();
        delete pindle::CBlackFaderUpdator::GetExisting();
        vosk::UpdateFakeThreads(0);
        CMouseCursor::Delete();
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
        pindle::CCamera::Delete();
    }
    CGameRun(const CGameRun&) = delete;
    CGameRun& operator=(const CGameRun&) = delete;

    bool Pass(std::uint32_t ms = 17)
    {
        clock.Advance(ms);
        return application->Step();
    }
    // Frames of play: false once the program ended.
    bool Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            if (!Pass())
                return false;
        return true;
    }
    // The keys pressed in turn (each held), then let go in the opposite order.
    void Press(const std::vector<int>& keys)
    {
        for (int key : keys) {
            testsupport::PushKey(SDL_KEYDOWN, key, 0);
            ASSERT_TRUE(Pass());
        }
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            testsupport::PushKey(SDL_KEYUP, *key, 0);
            ASSERT_TRUE(Pass());
        }
    }
    void PointAt(int x, int y)
    {
        testsupport::PushMotion(x, y, 0, 0);
        ASSERT_TRUE(Frames(2));
    }
    // A turn of the wheel, then frames until done() holds (at most a second of them).
    void Wheel(int button, const std::function<bool()>& done)
    {
        testsupport::PushButton(SDL_MOUSEBUTTONDOWN, button);
        ASSERT_TRUE(Pass());
        testsupport::PushButton(SDL_MOUSEBUTTONUP, button);
        for (int frame = 0; frame < 60 && !done(); ++frame)
            ASSERT_TRUE(Pass());
    }
    // The manager's sub-task, or null.
    vosk::CTask* SubTask() const
    {
        auto* manager =
            dynamic_cast<pindle::CPindleManagerTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game"));
        return manager ? manager->GetSubTask() : nullptr;
    }
    // Level play, the manager's sub-task; null while another sub-task runs.
    pindle::CPindleTask* LevelPlay() const { return dynamic_cast<pindle::CPindleTask*>(SubTask()); }
    const std::string& Script() const { return text; }
    // The lines of the program's log so far that hold the text.
    std::vector<std::string> LogLinesWith(const std::string& part) const
    {
        std::vector<std::string> found;
        std::ifstream in("log.txt");
        for (std::string line; std::getline(in, line);)
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }

private:
    testsupport::CTempHome home;  // first: the working folder
    testsupport::CFakeClock clock;
    std::unique_ptr<vosk::CApplication> application;
    std::string text;
};

// The ball's place on the screen.
bool BallOnScreen(pindle::CPindleTask::CPindleTaskImpl* impl, int& x, int& y)
{
    pindle::CPhysicsTask* physics = impl->GetPhysicsTask();
    if (!physics || !physics->FindBall())
        return false;
    const auto at = pindle::CCamera::GetSingleton()->PhysicsToPixels(physics->GetBallPosition());
    x = at.x;
    y = at.y;
    return true;
}

TEST(LevelPlayKeysKernel, NoBoundKeyChangesThePencilsColourAndTheWheelShowsItsColour)
{
    CGameRun run(std::string("starttask(pindle, Game, \"Game\", \"") + kFirstLevel + "\")");
    const std::vector<SBinding> bindings = Bindings(run.Script());
    ASSERT_GE(bindings.size(), 7u) << "Escape, Return, the space bar, undo, redo, F2 and F3";
    ASSERT_TRUE(run.Frames(5));
    pindle::CPindleTask* task = run.LevelPlay();
    ASSERT_NE(task, nullptr);
    ASSERT_NE(task->GetImpl(), nullptr);
    pindle::CPindleTask::CPindleTaskImpl* impl = task->GetImpl();
    ASSERT_EQ(impl->GetLevelFile(), kFirstLevel);
    pindle::CMouseController* controller = impl->GetMouseController();
    CMouseCursor* cursor = CMouseCursor::GetSingleton();
    // The pointer high up on the right, away from the ball.
    run.PointAt(900, 120);
    const Color started = controller->GetDrawingColor();
    ASSERT_EQ(cursor->GetKind(), CMouseCursor::kDrawIcon);
    ASSERT_EQ(cursor->GetColor(), started);

    // Level play, its controller and the pencil as they were; the pause menu closed first and
    // the pointer moved away from the ball (level play hears no pointer while paused).
    const auto expectPencil = [&](const std::string& after, const Color& colour) {
        for (int i = 0; i < 100 && impl->GetMenu(); ++i) {
            if (i == 0 && !impl->GetMenu()->IsClosing())
                run.Press({SDLK_ESCAPE});
            ASSERT_TRUE(run.Frames(1));
        }
        ASSERT_EQ(impl->GetMenu(), nullptr) << after;
        ASSERT_TRUE(run.Frames(3));
        run.PointAt(890, 130);
        run.PointAt(900, 120);
        ASSERT_EQ(run.LevelPlay(), task) << after << ": a new level-play task";
        ASSERT_EQ(task->GetImpl(), impl) << after;
        ASSERT_EQ(impl->GetMouseController(), controller) << after;
        EXPECT_EQ(controller->GetDrawingColor(), colour) << after << ": the strokes' colour";
        EXPECT_EQ(cursor->GetKind(), CMouseCursor::kDrawIcon) << after;
        EXPECT_EQ(cursor->GetColor(), colour) << after << ": the pencil's colour";
    };

    for (const SBinding& binding : bindings) {
        run.Press(binding.keys);
        ASSERT_TRUE(run.Frames(60));
        expectPencil(binding.line, started);
    }
    // Escape twice: at once (the menu still sliding in), and once the menu stands.
    run.Press({SDLK_ESCAPE});
    run.Press({SDLK_ESCAPE});
    ASSERT_TRUE(run.Frames(60));
    expectPencil("Escape twice at once", started);
    run.Press({SDLK_ESCAPE});
    ASSERT_TRUE(run.Frames(60));
    run.Press({SDLK_ESCAPE});
    ASSERT_TRUE(run.Frames(60));
    expectPencil("Escape twice", started);
    // Every other key while the pause menu is open.
    for (const SBinding& binding : bindings) {
        if (binding.keys == std::vector<int>{SDLK_ESCAPE})
            continue;
        run.Press({SDLK_ESCAPE});
        ASSERT_TRUE(run.Frames(60));
        ASSERT_NE(impl->GetMenu(), nullptr);
        run.Press(binding.keys);
        ASSERT_TRUE(run.Frames(30));
        expectPencil(binding.line + " with the menu open", started);
    }
    // Every key with the pointer on the ball (the kick cursor shows), then the pointer away.
    for (const SBinding& binding : bindings) {
        int x = 0, y = 0;
        ASSERT_TRUE(BallOnScreen(impl, x, y));
        run.PointAt(x, y);
        ASSERT_EQ(cursor->GetKind(), CMouseCursor::kKickballIcon) << binding.line;
        run.Press(binding.keys);
        ASSERT_TRUE(run.Frames(30));
        run.PointAt(900, 120);
        expectPencil(binding.line + " with the pointer on the ball", started);
    }

    // The wheel: the next colour, shown by the pencil; also when it turns while the pointer
    // rests on the ball (the kick cursor has no swatch to show it meanwhile).
    const auto colourChangedFrom = [controller](const Color& before) {
        return [controller, before] { return !(controller->GetDrawingColor() == before); };
    };
    run.Wheel(SDL_BUTTON_WHEELUP, colourChangedFrom(started));
    const Color next = controller->GetDrawingColor();
    EXPECT_NE(next, started);
    expectPencil("the wheel", next);
    int x = 0, y = 0;
    ASSERT_TRUE(BallOnScreen(impl, x, y));
    run.PointAt(x, y);
    ASSERT_EQ(cursor->GetKind(), CMouseCursor::kKickballIcon);
    run.Wheel(SDL_BUTTON_WHEELUP, colourChangedFrom(next));
    const Color onBall = controller->GetDrawingColor();
    EXPECT_NE(onBall, next);
    run.PointAt(900, 120);
    expectPencil("the wheel with the pointer on the ball", onBall);
    // The space bar keeps the colour the wheel chose.
    run.Press({SDLK_SPACE});
    ASSERT_TRUE(run.Frames(30));
    expectPencil("the space bar after the wheel", onBall);
}

// Every key the start-up script binds, pressed where a player can press it: in a level (also
// with its pause menu open), on the map, in the editor (also with its menu open and during a
// test run) and on the main menu. None reaches a place that logs it as an unknown command
// (Return in a level did: "Unknown command - EnterPressed()").
TEST(LevelPlayKeysKernel, NoBoundKeyIsAnUnknownCommandOnAnyScreen)
{
    struct SScreen
    {
        const char* name;
        std::string startLine;
        std::vector<std::string> before;  // console lines run before the keys, each then settled
        std::function<bool(vosk::CTask*)> shown;  // whether the manager's sub-task shows the screen
    };
    const auto levelShown = [](vosk::CTask* task) {
        auto* play = dynamic_cast<pindle::CPindleTask*>(task);
        return play && play->GetImpl() && !(play->GetImpl()->GetMap() && play->GetImpl()->GetMap()->IsShown());
    };
    const auto mapShown = [](vosk::CTask* task) {
        auto* play = dynamic_cast<pindle::CPindleTask*>(task);
        return play && play->GetImpl() && play->GetImpl()->GetMap() && play->GetImpl()->GetMap()->IsShown();
    };
    const auto editorShown = [](vosk::CTask* task) { return dynamic_cast<pindle::CLevelEditorTask*>(task) != nullptr; };
    const auto menuShown = [](vosk::CTask* task) {
        return dynamic_cast<pindle::CPindleMainMenuTask*>(task) != nullptr;
    };
    const std::string level = std::string("starttask(pindle, Game, \"Game\", \"") + kFirstLevel + "\")";
    const std::string editor = "starttask(pindle, Game, \"Editor\", \"data/editor/empty_level.xml\")";
    const SScreen screens[] = {
        {"a level", level, {}, levelShown},
        {"a level's pause menu", level, {"Game::EscPressed()"}, levelShown},
        {"the map", "starttask(pindle, Game, \"Game\", \"?open_map?\")", {}, mapShown},
        {"the editor", editor, {}, editorShown},
        {"the editor's menu", editor, {"Game::EscPressed()"}, editorShown},
        {"the editor's test run", editor, {"Game::AddTheBall()", "Game::ToggleSimulation()"}, editorShown},
        {"the main menu", kTitleLine, {"Game::EscPressed()", "Game::EscPressed()"}, menuShown},
    };
    for (const SScreen& screen : screens) {
        CGameRun run(screen.startLine);
        const std::vector<SBinding> bindings = Bindings(run.Script());
        ASSERT_GE(bindings.size(), 7u) << "Escape, Return, the space bar, undo, redo, F2 and F3";
        ASSERT_TRUE(run.Frames(30)) << screen.name;
        for (const std::string& line : screen.before) {
            vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute(line);
            ASSERT_TRUE(run.Frames(60)) << screen.name;
        }
        ASSERT_TRUE(screen.shown(run.SubTask())) << screen.name;
        for (const SBinding& binding : bindings) {
            // Escape leaves the screen (or opens a menu over it): it goes last.
            if (binding.keys == std::vector<int>{SDLK_ESCAPE})
                continue;
            run.Press(binding.keys);
            ASSERT_TRUE(run.Frames(10)) << screen.name << ": " << binding.line;
        }
        run.Press({SDLK_ESCAPE});
        ASSERT_TRUE(run.Frames(10)) << screen.name;
        EXPECT_EQ(run.LogLinesWith("Unknown command"), std::vector<std::string>()) << screen.name;
    }
}

// A level file the world cannot hold (more shapes than it has room for), started as a level
// when the game starts and while a level is played (as a downloaded or dropped level starts):
// the player is told in the game's message box what is wrong with which file, one log line
// names the file, none tells it as loaded, and the screen shows the level played before, or
// the map when there was none (the screen stayed black without a word, later with the box).
TEST(LevelPlayKeysKernel, ALevelBeyondTheWorldsLimitsIsToldAndLeavesWhatWasOnScreen)
{
    const fs::path file = fs::temp_directory_path() / ("crowded_" + std::to_string(::getpid()) + ".xml");
    {
        std::ofstream out(file);
        out << "<Level version=\"1.3.0\"><World>";
        for (int i = 0; i < 600; ++i)
            out << "<Body><Shape/></Body>";
        out << "</World></Level>\n";
    }
    const std::string crowded = "\"" + file.string() + "\"";
    const struct
    {
        const char* name;
        std::string startLine;
        std::string line;    // run once the start has settled ("" none)
        const char* shown;  // the level shown after, or "" for the map
    } cases[] = {
        {"at the start", "starttask(pindle, Game, \"Game\", " + crowded + ")", "", ""},
        {"from a level", std::string("starttask(pindle, Game, \"Game\", \"") + kFirstLevel + "\")",
         "Game::StartSubTask( Game, " + crowded + " )", kFirstLevel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGameRun run(c.startLine);
        ASSERT_TRUE(run.Frames(60));
        pindle::CPindleTask* before = run.LevelPlay();
        if (!c.line.empty()) {
            ASSERT_NE(before, nullptr);
            vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute(c.line);
            ASSERT_TRUE(run.Frames(60));
            EXPECT_EQ(run.LevelPlay(), before) << "level play goes on";
        }
        auto* manager =
            dynamic_cast<pindle::CPindleManagerTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game"));
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->GetPopUpHandler(), nullptr) << "no pop-up opened";
        auto* box = dynamic_cast<pindle::CMessageBox*>(manager->GetPopUpHandler()->GetPopUp());
        ASSERT_NE(box, nullptr);
        ASSERT_GE(box->GetDecorations().size(), 2u);
        auto* text = dynamic_cast<vosk::CTextSprite*>(box->GetDecorations()[1]->GetSprite().Get());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetText().rfind("Cannot open " + file.filename().string() + ": its level has more than 512 bodies", 0), 0u)
            << text->GetText();
        EXPECT_EQ(run.LogLinesWith("\"" + file.string() + "\" has more than 512 bodies").size(), 1u);
        EXPECT_EQ(run.LogLinesWith("Loaded level: " + file.string()).size(), 0u);

        vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("Game::EscPressed()");
        ASSERT_TRUE(run.Frames(60));
        EXPECT_EQ(manager->GetPopUpHandler(), nullptr) << "the box closed";
        pindle::CPindleTask* play = run.LevelPlay();
        ASSERT_TRUE(play && play->GetImpl());
        const bool mapShown = play->GetImpl()->GetMap() && play->GetImpl()->GetMap()->IsShown();
        EXPECT_EQ(mapShown, std::string(c.shown).empty());
        if (!std::string(c.shown).empty()) {
            EXPECT_EQ(play->GetImpl()->GetLevelFile(), c.shown);
            pindle::CPhysicsTask* physics = play->GetImpl()->GetPhysicsTask();
            ASSERT_NE(physics, nullptr);
            EXPECT_NE(physics->FindBall(), nullptr) << "the level is still in the world";
        }
    }
    fs::remove(file);
}

}  // namespace

}  // namespace level_play_keys_kernel_test
