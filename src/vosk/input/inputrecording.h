#pragma once
// Recording and replaying the mouse input of a run, so that a fault seen once can be seen
// again. The debug task owns at most one device and calls its Update once per frame.
//
// Recording file, one record per line:
//   first line   the seed: calendar seconds at the start of the recording
//   "t mm x y"   pointer moved to (x, y)
//   "t md b"     button bit b pressed
//   "t mu b"     button bit b released
// t is the application timer's time in milliseconds when the event was delivered.
//
// Both devices seed the random generators from the file's seed (SeedRandomForReplay) and
// hold the clock seeding of later tasks while they live, so the recorded run and its
// replay draw the same numbers. The player installs a time source of its own and paces
// the application timer so that every event is replayed in the frame where the
// application time reaches the recorded time; when it goes, the time source that was in
// place before it is put back. Keyboard input is not recorded.
// Main thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "vosk/gfx/eventlisteners.h"
#include "vosk/utils/smartptr/smartptr.h"
#include "vosk/utils/timer/globaltime.h"

namespace vosk {

class ITaskRecordingDeviceImpl
{
public:
    virtual ~ITaskRecordingDeviceImpl() = default;
    // Called by the debug task once per frame.
    virtual void Update() = 0;
};

// Appends every move, press and release that the event bridge delivers to the file; the
// file is opened, appended and closed for each event, so it is complete at any moment.
// The file is created or emptied first, except an existing file whose first line is not a
// recording's seed (or a path that is not a regular file): that is refused with one error
// line and nothing is recorded. The first failed append logs one error line.
class CRecordMouse : public IMouseListener, public ITaskRecordingDeviceImpl
{
public:
    explicit CRecordMouse(const std::string& fileName);
    ~CRecordMouse() override;  // leaves the event bridge
    CRecordMouse(const CRecordMouse&) = delete;
    CRecordMouse& operator=(const CRecordMouse&) = delete;

    void Update() override {}

    void OnMouseMove(int x, int y) override;
    void OnMouseRelativeMove(int, int) override {}
    void OnMouseButtonDown(int buttons) override;
    void OnMouseButtonUp(int buttons) override;

    bool IsRecording() const { return recording; }
    const std::string& GetFileName() const { return fileName; }

private:
    void Append(const std::string& line);

    std::string fileName;
    bool recording;
    bool writeFailed;
};

// The time source that the player installs: it reads what the player sets.
class CPlaybackTimer : public IGlobalTimerImpl
{
public:
    std::uint32_t GetTicks() override { return time; }
    void SetTime(std::uint32_t ms) { time = ms; }

private:
    std::uint32_t time = 0;
};

class CPlaybackMouse : public ITaskRecordingDeviceImpl
{
public:
    // One loaded event.
    class CPlayback
    {
    public:
        enum EAction
        {
            kMove = 0,
            kRelease = 1,
            kPress = 2,
        };

        // Hands the event to the event bridge, where platform events enter. A move carries
        // no relative motion, and says so in the log.
        void DoTheMagic() const;

        int time = 0;
        int action = kMove;
        int x = 0;
        int y = 0;
        int button = 0;
    };

    // Loads the file. A file that is missing, unreadable, not a regular file or whose first
    // line is not a number gives one error line and a player that does nothing (clock and
    // seed untouched). Otherwise the generators are seeded from the file and the player's
    // time source replaces the global one. Lines that do not parse, or whose numbers lie
    // beyond the int range, are skipped and counted in one warning line.
    explicit CPlaybackMouse(const std::string& fileName);
    // Puts the previous time source back (when the player's is still installed).
    ~CPlaybackMouse() override;
    CPlaybackMouse(const CPlaybackMouse&) = delete;
    CPlaybackMouse& operator=(const CPlaybackMouse&) = delete;

    // Replays the events whose time has come, then moves the clock on: with the real clock,
    // but never past the next event's time and never backwards.
    void Update() override;

    bool IsLoaded() const { return loaded; }
    std::size_t GetRemainingCount() const { return events.size(); }
    int GetSkippedLineCount() const { return skippedLines; }
    const std::string& GetFileName() const { return fileName; }

private:
    bool Load();
    // Moves the source on to the real clock's reading, at most to limit, never back.
    void FollowRealClock(std::int64_t limit);

    int pacingMode;  // 2: paced by the real clock
    std::string fileName;
    std::deque<CPlayback> events;
    CSmartPtr<IGlobalTimerImpl> timer;     // a CPlaybackTimer while loaded
    CSmartPtr<IGlobalTimerImpl> realTime;  // the source in place before the player
    CPlaybackTimer* playbackTimer;
    std::int32_t seed;
    int skippedLines;
    bool loaded;
    // Cleared when the player dies, so an Update that a replayed event ended stops at once.
    std::shared_ptr<bool> alive;
};

}  // namespace vosk
