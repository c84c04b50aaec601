#pragma once
// Named values: a reference, under a name, to a variable of some type, shown as text and
// (unless read-only) set from text. Text is read through vosk::stl::stringstream (a failed
// read keeps the value, strings take the whole text, bool reads only 1 and 0, pointers read
// nothing) and written with a default std::ostringstream (pointers as addresses).
//
//   CVarRef<T>       the caller's variable, writable
//   CVarRefConst<T>  the caller's variable, read-only
//   CVarRefDummy<T>  a variable without a text form: shows "", ignores text
//   CVarRefEmpty<T>  a value of its own, writable unless made const
//
// Named values never own the variables they refer to. Main thread only.

#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "vosk/utils/string/vosk_string.h"

namespace vosk {

// Readable name of a type ("int", "std::string", ...), from the run-time type information.
std::string GetReadableTypeName(const std::type_info& type);

// Whether values of T can be written to an output stream.
template <class T, class = void>
struct HasTextForm : std::false_type
{
};
template <class T>
struct HasTextForm<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type
{
};

namespace varref_detail {

template <class T>
std::string ToText(const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        return CastToString(static_cast<const void*>(value));
    else
        return CastToString(value);
}

template <class T>
void FromText(const std::string& text, T& value)
{
    stl::stringstream in(text);
    in >> value;
}

}  // namespace varref_detail

class CVarRefBase
{
public:
    virtual ~CVarRefBase() = default;
    virtual void SetFromString(const std::string& text) = 0;
    virtual std::string GetValueString() const = 0;
    virtual std::string GetName() const = 0;
    virtual std::string GetTypeName() const = 0;
    virtual bool IsConst() const = 0;
};

namespace varref_detail {

// Name, type name and const flag shared by every kind.
template <class T>
class CNamed : public CVarRefBase
{
public:
    std::string GetName() const override { return name; }
    std::string GetTypeName() const override { return typeName; }
    bool IsConst() const override { return isConst; }

protected:
    CNamed(const std::string& name, bool isConst)
        : name(name), typeName(GetReadableTypeName(typeid(T))), isConst(isConst)
    {
    }

private:
    std::string name;
    std::string typeName;
    bool isConst;
};

}  // namespace varref_detail

template <class T>
class CVarRef : public varref_detail::CNamed<T>
{
public:
    CVarRef(const std::string& name, T* variable) : varref_detail::CNamed<T>(name, false), variable(variable) {}

    void SetFromString(const std::string& text) override
    {
        if (variable && !this->IsConst())
            varref_detail::FromText(text, *variable);
    }
    std::string GetValueString() const override { return variable ? varref_detail::ToText(*variable) : ""; }

    T* GetVariable() const { return variable; }

private:
    T* variable;
};

template <class T>
class CVarRefConst : public varref_detail::CNamed<T>
{
public:
    CVarRefConst(const std::string& name, const T* variable)
        : varref_detail::CNamed<T>(name, true), variable(variable)
    {
    }

    void SetFromString(const std::string&) override {}
    std::string GetValueString() const override { return variable ? varref_detail::ToText(*variable) : ""; }

private:
    const T* variable;
};

template <class T>
class CVarRefDummy : public varref_detail::CNamed<T>
{
public:
    CVarRefDummy(const std::string& name, const T* variable)
        : varref_detail::CNamed<T>(name, true), variable(variable)
    {
    }

    void SetFromString(const std::string&) override {}
    std::string GetValueString() const override { return std::string(); }

private:
    const T* variable;
};

template <class T>
class CVarRefEmpty : public varref_detail::CNamed<T>
{
public:
    CVarRefEmpty(const std::string& name, bool isConst) : varref_detail::CNamed<T>(name, isConst), value() {}

    void SetFromString(const std::string& text) override
    {
        if (!this->IsConst())
            varref_detail::FromText(text, value);
    }
    std::string GetValueString() const override { return varref_detail::ToText(value); }

    T& GetValue() { return value; }
    const T& GetValue() const { return value; }

private:
    T value;
};

}  // namespace vosk
