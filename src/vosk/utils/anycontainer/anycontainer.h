#pragma once
// A variant value: CAnyContainer holds one value of any type, remembers its type and gives it
// as text (through a read-only named value on the held copy) or as another type (read back
// from that text through vosk::stl::stringstream). XML attributes, console parameters and
// surface properties are held this way.
//
// Copies share the held value (shared ownership), so copying and destruction in any order
// are safe; a copy of a container still marks its source as released, as before.
// Character arrays and C strings are held as std::string. Main thread only.

#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "vosk/utils/string/vosk_string.h"
#include "vosk/utils/variables/varref.h"

namespace vosk {

class CContainerBase
{
public:
    virtual ~CContainerBase() = default;
    virtual const std::type_info& GetTypeInfo() const = 0;
};

template <class T>
class CContainer : public CContainerBase
{
public:
    explicit CContainer(const T& value) : value(value) {}
    const std::type_info& GetTypeInfo() const override { return typeid(T); }
    T& GetValue() { return value; }
    const T& GetValue() const { return value; }

private:
    T value;
};

namespace anycontainer_detail {

template <class T>
constexpr bool IsCString = std::is_same_v<std::decay_t<T>, char*> || std::is_same_v<std::decay_t<T>, const char*>;

// The type a value is held as: C strings and character arrays become std::string.
template <class T>
using StoredType = std::conditional_t<IsCString<T>, std::string, std::decay_t<T>>;

template <class S, class T>
S ToStored(const T& value)
{
    if constexpr (IsCString<T> && !std::is_array_v<T>)
        return value ? S(value) : S();
    else
        return S(value);
}

}  // namespace anycontainer_detail

class CAnyContainer
{
public:
    // Empty: shows "", has the type of void, and counts as released.
    CAnyContainer();

    template <class T, std::enable_if_t<!std::is_base_of_v<CAnyContainer, std::decay_t<T>>, int> = 0>
    CAnyContainer(const T& value)  // NOLINT: implicit on purpose, like the values it holds
        : released(false)
    {
        SetValue<anycontainer_detail::StoredType<T>>(value);
    }

    // Copying shares the value and marks the source as released.
    CAnyContainer(const CAnyContainer& source);
    CAnyContainer& operator=(const CAnyContainer& source);

    template <class T, std::enable_if_t<!std::is_base_of_v<CAnyContainer, std::decay_t<T>>, int> = 0>
    CAnyContainer& operator=(const T& value)
    {
        SetValue<anycontainer_detail::StoredType<T>>(value);
        released = false;
        return *this;
    }

    ~CAnyContainer() = default;

    bool IsEmpty() const { return empty; }
    std::string ToString() const;
    std::string GetTypeName() const;
    const std::type_info& GetTypeInfo() const;

    // Whether the container was handed over by a copy (or never held a value).
    static bool IsReleased(const CAnyContainer& container) { return container.released; }

    // Read-only named value on the held value, or the dummy kind for types without text.
    template <class T>
    static CVarRefBase* CreateVarRef(const std::string& name, const T* pointer)
    {
        if constexpr (std::is_pointer_v<T> || HasTextForm<T>::value)
            return new CVarRefConst<T>(name, pointer);
        else
            return new CVarRefDummy<T>(name, pointer);
    }

    // Writes ToString. A hidden friend, so other values never reach it through the
    // implicit conversion to a container.
    friend std::ostream& operator<<(std::ostream& out, const CAnyContainer& container)
    {
        return out << container.ToString();
    }

    // The held value's object; null when empty.
    const CContainerBase* GetContainer() const { return held ? held->value.get() : nullptr; }
    CContainerBase* GetContainer() { return held ? held->value.get() : nullptr; }

private:
    struct CHeld
    {
        std::unique_ptr<CContainerBase> value;
        std::unique_ptr<CVarRefBase> reference;  // refers into value: destroyed first
    };

    template <class S, class T>
    void SetValue(const T& value)
    {
        auto next = std::make_shared<CHeld>();
        auto* container = new CContainer<S>(anycontainer_detail::ToStored<S>(value));
        next->value.reset(container);
        next->reference.reset(CreateVarRef<S>(std::string(), &container->GetValue()));
        held = std::move(next);
        empty = false;
    }

    bool empty = true;
    std::shared_ptr<CHeld> held;
    mutable bool released = true;
};

// The held value when its type is exactly T, else null.
template <class T>
T* CAnyContainerPtrCast(CAnyContainer& container)
{
    CContainerBase* base = container.GetContainer();
    if (!base || base->GetTypeInfo() != typeid(T))
        return nullptr;
    return &static_cast<CContainer<T>*>(base)->GetValue();
}

template <class T>
const T* CAnyContainerPtrCast(const CAnyContainer& container)
{
    return CAnyContainerPtrCast<T>(const_cast<CAnyContainer&>(container));
}

// The held value when its type is exactly T; otherwise the container's text read as T
// (a value-initialised T when the text does not read).
template <class T>
T CAnyContainerCast(const CAnyContainer& container)
{
    if (const T* exact = CAnyContainerPtrCast<T>(container))
        return *exact;
    T value{};
    stl::stringstream in(container.ToString());
    in >> value;
    return value;
}

// The same; the second argument only selects T.
template <class T>
T CAnyContainerCastTo(const CAnyContainer& container, const T&)
{
    return CAnyContainerCast<T>(container);
}

}  // namespace vosk
