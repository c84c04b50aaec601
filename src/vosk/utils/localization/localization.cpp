/*
 * Looks up replacement texts by key, gathers the keys it does not know and saves the table when
 * the program ends. The exit handler and the destructor both call WriteCollected, and the written
 * flag lets only the first of them save. Serialize carries the table between memory and XML in
 * both directions.
 */
#include "vosk/utils/localization/localization.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "vosk/tasks/log.h"
#include "vosk/utils/xml/xml_file.h"

namespace vosk {

namespace {

// One table entry as stored in the file.
struct CLocalizationEntry
{
    std::string id;
    std::string value;

    void Serialize(CXmlFileSys& fs)
    {
        VOSK_XML_ATTRIBUTE(fs, "id", id);
        VOSK_XML_ELEMENT(fs, "Value", value);
    }
};

}  // namespace

const char* const CLocalization::defaultFile = "temp/localization.xml";

CLocalization::CLocalization()
{
    // The table is written from an exit handler registered after the log and the node pool
    // exist, so it runs while both are still there.
    CLog::GetSingleton();
    CXmlNode::GetMemoryPool();
    static bool registered = false;
    // The handler is registered once per program, however many instances are built; it looks up
    // the current instance when it runs.
    if (!registered) {
        registered = true;
        std::atexit(&CLocalization::WriteAtExit);
    }
}

CLocalization::~CLocalization()
{
    WriteCollected();
}

void CLocalization::WriteAtExit()
{
    // If no instance exists at exit, there is nothing to write.
    if (CLocalization* existing = GetExisting())
        existing->WriteCollected();
}

void CLocalization::WriteCollected()
{
    if (!collecting || written)
        return;
    // Set before the save, so a save that fails is not tried again by the destructor.
    written = true;
    // With an error code create_directories reports a failure without throwing, which matters in
    // an exit handler and a destructor. SaveFile is tried even then.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(defaultFile).parent_path(), ignored);
    SaveFile(defaultFile);
}

std::string CLocalization::Translate(const std::string& key)
{
    auto found = table.find(key);
    if (found != table.end())
        return found->second;
    // The key becomes its own value, so later calls find it above and get the same text back.
    if (collecting)
        table.emplace(key, key);
    return key;
}

void CLocalization::Serialize(CXmlFileSys& fs)
{
    if (fs.IsReading()) {
        // Reading replaces the table instead of merging into it, so texts collected earlier are
        // dropped.
        table.clear();
        std::vector<CLocalizationEntry> entries;
        XmlNodesToContainer(fs, entries, "Entry");
        for (const CLocalizationEntry& entry : entries)
            table.emplace(entry.id, entry.value);
    } else if (fs.IsWriting()) {
        // The map is ordered, so entries are written in key order whatever order the texts were
        // asked for.
        for (const auto& [id, value] : table) {
            VOSK_XML_KEY(fs);
            fs.WriteValue(CLocalizationEntry{id, value}, "Entry");
        }
    }
}

bool CLocalization::LoadFile(const std::string& path)
{
    return LoadXmlFile(*this, path, "Locales");
}

bool CLocalization::SaveFile(const std::string& path) const
{
    return SaveXmlFile(*this, path, "Locales");
}

}  // namespace vosk
