#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/file_system.h"

namespace platform {

namespace {

const char kTemporaryMark[] = ".tmp-";
const std::size_t kSuffixDigits = 12;
// How many written bytes CAtomicFileWriter::Write lets gather before it starts their write-back.
const std::uint64_t kWriteBackStep = 1u << 20;

std::string Describe(const char* what, const std::string& path)
{
    return std::string(what) + " \"" + path + "\": " + std::strerror(errno);
}

thread_local CSaveFailureWatch* innermostWatch = nullptr;

// Sets the error, tells the thread's watch and answers false.
bool Fail(std::string& error, const std::string& text, int number)
{
    error = text;
    NoteSaveFailure(number, text);
    return false;
}

// The same for the step that just failed, by its errno.
bool FailStep(std::string& error, const char* what, const std::string& path)
{
    const int number = errno;
    return Fail(error, Describe(what, path), number);
}

// Closes a descriptor on every way out; errno survives the close.
class CDescriptor
{
public:
    explicit CDescriptor(int fd = -1) : fd(fd) {}
    ~CDescriptor() { Close(); }
    CDescriptor(const CDescriptor&) = delete;
    CDescriptor& operator=(const CDescriptor&) = delete;

    int Get() const { return fd; }
    bool Close()
    {
        if (fd < 0)
            return true;
        const int saved = errno;
        const bool ok = ::close(fd) == 0;
        if (ok)
            errno = saved;
        fd = -1;
        return ok;
    }

private:
    int fd;
};

std::string RandomSuffix()
{
    static const char kHex[] = "0123456789abcdef";
    unsigned char bytes[kSuffixDigits];
    FillRandom(bytes, sizeof(bytes));
    std::string suffix(kSuffixDigits, '0');
    for (std::size_t i = 0; i < kSuffixDigits; ++i)
        suffix[i] = kHex[bytes[i] & 15];
    return suffix;
}

bool IsTemporaryName(const std::string& fileName, const std::string& candidate)
{
    const std::size_t prefix = fileName.size() + sizeof(kTemporaryMark) - 1;
    if (candidate.size() != prefix + kSuffixDigits || candidate.compare(0, fileName.size(), fileName) != 0 ||
        candidate.compare(fileName.size(), sizeof(kTemporaryMark) - 1, kTemporaryMark) != 0)
        return false;
    for (std::size_t i = prefix; i < candidate.size(); ++i) {
        const char c = candidate[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Removes a temporary file whose writer is gone: taking its lock proves that no one is
// writing it. The name is checked to still be the file that was locked.
void RemoveIfStale(const std::string& temporary)
{
    CDescriptor fd(::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0 || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return;
    struct stat opened, named;
    if (::fstat(fd.Get(), &opened) == 0 && S_ISREG(opened.st_mode) && ::lstat(temporary.c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
        ::unlink(temporary.c_str());
}

void RemoveStaleTemporaries(const std::string& folder, const std::string& fileName)
{
    std::vector<SFolderEntry> entries;
    if (!ListFolder(folder, entries))
        return;
    for (const SFolderEntry& entry : entries)
        if (!entry.isFolder && IsTemporaryName(fileName, entry.name))
            RemoveIfStale(folder + "/" + entry.name);
}

// Creates and locks a new temporary file beside the target. A cleaner of another save may
// take a fresh file in the moment before it is locked; such a file is unlinked by the
// cleaner, and a new name is tried.
int CreateTemporary(const std::string& path, std::string& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + kTemporaryMark + RandomSuffix();
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        struct stat info;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, const char* next, std::size_t left)
{
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Flushes the folder's entry list. Some file systems cannot flush a folder (EINVAL); they
// are taken as they are.
bool SyncFolder(const std::string& folder)
{
    CDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0)
        return false;
    return ::fsync(fd.Get()) == 0 || errno == EINVAL;
}

}  // namespace

namespace {

// Splits a path into its folder ("." or "/" when it has none) and its file name.
void SplitPath(const std::string& path, std::string& folder, std::string& fileName)
{
    const std::string::size_type slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    fileName = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CAtomicFileWriter::~CAtomicFileWriter()
{
    Discard();
}

namespace {

// Set and read on the main thread before any other thread saves, and when they are gone.
std::string& SavesRefusedReason()
{
    static std::string reason;
    return reason;
}

}  // namespace

void RefuseSaves(const std::string& reason) { SavesRefusedReason() = reason; }

int WhyCannotCreate(const std::string& path, int number, std::string& why)
{
    if (number != ENOENT)
        return number;
    // The nearest folder on the way that exists, and the first one missing below it.
    std::string missing, folder = path;
    struct stat info;
    for (;;) {
        const std::string::size_type slash = folder.find_last_of('/');
        if (slash == std::string::npos) {
            folder = ".";
        } else {
            folder.erase(slash == 0 ? 1 : slash);
        }
        if (::stat(folder.c_str(), &info) == 0)
            break;
        if (errno != ENOENT || folder == "." || folder == "/")
            return number;
        missing = folder;
    }
    if (missing.empty() || !S_ISDIR(info.st_mode))
        return number;
    int cause = 0;
    struct statvfs space;
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        cause = errno;
    else if (::statvfs(folder.c_str(), &space) == 0 &&
             (space.f_bavail == 0 || (space.f_files > 0 && space.f_favail == 0)))
        cause = ENOSPC;  // a new folder takes a block and an inode (where inodes are counted)
    else
        return number;
    why = "the folder \"" + missing + "\" cannot be made: " + std::strerror(cause);
    return cause;
}

CSaveFailureWatch::CSaveFailureWatch() : outer(innermostWatch) { innermostWatch = this; }

CSaveFailureWatch::~CSaveFailureWatch() { innermostWatch = outer; }

void NoteSaveFailure(int errorNumber, const std::string& error)
{
    CSaveFailureWatch* watch = innermostWatch;
    if (!watch || watch->failed)
        return;
    watch->failed = true;
    watch->errorNumber = errorNumber;
    watch->error = error;
}

bool CAtomicFileWriter::Open(const std::string& path, std::string& error)
{
    Discard();
    startedBytes = writtenBytes = 0;
    if (!SavesRefusedReason().empty())
        return Fail(error, SavesRefusedReason(), 0);
    std::string fileName;
    SplitPath(path, folder, fileName);
    if (fileName.empty())
        return Fail(error, path.empty() ? "empty file name" : "\"" + path + "\" names no file", EINVAL);
    RemoveStaleTemporaries(folder, fileName);
    fd = CreateTemporary(path, temporary);
    if (fd < 0) {
        const int number = errno;
        temporary.clear();
        std::string why = std::strerror(number);
        const int cause = WhyCannotCreate(path, number, why);
        return Fail(error, "cannot create a temporary file for \"" + path + "\": " + why, cause);
    }
    target = path;
    struct stat old;
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0) {
        FailStep(error, "cannot give the old file's permissions to", temporary);
        Discard();
        return false;
    }
    return true;
}

bool CAtomicFileWriter::Write(const void* data, std::size_t size, std::string& error)
{
    if (fd < 0)
        return Fail(error, "no file is open", EBADF);
    if (!WriteAll(fd, static_cast<const char*>(data), size)) {
        FailStep(error, "cannot write", temporary);
        Discard();
        return false;
    }
    // A long stream (a download) starts the disk's work on each written mebibyte while more
    // comes, so that Commit's flush waits for the last part only. A hint: its failure is
    // Commit's to find.
    writtenBytes += size;
    if (writtenBytes - startedBytes >= kWriteBackStep) {
        ::sync_file_range(fd, off64_t(startedBytes), off64_t(writtenBytes - startedBytes), SYNC_FILE_RANGE_WRITE);
        startedBytes = writtenBytes;
    }
    return true;
}

bool CAtomicFileWriter::Commit(std::string& error)
{
    if (fd < 0)
        return Fail(error, "no file is open", EBADF);
    if (::fsync(fd) != 0) {
        FailStep(error, "cannot flush", temporary);
        Discard();
        return false;
    }
    // Renamed while still locked, so the temporary name never shows an unlocked file.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        FailStep(error, "cannot replace", target);
        Discard();
        return false;
    }
    temporary.clear();
    CDescriptor descriptor(fd);
    fd = -1;
    if (!descriptor.Close())
        return FailStep(error, "cannot close", target);
    if (!SyncFolder(folder))
        return FailStep(error, "cannot flush the folder of", target);
    return true;
}

void CAtomicFileWriter::Discard()
{
    if (fd < 0)
        return;
    ::unlink(temporary.c_str());
    CDescriptor descriptor(fd);
    fd = -1;
    temporary.clear();
}

void FillRandom(void* data, std::size_t size)
{
    unsigned char* next = static_cast<unsigned char*>(data);
    while (size > 0) {
        const ssize_t got = ::getrandom(next, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        next += got;
        size -= static_cast<std::size_t>(got);
    }
    if (size == 0)
        return;
    // Kernels without getrandom: the same source through its device.
    CDescriptor fd(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
    while (size > 0 && fd.Get() >= 0) {
        const ssize_t got = ::read(fd.Get(), next, size);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            break;
        }
        next += got;
        size -= static_cast<std::size_t>(got);
    }
    // Nothing to draw from at all: the names still differ, and exclusive creation keeps them safe.
    thread_local std::uint64_t counter = static_cast<std::uint64_t>(::getpid()) * 0x9e3779b97f4a7c15ull;
    for (; size > 0; --size) {
        counter = counter * 6364136223846793005ull + 1442695040888963407ull;
        *next++ = static_cast<unsigned char>(counter >> 56);
    }
}

std::string RandomName(std::size_t count)
{
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string name;
    while (name.size() < count) {
        unsigned char bytes[32];
        FillRandom(bytes, sizeof(bytes));
        // 248 = 4 x 62: bytes above are dropped, so that every character is equally likely.
        for (std::size_t i = 0; i < sizeof(bytes) && name.size() < count; ++i)
            if (bytes[i] < 248)
                name += kAlphabet[bytes[i] % 62];
    }
    return name;
}

int CreateNewFile(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        error = Describe("cannot create the new file", path);
    return fd;
}

std::string SavedFileOfTemporary(const std::string& name)
{
    const std::size_t tail = sizeof(kTemporaryMark) - 1 + kSuffixDigits;
    if (name.size() <= tail)
        return std::string();
    const std::string target = name.substr(0, name.size() - tail);
    return IsTemporaryName(target, name) ? target : std::string();
}

int CreateNewFileIn(const std::string& folder, const std::string& suffix, std::string& path, std::string& error)
{
    return CreateNewFileIn(folder, std::string(), suffix, path, error);
}

int CreateNewFileIn(const std::string& folder, const std::string& prefix, const std::string& suffix, std::string& path,
                    std::string& error)
{
    const std::string base = (folder.empty() || folder.back() == '/' ? folder : folder + "/") + prefix;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = base + RandomName(kNewFileNameCharacters) + suffix;
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    error = Describe("cannot create a new file in", folder);
    path.clear();
    return -1;
}

bool WriteNewFile(int fd, const void* data, std::size_t size, std::string& error)
{
    CDescriptor descriptor(fd);
    if (fd < 0) {
        error = "no file is open";
        return false;
    }
    if (!WriteAll(fd, static_cast<const char*>(data), size) || ::fsync(fd) != 0 || !descriptor.Close()) {
        error = std::string("cannot write the new file: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool ReplaceFileContents(const std::string& path, const void* data, std::size_t size, std::string& error)
{
    CAtomicFileWriter writer;
    return writer.Open(path, error) && writer.Write(data, size, error) && writer.Commit(error);
}

bool ReplaceFileContents(const std::string& path, const std::string& data, std::string& error)
{
    return ReplaceFileContents(path, data.data(), data.size(), error);
}

}  // namespace platform
