// The node arena: chunks aligned to their size, kept and handed out again without asking the
// system, cut from larger kept ones, and given back to the system beyond the store's limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "vosk/utils/memorypool/memorypool.h"
#include "vosk/utils/xml/xml_node_arena.h"
#include "xml_test_support.h"

namespace {

using vosk::CXmlNodeArena;
using vosk::CXmlNodeChunk;

constexpr std::size_t KiB = 1024;

std::size_t Bytes(unsigned shift) { return std::size_t{1} << shift; }

// A chunk taken and not used goes back when its reserve is given back.
void GiveBack(CXmlNodeChunk* chunk) { chunk->Release(CXmlNodeChunk::reserve); }

TEST(XmlNodeArena, ChunksLieAtMultiplesOfTheirSizeAndComeBackFromTheStore)
{
    CXmlNodeArena arena(1024 * KiB);
    const long places = CXmlNodeChunk::GetPlacesInUse();
    for (unsigned shift = CXmlNodeChunk::minShift; shift <= CXmlNodeChunk::maxShift; ++shift) {
        SCOPED_TRACE(shift);
        CXmlNodeChunk* chunk = arena.Take(shift);
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(chunk) % Bytes(shift), 0u);
        EXPECT_EQ(chunk->EndOfPlaces() - reinterpret_cast<char*>(chunk), static_cast<std::ptrdiff_t>(Bytes(shift)));
        // Any place of the chunk, its last byte too, finds the chunk.
        EXPECT_EQ(CXmlNodeChunk::Of(chunk->FirstPlace(), shift), chunk);
        EXPECT_EQ(CXmlNodeChunk::Of(chunk->EndOfPlaces() - 1, shift), chunk);
        const std::size_t mapped = arena.GetMappedBytes();
        GiveBack(chunk);
        // The same memory comes back for the next chunk of that size, the system not asked.
        CXmlNodeChunk* again = arena.Take(shift);
        EXPECT_EQ(again, chunk);
        EXPECT_EQ(arena.GetMappedBytes(), mapped);
        GiveBack(again);
    }
    EXPECT_EQ(CXmlNodeChunk::GetPlacesInUse(), places);
}

TEST(XmlNodeArena, SmallChunksAreCutFromLargerOnesKept)
{
    CXmlNodeArena arena(1024 * KiB);
    CXmlNodeChunk* block = arena.Take(CXmlNodeChunk::maxShift);
    ASSERT_NE(block, nullptr);
    char* const start = reinterpret_cast<char*>(block);
    GiveBack(block);
    const std::size_t mapped = arena.GetMappedBytes();
    // One of each smaller size, then the smallest again: all within the block given back.
    std::vector<CXmlNodeChunk*> taken;
    for (const unsigned shift : {13u, 14u, 15u, 13u}) {
        CXmlNodeChunk* chunk = arena.Take(shift);
        ASSERT_NE(chunk, nullptr);
        const char* at = reinterpret_cast<char*>(chunk);
        EXPECT_TRUE(at >= start && at + Bytes(shift) <= start + Bytes(CXmlNodeChunk::maxShift)) << shift;
        for (CXmlNodeChunk* other : taken)
            EXPECT_NE(other, chunk);
        taken.push_back(chunk);
    }
    EXPECT_EQ(arena.GetMappedBytes(), mapped);
    EXPECT_EQ(arena.GetStoredBytes(), 0u);
    for (CXmlNodeChunk* chunk : taken)
        GiveBack(chunk);
    EXPECT_EQ(arena.GetStoredBytes(), Bytes(CXmlNodeChunk::maxShift));
}

// Regions are mapped a huge page at a time; chunks given back beyond the limit go back to the
// system.
TEST(XmlNodeArena, TheStoreKeepsNoMoreThanItsLimit)
{
    const std::size_t block = Bytes(CXmlNodeChunk::maxShift);
    CXmlNodeArena arena(2 * block);
    std::vector<CXmlNodeChunk*> taken;
    const std::size_t count = CXmlNodeArena::regionBytes / block + 1;
    for (std::size_t i = 0; i < count; ++i) {
        taken.push_back(arena.Take(CXmlNodeChunk::maxShift));
        ASSERT_NE(taken.back(), nullptr);
    }
    EXPECT_EQ(arena.GetMappedBytes(), 2 * CXmlNodeArena::regionBytes);
    for (CXmlNodeChunk* chunk : taken)
        GiveBack(chunk);
    EXPECT_EQ(arena.GetStoredBytes(), 2 * block);
    EXPECT_EQ(arena.GetMappedBytes(), 2 * CXmlNodeArena::regionBytes - (count - 2) * block);
    // What is kept is handed out again before anything is mapped.
    CXmlNodeChunk* first = arena.Take(CXmlNodeChunk::maxShift);
    CXmlNodeChunk* second = arena.Take(CXmlNodeChunk::minShift);
    EXPECT_EQ(arena.GetStoredBytes(), block - Bytes(CXmlNodeChunk::minShift));
    EXPECT_EQ(arena.GetMappedBytes(), 2 * CXmlNodeArena::regionBytes - (count - 2) * block);
    GiveBack(first);
    GiveBack(second);
}

// Reading a document again takes the chunks the first reading gave back: nothing more is
// mapped, however often it is read.
TEST(XmlNodeArena, ParsesReuseTheSharedArena)
{
    std::string text = "<r>";
    for (int i = 0; i < 4000; ++i)
        text += "<e i=\"" + std::to_string(i) + "\"><f/>t</e>";
    text += "</r>";
    CXmlNodeArena& arena = CXmlNodeArena::Shared();
    xmltest::ParseText(text).reset();
    const std::size_t mapped = arena.GetMappedBytes();
    for (int i = 0; i < 3; ++i) {
        xmltest::CTree tree = xmltest::ParseText(text);
        ASSERT_TRUE(tree && tree->GetChildCount() == 4000);
    }
    EXPECT_EQ(arena.GetMappedBytes(), mapped);
    EXPECT_LE(arena.GetStoredBytes(), CXmlNodeArena::sharedStoreLimit + Bytes(CXmlNodeChunk::maxShift));
}

// Threads taking and giving back chunks at once never get the same chunk: each fills its
// chunk with its own byte and finds it unchanged before giving it back; at the end every
// chunk is back in the store and the places counted are as before.
TEST(XmlNodeArena, ThreadsTakeAndGiveBackChunksAtOnce)
{
    CXmlNodeArena arena(64 * 1024 * KiB);
    const long places = CXmlNodeChunk::GetPlacesInUse();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&arena, &failures, t] {
            const char mark = static_cast<char>('a' + t);
            std::vector<CXmlNodeChunk*> held;
            for (int i = 0; i < 3000; ++i) {
                const unsigned shift = CXmlNodeChunk::minShift + static_cast<unsigned>((i + t) % 4);
                CXmlNodeChunk* chunk = arena.Take(shift);
                if (!chunk) {
                    ++failures;
                    return;
                }
                const std::size_t bytes = static_cast<std::size_t>(chunk->EndOfPlaces() - chunk->FirstPlace());
                // Its places are free until used (unreadable in sanitizer builds).
                vosk::memorypool_detail::MarkInUse(chunk->FirstPlace(), bytes);
                std::memset(chunk->FirstPlace(), mark, bytes);
                held.push_back(chunk);
                // A few held at once, given back oldest first.
                if (held.size() == 3 || i == 2999) {
                    for (CXmlNodeChunk* kept : held) {
                        const char* place = kept->FirstPlace();
                        for (const char* p = place; p < kept->EndOfPlaces(); p += 512)
                            if (*p != mark)
                                ++failures;
                        vosk::memorypool_detail::MarkFree(kept->FirstPlace(),
                                                          static_cast<std::size_t>(kept->EndOfPlaces() - place));
                        GiveBack(kept);
                    }
                    held.clear();
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(CXmlNodeChunk::GetPlacesInUse(), places);
    // The store's lists came through whole: what it counts is handed out, smallest chunk by
    // smallest chunk, each once, before anything more is mapped.
    const std::size_t stored = arena.GetStoredBytes();
    const std::size_t mapped = arena.GetMappedBytes();
    std::vector<CXmlNodeChunk*> all;
    while (all.size() * Bytes(CXmlNodeChunk::minShift) < stored)
        all.push_back(arena.Take(CXmlNodeChunk::minShift));
    EXPECT_EQ(arena.GetStoredBytes(), 0u);
    EXPECT_EQ(arena.GetMappedBytes(), mapped);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    for (CXmlNodeChunk* chunk : all)
        GiveBack(chunk);
}

// A tree read on one thread is freed whole on another, as a loader hands a document on.
TEST(XmlNodeArena, TreeReadOnOneThreadIsFreedOnAnother)
{
    std::string text = "<r>";
    for (int i = 0; i < 3000; ++i)
        text += "<e i=\"" + std::to_string(i) + "\">t" + std::to_string(i) + "</e>";
    text += "</r>";
    const long places = CXmlNodeChunk::GetPlacesInUse();
    for (int round = 0; round < 3; ++round) {
        vosk::CXmlNode* root = nullptr;
        std::thread reader([&] {
            vosk::CXmlParser parser;
            vosk::CXmlHandler handler;
            parser.ParseString(text, handler);
            root = handler.GetRootNode();
        });
        reader.join();
        ASSERT_TRUE(root && root->GetChildCount() == 3000);
        EXPECT_EQ(root->GetChild(2999)->GetContent(), "t2999");
        EXPECT_GT(CXmlNodeChunk::GetPlacesInUse(), places);
        vosk::CXmlNode::FreeNode(root);
        EXPECT_EQ(CXmlNodeChunk::GetPlacesInUse(), places);
    }
}

}  // namespace
