// The gameplay object in the program's own loop: the kernel runs the real window
// (1024 x 768), event and graphics tasks on SDL's dummy driver, 17 ms of a fake clock per
// frame. A gameplay object plays the draw-a-box tutorial level, updated once per frame, and
// gets the mouse hub's moves and buttons from a listener, as level play forwards them. From
// frame 60 pushed SDL events draw the stroke of the level's stored solution, one event per
// frame: the box it makes fills the pit and the ball rolls to the star; the stroke shows on
// the screen (the sounds go to the audio task). Left alone, the level stays unfinished.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel_test_support.h"
#include "pindle_full/cmousecursor.h"
#include "pindle_full/cmousepath.h"
#include "pindle_full/cphysicstask.h"
#include "pindle_full/cpindlegameplay.h"
#include "pindle_full/cslowdrawer.h"
#include "support/sdl_events.h"
#include "vosk/gfx/mouseable.h"
#include "vosk/input/mouse.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

namespace fs = std::filesystem;

const int kFrames = 1500;
const int kStrokeFrom = 60;
const char* const kLevel = "data/levels/tutorial_draw_a_box.xml";

// Hands the hub's events to the gameplay object.
class CForwarder : public vosk::CMouseableImpl
{
public:
    explicit CForwarder(pindle::CPindleGameplay& game) : game(game)
    {
        vosk::CMouse::GetSingleton()->AddMouseListener(this);
    }
    void OnMouseMove(int x, int y) override { game.OnMouseMoveScreen(x, y); }
    void OnMouseButtonDown(int buttons) override { game.OnMouseButtonDown(buttons); }
    void OnMouseButtonUp(int buttons) override { game.OnMouseButtonUp(buttons); }

private:
    pindle::CPindleGameplay& game;
};

struct SPlay
{
    int finishedAt = -1;  // the first frame after which the level was finished
    int strokeEnd = -1;   // the frame of the release
    int changed = 0;      // pixels of the stroke's box that differ 20 frames after it
};

// One SDL event per frame: a motion to the first point, the press, a motion to every
// further point, the release.
struct SEvent
{
    int kind;  // 0 motion, 1 press, 2 release
    int x, y;
};

std::vector<SEvent> StrokeEvents(const pindle::CMousePath& path)
{
    std::vector<SEvent> events;
    const auto& points = path.PathPoints;
    events.push_back({0, static_cast<int>(points[0].x), static_cast<int>(points[0].y)});
    events.push_back({1, 0, 0});
    for (size_t i = 1; i < points.size(); ++i)
        events.push_back({0, static_cast<int>(points[i].x), static_cast<int>(points[i].y)});
    events.push_back({2, 0, 0});
    return events;
}

SPlay Play(bool drawStroke)
{
    SPlay play;
    kerneltest::CKernelRun run({}, "taskload(sdl_mixer)\nstarttask(audio, Audio)\n");
    fs::create_directories("data/levels");
    fs::copy(scenetest::GameFolder() / "data/gfx", "data/gfx", fs::copy_options::recursive);
    fs::copy(scenetest::GameFolder() / "data/sfx", "data/sfx", fs::copy_options::recursive);
    kerneltest::CopyWithoutGameRules(kLevel, false);
    EXPECT_TRUE(run.Pass());  // the tasks start

    pindle::CMousePath stroke;
    const std::string strokeFile =
        (fs::path(PINDLE_TEST_DATA_DIR) / "solutions/tutorial_draw_a_box/mouse_path_1.xml").string();
    EXPECT_TRUE(vosk::LoadXmlFile(stroke, strokeFile, "MousePath"));
    if (stroke.PathPoints.empty())
        return play;
    const std::vector<SEvent> events = StrokeEvents(stroke);
    const int x0 = static_cast<int>(stroke.RectMin.x), y0 = static_cast<int>(stroke.RectMin.y);
    const int x1 = static_cast<int>(stroke.RectMax.x), y1 = static_cast<int>(stroke.RectMax.y);

    std::vector<std::uint32_t> before;
    int width = 0, height = 0;
    {
        pindle::CPindleGameplay game;
        CForwarder forwarder(game);
        game.LoadLevel(kLevel);
        EXPECT_NE(nullptr, game.GetPhysicsTask()->FindBall());
        for (int frame = 0; frame < kFrames; ++frame) {
            const int event = frame - kStrokeFrom;
            if (drawStroke && event >= 0 && event < static_cast<int>(events.size())) {
                const SEvent& e = events[event];
                if (e.kind == 0)
                    testsupport::PushMotion(e.x, e.y, 0, 0);
                else
                    testsupport::PushButton(e.kind == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
                if (e.kind == 2)
                    play.strokeEnd = frame;
            }
            if (!run.Pass()) {
                ADD_FAILURE() << "the kernel ended at frame " << frame;
                break;
            }
            game.Update();
            if (play.finishedAt < 0 && game.GetPhysicsTask()->IsLevelFinished())
                play.finishedAt = frame;
            if (frame == kStrokeFrom - 1)
                before = run.ReadBackBuffer(width, height);
            if (play.strokeEnd >= 0 && frame == play.strokeEnd + 20) {
                std::vector<std::uint32_t> after = run.ReadBackBuffer(width, height);
                if (after.size() == before.size() && width > x1 && height > y1)
                    for (int y = y0; y <= y1; ++y)
                        for (int x = x0; x <= x1; ++x)
                            play.changed += after[y * width + x] != before[y * width + x];
            }
            if (play.finishedAt >= 0 && play.strokeEnd >= 0 && frame > play.strokeEnd + 20)
                break;
        }
    }
    pindle::StopAllSlowDrawers();
    pindle::CMouseCursor::Delete();
    const std::vector<std::string> log = run.Quit();
    for (const std::string& line : log)
        EXPECT_EQ(line.find("[ERROR]"), std::string::npos) << line;
    return play;
}

TEST(GameplayKernel, TheStoredStrokeDrawnWithTheMouseFinishesTheTutorialLevel)
{
    const SPlay play = Play(true);
    RecordProperty("finished_at", play.finishedAt);
    RecordProperty("stroke_end", play.strokeEnd);
    RecordProperty("changed_pixels", play.changed);
    ASSERT_GT(play.strokeEnd, kStrokeFrom);
    EXPECT_GT(play.changed, 200) << "the stroke's box shows the drawing";
    EXPECT_GT(play.finishedAt, play.strokeEnd);
    EXPECT_LT(play.finishedAt, kFrames);
}

TEST(GameplayKernel, LeftAloneTheTutorialLevelStaysUnfinished)
{
    const SPlay play = Play(false);
    EXPECT_EQ(-1, play.finishedAt);
}

}  // namespace
