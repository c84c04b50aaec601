#pragma once
// The one way the program saves a file: never seen broken, nothing left behind.
//
// 1. Stale temporary files of this file are removed (those of a save that was killed).
// 2. The data goes into a new temporary file in the same folder, "<name>.tmp-" followed by
//    12 hexadecimal digits, created exclusively and locked (flock) for as long as its
//    writer works on it. It takes the permission bits of the file it replaces (a new file
//    gets 0666 less the umask).
// 3. The data is flushed to the disk, the temporary file is renamed over the target in one
//    step, and the folder is flushed too, so that the rename survives a power cut.
// Readers see the old contents or the new, never a mix. A temporary file is stale when no
// one holds its lock: the lock ends with its writer however that ends, so a save in
// progress, in this process or another, is never disturbed.
//
// Depends on POSIX only. On failure `error` says what failed and nothing is logged here.
// Before the rename a failure leaves the target untouched and removes the temporary file;
// a failure to flush the folder afterwards means the new contents are in place but might
// not survive a power cut.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The same save for data that arrives in pieces (a download): Open removes stale temporary
// files and creates the locked temporary file beside the target, Write appends to it, Commit
// flushes it and renames it over the target. A failed step, Discard and the destructor
// before Commit remove the temporary file and leave the target untouched. One writer serves
// one thread.
class CAtomicFileWriter
{
public:
    CAtomicFileWriter() = default;
    ~CAtomicFileWriter();
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    bool Open(const std::string& path, std::string& error);
    bool Write(const void* data, std::size_t size, std::string& error);
    bool Commit(std::string& error);
    void Discard();
    bool IsOpen() const { return fd >= 0; }

private:
    std::string target;
    std::string folder;
    std::string temporary;
    int fd = -1;
    // Written bytes whose write-back has been started (see Write), and all bytes written.
    std::uint64_t startedBytes = 0;
    std::uint64_t writtenBytes = 0;
};

bool ReplaceFileContents(const std::string& path, const void* data, std::size_t size, std::string& error);

// Why a save failed reaches the code that asked for it through a watch: while a
// CSaveFailureWatch lives, every failed save of its thread (ReplaceFileContents, each step of
// CAtomicFileWriter) notes in the innermost one the errno of the step that failed (0 where
// none applies, as for a refused save) and its error text. A watch keeps the first failure
// it hears of; one made inside another hides it until it ends. Saves on threads without a
// watch note nothing.
class CSaveFailureWatch
{
public:
    CSaveFailureWatch();
    ~CSaveFailureWatch();
    CSaveFailureWatch(const CSaveFailureWatch&) = delete;
    CSaveFailureWatch& operator=(const CSaveFailureWatch&) = delete;

    bool Failed() const { return failed; }
    int GetErrorNumber() const { return errorNumber; }
    const std::string& GetError() const { return error; }

private:
    friend void NoteSaveFailure(int errorNumber, const std::string& error);
    CSaveFailureWatch* outer;
    bool failed = false;
    int errorNumber = 0;
    std::string error;
};

// Why nothing could be created at `path` when its creation failed with errno `number`: a
// folder on the way is missing (ENOENT) where the nearest folder that exists takes no new
// entry (a read-only file system, a folder not the user's to write: access's errno; a full
// disk: ENOSPC): that errno, with `why`
// set to "the folder "<first missing>" cannot be made: <reason>". Otherwise `number`, `why`
// left as it is. The safe-save path tells its failures so; a save step outside it does too.
int WhyCannotCreate(const std::string& path, int number, std::string& why);

// Tells the innermost watch of this thread, if any, of a failed save step. The safe-save path
// calls it itself; a step of a save outside it (making the file's folder or its first copy)
// calls it too.
void NoteSaveFailure(int errorNumber, const std::string& error);

// While a reason is set, every save (ReplaceFileContents, CAtomicFileWriter::Open) fails at
// once with that reason as its error and touches nothing: a copy of the program that shares
// its player's folder with another one that runs saves nothing. "" lets saves go again.
void RefuseSaves(const std::string& reason);

// Files in a folder that other users may write (the system's temporary folder) are made new,
// never opened where they stand: a name planted there in advance (a file, a link to another
// file) makes the creation fail rather than write through it.

// `size` bytes from the system's random source (getrandom, else /dev/urandom).
void FillRandom(void* data, std::size_t size);
// `count` letters and digits drawn from the system's random source, each equally likely.
std::string RandomName(std::size_t count);

// The file name a safe save's temporary stands for: for "<name>.tmp-<12 hex digits>" (the
// temporary CAtomicFileWriter writes beside its target), "<name>"; empty for any other name.
std::string SavedFileOfTemporary(const std::string& name);

const std::size_t kNewFileNameCharacters = 8;
// Creates `path` as a new regular file, readable and writable by its owner only
// (O_CREAT | O_EXCL | O_NOFOLLOW): -1 with `error` when anything stands at that name.
int CreateNewFile(const std::string& path, std::string& error);
// Creates a new file "<folder>/<kNewFileNameCharacters random letters and digits><suffix>" as
// CreateNewFile does, drawing another name when one is taken; its descriptor, or -1 with
// `error` (`path` then empty).
int CreateNewFileIn(const std::string& folder, const std::string& suffix, std::string& path, std::string& error);
// The same with "<prefix>" before the random letters.
int CreateNewFileIn(const std::string& folder, const std::string& prefix, const std::string& suffix, std::string& path,
                    std::string& error);
// Writes the data to a descriptor from CreateNewFile, flushes and closes it (always closed).
bool WriteNewFile(int fd, const void* data, std::size_t size, std::string& error);
bool ReplaceFileContents(const std::string& path, const std::string& data, std::string& error);

}  // namespace platform
