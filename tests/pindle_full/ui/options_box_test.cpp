// The options box with its real sprite files and the game options: what opening shows and
// runs, the lines a moved slider sends at once, and what closing writes back (a control left
// alone keeps the stored value) before it asks the manager to apply the options.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgame.h"
#include "pindle_full/scene_test_support.h"
#include "pindle_full/ui/coptionsbox.h"
#include "pindle_full/ui/popupbox.h"
#include "popup_test_support.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/globald3d.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/task.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/checkboxwidget.h"
#include "vosk/ui/sliderwidget.h"

namespace options_box_test {

namespace {

using pindle::COptionsBox;
using pindle::COptionsGame;
using pindle::CPopUpHandler;
using pindle::GetWidgetText;

// The line tasks are made by the task factory and not by the tests, so they share this list
// instead of a fixture member. It lives as long as the program, which is why SetUp empties it.
// Being local to the function, it is built on first use.
std::vector<std::string>& Lines()
{
    static std::vector<std::string> lines;
    return lines;
}

// An optional hook that a test sets to answer a line, as the real task would. An empty function
// means no hook. A hook that captures the fixture must be cleared before the fixture goes, which
// TearDown does.
std::function<void(const std::string&)>& OnLine()
{
    static std::function<void(const std::string&)> onLine;
    return onLine;
}

// Records every line that reaches it as "Task::line".
class CLineTask : public vosk::CTask
{
public:
    bool Start(vosk::CConsoleParams*) override { return true; }
    void Update() override {}
    bool ExecuteCommand(const std::string& line) override
    {
        // Recorded before the hook runs, so lines that the hook itself causes come later in the
        // list. The task's own name is the prefix, which lets one class stand in for both Game and
        // Audio.
        Lines().push_back(GetName() + "::" + line);
        if (OnLine())
            OnLine()(GetName() + "::" + line);
        return true;
    }
};

// Registered during static initialisation under the name that the starttask lines in SetUp use.
// The two strings must stay the same.
vosk::CTaskMakerRegistration<CLineTask> registerLineTask("optionsboxtest_lines");

// Fixture in which two recording tasks take the place of Game and Audio. The box reads and writes
// the global options and sends its lines through the console, so a test sets the options, opens
// the box, works its controls and then checks both the options and the recorded lines.
class OptionsBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts from a new kernel and application, so no task from an earlier test is left to
        // receive lines. The console must be fetched after this, as it belongs to the new
        // application.
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
        console = vosk::CApplicationFactory::GetSingleton()->GetConsole();
        // The second argument becomes the task's name, the part before "::" in the lines that the
        // box sends.
        console->Execute("starttask(optionsboxtest_lines, Game)", false);
        console->Execute("starttask(optionsboxtest_lines, Audio)", false);
        options = pindle::CGlobalOptions::Create();
        // Comes after the tasks and options are made, so a test begins with an empty list.
        Lines().clear();
        OnLine() = nullptr;
    }
    void TearDown() override
    {
        // The hook goes first because it may use the handler, which the next line destroys. The
        // handler in turn goes before the options and the tasks, while a box still open can reach
        // them.
        OnLine() = nullptr;
        handler.reset();
        pindle::CGlobalOptions::Destroy();
        // The tasks are removed by the names given in SetUp, before the kernel that ran them is
        // deleted.
        for (const char* name : {"Game", "Audio"})
            delete vosk::CTaskFactory::GetSingleton()->FindStartedTask(name);
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
    }

    // Goes through the options pointer, so it must not be called between a Destroy and the next
    // Create.
    COptionsGame& Game() { return *options->game; }
    void SetWindowMode(int mode)
    {
        vosk::impl::CGlobalD3D* graphics = vosk::impl::CGlobalD3D::GetExisting();
        // A failed ASSERT leaves this helper only. The calling test goes on, with the failure
        // recorded.
        ASSERT_NE(graphics, nullptr);
        graphics->GetDeviceInfo()->fullscreenMode = mode;
    }

    // Opens popup 6, the options box. The box takes its values from the options at this point, so
    // a test must store them before the call.
    COptionsBox* Open()
    {
        handler->OpenPopUp(6, {});
        return dynamic_cast<COptionsBox*>(handler->GetPopUp());
    }
    void StepUntilStill()
    {
        // At most 60 steps, so a box that never rests cannot hang the test.
        for (int i = 0; i < 60 && handler->GetPopUp() && handler->GetPopUp()->IsMoving(); ++i)
            clock.Step(*handler);
    }
    // Escape once the box stands, then steps until the layer is done with it.
    void CloseWithEscape()
    {
        // The close is asked for only once the box stands. After that the handler needs further
        // steps to slide it away, and the options are checked when it is done.
        StepUntilStill();
        handler->Close();
        for (int i = 0; i < 60 && !handler->IsDone(); ++i)
            clock.Step(*handler);
        ASSERT_TRUE(handler->IsDone());
    }

    scenetest::CGameFiles files{"data/gfx/ui/options_background.xml",
                                "data/gfx/ui/options_background.png",
                                "data/gfx/ui/options_title.png",
                                "data/gfx/ui/options_slider_text.xml",
                                "data/gfx/ui/options_small_desc.xml",
                                "data/gfx/ui/options_slider.xml",
                                "data/gfx/ui/options_slider_track.png",
                                "data/gfx/ui/options_slider_knob.png",
                                "data/gfx/ui/options_slider_desc.xml",
                                "data/gfx/ui/options_checkme.xml",
                                "data/gfx/ui/options_checkme_box.xml",
                                "data/gfx/ui/options_checkme_box.png",
                                "data/gfx/ui/options_close_button.xml",
                                "data/gfx/ui/options_close_button_back.xml",
                                "data/gfx/ui/options_close_button_back.png",
                                "data/gfx/ui/options_credits_button.xml",
                                "data/gfx/ui/options_credits_button_back.xml",
                                "data/gfx/ui/options_credits_button_back.png",
                                "data/gfx/font_mirrel_green.ogf",
                                "data/gfx/font_mirrel_green.png"};
    gfxengine::CGfxRig rig;
    popuptest::CPopUpClock clock;
    std::unique_ptr<CPopUpHandler> handler{new CPopUpHandler};
    vosk::CConsole* console = nullptr;
    // Not owned by the fixture: Create and Destroy manage the object, and the pointer must be set
    // again after each Create.
    pindle::CGlobalOptions* options = nullptr;
};

TEST_F(OptionsBoxTest, ChildrenStandWhereTheBoxPutsThem)
{
    COptionsBox* box = Open();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetName(), "options_box");
    // Hidden above the screen at first: -600 + 529 puts the lower edge at -71.
    EXPECT_EQ(box->GetRect(), vosk::CRect<int>(276, -600, 475, 529));
    EXPECT_EQ(box->GetDecorations().size(), 7u);
    EXPECT_EQ(GetWidgetText(box->GetDecorations()[6]), "Double click to erase");
    EXPECT_EQ(GetWidgetText(box->GetTabletControlsBox()), "TabletPC controls");
    EXPECT_EQ(GetWidgetText(box->GetCloseButton()), "CLOSE");
    EXPECT_EQ(GetWidgetText(box->GetCreditsButton()), "CREDITS");
    EXPECT_EQ(box->GetResolutionLabel()->GetName(), "slider_txt");
    // The knob travels in screen coordinates: the slider's rectangle moved by (276, 110).
    EXPECT_EQ(box->GetSoundFxSlider()->GetTravelArea().x, 523);
    EXPECT_EQ(box->GetSoundFxSlider()->GetTravelArea().w, 167);
    StepUntilStill();
    // The same value as before the slide: the travel area is given for the box's final place from
    // the start.
    EXPECT_EQ(box->GetSoundFxSlider()->GetTravelArea().x, 523);
    // The slider takes a press on the whole knob at either end: half the knob's 22 pixels
    // past each end of the travel.
    for (vosk::ui::CSliderWidget* slider : {box->GetSoundFxSlider(), box->GetMusicSlider()}) {
        const vosk::CRect<int> travel = slider->GetTravelArea();
        const vosk::CRect<int> rect = slider->GetRect();
        // For the sound slider the travel begins at 523, so the rectangle begins at 512. It is 167
        // + 22 = 189 wide and ends before 701.
        EXPECT_EQ(rect.x, travel.x - 11);
        EXPECT_EQ(rect.w, travel.w + 22);
        // One pixel inside each end of the widened rectangle: 513 and 700 for the sound slider.
        for (const int x : {travel.x - 10, travel.x + travel.w + 10})
            EXPECT_TRUE(x >= rect.x && x < rect.x + rect.w) << x;
    }
    EXPECT_EQ(box->GetCloseButton()->GetRect().x, 276 + 321);
}

// The three listed sizes sit in the middle of the slider's thirds, at about 1/6, 1/2 and 5/6. A
// width of 1280 puts the knob at the end with no label, a width of 0 is shown as 640, and a stored
// height of 700 does not change the label.
TEST_F(OptionsBoxTest, StoredResolutionsSurviveOpeningAndClosing)
{
    struct SCase
    {
        int resolution;
        int resolutionY;
        float slider;
        const char* label;
    };
    const SCase cases[] = {
        {640, 0, 0.17f, "640 x 480"},   {800, 0, 0.5f, "800 x 600"}, {1024, 0, 0.83f, "1024 x 768"},
        {1280, 1024, 1.0f, ""},         {640, 700, 0.17f, "640 x 480"}, {0, 0, 0.17f, "640 x 480"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.resolution);
        handler.reset(new CPopUpHandler);
        Game().resolution = c.resolution;
        Game().resolutionY = c.resolutionY;
        COptionsBox* box = Open();
        ASSERT_NE(box, nullptr);
        EXPECT_FLOAT_EQ(box->GetResolutionSlider()->GetValue(), c.slider);
        EXPECT_EQ(GetWidgetText(box->GetResolutionLabel()), c.label);
        CloseWithEscape();
        // The slider cannot express 1280 x 1024 or a width of 0. Writing its position back without
        // a move would lose them.
        EXPECT_EQ(Game().resolution, c.resolution) << "a slider left alone keeps the stored width";
        EXPECT_EQ(Game().resolutionY, c.resolutionY);
    }
}

// Values between the middles are sorted into the same three sizes. The rows place the change to
// 800 above 0.33 and no later than 0.5, and the change to 1024 above 0.67 and no later than 0.7.
TEST_F(OptionsBoxTest, MovedResolutionSliderSetsTheWidthAndClearsTheHeight)
{
    struct SCase
    {
        float value;
        int width;
        const char* label;
    };
    const SCase cases[] = {{0.0f, 640, "640 x 480"}, {0.33f, 640, "640 x 480"}, {0.5f, 800, "800 x 600"},
                           {0.67f, 800, "800 x 600"}, {0.7f, 1024, "1024 x 768"}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.value);
        handler.reset(new CPopUpHandler);
        // 1280 x 700 matches none of the rows, so both numbers have to be written for the checks
        // to pass.
        Game().resolution = 1280;
        Game().resolutionY = 700;
        COptionsBox* box = Open();
        box->GetResolutionSlider()->SetValue(c.value);
        // The label follows the slider at once, before any step and before closing.
        EXPECT_EQ(GetWidgetText(box->GetResolutionLabel()), c.label);
        CloseWithEscape();
        EXPECT_EQ(Game().resolution, c.width);
        EXPECT_EQ(Game().resolutionY, 0) << "the window matches the label";
    }
}

TEST_F(OptionsBoxTest, FullscreenIsWrittenOnlyWhenTheBoxChanged)
{
    struct SCase
    {
        int stored;
        int clicks;
        int written;
    };
    // Stored mode, clicks, mode written. Switching on from 0 gives 2, but two clicks on mode 1 end
    // where they began and must keep 1, not turn it into 2.
    const SCase cases[] = {{1, 0, 1}, {2, 0, 2}, {0, 0, 0}, {1, 1, 0}, {0, 1, 2}, {1, 2, 1}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " clicked " << c.clicks);
        handler.reset(new CPopUpHandler);
        // Opening takes the window's present mode; the window stands in that mode here.
        SetWindowMode(c.stored);
        // A value that is no mode, so a correct result cannot be left over from the options: it
        // comes from the window's mode at opening or from the clicks.
        Game().fullscreen = -1;
        COptionsBox* box = Open();
        // Modes 1 and 2 both show as checked. The box alone cannot tell them apart, which is why
        // an unchanged box must not be written back as a plain on or off.
        EXPECT_EQ(box->GetFullscreenBox()->IsChecked(), c.stored != 0);
        for (int i = 0; i < c.clicks; ++i)
            box->GetFullscreenBox()->Toggle();
        CloseWithEscape();
        EXPECT_EQ(Game().fullscreen, c.written);
    }
}

TEST_F(OptionsBoxTest, OpeningRunsVolumeLinesOnlyBelowOne)
{
    struct SCase
    {
        float fx;
        float music;
        std::vector<std::string> lines;
        float shownFx;
    };
    // Not-a-number compares false with everything, so simple range checks can let it through. The
    // last row expects it to be shown and stored as full volume.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Volumes are brought into 0..1 before use. 1.5 becomes 1 and sends nothing, and -2 becomes 0
    // and sends "SetMusicVolume(0)". When both are sent, the effect line comes first.
    const SCase cases[] = {
        {1.0f, 1.0f, {}, 1.0f},
        {0.5f, 1.0f, {"Audio::SetEffectVolume(0.5)"}, 0.5f},
        {0.731f, 0.25f, {"Audio::SetEffectVolume(0.731)", "Audio::SetMusicVolume(0.25)"}, 0.731f},
        {1.5f, -2.0f, {"Audio::SetMusicVolume(0)"}, 1.0f},
        {nan, 1.0f, {}, 1.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.fx);
        handler.reset(new CPopUpHandler);
        Game().soundFxVolume = c.fx;
        Game().musicVolume = c.music;
        // Cleared after the handler is replaced, so the comparison sees only what this opening
        // sends.
        Lines().clear();
        COptionsBox* box = Open();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Lines(), c.lines);
        CloseWithEscape();
        // Unlike the resolution, a volume left alone is written in its corrected form: a stored
        // 1.5 reads 1 after closing.
        EXPECT_FLOAT_EQ(Game().soundFxVolume, c.shownFx) << "the shown, clamped volume is kept";
        EXPECT_EQ(Lines().back(), "Game::ApplyGameOptions()");
    }
}

TEST_F(OptionsBoxTest, MovedSliderSendsItsLineAtOnceAndClosingKeepsIt)
{
    // The two flags start with opposite values, so the toggles below are checked in both
    // directions.
    Game().touchpadControlsInUse = false;
    Game().automaticUpdates = true;
    COptionsBox* box = Open();
    StepUntilStill();
    // Drops whatever opening sent, so the first move must account for exactly one line.
    Lines().clear();
    box->GetSoundFxSlider()->SetValue(0.25f);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Audio::SetEffectVolume(0.25)"}));
    box->GetMusicSlider()->SetValue(0.125f);
    EXPECT_EQ(Lines().back(), "Audio::SetMusicVolume(0.125)");
    box->GetTabletControlsBox()->Toggle();
    box->GetAutomaticUpdatesBox()->Toggle();

    // Leaves by the button and not by Escape. The box already stands, so the click is accepted,
    // and the values must be written on this path too.
    box->GetCloseButton()->clicked.Emit();
    EXPECT_TRUE(box->IsCloseRequested());
    for (int i = 0; i < 60 && !handler->IsDone(); ++i)
        clock.Step(*handler);
    ASSERT_TRUE(handler->IsDone());
    EXPECT_FLOAT_EQ(Game().soundFxVolume, 0.25f);
    EXPECT_FLOAT_EQ(Game().musicVolume, 0.125f);
    EXPECT_TRUE(Game().touchpadControlsInUse);
    EXPECT_FALSE(Game().automaticUpdates);
    EXPECT_EQ(Lines().back(), "Game::ApplyGameOptions()") << "applied after the values were written";
}

TEST_F(OptionsBoxTest, CloseWaitsUntilTheBoxStands)
{
    COptionsBox* box = Open();
    // A single step leaves the box on its way in, which is when the button must not react. The
    // message box differs here, as its CLOSE works during the slide.
    clock.Step(*handler);
    box->GetCloseButton()->clicked.Emit();
    EXPECT_FALSE(box->IsCloseRequested()) << "a click while the box slides in is ignored";
    StepUntilStill();
    box->GetCloseButton()->clicked.Emit();
    EXPECT_TRUE(box->IsCloseRequested());
}

// The menu behind the box is dimmed, as behind the login box, for as long as the box stands or
// slides away; the credits that replace it dim nothing.
TEST_F(OptionsBoxTest, TheBoxDimsWhatLiesBehindItWhileItIsThere)
{
    EXPECT_FALSE(handler->IsShading());
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(handler->IsShading());
    StepUntilStill();
    EXPECT_TRUE(handler->IsShading());
    // Asks for the close and then steps once, so the next check falls while the box is leaving and
    // is no longer at rest.
    handler->Close();
    clock.Step(*handler);
    EXPECT_TRUE(handler->IsShading()) << "sliding away";
    for (int i = 0; i < 60 && !handler->IsDone(); ++i)
        clock.Step(*handler);
    ASSERT_TRUE(handler->IsDone());
    EXPECT_FALSE(handler->IsShading());

    scenetest::CGameFiles::Copy("data/gfx/credits.xml");
    handler.reset(new CPopUpHandler);
    ASSERT_NE(Open(), nullptr);
    StepUntilStill();
    handler->OpenPopUp(5, {"data/gfx/credits.xml"});
    // Runs until the options box has slid away. Until then it is still held as the leaving popup
    // beside the credits.
    for (int i = 0; i < 60 && handler->GetLeavingPopUp(); ++i)
        clock.Step(*handler);
    ASSERT_NE(handler->GetPopUp(), nullptr);
    EXPECT_FALSE(handler->IsShading()) << "the credits alone";
}

// The button does not open the credits itself: it sends a line to Game, and the hook answers by
// opening popup 5 on the same handler. The options box then leaves as if closed, so its values
// must still be written and applied.
TEST_F(OptionsBoxTest, CreditsReplaceTheBoxAndApply)
{
    scenetest::CGameFiles::Copy("data/gfx/credits.xml");
    // Runs inside the click, since the line task calls it as the line arrives. The handler is thus
    // asked for a new popup while the old box is still handling its button.
    OnLine() = [this](const std::string& line) {
        if (line == "Game::OpenPopUp(popup_slideshow,data/gfx/credits.xml)")
            handler->OpenPopUp(5, {"data/gfx/credits.xml"});
    };
    Game().resolution = 800;
    COptionsBox* box = Open();
    StepUntilStill();
    // Moves the knob into the lowest third, so 800 must have become 640 by the end.
    box->GetResolutionSlider()->SetValue(0.0f);
    Lines().clear();
    box->GetCreditsButton()->clicked.Emit();
    // Only the request for the credits has been sent so far. The apply line must wait until the
    // box has left.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Game::OpenPopUp(popup_slideshow,data/gfx/credits.xml)"}));
    EXPECT_EQ(handler->GetLeavingPopUp(), box);
    EXPECT_NE(handler->GetPopUp(), nullptr);
    for (int i = 0; i < 60 && handler->GetLeavingPopUp(); ++i)
        clock.Step(*handler);
    EXPECT_EQ(handler->GetLeavingPopUp(), nullptr);
    EXPECT_EQ(Lines().back(), "Game::ApplyGameOptions()");
    EXPECT_EQ(Game().resolution, 640);
}

TEST_F(OptionsBoxTest, WithoutOptionsTheBoxShowsDefaultsAndWritesNothing)
{
    // From here the fixture's options pointer refers to a destroyed object, so Game() cannot be
    // used until the last line sets it again.
    pindle::CGlobalOptions::Destroy();
    COptionsBox* box = Open();
    ASSERT_NE(box, nullptr);
    // The default position is the third that stands for 1024 x 768.
    EXPECT_FLOAT_EQ(box->GetResolutionSlider()->GetValue(), 0.83f);
    EXPECT_TRUE(box->GetFullscreenBox()->IsChecked());
    CloseWithEscape();
    // Closing must not create the options as a side effect of trying to write to them.
    EXPECT_EQ(pindle::CGlobalOptions::GetSingleton(), nullptr);
    // Restores what SetUp made, so TearDown finds options to destroy and the member pointer is
    // valid again.
    options = pindle::CGlobalOptions::Create();
}

}  // namespace

}  // namespace options_box_test
