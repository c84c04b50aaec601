// Camera animations on a fake clock: the update pacing, tracks and steps, the override slot,
// camera-animation files (good, bad and unreadable) and camera targets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "pindle_full/ccamera.h"
#include "pindle_full/ccameraanimator.h"
#include "pindle_full/cnumericfilter.h"
#include "support/fake_clock.h"
#include "support/temp_home.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/task_fixtures.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml.h"

namespace {

using pindle::CCamera;
using pindle::CCameraAnimation;
using pindle::CCameraAnimationStep;
using pindle::CCameraAnimator;
using pindle::CCameraTarget;
using pindle::ICameraAnimationUpdator;
typedef vosk::math::CVector2<float> Vec2f;

// Twice the linear progress: overshoots the target.
class CDoubling : public pindle::INumericFilter
{
public:
    float GetValue(float t, bool) override { return 2.0f * t; }
};

// Each test gets a new timer, camera and animator. The camera is a singleton that GetSingleton
// makes on demand, so after a Delete the next Camera() call starts again at zoom 1, angle 0 and
// offset (512, 384), the start values behind the expected numbers below.
class CameraAnimatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application timer measures from the fake clock's start.
        vosk::CGlobalAppTimer::Delete();
        CCamera::Delete();
        animator.reset(new CCameraAnimator);
    }
    void TearDown() override
    {
        // The animator goes first because its destructor resets the camera, so the camera has to
        // be deleted after it and not before.
        animator.reset();
        CCameraAnimator::DeleteSingleton();
        CCamera::Delete();
        vosk::CGlobalAppTimer::Delete();
    }

    CCamera& Camera() { return *CCamera::GetSingleton(); }

    // Advances the clock, then updates the animator.
    void Step(unsigned int ms)
    {
        // The clock moves before the update, so the update sees the whole gap at once. One Step is
        // one Update call however long the gap is, which is why Step(2000) advances an animation
        // by the 350 ms cap and not by several capped pieces.
        clock.Advance(ms);
        animator->Update();
    }

    // Ownership passes along the chain: the step takes the track, the animation takes the step,
    // and the animator takes the animation it is given. Tests must not delete these objects, and
    // may read a kept pointer only while its track or step is still running.
    static CCameraAnimation* OneTrack(ICameraAnimationUpdator* track)
    {
        auto* step = new CCameraAnimationStep;
        step->AddTrack(track);
        auto* animation = new CCameraAnimation;
        animation->AddStep(step);
        return animation;
    }

    // A zoom needs one number, so it travels in x and y is left at 0. The last argument picks
    // filter 0, which leaves progress linear: 20 ms of a 1000 ms zoom from 1 to 2 gives 1.02.
    static ICameraAnimationUpdator* Zoom(float target, unsigned int length)
    {
        return pindle::CreateCameraTrack(ICameraAnimationUpdator::kScale, Vec2f(target, 0), length, 0);
    }

    // Declared before the animator, so it is built earlier and destroyed later than the object
    // whose updates depend on it.
    testsupport::CFakeClock clock{100000};
    std::unique_ptr<CCameraAnimator> animator;
};

// Time from a skipped update is not lost. The 16 ms that are too short add to the next 4, so the
// first update that runs advances 20 ms and the zoom is 1 + 20 / 1000 = 1.02.
TEST_F(CameraAnimatorTest, UpdatesRunEvery17MsAndAdvanceAtMost350Ms)
{
    animator->SetOverrideAnimation(OneTrack(Zoom(2.0f, 1000)));

    Step(16);  // not yet 17 ms
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 1.0f);
    Step(4);  // 20 ms since the start: runs
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 1.02f);
    Step(10);  // 10 ms after the last update that ran: nothing
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 1.02f);
    Step(10);  // 20 ms after it: both pieces count
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 1.04f);

    Step(2000);  // a long gap advances 350 ms only
    // 40 ms had run before the gap, and the cap adds 350: 390 of 1000 ms gives 1.39.
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 1.39f);
    EXPECT_FALSE(animator->IsFinished());
    // This brings the total to 740 ms, still short of the length, so a further capped update is
    // needed to finish.
    Step(2000);
    Step(2000);  // 1050 ms in all: finished and deleted in that update
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 2.0f);
    EXPECT_TRUE(animator->IsFinished());
    EXPECT_EQ(animator->GetOverrideAnimation(), nullptr);
}

// A track without length has no progress to divide by, so it must go straight to its target.
// Placing it ahead of a longer track also checks that removing it during the update does not make
// the step skip the track behind it.
TEST_F(CameraAnimatorTest, ALengthOfZeroJumpsAndLeavesInTheSameUpdate)
{
    auto* step = new CCameraAnimationStep;
    step->AddTrack(Zoom(3.0f, 0));
    step->AddTrack(pindle::CreateCameraTrack(ICameraAnimationUpdator::kOffset, Vec2f(100, 50), 1000, 0));
    auto* animation = new CCameraAnimation;
    animation->AddStep(step);
    animator->SetOverrideAnimation(animation);

    Step(20);
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 3.0f);
    // The step pointer can still be read here because the unfinished offset track keeps the step
    // in its animation.
    ASSERT_EQ(step->GetTracks().size(), 1u);  // the zoom track is gone, the offset runs on
    EXPECT_EQ(step->GetTracks()[0]->GetType(), ICameraAnimationUpdator::kOffset);
    // The offset track got its full 20 ms in the same update: 512 - 412 * 0.02 = 503.76.
    EXPECT_FLOAT_EQ(Camera().GetOffset().x, 512.0f + (100.0f - 512.0f) * 0.02f);
}

// From 3.0 to -3.0 is 6 radians directly, more than half a turn, so Begin moves the start by a
// full turn to -3.283185 and only 0.283185 is left to cover. The target is never shifted, so the
// camera ends on exactly the angle that was asked for.
TEST_F(CameraAnimatorTest, AngleTakesTheShortWayRound)
{
    Camera().SetAngle(3.0f);
    animator->SetOverrideAnimation(
        OneTrack(pindle::CreateCameraTrack(ICameraAnimationUpdator::kAngle, Vec2f(-3.0f, 0), 1000, 0)));
    Step(500);  // 350 ms of 1000: start 3.0 - 6.283185, rising by 0.283185 in all
    const float start = 3.0f - 6.283185f;
    EXPECT_NEAR(Camera().GetAngle(), start + (-3.0f - start) * 0.35f, 1e-5f);
    // Rising from the start is what tells the short way from the long one, on which the angle
    // would fall from 3.0 towards -3.0.
    EXPECT_GT(Camera().GetAngle(), start);
    Step(500);
    Step(500);
    EXPECT_NEAR(Camera().GetAngle(), -3.0f, 1e-6f);

    // Within half a turn nothing is moved.
    auto* track = new pindle::CCameraAnimAngle;
    track->target = 1.0f;
    Camera().SetAngle(-2.0f);
    // From -2 to 1 is 3 radians, just under half a turn of about 3.14159, so the start stays the
    // camera's own angle.
    track->Begin(&Camera());
    EXPECT_FLOAT_EQ(track->start, -2.0f);
    delete track;
}

// The filter's result scales the distance from start to target: 1 + (2 - 1) * 1.4 = 2.4. Without
// allowExtras the result is held at the target, 2.0.
TEST_F(CameraAnimatorTest, AllowExtrasDecidesWhetherAnOvershootingFilterPassesTheTarget)
{
    // The filter lives on the stack and serves both passes, so a track only points to its filter
    // and must not delete it.
    CDoubling doubling;
    for (bool extras : {true, false}) {
        // The first pass leaves the zoom at 2.4. A track takes its start from the camera, so
        // without this line the second pass would not start from 1.
        Camera().SetZoom(1.0f);
        // Built field by field because CreateCameraTrack takes the number of a known filter, not a
        // pointer to one.
        auto* track = new pindle::CCameraAnimScale;
        track->target = 2.0f;
        track->length = 1000;
        track->filter = &doubling;
        track->allowExtras = extras;
        // In the second pass this replaces an override that is still running, at 700 of its 1000
        // ms.
        animator->SetOverrideAnimation(OneTrack(track));
        Step(350);
        Step(350);  // progress 0.7, doubled 1.4
        EXPECT_FLOAT_EQ(Camera().GetZoom(), extras ? 2.4f : 2.0f) << extras;
    }
}

// While an override is set, the main animation neither advances nor reads the camera. It starts
// one update after the override has ended, so its start zoom is the 0.5 left behind and not the
// 1.0 that held when AnimateTo was called.
TEST_F(CameraAnimatorTest, OverrideRunsBeforeTheMainAnimationAndClearResetsMidZoom)
{
    CCameraTarget target;
    target.Scale = 2.0f;
    target.Angle = 0.5f;
    target.Offset = Vec2f(600, 400);
    animator->AnimateTo(target, 1000);
    animator->SetOverrideAnimation(OneTrack(Zoom(0.5f, 100)));

    // Halfway through 100 ms the zoom from 1 to 0.5 stands at 0.75. The angle still at 0 shows
    // that the main animation is waiting.
    Step(50);  // the override only
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 0.75f);
    EXPECT_FLOAT_EQ(Camera().GetAngle(), 0.0f);
    Step(50);  // the override ends
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 0.5f);
    EXPECT_EQ(animator->GetOverrideAnimation(), nullptr);
    // The override slot is already empty, but the waiting main animation still counts as
    // unfinished.
    EXPECT_FALSE(animator->IsFinished());

    // The main animation begins now, from the camera the override left.
    Step(100);
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 0.5f + 1.5f * 0.1f);
    EXPECT_FLOAT_EQ(Camera().GetAngle(), 0.05f);
    Step(400);  // half done

    // Both slots are filled at this point, so IsFinished after Clear holds only if the override
    // and the main animation are both dropped.
    animator->SetOverrideAnimation(OneTrack(Zoom(5.0f, 1000)));
    animator->Clear();
    EXPECT_TRUE(animator->IsFinished());
    // Compared exactly, because a reset stores the default values instead of computing its way
    // back to them.
    EXPECT_EQ(Camera().GetZoom(), 1.0f);
    EXPECT_EQ(Camera().GetAngle(), 0.0f);
    EXPECT_EQ(Camera().GetOffset().x, 512.0f);
    EXPECT_EQ(Camera().GetOffset().y, 384.0f);
    // A further update shows that nothing is left behind that could move the camera again.
    Step(100);
    EXPECT_EQ(Camera().GetZoom(), 1.0f);

    // The destructor resets too.
    animator->AnimateTo(target, 100);
    Step(50);
    EXPECT_NE(Camera().GetZoom(), 1.0f);
    // The pointer is empty from here on, so the reset in TearDown does nothing.
    animator.reset();
    EXPECT_EQ(Camera().GetZoom(), 1.0f);
}

// At 350 of 700 ms progress is 0.5. The sine-smoothed zoom is then halfway, 2 + (3 - 2) * 0.5 =
// 2.5, the up-and-down angle is at its peak of 1.0, and the linear offset has covered 50 of its
// 100 pixels on each axis.
TEST_F(CameraAnimatorTest, AnimateToUsesTheTargetsFiltersAndStartsFromTheCameraAtItsFirstUpdate)
{
    CCameraTarget target;
    target.scale_filter = 1;  // sine-smoothed
    target.angle_filter = 2;  // up and down: back where it began
    target.offset_filter = 7;  // none: linear
    target.Scale = 3.0f;
    target.Angle = 1.0f;
    target.Offset = Vec2f(412, 284);
    animator->AnimateTo(target, 700);
    // A start taken in AnimateTo would be 1.0 and give 2.0 at the halfway point, so the expected
    // 2.5 shows that the start is read later.
    Camera().SetZoom(2.0f);  // after AnimateTo, before the first update: the start
    Step(350);
    EXPECT_NEAR(Camera().GetZoom(), 2.5f, 1e-5f);
    EXPECT_NEAR(Camera().GetAngle(), 1.0f, 1e-5f);
    EXPECT_NEAR(Camera().GetOffset().x, 462.0f, 1e-4f);
    EXPECT_NEAR(Camera().GetOffset().y, 334.0f, 1e-4f);
    Step(350);
    EXPECT_TRUE(animator->IsFinished());
    EXPECT_NEAR(Camera().GetZoom(), 3.0f, 1e-5f);
    // The end value comes from the filter too. Up-and-down returns to 0 at full progress, so the
    // finished animation leaves the start angle and does not snap to the target.
    EXPECT_NEAR(Camera().GetAngle(), 0.0f, 1e-5f);
}

// Files ------------------------------------------------------------------------------------

class CameraAnimationFileTest : public CameraAnimatorTest
{
protected:
    void SetUp() override
    {
        // gtest calls only the overriding SetUp, so without this call the animator would stay
        // null.
        CameraAnimatorTest::SetUp();
        testsupport::CTempHome::MakeFolder("data");
    }

    std::unique_ptr<vosk::test::CLogCapture> CaptureLog() { return std::make_unique<vosk::test::CLogCapture>(); }
    // The comparison by level counts warnings together with whatever ranks above them, so a
    // refusal logged as an error would count as well.
    static int Warnings(const vosk::test::CLogCapture& log)
    {
        int n = 0;
        for (const auto& line : log.lines)
            n += line.level >= vosk::LOG_WARNING;
        return n;
    }

    // Members are built before SetUp runs, so the temporary home is in place when the data folder
    // is made.
    testsupport::CTempHome home;
};

// Unknown elements such as Junk and Other are passed over, while an empty Animation counts as a
// step, which gives three steps. Finished steps leave the list, and the next one begins only at
// the following update, so even the empty step costs one update.
TEST_F(CameraAnimationFileTest, StepsPlayInOrderAndEachBeginsOneUpdateAfterThePrevious)
{
    testsupport::CTempHome::WriteFile("data/cam.xml",
                                      "<CameraAnimation>\n"
                                      "  <Animation>\n"
                                      "    <Translate type=\"scale\" length=\"100\"><Target>2</Target></Translate>\n"
                                      "    <Translate type=\"offset\" length=\"0\"><Target x=\"500\" y=\"300\"/></Translate>\n"
                                      "    <Junk/>\n"
                                      "  </Animation>\n"
                                      "  <Other/>\n"
                                      "  <Animation/>\n"
                                      "  <Animation>\n"
                                      "    <Translate type=\"angle\" length=\"200\" allow_extras=\"0\"><Target>1</Target></Translate>\n"
                                      "  </Animation>\n"
                                      "</CameraAnimation>\n");
    animator->LoadAnimation("data/cam.xml");
    ASSERT_NE(animator->GetAnimation(), nullptr);
    ASSERT_EQ(animator->GetAnimation()->GetSteps().size(), 3u);

    Step(50);
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 1.5f);
    EXPECT_FLOAT_EQ(Camera().GetOffset().x, 500.0f);
    Step(50);  // first step done
    EXPECT_FLOAT_EQ(Camera().GetZoom(), 2.0f);
    EXPECT_EQ(animator->GetAnimation()->GetSteps().size(), 2u);
    Step(50);  // the empty step leaves at its first update, the camera stays
    EXPECT_EQ(animator->GetAnimation()->GetSteps().size(), 1u);
    // The angle step is now the only one left but has not begun: the update that removed the empty
    // step did not pass its time on.
    EXPECT_EQ(Camera().GetAngle(), 0.0f);
    // 100 of 200 ms towards 1 gives 0.5, counted from this update alone.
    Step(100);  // the angle step begins
    EXPECT_FLOAT_EQ(Camera().GetAngle(), 0.5f);
    Step(100);
    EXPECT_FLOAT_EQ(Camera().GetAngle(), 1.0f);
    EXPECT_TRUE(animator->IsFinished());
}

// The first three tracks have a missing, a "none" or an unknown type and are dropped silently. The
// next five have a known type but a negative length or a target that is not finite, 1e999 included
// because it overflows, and each logs a line. Only the last track is kept.
TEST_F(CameraAnimationFileTest, BadTracksAreSkippedAndTheRestPlays)
{
    testsupport::CTempHome::WriteFile("data/bad.xml",
                                      "<CameraAnimation><Animation>\n"
                                      "<Translate length=\"10\"><Target>9</Target></Translate>\n"
                                      "<Translate type=\"none\"><Target>9</Target></Translate>\n"
                                      "<Translate type=\"zoom\"><Target>9</Target></Translate>\n"
                                      "<Translate type=\"scale\" length=\"-5\"><Target>9</Target></Translate>\n"
                                      "<Translate type=\"scale\"><Target>nan</Target></Translate>\n"
                                      "<Translate type=\"angle\"><Target>inf</Target></Translate>\n"
                                      "<Translate type=\"angle\"><Target>1e999</Target></Translate>\n"
                                      "<Translate type=\"offset\"><Target x=\"1\" y=\"-inf\"/></Translate>\n"
                                      "<Translate type=\"offset\" length=\"100\"><Target x=\"612\" y=\"484\"/></Translate>\n"
                                      "</Animation></CameraAnimation>\n");
    auto log = CaptureLog();
    animator->LoadAnimation("data/bad.xml");
    EXPECT_EQ(Warnings(*log), 5) << "one line per refused track, none for unknown types";
    ASSERT_EQ(animator->GetAnimation()->GetSteps().size(), 1u);
    // This reference points into the step's own list and is good only until the step finishes, so
    // it is read before the Step call below and not after it.
    const auto& tracks = animator->GetAnimation()->GetSteps().front()->GetTracks();
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0]->GetType(), ICameraAnimationUpdator::kOffset);

    Step(100);
    EXPECT_FLOAT_EQ(Camera().GetOffset().x, 612.0f);
    EXPECT_EQ(Camera().GetZoom(), 1.0f);
    EXPECT_EQ(Camera().GetAngle(), 0.0f);
}

// A failed load still installs an animation, an empty one, so callers never find a null pointer
// after LoadAnimation. One animator serves all the names in turn, so each load must also replace
// what the last one left.
TEST_F(CameraAnimationFileTest, UnreadableOrRefusedFilesGiveAnEmptyAnimationThatLeavesAtTheNextUpdate)
{
    testsupport::CTempHome::WriteFile("data/garbage.xml", "\x01\x02<<>><Animation");
    for (const std::string name : {"data/missing.xml", "data/garbage.xml", "../data/cam.xml", "/etc/passwd", ""}) {
        // A zoom other than the default shows that an empty animation leaves the camera alone and
        // does not reset it.
        Camera().SetZoom(1.5f);
        animator->LoadAnimation(name);
        ASSERT_NE(animator->GetAnimation(), nullptr) << name;
        EXPECT_TRUE(animator->GetAnimation()->IsEmpty()) << name;
        // 20 ms is more than the 17 ms pacing, so this update does run.
        Step(20);
        EXPECT_TRUE(animator->IsFinished()) << name;
        EXPECT_EQ(Camera().GetZoom(), 1.5f) << name;
    }
}

// Covers both a track left at its defaults and one with each field changed, plus an empty step,
// which must not be dropped on writing or reading. The numbers are exact in binary, so text
// rounding cannot blur the comparison.
TEST_F(CameraAnimationFileTest, WrittenAnimationsReadBackTheSame)
{
    CCameraAnimation written;
    auto* step = new CCameraAnimationStep;
    step->AddTrack(Zoom(1.25f, 300));
    auto* offset = new pindle::CCameraAnimOffset;
    offset->target = Vec2f(10.5f, -20.25f);
    offset->length = 40;
    offset->allowExtras = false;
    step->AddTrack(offset);
    written.AddStep(step);
    written.AddStep(new CCameraAnimationStep);
    ASSERT_TRUE(vosk::SaveXmlFile(written, "data/out.xml", "CameraAnimation"));

    vosk::CXmlNode* root = vosk::XmlReadFile("data/out.xml");
    ASSERT_NE(root, nullptr);
    // The name passed to SaveXmlFile becomes the root element, and LoadXmlFile is given the same
    // name below.
    EXPECT_EQ(root->GetName(), "CameraAnimation");
    vosk::CXmlNode::FreeNode(root);

    CCameraAnimation read;
    ASSERT_TRUE(vosk::LoadXmlFile(read, "data/out.xml", "CameraAnimation"));
    ASSERT_EQ(read.GetSteps().size(), 2u);
    const auto& tracks = read.GetSteps().front()->GetTracks();
    ASSERT_EQ(tracks.size(), 2u);
    // The cast is needed to reach the target, which is a single number in a scale track and a
    // vector in an offset track.
    auto* scale = dynamic_cast<pindle::CCameraAnimScale*>(tracks[0]);
    auto* readOffset = dynamic_cast<pindle::CCameraAnimOffset*>(tracks[1]);
    ASSERT_TRUE(scale && readOffset);
    EXPECT_EQ(scale->length, 300u);
    EXPECT_FLOAT_EQ(scale->target, 1.25f);
    EXPECT_TRUE(scale->allowExtras);
    EXPECT_EQ(readOffset->length, 40u);
    EXPECT_FALSE(readOffset->allowExtras);
    EXPECT_FLOAT_EQ(readOffset->target.x, 10.5f);
    EXPECT_FLOAT_EQ(readOffset->target.y, -20.25f);
    EXPECT_EQ(readOffset->filter, nullptr);
    EXPECT_TRUE(read.GetSteps().back()->IsEmpty());
}

TEST(CameraTargetTest, ReadsTheShippedTargetAndKeepsDefaultsForMissingKeys)
{
    CCameraTarget target;
    ASSERT_TRUE(vosk::LoadXmlFile(target, std::string(PINDLE_TEST_DATA_DIR) + "/../../game/data/gfx/mainmenu_camera_start.xml",
                                  "CameraTarget"));
    // The filter numbers show that the file was really read. A filter defaults to 0, as the
    // partial target below shows, while scale 1 and offset (512, 384) equal the defaults and would
    // pass without a file.
    EXPECT_EQ(target.angle_filter, 1);
    EXPECT_EQ(target.scale_filter, 1);
    EXPECT_EQ(target.offset_filter, 1);
    EXPECT_FLOAT_EQ(target.Angle, 0.0f);
    EXPECT_FLOAT_EQ(target.Scale, 1.0f);
    EXPECT_FLOAT_EQ(target.Offset.x, 512.0f);
    EXPECT_FLOAT_EQ(target.Offset.y, 384.0f);

    CCameraTarget partial;
    vosk::CXmlNode* trimmed = vosk::CXmlNode::CreateNewNode();
    trimmed->SetName("CameraTarget");
    trimmed->AddAttribute("scale_filter", vosk::CAnyContainer(2));
    vosk::XmlConvertTo(trimmed, partial);
    EXPECT_EQ(partial.scale_filter, 2);
    EXPECT_EQ(partial.angle_filter, 0);
    EXPECT_EQ(partial.Scale, 1.0f);
    EXPECT_EQ(partial.Offset.x, 512.0f);
    EXPECT_EQ(partial.Offset.y, 384.0f);
    // The test made this node itself and has to free it. The target keeps the values it read.
    vosk::CXmlNode::FreeNode(trimmed);
}

// Type names must match exactly, so "Scale" makes nothing. Type 0 has the name "none" but no
// track, and a number above the known types gives null as well instead of a default track.
TEST(CameraTrackMakerTest, NamesAndNumbers)
{
    for (const char* name : {"scale", "angle", "offset"}) {
        std::unique_ptr<ICameraAnimationUpdator> track(pindle::CreateCameraTrackByName(name));
        ASSERT_NE(track, nullptr) << name;
        EXPECT_EQ(pindle::GetCameraTrackTypeName(track->GetType()), name);
        // A new track must not count as finished before it has begun, or its step would drop it
        // without playing it.
        EXPECT_FALSE(track->IsFinished());
    }
    for (const char* name : {"none", "Scale", ""})
        EXPECT_EQ(pindle::CreateCameraTrackByName(name), nullptr) << name;
    EXPECT_EQ(pindle::GetCameraTrackTypeName(0), "none");
    EXPECT_EQ(pindle::CreateCameraTrack(0, Vec2f(1, 1), 10, 1), nullptr);
    EXPECT_EQ(pindle::CreateCameraTrack(4, Vec2f(1, 1), 10, 1), nullptr);

    // An angle needs one number, so only x is used and the 9 in y is dropped.
    std::unique_ptr<ICameraAnimationUpdator> track(pindle::CreateCameraTrack(2, Vec2f(0.5f, 9), 10, 1));
    auto* angle = dynamic_cast<pindle::CCameraAnimAngle*>(track.get());
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(angle->target, 0.5f);
    EXPECT_EQ(angle->start, 0.0f);
    // Comparing pointers works because each filter number stands for one shared object. Deleting
    // the track must therefore leave its filter alone.
    EXPECT_EQ(angle->filter, pindle::GetNumericFilter(1));
}

}  // namespace
