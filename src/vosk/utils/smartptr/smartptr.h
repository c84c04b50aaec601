#pragma once
// vosk::CSmartPtr<T, D>: the engine's shared-ownership handle. The count of a raw pointer
// lives in one manager per type (vosk::CSmartPtrManager, a static singleton) keyed by the
// pointer, so handles made independently from the same raw pointer share one count.
// The object is handed to the deleter D when its last handle lets go.
// Main thread only; no locking.

#include <cstddef>
#include <unordered_map>

#include "vosk/designpatterns/singleton.h"

namespace vosk {

template <class T>
struct CSmartPtrDefaultDeletor
{
    void operator()(T* p) const
    {
        if (p)
            delete p;
    }
};

template <class T, class D = CSmartPtrDefaultDeletor<T>>
class CSmartPtrManager : public CStaticSingleton<CSmartPtrManager<T, D>>
{
public:
    void AddReference(T* p)
    {
        if (p)
            ++references[p];
    }

    // Drops one reference of p; deletes p when it has none left.
    void Release(T* p)
    {
        if (!p)
            return;
        auto found = references.find(p);
        if (found != references.end()) {
            if (--found->second > 0)
                return;
            references.erase(found);
        }
        D()(p);
    }

    // Drops one reference of p without ever handing it to the deleter: for an object that
    // its other owner has already destroyed.
    void Forget(T* p)
    {
        auto found = references.find(p);
        if (found != references.end() && --found->second == 0)
            references.erase(found);
    }

    std::size_t GetReferenceCount(T* p) const
    {
        auto found = references.find(p);
        return found == references.end() ? 0 : found->second;
    }

    std::size_t GetObjectCount() const { return references.size(); }

private:
    std::unordered_map<T*, std::size_t> references;
};

template <class T, class D = CSmartPtrDefaultDeletor<T>>
class CSmartPtr
{
public:
    typedef CSmartPtrManager<T, D> manager_type;

    CSmartPtr(T* p = nullptr) : ptr(p) { Manager()->AddReference(ptr); }
    CSmartPtr(const CSmartPtr& other) : ptr(other.ptr) { Manager()->AddReference(ptr); }
    ~CSmartPtr() { Release(); }

    CSmartPtr& operator=(T* p)
    {
        if (p == ptr)
            return *this;
        // the old object goes first, so a last holder deletes it before p gains this handle
        Release();
        ptr = p;
        Manager()->AddReference(ptr);
        return *this;
    }
    CSmartPtr& operator=(const CSmartPtr& other) { return *this = other.ptr; }

    // Lets go of the held object, leaving the handle null.
    void Release()
    {
        T* old = ptr;
        ptr = nullptr;
        Manager()->Release(old);
    }

    // Lets go of an object that something else has already destroyed: the handle becomes null
    // and the deleter is not called, whatever the count.
    void Abandon()
    {
        T* old = ptr;
        ptr = nullptr;
        Manager()->Forget(old);
    }

    T* Get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    bool IsNull() const { return ptr == nullptr; }

    bool operator==(const T* p) const { return ptr == p; }
    bool operator!=(const T* p) const { return ptr != p; }
    bool operator==(const CSmartPtr& o) const { return ptr == o.ptr; }
    bool operator!=(const CSmartPtr& o) const { return ptr != o.ptr; }
    bool operator<(const CSmartPtr& o) const { return ptr < o.ptr; }

private:
    static manager_type* Manager() { return manager_type::GetSingleton(); }

    T* ptr;
};

}  // namespace vosk
