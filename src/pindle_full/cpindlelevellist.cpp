/*
 * Keeps the ordered list of levels with the player's progress, and moves it between memory and XML
 * files. The constructor reads the shipped list first and the player's list second, so the second
 * load lands on top of the first; the version left by the first decides whether the player's
 * entries are matched by name or by position. Loading and saving both run through Serialize, which
 * passes the level elements to ReadLevels or WriteLevels and the stars to the star manager.
 * Finishing a level marks it, advances the current index and writes the player's list at once.
 */
#include "pindle_full/cpindlelevellist.h"

#include <fstream>
#include <iterator>

#include "pindle_full/playerfiles.h"
#include "pindle_full/savenotices.h"
#include "platform/atomic_file.h"

#include "vosk/tasks/log.h"
#include "vosk/utils/files/fileutils.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/xml/xml_file.h"

namespace pindle {

namespace {

const char* const kShippedList = "data/level_list.xml";
const char* const kPlayerList = "data/player_level_list.xml";
const char* const kRootName = "LevelList";
const char* const kLevelElement = "Level";
const char* const kLastPlayedElement = "LastPlayedLevel";
const char* const kStarsElement = "StarManager";

// Index 0 is left out of the accepted positions. The upper bound keeps a file from growing the
// vector beyond 10000 entries, since ReadLevels resizes to position + 1.
const int kFirstPosition = 1;
const int kLastPosition = 9999;

// The first child of that name, or null.
vosk::CXmlNode* FirstChild(const vosk::CXmlNode& node, const std::string& name)
{
    for (int i = 0; i < node.GetChildCount(); ++i) {
        vosk::CXmlNode* child = node.GetChild(static_cast<unsigned int>(i));
        if (child->GetName() == name)
            return child;
    }
    return nullptr;
}

// True when the file holds nothing but blanks (or nothing at all).
bool HoldsOnlyBlanks(const std::string& path)
{
    // A file that cannot be opened yields no characters and so counts as blank, which spares
    // LoadFromFile its warning.
    std::ifstream in(path, std::ios::binary);
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
        const char c = *it;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

}  // namespace

CPindleLevelList::CPindleLevelList()
{
    // The order matters: reversed, the shipped entries would overwrite the player's progress.
    LoadFromFile(kShippedList);
    LoadFromFile(vosk::GetUserDataReadPath(kPlayerList));
}

// Gives the first match, or null. The pointer goes into the vector, so it must not be kept across
// AddLevel or a load, either of which may reallocate the entries.
CLevelListEntry* CPindleLevelList::FindLevel(const std::string& filename)
{
    for (CLevelListEntry& entry : levels) {
        if (entry.filename == filename)
            return &entry;
    }
    return nullptr;
}

const CLevelListEntry* CPindleLevelList::FindLevel(const std::string& filename) const
{
    return const_cast<CPindleLevelList*>(this)->FindLevel(filename);
}

// An index out of range gives an empty string; CompleteCurrentLevel relies on this once it has
// moved past the last level.
std::string CPindleLevelList::GetLevelFilename(int index) const
{
    return index >= 0 && index < GetLevelCount() ? levels[static_cast<size_t>(index)].filename : std::string();
}

bool CPindleLevelList::IsLevelCompleted(int index) const
{
    return index >= 0 && index < GetLevelCount() && levels[static_cast<size_t>(index)].completed;
}

bool CPindleLevelList::IsLevelCompleted(const std::string& filename) const
{
    const CLevelListEntry* entry = FindLevel(filename);
    return entry && entry->completed;
}

std::string CPindleLevelList::GetLevelName(const std::string& filename) const
{
    const CLevelListEntry* entry = FindLevel(filename);
    if (!entry)
        return std::string();
    // A level without a display name is shown by its filename; one that is not in the list gives
    // an empty string.
    return entry->level_name.empty() ? filename : entry->level_name;
}

// An unknown filename leaves the current level as it was.
void CPindleLevelList::SetCurrentLevel(const std::string& filename)
{
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].filename == filename) {
            currentLevel = static_cast<int>(i);
            return;
        }
    }
}

void CPindleLevelList::SetLevelCompleted(const std::string& filename, bool completed)
{
    if (CLevelListEntry* entry = FindLevel(filename))
        entry->completed = completed;
}

void CPindleLevelList::SetLevelIslandId(const std::string& filename, int islandId)
{
    if (CLevelListEntry* entry = FindLevel(filename))
        entry->island_id = islandId;
}

int CPindleLevelList::GetLevelCountOnIsland(int islandId) const
{
    int count = 0;
    // Entries without a filename are gaps in the numbering, such as entry 0, and must not count as
    // levels.
    for (const CLevelListEntry& entry : levels)
        count += entry.island_id == islandId && !entry.filename.empty() ? 1 : 0;
    return count;
}

int CPindleLevelList::GetCompletedLevelCountOnIsland(int islandId) const
{
    int count = 0;
    for (const CLevelListEntry& entry : levels)
        count += entry.island_id == islandId && !entry.filename.empty() && entry.completed ? 1 : 0;
    return count;
}

void CPindleLevelList::AddLevel(const std::string& filename)
{
    if (FindLevel(filename))
        return;
    // Index 0 is never saved as a level (files start at position 1): an empty list first
    // takes its empty entry 0, so that the new level survives a save and a load.
    if (levels.empty())
        levels.emplace_back();
    CLevelListEntry entry;
    entry.filename = filename;
    levels.push_back(entry);
}

std::string CPindleLevelList::CompleteCurrentLevel()
{
    // With three entries and current index 2, entry 2 is marked, the index becomes 3 and the
    // answer is empty. A further call then marks nothing and stays at 3, but still saves.
    if (currentLevel >= 0 && currentLevel < GetLevelCount()) {
        levels[static_cast<size_t>(currentLevel)].completed = true;
        ++currentLevel;
    }
    SavePlayerList();
    return GetLevelFilename(currentLevel);
}

// Changes the entries and the stars without calling SavePlayerList, so a caller that wants the
// reset on disk has to save afterwards.
void CPindleLevelList::ResetProgress()
{
    for (CLevelListEntry& entry : levels)
        entry.completed = false;
    starManager.ClearStars();
}

void CPindleLevelList::CheatAllStars()
{
    for (CLevelListEntry& entry : levels) {
        entry.completed = true;
        // Sets five stars for each entry, numbered 0 to 4.
        for (int star = 0; star <= 4; ++star)
            starManager.SetStar(entry.filename, star);
    }
}

bool CPindleLevelList::LoadFromFile(const std::string& path)
{
    bool refused = false;
    vosk::CXmlNode* root = ReadPlayerFile(path, "Level list", "progress through the levels", &refused);
    if (!root) {
        // A missing or blank file is a normal start without progress and stays quiet, and a
        // refused one is left out here too; only other content without a root element is logged.
        if (!refused && vosk::FileExists(path) && !HoldsOnlyBlanks(path))
            vosk::CLog::GetSingleton()->Warning() << "Level list: no XML element in " << path << std::endl;
        return false;
    }
    // Conversion calls Serialize in reading mode on this object, so the file is laid over the
    // present entries; nothing clears them first.
    vosk::XmlConvertTo(root, *this);
    vosk::CXmlNode::FreeNode(root);
    return true;
}

bool CPindleLevelList::SaveToFile(const std::string& path, const std::string& rootName) const
{
    // Asked before anything is written, so that a file which may not be replaced stays untouched.
    if (!MaySaveOverPlayerFile(path, "Level list"))
        return false;
    return vosk::SaveXmlFile(*this, path, rootName);
}

bool CPindleLevelList::SavePlayerList() const
{
    const std::string path = vosk::GetUserDataWritePath(kPlayerList);
    // Created before the save so that it covers the whole attempt; the failure notice takes it
    // afterwards.
    platform::CSaveFailureWatch watch;
    if (SaveToFile(path, kRootName))
        return true;
    // A refused list is kept on purpose: the player was told so when it was read.
    if (!IsPlayerFileRefused(path))
        TellAutomaticSaveFailed(watch);
    return false;
}

void CPindleLevelList::Serialize(vosk::CXmlFileSys& fs)
{
    if (!fs.current)
        return;
    vosk::CXmlNode& root = *fs.current;
    if (fs.IsReading()) {
        // Starts from the list's own version, so a file that states none is treated as equally new
        // and its levels are placed by position.
        int fileVersion = version;
        root.ReadAttribute("version", fileVersion);
        root.ReadAttribute("show_map", showMap);
        if (const vosk::CXmlNode* last = FirstChild(root, kLastPlayedElement))
            lastPlayedLevel = last->GetContent();
        ReadLevels(fs, fileVersion);
        if (vosk::CXmlNode* stars = FirstChild(root, kStarsElement))
            vosk::XmlConvertTo(stars, starManager);
        // Set only after ReadLevels, which compares the file's version with the old value;
        // assigned earlier, the two would be equal and no file would be merged by name.
        version = fileVersion;
    } else if (fs.IsWriting()) {
        root.AddAttribute("version", vosk::CAnyContainer(version));
        root.AddAttribute("show_map", vosk::CAnyContainer(showMap));
        fs.WriteValue(lastPlayedLevel, kLastPlayedElement);
        WriteLevels(fs);
        if (fs.BeginNode(kStarsElement)) {
            starManager.Serialize(fs);
            fs.EndNode(kStarsElement);
        }
    }
}

void CPindleLevelList::ReadLevels(vosk::CXmlFileSys& fs, int fileVersion)
{
    const vosk::CXmlNode& root = *fs.current;
    // Positions in an older file may no longer fit the present order. With version 3 in memory, a
    // file of version 2 is merged by name, while one of version 3 or 4 is placed by position.
    const bool mergeByName = fileVersion < version;
    for (int i = 0; i < root.GetChildCount(); ++i) {
        const vosk::CXmlNode& element = *root.GetChild(static_cast<unsigned int>(i));
        if (element.GetName() != kLevelElement || !element.HasAttribute("position") || !element.HasAttribute("filename"))
            continue;
        int position = -1;  // stays out of range when the text is not a number
        CLevelListEntry read;
        element.ReadAttribute("position", position);
        element.ReadAttribute("filename", read.filename);
        element.ReadAttribute("level_name", read.level_name);
        element.ReadAttribute("completed", read.completed);
        element.ReadAttribute("island_id", read.island_id);
        if (mergeByName) {
            // Only completion and island are taken over; order and display names stay as they are,
            // and a filename not in the list is ignored, so an older file cannot add levels.
            SetLevelCompleted(read.filename, read.completed);
            SetLevelIslandId(read.filename, read.island_id);
        } else if (position >= kFirstPosition && position <= kLastPosition) {
            // Position 4 in a list of two entries grows it to five, leaving 2 and 3 empty until
            // their own elements arrive. When a position occurs twice, the later element wins.
            if (levels.size() < static_cast<size_t>(position) + 1)
                levels.resize(static_cast<size_t>(position) + 1);
            levels[static_cast<size_t>(position)] = read;
        }
    }
}

void CPindleLevelList::WriteLevels(vosk::CXmlFileSys& fs) const
{
    for (size_t i = 0; i < levels.size(); ++i) {
        vosk::CXmlNode* node = fs.BeginNode(kLevelElement);
        if (!node)
            return;
        const CLevelListEntry& entry = levels[i];
        // The index itself is the saved position, so order survives a reload. Entry 0 is written
        // too, but reading skips it as below the first position.
        node->AddAttribute("position", vosk::CAnyContainer(static_cast<int>(i)));
        node->AddAttribute("filename", vosk::CAnyContainer(entry.filename));
        node->AddAttribute("level_name", vosk::CAnyContainer(entry.level_name));
        node->AddAttribute("completed", vosk::CAnyContainer(entry.completed));
        node->AddAttribute("island_id", vosk::CAnyContainer(entry.island_id));
        fs.EndNode(kLevelElement);
    }
}

}  // namespace pindle
