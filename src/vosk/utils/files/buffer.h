#pragma once
// An owned, zero-filled byte array with its size: what whole-file reads fill and what the
// content hash reads. Copies are deep; moving hands the array over. Sizes are 32-bit signed;
// a negative size is treated as 0.

#include <cstdint>

namespace vosk {

class CBuffer
{
public:
    CBuffer() = default;
    CBuffer(const CBuffer& other);
    CBuffer(CBuffer&& other) noexcept;
    CBuffer& operator=(const CBuffer& other);
    CBuffer& operator=(CBuffer&& other) noexcept;
    ~CBuffer();

    // Releases the old array and allocates n zero bytes.
    void Resize(std::int32_t n);
    void Swap(CBuffer& other) noexcept;

    char* data = nullptr;
    std::int32_t size = 0;
};

}  // namespace vosk
