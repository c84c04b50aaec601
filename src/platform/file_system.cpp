#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <utility>

namespace platform {

namespace {

bool StatPath(const std::string& path, struct stat& info)
{
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

}  // namespace

bool ListFolder(const std::string& folder, std::vector<SFolderEntry>& entries)
{
    entries.clear();
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    const std::string prefix = (folder.empty() || folder.back() == '/') ? folder : folder + "/";
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.empty() || name == "." || name == "..")
            continue;
        SFolderEntry item;
        item.name = name;
        if (entry->d_type == DT_DIR)
            item.isFolder = true;
        else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            item.isFolder = IsFolder(prefix + name);
        entries.push_back(item);
    }
    ::closedir(dir);
    return true;
}

bool PathHasAttributes(const std::string& path)
{
    struct stat info;
    return StatPath(path, info);
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return StatPath(path, info) && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return StatPath(path, info) && S_ISREG(info.st_mode);
}

EOpenResult OpenRegularFile(const std::string& path, std::FILE*& file)
{
    file = nullptr;
    if (path.empty())
        return EOpenResult::kMissing;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? EOpenResult::kMissing : EOpenResult::kFailed;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return EOpenResult::kFailed;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return EOpenResult::kNotRegular;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return EOpenResult::kFailed;
    }
    return EOpenResult::kOpened;
}

namespace {

bool ReadOpenedFile(std::FILE* file, std::size_t maxBytes, std::string& contents, bool& tooLarge)
{
    tooLarge = false;
    // Read straight into the result: the size the file has now, then whatever it grew by.
    std::string read;
    struct stat info;
    if (::fstat(::fileno(file), &info) == 0 && info.st_size > 0) {
        if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
            tooLarge = true;
            return false;
        }
        read.resize(static_cast<std::size_t>(info.st_size));
    }
    std::size_t used = 0;
    for (;;) {
        if (used < read.size()) {
            const std::size_t got = std::fread(&read[used], 1, read.size() - used, file);
            if (got == 0)
                break;
            used += got;
            continue;
        }
        // Past the size it had (or none was known): on in chunks.
        char chunk[65536];
        const std::size_t got = std::fread(chunk, 1, sizeof(chunk), file);
        if (got == 0)
            break;
        if (got > maxBytes - used) {
            tooLarge = true;
            return false;
        }
        read.append(chunk, got);
        used += got;
    }
    if (std::ferror(file))
        return false;
    read.resize(used);
    contents.swap(read);
    return true;
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::string& contents, EOpenResult* why)
{
    std::FILE* file = nullptr;
    const EOpenResult opened = OpenRegularFile(path, file);
    if (why)
        *why = opened;
    if (opened != EOpenResult::kOpened)
        return false;
    bool tooLarge = false;
    const bool ok = ReadOpenedFile(file, std::numeric_limits<std::size_t>::max(), contents, tooLarge);
    std::fclose(file);
    if (!ok && why)
        *why = EOpenResult::kFailed;
    return ok;
}

bool ReadRegularFileUpTo(const std::string& path, std::size_t maxBytes, std::string& contents, bool& tooLarge)
{
    tooLarge = false;
    std::FILE* file = nullptr;
    if (OpenRegularFile(path, file) != EOpenResult::kOpened)
        return false;
    const bool ok = ReadOpenedFile(file, maxBytes, contents, tooLarge);
    std::fclose(file);
    return ok;
}

bool AppendToFile(const std::string& path, const std::string& text)
{
    if (path.empty())
        return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            break;
        done += static_cast<std::size_t>(wrote);
    }
    ::close(fd);
    return done == text.size();
}

bool MakeFolder(const std::string& path)
{
    if (path.empty())
        return false;
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    return errno == EEXIST && IsFolder(path);
}

bool GetFileTimes(const std::string& path, SFileTimes& times)
{
    struct stat info;
    if (!StatPath(path, info))
        return false;
    times.modified = info.st_mtime;
    times.changed = info.st_ctime;
    times.accessed = info.st_atime;
    return true;
}

bool ToLocalTime(std::time_t when, std::tm& local)
{
    return ::localtime_r(&when, &local) != nullptr;
}

bool SetFileModifiedTime(const std::string& path, std::time_t when)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = when;
    times[1].tv_nsec = 0;
    return !path.empty() && ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

namespace {
std::function<std::time_t()>& WallClock()
{
    static std::function<std::time_t()> clock;
    return clock;
}
}  // namespace

std::time_t GetWallClockTime()
{
    const std::function<std::time_t()>& clock = WallClock();
    return clock ? clock() : std::time(nullptr);
}

void SetWallClockForTesting(std::function<std::time_t()> clock) { WallClock() = std::move(clock); }

}  // namespace platform
