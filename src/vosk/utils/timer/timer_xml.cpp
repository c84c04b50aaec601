// The XML form of a timer: children "time" and, for a paused timer, "pause".
#include "vosk/utils/timer/timer.h"
#include "vosk/utils/xml/xml_filesys.h"

namespace vosk {

void CTimer::Serialize(CXmlFileSys& fs)
{
    if (fs.IsWriting()) {
        VOSK_XML_KEY(fs);
        fs.WriteValue(GetTime(), "time");
        if (paused) {
            VOSK_XML_KEY(fs);
            fs.WriteValue(true, "pause");
        }
        return;
    }
    if (!fs.IsReading())
        return;

    bool haveTime = false;
    std::uint32_t loaded = 0;
    VOSK_XML_KEY(fs);
    if (fs.HasChild("time")) {
        fs.ReadValue(loaded, "time");
        haveTime = true;
        SetTimeSigned(loaded);
    }
    bool pause = paused;  // without a "pause" child the state stays as it was
    VOSK_XML_KEY(fs);
    if (fs.HasChild("pause"))
        fs.ReadValue(pause, "pause");
    if (pause)
        Pause();
    else
        Resume();
    if (paused && haveTime)
        stored = loaded;
}

}  // namespace vosk
