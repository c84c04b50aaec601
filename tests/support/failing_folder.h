#pragma once
// Test helper: a folder in which saves fail the way a player's do, because its file system is
// read-only or full. The folder is filled first (SetUp writes what a test wants to find
// unchanged), then Break makes it fail:
//   kReadOnly  saves fail with EROFS (as root: a small tmpfs remounted read-only) or EACCES
//              (other users: the mode 0555 on the folder and every folder in it, which root
//              would pass through);
//   kFull      saves fail with ENOSPC: a small tmpfs filled to its last byte (root only).
// The tmpfs is mounted in a mount name space of the calling thread's own (unshare of
// CLONE_NEWNS, every mount made private first), so no other process, and no other thread of
// this one, ever sees it; the thread keeps that name space, which differs from the first
// only by mounts that are gone again. Made() is false, with Why(), where the kind cannot be
// had (kFull without root, or a system that refuses the mount). The object unmounts or gives
// the mode back and removes the folder when it goes.

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

class CFailingFolder
{
public:
    enum EKind
    {
        kReadOnly,
        kFull
    };

    // `path` is made (its parent must exist) and stays writable until Break.
    CFailingFolder(const std::string& path, EKind kind) : path(path), kind(kind)
    {
        if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            why = "cannot make " + path + ": " + std::strerror(errno);
            return;
        }
        if (::geteuid() != 0) {
            if (kind == kFull)
                why = "a full file system needs root (a mount)";
            return;
        }
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why = std::string("no mount name space of its own: ") + std::strerror(errno);
            return;
        }
        if (::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0) {
            why = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted = true;
    }

    ~CFailingFolder()
    {
        if (mounted)
            ::umount2(path.c_str(), MNT_DETACH);
        else
            ::nftw(path.c_str(), GiveWriteBack, 16, FTW_PHYS);
        ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    CFailingFolder(const CFailingFolder&) = delete;
    CFailingFolder& operator=(const CFailingFolder&) = delete;

    bool Made() const { return why.empty(); }
    const std::string& Why() const { return why; }
    const std::string& Path() const { return path; }
    // The errno with which a new file in the broken folder fails.
    int ExpectedErrno() const { return kind == kFull ? ENOSPC : (mounted ? EROFS : EACCES); }

    // From now on saves into the folder fail. False (with Why) when it could not be done.
    bool Break()
    {
        if (!Made())
            return false;
        if (kind == kReadOnly) {
            const bool done = mounted ? ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0
                                      : ::nftw(path.c_str(), TakeWriteAway, 16, FTW_DEPTH | FTW_PHYS) == 0;
            if (!done)
                why = std::string("cannot make the folder read-only: ") + std::strerror(errno);
            return done;
        }
        // Every byte taken: a filler grows until the file system says it is full.
        const int fd = ::open((path + "/.filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            why = std::string("cannot make the filler: ") + std::strerror(errno);
            return false;
        }
        const std::vector<char> block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const int full = errno;
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
        if (full != ENOSPC)
            why = std::string("the filler stopped short of full: ") + std::strerror(full);
        return full == ENOSPC;
    }

private:
    static int RemoveEntry(const char* entry, const struct stat*, int, struct FTW*) { return std::remove(entry); }
    // Every folder read-only by its mode (the deepest first), and writable again (the
    // outermost first, so that the walk can go on into the folders below).
    static int TakeWriteAway(const char* entry, const struct stat*, int type, struct FTW*)
    {
        return type == FTW_DP ? ::chmod(entry, 0555) : 0;
    }
    static int GiveWriteBack(const char* entry, const struct stat*, int type, struct FTW*)
    {
        if (type == FTW_D || type == FTW_DNR)
            ::chmod(entry, 0755);
        return 0;
    }

    std::string path;
    EKind kind;
    bool mounted = false;
    std::string why;
};

}  // namespace testsupport
