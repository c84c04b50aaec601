#include "pindle_full/ui/cpopuphandler.h"

#include <map>
#include <new>

#include "pindle_full/logicalscreen.h"
#include "pindle_full/ui/cguistopevents.h"
#include "vosk/gfx/sprite.h"
#include "vosk/tasks/log.h"
#include "vosk/ui/desktopwidget.h"
#include "vosk/ui/eventbase.h"
#include "vosk/utils/timer/globalapptimer.h"

namespace pindle {

namespace {

typedef vosk::CSmartPtr<IPopUpWindow> PopUpPtr;

const char* const kShadeFile = "data/gfx/ui/popup_shade.xml";

std::map<int, PopUpCreator>& Creators()
{
    static std::map<int, PopUpCreator> creators;
    return creators;
}

bool IsInside(const vosk::ui::IEventBase* object, const vosk::ui::CWidget* box)
{
    const vosk::ui::CWidget* widget = dynamic_cast<const vosk::ui::CWidget*>(object);
    for (; widget; widget = widget->GetParent())
        if (widget == box)
            return true;
    return false;
}

// A box that starts to leave lets the keyboard go: keys pressed while it slides away are the
// game's again (its bindings), not lost in an input the player can no longer use.
void ReleaseKeyboardOf(IPopUpWindow* popUp)
{
    const vosk::ui::CWidget* box = dynamic_cast<const vosk::ui::CWidget*>(popUp);
    if (!box)
        return;
    if (IsInside(vosk::ui::GetFocusedWidget(), box))
        vosk::ui::SetFocusedWidget(nullptr);
    if (IsInside(vosk::ui::GetKeyboardReceiver(), box))
        vosk::ui::SetKeyboardReceiver(nullptr);
}

}  // namespace

PopUpCreator SetPopUpCreator(int id, PopUpCreator creator)
{
    std::map<int, PopUpCreator>& creators = Creators();
    const auto found = creators.find(id);
    const PopUpCreator previous = found == creators.end() ? nullptr : found->second;
    if (creator)
        creators[id] = creator;
    else if (found != creators.end())
        creators.erase(found);
    return previous;
}

PopUpCreator FindPopUpCreator(int id)
{
    const auto found = Creators().find(id);
    return found == Creators().end() ? nullptr : found->second;
}

CPopUpHandler::CPopUpHandler()
    : stopEvents(nullptr), updateTimer(vosk::CGlobalAppTimer::GetSingleton()), lastStep(0), done(false),
      closing(false)
{
    // Children may stand outside the desktop from now on (boxes start off screen); the
    // screen-sized widget is made after that, so a desktop of another size leaves it in place.
    vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetSingleton();
    if (desktop)
        desktop->SetKeepChildrenInside(false);
    stopEvents = new (std::nothrow)
        CGuiStopEvents(desktop, vosk::CRect<int>(0, 0, kLogicalScreenWidth, kLogicalScreenHeight), false, "stop_events", kShadeFile);
    if (stopEvents)
        stopEventsWatch.reset(new (std::nothrow) vosk::ui::CWidgetWatch(stopEvents));
    ShowShade();
}

CPopUpHandler::~CPopUpHandler()
{
    // The widget tree may have been taken down before the layer (the desktop owns it too).
    if (stopEventsWatch && stopEventsWatch->IsAlive())
        delete stopEvents;
    stopEvents = nullptr;
    stopEventsWatch.reset();
    ForgetDestroyed();
    current.Release();
    leaving.Release();
}

void CPopUpHandler::ForgetDestroyed()
{
    if (!current.IsNull() && !Alive(currentAlive)) {
        current.Abandon();
        currentAlive.reset();
        closing = true;
    }
    if (!leaving.IsNull() && !Alive(leavingAlive)) {
        leaving.Abandon();
        leavingAlive.reset();
    }
}

void CPopUpHandler::ShowShade()
{
    const bool asked = (Alive(currentAlive) && !current.IsNull() && current->ShadesTheScreen()) ||
                       (Alive(leavingAlive) && !leaving.IsNull() && leaving->ShadesTheScreen());
    shading = asked;
    if (vosk::ui::CWidget* widget = GetStopEventsWidget()) {
        const vosk::CSmartPtr<vosk::CSprite> shade = widget->GetSprite();
        if (!shade.IsNull())
            shade->SetVisible(asked);
    }
}

vosk::ui::CWidget* CPopUpHandler::GetStopEventsWidget() const
{
    return stopEventsWatch && stopEventsWatch->IsAlive() ? stopEvents : nullptr;
}

void CPopUpHandler::Update()
{
    const std::uint32_t now = updateTimer.GetTime();
    if (now - lastStep <= kStepWait)
        return;
    lastStep = now;

    ForgetDestroyed();
    if (!current.IsNull()) {
        PopUpPtr keep = current;
        const std::shared_ptr<const bool> alive = currentAlive;
        keep->Update();
        if (!Alive(alive)) {
            keep.Abandon();
            ForgetDestroyed();
        } else if (current == keep && (keep->IsCloseRequested() || (closeWhenStill && !keep->IsMoving()))) {
            closeWhenStill = false;
            Close();
        }
    }
    {
        // Held here so that the pop-up that arrives is deleted only once the field is clear.
        PopUpPtr keep = leaving;
        const std::shared_ptr<const bool> alive = leavingAlive;
        if (!keep.IsNull()) {
            keep->Update();
            if (!Alive(alive)) {
                keep.Abandon();
                ForgetDestroyed();
            } else if (leaving == keep && !keep->IsMoving()) {
                leaving.Release();
                leavingAlive.reset();
            }
        }
    }
    ShowShade();
    if (closing && current.IsNull() && leaving.IsNull())
        done = true;
}

bool CPopUpHandler::IsDone() const { return done; }

void CPopUpHandler::CloseWhenStill()
{
    ForgetDestroyed();
    if (!current.IsNull() && current->IsMoving())
        closeWhenStill = true;
    else
        Close();
}

void CPopUpHandler::Close()
{
    ForgetDestroyed();
    if (current.IsNull())
        return;
    PopUpPtr keep = current;
    keep->OnClose();
    // OnClose may have replaced the pop-up; the new one stays open.
    if (current != keep || keep->IsMoving())
        return;
    closing = true;
    SetPopUp(nullptr);
}

void CPopUpHandler::OnEnter()
{
    ForgetDestroyed();
    if (current.IsNull() || current->IsMoving())
        return;
    PopUpPtr keep = current;
    keep->OnEnter();
}

void CPopUpHandler::SetPopUp(IPopUpWindow* popUp)
{
    ForgetDestroyed();
    PopUpPtr incoming(popUp);
    // The pop-up that was leaving is let go only when this block ends, after both fields
    // are settled: its destructor may run lines that reach this handler.
    PopUpPtr dropped = leaving;
    closeWhenStill = false;
    if (!current.IsNull()) {
        current->MoveToHiddenPosition();
        ReleaseKeyboardOf(current.Get());
        leaving = current;
        leavingAlive = currentAlive;
    }
    current = incoming;
    currentAlive = popUp ? popUp->WatchLife() : nullptr;
    if (popUp)
        popUp->MoveToShownPosition();
    ShowShade();
}

void CPopUpHandler::OpenPopUp(int id, const std::vector<std::string>& args)
{
    ForgetDestroyed();
    if (vosk::ui::CDesktopWidget* desktop = vosk::ui::CDesktopWidget::GetSingleton())
        desktop->SetKeepChildrenInside(false);
    const PopUpCreator creator = FindPopUpCreator(id);
    if (!creator)
        vosk::CLog::GetSingleton()->Warning() << "CPopUpHandler::OpenPopUp - no pop-up of id " << id << std::endl;
    IPopUpWindow* made = creator ? creator(args) : nullptr;
    if (made)
        SetPopUp(made);
    closing = current.IsNull();
}

}  // namespace pindle
