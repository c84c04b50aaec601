// Fuzzes hex decoding and cipher-text decoding. Input: one byte of key length (mod 48),
// the key, then the text, which is decoded as hex and deciphered with the key and with the
// game's built-in keys. Round trips must hold: bytes -> hex -> bytes, and enciphering any
// bytes with any non-empty key deciphers back to them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "vosk/utils/crypt/cipher.h"
#include "vosk/utils/crypt/cipherkeys.h"
#include "vosk/utils/crypt/hex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietLog();
    const std::string input = fuzzsupport::Text(data, size);
    const std::size_t keyLength = size > 0 ? data[0] % 48 : 0;
    const std::string rest = size > 0 ? input.substr(1) : std::string();
    const std::string key = rest.substr(0, keyLength);
    const std::string text = rest.substr(key.size());

    const vosk::ByteVector bytes = vosk::HexToBytes(text);
    FUZZ_CHECK(bytes.size() == (text.size() < 2 ? 0 : (text.size() + 1) / 2));
    const vosk::ByteVector raw(text.begin(), text.end());
    FUZZ_CHECK(vosk::HexToBytes(vosk::BytesToHex(raw)) == raw);

    const std::string plain = vosk::DecryptString(text, key);
    FUZZ_CHECK(plain.size() <= text.size() / 4);
    for (vosk::ECipherKey which : {vosk::ECipherKey::Installation, vosk::ECipherKey::Solution,
                                   vosk::ECipherKey::UserInfo, vosk::ECipherKey::ServerConfig})
        (void)vosk::DecryptString(text, vosk::GetCipherKey(which));

    const vosk::ByteVector table = vosk::MakeCipherTable(key);
    if (key.empty()) {
        FUZZ_CHECK(table.empty());
        return 0;
    }
    // The table is a permutation of 0..255.
    std::size_t seen[256] = {};
    for (unsigned char value : table)
        ++seen[value];
    for (std::size_t count : seen)
        FUZZ_CHECK(count == 1);

    std::uint32_t state = static_cast<std::uint32_t>(size) * 2654435761u;
    const std::string cipher = vosk::EncryptBytes(raw, table, [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>(state >> 24);
    });
    FUZZ_CHECK(cipher.size() == 4 * (raw.size() + 2));
    FUZZ_CHECK(vosk::DecryptBytes(cipher, table) == text);
    return 0;
}
