#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

char* MapHugePages(size_t bytes, std::string& why)
{
    if (bytes == 0 || bytes % kHugePageBytes != 0) {
        why = std::to_string(bytes) + " bytes is not a whole number of huge pages";
        return nullptr;
    }
    // One huge page more than asked for, so that a run of whole huge pages lies inside; the
    // ends around it go back at once. Nothing is touched: the address space alone is taken.
    if (bytes > SIZE_MAX - kHugePageBytes) {
        why = "cannot map " + std::to_string(bytes) + " bytes: more than the address space";
        return nullptr;
    }
    const size_t mapped = bytes + kHugePageBytes;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) {
        why = "cannot map " + std::to_string(bytes) + " bytes: " + std::strerror(errno);
        return nullptr;
    }
    char* const start = static_cast<char*>(raw);
    const size_t offset = reinterpret_cast<uintptr_t>(start) % kHugePageBytes;
    char* const aligned = offset == 0 ? start : start + (kHugePageBytes - offset);
    if (aligned > start)
        ::munmap(start, size_t(aligned - start));
    char* const end = start + mapped;
    if (end > aligned + bytes)
        ::munmap(aligned + bytes, size_t(end - (aligned + bytes)));
    // Without transparent huge pages (or with them off) the mapping keeps small pages.
    ::madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

}  // namespace platform
