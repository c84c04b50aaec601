#pragma once
// pindle::CMainMenuWidget: the window of text buttons shown by the title screen (main menu)
// and over the game by level play and the editor (pause menus). A builder fills a new window
// with the buttons of one menu; the owner reads the button getters (null: the menu has no
// such button) and connects the clicks it wants. Only OPTIONS is wired by the window itself:
// it runs "Game::OpenPopUp(popup_options)" (pindle::ExecuteConsoleLine).
//
// Every button and picture is a vosk::ui::CButtonWidget named "budget_button", a child of the
// window at an absolute rectangle, its label set as the text of its sprite. The window has no picture of its
// own and gives its children a graphics record of its own: depth offset 0, screen space as the
// constructor's flag says (false: the sprites follow the game camera, as in the title scene).
// A button whose sprite file is missing stays, without a sprite (one warning line).
//
// Pause menus slide in from 768 pixels above their place. UpdateSlide, called once per frame,
// steps only when more than 15 ms have passed on the slide clock since its last step: the slide
// position moves 0.35 of the way to the target and the window goes to it, truncated toward
// zero; once the squared distance is at most 0.1 the position takes the target without moving
// the window (so it may stand up to one pixel short of the exact place). A sliding window lets
// the desktop hold children outside it, as the pop-up layer does, so the slide is seen.
//
// "Only with stars": END LEVEL and END PLAYBACK exist only when the level list's star count
// (with the bonus recount allowed) is not 0. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "vosk/ui/widget.h"
#include "vosk/ui/widgetgraphics.h"
#include "vosk/utils/math/vector2.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
namespace ui {
class CButtonWidget;
}  // namespace ui
}  // namespace vosk

namespace pindle {

class CMainMenuWidget : public vosk::ui::CWidget
{
public:
    typedef vosk::math::CVector2<float> Vec2f;

    // The slide's distance and pace.
    static constexpr float kSlideDistance = 768.0f;
    static const unsigned int kSlideWait = 15;  // ms; a step needs more than this
    // The start of GetTopButtonDepth.
    static const int kLowestDepth = -50;

    CMainMenuWidget(vosk::ui::CWidget* parent, const vosk::CRect<int>& rect, const std::string& name,
                    bool screenSpace);
    ~CMainMenuWidget() override;

    // Call one of them once on a new window.
    void BuildMainMenu(bool hasProgress);
    void BuildLevelMenu();
    void BuildPlaybackMenu();
    void BuildShortPauseMenu();
    void BuildEditorMenu();

    // The window goes 768 pixels up at once and slides back to where it stood.
    void StartSlideIn();
    // The window slides 768 pixels up from where it stands.
    void StartSlideOut();
    void UpdateSlide();
    // The window at the slide's target at once, the slide over.
    void FinishSlide();
    // True while the slide position has not reached its target.
    bool IsSliding() const { return sliding; }
    const Vec2f& GetSlidePosition() const { return slidePosition; }
    const Vec2f& GetSlideTarget() const { return slideTarget; }

    // The greatest sprite z among the buttons and pictures (OPTIONS not looked at), at least -50.
    int GetTopButtonDepth() const;

    // Fits a widget laid out in screen pixels to the game camera when widgets live in world
    // space (vosk::ui::IsScreenSpace false): its corner goes to the world point under its screen
    // corner, its size and its sprite's size are divided by the zoom. Nothing in screen space,
    // for a null widget, or (one log line) when the zoom is 0 or not finite.
    static void PlaceInWorld(vosk::ui::CWidget* widget);

    vosk::ui::CButtonWidget* GetContinueButton() const { return continueButton; }
    vosk::ui::CButtonWidget* GetNewGameButton() const { return newGameButton; }
    vosk::ui::CButtonWidget* GetLoadLevelButton() const { return loadLevelButton; }
    vosk::ui::CButtonWidget* GetLevelEditorButton() const { return levelEditorButton; }
    vosk::ui::CButtonWidget* GetQuitButton() const { return quitButton; }
    vosk::ui::CButtonWidget* GetRestartButton() const { return restartButton; }
    vosk::ui::CButtonWidget* GetSaveButton() const { return saveButton; }
    vosk::ui::CButtonWidget* GetUploadButton() const { return uploadButton; }
    vosk::ui::CButtonWidget* GetOptionsButton() const { return optionsButton; }
    // Background, then title, of the pause menus.
    const std::vector<vosk::ui::CButtonWidget*>& GetDecorations() const { return decorations; }

private:
    vosk::ui::CButtonWidget* AddButton(int x, int y, int w, int h, const std::string& spriteFile);
    vosk::ui::CButtonWidget* AddTextButton(const std::string& colour, int y);
    vosk::ui::CButtonWidget* AddCloseButton();
    void AddPauseDecorations();
    // The text of the button's sprite; nothing for a null button or a sprite without text.
    static void Label(vosk::ui::CButtonWidget* button, const char* text);
    void WireOptions();
    void MoveToSlidePosition();

    vosk::ui::CButtonWidget* continueButton = nullptr;
    vosk::ui::CButtonWidget* newGameButton = nullptr;
    vosk::ui::CButtonWidget* loadLevelButton = nullptr;
    vosk::ui::CButtonWidget* levelEditorButton = nullptr;
    vosk::ui::CButtonWidget* quitButton = nullptr;
    vosk::ui::CButtonWidget* restartButton = nullptr;
    vosk::ui::CButtonWidget* saveButton = nullptr;
    vosk::ui::CButtonWidget* uploadButton = nullptr;
    vosk::ui::CButtonWidget* optionsButton = nullptr;
    std::vector<vosk::ui::CButtonWidget*> decorations;
    Vec2f slideTarget;
    Vec2f slidePosition;
    bool sliding = false;
    vosk::CTimer slideClock;
    vosk::ui::CWidgetGraphics graphics;
};

}  // namespace pindle
