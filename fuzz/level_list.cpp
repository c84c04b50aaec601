// Fuzzes the level list and the player's list ("data/level_list.xml" and
// "data/player_level_list.xml", one reader): the input is read over a list that already holds
// three levels, a star and a last-played level, as the player's list is read over the shipped
// one, then written as the file is written and read back.
// Properties: a file that gives no element changes nothing; after a load every entry's index
// lies in 0..9999, the file's index 0 stays empty, and the star count is not negative; the
// list written, read back over itself, writes the same again (as the player's list, saved
// and loaded at the next start, over the same shipped list); a list of the current version
// or later read into a fresh list writes the same too.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game_fixture.h"
#include "xml_fixture.h"
#include "pindle_full/cpindlelevellist.h"
#include "vosk/utils/xml/xml_stream_handler.h"

namespace {

const int kCurrentVersion = 2;

fuzzsupport::CTree Written(const pindle::CPindleLevelList& list)
{
    return fuzzsupport::CTree(vosk::XmlConvertFrom(list, "LevelList"));
}

// The list as the game saves it and reads it back from the file.
fuzzsupport::CTree SavedAndRead(const pindle::CPindleLevelList& list)
{
    const fuzzsupport::CTree tree = Written(list);
    FUZZ_CHECK(tree);
    return fuzzsupport::ParseAsFile(vosk::XmlTreeToString(tree.get()));
}

// The shipped list the player's list is read over.
void Prepare(pindle::CPindleLevelList& list)
{
    list.AddLevel("data/levels/mind_the_gap.xml");
    list.AddLevel("data/levels/rope_bridge.xml");
    list.AddLevel("data/levels/rocket_ball.xml");
    list.SetLevelIslandId("data/levels/rope_bridge.xml", 1);
    list.SetLevelCompleted("data/levels/mind_the_gap.xml", true);
    list.GetStarManager().SetStar("data/levels/mind_the_gap.xml", 1);
    list.SetLastPlayedLevel("data/levels/mind_the_gap.xml");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::SetUpGame();
    static fuzzsupport::CMemoryFile file("pindle_fuzz_level_list");
    file.Write(data, size);

    pindle::CPindleLevelList list;
    Prepare(list);
    const fuzzsupport::CTree before = Written(list);
    if (!list.LoadFromFile(file.Path())) {
        FUZZ_CHECK(fuzzsupport::SameTree(before.get(), Written(list).get()));
        return 0;
    }
    FUZZ_CHECK(list.GetLevelCount() <= 10000);
    FUZZ_CHECK(list.GetLevelFilename(0).empty());
    FUZZ_CHECK(list.GetStarManager().GetStarCount(false) >= 0);
    for (int i = 1; i < list.GetLevelCount(); ++i) {
        const std::string name = list.GetLevelFilename(i);
        FUZZ_CHECK(name.empty() || !list.GetLevelName(name).empty());
    }

    const fuzzsupport::CTree first = Written(list);
    const fuzzsupport::CTree read = SavedAndRead(list);
    FUZZ_CHECK(read);
    vosk::XmlConvertTo(read.get(), list);
    FUZZ_CHECK(fuzzsupport::SameTree(first.get(), Written(list).get()));

    if (list.GetVersion() >= kCurrentVersion) {
        pindle::CPindleLevelList fresh;
        vosk::XmlConvertTo(read.get(), fresh);
        FUZZ_CHECK(fuzzsupport::SameTree(first.get(), Written(fresh).get()));
    }
    return 0;
}
