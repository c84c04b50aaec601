#include "vosk/utils/crypt/checksum.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "vosk/utils/files/buffer.h"

namespace vosk {

namespace {

// Seed constants and per-byte addend. Changing any of them invalidates every stored checksum.
const std::uint32_t kSeedA = 0x6C8E9CF5u;
const std::uint32_t kSeedB = 0x2F1B3A47u;
const std::uint32_t kAddend = 7u;

// The accumulators are 32-bit signed values with wrapping arithmetic; they are kept as
// unsigned words so that the wrap is defined, and read as two's complement where the sign matters.
std::int32_t AsSigned(std::uint32_t word)
{
    return word <= 0x7FFFFFFFu ? static_cast<std::int32_t>(word)
                               : -static_cast<std::int32_t>(~word) - 1;
}

template <class TRemainder>
void Accumulate(std::uint32_t* acc, const unsigned char* bytes, std::size_t count, TRemainder remainder)
{
    std::size_t d = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::int32_t signedByte = static_cast<signed char>(bytes[k]);
        const std::uint32_t t = static_cast<std::uint32_t>(signedByte * signedByte) + kAddend;
        const std::size_t next = static_cast<std::size_t>(remainder(d + 1));
        acc[d] += t;
        const std::int32_t e = AsSigned(acc[next] ^ t);
        // 1 - e for e <= 0 reaches 2^31 + 1, which needs more than 32 signed bits.
        const std::uint64_t step = e > 0 ? static_cast<std::uint64_t>(e)
                                         : 1u + static_cast<std::uint64_t>(-static_cast<std::int64_t>(e));
        d = static_cast<std::size_t>(remainder(d + step));
    }
}

std::string Checksum(const unsigned char* bytes, std::size_t count, int length)
{
    if (count == 0 || length < 1)
        return std::string();
    const std::size_t n = static_cast<std::size_t>(length);
    std::vector<std::uint32_t> acc(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t base = static_cast<std::uint32_t>(i) + kSeedA;
        acc[i] = base ^ (base - kSeedB);
    }

    // Each byte's place depends on the one before, so the loop is one chain of steps; a
    // length that is a power of two (as every caller's is) takes its remainders by a mask
    // rather than a division, with the same result.
    if ((n & (n - 1)) == 0)
        Accumulate(acc.data(), bytes, count, [mask = n - 1](std::uint64_t value) { return value & mask; });
    else
        Accumulate(acc.data(), bytes, count, [n](std::uint64_t value) { return value % n; });

    std::string result(n, ' ');
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t value = AsSigned(acc[i]);
        // The magnitude of the most negative value is 2^31, which only an unsigned word holds.
        const std::uint32_t magnitude = value < 0 ? 0u - acc[i] : acc[i];
        result[i] = static_cast<char>(magnitude % 94u + 32u);
    }
    return result;
}

}  // namespace

std::string GetChecksum(const CBuffer& buffer, int length)
{
    if (!buffer.data || buffer.size <= 0)
        return std::string();
    return Checksum(reinterpret_cast<const unsigned char*>(buffer.data), static_cast<std::size_t>(buffer.size),
                    length);
}

std::string GetStringChecksum(const std::string& text, int length)
{
    return Checksum(reinterpret_cast<const unsigned char*>(text.data()), text.size(), length);
}

}  // namespace vosk
