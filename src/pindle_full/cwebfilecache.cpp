/*
 * Keeps a map from web keys to downloaded files, loaded from an XML index at construction and
 * written back at destruction. The constructor checks the index file first, then LoadXmlFile fills
 * the map through Serialize, which also does the writing for Save. MakeFileName only proposes a
 * path; the caller downloads to it and then calls AddFile, after which HasFile and GetFile find
 * it.
 */
#include "pindle_full/cwebfilecache.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "vosk/tasks/log.h"
#include "vosk/utils/crypt/checksum.h"
#include "vosk/utils/files/fileutils.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/string/vosk_string.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

namespace {

const char* const kIndexFile = "cache/cache_manager.xml";
const char* const kRootName = "WebCache";
const char* const kEntryElement = "Entry";
const char* const kIdAttribute = "id";
const char* const kValueElement = "Value";

// The folder part of a path, without its trailing "/"; "." for a bare name.
std::string FolderOf(const std::string& path)
{
    // "a/cache/x.xml" gives "a/cache".
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

CWebFileCache::CWebFileCache()
{
    // The write path decides the folder because MakeFileName puts new files there; IsInCacheFolder
    // compares against it, so it must be set before the index is loaded.
    cacheFolder = FolderOf(vosk::GetUserDataWritePath(kIndexFile));
    const std::string path = vosk::GetUserDataReadPath(kIndexFile);
    struct stat info;
    // Having no index yet is normal on a first start, so nothing is logged.
    if (::stat(path.c_str(), &info) != 0)
        return;
    // Size and type are tested before the file is opened, so that an oversized file is never read
    // into memory.
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxIndexBytes || !S_ISREG(info.st_mode)) {
        vosk::CLog::GetSingleton()->Warning()
            << "Web cache: the index " << path << " is not a file of at most " << kMaxIndexBytes
            << " bytes; starting empty" << std::endl;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (text.find('\0') != std::string::npos) {
        vosk::CLog::GetSingleton()->Warning() << "Web cache: the index " << path << " is not text; starting empty"
                                              << std::endl;
        return;
    }
    if (!vosk::LoadXmlFile(*this, path, kRootName)) {
        vosk::CLog::GetSingleton()->Warning() << "Web cache: couldn't read the index " << path << std::endl;
        return;
    }
    if (refusedEntries > 0)
        vosk::CLog::GetSingleton()->Warning() << "Web cache: dropped " << refusedEntries << " entries of " << path
                                              << " (outside the cache folder or repeated)" << std::endl;
}

CWebFileCache::~CWebFileCache()
{
    // Saving comes before the clearing; the other way round would write an empty index.
    if (saveOnExit)
        Save();
    index.clear();
}

bool CWebFileCache::Save() const
{
    return vosk::SaveXmlFile(*this, vosk::GetUserDataWritePath(kIndexFile), kRootName);
}

bool CWebFileCache::HasFile(const std::string& key) const
{
    // The disk is asked on each call: a file deleted during the run counts as missing here, while
    // GetFile still returns its path.
    const auto found = index.find(key);
    return found != index.end() && vosk::FileExists(found->second);
}

std::string CWebFileCache::GetFile(const std::string& key) const
{
    const auto found = index.find(key);
    return found == index.end() ? std::string() : found->second;
}

void CWebFileCache::AddFile(const std::string& key, const std::string& file)
{
    index.emplace(key, file);
}

std::string CWebFileCache::MakeFileName(const std::string& key, const std::string& extension) const
{
    // The base name depends on the key alone, so asking twice for a key before its file exists
    // gives the same path. CWebInterface::StartDownload relies on this to notice a repeated
    // request.
    const std::string name = vosk::MakeAlphaNumeric("temp_" + vosk::GetStringChecksum(key, 16));
    const std::string path = vosk::GetUserDataWritePath("cache/" + name);
    return vosk::GetUniqueFileName(path, extension) + "." + extension;
}

bool CWebFileCache::IsInCacheFolder(const std::string& file) const
{
    // The slash belongs to the comparison: with the folder "/u/cache", "/u/cache/a.png" passes,
    // while "/u/cache2/a.png", "/u/cache/s/a.png" and "/u/cache/.." are refused.
    const std::string prefix = cacheFolder + "/";
    if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string name = file.substr(prefix.size());
    return name.find('/') == std::string::npos && name != "." && name != "..";
}

void CWebFileCache::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    if (fs.IsReading()) {
        index.clear();
        refusedEntries = 0;
        const int count = fs.current->GetChildCount();
        for (int i = 0; i < count; ++i) {
            vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
            if (child->GetName() != kEntryElement)
                continue;
            CEntry entry;
            const int idIndex = child->FindAttribute(kIdAttribute);
            if (idIndex >= 0)
                entry.id = child->GetAttributeText(idIndex);
            vosk::CXmlFileSys entryFs(child, vosk::CXmlFileSys::MODE_READ);
            entryFs.ReadValue(entry.Value, kValueElement);
            // An entry whose file has gone is dropped quietly and not counted as refused.
            if (!vosk::FileExists(entry.Value))
                continue;
            // The folder test runs first, so a path outside never enters the map; emplace then
            // reports a repeated id by returning false.
            if (!IsInCacheFolder(entry.Value) || !index.emplace(entry.id, entry.Value).second)
                ++refusedEntries;
        }
    } else if (fs.IsWriting()) {
        for (const auto& [key, file] : index) {
            vosk::CXmlNode* entry = fs.BeginNode(kEntryElement);
            entry->AddAttributeText(kIdAttribute, key);
            fs.WriteValue(file, kValueElement);
            fs.EndNode(kEntryElement);
        }
    }
}

}  // namespace pindle
