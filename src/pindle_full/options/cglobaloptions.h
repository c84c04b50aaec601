#pragma once
// pindle::CGlobalOptions: the game's settings in three records (debug, gameplay, game), read
// from XML option files, changed in memory by their users, written to the player's folder at
// the end.
//
// The program creates the options once (Create), after the engine is set up and before the
// start-up script runs, and destroys them (Destroy) after the kernel loop, which writes the
// three option files. GetSingleton only fetches the pointer: null outside that span.
//
// Files, by relative name (the working folder is the program folder):
//   default files  "data/dev/default_debugoptions.xml", "data/dev/default_gameplayoptions.xml",
//                  "data/dev/default_gameoptions.xml": read first; a missing one is written
//                  from the built-in defaults (its folder made when missing);
//   option files   "data/dev/debugoptions.xml", "data/dev/gameplayoptions.xml",
//                  "data/dev/gameoptions.xml": read from the per-user copy under "Pindle/"
//                  in the application-data folder when it exists, else from the program
//                  folder; written only to the per-user copy.
// Precedence, lowest first: built-in defaults, default file, option file, in-memory changes.
// A missing or unparsable file leaves the records as they were, silently; unknown keys and
// values that do not read are skipped key by key (see optionkey.h). A file that cannot be
// written logs the XML writer's one error line; at exit it is also told to the player once
// per run (savenotices.h, TellAutomaticSaveFailed). Main thread only.

#include "pindle_full/pindletypes.h"

namespace pindle {

class COptionsDebug;
class COptionsGame;
class COptionsGameplay;

class CGlobalOptions
{
public:
    // The options made by Create; null before Create and after Destroy.
    static CGlobalOptions* GetSingleton();
    // Makes the options (built-in defaults, default files, option files) and takes the
    // start-time copies of the debug switches. A second call returns the existing options.
    static CGlobalOptions* Create();
    // Writes the three option files to the per-user folder and frees the options.
    static void Destroy();

    // Reads the three option files again and takes a new gameplay snapshot.
    void Reload();
    // Puts the gameplay options back to the last snapshot, undoing in-memory changes.
    void RestoreGameplayOptions();
    // Writes the game options to their option file in the per-user folder now (the options
    // box, when the player closes it), the display mode as the window has it, the record
    // itself unchanged; false, with the writer's one error line, when the file could not be
    // written.
    bool SaveGameOptions() const;

    // The values of `runningDebug` and `saveDrawnDrawings` when the options were created;
    // the game world's extra log lines and drawing dumps follow these, not later changes.
    bool RunningDebugAtStart() const { return runningDebugAtStart; }
    bool SaveDrawnDrawingsAtStart() const { return saveDrawnDrawingsAtStart; }

    virtual ~CGlobalOptions();
    CGlobalOptions(const CGlobalOptions&) = delete;
    CGlobalOptions& operator=(const CGlobalOptions&) = delete;

    COptionsDebug* debug;        // owned
    COptionsGameplay* gameplay;  // owned
    COptionsGame* game;          // owned

private:
    CGlobalOptions();
    void Save() const;

    types::CXmlNodePtr gameplaySnapshot;  // root "GameplayOptions"; null until the first load
    bool runningDebugAtStart = false;
    bool saveDrawnDrawingsAtStart = false;
};

// The gameplay and debug options in use: the created options' records, or records with the
// built-in defaults while no options exist.
const COptionsGameplay& CurrentGameplayOptions();
const COptionsDebug& CurrentDebugOptions();

}  // namespace pindle
