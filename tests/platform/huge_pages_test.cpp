// Huge page mappings: whole huge pages starting on one, zeroed and writable to their last byte
// (where the system grants huge pages or not), and sizes that are no whole number of huge pages
// or more than the address space refused with null.
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/huge_pages.h"

namespace huge_pages_test {

using platform::kHugePageBytes;
using platform::MapHugePages;

TEST(HugePagesTest, MappingsStartOnAHugePageAndHoldEveryByteAsked)
{
    for (const size_t pages : {size_t(1), size_t(3)}) {
        SCOPED_TRACE(pages);
        const size_t bytes = pages * kHugePageBytes;
        std::string why;
        char* const memory = MapHugePages(bytes, why);
        ASSERT_NE(memory, nullptr) << why;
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

// Each refusal hands its reason to the caller, in words, and prints nothing itself.
TEST(HugePagesTest, SizesNotWholeHugePagesOrTooLargeAreRefusedWithTheirReason)
{
    const struct
    {
        size_t bytes;
        const char* why;
    } refused[] = {
        {0, "0 bytes is not a whole number of huge pages"},
        {4096, "4096 bytes is not a whole number of huge pages"},
        {kHugePageBytes - 1, "2097151 bytes is not a whole number of huge pages"},
        {kHugePageBytes + 4096, "2101248 bytes is not a whole number of huge pages"},
        // The extra huge page would wrap around.
        {SIZE_MAX - SIZE_MAX % kHugePageBytes, "bytes: more than the address space"},
        // Far beyond any address space: the kernel's own reason.
        {(SIZE_MAX / 2) - (SIZE_MAX / 2) % kHugePageBytes, "cannot map "},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.bytes);
        std::string why;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(MapHugePages(c.bytes, why), nullptr);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

}  // namespace huge_pages_test
