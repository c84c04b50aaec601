#pragma once
// pindle::CLevelSolutionsWidget: the world map's pop-up of one finished level, with two pages
// chosen by the tabs at its top.
//
// The play page shows the level's picture (the level PNG itself, else its big thumbnail),
// the three solution challenges with a check mark for each one achieved, and the buttons
// PLAY (plays the level) and CLOSE; a click on a challenge's text explains it in a message
// box. The solutions page lists up to 17 of the level's stored solutions (from the solution
// manager) in a table: awesome, time, objects, pins, ropes, nudges; the last five headers sort
// (ascending, ties by time, then in stored order); the page opens sorted by objects. A
// selected row can be replayed (VIEW) or its awesome mark toggled, which asks the level box
// to recount the stars and has the solution manager saved when the pop-up goes.
//
// The level box (may be null: a pop-up opened by a console line) hears of every request;
// without one, PLAY and VIEW only close the pop-up. A tab takes effect on the pop-up's next
// Update, which rebuilds the page from scratch. The row texts are screen sprites and vanish
// at once when the pop-up is asked to close; a close asked for while it slides is refused.
//
// OpenLevelSolutionsPopUp logs the level's challenge queries, puts a new pop-up handler into
// the map pop-up slot (deleting one left there) and slides the pop-up in.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "pindle_full/ui/ipopupwindow.h"
#include "pindle_full/utils/clevelstats.h"
#include "vosk/ui/widget.h"
#include "vosk/utils/smartptr/smartptr.h"

namespace vosk {
class CSprite;
namespace ui {
class CButtonWidget;
class CCheckboxWidget;
class CModifiedButtonWidget;
class CWidgetGraphics;
}  // namespace ui
}  // namespace vosk

namespace pindle {

class ILevelBoxInterface;

// The level PNG itself, else the level's big thumbnail; "" for a name that is not a safe
// data path (one log line).
std::string GetLevelPictureFile(const std::string& levelFile);

// Less-than of two solutions by a column (0 time, 1 objects, 2 pins, 3 ropes, 4 nudges);
// equal values, and other columns, go by time.
class CSolutionSortPredicate
{
public:
    explicit CSolutionSortPredicate(int column) : column(column) {}
    bool operator()(const CLevelStats& a, const CLevelStats& b) const;

private:
    int column;
};

class CLevelSolutionsWidget : public IPopUpWindow, public vosk::ui::CWidget
{
public:
    static const int kMaxRows = 17;
    static const int kHeaderCount = 5;

    class CPlayPage
    {
    public:
        std::vector<vosk::ui::CButtonWidget*> pictures;  // 0 empty, 1 level, 2 sum, 3 ways solved
        vosk::ui::CButtonWidget* playTab = nullptr;
        vosk::ui::CButtonWidget* solutionsTab = nullptr;
        std::vector<vosk::ui::CButtonWidget*> challengeTexts;
        std::vector<vosk::ui::CCheckboxWidget*> challengeMarks;
        vosk::ui::CButtonWidget* playLevel = nullptr;
        vosk::ui::CButtonWidget* close = nullptr;
    };

    class CSolutionsPage
    {
    public:
        vosk::ui::CButtonWidget* grid = nullptr;
        vosk::ui::CButtonWidget* playTab = nullptr;
        vosk::ui::CButtonWidget* solutionsTab = nullptr;
        std::vector<vosk::ui::CModifiedButtonWidget*> headers;
        std::vector<vosk::ui::CModifiedButtonWidget*> rows;
        std::vector<vosk::CSmartPtr<vosk::CSprite>> itemSprites;  // six per row
        vosk::ui::CModifiedButtonWidget* markAwesome = nullptr;
        vosk::ui::CButtonWidget* viewSolution = nullptr;
        vosk::ui::CButtonWidget* close = nullptr;
        int selectedRow = -1;
        int sortColumn = -1;
        std::vector<CLevelStats> shownSolutions;
    };

    // The level box (may be null) is not owned and must outlive the pop-up.
    CLevelSolutionsWidget(vosk::ui::CWidget* parent, const std::string& levelFile, ILevelBoxInterface* levelBox);
    // Tells the level box to redraw the level's flags, saves the solution manager when a mark
    // changed, then deletes both pages.
    ~CLevelSolutionsWidget() override;

    void Update() override;
    void SetWidgetPosition(const Position& position) override;
    void RequestClose() override;

    // Button handlers.
    void PlayLevel();
    void OnPlayTab();
    void OnSolutionsTab();
    void SortBy(int column);
    void SelectSolution(int row);
    void ToggleAwesomeMark();
    void PlaySelectedSolution();
    void ShowElegantInfo();
    void ShowOldSchoolInfo();
    void ShowAwesomeInfo();
    static void ShowChallengeMessage(const std::string& text);

    void BuildPlayPage(const std::string& levelFile);
    void ConnectPlayPage();
    void BuildSolutionsPage();
    void ConnectSolutionsPage();
    void AddSolutionRow(const CLevelStats& solution, int row);
    std::vector<CLevelStats> GetSortedSolutions(int column) const;

    CPlayPage* GetPlayPage() const { return playPage.get(); }
    CSolutionsPage* GetSolutionsPage() const { return solutionsPage.get(); }
    const std::string& GetLevelFile() const { return levelFile; }
    bool IsPageSwitchPending() const { return pageSwitch; }
    bool HasChangedMarks() const { return marksChanged; }

private:
    // The mark button carries its selection value; the value is not needed.
    void OnMarkAwesomeClicked(int);
    // The first child of a widget is the front-most (drawn over and hit before the others):
    // the page's buttons are brought in front of its large pictures.
    void RaiseControls();
    void DeletePlayPage();
    void DeleteSolutionsPage();
    void ReleaseItemSprites();
    // Sets the close flag without the sliding check.
    void CloseNow();

    std::unique_ptr<vosk::ui::CWidgetGraphics> graphics;
    std::unique_ptr<CPlayPage> playPage;
    ILevelBoxInterface* levelBox;
    std::string levelFile;
    std::unique_ptr<CSolutionsPage> solutionsPage;
    bool pageSwitch;
    bool marksChanged;
};

// Opens the pop-up of the level in the map pop-up slot.
void OpenLevelSolutionsPopUp(const std::string& levelFile, ILevelBoxInterface* levelBox);

}  // namespace pindle
