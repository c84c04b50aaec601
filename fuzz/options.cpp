// Fuzzes the option files and the installation identity: the first byte of the input picks
// the reader, the rest is the file. 0 to 2: the debug, gameplay and game option files, read
// into their records as the global options read them (a record of built-in defaults first),
// written and read back. 3: the identity file "userid.txt" of the player's data folder.
// Properties: a record written and read into fresh defaults writes the same again (the
// reader refuses "nan" and "inf", so this also holds no field at a number that is not finite); the identity read is one line that reads back
// as itself (a bad file was replaced by a valid one), whatever the file held.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "game_fixture.h"
#include "xml_fixture.h"
#include "pindle_full/installationid.h"
#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/options/coptionsgame.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/xml/xml_file.h"

namespace {

template <class T>
void FuzzRecord(const std::string& path, const char* root)
{
    T record;
    vosk::LoadXmlFile(record, path, root);
    const fuzzsupport::CTree first(vosk::XmlConvertFrom(record, root));
    FUZZ_CHECK(first);
    T again;
    vosk::XmlConvertTo(first.get(), again);
    const fuzzsupport::CTree second(vosk::XmlConvertFrom(again, root));
    FUZZ_CHECK(fuzzsupport::SameTree(first.get(), second.get()));
}

void FuzzIdentity(const std::uint8_t* data, std::size_t size)
{
    const std::string path = vosk::GetUserDataWritePath("userid.txt");
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const std::string line = pindle::ReadInstallationId();
    FUZZ_CHECK(!line.empty() && line.find('\n') == std::string::npos);
    FUZZ_CHECK(pindle::ReadInstallationId() == line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::SetUpGame();
    if (size == 0)
        return 0;
    static fuzzsupport::CMemoryFile file("pindle_fuzz_options");
    file.Write(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0: FuzzRecord<pindle::COptionsDebug>(file.Path(), "DebugOptions"); break;
    case 1: FuzzRecord<pindle::COptionsGameplay>(file.Path(), "GameplayOptions"); break;
    case 2: FuzzRecord<pindle::COptionsGame>(file.Path(), "GameOptions"); break;
    default: FuzzIdentity(data + 1, size - 1); break;
    }
    return 0;
}
