#pragma once
// The game's process-wide services around the engine's run: started once the engine is set
// up and before the start-up script runs, stopped after the kernel loop while the engine is
// still up. main hands both to the application as its hooks.
//
// Start: removes the upload files that killed runs left in the temporary folder
// (uploadfiles.h), drops a level list left by an earlier run (the run's own is made on first use),
// lowers the HTTP stop flag an earlier run's stop raised, creates the global options (default
// and option files) and gives the engine's buttons their click sound. Stop: raises the stop
// flag of the HTTP transfers (running ones end within about a second), saves the player's
// level list when the list was made and frees it, takes the sound back and destroys the
// options, which writes the option files to the player's folder. Main thread only.
//
// One player's folder, one copy of the game: Start takes a lock on "pindle.lock" in the
// player's folder (the user-data write path) for as long as the run lasts. When another copy
// of the game holds it, this copy runs without saving anything (platform::RefuseSaves), says
// so in one log line, and its main menu says so in a message box (IsPlayerFolderShared), so
// that the copy that was there first keeps the player's files as it writes them.

#include <string>

namespace pindle {

void StartGameServices();
void StopGameServices();

// True in a run whose player's folder another copy of the game was using when it started.
bool IsPlayerFolderShared();
// True the first time it is asked in such a run: the main menu's notice is shown once.
bool ClaimPlayerFolderNotice();
// What the message box of such a run says.
extern const char* const kPlayerFolderSharedMessage;

}  // namespace pindle
