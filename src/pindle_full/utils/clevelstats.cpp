#include "pindle_full/utils/clevelstats.h"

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
    if (!with_files)
        return;
    VOSK_XML_ELEMENT(fs, "LevelFilename", LevelFilename);
    VOSK_XML_ELEMENT(fs, "PlaybackFile", PlaybackFile);
    VOSK_XML_ELEMENT(fs, "Version", Version);
}

CLevelStats* GetGlobalLevelStats()
{
    static CLevelStats global;
    return &global;
}

}  // namespace pindle
