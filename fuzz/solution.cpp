// Fuzzes the player's solution files: the input is opened by a playback player as a solution
// file ("*.xml") and as the recorder's temporary recording ("*.tmp"); the solution read is
// saved again and read back; the map's statistics scan reads the input into a solution
// manager; and the input is loaded as the manager's own file ("data/solution_manager.xml")
// over a manager that holds one record.
// Properties: a temporary recording's events come sorted by time; a solution saved from
// whatever was read reads back with the same checksum text, the same events and no checksum
// mismatch; a manager written, read into a fresh manager and written again gives the same
// file; a manager file that gives no element leaves the manager as it was.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game_fixture.h"
#include "xml_fixture.h"
#include "pindle_full/cplaybackplayer.h"
#include "pindle_full/solutionscan.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "vosk/utils/xml/xml_stream_handler.h"

namespace {

// Saved solutions go to memory: each save is flushed to its disk before the rename.
const std::string& SaveFolder()
{
    // Kept to the end of the process: the folder is removed at exit, after static objects go.
    static const std::string* folder = [] {
        auto* made = new std::string("/dev/shm/pindle_fuzz_solution_" + std::to_string(::getpid()));
        std::filesystem::create_directories(*made);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(SaveFolder(), ignored);
        });
        return made;
    }();
    return *folder;
}

fuzzsupport::CTree Written(const pindle::CSolutionManager& manager)
{
    return fuzzsupport::CTree(vosk::XmlConvertFrom(manager, "SolutionManager"));
}

// Written, saved as text, read into a fresh manager and written again: the same.
void CheckManagerRoundTrip(const pindle::CSolutionManager& manager)
{
    const fuzzsupport::CTree first = Written(manager);
    FUZZ_CHECK(first);
    const fuzzsupport::CTree read = fuzzsupport::ParseAsFile(vosk::XmlTreeToString(first.get()));
    FUZZ_CHECK(read);
    pindle::CSolutionManager again;
    vosk::XmlConvertTo(read.get(), again);
    FUZZ_CHECK(fuzzsupport::SameTree(first.get(), Written(again).get()));
    // The challenge queries of every stored level.
    for (const auto& level : again.GetSolutions()) {
        (void)again.HasElegantSolution(level.first);
        (void)again.HasOldSchoolSolution(level.first);
        (void)again.HasAwesomeSolution(level.first);
        (void)again.HasNoPinsSolution(level.first);
        (void)again.HasNoRopesSolution(level.first);
    }
}

bool SameEvents(const pindle::CPlaybackPlayer& a, const pindle::CPlaybackPlayer& b)
{
    if (a.GetEvents().size() != b.GetEvents().size())
        return false;
    for (std::size_t i = 0; i < a.GetEvents().size(); ++i) {
        const pindle::CPlaybackEvent& x = a.GetEvents()[i];
        const pindle::CPlaybackEvent& y = b.GetEvents()[i];
        if (x.time != y.time || x.action != y.action || x.x != y.x || x.y != y.y || !(x.colour == y.colour) ||
            (x.stroke != nullptr) != (y.stroke != nullptr))
            return false;
    }
    return true;
}

void FuzzSolutionFile(const std::string& path)
{
    pindle::CPlaybackPlayer player;
    player.Open(path);
    const std::string saved = SaveFolder() + "/saved.xml";
    if (!player.SaveSolution(saved))
        return;
    const int linesBefore = fuzzsupport::Lines().lines;
    pindle::CPlaybackPlayer again;
    again.Open(saved);
    FUZZ_CHECK(fuzzsupport::Lines().lines == linesBefore);  // no checksum mismatch, nothing refused
    FUZZ_CHECK(again.GetChecksumText() == player.GetChecksumText());
    FUZZ_CHECK(again.GetLevelFileName() == player.GetLevelFileName());
    FUZZ_CHECK(SameEvents(player, again));
}

void FuzzTemporaryRecording(const std::string& path)
{
    pindle::CPlaybackPlayer player;
    player.Open(path);
    const auto& events = player.GetEvents();
    for (std::size_t i = 1; i < events.size(); ++i)
        FUZZ_CHECK(events[i - 1].time <= events[i].time);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::SetUpGame();
    static fuzzsupport::CMemoryFile file("pindle_fuzz_solution");
    static const bool linked = file.LinkAs("solutions/input.xml") && file.LinkAs("solutions/input.tmp");
    FUZZ_CHECK(linked);
    file.Write(data, size);

    FuzzSolutionFile("solutions/input.xml");
    FuzzTemporaryRecording("solutions/input.tmp");

    pindle::CSolutionManager scanned;
    pindle::ReadSolutionStatistics("solutions/input.xml", scanned);
    CheckManagerRoundTrip(scanned);

    pindle::CSolutionManager manager;
    pindle::CLevelStats record;
    record.time = 5120;
    record.PlaybackFile = "data/solutions/one.xml";
    manager.AddSolution("data/levels/One.xml", record);
    const fuzzsupport::CTree before = Written(manager);
    if (!manager.Load(file.Path(), "SolutionManager")) {
        FUZZ_CHECK(fuzzsupport::SameTree(before.get(), Written(manager).get()));
        return 0;
    }
    CheckManagerRoundTrip(manager);
    return 0;
}
