/*
 * Chooses a hint by level file and star count and plays its pages as pictures that fade in and
 * out. CMapHints holds the hints read from XML and at most one running tutorial, to which it
 * forwards updates and events; until ShowHintFor finds a match both do nothing. In the tutorial
 * the front of the page queue is the current page: Update shows it after a delay, a timeout or its
 * event closes it, and it is popped. Time on the page restarts with every page.
 */
#include "pindle_full/cmaphints.h"

#include <new>

#include "pindle_full/gameutils.h"
#include "vosk/gfx/animationupdator.h"
#include "vosk/gfx/pixel.h"
#include "vosk/gfx/sprite.h"
#include "vosk/gfx/spritefactory.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

namespace {

// An event's number is its index here, so the order must agree with the event constants:
// "event_click_on_boat" converts to 2 and back.
const char* const kEventNames[] = {"event_none", "event_select_island", "event_click_on_boat"};
const int kEventCount = int(sizeof(kEventNames) / sizeof(kEventNames[0]));

const char* const kHintElement = "MapHint";
const char* const kPageElement = "TutorialPage";

void FadeTo(vosk::CSprite* sprite, unsigned char alpha)
{
    // The animator list owns the animator.
    new (std::nothrow) vosk::CExternalAnimator(new (std::nothrow) vosk::CSpriteSetAlphaUpdator(sprite, alpha),
                                               CMapTutorial::kFadeMs, "t", true);
}

// Calls read(child) for every child of the current element with the name, in order.
template <class F>
void ForEachChild(vosk::CXmlFileSys& fs, const char* name, F read)
{
    for (int i = 0; fs.current && i < fs.current->GetChildCount(); ++i) {
        vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
        if (child && child->GetName() == name)
            read(child);
    }
}

}  // namespace

std::string MapTutorialEventToString(int event) { return event >= 0 && event < kEventCount ? kEventNames[event] : ""; }

// A name that is not in the table counts as no event instead of failing the read.
int MapTutorialEventFromString(const std::string& name)
{
    for (int i = 0; i < kEventCount; ++i)
        if (name == kEventNames[i])
            return i;
    return kMapEventNone;
}

void CMapTutorialPage::Serialize(vosk::CXmlFileSys& fs)
{
    VOSK_XML_ATTRIBUTE(fs, "image_filename", image_filename);
    std::string eventName = MapTutorialEventToString(event_trigger);
    // When reading, the name made from the old event is dropped, so it cannot be taken for one
    // found in the file.
    if (fs.IsReading())
        eventName.clear();
    VOSK_XML_ATTRIBUTE(fs, "event_trigger", eventName);
    if (fs.IsReading())
        event_trigger = MapTutorialEventFromString(eventName);
    VOSK_XML_ATTRIBUTE(fs, "timeout", timeout);
    VOSK_XML_ATTRIBUTE(fs, "use_timeout", use_timeout);
    VOSK_XML_ATTRIBUTE(fs, "allow_mouseovers", allow_mouseovers);
}

void CMapHint::Serialize(vosk::CXmlFileSys& fs)
{
    VOSK_XML_ATTRIBUTE(fs, "level_filename", level_filename);
    VOSK_XML_ATTRIBUTE(fs, "star_amount", star_amount);
    VOSK_XML_ATTRIBUTE(fs, "operator_and_or", operator_and_or);
    if (fs.IsReading()) {
        // A hint that does not say both its star amount and its operator never matches (a
        // missing star amount would otherwise match a player with no stars).
        if (fs.current && (!fs.current->HasAttribute("star_amount") || !fs.current->HasAttribute("operator_and_or")))
            operator_and_or = 0;
        // Emptied first, so that reading into a used hint replaces its pages instead of adding to
        // them.
        pages.clear();
        ForEachChild(fs, kPageElement, [this](vosk::CXmlNode* node) {
            CMapTutorialPage page;
            vosk::XmlConvertTo(node, page);
            pages.push_back(page);
        });
    } else if (fs.IsWriting()) {
        vosk::XmlContainerToNodes(fs, pages, kPageElement);
    }
}

// Operator 1 needs either condition, 2 needs both, and any other value never matches. For a hint
// with 3 stars, a different level finished with 3 stars matches under 1 but not under 2.
bool CMapHint::Matches(const std::string& levelFile, int stars) const
{
    const bool name = level_filename == levelFile;
    const bool count = star_amount == stars;
    if (operator_and_or == 1)
        return name || count;
    if (operator_and_or == 2)
        return name && count;
    return false;
}

CMapTutorial::CMapTutorial()
    : pageTimer(vosk::CGlobalAppTimer::GetSingleton()), timeOnPage(0), lastStep(0), closeRequested(false)
{
}

CMapTutorial::~CMapTutorial() = default;

void CMapTutorial::Start(const CMapHint& played)
{
    // The tutorial pops pages from this copy, so the hint in the list stays whole and can be
    // played again.
    hint = played;
    timeOnPage = 0;
    lastStep = pageTimer.GetTime();
    picture = vosk::CSmartPtr<vosk::CSprite>();
    closeRequested = false;
}

// Needs at least one page in the queue, which Update checks before calling. Returns false when the
// page had no usable picture and was popped.
bool CMapTutorial::ShowFrontPage()
{
    const std::string& file = hint.pages.front().image_filename;
    vosk::CSmartPtr<vosk::CSprite> sprite;
    // A refused path or a missing factory leaves the sprite empty, so both end in the same skip as
    // a missing file.
    if (IsSafeDataPath(file))
        if (vosk::CSpriteFactory* factory = vosk::CSpriteFactory::GetSingleton())
            sprite = vosk::CSmartPtr<vosk::CSprite>(factory->LoadSprite(file));
    // A picture file that is missing gives no sprite, or one without an image.
    vosk::IPixel* image = sprite.Get() ? sprite->GetCurrentImage() : nullptr;
    if (!image || image->IsNull()) {
        vosk::CLog::GetSingleton()->Warning() << "Map tutorial - skipped the page picture " << LoggableName(file)
                                              << std::endl;
        hint.pages.pop_front();
        timeOnPage = 0;
        closeRequested = false;
        return false;
    }
    picture = sprite;
    picture->SetAlpha(0);
    picture->SetUseCamera(false);
    FadeTo(picture.Get(), 255);
    return true;
}

void CMapTutorial::Update()
{
    const std::uint32_t now = pageTimer.GetTime();
    if (now - lastStep < kStepMs)
        return;
    // Each call adds at most one fixed step however much time has passed: after a gap of five
    // steps the page is only one step older, so a stall does not use up its time.
    timeOnPage += kStepMs;
    lastStep = now;
    if (hint.pages.empty())
        return;
    const CMapTutorialPage& page = hint.pages.front();
    // On false the page that the reference above names has been popped, so it must not be used
    // again in this call. The next page then waits its own delay from zero.
    if (!picture.Get() && timeOnPage > kShowAfterMs && !ShowFrontPage())
        return;
    // A request to close that came too early is carried out on the first step past the minimum
    // time. The timeout counts from the start of the page, including the wait before its picture
    // appeared.
    if ((closeRequested && timeOnPage > kMinimumPageMs) ||
        (picture.Get() && page.use_timeout && timeOnPage > page.timeout))
        NextPage();
}

void CMapTutorial::OnEvent(int event)
{
    if (!hint.pages.empty() && hint.pages.front().event_trigger == event)
        NextPage();
}

void CMapTutorial::NextPage()
{
    closeRequested = false;
    // An event that arrives before the picture is up is dropped, not remembered, so a page cannot
    // be closed unseen.
    if (!picture.Get())
        return;
    // Even a timeout shorter than the minimum only sets the request here, and Update finishes the
    // close later.
    if (timeOnPage <= kMinimumPageMs) {
        closeRequested = true;
        return;
    }
    // The fade and the delayed release are set up while the handle still holds the sprite.
    // Emptying it afterwards is what lets Update show the next page, whose time starts while the
    // old picture may still be fading.
    FadeTo(picture.Get(), 0);
    vosk::KillSpriteAfter(picture, kReleaseAfterMs);
    picture = vosk::CSmartPtr<vosk::CSprite>();
    timeOnPage = 0;
    if (!hint.pages.empty())
        hint.pages.pop_front();
}

void CMapHints::Serialize(vosk::CXmlFileSys& fs)
{
    if (fs.IsReading()) {
        hints.clear();
        ForEachChild(fs, kHintElement, [this](vosk::CXmlNode* node) {
            CMapHint hint;
            vosk::XmlConvertTo(node, hint);
            hints.push_back(hint);
        });
    } else if (fs.IsWriting()) {
        vosk::XmlContainerToNodes(fs, hints, kHintElement);
    }
}

bool CMapHints::Load(const std::string& fileName)
{
    if (vosk::LoadXmlFile(*this, fileName, "MapHints"))
        return true;
    vosk::CLog::GetSingleton()->Warning() << "Map hints not read: " << LoggableName(fileName) << std::endl;
    return false;
}

void CMapHints::ShowHintFor(const std::string& levelFile, int stars)
{
    // The first match in list order wins, so earlier hints take precedence. It replaces a tutorial
    // that is still running, while a call without a match leaves that one going.
    for (const CMapHint& hint : hints) {
        if (!hint.Matches(levelFile, stars))
            continue;
        tutorial.reset(new CMapTutorial);
        tutorial->Start(hint);
        return;
    }
}

void CMapHints::Update()
{
    if (tutorial)
        tutorial->Update();
}

void CMapHints::OnEvent(int event)
{
    if (tutorial)
        tutorial->OnEvent(event);
}

}  // namespace pindle
