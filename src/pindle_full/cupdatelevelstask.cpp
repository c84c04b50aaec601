/*
 * Loads each level file of a folder into one shared editor and saves it back in place, which
 * rewrites it in the writer's present format. The task's Start runs ResaveLevels to the end in a
 * single call.
 */
#include "pindle_full/cupdatelevelstask.h"

#include <algorithm>
#include <vector>

#include "pindle_full/cleveleditor.h"
#include "pindle_full/gameutils.h"
#include "vosk/tasks/log.h"
#include "vosk/tasks/taskfactory.h"
#include "vosk/utils/files/directorylisting.h"

namespace pindle {

const char* const kShippedLevelFolder = "data/levels";

namespace {

vosk::CTaskMakerRegistration<CUpdateLevelsTask> registerUpdateLevels("utils_updatelevels");

const char* const kEmptyEditorLevel = "data/editor/empty_level.xml";

}  // namespace

CUpdateLevelsTask::CUpdateLevelsTask() = default;

CUpdateLevelsTask::~CUpdateLevelsTask() = default;

bool CUpdateLevelsTask::Init() { return Start(nullptr); }

bool CUpdateLevelsTask::ExecuteCommand(const std::string&) { return false; }

bool CUpdateLevelsTask::Start(vosk::CConsoleParams*)
{
    ResaveLevels(kShippedLevelFolder);
    return false;
}

int ResaveLevels(const std::string& folder)
{
    vosk::CDirectoryListing listing;
    listing.ReadFoldersAndFiles(folder + "/*.xml");
    std::vector<std::string> names;
    while (!listing.IsEnd()) {
        const std::string name = listing.GetNext();
        // The names are gathered before the first save, so rewriting files can't disturb the
        // listing while it is being read.
        if (!name.empty())
            names.push_back(name);
    }
    // Directory order differs between systems; sorting makes the order of work and warnings
    // repeatable.
    std::sort(names.begin(), names.end());

    CLevelEditor editor(kEmptyEditorLevel);
    int written = 0;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        if (!editor.LoadLevel(path)) {
            // Saving now would write the previous level over this file.
            vosk::CLog::GetSingleton()->Warning()
                << "ResaveLevels: " << LoggableName(path) << " gave no level; left as it was" << std::endl;
            continue;
        }
        // A failed save isn't counted, so the result can be lower than the number of levels
        // loaded.
        if (editor.SaveLevel(path))
            ++written;
    }
    return written;
}

}  // namespace pindle
