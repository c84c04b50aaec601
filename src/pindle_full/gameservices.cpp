#include "pindle_full/gameservices.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cupdatedownloadertask.h"
#include "pindle_full/gamesounds.h"
#include "pindle_full/httptransfer.h"
#include "pindle_full/options/cglobaloptions.h"
#include "pindle_full/playerfiles.h"
#include "pindle_full/savenotices.h"
#include "pindle_full/uploadfiles.h"
#include "platform/atomic_file.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/files/userfolders.h"

namespace pindle {

const char* const kPlayerFolderSharedMessage =
    "Pindle is already running for this player. This copy will not save anything: close it and play on in the "
    "other one.";

namespace {

const char* const kPlayerFolderLock = "pindle.lock";

struct SPlayerFolderLock
{
    int fd = -1;
    bool shared = false;
    bool noticeClaimed = false;
};

SPlayerFolderLock& FolderLock()
{
    static SPlayerFolderLock lock;
    return lock;
}

// The lock ends with the process however it ends, so a copy that was killed leaves none.
void ClaimPlayerFolder()
{
    SPlayerFolderLock& lock = FolderLock();
    lock.shared = false;
    lock.noticeClaimed = false;
    platform::RefuseSaves("");
    const std::string path = vosk::GetUserDataWritePath(kPlayerFolderLock);
    lock.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock.fd < 0)
        return;  // a folder without a lock file is shared with no one we could tell of
    if (::flock(lock.fd, LOCK_EX | LOCK_NB) == 0)
        return;
    ::close(lock.fd);
    lock.fd = -1;
    lock.shared = true;
    platform::RefuseSaves("another copy of the game is using the player's folder");
    vosk::CLog::GetSingleton()->Warning()
        << "Another copy of the game is using the player's folder: this copy saves nothing" << std::endl;
}

void ReleasePlayerFolder()
{
    SPlayerFolderLock& lock = FolderLock();
    if (lock.fd >= 0)
        ::close(lock.fd);
    lock.fd = -1;
}

}  // namespace

bool IsPlayerFolderShared() { return FolderLock().shared; }

bool ClaimPlayerFolderNotice()
{
    SPlayerFolderLock& lock = FolderLock();
    if (!lock.shared || lock.noticeClaimed)
        return false;
    lock.noticeClaimed = true;
    return true;
}

void StartGameServices()
{
    // The run's level list is made on first use in this run's folders: a list left by an
    // earlier run in this process was read from that run's folders.
    ClaimPlayerFolder();
    // What killed runs left in the temporary folder for an upload goes.
    SweepUploadLeftovers();
    CPindleLevelList::Delete();
    ResetSaveNotices();
    ForgetRefusedPlayerFiles();
    // The stop of an earlier run no longer holds: this run's transfers may go.
    GetHttpStopFlag().store(false);
    CGlobalOptions::Create();
    InstallUiSound();
}

void StopGameServices()
{
    StopHttpTransfers();
    JoinUpdateWorker();
    // The player's progress is saved here, once, while the log and the folders are still
    // there; the list is gone before static destruction begins. A copy that shares its
    // player's folder saves nothing.
    const CPindleLevelList* levels = CPindleLevelList::GetExisting();
    if (levels && !IsPlayerFolderShared())
        levels->SavePlayerList();
    CPindleLevelList::Delete();
    UninstallUiSound();
    CGlobalOptions::Destroy();
    ReleasePlayerFolder();
}

}  // namespace pindle
