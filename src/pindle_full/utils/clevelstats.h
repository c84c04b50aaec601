#pragma once
// pindle::CLevelStats: the statistics of one played level or one stored solution: play time,
// the player's counted actions, the awesome mark, and which level and solution file it
// belongs to. A plain copyable value.
//
// XML form, one Serialize for both directions (vosk::XmlConvertTo reads an element,
// vosk::CXmlFileSys::WriteValue appends one): the eight attributes "time", "drawn_objects",
// "drawn_ropes", "clicked_ball", "drawn_pins", "drawing_under_the_ball", "erased_objects",
// "has_awesome_solution"; and, only while `with_files` is set, the child elements
// "LevelFilename", "PlaybackFile" and "Version". Missing attributes and children keep their
// fields; unknown ones are ignored.
//
// CGameRunStats: the record that adds up the play time of one run of the game; the game's
// manager task owns it, so every run starts from zero. GetGlobalLevelStats gives the record
// of the newest run still alive, null while none is.
// Main thread only.

#include <string>

namespace vosk {
class CXmlFileSys;
}

namespace pindle {

class CLevelStats
{
public:
    CLevelStats();

    void Serialize(vosk::CXmlFileSys& fs);

    unsigned int time;            // milliseconds of level play
    int drawn_objects;
    int drawn_ropes;
    int clicked_ball;
    int drawn_pins;
    int drawing_under_the_ball;   // times a drawing was found lifting the ball
    int erased_objects;
    bool has_awesome_solution;
    std::string LevelFilename;    // the level the record belongs to
    std::string Version;          // of the solution format the record came from
    std::string PlaybackFile;     // the solution file the record describes
    bool with_files;              // the XML form carries the three texts
};

// One run's record: current from its making until it goes.
class CGameRunStats
{
public:
    CGameRunStats();
    ~CGameRunStats();
    CGameRunStats(const CGameRunStats&) = delete;
    CGameRunStats& operator=(const CGameRunStats&) = delete;

    CLevelStats stats;
};

// The record of the newest run alive, or null.
CLevelStats* GetGlobalLevelStats();

}  // namespace pindle
