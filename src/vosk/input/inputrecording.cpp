/*
 * Writes mouse events to a text file as they arrive and feeds such a file back through the event
 * bridge. Both directions share ParseInt and StripLineEnd, so the test that makes a first line
 * playable also decides whether a new recording may overwrite the file. The recorder is driven by
 * the bridge, whose move, press and release callbacks end in Append. The player loads its events
 * at construction, and each Update replays the due ones and then moves the clock it installed.
 * Each device takes the random hold only once its setup has succeeded; recording and loaded tell
 * the destructors whether there is anything to undo.
 */
#include "vosk/input/inputrecording.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/timer/globalapptimer.h"
#include "vosk/utils/timer/timer.h"

namespace vosk {

namespace {

enum class EParse
{
    kOk,
    kNotANumber,
    kOutOfRange,
};

// A whole decimal integer (optional sign) in the int range.
EParse ParseInt(const std::string& text, int& value)
{
    if (text.empty())
        return EParse::kNotANumber;
    std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size())
        return EParse::kNotANumber;
    // strtoll alone would skip leading blanks and stop quietly at a stray character, reading "12x"
    // as 12, so the digits are checked first.
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return EParse::kNotANumber;
    // strtoll does not clear errno, so an ERANGE left by an earlier call would reject a good
    // number. 2147483648 fits a long long and fails the int test instead. On failure value stays
    // untouched.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return EParse::kOutOfRange;
    value = static_cast<int>(v);
    return EParse::kOk;
}

// Runs of blanks give no empty pieces: " 12  mm" becomes "12" and "mm", and a blank line gives an
// empty vector.
std::vector<std::string> SplitAtBlanks(const std::string& line)
{
    std::vector<std::string> pieces;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t begin = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > begin)
            pieces.push_back(line.substr(begin, i - begin));
    }
    return pieces;
}

// Lets files with CR LF line ends parse: the CR left after cutting at the line feed would fail the
// digit test.
void StripLineEnd(std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

// True when a recording may create or empty the file: it does not exist, is empty, or
// is an earlier recording (its first line is a seed).
bool MayRecordOver(const std::string& path, std::string& why)
{
    std::FILE* file = nullptr;
    switch (platform::OpenRegularFile(path, file)) {
    case platform::EOpenResult::kMissing:
        return true;
    case platform::EOpenResult::kNotRegular:
        why = "it is not a regular file";
        return false;
    case platform::EOpenResult::kFailed:
        why = "it can't be read";
        return false;
    case platform::EOpenResult::kOpened:
        break;
    }
    std::string first;
    bool empty = true;
    int c;
    // Stops after 33 characters, so a big file without line ends is not read whole just to be
    // refused.
    while ((c = std::fgetc(file)) != EOF) {
        empty = false;
        if (c == '\n' || first.size() > 32)
            break;
        first.push_back(static_cast<char>(c));
    }
    std::fclose(file);
    if (empty)
        return true;
    // A file that starts with a bare line end is not empty but has no seed, so it is refused.
    StripLineEnd(first);
    int seed = 0;
    if (ParseInt(first, seed) == EParse::kOk)
        return true;
    why = "its first line is not a recording's seed";
    return false;
}

}  // namespace

// --- recorder ---

CRecordMouse::CRecordMouse(const std::string& fileName) : fileName(fileName), recording(false), writeFailed(false)
{
    std::string why;
    if (!MayRecordOver(fileName, why)) {
        CLog::GetSingleton()->Error() << "CRecordMouse - won't record into \"" << fileName << "\": " << why
                                      << std::endl;
        return;
    }
    const std::int32_t seed = static_cast<std::int32_t>(std::time(nullptr));
    if (!platform::ReplaceFileContents(fileName, std::to_string(seed) + "\n", why)) {
        CLog::GetSingleton()->Error() << "CRecordMouse - can't create the recording \"" << fileName << "\": " << why
                                      << std::endl;
        return;
    }
    // Seeding, hold and listening wait until the file exists. After an early return recording is
    // still false, so Append writes nothing and the destructor ends no hold.
    SeedRandomForReplay(seed);
    BeginRandomReplayHold();
    CEventBridge::GetSingleton()->AddMouseListener(this);
    recording = true;
}

CRecordMouse::~CRecordMouse()
{
    if (recording)
        EndRandomReplayHold();
}

void CRecordMouse::Append(const std::string& line)
{
    if (!recording)
        return;
    // The callers' text starts with a blank, which separates it from the time: 1500 and " mm 10
    // 20" give "1500 mm 10 20".
    const std::string text = std::to_string(CGlobalAppTimer::GetSingleton()->GetTime()) + line + "\n";
    std::FILE* file = std::fopen(fileName.c_str(), "a");
    bool written = file != nullptr;
    // errno is saved at the first failing call, because fclose and the logging may change it
    // before strerror reads it.
    int error = errno;
    if (file) {
        written = std::fputs(text.c_str(), file) >= 0;
        if (!written)
            error = errno;
        // The text may still sit in the stream's buffer, so a full disk can show up only at
        // fclose. An earlier fputs error keeps its own code.
        if (std::fclose(file) != 0 && written) {
            written = false;
            error = errno;
        }
    }
    // Later events still try to append after a failure; only the logging stops.
    if (!written && !writeFailed) {
        writeFailed = true;
        CLog::GetSingleton()->Error() << "CRecordMouse - can't append to the recording \"" << fileName
                                      << "\": " << std::strerror(error) << std::endl;
    }
}

void CRecordMouse::OnMouseMove(int x, int y)
{
    Append(" mm " + std::to_string(x) + " " + std::to_string(y));
}

void CRecordMouse::OnMouseButtonDown(int buttons)
{
    Append(" md " + std::to_string(buttons));
}

void CRecordMouse::OnMouseButtonUp(int buttons)
{
    Append(" mu " + std::to_string(buttons));
}

// --- player ---

void CPlaybackMouse::CPlayback::DoTheMagic() const
{
    CEventBridge* bridge = CEventBridge::GetSingleton();
    switch (action) {
    case kMove:
        CLog::GetSingleton()->Error()
            << "CPlaybackMouse::CPlayback::DoTheMagic() - HelperPlayback doesn't work properly with delta"
            << std::endl;
        bridge->MouseMove(x, y, 0, 0);
        break;
    case kRelease:
        bridge->MouseButtonUp(button);
        break;
    case kPress:
        bridge->MouseButtonDown(button);
        break;
    default:
        break;
    }
}

CPlaybackMouse::CPlaybackMouse(const std::string& fileName)
    : pacingMode(2),
      fileName(fileName),
      playbackTimer(nullptr),
      seed(0),
      skippedLines(0),
      loaded(false),
      alive(std::make_shared<bool>(true))
{
    (void)pacingMode;
    // A failed load leaves loaded false, which turns Update and the destructor's clean-up into
    // no-ops.
    if (!Load())
        return;
    loaded = true;
    SeedRandomForReplay(seed);
    BeginRandomReplayHold();

    // The real clock is the source in place now; another player's source is no real clock.
    realTime = globalTimeSource;
    // A CPlaybackTimer moves only when its own player sets it, so following it could leave this
    // playback standing still.
    if (realTime.IsNull() || dynamic_cast<CPlaybackTimer*>(realTime.Get()))
        realTime = new CGlobalTimerImplTimeH;
    // Start where the global time stands, so no timer sees it jump back.
    playbackTimer = new CPlaybackTimer;
    playbackTimer->SetTime(GetGlobalTime());
    // timer holds the source by its interface; playbackTimer points to the same object and is used
    // for SetTime.
    timer = playbackTimer;
    SetGlobalTimeSource(timer);
}

CPlaybackMouse::~CPlaybackMouse()
{
    *alive = false;
    if (!loaded)
        return;
    // Back to the real clock; every timer goes on from the time it shows, though playback
    // may have run ahead of the real clock.
    if (globalTimeSource == playbackTimer)
        SetGlobalTimeSource(realTime);
    EndRandomReplayHold();
}

bool CPlaybackMouse::Load()
{
    CLog* log = CLog::GetSingleton();
    if (fileName.empty()) {
        log->Error() << "CPlaybackMouse - no recording file named" << std::endl;
        return false;
    }
    std::string contents;
    platform::EOpenResult why = platform::EOpenResult::kFailed;
    if (!platform::ReadRegularFile(fileName, contents, &why)) {
        const char* reason = why == platform::EOpenResult::kMissing      ? "it doesn't exist"
                             : why == platform::EOpenResult::kNotRegular ? "it is not a regular file"
                                                                         : "it can't be read";
        log->Error() << "CPlaybackMouse - can't play back \"" << fileName << "\": " << reason << std::endl;
        return false;
    }

    std::size_t at = 0;
    // Yields the next line without its line end. A last line without a line feed still counts, and
    // a final line feed adds no empty line: for "5\n" at becomes 2, the size, and the next call
    // returns false.
    auto nextLine = [&](std::string& line) {
        if (at >= contents.size())
            return false;
        std::size_t end = contents.find('\n', at);
        if (end == std::string::npos)
            end = contents.size();
        line = contents.substr(at, end - at);
        at = end + 1;
        StripLineEnd(line);
        return true;
    };

    std::string line;
    int first = 0;
    if (!nextLine(line) || ParseInt(line, first) != EParse::kOk) {
        log->Error() << "CPlaybackMouse - can't play back \"" << fileName
                     << "\": its first line is not a recording's seed" << std::endl;
        return false;
    }
    seed = first;

    // Events keep the file's order and are not sorted by time. Blank lines are passed over without
    // counting as skipped.
    while (nextLine(line)) {
        const std::vector<std::string> pieces = SplitAtBlanks(line);
        if (pieces.empty())
            continue;
        CPlayback event;
        // The size tests come first, so no missing piece is read. Surplus pieces are ignored:
        // "1500 mu 1 x" is still a release of 1.
        bool good = pieces.size() >= 2 && ParseInt(pieces[0], event.time) == EParse::kOk;
        if (good && pieces[1] == "mm") {
            event.action = CPlayback::kMove;
            good = pieces.size() >= 4 && ParseInt(pieces[2], event.x) == EParse::kOk &&
                   ParseInt(pieces[3], event.y) == EParse::kOk;
        } else if (good && (pieces[1] == "md" || pieces[1] == "mu")) {
            event.action = pieces[1] == "md" ? CPlayback::kPress : CPlayback::kRelease;
            good = pieces.size() >= 3 && ParseInt(pieces[2], event.button) == EParse::kOk;
        } else {
            good = false;
        }
        if (good)
            events.push_back(event);
        else
            ++skippedLines;
    }
    if (skippedLines > 0)
        log->Warning() << "CPlaybackMouse - skipped " << skippedLines << " line(s) of \"" << fileName
                       << "\" that are not events" << std::endl;
    return true;
}

// With the source at 5000, the real clock at 5030 and a limit of 5010, the source goes to 5010. If
// the real clock or the limit is behind the source, it stands still.
void CPlaybackMouse::FollowRealClock(std::int64_t limit)
{
    const std::int64_t now = playbackTimer->GetTicks();
    const std::int64_t target = std::min<std::int64_t>(realTime->GetTicks(), limit);
    // target is above now, which is not negative, so the cast cannot wrap below zero; the cap
    // keeps it within the 32-bit ticks.
    if (target > now)
        playbackTimer->SetTime(static_cast<std::uint32_t>(std::min<std::int64_t>(target, UINT32_MAX)));
}

void CPlaybackMouse::Update()
{
    if (!loaded)
        return;
    const std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();
    CGlobalAppTimer* app = CGlobalAppTimer::GetSingleton();
    if (!events.empty()) {
        const std::int64_t appTime = app->GetTime();
        // A replayed event may delete this player. The local copy keeps the flag readable after
        // that, when no member may be touched.
        const std::shared_ptr<bool> living = alive;
        // Only the front event is tested, so one with a late time holds back those after it. Each
        // is copied and removed before its replay, so a nested Update would not replay it again.
        while (!events.empty() && events.front().time <= appTime) {
            const CPlayback event = events.front();
            events.pop_front();
            event.DoTheMagic();
            if (!*living)
                return;  // a listener ended the playback
        }
    }
    // After the last event the source simply follows the real clock.
    if (events.empty()) {
        FollowRealClock(kNoLimit);
        return;
    }
    // Hold the source where the application timer shows the next event's time.
    const std::int64_t offset = static_cast<std::int64_t>(playbackTimer->GetTicks()) - app->GetTime();
    FollowRealClock(events.front().time + offset);
}

}  // namespace vosk
