#pragma once
// Map hints and the map tutorial: short picture tutorials that the world map may show when it
// opens, chosen by "data/tutorials/map_hints.xml".
//
// File (root "MapHints"; any root name is read): one "MapHint" per hint, in order, with the
// attributes "level_filename", "star_amount" and "operator_and_or" and one "TutorialPage"
// child per page with "image_filename", "event_trigger" (an event name), "timeout" (ms),
// "use_timeout" and "allow_mouseovers". Event names: "event_none" 0, "event_select_island" 1,
// "event_click_on_boat" 2; any other name reads as 0, any other number writes as "".
// A hint matches the map's level file (exact) or its star count (exact): either with operator
// 1, both with operator 2; any other operator never matches. A hint that lacks star_amount
// or operator_and_or reads its operator as 0 (and a missing star amount as 0): it never
// matches.
//
// CMapHints::ShowHintFor starts the first matching hint as the running tutorial (replacing
// one still running); no match leaves the running one alone. The tutorial counts time on its
// page in 15 ms steps of its own timer on the application timer. A page's picture is loaded
// after 2000 ms and fades in over 1400 ms; the page closes at its time-out (when it uses it)
// or at its event, but never before 3500 ms (an event that comes earlier closes it once that
// time is past; one that comes before the picture is lost). A closing picture fades out over
// 1400 ms and is released 1500 ms later; then the next page follows. After the last page the
// tutorial stays and does nothing. A page picture that does not load (or whose name is not
// a safe data path) is skipped with one line. Main thread only.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {
class CSprite;
class CXmlFileSys;
}  // namespace vosk

namespace pindle {

const int kMapEventNone = 0;
const int kMapEventSelectIsland = 1;
const int kMapEventClickOnBoat = 2;

std::string MapTutorialEventToString(int event);
int MapTutorialEventFromString(const std::string& name);

struct CMapTutorialPage
{
    void Serialize(vosk::CXmlFileSys& fs);

    std::string image_filename;
    int event_trigger = -1;  // after reading 0, 1 or 2
    unsigned int timeout = 0;
    bool use_timeout = false;
    bool allow_mouseovers = false;  // kept with the page; nothing consults it
};

struct CMapHint
{
    void Serialize(vosk::CXmlFileSys& fs);
    bool Matches(const std::string& levelFile, int stars) const;

    std::list<CMapTutorialPage> pages;
    std::string level_filename;
    int star_amount = 0;
    int operator_and_or = 0;  // 1 either test, 2 both; others never match
};

class CMapTutorial
{
public:
    // Page times, ms.
    static const std::uint32_t kStepMs = 15;
    static const std::uint32_t kShowAfterMs = 2000;
    static const std::uint32_t kMinimumPageMs = 3500;
    static const std::uint32_t kFadeMs = 1400;
    static const std::uint32_t kReleaseAfterMs = 1500;

    CMapTutorial();
    ~CMapTutorial();
    CMapTutorial(const CMapTutorial&) = delete;
    CMapTutorial& operator=(const CMapTutorial&) = delete;

    void Start(const CMapHint& hint);
    void Update();
    void OnEvent(int event);
    void NextPage();

    std::uint32_t GetTimeOnPage() const { return timeOnPage; }
    std::size_t GetPagesLeft() const { return hint.pages.size(); }
    const CMapHint& GetHint() const { return hint; }
    bool IsCloseRequested() const { return closeRequested; }
    const vosk::CSmartPtr<vosk::CSprite>& GetPagePicture() const { return picture; }

private:
    bool ShowFrontPage();

    vosk::CTimer pageTimer;
    std::uint32_t timeOnPage;
    std::uint32_t lastStep;
    CMapHint hint;
    vosk::CSmartPtr<vosk::CSprite> picture;
    bool closeRequested;
};

class CMapHints
{
public:
    CMapHints() = default;
    ~CMapHints() = default;
    CMapHints(const CMapHints&) = delete;
    CMapHints& operator=(const CMapHints&) = delete;

    void Serialize(vosk::CXmlFileSys& fs);
    // Reads the file (one line when it is missing or holds no XML element); true when read.
    bool Load(const std::string& fileName = "data/tutorials/map_hints.xml");

    void ShowHintFor(const std::string& levelFile, int stars);
    void Update();
    void OnEvent(int event);
    void Clear() { tutorial.reset(); }

    CMapTutorial* GetTutorial() const { return tutorial.get(); }
    const std::vector<CMapHint>& GetHints() const { return hints; }

private:
    std::unique_ptr<CMapTutorial> tutorial;
    std::vector<CMapHint> hints;
};

}  // namespace pindle
