/*
 * Shows one level's solutions in a sliding pop-up with two tabbed pages: one with the three
 * challenges and a play button, the other with a sortable table of recorded solutions. At most one
 * page exists at a time; a tab click only sets a flag, and Update builds the other page, which
 * deletes the current one. In the table, the rows, the shown solutions and the row numbers sent by
 * the buttons share one index, and sorting rebuilds them together. Changed awesome marks go to the
 * solution manager at once and are saved when the pop-up is destroyed. Requests to play go to the
 * level box, which may be null but otherwise must outlive the pop-up.
 */
#include "pindle_full/ui/clevelsolutionswidget.h"

#include <algorithm>
#include <new>

#include "pindle_full/gameutils.h"
#include "pindle_full/levelthumbnails.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "pindle_full/ui/ilevelboxinterface.h"
#include "pindle_full/ui/levelmapslots.h"
#include "pindle_full/ui/popupbox.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/console.h"
#include "vosk/tasks/log.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/checkboxwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/widgetgraphics.h"
#include "vosk/utils/files/filepaths.h"
#include "vosk/utils/string/vosk_string.h"

namespace pindle {

namespace {

typedef vosk::CRect<int> Rect;

// Both positions share x 270, so the pop-up slides vertically. Hidden at y -800 with a height of
// 609, its bottom edge is at -191, above the top of the screen.
const IPopUpWindow::Position kSolutionsShown(270.0f, 60.0f);
const IPopUpWindow::Position kSolutionsHidden(270.0f, -800.0f);
const Rect kPopUpRect(270, 60, 467, 609);

const char* const kElegantText = "Elegant Solution";
const char* const kOldSchoolText = "Old School Solution";
const char* const kAwesomeText = "Awesome Solution";
const char* const kMarkText = "Mark Solution as Awesome";
const char* const kUnmarkText = "Remove the mark of Awesome";

const char* const kElegantInfo =
    "You can only draw 1 object. Clicking the ball isn't allowed, but you can draw pins and erase. The number of "
    "drawn objects counts, so restart your level with space if you fail.";
const char* const kOldSchoolInfo =
    "Clicking the ball and drawing pins aren't allowed. Also drawing objects under the ball will restrict you from "
    "getting this solution.";
const char* const kAwesomeInfo =
    "Done an overly complex or creative solution? Mark the solution as awesome (in the solutions tab) and you'll get "
    "this one.";

// The index is the sort column and must match the cases of ColumnValue. The rectangles below
// follow the same order and touch each other: 55 + 84 = 139, 139 + 76 = 215 and so on.
const char* const kHeaderFiles[CLevelSolutionsWidget::kHeaderCount] = {
    "data/gfx/ui/solutions_text_time.xml", "data/gfx/ui/solutions_text_objects.xml",
    "data/gfx/ui/solutions_text_pins.xml", "data/gfx/ui/solutions_text_ropes.xml",
    "data/gfx/ui/solutions_text_nudges.xml"};
const Rect kHeaderRects[CLevelSolutionsWidget::kHeaderCount] = {
    Rect(55, 80, 84, 49), Rect(139, 80, 76, 49), Rect(215, 80, 64, 49), Rect(279, 80, 75, 49), Rect(354, 80, 81, 49)};

// The x is a screen coordinate, not one relative to the pop-up, because the cell sprites are not
// child widgets.
struct SItemColumn
{
    const char* file;
    int x;
};
// Each x is the shown pop-up's left edge plus a header's x: 270 + 55 = 325 for time, 270 + 139 =
// 409 for objects. If kPopUpRect or kHeaderRects move, these must follow. The awesome cell comes
// first and has no header, so header i belongs to entry i + 1.
const SItemColumn kItemColumns[6] = {{"data/gfx/ui/solutions_item_awesome.xml", 305},
                                     {"data/gfx/ui/solutions_item_time.xml", 325},
                                     {"data/gfx/ui/solutions_item_objects.xml", 409},
                                     {"data/gfx/ui/solutions_item_pins.xml", 485},
                                     {"data/gfx/ui/solutions_item_ropes.xml", 549},
                                     {"data/gfx/ui/solutions_item_nudges.xml", 624}};

int ColumnValue(const CLevelStats& s, int column)
{
    switch (column) {
    case 0:
        return int(s.time);
    case 1:
        return s.drawn_objects;
    case 2:
        return s.drawn_pins;
    case 3:
        return s.drawn_ropes;
    // Column 4 lands here; the sort predicate checks the range before it calls, so no other column
    // does.
    default:
        return s.clicked_ball;
    }
}

// The number comes back as the argument of the clicked handlers: a column for SortBy, a row for
// SelectSolution.
vosk::ui::CModifiedButtonWidget* AddSelectionButton(vosk::ui::CWidget* box, const Rect& rect, const std::string& name,
                                                    const std::string& file, int number)
{
    return new (std::nothrow) vosk::ui::CModifiedButtonWidget(box, rect, true, name, file, &number);
}

void SetButtonText(vosk::ui::CWidget* widget, const std::string& text)
{
    if (widget && !widget->GetSprite().IsNull())
        widget->GetSprite()->SetText(text);
}

// The method's type is a template parameter because some handlers take no argument and others take
// the button's number.
template <class T>
void Connect(vosk::CSignal& signal, CLevelSolutionsWidget* target, T method)
{
    signal.Connect(new (std::nothrow) vosk::CSlot(target, method));
}

// A pop-up made through the registration has no level box, which is why each use of levelBox is
// checked for null. With no arguments the level name is empty.
IPopUpWindow* MakeLevelSolutionsBox(const std::vector<std::string>& args)
{
    const std::string level = args.empty() ? std::string() : args[0];
    return new (std::nothrow) CLevelSolutionsWidget(vosk::ui::CDesktopWidget::GetSingleton(), level, nullptr);
}

// The registration happens during static initialization, as a side effect of constructing this
// object.
CPopUpRegistration registerLevelSolutions(11, &MakeLevelSolutionsBox);

}  // namespace

// A level that is itself a png is its own picture; any other file is mapped to its big thumbnail.
// A name that fails the path check is logged and gives an empty string, so callers must cope with
// having no picture.
std::string GetLevelPictureFile(const std::string& levelFile)
{
    if (!IsSafeDataPath(levelFile)) {
        vosk::CLog::GetSingleton()->Warning() << "GetLevelPictureFile - not a data path: " << LoggableName(levelFile)
                                              << std::endl;
        return std::string();
    }
    if (vosk::GetFileExtension(levelFile) == "png")
        return levelFile;
    return GetBigThumbnailPath(levelFile);
}

// Ties on the column are settled by time: with column 1, two solutions of 2 objects each are
// listed with the quicker one first. A column outside the headers sorts by time alone. Equal
// solutions compare false both ways, as the sort requires.
bool CSolutionSortPredicate::operator()(const CLevelStats& a, const CLevelStats& b) const
{
    if (column >= 0 && column < CLevelSolutionsWidget::kHeaderCount) {
        const int va = ColumnValue(a, column);
        const int vb = ColumnValue(b, column);
        if (va != vb)
            return va < vb;
    }
    return a.time < b.time;
}

CLevelSolutionsWidget::CLevelSolutionsWidget(vosk::ui::CWidget* parent, const std::string& levelFile,
                                             ILevelBoxInterface* levelBox)
    : IPopUpWindow(kSolutionsShown, kSolutionsHidden),
      vosk::ui::CWidget(parent, kPopUpRect, false, "solutions", "data/gfx/ui/solutions_background.xml"),
      graphics(MakePopUpGraphics()), levelBox(levelBox), levelFile(levelFile),
      pageSwitch(false), marksChanged(false)
{
    SetPopUpGraphics(this, graphics.get());
    // The widget is created at its shown rectangle, then moved at once to where the pop-up's slide
    // currently stands.
    SetWidgetPosition(GetPosition());
    BuildPlayPage(levelFile);
    ConnectPlayPage();
}

// The level box is told first so that it can refresh the level's flags after marks were changed
// here. The pages delete their widgets through their own pointers, so they must go before the
// remaining children are cleaned up; the other way round those pointers could be dangling.
CLevelSolutionsWidget::~CLevelSolutionsWidget()
{
    if (levelBox)
        levelBox->UpdateLevelFlags(levelFile);
    if (marksChanged)
        SavePlayerSolutions();
    DeletePlayPage();
    DeleteSolutionsPage();
    DeletePopUpChildren(this);
}

void CLevelSolutionsWidget::SetWidgetPosition(const Position& position) { MovePopUpWidget(this, position); }

// The page switch happens here and not in the tab's click handler, because building a page deletes
// the tab button whose signal would still be running. Several clicks before the next update still
// cause a single switch.
void CLevelSolutionsWidget::Update()
{
    IPopUpWindow::Update();
    if (!pageSwitch)
        return;
    if (!solutionsPage) {
        BuildSolutionsPage();
        ConnectSolutionsPage();
    } else if (!playPage) {
        BuildPlayPage(levelFile);
        ConnectPlayPage();
    }
    pageSwitch = false;
}

// The cell texts have fixed screen positions and would stay behind while the window slides away,
// so they are dropped when closing starts.
void CLevelSolutionsWidget::ReleaseItemSprites()
{
    if (solutionsPage)
        solutionsPage->itemSprites.clear();
}

// Unlike RequestClose, this does not wait for a running slide to end and leaves the cell sprites
// alone; a caller on the solutions page must release them itself.
void CLevelSolutionsWidget::CloseNow()
{
    IPopUpWindow::RequestClose();
}

void CLevelSolutionsWidget::RequestClose()
{
    // A click on the close button during the slide is ignored, and the cell texts stay as well.
    if (IsMoving())
        return;
    IPopUpWindow::RequestClose();
    ReleaseItemSprites();
}

// Controls raised later end up in front, so the order of the list is the stacking order: rows lie
// below headers, and the buttons come last. The pictures and the grid are left out on purpose to
// stay behind. It must run again whenever new controls are added. Entries can be null, for example
// the view and mark buttons before the first selection.
void CLevelSolutionsWidget::RaiseControls()
{
    std::vector<vosk::ui::CWidget*> controls;
    if (playPage) {
        controls.insert(controls.end(), playPage->challengeTexts.begin(), playPage->challengeTexts.end());
        controls.insert(controls.end(), playPage->challengeMarks.begin(), playPage->challengeMarks.end());
        controls.insert(controls.end(), {playPage->playTab, playPage->solutionsTab, playPage->close, playPage->playLevel});
    }
    if (solutionsPage) {
        controls.insert(controls.end(), solutionsPage->rows.begin(), solutionsPage->rows.end());
        controls.insert(controls.end(), solutionsPage->headers.begin(), solutionsPage->headers.end());
        controls.insert(controls.end(), {solutionsPage->markAwesome, solutionsPage->viewSolution,
                                         solutionsPage->playTab, solutionsPage->solutionsTab, solutionsPage->close});
    }
    for (vosk::ui::CWidget* control : controls)
        if (control)
            control->BringToFront();
}

void CLevelSolutionsWidget::DeletePlayPage()
{
    if (!playPage)
        return;
    // The page is detached first, so playPage is already null while its widgets are being deleted.
    // Null entries need no check, since deleting a null pointer does nothing.
    std::unique_ptr<CPlayPage> page = std::move(playPage);
    for (vosk::ui::CButtonWidget* w : page->pictures)
        delete w;
    for (vosk::ui::CButtonWidget* w : page->challengeTexts)
        delete w;
    for (vosk::ui::CCheckboxWidget* w : page->challengeMarks)
        delete w;
    delete page->playTab;
    delete page->solutionsTab;
    delete page->playLevel;
    delete page->close;
}

void CLevelSolutionsWidget::DeleteSolutionsPage()
{
    if (!solutionsPage)
        return;
    // Detached first, as in DeletePlayPage. The view and mark buttons are null here if no row was
    // ever selected.
    std::unique_ptr<CSolutionsPage> page = std::move(solutionsPage);
    page->itemSprites.clear();
    for (vosk::ui::CModifiedButtonWidget* w : page->headers)
        delete w;
    for (vosk::ui::CModifiedButtonWidget* w : page->rows)
        delete w;
    delete page->grid;
    delete page->playTab;
    delete page->solutionsTab;
    delete page->markAwesome;
    delete page->viewSolution;
    delete page->close;
}

// Both pages are deleted before the new one is made, which keeps the rule of one page at a time
// even when the play page itself is rebuilt. If the allocation fails, no page is left and the
// connect step returns early.
void CLevelSolutionsWidget::BuildPlayPage(const std::string& level)
{
    const std::string picture = GetLevelPictureFile(level);
    const CSolutionManager* solutions = CSolutionManager::GetSingleton();
    const bool marks[3] = {solutions->HasElegantSolution(level), solutions->HasOldSchoolSolution(level),
                           solutions->HasAwesomeSolution(level)};

    DeleteSolutionsPage();
    DeletePlayPage();
    playPage.reset(new (std::nothrow) CPlayPage);
    if (!playPage)
        return;
    CPlayPage& page = *playPage;

    // Slot 0 stays empty, slot 1 is the level's picture, and the decorative pictures start at slot
    // 2. The loop below relies on this: it turns off clicks from slot 2 on and leaves the level's
    // picture as it was made.
    page.pictures.push_back(nullptr);
    page.pictures.push_back(AddPicture(this, Rect(100, 85, 266, 200), picture));
    page.pictures.push_back(AddPicture(this, Rect(59, 485, 386, 85), "data/gfx/ui/solutions_sum.xml"));
    page.pictures.push_back(AddPicture(this, Rect(55, 295, 372, 95), "data/gfx/ui/solutions_ways_solved.xml"));
    for (std::size_t i = 2; i < page.pictures.size(); ++i)
        if (page.pictures[i])
            page.pictures[i]->SetClickButtons(0);

    // The marks, their texts and the info handlers in ConnectPlayPage all use the order elegant,
    // old school, awesome. The y values must match textY so that each box stands beside its text.
    const Rect markRects[3] = {Rect(66, 333, 49, 56), Rect(62, 385, 49, 56), Rect(62, 438, 49, 56)};
    for (int i = 0; i < 3; ++i) {
        auto* mark = new (std::nothrow)
            vosk::ui::CCheckboxWidget(this, markRects[i], true, "ccheckbox", "data/gfx/ui/solutions_checkbox.xml", false);
        if (mark) {
            // With no mouse buttons the box only displays the result; the player can't tick it.
            mark->SetMouseButtons(0);
            mark->SetChecked(marks[i]);
        }
        page.challengeMarks.push_back(mark);
    }

    const char* const texts[3] = {kElegantText, kOldSchoolText, kAwesomeText};
    const int textY[3] = {333, 385, 438};
    for (int i = 0; i < 3; ++i) {
        vosk::ui::CButtonWidget* text = AddPicture(this, Rect(127, textY[i], 294, 56), "data/gfx/ui/solutions_desc.xml");
        SetButtonText(text, texts[i]);
        page.challengeTexts.push_back(text);
    }

    page.playTab = AddTextButton(this, Rect(7, 0, 147, 71), "budget_button", "data/gfx/ui/solutions_play_button.xml",
                                 std::string());
    page.solutionsTab = AddTextButton(this, Rect(154, 0, 186, 71), "budget_button",
                                      "data/gfx/ui/solutions_solutions_button.xml", std::string());
    page.close = AddTextButton(this, Rect(190, 561, 123, 54), "budget_button", "data/gfx/ui/solutions_close_button.xml",
                               std::string());
    page.playLevel = AddTextButton(this, Rect(340, 561, 123, 54), "budget_button",
                                   "data/gfx/ui/solutions_play_level_button.xml", std::string());
    RaiseControls();
}

void CLevelSolutionsWidget::ConnectPlayPage()
{
    if (!playPage)
        return;
    CPlayPage& page = *playPage;
    if (page.close)
        Connect(page.close->clicked, this, &CLevelSolutionsWidget::RequestClose);
    if (page.playLevel)
        Connect(page.playLevel->clicked, this, &CLevelSolutionsWidget::PlayLevel);
    if (page.solutionsTab)
        Connect(page.solutionsTab->clicked, this, &CLevelSolutionsWidget::OnSolutionsTab);
    if (page.playTab)
        Connect(page.playTab->clicked, this, &CLevelSolutionsWidget::OnPlayTab);
    // The order must follow the texts made in BuildPlayPage, since the handler is picked by index.
    void (CLevelSolutionsWidget::*infos[3])() = {&CLevelSolutionsWidget::ShowElegantInfo,
                                                 &CLevelSolutionsWidget::ShowOldSchoolInfo,
                                                 &CLevelSolutionsWidget::ShowAwesomeInfo};
    for (std::size_t i = 0; i < page.challengeTexts.size() && i < 3; ++i)
        if (page.challengeTexts[i])
            Connect(page.challengeTexts[i]->clicked, this, infos[i]);
}

void CLevelSolutionsWidget::OnSolutionsTab()
{
    // The solutions tab is also connected on the solutions page; there playPage is null and the
    // click does nothing. OnPlayTab is the mirror image.
    if (playPage)
        pageSwitch = true;
}

void CLevelSolutionsWidget::OnPlayTab()
{
    if (solutionsPage)
        pageSwitch = true;
}

void CLevelSolutionsWidget::BuildSolutionsPage()
{
    DeletePlayPage();
    DeleteSolutionsPage();
    solutionsPage.reset(new (std::nothrow) CSolutionsPage);
    if (!solutionsPage)
        return;
    CSolutionsPage& page = *solutionsPage;
    // The grid's frame starts 22 pixels left of the TIME header, round the awesome mark's column.
    page.grid = AddPicture(this, Rect(33, 85, 405, 427), "data/gfx/ui/solutions_grid.png");
    if (page.grid)
        page.grid->SetClickButtons(0);
    // The loop index doubles as the sort column that a click on the header passes to SortBy.
    for (int i = 0; i < kHeaderCount; ++i)
        page.headers.push_back(AddSelectionButton(this, kHeaderRects[i], "login_decoration", kHeaderFiles[i], i));
    page.playTab = AddTextButton(this, Rect(7, 0, 147, 71), "budget_button", "data/gfx/ui/solutions_s_play_button.xml",
                                 std::string());
    page.solutionsTab = AddTextButton(this, Rect(154, 0, 186, 71), "budget_button",
                                      "data/gfx/ui/solutions_s_solutions_button.xml", std::string());
    page.close = AddTextButton(this, Rect(190, 561, 123, 54), "budget_button", "data/gfx/ui/solutions_close_button.xml",
                               std::string());
    // This fills the table, sorted by object count at first, and raises the controls. SortBy
    // ignores the column already in use, so a fresh page must not start with sortColumn 1.
    SortBy(1);
}

void CLevelSolutionsWidget::ConnectSolutionsPage()
{
    if (!solutionsPage)
        return;
    CSolutionsPage& page = *solutionsPage;
    if (page.close)
        Connect(page.close->clicked, this, &CLevelSolutionsWidget::RequestClose);
    if (page.solutionsTab)
        Connect(page.solutionsTab->clicked, this, &CLevelSolutionsWidget::OnSolutionsTab);
    if (page.playTab)
        Connect(page.playTab->clicked, this, &CLevelSolutionsWidget::OnPlayTab);
    for (vosk::ui::CModifiedButtonWidget* header : page.headers)
        if (header)
            Connect(header->clicked, this, &CLevelSolutionsWidget::SortBy);
}

// The list is a local copy, so sorting leaves the manager's data alone. The stable sort keeps the
// manager's order for solutions equal in both column and time.
std::vector<CLevelStats> CLevelSolutionsWidget::GetSortedSolutions(int column) const
{
    std::vector<CLevelStats> list = CSolutionManager::GetSingleton()->GetLevelSolutions(levelFile);
    std::stable_sort(list.begin(), list.end(), CSolutionSortPredicate(column));
    return list;
}

// Rebuilds the table from the manager's current data and drops the selection. Choosing the current
// column again does nothing, so a forced refresh needs sortColumn changed first, as
// ToggleAwesomeMark does. The view and mark buttons survive a sort, but without a selected row
// their handlers return early.
void CLevelSolutionsWidget::SortBy(int column)
{
    if (!solutionsPage || column == solutionsPage->sortColumn)
        return;
    CSolutionsPage& page = *solutionsPage;
    page.sortColumn = column;
    page.selectedRow = -1;
    for (vosk::ui::CModifiedButtonWidget* header : page.headers)
        if (header)
            header->SetSelected(false);
    if (column >= 0 && column < int(page.headers.size()) && page.headers[std::size_t(column)])
        page.headers[std::size_t(column)]->SetSelected(true);

    // Rows, cell sprites and shown solutions are cleared together, because a row's number is used
    // as the index into shownSolutions.
    for (vosk::ui::CModifiedButtonWidget* row : page.rows)
        delete row;
    page.rows.clear();
    page.itemSprites.clear();
    page.shownSolutions.clear();

    const std::vector<CLevelStats> list = GetSortedSolutions(column);
    // Solutions beyond kMaxRows in the sorted list are not shown; another column may bring them
    // into view.
    for (std::size_t r = 0; r < list.size() && r < std::size_t(kMaxRows); ++r) {
        AddSolutionRow(list[r], int(r));
        page.shownSolutions.push_back(list[r]);
    }
    RaiseControls();
}

void CLevelSolutionsWidget::AddSolutionRow(const CLevelStats& solution, int row)
{
    if (!solutionsPage)
        return;
    CSolutionsPage& page = *solutionsPage;
    const std::string texts[6] = {solution.has_awesome_solution ? "A" : std::string(), FormatPlayTime(solution.time),
                                  vosk::CastToString<int>(solution.drawn_objects),
                                  vosk::CastToString<int>(solution.drawn_pins),
                                  vosk::CastToString<int>(solution.drawn_ropes),
                                  vosk::CastToString<int>(solution.clicked_ball)};
    for (int c = 0; c < 6; ++c) {
        vosk::CSmartPtr<vosk::CSprite> sprite = LoadSprite(kItemColumns[c].file);
        if (!sprite.IsNull()) {
            sprite->SetUseCamera(false);
            // The texts lie on the grid: in front of it whatever depth the pop-up's widgets took.
            if (page.grid && !page.grid->GetSprite().IsNull())
                sprite->SetZ(std::min(sprite->GetZ(), page.grid->GetSprite()->GetZ() - 1));
            // The first row's y is the shown pop-up's top plus the row button's offset, 60 + 141 =
            // 201. Row 3 therefore has its texts at screen y 261 and its button at 201 inside the
            // pop-up.
            sprite->MoveTo(kItemColumns[c].x, 201 + 20 * row);
            if (c != 0 || solution.has_awesome_solution)
                sprite->SetText(texts[c]);
        }
        // A sprite that failed to load is stored too, which keeps six entries per row.
        page.itemSprites.push_back(sprite);
    }

    // The row spans the grid inside its frame, the awesome mark's narrow column left of TIME
    // too: its highlight lies under every cell of the row.
    const int number = int(page.rows.size());
    // The rows are 18 high at a spacing of 20, which leaves a gap of 2 pixels between highlights.
    vosk::ui::CModifiedButtonWidget* button = AddSelectionButton(
        this, Rect(35, 141 + 20 * row, 399, 18), "login_decoration", "data/gfx/ui/solutions_select_highlight.xml", number);
    page.rows.push_back(button);
    if (button)
        Connect(button->clicked, this, &CLevelSolutionsWidget::SelectSolution);
}

// Marks one row as selected and sets the mark button's text to suit its solution. Selecting the
// same row again or a number outside the table changes nothing.
void CLevelSolutionsWidget::SelectSolution(int row)
{
    if (!solutionsPage)
        return;
    CSolutionsPage& page = *solutionsPage;
    if (row == page.selectedRow || row < 0 || row >= int(page.rows.size()))
        return;
    page.selectedRow = row;
    for (vosk::ui::CModifiedButtonWidget* button : page.rows)
        if (button)
            button->SetSelected(false);
    if (page.rows[std::size_t(row)])
        page.rows[std::size_t(row)]->SetSelected(true);

    // The two action buttons are made at the first selection, since they have no meaning before
    // it, and are then reused for later rows. They are new controls, so the stacking order has to
    // be restored.
    if (!page.viewSolution && !page.markAwesome) {
        page.viewSolution = AddTextButton(this, Rect(340, 561, 123, 54), "budget_button",
                                          "data/gfx/ui/solutions_view_level_button.xml", std::string());
        if (page.viewSolution)
            Connect(page.viewSolution->clicked, this, &CLevelSolutionsWidget::PlaySelectedSolution);
        page.markAwesome = AddSelectionButton(this, Rect(68, 511, 340, 30), "budget_button",
                                              "data/gfx/ui/solutions_mark_awesome.xml", 0);
        if (page.markAwesome)
            Connect(page.markAwesome->clicked, this, &CLevelSolutionsWidget::OnMarkAwesomeClicked);
        RaiseControls();
    }
    const bool awesome =
        std::size_t(row) < page.shownSolutions.size() && page.shownSolutions[std::size_t(row)].has_awesome_solution;
    SetButtonText(page.markAwesome, awesome ? kUnmarkText : kMarkText);
}

// Flips the mark in the manager, then rebuilds the table so that the A in the first column and the
// button's text follow. The save to disk waits for the destructor, through marksChanged.
void CLevelSolutionsWidget::ToggleAwesomeMark()
{
    if (!solutionsPage)
        return;
    CSolutionsPage& page = *solutionsPage;
    const int row = page.selectedRow;
    if (row < 0 || row >= int(page.rows.size()) || std::size_t(row) >= page.shownSolutions.size())
        return;
    // This reference dies in SortBy, which clears shownSolutions; it must not be used after that
    // call.
    CLevelStats& shown = page.shownSolutions[std::size_t(row)];
    CSolutionManager::GetSingleton()->SetSolutionAwesome(shown, !shown.has_awesome_solution);
    marksChanged = true;

    const int column = page.sortColumn;
    // Without the reset SortBy would see an unchanged column and return. It also sets selectedRow
    // to -1, which lets SelectSolution accept the same row again. The mark is no sort key, so
    // toggling it does not by itself move the solution to another row.
    page.sortColumn = -1;
    SortBy(column);
    SelectSolution(row);
    if (levelBox)
        levelBox->UpdateStars();
}

void CLevelSolutionsWidget::OnMarkAwesomeClicked(int) { ToggleAwesomeMark(); }

void CLevelSolutionsWidget::PlaySelectedSolution()
{
    if (!solutionsPage)
        return;
    CSolutionsPage& page = *solutionsPage;
    const int row = page.selectedRow;
    if (row < 0 || std::size_t(row) >= page.shownSolutions.size())
        return;
    // A copy, so the file names stay valid whatever closing does to the page. The sprites are
    // released here because CloseNow doesn't do it.
    const CLevelStats chosen = page.shownSolutions[std::size_t(row)];
    ReleaseItemSprites();
    CloseNow();
    if (levelBox)
        levelBox->PlayLevelSolution(chosen.PlaybackFile, chosen.LevelFilename);
}

// Connected only on the play page, where there are no cell sprites to release. Closing starts
// before the level box is told, as in PlaySelectedSolution.
void CLevelSolutionsWidget::PlayLevel()
{
    CloseNow();
    if (levelBox)
        levelBox->PlayLevel(levelFile);
}

// The message box is opened through a console command, so the text must be quoted as an argument
// first. An empty result means there is nothing usable to pass, and no box is opened.
void CLevelSolutionsWidget::ShowChallengeMessage(const std::string& text)
{
    const std::string quoted = vosk::QuoteConsoleArgument(text);
    if (quoted.empty())
        return;
    ExecuteConsoleLine("Game::OpenPopUp(\"popup_messagebox\", " + quoted + ", \"\", \"Description\")");
}

void CLevelSolutionsWidget::ShowElegantInfo() { ShowChallengeMessage(kElegantInfo); }
void CLevelSolutionsWidget::ShowOldSchoolInfo() { ShowChallengeMessage(kOldSchoolInfo); }
void CLevelSolutionsWidget::ShowAwesomeInfo() { ShowChallengeMessage(kAwesomeInfo); }

// Logs which challenges the level has solved, then opens the pop-up with the given level box, so
// its buttons can start a level.
void OpenLevelSolutionsPopUp(const std::string& levelFile, ILevelBoxInterface* levelBox)
{
    const CSolutionManager* solutions = CSolutionManager::GetSingleton();
    vosk::CLog& log = *vosk::CLog::GetSingleton();
    log << "Solutions for << " << LoggableName(levelFile) << std::endl;
    log << "  Single Object: " << (solutions->HasElegantSolution(levelFile) ? 1 : 0) << std::endl;
    log << "  No hinges: " << (solutions->HasNoPinsSolution(levelFile) ? 1 : 0) << std::endl;
    log << "  No ropes: " << (solutions->HasNoRopesSolution(levelFile) ? 1 : 0) << std::endl;
    log << "  Has Awesome: " << (solutions->HasAwesomeSolution(levelFile) ? 1 : 0) << std::endl;

    CPopUpHandler* handler = new (std::nothrow) CPopUpHandler;
    // The handler goes into the map's slot before the pop-up is made. If its allocation failed,
    // the slot receives null and no pop-up is created.
    SetMapPopUpHandler(handler);
    if (!handler)
        return;
    handler->SetPopUp(new (std::nothrow) CLevelSolutionsWidget(vosk::ui::CDesktopWidget::GetSingleton(), levelFile, levelBox));
}

}  // namespace pindle
