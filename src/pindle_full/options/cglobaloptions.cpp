/*
 * Owns the single set of option records and moves them between memory and their XML files.
 * Construction layers the default files and then the option files over the built-in values, and
 * destruction writes the records back. A snapshot of the gameplay record is taken at each reload
 * so that in-memory changes can be undone. The free functions at the end give readers a usable
 * record even while no options exist.
 */
#include "pindle_full/options/cglobaloptions.h"

#include <string>

#include "pindle_full/options/coptionsdebug.h"
#include "pindle_full/options/coptionsgame.h"
#include "pindle_full/options/coptionsgameplay.h"
#include "pindle_full/savenotices.h"
#include "platform/atomic_file.h"
#include "vosk/utils/files/filepaths.h"
#include "vosk/utils/files/fileutils.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

namespace {

CGlobalOptions* instance = nullptr;

const char* const kDebugRoot = "DebugOptions";
const char* const kGameplayRoot = "GameplayOptions";
const char* const kGameRoot = "GameOptions";

const char* const kDebugFile = "data/dev/debugoptions.xml";
const char* const kGameplayFile = "data/dev/gameplayoptions.xml";
const char* const kGameFile = "data/dev/gameoptions.xml";

const char* const kDebugDefaults = "data/dev/default_debugoptions.xml";
const char* const kGameplayDefaults = "data/dev/default_gameplayoptions.xml";
const char* const kGameDefaults = "data/dev/default_gameoptions.xml";

// Reads the record from its default file in the program folder, or writes that file from the
// record (its built-in defaults) when there is none.
template <class T>
void ReadOrWriteDefaults(T& record, const std::string& path, const std::string& root)
{
    if (vosk::FileExists(path)) {
        vosk::LoadXmlFile(record, path, root);
        return;
    }
    vosk::CreateFolders(vosk::GetFolderPath(path));
    vosk::SaveXmlFile(record, path, root);
}

}  // namespace

CGlobalOptions* CGlobalOptions::GetSingleton() { return instance; }

CGlobalOptions* CGlobalOptions::Create()
{
    // `instance` is assigned only after the constructor returns, so GetSingleton still gives null
    // while the files are being loaded.
    if (!instance)
        instance = new CGlobalOptions;
    return instance;
}

void CGlobalOptions::Destroy()
{
    CGlobalOptions* old = instance;
    // Cleared before the delete, so code running during the final save finds no options rather
    // than an object being torn down.
    instance = nullptr;
    delete old;
}

CGlobalOptions::CGlobalOptions()
    : debug(new COptionsDebug), gameplay(new COptionsGameplay), game(new COptionsGame)
{
    ReadOrWriteDefaults(*debug, kDebugDefaults, kDebugRoot);
    ReadOrWriteDefaults(*gameplay, kGameplayDefaults, kGameplayRoot);
    ReadOrWriteDefaults(*game, kGameDefaults, kGameRoot);
    // Must follow the default files, because keys present in the option files override them. The
    // start-time copies come after it so that they hold the final loaded values.
    Reload();
    runningDebugAtStart = debug->runningDebug;
    saveDrawnDrawingsAtStart = debug->saveDrawnDrawings;
}

CGlobalOptions::~CGlobalOptions()
{
    Save();
    delete debug;
    delete gameplay;
    delete game;
    gameplaySnapshot.Release();
    if (instance == this)
        instance = nullptr;
}

// Loads over the current records without resetting them: a key missing from its file keeps its
// in-memory value, and the new gameplay snapshot then includes that value too.
void CGlobalOptions::Reload()
{
    vosk::LoadXmlFile(*debug, vosk::GetUserDataReadPath(kDebugFile), kDebugRoot);
    vosk::LoadXmlFile(*gameplay, vosk::GetUserDataReadPath(kGameplayFile), kGameplayRoot);
    vosk::LoadXmlFile(*game, vosk::GetUserDataReadPath(kGameFile), kGameRoot);
    gameplaySnapshot = vosk::XmlConvertFrom(*gameplay, kGameplayRoot);
}

void CGlobalOptions::RestoreGameplayOptions()
{
    if (!gameplaySnapshot.IsNull())
        vosk::XmlConvertTo(gameplaySnapshot.Get(), *gameplay);
}

void CGlobalOptions::Save() const
{
    // The watch is created before the three writes and asked after them, so one notice covers the
    // whole save and the result of SaveGameOptions need not be checked here.
    platform::CSaveFailureWatch watch;
    vosk::SaveXmlFile(*debug, vosk::GetUserDataWritePath(kDebugFile), kDebugRoot);
    vosk::SaveXmlFile(*gameplay, vosk::GetUserDataWritePath(kGameplayFile), kGameplayRoot);
    SaveGameOptions();
    if (watch.Failed())
        TellAutomaticSaveFailed(watch);
}

bool CGlobalOptions::SaveGameOptions() const
{
    // Written from a copy: writing takes the window's present display mode into `fullscreen`,
    // and a mode chosen but not yet applied stays in the record.
    COptionsGame copy = *game;
    return vosk::SaveXmlFile(copy, vosk::GetUserDataWritePath(kGameFile), kGameRoot);
}

const COptionsGameplay& CurrentGameplayOptions()
{
    // Built on the first call and kept until the program ends, so the fallback reference stays
    // valid. A reference to the live record does not outlast Destroy, so fetch it again instead of
    // storing it.
    static const COptionsGameplay defaults;
    const CGlobalOptions* options = CGlobalOptions::GetSingleton();
    return options && options->gameplay ? *options->gameplay : defaults;
}

const COptionsDebug& CurrentDebugOptions()
{
    static const COptionsDebug defaults;
    const CGlobalOptions* options = CGlobalOptions::GetSingleton();
    return options && options->debug ? *options->debug : defaults;
}

}  // namespace pindle
