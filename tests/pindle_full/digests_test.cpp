// Digests: MD5 against RFC 1321's suite and the block-boundary lengths, the first non-empty
// line of a checksum file, and whether a recorded update is ready.

#include <gtest/gtest.h>

#include <string>

#include "pindle_full/digests.h"
#include "support/temp_home.h"
#include "vosk/utils/crypt/checksum.h"

namespace {

using testsupport::CTempHome;

TEST(Digests, Md5MatchesTheRfcSuiteAndBlockBoundaries)
{
    const struct
    {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Padding that just fits, that needs a second block, and a whole block.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        // Every byte counts, NUL and high bytes included.
        {std::string("\0\xff\r\n", 4), "a0768490dadf888828db23dd7d19e193"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pindle::GetMD5String(c.text), c.digest) << c.text.size() << " bytes";
}

TEST(Digests, FirstNonEmptyLine)
{
    CTempHome home;
    const struct
    {
        std::string content;
        std::string line;
    } cases[] = {
        {"\n\n   \n\t \nabc\ndef\n", "abc"},
        {"  value with blanks \t\r\nnext\n", "value with blanks"},
        {"\r\n \r\nkey\r\n", "key"},
        {"last without line feed", "last without line feed"},
        {"\n\n\n", ""},
        {"", ""},
        // Trimming takes no carriage return from the front: such a line is returned with it, NUL
        // bytes and all (no checksum begins so, the check then fails).
        {std::string(" \n\n\r\0\0x line\r\n", 14), std::string("\r\0\0x line", 9)},
    };
    for (const auto& c : cases) {
        CTempHome::WriteFile("checksum.txt", c.content);
        EXPECT_EQ(pindle::ReadFirstNonEmptyLine("checksum.txt"), c.line) << c.content;
    }
    EXPECT_EQ(pindle::ReadFirstNonEmptyLine("missing.txt"), "");
}

TEST(Digests, UpdateReadiness)
{
    CTempHome home;
    CTempHome::WriteFile("update.bin", "the update's bytes");
    const std::string checksum = vosk::GetFileChecksum("update.bin", 32);
    ASSERT_EQ(checksum.size(), 32u);
    std::string otherCase = checksum;
    for (char& c : otherCase)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : (c >= 'A' && c <= 'Z' ? c + 32 : c));
    ASSERT_NE(otherCase, checksum) << "the checksum holds no letter; pick other bytes";
    CTempHome::WriteFile("good.txt", "\n  " + checksum + "  \r\n");
    CTempHome::WriteFile("case.txt", otherCase + "\n");

    const pindle::CUpdateInfo ready{"2", "1", "good.txt", "update.bin"};
    const struct
    {
        const char* name;
        std::string current;
        pindle::CUpdateInfo update;
        bool checksumOk;
        bool isReady;
    } cases[] = {
        {"matching files", "1", ready, true, true},
        {"already at the update's version", "2", ready, true, false},
        {"not the version it updates from", "0", ready, true, false},
        {"checksum in another letter case", "1", {"2", "1", "case.txt", "update.bin"}, false, false},
        {"missing checksum file", "1", {"2", "1", "none.txt", "update.bin"}, false, false},
        {"missing data file", "1", {"2", "1", "good.txt", "none.bin"}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pindle::CheckUpdateChecksum(c.update), c.checksumOk) << c.name;
        EXPECT_EQ(pindle::IsUpdateReady(c.current, c.update), c.isReady) << c.name;
    }
}

}  // namespace
