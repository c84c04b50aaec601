/*
 * Manages one heap array and its size. Assignment and move are built on Swap, so the old array is
 * freed by the destructor of a local object.
 */
#include "vosk/utils/files/buffer.h"

#include <cstring>
#include <utility>

namespace vosk {

CBuffer::CBuffer(const CBuffer& other)
{
    Resize(other.size);
    if (size > 0)
        std::memcpy(data, other.data, static_cast<std::size_t>(size));
}

CBuffer::CBuffer(CBuffer&& other) noexcept { Swap(other); }

CBuffer& CBuffer::operator=(const CBuffer& other)
{
    if (this != &other) {
        // The copy is made first, so a failed allocation leaves this buffer unchanged.
        CBuffer copy(other);
        Swap(copy);
    }
    return *this;
}

CBuffer& CBuffer::operator=(CBuffer&& other) noexcept
{
    if (this != &other) {
        CBuffer taken(std::move(other));
        Swap(taken);
    }
    return *this;
}

CBuffer::~CBuffer() { delete[] data; }

void CBuffer::Resize(std::int32_t n)
{
    delete[] data;
    // Cleared before the allocation, so that if new throws the destructor does not free the old
    // array twice.
    data = nullptr;
    size = 0;
    if (n <= 0)
        return;
    data = new char[static_cast<std::size_t>(n)]();
    size = n;
}

void CBuffer::Swap(CBuffer& other) noexcept
{
    std::swap(data, other.data);
    std::swap(size, other.size);
}

}  // namespace vosk
