/*
 * Builds windows of text buttons for the title screen, level play, playback and the editor, and
 * slides the pause menus into view. Each builder creates its buttons through AddButton, keeps them
 * in member pointers that stay null when the menu has no such button, then labels them and wires
 * OPTIONS. The pause builders end with StartSlideIn, which lifts the window off its place, so the
 * owner must go on calling UpdateSlide, or call FinishSlide, to bring it back. The same pointer
 * can carry a different action in another menu, so read the builder before connecting a click.
 */
#include "pindle_full/ui/cmainmenuwidget.h"

#include <cmath>
#include <new>

#include "pindle_full/ccamera.h"
#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/ui/popupbox.h"
#include "vosk/tasks/log.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/eventbase.h"
#include "vosk/utils/files/fileutils.h"

namespace pindle {

namespace {

// Main menu: text buttons at x 261, 522 x 60.
const int kMainX = 261;
const int kMainW = 522;
const int kMainH = 60;
// Pause menus: text buttons at x 274, 475 x 50.
const int kPauseX = 274;
// 274 + 475 = 749, the same span as the background picture in AddPauseDecorations, so the rows run
// across its full width.
const int kPauseW = 475;
const int kPauseH = 50;

std::string MainSprite(const char* colour) { return std::string("data/gfx/ui/mainmenu_text_button_") + colour + ".xml"; }

void OpenOptionsPopUp() { ExecuteConsoleLine("Game::OpenPopUp(popup_options)"); }

// No level list counts as no stars, so the menus then leave out the button that depends on it.
bool LevelListHasStars()
{
    CPindleLevelList* list = CPindleLevelList::GetSingleton();
    return list && list->GetStarManager().GetStarCount(true) != 0;
}

}  // namespace

// The graphics record is a member and is constructed after the CWidget base, so it can only be
// handed over in the body. That is still before a builder adds the first child.
CMainMenuWidget::CMainMenuWidget(vosk::ui::CWidget* parent, const vosk::CRect<int>& rect, const std::string& name,
                                 bool screenSpace)
    : vosk::ui::CWidget(parent, rect, false, name, ""), graphics(0, screenSpace)
{
    SetGraphics(&graphics);
}

// Members are destroyed before the base class destructor runs. Children left for the base to
// delete would outlive the graphics record.
CMainMenuWidget::~CMainMenuWidget()
{
    // The children use the graphics record: they go while it lives.
    DeletePopUpChildren(this);
}

vosk::ui::CButtonWidget* CMainMenuWidget::AddButton(int x, int y, int w, int h, const std::string& spriteFile)
{
    // A missing picture leaves the button without a sprite (the factory would give a blank
    // stand-in that still counts for the depth).
    const bool present = vosk::FileExists(spriteFile);
    if (!present)
        vosk::CLog::GetSingleton()->Warning() << "CMainMenuWidget - missing sprite file: " << spriteFile << std::endl;
    // The result is null when the allocation fails, so callers must test it before use.
    return new (std::nothrow) vosk::ui::CButtonWidget(this, vosk::CRect<int>(x, y, w, h), false, "budget_button",
                                                      present ? spriteFile : std::string());
}

vosk::ui::CButtonWidget* CMainMenuWidget::AddTextButton(const std::string& colour, int y)
{
    return AddButton(kPauseX, y, kPauseW, kPauseH, "data/gfx/ui/pause_text_button_" + colour + ".xml");
}

vosk::ui::CButtonWidget* CMainMenuWidget::AddCloseButton()
{
    // Ends at x 718 and y 619, inside the background picture, which ends at 749 and 648.
    return AddButton(595, 565, 123, 54, "data/gfx/ui/pause_close_button.xml");
}

void CMainMenuWidget::AddPauseDecorations()
{
    // Null results are not stored, so code walking the decorations finds only real widgets. The
    // title is centred on the background: 438 + 73 and 274 + 237 both give 511.
    if (auto* background = AddButton(274, 119, 475, 529, "data/gfx/ui/pause_background.xml"))
        decorations.push_back(background);
    if (auto* title = AddButton(438, 119, 146, 53, "data/gfx/ui/pause_title.png"))
        decorations.push_back(title);
}

void CMainMenuWidget::Label(vosk::ui::CButtonWidget* button, const char* text)
{
    // Builders pass their optional buttons here without testing them, so the null check has to
    // stay.
    if (button && button->GetGraphics())
        button->GetGraphics()->SetSpriteText(button->GetSprite(), text);
}

void CMainMenuWidget::WireOptions()
{
    // The slot calls a free function and holds no pointer to this window.
    if (optionsButton)
        optionsButton->clicked.Connect(new (std::nothrow) vosk::CSlot(&OpenOptionsPopUp));
}

void CMainMenuWidget::BuildMainMenu(bool hasProgress)
{
    // Without progress the row at y 349 stays empty; the other buttons keep their fixed places.
    // This menu does not slide, so it needs no UpdateSlide.
    if (hasProgress)
        continueButton = AddButton(kMainX, 349, kMainW, kMainH, MainSprite("blue"));
    newGameButton = AddButton(kMainX, 413, kMainW, kMainH, MainSprite("green"));
    levelEditorButton = AddButton(kMainX, 473, kMainW, kMainH, MainSprite("yellow"));
    quitButton = AddButton(kMainX, 656, kMainW, kMainH, MainSprite("red"));
    optionsButton = AddButton(kMainX, 537, kMainW, kMainH, MainSprite("blue"));
    Label(continueButton, "CONTINUE");
    Label(newGameButton, "NEW GAME");
    Label(levelEditorButton, "LEVEL EDITOR");
    Label(quitButton, "QUIT");
    Label(optionsButton, "OPTIONS");
    WireOptions();
}

// CLOSE is kept in continueButton and END LEVEL in loadLevelButton; owners must connect them
// through those getters. Without stars the row at y 419 stays empty and QUIT TO MENU remains at
// 469.
void CMainMenuWidget::BuildLevelMenu()
{
    AddPauseDecorations();
    continueButton = AddCloseButton();
    restartButton = AddTextButton("blue", 269);
    optionsButton = AddTextButton("green", 319);
    if (LevelListHasStars())
        loadLevelButton = AddTextButton("yellow", 419);
    quitButton = AddTextButton("red", 469);
    Label(continueButton, "CLOSE");
    Label(restartButton, "RESTART LEVEL");
    Label(optionsButton, "OPTIONS");
    Label(loadLevelButton, "END LEVEL");
    Label(quitButton, "QUIT TO MENU");
    WireOptions();
    StartSlideIn();
}

// The level menu's layout without RESTART LEVEL: restartButton stays null and the row at y 269
// empty. END PLAYBACK takes the loadLevelButton pointer.
void CMainMenuWidget::BuildPlaybackMenu()
{
    AddPauseDecorations();
    continueButton = AddCloseButton();
    optionsButton = AddTextButton("green", 319);
    if (LevelListHasStars())
        loadLevelButton = AddTextButton("yellow", 419);
    quitButton = AddTextButton("red", 469);
    Label(continueButton, "CLOSE");
    Label(optionsButton, "OPTIONS");
    Label(loadLevelButton, "END PLAYBACK");
    Label(quitButton, "QUIT TO MENU");
    WireOptions();
    StartSlideIn();
}

// Here CLOSE is kept in loadLevelButton, not in continueButton, which stays null. An owner that
// handles several pause menus must tell this one apart.
void CMainMenuWidget::BuildShortPauseMenu()
{
    AddPauseDecorations();
    loadLevelButton = AddCloseButton();
    optionsButton = AddTextButton("blue", 319);
    quitButton = AddTextButton("red", 419);
    PlaceInWorld(loadLevelButton);
    PlaceInWorld(quitButton);
    Label(loadLevelButton, "CLOSE");
    Label(optionsButton, "OPTIONS");
    Label(quitButton, "QUIT TO MENU");
    WireOptions();
    StartSlideIn();
}

// restartButton carries CLEAR LEVEL here, and loadLevelButton really loads. Rows are 50 pixels
// apart, the button height, so they touch; only y 419 is left free, between UPLOAD LEVEL and
// OPTIONS.
void CMainMenuWidget::BuildEditorMenu()
{
    AddPauseDecorations();
    continueButton = AddCloseButton();
    restartButton = AddTextButton("blue", 219);
    loadLevelButton = AddTextButton("green", 269);
    saveButton = AddTextButton("yellow", 319);
    uploadButton = AddTextButton("red", 369);
    optionsButton = AddTextButton("green", 469);
    quitButton = AddTextButton("red", 519);
    Label(continueButton, "CLOSE");
    Label(restartButton, "CLEAR LEVEL");
    Label(loadLevelButton, "LOAD LEVEL");
    Label(saveButton, "SAVE LEVEL");
    Label(uploadButton, "UPLOAD LEVEL");
    Label(optionsButton, "OPTIONS");
    Label(quitButton, "QUIT TO MENU");
    WireOptions();
    StartSlideIn();
}

// The parent is tested for null first: with neither a parent nor a desktop the two pointers would
// compare equal and the call would go through null.
void CMainMenuWidget::MoveToSlidePosition()
{
    // The window leaves the desktop's rectangle while it slides.
    if (GetParent() && GetParent() == vosk::ui::CDesktopWidget::GetExisting())
        vosk::ui::CDesktopWidget::GetExisting()->SetKeepChildrenInside(false);
    // Only the window gets whole pixels; slidePosition keeps its fraction, so truncation does not
    // add up from step to step.
    MoveToXY(TruncatePopUpCoordinate(slidePosition.x), TruncatePopUpCoordinate(slidePosition.y));
}

void CMainMenuWidget::StartSlideIn()
{
    // The present place becomes the target, so call this on a window at rest; in the middle of a
    // slide it would settle at an intermediate place. A window at y 250 starts at -518 and returns
    // to 250.
    const vosk::CRect<int> place = GetRect();
    slideTarget = Vec2f(float(place.x), float(place.y));
    slidePosition = Vec2f(slideTarget.x, slideTarget.y - kSlideDistance);
    sliding = true;
    MoveToSlidePosition();
}

void CMainMenuWidget::StartSlideOut()
{
    // Nothing moves until UpdateSlide runs. The window is neither hidden nor deleted at the end;
    // the owner sees the end through IsSliding.
    const vosk::CRect<int> place = GetRect();
    slidePosition = Vec2f(float(place.x), float(place.y));
    slideTarget = Vec2f(slidePosition.x, slidePosition.y - kSlideDistance);
    sliding = true;
}

void CMainMenuWidget::UpdateSlide()
{
    // The clock restarts at each step, so time is not saved up: after a frame of 40 ms there is
    // one step, not two.
    if (slideClock.GetTime() <= kSlideWait)
        return;
    slideClock.Restart();
    const Vec2f d(slideTarget.x - slidePosition.x, slideTarget.y - slidePosition.y);
    // Each step leaves 0.65 of the distance: 768 becomes 499.2, then 324.48. After about 19 steps
    // less than 0.32 of a pixel remains, and the next due call ends the slide.
    if (d.x * d.x + d.y * d.y > 0.1f) {
        slidePosition = Vec2f(slidePosition.x + 0.35f * d.x, slidePosition.y + 0.35f * d.y);
        MoveToSlidePosition();
        return;
    }
    slidePosition = slideTarget;
    sliding = false;
}

void CMainMenuWidget::FinishSlide()
{
    // A window that never slid, such as the main menu, has no target set from its place, so it
    // must not be moved here.
    if (!sliding)
        return;
    slidePosition = slideTarget;
    sliding = false;
    MoveToSlidePosition();
}

int CMainMenuWidget::GetTopButtonDepth() const
{
    int top = kLowestDepth;
    // Buttons this menu lacks are null and those with a missing picture have no sprite; both are
    // passed over. With nothing to look at, the result is kLowestDepth.
    const auto look = [&top](const vosk::ui::CButtonWidget* button) {
        if (button && !button->GetSprite().IsNull() && button->GetSprite()->GetZ() > top)
            top = button->GetSprite()->GetZ();
    };
    for (const vosk::ui::CButtonWidget* button : {continueButton, newGameButton, loadLevelButton, levelEditorButton,
                                                  quitButton, restartButton, saveButton, uploadButton})
        look(button);
    for (const vosk::ui::CButtonWidget* decoration : decorations)
        look(decoration);
    return top;
}

void CMainMenuWidget::PlaceInWorld(vosk::ui::CWidget* widget)
{
    if (!widget || vosk::ui::IsScreenSpace())
        return;
    CCamera* camera = CCamera::GetSingleton();
    const float zoom = camera ? camera->GetZoom() : 1.0f;
    // Tested before the division and before any change, so a refused widget keeps both its place
    // and its size. Without a camera the zoom counts as 1.
    if (zoom == 0.0f || !std::isfinite(zoom)) {
        vosk::CLog::GetSingleton()->Warning() << "CMainMenuWidget::PlaceInWorld - the camera zoom is " << zoom
                                              << ", the widget stays as it is" << std::endl;
        return;
    }
    const float k = 1.0f / zoom;
    const vosk::CRect<int> r = widget->GetRect();
    // The sprite's own size before the widget's resize takes it along.
    vosk::CSprite* sprite = widget->GetSprite().Get();
    const vosk::CRect<int> spriteRect = sprite ? sprite->GetRect() : vosk::CRect<int>();
    const CCamera::Vec2f p = camera ? camera->ScreenToWorld(CCamera::Vec2i(r.x, r.y)) : CCamera::Vec2f(r.x, r.y);
    // At zoom 2 the factor is 0.5, so a 475 x 50 button becomes 237 x 25, the half pixel cut off.
    widget->MoveToXY(TruncatePopUpCoordinate(p.x), TruncatePopUpCoordinate(p.y));
    widget->ResizeWH(TruncatePopUpCoordinate(r.w * k), TruncatePopUpCoordinate(r.h * k));
    if (sprite)
        sprite->Resize(TruncatePopUpCoordinate(spriteRect.w * k), TruncatePopUpCoordinate(spriteRect.h * k));
}

}  // namespace pindle
