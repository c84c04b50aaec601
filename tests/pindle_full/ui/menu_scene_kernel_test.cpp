// The title screen's background scene and the load-level page in the program's own loop: the
// kernel runs the real window (1024 x 768), event, graphics, mouse and UI tasks on SDL's dummy
// driver, on a fake clock that moves 17 ms a pass, with pushed SDL events.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/ccamera.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/kernel_test_support.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/ui/cloadlevelwidget.h"
#include "pindle_full/ui/cmainmenubackground.h"
#include "support/sdl_events.h"
#include "vosk/gfx/sprite.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace menu_scene_kernel_test {

namespace {

using vosk::CRect;
typedef pindle::CMainMenuBackground::Vec2f Vec2f;

const char* const kStartLines =
    "starttask(mouse, Mouse)\n"
    "starttask(ui, ui)\n";

void CopyUiFiles(const char* prefix)
{
    const std::filesystem::path ui = scenetest::GameFolder() / "data/gfx/ui";
    for (const auto& entry : std::filesystem::directory_iterator(ui)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            scenetest::CGameFiles::Copy("data/gfx/ui/" + name);
    }
}

struct CFrame
{
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;

    explicit CFrame(kerneltest::CKernelRun& run) { pixels = run.ReadBackBuffer(width, height); }
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xffffff; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Pixels of the rectangle that differ between the frames.
int Changed(const CFrame& a, const CFrame& b, const CRect<int>& r)
{
    int count = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            count += a.Inside(x, y) && a.At(x, y) != b.At(x, y);
    return count;
}

// Pixels of the rectangle (on screen in both frames) where frame b does not show what frame a
// showed dx pixels further right.
int ShiftedMismatch(const CFrame& a, const CFrame& b, const CRect<int>& r, int dx)
{
    int count = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            count += b.Inside(x, y) && a.Inside(x + dx, y) && b.At(x, y) != a.At(x + dx, y);
    return count;
}

// Options and the application timer on the run's clock, a neutral game camera.
class CSceneRig
{
public:
    CSceneRig()
    {
        vosk::CGlobalAppTimer::Delete();
        pindle::CCamera::GetSingleton();
        pindle::CGlobalOptions::Create();
    }
    ~CSceneRig()
    {
        pindle::CGlobalOptions::Destroy();
        vosk::CGlobalAppTimer::Delete();
    }
};

void SetStopMotion(bool on) { pindle::CGlobalOptions::GetSingleton()->gameplay->mainMenuStopMotion = on; }

// One frame of the menu: the scene's update, then a kernel pass that draws it.
void Frame(kerneltest::CKernelRun& run, pindle::CMainMenuBackground& scene)
{
    scene.Update();
    ASSERT_TRUE(run.Pass());
}

// The time the apple's swing has run: 15 ms per step of the scene.
int StepsSoFar(const pindle::CMainMenuBackground& scene) { return scene.GetAnimations().GetEntries().front()->GetTime() / 15; }

// In 500 ms the first cloud glides left by its speed times the steps taken, and its picture on
// the back buffer changes with it.
TEST(MenuSceneKernel, CloudsDriftOnTheBackBuffer)
{
    kerneltest::CKernelRun run({}, kStartLines);
    CopyUiFiles("main_menu_");
    std::vector<std::string> log;
    {
        CSceneRig rig;
        SetStopMotion(false);
        vosk::SeedRandomForReplay(17);
        pindle::CMainMenuBackground scene;
        for (int i = 0; i < 3; ++i)
            Frame(run, scene);
        const pindle::CMainMenuBackground::CCloud& cloud = scene.GetClouds()[0];
        ASSERT_FALSE(cloud.sprite.IsNull());
        const CFrame before(run);
        ASSERT_EQ(before.width, 1024);
        const CRect<int> rectBefore = cloud.sprite->GetRect();
        const Vec2f centreBefore = cloud.sprite->GetAbsoluteCenterPoint();
        const float xBefore = cloud.position.x;
        const int stepsBefore = StepsSoFar(scene);
        for (int elapsed = 0; elapsed < 500; elapsed += 17)
            Frame(run, scene);
        const CFrame after(run);
        const int steps = StepsSoFar(scene) - stepsBefore;
        EXPECT_EQ(steps, 30) << "a step on every frame of 17 ms";

        float x = xBefore;
        for (int s = 0; s < steps; ++s)
            x += cloud.velocity.x * 0.015f;
        EXPECT_EQ(cloud.position.x, x);
        const Vec2f centreAfter = cloud.sprite->GetAbsoluteCenterPoint();
        EXPECT_NEAR(centreAfter.x - centreBefore.x, cloud.velocity.x * 0.015f * float(steps), 1.0f);
        EXPECT_LT(centreAfter.x, centreBefore.x);
        EXPECT_GT(Changed(before, after, rectBefore), 50) << "the cloud's picture moved";
        EXPECT_EQ(Changed(before, after, CRect<int>(0, 740, 1024, 28)), 0) << "the bottom of the scene stands";

        // Stop motion: the clouds' pictures change at most once in 19 consecutive steps.
        SetStopMotion(true);
        std::vector<Vec2f> last;
        for (const auto& c : scene.GetClouds())
            last.push_back(c.sprite->GetAbsoluteCenterPoint());
        std::vector<int> changedAt;
        for (int step = 0; step < 60; ++step) {
            Frame(run, scene);
            bool changed = false;
            for (std::size_t i = 0; i < last.size(); ++i) {
                const Vec2f now = scene.GetClouds()[i].sprite->GetAbsoluteCenterPoint();
                changed = changed || now.x != last[i].x || now.y != last[i].y;
                last[i] = now;
            }
            if (changed)
                changedAt.push_back(step);
        }
        EXPECT_EQ(changedAt.size(), 3u);
        for (std::size_t i = 1; i < changedAt.size(); ++i)
            EXPECT_EQ(changedAt[i] - changedAt[i - 1], 20);
    }
    log = run.Quit();
    for (const std::string& line : log)
        EXPECT_EQ(line.find("main_menu_"), std::string::npos) << line;
}

class CChosen : public vosk::CSignalReceiver
{
public:
    void Chosen(int index) { indices.push_back(index); }
    std::vector<int> indices;
};

// The page over a list of 12: a click on button 5 chooses 5 once; a click on next moves the
// picture of button "1" 122 pixels to the left.
TEST(MenuSceneKernel, LoadPageTakesPushedClicks)
{
    kerneltest::CKernelRun run({"data/gfx/font_mirrel_green.ogf", "data/gfx/font_mirrel_green.png"}, kStartLines);
    CopyUiFiles("loadmenu_");
    pindle::CPindleLevelList::Delete();
    for (int i = 1; i < 12; ++i)
        pindle::CPindleLevelList::GetSingleton()->AddLevel("data/levels/level_" + std::to_string(i) + ".xml");
    auto* page = new pindle::CLoadLevelWidget(vosk::ui::CDesktopWidget::GetSingleton(), CRect<int>(0, 0, 1024, 768),
                                              "loadgame Window");
    CChosen chosen;
    page->levelChosen.Connect(new vosk::CSlot(&chosen, &CChosen::Chosen));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(run.Pass());

    run.ClickAt(92 + 4 * 122 + 56, 665);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(run.Pass());
    EXPECT_EQ(chosen.indices, std::vector<int>({5}));

    testsupport::PushMotion(600, 300, 0, 0);  // off the buttons, so none is drawn hovered
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(run.Pass());
    const CFrame before(run);
    const CRect<int> first(92, 603, 112, 125);
    run.ClickAt(974, 539);
    testsupport::PushMotion(600, 300, 0, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(run.Pass());
    const CFrame after(run);
    EXPECT_EQ(page->GetLevelButtons().front()->GetRect().x, 92 - 122);
    // What is left of button 1 on screen, inside the page picture's frame line at x 14.
    const CRect<int> shifted(20, first.y, first.x + first.w - 122 - 20, first.h);
    EXPECT_EQ(ShiftedMismatch(before, after, shifted, 122), 0) << "button 1's picture, 122 px further left";
    EXPECT_GT(ShiftedMismatch(before, after, shifted, 0), 30) << "not what stood there before";
    EXPECT_EQ(chosen.indices.size(), 1u);
    delete pindle::CBlackFaderUpdator::GetExisting();
    pindle::CPindleLevelList::Delete();
    run.Quit();
}

}  // namespace

}  // namespace menu_scene_kernel_test
