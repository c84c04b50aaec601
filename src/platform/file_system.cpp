#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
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

bool IsOwnRegularFile(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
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

namespace {

// Opens the path without waiting (a FIFO would block) and keeps it only when it names a
// regular file; `size` is then the size it has now.
EOpenResult OpenRegularDescriptor(const std::string& path, int& fd, std::size_t& size)
{
    fd = -1;
    size = 0;
    if (path.empty())
        return EOpenResult::kMissing;
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? EOpenResult::kMissing : EOpenResult::kFailed;
    struct stat info;
    if (::fstat(opened, &info) != 0) {
        ::close(opened);
        return EOpenResult::kFailed;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(opened);
        return EOpenResult::kNotRegular;
    }
    fd = opened;
    size = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    return EOpenResult::kOpened;
}

// A read that goes on after a signal; a file system that answers "try again" to a
// descriptor that does not block (regular files never should) is switched to blocking reads.
ssize_t ReadSome(int fd, char* to, std::size_t bytes)
{
    for (;;) {
        const ssize_t got = ::read(fd, to, bytes);
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags == -1 || (flags & O_NONBLOCK) == 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            return -1;
    }
}

}  // namespace

EOpenResult OpenRegularFile(const std::string& path, std::FILE*& file)
{
    file = nullptr;
    int fd = -1;
    std::size_t size = 0;
    const EOpenResult opened = OpenRegularDescriptor(path, fd, size);
    if (opened != EOpenResult::kOpened)
        return opened;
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

// Reads the whole file into `contents` (a std::string or a CFileBytes) with as few calls as
// it takes: one read of the size the file has (asking for a byte more, so a short read tells
// the end without another call), then on while more comes. `contents` is left as it was when
// the read fails or the file holds more than `maxBytes`.
template <class TBytes>
bool ReadWhole(const std::string& path, std::size_t maxBytes, TBytes& contents, bool& tooLarge, EOpenResult* why)
{
    tooLarge = false;
    int fd = -1;
    std::size_t size = 0;
    const EOpenResult opened = OpenRegularDescriptor(path, fd, size);
    if (why)
        *why = opened;
    if (opened != EOpenResult::kOpened)
        return false;
    if (size > maxBytes) {
        ::close(fd);
        tooLarge = true;
        return false;
    }
    TBytes read;
    // A file that says it has no size (as the kernel's own do) is read in pieces of 64 KiB.
    std::size_t room = size == 0 ? 65536 : size + 1;
    read.resize(room);
    std::size_t used = 0;
    bool ok = true;
    for (;;) {
        const ssize_t got = ReadSome(fd, &read[used], room - used);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        used += static_cast<std::size_t>(got);
        if (used > maxBytes) {
            tooLarge = true;
            ok = false;
            break;
        }
        if (used < room && size != 0 && used >= size)
            break;  // a short read past the known size: the end
        if (used == room) {
            room = room * 2;
            read.resize(room);
        }
    }
    ::close(fd);
    if (!ok) {
        if (why && !tooLarge)
            *why = EOpenResult::kFailed;
        return false;
    }
    read.resize(used);
    contents.swap(read);
    return true;
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::string& contents, EOpenResult* why)
{
    bool tooLarge = false;
    return ReadWhole(path, std::numeric_limits<std::size_t>::max(), contents, tooLarge, why);
}

bool ReadRegularFile(const std::string& path, CFileBytes& contents, EOpenResult* why)
{
    bool tooLarge = false;
    return ReadWhole(path, std::numeric_limits<std::size_t>::max(), contents, tooLarge, why);
}

bool ReadRegularFileUpTo(const std::string& path, std::size_t maxBytes, std::string& contents, bool& tooLarge)
{
    return ReadWhole(path, maxBytes, contents, tooLarge, nullptr);
}

void CFileBytes::resize(std::size_t size)
{
    if (size > capacity || !bytes) {
        std::unique_ptr<char[]> grown(new char[size + 1]);
        if (length > 0)
            std::memcpy(grown.get(), bytes.get(), length);
        bytes = std::move(grown);
        capacity = size;
    }
    length = size;
    bytes[size] = '\0';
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
