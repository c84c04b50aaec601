#include "pindle_full/cgamemenu.h"

#include <new>

#include "pindle_full/cmousecursor.h"
#include "pindle_full/ctitlefader.h"
#include "pindle_full/gameutils.h"
#include "pindle_full/ui/cmainmenuwidget.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/ui/buttonwidget.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/utils/random/random.h"

namespace pindle {

namespace {

const char* const kFadeFiles[CGameMenu::kFadeImageCount] = {
    "data/gfx/title_fader_02.png", "data/gfx/title_fader_03.png", "data/gfx/title_fader_04.png",
    "data/gfx/title_fader_05.png"};
const char* const kTitleFile = "data/gfx/title_fader_00.png";
const int kScreenWidth = 1024;
const int kScreenHeight = 768;

vosk::CSmartPtr<vosk::CSprite> LoadOverlay(const char* file, int depth)
{
    vosk::CSmartPtr<vosk::CSprite> sprite = vosk::CSpriteFactory::GetSingleton()->LoadSprite(file);
    if (sprite.IsNull())
        return sprite;
    sprite->SetSize(kScreenWidth, kScreenHeight);
    sprite->SetDepth(depth);
    sprite->SetAlpha(0);
    sprite->SetUseCamera(false);
    return sprite;
}

void Connect(vosk::ui::CButtonWidget* button, CGameMenu* menu, void (CGameMenu::*slot)())
{
    if (button)
        button->clicked.Connect(new (std::nothrow) vosk::CSlot(menu, slot));
}

}  // namespace

CGameMenu::CGameMenu(int kind) : fadeImages(kFadeImageCount), targets(kFadeImageCount, 0)
{
    for (int i = 0; i < kFadeImageCount; ++i)
        fadeImages[static_cast<std::size_t>(i)] = LoadOverlay(kFadeFiles[i], kFadeDepth);
    titleImage = LoadOverlay(kTitleFile, kTitleDepth);
    DrawTargets();

    vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetSingleton();
    widget = new (std::nothrow) CMainMenuWidget(desktop, desktop->GetRect(), "mainmenu Window", true);
    if (widget)
        watch.reset(new (std::nothrow) vosk::ui::CWidgetWatch(widget));
    if (widget && !watch) {
        delete widget;
        widget = nullptr;
    }
    if (widget) {
        switch (kind) {
        case kLevelMenu:
            widget->BuildLevelMenu();
            Connect(widget->GetContinueButton(), this, &CGameMenu::OnCloseClicked);
            Connect(widget->GetRestartButton(), this, &CGameMenu::OnRestartClicked);
            Connect(widget->GetLoadLevelButton(), this, &CGameMenu::OnEndClicked);
            Connect(widget->GetQuitButton(), this, &CGameMenu::OnQuitClicked);
            break;
        case kPlaybackMenu:
            widget->BuildPlaybackMenu();
            Connect(widget->GetContinueButton(), this, &CGameMenu::OnCloseClicked);
            Connect(widget->GetLoadLevelButton(), this, &CGameMenu::OnEndClicked);
            Connect(widget->GetQuitButton(), this, &CGameMenu::OnQuitClicked);
            break;
        default:
            // The short menu's CLOSE stands in the load-level place.
            widget->BuildShortPauseMenu();
            Connect(widget->GetLoadLevelButton(), this, &CGameMenu::OnCloseClicked);
            Connect(widget->GetQuitButton(), this, &CGameMenu::OnQuitClicked);
            break;
        }
    }
    CMouseCursor::GetSingleton()->PushCursor(0);
}

CGameMenu::~CGameMenu()
{
    if (CMainMenuWidget* alive = GetWidget())
        delete alive;
    CMouseCursor::GetSingleton()->PopCursor(0);
    for (vosk::CSmartPtr<vosk::CSprite>& image : fadeImages)
        image.Release();
    titleImage.Release();
}

CMainMenuWidget* CGameMenu::GetWidget() const { return watch && watch->IsAlive() ? widget : nullptr; }

unsigned int CGameMenu::GetTimeClosing() const { return closing ? closeTimer.GetTime() - closeStart : 0; }

void CGameMenu::DrawTargets()
{
    for (int& target : targets)
        target = vosk::Random(0, kMaxFadeAlpha);
}

void CGameMenu::Update()
{
    if (stepTimer.GetTime() <= static_cast<unsigned int>(kStepInterval))
        return;
    if (CMainMenuWidget* alive = GetWidget())
        alive->UpdateSlide();
    stepTimer.Reset();

    for (std::size_t i = 0; i < fadeImages.size(); ++i) {
        vosk::CSprite* image = fadeImages[i].Get();
        if (!image)
            continue;
        const int alpha = image->GetAlpha();
        const float step = float(targets[i] - alpha) / float(kStepsPerCycle - stepCounter);
        image->SetAlpha(static_cast<unsigned char>(alpha + static_cast<int>(step)));
    }

    if (vosk::CSprite* title = titleImage.Get()) {
        const int alpha = title->GetAlpha();
        if (closing && alpha > 0)
            title->SetAlpha(static_cast<unsigned char>(alpha > 2 ? alpha - 2 : 0));
        else if (!closing && alpha < kTitleAlpha)
            title->SetAlpha(static_cast<unsigned char>(alpha + 1));
    }

    ++stepCounter;
    if (stepCounter > kStepsPerCycle - 1) {
        stepCounter = 0;
        if (!closing)
            DrawTargets();
    }
}

void CGameMenu::Close()
{
    if (closing)
        return;
    closing = true;
    closeStart = closeTimer.GetTime();
    for (int& target : targets)
        target = 0;
    if (CMainMenuWidget* alive = GetWidget())
        alive->StartSlideOut();
}

void CGameMenu::OnCloseClicked() { Close(); }

void CGameMenu::OnRestartClicked()
{
    if (!closing)
        restartRequested = true;
    Close();
}

void CGameMenu::OnEndClicked()
{
    if (endRequested)
        return;
    endRequested = true;
    FadeToBlack(kEndFadeMs);
    Close();
}

void CGameMenu::OnQuitClicked()
{
    if (closing)
        return;
    ExecuteConsoleLine("Audio::StopMusicFadeOut( 1000 );");
    quitRequested = true;
    FadeToBlack(kEndFadeMs);
    Close();
}

}  // namespace pindle
