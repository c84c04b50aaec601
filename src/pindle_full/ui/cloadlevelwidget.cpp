/*
 * Fills the page once, in the constructor, with a row of level buttons and three controls, then
 * connects their clicks to this object's methods. A level click is passed on through a signal, the
 * two arrow buttons shift the row, and the exit button starts the fade. No scroll offset is
 * stored: each scroll reads the place of the first or last button afresh.
 */
#include "pindle_full/ui/cloadlevelwidget.h"

#include <new>

#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/ctitlefader.h"
#include "vosk/ui/buttonwidget.h"

namespace pindle {

namespace {

const char* const kBackgroundFile = "data/gfx/ui/loadmenu_background.xml";
const char* const kLevelButtonFile = "data/gfx/ui/loadmenu_levelnum.xml";
const int kButtonY = 603;
const int kButtonW = 112;
const int kButtonH = 125;
const int kButtonGap = 10;

// Where a button stands: its sprite's x, or its rectangle's when it has no sprite.
int ButtonX(const vosk::ui::CWidget* button)
{
    const vosk::CSmartPtr<vosk::CSprite> sprite = button->GetSprite();
    return sprite.IsNull() ? button->GetRect().x : sprite->GetX();
}

}  // namespace

CLoadLevelWidget::CLoadLevelWidget(vosk::ui::CWidget* parent, const vosk::CRect<int>& rect, const std::string& name)
    : vosk::ui::CWidget(parent, rect, false, name, kBackgroundFile)
{
    Build();
}

CLoadLevelWidget::~CLoadLevelWidget() = default;

// Appends to levelButtons without clearing it, so a second call would add a second row over the
// first.
void CLoadLevelWidget::Build()
{
    const CPindleLevelList* list = CPindleLevelList::GetSingleton();
    const int n = list ? list->GetLevelCount() : 0;
    vosk::CRect<int> r(kFirstX, kButtonY, kButtonW, kButtonH);
    // With five levels i runs from 1 to 3, at x 92, 214 and 336. A missing list counts as zero
    // levels, so the loop is skipped.
    for (int i = 1; i < n - 1; ++i) {
        auto* button =
            new (std::nothrow) vosk::ui::CModifiedButtonWidget(this, r, false, "load_button", kLevelButtonFile, &i);
        if (button) {
            if (!button->GetSprite().IsNull())
                button->GetSprite()->SetText(std::to_string(i) + "\n");
            levelButtons.push_back(button);
        }
        // Advances even when the allocation failed, which leaves a gap but keeps later buttons at
        // their own places.
        r.x += kButtonW + kButtonGap;
    }

    previousButton = new (std::nothrow) vosk::ui::CButtonWidget(this, vosk::CRect<int>(20, 496, 60, 86), false,
                                                                "prev_button", "data/gfx/ui/loadmenu_prev_button.xml");
    nextButton = new (std::nothrow) vosk::ui::CButtonWidget(this, vosk::CRect<int>(944, 496, 60, 86), false,
                                                            "next_button", "data/gfx/ui/loadmenu_next_button.xml");
    exitButton = new (std::nothrow) vosk::ui::CButtonWidget(this, vosk::CRect<int>(20, 85, 143, 132), false,
                                                            "exit_button", "data/gfx/ui/loadmenu_exit_button.xml");

    // The names cross over: going back to lower numbers means moving the row right.
    if (previousButton)
        previousButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CLoadLevelWidget::ScrollRight));
    if (nextButton)
        nextButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CLoadLevelWidget::ScrollLeft));
    if (exitButton)
        exitButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CLoadLevelWidget::Close));
    for (vosk::ui::CModifiedButtonWidget* button : levelButtons)
        button->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &CLoadLevelWidget::OnLevelButton));
}

void CLoadLevelWidget::OnLevelButton(int index) { levelChosen.Emit(index); }

void CLoadLevelWidget::MoveRow(int dx)
{
    for (vosk::ui::CModifiedButtonWidget* button : levelButtons)
        button->MoveBy(Point(dx, 0));
}

void CLoadLevelWidget::ScrollLeft()
{
    // The empty test must come first, as back() needs an element. With ten buttons the last starts
    // at 1190 and goes to 1068, 946 and 824, where scrolling stops.
    if (levelButtons.empty() || ButtonX(levelButtons.back()) <= kLastLimitX)
        return;
    MoveRow(-kScrollStep);
}

void CLoadLevelWidget::ScrollRight()
{
    if (levelButtons.empty() || ButtonX(levelButtons.front()) > kFirstX - 1)
        return;
    MoveRow(kScrollStep);
}

void CLoadLevelWidget::Close()
{
    // A repeated call would otherwise move closeTime, from which the owner measures its wait.
    if (closing)
        return;
    closeTime = static_cast<int>(clock.GetTime());
    closing = true;
    FadeToBlack(kCloseFadeMs);
}

}  // namespace pindle
