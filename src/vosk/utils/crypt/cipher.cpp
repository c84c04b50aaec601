/*
 * Enciphers byte strings to hexadecimal text and back with a 256-entry table built from a key. The
 * string functions build the table and pass it to the byte functions. Those keep a running sum of
 * the mask and plain bytes handled so far, and that sum picks the table entry for the next byte.
 * Both directions must therefore add the same bytes in the same order, or everything after the
 * first difference deciphers wrongly.
 */
#include "vosk/utils/crypt/cipher.h"

#include <cstdint>

#include "vosk/tasks/log.h"
#include "vosk/utils/random/random.h"

namespace vosk {

namespace {

const std::size_t kTableSize = 256;

}  // namespace

ByteVector MakeCipherTable(const std::string& key)
{
    if (key.empty())
        return ByteVector();
    ByteVector table(kTableSize);
    for (std::size_t i = 0; i < kTableSize; ++i)
        table[i] = static_cast<unsigned char>(i);
    for (std::size_t i = 0; i < kTableSize; ++i) {
        const unsigned k = static_cast<unsigned char>(key[i % key.size()]);
        // Only swaps change the table, so it stays a permutation. For key "A" (65) and i = 0, j is
        // (65 + 65) % 256 = 130, so entries 0 and 130 trade places.
        const std::size_t j = ((k ^ i) + (k ^ table[i])) % kTableSize;
        std::swap(table[i], table[j]);
    }
    return table;
}

std::string EncryptBytes(const ByteVector& bytes, const ByteVector& table, const std::function<int()>& drawByte)
{
    if (table.size() != kTableSize || !drawByte)
        return std::string();
    ByteVector salted(2);
    // The first byte drawn goes second.
    salted[1] = static_cast<unsigned char>(drawByte());
    salted[0] = static_cast<unsigned char>(drawByte());
    salted.insert(salted.end(), bytes.begin(), bytes.end());

    ByteVector output;
    output.reserve(salted.size() * 2);
    // Unsigned wrap-around is harmless here, because 2^32 is a multiple of 256 and the table index
    // stays the same.
    std::uint32_t sum = 0;
    for (unsigned char plain : salted) {
        const unsigned char mask = static_cast<unsigned char>(drawByte());
        // With first mask m and first salt byte s, the output starts with m ^ table[0] and s ^
        // table[m], and the next mask uses table[(m + s) % 256].
        output.push_back(static_cast<unsigned char>(mask ^ table[sum % kTableSize]));
        sum += mask;
        output.push_back(static_cast<unsigned char>(plain ^ table[sum % kTableSize]));
        sum += plain;
    }
    return BytesToHex(output);
}

std::string EncryptBytes(const ByteVector& bytes, const ByteVector& table)
{
    return EncryptBytes(bytes, table, [] { return Random(0, 255); });
}

std::string DecryptBytes(const std::string& cipherText, const ByteVector& table)
{
    const ByteVector bytes = HexToBytes(cipherText);
    if (bytes.size() < 2 || table.size() != kTableSize)
        return std::string();
    std::string plain;
    plain.reserve(bytes.size() / 2);
    std::uint32_t sum = 0;
    // The mask must be recovered and added to the sum before its partner byte can be read. An odd
    // last byte has no partner and is skipped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned char mask = static_cast<unsigned char>(bytes[i] ^ table[sum % kTableSize]);
        sum += mask;
        const unsigned char p = static_cast<unsigned char>(bytes[i + 1] ^ table[sum % kTableSize]);
        plain += static_cast<char>(p);
        sum += p;
    }
    // The first two bytes are the salt, so two or fewer leave no text.
    return plain.size() <= 2 ? std::string() : plain.substr(2);
}

std::string EncryptString(const std::string& text, const std::string& key)
{
    if (key.empty()) {
        CLog::GetSingleton()->Error() << "[ERROR] EncryptString - the cipher key is empty, nothing is enciphered"
                                      << std::endl;
        return std::string();
    }
    return EncryptBytes(ByteVector(text.begin(), text.end()), MakeCipherTable(key));
}

std::string DecryptString(const std::string& cipherText, const std::string& key)
{
    // An empty key gives an empty table, which DecryptBytes answers with empty text; unlike
    // EncryptString, nothing is logged.
    return DecryptBytes(cipherText, MakeCipherTable(key));
}

}  // namespace vosk
