#pragma once
// pindle::CWebFileCache: which downloaded file belongs to which web key (such as "qz://" and a
// level id), so that a level downloaded once is opened from disk the next time.
//
// The index lives in "cache/cache_manager.xml" of the user's application-data folder, the
// files in the "cache" folder beside it. Index file: root "WebCache" (its name is not checked
// on reading), one "Entry" element per entry in key order, with the attribute "id" (the key)
// and the child element "Value" (the file's full path).
//
// Reading (at construction, from vosk::GetUserDataReadPath of the index) keeps an entry only
// when its file exists and lies directly in the cache folder; the first entry of a repeated
// id wins; other elements are ignored. An index larger than kMaxIndexBytes or holding a NUL
// byte is not read. Such an index, a file that is there but yields no document, and an index
// whose entries were refused (outside the cache folder, repeated) each log one line; files are never deleted here. Save replaces the
// index through the safe save (temporary file, flush, rename). The destructor saves too.
// Entries are never removed while the program runs. Main thread only.

#include <cstdint>
#include <map>
#include <string>

#include "vosk/designpatterns/singleton.h"

namespace vosk {
class CXmlFileSys;
}

namespace pindle {

class CWebFileCache : public vosk::CSingleton<CWebFileCache>
{
public:
    static constexpr std::uintmax_t kMaxIndexBytes = 4u * 1024u * 1024u;

    struct CEntry
    {
        std::string id;
        std::string Value;
    };

    CWebFileCache();
    ~CWebFileCache() override;

    // True when the index file was written.
    bool Save() const;

    // The key is in the index and its file exists.
    bool HasFile(const std::string& key) const;
    // The key's file path; empty when the key is not in the index.
    std::string GetFile(const std::string& key) const;
    // Records the entry; a key already in the index keeps its old path.
    void AddFile(const std::string& key, const std::string& file);
    // A new full path in the cache folder for the key's file: "tempY" and the key's engine
    // checksum made alphanumeric, a number from 1 on when that file exists, "." and the
    // extension. The index is not changed.
    std::string MakeFileName(const std::string& key, const std::string& extension) const;

    // Reads (replacing the index) or writes the "Entry" elements of the current element.
    void Serialize(vosk::CXmlFileSys& fs);

    const std::map<std::string, std::string>& GetEntries() const { return index; }

private:
    bool IsInCacheFolder(const std::string& file) const;

    bool saveOnExit = true;
    std::map<std::string, std::string> index;
    std::string cacheFolder;  // the folder of the cached files, without a trailing "/"
    int refusedEntries = 0;   // entries of the last read that were outside the folder or repeated
};

}  // namespace pindle
