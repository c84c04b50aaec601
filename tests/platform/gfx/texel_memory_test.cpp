// Pixel memory: blocks that never overlap and keep what is written in them while others come
// and go, freed memory that is reused and given back, and textures and back buffers that
// start as promised although their memory is recycled.
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx_test_support.h"
#include "platform/gfx/texel_memory.h"

namespace texel_memory_test {

using namespace gfxtest;

// Fills the block with words that name it and each word's place.
void Stamp(const CTexelBlock& block, uint32_t tag)
{
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = tag * 0x9e3779b1u + uint32_t(i);
}

bool Intact(const CTexelBlock& block, uint32_t tag)
{
    for (size_t i = 0; i < block.size(); ++i)
        if (block[i] != tag * 0x9e3779b1u + uint32_t(i))
            return false;
    return true;
}

TEST(TexelMemoryTest, BlocksKeepTheirWordsWhileOthersComeAndGo)
{
    const STexelMemoryStats before = GetTexelMemoryStats();
    // Tiny, odd, a picture's, over a huge page, and larger than a shared region takes.
    const size_t sizes[] = {1, 17, 46 * 64, 1100 * 830, (size_t(3) << 20) / 4 + 5, size_t(5000) * 1000, 2610 * 60};
    std::vector<std::unique_ptr<CTexelBlock>> blocks;
    for (size_t round = 0; round < 3; ++round) {
        for (size_t i = 0; i < std::size(sizes); ++i) {
            blocks.emplace_back(new CTexelBlock(sizes[i] + round));
            ASSERT_NE(blocks.back()->get(), nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks.back()->get()) % 64, 0u) << sizes[i];
            Stamp(*blocks.back(), uint32_t(blocks.size()));
        }
        // Every second block goes, leaving holes the next round fills.
        for (size_t i = round % 2; i < blocks.size(); i += 2)
            blocks[i].reset();
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (blocks[i]) {
                EXPECT_TRUE(Intact(*blocks[i], uint32_t(i + 1))) << "block " << i << " of round " << round;
            }
        }
    }
    EXPECT_GT(GetTexelMemoryStats().liveBlocks, before.liveBlocks);
    blocks.clear();
    const STexelMemoryStats after = GetTexelMemoryStats();
    EXPECT_EQ(after.liveBlocks, before.liveBlocks);
    EXPECT_EQ(after.liveBytes, before.liveBytes);
    EXPECT_EQ(after.ownMappings, before.ownMappings);
}

TEST(TexelMemoryTest, FreedMemoryIsReusedAndItsWholePagesGivenBack)
{
    const STexelMemoryStats before = GetTexelMemoryStats();
    std::vector<CTexelBlock> pictures;
    for (int i = 0; i < 6; ++i) {
        pictures.emplace_back(size_t(1024) * 768);
        Stamp(pictures.back(), uint32_t(i));
    }
    const STexelMemoryStats loaded = GetTexelMemoryStats();
    EXPECT_GE(loaded.residentPages, before.residentPages + 6);  // 18 MB of pictures
    // A second load of the same pictures after the first went takes no more memory.
    pictures.clear();
    EXPECT_LE(GetTexelMemoryStats().residentPages, before.residentPages);
    for (int i = 0; i < 6; ++i)
        pictures.emplace_back(size_t(1024) * 768);
    EXPECT_EQ(GetTexelMemoryStats().regions, loaded.regions);
    pictures.clear();
    EXPECT_LE(GetTexelMemoryStats().residentPages, before.residentPages);
}

TEST(TexelMemoryTest, AMovedBlockIsFreedOnce)
{
    const size_t live = GetTexelMemoryStats().liveBlocks;
    CTexelBlock empty(0);
    EXPECT_EQ(empty.get(), nullptr);
    CTexelBlock a(1000);
    Stamp(a, 7);
    CTexelBlock b(std::move(a));
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_TRUE(Intact(b, 7));
    CTexelBlock c(10);
    c = std::move(b);  // c's own block goes now
    EXPECT_TRUE(Intact(c, 7));
    EXPECT_EQ(GetTexelMemoryStats().liveBlocks, live + 1);
}

using RecycledMemoryTest = DeviceTest;

// Memory given back by one texture and taken by the next must not show through.
TEST_F(RecycledMemoryTest, NewTexturesAndBackBuffersStartAsPromised)
{
    for (int size : {4, 300, 1024}) {
        Ref<CTexture> white(NewTexture(size, size, [](int, int) { return 0xffffffffu; }));
        white.Reset();
        Ref<CTexture> fresh;
        ASSERT_EQ(device->CreateTexture(size, size, 1, fresh.out()), EResult::Ok);
        SLockedRect lr;
        ASSERT_EQ(fresh->LockRect(0, lr, nullptr, kLockNone), EResult::Ok);
        bool clear = true;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                clear = clear && reinterpret_cast<const uint32_t*>(static_cast<char*>(lr.bits) + y * lr.pitch)[x] == 0;
        EXPECT_TRUE(clear) << size << " x " << size;
        fresh->UnlockRect(0);
    }

    // A device made where a white one's back buffer was starts opaque black.
    ASSERT_EQ(device->Clear(nullptr, 0, 0xffffffffu), EResult::Ok);
    EXPECT_EQ(ReadBack()[0], 0xffffffffu);
    MakeDevice(1024, 768);
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), size_t(1024) * 768);
    size_t black = 0;
    for (uint32_t p : pixels)
        black += p == 0xff000000u ? 1 : 0;
    EXPECT_EQ(black, pixels.size());
}

}  // namespace texel_memory_test
