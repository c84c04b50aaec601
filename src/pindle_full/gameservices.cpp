#include "pindle_full/gameservices.h"

#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cupdatedownloadertask.h"
#include "pindle_full/gamesounds.h"
#include "pindle_full/httptransfer.h"
#include "pindle_full/options/cglobaloptions.h"

namespace pindle {

void StartGameServices()
{
    // The run's level list is made on first use in this run's folders: a list left by an
    // earlier run in this process was read from that run's folders.
    CPindleLevelList::Delete();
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
    // there; the list is gone before static destruction begins.
    if (const CPindleLevelList* levels = CPindleLevelList::GetExisting())
        levels->SavePlayerList();
    CPindleLevelList::Delete();
    UninstallUiSound();
    CGlobalOptions::Destroy();
}

}  // namespace pindle
