#pragma once
// Call objects of the signal-slot layer: one member function bound to a target object (or
// one free function), invoked with variant arguments (vosk::CAnyContainer) that are
// converted to the bound parameter types with vosk::CAnyContainerCast. An Invoke with a
// different number of arguments than the bound function takes has no effect. Return values
// are discarded. A call object without a target (a prototype) calls nothing.
// Header only. Main thread only.

#include <type_traits>
#include <typeinfo>

#include "vosk/utils/anycontainer/anycontainer.h"

namespace vosk {

class ICCSSObject;

class CGenericEventBase
{
public:
    CGenericEventBase() : argumentCount(0) {}
    virtual ~CGenericEventBase() = default;

    virtual void Invoke3(const CAnyContainer&, const CAnyContainer&, const CAnyContainer&) {}
    virtual void Invoke2(const CAnyContainer&, const CAnyContainer&) {}
    virtual void Invoke1(const CAnyContainer&) {}
    virtual void Invoke0() {}
    // Identity of the concrete call-object class (one per target class and signature).
    virtual const std::type_info& GetTypeInfo() const = 0;
    // The bound object, or null.
    virtual void* GetTarget() const = 0;
    // Rebinds to another object of the target class (given as that class's pointer).
    virtual void SetTarget(void*) {}
    // Same kind and same function; the bound objects are not compared.
    virtual bool IsEqual(const CGenericEventBase* other) const = 0;
    virtual CGenericEventBase* Clone() const = 0;

    // The class that SetTarget expects; void for free functions.
    virtual const std::type_info& GetTargetTypeInfo() const { return typeid(void); }
    // The target as a named object when its class is one, else null.
    virtual ICCSSObject* GetNamedTarget() const { return nullptr; }

    int GetArgumentCount() const { return argumentCount; }

protected:
    int argumentCount;
};

namespace signalslot_detail {

template <class A>
std::decay_t<A> Arg(const CAnyContainer& value)
{
    return CAnyContainerCast<std::decay_t<A>>(value);
}

// Common part of the member-function kinds: target handling, identity, equality.
template <class Derived, class T, class F>
class CMemberEvent : public CGenericEventBase
{
public:
    CMemberEvent(T* target, F function, int count) : function(function), target(target)
    {
        argumentCount = count;
    }

    const std::type_info& GetTypeInfo() const override { return typeid(Derived); }
    void* GetTarget() const override { return static_cast<void*>(target); }
    void SetTarget(void* object) override { target = static_cast<T*>(object); }
    bool IsEqual(const CGenericEventBase* other) const override
    {
        return other && other->GetTypeInfo() == typeid(Derived) &&
               static_cast<const Derived*>(other)->function == function;
    }
    CGenericEventBase* Clone() const override { return new Derived(target, function); }
    const std::type_info& GetTargetTypeInfo() const override { return typeid(T); }
    ICCSSObject* GetNamedTarget() const override
    {
        if constexpr (std::is_base_of_v<ICCSSObject, T>)
            return target;
        else
            return nullptr;
    }

protected:
    F function;
    T* target;
};

template <class Derived, class F>
class CFreeEvent : public CGenericEventBase
{
public:
    CFreeEvent(F function, int count) : function(function) { argumentCount = count; }

    const std::type_info& GetTypeInfo() const override { return typeid(Derived); }
    void* GetTarget() const override { return nullptr; }
    bool IsEqual(const CGenericEventBase* other) const override
    {
        return other && other->GetTypeInfo() == typeid(Derived) &&
               static_cast<const Derived*>(other)->function == function;
    }
    CGenericEventBase* Clone() const override { return new Derived(function); }

protected:
    F function;
};

}  // namespace signalslot_detail

template <class T, class R>
class CGenericEvent0 : public signalslot_detail::CMemberEvent<CGenericEvent0<T, R>, T, R (T::*)()>
{
    typedef signalslot_detail::CMemberEvent<CGenericEvent0<T, R>, T, R (T::*)()> base;

public:
    CGenericEvent0(T* target, R (T::*function)()) : base(target, function, 0) {}
    void Invoke0() override
    {
        T* t = this->target;
        auto f = this->function;
        if (t)
            (t->*f)();
    }
};

template <class T, class R, class A>
class CGenericEvent1 : public signalslot_detail::CMemberEvent<CGenericEvent1<T, R, A>, T, R (T::*)(A)>
{
    typedef signalslot_detail::CMemberEvent<CGenericEvent1<T, R, A>, T, R (T::*)(A)> base;

public:
    CGenericEvent1(T* target, R (T::*function)(A)) : base(target, function, 1) {}
    void Invoke1(const CAnyContainer& a) override
    {
        T* t = this->target;
        auto f = this->function;
        if (t)
            (t->*f)(signalslot_detail::Arg<A>(a));
    }
};

template <class T, class R, class A, class B>
class CGenericEvent2 : public signalslot_detail::CMemberEvent<CGenericEvent2<T, R, A, B>, T, R (T::*)(A, B)>
{
    typedef signalslot_detail::CMemberEvent<CGenericEvent2<T, R, A, B>, T, R (T::*)(A, B)> base;

public:
    CGenericEvent2(T* target, R (T::*function)(A, B)) : base(target, function, 2) {}
    void Invoke2(const CAnyContainer& a, const CAnyContainer& b) override
    {
        T* t = this->target;
        auto f = this->function;
        if (t)
            (t->*f)(signalslot_detail::Arg<A>(a), signalslot_detail::Arg<B>(b));
    }
};

template <class T, class R, class A, class B, class C>
class CGenericEvent3
    : public signalslot_detail::CMemberEvent<CGenericEvent3<T, R, A, B, C>, T, R (T::*)(A, B, C)>
{
    typedef signalslot_detail::CMemberEvent<CGenericEvent3<T, R, A, B, C>, T, R (T::*)(A, B, C)> base;

public:
    CGenericEvent3(T* target, R (T::*function)(A, B, C)) : base(target, function, 3) {}
    void Invoke3(const CAnyContainer& a, const CAnyContainer& b, const CAnyContainer& c) override
    {
        T* t = this->target;
        auto f = this->function;
        if (t)
            (t->*f)(signalslot_detail::Arg<A>(a), signalslot_detail::Arg<B>(b), signalslot_detail::Arg<C>(c));
    }
};

template <class R>
class CSGenericEvent0 : public signalslot_detail::CFreeEvent<CSGenericEvent0<R>, R (*)()>
{
    typedef signalslot_detail::CFreeEvent<CSGenericEvent0<R>, R (*)()> base;

public:
    explicit CSGenericEvent0(R (*function)()) : base(function, 0) {}
    void Invoke0() override
    {
        if (this->function)
            this->function();
    }
};

template <class R, class A, class B>
class CSGenericEvent2 : public signalslot_detail::CFreeEvent<CSGenericEvent2<R, A, B>, R (*)(A, B)>
{
    typedef signalslot_detail::CFreeEvent<CSGenericEvent2<R, A, B>, R (*)(A, B)> base;

public:
    explicit CSGenericEvent2(R (*function)(A, B)) : base(function, 2) {}
    void Invoke2(const CAnyContainer& a, const CAnyContainer& b) override
    {
        if (this->function)
            this->function(signalslot_detail::Arg<A>(a), signalslot_detail::Arg<B>(b));
    }
};

// Makers of call objects (owned by the caller).
template <class T, class R>
CGenericEventBase* CreateGenericEvent0(T* target, R (T::*function)())
{
    return new CGenericEvent0<T, R>(target, function);
}

template <class T, class R, class A>
CGenericEventBase* CreateGenericEvent1(T* target, R (T::*function)(A))
{
    return new CGenericEvent1<T, R, A>(target, function);
}

template <class T, class R, class A, class B>
CGenericEventBase* CreateGenericEvent2(T* target, R (T::*function)(A, B))
{
    return new CGenericEvent2<T, R, A, B>(target, function);
}

template <class T, class R, class A, class B, class C>
CGenericEventBase* CreateGenericEvent3(T* target, R (T::*function)(A, B, C))
{
    return new CGenericEvent3<T, R, A, B, C>(target, function);
}

}  // namespace vosk
