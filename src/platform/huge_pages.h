#pragma once
// Anonymous memory that asks the kernel for huge pages (2 MiB), so that the first touch of a
// large working set costs one page fault per 2 MiB instead of one per 4 KiB.
//
// A mapping starts on a huge page and covers a whole number of them. Where the kernel grants
// huge pages (transparent huge pages set to "always" or "madvise") one fault brings in a
// whole page of the mapping; where it does not, the memory is ordinary anonymous memory,
// faulted in a small page at a time, and works the same. The mapping reserves no swap: only
// the pages touched take memory. It is given back with munmap (whole or in parts).
//
// Refuses a size that is not a whole, non-zero number of huge pages. A failure returns null
// and says why in words to the caller, who decides what to tell. Any thread.

#include <cstddef>
#include <string>

namespace platform {

constexpr size_t kHugePageBytes = size_t(2) << 20;

// `bytes` (a multiple of kHugePageBytes) of zeroed, readable and writable memory starting at
// a multiple of kHugePageBytes; null, with `why`, when refused or when the kernel maps nothing.
char* MapHugePages(size_t bytes, std::string& why);

}  // namespace platform
