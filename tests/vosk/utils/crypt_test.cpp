/*
 * Fixes the observable results of the hex conversion, the checksum, the salted string cipher and
 * its key settings. Known-answer tests replace the cipher's random source with a fixed list of
 * draws and pin exact output, while round trips and seeded random input cover the general rules.
 * Cipher calls take either a table made once from a key or the key string itself. The key settings
 * outlive a single test, so a test that changes one has to put it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/temp_home.h"
#include "vosk/tasks/log_test_support.h"
#include "vosk/utils/crypt/checksum.h"
#include "vosk/utils/crypt/cipher.h"
#include "vosk/utils/crypt/cipherkeys.h"
#include "vosk/utils/crypt/hex.h"

using vosk::ByteVector;

namespace {

// Draws handed out in a fixed order, for known-answer tests.
std::function<int()> Draws(std::vector<int> values)
{
    // The position is shared by all copies of the returned function, so passing it by value
    // continues the sequence instead of restarting it. The index wraps at the end of the list,
    // which must therefore not be empty.
    auto at = std::make_shared<std::size_t>(0);
    return [values, at]() { return values[(*at)++ % values.size()]; };
}

ByteVector Bytes(const std::string& text) { return ByteVector(text.begin(), text.end()); }

}  // namespace

TEST(Hex, RoundTripAndMalformedInput)
{
    EXPECT_EQ(vosk::BytesToHex({0, 15, 255}), "000fff");
    EXPECT_EQ(vosk::HexToBytes("000fff"), (ByteVector{0, 15, 255}));
    EXPECT_EQ(vosk::HexToBytes("0A0f"), (ByteVector{10, 15}));

    struct Case
    {
        const char* text;
        ByteVector bytes;
    } cases[] = {
        {"", {}},
        {"f", {}},               // shorter than two characters
        {"abc", {0xab, 0x0c}},   // odd end: the last character alone
        {"zz1g", {0, 1}},        // no leading digit gives 0; a leading digit is read alone
        {"-1+1", {0, 0}},
        {"  ff", {0, 0xff}},
    };
    // Text is taken two characters at a time and malformed pairs still yield a byte: "zz1g" splits
    // into "zz", giving 0, and "1g", giving 1. Signs and blanks are not digits, so "-1" gives 0
    // rather than 255.
    for (const Case& c : cases)
        EXPECT_EQ(vosk::HexToBytes(c.text), c.bytes) << c.text;
}

// Stored checksums depend on these exact values: they must never change.
TEST(Checksum, GoldenValues)
{
    EXPECT_EQ(vosk::GetStringChecksum("Pindle", 16), "$q_a=ava0a_Y[Y#F");
    EXPECT_EQ(vosk::GetStringChecksum("The quick brown fox jumps over the lazy dog", 32),
              "\"D@a-^dg1dEZ5Qlc5Yg {2)iki2FxvGy");
    std::string high;
    for (int i = 0; i < 5; ++i)
        high += std::string("\x80\xff\x7f\x00\xc3\xa9", 6);
    EXPECT_EQ(vosk::GetStringChecksum(high, 24), "X1_acawacG_Y;3_ 4:gikiw)");
    EXPECT_EQ(vosk::GetStringChecksum("abc", 1), "\\");
}

TEST(Checksum, ShapeOfTheResult)
{
    EXPECT_EQ(vosk::GetStringChecksum("", 32), "");
    EXPECT_EQ(vosk::GetStringChecksum("abc", 0), "");
    EXPECT_EQ(vosk::GetStringChecksum("abc", -4), "");
    vosk::CBuffer empty;
    EXPECT_EQ(vosk::GetChecksum(empty, 16), "");

    // Random inputs of every length, the sanitizers watching the arithmetic.
    std::mt19937 random(7);
    int unchanged = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 200 + 1, '\0');
        for (char& c : text)
            c = static_cast<char>(random());
        const int length = round % 3 == 0 ? 16 : (round % 3 == 1 ? 24 : 32);
        const std::string hash = vosk::GetStringChecksum(text, length);
        ASSERT_EQ(hash.size(), static_cast<std::size_t>(length));
        for (char c : hash)
            ASSERT_TRUE(c >= 32 && c <= 125) << int(c);
        ASSERT_EQ(hash, vosk::GetStringChecksum(text, length));
        // The mask is between 1 and 255, never 0, so the chosen byte really changes.
        text[random() % text.size()] ^= static_cast<char>(1 + random() % 255);
        if (vosk::GetStringChecksum(text, length) == hash)
            ++unchanged;
    }
    // A changed byte may still give the same checksum now and then; fewer than 20 of the 2000
    // rounds may do so.
    EXPECT_LT(unchanged, 20);
}

TEST(Checksum, FileMatchesItsContent)
{
    testsupport::CTempHome home;
    // A zero byte, a CR LF pair and a byte above 127 are in the content, so a read that stops at
    // zero or converts line ends would give another checksum. The length 28 counts the zero byte.
    const std::string content("<Level name=\"x\">\r\n\0\xff</Level>", 28);
    testsupport::CTempHome::WriteFile("level.xml", content);
    EXPECT_EQ(vosk::GetFileChecksum("level.xml", 32), vosk::GetStringChecksum(content, 32));
    EXPECT_EQ(vosk::GetFileChecksum("missing.xml", 32), "");
}

TEST(Cipher, TableIsAPermutationOfTheKey)
{
    ByteVector table = vosk::MakeCipherTable("key");
    ASSERT_EQ(table.size(), 256u);
    // The order is checked before the sort below destroys it; stored ciphertext can only be read
    // while a key keeps giving this same table.
    EXPECT_EQ(ByteVector(table.begin(), table.begin() + 8), (ByteVector{24, 200, 14, 208, 251, 248, 218, 196}));
    std::sort(table.begin(), table.end());
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], i);
    EXPECT_NE(vosk::MakeCipherTable("key"), vosk::MakeCipherTable("kez"));
    EXPECT_TRUE(vosk::MakeCipherTable("").empty());
}

TEST(Cipher, KnownAnswerAndRoundTrip)
{
    const ByteVector table = vosk::MakeCipherTable("key");
    // Salt drawn second-first, then a mask before every byte.
    EXPECT_EQ(vosk::EncryptBytes(Bytes("Hi"), table, Draws({10, 20, 30, 40, 50, 60})), "060e5a68f90ada0f");
    EXPECT_EQ(vosk::DecryptBytes("060e5a68f90ada0f", table), "Hi");

    const std::string empty = vosk::EncryptBytes({}, table, Draws({200, 100, 7, 9}));
    // With no text the two salt bytes remain, giving 2 * 4 = 8 digits from four draws.
    EXPECT_EQ(empty, "1fa04017");
    EXPECT_EQ(vosk::DecryptBytes(empty, table), "");

    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // The 256 text bytes and the salt need far more than eight draws, so the list is cycled.
    const std::string cipher = vosk::EncryptBytes(Bytes(all), table, Draws({3, 141, 59, 26, 5, 35, 89, 79}));
    EXPECT_EQ(cipher.size(), 4u * (256 + 2));
    EXPECT_EQ(vosk::DecryptBytes(cipher, table), all);
    EXPECT_EQ(vosk::DecryptString(cipher, "key"), all);
    EXPECT_NE(vosk::DecryptString(cipher, "kez"), all);
}

TEST(Cipher, StringsSaltedAtRandom)
{
    const std::string key = vosk::GetCipherKey(vosk::ECipherKey::UserInfo);
    const std::string text = "player@example.test";
    const std::string first = vosk::EncryptString(text, key);
    const std::string second = vosk::EncryptString(text, key);
    // Same text and key, yet different output: two ciphertexts can't be compared to find out
    // whether their texts are equal.
    EXPECT_NE(first, second);
    EXPECT_EQ(first.size(), 4u * (text.size() + 2));
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(vosk::DecryptString(first, key), text);
    EXPECT_EQ(vosk::DecryptString(second, key), text);
    EXPECT_NE(vosk::DecryptString(first, "wrong key"), text);

    const std::string empty = vosk::EncryptString("", key);
    EXPECT_EQ(empty.size(), 8u);
    EXPECT_EQ(vosk::DecryptString(empty, key), "");
}

TEST(Cipher, EmptyKeyLogsAndCiphersNothing)
{
    logtest::CRecordedLog recorded;
    EXPECT_EQ(vosk::EncryptString("text", ""), "");
    ASSERT_EQ(recorded.listener.lines.size(), 1u);
    EXPECT_EQ(recorded.listener.lines[0].first,
              "[ERROR] EncryptString - the cipher key is empty, nothing is enciphered\n");
    EXPECT_EQ(vosk::DecryptString("0123456789abcdef", ""), "");
    // Deciphering with an empty key returns an empty string silently; the one line logged comes
    // from enciphering.
    EXPECT_EQ(recorded.listener.lines.size(), 1u);
}

TEST(Cipher, BadKeysAndMalformedTextNeverCrash)
{
    const ByteVector table = vosk::MakeCipherTable("key");
    EXPECT_EQ(vosk::EncryptBytes(Bytes("x"), ByteVector(), Draws({1})), "");
    // A table must have exactly 256 entries; with 0, 255 or 10 the result is empty instead of an
    // index past the end.
    EXPECT_EQ(vosk::EncryptBytes(Bytes("x"), ByteVector(255, 0), Draws({1})), "");
    EXPECT_EQ(vosk::DecryptString("060e5a68f90ada0f", ""), "");
    EXPECT_EQ(vosk::DecryptBytes("060e5a68f90ada0f", ByteVector(10, 1)), "");
    // Truncated and non-hex texts may decipher to anything short; what counts is that the calls
    // return. The last literal ends at its zero byte, so just two characters are passed.
    for (const char* text : {"", "0", "06", "060", "060e", "060e5", "zzzzzzzzzzzzzzzzz", "\xff\xfe\x00 1"})
        EXPECT_LE(vosk::DecryptBytes(text, table).size(), 8u) << text;

    std::mt19937 random(11);
    for (int round = 0; round < 500; ++round) {
        std::string text(random() % 64, '\0');
        // The 21 characters mix the 16 hex digits with letters, a blank and a line break that are
        // not digits.
        for (char& c : text)
            c = "0123456789abcdefXYZ \n"[random() % 21];
        std::string plain = vosk::DecryptBytes(text, table);
        // Four digits stand for one byte, so the plain text can't outgrow a quarter of the input;
        // the 1 allows for an incomplete end.
        EXPECT_LE(plain.size(), text.size() / 4 + 1);
    }
}

TEST(CipherKeys, SettingsStartAtTheirDefaults)
{
    struct Case
    {
        vosk::ECipherKey key;
        std::size_t length;
        const char* name;
        const char* pinned;  // "pinned" enciphered under the default: files made earlier must still read
    } cases[] = {
        {vosk::ECipherKey::Installation, 41, "cipher_key_installation", "f8b435216baf164af392bca6b6f087c1"},
        {vosk::ECipherKey::Solution, 43, "cipher_key_solution", "56321525d3135a243bcd46efd96f18e6"},
        {vosk::ECipherKey::UserInfo, 24, "cipher_key_userinfo", "55a80f63dbe62cae21c580d4758d9146"},
        {vosk::ECipherKey::ServerConfig, 22, "cipher_key_serverconfig", "95376944ec1ce5c4a5f78ef56fcd065b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vosk::GetCipherKey(c.key), vosk::GetDefaultCipherKey(c.key));
        // Unlike a round trip, this fails when a default key or the cipher itself changes, even if
        // enciphering and deciphering still agree with each other.
        EXPECT_EQ(vosk::DecryptString(c.pinned, vosk::GetCipherKey(c.key)), "pinned") << c.name;
        EXPECT_EQ(vosk::GetCipherKey(c.key).size(), c.length);
        EXPECT_STREQ(vosk::GetCipherKeySettingName(c.key), c.name);
    }
    EXPECT_NE(vosk::GetCipherKey(vosk::ECipherKey::UserInfo), vosk::GetCipherKey(vosk::ECipherKey::ServerConfig));

    const std::string old = vosk::GetCipherKey(vosk::ECipherKey::Solution);
    // An empty key is refused and the setting keeps its previous value.
    EXPECT_FALSE(vosk::SetCipherKey(vosk::ECipherKey::Solution, ""));
    EXPECT_EQ(vosk::GetCipherKey(vosk::ECipherKey::Solution), old);
    EXPECT_TRUE(vosk::SetCipherKey(vosk::ECipherKey::Solution, "another key"));
    EXPECT_EQ(vosk::GetCipherKey(vosk::ECipherKey::Solution), "another key");
    EXPECT_EQ(vosk::GetDefaultCipherKey(vosk::ECipherKey::Solution), old);
    // The setting is shared by the whole process, and the loop above expects it to equal the
    // default, so a repeated run in the same process would fail without this.
    vosk::SetCipherKey(vosk::ECipherKey::Solution, old);
}
