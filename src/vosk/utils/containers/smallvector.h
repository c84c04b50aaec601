#pragma once
// vosk::CSmallVector<T, N>: a growable array whose first N elements live inside the object,
// so a short list costs no heap allocation. Past N the elements move to the heap, growing by
// doubling. Elements must be movable; references to them stay valid until the array grows.
// Neither copyable nor movable itself (it is meant as a member of pinned objects).
// Depends on nothing; refuses nothing (out-of-range indexes are the caller's error).

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace vosk {

template <class T, std::size_t N>
class CSmallVector
{
    static_assert(N > 0, "at least one element lives inline");
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned elements are not supported");

public:
    CSmallVector() = default;
    ~CSmallVector()
    {
        clear();
        if (!IsInline())
            ::operator delete(elements);
    }
    CSmallVector(const CSmallVector&) = delete;
    CSmallVector& operator=(const CSmallVector&) = delete;

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    std::size_t capacity() const { return room; }

    T& operator[](std::size_t index) { return elements[index]; }
    const T& operator[](std::size_t index) const { return elements[index]; }
    T& back() { return elements[count - 1]; }
    const T& back() const { return elements[count - 1]; }
    T* begin() { return elements; }
    T* end() { return elements + count; }
    const T* begin() const { return elements; }
    const T* end() const { return elements + count; }

    void reserve(std::size_t wanted)
    {
        if (wanted > room)
            MoveTo(wanted);
    }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if (count == room) {
            // The new element is made before the old ones move, as the arguments may be
            // one of them.
            T* fresh = Allocate(room * 2);
            new (fresh + count) T(std::forward<Args>(args)...);
            MoveElements(fresh, room * 2);
        } else {
            new (elements + count) T(std::forward<Args>(args)...);
        }
        return elements[count++];
    }

    void push_back(T&& value) { emplace_back(std::move(value)); }
    void push_back(const T& value) { emplace_back(value); }

    // Destroys the elements; the storage stays for reuse.
    void clear()
    {
        for (std::size_t i = count; i > 0; --i)
            elements[i - 1].~T();
        count = 0;
    }

private:
    bool IsInline() const { return elements == reinterpret_cast<const T*>(inlineStorage); }

    static T* Allocate(std::size_t slots) { return static_cast<T*>(::operator new(slots * sizeof(T))); }

    void MoveTo(std::size_t slots) { MoveElements(Allocate(slots), slots); }

    // Moves the elements into `fresh` (room for `slots`) and makes it the storage.
    void MoveElements(T* fresh, std::size_t slots)
    {
        for (std::size_t i = 0; i < count; ++i) {
            new (fresh + i) T(std::move(elements[i]));
            elements[i].~T();
        }
        if (!IsInline())
            ::operator delete(elements);
        elements = fresh;
        room = slots;
    }

    alignas(T) unsigned char inlineStorage[N * sizeof(T)];
    T* elements = reinterpret_cast<T*>(inlineStorage);
    std::size_t count = 0;
    std::size_t room = N;
};

}  // namespace vosk
