#pragma once
// Thin POSIX layer for the engine's file helpers: folder enumeration, path attributes,
// folder creation, time stamps and reads that never block. Paths are narrow byte strings with "/" separators.
// No function reports anything; each answers false (or an empty list) on failure.

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct SFolderEntry
{
    std::string name;
    bool isFolder = false;
};

// Every entry of the folder except "." and "..", in the order the system gives them.
// Symbolic links count as what they point at. False when the folder cannot be opened.
bool ListFolder(const std::string& folder, std::vector<SFolderEntry>& entries);

// True when the path names anything the system can give attributes for.
bool PathHasAttributes(const std::string& path);

bool IsFolder(const std::string& path);

bool IsRegularFile(const std::string& path);

// True when the path itself (a link is not followed) is a regular file owned by this process's
// user: a file that this user may remove as their own.
bool IsOwnRegularFile(const std::string& path);

enum class EOpenResult
{
    kOpened,
    kMissing,     // no such file (or a folder part is missing)
    kNotRegular,  // a FIFO, a device, a folder or a socket
    kFailed,      // anything else: no permission, too many links ...
};

// Opens a regular file for reading. The open never waits: a FIFO is opened without blocking
// and refused like every other kind of file that is not a regular one. On kOpened, `file`
// is an ordinary blocking stream that the caller closes; otherwise it is null.
EOpenResult OpenRegularFile(const std::string& path, std::FILE*& file);

// A file's bytes held in memory that is not cleared before the read fills it (the reader
// of large files, the XML reader, looks at every byte once and needs no string). As in a
// std::string, a NUL byte follows them (not counted in the size), once any room was made:
// a reader may stop its scans on it.
class CFileBytes
{
public:
    const char* data() const { return bytes.get(); }
    std::size_t size() const { return length; }
    std::string_view View() const { return std::string_view(bytes.get(), length); }

    // What the whole-file reads use: room for `size` bytes (the ones kept keep their values,
    // new ones are not set), the bytes themselves, and an exchange of contents.
    void resize(std::size_t size);
    char& operator[](std::size_t index) { return bytes[index]; }
    void swap(CFileBytes& other) noexcept
    {
        bytes.swap(other.bytes);
        std::swap(length, other.length);
        std::swap(capacity, other.capacity);
    }

private:
    std::unique_ptr<char[]> bytes;
    std::size_t length = 0;
    std::size_t capacity = 0;
};

// Reads a whole regular file (see OpenRegularFile) with an open, a status, a read of the size
// it has and a close (more reads only when it grows, or gives no size). False when it cannot
// be opened or read; `contents` is then left as it was.
bool ReadRegularFile(const std::string& path, std::string& contents, EOpenResult* why = nullptr);
bool ReadRegularFile(const std::string& path, CFileBytes& contents, EOpenResult* why = nullptr);
// The same, reading no more than `maxBytes`: a longer file (by its size when opened, or by
// what comes) is not read; false, with `tooLarge` set and `contents` left as it was.
bool ReadRegularFileUpTo(const std::string& path, std::size_t maxBytes, std::string& contents, bool& tooLarge);

// Appends the text to the file (created when missing) with one open, as few writes as the
// system takes and a close: no stream and no buffer of its own. False when the file cannot be
// opened or not all of the text was written.
bool AppendToFile(const std::string& path, const std::string& text);

// Creates one folder (the parent must exist); true when it exists afterwards.
bool MakeFolder(const std::string& path);

struct SFileTimes
{
    std::time_t modified = 0;
    std::time_t changed = 0;
    std::time_t accessed = 0;
};

bool GetFileTimes(const std::string& path, SFileTimes& times);

// Local calendar time of a time stamp.
bool ToLocalTime(std::time_t when, std::tm& local);

// Sets the file's last-write time (its access time stays).
bool SetFileModifiedTime(const std::string& path, std::time_t when);

// The wall-clock time that file time stamps are taken from: the system's clock, unless a
// test has put a clock of its own in its place (an empty function puts the system's back).
std::time_t GetWallClockTime();
void SetWallClockForTesting(std::function<std::time_t()> clock);

}  // namespace platform
