/*
 * Shows the game options as sliders and check boxes and writes them back when the box is
 * destroyed. The constructor builds the children, connects their signals and then sets the stored
 * values, so that the setting itself already drives the volume lines and the resolution label.
 * Volume changes take effect at once through console lines; the other controls are only read on
 * closing. Two flags and the opening state of the full-screen box tell a player's change from a
 * mere display, so that values the controls cannot show exactly survive an untouched box.
 */
#include "pindle_full/ui/coptionsbox.h"

#include <cmath>
#include <locale>
#include <new>
#include <sstream>

#include "pindle_full/gameutils.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/options/coptionsgame.h"
#include "pindle_full/savenotices.h"
#include "pindle_full/ui/cpopuphandler.h"
#include "pindle_full/ui/popupbox.h"
#include "platform/atomic_file.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/checkboxwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/sliderwidget.h"

namespace pindle {

namespace {

const IPopUpWindow::Position kOptionsBoxShown(276, 110);
const IPopUpWindow::Position kOptionsBoxHidden(276, -600);
const vosk::CRect<int> kOptionsBoxRect(276, 110, 475, 529);

const char* const kSliderSprite = "data/gfx/ui/options_slider.xml";
// Half the width of the sliders' knob.
const int kSliderKnobHalf = 11;
const char* const kCheckSprite = "data/gfx/ui/options_checkme.xml";

CPopUpRegistration registerOptionsBox(6, &MakeOptionsBox);

std::string VolumeLine(const char* command, float value)
{
    // The classic locale keeps the decimal point a point: 0.5 gives "Audio::SetMusicVolume(0.5)"
    // even where the global locale would write a comma.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "Audio::" << command << "(" << value << ")";
    return out.str();
}

// What a slider shows for a stored volume: clamped into 0..1, not a number as 1.
float ShownVolume(float volume)
{
    // Every comparison with a NaN is false, so it would pass the clamp below unchanged.
    if (std::isnan(volume))
        return 1.0f;
    return volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
}

COptionsGame* GameOptions()
{
    // Null without global options; callers then show defaults and store nothing.
    CGlobalOptions* options = CGlobalOptions::GetSingleton();
    return options ? options->game : nullptr;
}

}  // namespace

COptionsBox::COptionsBox(vosk::ui::CWidget* parent)
    : IPopUpWindow(kOptionsBoxShown, kOptionsBoxHidden),
      vosk::ui::CWidget(parent, kOptionsBoxRect, false, "options_box", "data/gfx/ui/options_background.xml"),
      graphics(MakePopUpGraphics())
{
    SetPopUpGraphics(this, graphics.get());
    SetWidgetPosition(GetPosition());
    BuildChildren();
    ConnectEvents();
    // The signals are connected by now but opened is still false, so the resolution slider's own
    // setting does not count as a move by the player.
    ShowOptions();
    opened = true;
}

COptionsBox::~COptionsBox()
{
    // The order matters: the values are read from the child widgets, so they must be stored before
    // the children are deleted, and stored before the line applies them.
    StoreOptions();
    DeletePopUpChildren(this);
    ExecuteConsoleLine("Game::ApplyGameOptions()");
    // Saved once applied: the file takes the display mode the window then has.
    SaveOptions();
}

void COptionsBox::BuildChildren()
{
    struct SDecoration
    {
        vosk::CRect<int> rect;
        const char* sprite;
        const char* text;
    };
    const SDecoration decorationRows[] = {
        {{148, 0, 190, 46}, "data/gfx/ui/options_title.png", ""},
        {{37, 97, 167, 35}, "data/gfx/ui/options_slider_text.xml", "Sound Effects"},
        {{37, 134, 167, 35}, "data/gfx/ui/options_slider_text.xml", "Music Volume"},
        {{37, 171, 167, 35}, "data/gfx/ui/options_slider_text.xml", "Resolution"},
        {{101, 285, 220, 21}, "data/gfx/ui/options_small_desc.xml", "Window or full screen"},
        {{101, 345, 220, 21}, "data/gfx/ui/options_small_desc.xml", "Get updates by itself"},
        {{101, 405, 220, 21}, "data/gfx/ui/options_small_desc.xml", "Double click to erase"},
    };
    // An empty text selects the plain widget branch; only the title row has one.
    for (const SDecoration& row : decorationRows) {
        // The title is a picture: it has no text sprite to fill.
        auto* decoration = *row.text ? AddDecoration(this, row.rect, row.sprite, row.text)
                                     : new (std::nothrow) vosk::ui::CButtonWidget(this, row.rect, true,
                                                                                  "login_decoration", row.sprite);
        if (decoration)
            decorations.push_back(decoration);
    }

    const int sx = int(kOptionsBoxShown.x), sy = int(kOptionsBoxShown.y);
    // The knob's middle travels along (247, y, 167, 34); the widget reaches half a knob further
    // on each side (its picture has room for it), so that a press anywhere on the knob takes
    // it, also at the slider's ends.
    auto makeSlider = [&](int y) {
        // Children are placed relative to the box, while the travel rectangle handed to the slider
        // has the box's shown position added. For y = 97 the widget is at x = 236 and 189 wide,
        // and the travel starts at (523, 207). Moving the box's shown position moves the travel
        // with it.
        const vosk::CRect<int> travel(247, y, 167, 34);
        const vosk::CRect<int> rect(travel.x - kSliderKnobHalf, y, travel.w + 2 * kSliderKnobHalf, travel.h);
        return new (std::nothrow) vosk::ui::CSliderWidget(this, rect, true, "slider", kSliderSprite,
                                                          vosk::CRect<int>(travel.x + sx, travel.y + sy, travel.w, travel.h));
    };
    soundFxSlider = makeSlider(97);
    musicSlider = makeSlider(134);
    resolutionSlider = makeSlider(171);

    auto makeCheckbox = [&](int y, const char* text) {
        auto* box = new (std::nothrow)
            vosk::ui::CCheckboxWidget(this, vosk::CRect<int>(93, y, 288, 92), true, "checkbox", kCheckSprite, false);
        if (box && box->GetGraphics())
            box->GetGraphics()->SetSpriteText(box->GetSprite(), text);
        return box;
    };
    // The boxes stand 60 apart, and each description in the table above lies 34 below its box's
    // top (251 and 285), so a row's two numbers must be changed together.
    fullscreenBox = makeCheckbox(251, "Fullscreen");
    automaticUpdatesBox = makeCheckbox(311, "Automatic Updates");
    tabletControlsBox = makeCheckbox(371, "TabletPC controls");

    auto makeButton = [&](const vosk::CRect<int>& rect, const char* name, const char* sprite, const char* text) {
        auto* button = new (std::nothrow) vosk::ui::CButtonWidget(this, rect, true, name, sprite);
        if (button && button->GetGraphics())
            button->GetGraphics()->SetSpriteText(button->GetSprite(), text);
        return button;
    };
    closeButton = makeButton({321, 446, 123, 54}, "budget_button", "data/gfx/ui/options_close_button.xml", "CLOSE");
    creditsButton =
        makeButton({23, 448, 158, 52}, "budget_button", "data/gfx/ui/options_credits_button.xml", "CREDITS");
    // A button used only as a place for text: no slot is connected to it, and OnResolutionChanged
    // fills it.
    resolutionLabel = makeButton({37, 201, 167, 21}, "slider_txt", "data/gfx/ui/options_slider_desc.xml", "");
}

void COptionsBox::ConnectEvents()
{
    // The check boxes get no slots; StoreOptions reads their final state.
    if (soundFxSlider)
        soundFxSlider->valueChanged.Connect(new (std::nothrow) vosk::CSlot(this, &COptionsBox::OnSoundFxChanged));
    if (musicSlider)
        musicSlider->valueChanged.Connect(new (std::nothrow) vosk::CSlot(this, &COptionsBox::OnMusicChanged));
    if (resolutionSlider)
        resolutionSlider->valueChanged.Connect(new (std::nothrow)
                                                   vosk::CSlot(this, &COptionsBox::OnResolutionChanged));
    if (closeButton)
        closeButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &COptionsBox::OnCloseClicked));
    if (creditsButton)
        creditsButton->clicked.Connect(new (std::nothrow) vosk::CSlot(this, &COptionsBox::OnCreditsClicked));
}

void COptionsBox::ShowOptions()
{
    COptionsGame defaults;
    COptionsGame* options = GameOptions();
    // Refreshed before anything is read, so the check box and fullscreenAtOpening start from the
    // window's present mode.
    if (options)
        options->RefreshFullscreen();
    const COptionsGame& shown = options ? *options : defaults;
    if (soundFxSlider)
        soundFxSlider->SetValue(ShownVolume(shown.soundFxVolume));
    if (musicSlider)
        musicSlider->SetValue(ShownVolume(shown.musicVolume));
    if (resolutionSlider)
        resolutionSlider->SetValue(SliderValueFromWidth(shown.resolution));
    // Every value but 0 shows as checked. The state is remembered because the check box cannot
    // tell the non-zero values apart.
    fullscreenAtOpening = shown.fullscreen != 0;
    if (fullscreenBox)
        fullscreenBox->SetChecked(fullscreenAtOpening);
    if (automaticUpdatesBox)
        automaticUpdatesBox->SetChecked(shown.automaticUpdates);
    if (tabletControlsBox)
        tabletControlsBox->SetChecked(shown.touchpadControlsInUse);
}

void COptionsBox::StoreOptions()
{
    COptionsGame* options = GameOptions();
    if (!options)
        return;
    // Volumes are written back whether moved or not, so a stored 1.5, shown as 1, is stored as 1
    // from then on.
    if (soundFxSlider)
        options->soundFxVolume = soundFxSlider->GetValue();
    if (musicSlider)
        options->musicVolume = musicSlider->GetValue();
    // A stored width of 1280 shows at 1.0, which reads back as 1024; without the flag, merely
    // opening and closing the box would shrink it.
    if (resolutionSlider && resolutionMoved) {
        options->resolution = WidthFromSliderValue(resolutionSlider->GetValue());
        options->resolutionY = 0;
    }
    // Compares the end states, so a box switched twice leaves the stored value alone.
    if (fullscreenBox && fullscreenBox->IsChecked() != fullscreenAtOpening)
        options->fullscreen = fullscreenBox->IsChecked() ? 2 : 0;
    if (automaticUpdatesBox)
        options->automaticUpdates = automaticUpdatesBox->IsChecked();
    if (tabletControlsBox)
        options->touchpadControlsInUse = tabletControlsBox->IsChecked();
}

void COptionsBox::SaveOptions()
{
    CGlobalOptions* options = CGlobalOptions::GetSingleton();
    if (!options)
        return;
    // Made before the save so that it spans the whole attempt; the notice receives it if the save
    // fails.
    platform::CSaveFailureWatch watch;
    if (!options->SaveGameOptions())
        TellSaveFailed("Options not saved", "the options", watch);
}

void COptionsBox::SetWidgetPosition(const Position& position) { MovePopUpWidget(this, position); }

void COptionsBox::RequestClose()
{
    // A request during the slide is dropped, not remembered: CLOSE clicked while the box moves
    // must be clicked again.
    if (!IsMoving())
        IPopUpWindow::RequestClose();
}

int COptionsBox::WidthFromSliderValue(float value)
{
    // The slider's range is cut into thirds, and the values of SliderValueFromWidth lie well
    // inside them: 800 gives 0.5, which gives 800 again.
    if (value <= 0.33f)
        return 640;
    if (value <= 0.67f)
        return 800;
    return 1024;
}

std::string COptionsBox::ResolutionLabel(float value)
{
    switch (WidthFromSliderValue(value)) {
    case 640:
        return "640 x 480";
    case 800:
        return "800 x 600";
    default:
        return "1024 x 768";
    }
}

float COptionsBox::SliderValueFromWidth(int width)
{
    // Widths between the steps go up to the next one: 720 shows at 0.5, labelled "800 x 600".
    if (width <= 640)
        return 0.17f;
    if (width <= 800)
        return 0.5f;
    if (width <= 1024)
        return 0.83f;
    return 1.0f;
}

void COptionsBox::OnSoundFxChanged(float value) { ExecuteConsoleLine(VolumeLine("SetEffectVolume", value)); }

void COptionsBox::OnMusicChanged(float value) { ExecuteConsoleLine(VolumeLine("SetMusicVolume", value)); }

void COptionsBox::OnResolutionChanged(float value)
{
    // False while the constructor sets the stored value; the label below is filled in either case.
    if (opened)
        resolutionMoved = true;
    if (resolutionLabel && resolutionLabel->GetGraphics())
        resolutionLabel->GetGraphics()->SetSpriteText(resolutionLabel->GetSprite(), ResolutionLabel(value));
}

void COptionsBox::OnCloseClicked() { RequestClose(); }

// Opening the slide show replaces this box, so nothing of it may be used after this line.
void COptionsBox::OnCreditsClicked() { ExecuteConsoleLine("Game::OpenPopUp(popup_slideshow,data/gfx/credits.xml)"); }

IPopUpWindow* MakeOptionsBox(const std::vector<std::string>&)
{
    // The request's arguments are ignored; the result is null when the allocation fails.
    return new (std::nothrow) COptionsBox(vosk::ui::CDesktopWidget::GetSingleton());
}

}  // namespace pindle
