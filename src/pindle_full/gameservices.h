#pragma once
// The game's process-wide services around the engine's run: started once the engine is set
// up and before the start-up script runs, stopped after the kernel loop while the engine is
// still up. main hands both to the application as its hooks.
//
// Start: drops a level list left by an earlier run (the run's own is made on first use),
// lowers the HTTP stop flag an earlier run's stop raised, creates the global options (default
// and option files) and gives the engine's buttons their click sound. Stop: raises the stop
// flag of the HTTP transfers (running ones end within about a second), saves the player's
// level list when the list was made and frees it, takes the sound back and destroys the
// options, which writes the option files to the player's folder. Main thread only.

namespace pindle {

void StartGameServices();
void StopGameServices();

}  // namespace pindle
