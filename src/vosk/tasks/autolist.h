#pragma once
// vosk::CAutoList<T>: a base class that keeps one process-wide list of the live instances
// of T, in order of construction. The list exists only while an instance does: the first
// instance creates it, the last one to go deletes it.
//
// CAutoList<T>::CWalker walks the list safely: an instance that is destroyed while a walker
// stands on it moves the walker on to the next instance, and instances made during the walk
// are reached by it. The list itself is never left holding a dead instance.
// Header only. Main thread only; nothing is locked.

#include <list>

namespace vosk {

template <class T>
class CAutoList
{
public:
    typedef std::list<T*> list_type;

    // The live instances; an empty list is created when none exists.
    static list_type* GetList()
    {
        if (!State().list)
            State().list = new list_type;
        return State().list;
    }
    // The list when it exists, otherwise null (nothing is created).
    static list_type* GetExistingList() { return State().list; }

    // Forward walk over the live instances that survives their destruction.
    class CWalker
    {
    public:
        CWalker() : list(GetExistingList()), skipped(false), prev(nullptr), next(State().walkers)
        {
            if (list)
                it = list->begin();
            if (next)
                next->prev = this;
            State().walkers = this;
        }
        ~CWalker()
        {
            if (prev)
                prev->next = next;
            else
                State().walkers = next;
            if (next)
                next->prev = prev;
        }
        CWalker(const CWalker&) = delete;
        CWalker& operator=(const CWalker&) = delete;

        // The instance the walker stands on, null at the end.
        T* Get() const { return list && it != list->end() ? *it : nullptr; }
        // Steps on, unless the instance stood on was destroyed (the walker then already
        // stands on its successor).
        void Next()
        {
            if (skipped)
                skipped = false;
            else if (list && it != list->end())
                ++it;
        }
        // Whether the instance the walker stood on was destroyed since the last Next.
        bool WasRemoved() const { return skipped; }

    private:
        friend class CAutoList;
        list_type* list;
        typename list_type::iterator it;
        bool skipped;
        CWalker* prev;
        CWalker* next;
    };

protected:
    CAutoList() { Register(); }
    CAutoList(const CAutoList&) { Register(); }
    CAutoList& operator=(const CAutoList&) { return *this; }

    virtual ~CAutoList()
    {
        list_type* list = State().list;
        if (!list)
            return;
        for (CWalker* w = State().walkers; w; w = w->next) {
            if (w->list == list && w->it == self) {
                ++w->it;
                w->skipped = true;
            }
        }
        list->erase(self);
        if (list->empty()) {
            for (CWalker* w = State().walkers; w; w = w->next)
                if (w->list == list)
                    w->list = nullptr;
            delete list;
            State().list = nullptr;
        }
    }

private:
    struct CState
    {
        list_type* list;
        CWalker* walkers;
    };

    static CState& State()
    {
        static CState state = {nullptr, nullptr};
        return state;
    }

    void Register()
    {
        list_type* list = GetList();
        self = list->insert(list->end(), AsInstance(this));
    }

    // The enclosing T of this base. T is still being constructed here, which the
    // sanitizer's dynamic-type check would reject although the address is right.
    __attribute__((no_sanitize("vptr"))) static T* AsInstance(CAutoList* base)
    {
        return static_cast<T*>(base);
    }

    typename list_type::iterator self;
};

}  // namespace vosk
