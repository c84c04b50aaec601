/*
 * Checks the physics library's shared building blocks: vector, matrix and box maths, tuning
 * constants, and its two allocators. The maths tests mix exact comparisons, where the result is
 * representable or must be left untouched, with tolerances where rounding enters. The allocator
 * tests watch the bookkeeping counters as well as the returned pointers, so they pin down how
 * memory is laid out and reused. Each test builds its own objects, so the tests can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vosk/physics/common/b2blockallocator.h"
#include "vosk/physics/common/b2math.h"
#include "vosk/physics/common/b2settings.h"
#include "vosk/physics/common/b2stackallocator.h"

TEST(PhysicsMath, NormalizeAndCross)
{
    b2Vec2 zero(0.0f, 0.0f);
    EXPECT_EQ(zero.Normalize(), 0.0f);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);

    // A length of 1e-8 counts as zero: Normalize answers 0 and leaves the vector as it was instead
    // of dividing by it.
    b2Vec2 tiny(1e-8f, 0.0f);
    EXPECT_EQ(tiny.Normalize(), 0.0f);
    EXPECT_EQ(tiny.x, 1e-8f);

    b2Vec2 v(3.0f, 4.0f);
    EXPECT_FLOAT_EQ(v.Normalize(), 5.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);

    b2Vec2 a(2.0f, 3.0f);
    EXPECT_EQ(b2Cross(a, b2Vec2(5.0f, 7.0f)), 2.0f * 7.0f - 3.0f * 5.0f);
    // With the scalar second the result is (s * y, -s * x), here (6, -4); with the scalar first
    // both signs flip.
    b2Vec2 av = b2Cross(a, 2.0f);
    EXPECT_EQ(av.x, 6.0f);
    EXPECT_EQ(av.y, -4.0f);
    b2Vec2 sa = b2Cross(2.0f, a);
    EXPECT_EQ(sa.x, -6.0f);
    EXPECT_EQ(sa.y, 4.0f);
}

TEST(PhysicsMath, RotationSolveAndTies)
{
    b2Mat22 r(0.5f);
    b2Vec2 v(1.5f, -2.0f);
    // b2MulT multiplies by the transpose, which for a rotation is the inverse, so v comes back up
    // to rounding.
    b2Vec2 back = b2MulT(r, b2Mul(r, v));
    EXPECT_NEAR(back.x, v.x, 1e-6f);
    EXPECT_NEAR(back.y, v.y, 1e-6f);

    // The arguments are columns. The determinant is 2 * 3 - 1 * 1 = 5, giving x = (3 * 3 - 1 * 5)
    // / 5 = 0.8 and y = (2 * 5 - 1 * 3) / 5 = 1.4.
    b2Mat22 A(b2Vec2(2.0f, 1.0f), b2Vec2(1.0f, 3.0f));
    b2Vec2 x = A.Solve(b2Vec2(3.0f, 5.0f));  // 2x + y = 3, x + 3y = 5
    EXPECT_NEAR(x.x, 0.8f, 1e-6f);
    EXPECT_NEAR(x.y, 1.4f, 1e-6f);
    b2Mat22 inv = A.Invert();
    b2Mat22 id = b2Mul(A, inv);
    EXPECT_NEAR(id.col1.x, 1.0f, 1e-6f);
    EXPECT_NEAR(id.col2.x, 0.0f, 1e-6f);
    EXPECT_NEAR(id.col1.y, 0.0f, 1e-6f);
    EXPECT_NEAR(id.col2.y, 1.0f, 1e-6f);

    // Ties answer the second argument (visible through signed zeros).
    EXPECT_TRUE(std::signbit(b2Min(0.0f, -0.0f)));
    EXPECT_FALSE(std::signbit(b2Max(-0.0f, 0.0f)));
    b2Vec2 c = b2Clamp(b2Vec2(-5.0f, 5.0f), b2Vec2(-1.0f, -1.0f), b2Vec2(1.0f, 1.0f));
    EXPECT_EQ(c.x, -1.0f);
    EXPECT_EQ(c.y, 1.0f);
}

TEST(PhysicsMath, BoxValidity)
{
    // Zero width is still valid: only a maximum below the minimum, or a coordinate that is not
    // finite, is refused.
    b2AABB flat;
    flat.minVertex.Set(1.0f, 0.0f);
    flat.maxVertex.Set(1.0f, 2.0f);
    EXPECT_TRUE(flat.IsValid());

    b2AABB inverted = flat;
    inverted.maxVertex.x = 0.5f;
    EXPECT_FALSE(inverted.IsValid());

    b2AABB infinite = flat;
    infinite.maxVertex.y = INFINITY;
    EXPECT_FALSE(infinite.IsValid());

    b2AABB nan = flat;
    nan.minVertex.x = NAN;
    EXPECT_FALSE(nan.IsValid());
}

TEST(PhysicsSettings, ConstantsKeepTheirValues)
{
    EXPECT_EQ(b2_toiSlop, 0.04f);
    EXPECT_FLOAT_EQ(b2_angularSlop, 0.034906588f);
    EXPECT_FLOAT_EQ(b2_maxAngularCorrection, 0.13962635f);
    EXPECT_FLOAT_EQ(b2_angularSleepTolerance, 0.011111111f);
    EXPECT_EQ(b2_maxPairs, 4096);
}

TEST(BlockAllocator, SizeClasses)
{
    b2BlockAllocator allocator;
    // Pairs of requested size and block size, chosen around the class limits: 16 still fits its
    // class, 17 moves up to 32.
    const int32_t cases[][2] = {{1, 16},    {16, 16},   {17, 32},   {84, 96},   {96, 96},
                                {97, 128},  {257, 320}, {512, 512}, {513, 640}, {640, 640}};
    for (const auto& c : cases)
        EXPECT_EQ(b2BlockAllocator::GetBlockSize(c[0]), c[1]) << "size " << c[0];
    EXPECT_EQ(allocator.Allocate(0), nullptr);
}

TEST(BlockAllocator, ChunkHoldsFloorOf4096BlocksAndFreedBlockComesBackFirst)
{
    // Pairs of requested size and blocks per chunk. A request of 84 takes 96-byte blocks, and 4096
    // / 96 = 42.67 leaves room for 42.
    const int32_t cases[][2] = {{16, 256}, {84, 42}, {640, 6}};
    for (const auto& c : cases)
    {
        b2BlockAllocator allocator;
        std::vector<char*> blocks;
        for (int32_t i = 0; i < c[1]; ++i)
            blocks.push_back(static_cast<char*>(allocator.Allocate(c[0])));
        EXPECT_EQ(allocator.GetChunkCount(), 1) << "size " << c[0];
        // Blocks of one chunk are consecutive and never overlap.
        const int32_t blockSize = b2BlockAllocator::GetBlockSize(c[0]);
        for (int32_t i = 1; i < c[1]; ++i)
            EXPECT_EQ(blocks[i] - blocks[i - 1], blockSize);
        allocator.Allocate(c[0]);
        EXPECT_EQ(allocator.GetChunkCount(), 2) << "size " << c[0];

        // The second chunk still has unused blocks, yet the block freed last is handed out first.
        allocator.Free(blocks[3], c[0]);
        EXPECT_EQ(allocator.Allocate(c[0]), blocks[3]);
    }
}

TEST(BlockAllocator, ChunkArrayGrowsAndKeepsBlocks)
{
    b2BlockAllocator allocator;
    std::vector<int*> blocks;
    // Six 640-byte blocks fill a chunk, so each round uses up exactly one and 129 rounds leave 129
    // chunks.
    for (int32_t i = 0; i < 129; ++i)
    {
        int* p = static_cast<int*>(allocator.Allocate(640));
        for (int32_t k = 0; k < 5; ++k)
            allocator.Allocate(640);  // fill the rest of the chunk
        *p = i;
        blocks.push_back(p);
    }
    EXPECT_EQ(allocator.GetChunkCount(), 129);
    EXPECT_EQ(allocator.GetChunkCapacity(), 256);
    // Growing the chunk array must not move the blocks themselves, since callers hold pointers
    // into them.
    for (int32_t i = 0; i < 129; ++i)
        EXPECT_EQ(*blocks[i], i);

    // Clear invalidates every pointer in blocks, but the allocator can be used again afterwards.
    allocator.Clear();
    EXPECT_EQ(allocator.GetChunkCount(), 0);
    EXPECT_NE(allocator.Allocate(32), nullptr);
}

TEST(BlockAllocator, OversizedRequestsUseTheHeap)
{
    b2BlockAllocator allocator;
    // 1000 is above the largest block size of 640, so no chunk is made for it.
    void* p = allocator.Allocate(1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(allocator.GetChunkCount(), 0);
    allocator.Free(p, 1000);
}

TEST(StackAllocator, BufferThenHeap)
{
    b2StackAllocator* stack = new b2StackAllocator;
    void* whole = stack->Allocate(b2_stackSize);
    EXPECT_EQ(stack->GetIndex(), b2_stackSize);
    // The buffer is full, so this byte comes from the heap: the index stays put while the
    // allocation total still counts it.
    void* extra = stack->Allocate(1);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(stack->GetIndex(), b2_stackSize);
    EXPECT_EQ(stack->GetMaxAllocation(), b2_stackSize + 1);
    // Entries are freed in the reverse order of their allocation, here and below.
    stack->Free(extra);
    EXPECT_EQ(stack->GetIndex(), b2_stackSize);
    EXPECT_EQ(stack->GetAllocation(), b2_stackSize);
    stack->Free(whole);
    EXPECT_EQ(stack->GetIndex(), 0);
    EXPECT_EQ(stack->GetAllocation(), 0);
    EXPECT_EQ(stack->GetEntryCount(), 0);
    // The maximum is a high-water mark, which freeing does not lower.
    EXPECT_EQ(stack->GetMaxAllocation(), b2_stackSize + 1);

    char* a = static_cast<char*>(stack->Allocate(100));
    char* b = static_cast<char*>(stack->Allocate(50));
    // Requests are packed end to end, with no padding after the first 100 bytes.
    EXPECT_EQ(b - a, 100);
    stack->Free(b);
    stack->Free(a);
    delete stack;
}
