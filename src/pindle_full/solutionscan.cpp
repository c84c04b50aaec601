#include "pindle_full/solutionscan.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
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

// A file read line by line through a buffer of its own (only the first lines of a solution
// are wanted, and a stream costs more to set up than those lines to read). The first read
// asks for no more than a solution's head usually takes, so that the kernel copies little of
// a long recording; later reads fill the buffer. The name is opened relative to the folder
// descriptor (AT_FDCWD: as a path). A file that cannot be opened has no lines; a FIFO or a
// device is not waited on (a read that would block ends the file).
class CLineReader
{
public:
    CLineReader(int folder, const char* name)
        : fd(::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))
    {
    }
    ~CLineReader()
    {
        if (fd >= 0)
            ::close(fd);
    }
    CLineReader(const CLineReader&) = delete;
    CLineReader& operator=(const CLineReader&) = delete;

    // One line without its line feed; false at the end of the file or for a line longer than
    // the limit (`tooLong` then set; the reading stops).
    bool Next(std::string& line, bool& tooLong)
    {
        line.clear();
        bool any = false;
        for (;;) {
            if (start == end && !Fill())
                return any;
            any = true;
            const char* const from = buffer + start;
            const void* const lineFeed = std::memchr(from, '\n', end - start);
            const std::size_t n = lineFeed ? static_cast<const char*>(lineFeed) - from : end - start;
            if (line.size() + n > kMaxLineLength) {
                tooLong = true;
                return false;
            }
            line.append(from, n);
            start += n;
            if (lineFeed) {
                ++start;
                return true;
            }
        }
    }

private:
    bool Fill()
    {
        start = end = 0;
        if (fd < 0)
            return false;
        const std::size_t want = firstRead ? kFirstReadBytes : sizeof(buffer);
        firstRead = false;
        ssize_t got;
        do {
            got = ::read(fd, buffer, want);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            ::close(fd);
            fd = -1;
            return false;
        }
        end = static_cast<std::size_t>(got);
        return true;
    }

    // Enough for the version, level and statistics lines of a solution.
    static constexpr std::size_t kFirstReadBytes = 2048;

    int fd;
    bool firstRead = true;
    std::size_t start = 0;
    std::size_t end = 0;
    char buffer[8192];
};

// The line cut at its double quotes, empty pieces dropped: the second piece when there are at
// least three, else an empty text (the value of a line like <Playback version="1.3.1">).
std::string_view SecondOfThreePieces(std::string_view line)
{
    std::string_view pieces[3];
    std::size_t found = 0;
    std::size_t pos = 0;
    while (found < 3 && pos < line.size()) {
        std::size_t quote = line.find('"', pos);
        if (quote == std::string_view::npos)
            quote = line.size();
        if (quote > pos)
            pieces[found++] = line.substr(pos, quote - pos);
        pos = quote + 1;
    }
    return found == 3 ? pieces[1] : std::string_view();
}

}  // namespace

bool IsSolutionVersionAccepted(const std::string& version)
{
    // Number by number against 1.2.0 (missing numbers count as 0); a text with anything but
    // digits and points has no numbers.
    const long need[] = {1, 2, 0};
    const bool valid = !version.empty() && version.find_first_not_of("1234567890.") == std::string::npos;
    std::size_t pos = 0;
    bool more = valid;
    for (std::size_t i = 0; more || i < 3; ++i) {
        long have = 0;
        if (more) {
            for (; pos < version.size() && version[pos] != '.'; ++pos) {
                if (have < 100000000L)
                    have = have * 10 + (version[pos] - '0');
            }
            more = pos < version.size();  // a point: another number follows
            ++pos;
        }
        const long b = i < 3 ? need[i] : 0;
        if (have != b)
            return have > b;
    }
    return true;
}

namespace {

// The head's tags a line holds, each looked for at every "<" of the line.
struct CHeadTags
{
    bool version = false;     // <Playback version
    bool levelEnd = false;    // </Level>
    bool levelStart = false;  // <Level>
    bool statsStart = false;  // <LevelStats
    bool statsEnd = false;    // </LevelStats>
};

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

CHeadTags FindHeadTags(std::string_view line)
{
    CHeadTags tags;
    for (std::size_t at = line.find('<'); at != std::string_view::npos; at = line.find('<', at + 1)) {
        const std::string_view tag = line.substr(at + 1);
        tags.version = tags.version || StartsWith(tag, "Playback version");
        tags.levelEnd = tags.levelEnd || StartsWith(tag, "/Level>");
        tags.levelStart = tags.levelStart || StartsWith(tag, "Level>");
        tags.statsStart = tags.statsStart || StartsWith(tag, "LevelStats");
        tags.statsEnd = tags.statsEnd || StartsWith(tag, "/LevelStats>");
    }
    return tags;
}

// Reads the heads of solution files one after another; the parser and the buffers are kept
// from file to file.
class CSolutionHeadReader
{
public:
    // ReadSolutionStatistics of the file `name` in the folder open as `folder` (AT_FDCWD:
    // `name` is the path); `path` is the file's path for the record and the log.
    void Read(int folder, const char* name, const std::string& path, CSolutionManager& manager)
    {
        levelLine.clear();
        statsText.clear();
        version = kDefaultVersion;

        CLineReader in(folder, name);
        bool tooLong = false;
        bool insideLevel = false;
        while (in.Next(line, tooLong)) {
            const CHeadTags tags = FindHeadTags(line);
            if (tags.version) {
                // The last version line counts.
                const std::string_view quoted = SecondOfThreePieces(line);
                if (!quoted.empty() && quoted.find_first_not_of("1234567890.") == std::string_view::npos)
                    version.assign(quoted.data(), quoted.size());
                else
                    version = kDefaultVersion;
            } else if (tags.levelEnd) {
                insideLevel = false;
            } else if (tags.levelStart || insideLevel) {
                insideLevel = true;
                const std::string_view trimmed = vosk::TrimView(line);
                levelLine.assign(trimmed.data(), trimmed.size());
            } else if (tags.statsStart) {
                // A start tag that closes itself, or its end tag on the same line, ends the
                // statistics as an end tag line does.
                statsText += line;
                const std::string_view trimmed = vosk::TrimView(line);
                if (tags.statsEnd || (trimmed.size() >= 2 && trimmed.substr(trimmed.size() - 2) == "/>"))
                    break;
            } else if (tags.statsEnd) {
                statsText += line;
                break;
            }
        }

        if (tooLong) {
            *vosk::CLog::GetSingleton() << "Can't load solution: " << path << ", because a line is too long"
                                        << std::endl;
            return;
        }

        CLevelStats record;
        if (!statsText.empty()) {
            parser.ParseString(statsText, handler);
            if (vosk::CXmlNode* root = handler.GetRootNode()) {
                vosk::XmlConvertTo(root, record);
                vosk::CXmlNode::FreeNode(root);
            }
        }

        if (!IsSolutionVersionAccepted(version)) {
            *vosk::CLog::GetSingleton() << "Can't load solution: " << path << ", because it's of too old verion"
                                        << std::endl;
            return;
        }
        record.Version = version;
        record.PlaybackFile = path;
        manager.AddSolution(levelLine, std::move(record));  // which sets the record's level name
    }

private:
    vosk::CXmlHandler handler;
    vosk::CXmlParser parser;
    std::string line;
    std::string levelLine;
    std::string statsText;
    std::string version;
};

}  // namespace

void ReadSolutionStatistics(const std::string& path, CSolutionManager& manager)
{
    CSolutionHeadReader().Read(AT_FDCWD, path.c_str(), path, manager);
}

void ScanSolutionFolder(const std::string& folder, CSolutionManager& manager)
{
    vosk::CDirectoryListing listing;
    listing.ReadFoldersAndFiles(folder + "/*.xml");
    if (listing.IsEnd())
        return;
    // The files are opened relative to the folder: the kernel walks the folder's path once.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    CSolutionHeadReader reader;
    std::string path = folder + "/";
    const std::size_t prefix = path.size();
    while (!listing.IsEnd()) {
        path.resize(prefix);
        path += listing.GetNext();
        if (folderFd >= 0)
            reader.Read(folderFd, path.c_str() + prefix, path, manager);
        else
            reader.Read(AT_FDCWD, path.c_str(), path, manager);
    }
    if (folderFd >= 0)
        ::close(folderFd);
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
