#pragma once
// pindle::CSolutionManager: the player's stored solutions, per level. A map from the level
// name in lower case to the statistics records of that level's solutions, in the order they
// were added; a level without an entry has no solutions. The program's instance is
// GetSingleton (made empty on first use); a local instance serves as a plain container.
//
// File "data/solution_manager.xml" (the caller picks the path and the root name, the game
// uses "SolutionManager"): one "Solution" element per record, in key order and list order,
// each a pindle::CLevelStats written with its file names, whose "LevelFilename" is the key.
// Load replaces the whole map with the file's records (other children are skipped, the root's
// name is not checked); a missing file loads nothing silently; a file that is there but gives
// no XML element keeps the map and logs one line; a file past the caps of a player's file
// (playerfiles.h) keeps the map, is refused with one line and the player told, and is kept:
// Save refuses to write over it (one line). Save replaces the file in one step (temporary file
// and rename) and creates missing folders.
//
// The challenge queries (HasElegantSolution and the four others) look up the level by its
// lower-cased name and hold when at least one of its records passes the matching test of
// solutionchallenges.h; a level without records has none. Main thread only.

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "pindle_full/utils/clevelstats.h"
#include "vosk/designpatterns/singleton.h"

namespace pindle {

// The game's file of stored solutions and its root name.
extern const char* const kSolutionManagerFile;  // "data/solution_manager.xml"
extern const char* const kSolutionManagerRoot;  // "SolutionManager"

class CSolutionManager : public vosk::CSingleton<CSolutionManager>
{
public:
    typedef std::vector<CLevelStats> CSolutionList;
    typedef std::map<std::string, CSolutionList> CSolutionMap;

    CSolutionManager() = default;

    // Appends a copy of the record, its LevelFilename set to the name as given, to the list of
    // the lower-cased name; nothing happens when that list holds a record of the same
    // PlaybackFile (compared exactly).
    void AddSolution(const std::string& levelName, const CLevelStats& record);
    // The same, taking the record over.
    void AddSolution(const std::string& levelName, CLevelStats&& record);

    // Sets the record's awesome mark, and that of the first stored record of its level (by the
    // lower-cased LevelFilename) with the same PlaybackFile (compared exactly); no match
    // changes only the record passed in. Nothing is saved here.
    void SetSolutionAwesome(CLevelStats& record, bool value);

    // A copy of the level's list (looked up by the lower-cased name); empty when none.
    CSolutionList GetLevelSolutions(const std::string& levelName) const;
    const CSolutionMap& GetSolutions() const { return solutions; }

    bool HasElegantSolution(const std::string& levelName) const;
    bool HasOldSchoolSolution(const std::string& levelName) const;
    bool HasAwesomeSolution(const std::string& levelName) const;
    bool HasNoPinsSolution(const std::string& levelName) const;
    bool HasNoRopesSolution(const std::string& levelName) const;

    // True when the file gave an element and the map was replaced.
    bool Load(const std::string& path, const std::string& rootName);
    // True when the file was written.
    bool Save(const std::string& path, const std::string& rootName) const;

    // Reads (replacing the map) or writes the "Solution" elements of the current element.
    void Serialize(vosk::CXmlFileSys& fs);

private:
    bool HasSolution(const std::string& levelName, bool (*test)(const CLevelStats&)) const;

    CSolutionMap solutions;
    // Every stored record as its lower-cased level name, a NUL and its PlaybackFile: a record
    // already filed is found without a pass over its level's list.
    std::unordered_set<std::string> filed;
};

// Saves the program's solution manager to the game's file in the user data folder; true when
// it was written.
bool SavePlayerSolutions();

}  // namespace pindle
