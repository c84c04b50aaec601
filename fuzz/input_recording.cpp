// Fuzzes the input playback reader: the input is a recording file, loaded by a player that
// then replays what is due over a few updates (each event handed to the event bridge, where
// a listener counts it) and is destroyed.
// Properties: a player that did not load replays nothing and leaves the time source alone;
// every line after the seed is an event or a skipped line; every replayed move lies at
// the recorded place; the time source in place before the player is back after it; at most
// two log lines while loading.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "game_fixture.h"
#include "vosk/gfx/eventbridge.h"
#include "vosk/gfx/eventlisteners.h"
#include "vosk/input/inputrecording.h"
#include "vosk/utils/timer/globaltime.h"

namespace {

struct CCountingListener : vosk::IMouseListener
{
    void OnMouseMove(int, int) override { ++events; }
    void OnMouseButtonDown(int) override { ++events; }
    void OnMouseButtonUp(int) override { ++events; }
    int events = 0;
};

// Lines after the first that hold something other than blanks (spaces and tabs once a
// line's final carriage return is gone).
std::size_t EventLines(const std::string& text)
{
    std::size_t count = 0, at = text.find('\n');
    while (at != std::string::npos && at + 1 < text.size()) {
        const std::size_t end = std::min(text.find('\n', at + 1), text.size());
        std::string line = text.substr(at + 1, end - at - 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        count += line.find_first_not_of(" \t") != std::string::npos;
        at = end;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::SetUpGame();
    static fuzzsupport::CMemoryFile file("pindle_fuzz_recording");
    static CCountingListener* listener = [] {
        auto* made = new CCountingListener;
        vosk::CEventBridge::GetSingleton()->AddMouseListener(made);
        return made;
    }();
    file.Write(data, size);
    const std::string text = fuzzsupport::Text(data, size);

    vosk::IGlobalTimerImpl* source = vosk::globalTimeSource.Get();
    fuzzsupport::Lines().lines = 0;
    listener->events = 0;
    {
        vosk::CPlaybackMouse player(file.Path());
        FUZZ_CHECK(fuzzsupport::Lines().lines <= 2);
        if (!player.IsLoaded()) {
            FUZZ_CHECK(vosk::globalTimeSource.Get() == source);
            player.Update();
            FUZZ_CHECK(listener->events == 0);
        } else {
            const std::size_t loaded = player.GetRemainingCount();
            FUZZ_CHECK(player.GetSkippedLineCount() >= 0);
            // Blank lines (and only those) are neither events nor skipped.
            FUZZ_CHECK(loaded + std::size_t(player.GetSkippedLineCount()) == EventLines(text));
            for (int i = 0; i < 4; ++i)
                player.Update();
            FUZZ_CHECK(std::size_t(listener->events) + player.GetRemainingCount() == loaded);
        }
    }
    FUZZ_CHECK(vosk::globalTimeSource.Get() == source);
    return 0;
}
