// Huge page mappings: whole huge pages starting on one, zeroed and writable to their last byte
// (where the system grants huge pages or not), and sizes that are no whole number of huge pages
// or more than the address space refused with null.
#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "platform/huge_pages.h"

namespace huge_pages_test {

using platform::kHugePageBytes;
using platform::MapHugePages;

TEST(HugePagesTest, MappingsStartOnAHugePageAndHoldEveryByteAsked)
{
    for (const size_t pages : {size_t(1), size_t(3)}) {
        SCOPED_TRACE(pages);
        const size_t bytes = pages * kHugePageBytes;
        char* const memory = MapHugePages(bytes);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % kHugePageBytes, 0u);
        // Zeroed at every 4 KiB page, the last byte too; then written through.
        size_t nonZero = 0;
        for (size_t at = 0; at < bytes; at += 4096)
            nonZero += memory[at] != 0;
        EXPECT_EQ(nonZero, 0u);
        EXPECT_EQ(memory[bytes - 1], 0);
        std::memset(memory, 0x5a, bytes);
        EXPECT_EQ(memory[0], 0x5a);
        EXPECT_EQ(memory[bytes - 1], 0x5a);
        EXPECT_EQ(::munmap(memory, bytes), 0);
    }
}

TEST(HugePagesTest, SizesNotWholeHugePagesOrTooLargeAreRefused)
{
    const size_t refused[] = {
        0,
        4096,
        kHugePageBytes - 1,
        kHugePageBytes + 4096,
        SIZE_MAX - SIZE_MAX % kHugePageBytes,          // the extra huge page would wrap around
        (SIZE_MAX / 2) - (SIZE_MAX / 2) % kHugePageBytes,  // far beyond any address space
    };
    for (const size_t bytes : refused)
        EXPECT_EQ(MapHugePages(bytes), nullptr) << bytes;
}

}  // namespace huge_pages_test
