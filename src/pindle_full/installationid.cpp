/*
 * Supplies one enciphered identity line per installation, read from disk at the first request and
 * then served from a static string. Reading deciphers the line, splits it into pieces and checks
 * them against the file's own path and time; a line that fails leads straight to the making of a
 * new one. The making and the checking sides share SealedText, the checksum lengths and the order
 * of the pieces, so these must change together.
 */
#include "pindle_full/installationid.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#include "pindle_full/integrityconstants.h"
#include "pindle_full/randomstring.h"
#include "platform/atomic_file.h"
#include "platform/file_system.h"
#include "vosk/utils/crypt/checksum.h"
#include "vosk/utils/crypt/cipher.h"
#include "vosk/utils/files/fileutils.h"
#include "vosk/utils/files/userfolders.h"
#include "vosk/utils/random/random.h"
#include "vosk/utils/string/vosk_string.h"

namespace pindle {

namespace {

const char* const kFileName = "userid.txt";
const std::size_t kLineLimit = 4096;
const int kPathChecksumLength = 32;
const int kSealChecksumLength = 24;

// The first line of a regular file, at most kLineLimit bytes of it; "" when there is none.
std::string ReadFirstLine(const std::string& path)
{
    // Opening a FIFO or a device could block, so whatever is not a regular file counts as having
    // no line.
    if (!platform::IsRegularFile(path))
        return std::string();
    std::ifstream file(path, std::ios::in | std::ios::binary);
    std::string line;
    char c = 0;
    while (line.size() < kLineLimit && file.get(c) && c != '\n')
        line += c;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Pieces 1 to 4 with their line ends.
std::string SealedText(const std::vector<std::string>& pieces)
{
    return pieces[0] + "\n" + pieces[1] + "\n" + pieces[2] + "\n" + pieces[3] + "\n";
}

bool IsValid(const std::vector<std::string>& pieces, const std::string& path)
{
    // The sealed text ends with a line end and the checksum follows it, so a whole line splits
    // into five pieces. The test also guards the indexing below and in SealedText.
    if (pieces.size() < 5)
        return false;
    if (pieces[4] != vosk::GetStringChecksum(SealedText(pieces), kSealChecksumLength))
        return false;
    // A stamp of 1003150933 is 3 minutes from the reference 1003150930 and passes whatever the
    // file's time; 1003150934 is 4 away and must equal the file's own time.
    const bool stampMatches =
        pieces[1] == vosk::GetFileTimeString(path) ||
        std::abs(TimeStringToMinutes(pieces[1]) - TimeStringToMinutes(integrity::kReferenceStamp)) < 4;
    return stampMatches && pieces[2] == vosk::GetStringChecksum(path, kPathChecksumLength);
}

bool WriteWhole(const std::string& path, const std::string& content)
{
    std::string error;
    return platform::ReplaceFileContents(path, content, error);
}

}  // namespace

std::string& GetInstallationIdStorage()
{
    static std::string identity;
    return identity;
}

std::string GetInstallationId()
{
    std::string& identity = GetInstallationIdStorage();
    if (identity.empty())
        identity = ReadInstallationId();
    return identity;
}

std::string ReadInstallationId()
{
    const std::string path = vosk::GetUserDataReadPath(kFileName);
    const std::string line = ReadFirstLine(path);
    if (!line.empty()) {
        const std::string plain = vosk::DecryptString(line, integrity::InstallationKey());
        if (IsValid(vosk::Split("\n", plain), path))
            return line;
    }
    return CreateInstallationId();
}

std::string CreateInstallationId()
{
    const std::string path = vosk::GetUserDataWritePath(kFileName);

    // The file exists with the time that is stamped into it.
    const std::time_t made = platform::GetWallClockTime();
    if (WriteWhole(path, "Hello world\n"))
        platform::SetFileModifiedTime(path, made);

    std::vector<std::string> pieces(4);
    pieces[0] = GetRandomString(vosk::Random(16, 32));
    // Read back from the file, not formatted from the clock value, so that it has the very form
    // IsValid compares with later.
    pieces[1] = vosk::GetFileTimeString(path);
    pieces[2] = vosk::GetStringChecksum(path, kPathChecksumLength);
    pieces[3] = integrity::kBuildVersion;
    const std::string sealed = SealedText(pieces);
    const std::string line =
        vosk::EncryptString(sealed + vosk::GetStringChecksum(sealed, kSealChecksumLength), integrity::InstallationKey());

    // Writing the line gives the file a new time, perhaps in a later minute: the stamped
    // time is put back.
    if (WriteWhole(path, line + "\n"))
        platform::SetFileModifiedTime(path, made);
    return line;
}

int TimeStringToMinutes(const std::string& timeText)
{
    // The text "1003150930" gives 10*937440 + 3*44640 + 15*1440 + 9*60 + 30 = 9530490. Five pieces
    // of at most 99 stay below 100 million, so an int holds the sum.
    static const int kWeights[5] = {937440, 44640, 1440, 60, 1};
    std::string rest = timeText;
    int minutes = 0;
    for (const int weight : kWeights) {
        // A rest shorter than two characters is left alone and gives "", so a lone last digit adds
        // nothing.
        const std::string piece = TakePrefix(rest, 2);
        if (piece.size() == 2 && piece[0] >= '0' && piece[0] <= '9' && piece[1] >= '0' && piece[1] <= '9')
            minutes += weight * ((piece[0] - '0') * 10 + (piece[1] - '0'));
    }
    return minutes;
}

std::string TakePrefix(std::string& text, int count)
{
    if (count < 0 || text.size() < static_cast<std::size_t>(count))
        return std::string();
    std::string prefix = text.substr(0, static_cast<std::size_t>(count));
    text.erase(0, static_cast<std::size_t>(count));
    return prefix;
}

}  // namespace pindle
