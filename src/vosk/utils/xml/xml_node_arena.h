#pragma once
// The node arena: the memory the tree builder places a parse's nodes in.
//
// CXmlNodeChunk is 2^shift bytes (8 to 64 KiB) starting at a multiple of its size, so a node
// finds its chunk from its own address. It holds its header first and nodes after it, each
// taking its own size, one after another, and the texts of nodes (of this chunk or an earlier
// one), each a place counted as a node. It counts its nodes in use: it starts with a
// reserve larger than any chunk holds, the tree builder gives back the part it did not use
// when it leaves the chunk, and each node freed gives back one. When none is left the chunk
// goes back to its arena.
//
// The chunks of one parse form its document: the first (the head) lists the others, each of
// which counts one more in use in the head, so the head outlives them; the tree builder
// counts one more there while it adds to the document. The head notes whether the document's
// tree is still as read: no node of it freed, none added to it. Then its root's tree is
// exactly the nodes placed in its chunks, each of which counts just those nodes, and freeing
// that root ends what the few nodes the head lists hold outside the chunks (a long name, a
// text too long for a chunk or set after the parse, attributes beyond the node's room, containers) and gives every chunk back whole,
// visiting no other node. A change to the tree, or a node more to list than the head has
// room for, notes that the document is no longer as read (for good), and its root is freed
// node by node.
//
// CXmlNodeArena hands out chunks and keeps those given back for the next parses, so reading
// document after document asks the system for nothing once the arena holds what the largest
// of them took. Memory comes from the system in regions mapped apart from the heap (so that
// long-lived chunks amid the heap do not make it give its top back and take it again around
// other large allocations), each one huge page of 2 MiB: where the system grants huge pages,
// a region's first touch brings it all in at one fault, where a large document's first parse
// otherwise took a fault for every 4 KiB page (and elsewhere it works the same, a small page
// at a time). A region is cut into 64 KiB blocks, and a block into smaller chunks when a
// smaller size is asked for and none is kept. The arena keeps at most its store limit of
// chunks given back (plus the rest of one block it cut); a chunk given back beyond it goes
// back to the system. The shared arena's limit is 32 MiB: the chunks of a
// 4 MB document, the largest read at the speed goals, while the game's own files (levels of
// a few hundred KB) leave it holding a few MiB at most.
//
// Depends on the platform's huge page mapping and the memory pools' sanitizer marks (in
// sanitizer builds free places are unreadable, and chunks in use are searched for the heap
// memory their nodes hold). Refuses nothing; Take gives null when the system has no memory left.
// Chunks may be taken and given back on any thread (the arena has a lock); a chunk's counts
// are atomic, the rest of a document is its tree builder's and then its tree's owner's.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vosk {

class CXmlNode;
class CXmlNodeArena;

class CXmlNodeChunk
{
public:
    static constexpr unsigned minShift = 13;  // 8 KiB, for the many small files
    static constexpr unsigned maxShift = 16;  // 64 KiB
    static constexpr std::size_t headerBytes = 256;
    // The nodes holding memory outside the chunks that a head lists.
    static constexpr std::size_t maxHolders = 24;
    // What a new chunk counts in use until its tree builder leaves it.
    static constexpr std::uint32_t reserve = std::uint32_t{1} << 30;

    // The nodes (and texts) in all chunks, as the pool's count of slots in use (while a tree builder
    // holds a chunk, its reserve less the nodes it placed there counts too).
    static long GetPlacesInUse() { return placesInUse.load(std::memory_order_relaxed); }
    static CXmlNodeChunk* Of(const void* place, unsigned shift)
    {
        return reinterpret_cast<CXmlNodeChunk*>(reinterpret_cast<std::uintptr_t>(place) &
                                                ~((std::uintptr_t{1} << shift) - 1));
    }
    unsigned GetShift() const { return shift; }
    char* FirstPlace() { return reinterpret_cast<char*>(this) + headerBytes; }
    char* EndOfPlaces() { return reinterpret_cast<char*>(this) + (std::size_t{1} << shift); }
    // Gives back `count` of its count in use (at least one); the chunk goes when none is left.
    void Release(std::uint32_t count)
    {
        placesInUse.fetch_sub(count, std::memory_order_relaxed);
        Drop(count);
    }

    // The document's head for the chunks of a parse; null for none.
    CXmlNodeChunk* Document() const { return document; }
    // Makes this chunk, just taken, the head of a new document, held by its tree builder
    // (LeaveDocument ends that hold). No other thread knows of the chunk yet: its count is
    // raised without a locked instruction.
    void StartDocument()
    {
        document = this;
        inUse.store(inUse.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    // Adds `next` (just taken) to the document this chunk heads.
    void AddToDocument(CXmlNodeChunk* next)
    {
        Hold();
        next->document = this;
        next->nextOfDocument = nextOfDocument;
        nextOfDocument = next;
    }
    // For the tree builder leaving this chunk with `nodes` placed in it: gives back the rest
    // of the reserve.
    void LeavePlaces(std::uint32_t placed)
    {
        nodes = placed;
        // A chunk without nodes would go at once, while still in its document's list.
        if (placed == 0)
            document->MarkChanged();
        Release(reserve - placed);
    }
    // Gives back one place (a text that a node no longer holds) of a chunk its tree builder
    // left: the chunk counts one node fewer when its document is freed whole.
    void DropPlace()
    {
        if (--nodes == 0)
            document->MarkChanged();
        Release(1);
    }
    // For the tree builder leaving the document this chunk heads, whose root is `root`.
    void LeaveDocument(const CXmlNode* root)
    {
        documentRoot = root;
        Drop(1);
    }
    // LeavePlaces and LeaveDocument at once, for the tree builder leaving the document this
    // chunk heads while it places nodes in this chunk (a document of one chunk, as most
    // files are): one count given back for both.
    void LeaveDocument(std::uint32_t placed, const CXmlNode* root)
    {
        nodes = placed;
        if (placed == 0)
            MarkChanged();
        documentRoot = root;
        placesInUse.fetch_sub(reserve - placed, std::memory_order_relaxed);
        Drop(reserve - placed + 1);
    }
    // The document is no longer as read.
    void MarkChanged() { asRead = false; }
    // Lists `node`, of this document, among the nodes that may hold memory outside the chunks.
    void AddHolder(const CXmlNode* node);
    std::size_t GetHolderCount() const { return holderCount; }
    CXmlNode* GetHolder(std::size_t index) const { return holders[index]; }
    // Whether `node` is the root of the document this chunk heads, which is as read.
    bool IsWholeDocument(const CXmlNode* node) const { return asRead && documentRoot == node; }
    // Gives back every chunk of the document this chunk heads, with all its nodes, once what
    // its listed nodes hold was ended (IsWholeDocument of its root): the rest of the chunks'
    // memory holds nothing to end.
    void FreeDocument();

private:
    friend class CXmlNodeArena;
    CXmlNodeChunk(CXmlNodeArena* owner, unsigned chunkShift) : inUse(reserve), shift(chunkShift), arena(owner) {}
    void Hold() { inUse.fetch_add(1, std::memory_order_relaxed); }
    // Gives back `count` of its count in use, not counted as places.
    void Drop(std::uint32_t count)
    {
        if (inUse.fetch_sub(count, std::memory_order_acq_rel) == count)
            GiveBack();
    }
    // Gives the chunk back to its arena, and its hold on its document's head.
    void GiveBack();
    // Gives back the chunk's nodes, all at once.
    void FreePlaces();

    static std::atomic<long> placesInUse;

    std::atomic<std::uint32_t> inUse;
    unsigned shift;
    CXmlNodeArena* arena;
    CXmlNodeChunk* document = nullptr;        // the head of its document
    CXmlNodeChunk* nextOfDocument = nullptr;  // in the head's list of the other chunks
    const CXmlNode* documentRoot = nullptr;   // set in the head when the builder leaves
    std::uint32_t nodes = 0;                  // placed in the chunk, once the builder left it
    // In the head:
    bool asRead = true;
    std::uint32_t holderCount = 0;
    // The first holderCount are set; the rest is left as it is (no stores for a chunk taken).
    CXmlNode* holders[maxHolders];
};
static_assert(sizeof(CXmlNodeChunk) <= CXmlNodeChunk::headerBytes, "the header fits before the nodes");

class CXmlNodeArena
{
public:
    static constexpr std::size_t sharedStoreLimit = std::size_t{32} << 20;
    // A region is one huge page of the system.
    static constexpr std::size_t regionBytes = std::size_t{2} << 20;

    explicit CXmlNodeArena(std::size_t storeLimit);
    // Gives its regions back to the system: every chunk it handed out must be back by then.
    ~CXmlNodeArena();
    CXmlNodeArena(const CXmlNodeArena&) = delete;
    CXmlNodeArena& operator=(const CXmlNodeArena&) = delete;

    // The arena of the tree builder. Made once and never destroyed: trees freed by static
    // destructors at exit still give their chunks back to it.
    static CXmlNodeArena& Shared();

    // A new chunk of 2^shift bytes (minShift to maxShift) holding the reserve; null when the
    // system has no memory left.
    CXmlNodeChunk* Take(unsigned shift);
    // Bytes of chunks kept for the next Take (at most the store limit and the rest of one block).
    std::size_t GetStoredBytes() const;
    // Bytes the arena holds from the system: mapped, less what it gave back.
    std::size_t GetMappedBytes() const;

private:
    friend class CXmlNodeChunk;
    // Keeps the chunk for the next Take, or gives it back to the system beyond the limit.
    void Give(CXmlNodeChunk* chunk);
    // A chunk's memory from the store, cutting a larger kept chunk when none of the size is
    // kept; null when none is kept. Under the lock.
    void* TakeStored(unsigned shift);
    // A new block of 2^maxShift bytes from the current region, or from a new one; null when
    // the system has no memory left. Under the lock.
    void* TakeBlock();
    // Keeps the memory of a chunk of 2^shift bytes. Under the lock.
    void Store(void* memory, unsigned shift);

    // A kept chunk's memory, linked through its first bytes.
    struct CKept
    {
        CKept* next;
    };

    const std::size_t storeLimit;
    // A lock of one flag: taken with one exchange and left with a plain store, where a mutex
    // takes a locked instruction each way (a parse takes and gives back a chunk at least
    // once). Held for a few stores, or for a mapping of the system's now and then: a thread
    // that finds it taken gives up its turn until it is free.
    class CLock
    {
    public:
        void lock()
        {
            while (taken.exchange(true, std::memory_order_acquire)) {
                while (taken.load(std::memory_order_relaxed))
                    std::this_thread::yield();
            }
        }
        void unlock() { taken.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> taken{false};
    };

    mutable CLock lock;
    CKept* stored[CXmlNodeChunk::maxShift + 1] = {};  // by shift
    std::size_t storedBytes = 0;
    std::size_t mappedBytes = 0;
    // The part of the last region not cut into blocks yet.
    char* regionNext = nullptr;
    char* regionEnd = nullptr;
    // Every region mapped (start, bytes), given back whole when the arena ends.
    std::vector<std::pair<void*, std::size_t>> regions;
};

}  // namespace vosk
