#pragma once
// Telling the player that a save did not land, or that a file of theirs was not read.
//
// Saves the player asks for (SAVE LEVEL, the options box, "Remember me") that fail are told
// in the game's message box: TellSaveFailed queues a notice, its text "Cannot save <what>:
// <reason>." under the caller's title. Automatic saves (progress, solutions, options at exit)
// call TellAutomaticSaveFailed: the first of a run queues "Your progress cannot be saved:
// <reason>." under "Progress not saved"; later ones queue nothing (each failed save has
// logged its own line already). The reason comes from the errno that the safe-save path
// noted in the caller's platform::CSaveFailureWatch (SaveFailureReason).
//
// The notices wait until the manager task opens them (TakeSaveNotice), one at a time once
// no pop-up is open: a save may fail while a pop-up is being replaced (the login box saves
// as it leaves), and its notice must not cut into that. The same notice twice in the queue
// is kept once. A copy of the game that shares its player's folder with another (whose saves
// are all refused, gameservices.h) queues nothing: its main menu has said so. Main thread only.

#include <string>

namespace platform {
class CSaveFailureWatch;
}

namespace pindle {

// "the disk is full" (ENOSPC, EDQUOT), "the folder is read-only" (EROFS, EACCES, EPERM),
// else "the file cannot be written".
std::string SaveFailureReason(int errorNumber);

// Queues "Cannot save <what>: <reason>." under the title; `what` is the player's own words
// ("the options") or a file name as MessageFileName (gameutils.h) gives it.
void TellSaveFailed(const std::string& title, const std::string& what, const platform::CSaveFailureWatch& watch);
void TellAutomaticSaveFailed(const platform::CSaveFailureWatch& watch);

// Queues "Your <what> could not be read: the file is larger than any player's. It is kept as
// it is, and the rest of your progress was read." under "Progress not read", for a player's
// file refused as too large (playerfiles.h); `what` is the player's words ("stored solutions").
void TellPlayerFileRefused(const std::string& what);

// Takes the oldest queued notice; false when none waits.
bool TakeSaveNotice(std::string& title, std::string& text);
// Forgets the queue and the run's automatic notice (a new run of the game).
void ResetSaveNotices();

}  // namespace pindle
