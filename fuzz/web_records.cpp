// Fuzzes the files of the online services: the first byte of the input picks the reader, the
// rest is the file. 0: the remembered account "updates/userinfo.xml"; 1: the server settings
// "updates/server.xml"; 2: a downloaded update's checksum file, read by ReadFirstNonEmptyLine
// and checked against a data file by CheckUpdateChecksum; 3: the web cache's index
// "cache/cache_manager.xml".
// Properties: a refused account or settings file leaves the record as it was; an account read
// is saved and read back as the same account; the first non-empty line is trimmed (no blank
// or tab at its front, no blank, tab or carriage return at its back) and one line, and the
// update passes its check exactly when that line is the data file's checksum; the cache keeps
// only entries whose files lie directly in its folder, and its index written, read back over
// itself and written again is the same.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game_fixture.h"
#include "xml_fixture.h"
#include "pindle_full/cwebfilecache.h"
#include "pindle_full/cwebrecords.h"
#include "pindle_full/digests.h"
#include "vosk/utils/crypt/checksum.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/xml/xml_stream_handler.h"

namespace {

// Saved accounts go to memory: each save is flushed to its disk before the rename.
const std::string& SaveFolder()
{
    // Kept to the end of the process: the folder is removed at exit, after static objects go.
    static const std::string* folder = [] {
        auto* made = new std::string("/dev/shm/pindle_fuzz_web_records_" + std::to_string(::getpid()));
        std::filesystem::create_directories(*made);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(SaveFolder(), ignored);
        });
        return made;
    }();
    return *folder;
}

void FuzzUserInfo(const std::string& path)
{
    pindle::CUserInfo info;
    info.EmailAddress = "tarn@example.invalid";
    info.remember_me = true;
    if (!pindle::LoadUserInfo(info, path)) {
        FUZZ_CHECK(info.EmailAddress == "tarn@example.invalid" && info.remember_me);
        return;
    }
    const std::string saved = SaveFolder() + "/userinfo.xml";
    FUZZ_CHECK(pindle::SaveUserInfo(info, saved));
    pindle::CUserInfo again;
    FUZZ_CHECK(pindle::LoadUserInfo(again, saved));
    FUZZ_CHECK(again.EmailAddress == info.EmailAddress);
    FUZZ_CHECK(again.remember_me == info.remember_me);
}

void FuzzServerConfig(const std::string& path)
{
    pindle::CWebServerConfig config;
    config.ServerAddress = "https://example.invalid/";
    config.UpdateServer = "https://example.invalid/update/";
    if (!pindle::LoadWebServerConfig(config, path))
        FUZZ_CHECK(config.ServerAddress == "https://example.invalid/" &&
                   config.UpdateServer == "https://example.invalid/update/");
}

// What trimming takes away: blanks and tabs at the front, blanks, tabs and carriage returns at
// the back (a carriage return at the front stays).
bool IsTrimmedFront(char c) { return c == ' ' || c == '\t'; }
bool IsTrimmedBack(char c) { return c == ' ' || c == '\t' || c == '\r'; }

void FuzzChecksumFile(const std::string& path)
{
    static const std::string dataFile = [] {
        const std::string made = SaveFolder() + "/update.dat";
        std::ofstream(made, std::ios::binary) << "an update of invented words\n";
        return made;
    }();
    static const std::string checksum = vosk::GetFileChecksum(dataFile, 32);
    const std::string line = pindle::ReadFirstNonEmptyLine(path);
    FUZZ_CHECK(line.find('\n') == std::string::npos);
    FUZZ_CHECK(line.empty() || (!IsTrimmedFront(line.front()) && !IsTrimmedBack(line.back())));
    pindle::CUpdateInfo update;
    update.update_version = "1.9.0";
    update.update_from_version = "1.8.0";
    update.checksum_file = path;
    update.filename = dataFile;
    FUZZ_CHECK(pindle::CheckUpdateChecksum(update) == (line == checksum));
    FUZZ_CHECK(pindle::IsUpdateReady("1.8.0", update) == (line == checksum));
    FUZZ_CHECK(!pindle::IsUpdateReady("1.9.0", update));
}

void FuzzCacheIndex(const std::string& text)
{
    // Kept for the whole run: its destructor would save the index.
    static pindle::CWebFileCache* cache = new pindle::CWebFileCache;
    static const std::string folder =
        std::filesystem::path(vosk::GetUserDataWritePath("cache/cache_manager.xml")).parent_path().string() + "/";
    const fuzzsupport::CTree tree = fuzzsupport::ParseAsFile(text);
    if (!tree)
        return;
    vosk::XmlConvertTo(tree.get(), *cache);
    for (const auto& [key, file] : cache->GetEntries()) {
        FUZZ_CHECK(file.compare(0, folder.size(), folder) == 0);
        FUZZ_CHECK(file.find('/', folder.size()) == std::string::npos);
        FUZZ_CHECK(cache->GetFile(key) == file);
    }
    const fuzzsupport::CTree first(vosk::XmlConvertFrom(*cache, "WebCache"));
    FUZZ_CHECK(first);
    const fuzzsupport::CTree read = fuzzsupport::ParseAsFile(vosk::XmlTreeToString(first.get()));
    FUZZ_CHECK(read);
    vosk::XmlConvertTo(read.get(), *cache);
    const fuzzsupport::CTree second(vosk::XmlConvertFrom(*cache, "WebCache"));
    FUZZ_CHECK(fuzzsupport::SameTree(first.get(), second.get()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::SetUpGame();
    if (size == 0)
        return 0;
    static fuzzsupport::CMemoryFile file("pindle_fuzz_web_records");
    file.Write(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0: FuzzUserInfo(file.Path()); break;
    case 1: FuzzServerConfig(file.Path()); break;
    case 2: FuzzChecksumFile(file.Path()); break;
    default: FuzzCacheIndex(fuzzsupport::Text(data + 1, size - 1)); break;
    }
    return 0;
}
