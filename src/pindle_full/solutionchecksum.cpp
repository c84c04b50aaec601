/*
 * Seals a checksum text into one enciphered string, opens such a string again, and gathers the
 * level text for a solution. Sealing and opening share the key, the digest length and the line
 * layout, so a change to one of these must reach both sides. Reading a level is separate: the
 * extension picks the picture reader or a line-by-line join.
 */
#include "pindle_full/solutionchecksum.h"

#include <fstream>
#include <vector>

#include "pindle_full/gameutils.h"
#include "pindle_full/integrityconstants.h"
#include "pindle_full/levelpng.h"
#include "pindle_full/randomstring.h"
#include "vosk/tasks/log.h"
#include "vosk/utils/crypt/checksum.h"
#include "vosk/utils/crypt/cipher.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/string/vosk_string.h"

namespace pindle {

namespace {

const int kDigestLength = 24;

std::string TrimLevelLine(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    // An empty or blank line stops here, as substr would throw with a start of npos.
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

std::string Extension(const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : vosk::StringToLower(fileName.substr(dot + 1));
}

}  // namespace

std::string SealSolutionChecksum(const std::string& checksumText)
{
    const std::string prefix = GetRandomString(vosk::Random(16, 32));
    // The text must hold no line feed: a second line in it would push the build constant into the
    // fourth place, where opening expects the digest.
    const std::string body = prefix + "\n" + checksumText + "\n" + integrity::kBuildVersion + "\n";
    const std::string digest = vosk::GetStringChecksum(body, kDigestLength);
    return vosk::EncryptString(body + digest, integrity::SolutionKey());
}

std::string OpenSolutionChecksum(const std::string& sealed)
{
    if (sealed.empty())
        return std::string();
    const std::vector<std::string> pieces = vosk::Split("\n", vosk::DecryptString(sealed, integrity::SolutionKey()));
    if (pieces.size() < 4)
        return std::string();
    // Split removed the line feeds, but the digest was taken with them, so they are put back
    // before comparing.
    const std::string body = pieces[0] + "\n" + pieces[1] + "\n" + pieces[2] + "\n";
    if (vosk::GetStringChecksum(body, kDigestLength) != pieces[3])
        return std::string();
    return pieces[1];
}

std::string ReadSolutionLevelData(const std::string& levelFileName)
{
    const std::string extension = Extension(levelFileName);
    if (extension == "png")
        return ReadLevelPngXml(levelFileName);
    if (extension != "xml")
        return std::string();
    std::ifstream file(levelFileName, std::ios::in | std::ios::binary);
    std::string text;
    std::string line;
    while (file && std::getline(file, line)) {
        text += TrimLevelLine(line);
        // The limit counts the trimmed text, not the file's size, and reading stops at the first
        // line that passes it.
        if (text.size() > kMaxLevelTextSize) {
            vosk::CLog::GetSingleton()->Error() << "Level text too long for a solution: " << LoggableName(levelFileName)
                                                << std::endl;
            return std::string();
        }
    }
    return text;
}

}  // namespace pindle
