#pragma once
// pindle::CPindleLevelList: the game's one list of levels and the player's progress: which
// levels exist, in which order and on which island, which are completed, which one is
// current, which was started last, and the won stars (CStarManager).
//
// An entry's index is its position. Positions start at 1: entry 0 is an empty entry (no file,
// not completed) that files never fill, and the level count includes it. Look-ups by file
// name compare exactly, case included, and take the first entry of that name; an index out of
// range or a file that is not listed gives "" or false, and setters given one change nothing.
//
// GetSingleton makes the list on first use: empty, version 2, show map on, then loaded from
// the shipped list "data/level_list.xml" (program folder) and after it from the player's list
// "data/player_level_list.xml" (user data read path), which wins. Saves during play go to the
// player's list at the user data write path (SavePlayerList): CompleteCurrentLevel saves, and
// the game services save once more when the program stops; destroying the list saves nothing.
//
// File (root "LevelList"; a reader takes any root name): root attributes "version" and
// "show_map"; children "LastPlayedLevel" (text: the file name), one "Level" per entry in
// index order from entry 0 (attributes "position", "filename", "level_name", "completed",
// "island_id") and "StarManager" (see cstarmanager.h). Bools are written 1 or 0.
// Reading, in order: the file's version (the list's when it has none) decides how levels are
// taken. A file older than the list only carries its completed flags and islands over onto
// the entries of the same file names. Otherwise each "Level" with a position from 1 to 9999
// replaces the entry at that index as a whole, the list growing with empty entries as needed
// (a later element of the same position wins; entries beyond the file's last position stay).
// "Level" elements without "position" or "filename", or with a position outside 1..9999,
// are skipped. The list then takes the file's version, so an older player's list lowers it.
// A missing or empty file loads nothing, silently; one that gives no XML element loads
// nothing and logs one warning; one past the caps of a player's file (playerfiles.h) loads
// nothing, is refused with one line and the player told, and is kept: no save writes over it
// (one line each, no save-failure notice). A failed save logs one error line and keeps the
// list as it is.
// Main thread only.

#include <string>
#include <vector>

#include "pindle_full/cstarmanager.h"
#include "vosk/designpatterns/singleton.h"

namespace vosk {
class CXmlFileSys;
}

namespace pindle {

// One level of the list, copied by value. A new entry is empty: no file, no name, not
// completed, island 0.
struct CLevelListEntry
{
    std::string filename;    // relative to the program folder, as level play opens it
    std::string level_name;  // shown for the level; the file name is shown when empty
    bool completed = false;
    int island_id = 0;
};

class CPindleLevelList : public vosk::CSingleton<CPindleLevelList>
{
public:
    // An empty list loaded from the shipped list and then the player's list.
    CPindleLevelList();
    ~CPindleLevelList() override = default;
    CPindleLevelList(const CPindleLevelList&) = delete;
    CPindleLevelList& operator=(const CPindleLevelList&) = delete;

    int GetLevelCount() const { return static_cast<int>(levels.size()); }
    const std::vector<CLevelListEntry>& GetLevels() const { return levels; }
    std::string GetLevelFilename(int index) const;
    bool IsLevelCompleted(int index) const;
    bool IsLevelCompleted(const std::string& filename) const;
    // The entry's level_name, or the file name when that is empty; "" for an unlisted file.
    std::string GetLevelName(const std::string& filename) const;

    void SetCurrentLevel(const std::string& filename);
    int GetCurrentLevel() const { return currentLevel; }
    void SetLevelCompleted(const std::string& filename, bool completed);
    void SetLevelIslandId(const std::string& filename, int islandId);

    // Entries with that island and a file name; of those, the completed ones.
    int GetLevelCountOnIsland(int islandId) const;
    int GetCompletedLevelCountOnIsland(int islandId) const;

    // Appends an entry for the file unless one exists; an empty list first takes its empty
    // entry 0, so the level stands at position 1.
    void AddLevel(const std::string& filename);

    // Completes the current entry and moves to the next (when the current index is in the
    // list), saves the player's list, and returns the new current entry's file name: the next
    // level, or "" after the last.
    std::string CompleteCurrentLevel();
    // Clears every completed flag and every star; nothing else changes, nothing is saved.
    void ResetProgress();
    // Completes every entry, entry 0 included, and sets its stars 0 to 4; nothing is saved.
    void CheatAllStars();

    std::string GetLastPlayedLevel() const { return lastPlayedLevel; }
    void SetLastPlayedLevel(const std::string& filename) { lastPlayedLevel = filename; }
    bool GetShowMap() const { return showMap; }
    int GetVersion() const { return version; }
    void SetVersion(int value) { version = value; }
    CStarManager& GetStarManager() { return starManager; }
    const CStarManager& GetStarManager() const { return starManager; }

    // True when the file gave an XML element and the list was read from it.
    bool LoadFromFile(const std::string& path);
    // Writes the whole list under the root name in place of the file (one safe save; the
    // folder must exist). False, with one error line, when the file could not be written.
    bool SaveToFile(const std::string& path, const std::string& rootName) const;
    // SaveToFile to the player's list at the user data write path, root "LevelList"; a failure
    // is told to the player once per run (savenotices.h, TellAutomaticSaveFailed).
    bool SavePlayerList() const;

    void Serialize(vosk::CXmlFileSys& fs);

private:
    CLevelListEntry* FindLevel(const std::string& filename);
    const CLevelListEntry* FindLevel(const std::string& filename) const;
    void ReadLevels(vosk::CXmlFileSys& fs, int fileVersion);
    void WriteLevels(vosk::CXmlFileSys& fs) const;

    std::vector<CLevelListEntry> levels;
    int currentLevel = 0;
    CStarManager starManager;
    std::string lastPlayedLevel;
    int version = 2;
    bool showMap = true;
};

}  // namespace pindle
