#pragma once
// The tutorials: instruction pictures shown over a level one page at a time, each page
// turned when the player does what it asks (the events below) or, where a page says so,
// after a time. Level play owns the running tutorial together with the level's scripted
// events (pindle::CTutorialRunnerPtr), updates it every frame and drops it once finished.
//
// Events (the names are the event_trigger values of a tutorial file):
//   0 "event_draw_none"  (never raised)   5 "event_draw_rope"
//   1 "event_draw_object"                 6 "event_draw_pin"
//   2 "event_erase_object"                7 "event_ball_click_left"
//   3 "event_reset_level"                 8 "event_ball_click_right"
//   4 "event_access_menu"
// TutorialEventToString gives "" for other numbers, TutorialEventFromString 0 for other texts.
//
// Page rules of both runners, on a step timer under the application timer: an Update at
// least 15 ms after the last counted one adds exactly 15 ms to the page time (longer frames
// make the page time run slow). The page picture appears once the page time is above
// 2000 ms, fading in to 255 over 1400 ms; a page cannot turn before its picture is shown,
// and a turn asked for while the page time is 3500 ms or less follows as soon as it is above
// 3500 ms. Turning fades the picture out over 1400 ms, releases it 1500 ms later and starts
// the next page at page time 0.
//
// CTutorialDrawABox (type 0): the four pages under "data/tutorials/" ask to draw an object,
// erase one, open the menu and reset the level; the menu and reset events also switch on a
// timed advance (a shown page turns by itself after 15000 ms). Its fades step every 2
// animator updates.
// CTutorialGeneric (type 1): pages read from a tutorial file (root "TutorialGeneric", one
// "TutorialPage" child per page, attributes image_filename, event_trigger, timeout,
// use_timeout); a page with use_timeout turns once shown and its page time is above its
// timeout. A file that cannot be read, or whose name or one of whose page pictures is not a
// safe data path (pindle::IsSafeDataPath), gives an empty tutorial (one log line), finished
// at its first step.
// Main thread only.

#include <list>
#include <string>
#include <vector>

#include "pindle_full/itutorialrunner.h"
#include "vosk/gfx/sprite.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
class CXmlFileSys;
}

namespace pindle {

enum ETutorialEvent
{
    kTutorialDrawNone = 0,
    kTutorialDrawObject = 1,
    kTutorialEraseObject = 2,
    kTutorialResetLevel = 3,
    kTutorialAccessMenu = 4,
    kTutorialDrawRope = 5,
    kTutorialDrawPin = 6,
    kTutorialBallClickLeft = 7,
    kTutorialBallClickRight = 8
};

std::string TutorialEventToString(int event);
int TutorialEventFromString(const std::string& name);

// A new runner of the type (0 draw-a-box, 1 generic), null for other types.
ITutorialRunner* CreateTutorialRunner(int type);

// The page timing shared by both runners.
class CTutorialPager
{
public:
    static const int kStepMs = 15;
    static const int kShowAfterMs = 2000;
    static const unsigned int kFadeMs = 1400;
    static const int kTurnAfterMs = 3500;
    static const unsigned int kReleaseMs = 1500;

    // fadeEvery: the alpha fades are applied every that many animator updates.
    explicit CTutorialPager(int fadeEvery);
    ~CTutorialPager();
    CTutorialPager(const CTutorialPager&) = delete;
    CTutorialPager& operator=(const CTutorialPager&) = delete;

    // True when a step was due: the page time grew by 15 ms.
    bool Step();
    // Loads and fades in the picture when none is shown and the page time is above 2000 ms.
    void ShowWhenDue(const std::string& spriteFile);
    // True when the page turns now (the caller moves to the next page); false when it cannot
    // turn yet (no picture) or the turn was put off to 3500 ms.
    bool Turn();
    // A turn put off earlier is due now.
    bool TurnDue() const { return advancePending && pageTime > kTurnAfterMs; }

    int GetPageTime() const { return pageTime; }
    bool IsAdvancePending() const { return advancePending; }
    bool IsShown() const { return !sprite.IsNull(); }
    vosk::CSprite* GetSprite() const { return sprite.Get(); }

private:
    vosk::CTimer stepTimer;
    int pageTime = 0;
    vosk::CSmartPtr<vosk::CSprite> sprite;
    bool advancePending = false;
    int fadeEvery;
};

class CTutorialDrawABox : public ITutorialRunner
{
public:
    static const int kPageCount = 4;
    static const int kTimedAdvanceMs = 15000;

    CTutorialDrawABox();

    int GetType() override { return 0; }
    bool IsFinished() override { return finished; }
    void Update() override;
    void NextPage() override;
    void OnDrawObject(int kind) override;
    void OnEraseObject() override;
    void OnResetLevel() override;
    void OnAccessMenu() override;

    int GetPage() const { return page; }
    bool IsTimedAdvance() const { return timedAdvance; }
    const std::vector<std::string>& GetPageFiles() const { return pageFiles; }
    const CTutorialPager& GetPager() const { return pager; }

private:
    CTutorialPager pager;
    std::vector<std::string> pageFiles;
    int page = 0;
    bool finished = false;
    bool timedAdvance = false;
};

// One page of a generic tutorial.
struct CTutorialPage
{
    std::string image;
    int trigger = -1;  // 0 after reading when absent or unknown
    unsigned int timeout = 0;
    bool useTimeout = false;

    void Serialize(vosk::CXmlFileSys& fs);
};

class CTutorialGeneric : public ITutorialRunner
{
public:
    CTutorialGeneric() = default;

    int GetType() override { return 1; }
    bool IsFinished() override { return finished; }
    void Load(const std::string& fileName) override;
    void Update() override;
    void NextPage() override;
    void OnEvent(int event) override;

    const std::list<CTutorialPage>& GetPages() const { return pages; }
    const CTutorialPager& GetPager() const { return pager; }

private:
    CTutorialPager pager{1};
    std::list<CTutorialPage> pages;
    bool finished = false;
};

}  // namespace pindle
