/*
 * Shows tutorial pictures page by page and turns them on player events or after a time. Both
 * runners leave the timing to a pager: an update first takes a step, then shows the picture when
 * it is due, then carries out a postponed or timed turn. Events ask for a turn through NextPage,
 * which moves on only if the pager agrees; a request made too soon after the picture appeared is
 * remembered by the pager and met by a later update. The generic runner needs its file loaded
 * before its first counted step, since an empty page list finishes it.
 */
#include "pindle_full/ctutorials.h"

#include <new>

#include "pindle_full/gameutils.h"
#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml_file.h"
#include "vosk/utils/xml/xml_filesys.h"
#include "vosk/utils/xml/xml_node.h"

namespace pindle {

namespace {

// The index is the event number, so the order has to match ETutorialEvent.
const char* const kEventNames[] = {"event_draw_none",    "event_draw_object", "event_erase_object",
                                   "event_reset_level",  "event_access_menu", "event_draw_rope",
                                   "event_draw_pin",     "event_ball_click_left", "event_ball_click_right"};
const int kEventCount = static_cast<int>(sizeof(kEventNames) / sizeof(kEventNames[0]));

const char* const kFadeCurve = "t";

void FadeTo(vosk::CSprite* sprite, unsigned char alpha, int every)
{
    // The animator list owns the animator.
    new (std::nothrow) vosk::CExternalAnimator(new (std::nothrow) vosk::CSpriteSetAlphaUpdator(sprite, alpha, every),
                                               CTutorialPager::kFadeMs, kFadeCurve, true);
}

void Warn(const std::string& text) { vosk::CLog::GetSingleton()->Warning() << "Tutorial - " << text << std::endl; }

}  // namespace

std::string TutorialEventToString(int event)
{
    return event >= 0 && event < kEventCount ? kEventNames[event] : "";
}

int TutorialEventFromString(const std::string& name)
{
    for (int i = 0; i < kEventCount; ++i)
        if (name == kEventNames[i])
            return i;
    return kTutorialDrawNone;
}

// The result is also null when memory runs out, so callers have to check it for known types too.
ITutorialRunner* CreateTutorialRunner(int type)
{
    switch (type) {
    case 0:
        return new (std::nothrow) CTutorialDrawABox;
    case 1:
        return new (std::nothrow) CTutorialGeneric;
    default:
        return nullptr;
    }
}

// Page timing -------------------------------------------------------------------------------

CTutorialPager::CTutorialPager(int fadeEvery) : stepTimer(vosk::CGlobalAppTimer::GetSingleton()), fadeEvery(fadeEvery)
{
    stepTimer.UpdateDelta();
}

CTutorialPager::~CTutorialPager()
{
    // A picture still shown goes with the tutorial (its fade with it); one fading out was
    // handed to its release.
    sprite.Release();
}

bool CTutorialPager::Step()
{
    if (stepTimer.GetDeltaTime() < static_cast<std::uint32_t>(kStepMs))
        return false;
    // Page time moves in multiples of 15, so the first value above 2000 is 2010, after 134 steps,
    // and the first above 3500 is 3510.
    pageTime += kStepMs;
    stepTimer.UpdateDelta();
    return true;
}

void CTutorialPager::ShowWhenDue(const std::string& spriteFile)
{
    if (!sprite.IsNull() || pageTime <= kShowAfterMs)
        return;
    sprite = vosk::CSpriteFactory::GetSingleton()->LoadSprite(spriteFile);
    // After a failed load the sprite stays null, so each later step tries again and the page
    // cannot turn meanwhile.
    if (sprite.IsNull())
        return;
    // Made transparent before the fade starts, so the picture does not flash up at full strength.
    sprite->SetAlpha(0);
    sprite->SetUseCamera(false);
    FadeTo(sprite.Get(), 255, fadeEvery);
}

bool CTutorialPager::Turn()
{
    // Each request is judged afresh; one that comes before the picture is shown is dropped, not
    // remembered.
    advancePending = false;
    if (sprite.IsNull())
        return false;
    // A request at 3000 ms is kept here, and TurnDue reports it once the page time reaches 3510.
    if (pageTime <= kTurnAfterMs) {
        advancePending = true;
        return false;
    }
    FadeTo(sprite.Get(), 0, fadeEvery);
    // The release comes 100 ms after the fade's length, leaving it time to end. Dropping the
    // pager's own reference afterwards makes IsShown false, so the next page can start while the
    // old picture is still fading.
    vosk::KillSpriteAfter(sprite, kReleaseMs);
    sprite.Release();
    pageTime = 0;
    return true;
}

// Draw a box --------------------------------------------------------------------------------

CTutorialDrawABox::CTutorialDrawABox()
    : pager(2),
      pageFiles{"data/tutorials/text_draw_a_box.xml", "data/tutorials/text_use_right_click.xml",
                "data/tutorials/text_use_esc_to.xml", "data/tutorials/text_use_spacebar_to.xml"}
{
}

void CTutorialDrawABox::Update()
{
    if (!pager.Step())
        return;
    // Keeps the index into the page files within range once the last page has turned.
    if (page >= kPageCount) {
        finished = true;
        return;
    }
    pager.ShowWhenDue(pageFiles[static_cast<std::size_t>(page)]);
    if (pager.TurnDue())
        NextPage();
    // A turn made just above has already cleared the shown picture, so this cannot turn a second
    // page in the same step.
    if (pager.IsShown() && timedAdvance && pager.GetPageTime() > kTimedAdvanceMs)
        NextPage();
}

void CTutorialDrawABox::NextPage()
{
    if (!pager.Turn())
        return;
    ++page;
    if (page >= kPageCount)
        finished = true;
}

// Each event counts only on the page that asks for it; drawing during a later page changes
// nothing.
void CTutorialDrawABox::OnDrawObject(int)
{
    if (page == 0)
        NextPage();
}

void CTutorialDrawABox::OnEraseObject()
{
    if (page == 1)
        NextPage();
}

void CTutorialDrawABox::OnAccessMenu()
{
    if (page != 2)
        return;
    NextPage();
    // Set even if the turn did not happen. Opening the menu before the picture appears leaves no
    // request behind, and the timed advance then turns the page later. It stays on for the
    // following page as well.
    timedAdvance = true;
}

void CTutorialDrawABox::OnResetLevel()
{
    if (page != 3)
        return;
    NextPage();
    timedAdvance = true;
}

// Generic -----------------------------------------------------------------------------------

void CTutorialPage::Serialize(vosk::CXmlFileSys& fs)
{
    VOSK_XML_ATTRIBUTE(fs, "image_filename", image);
    std::string eventName = TutorialEventToString(trigger);
    if (fs.IsReading()) {
        // Cleared so that an absent attribute does not keep the name of the previous trigger.
        eventName.clear();
        VOSK_XML_ATTRIBUTE(fs, "event_trigger", eventName);
        trigger = TutorialEventFromString(eventName);
    } else {
        VOSK_XML_ATTRIBUTE(fs, "event_trigger", eventName);
    }
    VOSK_XML_ATTRIBUTE(fs, "timeout", timeout);
    VOSK_XML_ATTRIBUTE(fs, "use_timeout", useTimeout);
}

void CTutorialGeneric::Load(const std::string& fileName)
{
    // Emptied first, so that every early return leaves a tutorial without pages.
    pages.clear();
    if (!IsSafeDataPath(fileName)) {
        Warn("refused the tutorial file " + LoggableName(fileName));
        return;
    }
    vosk::CXmlNode* root = vosk::XmlReadFile(fileName);
    if (!root) {
        Warn("cannot read the tutorial file " + LoggableName(fileName));
        return;
    }
    for (int i = 0; i < root->GetChildCount(); ++i) {
        vosk::CXmlNode* node = root->GetChild(static_cast<unsigned int>(i));
        if (!node || node->GetName() != "TutorialPage")
            continue;
        CTutorialPage page;
        vosk::CXmlFileSys fs(node, vosk::CXmlFileSys::MODE_READ);
        page.Serialize(fs);
        pages.push_back(page);
    }
    // The pages hold their own values by now, so the node tree can go.
    vosk::CXmlNode::FreeNode(root);
    if (pages.empty())
        Warn("no pages in the tutorial file " + LoggableName(fileName));
    // One refused picture discards the whole file, not just its page; an empty picture name passes
    // this check. The return must follow the clear, which invalidates the loop's iterator.
    for (const CTutorialPage& page : pages) {
        if (!page.image.empty() && !IsSafeDataPath(page.image)) {
            Warn("refused the page picture " + LoggableName(page.image) + " of " + LoggableName(fileName));
            pages.clear();
            return;
        }
    }
}

void CTutorialGeneric::Update()
{
    if (!pager.Step())
        return;
    if (pages.empty()) {
        finished = true;
        return;
    }
    // The reference dies when NextPage removes the front page, so nothing may use it after that
    // call.
    const CTutorialPage& front = pages.front();
    pager.ShowWhenDue(front.image);
    // A timeout shorter than the pager's limits does not speed a page up: with 1000, the turn is
    // first asked for when the picture appears at 2010, is put off, and happens at 3510.
    if (pager.TurnDue() ||
        (pager.IsShown() && front.useTimeout && static_cast<unsigned int>(pager.GetPageTime()) > front.timeout))
        NextPage();
}

void CTutorialGeneric::NextPage()
{
    // The page is removed only after the pager has really turned; a postponed turn leaves it at
    // the front.
    if (!pager.Turn() || pages.empty())
        return;
    pages.pop_front();
    if (pages.empty())
        finished = true;
}

void CTutorialGeneric::OnEvent(int event)
{
    // Only the front page's trigger is compared, and the empty test has to come first because
    // front() needs an element.
    if (!pages.empty() && event == pages.front().trigger)
        NextPage();
}

}  // namespace pindle
