/*
 * Files solution records under lower-cased level names and keeps them in one XML index. The map
 * holds the records, and `filed` mirrors it as a set of keys, so whatever adds to or empties one
 * must do the same to the other. Loading passes each element through AddSolution, so duplicates in
 * a file are dropped by the same check as new solutions. Saving first asks whether the file on
 * disk may be replaced.
 */
#include "pindle_full/utils/csolutionmanager.h"

#include <utility>

#include "pindle_full/playerfiles.h"
#include "pindle_full/savenotices.h"
#include "pindle_full/utils/solutionchallenges.h"
#include "platform/atomic_file.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/files/filepaths.h"
#include "vosk/utils/files/fileutils.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/string/vosk_string.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

const char* const kSolutionManagerFile = "data/solution_manager.xml";
const char* const kSolutionManagerRoot = "SolutionManager";

bool SavePlayerSolutions()
{
    const std::string path = vosk::GetUserDataWritePath(kSolutionManagerFile);
    // Made before the save so that it spans the whole attempt; TellAutomaticSaveFailed is given it
    // afterwards.
    platform::CSaveFailureWatch watch;
    if (CSolutionManager::GetSingleton()->Save(path, kSolutionManagerRoot))
        return true;
    // A refused index is kept on purpose: the player was told so when it was read.
    if (!IsPlayerFileRefused(path))
        TellAutomaticSaveFailed(watch);
    return false;
}

namespace {
const char* const kSolutionElement = "Solution";
}

void CSolutionManager::AddSolution(const std::string& levelName, const CLevelStats& record)
{
    // The explicit copy is a temporary, which picks the overload that moves; the caller's record
    // stays as it was.
    AddSolution(levelName, CLevelStats(record));
}

void CSolutionManager::AddSolution(const std::string& levelName, CLevelStats&& record)
{
    std::string level = vosk::StringToLower(levelName);
    std::string key = level;
    // The NUL keeps the two parts apart: without it, level "ab" with file "c" and level "a" with
    // file "bc" would share the key "abc".
    key += '\0';
    key += record.PlaybackFile;
    // One insert both looks the key up and files it. For a repeated level and playback file the
    // first record stays, even when the new one has other counts.
    if (!filed.insert(std::move(key)).second)
        return;
    CSolutionList& list = solutions[std::move(level)];
    record.LevelFilename = levelName;  // before the move: the name may be the record's own
    list.push_back(std::move(record));
}

void CSolutionManager::SetSolutionAwesome(CLevelStats& record, bool value)
{
    record.has_awesome_solution = value;
    // The record passed in may be a copy from GetLevelSolutions, so the stored one needs the mark
    // too. At most one can match, since AddSolution lets no second record with the same
    // PlaybackFile into a list.
    const auto found = solutions.find(vosk::StringToLower(record.LevelFilename));
    if (found == solutions.end())
        return;
    for (CLevelStats& stored : found->second) {
        if (stored.PlaybackFile == record.PlaybackFile) {
            stored.has_awesome_solution = value;
            return;
        }
    }
}

CSolutionManager::CSolutionList CSolutionManager::GetLevelSolutions(const std::string& levelName) const
{
    const auto found = solutions.find(vosk::StringToLower(levelName));
    return found == solutions.end() ? CSolutionList() : found->second;
}

bool CSolutionManager::HasSolution(const std::string& levelName, bool (*test)(const CLevelStats&)) const
{
    const auto found = solutions.find(vosk::StringToLower(levelName));
    if (found == solutions.end())
        return false;
    // Walks the list in place, without the copy GetLevelSolutions makes, and stops at the first
    // record that passes.
    for (const CLevelStats& stored : found->second) {
        if (test(stored))
            return true;
    }
    return false;
}

bool CSolutionManager::HasElegantSolution(const std::string& levelName) const
{
    return HasSolution(levelName, IsElegantSolution);
}

bool CSolutionManager::HasOldSchoolSolution(const std::string& levelName) const
{
    return HasSolution(levelName, IsOldSchoolSolution);
}

bool CSolutionManager::HasAwesomeSolution(const std::string& levelName) const
{
    return HasSolution(levelName, IsAwesomeSolution);
}

bool CSolutionManager::HasNoPinsSolution(const std::string& levelName) const
{
    return HasSolution(levelName, IsNoPinsSolution);
}

bool CSolutionManager::HasNoRopesSolution(const std::string& levelName) const
{
    return HasSolution(levelName, IsNoRopesSolution);
}

bool CSolutionManager::Load(const std::string& path, const std::string& rootName)
{
    (void)rootName;  // the root is read whatever its name
    bool refused = false;
    vosk::CXmlNode* root = ReadPlayerFile(path, "Solution manager", "stored solutions", &refused);
    if (root) {
        vosk::XmlConvertTo(root, *this);
        vosk::CXmlNode::FreeNode(root);
        return true;
    }
    // A null root can mean a refused, a missing or an unreadable file; only the last is logged
    // here.
    if (!refused && vosk::PathExists(path))
        vosk::CLog::GetSingleton()->Warning() << "Solution manager: couldn't read " << path << std::endl;
    return false;
}

bool CSolutionManager::Save(const std::string& path, const std::string& rootName) const
{
    if (!MaySaveOverPlayerFile(path, "Solution manager"))
        return false;
    const std::string folder = vosk::GetFolderPath(path);
    if (!folder.empty())
        vosk::CreateFolders(folder);
    return vosk::SaveXmlFile(*this, path, rootName);
}

void CSolutionManager::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    if (fs.IsReading()) {
        // Both go together: a key left in `filed` would make AddSolution drop the file's record as
        // a duplicate although the map no longer holds it.
        solutions.clear();
        filed.clear();
        const int count = fs.current->GetChildCount();
        for (int i = 0; i < count; ++i) {
            vosk::CXmlNode* child = fs.current->GetChild(static_cast<unsigned int>(i));
            if (child->GetName() != kSolutionElement)
                continue;
            CLevelStats record;
            // Set before reading, or the texts would be skipped: every record would then have the
            // same empty level and file names, and all but the first would be dropped as
            // duplicates.
            record.with_files = true;
            vosk::XmlConvertTo(child, record);
            AddSolution(record.LevelFilename, record);
        }
    } else if (fs.IsWriting()) {
        for (const auto& [key, list] : solutions) {
            for (const CLevelStats& stored : list) {
                CLevelStats copy = stored;
                copy.with_files = true;
                // The key replaces the name as it was given, so "Level1" comes back as "level1"
                // after a save and a load. Lookups lower-case the name and still find it.
                copy.LevelFilename = key;
                fs.WriteValue(copy, kSolutionElement);
            }
        }
    }
}

}  // namespace pindle
