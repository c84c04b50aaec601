/*
 * Carries the play counts to and from XML and keeps a list of the run records alive. Each
 * CGameRunStats enters its own address when made and takes it out when destroyed, and
 * GetGlobalLevelStats points into the last one entered, so that pointer is good only while its run
 * lives.
 */
#include "pindle_full/utils/clevelstats.h"

#include <algorithm>
#include <vector>

#include "vosk/utils/xml/xml_filesys.h"
#include "vosk/utils/xml/xml_serialize.h"

namespace pindle {

CLevelStats::CLevelStats()
    : time(0),
      drawn_objects(0),
      drawn_ropes(0),
      clicked_ball(0),
      drawn_pins(0),
      drawing_under_the_ball(0),
      erased_objects(0),
      has_awesome_solution(false),
      Version("1.0.0"),
      with_files(false)
{
}

void CLevelStats::Serialize(vosk::CXmlFileSys& fs)
{
    VOSK_XML_ATTRIBUTE(fs, "time", time);
    VOSK_XML_ATTRIBUTE(fs, "drawn_objects", drawn_objects);
    VOSK_XML_ATTRIBUTE(fs, "drawn_ropes", drawn_ropes);
    VOSK_XML_ATTRIBUTE(fs, "clicked_ball", clicked_ball);
    VOSK_XML_ATTRIBUTE(fs, "drawn_pins", drawn_pins);
    VOSK_XML_ATTRIBUTE(fs, "drawing_under_the_ball", drawing_under_the_ball);
    VOSK_XML_ATTRIBUTE(fs, "erased_objects", erased_objects);
    VOSK_XML_ATTRIBUTE(fs, "has_awesome_solution", has_awesome_solution);
    // The flag itself is not stored, so a reader has to set it before the call, as
    // CSolutionManager does.
    if (!with_files)
        return;
    VOSK_XML_ELEMENT(fs, "LevelFilename", LevelFilename);
    VOSK_XML_ELEMENT(fs, "PlaybackFile", PlaybackFile);
    VOSK_XML_ELEMENT(fs, "Version", Version);
}

namespace {

// The runs alive, oldest first (a new run may start before the old one has gone).
std::vector<CGameRunStats*>& Runs()
{
    static std::vector<CGameRunStats*> runs;
    return runs;
}

}  // namespace

CGameRunStats::CGameRunStats() { Runs().push_back(this); }

CGameRunStats::~CGameRunStats()
{
    std::vector<CGameRunStats*>& runs = Runs();
    // Removed by address, not popped from the back: when an older run goes after a newer one has
    // started, the newer one must stay current.
    runs.erase(std::remove(runs.begin(), runs.end(), this), runs.end());
}

CLevelStats* GetGlobalLevelStats()
{
    const std::vector<CGameRunStats*>& runs = Runs();
    return runs.empty() ? nullptr : &runs.back()->stats;
}

}  // namespace pindle
