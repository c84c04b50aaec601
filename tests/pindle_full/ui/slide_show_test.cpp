// The slide show on a fake clock: when a slide leaves (strictly after its time, counted from
// the show's creation), that the next picture loads in the same step, the command at the end,
// Escape, the sample file, and files that are refused or do not read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/scene_test_support.h"
#include "pindle_full/ui/cslideshow.h"
#include "popup_test_support.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/console_test_support.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/xml/xml_file.h"

namespace slide_show_test {

namespace {

using pindle::CPopUpHandler;
using pindle::CSlideShow;

// Folders come first because an output stream creates the file but not the path to it. The stream
// is a temporary that closes at the end of its statement, so the whole text is on disk before the
// caller opens a show.
void WriteText(const std::string& file, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file) << text;
}

// A null wait leaves the attribute out altogether, which is how the default time gets tested;
// "100" adds wait_time="100" after the filename. Both values are pasted in unescaped, so pass
// nothing that holds quotes or ampersands.
std::string Slide(const char* file, const char* wait)
{
    return std::string("<Slide filename=\"") + file + "\"" + (wait ? std::string(" wait_time=\"") + wait + "\"" : "") +
           "/>";
}

class SlideShowTest : public ::testing::Test
{
protected:
    // The console is the application's global one, so the command added here outlives the test
    // unless TearDown removes it. The "temp" folder has to exist before a show is created, because
    // creation writes the sample file there.
    void SetUp() override
    {
        console = vosk::CApplicationFactory::GetSingleton()->GetConsole();
        console->AddCommand("probe", &probe);
        std::filesystem::create_directories("temp");
    }
    // The handler goes first, so its show is destroyed while the probe command is still
    // registered. The probe is a member of the fixture, so it must leave the global console before
    // the fixture dies.
    void TearDown() override
    {
        handler.reset();
        console->RemoveCommand("probe");
    }

    // Opens the show of a file written with the given children, as the layer does.
    CSlideShow* Open(const std::string& children)
    {
        WriteText("data/gfx/show.xml", "<SlideShow>" + children + "</SlideShow>");
        handler->OpenPopUp(5, {"data/gfx/show.xml"});
        // The handler keeps ownership, so the pointer is good only until the handler lets the show
        // go. The cast gives null if the pop-up is absent or of another type.
        return dynamic_cast<CSlideShow*>(handler->GetPopUp());
    }

    // Members are destroyed in reverse order: rig and clock stand before the handler so that they
    // outlive any show it still holds.
    scenetest::CGameFiles files{"data/gfx/credits_01.xml", "data/gfx/credits_01.png", "data/gfx/credits_02.xml",
                                "data/gfx/credits_02.png"};
    gfxengine::CGfxRig rig;
    popuptest::CPopUpClock clock;
    std::unique_ptr<CPopUpHandler> handler{new CPopUpHandler};
    vosk::CConsole* console = nullptr;
    consoletest::CCountingCommand probe;  // "probe(...)" lines run through the global console
};

// The comparison is strict, so a wait of 0 still needs elapsed time above 0: the first update sees
// 0 > 0 and keeps the slide, and the later step removes it.
TEST_F(SlideShowTest, SlideOfWaitZeroLeavesAtTheFirstStepAfterTimePassed)
{
    CSlideShow* show = Open("<CommandAtEnd>probe()</CommandAtEnd>" + Slide("data/gfx/credits_01.xml", "0"));
    ASSERT_NE(show, nullptr);
    EXPECT_FALSE(show->IsMoving());
    EXPECT_EQ(show->GetCommandAtEnd(), "probe()");
    show->Update();  // no time has passed: the slide stays and comes up
    ASSERT_EQ(show->GetSlides().size(), 1u);
    EXPECT_FALSE(show->GetSlides()[0]->sprite.IsNull());
    EXPECT_FALSE(show->GetSlides()[0]->sprite->GetUseCamera());
    EXPECT_EQ(probe.calls, 0);
    // From here the show may be gone, so the checks ask only the probe and the handler.
    clock.Step(*handler);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(handler->IsDone()) << "the handler closes and lets go of the show in the same step";
}

// The command belongs to the removal of the last slide, so a show that never had one closes
// without running it. The second case proves that a child with another element name is not taken
// for a slide, even with a valid filename.
TEST_F(SlideShowTest, ShowsWithoutSlidesEndWithoutTheCommand)
{
    const std::string cases[] = {
        "<CommandAtEnd>probe()</CommandAtEnd>",
        "<CommandAtEnd>probe()</CommandAtEnd><Other filename=\"data/gfx/credits_01.xml\"/>",
    };
    for (const std::string& children : cases) {
        SCOPED_TRACE(children);
        handler.reset(new CPopUpHandler);
        CSlideShow* show = Open(children);
        ASSERT_NE(show, nullptr);
        EXPECT_TRUE(show->GetSlides().empty());
        clock.Step(*handler);
        EXPECT_TRUE(handler->IsDone());
    }
    EXPECT_EQ(probe.calls, 0);
}

// On the fake clock the show is created at 500, keeps its first slide at 600 (100 > 100 is false)
// and drops it at 601. The second slide counts from 601, stays at 701 and leaves at 702.
TEST_F(SlideShowTest, NextPictureLoadsInTheStepThatRemovesTheFirst)
{
    // Moves the clock off its start, so a timer counted from there instead of from the show's
    // creation would already be past 100 at the first update.
    clock.clock.Advance(500);
    CSlideShow* show = Open("<CommandAtEnd>probe()</CommandAtEnd>" + Slide("data/gfx/credits_01.xml", "100") +
                            Slide("data/gfx/credits_02.xml", "100"));
    ASSERT_NE(show, nullptr);
    // The timer counts from creation: 100 ms before the first step still shows the slide,
    // one more leaves it.
    clock.clock.Advance(100);
    show->Update();
    ASSERT_EQ(show->GetSlides().size(), 2u);
    EXPECT_EQ(show->GetSlides()[0]->filename, "data/gfx/credits_01.xml");
    EXPECT_TRUE(show->GetSlides()[1]->sprite.IsNull()) << "only the slide on screen is loaded";
    clock.clock.Advance(1);
    show->Update();
    ASSERT_EQ(show->GetSlides().size(), 1u);
    EXPECT_EQ(show->GetSlides()[0]->filename, "data/gfx/credits_02.xml");
    EXPECT_FALSE(show->GetSlides()[0]->sprite.IsNull());
    // The timer restarted with the second slide.
    clock.clock.Advance(100);
    show->Update();
    EXPECT_EQ(show->GetSlides().size(), 1u);
    EXPECT_EQ(probe.calls, 0);
    clock.clock.Advance(1);
    // Updating the show directly, not through the handler, keeps it alive after its last slide, so
    // its close request can still be read.
    show->Update();
    EXPECT_TRUE(show->GetSlides().empty());
    EXPECT_TRUE(show->IsCloseRequested());
    EXPECT_EQ(probe.calls, 1);
}

// All three waits have run out after 1000 ms, yet one update takes only one slide away, leaving 2.
// The timer restarts with each change, so the next slide has 0 ms behind it.
TEST_F(SlideShowTest, OneSlideChangesPerStepEvenWhenSeveralAreOverdue)
{
    CSlideShow* show = Open(Slide("data/gfx/credits_01.xml", "0") + Slide("data/gfx/credits_01.xml", "0") +
                            Slide("data/gfx/credits_02.xml", "0"));
    clock.clock.Advance(1000);
    show->Update();
    EXPECT_EQ(show->GetSlides().size(), 2u);
}

// The 5000 ms wait keeps the slide up through the first step, so the end can only come from Close,
// which the following step completes.
TEST_F(SlideShowTest, EscapeEndsTheShowWithoutTheCommand)
{
    CSlideShow* show = Open("<CommandAtEnd>probe()</CommandAtEnd>" + Slide("data/gfx/credits_01.xml", "5000"));
    clock.Step(*handler);
    EXPECT_EQ(handler->GetPopUp(), show);
    handler->Close();
    clock.Step(*handler);
    EXPECT_TRUE(handler->IsDone());
    EXPECT_EQ(probe.calls, 0);
}

// A missing time gives 3000 silently. 4000000000 is above the signed 32-bit range and must survive
// unchanged, while 99999999999 is cut to the unsigned maximum, 4294967295, without a warning. Text
// that is not purely digits, such as "4e9" or "-5", falls back to 3000 and logs one line.
TEST_F(SlideShowTest, WaitTimesReadFromTheFile)
{
    struct SCase
    {
        const char* wait;
        std::uint32_t read;
        std::size_t warnings;
    };
    const SCase cases[] = {{nullptr, 3000, 0}, {"250", 250, 0},        {"4000000000", 4000000000u, 0},
                           {"99999999999", 4294967295u, 0}, {"4e9", 3000, 1}, {"-5", 3000, 1}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.wait ? c.wait : "none");
        handler.reset(new CPopUpHandler);
        logtest::CRecordedLog log;
        CSlideShow* show = Open(Slide("data/gfx/credits_01.xml", c.wait));
        ASSERT_EQ(show->GetSlides().size(), 1u);
        EXPECT_EQ(show->GetSlides()[0]->wait_time, c.read);
        EXPECT_EQ(log.listener.lines.size(), c.warnings);
    }
}

TEST_F(SlideShowTest, RefusedOrUnreadableFilesGiveAnEmptyShowAndOneLine)
{
    WriteText("data/gfx/cut.xml", "<SlideShow><CommandAtEnd>probe()</Comm");
    // The command is well formed and only the slide's path climbs out of the game folder, so this
    // case shows that one refused slide empties the whole show and that its command does not run.
    WriteText("data/gfx/bad_slide.xml",
              "<SlideShow><CommandAtEnd>probe()</CommandAtEnd>" + Slide("../etc/passwd", "10") + "</SlideShow>");
    // A cut file may still give a root to the lenient parser: then it is a show without slides.
    struct SCase
    {
        const char* file;
        std::size_t mostLines;
    };
    const SCase cases[] = {{"data/gfx/missing.xml", 1}, {"data/gfx/cut.xml", 1}, {"/etc/passwd", 1},
                           {"data/../x.xml", 1},        {"", 1},                  {"data/gfx/bad_slide.xml", 1}};
    for (const SCase& c : cases) {
        const char* file = c.file;
        SCOPED_TRACE(file);
        handler.reset(new CPopUpHandler);
        logtest::CRecordedLog log;
        handler->OpenPopUp(5, {file});
        auto* show = dynamic_cast<CSlideShow*>(handler->GetPopUp());
        ASSERT_NE(show, nullptr);
        EXPECT_TRUE(show->GetSlides().empty());
        EXPECT_LE(log.listener.lines.size(), c.mostLines);
        // The cut file is held only to the upper bound, since the parser may accept it without a
        // word; the other cases must log exactly one line.
        if (std::string(file) != "data/gfx/cut.xml") {
            EXPECT_EQ(log.listener.lines.size(), 1u) << "a refused or missing file says so";
        }
        clock.Step(*handler);
        EXPECT_TRUE(handler->IsDone());
    }
    EXPECT_EQ(probe.calls, 0);
}

// Creating any show writes the sample. The opened slide waits 1 and the sample says 3000, so the
// sample is not a copy of the file being shown.
TEST_F(SlideShowTest, SampleFileShowsTheFormat)
{
    Open(Slide("data/gfx/credits_01.xml", "1"));
    vosk::CXmlNode* root = vosk::XmlReadFile("temp/slideshow.xml");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "SlideShow");
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(root->GetChild(0)->GetName(), "CommandAtEnd");
    EXPECT_EQ(root->GetChild(1)->GetName(), "Slide");
    const int wait = root->GetChild(1)->FindAttribute("wait_time");
    ASSERT_GE(wait, 0);
    EXPECT_EQ(root->GetChild(1)->GetAttributeText(wait), "3000");
    // The tree read above belongs to the caller and has to be freed by hand.
    vosk::CXmlNode::FreeNode(root);

    // Without a "temp" folder the sample is skipped silently.
    std::filesystem::remove_all("temp");
    logtest::CRecordedLog log;
    // Built without the handler, from the show.xml that Open wrote at the top of this test.
    CSlideShow show("data/gfx/show.xml");
    EXPECT_EQ(show.GetSlides().size(), 1u);
    EXPECT_TRUE(log.listener.lines.empty());
}

// The show is only constructed, never updated, so the command is compared as text and not run.
TEST_F(SlideShowTest, TheGameCreditsReadAndEndInTheOptions)
{
    scenetest::CGameFiles::Copy("data/gfx/credits.xml");
    CSlideShow show("data/gfx/credits.xml");
    EXPECT_EQ(show.GetSlides().size(), 3u);
    EXPECT_EQ(show.GetCommandAtEnd(), "Game::OpenPopUp(popup_options)");
}

}  // namespace

}  // namespace slide_show_test
