#pragma once
// Lazily created singletons.
//
// CStaticSingleton<T>: created by the first GetSingleton, never destroyed automatically;
// deleting the instance (directly or through Delete) clears the pointer, so the next
// GetSingleton makes a fresh one.
// CSingleton<T>: the same accessor, but the instance is deleted at program exit.
// Neither is thread-safe: accessors belong to the main thread unless a class says otherwise.

#include <new>

namespace vosk {

template <class T>
class CStaticSingleton
{
public:
    static T* GetSingleton()
    {
        if (!instance)
            instance = new (std::nothrow) T;
        return instance;
    }

    // The instance if one exists, without creating it.
    static T* GetExisting() { return instance; }

    static void Delete()
    {
        if (instance)
            delete instance;  // the base destructor clears the pointer
        instance = nullptr;
    }

    virtual ~CStaticSingleton() { instance = nullptr; }

protected:
    CStaticSingleton() = default;

private:
    static T* instance;
};

template <class T>
T* CStaticSingleton<T>::instance = nullptr;

template <class T>
class CSingleton
{
public:
    static T* GetSingleton()
    {
        if (holder.instance)
            return holder.instance;
        T* made = new (std::nothrow) T;
        // T's constructor may itself have called GetSingleton: keep the outer object.
        if (holder.instance && holder.instance != made)
            delete holder.instance;
        holder.instance = made;
        return made;
    }

    static T* GetExisting() { return holder.instance; }

    static void Delete()
    {
        T* old = holder.instance;
        holder.instance = nullptr;
        delete old;
    }

    virtual ~CSingleton() = default;

protected:
    CSingleton() = default;

private:
    struct CHolder
    {
        T* instance = nullptr;
        ~CHolder()
        {
            T* old = instance;
            instance = nullptr;
            delete old;
        }
    };
    static CHolder holder;
};

template <class T>
typename CSingleton<T>::CHolder CSingleton<T>::holder;

}  // namespace vosk
