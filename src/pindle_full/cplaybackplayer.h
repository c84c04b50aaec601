#pragma once
// pindle::CPlaybackPlayer: a recorded solution as a list of timed events, read from a solution
// file or from the recorder's temporary recording, and the writer of solution files.
//
// Open reads a name ending in "tmp" (case-sensitive) as a temporary recording: line 1 the
// level file name (an empty or missing line 1 leaves the player as it was), then one event per
// line, "action|time|x|y|stroke file|colour" split at "|" with empty pieces dropped. A line of
// fewer than 4 pieces ends the reading (earlier events stay); a line with a number that does
// not read is skipped with one line; a stroke file that cannot be read gives an empty stroke.
// The colour is hexadecimal, red in the lowest 8 bits, alpha in the highest. The events are
// then sorted by time, equal times in file order.
//
// A name ending in "xml" is read as a solution file: the lines between the "<LevelData>" and
// "</LevelData>" lines are the level text (each without its indent, entities decoded, the one
// line end the writer added dropped), every other line belongs to the document, which is
// read under the root "Playback": "Level", "LevelStats", "Checksum" and every "PlaybackData"
// in document order (a stroke that reads back empty is dropped). Then the stored checksum is
// opened and compared with the checksum text of what was read; a difference logs
// "Solution, checksum mismatch" and the player plays anyway. A file that cannot be read or
// parsed leaves the player empty (and logs the mismatch). Lines lose a trailing "\r".
//
// SaveSolution reads the level text from the level file, seals the checksum text and writes
// the document (root "Playback" version "1.2.0") through the safe-save path; the level text is
// escaped like any element text, so a level holding "</LevelData>" cannot cut it short.
// The checksum text: level file name, the 32-character content checksum of the level text
// ("" for none), the statistics' seven counters when there are statistics, then action and
// time of every event. GetLevelXml gives the tree of the level text only when the whole text
// parses (a text cut short gives none).
//
// Update, once per fixed step, counts the step and replays every event whose time has come,
// in list order (the first Update replays the events of time 0 and 1). Before a stroke event
// it shows a preview: once the counter has passed the next preview step, the stroke is drawn
// slowly (CreateDrawing under SetSlowDrawing) over the time left until its event, (event
// time - counter) x 16.666666 ms; a stroke smaller than 30 x 30 pixels gets none and the next
// check moves 1000 steps on. Replaying needs the controller: clicks move its mouse and press
// and release button 4 (action 1) or 1 (action 4); a stroke sets the drawing colour when one
// was recorded (alpha not 0) and goes to ReplayMousePath with the preview sprite; actions 3
// and 5 run "Game::LoadNextLevel()" and "Game::Reset()" in the global console. A stroke event
// without a stroke replays nothing. After each event the preview ends and the next check
// comes 2 to 120 steps later (vosk::Random). Without a controller events are dropped unplayed.
// OnNextLevel restarts the counter and drops the preview; the events stay. Main thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "pindle_full/cstrokecanvas.h"
#include "pindle_full/iplayback.h"
#include "pindle_full/utils/clevelstats.h"
#include "vosk/utils/color/color.h"

namespace vosk {
class CXmlFileSys;
}

namespace pindle {

// The action codes of a playback file: the recorder writes them, the player reads them.
namespace playback {
enum EAction
{
    kRightClick = 1,
    kStroke = 2,
    kNextLevel = 3,
    kLeftClick = 4,
    kReset = 5,
};
}  // namespace playback

class CMousePath;
class CPindleDrawingData;

// One recorded action at a fixed step.
struct CPlaybackEvent
{
    CPlaybackEvent();
    ~CPlaybackEvent();
    CPlaybackEvent(CPlaybackEvent&&) noexcept;
    CPlaybackEvent& operator=(CPlaybackEvent&&) noexcept;

    std::uint32_t time = 0;
    int action = 0;  // 1 right click, 2 stroke, 3 next level, 4 left click, 5 reset
    int x = 0;
    int y = 0;
    std::unique_ptr<CMousePath> stroke;   // action 2 only
    vosk::CColor<unsigned char> colour;   // all 0 when none was recorded

    void Serialize(vosk::CXmlFileSys& fs);
};

class CPlaybackPlayer : public IPlayback
{
public:
    static const char* const kSolutionVersion;  // "1.2.0"

    CPlaybackPlayer();
    ~CPlaybackPlayer() override;

    bool IsRecorder() override { return false; }
    vosk::CXmlNode* GetLevelXml() override;
    void Update() override;
    void OnNextLevel() override;

    void Open(const std::string& fileName);
    // Copies the record (null: nothing happens).
    void SetLevelStats(const CLevelStats* stats);
    // False (with one log line) when the file could not be written.
    bool SaveSolution(const std::string& path);

    std::string GetChecksumText() const;
    // The solution document's root, both directions.
    void Serialize(vosk::CXmlFileSys& fs);

    const std::deque<CPlaybackEvent>& GetEvents() const { return events; }
    const std::string& GetLevelFileName() const { return levelFileName; }
    const std::string& GetLevelData() const { return levelData; }
    const std::string& GetChecksum() const { return checksum; }
    const CLevelStats* GetLevelStatsRecord() const { return levelStats.get(); }
    // Appends an event (the events are replayed in list order).
    void AddEvent(CPlaybackEvent event) { events.push_back(std::move(event)); }
    std::uint32_t GetNextPreviewStep() const { return nextPreviewStep; }
    bool IsPreviewShown() const { return previewShown; }
    const CSpriteHandle& GetPreviewSprite() const { return previewSprite; }
    const CPindleDrawingData* GetPreviewDrawing() const { return previewDrawing.get(); }
    // The drawing time of the last preview shown, in ms.
    unsigned int GetPreviewTime() const { return previewTime; }

private:
    void ReadTemporaryRecording(const std::string& fileName);
    void ReadSolutionFile(const std::string& fileName);
    void ShowPreview();
    void Replay(CPlaybackEvent& event);
    void EndPreview();

    std::deque<CPlaybackEvent> events;
    std::string levelFileName;
    std::unique_ptr<CLevelStats> levelStats;
    std::string levelData;
    std::string checksum;
    std::uint32_t nextPreviewStep = 0;
    bool previewShown = false;
    CSpriteHandle previewSprite;
    std::unique_ptr<CPindleDrawingData> previewDrawing;
    unsigned int previewTime = 0;
};

}  // namespace pindle
