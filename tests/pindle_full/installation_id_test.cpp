// The installation identity in a temporary home, random strings and the time-text helpers.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pindle_full/installationid.h"
#include "pindle_full/integrityconstants.h"
#include "pindle_full/randomstring.h"
#include "platform/file_system.h"
#include "support/read_file.h"
#include "support/temp_home.h"
#include "vosk/utils/crypt/checksum.h"
#include "vosk/utils/crypt/cipher.h"
#include "vosk/utils/files/fileutils.h"
#include "vosk/utils/string/vosk_string.h"

namespace installation_id_test {

namespace {

using testsupport::CTempHome;

// An empty text does not count as hex, so a missing identity fails the checks too. Upper-case
// letters are refused. The cast is needed because isdigit is undefined for negative char values.
bool IsLowerHex(const std::string& text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'a' && c <= 'f'))
            return false;
    }
    return true;
}

// A local time as a time stamp.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    // The tm structure counts years from 1900 and months from 0, so June 2021 is stored as 121 and
    // 5.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out whether summer time applies on that date.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// The file's plain pieces.
std::vector<std::string> Pieces(const std::string& line)
{
    // Five pieces come out of a valid line: a random text, the file's time stamp, a checksum of
    // its path, the build version and the checksum that seals the other four.
    return vosk::Split("\n", vosk::DecryptString(line, pindle::integrity::InstallationKey()));
}

// Seals pieces 1 to 4 the way a valid file is sealed.
std::string Seal(std::vector<std::string> pieces)
{
    // Works on its own copy and drops the old checksum when given all five pieces. The new one is
    // taken over the four pieces including the newline after the fourth, so that newline must
    // stay.
    pieces.resize(4);
    const std::string sealed = pieces[0] + "\n" + pieces[1] + "\n" + pieces[2] + "\n" + pieces[3] + "\n";
    return vosk::EncryptString(sealed + vosk::GetStringChecksum(sealed, 24), pindle::integrity::InstallationKey());
}

class InstallationId : public ::testing::Test
{
protected:
    // The test clock holds for the whole process; left in place, it would give later tests a false
    // time.
    void TearDown() override { platform::SetWallClockForTesting(nullptr); }

    std::string Path() const { return home.Root() + "/data/Pindle/userid.txt"; }

    CTempHome home;
};

TEST_F(InstallationId, FirstStartWritesTheFileAndLaterStartsReadItBack)
{
    const std::string first = pindle::ReadInstallationId();
    EXPECT_TRUE(IsLowerHex(first));
    // The identity is the encrypted line itself, stored with a newline that is not part of it.
    EXPECT_EQ(testsupport::ReadFile(Path()), first + "\n");

    const std::vector<std::string> pieces = Pieces(first);
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_GE(pieces[0].size(), 16u);
    EXPECT_LE(pieces[0].size(), 32u);
    // This piece and the next tie the identity to the file's modification time and to its path,
    // which is why a touched or copied file is refused.
    EXPECT_EQ(pieces[1], vosk::GetFileTimeString(Path()));
    EXPECT_EQ(pieces[2], vosk::GetStringChecksum(Path(), 32));
    EXPECT_EQ(pieces[3], pindle::integrity::kBuildVersion);

    EXPECT_EQ(pindle::ReadInstallationId(), first);

    // Only the first line counts: lines after it change nothing.
    struct stat info;
    // Writing the file changes its modification time, and that alone would make the identity
    // invalid. The time is saved here and put back after the write.
    ASSERT_EQ(::stat(Path().c_str(), &info), 0);
    CTempHome::WriteFile(Path(), first + "\n" + std::string(10000, 'q') + "\nmore\n");
    ASSERT_TRUE(platform::SetFileModifiedTime(Path(), info.st_mtime));
    EXPECT_EQ(pindle::ReadInstallationId(), first);
}

TEST_F(InstallationId, TouchedOrCopiedFilesGiveANewIdentity)
{
    platform::SetWallClockForTesting([] { return LocalTime(2021, 6, 1, 12, 30, 10); });
    const std::string first = pindle::ReadInstallationId();

    // touch -m: the time changes, the content not.
    ASSERT_TRUE(platform::SetFileModifiedTime(Path(), LocalTime(2021, 6, 1, 12, 45, 0)));
    platform::SetWallClockForTesting([] { return LocalTime(2021, 6, 2, 8, 0, 0); });
    const std::string afterTouch = pindle::ReadInstallationId();
    EXPECT_NE(afterTouch, first);
    // Reading again gives the same value, so the replacement was saved with a stamp that matches
    // its file.
    EXPECT_EQ(pindle::ReadInstallationId(), afterTouch);

    // The file copied into another user's folder, with its time kept.
    CTempHome other;
    CTempHome::MakeFolder(other.Root() + "/data/Pindle");
    const std::string copy = other.Root() + "/data/Pindle/userid.txt";
    CTempHome::WriteFile(copy, testsupport::ReadFile(Path()));
    struct stat info;
    ASSERT_EQ(::stat(Path().c_str(), &info), 0);
    ASSERT_TRUE(platform::SetFileModifiedTime(copy, info.st_mtime));
    // Content and time agree with the original, so the path checksum is what refuses the copy.
    EXPECT_NE(pindle::ReadInstallationId(), afterTouch);
}

TEST_F(InstallationId, StampedMinuteHoldsWhenTheClockPassesAMinuteBetweenTheWrites)
{
    // The stamp is taken at 12:34:59.9; writing the line happens in a later minute (here the
    // real present), which must not change the file's stamped time.
    platform::SetWallClockForTesting([] { return LocalTime(2021, 6, 1, 12, 34, 59); });
    const std::string made = pindle::CreateInstallationId();
    // Two digits each for year, month, day, hour and minute; the 59 seconds are cut off, not
    // rounded up.
    EXPECT_EQ(Pieces(made)[1], "2106011234");
    EXPECT_EQ(vosk::GetFileTimeString(Path()), "2106011234");
    platform::SetWallClockForTesting(nullptr);
    EXPECT_EQ(pindle::ReadInstallationId(), made);
}

TEST_F(InstallationId, ChangedBuildPieceUnderAValidSealIsAccepted)
{
    const std::string first = pindle::ReadInstallationId();
    std::vector<std::string> pieces = Pieces(first);
    pieces[3] = "99.99.99";
    struct stat info;
    ASSERT_EQ(::stat(Path().c_str(), &info), 0);
    const std::string resealed = Seal(pieces);
    CTempHome::WriteFile(Path(), resealed + "\n");
    ASSERT_TRUE(platform::SetFileModifiedTime(Path(), info.st_mtime));
    // The build version is not compared with the running one, so an identity outlives a change of
    // version as long as the seal fits.
    EXPECT_EQ(pindle::ReadInstallationId(), resealed);

    // A changed piece without a new seal is not.
    std::string plain = vosk::DecryptString(resealed, pindle::integrity::InstallationKey());
    // Picks a letter that surely differs from the present one. The checksum at the end stays as it
    // was and no longer fits the pieces.
    plain[0] = plain[0] == 'A' ? 'B' : 'A';
    const std::string tampered = vosk::EncryptString(plain, pindle::integrity::InstallationKey());
    CTempHome::WriteFile(Path(), tampered + "\n");
    ASSERT_TRUE(platform::SetFileModifiedTime(Path(), info.st_mtime));
    EXPECT_NE(pindle::ReadInstallationId(), tampered);
}

TEST_F(InstallationId, ReferenceStampIsAcceptedWithinFourMinutes)
{
    std::vector<std::string> pieces = Pieces(pindle::ReadInstallationId());
    const struct
    {
        const char* stamp;
        bool accepted;
    } cases[] = {{"1003150930", true}, {"1003150933", true}, {"1003150927", true},
                 {"1003150934", false}, {"1003150926", false}, {"0000000000", false}, {"1a03150930", false}};
    for (const auto& c : cases) {
        pieces[1] = c.stamp;
        const std::string line = Seal(pieces);
        CTempHome::WriteFile(Path(), line + "\n");
        // This file time matches none of the stamps, so a line can be accepted only through the
        // reference stamp.
        ASSERT_TRUE(platform::SetFileModifiedTime(Path(), LocalTime(2022, 2, 2, 2, 2, 0)));
        EXPECT_EQ(pindle::ReadInstallationId() == line, c.accepted) << c.stamp;
    }
}

TEST_F(InstallationId, AnyContentIsReplacedWithoutACrash)
{
    std::string huge(3 * 1024 * 1024, 'a');
    huge[2 * 1024 * 1024] = '\n';
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>(i * 37);
    const std::vector<std::string> contents = {"", "x", "\n", "\n\n\n", std::string("\0", 1), binary, huge,
                                               "zz" + std::string(8000, 'f'), "0123456789abcdef\n"};
    // No identity has been read yet in this home, so the folder does not exist and the first write
    // needs it.
    CTempHome::MakeFolder(home.Root() + "/data/Pindle");
    for (const std::string& content : contents) {
        CTempHome::WriteFile(Path(), content);
        const std::string made = pindle::ReadInstallationId();
        EXPECT_TRUE(IsLowerHex(made)) << content.size();
        EXPECT_EQ(testsupport::ReadFile(Path()), made + "\n");
        EXPECT_EQ(pindle::ReadInstallationId(), made);
    }
    // A folder in the file's place: the identity lives in memory for this run.
    std::remove(Path().c_str());
    CTempHome::MakeFolder(Path());
    EXPECT_TRUE(IsLowerHex(pindle::ReadInstallationId()));
    ::rmdir(Path().c_str());
}

TEST_F(InstallationId, GetInstallationIdCachesTheFirstAnswer)
{
    // The cache belongs to the process. It is cleared here so that an identity from another test
    // is not returned, and at the end so that this one does not stay behind.
    pindle::GetInstallationIdStorage().clear();
    const std::string first = pindle::GetInstallationId();
    EXPECT_EQ(first, testsupport::ReadFile(Path()).substr(0, first.size()));
    // With the file gone, the same answer can come only from the cache.
    std::remove(Path().c_str());
    EXPECT_EQ(pindle::GetInstallationId(), first);
    pindle::GetInstallationIdStorage().clear();
}

TEST(TimeStringToMinutes, Table)
{
    // A month counts as 31 days, 44640 minutes, and a year as 21 such months, 937440. The result
    // serves to compare stamps and is no calendar time. A pair that is not two digits counts as 0
    // while the pairs after it still count, and digits past the tenth are ignored.
    const std::vector<std::pair<std::string, int>> cases = {
        {"0000000000", 0},
        {"0000000001", 1},
        {"0000000100", 60},
        {"0000010000", 1440},
        {"0001000000", 44640},
        {"0100000000", 937440},
        {"2106011234", 21 * 937440 + 6 * 44640 + 1 * 1440 + 12 * 60 + 34},
        {"9999999999", 99 * (937440 + 44640 + 1440 + 60 + 1)},
        {"08", 8 * 937440},  // decimal, not octal
        {"", 0},
        {"21060112", 21 * 937440 + 6 * 44640 + 1440 + 12 * 60},
        {"2106011", 21 * 937440 + 6 * 44640 + 1440},  // a lone last digit is no piece
        {"21x6011234", 21 * 937440 + 1440 + 12 * 60 + 34},
        {"-1060112 4", 6 * 44640 + 1440 + 12 * 60},
        {"2106011234999", 21 * 937440 + 6 * 44640 + 1440 + 12 * 60 + 34},
    };
    for (const auto& [text, minutes] : cases)
        EXPECT_EQ(pindle::TimeStringToMinutes(text), minutes) << "\"" << text << "\"";
}

TEST(TakePrefix, Table)
{
    std::string text = "abcdef";
    EXPECT_EQ(pindle::TakePrefix(text, 2), "ab");
    EXPECT_EQ(text, "cdef");
    // Four characters are left and five are asked for: the call gives nothing and leaves the text
    // alone, not a shorter piece. Zero and negative lengths do the same.
    EXPECT_EQ(pindle::TakePrefix(text, 5), "");
    EXPECT_EQ(text, "cdef");
    EXPECT_EQ(pindle::TakePrefix(text, 0), "");
    EXPECT_EQ(pindle::TakePrefix(text, -3), "");
    EXPECT_EQ(text, "cdef");
    EXPECT_EQ(pindle::TakePrefix(text, 4), "cdef");
    EXPECT_EQ(text, "");
}

TEST(RandomString, LettersAndDigitsOfTheAskedLength)
{
    EXPECT_EQ(pindle::GetRandomString(0), "");
    EXPECT_EQ(pindle::GetRandomString(-4), "");
    std::string seen;
    for (int i = 0; i < 200; ++i) {
        const std::string text = pindle::GetRandomString(28);
        ASSERT_EQ(text.size(), 28u);
        for (const char c : text)
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << text;
        seen += text;
    }
    // All three kinds turn up in 5600 draws.
    EXPECT_NE(seen.find_first_of("0123456789"), std::string::npos);
    EXPECT_NE(seen.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
    EXPECT_NE(seen.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
    // The last character of each range is looked for by itself, since a range that stops one short
    // would still pass the checks above. With 62 characters, each is due about 90 times in 5600
    // draws.
    EXPECT_NE(seen.find('z'), std::string::npos);
    EXPECT_NE(seen.find('Z'), std::string::npos);
    EXPECT_NE(seen.find('9'), std::string::npos);
}

}  // namespace

}  // namespace installation_id_test
