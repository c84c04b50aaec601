// The level solutions pop-up with its real sprite files and a recording level box: the two
// pages and their tabs, 17 of 20 rows in sorted order, selection and the awesome mark (its
// text, the "A", the recount, the save when the pop-up goes), PLAY and VIEW, the challenge
// explanations (lines heard by a task named "Game"), the map pop-up slot and the pop-up
// opened by a console line without a level box.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pindle_full/gameutils.h"
#include "pindle_full/scene_test_support.h"
#include "pindle_full/task_spy.h"
#include "pindle_full/ui/clevelsolutionswidget.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "pindle_full/ui/ilevelboxinterface.h"
#include "pindle_full/ui/levelmapslots.h"
#include "pindle_full/ui/popupbox.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "popup_test_support.h"
#include "vosk/gfx/gfx_engine_support.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/application.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/task.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/tasks/task_fixtures.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/checkboxwidget.h"
#include "vosk/utils/files/userfolders.h"

namespace level_solutions_popup_test {

namespace {

using pindle::CLevelSolutionsWidget;
using pindle::CLevelStats;
using pindle::CPopUpHandler;
using pindle::CSolutionManager;
typedef std::vector<std::string> Texts;

const char* const kLevel = "data/levels/down_the_ramp.xml";

// Started as "Game": keeps the lines the console hands the game.
class CGameLines : public tasktest::CLineSpy<CGameLines>
{
public:
    CGameLines() : CLineSpy("Game") {}
};

// The lines are stored statically, so they outlive the task and can be read without finding it.
Texts& Lines() { return CGameLines::Lines(); }

// Makes the task type known under this name, so that the console's starttask line in SetUp can
// create it.
vosk::CTaskMakerRegistration<CGameLines> registerGameLines("solutionspopuptest_lines");

// Stands in for the island view and notes each call with its arguments in order, so a test can
// check both what the pop-up reported and how often.
class CRecordingBox : public pindle::ILevelBoxInterface
{
public:
    void PlayLevel(const std::string& file) override { calls.push_back("PlayLevel " + file); }
    void PlayLevelSolution(const std::string& playback, const std::string& file) override
    {
        calls.push_back("PlayLevelSolution " + playback + " " + file);
    }
    void UpdateLevelFlags(const std::string& file) override { calls.push_back("UpdateLevelFlags " + file); }
    void UpdateStars() override { calls.push_back("UpdateStars"); }
    Texts calls;
};

// Objects and time are chosen by the caller; the other counts cycle with the index. Index 7 gives
// 7 % 3 = 1 pin, 7 % 2 = 1 rope and 3 ball clicks, while index 0 gives none of these. The index
// also goes into the playback name, which identifies a solution after sorting.
CLevelStats Solution(int objects, unsigned int time, int index)
{
    CLevelStats s;
    s.drawn_objects = objects;
    s.time = time;
    s.drawn_pins = index % 3;
    s.drawn_ropes = index % 2;
    s.clicked_ball = index % 4;
    s.PlaybackFile = "My Solutions/run" + std::to_string(index) + ".xml";
    return s;
}

// The map tests open the pop-up through the global slot, which owns its handler; the handler
// member serves the last test, which opens it by arguments. Pointers to pop-ups and pages are
// borrowed and die with their handler.
class LevelSolutionsPopUpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto& entry : std::filesystem::directory_iterator(scenetest::GameFolder() / "data/gfx/ui")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("solutions_", 0) == 0)
                scenetest::CGameFiles::Copy("data/gfx/ui/" + name);
        }
        scenetest::CGameFiles::Copy("data/gfx/font_mirrel_green.ogf");
        scenetest::CGameFiles::Copy("data/gfx/font_mirrel_green.png");
        // Kernel and application are rebuilt for each test, so that no task named "Game" from an
        // earlier test can receive the lines.
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
        vosk::CApplicationFactory::GetSingleton()->GetConsole()->Execute("starttask(solutionspopuptest_lines, Game)",
                                                                          false);
        CSolutionManager::Delete();
        // The store is static, so lines from an earlier test would still be there.
        Lines().clear();
    }
    void TearDown() override
    {
        // Pop-ups go first: on leaving they report to the box and may save the solution manager,
        // so both must still exist. The manager and the kernel follow afterwards.
        pindle::DeleteMapPopUpHandler();
        handler.reset();
        CSolutionManager::Delete();
        // Deleted while the kernel still exists. If the task was not started, the lookup's null
        // makes this delete do nothing.
        delete vosk::CTaskFactory::GetSingleton()->FindStartedTask("Game");
        vosk::CKernel::Delete();
        vosk::CApplicationFactory::Delete();
    }

    // Twenty solutions: objects 20 - i / 2 (pairs tie on objects), time 1000 + 37 * (i % 5).
    void AddTwenty()
    {
        // Runs 0 and 1 have 20 objects, runs 18 and 19 have 11. In most pairs the even run is also
        // the faster, but runs 4 and 5 take 1148 and 1000, so there the time order reverses the
        // stored order.
        for (int i = 0; i < 20; ++i)
            CSolutionManager::GetSingleton()->AddSolution(kLevel, Solution(20 - i / 2, 1000 + 37 * unsigned(i % 5), i));
    }

    CLevelSolutionsWidget* OpenFromMap()
    {
        pindle::OpenLevelSolutionsPopUp(kLevel, &box);
        CPopUpHandler* slot = pindle::GetMapPopUpHandler();
        // An empty slot or a pop-up of another type gives null, which the tests assert on before
        // going further.
        return slot ? dynamic_cast<CLevelSolutionsWidget*>(slot->GetPopUp()) : nullptr;
    }
    void StepUntilStill(CPopUpHandler& h)
    {
        // The pop-up is fetched again for each check because a step may remove it. Sixty steps cap
        // the wait should the slide never end.
        for (int i = 0; i < 60 && h.GetPopUp() && h.GetPopUp()->IsMoving(); ++i)
            clock.Step(h);
    }
    // Stands the pop-up and shows its solutions page.
    CLevelSolutionsWidget* OpenSolutionsPage()
    {
        CLevelSolutionsWidget* popUp = OpenFromMap();
        if (!popUp)
            return nullptr;
        // The slide has to finish before positions on the page can be compared with fixed numbers.
        StepUntilStill(*pindle::GetMapPopUpHandler());
        popUp->GetPlayPage()->solutionsTab->clicked.Emit();
        // The tab click only queues the page switch; this step carries it out. After it the play
        // page is gone and the solutions page exists.
        clock.Step(*pindle::GetMapPopUpHandler());
        return popUp;
    }
    // A null sprite reads as empty text, so a missing cell fails a comparison instead of crashing.
    static std::string Text(const vosk::CSmartPtr<vosk::CSprite>& s) { return s.IsNull() ? "" : s->GetText(); }

    scenetest::CGameFiles files;
    gfxengine::CGfxRig rig;
    popuptest::CPopUpClock clock;
    std::unique_ptr<CPopUpHandler> handler;
    CRecordingBox box;
};

TEST_F(LevelSolutionsPopUpTest, OpeningLogsTheChallengesAndShowsThePlayPage)
{
    CSolutionManager::GetSingleton()->AddSolution(kLevel, Solution(1, 500, 0));  // elegant and old school
    // The capture must exist before the pop-up opens, because the challenge lines are logged
    // during opening.
    vosk::test::CLogCapture log;
    CLevelSolutionsWidget* popUp = OpenFromMap();
    ASSERT_NE(popUp, nullptr);
    Texts logged = log.Texts();
    // A logged message may carry further text after a line break; just its first line is compared.
    // If there is no break, find gives npos and the whole text stays.
    for (std::string& line : logged)
        line = line.substr(0, line.find('\n'));
    // The minimum keeps resize from padding a shorter log with empty strings, which would blur the
    // failure message.
    logged.resize(std::min<std::size_t>(logged.size(), 5));  // then the missing thumbnail's line
    EXPECT_EQ(logged,
              (Texts{"Solutions for << data/levels/down_the_ramp.xml", "  Single Object: 1", "  No hinges: 1",
                     "  No ropes: 1", "  Has Awesome: 0"}));
    EXPECT_EQ(popUp->GetName(), "solutions");
    // With y -800 and height 609 the lower edge is at -191, so the whole pop-up lies above the
    // screen until it slides in.
    EXPECT_EQ(popUp->GetRect(), vosk::CRect<int>(270, -800, 467, 609)) << "starts hidden";
    EXPECT_EQ(popUp->GetGraphics()->GetZOffset(), -40) << "over the menu like every box";

    CLevelSolutionsWidget::CPlayPage* page = popUp->GetPlayPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(popUp->GetSolutionsPage(), nullptr);
    ASSERT_EQ(page->pictures.size(), 4u);
    // The picture slots have fixed places: a slot without a widget stays null, so the size of the
    // list does not tell how many pictures there are.
    EXPECT_EQ(page->pictures[0], nullptr);
    EXPECT_EQ(page->pictures[2]->GetClickButtons(), 0);
    ASSERT_EQ(page->challengeMarks.size(), 3u);
    // The stored solution has one object and no pins, ropes or ball clicks, which meets the first
    // two challenges. The third needs the player's own mark and stays unchecked.
    EXPECT_TRUE(page->challengeMarks[0]->IsChecked());
    EXPECT_TRUE(page->challengeMarks[1]->IsChecked());
    EXPECT_FALSE(page->challengeMarks[2]->IsChecked());
    // The marks only display the state, so they react to no mouse button.
    EXPECT_EQ(page->challengeMarks[0]->GetMouseButtons(), 0);
    EXPECT_EQ(pindle::GetWidgetText(page->challengeTexts[0]), "Elegant Solution");
    EXPECT_EQ(pindle::GetWidgetText(page->challengeTexts[2]), "Awesome Solution");

    // A level file maps to a thumbnail built from its base name, a picture file is used as it is,
    // and a path that climbs out of the data folder gives an empty string.
    EXPECT_EQ(pindle::GetLevelPictureFile(kLevel), "cache/down_the_ramp_big_thumb.png");
    EXPECT_EQ(pindle::GetLevelPictureFile("data/levels/own.png"), "data/levels/own.png");
    EXPECT_EQ(pindle::GetLevelPictureFile("../outside.xml"), "") << "not a data path";
}

TEST_F(LevelSolutionsPopUpTest, TwentySolutionsGiveSeventeenRowsSortedByObjectsThenTime)
{
    AddTwenty();
    CLevelSolutionsWidget* popUp = OpenSolutionsPage();
    ASSERT_NE(popUp, nullptr);
    CLevelSolutionsWidget::CSolutionsPage* page = popUp->GetSolutionsPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(popUp->GetPlayPage(), nullptr);
    EXPECT_EQ(page->sortColumn, 1);
    EXPECT_TRUE(page->headers[1]->IsSelected());
    // Twenty solutions meet a limit of 17 rows. Sorted by objects, the rows end with run 2 (19
    // objects, 1074); run 3 and the two runs with 20 objects are left out.
    ASSERT_EQ(page->rows.size(), 17u);
    // The cells form one flat list, six per row, so cell c of row r is at r * 6 + c and the last
    // row starts at 96.
    ASSERT_EQ(page->itemSprites.size(), 17u * 6u);
    // The rows are 20 apart, so row 16 lies 16 * 20 = 320 below the first one's offset of 141. It
    // is measured from the pop-up's own rectangle because the resting y need not be exactly 60.
    EXPECT_EQ(page->rows[16]->GetRect().y, popUp->GetRect().y + 141 + 320) << "the pop-up stands a fraction short of 60";
    // Cell positions are absolute screen coordinates: 60 + 141 + 320 = 521.
    EXPECT_EQ(page->itemSprites[16 * 6 + 1]->GetRect().y, 521);
    EXPECT_EQ(page->itemSprites[16 * 6 + 1]->GetRect().x, 325);
    // The cells are drawn in screen space; with the camera they would drift away from the pop-up
    // when the map scrolls.
    EXPECT_FALSE(page->itemSprites[0]->GetUseCamera());
    // Every cell, the awesome mark's narrow one left of TIME too, lies inside the grid's frame.
    ASSERT_NE(page->grid, nullptr);
    const vosk::CRect<int> frame = page->grid->GetRect();
    for (std::size_t i = 0; i < page->itemSprites.size(); ++i) {
        const vosk::CRect<int> cell = page->itemSprites[i]->GetRect();
        EXPECT_TRUE(cell.x >= frame.x && cell.y >= frame.y && cell.x + cell.w <= frame.x + frame.w &&
                    cell.y + cell.h <= frame.y + frame.h)
            << "cell " << i << " at " << cell.x << "," << cell.y << " " << cell.w << "x" << cell.h << ", frame "
            << frame.x << "," << frame.y << " " << frame.w << "x" << frame.h;
    }
    // A row, and its highlight's picture (an animated sprite keeps its stored size), spans
    // its six cells, the awesome mark's too, and stays inside the frame.
    for (std::size_t r = 0; r < page->rows.size(); ++r) {
        const vosk::CRect<int> row = page->rows[r]->GetRect();
        ASSERT_FALSE(page->rows[r]->GetSprite().IsNull());
        // The sprite's rectangle is checked apart from the row's, since the clickable area and the
        // visible highlight could differ in place or width.
        const vosk::CRect<int> shown = page->rows[r]->GetSprite()->GetRect();
        EXPECT_EQ(shown.x, row.x) << "row " << r;
        EXPECT_EQ(shown.w, row.w) << "row " << r;
        EXPECT_TRUE(row.x >= frame.x && row.x + row.w <= frame.x + frame.w) << "row " << r;
        for (std::size_t c = 0; c < 6; ++c) {
            const vosk::CRect<int> cell = page->itemSprites[r * 6 + c]->GetRect();
            EXPECT_TRUE(cell.x >= row.x && cell.x + cell.w <= row.x + row.w)
                << "row " << r << " cell " << c << " at x " << cell.x << " w " << cell.w << ", row x " << row.x
                << " w " << row.w;
        }
    }

    // Objects ascending; each pair ties on objects and goes by time, the faster first.
    for (std::size_t r = 1; r < page->shownSolutions.size(); ++r) {
        const CLevelStats& a = page->shownSolutions[r - 1];
        const CLevelStats& b = page->shownSolutions[r];
        EXPECT_TRUE(a.drawn_objects < b.drawn_objects || (a.drawn_objects == b.drawn_objects && a.time <= b.time)) << r;
    }
    // The fewest objects belong to runs 18 and 19: 20 - 18 / 2 = 11.
    EXPECT_EQ(page->shownSolutions[0].drawn_objects, 11);
    // Cells and sort columns count differently: the awesome mark takes cell 0, so time is cell 1
    // and objects cell 2, while sort column 0 is time and column 1 is objects.
    EXPECT_EQ(Text(page->itemSprites[2]), "11");
    EXPECT_EQ(Text(page->itemSprites[1]), pindle::FormatPlayTime(page->shownSolutions[0].time));
    EXPECT_EQ(Text(page->itemSprites[0]), "-") << "the file's own text when not awesome";
}

TEST_F(LevelSolutionsPopUpTest, SortPredicateTiesGoByTimeThenStoredOrder)
{
    // Runs 2 and 3 are equal in objects and time, so their order shows whether the sort keeps the
    // stored order. Run 4 has the fewest objects but a time above the largest signed 32-bit value,
    // 2147483647.
    std::vector<CLevelStats> list = {Solution(2, 300, 0), Solution(1, 900, 1), Solution(1, 100, 2),
                                     Solution(1, 100, 3), Solution(0, 4000000000u, 4)};
    for (CLevelStats& s : list)
        CSolutionManager::GetSingleton()->AddSolution(kLevel, s);
    struct SCase
    {
        int column;
        std::vector<int> order;  // by the run number in the playback file
    };
    // By objects, run 4 leads with 0, the three single-object runs follow by time, and run 0 with
    // 2 comes last. Column 0 expects run 4's huge time in front, while column 7 expects it at the
    // end, after 100, 100, 300 and 900.
    const SCase cases[] = {{1, {4, 2, 3, 1, 0}}, {0, {4, 2, 3, 0, 1}}, {7, {2, 3, 0, 1, 4}}};
    // The sort is called directly on a pop-up without handler or level box, so no page has to be
    // opened for it.
    CLevelSolutionsWidget popUp(vosk::ui::CDesktopWidget::GetSingleton(), kLevel, nullptr);
    for (const SCase& c : cases) {
        std::vector<int> order;
        // In "run4.xml" the fifth character from the end is the digit before the extension. This
        // works for single-digit run numbers only.
        for (const CLevelStats& s : popUp.GetSortedSolutions(c.column))
            order.push_back(s.PlaybackFile[s.PlaybackFile.size() - 5] - '0');  // "...runN.xml"
        EXPECT_EQ(order, c.order) << "column " << c.column;
    }
}

TEST_F(LevelSolutionsPopUpTest, ResortingSelectingAndTheAwesomeMark)
{
    AddTwenty();
    CLevelSolutionsWidget* popUp = OpenSolutionsPage();
    ASSERT_NE(popUp, nullptr);
    CLevelSolutionsWidget::CSolutionsPage* page = popUp->GetSolutionsPage();
    // The mark and view buttons come into being with the first selection; until then both are
    // null.
    EXPECT_EQ(page->markAwesome, nullptr);
    EXPECT_EQ(page->viewSolution, nullptr);

    page->rows[3]->clicked.Emit(3);
    EXPECT_EQ(page->selectedRow, 3);
    EXPECT_TRUE(page->rows[3]->IsSelected());
    ASSERT_NE(page->markAwesome, nullptr);
    EXPECT_EQ(pindle::GetWidgetText(page->markAwesome), "Mark Solution as Awesome");

    // The row's address serves as its identity: a rebuild would create new row widgets and also
    // lose the selection.
    vosk::ui::CModifiedButtonWidget* firstRow = page->rows[0];
    page->headers[1]->clicked.Emit(1);
    EXPECT_EQ(page->rows[0], firstRow) << "the sort column again rebuilds nothing";
    EXPECT_EQ(page->selectedRow, 3);

    // Marking rebuilds the rows, so the playback name is kept to prove that row 3 still shows the
    // same solution. The row and button pointers are read from the page again after each click for
    // the same reason.
    const std::string playback = page->shownSolutions[3].PlaybackFile;
    page->markAwesome->clicked.Emit(0);
    EXPECT_EQ(page->selectedRow, 3);
    EXPECT_TRUE(page->rows[3]->IsSelected());
    EXPECT_EQ(page->shownSolutions[3].PlaybackFile, playback) << "the same order after the rebuild";
    EXPECT_TRUE(page->shownSolutions[3].has_awesome_solution);
    // Row 3's mark is cell 3 * 6 + 0 = 18.
    EXPECT_EQ(Text(page->itemSprites[3 * 6]), "A");
    EXPECT_EQ(pindle::GetWidgetText(page->markAwesome), "Remove the mark of Awesome");
    EXPECT_EQ(box.calls, Texts{"UpdateStars"});
    EXPECT_TRUE(CSolutionManager::GetSingleton()->HasAwesomeSolution(kLevel));

    // The second click takes the mark off again and the third, below, sets it once more. That
    // makes three star updates in all and leaves a mark that has to be saved at the end.
    page->markAwesome->clicked.Emit(0);
    EXPECT_FALSE(CSolutionManager::GetSingleton()->HasAwesomeSolution(kLevel));
    EXPECT_EQ(pindle::GetWidgetText(page->markAwesome), "Mark Solution as Awesome");
    page->markAwesome->clicked.Emit(0);

    page->headers[0]->clicked.Emit(0);
    EXPECT_EQ(page->sortColumn, 0);
    // Another sort column puts different solutions in the rows, so the old row number would point
    // at the wrong one and is dropped.
    EXPECT_EQ(page->selectedRow, -1);
    EXPECT_TRUE(page->headers[0]->IsSelected());
    EXPECT_FALSE(page->headers[1]->IsSelected());
    for (std::size_t r = 1; r < page->shownSolutions.size(); ++r)
        EXPECT_LE(page->shownSolutions[r - 1].time, page->shownSolutions[r].time);
    // The button still exists after the re-sort although no row is selected, so the handler itself
    // has to check for a selection.
    page->markAwesome->clicked.Emit(0);
    EXPECT_EQ(box.calls.size(), 3u) << "no selection: the mark does nothing";

    // The close button; the slide out; the pop-up goes: flags redrawn, the manager saved.
    const std::string saved = vosk::GetUserDataWritePath(pindle::kSolutionManagerFile);
    // Marking alone writes nothing to disk, so a file found at the end must come from the pop-up's
    // departure.
    EXPECT_FALSE(std::filesystem::exists(saved));
    page->close->clicked.Emit();
    EXPECT_TRUE(page->itemSprites.empty()) << "the screen sprites go at once";
    CPopUpHandler* h = pindle::GetMapPopUpHandler();
    // Once the handler is done the pop-up and its page may no longer be used, so the checks after
    // this loop read only the handler, the recording box and the file.
    for (int i = 0; i < 80 && !h->IsDone(); ++i)
        clock.Step(*h);
    EXPECT_TRUE(h->IsDone());
    EXPECT_EQ(box.calls.back(), std::string("UpdateLevelFlags ") + kLevel);
    EXPECT_TRUE(std::filesystem::exists(saved)) << "a changed mark is saved when the pop-up goes";
}

TEST_F(LevelSolutionsPopUpTest, TabsPlayViewAndCloseWhileSliding)
{
    AddTwenty();
    CLevelSolutionsWidget* popUp = OpenFromMap();
    ASSERT_NE(popUp, nullptr);
    popUp->RequestClose();
    EXPECT_FALSE(popUp->IsCloseRequested()) << "refused while sliding in";
    StepUntilStill(*pindle::GetMapPopUpHandler());

    // Clicking the tab of the page already shown must queue nothing, or the page would be rebuilt
    // for no reason.
    popUp->GetPlayPage()->playTab->clicked.Emit();
    EXPECT_FALSE(popUp->IsPageSwitchPending()) << "the tab of the shown page";
    popUp->GetPlayPage()->solutionsTab->clicked.Emit();
    EXPECT_TRUE(popUp->IsPageSwitchPending());
    EXPECT_NE(popUp->GetPlayPage(), nullptr) << "the switch waits for the update";
    clock.Step(*pindle::GetMapPopUpHandler());
    ASSERT_NE(popUp->GetSolutionsPage(), nullptr);
    popUp->GetSolutionsPage()->solutionsTab->clicked.Emit();
    EXPECT_FALSE(popUp->IsPageSwitchPending());
    // A row has to be selected first, since the view button does not exist before that.
    popUp->GetSolutionsPage()->rows[0]->clicked.Emit(0);
    // A copy, so the value does not depend on the page, which goes away with the pop-up.
    const CLevelStats chosen = popUp->GetSolutionsPage()->shownSolutions[0];
    popUp->GetSolutionsPage()->viewSolution->clicked.Emit();
    EXPECT_TRUE(popUp->IsCloseRequested());
    EXPECT_EQ(box.calls, Texts{"PlayLevelSolution " + chosen.PlaybackFile + " " + kLevel});

    // Cleared so that the next comparison sees only what the replacement itself reports.
    box.calls.clear();
    // The earlier pop-up is still closing in the slot. Opening another deletes it, which makes it
    // report its flags at once, and the old pointer must not be used any more.
    popUp = OpenFromMap();  // the old handler in the slot is deleted, not leaked
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(box.calls, Texts{std::string("UpdateLevelFlags ") + kLevel}) << "the replaced pop-up went";
    box.calls.clear();
    // No steps are taken after opening, so this click falls into the slide. Unlike RequestClose
    // above, PLAY is accepted there.
    popUp->GetPlayPage()->playLevel->clicked.Emit();
    EXPECT_TRUE(popUp->IsCloseRequested()) << "PLAY closes even while sliding";
    EXPECT_EQ(box.calls, Texts{std::string("PlayLevel ") + kLevel});
}

TEST_F(LevelSolutionsPopUpTest, ChallengeTextsOpenTheirExplanations)
{
    CLevelSolutionsWidget* popUp = OpenFromMap();
    ASSERT_NE(popUp, nullptr);
    // The clicks go in display order, so line i belongs to text i. The pop-up is still sliding in,
    // which must not hold the explanations back.
    for (vosk::ui::CButtonWidget* text : popUp->GetPlayPage()->challengeTexts)
        text->clicked.Emit();
    ASSERT_EQ(Lines().size(), 3u);
    // The first line is compared in full to fix the quoting and the order of the arguments: pop-up
    // name, message, an empty string and the title. The other two are checked by their beginning
    // or a fragment.
    EXPECT_EQ(Lines()[0],
              "OpenPopUp(\"popup_messagebox\", \"You can only draw 1 object. Clicking the ball isn't allowed, but you "
              "can draw pins and erase. The number of drawn objects counts, so restart your level with space if you "
              "fail.\", \"\", \"Description\")");
    EXPECT_EQ(Lines()[1].rfind("OpenPopUp(\"popup_messagebox\", \"Clicking the ball and drawing pins", 0), 0u);
    EXPECT_NE(Lines()[2].find("(in the solutions tab)"), std::string::npos);
}

TEST_F(LevelSolutionsPopUpTest, OpenedByALineWithoutALevelBoxEveryButtonIsSafe)
{
    AddTwenty();
    handler.reset(new CPopUpHandler);
    struct SCase
    {
        Texts args;
    };
    // One real level with solutions, then no argument at all, an empty one followed by extra ones,
    // a path leading out of the data folder and a level that does not exist.
    const SCase cases[] = {{{kLevel}}, {{}}, {{"", "odd", "args"}}, {{"../../etc/passwd"}}, {{"data/levels/none.xml"}}};
    for (const SCase& c : cases) {
        // Replacing the handler deletes the previous case's pop-up, so its departure without a
        // level box is exercised as well.
        handler.reset(new CPopUpHandler);
        vosk::test::CLogCapture log;
        // Number 11 opens the level solutions pop-up, as the cast in the next statement requires.
        handler->OpenPopUp(11, c.args);
        auto* popUp = dynamic_cast<CLevelSolutionsWidget*>(handler->GetPopUp());
        ASSERT_NE(popUp, nullptr);
        EXPECT_LE(log.lines.size(), 1u) << (log.lines.empty() ? "" : log.lines[0].text);
        StepUntilStill(*handler);
        popUp->GetPlayPage()->solutionsTab->clicked.Emit();
        clock.Step(*handler);
        CLevelSolutionsWidget::CSolutionsPage* page = popUp->GetSolutionsPage();
        ASSERT_NE(page, nullptr);
        // With no rows there is nothing to click, so row 0 is selected by a direct call that has
        // to cope with an index outside the list.
        page->rows.empty() ? popUp->SelectSolution(0) : page->rows[0]->clicked.Emit(0);
        // The buttons exist only after a successful selection, so a case without solutions skips
        // this block.
        if (page->markAwesome) {
            page->markAwesome->clicked.Emit(0);
            page->viewSolution->clicked.Emit();
            EXPECT_TRUE(popUp->IsCloseRequested()) << "VIEW without a level box only closes";
        }
        // The same actions called directly, also in the cases with no selection, where the first
        // two have nothing to work on. PlayLevel then has to request the close even though there
        // is no box to start the level.
        popUp->ToggleAwesomeMark();
        popUp->PlaySelectedSolution();
        popUp->PlayLevel();
        EXPECT_TRUE(popUp->IsCloseRequested());
    }
    handler.reset();
}

}  // namespace

}  // namespace level_solutions_popup_test
