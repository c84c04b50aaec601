/*
 * Makes the temporary files of level uploads and clears away those left by earlier runs.
 * MakeUploadFile puts the process id into the name; IsUploadFileName recognises that pattern and
 * reads the id back, and SweepUploadLeftovers uses it to spare files whose id belongs to a running
 * process of this program. The prefix, the suffixes and the order of the name's parts must
 * therefore agree between making and recognising.
 */
#include "pindle_full/uploadfiles.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/files/userfolders.h"

namespace pindle {

const char* const kUploadCopySuffix = "qzl.png";
const char* const kUploadLevelSuffix = "qx_lv.png";
const char* const kUploadThumbnailSuffix = "qx_th.png";

namespace {

const std::string kPrefix = "pindle-";

bool HasSuffix(const std::string& text, const std::string& suffix)
{
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string MakeUploadFile(const std::string& suffix, const std::string& contents, std::string& error)
{
    const std::string prefix = kPrefix + std::to_string(platform::GetProcessId()) + "-";
    std::string path;
    const int fd = platform::CreateNewFileIn(vosk::GetTempFilePath(""), prefix, suffix, path, error);
    if (fd < 0)
        return std::string();
    if (!platform::WriteNewFile(fd, contents.data(), contents.size(), error)) {
        // A file whose writing failed is removed, so the caller gets either a written file's path
        // or an empty string.
        std::remove(path.c_str());
        return std::string();
    }
    return path;
}

// processId is written only when the name is accepted. In a name starting with "pindle-123-" the
// digits begin at index 7, the dash stands at 10 and the free characters begin at 11.
bool IsUploadFileName(const std::string& name, long& processId)
{
    if (name.compare(0, kPrefix.size(), kPrefix) != 0)
        return false;
    std::size_t at = kPrefix.size();
    long id = 0;
    const std::size_t digits = at;
    // Stops after ten digits; an eleventh then stands where '-' is expected, and the name is
    // refused.
    for (; at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])) && at - digits < 10; ++at)
        id = id * 10 + (name[at] - '0');
    if (at == digits || at >= name.size() || name[at] != '-')
        return false;
    ++at;
    for (const char* suffix : {kUploadCopySuffix, kUploadLevelSuffix, kUploadThumbnailSuffix}) {
        // The exact length leaves no room for extra characters between the free part and the
        // suffix.
        if (!HasSuffix(name, suffix) || name.size() != at + platform::kNewFileNameCharacters + std::string(suffix).size())
            continue;
        for (std::size_t i = at; i < at + platform::kNewFileNameCharacters; ++i) {
            if (!std::isalnum(static_cast<unsigned char>(name[i])))
                return false;
        }
        processId = id;
        return true;
    }
    return false;
}

int SweepUploadLeftovers(const std::string& folder)
{
    const std::string where = folder.empty() ? vosk::GetTempFilePath("") : folder;
    const std::string base = where.empty() || where.back() == '/' ? where : where + "/";
    std::vector<platform::SFolderEntry> entries;
    if (!platform::ListFolder(where, entries))
        return 0;
    int removed = 0;
    for (const platform::SFolderEntry& entry : entries) {
        // An upload file, or the temporary of a save into one that the run did not finish.
        const std::string saved = platform::SavedFileOfTemporary(entry.name);
        long processId = 0;
        if (entry.isFolder || !IsUploadFileName(saved.empty() ? entry.name : saved, processId))
            continue;
        // The entry's own name is used, not saved, so that an unfinished temporary is itself
        // removed.
        const std::string path = base + entry.name;
        if (!platform::IsOwnRegularFile(path) || platform::IsProcessOfThisProgram(processId))
            continue;
        if (std::remove(path.c_str()) == 0)
            ++removed;
    }
    if (removed > 0)
        vosk::CLog::GetSingleton()->Debug() << "Removed " << removed
                                            << " upload files that earlier runs left in the temporary folder"
                                            << std::endl;
    return removed;
}

}  // namespace pindle
