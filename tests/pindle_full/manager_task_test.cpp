// The manager task with stub sub-tasks: the switch and its order, pause balance around the
// pop-up layer, focus loss and switches, Escape and Enter routing, option variables and
// ApplyGameOptions, dropped files by kind, and Stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cpindlemanagerconsole.h"
#include "pindle_full/cpindlemanagertask.h"
#include "pindle_full/cwebapidata.h"
#include "pindle_full/cwebinterface.h"
#include "pindle_full/cwebfilecache.h"
#include "pindle_full/droppedfilekind.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgame.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/subtasktable.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "pindle_full/ui/ipopupwindow.h"
#include "pindle_full/utils/clevelstats.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "platform/png/png_codec.h"
#include "scene_test_support.h"
#include "support/fake_clock.h"
#include "task_spy.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/console_test_support.h"
#include "vosk/tasks/consolecommand.h"
#include "vosk/tasks/consoleparams.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace {

using pindle::CPindleManagerTask;

// One list shared by the stubs, the probe pop-up and the test bodies, so that a single comparison
// checks both what happened and in which order. It outlives a test: SetUp empties it, and the
// tests empty it again just before the step they look at, so that the expected list holds that
// step alone.
std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

// A sub-task that writes what the manager does to it into Events(); its pause count is
// its pauses less its resumes.
template <char Name>
class CStub : public vosk::CTask
{
public:
    CStub()
    {
        // Written before the counter goes up, so the suffix tells of an earlier stub of the same
        // letter that is still there. A plain "create A" in an expected list therefore also proves
        // that the previous A was deleted first.
        Events().push_back(std::string("create ") + Name + (alive > 0 ? " (another alive)" : ""));
        ++alive;
        last = this;
    }
    ~CStub() override
    {
        Events().push_back(std::string("delete ") + Name + State());
        --alive;
        // Cleared only if no newer stub has taken the place, so that deleting an old stub after
        // its successor was made would not lose the successor.
        if (last == this)
            last = nullptr;
    }
    bool Start(vosk::CConsoleParams* params) override
    {
        // Null and an empty parameter list read differently, "Start A(null)" against "Start A()",
        // because the tests care which of the two arrives. Numbers are written as text:
        // "level.xml" and 1 give "Start B(level.xml,1)".
        std::string text = std::string("Start ") + Name + "(";
        if (!params)
            text += "null";
        for (std::size_t i = 0; params && i < params->GetCount(); ++i)
            text += (i ? "," : "") + params->GetString(i);
        Events().push_back(text + ")");
        return true;
    }
    void Update() override { ++updates; }
    void Stop() override { Events().push_back(std::string("Stop ") + Name + State()); }
    // A count and not a flag, so that two pauses need two resumes, and a resume without its pause
    // shows as -1.
    void Pause() override { ++pauseCount; }
    void Resume() override { --pauseCount; }
    bool ExecuteCommand(const std::string& line) override
    {
        // The stub takes whatever it gets, so a line missing from Events() was kept back by the
        // manager and not refused here.
        Events().push_back(std::string(1, Name) + " got " + line);
        return true;
    }

    // " [camera, cursor]" while the camera animation and the pushed cursor are still there.
    static std::string State()
    {
        // Both parts together give " [camera cursor]", and neither gives an empty text. Stop and
        // the destructor both append it, so the pair of events shows whether the two were cleared
        // between them.
        const bool camera = pindle::CCameraAnimator::GetSingleton()->GetOverrideAnimation() != nullptr;
        const bool cursor = !pindle::CMouseCursor::GetSingleton()->GetStack().empty();
        return camera || cursor ? std::string(" [") + (camera ? "camera" : "") + (cursor ? " cursor" : "") + "]" : "";
    }

    int updates = 0;
    int pauseCount = 0;
    // Each letter has its own counter and its own last pointer, since each is a separate class.
    // The tests reach the stub through last because the manager creates and deletes it itself.
    static inline int alive = 0;
    static inline CStub* last = nullptr;
};

typedef CStub<'A'> CStubA;
typedef CStub<'B'> CStubB;

// Puts a creator into the sub-task table for as long as the object lives and then puts the
// previous one back, so that a test's stubs do not leak into the next test. The manager must be
// done with a row's name before its CRow goes.
class CRow
{
public:
    CRow(const std::string& name, pindle::SubTaskCreator creator)
        : name(name), previous(pindle::SetSubTaskCreator(name, creator))
    {
    }
    ~CRow() { pindle::SetSubTaskCreator(name, previous); }

private:
    std::string name;
    pindle::SubTaskCreator previous;
};

template <class T>
vosk::CTask* Make()
{
    return new T;
}

// A pop-up that stands at once and writes its OnClose, OnEnter and deletion.
class CProbePopUp : public pindle::IPopUpWindow
{
public:
    explicit CProbePopUp(std::string line = "") : IPopUpWindow(Position(5, 5), Position(5, 5)), line(line) {}
    ~CProbePopUp() override
    {
        Events().push_back("popup deleted");
        // The line runs from inside the destructor, so the manager is called again while it is
        // still deleting the layer. The tests of re-entry rest on this, and the deletion event is
        // written first so that it precedes whatever the line causes.
        if (!line.empty())
            vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute(line);
    }
    void OnClose() override { Events().push_back("popup OnClose"); }
    void OnEnter() override { Events().push_back("popup OnEnter"); }
    std::string line;
};

// The first argument is a line that the pop-up runs as it is deleted.
pindle::IPopUpWindow* MakeProbe(const std::vector<std::string>& args)
{
    return new CProbePopUp(args.empty() ? "" : args[0]);
}

// Ignores its arguments. It stands in for boxes whose first argument is not a line for the probe
// to run, such as the text of the message box, which MakeProbe would execute on deletion.
pindle::IPopUpWindow* MakeQuietProbe(const std::vector<std::string>&) { return new CProbePopUp; }

class ManagerTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vosk::CGlobalAppTimer::Delete();
        pindle::CGlobalOptions::Create();
        Events().clear();
        vosk::CTaskFactory::GetSingleton()->GetMakers().Register<CManagerHost>("manager_test_host");
        // Lines that begin with "Game::" are addressed to a started task of this name, so the host
        // has to be running before a test sends its first line.
        ASSERT_TRUE(vosk::CTaskFactory::GetSingleton()->StartTask("manager_test_host", "Game", 100, nullptr));
    }
    void TearDown() override
    {
        // The manager goes before everything else, because deleting its pop-up can still run
        // console lines and deleting its sub-task reads the camera animator and the cursor in
        // State().
        manager.reset();
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game");
        vosk::CKernel::Delete();
        vosk::ui::CDesktopWidget::Delete();
        pindle::CMouseCursor::Delete();
        pindle::CCameraAnimator::DeleteSingleton();
        pindle::CGlobalOptions::Destroy();
        vosk::CApplicationFactory::Delete();
        vosk::CGlobalAppTimer::Delete();
    }

    // The lines that the console hands to the started task "Game" go to the manager.
    class CManagerHost : public vosk::CTask
    {
    public:
        // The tests own the manager and call its Update by hand in Frame(), so the host forwards
        // lines and does nothing per frame.
        void Update() override {}
        bool ExecuteCommand(const std::string& line) override
        {
            return target ? target->ExecuteCommand(line) : false;
        }
        static inline CPindleManagerTask* target = nullptr;
    };

    void StartManager(std::vector<std::string> args)
    {
        manager.reset(new CPindleManagerTask);
        CManagerHost::target = manager.get();
        vosk::CConsoleParams params;
        for (const std::string& a : args)
            params.AddString(a);
        // Without arguments Start gets null and not an empty list. The parameters live on this
        // stack frame, so they are valid just while Start runs.
        manager->Start(args.empty() ? nullptr : &params);
    }
    void Line(const std::string& line)
    {
        vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("Game::" + line);
    }
    // One frame 17 ms after the last.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            clock.Advance(17);
            manager->Update();
        }
    }
    void FrameUntilNoLayer()
    {
        // The limit of 60 frames, 60 * 17 = 1020 ms of fake time, keeps a layer that does not
        // finish from hanging the test. Nothing is asserted here: the caller's own checks notice a
        // layer that is still open.
        for (int i = 0; i < 60 && manager->GetPopUpHandler(); ++i)
            Frame();
    }

    scenetest::CGameFiles files;
    testsupport::CFakeClock clock{200000};
    CRow rowA{"StubA", &Make<CStubA>};
    CRow rowB{"StubB", &Make<CStubB>};
    // Declared last, so it would be destroyed before the rows and the clock it depends on even if
    // TearDown had not already released it.
    std::unique_ptr<CPindleManagerTask> manager;
};

TEST_F(ManagerTaskTest, SwitchStopsClearsResetsDeletesThenCreatesAndStarts)
{
    StartManager({"StubA"});
    EXPECT_EQ(Events(), (std::vector<std::string>{"create A", "Start A(null)"}));
    Events().clear();

    pindle::CCameraAnimator::GetSingleton()->SetOverrideAnimation(new pindle::CCameraAnimation);
    pindle::CMouseCursor::GetSingleton()->PushCursor(pindle::CMouseCursor::kDrawIcon);
    Line("StartSubTask(StubB, \"level.xml\", 1)");
    // The suffix on "Stop A" and its absence on "delete A" place the clearing of the animation and
    // the cursor between the two calls. "create B" after "delete A" shows that the two sub-tasks
    // do not overlap. The name of the sub-task is not passed on: Start sees just what follows it.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Stop A [camera cursor]", "delete A", "create B",
                                                  "Start B(level.xml,1)"}));
    ASSERT_NE(dynamic_cast<CStubB*>(manager->GetSubTask()), nullptr);

    Events().clear();
    Line("StartSubTask(StubA)");
    EXPECT_EQ(Events(), (std::vector<std::string>{"Stop B", "delete B", "create A", "Start A(null)"}))
        << "no further parameters: Start gets null";
}

TEST_F(ManagerTaskTest, NamesWithoutARowAreRefusedBeforeAnythingStops)
{
    struct SCase
    {
        const char* line;
        const char* logged;
    };
    StartManager({"StubA"});
    // A number in place of the name is logged as an empty name, like the empty string itself.
    // "stuba" is refused because the table compares names with case.
    for (const SCase& c : {SCase{"StartSubTask(Nowhere)", "Nowhere"}, SCase{"StartSubTask(5)", ""},
                           SCase{"StartSubTask(stuba)", "stuba"}, SCase{"StartSubTask(\"\")", ""}}) {
        SCOPED_TRACE(c.line);
        Events().clear();
        // Made anew for each case, so that the single expected line belongs to this case alone.
        logtest::CRecordedLog log;
        Line(c.line);
        EXPECT_TRUE(Events().empty()) << "the current sub-task runs on";
        ASSERT_EQ(log.listener.lines.size(), 1u);
        EXPECT_EQ(log.listener.lines[0].first,
                  std::string("CPindleTaskManager - couldnt create new task called: ") + c.logged + "\n");
        EXPECT_EQ(log.listener.lines[0].second, vosk::LOG_ERROR);
    }
    Events().clear();
    Line("StartSubTask");
    EXPECT_TRUE(Events().empty()) << "without parentheses nothing happens";
    ASSERT_NE(manager->GetSubTask(), nullptr);
    Frame();
    // Exactly one update for the one frame: it is still the stub from the start, and none of the
    // refused lines drove an update of its own.
    EXPECT_EQ(CStubA::last->updates, 1);
}

// A sub-task whose Update runs lines (a timed line of its level, the line of one of its
// buttons) and then goes on with its own fields.
class CLineRunningStub : public vosk::CTask
{
public:
    ~CLineRunningStub() override { Events().push_back("delete L"); }
    bool Start(vosk::CConsoleParams*) override
    {
        Events().push_back("Start L");
        return true;
    }
    void Update() override
    {
        // The fields are touched again after the lines have run. If a line deleted this object at
        // once, the increment below would work on freed memory, and "Stop L" would stand before "L
        // update 1 ends" in the list.
        for (const std::string& line : Lines())
            vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("Game::" + line);
        ++updates;
        Events().push_back("L update " + std::to_string(updates) + " ends");
    }
    void Stop() override { Events().push_back("Stop L"); }
    // Static because the manager creates the stub, so the test has to set the lines without
    // holding a pointer to it.
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    int updates = 0;
};

// A switch asked for during the sub-task's own update is made once that update has returned:
// the sub-task is never deleted under itself. The last request stands; a name without a row is
// refused at once and the sub-task runs on.
TEST_F(ManagerTaskTest, ASwitchDuringTheSubTasksUpdateWaitsUntilItReturns)
{
    CRow rowL{"Lines", &Make<CLineRunningStub>};
    struct SCase
    {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::string> events;
    };
    // In the second case no "create A" is expected: the first request is replaced before it is
    // carried out, so StubA is not even constructed. In the third the list ends with the update,
    // since a refused name leaves no switch waiting.
    const SCase cases[] = {
        {"one switch",
         {"StartSubTask(StubB, \"level.xml\", 1)"},
         {"L update 1 ends", "Stop L", "delete L", "create B", "Start B(level.xml,1)"}},
        {"two switches: the last stands",
         {"StartSubTask(StubA)", "StartSubTask(StubB, \"x.xml\")"},
         {"L update 1 ends", "Stop L", "delete L", "create B", "Start B(x.xml)"}},
        {"a name without a row", {"StartSubTask(Nowhere)"}, {"L update 1 ends"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CLineRunningStub::Lines().clear();
        StartManager({"Lines"});
        // Filled after the manager has started, so that the lines run in the update of the single
        // Frame() below and not before the events are cleared.
        CLineRunningStub::Lines() = c.lines;
        Events().clear();
        // One frame is enough: the request, the return of the sub-task's update and the switch
        // itself all fall into the same call of the manager's Update.
        Frame();
        EXPECT_EQ(Events(), c.events);
        CLineRunningStub::Lines().clear();
        manager->Stop();
        // The manager has to go inside the loop, before rowL takes the "Lines" row out of the
        // table at the end of the test.
        manager.reset();
    }
}

TEST_F(ManagerTaskTest, StartWithoutANameRunsNoSubTask)
{
    // The second round passes the number 3 as the first parameter. It is not taken as a name, so
    // it ends in the same message with an empty name as null does. Start still returns true: a
    // missing sub-task does not make the manager fail.
    for (bool numeric : {false, true}) {
        logtest::CRecordedLog log;
        manager.reset(new CPindleManagerTask);
        vosk::CConsoleParams params;
        params.AddNumber(3);
        EXPECT_TRUE(manager->Start(numeric ? &params : nullptr));
        EXPECT_EQ(manager->GetSubTask(), nullptr);
        // Counts this one message instead of comparing the whole log, so other lines logged during
        // the start do not matter.
        int errors = 0;
        for (const auto& line : log.listener.lines)
            errors += line.first == "CPindleTaskManager - couldnt create new task called: \n";
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(manager->ExecuteCommand("Anything()")) << "with no sub-task a line counts as taken";
    }
}

// The play time and counts belong to a run of the game: a manager made after the last one
// went (the game started again in the same process) starts from zero.
TEST_F(ManagerTaskTest, EachRunCountsItsPlayTimeFromZero)
{
    manager.reset();
    manager.reset(new CPindleManagerTask);
    pindle::CLevelStats* first = pindle::GetGlobalLevelStats();
    ASSERT_NE(first, nullptr);
    first->time += 65000;
    first->drawn_objects = 4;
    // Released in a step of its own, because reset(new ...) would construct the second manager
    // while the first is still alive. The test is about a manager made after the last one went.
    // The pointer in first is not used from here on; the statistics are fetched again.
    manager.reset();
    manager.reset(new CPindleManagerTask);
    pindle::CLevelStats* second = pindle::GetGlobalLevelStats();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->time, 0u);
    EXPECT_EQ(second->drawn_objects, 0);
}

TEST_F(ManagerTaskTest, PauseCountReturnsToZero)
{
    struct SCase
    {
        const char* what;
        std::vector<std::string> lines;  // before the layer is closed
        bool updatesWhileOpen;
    };
    // The request that creates the layer decides its mode. A second modal request adds no second
    // pause, so the count stays 1, and a modal request into a soft layer does not stop the
    // updates.
    const SCase cases[] = {
        {"modal", {"OpenPopUp(popup_login)"}, false},
        {"second before the first is done", {"OpenPopUp(popup_login)", "OpenPopUp(popup_login)"}, false},
        {"soft", {"OpenPopUpSoft(popup_login)"}, true},
        {"soft, then modal into the same layer", {"OpenPopUpSoft(popup_login)", "OpenPopUp(popup_login)"}, true},
    };
    // The probe stands in for the login box.
    const pindle::PopUpCreator oldLogin = pindle::SetPopUpCreator(0, &MakeProbe);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        StartManager({"StubA"});
        CStubA* a = CStubA::last;
        for (const std::string& line : c.lines)
            Line(line);
        EXPECT_EQ(a->pauseCount, c.updatesWhileOpen ? 0 : 1);
        EXPECT_EQ(manager->IsModal(), !c.updatesWhileOpen);
        const int before = a->updates;
        Frame(3);
        EXPECT_EQ(a->updates - before, c.updatesWhileOpen ? 3 : 0);
        Line("ClosePopUp()");
        Frame();  // the leaving pop-up arrives: done
        ASSERT_NE(manager->GetPopUpHandler(), nullptr);
        // Done is a state of its own: the layer is still there for the rest of this frame and is
        // deleted in the next one.
        EXPECT_TRUE(manager->GetPopUpHandler()->IsDone());
        const int atDone = a->updates;
        Frame();  // deleted, resumed and updated in the same frame
        EXPECT_EQ(manager->GetPopUpHandler(), nullptr);
        // For a modal layer this fixes the order inside one Update: the layer has to be deleted
        // and the sub-task resumed before the sub-task is updated. With the update first, the
        // count would still equal atDone.
        EXPECT_EQ(a->updates, atDone + 1);
        EXPECT_EQ(a->pauseCount, 0);
    }
    pindle::SetPopUpCreator(0, oldLogin);
}

TEST_F(ManagerTaskTest, FocusLossAndSwitchesKeepPausesBalanced)
{
    const pindle::PopUpCreator oldLogin = pindle::SetPopUpCreator(0, &MakeProbe);
    StartManager({"StubA"});
    CStubA* a = CStubA::last;
    manager->Pause();
    // Focus loss is the first of two reasons to pause. The modal layer adds the second, 1 + 1 = 2,
    // and Resume takes back just its own, which leaves 1 for the layer.
    EXPECT_EQ(a->pauseCount, 1);
    Line("OpenPopUp(popup_login)");
    EXPECT_EQ(a->pauseCount, 2) << "focus loss and a modal layer pause independently";
    manager->Resume();
    EXPECT_EQ(a->pauseCount, 1);
    Line("ClosePopUp()");
    FrameUntilNoLayer();
    EXPECT_EQ(a->pauseCount, 0);

    // A switch under a modal layer: the new sub-task starts, waits for the layer, and is
    // never resumed for a pause it did not get.
    Line("OpenPopUp(popup_login)");
    Line("StartSubTask(StubB)");
    CStubB* b = CStubB::last;
    ASSERT_NE(b, nullptr);
    Frame(3);
    EXPECT_EQ(b->updates, 0);
    Line("ClosePopUp()");
    FrameUntilNoLayer();
    // A count of -1 here would mean that closing the layer gave StubB the Resume that belonged to
    // StubA, which was paused when the layer opened and is gone by now.
    EXPECT_EQ(b->pauseCount, 0);
    EXPECT_GT(b->updates, 0);

    // Paused for focus, switched, resumed: the new one gets no Resume.
    manager->Pause();
    Line("StartSubTask(StubA)");
    manager->Resume();
    // The same rule for focus: the pause went to StubB, which the switch deleted, so passing
    // Resume on to the new StubA would bring it to -1.
    EXPECT_EQ(CStubA::last->pauseCount, 0);
    pindle::SetPopUpCreator(0, oldLogin);
}

TEST_F(ManagerTaskTest, OpeningWhileTheLayerIsDoneOpensInANewLayer)
{
    const pindle::PopUpCreator oldLogin = pindle::SetPopUpCreator(0, &MakeProbe);
    StartManager({"StubA"});
    CStubA* a = CStubA::last;
    Line("OpenPopUp(popup_login)");
    Line("ClosePopUp()");
    Frame();
    // The narrow moment this test is about: the layer has finished but is deleted only in the next
    // frame. A pop-up put into it now would be deleted along with it.
    ASSERT_TRUE(manager->GetPopUpHandler()->IsDone());
    Line("OpenPopUp(popup_login)");
    ASSERT_NE(manager->GetPopUpHandler(), nullptr);
    EXPECT_FALSE(manager->GetPopUpHandler()->IsDone());
    EXPECT_NE(manager->GetPopUpHandler()->GetPopUp(), nullptr) << "the pop-up is not lost";
    EXPECT_EQ(a->pauseCount, 1);
    // Goes past the frame in which the finished layer would have been deleted, to show that the
    // new one does not go with it.
    Frame(3);
    EXPECT_NE(manager->GetPopUpHandler(), nullptr);
    Line("ClosePopUp()");
    FrameUntilNoLayer();
    EXPECT_EQ(a->pauseCount, 0);
    pindle::SetPopUpCreator(0, oldLogin);
}

TEST_F(ManagerTaskTest, BoxWhoseDestructorOpensAPopUpMeetsAConsistentManager)
{
    const pindle::PopUpCreator oldLogin = pindle::SetPopUpCreator(0, &MakeProbe);
    StartManager({"StubA"});
    CStubA* a = CStubA::last;
    // The first box opens another as it is deleted (with the layer), the second nothing.
    Line("OpenPopUp(popup_login, \"Game::OpenPopUp(popup_login)\")");
    Line("ClosePopUp()");
    // The first frame finishes the layer, the second deletes it and with it the box, whose line
    // opens the new layer in the middle of that deletion.
    Frame(2);
    ASSERT_NE(manager->GetPopUpHandler(), nullptr) << "the new layer stands";
    EXPECT_FALSE(manager->GetPopUpHandler()->IsDone());
    EXPECT_EQ(a->pauseCount, 1) << "still paused once, for the new modal layer";
    Line("ClosePopUp()");
    FrameUntilNoLayer();
    EXPECT_EQ(a->pauseCount, 0);

    // A box that switches the sub-task as it dies, and one that opens a soft pop-up.
    Line("OpenPopUp(popup_login, \"Game::StartSubTask(StubB)\")");
    Line("ClosePopUp()");
    FrameUntilNoLayer();
    ASSERT_NE(CStubB::last, nullptr);
    // The switch comes while the layer that paused StubA is being taken down. StubB had no pause,
    // so it must not get the Resume for that layer.
    EXPECT_EQ(CStubB::last->pauseCount, 0);
    Line("OpenPopUp(popup_login, \"Game::OpenPopUpSoft(popup_login)\")");
    Line("ClosePopUp()");
    Frame(2);
    ASSERT_NE(manager->GetPopUpHandler(), nullptr);
    // A soft layer opened on its own would leave the count at 0. Here it is 1, since the request
    // arrives while the modal layer is still in place.
    EXPECT_EQ(CStubB::last->pauseCount, 1) << "the soft request joins the modal layer, which keeps its mode";
    Line("ClosePopUp()");
    FrameUntilNoLayer();
    EXPECT_EQ(CStubB::last->pauseCount, 0);
    pindle::SetPopUpCreator(0, oldLogin);
}

TEST_F(ManagerTaskTest, EscapeAndEnterGoToTheLayerWhileOneIsOpen)
{
    const pindle::PopUpCreator oldLogin = pindle::SetPopUpCreator(0, &MakeProbe);
    StartManager({"StubA"});
    Events().clear();
    Line("EscPressed()");
    Line("EnterPressed()");
    EXPECT_EQ(Events(), (std::vector<std::string>{"A got EscPressed()", "A got EnterPressed()"}));
    Events().clear();
    Line("OpenPopUp(popup_login)");
    // With a layer open the same two lines that went to the sub-task before produce pop-up events
    // and nothing from A. Enter is sent first, because Escape closes the box.
    Line("EnterPressed()");
    Line("EscPressed()");
    EXPECT_EQ(Events(), (std::vector<std::string>{"popup OnEnter", "popup OnClose"}));
    // In lower case the line is not recognised as the Escape line, so it goes on to the sub-task
    // like an ordinary line even though the layer is still open.
    Line("escpressed()");
    EXPECT_EQ(Events().back(), "A got escpressed()") << "the routing compares exactly";
    pindle::SetPopUpCreator(0, oldLogin);
}

TEST_F(ManagerTaskTest, VariablesSetOptionFieldsAndStayWithTheManager)
{
    StartManager({"StubA"});
    pindle::CGlobalOptions* options = pindle::CGlobalOptions::GetSingleton();
    options->gameplay->ropeInUse = true;
    Events().clear();
    Line("gameplay_ropeInUse=0");
    EXPECT_FALSE(options->gameplay->ropeInUse);
    // The name alone, without a value, in other letter case and with spaces around it, is still
    // recognised as the option's and is not passed on.
    Line(" Gameplay_RopeInUse ");
    EXPECT_TRUE(Events().empty()) << "an option's line is the manager's alone";
    // Lines of other names still reach the sub-task, a second time as well.
    Line("level_thing=2");
    // Sent twice on purpose: if the manager kept a variable for the unknown name after the first
    // assignment, it would take the second line itself and the sub-task would miss it.
    Line("level_thing=3");
    EXPECT_EQ(Events(), (std::vector<std::string>{"A got level_thing=2", "A got level_thing=3"}));
    Events().clear();

    options->game->touchpadControlsInUse = false;
    // The prefix of the name does not tell which record holds the field: this one starts with
    // gameplay_ but sets a field of options->game.
    Line("GAMEPLAY_TOUCHPADCONTROLSINUSE = 1");
    EXPECT_TRUE(options->game->touchpadControlsInUse) << "the game record's field, names without case";
    Line("gameplay_ballClickTimeout=250");
    EXPECT_EQ(options->gameplay->ballClickTimeout, 250u);
    Line("gameplay_ballClickTimeout=lots");
    EXPECT_EQ(options->gameplay->ballClickTimeout, 250u) << "a value that does not read keeps the field";
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(pindle::GetPopUpId("popup_newstarbox"), 12);
    // Pop-up names compare with case, unlike option names. An unknown name gives 0, which is also
    // the number under which these tests replace the box of popup_login.
    EXPECT_EQ(pindle::GetPopUpId("POPUP_NEWSTARBOX"), 0);
    EXPECT_EQ(pindle::GetPopUpId("popup_offline"), 10);
}

TEST_F(ManagerTaskTest, DebugMemoryDumpWritesTwoDebugLines)
{
    StartManager({"StubA"});
    Events().clear();
    logtest::CRecordedLog log;
    Line("DebugMemoryDump()");
    ASSERT_EQ(log.listener.lines.size(), 2u);
    // rfind with position 0 tests for a beginning, since the rest of each line holds figures that
    // vary between runs.
    EXPECT_EQ(log.listener.lines[0].first.rfind("CMemoryPool Dump: ", 0), 0u);
    EXPECT_EQ(log.listener.lines[1].first.rfind("Number o textures: ", 0), 0u);
    EXPECT_EQ(log.listener.lines[1].second, vosk::LOG_DEBUG);
    // The dump is logged and the line still reaches the sub-task, so whatever writes the two log
    // lines does not count as having taken the command.
    EXPECT_EQ(Events(), (std::vector<std::string>{"A got DebugMemoryDump()"})) << "no manager command takes it";
}

TEST_F(ManagerTaskTest, ApplyGameOptionsLines)
{
    struct SCase
    {
        int width, height;
        float effects, music;
        const char* resize;
        const char* volume;
    };
    // A height of 0 asks for three quarters of the width, 640 / 4 * 3 = 480, and another height is
    // used as given. The last row is the smallest int: its height -1610612736 fits into 32 bits,
    // but three times the width does not, so multiplying first in 32 bits would give another
    // number. It is written as a difference because 2147483648 itself does not fit an int.
    const SCase cases[] = {
        {640, 0, 1.0f, 0.5f, "Window::Resize(640,480)", "Audio::SetEffectVolume(1)"},
        {800, 0, 0.5f, 1.0f, "Window::Resize(800,600)", "Audio::SetEffectVolume(0.5)"},
        {1024, 0, 1.0f, 1.0f, "Window::Resize(1024,768)", "Audio::SetEffectVolume(1)"},
        {1280, 0, 1.0f, 1.0f, "Window::Resize(1280,960)", "Audio::SetEffectVolume(1)"},
        {640, 700, 1.0f, 1.0f, "Window::Resize(640,700)", "Audio::SetEffectVolume(1)"},
        {800, 700, 1.0f, 1.0f, "Window::Resize(800,700)", "Audio::SetEffectVolume(1)"},
        {1024, 700, 1.0f, 1.0f, "Window::Resize(1024,700)", "Audio::SetEffectVolume(1)"},
        {1280, 700, 1.0f, 1.0f, "Window::Resize(1280,700)", "Audio::SetEffectVolume(1)"},
        {-2147483647 - 1, 0, 1.0f, 1.0f, "Window::Resize(-2147483648,-1610612736)", "Audio::SetEffectVolume(1)"},
    };
    pindle::COptionsGame options;
    // Off for the whole table, so that each case has exactly the four lines for size, fullscreen,
    // effects and music. The fifth is checked after the loop.
    options.automaticUpdates = false;
    for (const SCase& c : cases) {
        options.resolution = c.width;
        options.resolutionY = c.height;
        options.soundFxVolume = c.effects;
        options.musicVolume = c.music;
        options.fullscreen = 1;
        const std::vector<std::string> lines = pindle::GetApplyGameOptionsLines(options);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], c.resize);
        EXPECT_EQ(lines[1], "Window::SetFullscreen(1)");
        EXPECT_EQ(lines[2], c.volume);
        EXPECT_EQ(lines[3], std::string("Audio::SetMusicVolume(") + (c.music == 1.0f ? "1" : "0.5") + ")");
    }
    // With automatic updates a fifth line starts the update downloader.
    options.automaticUpdates = true;
    const std::vector<std::string> lines = pindle::GetApplyGameOptionsLines(options);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], "StartTask( \"updatedownloader\", \"UpdateDownloader\" )");
}

// Each spy passes itself as the template argument, so the window and the audio spy keep separate
// lists of lines.
class CWindowSpy : public tasktest::CLineSpy<CWindowSpy>
{
public:
    CWindowSpy() : CLineSpy("Window") {}
};
class CAudioLineSpy : public tasktest::CLineSpy<CAudioLineSpy>
{
public:
    CAudioLineSpy() : CLineSpy("Audio") {}
};

TEST_F(ManagerTaskTest, ApplyGameOptionsReachesTheWindowAndAudioTasks)
{
    auto* factory = vosk::CTaskFactory::GetSingleton();
    factory->GetMakers().Register<CWindowSpy>("manager_test_window");
    factory->GetMakers().Register<CAudioLineSpy>("manager_test_audio");
    ASSERT_TRUE(factory->StartTask("manager_test_window", "Window", 100, nullptr));
    ASSERT_TRUE(factory->StartTask("manager_test_audio", "Audio", 100, nullptr));
    CWindowSpy::Lines().clear();
    CAudioLineSpy::Lines().clear();
    pindle::COptionsGame* game = pindle::CGlobalOptions::GetSingleton()->game;
    game->resolution = 800;
    game->resolutionY = 0;
    game->fullscreen = 0;
    game->soundFxVolume = 0.5f;
    game->musicVolume = 1.0f;
    // No sub-task is needed, as the manager carries out ApplyGameOptions itself.
    StartManager({});
    Line("ApplyGameOptions()");
    // The spies see the commands without the "Window::" and "Audio::" prefixes, which the console
    // uses to find the task.
    EXPECT_EQ(CWindowSpy::Lines(), (std::vector<std::string>{"Resize(800,600)", "SetFullscreen(0)"}));
    EXPECT_EQ(CAudioLineSpy::Lines(), (std::vector<std::string>{"SetEffectVolume(0.5)", "SetMusicVolume(1)"}));
    // These two tasks belong to this test: TearDown deletes the task "Game" by name and not these.
    delete factory->FindStartedTask("Window");
    delete factory->FindStartedTask("Audio");
}

void WriteFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps line ends and zero bytes as given. The temporary stream is closed at the
    // end of the statement, so the file is complete before a test reads it.
    std::ofstream(path, std::ios::binary) << text;
}

void WritePng(const std::string& path, const std::vector<platform::png::STextChunk>& texts)
{
    platform::png::SImage image;
    image.width = image.height = 2;
    // Two by two pixels of four bytes each: 2 * 2 * 4 = 16.
    image.rgba.assign(16, 255);
    image.texts = texts;
    ASSERT_EQ(platform::png::EncodeToFile(path, image, platform::png::SEncodeOptions()), platform::png::kOk);
}

TEST_F(ManagerTaskTest, DetectFileKindByExtensionAndContent)
{
    const std::string level = "<Level version=\"1.0\">";
    const std::string playback = "<Playback version=\"1.0\">";
    // The search goes line by line, and the first line with a signature decides: here playback
    // comes a line before level, so the kind is 2. Within one line level wins over the others
    // whatever their order, so both.xml and level.png are 1.
    WriteFile("solution.XML", "<?xml?>\n<!-- x -->\n" + playback + "\n" + level + "\n");
    WriteFile("level.xml", "<?xml?>\n" + level + "\n");
    WriteFile("both.xml", playback + level);
    // Without the quote after the equals sign it is no signature, and newline.xml shows that one
    // broken by a line end does not match either.
    WriteFile("bare.xml", "<Level version=1>\n");
    WriteFile("webid.png", "junk WebId junk");
    WriteFile("level.png", "WebId " + playback + " " + level);
    WriteFile("notes.txt", level);
    // A signature across the boundary of the first 64 KiB, on one huge line.
    WriteFile("split.xml", std::string(65536 - 5, 'x') + level);
    WriteFile("split.png", std::string(65536 - 2, '\0') + "WebId");
    WriteFile("newline.xml", "<Level version=\n\"");
    WriteFile("empty.png", "");
    struct SCase
    {
        const char* file;
        int kind;
    };
    // The extension is read without case, and an unlisted one such as .txt gives 0 whatever the
    // file holds. A missing file, a directory and an empty name also give 0 instead of failing.
    for (const SCase& c : {SCase{"solution.XML", 2}, SCase{"level.xml", 1}, SCase{"both.xml", 1}, SCase{"bare.xml", 0},
                           SCase{"webid.png", 3}, SCase{"level.png", 1}, SCase{"notes.txt", 0},
                           SCase{"missing.xml", 0}, SCase{"split.xml", 1}, SCase{"split.png", 3},
                           SCase{"newline.xml", 0}, SCase{"empty.png", 0}, SCase{".", 0}, SCase{"", 0}}) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(pindle::DetectFileKind(c.file), c.kind);
    }
}

TEST_F(ManagerTaskTest, WebIdsOfLettersAndDigitsOnly)
{
    for (const char* id : {"", "abc", "A1b2C3", "0"})
        EXPECT_TRUE(pindle::IsValidLevelWebId(id)) << id;
    // The id is put between the quotes and parentheses of a console line, so characters that could
    // end the argument or the call are refused, and with them bytes outside ASCII. The empty id
    // passes this check.
    for (const char* id : {"1);Quit(", "a b", "a\"", "a\n", "\xc3\xa9", "a-b", "a_b"})
        EXPECT_FALSE(pindle::IsValidLevelWebId(id)) << id;
}

TEST_F(ManagerTaskTest, DroppedFilesOpenByKind)
{
    // Level files open in the sub-task "Editor" and playbacks in "Game", so different stubs tell
    // them apart. This "Game" is a row of the sub-task table and has nothing to do with the
    // started task of the same name.
    CRow editor("Editor", &Make<CStubA>);
    CRow game("Game", &Make<CStubB>);
    const std::string level = "<Level version=\"1.0\">";
    WriteFile("drop level.xml", level);
    WriteFile("run.XML", "a\nb\n<Playback version=\"2\">\n");
    WriteFile("notes.txt", level);
    WritePng("shared.png", {{"WebId", "k7Q2"}});
    WritePng("evil.png", {{"WebId", "1);Quit("}});

    consoletest::CCountingCommand quit;
    vosk::CConsole* console = vosk::CApplicationFactory::GetSingleton()->GetConsole();
    // Counts calls of quit, so that the id in evil.png would be noticed if its text were ever run
    // as a command.
    console->AddCommand("quit", &quit);
    const pindle::PopUpCreator oldMessage = pindle::SetPopUpCreator(2, &MakeQuietProbe);

    StartManager({"StubB"});
    Events().clear();
    logtest::CRecordedLog log;
    Line("DragNDropFile(\"drop level.xml\")");
    EXPECT_EQ(Events(), (std::vector<std::string>{"Stop B", "delete B", "create A", "Start A(drop level.xml)"}));
    Events().clear();
    // Calls the manager directly, where the case before went through the console. The second
    // parameter, "playback", is what distinguishes this start of the sub-task from one with a
    // level.
    manager->OnFileDropped("run.XML");
    EXPECT_EQ(Events(), (std::vector<std::string>{"Stop A", "delete A", "create B", "Start B(run.XML,playback)"}));
    Events().clear();
    {
        // The web interface takes the id: logged out, it keeps the download for after the
        // login and asks for the login box.
        const pindle::PopUpCreator oldLogin = pindle::SetPopUpCreator(0, &MakeQuietProbe);
        manager->OnFileDropped("shared.png");
        EXPECT_TRUE(Events().empty()) << "the manager's own command takes the line";
        ASSERT_NE(pindle::CWebInterface::GetExisting(), nullptr);
        EXPECT_EQ(pindle::CWebInterface::GetExisting()->GetPendingLine(), "Game::DownloadAndPlayLevel(\"k7Q2\")");
        ASSERT_NE(manager->GetPopUpHandler(), nullptr) << "the login box opens";
        Line("ClosePopUp()");
        FrameUntilNoLayer();
        EXPECT_EQ(CStubB::last->pauseCount, 0);
        pindle::SetPopUpCreator(0, oldLogin);
        // Both singletons were created by the drop above and are removed here, so that the pending
        // download does not last into the next cases.
        pindle::CWebInterface::Delete();
        pindle::CWebApiData::Delete();
    }

    Events().clear();
    manager->OnFileDropped("evil.png");
    EXPECT_EQ(quit.calls, 0);
    EXPECT_TRUE(Events().empty()) << "nothing of the id reaches a line";
    ASSERT_NE(manager->GetPopUpHandler(), nullptr) << "the unknown-file message opens";
    EXPECT_EQ(CStubB::last->pauseCount, 1);

    std::vector<std::string> debugLines;
    int warnings = 0;
    for (const auto& line : log.listener.lines) {
        if (line.first.find("Drag-n-dropped: ") == 0)
            debugLines.push_back(line.first);
        warnings += line.second == vosk::LOG_WARNING;
    }
    // evil.png is logged as 0 although it carries a WebId text just as shared.png does: an id that
    // fails the check turns the file into one of unknown kind.
    EXPECT_EQ(debugLines, (std::vector<std::string>{"Drag-n-dropped: drop level.xml, 1\n", "Drag-n-dropped: run.XML, 2\n",
                                                    "Drag-n-dropped: shared.png, 3\n", "Drag-n-dropped: evil.png, 0\n"}));
    EXPECT_EQ(warnings, 2) << "the refused web id, and no server settings in this folder";

    // The message's arguments, as the box would get them.
    Line("ClosePopUp()");
    FrameUntilNoLayer();
    // Records the arguments and makes no box. It has no captures, so it can be stored as a plain
    // function pointer.
    pindle::SetPopUpCreator(2, [](const std::vector<std::string>& args) -> pindle::IPopUpWindow* {
        for (const std::string& a : args)
            Events().push_back("arg " + a);
        return nullptr;
    });
    Events().clear();
    Line("DragNDropFile(\"notes.txt\")");
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "arg Unknown file format!\nSorry, the dropped file cannot be opened: its format "
                            "is unknown, or the file is damaged.",
                            "arg Game::ClosePopUp();", "arg Error", "arg "}));
    pindle::SetPopUpCreator(2, oldMessage);
    // The console holds the address of the local quit, so the command is removed before that
    // object goes out of scope.
    console->RemoveCommand("quit");
}

TEST_F(ManagerTaskTest, StopDeletesTheLayerFirstThenTheSubTaskThenSaves)
{
    const pindle::PopUpCreator oldLogin = pindle::SetPopUpCreator(0, &MakeProbe);
    pindle::CLevelStats record;
    record.PlaybackFile = "a.xml";
    // Gives the solution manager an entry, so that Stop has something to save.
    pindle::CSolutionManager::GetSingleton()->AddSolution("level_01.xml", record);
    StartManager({"StubA"});
    // The box runs lines as it goes: none of them switches, opens or applies.
    Line("OpenPopUp(popup_login, \"Game::StartSubTask(StubB);Game::OpenPopUp(popup_login);Game::ApplyGameOptions()\")");
    Events().clear();
    const std::string saved = vosk::GetUserDataWritePath("data/solution_manager.xml");
    // Removed beforehand, as is the cache index, so that finding the files afterwards proves that
    // this Stop wrote them.
    std::remove(saved.c_str());
    const std::string cacheIndex = vosk::GetUserDataWritePath("cache/cache_manager.xml");
    std::remove(cacheIndex.c_str());
    manager->Stop();
    EXPECT_EQ(Events(), (std::vector<std::string>{"popup deleted", "Stop A", "delete A"}));
    EXPECT_EQ(manager->GetPopUpHandler(), nullptr);
    EXPECT_EQ(manager->GetSubTask(), nullptr);
    std::ifstream file(saved);
    EXPECT_TRUE(file.good()) << "the solutions are saved";
    EXPECT_TRUE(std::ifstream(cacheIndex).good()) << "the web cache's index is saved";
    pindle::CWebFileCache::Delete();
    EXPECT_EQ(manager->GetConsoleImpl(), nullptr);
    EXPECT_EQ(pindle::CMouseCursor::GetExisting(), nullptr);
    pindle::SetPopUpCreator(0, oldLogin);
    // Drops the solution added above, which would otherwise still be there for later tests.
    pindle::CSolutionManager::Delete();
}

}  // namespace

namespace {

// A platform task whose Stop notes whether the manager had been stopped already.
class CPlatformSpy : public vosk::CTask
{
public:
    void Update() override {}
    void Stop() override
    {
        auto* manager = dynamic_cast<CPindleManagerTask*>(vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game"));
        // All three must hold: the manager can still be found, so it was stopped but not deleted;
        // it is stopping; and its sub-task is already gone. If it had not been stopped yet, or
        // could not be found, the flag would be false.
        managerStoppedFirst = manager && manager->IsStopping() && !manager->GetSubTask();
        vosk::CTask::Stop();
    }
    static inline bool managerStoppedFirst = false;
};

// Uses the real kernel instead of the fixture, so the manager here is a started task and not held
// by the test. That is also why this test does its own setting up and clearing away.
TEST(ManagerTaskKernel, StartedAfterThePlatformTasksAtTheSamePriorityItIsStoppedFirst)
{
    scenetest::CGameFiles files;
    vosk::CKernel::Delete();
    pindle::CGlobalOptions::Create();
    CRow row("StubA", &Make<CStubA>);
    auto* factory = vosk::CTaskFactory::GetSingleton();
    factory->GetMakers().Register<CPlatformSpy>("manager_test_platform");
    vosk::CConsole* console = vosk::CApplicationFactory::GetSingleton()->GetConsole();
    console->Execute("starttask(manager_test_platform, Platform)");
    // Started second, which is the point of the test: tasks of equal priority are stopped in the
    // reverse of this order. "StubA" is handed on as the first parameter of the manager's Start.
    console->Execute("starttask(pindle, Game, StubA)");
    ASSERT_NE(CStubA::last, nullptr);
    CPlatformSpy::managerStoppedFirst = false;
    vosk::CKernel::GetSingleton()->Step();
    vosk::CKernel::GetSingleton()->RequestQuit();
    // The request to quit is followed by one more step, and by the end of that step the tasks have
    // been stopped.
    vosk::CKernel::GetSingleton()->Step();
    EXPECT_TRUE(CPlatformSpy::managerStoppedFirst);
    // Checked before the manager itself is deleted below, so it is the stop that removed the
    // sub-task and not the destructor.
    EXPECT_EQ(CStubA::alive, 0);
    delete factory->FindStartedTask("Game");
    delete factory->FindStartedTask("Platform");
    vosk::CKernel::Delete();
    vosk::ui::CDesktopWidget::Delete();
    pindle::CMouseCursor::Delete();
    pindle::CCameraAnimator::DeleteSingleton();
    pindle::CGlobalOptions::Destroy();
    vosk::CApplicationFactory::Delete();
}

}  // namespace
