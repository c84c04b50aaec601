/*
 * Answers questions about files and folders through the platform layer and reads whole files
 * through standard streams. FileExists and GetFileTimeString share one search, which also
 * understands wildcards, and GetUniqueFileName builds on FileExists. GetFileSize and ReadWholeFile
 * both measure an open stream with GetStreamSize and log through the same helper.
 */
#include "vosk/utils/files/fileutils.h"

#include <cstdio>
#include <fstream>
#include <limits>

#include "platform/file_system.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/files/directorylisting.h"
#include "vosk/utils/files/filepaths.h"
#include "vosk/utils/string/vosk_string.h"

namespace vosk {

namespace {

// Finds the first entry (in name order) that a search for the path gives; false when none.
bool FindFirstEntry(const std::string& path, std::string& found)
{
    std::string::size_type slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Without a star the path is tested directly and returned unchanged; the folder is listed only
    // for a wildcard.
    if (name.find('*') == std::string::npos) {
        if (!platform::PathHasAttributes(path))
            return false;
        found = path;
        return true;
    }
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::vector<platform::SFolderEntry> entries;
    platform::ListFolder(folder.empty() ? "." : folder, entries);
    std::string best;
    bool any = false;
    for (const platform::SFolderEntry& entry : entries) {
        // The smallest matching name is kept in one pass, so the result does not depend on the
        // order in which the platform lists entries.
        if (MatchWildcard(entry.name, name) && (!any || entry.name < best)) {
            best = entry.name;
            any = true;
        }
    }
    if (any)
        found = folder + best;
    return any;
}

void LogCouldNotOpen(const std::string& path)
{
    CLog::GetSingleton()->Error() << "Error! Could not open " << path << " for reading" << std::endl;
}

std::string TwoDigits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

bool FileExists(const std::string& path)
{
    std::string found;
    return !path.empty() && FindFirstEntry(path, found);
}

bool PathExists(const std::string& path) { return platform::PathHasAttributes(path); }

void CreateFolders(const std::string& path)
{
    if (path.empty() || PathExists(path))
        return;
    // The recursion stops at an existing folder or at empty text. For "a/b/c" with only "a"
    // present, it makes "a/b" and then "a/b/c".
    CreateFolders(GetFolderPath(path));
    platform::MakeFolder(path);
}

std::string GetUniqueFileName(const std::string& base, const std::string& extension)
{
    if (!FileExists(base + "." + extension))
        return base;
    // The name is tested but no file is created, so repeated calls give the same name until the
    // caller creates the file.
    for (unsigned long n = 1;; ++n) {
        std::string candidate = base + CastToString(n);
        if (!FileExists(candidate + "." + extension))
            return candidate;
    }
}

std::string GetFileTimeString(const std::string& path)
{
    std::string found;
    platform::SFileTimes times;
    if (path.empty() || !FindFirstEntry(path, found) || !platform::GetFileTimes(found, times))
        return std::string();
    // A time of zero counts as not known, and the next one is tried.
    std::time_t when = times.modified ? times.modified : (times.changed ? times.changed : times.accessed);
    std::tm local{};
    if (!platform::ToLocalTime(when, local))
        return std::string();
    // tm_year counts from 1900 and tm_mon from 0, so 5 March 2024, 14:07 has tm_year 124 and
    // tm_mon 2 and gives "2403051407".
    return TwoDigits(local.tm_year - 100) + TwoDigits(local.tm_mon + 1) + TwoDigits(local.tm_mday) +
           TwoDigits(local.tm_hour) + TwoDigits(local.tm_min);
}

std::int64_t GetStreamSize(std::istream& stream)
{
    std::istream::iostate state = stream.rdstate();
    // tellg answers -1 on a stream in a failed state, so the flags are cleared for the measurement
    // and put back afterwards.
    stream.clear();
    std::streampos here = stream.tellg();
    if (here == std::streampos(-1)) {
        stream.setstate(state);
        return 0;
    }
    stream.seekg(0, std::ios::end);
    std::streampos end = stream.tellg();
    stream.seekg(0, std::ios::beg);
    std::streampos begin = stream.tellg();
    stream.seekg(here);
    // setstate only adds flags, so those raised by the seeks must be cleared first to restore
    // exactly the saved state.
    stream.clear();
    stream.setstate(state);
    if (end == std::streampos(-1) || begin == std::streampos(-1) || end < begin)
        return 0;
    return static_cast<std::int64_t>(end - begin);
}

std::int64_t GetFileSize(const std::string& path)
{
    std::ifstream file;
    // A folder can be opened as a stream on some systems, so anything but a regular file is kept
    // from open and ends in the failure branch.
    if (platform::IsRegularFile(path))
        file.open(path, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        LogCouldNotOpen(path);
        return 0;
    }
    return GetStreamSize(file);
}

bool ReadWholeFile(const std::string& path, CBuffer& buffer)
{
    std::ifstream file;
    if (platform::IsRegularFile(path))
        file.open(path, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        LogCouldNotOpen(path);
        return false;
    }
    std::int64_t size = GetStreamSize(file);
    // CBuffer holds a 32-bit signed size, so this test must come before the cast below.
    if (size > std::numeric_limits<std::int32_t>::max()) {
        LogCouldNotOpen(path);
        return false;
    }
    // The file is read into a local buffer and swapped in only on success, which keeps the
    // caller's data through every failure above the swap. An empty file skips the read and
    // succeeds with an empty buffer.
    CBuffer read;
    read.Resize(static_cast<std::int32_t>(size));
    if (size > 0 && !file.read(read.data, size)) {
        LogCouldNotOpen(path);
        return false;
    }
    buffer.Swap(read);
    return true;
}

}  // namespace vosk
