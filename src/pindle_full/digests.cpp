/*
 * Computes MD5 over in-memory text and decides whether a downloaded update may be applied. Bytes
 * collect in a 64-byte block, each full block is folded into four 32-bit words, and the finishing
 * step pads the last block and writes those words out. The update test runs from cheap to costly:
 * version texts first, then the presence of both files, and only then the recorded line against
 * the data file's checksum. That checksum comes from the engine's own routine, not from the MD5
 * code here.
 */
#include "pindle_full/digests.h"

#include <cstdint>
#include <cstring>
#include <fstream>

#include "vosk/utils/crypt/checksum.h"
#include "vosk/utils/files/fileutils.h"
#include "vosk/utils/string/vosk_string.h"

namespace pindle {

namespace {

// One MD5 computation over a byte string held in memory (RFC 1321, section 3).
class CMd5
{
public:
    void Update(const unsigned char* data, std::size_t size)
    {
        // A block is folded in as soon as it is full, so between calls used stays within 0..63.
        // Finish relies on this: there is always room for its first padding byte.
        for (std::size_t i = 0; i < size; ++i) {
            block[used++] = data[i];
            if (used == 64) {
                Transform();
                used = 0;
            }
        }
        length += size;
    }

    void Finish(unsigned char digest[16])
    {
        // Taken before any padding, because the padding also goes through Update and raises
        // length.
        const std::uint64_t bits = length * 8u;
        const unsigned char pad = 0x80;
        Update(&pad, 1);
        const unsigned char zero = 0;
        // Zeros run up to byte 56, leaving eight for the bit count. A 3-byte text has used = 4
        // after the 0x80 and gets 52 zeros; a 56-byte text has used = 57, so 7 zeros complete that
        // block and 56 more go into a second one.
        while (used != 56)
            Update(&zero, 1);
        unsigned char size[8];
        for (int i = 0; i < 8; ++i)
            size[i] = static_cast<unsigned char>(bits >> (8 * i));
        // These eight bytes, lowest first, fill the block exactly, so this call runs the last
        // Transform and state is final afterwards.
        Update(size, 8);
        for (int i = 0; i < 4; ++i)
            for (int b = 0; b < 4; ++b)
                digest[4 * i + b] = static_cast<unsigned char>(state[i] >> (8 * b));
    }

private:
    // n must be within 1..31, since shifting a 32-bit value by 32 is undefined; kShift holds 4 to
    // 23.
    static std::uint32_t Rotate(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

    void Transform()
    {
        static const std::uint32_t kSine[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
            0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
            0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
            0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
            0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
            0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
        static const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                       5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                       4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                       6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
        std::uint32_t words[16];
        // Words are assembled lowest byte first whatever the machine's byte order: 61 62 63 80
        // becomes 0x80636261.
        for (int i = 0; i < 16; ++i)
            words[i] = std::uint32_t(block[4 * i]) | std::uint32_t(block[4 * i + 1]) << 8 |
                       std::uint32_t(block[4 * i + 2]) << 16 | std::uint32_t(block[4 * i + 3]) << 24;
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        for (int i = 0; i < 64; ++i) {
            std::uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                // Each round visits all 16 words once in its own order; this one starts 1, 6, 11,
                // 0.
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            // The order matters: d, c and b move along one place, and the new b is computed while
            // a still holds its old value.
            const std::uint32_t next = d;
            d = c;
            c = b;
            b = b + Rotate(a + f + kSine[i] + words[g], kShift[i]);
            a = next;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
    }

    // Starting values of MD5. Finish does not restore them, so each text needs a new object.
    std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    unsigned char block[64] = {};
    std::size_t used = 0;
    std::uint64_t length = 0;
};

}  // namespace

std::string GetMD5String(const std::string& text)
{
    CMd5 md5;
    md5.Update(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    unsigned char digest[16];
    md5.Finish(digest);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (unsigned char byte : digest) {
        // High half first, so the byte 0x4f gives "4f" and the result always has 32 digits.
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

std::string ReadFirstNonEmptyLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    while (file && std::getline(file, line)) {
        if (line.empty())
            continue;
        const std::string trimmed = vosk::TrimString(line);
        if (!trimmed.empty())
            return trimmed;
    }
    return std::string();
}

bool CheckUpdateChecksum(const CUpdateInfo& update)
{
    if (!vosk::FileExists(update.checksum_file) || !vosk::FileExists(update.filename))
        return false;
    // The engine checksum may begin or end with a blank, which the line reader trims: both
    // sides are compared trimmed alike, or such an update would never match.
    const std::string recorded = ReadFirstNonEmptyLine(update.checksum_file);
    // The emptiness test keeps a blank or unreadable checksum file from matching an empty
    // checksum.
    return !recorded.empty() && recorded == vosk::TrimString(vosk::GetFileChecksum(update.filename, 32));
}

bool IsUpdateReady(const std::string& currentVersion, const CUpdateInfo& update)
{
    // For an update from "1.0" to "1.1", only "1.0" goes on to the file check; "1.1" and "0.9"
    // stop here.
    if (currentVersion == update.update_version || currentVersion != update.update_from_version)
        return false;
    return CheckUpdateChecksum(update);
}

}  // namespace pindle
