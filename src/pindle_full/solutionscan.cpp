#include "pindle_full/solutionscan.h"

#include <fstream>
#include <algorithm>
#include <vector>

#include "pindle_full/cpindlelevellist.h"
#include "pindle_full/cstarmanager.h"
#include "pindle_full/utils/clevelstats.h"
#include "pindle_full/utils/csolutionmanager.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/files/directorylisting.h"
#include "vosk/utils/string/vosk_string.h"
#include "vosk/utils/xml/xml_handler.h"
#include "vosk/utils/xml/xml_node.h"
#include "vosk/utils/xml/xml_parser.h"
#include "vosk/utils/xml/xml_serialize.h"

namespace pindle {

namespace {

const char* const kDefaultVersion = "1.0.0";
const std::size_t kMaxLineLength = 1024 * 1024;

const char* const kFlagSingle = "data/gfx/ui/map_flag_single.xml";
const char* const kFlagNoPins = "data/gfx/ui/map_flag_no_pins.xml";
const char* const kFlagAwesome = "data/gfx/ui/map_flag_awesome.xml";
const char* const kFlagAll = "data/gfx/ui/map_flag_all.xml";

bool Contains(const std::string& line, const char* part) { return line.find(part) != std::string::npos; }

// One line without its line feed; false at the end of the file or for a line longer than
// the limit (the reading then stops).
bool ReadLine(std::istream& in, std::string& line, bool& tooLong)
{
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (!buffer)
        return false;
    bool any = false;
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
        any = true;
        if (c == '\n')
            return true;
        if (line.size() >= kMaxLineLength) {
            tooLong = true;
            return false;
        }
        line.push_back(static_cast<char>(c));
    }
    return any;
}

// The version's numbers; empty when the text holds anything but digits and points.
std::vector<long> VersionNumbers(const std::string& version)
{
    if (version.empty() || version.find_first_not_of("1234567890.") != std::string::npos)
        return {};
    std::vector<long> numbers;
    long value = 0;
    for (char c : version) {
        if (c == '.') {
            numbers.push_back(value);
            value = 0;
        } else if (value < 100000000L) {
            value = value * 10 + (c - '0');
        }
    }
    numbers.push_back(value);
    return numbers;
}

}  // namespace

bool IsSolutionVersionAccepted(const std::string& version)
{
    const std::vector<long> have = VersionNumbers(version);
    const std::vector<long> need = {1, 2, 0};
    for (std::size_t i = 0; i < std::max(have.size(), need.size()); ++i) {
        const long a = i < have.size() ? have[i] : 0;
        const long b = i < need.size() ? need[i] : 0;
        if (a != b)
            return a > b;
    }
    return true;
}

void ReadSolutionStatistics(const std::string& path, CSolutionManager& manager)
{
    std::string levelLine;
    std::string statsText;
    std::string version = kDefaultVersion;
    std::string versionLine;

    std::ifstream in(path, std::ios::in | std::ios::binary);
    std::string line;
    bool tooLong = false;
    bool insideLevel = false;
    while (in.is_open() && ReadLine(in, line, tooLong)) {
        if (Contains(line, "<Playback version")) {
            versionLine = line;
        } else if (Contains(line, "</Level>")) {
            insideLevel = false;
        } else if (Contains(line, "<Level>") || insideLevel) {
            insideLevel = true;
            levelLine = vosk::TrimString(line);
        } else if (Contains(line, "<LevelStats")) {
            statsText += line;
        } else if (Contains(line, "</LevelStats>")) {
            statsText += line;
            break;
        }
    }

    if (tooLong) {
        *vosk::CLog::GetSingleton() << "Can't load solution: " << path << ", because a line is too long" << std::endl;
        return;
    }

    CLevelStats record;
    if (!statsText.empty()) {
        vosk::CXmlHandler handler;
        vosk::CXmlParser parser;
        parser.ParseString(statsText, handler);
        if (vosk::CXmlNode* root = handler.GetRootNode()) {
            vosk::XmlConvertTo(root, record);
            vosk::CXmlNode::FreeNode(root);
        }
    }

    const std::vector<std::string> pieces = vosk::Split("\"", versionLine);
    if (pieces.size() > 2 && !pieces[1].empty() && pieces[1].find_first_not_of("1234567890.") == std::string::npos)
        version = pieces[1];

    record.Version = version;
    record.PlaybackFile = path;
    if (IsSolutionVersionAccepted(version)) {
        record.LevelFilename = levelLine;
        manager.AddSolution(levelLine, record);
    } else {
        *vosk::CLog::GetSingleton() << "Can't load solution: " << path << ", because it's of too old verion"
                                    << std::endl;
    }
}

void ScanSolutionFolder(const std::string& folder, CSolutionManager& manager)
{
    vosk::CDirectoryListing listing;
    listing.ReadFoldersAndFiles(folder + "/*.xml");
    while (!listing.IsEnd())
        ReadSolutionStatistics(folder + "/" + listing.GetNext(), manager);
}

std::pair<std::string, std::string> GetMapFlagSprites(const std::string& levelFile)
{
    const CSolutionManager* manager = CSolutionManager::GetSingleton();
    const bool elegant = manager->HasElegantSolution(levelFile);
    const bool oldSchool = manager->HasOldSchoolSolution(levelFile);
    const bool awesome = manager->HasAwesomeSolution(levelFile);

    std::string first, second;
    if (elegant)
        first = kFlagSingle;
    if (oldSchool)
        (first.empty() ? first : second) = kFlagNoPins;
    if (awesome) {
        if (first.empty()) {
            first = kFlagAwesome;
        } else if (second.empty()) {
            second = kFlagAwesome;
        } else {
            first = kFlagAll;
            second.clear();
        }
    }
    return {first, second};
}

int CountLevelsOnIsland(int island)
{
    int count = 0;
    for (const CLevelListEntry& entry : CPindleLevelList::GetSingleton()->GetLevels()) {
        if (entry.island_id == island && !entry.filename.empty())
            ++count;
    }
    return count;
}

int CountBonusLevelsOnIsland(int island)
{
    int count = 0;
    for (const CLevelListEntry& entry : CPindleLevelList::GetSingleton()->GetLevels()) {
        if (entry.island_id == island && !entry.filename.empty() && HasAllSolutionChallenges(entry.filename))
            ++count;
    }
    return count;
}

}  // namespace pindle
