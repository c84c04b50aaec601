#pragma once
// pindle::COptionsBox ("popup_options", id 6): the options pop-up of the pop-up layer
// (cpopuphandler.h). It shows the game options (options/coptionsgame.h): sound-effect and
// music volume, resolution (640, 800 or 1024 wide), full screen, automatic updates and the
// tablet controls ("TabletPC controls", described on screen by "Double click to erase"; each
// check box's line under it is short enough for its one-line place), with CLOSE and CREDITS buttons. It stands at (276, 110) as a 475 x 529 widget
// named "options_box" and slides in from (276, -600).
//
// Opening takes the window's present display mode into `fullscreen` first, then sets the
// sliders (volumes clamped into 0..1, a volume that is not a number shows as 1; resolution
// 0.17, 0.5, 0.83 for widths up to 640, 800, 1024 and 1.0 above) and the check boxes. A
// slider starts at 1 and signals only changes, so opening runs a volume line only for a
// volume below 1 and leaves the resolution label ("640 x 480", "800 x 600", "1024 x 768")
// empty above 1024. Each change of a volume slider runs "Audio::SetEffectVolume(v)" or
// "Audio::SetMusicVolume(v)" at once (v in the classic locale, six significant digits).
// CREDITS runs "Game::OpenPopUp(popup_slideshow,data/gfx/credits.xml)", which replaces the
// box; CLOSE asks to close while the box stands still.
//
// Closing (the destructor, however the box goes) writes the values back and runs
// "Game::ApplyGameOptions()". A control the player did not move keeps the stored value: the
// resolution (and `resolutionY`) stay unless the resolution slider was moved, in which case
// the width follows the slider (at most 0.33: 640, at most 0.67: 800, else 1024) and
// `resolutionY` becomes 0 so the height goes with the width; `fullscreen` stays unless the
// check box ends differently from how it opened, then it is 2 (checked) or 0. Volumes, the
// automatic updates and the tablet controls take the shown values. Once they are applied the
// game options are saved to the player's option file (CGlobalOptions::SaveGameOptions), and a
// save that fails is told to the player (savenotices.h: "Options not saved"). Without global options the box
// shows the built-in defaults and writes nothing. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "pindle_full/ui/ipopupwindow.h"
#include "vosk/ui/widget.h"

namespace vosk {
namespace ui {
class CButtonWidget;
class CCheckboxWidget;
class CSliderWidget;
class CWidgetGraphics;
}  // namespace ui
}  // namespace vosk

namespace pindle {

class COptionsBox : public IPopUpWindow, public vosk::ui::CWidget
{
public:
    explicit COptionsBox(vosk::ui::CWidget* parent);
    ~COptionsBox() override;

    void SetWidgetPosition(const Position& position) override;
    // Sets the close flag only while the box stands still.
    void RequestClose() override;
    // The menu behind the box is dimmed while it stands, as behind the login box.
    bool ShadesTheScreen() const override { return true; }

    // 640, 800 or 1024 for a resolution-slider value.
    static int WidthFromSliderValue(float value);
    // "640 x 480", "800 x 600" or "1024 x 768".
    static std::string ResolutionLabel(float value);
    // The slider value that shows a stored width.
    static float SliderValueFromWidth(int width);

    const std::vector<vosk::ui::CButtonWidget*>& GetDecorations() const { return decorations; }
    vosk::ui::CSliderWidget* GetSoundFxSlider() const { return soundFxSlider; }
    vosk::ui::CSliderWidget* GetMusicSlider() const { return musicSlider; }
    vosk::ui::CSliderWidget* GetResolutionSlider() const { return resolutionSlider; }
    vosk::ui::CCheckboxWidget* GetFullscreenBox() const { return fullscreenBox; }
    vosk::ui::CCheckboxWidget* GetAutomaticUpdatesBox() const { return automaticUpdatesBox; }
    vosk::ui::CCheckboxWidget* GetTabletControlsBox() const { return tabletControlsBox; }
    vosk::ui::CButtonWidget* GetResolutionLabel() const { return resolutionLabel; }
    vosk::ui::CButtonWidget* GetCloseButton() const { return closeButton; }
    vosk::ui::CButtonWidget* GetCreditsButton() const { return creditsButton; }

private:
    void BuildChildren();
    void ConnectEvents();
    void ShowOptions();
    void StoreOptions();
    void SaveOptions();

    void OnSoundFxChanged(float value);
    void OnMusicChanged(float value);
    void OnResolutionChanged(float value);
    void OnCloseClicked();
    void OnCreditsClicked();

    std::unique_ptr<vosk::ui::CWidgetGraphics> graphics;
    std::vector<vosk::ui::CButtonWidget*> decorations;
    vosk::ui::CSliderWidget* soundFxSlider = nullptr;
    vosk::ui::CSliderWidget* musicSlider = nullptr;
    vosk::ui::CSliderWidget* resolutionSlider = nullptr;
    vosk::ui::CCheckboxWidget* fullscreenBox = nullptr;
    vosk::ui::CCheckboxWidget* automaticUpdatesBox = nullptr;
    vosk::ui::CCheckboxWidget* tabletControlsBox = nullptr;
    vosk::ui::CButtonWidget* resolutionLabel = nullptr;
    vosk::ui::CButtonWidget* closeButton = nullptr;
    vosk::ui::CButtonWidget* creditsButton = nullptr;
    bool opened = false;             // the stored values are shown; later changes are the player's
    bool resolutionMoved = false;
    bool fullscreenAtOpening = false;
};

// The creator of the pop-up table (id 6).
IPopUpWindow* MakeOptionsBox(const std::vector<std::string>& args);

}  // namespace pindle
